/*
 * Works out small shared answers for the title steps from two sources: FlowLinks() for the user,
 * pads and menu, and GameMan::Links() for which profile slots are used. Nothing is cached, so each
 * call sees the present state. The debug label is the exception in lifetime, since it holds on to
 * the step it describes.
 */
#include "Source/Task/FlowStepSupport.h"

#include "Source/DbgMenu/DbgMenuDraw.h"
#include "Source/DbgMenu/DbgMenuItem.h"
#include "Source/Sys/GameMan/GameMan.h"
#include "Source/Sys/GameMan/GameManLinks.h"
#include "Source/Task/GameFlowLinks.h"
#include "Source/Task/TaskManImp.h"

namespace NS_ZARN {

namespace {

constexpr tl_int32 kFlowProfileSlots = 10;

// The line that prints a step's current state name into its format.
class FlowStateLabel : public DbgMenuItem {
 public:
  // Keeps bare pointers, so the format and the step must live for as long as the label can be
  // drawn.
  FlowStateLabel(const tl_wchar* format, const void* step, FlowStateNameFunction name)
      : format_(format), step_(step), name_(name) {}
  void Draw(DbgMenuDraw& draw, tl_uint32) override {
    tl_wchar wide[64] = {};
    const char* narrow = name_ ? name_(step_) : nullptr;
    // Stops at 63 characters, which leaves the last zeroed element as the terminator; a null name
    // prints as an empty string.
    for (tl_int32 i = 0; narrow && narrow[i] && i < 63; ++i) wide[i] = static_cast<tl_wchar>(narrow[i]);
    draw.PrintLineF(format_, wide);
  }

 private:
  const tl_wchar* format_;
  const void* step_;
  FlowStateNameFunction name_;
};

}  // namespace

tl_int32 FlowActivePadSlot() {
  const tl_int32 user = FlowLinks().GetActiveUser();
  // User 5 reads pad slot 1, and -1 for no user reads slot 0.
  return user < 0 ? 0 : user % 4;
}

void TurnFlowPreview() {
  GameFlowLinks& links = FlowLinks();
  const tl_int32 slot = FlowActivePadSlot();
  // While reset is held the stick is ignored, or it would push the model off its reset pose in the
  // same frame.
  if (links.IsPadOn(slot, FlowPad::kPreviewReset)) {
    links.ResetMenuModelTurn();
    return;
  }
  // The angle is per call: a stick value of 1.0 adds about 0.026 radians, so 120 calls make half a
  // circle.
  links.TurnMenuModel(links.GetPadAnalog(slot, FlowPad::kTurnX) * FlowPad::kTurnScale,
                      -(links.GetPadAnalog(slot, FlowPad::kTurnY) * FlowPad::kTurnScale));
}

tl_int32 CountUsedProfileSlots() {
  tl_int32 count = 0;
  for (tl_int32 slot = 0; slot < kFlowProfileSlots; ++slot) count += GameMan::Links().IsProfileSlotUsed(slot) ? 1 : 0;
  return count;
}

tl_int32 FirstFreeProfileSlot() {
  for (tl_int32 slot = 0; slot < kFlowProfileSlots; ++slot) {
    if (!GameMan::Links().IsProfileSlotUsed(slot)) return slot;
  }
  // Callers must test for -1 before using the result as a slot.
  return -1;
}

void FillFlowSlotList() {
  for (tl_int32 slot = 0; slot < kFlowProfileSlots; ++slot) {
    FlowLinks().FillSlotListEntry(slot, GameMan::Links().IsProfileSlotUsed(slot));
  }
}

DbgMenuStaticLabelNode* AddFlowStepDebugNode(const tl_wchar* title, const tl_wchar* format, const void* step,
                                             FlowStateNameFunction name) {
  TaskManImp* manager = TaskManImp::GetInstance();
  DbgMenuStaticLabelNode* page = manager ? manager->GetDebugNode() : nullptr;
  if (!page) return nullptr;
  DbgMenuStaticLabelNode* node = DbgMenuAddOwned(page, NewDbgMenuStaticLabelNode(title));
  // The label hangs under the new node, so it is made only when that node exists.
  if (node) DbgMenuAddOwned(node, new FlowStateLabel(format, step, name));
  return node;
}

}  // namespace NS_ZARN
