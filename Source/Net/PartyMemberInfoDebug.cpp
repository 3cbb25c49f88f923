// The party record's debug page "Party Member Info".
#include "Source/DbgMenu/DbgMenuDraw.h"
#include "Source/DbgMenu/DbgMenuItem.h"
#include "Source/Net/PartyMemberInfo.h"

namespace NS_ZARN {

namespace party_page {

// 0 white, 1 black, 2 detected phantoms, 3 members with a character, 4 connected members.
void DrawCount(PartyMemberInfo* party, DbgMenuDraw& draw, tl_int32 which) {
  // BuildDebugPage registers this function five times with which running from 0 to 4, so default
  // is reached only by the connected count.
  switch (which) {
    case 0: draw.PrintLineF(u"ホワイトゴーストの数 [%d]", party->GetWhiteCount()); break;
    case 1: draw.PrintLineF(u"ブラックゴーストの数 [%d]", party->GetBlackCount()); break;
    case 2: draw.PrintLineF(u"探知ゴーストの数 [%d]", party->GetDetectedCount()); break;
    case 3: draw.PrintLineF(u"キャラ作成済みのメンバーの数 [%d]", party->GetCount()); break;
    default: draw.PrintLineF(u"接続してるメンバーの数 [%d]", party->GetConnectedCount()); break;
  }
}

const tl_wchar* TypeName(tl_int32 type) {
  switch (type) {
    case PartyMemberInfo::kLocal: return u"Local";
    case PartyMemberInfo::kNet: return u"Net";
    case PartyMemberInfo::kAi: return u"AI";
    default: return u"?";
  }
}

void DrawMember(PartyMemberInfo* party, DbgMenuDraw& draw, tl_int32 index) {
  const PartyMemberInfo::Member& m = party->GetRecord(index);
  // A handle of -1 means the record holds no member. The line is still printed, so row n on the
  // page always shows record n.
  if (m.handle == -1) {
    draw.PrintLine(u"unknown");
    return;
  }
  draw.PrintLineF(u"memberInfo type:[%s] state:[%d] initFlag:[%d] endFlag:[%d]", TypeName(m.type), m.state, m.initFlag,
                  m.endFlag);
}

const tl_wchar* InvasionName(tl_int32 state) {
  static const tl_wchar* const kNames[4] = {u"侵入可能", u"NFD待ち", u"リロード待ち", u"侵入完了"};
  // The range test guards the four-entry table: state 3 prints the last name, while -1 or 4 prints
  // a question mark.
  return state >= 0 && state < 4 ? kNames[state] : u"?";
}

// 0 the NPC count, 1 the NPC invasion.
void DrawNpc(PartyMemberInfo* party, DbgMenuDraw& draw, tl_int32 which) {
  if (which == 0) {
    draw.PrintLineF(u"NPC メンバーの数 [%d]", party->GetNpcCount());
    return;
  }
  draw.PrintLineF(u"NPC侵入:［%s］EntityId[%d] NFD[%d] ", InvasionName(party->GetInvasionState()),
                  party->GetInvadedNpc(), party->GetInvasionFileNumber());
}

}  // namespace party_page

// The page's items were registered with this object as their target, so the page has to go when
// the record does, or the menu would keep drawing through a dead pointer.
PartyMemberInfo::~PartyMemberInfo() { DbgMenuRemoveOwned(debugPage_); }

void PartyMemberInfo::BuildDebugPage(DbgMenuNode* root) {
  // The page is built at most once; a second call leaves the existing one alone instead of adding
  // duplicate rows.
  if (!root || debugPage_) return;
  debugPage_ = AddDbgMenuStaticLabelNode(root, u"Party Member Info");
  if (!debugPage_) return;
  for (tl_int32 which = 0; which < 5; ++which)
    AddDbgMenuCallbackItem<PartyMemberInfo>(debugPage_, this, nullptr, &party_page::DrawCount, which);
  // Rows are laid out for all kMembers records at build time, and DrawMember decides on each draw
  // whether a record is filled.
  for (tl_int32 index = 0; index < kMembers; ++index)
    AddDbgMenuCallbackItem<PartyMemberInfo>(debugPage_, this, nullptr, &party_page::DrawMember, index);
  AddDbgMenuCallbackItem<PartyMemberInfo>(debugPage_, this, nullptr, &party_page::DrawNpc, 0);
  AddDbgMenuCallbackItem<PartyMemberInfo>(debugPage_, this, nullptr, &party_page::DrawNpc, 1);
}

}  // namespace NS_ZARN
