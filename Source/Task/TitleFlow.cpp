/*
 * Takes the player from the first notice through loading, repairing or creating the save data to
 * the title screen, then into the game and back again. It is a state machine: a state's method
 * does a little work without blocking and names its successor with Go. Dialogs, save jobs and
 * child tasks are started in one state and awaited in another, which keeps returning early until
 * they are done. callerType_ remembers where a disturbance happened, so that the notice states can
 * choose their text. failureSwitches_, set on the debug page, forces failures that are hard to
 * bring about otherwise.
 */
#include "Source/Task/TitleFlow.h"

#include <cstring>

#include "ClassLibrary/Core/Kernel/Memory/TLNew.h"
#include "Source/DbgMenu/DbgMenuDraw.h"
#include "Source/DbgMenu/DbgMenuItem.h"
#include "Source/SaveLoad/SLSaveFile.h"
#include "Source/Sys/GameMan/GameMan.h"
#include "Source/Sys/GameMan/GameManLinks.h"
#include "Source/Task/BootDrawStep.h"
#include "Source/Task/FlowDialog.h"
#include "Source/Task/InGameStep.h"
#include "Source/Task/NetworkCheckStep.h"
#include "Source/Task/TaskManImp.h"

namespace NS_ZARN {

namespace {

// Line on which StartChild queues the child tasks, with key 0.
constexpr tl_int32 kFlowTitleLine = 2;
constexpr tl_int32 kNewestOptionVersion = 19;
// The restore walks entries 0 to 10. Only 0 to 9 are character slots; entry 10 holds the profile
// and options, hence the two counts.
constexpr tl_int32 kRestoreSlots = 11;
constexpr tl_int32 kProfileSlots = 10;
constexpr tl_float32 kSaveTimeout = 300.0f;
// Movie play time from which PressStartWait and Title clear menu states 41 and 217, even though
// the movie is still playing.
constexpr tl_float32 kTitleMovieShown = 9.8f;

// Dereferences the instance unchecked, so a game manager must exist. The constructor, the
// destructor and the debug page can run without one and test the pointer themselves.
GameMan& Game() { return *GameMan::GetInstance(); }

// Optional check; while it is null the folder counts as present and AskWithoutSavesFolder does
// nothing.
SavesFolderMissing g_savesFolderMissing = nullptr;

// Ties one bit of failureSwitches_ to the debug line printed for it; the %d receives 0 or 1.
struct SwitchLabel {
  tl_uint32 bit;
  const tl_wchar* format;
};

// The failure switches in the order of the debug node.
const SwitchLabel kSwitchLabels[] = {
    {0x8000, u"HDD容量チェック＿容量不足:%d"},
    {0x1, u"HDDデータサイズ失敗させるか:%d"},
    {0x2, u"トロフィーインストール＿容量不足:%d"},
    {0x4, u"トロフィーインストール＿失敗:%d"},
    {0x8, u"ロードオプション＿失敗:%d"},
    {0x10, u"ロードデータ＿破損:%d"},
    {0x20, u"ロードデータ＿読み込みエラー:%d"},
    {0x40, u"ロードデータ＿データなし:%d"},
    {0x80, u"ロードデータ＿バージョン異なる:%d"},
    {0x100, u"空データ作成待ち＿破損:%d"},
    {0x200, u"空データ作成待ち＿失敗:%d"},
    {0x400, u"空データ作成待ち＿データなし:%d"},
    {0x800, u"修復＿失敗:%d"},
    {0x1000, u"修復待ち＿失敗:%d"},
    {0x2000, u"修復待ち＿空データ:%d"},
    {0x4000, u"データ修復セーブ＿失敗:%d"},
};

// Every menu value 0, menu states 78 and 79 -1 and 38 1.
void ResetMenus() {
  // The clearing has to come first, since it would wipe the three values set after it.
  GameFlowLinks& links = FlowLinks();
  links.ClearAllMenuStates();
  links.SetMenuState(78, -1);
  links.SetMenuState(79, -1);
  links.SetMenuState(38, 1);
}

// Fade layer 0 to transparent black over 0.2 s, then the menus reset.
void FadeIn() {
  FlowLinks().RequestFade(0, kFlowTransparent, 0.2f);
  ResetMenus();
}

bool FadeLayer0Finished() { return FlowLinks().GetFadeRemaining(0) <= 0.0f; }

// These tests are silent when the mode does not depend on the thing lost: a broken link matters
// only in online mode, a changed sign-in or lost storage only while saving is enabled. That is
// what lets a player who chose to go on without saving stay out of the notice states.
bool LanLost() { return Game().onlineMode && FlowLinks().IsLinkLost(); }
bool SignInChanged() { return Game().saveEnabled && FlowLinks().IsSignInChanged(); }
bool StorageLost() { return Game().saveEnabled && FlowLinks().GetStorageLostByte() == 1; }
// Ignores the mode and also looks at the second byte. SignInCheckWait needs this form, because its
// question is about whether to save at all.
bool StorageLostAnyMode() {
  GameFlowLinks& links = FlowLinks();
  return links.GetSecondStorageLostByte() != 0 || links.GetStorageLostByte() == 1;
}

void SessionTick(float dt) { FlowLinks().SessionTick(dt); }

bool IsFinishedOrMissing(const TaskItem* item) { return IsTaskDone(item); }

}  // namespace

void SetSavesFolderMissing(SavesFolderMissing check) { g_savesFolderMissing = check; }
SavesFolderMissing GetSavesFolderMissing() { return g_savesFolderMissing; }

TitleFlow::TitleFlow(tl_int32& state, tl_int32& counter, tl_uint8& changed)
    : flowState_(state), flowCounter_(counter), flowChanged_(changed) {
  inGame_ = InGameStep::GetOrCreateInGameStep(nullptr);
  // Our own reference: the in-game step stays valid for as long as we point at it.
  if (inGame_) inGame_->AddReference();
  // Raised for as long as the flow exists; the destructor clears it again.
  if (GameMan* game = GameMan::GetInstance()) game->networkWatch = 1;
}

TitleFlow::~TitleFlow() {
  if (GameMan* game = GameMan::GetInstance()) game->networkWatch = 0;
  if (inGame_) {
    // The request comes before the release, because the step may be gone once our reference is
    // dropped.
    inGame_->RequestFinish();
    Task::Release(inGame_);
    inGame_ = nullptr;
  }
  // Drops only our own reference. A child that is still running stays on its line, which holds
  // another one, until it finishes.
  ReleaseTask(child_);
  FreeSlotBuffer();
  DbgMenuRemoveOwned(debugNode_);
}

// Does nothing when there is no task manager or when it has no debug page. The failure switches
// share one pair of callbacks, each entry passing its bit as the parameter.
void TitleFlow::BuildDebugNode(const tl_wchar* title) {
  TaskManImp* manager = TaskManImp::GetInstance();
  DbgMenuStaticLabelNode* page = manager ? manager->GetDebugNode() : nullptr;
  if (!page) return;
  debugNode_ = DbgMenuAddOwned(page, NewDbgMenuStaticLabelNode(title));
  if (!debugNode_) return;
  typedef DbgMenuEzCbItem<TitleFlow, tl_int32> Item;
  for (tl_int32 i = 0; i < 4; ++i) DbgMenuAddOwned(debugNode_, new Item(this, nullptr, &DrawInfo, i));
  AddDbgMenuStaticLabel(debugNode_, u"======360======");
  for (tl_int32 i = 0; i < 10; ++i) DbgMenuAddOwned(debugNode_, new Item(this, nullptr, &DrawPlatform, i));
  AddDbgMenuStaticLabel(debugNode_, u"===============");
  for (const SwitchLabel& label : kSwitchLabels) {
    DbgMenuAddOwned(debugNode_, new Item(this, &UpdateSwitch, &DrawSwitch, static_cast<tl_int32>(label.bit)));
  }
}

void TitleFlow::DrawInfo(TitleFlow* step, DbgMenuDraw& draw, tl_int32 param) {
  switch (param) {
    case 0: {
      tl_wchar name[48] = {};
      const char* narrow = step->CurrentStateName();
      // Widens the name character by character. Stopping at 47 leaves the last of the 48 zeroed
      // elements as the terminator, so a longer name is cut.
      for (tl_int32 i = 0; narrow && narrow[i] && i < 47; ++i) name[i] = static_cast<tl_wchar>(narrow[i]);
      draw.PrintLineF(u"Title - NowStep : %s ", name);
      break;
    }
    case 1:
      draw.PrintLineF(u"新規セーブデータ作成所要時間 - %.2f", static_cast<double>(step->creationTime_));
      break;
    case 2:
      draw.PrintLineF(u"次へに自動進行まで残り時間:%f", static_cast<double>(step->autoAdvanceTime_));
      break;
    default:
      draw.PrintLineF(u"次へ自動進行するか:%d", static_cast<tl_int32>(step->autoAdvanceDone_));
      break;
  }
}

void TitleFlow::DrawPlatform(TitleFlow* step, DbgMenuDraw& draw, tl_int32 param) {
  GameFlowLinks& links = FlowLinks();
  const GameMan* game = GameMan::GetInstance();
  // SignInChanged, StorageLost and LanLost dereference the game manager, so this has to be tested
  // before they are called.
  const bool haveGame = game != nullptr;
  switch (param) {
    case 0: {
      const tl_int32 status = links.GetSignInStatus();
      draw.PrintLine(status == 2   ? u"サインイン状態：ネットワークでサインイン"
                     : status == 1 ? u"サインイン状態：ローカルでのみサインイン"
                                   : u"サインイン状態：サインインしていない");
      break;
    }
    case 1:
      draw.PrintLineF(u"サインイン状態が変更された:%d", haveGame && SignInChanged() ? 1 : 0);
      break;
    case 2:
      draw.PrintLineF(u"サインイン状態が変更された(SaveとOnline無視):%d", links.IsSignInChanged() ? 1 : 0);
      break;
    case 3:
      draw.PrintLineF(u"ストレージ無効化したか:%d", haveGame && StorageLost() ? 1 : 0);
      break;
    case 4:
      draw.PrintLineF(u"ストレージ無効化したか(SaveとOnline無視):%d", StorageLostAnyMode() ? 1 : 0);
      break;
    case 5:
      draw.PrintLineF(u"LAN切断:%d", haveGame && LanLost() ? 1 : 0);
      break;
    case 6:
      draw.PrintLineF(u"Noセーブモードか:%d", haveGame && !game->saveEnabled ? 1 : 0);
      break;
    case 7:
      draw.PrintLineF(u"オンラインモードか:%d", haveGame ? static_cast<tl_int32>(game->onlineMode) : 0);
      break;
    case 8:
      draw.PrintLineF(u"タイトル側でサインアウト/ストレージ通知するか:%d",
                      haveGame ? static_cast<tl_int32>(game->networkWatch) : 0);
      break;
    default:
      draw.PrintLineF(u"呼び出し元タイプ:%d", step->callerType_);
      break;
  }
}

// Increase and decrease both flip the bit, as a switch has only two values: with 0x18 set, either
// key on bit 0x10 gives 0x08, and the next press gives 0x18 again. Both keys together change
// nothing, and reset clears this one bit.
void TitleFlow::UpdateSwitch(TitleFlow* step, const DbgMenuInput& input, tl_int32 bit) {
  const tl_uint32 mask = static_cast<tl_uint32>(bit);
  if (input.flags & DbgMenuInput::kReset) {
    step->failureSwitches_ &= ~mask;
    return;
  }
  const bool up = (input.flags & DbgMenuInput::kIncrease) != 0;
  const bool down = (input.flags & DbgMenuInput::kDecrease) != 0;
  if (up != down) step->failureSwitches_ ^= mask;
}

void TitleFlow::DrawSwitch(TitleFlow* step, DbgMenuDraw& draw, tl_int32 bit) {
  const tl_uint32 mask = static_cast<tl_uint32>(bit);
  // Only the bit travels with the menu entry, so its text is looked up here.
  for (const SwitchLabel& label : kSwitchLabels) {
    if (label.bit == mask) draw.PrintLineF(label.format, (step->failureSwitches_ & mask) ? 1 : 0);
  }
}

// ---- shared helpers

void TitleFlow::ResetFlowMenus() { ResetMenus(); }

bool TitleFlow::IsSignInChangedWhileSaving() { return SignInChanged(); }

bool TitleFlow::IsFlowInterrupted() { return LanLost() || SignInChanged() || StorageLost(); }

namespace {
// One-shot request: ChildStepWait copies it into backToItems_ when a child ends with title result
// 1 or 4, then clears it.
bool g_returnToTitleItems = false;
}  // namespace

void TitleFlow::ReturnToTitleItems() { g_returnToTitleItems = true; }

// False also when the in-game step could not be had, so the states that wait for the menus hold in
// that case.
bool TitleFlow::MenusReady() const { return inGame_ && inGame_->AreMenusReady(); }

// Shows a message that carries dialogExtra_ as an additional value; a negative one is passed as 0.
void TitleFlow::ShowWithExtra(tl_int32 textId, tl_int32 param1, tl_int32 param2, tl_int32 type) {
  GameFlowLinks& links = FlowLinks();
  links.SetMenuState(78, -1);
  links.SetMenuState(79, -1);
  ShowFlowMessage(textId, param1, param2, type, dialogExtra_ < 0 ? 0 : dialogExtra_);
}

// The sign-in is tested first, so its notice wins when the storage is lost as well. True means
// that the next state has already been chosen, and a caller that goes on to call Go would replace
// that choice.
bool TitleFlow::CheckSignInStorage() {
  if (SignInChanged()) {
    ResetMenus();
    callerType_ = 0;
    Go(58);
    return true;
  }
  if (StorageLost()) {
    ResetMenus();
    callerType_ = 0;
    Go(56);
    return true;
  }
  return false;
}

// Polls the option load, with the debug switches able to force an outcome. The first match wins:
// no data (3), then read error (9), then broken (2), so with the broken and missing switches both
// set the code is 3. The version switch alone sets force but leaves the code 0; LoadSaveDataWait
// tests that switch again itself.
tl_int32 TitleFlow::PollOptionLoad() {
  const tl_uint32 forcing = kFailOptionVersion | kFailOptionBroken | kFailOptionRead | kFailOptionMissing;
  const tl_uint8 force = (failureSwitches_ & forcing) ? 1 : 0;
  tl_int32 code = 0;
  if (failureSwitches_ & kFailOptionMissing) {
    code = 3;
  } else if (failureSwitches_ & kFailOptionRead) {
    code = 9;
  } else if (failureSwitches_ & kFailOptionBroken) {
    code = 2;
  }
  return Game().PollLoad(force, code);
}

// Returns a zeroed block the size of a slot image, or null when there is no memory. The caller
// owns it and gives it back through FreeBuffer.
tl_uint8* TitleFlow::NewSlotBuffer() {
  void* block = TLAllocateUnaligned(GameMan::kSlotImageSize, TLGetDefaultHeap());
  if (block) std::memset(block, 0, GameMan::kSlotImageSize);
  return static_cast<tl_uint8*>(block);
}

// Clears the caller's pointer as well, so a second call on the same pointer does nothing.
void TitleFlow::FreeBuffer(tl_uint8*& buffer) {
  if (buffer) TLDeallocate(buffer);
  buffer = nullptr;
}

// Buffer and flag go together. A flag left set without a buffer would make the load states skip
// the real load and fall back to default options.
void TitleFlow::FreeSlotBuffer() {
  FreeBuffer(slotBuffer_);
  optionDataHeld_ = 0;
}

// child_ holds one reference, so an earlier child is let go before the pointer is overwritten. If
// the new task cannot be started, child_ ends up null, which the waiting states take as finished.
void TitleFlow::StartChild(Task* task) {
  ReleaseTask(child_);
  child_ = StartTask(task, kFlowTitleLine, 0);
}

// Menu states 41 and 217 are left alone when no movie is playing.
void TitleFlow::StopTitleMovie() {
  GameFlowLinks& links = FlowLinks();
  if (!links.IsMoviePlaying()) return;
  links.StopMovie();
  links.SetMenuState(41, 0);
  links.SetMenuState(217, 0);
}

void TitleFlow::SetProfileSlotFlag(tl_int32 slot, bool used) {
  // The option slot (10) has no profile-summary flag.
  if (slot >= 0 && slot < kProfileSlots) GameMan::Links().SetProfileSlotUsed(slot, used);
}

// True means that the question is up and state 48 chosen, so a caller must leave without showing
// its own message or choosing another state.
bool TitleFlow::AskWithoutSavesFolder() {
  // Nothing can be read from a folder that is not there, nor written into it: trying
  // again, or making new data, would go round for ever. The words say what is wrong, and
  // "Yes" plays on without saving (the sign-in question's road); "No" comes back here
  // through the sign-in check, trying the folder again.
  if (!g_savesFolderMissing || !g_savesFolderMissing()) return false;
  DropFlowDialogRequest();
  ResetMenus();
  ShowFlowMessage(kNoSavesFolderText, 1, 2, 2);
  Go(48);
  return true;
}

// Moves the restore on by one entry: after entry 9 comes 10 and state 31 loads it; after 10 the
// count reaches 11 and state 33 writes the result.
void TitleFlow::NextRestoreSlot() {
  ++restoreSlot_;
  Go(restoreSlot_ < kRestoreSlots ? 31 : 33);
}

// ---- states

void TitleFlow::InitMenu(float, TaskItem*) {
  if (!MenusReady()) return;
  GameFlowLinks& links = FlowLinks();
  links.SetMenuState(78, -1);
  links.SetMenuState(79, -1);
  links.SetFadeLayerColour(0, kFlowTransparent);
  GameMan& game = Game();
  game.saveSlotIndex = 0;
  game.endingRequested = 0;
  // Seconds until AttentionDialog closes the notice by itself.
  autoAdvanceTime_ = 10.0f;
  autoAdvanceDone_ = 0;
  links.SetActiveUser(-1);
  links.SetMenuState(38, 1);
  FlowDialogRequest request;
  request.textId = 45000;
  request.param1 = 1;
  request.byteValue = attentionByte_;
  links.RequestDialog(request, 1);
  Go(1);
}

// The countdown runs only while the dialog is up. At zero it closes the dialog and sets
// autoAdvanceDone_, which stands in for the missing answer once the dialog has gone. With a time
// step of 1/30 second, the 10 seconds take about 300 frames.
void TitleFlow::AttentionDialog(float dt, TaskItem*) {
  BootDrawStep::SetTitleStarted();
  if (IsFlowDialogUp()) {
    if (!autoAdvanceDone_) {
      autoAdvanceTime_ -= dt;
      if (autoAdvanceTime_ <= 0.0f) {
        autoAdvanceTime_ = 0.0f;
        autoAdvanceDone_ = 1;
        CloseFlowDialog();
      }
    }
    return;
  }
  if (IsFlowDialogAnswered() || autoAdvanceDone_) {
    autoAdvanceDone_ = 0;
    Go(47);
  }
}

void TitleFlow::HddSizeCheckTrophy(float, TaskItem*) { Go(3); }

// Starts the option load early, to find out whether new data, and so free space, will be needed.
// Data loaded here are kept for LoadSaveDataWait, which saves a second read of the file.
void TitleFlow::HddSizeCheckSaveData(float, TaskItem*) {
  if (Game().RequestOptionLoad(static_cast<tl_int32>(failureSwitches_ & kFailOptionLoadRequest))) {
    ShowFlowMessage(47101, 0, 0, 6);
    // The wait state does not poll before this delay has run down, so the message stays up at
    // least that long even when the load is quick.
    pollDelay_ = pollDelayReload_;
    Go(4);
  } else {
    bytesNeeded_ = kNeededBytes;
    FreeSlotBuffer();
    Go(8);
  }
}

void TitleFlow::HddSizeCheckSaveDataWait(float dt, TaskItem*) {
  pollDelay_ -= dt;
  if (pollDelay_ > 0.0f) return;
  const tl_int32 result = PollOptionLoad();
  // Remembered because LoadSaveDataWait acts on this result again, instead of polling, when the
  // data are held.
  lastJobResult_ = result;
  switch (result) {
    case 0:
      CloseFlowDialog();
      FreeSlotBuffer();
      slotBuffer_ = NewSlotBuffer();
      // Without a buffer the job is not collected. If either step fails, the flag stays 0 and
      // LoadSaveData requests the load afresh.
      optionDataHeld_ = slotBuffer_ && Game().FinishSaveLoadJob(slotBuffer_) ? 1 : 0;
      if (!optionDataHeld_) FreeBuffer(slotBuffer_);
      bytesNeeded_ = 0;
      Go(5);
      break;
    case 2:
    case 9:
      // Broken data have to be made anew and need the space; after a read error none is asked for.
      if (result == 2) bytesNeeded_ = kNeededBytes;
      CloseFlowDialog();
      FreeSlotBuffer();
      Game().PollLoad(0, 0);
      Go(5);
      break;
    case 3:
      bytesNeeded_ = kNeededBytes;
      // Set when there is no data at all. MakeSaveDataFailed asks its question only if this is
      // set.
      dataBroken_ = 1;
      CloseFlowDialog();
      Go(5);
      break;
    case 4:
    case 5:
    case 6:
    case 7:
    case 8:
      CloseFlowDialog();
      ResetMenus();
      Go(47);
      break;
    default:  // 1: still running
      break;
  }
}

void TitleFlow::HddSizeCheckFreeSize(float, TaskItem*) { Go(8); }

void TitleFlow::HddSizeCheckFail(float, TaskItem*) {
  if (IsFlowDialogUp()) return;
  ShowFlowMessage(45100, 0, 0, 6);
  Go(7);
}

void TitleFlow::Stay(float, TaskItem*) {}

void TitleFlow::Next(float, TaskItem*) { ++flowState_; }

void TitleFlow::CheckTrophySizeWait(float, TaskItem*) {
  GameFlowLinks& links = FlowLinks();
  links.StartAchievementThread();
  links.SetMenuState(143, 100);
  links.SetMenuState(144, 0);
  links.SetMenuState(145, 10000);
  Go(10);
}

void TitleFlow::CheckTrophy(float, TaskItem*) {
  GameFlowLinks& links = FlowLinks();
  tl_int32 achievementState = links.GetAchievementState();
  // Below state 3 nothing is installed yet and beyond it the bar is full; only state 3 has a
  // fraction to report. The cast below cuts off decimals, so 0.426 shows as 42.
  const tl_float32 progress =
      achievementState < 3 ? 0.0f : (achievementState == 3 ? links.GetAchievementProgress() : 1.0f);
  links.SetMenuState(144, static_cast<tl_int32>(progress * 100.0f));
  dialogExtra_ = 0;
  // The switches replace the state only after the progress has been taken, so the bar still shows
  // the real value. Lack of space wins over a plain failure when both are set.
  if (failureSwitches_ & kFailTrophySpace) {
    achievementState = 6;
  } else if (failureSwitches_ & kFailTrophy) {
    achievementState = 5;
  }
  switch (achievementState) {
    case 0:
      links.SetMenuState(145, 47120);
      break;
    case 3:
      links.SetMenuState(145, 47121);
      break;
    case 4:
      Go(12);
      break;
    case 5:
      ShowWithExtra(45250, 1, 0, 6);
      Go(11);
      break;
    case 6:
      ShowWithExtra(45100, 1, 0, 6);
      Go(11);
      break;
    default:
      break;  // 1 and 2 wait; other values do nothing
  }
}

void TitleFlow::LoadSaveData(float, TaskItem*) {
  if (IsFlowDialogUp()) return;
  FlowLinks().ResetSystemData();
  // Data kept from the size check need neither a new request nor a loading message.
  if (optionDataHeld_) {
    Go(13);
    return;
  }
  GameMan& game = Game();
  if (!game.RequestOptionLoad(static_cast<tl_int32>(failureSwitches_ & kFailOptionLoadRequest))) {
    if (AskWithoutSavesFolder()) {
      game.PollLoad(0, 0);
      return;
    }
    ShowFlowMessage(45121, 1, 2, 2);
    Go(18);
    game.PollLoad(0, 0);
    return;
  }
  ShowFlowMessage(47101, 0, 0, 6);
  pollDelay_ = pollDelayReload_;
  Go(13);
}

void TitleFlow::LoadSaveDataWait(float dt, TaskItem*) {
  pollDelay_ -= dt;
  if (pollDelay_ > 0.0f) return;
  // With held data nothing is polled: the result is the one noted by HddSizeCheckSaveDataWait,
  // which had already let the delay run out.
  const bool held = optionDataHeld_ != 0;
  const tl_int32 result = held ? lastJobResult_ : PollOptionLoad();
  GameFlowLinks& links = FlowLinks();
  switch (result) {
    case 0: {
      tl_uint8* buffer = nullptr;
      if (held) {
        buffer = slotBuffer_;
        // Ownership moves to the local pointer, so that the one FreeBuffer below serves held and
        // freshly collected data alike.
        slotBuffer_ = nullptr;
      } else {
        buffer = NewSlotBuffer();
        if (buffer && !Game().FinishSaveLoadJob(buffer)) FreeBuffer(buffer);
      }
      optionDataHeld_ = 0;
      tl_int32 version = 0;
      tl_uint8 secondNotice = 0;
      // Option data that cannot be read counts as none: the options keep their defaults.
      if (!buffer || !links.ReadSystemData(buffer, GameMan::kSlotImageSize, &version, &secondNotice)) {
        version = 0;
        secondNotice = 0;
      }
      FreeBuffer(buffer);
      CloseFlowDialog();
      // Version 19 is still accepted; 20 leads to the version notice in state 14.
      if (version > kNewestOptionVersion || (failureSwitches_ & kFailOptionVersion)) {
        Go(14);
        break;
      }
      // Version 0 covers the unreadable data from above too, so in that case the option blocks are
      // put back to their defaults.
      if (version == 0) links.ResetOptionBlocks();
      Go(secondNotice ? 16 : 37);
      break;
    }
    case 2:
      Go(29);
      break;
    case 3:
      links.SetMenuState(136, 1);
      Go(20);
      break;
    case 4:
    case 5:
    case 6:
    case 7:
    case 8:
      ResetMenus();
      Go(47);
      break;
    case 9:
      if (AskWithoutSavesFolder()) break;
      ShowFlowMessage(45121, 1, 2, 2);
      Go(18);
      break;
    default:
      break;  // 1: still running
  }
}

// Lets an older dialog go before showing its own: while one is up, its request is dropped and the
// state stays. The message is shown in a later frame, so the two do not get in each other's way.
void TitleFlow::VersionError(float, TaskItem*) {
  if (IsFlowDialogUp()) {
    DropFlowDialogRequest();
    return;
  }
  ShowFlowMessage(45001, 1, 0, 6);
  Go(15);
}

void TitleFlow::SecondNotice(float, TaskItem*) {
  if (IsFlowDialogUp()) return;
  ShowFlowMessage(45122, 1, 2, 1);
  Go(17);
}

void TitleFlow::SecondNoticeWait(float, TaskItem*) {
  // A dialog that has closed without an answer does not move the flow on.
  if (!IsFlowDialogUp() && IsFlowDialogAnswered()) Go(37);
}

// The answer is handled first and the sign-in and storage are tested after it, so that a loss
// noticed in the same frame replaces the state the answer chose.
void TitleFlow::ConfirmReCreate(float dt, TaskItem* item) {
  ConfirmReCreateWait(dt, item);
  CheckSignInStorage();
}

void TitleFlow::ConfirmReCreateWait(float, TaskItem*) {
  if (IsFlowDialogUp() || !IsFlowDialogAnswered()) return;
  GameFlowLinks& links = FlowLinks();
  // Answer 1 is "Yes": new data hold no characters, so the slot flags are cleared before the
  // creation starts at state 24. With any other answer the flow goes on to state 12 and makes no
  // data.
  if (links.GetDialogAnswer() == 1) {
    links.ClearProfileSlotFlags();
    Go(24);
  } else {
    Go(12);
  }
}

void TitleFlow::HddCapacityCheck(float, TaskItem*) {
  if (IsFlowDialogUp()) return;
  profileMadeOnce_ = 0;
  // Restarts the time shown on the debug page; the creation states add to it while they wait.
  creationTime_ = 0.0f;
  Go(24);
}

void TitleFlow::MakeOptionData(float dt, TaskItem*) {
  creationTime_ += dt;
  if (IsFlowDialogUp()) {
    DropFlowDialogRequest();
    return;
  }
  // A refused request leaves the state as it is, so it is tried again in the next frame.
  if (Game().RequestFormatSaveFile()) {
    ShowFlowMessage(47112, 1, 0, 6);
    pollDelay_ = pollDelayReload_;
    Go(25);
  }
}

void TitleFlow::MakeOptionDataWait(float dt, TaskItem*) {
  pollDelay_ -= dt;
  creationTime_ += dt;
  if (pollDelay_ <= 0.0f) {
    // The real job is polled even when a switch is set; the switch only replaces the answer, for
    // example success (0) with broken data (2).
    tl_int32 result = Game().PollSave(kSaveTimeout);
    if (failureSwitches_ & kFailNewDataMissing) {
      result = 3;
    } else if (failureSwitches_ & kFailNewData) {
      result = 9;
    } else if (failureSwitches_ & kFailNewDataBroken) {
      result = 2;
    }
    switch (result) {
      case 0:
        profileCounter_ = 0;
        DropFlowDialogRequest();
        Go(37);
        break;
      case 2:
        DropFlowDialogRequest();
        Go(28);
        break;
      case 9:
        if (AskWithoutSavesFolder()) break;
        DropFlowDialogRequest();
        Go(24);
        break;
      case 4:
        Go(56);
        break;
      case 5:
      case 6:
      case 8:
        callerType_ = 3;
        Go(56);
        break;
      case 7:
        // Bytes to megabytes for the notice: 5242880 would give 5.0. callerType_ 2 makes
        // StorageInvalidFlow show the message about missing space, after which the flow returns to
        // the sign-in check rather than to the beginning.
        FlowLinks().SetNeededMegabytes(static_cast<tl_float32>(bytesNeeded_) / 1024.0f / 1024.0f);
        callerType_ = 2;
        Go(56);
        break;
      default:
        break;  // 1: still running
    }
  }
  // Tested in each frame, even during the delay, and after the job's result, so that a changed
  // sign-in takes precedence over it.
  if (SignInChanged()) {
    ResetMenus();
    Go(58);
  }
}

void TitleFlow::MakeProfileData(float dt, TaskItem*) {
  GameMan& game = Game();
  game.inOwnWorld = 1;
  creationTime_ += dt;
  if (game.RequestSlotSave(profileCounter_, 1, 1)) {
    ShowFlowMessage(47112, 1, 2, 6);
    pollDelay_ = pollDelayReload_;
    Go(27);
  }
}

void TitleFlow::MakeProfileDataWait(float dt, TaskItem*) {
  pollDelay_ -= dt;
  creationTime_ += dt;
  if (pollDelay_ > 0.0f) return;
  switch (Game().PollSave(kSaveTimeout)) {
    case 0:
      ++profileCounter_;
      if (profileCounter_ < kProfileSlots) {
        Go(26);
      } else if (profileMadeOnce_) {
        FlowLinks().SetMenuState(136, 1);
        Go(37);
      } else {
        profileMadeOnce_ = 1;
        Go(24);
      }
      break;
    case 2:
    case 3:
    case 9:
      DropFlowDialogRequest();
      Go(28);
      break;
    case 4:
    case 5:
    case 6:
    case 7:
    case 8:
      ResetMenus();
      Go(56);
      break;
    default:
      break;  // 1: still running
  }
}

// Offers to make the data again once. If that fails too, or if dataBroken_ was not set, the flow
// goes to state 35, so the player is not asked the same thing over and over.
void TitleFlow::MakeSaveDataFailed(float, TaskItem*) {
  if (IsFlowDialogUp()) {
    DropFlowDialogRequest();
    return;
  }
  if (dataBroken_ == 0 || failureShown_) {
    Go(35);
    return;
  }
  ShowFlowMessage(45111, 1, 2, 2);
  ++failureShown_;
  Go(18);
}

void TitleFlow::DataInvalid(float, TaskItem*) {
  if (IsFlowDialogUp()) {
    DropFlowDialogRequest();
    return;
  }
  ShowFlowMessage(45300, 1, 2, 2);
  // The cursor starts on "No", the answer that leaves the file as it is.
  FlowLinks().SetMenuState(84, 1);
  Go(30);
}

void TitleFlow::CheckRestores(float, TaskItem*) {
  if (IsFlowDialogUp() || !IsFlowDialogAnswered()) return;
  GameFlowLinks& links = FlowLinks();
  if (links.GetDialogAnswer() == 1) {
    // The walk starts at entry 0. restoreCopyTicks_ is passed from slot to slot to find the newest
    // copy, so a value left from an earlier restore would spoil the comparison.
    restoreSlot_ = 0;
    restoreCopyTicks_ = 0;
    Go(31);
  } else {
    // Not restored: the game goes on to the title without saving, and the damaged file
    // stays on disk untouched. Loading it again would only ask the same question again
    // (the file has not changed), a loop the player could not leave.
    Go(37);
    Game().saveEnabled = 0;
    links.ResetSystemData();
  }
}

void TitleFlow::CheckRestoresWait(float, TaskItem*) {
  // The save/load manager itself loads the slot; the game manager's job state follows it
  // so that its poll and collection serve this load too.
  GameMan& game = Game();
  // If the load cannot start yet, the state is kept and the same entry is requested again in the
  // next frame.
  if (!GameMan::Links().StartLoad(restoreSlot_, static_cast<tl_int32>(failureSwitches_ & kFailRestoreRequest))) {
    return;
  }
  game.saveLoadState = 2;
  Go(32);
}

void TitleFlow::RestoresData(float, TaskItem*) {
  BootDrawStep::SetSavingIndicator();
  GameMan& game = Game();
  // Either switch forces the result. The empty one wins and reports no data (3); the other alone
  // reports broken data (2). Both codes make the walk skip the slot.
  const tl_uint8 force = (failureSwitches_ & (kFailRestore | kFailRestoreEmpty)) ? 1 : 0;
  const tl_int32 code = (failureSwitches_ & kFailRestoreEmpty) ? 3 : (force ? 2 : 0);
  switch (game.PollLoad(force, code)) {
    case 0: {
      tl_uint8* buffer = NewSlotBuffer();
      const bool collected = buffer && game.FinishSaveLoadJob(buffer);
      // An erased slot is zeros but for the save library's digest over its last 16 bytes:
      // it holds no character.
      bool empty = true;
      // Stops at the first byte that is not zero. Data that could not be collected leave the value
      // true, so such a slot is marked unused like an erased one.
      for (tl_uint32 i = 0; collected && i < GameMan::kSlotImageSize - 16 && empty; ++i) empty = buffer[i] == 0;
      if (restoreSlot_ >= kProfileSlots) {
        // The profile entry is no character slot (its damage is what asked for the
        // restore): the save after the slots writes it anew from what they hold.
      } else if (empty) {
        SetProfileSlotFlag(restoreSlot_, false);
      } else if (game.DeserializeSaveSlot(buffer)) {
        SetProfileSlotFlag(restoreSlot_, true);
        // The summary's play time is the slot's own (header word 2), as a load takes it.
        const tl_uint32 playTime = static_cast<tl_uint32>(buffer[8]) | static_cast<tl_uint32>(buffer[9]) << 8 |
                                   static_cast<tl_uint32>(buffer[10]) << 16 | static_cast<tl_uint32>(buffer[11]) << 24;
        // The four bytes are read lowest first: 10 0E 00 00 in hexadecimal gives 3600. The word is
        // set before the slot update that follows, so that the summary gets this slot's time and
        // not the previous one's.
        FlowLinks().SetGameDataSlotWord(static_cast<tl_int32>(playTime));
        GameMan::Links().UpdateSlotFromPlayer(restoreSlot_);
        // The options and grade the lost profile entry held: the newest character's copy.
        game.TakeProfileCopy(buffer, &restoreCopyTicks_);
      } else {
        SetProfileSlotFlag(restoreSlot_, false);
      }
      FreeBuffer(buffer);
      NextRestoreSlot();
      break;
    }
    case 2:
      // A damaged slot (its entry cut off or not reading back) is what a restore leaves
      // out: the others are read on, and the save written after them carries the sound
      // ones over. Stopping at the first damaged slot would offer only a new, empty file.
    case 3:
      SetProfileSlotFlag(restoreSlot_, false);
      NextRestoreSlot();
      break;
    case 4:
    case 5:
    case 6:
    case 7:
    case 8:
    case 9:
      ShowFlowMessage(45111, 1, 2, 2);
      Go(18);
      break;
    default:
      break;  // 1: still running
  }
}

void TitleFlow::SaveRestoresData(float, TaskItem*) {
  BootDrawStep::SetSavingIndicator();
  GameMan& game = Game();
  game.inOwnWorld = 1;
  if (game.RequestOptionSave(1, 1)) {
    // Noted as the save begins; ComposeKeptNotice compares against it to tell whether this save
    // put a copy aside.
    keptBeforeRestore_ = SaveLoad2::SLGetKeptAsideCount();
    ShowWithExtra(47112, 1, 0, 6);
    pollDelay_ = pollDelayReload_;
    Go(34);
  }
}

void TitleFlow::SaveRestoresDataWait(float dt, TaskItem*) {
  BootDrawStep::SetSavingIndicator();
  pollDelay_ -= dt;
  if (pollDelay_ > 0.0f) return;
  tl_int32 result = Game().PollSave(kSaveTimeout);
  if (failureSwitches_ & kFailRestoreSave) result = 2;
  // Only 0 counts as success. Results 2 to 9 lead to the question in state 18, and 1 leaves the
  // flow waiting.
  if (result == 0) {
    DropFlowDialogRequest();
    // The restore wrote over the damaged file, which was first kept aside: a notice names
    // the copy (the player may want it back), answered as the second notice is.
    if (ComposeKeptNotice()) {
      ShowFlowText(keptNotice_, 1, 2, 1);
      Go(17);
      return;
    }
    Go(37);
  } else if (result >= 2 && result <= 9) {
    ShowFlowMessage(45111, 1, 2, 2);
    Go(18);
  }
}

// Builds the notice in keptNotice_ and returns true. It returns false when the count of copies has
// not changed since the save began, or when no path is available; the flow then goes on without a
// notice.
bool TitleFlow::ComposeKeptNotice() {
  TLTX::TLString kept;
  if (SaveLoad2::SLGetKeptAsideCount() == keptBeforeRestore_ || !SaveLoad2::SLGetLastKeptAside(kept)) return false;
  // The copy's own name: it lies in the save folder, beside the save file.
  const tl_wchar* name = kept.c_str();
  // Each separator moves the start behind it, so a path ending in "\saves\old.bak" leaves
  // "old.bak".
  for (const tl_wchar* c = name; *c; ++c) {
    if (*c == u'\\' || *c == u'/') name = c + 1;
  }
  static const tl_wchar kBefore[] = u"The damaged save data is kept in the save folder as ";
  const tl_int32 capacity = static_cast<tl_int32>(sizeof(keptNotice_) / sizeof(keptNotice_[0]));
  tl_int32 n = 0;
  // Two places are kept free for the full stop and the terminating zero. With a capacity of 128,
  // the text would end after 126 characters, the stop would go to index 126 and the zero to 127,
  // so a long name is cut short and the text still ends properly.
  for (const tl_wchar* c = kBefore; *c && n < capacity - 2; ++c) keptNotice_[n++] = *c;
  for (const tl_wchar* c = name; *c && n < capacity - 2; ++c) keptNotice_[n++] = *c;
  keptNotice_[n++] = u'.';
  keptNotice_[n] = 0;
  return true;
}

void TitleFlow::RestoresFailed(float, TaskItem*) {
  ShowWithExtra(45130, 2, 0, 1);
  Go(36);
}

void TitleFlow::CheckRestoresAgain(float, TaskItem*) {
  if (IsFlowDialogUp() || !IsFlowDialogAnswered()) return;
  // Leaves at once when a loss was found; otherwise the Go below would overwrite the notice state
  // just chosen.
  if (CheckSignInStorage()) return;
  FlowLinks().ClearProfileSlotFlags();
  Go(24);
}

void TitleFlow::Logo(float, TaskItem*) {
  if (IsFlowDialogUp()) return;
  // A handshake with the menu: the flow sets the value to 1 and LogoWait stays until it has gone
  // back to 0.
  FlowLinks().SetMenuState(60, 1);
  Go(38);
}

void TitleFlow::LogoWait(float, TaskItem*) {
  if (FlowLinks().GetMenuState(60) == 0) Go(39);
}

void TitleFlow::InitMenuData(float, TaskItem*) {
  GameFlowLinks& links = FlowLinks();
  links.SetOnlineTitleByte(1);
  GameMan& game = Game();
  // Tested before the wait for the fade, so that a loss is acted on even while the fade is still
  // running.
  if (game.saveEnabled) {
    if (links.IsSignInChanged()) {
      FadeIn();
      callerType_ = 0;
      Go(58);
      return;
    }
    if (StorageLost()) {
      FadeIn();
      callerType_ = 0;
      Go(56);
      return;
    }
  }
  // The last game's play state is reset only once the fade is over.
  if (!FadeLayer0Finished()) return;
  game.ResetPlayState();
  links.ClearProfileState();
  links.UnequipAllSlots();
  // Starting from opaque black makes the title fade in from a dark screen over 0.2 seconds.
  links.SetFadeLayerColour(0, kFlowOpaqueBlack);
  links.RequestFade(0, kFlowTransparent, 0.2f);
  game.onlineMode = 0;
  links.ClearSessionPending();
  Go(42);
  flowChanged_ = 1;
}

// Clears what the last game left behind in memory: flags, online databases, blood stains, player
// data and world records. A new game begun from the title could otherwise start with pieces of the
// one before.
void TitleFlow::InitEventData(float, TaskItem*) {
  GameFlowLinks& links = FlowLinks();
  links.ClearEventFlagBits();
  links.ResetEventFlagGroups();
  // Back at the title the last game's event flags go: a new game starts from none (its
  // regions, talks and doors as on the first start), and a load reads the slot's back.
  links.ClearAllEventFlags();
  links.ResetOnlineDatabasesForTitle();
  Game().returnPointEntityId = -1;
  links.ClearBloodStains();
  links.ResetLocalPlayerGameData();
  links.ClearWorldStateRecords();
  Go(43);
  flowChanged_ = 1;
}

void TitleFlow::TitleMovie(float, TaskItem*) {
  if (!MenusReady()) return;
  GameFlowLinks& links = FlowLinks();
  links.SetMenuState(41, 1);
  // On the way back from a child, the title opens directly on its items.
  if (backToItems_) links.OpenTitleOnItems();
  links.PlayMovie(1, 1280, 720);
  for (tl_int32 n : {218, 217, 38, 20}) links.SetMenuState(n, 1);
  links.SetMenuState(78, -1);
  links.SetMenuState(79, -1);
  Go(44);
  flowChanged_ = 1;
  // Title acts on this value, so a choice left from the last visit has to be cleared before the
  // screen is used again.
  links.SetTitleResult(0);
}

void TitleFlow::PressStartWait(float dt, TaskItem*) {
  GameFlowLinks& links = FlowLinks();
  if (!links.IsMoviePlaying() || links.GetMoviePlayTime() >= kTitleMovieShown) {
    links.SetMenuState(41, 0);
    links.SetMenuState(217, 0);
  }
  const bool passed = links.GetMenuState(20) != 0;
  if (passed && backToItems_) {
    // Back one screen from the profile list: the network check ran on the way here and
    // its notices are not asked again.
    backToItems_ = 0;
    Go(62);
  } else if (passed) {
    links.SetMenuState(172, 1);
    Go(45);
  }
  // Comes after the choice above, so that a changed sign-in or lost storage replaces it.
  CheckSignInStorage();
  SessionTick(dt);
}

void TitleFlow::NetworkCheck(float dt, TaskItem*) {
  SessionTick(dt);
  FlowLinks().SetFadeLayerColour(0, kFlowTransparent);
  StartChild(new (TLGetDefaultHeap()) NetworkCheckStep());
  // StartChild only queues the task, so the check does its work after this line, and whatever it
  // makes of the mode is not overwritten here.
  Game().onlineMode = 0;
  Go(46);
}

void TitleFlow::NetworkCheckWait(float dt, TaskItem*) {
  SessionTick(dt);
  GameFlowLinks& links = FlowLinks();
  // A check that could not be started counts as finished as well, so the title is reached without
  // it.
  if (IsFinishedOrMissing(child_)) {
    ReleaseTask(child_);
    links.SetMenuState(172, 0);
    links.ResetOnlineStatus();
    Go(62);
  }
  // Tested after the child, so a loss noticed in the frame in which the check ends still leads to
  // its notice.
  if (Game().saveEnabled && links.IsSignInChanged()) {
    ResetMenus();
    callerType_ = 0;
    Go(58);
  } else if (StorageLost()) {
    ResetMenus();
    Go(56);
    callerType_ = 0;
  }
}

// Prepares once, lets a few frames pass and then reads the sign-in status. signInCountdown_ is -1
// while no check is under way; the reset at the end makes the next visit prepare again.
void TitleFlow::SignInCheck(float, TaskItem*) {
  if (!MenusReady() || !FadeLayer0Finished()) return;
  GameFlowLinks& links = FlowLinks();
  if (signInCountdown_ < 0) {
    links.SetMenuState(38, 1);
    GameMan& game = Game();
    game.saveSlotIndex = 0;
    game.returnToTitleRequested = 0;
    links.SetFadeLayerColour(0, kFlowTransparent);
    links.ResetSaveLibrary();
    callerType_ = 0;
    signInCountdown_ = 5;
  }
  // Set to 5 and lowered in the same call, it lets the fifth call through: 4, 3, 2 and 1 return, 0
  // goes on.
  if (--signInCountdown_ > 0) return;
  links.ClearSessionByte();
  links.ClearStorageLostBytes();
  links.ResetOnlineStatus();
  const tl_int32 signIn = links.GetSignInStatus();
  // Signed in locally (1) or to the network (2) is enough for saving. Otherwise the player is
  // asked whether to play without it, with the cursor on the second answer.
  if (signIn == 1 || signIn == 2) {
    Go(49);
  } else {
    links.ShowSignInPanel();
    ShowFlowMessage(65000, 1, 2, 2);
    links.SetMenuState(84, 1);
    Go(48);
  }
  signInCountdown_ = -1;
}

void TitleFlow::SignInCheckWait(float, TaskItem*) {
  GameFlowLinks& links = FlowLinks();
  if (waitsForPlatformUi_ && links.IsPlatformUiOpen()) return;
  if (IsFlowDialogUp()) {
    // If the storage is lost while the question is up, the question is dropped and the check
    // starts over.
    if (StorageLostAnyMode()) {
      DropFlowDialogRequest();
      Go(47);
    }
    return;
  }
  if (!IsFlowDialogAnswered()) return;
  if (links.GetDialogAnswer() == 1) {
    Go(37);
    // From here on the sign-in and storage tests stay silent, until GameStepWait enables saving
    // again after the game.
    Game().saveEnabled = 0;
    links.ResetSystemData();
  } else {
    Go(47);
  }
}

void TitleFlow::StorageSelect(float, TaskItem*) {
  GameFlowLinks& links = FlowLinks();
  // This platform has one local user: the signed-in user 0 owns the storage when the
  // title has not chosen one, so that the save library serves the saves.
  if (links.GetActiveUser() < 0) links.SetActiveUser(0);
  // The signed-in user's online name names the storage's folder level and imports the
  // user's achievements.
  links.ReadOnlineName();
  links.BindStorageToUser();
  Go(50);
}

void TitleFlow::StorageSelectWait(float, TaskItem*) { Go(2); }

void TitleFlow::StorageCheckWait(float, TaskItem*) {
  Go(37);
  Game().saveEnabled = 0;
  FlowLinks().ResetSystemData();
}

void TitleFlow::StorageNoSpaceWait(float, TaskItem*) {
  if (!IsFlowDialogUp() && IsFlowDialogAnswered()) Go(49);
}

void TitleFlow::NoticeFlow(const tl_int32 (&messages)[6], tl_int32 next) {
  FlowLinks().SetMenuState(38, 1);
  // GameStepWait sets holdFrames_ to 15: fifteen calls then return here, and the sixteenth can
  // show the message.
  if (IsFlowDialogUp() || holdFrames_ > 0) {
    DropFlowDialogRequest();
    if (holdFrames_ > 0) --holdFrames_;
    return;
  }
  FreeSlotBuffer();
  const tl_int32 message = callerType_ >= 0 && callerType_ < 6 ? messages[callerType_] : 0;
  if (message) ShowFlowMessage(message, 1, 2, 1);
  Go(next);
}

void TitleFlow::LanCutFlow(float, TaskItem*) {
  // Indexed by callerType_: 3, set when a new game is chosen, gives 65211, while 2 has no message
  // of its own.
  static const tl_int32 kMessages[6] = {65230, 65212, 0, 65211, 65212, 65212};
  NoticeFlow(kMessages, 55);
}

void TitleFlow::FlowWaitToStart(float, TaskItem*) {
  if (!IsFlowDialogUp() && IsFlowDialogAnswered()) Go(0);
}

void TitleFlow::StorageInvalidFlow(float, TaskItem*) {
  if (IsFlowDialogUp()) {
    DropFlowDialogRequest();
    return;
  }
  FreeSlotBuffer();
  // The text for the callers without one of their own, such as 0 and 5.
  tl_int32 message = 65205;
  if (callerType_ == 2) {
    message = 45100;
  } else if (callerType_ == 3) {
    message = 65206;
  } else if (callerType_ == 4) {
    message = 65207;
  }
  ShowFlowMessage(message, 1, 2, 1);
  Go(57);
}

void TitleFlow::StorageInvalidFlowWait(float, TaskItem*) {
  if (IsFlowDialogUp()) return;
  // After the notice about missing space it is enough to check sign-in and storage again; the
  // other cases restart the flow from state 0.
  Go(callerType_ == 2 ? 47 : 0);
}

void TitleFlow::SignInChangeFlow(float, TaskItem*) {
  static const tl_int32 kMessages[6] = {65005, 65210, 0, 65208, 65209, 65212};
  NoticeFlow(kMessages, 59);
}

void TitleFlow::SaveDataCheckWait(float, TaskItem*) {
  FlowLinks().SetMenuState(172, 0);
  Go(62);
}

void TitleFlow::Title(float dt, TaskItem*) {
  GameFlowLinks& links = FlowLinks();
  if (!links.IsMoviePlaying() || links.GetMoviePlayTime() >= kTitleMovieShown) {
    links.SetMenuState(41, 0);
    links.SetMenuState(217, 0);
  }
  bool opened = false;
  switch (links.GetTitleResult()) {
    case 1:
      Go(39);
      break;
    case 2:
      StopTitleMovie();
      // The child gets the address of mapToPlay_ to leave its map in, and ChildStepWait reads it
      // after the child has finished.
      StartChild(links.CreateTitleChild(FlowChild::kNewGame, inGame_, &mapToPlay_));
      callerType_ = 3;
      break;
    case 3:
      StopTitleMovie();
      StartChild(links.CreateTitleChild(FlowChild::kLoadGame, inGame_, &mapToPlay_));
      callerType_ = 4;
      break;
    case 5:
      // Without offersSettings_ the choice is ignored and the title stays as it is.
      if (!offersSettings_) break;
      StopTitleMovie();
      links.SetMenuState(177, 1);
      links.SetPcSettingRequest(1);
      pcSettingsOpen_ = 1;
      opened = true;
      break;
    case 6:
      if (!offersSettings_) break;
      StopTitleMovie();
      links.SetMenuState(176, 1);
      links.ClearKeyConfigByte();
      keySettingsOpen_ = 1;
      opened = true;
      break;
    default:
      break;
  }
  SessionTick(dt);
  // A child that could not be started leaves child_ null, so the flow stays on the title instead
  // of waiting for nothing. The tests for losses below are made only when nothing was opened;
  // otherwise ChildStepWait makes them later.
  if (child_ || opened) {
    Go(63);
    return;
  }
  if (LanLost()) {
    ResetMenus();
    callerType_ = 0;
    Go(54);
  } else if (SignInChanged()) {
    ResetMenus();
    callerType_ = 0;
    Go(58);
  } else if (StorageLost()) {
    ResetMenus();
    callerType_ = 0;
    Go(56);
  }
}

void TitleFlow::ChildStepWait(float dt, TaskItem*) {
  SessionTick(dt);
  GameFlowLinks& links = FlowLinks();
  // The key settings count as closed as soon as either the menu value or the screen is gone, the
  // PC settings only when both are.
  const bool keyUp = keySettingsOpen_ && links.GetMenuState(176) && links.IsKeyConfigShown();
  const bool pcUp = pcSettingsOpen_ && (links.GetMenuState(177) || links.IsPcSettingShown());
  if (!IsFinishedOrMissing(child_) || keyUp || pcUp) return;
  GameMan& game = Game();
  switch (links.GetTitleResult()) {
    case 1:
    case 4:
      ResetMenus();
      ReleaseTask(child_);
      backToItems_ = 0;
      if (LanLost()) {
        ResetMenus();
        Go(54);
      } else if (SignInChanged()) {
        ResetMenus();
        Go(58);
      } else if (StorageLost()) {
        ResetMenus();
        Go(56);
      } else {
        // Decides whether TitleMovie opens on the items again. The request is cleared below in
        // each of the four cases, so that it cannot take effect on a later return.
        backToItems_ = g_returnToTitleItems ? 1 : 0;
        Go(41);
      }
      g_returnToTitleItems = false;
      break;
    case 2:
      ReleaseTask(child_);
      game.mapUid = mapToPlay_;
      game.startEntityId = -1;
      callerType_ = 3;
      Go(64);
      break;
    case 3:
      ReleaseTask(child_);
      callerType_ = 5;
      // -1 means that the child named no map: mapToPlay_ gets the default, while game.mapUid keeps
      // the value it already has. A new game, above, takes over its map without this test.
      if (mapToPlay_ == -1) {
        mapToPlay_ = kLoadGameDefaultMap;
      } else {
        game.mapUid = mapToPlay_;
      }
      game.startEntityId = -1;
      Go(64);
      break;
    case 5:
    case 6:
      ReleaseTask(child_);
      pcSettingsOpen_ = 0;
      keySettingsOpen_ = 0;
      callerType_ = 0;
      if (mapToPlay_ == -1) {
        mapToPlay_ = kLoadGameDefaultMap;
      } else {
        game.mapUid = mapToPlay_;
      }
      game.startEntityId = -1;
      // The normal way back to the title is chosen first; a loss found below replaces it.
      Go(41);
      if (LanLost()) {
        FadeIn();
        Go(54);
      } else if (SignInChanged()) {
        FadeIn();
        Go(58);
      } else if (StorageLost()) {
        FadeIn();
        Go(56);
      }
      break;
    default:
      break;  // the child left no result the flow knows: it waits
  }
}

// Starts a given map straight from the title, as a new game would. It refuses, changing nothing,
// unless the flow is in the title state, no child is held and the in-game step exists.
bool TitleFlow::PlayMapFromTitle(tl_int32 mapId) {
  if (flowState_ != MapState(62) || child_ || !inGame_) return false;
  StopTitleMovie();
  mapToPlay_ = mapId;
  GameMan& game = Game();
  game.mapUid = mapId;
  game.startEntityId = -1;
  callerType_ = 3;
  Go(64);
  return true;
}

void TitleFlow::PlayGame(float, TaskItem*) {
  InGameStep::SelectMap(inGame_, mapToPlay_);
  Go(65);
}

void TitleFlow::GameStepWait(float, TaskItem*) {
  // Waits while the game is being played. Without an in-game step the game counts as over.
  if (inGame_ && inGame_->GetPlayingWord() != 0) return;
  GameMan& game = Game();
  // The request is used up here, so that the ending does not start a second time when the next
  // game is left.
  if (game.endingRequested == 1) {
    game.endingRequested = 0;
    Go(66);
    return;
  }
  ResetMenus();
  if (game.tutorial == 1) game.tutorial = 0;
  // Has to be read before the mode is set back to 1 below; a lost link deserves a notice only if
  // the game was really played online.
  const bool wasOnline = game.onlineMode != 0;
  game.onlineMode = 1;
  // Set before StorageLost is asked, which reports nothing while saving is disabled.
  game.saveEnabled = 1;
  GameFlowLinks& links = FlowLinks();
  tl_int32 flow = 0;
  if (links.IsLinkLost() && wasOnline) {
    flow = 54;
  } else if (links.IsSignInChanged()) {
    flow = 58;
  } else if (StorageLost()) {
    flow = 56;
  }
  // A player who asked for the title gets no notice, even if something was lost meanwhile, and the
  // flow starts again from state 0.
  if (flow && !game.returnToTitleRequested) {
    callerType_ = 0;
    holdFrames_ = 15;
    Go(flow);
  } else {
    Go(0);
  }
}

void TitleFlow::EndFlow(float, TaskItem*) {
  StartChild(FlowLinks().CreateTitleChild(FlowChild::kEnding, inGame_, &mapToPlay_));
  Go(67);
}

void TitleFlow::EndFlowWait(float dt, TaskItem*) {
  SessionTick(dt);
  // If the ending could not be started, the wait ends at once and the flow goes on to the map that
  // follows it.
  if (!IsFinishedOrMissing(child_)) return;
  ReleaseTask(child_);
  GameFlowLinks& links = FlowLinks();
  // The next round starts with these flags cleared, and state 64 leads straight back into play
  // without passing the title.
  links.ClearEventFlagBits();
  links.ResetEventFlagGroups();
  mapToPlay_ = kAfterEndingMap;
  Game().startEntityId = -1;
  Go(64);
}

void TitleFlow::FinishFlow(float, TaskItem*) {
  // With the counter starting at 0, the first call only counts and the second one ends the flow.
  if (++flowCounter_ < 2) return;
  if (inGame_) {
    inGame_->RequestFinish();
    Task::Release(inGame_);
    // Cleared so that the destructor does not release the same reference again.
    inGame_ = nullptr;
  }
  Go(-1);
}

}  // namespace NS_ZARN
