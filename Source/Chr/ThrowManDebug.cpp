// The throw manager's debug page "ThrowMan": the escape, throw-death and test-throw
// buttons, the selections, the play speed, the weight tuning, the timeout, the test row
// id, the draw switches and the sphere-cast settings.
#include "ClassLibrary/Core/Kernel/Memory/TLNew.h"
#include "Source/DbgMenu/DbgMenuDraw.h"
#include "Source/DbgMenu/DbgMenuItem.h"
#include "Source/DbgMenu/DbgMenuTweaker.h"
#include "Source/Chr/ChrIns.h"
#include "Source/Chr/ThrowMan.h"
#include "Source/Chr/ThrowNode.h"

namespace NS_ZARN {

namespace {

// Builds a debug menu page whose rows act on the live throw manager. Buttons and value rows carry
// a small integer id, and these free functions give the menu plain callbacks that pass that id
// back to the manager's public methods. There the id picks a test to run, a bit of nodeDrawFlags
// or one of the byte switches, so one pair of update and draw callbacks serves the whole value
// table. The tweaker rows need no callback, as they are given the address of the value they edit.
void RunTest(ThrowManImpl* man, tl_int32 id) { man->RunDebugTest(id); }
void UpdateValue(ThrowManImpl* man, const DbgMenuInput& input, tl_int32 id) { man->UpdateDebugValue(id, input.flags); }
void DrawValue(ThrowManImpl* man, DbgMenuDraw& draw, tl_int32 id) { man->DrawDebugValue(draw, id); }

struct ValueItem {
  tl_int32 id;
  const tl_wchar* label;
};
// Both the order of the rows on the page and the source of their text. Each label needs exactly
// one %d, because DrawDebugValue passes it as the format with a single integer. A new 200-range id
// also needs a case in SwitchOf, or its row shows 0 and ignores input.
const ValueItem kValueItems[] = {
    {100, u" Y軸描画するか|Draw Y Axis : %d"},
    {101, u" 投げ位置描画するか|Draw Throw Pos : %d"},
    {102, u" 投げ状態描画するか|Draw Throw State : %d"},
    {103, u" 投げ抜けHP描画するか|Draw Esc Hp : %d"},
    {104, u" 投げ抜けアニメウェイト描画するか|Draw Esc anim Weight: %d"},
    {105, u" 投げマスク描画するか|Draw Throw Mask : %d"},
    {106, u" キャラ状態を描画するか|Draw Chr Throw state : %d"},
    {200, u"投げ移動をワープにする:%d"},
    {201, u"投げアニメ直前で止めるか:%d"},
    {202, u"投げ抵抗アニメを使うか？:%d"},
    {203, u"スフィアキャスト無効化:%d"},
    {205, u"スフィアキャスト描画:%d"},
};

}  // namespace

void ThrowManImpl::BuildDebugPage(DbgMenuItemNode* parent) {
  // A second call does nothing once the page exists, so the rows are not added twice.
  if (!parent || debugPage_) return;
  debugPage_ = DbgMenuAddOwned(parent, new DbgMenuStaticLabelNode(u"ThrowMan"));
  DbgMenuItemNode* p = debugPage_;
  if (!p) return;
  typedef DbgMenuCbLabel<ThrowManImpl> Button;
  // The rows receive this manager's pointer or the addresses of its fields, so the page must not
  // be used after the manager is gone.
  DbgMenuAddOwned(p, new Button(u"Test Esc Hp0 Current Player[push enter]", this, &RunTest, 0));
  DbgMenuAddOwned(p, new Button(u"Test Chr Hp0 Current Player[push enter]", this, &RunTest, 1));
  AddDbgMenuTweaker<tl_int32>(p, &attackerSelection, u"攻撃側 選択キャラ:%d", 0, 99999999, 1, 0, 1.0f);
  AddDbgMenuTweaker<tl_int32>(p, &defenderSelection, u"防御側 選択キャラ:%d", 0, 99999999, 1, 0, 1.0f);
  AddDbgMenuTweaker<tl_float32>(p, &AnimPlaySpeed, u"Anim Play Speed :%f", 0.0f, 10.0f, 0.001f, 0, 1.0f);
  AddDbgMenuTweaker<tl_float32>(p, &EscWeightDecayStartTime, u"自力投げ抜け_ウェイト値を減衰開始する残り時間 : %.2f",
                                0.0f, 1.0f, 0.01f, 0, 1.0f);
  AddDbgMenuTweaker<tl_float32>(p, &EscTargetWeightRise, u"自力投げ抜け_目標ウェイトの上昇値 : %.2ff", 0.0f, 1.0f,
                                0.01f, 0, 1.0f);
  AddDbgMenuTweaker<tl_float32>(p, &EscCurrentWeightRise, u"自力投げ抜け_今のウェイト上昇値 : %.2f", 0.0f, 1.0f,
                                0.01f, 0, 1.0f);
  AddDbgMenuTweaker<tl_float32>(p, &EscTargetWeightDecay, u"自力投げ抜け_目標ウェイトの減衰値 : %.2ff", 0.0f, 1.0f,
                                0.01f, 0, 1.0f);
  AddDbgMenuTweaker<tl_float32>(p, &EscCurrentWeightDecay, u"自力投げ抜け_今のウェイト減衰値 : %.2f", 0.0f, 1.0f,
                                0.01f, 0, 1.0f);
  AddDbgMenuTweaker<tl_float32>(p, &TimeoutValue, u"タイムアウト値 : %f", 0.0f, 10.0f, 0.01f, 0, 1.0f);
  // Two rows edit the same row id, in steps of 100 and of 1: 1203 is twelve steps on this row and
  // three on the next.
  AddDbgMenuTweaker<tl_int32>(p, &testThrowParamId, u"投げパラIDx100:%d", 0, 99999999, 100, 0, 1.0f);
  AddDbgMenuTweaker<tl_int32>(p, &testThrowParamId, u"投げパラIDx1:%d", 0, 99999999, 1, 0, 1.0f);
  DbgMenuAddOwned(p, new Button(u"Test Throw[push enter]", this, &RunTest, 2));
  DbgMenuAddOwned(p, NewDbgMenuTweaker_Bool<3>(u"全員描画:%s", &drawAll, 1));
  for (const ValueItem& item : kValueItems) {
    DbgMenuAddOwned(p, new DbgMenuEzCbItem<ThrowManImpl>(this, &UpdateValue, &DrawValue, item.id));
  }
  AddDbgMenuTweaker<tl_float32>(p, &g_throwSphereCastHeight[0], u"スフィアキャスト高さ補正:%.2f", -10.0f, 10.0f,
                                0.01f, 0, 1.0f);
  AddDbgMenuTweaker<tl_float32>(p, &g_throwSphereCastHeight[1], u"スフィアキャスト高さ補正:%.2f", -10.0f, 10.0f,
                                0.01f, 0, 1.0f);
}

void ThrowManImpl::RunDebugTest(tl_int32 id) {
  if (id == 2) {
    // The selections are indices into the node list, not character ids. GetNode returns null
    // outside the list, as for the initial -1, so StartThrow can be handed null for either side.
    StartThrow(GetNode(attackerSelection), GetNode(defenderSelection), testThrowParamId);
    return;
  }
  // The other two tests ignore the selections: the focus character's node goes in as the attacker,
  // and the node found through its pair handle as the defender.
  ChrIns* focus = GetThrowManLinks().GetFocusChr();
  ThrowNode* node = focus ? focus->throwNode : nullptr;
  if (!node) return;
  ThrowNode* partner = GetThrowNodeLinks().FindNodeByHandle(node->pairHandle);
  if (id == 0) {
    Escape(node, partner);
  } else if (id == 1) {
    SetThrowDeath(node, partner);
  }
}

namespace {

// Sole mapping from a 200-range id to its byte, shared by the update and draw paths so that both
// reach the same field. Null means the id has no switch.
tl_uint8* SwitchOf(ThrowManImpl* man, tl_int32 id) {
  switch (id) {
    case 200: return &man->warpMove;
    case 201: return &man->stopBeforeAnim;
    case 202: return &man->useResistAnim;
    case 203: return &man->sphereCastOff;
    case 205: return &man->drawSphereCasts;
    default: return nullptr;
  }
}

}  // namespace

void ThrowManImpl::UpdateDebugValue(tl_int32 id, tl_uint32 inputFlags) {
  const bool reset = (inputFlags & DbgMenuInput::kReset) != 0;
  const bool change = (inputFlags & (DbgMenuInput::kIncrease | DbgMenuInput::kDecrease)) != 0;
  if (id >= 100 && id <= 106) {
    // Id 100 is bit 0, so id 103 gives 1 << 3 = 8.
    const tl_uint32 bit = 1u << (id - 100);
    // Reset is tested first and wins when a change arrives in the same input. Increase and
    // decrease both simply toggle, since the value is only on or off.
    if (reset) {
      nodeDrawFlags &= ~bit;
    } else if (change) {
      nodeDrawFlags ^= bit;
    }
  } else if (tl_uint8* s = SwitchOf(this, id)) {
    if (reset) {
      *s = 0;
    } else if (change) {
      *s = *s ? 0 : 1;
    }
  }
}

void ThrowManImpl::DrawDebugValue(DbgMenuDraw& draw, tl_int32 id) {
  for (const ValueItem& item : kValueItems) {
    if (item.id != id) continue;
    tl_int32 value = 0;
    if (id >= 100 && id <= 106) {
      // With nodeDrawFlags at 10 (binary 1010), id 103 shifts by 3 and shows 1, while id 102 shows
      // 0.
      value = (nodeDrawFlags >> (id - 100)) & 1u;
    } else if (const tl_uint8* s = SwitchOf(this, id)) {
      value = *s;
    }
    draw.PrintLineF(item.label, value);
    return;
  }
}

}  // namespace NS_ZARN
