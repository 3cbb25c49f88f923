/*
 * Closes each frame of a character's action flag block, forces its two machines back to neutral,
 * and builds the debug pages that show and edit the block. Step hands the pending command-reset
 * request to the block and then drops it, so a request counts for one step. The debug items are
 * given raw pointers into the block, so the page has to go before the block does.
 */
#include "Source/Game/Chr/ActionCtrl.h"

#include "Source/DbgMenu/DbgMenuDraw.h"
#include "Source/DbgMenu/DbgMenuItem.h"
#include "Source/DbgMenu/DbgMenuTweaker.h"
#include "Source/Game/Chr/ChrCtrl.h"
#include "Source/Game/Chr/ChrIns.h"

namespace NS_ZARN {

ActionCtrl::ActionCtrl(ChrCtrl* ctrl) : chrCtrl(ctrl) {}

// The body runs before the members are destroyed, so the flags the page points into still exist
// while it is removed.
ActionCtrl::~ActionCtrl() { RemoveDebugMenu(); }

tl_int32 ActionCtrl::Step(tl_float32 dt, ChrManipulator* manipulator) {
  (void)dt, (void)manipulator;
  // Without a controller or a character the block is told "alive"; only a present character with
  // hp of 0 or less counts as dead.
  const bool alive = !chrCtrl || !chrCtrl->chrIns || chrCtrl->chrIns->hp > 0;
  flags.EndOfStep(commandResetRequest != 0, alive);
  commandResetRequest = 0;
  return 0;
}

// The active side goes first, then the passive one. The setters are virtual, so a derived class
// can act on the re-enabling. With the base setters the call ends with both machineEnabled entries
// false and both side flags true, whatever they were before.
void ActionCtrl::ForceNeutral() {
  machineEnabled[1] = false;
  SetActiveEnabled(true);
  machineEnabled[0] = false;
  SetPassiveEnabled(true);
}

void ActionCtrl::BuildDebugMenu(DbgMenuNode* parent) {
  // A second call while a page exists adds nothing, so debugNode keeps naming the one page there
  // is to remove.
  if (!parent || debugNode) return;
  debugNode = AddDbgMenuStaticLabelNode(parent, u"ActionCtrl");
  if (debugNode) BuildActionFlagsDebugPage(debugNode, &flags);
}

void ActionCtrl::RemoveDebugMenu() { DbgMenuRemoveOwned(debugNode); }

namespace {

// The live values of the page, by item number.
void DrawFlagsValue(ActionFlags* f, DbgMenuDraw& draw, tl_int32 item) {
  switch (item) {
    case 0:
      draw.PrintLineF(u"イベントVaRerezビットフラグ : %d", static_cast<tl_int32>(f->eventBits));
      break;
    case 1:
      draw.PrintLineF(u"アクションイベント番号 : %d", f->actionEventNo);
      break;
    case 2:
      draw.PrintLineF(u"マップアクション状態(-1:無効) : %d", f->mapActionState);
      break;
    case 3:
      draw.PrintLineF(u"イベントへ渡すメッセージID(VaRerez→イベント) : %d", f->messageId);
      break;
    default:
      break;
  }
}

// The six cancel labels, by label number: the word and bit each shows.
struct CancelLabel {
  const tl_wchar* text;
  // A pointer to member lets one table cover bits that live in different words of the block.
  tl_uint32 ActionFlags::*word;
  tl_uint32 bit;
};
const CancelLabel kCancelLabels[6] = {
    {u"連続攻撃キャンセル|Ai Combo Atk Cancel:%d", &ActionFlags::cancelFlags, 1u << 0},
    {u"移動キャンセル|Ai Move Cancel:%d", &ActionFlags::actionFlags, 1u << 5},
    {u"ステップキャンセル|Ai Step Cancel:%d", &ActionFlags::cancelFlags, 1u << 1},
    {u"攻撃キャンセル|Ai Atk Cancel:%d", &ActionFlags::cancelFlags, 1u << 4},
    {u"精密射撃無効|Disable Snipe mode:%d", &ActionFlags::actionFlags2, 1u << 27},
    {u"ゴールレベルで連続攻撃キャンセル|Ai Combo Atk Cancel for Goal:%d", &ActionFlags::miscBits, 1u << 5},
};

void DrawCancelLabel(ActionFlags* f, DbgMenuDraw& draw, tl_int32 label) {
  const CancelLabel& l = kCancelLabels[label];
  // Reduced to 1 or 0 for the %d: label 4 tests bit 27, which would otherwise print as 134217728.
  draw.PrintLineF(l.text, ((f->*l.word) & l.bit) ? 1 : 0);
}

// Labels 0 to 3 flip the bit they show when chosen.
void ToggleCancelLabel(ActionFlags* f, const DbgMenuInput& input, tl_int32 label) {
  if (label > 3 || !(input.flags & DbgMenuInput::kDecide)) return;
  const CancelLabel& l = kCancelLabels[label];
  f->*l.word ^= l.bit;
}

}  // namespace

DbgMenuStaticLabelNode* BuildActionFlagsDebugPage(DbgMenuNode* parent, ActionFlags* f) {
  DbgMenuStaticLabelNode* page = AddDbgMenuStaticLabelNode(parent, u"ActionFlags");
  if (!page) return nullptr;
  for (tl_int32 item = 0; item < 3; ++item) AddDbgMenuCallbackItem<ActionFlags>(page, f, nullptr, DrawFlagsValue, item);
  DbgMenuAddOwned(page, new DbgMenuTweaker<signed char>(&f->ladderState, u"はしごアクション状態 %d", -128, 127, 1, 0, 1.0f));
  // The reference hands each tweaker the address of the array element itself; a copy would give it
  // the address of a loop local.
  for (tl_int32& id : f->commandIds)
    DbgMenuAddOwned(page, new DbgMenuTweaker<tl_int32>(&id, u"イベントから渡されるコマンドID(イベント→VaRerez) %d", -1,
                                                        99999999, 1, 0, 1.0f));
  AddDbgMenuCallbackItem<ActionFlags>(page, f, nullptr, DrawFlagsValue, 3);
  // Shown in the order 0, 5, 1, 2, 3, 4.
  static const tl_int32 kOrder[6] = {0, 5, 1, 2, 3, 4};
  // The number passed on stays the index into kCancelLabels, so the order of display does not
  // change which bit an item shows or flips.
  for (tl_int32 label : kOrder) AddDbgMenuCallbackItem<ActionFlags>(page, f, ToggleCancelLabel, DrawCancelLabel, label);
  return page;
}

}  // namespace NS_ZARN
