/*
 * Runs a face editing menu with a preview model, each handler choosing the next state through
 * state_. The face is either borrowed from the menu's model or created here; previewFlag_ records
 * which, so cleanup undoes only what this step set up.
 */
#include "Source/Task/FaceGenStep.h"

#include "Source/Task/FlowStepSupport.h"
#include "Source/Task/GameFlowLinks.h"
#include "Source/Task/InGameStep.h"

namespace NS_ZARN {

ZARN_IMPLEMENT_STEP(FaceGenStep);

const FaceGenStep::StateFunction FaceGenStep::kStates[kStateCount] = {
    &FaceGenStep::WaitMenus, &FaceGenStep::SetUpPreview, &FaceGenStep::OpenMenu,
    &FaceGenStep::Edit,      &FaceGenStep::Release,      &FaceGenStep::End,
};

FaceGenStep::FaceGenStep(tl_int32 ownInGameStep) : Step(kStates, kStateCount) {
  // With 0 no in-game step is taken, and WaitMenus then has nothing to wait for.
  if (!ownInGameStep) return;
  inGame_ = InGameStep::GetOrCreateInGameStep(nullptr);
  // Our own reference: the in-game step stays valid for as long as we point at it.
  if (inGame_) inGame_->AddReference();
}

// Covers a step destroyed before its Release state; after that state previewFlag_ is 0 and the
// preview call does nothing.
FaceGenStep::~FaceGenStep() {
  ReleasePreview();
  if (inGame_) Task::Release(inGame_);
  inGame_ = nullptr;
}

void FaceGenStep::ReleasePreview() {
  if (!previewFlag_) return;
  GameFlowLinks& links = FlowLinks();
  // The game data lets go of the face and the menu model is hidden before the face is released, so
  // neither is left using it.
  links.SetGameDataFaceModel(nullptr);
  links.ShowMenuModel(false);
  if (faceModel_) links.ReleaseFaceModel(faceModel_);
  faceModel_ = nullptr;
  previewFlag_ = 0;
}

void FaceGenStep::WaitMenus(float, TaskItem*) {
  if (inGame_ && !inGame_->AreMenusReady()) return;
  state_ = 1;
}

void FaceGenStep::SetUpPreview(float dt, TaskItem*) {
  GameFlowLinks& links = FlowLinks();
  if (FgModel* held = links.GetMenuModelFaceModel()) {
    // The menu's model already shows a face: the step uses it and owns nothing.
    previewFlag_ = 0;
    faceModel_ = held;
  } else {
    // Set even if creation gives null: cleanup then still clears the game data and hides the
    // model, but skips the release.
    previewFlag_ = 1;
    if (!faceModel_) faceModel_ = links.CreatePlayerFaceModel();
    if (faceModel_) {
      links.SetUpMenuModel(faceModel_, dt);
      if (!links.IsMenuModelShown()) links.ShowMenuModel(true);
      links.SetGameDataFaceModel(faceModel_);
    }
  }
  state_ = 2;
}

void FaceGenStep::OpenMenu(float, TaskItem*) {
  GameFlowLinks& links = FlowLinks();
  links.SetMenuState(37, 1);
  links.SetMenuState(38, 1);
  state_ = 3;
}

void FaceGenStep::Edit(float dt, TaskItem*) {
  GameFlowLinks& links = FlowLinks();
  TurnFlowPreview();
  if (previewFlag_ && faceModel_) links.SetUpMenuModel(faceModel_, dt);
  links.SetMenuState(30, 0);
  // OpenMenu set menu 37 to 1; its return to 0 ends editing.
  if (links.GetMenuState(37) == 0) state_ = 4;
}

void FaceGenStep::Release(float, TaskItem*) {
  ReleasePreview();
  state_ = 5;
}

void FaceGenStep::End(float, TaskItem*) { state_ = -1; }

}  // namespace NS_ZARN
