/*
 * Builds the debug menu pages of a player: tuning values, a few actions, and editors for eye
 * scroll and body scale. A table of 24 rows gives label, kind and range of each tuning value, and
 * templates are made from it once and shared by all players. The page build pairs each row by its
 * index with the address of a value, which may belong to the player, to the shared tuning object
 * or to a global. Session actions go through replaceable links, with a built-in object as the
 * fallback.
 */
#include "Source/Chr/PlayerDebugPage.h"

#include "Source/DbgMenu/DbgMenuDraw.h"
#include "Source/Chr/ChrDbgMenuTemplates.h"
#include "Source/Chr/ChrWorldLinks.h"
#include "Source/Chr/PlayerIns.h"
#include "Source/Chr/PlayerInsLinks.h"
#include "Source/Input/PadDevice.h"
#include "Source/Input/PadMan.h"

namespace NS_ZARN {

namespace player_debug_page {

PlayerDebugLinks g_playerDebugLinksBase;
PlayerDebugLinks* g_playerDebugLinks = nullptr;

}  // namespace player_debug_page

// Made on first use and kept until exit. Menu items hold the addresses of its fields, so it has to
// outlive every page.
PlayerDebugTuning& GetPlayerDebugTuning() {
  static PlayerDebugTuning tuning;
  return tuning;
}

PlayerDebugLinks& GetPlayerDebugLinks() { return player_debug_page::g_playerDebugLinks ? *player_debug_page::g_playerDebugLinks : player_debug_page::g_playerDebugLinksBase; }
// Only the pointer is kept, so the object must live as long as it is installed. Null brings back
// the built-in links.
void SetPlayerDebugLinks(PlayerDebugLinks* links) { player_debug_page::g_playerDebugLinks = links; }

// One record per tuning value, in page order: an int, float or bool template.
struct PlayerTuningRecords {
  enum Kind { kInt, kFloat, kBool };
  struct Row {
    Kind kind;
    const tl_wchar* label;
    tl_float32 minimum, maximum, step;
  };
  static constexpr tl_int32 kCount = 24;
  static const Row kRows[kCount];

  // For each row exactly one of the three arrays gets a template and the other two hold null,
  // which is how the page build tells the kinds apart.
  PlayerTuningRecords() {
    for (tl_int32 i = 0; i < kCount; ++i) {
      const Row& r = kRows[i];
      ints[i] = nullptr, floats[i] = nullptr, bools[i] = nullptr;
      if (r.kind == kInt) {
        // Integer rows step by 1 whatever their step column says; the float limits are converted
        // to integers here.
        ints[i] = new DbgMenuTweakSettings<tl_int32>(r.label, static_cast<tl_int32>(r.minimum),
                                                     static_cast<tl_int32>(r.maximum), 1, 0, 1.0f);
      } else if (r.kind == kFloat) {
        floats[i] = new DbgMenuTweakSettings<tl_float32>(r.label, r.minimum, r.maximum, r.step, 0, 1.0f);
      } else {
        bools[i] = new DbgMenuBoolTemplate(r.label, 1);
      }
    }
  }
  ~PlayerTuningRecords() {
    // Two of the three pointers are null for each row, and deleting null does nothing.
    for (tl_int32 i = 0; i < kCount; ++i) delete ints[i], delete floats[i], delete bools[i];
  }
  DbgMenuTweakSettings<tl_int32>* ints[kCount];
  DbgMenuTweakSettings<tl_float32>* floats[kCount];
  DbgMenuBoolTemplate* bools[kCount];
};

// The order is fixed: BuildDebugMenuDetails finds the value of each row by the same index, so a
// row added or moved here needs the same change in its three address tables. The item id limit
// 2147483520 is the largest float below 2 to the power 31, so it still fits a 32-bit integer.
const PlayerTuningRecords::Row PlayerTuningRecords::kRows[kCount] = {
    {kInt, u"メニューを開いて使用するアイテムのフロー状態 %d", 0, 7, 1},
    {kInt, u"メニュー開いたときのアイテムID %d", -1, 2147483520.0f, 1},
    {kFloat, u"チェインが繋がる時間 ChainTimer %.2f", 0, 50, 0.01f},
    {kFloat, u"スタミナ基準回復速度[％/s] Stamina Recover Base Vellocity %.1f", 0, 100, 0.1f},
    {kFloat, u"MP基準回復速度[％/s] MP Recover Base Vellocity %.1f", 0, 100, 0.1f},
    {kFloat, u"擬態移動中AI係数 %.2f", 0, 1, 0.01f},
    {kFloat, u"SuperDash Stamina Consume Timer: %f", 0, 10, 1.0f / 30.0f},
    {kFloat, u"SuperDash Disable Timer: %f", 0, 100, 1.0f / 30.0f},
    {kFloat, u"大ダメージの閾値: %f", 0, 999, 1},
    {kFloat, u"下攻撃の開始角度: %f", 0, 180, 1},
    {kFloat, u"上攻撃の開始角度: %f", 0, 180, 1},
    {kFloat, u"新上攻撃の開始角度: %f", 0, 180, 1},
    {kBool, u"新ロック制御使うか %s", 0, 0, 0},
    {kBool, u"新ロック：墓王のみか %s", 0, 0, 0},
    {kFloat, u"アナログダメージアニメキャンセル値: %f", 0, 1, 0.01f},
    {kFloat, u"アナログアニメスキップ値: %f", 0, 1, 0.01f},
    {kFloat, u"移動アニメブレンド率: %f", 0, 1, 0.01f},
    {kInt, u"移動アニメIndex: %d", 0, 2, 1},
    {kInt, u"耐性値回復値[point/s] resist recover rate: %d", 0, 999, 1},
    {kBool, u"Enable ChrAsm %s", 0, 0, 0},
    {kFloat, u"Wall Attack Limit Angle : %f", 0, 180, 1},
    {kFloat, u"壁攻撃時のノックバック減少率: %f", 0, 1, 0.01f},
    {kFloat, u"ダメージを与えたときの旋回　上限角度 %.2f [deg]", 0, 180, 1},
    {kFloat, u"ダメージを与えたときの旋回　持続時間 %.2f[sec]", 0, 1000, 0.01f},
};

namespace player_debug_page {

// Stays null until the first page build, so GetPlayerTuningRecords can return null; it does not
// create the records itself.
PlayerTuningRecords* g_records = nullptr;

PlayerTuningRecords& Records() {
  // Made on the first page build, released at process exit.
  static PlayerTuningRecords records;
  g_records = &records;
  return records;
}

void PrintHumanity(PlayerIns* p, DbgMenuDraw& draw, tl_int32) {
  draw.PrintLineF(u"SaveHumanity FlagTop :《%d》", p->saveHumanityFlagTop);
}
void PrintPlayerNo(PlayerIns* p, DbgMenuDraw& draw, tl_int32) { draw.PrintLineF(u"PlayerNo [%d]", p->playerNo); }
void PrintEyeScroll(PlayerIns* p, DbgMenuDraw& draw, tl_int32) {
  draw.PrintLineF(u"Eye Scroll Offset　U[%f] V[%f]", static_cast<tl_float64>(p->eyeScrollU),
                  static_cast<tl_float64>(p->eyeScrollV));
}
// While the item is operated, the current user's pad sets the offsets.
void StepEyeScroll(PlayerIns* p, const DbgMenuInput& input, tl_int32) {
  // Without one of these two flags the offsets keep their last values.
  if (!(input.flags & (DbgMenuInput::kTimes10 | DbgMenuInput::kTimes100))) return;
  const PadDevice* pad = PadMan::GetDevice(PadMan::GetUserSlot());
  if (!pad) return;
  // The offsets are set, not added up: a stick value of 0.5 on both axes gives U -0.1 and V 0.075,
  // and a centred stick gives 0.
  p->eyeScrollU = pad->GetAnalog(0) * -0.2f;
  p->eyeScrollV = pad->GetAnalog(1) * 0.15f;
}
void PrintBodyScale(PlayerIns* p, DbgMenuDraw& draw, tl_int32 i) {
  static const tl_wchar* const kParts[] = {u"【%0.3f】<カテゴリスケール頭部", u"【%0.3f】<カテゴリスケール胸部",
                                           u"【%0.3f】<カテゴリスケール腹部", u"【%0.3f】<カテゴリスケール腕部",
                                           u"【%0.3f】<カテゴリスケール脚部"};
  draw.PrintLineF(kParts[i % 5], static_cast<tl_float64>(p->bodyScale.factors[i % 5]));
}
// The body-scale record of the game data found for the player's number (the player's own
// factors when there is none) takes the step; both keep the result.
void StepBodyScale(PlayerIns* p, const DbgMenuInput& input, tl_int32 i) {
  PlayerGameData* data = GetChrWorldLinks().GetPlayerGameData(p->playerNo);
  // The record belongs to the game data; the editor writes into it.
  ChrBodyScale* stored = data ? const_cast<ChrBodyScale*>(GetPlayerInsLinks().GetBodyScale(data)) : nullptr;
  // The stored record is the starting point when there is one. If it holds 0.30 and the player
  // 0.10, one step up of 0.01 leaves 0.31 in both.
  tl_float32 value = stored ? stored->factors[i % 5] : p->bodyScale.factors[i % 5];
  DbgMenuStepValue<tl_float32>(input, 0, 0.01f, &value, -1.0f, 1.0f);
  if (stored) stored->factors[i % 5] = value;
  p->bodyScale.factors[i % 5] = value;
}

}  // namespace player_debug_page

const PlayerTuningRecords* GetPlayerTuningRecords() { return player_debug_page::g_records; }
const tl_wchar* GetPlayerTuningLabel(tl_int32 i) {
  // Indexes outside 0 to 23 give null instead of reading past the table.
  return i >= 0 && i < PlayerTuningRecords::kCount ? PlayerTuningRecords::kRows[i].label : nullptr;
}

// The argument is the number given to each label in BuildDebugMenuDetails. This specialization has
// to stand before that method, because C++ wants it declared before a use that would instantiate
// the general template.
template <>
void DbgMenuCbLabelAction<PlayerIns>(PlayerIns* owner, tl_int32 argument) {
  if (!owner) return;
  if (argument == 0) owner->CreateBloodstain();
  if (argument == 1) owner->RequestSosSign(0);
  if (argument == 2) owner->KickOutForDebug();
}

void PlayerIns::KickOutForDebug() {
  PlayerDebugLinks& links = GetPlayerDebugLinks();
  // Only the session host may kick; for anyone else the action does nothing.
  if (!links.IsSessionHost()) return;
  links.NotifyKick(playerNo);
  // The notice has already gone out at this point. The removal itself needs a running session and
  // a peer handle, so a player without a handle is only notified.
  if (links.IsSessionRunning() && peerHandle) links.RemoveMember(peerHandle);
}

void PlayerIns::BuildDebugMenuDetails() {
  ChrIns::BuildDebugMenuDetails();
  DbgMenuItemNode* page = debugMenuNodes[0];
  // The base call comes first because this page hangs under node 0. A special character type gets
  // the page only if it is an NPC player; ordinary types always pass this test.
  if (!page || (IsSpecialChrType() && !IsNpcPlayer())) return;
  // 1. The equipment editor over the assembly, filled from the game data's.
  CreateDebugChrAsm(page);
  PlayerTuningRecords& r = player_debug_page::Records();
  PlayerDebugTuning& t = GetPlayerDebugTuning();
  // Each entry stands at the index of its row, for example the chain timer at 2, and null marks a
  // row of another kind. The last two belong to this player alone, while the globals and shared
  // tuning fields change for all players.
  tl_float32* const floats[PlayerTuningRecords::kCount] = {
      nullptr, nullptr, &g_chainTimer, &t.staminaRecoverBase, &t.mpRecoverBase, &t.mimicAiFactor,
      &t.superDashConsumeTimer, &t.superDashDisableTimer, &t.largeDamageThreshold, &t.downAttackAngle,
      &g_upAttackAngle, &g_newUpAttackAngle, nullptr, nullptr, &t.analogDamageCancel, &t.analogAnimSkip,
      &g_moveAnimBlendOverride, nullptr, nullptr, nullptr, &g_wallAttackLimitAngle, &t.wallKnockbackReduction,
      &hitTurnMaxAngle, &hitTurnTime};
  // The entries after the resist rate at index 18 are not written out, so the language sets them
  // to null.
  tl_int32* const ints[PlayerTuningRecords::kCount] = {&menuUseState, &menuGoodsId, nullptr, nullptr, nullptr, nullptr,
                                                      nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                                                      nullptr, nullptr, nullptr, nullptr, &g_moveAnimIndexOverride,
                                                      &t.resistRecoverRate};
  bool* const bools[PlayerTuningRecords::kCount] = {nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                                                   nullptr, nullptr, nullptr, nullptr, nullptr, &g_newLockControl,
                                                   &g_newLockGraveKingOnly, nullptr, nullptr, nullptr, nullptr,
                                                   nullptr, reinterpret_cast<bool*>(&chrAsmEnabled)};
  for (tl_int32 i = 0; i < PlayerTuningRecords::kCount; ++i) {
    // An item is added only when both the template and the address exist. If a row and its address
    // disagree on the kind, the value is left off the page without a message.
    if (r.ints[i] && ints[i]) AddDbgMenuTemplateTweaker<tl_int32>(ints[i], page, r.ints[i]);
    if (r.floats[i] && floats[i]) AddDbgMenuTemplateTweaker<tl_float32>(floats[i], page, r.floats[i]);
    if (r.bools[i] && bools[i]) NewDbgMenuTemplateTweakerBool<4>(bools[i], r.bools[i], page);
  }
  AddDbgMenuEzCbItem<PlayerIns>(page, this, nullptr, &player_debug_page::PrintHumanity, 0);
  AddDbgMenuCbLabel<PlayerIns>(page, u"Create Blood Mark", this, 0);
  AddDbgMenuCbLabel<PlayerIns>(page, u"Create Sos Sign", this, 1);
  AddDbgMenuCbLabel<PlayerIns>(page, u"Kick Out[ホスト専用]", this, 2);
  AddDbgMenuEzCbItem<PlayerIns>(page, this, nullptr, &player_debug_page::PrintPlayerNo, 0);
  AddDbgMenuEzCbItem<PlayerIns>(page, this, &player_debug_page::StepEyeScroll, &player_debug_page::PrintEyeScroll, 0);
  // One item for each of the five body parts; the loop number reaches both callbacks and picks the
  // label and the scale factor.
  for (tl_int32 i = 0; i < 5; ++i) AddDbgMenuEzCbItem<PlayerIns>(page, this, &player_debug_page::StepBodyScale, &player_debug_page::PrintBodyScale, i);
}

void PlayerIns::BuildDebugMenuDraw(DbgMenuItemNode* node) {
  ChrIns::BuildDebugMenuDraw(node);
  // The same test as for the details page, so both pages show up for the same kinds of character.
  if (!node || (IsSpecialChrType() && !IsNpcPlayer())) return;
  DbgMenuAddOwned(node, NewDbgMenuTweaker_Bool<4>(u"Draw Weapon Dammy Polygon %s",
                                                  reinterpret_cast<bool*>(&drawWeaponDummyPoly), 1));
  DbgMenuAddOwned(node, NewDbgMenuTweaker_Bool<4>(u"Draw BloodMarkPos %s", reinterpret_cast<bool*>(&drawBloodMarkPos), 1));
}

}  // namespace NS_ZARN
