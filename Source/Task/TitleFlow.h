// The title flow that the Windows title step and its platform-neutral twin share: the
// fields and state functions of the Windows step's seventy states, written once. The
// state functions name the Windows step's state numbers; the owning step maps them onto
// its own table (MapState), so the twin runs the same functions under its shifted
// numbers. The owner is a Step<T> whose state, state counter and changed flag the flow
// drives through the references it is given.
//
// The flow reaches the menus, the save library, the platform and the online layer
// through the game-flow gate (GameFlowLinks) and the save file through the game manager.
#pragma once

#include "Source/Task/Task.h"

namespace NS_ZARN {

class DbgMenuDraw;
class DbgMenuStaticLabelNode;
class InGameStep;
struct DbgMenuInput;

// Whether the folder the saves go in cannot be made (asked again at each call, so that a
// folder mended meanwhile counts as made). The program installs it; without one the
// folder counts as made and the title's save failures take their ordinary road.
typedef bool (*SavesFolderMissing)();
void SetSavesFolderMissing(SavesFolderMissing check);
SavesFolderMissing GetSavesFolderMissing();

class TitleFlow {
 public:
  static constexpr tl_int32 kNeededBytes = 8707072;
  static constexpr tl_int32 kLoadGameDefaultMap = 0x0A020000;
  static constexpr tl_int32 kAfterEndingMap = 0x12010000;
  // The question asked when the saves folder cannot be made: the game can go on without
  // saving.
  static constexpr tl_int32 kNoSavesFolderText = 45140;

  // Failure switches (debug): each makes one check report a failure.
  enum : tl_uint32 {
    kFailHddSize = 0x1,
    kFailTrophySpace = 0x2,
    kFailTrophy = 0x4,
    kFailOptionLoadRequest = 0x8,
    kFailOptionBroken = 0x10,
    kFailOptionRead = 0x20,
    kFailOptionMissing = 0x40,
    kFailOptionVersion = 0x80,
    kFailNewDataBroken = 0x100,
    kFailNewData = 0x200,
    kFailNewDataMissing = 0x400,
    kFailRestoreRequest = 0x800,
    kFailRestore = 0x1000,
    kFailRestoreEmpty = 0x2000,
    kFailRestoreSave = 0x4000,
    kFailHddCapacity = 0x8000,
  };

  InGameStep* GetInGameStep() const { return inGame_; }
  TaskItem* GetChildItem() const { return child_; }
  tl_int32 GetMapToPlay() const { return mapToPlay_; }
  tl_int32 GetLastJobResult() const { return lastJobResult_; }
  tl_int32 GetBytesNeeded() const { return bytesNeeded_; }
  bool IsDataBroken() const { return dataBroken_ != 0; }
  bool IsOptionDataHeld() const { return optionDataHeld_ != 0; }
  tl_int32 GetCallerType() const { return callerType_; }
  tl_int32 GetRestoreSlot() const { return restoreSlot_; }
  tl_float32 GetAutoAdvanceTime() const { return autoAdvanceTime_; }
  tl_uint32 GetFailureSwitches() const { return failureSwitches_; }
  void SetFailureSwitches(tl_uint32 switches) { failureSwitches_ = switches; }
  DbgMenuStaticLabelNode* GetDebugNode() const { return debugNode_; }

  // What sends the title's children back: the link lost in online mode, or, with saving
  // on, a changed sign-in or lost storage.
  static bool IsFlowInterrupted();
  // The load game's profile list was left with its back key: the title comes back on its
  // items, one screen back, without the title road's press-start line and notices.
  static void ReturnToTitleItems();

  // Plays a map chosen from outside the title's menu (the program's start-map option) as
  // a new game's child hands one back: the title movie stops and the flow goes on to play
  // it and waits for the game to end, so that leaving the game brings the title back.
  // Only while the flow stands at the title (false otherwise).
  bool PlayMapFromTitle(tl_int32 mapId);

 protected:
  // Creates the in-game step (task line 3) and keeps it; sets the game manager's
  // `networkWatch`.
  TitleFlow(tl_int32& state, tl_int32& counter, tl_uint8& changed);
  // Clears `networkWatch`, asks the in-game step to finish and lets it go, releases the
  // child item, frees the slot buffer and removes the debug node.
  virtual ~TitleFlow();
  TitleFlow(const TitleFlow&) = delete;
  TitleFlow& operator=(const TitleFlow&) = delete;

  // The owner's state number of a Windows state number (negative numbers stay).
  virtual tl_int32 MapState(tl_int32 windowsState) const { return windowsState; }
  // The name of the owner's current state for the debug display (null for none).
  virtual const char* CurrentStateName() const = 0;
  void Go(tl_int32 windowsState) { flowState_ = windowsState < 0 ? windowsState : MapState(windowsState); }

  // Every menu value 0, menu states 78 and 79 -1 and 38 1.
  static void ResetFlowMenus();
  // `saveEnabled` and the online manager's sign-in-changed flag are both set.
  static bool IsSignInChangedWhileSaving();

  void InitMenu(float dt, TaskItem* item);
  void AttentionDialog(float dt, TaskItem* item);
  void HddSizeCheckTrophy(float dt, TaskItem* item);
  void HddSizeCheckSaveData(float dt, TaskItem* item);
  void HddSizeCheckSaveDataWait(float dt, TaskItem* item);
  void HddSizeCheckFreeSize(float dt, TaskItem* item);
  void HddSizeCheckFail(float dt, TaskItem* item);
  void Stay(float dt, TaskItem* item);
  void Next(float dt, TaskItem* item);
  void CheckTrophySizeWait(float dt, TaskItem* item);
  void CheckTrophy(float dt, TaskItem* item);
  void LoadSaveData(float dt, TaskItem* item);
  void LoadSaveDataWait(float dt, TaskItem* item);
  void VersionError(float dt, TaskItem* item);
  void SecondNotice(float dt, TaskItem* item);
  void SecondNoticeWait(float dt, TaskItem* item);
  void ConfirmReCreate(float dt, TaskItem* item);
  void ConfirmReCreateWait(float dt, TaskItem* item);
  void HddCapacityCheck(float dt, TaskItem* item);
  void MakeOptionData(float dt, TaskItem* item);
  void MakeOptionDataWait(float dt, TaskItem* item);
  void MakeProfileData(float dt, TaskItem* item);
  void MakeProfileDataWait(float dt, TaskItem* item);
  void MakeSaveDataFailed(float dt, TaskItem* item);
  void DataInvalid(float dt, TaskItem* item);
  // With the saves folder missing: the question of kNoSavesFolderText, answered in the
  // sign-in question's state (yes plays without saving); true when it was asked.
  bool AskWithoutSavesFolder();
  void CheckRestores(float dt, TaskItem* item);
  void CheckRestoresWait(float dt, TaskItem* item);
  void RestoresData(float dt, TaskItem* item);
  void SaveRestoresData(float dt, TaskItem* item);
  void SaveRestoresDataWait(float dt, TaskItem* item);
  // The notice naming the copy the restore's save kept aside, into keptNotice_; false
  // when the save kept none.
  bool ComposeKeptNotice();
  void RestoresFailed(float dt, TaskItem* item);
  void CheckRestoresAgain(float dt, TaskItem* item);
  void Logo(float dt, TaskItem* item);
  void LogoWait(float dt, TaskItem* item);
  void InitMenuData(float dt, TaskItem* item);
  void InitEventData(float dt, TaskItem* item);
  void TitleMovie(float dt, TaskItem* item);
  void PressStartWait(float dt, TaskItem* item);
  void NetworkCheck(float dt, TaskItem* item);
  void NetworkCheckWait(float dt, TaskItem* item);
  void SignInCheck(float dt, TaskItem* item);
  void SignInCheckWait(float dt, TaskItem* item);
  void StorageSelect(float dt, TaskItem* item);
  void StorageSelectWait(float dt, TaskItem* item);
  void StorageCheckWait(float dt, TaskItem* item);
  void StorageNoSpaceWait(float dt, TaskItem* item);
  void LanCutFlow(float dt, TaskItem* item);
  void FlowWaitToStart(float dt, TaskItem* item);
  void StorageInvalidFlow(float dt, TaskItem* item);
  void StorageInvalidFlowWait(float dt, TaskItem* item);
  void SignInChangeFlow(float dt, TaskItem* item);
  void SaveDataCheckWait(float dt, TaskItem* item);
  void Title(float dt, TaskItem* item);
  void ChildStepWait(float dt, TaskItem* item);
  void PlayGame(float dt, TaskItem* item);
  void GameStepWait(float dt, TaskItem* item);
  void EndFlow(float dt, TaskItem* item);
  void EndFlowWait(float dt, TaskItem* item);
  void FinishFlow(float dt, TaskItem* item);

  // Helpers the states share.
  bool MenusReady() const;
  void ShowWithExtra(tl_int32 textId, tl_int32 param1, tl_int32 param2, tl_int32 type);
  // The sign-in and storage checks that end many states; true when one moved the flow.
  bool CheckSignInStorage();
  tl_int32 PollOptionLoad();
  void FreeSlotBuffer();
  // A zero-filled slot image from the default heap (null when none is left).
  static tl_uint8* NewSlotBuffer();
  static void FreeBuffer(tl_uint8*& buffer);
  void StartChild(Task* task);
  void StopTitleMovie();
  void SetProfileSlotFlag(tl_int32 slot, bool used);
  void NextRestoreSlot();
  // The flows 54 and 58: the notice by caller type (0 for none).
  void NoticeFlow(const tl_int32 (&messages)[6], tl_int32 next);

  // The node under the task manager's debug page, when it has one.
  void BuildDebugNode(const tl_wchar* title);
  static void DrawInfo(TitleFlow* step, DbgMenuDraw& draw, tl_int32 param);
  static void DrawPlatform(TitleFlow* step, DbgMenuDraw& draw, tl_int32 param);
  static void UpdateSwitch(TitleFlow* step, const DbgMenuInput& input, tl_int32 bit);
  static void DrawSwitch(TitleFlow* step, DbgMenuDraw& draw, tl_int32 bit);

  tl_int32& flowState_;
  tl_int32& flowCounter_;
  tl_uint8& flowChanged_;

  // Where the twin differs: the attention notice's request byte, whether the sign-in
  // question waits for the platform's interface, whether the title offers the settings
  // screens.
  tl_uint8 attentionByte_ = 0;
  bool waitsForPlatformUi_ = true;
  bool offersSettings_ = true;

  tl_int32 mapToPlay_ = -1;
  TaskItem* child_ = nullptr;
  tl_int32 restoreSlot_ = 0;
  // The time of the newest profile copy the restore has taken from a character slot
  // (0: none yet).
  tl_uint64 restoreCopyTicks_ = 0;
  tl_int32 profileCounter_ = 0;
  tl_int32 profileMadeOnce_ = 0;
  tl_int32 dialogExtra_ = 0;
  tl_int32 bytesNeeded_ = 0;
  tl_uint8 optionDataHeld_ = 0;
  tl_int32 lastJobResult_ = 9;
  tl_uint8* slotBuffer_ = nullptr;
  tl_float32 autoAdvanceTime_ = 0.0f;
  tl_uint8 autoAdvanceDone_ = 0;
  tl_float32 pollDelay_ = 0.0f;
  tl_float32 pollDelayReload_ = 1.2f;
  // The restore's save: the copies kept aside before it, and the notice naming the copy
  // it kept (the dialog's body while it shows).
  tl_uint32 keptBeforeRestore_ = 0;
  tl_wchar keptNotice_[320] = {};
  tl_int32 callerType_ = 0;
  // The title comes back on its items (ReturnToTitleItems), from the child's end to the
  // title.
  tl_uint8 backToItems_ = 0;
  tl_int32 holdFrames_ = 0;
  InGameStep* inGame_ = nullptr;
  tl_uint8 failureShown_ = 0;
  tl_uint8 dataBroken_ = 0;
  tl_int32 signInCountdown_ = -1;
  tl_uint8 pcSettingsOpen_ = 0;
  tl_uint8 keySettingsOpen_ = 0;
  DbgMenuStaticLabelNode* debugNode_ = nullptr;
  tl_float32 creationTime_ = 0.0f;
  tl_uint32 failureSwitches_ = 0;
};

}  // namespace NS_ZARN
