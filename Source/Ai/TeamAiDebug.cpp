// The team AI's and its blackboard's debug pages (TeamAi.h).
#include "ClassLibrary/Core/Text/TLFormat.h"
#include "Source/Ai/AiThink.h"
#include "Source/Ai/TeamAi.h"
#include "Source/DbgMenu/DbgMenuDraw.h"
#include "Source/DbgMenu/DbgMenuItem.h"
#include "Source/DbgMenu/DbgMenuTweaker.h"

namespace NS_ZARN {

namespace {

// Builds the debug menu pages of a team and its blackboard and supplies the callbacks behind them.
// The tweakers edit the live fields in place, and the draw callbacks read the records and totals
// anew whenever they run. The team's page contains the blackboard's, so building goes from team to
// board and deleting takes the board's page first.
void TestAddRecord(Blackbord* board, tl_int32) { board->AddRecord(TeamRecord::kAttackReserve, -1.0f, 0.0f, -1, -1); }
void TestGetCount(Blackbord* board, tl_int32) {
  // Distance 0 turns the range test off and subject -1 accepts any subject; the result is still 0
  // while the blackboard is disabled.
  board->debugCount = board->CountRecords(0.0f, TeamRecord::kAttackReserve, -1, -1);
}

void DrawRecords(Blackbord* board, DbgMenuDraw& draw, tl_int32) {
  for (const TeamRecord& r : board->GetRecords())
    draw.PrintLineF(u"%s [Life:%.1f][ChrInsID:%d]\n", Blackbord::KindName(r.kind), static_cast<tl_float64>(r.life),
                    r.writer);
}

void DrawTotals(TeamAi* team, DbgMenuDraw& draw, tl_int32 which) {
  const TeamAi::InfluenceTotals totals = team->GetInfluenceTotals();
  switch (which) {
    case 0:
      draw.PrintLineF(u"総攻撃影響力 %d", totals.attack);
      break;
    case 1:
      draw.PrintLineF(u"総取り巻き %d", totals.surround);
      break;
    default:
      draw.PrintLineF(u"チーム合計:%d", totals.total);
      break;
  }
}

}  // namespace

TeamAi::InfluenceTotals TeamAi::GetInfluenceTotals() const {
  InfluenceTotals totals;
  for (const AiThink* m : members_) {
    if (!m) continue;
    // A row without the byte counts as influence 0.
    const tl_int32 influence = m->npcThinkParam.row.U8(0x50, 0);
    totals.total += influence;
    // Roles are stored as floats; small whole numbers convert exactly, so comparing with == is
    // reliable.
    if (m->teamOrder[0] == static_cast<tl_float32>(kRoleAttack)) totals.attack += influence;
    if (m->teamOrder[0] == static_cast<tl_float32>(kRoleSurround)) totals.surround += influence;
  }
  return totals;
}

const tl_wchar* Blackbord::KindName(tl_int32 kind) {
  // Indexed by the record kind, so the order must follow the enum in TeamRecord; a new kind needs
  // a name here and a higher bound below.
  static const tl_wchar* const kNames[] = {u"AttackReserve", u"SideLeft", u"SideRight", u"AttackOrder",
                                           u"Rescue",        u"HelpCall", u"HelpReserve"};
  return kind >= 0 && kind < 7 ? kNames[kind] : u"Unknown";
}

void Blackbord::BuildDebugPage(DbgMenuNode* parent) {
  // A second call while the page exists does nothing, so items are not added twice.
  if (debugNode_ || !parent) return;
  debugNode_ = AddDbgMenuStaticLabelNode(parent, u"Blackbord");
  if (!debugNode_) return;
  // The items hold a raw pointer to this blackboard, so the page must be removed before the board
  // is deleted.
  DbgMenuAddOwned(debugNode_, new DbgMenuCbLabel<Blackbord, tl_int32>(u"Test AddRecord[push enter]", this,
                                                                       &TestAddRecord, 0));
  DbgMenuAddOwned(debugNode_, new DbgMenuCbLabel<Blackbord, tl_int32>(u"Test GetCount(as long as AddRecord)[push enter]",
                                                                       this, &TestGetCount, 0));
  // Bound straight to the field; of the board's queries only CountRecords looks at it, so records
  // are still added and aged while it is on.
  DbgMenuAddOwned(debugNode_, NewDbgMenuTweaker_Bool<4>(u"Disable Blackbord(黒板の無効化): %s", &disabled, 1));
  AddDbgMenuCallbackItem<Blackbord>(debugNode_, this, nullptr, &DrawRecords, 0);
}

void Blackbord::DeleteDebugPage() { DbgMenuRemoveOwned(debugNode_); }

void TeamAi::BuildDebugPage(DbgMenuNode* parent) {
  if (debugNode_ || !parent) return;
  debugNode_ = AddDbgMenuStaticLabelNode(parent, u"TeamAi");
  if (!debugNode_) return;
  AddDbgMenuTweaker<tl_int32>(debugNode_, &totalAttackInfluence, u"同時攻撃人数 team attack num %d", 0, 100, 1, 0, 1.0f);
  AddDbgMenuTweaker<tl_int32>(debugNode_, &totalSurroundInfluence, u"とりまき人数 team spectator num %d", 0, 100, 1, 0,
                              1.0f);
  // This value is static: changing it on one team's page changes it for all teams, each picking it
  // up when its timer next restarts.
  AddDbgMenuTweaker<tl_float32>(debugNode_, &s_updateInterval, u"チーム更新間隔 update interval %.2f", 0.0f, 10.0f, 0.1f,
                                0, 1.0f);
  DbgMenuAddOwned(debugNode_, NewDbgMenuTweaker_Bool<4>(u"チームメンバー詳細を描画するか draw team detail %s",
                                                         &drawTeamDetail, 1));
  DbgMenuAddOwned(debugNode_, NewDbgMenuTweaker_Bool<4>(u"役割割り当てを総攻撃影響力方式で行うか？ %s",
                                                         &s_influenceMethod, 1));
  // The index reaches DrawTotals as its selector: 0 attack, 1 surround, 2 the whole team.
  for (tl_int32 i = 0; i < 3; ++i) AddDbgMenuCallbackItem<TeamAi>(debugNode_, this, nullptr, &DrawTotals, i);
  if (blackboard_) blackboard_->BuildDebugPage(debugNode_);
}

void TeamAi::DeleteDebugPage() {
  // The board's node hangs under this team's node, so it is removed while its parent still exists.
  if (blackboard_) blackboard_->DeleteDebugPage();
  DbgMenuRemoveOwned(debugNode_);
}

}  // namespace NS_ZARN
