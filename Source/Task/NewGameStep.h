// The new-game road that the title flow starts as a child on task line 2 when the title
// result is 2: the first-time brightness, option, PC-setting and key-configuration
// screens (only while no character slot is used, or when the system property
// "Menu.IsEnableMakeOptionData" asks for them), the character-slot check and the slot
// list, character creation with the face-edit child step, the opening movie and the
// first map. It writes the map to start on into the title step's map-to-play field
// (-1 when it returns without play) and ends; every way back to the title sets the
// title result to 4, and so does a lost link, a changed sign-in or lost storage.
//
// Thirty-three states; GetStateName gives the names of the debug display. While the
// face-edit child runs, the step keeps the character preview turning with the pad.
#pragma once

#include "Source/Task/Step.h"

namespace NS_ZARN {

class DbgMenuStaticLabelNode;
class FgModel;
class InGameStep;

class NewGameStep : public Step<NewGameStep> {
  TL_DECLARE_RUNTIME_CLASS();

 public:
  static constexpr tl_int32 kStateCount = 33;
  static constexpr tl_int32 kOpeningMap = 0x12010000;
  static constexpr tl_int32 kTutorialSkipMap = 0x0A020000;
  static constexpr tl_int32 kMenuSoundId = 11111;

  NewGameStep();
  // Hides the preview models, lets the face model go and clears the game data's
  // pointer to it, releases the face-edit child and removes the debug node.
  ~NewGameStep() override;

  // What the title step hands over: its in-game step and the address of its
  // map-to-play field; each is taken only while the step's own is still empty.
  void HandOver(InGameStep* inGame, tl_int32* mapToPlay);

  // Runs the state table only while the game manager exists.
  void Execute(float dt, TaskItem* item) override;

  static const char* GetStateName(tl_int32 state);

  tl_int32 GetUsedSlotCount() const { return usedSlotCount_; }
  tl_int32 GetChosenMap() const { return chosenMap_; }
  TaskItem* GetChildItem() const { return child_; }
  InGameStep* GetInGameStep() const { return inGame_; }
  FgModel* GetFaceModel() const { return faceModel_; }
  DbgMenuStaticLabelNode* GetDebugNode() const { return debugNode_; }

 private:
  void NetworkCheck(float dt, TaskItem* item);
  void Next(float dt, TaskItem* item);
  void NextNow(float dt, TaskItem* item);
  void PlayerDataLoad(float dt, TaskItem* item);
  void BrightnessSetting(float dt, TaskItem* item);
  void BrightnessSettingWait(float dt, TaskItem* item);
  void SetOption(float dt, TaskItem* item);
  void SetOptionWait(float dt, TaskItem* item);
  void SetPcSetting(float dt, TaskItem* item);
  void SetPcSettingWait(float dt, TaskItem* item);
  void SetKeyConfig(float dt, TaskItem* item);
  void SetKeyConfigWait(float dt, TaskItem* item);
  void ProfileCheck(float dt, TaskItem* item);
  void ProfileCheckWait(float dt, TaskItem* item);
  void WarningProfileData(float dt, TaskItem* item);
  void MakeProfileList(float dt, TaskItem* item);
  void EraseProfileData(float dt, TaskItem* item);
  void ProfileEditBoot(float dt, TaskItem* item);
  void NewProfile(float dt, TaskItem* item);
  void ChildStepWait(float dt, TaskItem* item);
  void NewProfileSave(float dt, TaskItem* item);
  void NewProfileSaveWait(float dt, TaskItem* item);
  void OptionSave(float dt, TaskItem* item);
  void OptionSaveWait(float dt, TaskItem* item);
  void LoadOpeningMovie(float dt, TaskItem* item);
  void LoadOpeningMovieWait(float dt, TaskItem* item);
  void PlayOpeningMovie(float dt, TaskItem* item);
  void ConfirmTutorial(float dt, TaskItem* item);
  void Finish(float dt, TaskItem* item);

  // Back to the title (result 4, state 32) when the flow is interrupted; true then.
  bool BackOnLoss();
  // Result 4 and state 32.
  void ReturnToTitle();
  // The character built anew from the "CharaInitParam" row of the id (none below 0).
  static void ApplyCharaInit(tl_int32 rowId, bool keepGender = false);
  // The preview at the end of every frame of state 21.
  void UpdatePreview(float dt);
  void HidePreview();
  // Polls the save and goes on by its result; false while it runs.
  void AfterSaveWait(float dt, tl_int32 next);

  static const StateFunction kStates[kStateCount];

  tl_int32 usedSlotCount_ = 0;
  tl_float32 pollDelay_ = 0.0f;
  tl_float32 pollDelayReload_ = 1.2f;
  InGameStep* inGame_ = nullptr;
  TaskItem* child_ = nullptr;
  tl_int32* mapToPlay_ = nullptr;
  tl_int32 chosenMap_ = -1;
  FgModel* faceModel_ = nullptr;
  bool faceModelTried_ = false;
  DbgMenuStaticLabelNode* debugNode_ = nullptr;
};

}  // namespace NS_ZARN
