/*
 * Shows a text prompt, opens the chosen menu and then rests, while holding a reference to an
 * in-game step for its whole lifetime. The constructor acquires that step and a debug menu node,
 * and the destructor gives both back. Prompt runs until confirm or cancel changes the state.
 */
#include "Source/Task/CampStep.h"

#include "Source/DbgMenu/DbgMenuItem.h"
#include "Source/Sys/GameMan/GameMan.h"
#include "Source/Task/FlowStepSupport.h"
#include "Source/Task/GameFlowLinks.h"
#include "Source/Task/InGameStep.h"

namespace NS_ZARN {

ZARN_IMPLEMENT_STEP(CampStep);

const CampStep::StateFunction CampStep::kStates[kStateCount] = {
    &CampStep::Prompt, &CampStep::Open, &CampStep::Stay, &CampStep::Stay,
    &CampStep::Next,   &CampStep::Next, &CampStep::End,
};

CampStep::CampStep() : Step(kStates, kStateCount) {
  inGame_ = InGameStep::GetOrCreateInGameStep(nullptr);
  // Our own reference: the in-game step stays valid for as long as we point at it.
  if (inGame_) inGame_->AddReference();
  GameMan* game = GameMan::GetInstance();
  DbgMenuItemNode* root = game ? game->GetDebugParent(0) : nullptr;
  if (root) debugNode_ = DbgMenuAddOwned(root, NewDbgMenuStaticLabelNode(u"Title"));
}

CampStep::~CampStep() {
  if (inGame_) {
    // The finish request must come before the release, because the pointer may no longer be used
    // once our reference is gone.
    inGame_->RequestFinish();
    Task::Release(inGame_);
    inGame_ = nullptr;
  }
  DbgMenuRemoveOwned(debugNode_);
}

void CampStep::Prompt(float, TaskItem*) {
  GameFlowLinks& links = FlowLinks();
  links.ResetCurrentScene();
  const tl_int32 slot = FlowActivePadSlot();
  if (links.IsPadOn(slot, FlowPad::kUp)) selection_ = kCampMenu;
  // Down is tested last, so it wins when both directions are on.
  if (links.IsPadOn(slot, FlowPad::kDown)) selection_ = kSelectProfile;
  links.DrawDebugText(
      384.0f, 256.0f,
      selection_ == kCampMenu ? u"CHECK MENU SELECT : Camp Menu " : u"CHECK MENU SELECT : Select Profile");
  links.DrawDebugText(384.0f, 320.0f, u"OPEN MENU : ○");
  if (links.IsPadOn(slot, FlowPad::kConfirm)) state_ = 1;
  // Cancel likewise overrides a confirm from the same frame, since it writes state_ later.
  if (links.IsPadOn(slot, FlowPad::kCancel)) state_ = -1;
}

void CampStep::Open(float, TaskItem*) {
  if (selection_ == kCampMenu) FlowLinks().SetMenuState(37, 1);
  state_ = 2;
}

// state_ is left alone, so the step remains here after opening.
void CampStep::Stay(float, TaskItem*) {}

void CampStep::Next(float, TaskItem*) { ++state_; }

void CampStep::End(float, TaskItem*) {
  // Counting from 0, the first call only raises the counter to 1 and the second ends the step.
  if (++stateCounter_ >= 2) state_ = -1;
}

}  // namespace NS_ZARN
