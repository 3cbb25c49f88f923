/*
 * Runs the load-game flow as a table of ten states: the opening sound and fade, the list of saved
 * characters, the load of the chosen slot, then a finish state. Execute skips the table while no
 * game manager exists, because LoadGameMan dereferences the instance unchecked. A successful load
 * leaves through TakeLoadedSlot, which writes the map through the pointer given to HandOver. The
 * roads back to the title go through ReturnToTitle instead. A failed load parks its message for
 * state 9, which shows it once the standing dialog is gone, and state 4 then waits for the answer.
 */
#include "Source/Task/LoadGameStep.h"

#include <cstring>

#include "ClassLibrary/Core/Kernel/Memory/TLNew.h"
#include "Source/DbgMenu/DbgMenuItem.h"
#include "Source/Sys/GameMan/GameMan.h"
#include "Source/Sys/GameMan/GameManLinks.h"
#include "Source/Task/FlowDialog.h"
#include "Source/Task/FlowStepSupport.h"
#include "Source/Task/TitleFlow.h"

namespace NS_ZARN {

ZARN_IMPLEMENT_STEP(LoadGameStep);

namespace {

// Index of Finish in kStates; it has to follow if the table is reordered.
constexpr tl_int32 kLoadGameFinish = 8;
constexpr tl_int32 kLoadGameSlots = 10;
constexpr tl_int32 kLoadGameMusicKind = 6;
// The event flags that send a loaded game to the ending area's map.
constexpr tl_int32 kEndingAreaFirstFlag = 8140;
constexpr tl_int32 kEndingAreaLastFlag = 8146;

// Indexed by state_ like kStates, so both tables must keep the same order and length.
const char* const kLoadGameStateNames[LoadGameStep::kStateCount] = {
    "STEP_NetWorkCheck",          "STEP_NetWorkCheckWait",     "STEP_MakeProfile",
    "STEP_ProfileSelectBootWait", "STEP_WarningNoProfileData", "STEP_SelectProfile",
    "STEP_ProfileDataLoad",       "STEP_ProfileDataLoadWait",  "STEP_Finish",
    "STEP_GenMenuExitWait",
};

GameMan& LoadGameMan() { return *GameMan::GetInstance(); }

const char* LoadGameStateName(const void* step) {
  return LoadGameStep::GetStateName(static_cast<const LoadGameStep*>(step)->GetState());
}

}  // namespace

// ---- SaveFileHelper

SaveFileHelper::SaveFileHelper(const void* image, tl_uint32 size) : size_(size), image_(image) {
  const tl_uint8* bytes = static_cast<const tl_uint8*>(image);
  // Stops at the first word that does not fit whole: an image of 10 bytes fills words 0 and 1, and
  // a null image fills none.
  for (tl_int32 i = 0; bytes && i < kHeaderWords && static_cast<tl_uint32>(i * 4 + 4) <= size; ++i) {
    const tl_uint8* p = bytes + i * 4;
    // Built byte by byte, so neither the image's alignment nor the host's byte order matters: 78
    // 56 34 12 reads as 0x12345678.
    header_[i] = static_cast<tl_int32>(static_cast<tl_uint32>(p[0]) | static_cast<tl_uint32>(p[1]) << 8 |
                                       static_cast<tl_uint32>(p[2]) << 16 | static_cast<tl_uint32>(p[3]) << 24);
  }
}

tl_int32 SaveFileHelper::GetHeaderWord(tl_int32 index) const {
  return index >= 0 && index < kHeaderWords ? header_[index] : 0;
}

// ---- LoadGameStep

const LoadGameStep::StateFunction LoadGameStep::kStates[kStateCount] = {
    &LoadGameStep::NetworkCheck,           // 0
    &LoadGameStep::NetworkCheckWait,       // 1
    &LoadGameStep::MakeProfile,            // 2
    &LoadGameStep::ProfileSelectBootWait,  // 3
    &LoadGameStep::WarningNoProfileData,   // 4
    &LoadGameStep::SelectProfile,          // 5
    &LoadGameStep::ProfileDataLoad,        // 6
    &LoadGameStep::ProfileDataLoadWait,    // 7
    &LoadGameStep::Finish,                 // 8
    &LoadGameStep::MenuExitWait,           // 9
};

LoadGameStep::LoadGameStep() : Step(kStates, kStateCount) {
  debugNode_ = AddFlowStepDebugNode(u"Load Game Step", u"LoadGame - NowStep : %s ", this, &LoadGameStateName);
}

// The node was given this step's address for its state text, so it has to go before the step does.
LoadGameStep::~LoadGameStep() { DbgMenuRemoveOwned(debugNode_); }

void LoadGameStep::HandOver(InGameStep* inGame, tl_int32* mapToPlay) {
  // The first non-null value wins. TakeLoadedSlot writes through mapToPlay much later, so the
  // field it points to must outlive this step.
  if (!inGame_) inGame_ = inGame;
  if (!mapToPlay_) mapToPlay_ = mapToPlay;
}

void LoadGameStep::Execute(float dt, TaskItem* item) {
  if (!GameMan::GetInstance()) return;
  Step::Execute(dt, item);
}

const char* LoadGameStep::GetStateName(tl_int32 state) {
  return state >= 0 && state < kStateCount ? kLoadGameStateNames[state] : nullptr;
}

tl_int32 LoadGameStep::MapOfReturnPoint(tl_int32 id) {
  // Id 1012964 gives 10 from the first division and 1 from the second, so the map is 0x0A010000.
  // The last four digits play no part.
  return static_cast<tl_int32>(static_cast<tl_uint32>(id / 100000 % 100) << 24 | static_cast<tl_uint32>(id / 10000 % 10)
                                                                                     << 16);
}

// ---- helpers

void LoadGameStep::ReturnToTitle() {
  FlowLinks().SetTitleResult(4);
  state_ = kLoadGameFinish;
}

bool LoadGameStep::BackOnLoss() {
  if (!TitleFlow::IsFlowInterrupted()) return false;
  // After a true answer state_ already points at Finish, so the calling state must return at once
  // and not set a state of its own.
  DropFlowDialogRequest();
  ReturnToTitle();
  return true;
}

void LoadGameStep::SetPendingMessage(tl_int32 textId, tl_int32 param1, tl_int32 param2, tl_int32 type) {
  pendingText_ = textId;
  pendingParam1_ = param1;
  pendingParam2_ = param2;
  pendingType_ = type;
}

bool LoadGameStep::TakeLoadedSlot() {
  GameMan& game = LoadGameMan();
  void* image = TLAllocateUnaligned(GameMan::kSlotImageSize, TLGetDefaultHeap());
  if (!image) return false;
  std::memset(image, 0, GameMan::kSlotImageSize);
  // The job fills the image and only then is it read into the game data. The event flags and
  // return point below are looked at after that, so they belong to the loaded character.
  bool ok = game.FinishSaveLoadJob(image) && game.DeserializeSaveSlot(image);
  if (ok) {
    const SaveFileHelper helper(image, GameMan::kSlotImageSize);
    GameFlowLinks& links = FlowLinks();
    bool endingArea = false;
    for (tl_int32 flag = kEndingAreaFirstFlag; flag <= kEndingAreaLastFlag && !endingArea; ++flag) {
      endingArea = links.GetEventFlag(flag) != 0;
    }
    tl_int32 map = helper.GetMapId();
    // Any of the seven flags outranks the return point, and the return point outranks the map in
    // the header. An override id of -1 means that the stored return point counts.
    if (endingArea) {
      map = kEndingAreaMap;
    } else if (game.startAtReturnPoint) {
      map = MapOfReturnPoint(game.returnPointOverrideId != -1 ? game.returnPointOverrideId : game.returnPointEntityId);
    }
    if (mapToPlay_) *mapToPlay_ = map;
    links.SetGameDataSlotWord(helper.GetHeaderWord(2));
  }
  TLDeallocate(image);
  return ok;
}

// ---- states

void LoadGameStep::NetworkCheck(float, TaskItem*) {
  FlowLinks().PlayMenuSound(kMenuSoundId, kLoadGameMusicKind);
  state_ = 1;
  changed_ = 1;
}

void LoadGameStep::NetworkCheckWait(float, TaskItem*) {
  if (FlowLinks().GetFadeRemaining(0) > 0.0f) return;
  state_ = 2;
  changed_ = 1;
}

void LoadGameStep::MakeProfile(float, TaskItem*) {
  GameFlowLinks& links = FlowLinks();
  DropFlowDialogRequest();
  if (!links.HasProfileSummary()) return;
  links.SetMenuState(20, 0);
  links.SetFadeLayerColour(0, kFlowOpaqueBlack);
  links.RequestFade(0, kFlowTransparent, 0.5f);
  // With no character to list the flow goes straight to the message in state 4, whose answer leads
  // back to the title.
  if (CountUsedProfileSlots() == 0) {
    ShowFlowMessage(45120, 1, 2, 1);
    state_ = 4;
    return;
  }
  FillFlowSlotList();
  // These two values are what SelectProfile takes for a list that is still running, so they must
  // be set before state 5 is reached.
  links.SetMenuState(262, 1);
  links.SetMenuState(29, 3);
  state_ = 3;
}

void LoadGameStep::ProfileSelectBootWait(float, TaskItem*) {
  if (BackOnLoss()) return;
  state_ = 5;
  changed_ = 1;
}

void LoadGameStep::WarningNoProfileData(float, TaskItem*) {
  if (!IsFlowDialogUp() && IsFlowDialogAnswered()) ReturnToTitle();
}

void LoadGameStep::SelectProfile(float dt, TaskItem*) {
  GameFlowLinks& links = FlowLinks();
  const bool listRuns = links.GetMenuState(29) != 0 && links.GetMenuState(262) == 1;
  if (!listRuns) {
    links.RequestFade(0, kFlowTransparent, 0.0f);
    const tl_int32 result = links.GetMenuState(267);
    if (result == 1) {
      const tl_int32 slot = links.GetMenuState(263);
      // A slot without a saved character is not taken: the list stays.
      if (slot >= 0 && slot < kLoadGameSlots && GameMan::Links().IsProfileSlotUsed(slot)) {
        LoadGameMan().saveSlotIndex = slot;
        links.ResetOnlineDatabasesForCharacter();
        state_ = 6;
      }
    } else if (result == -1) {
      links.SetMenuState(38, 1);
      TitleFlow::ReturnToTitleItems();
      ReturnToTitle();
    }
  }
  links.SessionTick(dt);
  // Tested last, so an interrupted flow overrides a slot taken in this same frame and the load in
  // state 6 does not start.
  if (TitleFlow::IsFlowInterrupted()) ReturnToTitle();
}

void LoadGameStep::ProfileDataLoad(float, TaskItem*) {
  GameFlowLinks& links = FlowLinks();
  links.SetMenuState(38, 1);
  links.RequestFade(0, kFlowTransparent, 0.0f);
  GameMan& game = LoadGameMan();
  if (game.RequestSlotLoad(game.saveSlotIndex)) {
    ShowFlowMessage(47100, 0, 0, 6);
    pollDelay_ = pollDelayReload_;
    state_ = 7;
    return;
  }
  // A refused request with a dialog still up only drops the dialog and stays in state 6, so the
  // load is asked for again on the next run. A refusal with no dialog up ends in the error
  // message.
  if (IsFlowDialogUp()) {
    DropFlowDialogRequest();
    return;
  }
  ShowFlowMessage(45120, 1, 0, 1);
  state_ = 4;
}

void LoadGameStep::ProfileDataLoadWait(float dt, TaskItem*) {
  // The first poll waits out 1.2 seconds from the request, about 36 frames at 30 per second. After
  // that the delay stays at or below zero and the job is polled on each run.
  pollDelay_ -= dt;
  if (pollDelay_ > 0.0f) return;
  const tl_int32 result = LoadGameMan().PollLoad(0, 0);
  switch (result) {
    case 1:
      break;  // still running
    case 0:
      if (TakeLoadedSlot()) {
        state_ = kLoadGameFinish;
        break;
      }
      [[fallthrough]];
    case 2:
    case 3:
    case 9:
      if (IsFlowDialogUp()) DropFlowDialogRequest();
      // Parked instead of shown, because the loading message has just been dropped; MenuExitWait
      // shows this one when no dialog is up any more.
      SetPendingMessage(45120, 1, 0, 1);
      state_ = 9;
      break;
    default:  // 4 to 8: no job, or the storage was lost
      if (IsFlowDialogUp()) DropFlowDialogRequest();
      FlowLinks().SetMenuState(38, 1);
      state_ = 9;
      break;
  }
}

void LoadGameStep::Finish(float, TaskItem*) {
  FlowLinks().StopMenuSoundSlot(kMenuSoundId);
  // The sound is stopped on each pass, but the event flag bits are cleared and the state set to -1
  // only once the counter reaches 2.
  if (++stateCounter_ < 2) return;
  FlowLinks().ClearEventFlagBits();
  state_ = -1;
}

void LoadGameStep::MenuExitWait(float, TaskItem*) {
  if (BackOnLoss()) return;
  if (IsFlowDialogUp()) return;
  if (pendingText_ == 0) {
    // Nothing to tell (a poll that found no job): a question would never be answered.
    ReturnToTitle();
    return;
  }
  ShowFlowMessage(pendingText_, pendingParam1_, pendingParam2_, pendingType_);
  state_ = 4;
}

}  // namespace NS_ZARN
