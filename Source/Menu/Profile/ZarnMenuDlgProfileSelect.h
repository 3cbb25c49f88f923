// The profile selection scene: plays the scene's open and close animations with their
// fades, asks and runs the deletion of a profile (the profile entry saved with the slot's
// in-use flag cleared, then the slot image wiped), loads the chosen profile for the
// character sheet and keeps the key guide, reporting through menu state 29 (and 267, why
// the list was left). The menu script drives it through properties 1016 and 1017. Also the
// four-slot selection of the playable title. Registered by name as
// "ZarnMenuDlgProfileSelect" and "ZarnMenuDlgPlayableSelectProfile".
#pragma once

#include "Source/Menu/System/ZarnMenuDialog.h"

namespace NS_ZARN {

// What the scene asks of the game's save and load jobs; the base answers as a game
// without them (requests refused, polls Idle = 4).
class ProfileSelectLinks {
 public:
  virtual ~ProfileSelectLinks() {}
  // The profile entry of the save file (with the icon).
  virtual bool RequestProfileEntrySave() { return false; }
  // An empty image over a character slot, its in-use flag cleared.
  virtual bool RequestCharacterSlotClear(tl_int32 /*slot*/) { return false; }
  virtual bool RequestProfileLoad(tl_int32 /*slot*/) { return false; }
  // Save-load result codes: 0 done, 1 busy, 2 broken file, 3 no file, 4 idle, ... 9 failed.
  virtual tl_int32 PollSaveJob() { return 4; }
  virtual tl_int32 PollLoadJob() { return 4; }
  // The loaded image into the game data; false when none was delivered or it did not
  // read (the game data then stays as it was).
  virtual bool TakeLoadedImage() { return false; }
  // The scene goes: the profile the list last loaded for its preview is dropped from the
  // game data (when the local player owns an item box); the base has no game data.
  virtual void DropPreviewedProfile() {}
};
ProfileSelectLinks& GetProfileSelectLinks();
// Null restores the base.
void SetProfileSelectLinks(ProfileSelectLinks* links);

// The two sheet preview requests (reset the sheet's turn, rebuild its face model) the
// character sheet reads and clears.
bool TakeSheetTurnResetRequest();
bool TakeSheetFaceRebuildRequest();

class DbgMenuStaticLabelNode;

class ZarnMenuDlgProfileSelect : public ZarnMenuDialog {
  TL_DECLARE_RUNTIME_CLASS();

 public:
  // Hangs the debug page "ZarnMenuDlgProfileSelect" under the menu manager's debug root
  // (when it has one): the scene, the chosen profile, the boot mode, the called-from-sheet
  // flag and the remaining wait.
  ZarnMenuDlgProfileSelect();
  // Takes the debug page away and drops the previewed profile from the game data.
  ~ZarnMenuDlgProfileSelect() override;
  DbgMenuStaticLabelNode* GetDebugPage() const { return debugPage_; }

  // Only while visible: the sheet's visibility, the base update, the animations, the
  // requests, the wait, menu state 263 and the key guide.
  void Update(float dt) override;
  // The base, then 1004 reset, 1016 the scene animations, 1017 the requests.
  void SetProperty(tl_int32 id, VaRerez::VaRerezValue value) override;
  void OnOpen() override {}

  void PollAnimations();
  void PollRequests();
  void UpdateKeyGuide();

  bool openRequested = false;
  bool closeRequested = false;
  bool sheetOpenRequested = false;
  bool sheetCloseRequested = false;
  bool summarySavePending = false;
  bool slotClearPending = false;
  bool deleteQuestionPending = false;
  bool loadPending = false;
  bool previewLoaded = false;  // a load of this scene delivered its image
  bool saveRefused = false;  // the last save request was refused
  tl_float32 waitTime = 0.0f;
  tl_float32 minimumWait = 0.0f;
  tl_int32 keyGuideId = 41000;

 private:
  // Save poll codes 2, 3 and 9 end the deletion; true when the code was one of them.
  bool EndOnSaveFailure(tl_int32 result, bool& pending);
  DbgMenuStaticLabelNode* debugPage_ = nullptr;
};

class ZarnMenuDlgPlayableSelectProfile : public ZarnMenuDialog {
  TL_DECLARE_RUNTIME_CLASS();

 public:
  ZarnMenuDlgPlayableSelectProfile() {}
  ~ZarnMenuDlgPlayableSelectProfile() override {}

  void Update(float dt) override;
  // The base; 1001 hides the dialog, 1004 runs OnOpen again.
  void SetProperty(tl_int32 id, VaRerez::VaRerezValue value) override;
  // The four plates "T01_profile%d_0" become profile plates.
  void OnOpen() override;
  void HandleInput();

  tl_int32 cursor = 0;
  bool startRequested = false;
  tl_uint8 slotPresent[4] = {1, 1, 1, 1};
};

}  // namespace NS_ZARN
