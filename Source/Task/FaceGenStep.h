// The face editor of character creation, a child on task line 2 of the new-game step
// (or of a debug step). It shows the character's face model on the menu's character
// model (taking the one the model already holds, or making one for the character's face
// data), opens the face-edit menu, turns the preview with the active user's pad while
// the menu is open and, once the menu has closed, lets go of the face model it made.
// A face model that cannot be made leaves the preview hidden; the step still ends.
//
// Six states: wait for the menus, set up the preview, open the menu, edit, release,
// end.
#pragma once

#include "Source/Task/Step.h"

namespace NS_ZARN {

class FgModel;
class InGameStep;

class FaceGenStep : public Step<FaceGenStep> {
  TL_DECLARE_RUNTIME_CLASS();

 public:
  static constexpr tl_int32 kStateCount = 6;

  // With the flag set, makes (or takes) the in-game step and keeps it, and waits for
  // its menus before anything else.
  explicit FaceGenStep(tl_int32 ownInGameStep);
  // Lets go of a face model it made and still holds, and of its in-game step.
  ~FaceGenStep() override;

  FgModel* GetFaceModel() const { return faceModel_; }
  bool IsPreviewOwned() const { return previewFlag_ != 0; }
  InGameStep* GetInGameStep() const { return inGame_; }

 private:
  void WaitMenus(float dt, TaskItem* item);
  void SetUpPreview(float dt, TaskItem* item);
  void OpenMenu(float dt, TaskItem* item);
  void Edit(float dt, TaskItem* item);
  void Release(float dt, TaskItem* item);
  void End(float dt, TaskItem* item);
  void ReleasePreview();

  static const StateFunction kStates[kStateCount];

  FgModel* faceModel_ = nullptr;
  tl_uint8 previewFlag_ = 0;
  InGameStep* inGame_ = nullptr;
};

}  // namespace NS_ZARN
