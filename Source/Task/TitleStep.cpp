/*
 * Drives the shared title flow through a table of its own, mixing wrapped TitleFlow functions with
 * a few states written here. Both kinds work on the same state number, counter and changed flag,
 * which the constructor hands from Step to TitleFlow. The flow speaks in Windows state numbers,
 * and MapState turns them into this table's numbers through FromWindowsState. The functions below
 * write this table's numbers directly, so they must not be passed through that mapping. Execute
 * holds everything still until the game manager exists.
 */
#include "Source/Task/TitleStep.h"

#include "Source/Sys/GameMan/GameMan.h"
#include "Source/Task/BootDrawStep.h"
#include "Source/Task/FlowDialog.h"
#include "Source/Task/FlowStepSupport.h"
#include "Source/Task/TitleStep_forWin32.h"

namespace NS_ZARN {

ZARN_IMPLEMENT_STEP(TitleStep);

// The position in the table is the state number, and the functions below jump to literal numbers
// such as 3, 45, 55 and 66, so inserting or moving an entry means changing those and both number
// conversions too. Flow<> is needed because the inherited functions are members of TitleFlow,
// while the table takes members of TitleStep. States 57 to 60 and 62 run this class's own storage
// and LAN functions.
const TitleStep::StateFunction TitleStep::kStates[kStateCount] = {
    &TitleStep::StartDelay,                                  // 0
    &TitleStep::Flow<&TitleStep::InitMenu>,                  // 1
    &TitleStep::AttentionPads,                               // 2
    &TitleStep::Flow<&TitleStep::HddSizeCheckTrophy>,        // 3
    &TitleStep::Flow<&TitleStep::HddSizeCheckSaveData>,      // 4
    &TitleStep::Flow<&TitleStep::HddSizeCheckSaveDataWait>,  // 5
    &TitleStep::Flow<&TitleStep::HddSizeCheckFreeSize>,      // 6
    &TitleStep::Flow<&TitleStep::HddSizeCheckFail>,          // 7
    &TitleStep::Flow<&TitleStep::Stay>,                      // 8
    &TitleStep::PassNow,                                     // 9
    &TitleStep::PassNextFrame,                               // 10
    &TitleStep::PassToSixteen,                               // 11
    &TitleStep::PassNow,                                     // 12
    &TitleStep::PassNow,                                     // 13
    &TitleStep::PassNow,                                     // 14
    &TitleStep::PassNow,                                     // 15
    &TitleStep::PassNow,                                     // 16
    &TitleStep::Flow<&TitleStep::CheckTrophySizeWait>,       // 17
    &TitleStep::Flow<&TitleStep::CheckTrophy>,               // 18
    &TitleStep::Flow<&TitleStep::Stay>,                      // 19
    &TitleStep::Flow<&TitleStep::LoadSaveData>,              // 20
    &TitleStep::Flow<&TitleStep::LoadSaveDataWait>,          // 21
    &TitleStep::Flow<&TitleStep::VersionError>,              // 22
    &TitleStep::Flow<&TitleStep::Stay>,                      // 23
    &TitleStep::Flow<&TitleStep::SecondNotice>,              // 24
    &TitleStep::Flow<&TitleStep::SecondNoticeWait>,          // 25
    &TitleStep::Flow<&TitleStep::ConfirmReCreate>,           // 26
    &TitleStep::Flow<&TitleStep::ConfirmReCreateWait>,       // 27
    &TitleStep::Flow<&TitleStep::HddCapacityCheck>,          // 28
    &TitleStep::Flow<&TitleStep::Stay>,                      // 29
    &TitleStep::Flow<&TitleStep::Next>,                      // 30
    &TitleStep::Flow<&TitleStep::Next>,                      // 31
    &TitleStep::Flow<&TitleStep::MakeOptionData>,            // 32
    &TitleStep::Flow<&TitleStep::MakeOptionDataWait>,        // 33
    &TitleStep::Flow<&TitleStep::MakeProfileData>,           // 34
    &TitleStep::Flow<&TitleStep::MakeProfileDataWait>,       // 35
    &TitleStep::Flow<&TitleStep::MakeSaveDataFailed>,        // 36
    &TitleStep::Flow<&TitleStep::DataInvalid>,               // 37
    &TitleStep::Flow<&TitleStep::CheckRestores>,             // 38
    &TitleStep::Flow<&TitleStep::CheckRestoresWait>,         // 39
    &TitleStep::Flow<&TitleStep::RestoresData>,              // 40
    &TitleStep::Flow<&TitleStep::SaveRestoresData>,          // 41
    &TitleStep::Flow<&TitleStep::SaveRestoresDataWait>,      // 42
    &TitleStep::Flow<&TitleStep::RestoresFailed>,            // 43
    &TitleStep::Flow<&TitleStep::CheckRestoresAgain>,        // 44
    &TitleStep::Flow<&TitleStep::Logo>,                      // 45
    &TitleStep::Flow<&TitleStep::LogoWait>,                  // 46
    &TitleStep::Flow<&TitleStep::Next>,                      // 47
    &TitleStep::Flow<&TitleStep::Next>,                      // 48
    &TitleStep::Flow<&TitleStep::InitMenuData>,              // 49
    &TitleStep::Flow<&TitleStep::InitEventData>,             // 50
    &TitleStep::Flow<&TitleStep::TitleMovie>,                // 51
    &TitleStep::Flow<&TitleStep::PressStartWait>,            // 52
    &TitleStep::Flow<&TitleStep::NetworkCheck>,              // 53
    &TitleStep::Flow<&TitleStep::NetworkCheckWait>,          // 54
    &TitleStep::Flow<&TitleStep::SignInCheck>,               // 55
    &TitleStep::Flow<&TitleStep::SignInCheckWait>,           // 56
    &TitleStep::StorageSelectNeutral,                        // 57
    &TitleStep::StorageSelectWaitNeutral,                    // 58
    &TitleStep::StorageCheckNeutral,                         // 59
    &TitleStep::StorageCheckWaitNeutral,                     // 60
    &TitleStep::Flow<&TitleStep::StorageNoSpaceWait>,        // 61
    &TitleStep::LanCutFlowNeutral,                           // 62
    &TitleStep::Flow<&TitleStep::FlowWaitToStart>,           // 63
    &TitleStep::Flow<&TitleStep::StorageInvalidFlow>,        // 64
    &TitleStep::Flow<&TitleStep::StorageInvalidFlowWait>,    // 65
    &TitleStep::Flow<&TitleStep::SignInChangeFlow>,          // 66
    &TitleStep::Flow<&TitleStep::FlowWaitToStart>,           // 67
    &TitleStep::Flow<&TitleStep::Next>,                      // 68
    &TitleStep::Flow<&TitleStep::SaveDataCheckWait>,         // 69
    &TitleStep::Flow<&TitleStep::Title>,                     // 70
    &TitleStep::Flow<&TitleStep::ChildStepWait>,             // 71
    &TitleStep::Flow<&TitleStep::PlayGame>,                  // 72
    &TitleStep::Flow<&TitleStep::GameStepWait>,              // 73
    &TitleStep::Flow<&TitleStep::EndFlow>,                   // 74
    &TitleStep::Flow<&TitleStep::EndFlowWait>,               // 75
    &TitleStep::Flow<&TitleStep::FinishFlow>,                // 76
    nullptr,                                                 // 77
};

TitleStep::TitleStep(tl_float32 startDelay)
    : Step(kStates, kStateCount), TitleFlow(state_, stateCounter_, changed_), startDelay_(startDelay) {
  // Starts past the delay of state 0. These fields are set in the body because members of a base
  // class cannot stand in the initializer list.
  state_ = 1;
  attentionByte_ = 1;
  waitsForPlatformUi_ = false;
  offersSettings_ = false;
  BuildDebugNode(u"Title Step");
}

TitleStep::~TitleStep() {}

void TitleStep::Execute(float dt, TaskItem* item) {
  // State functions such as StorageSelectNeutral use the instance without a test and rely on this
  // check. While it fails, the state and its timers stay as they are.
  if (!GameMan::GetInstance()) return;
  Step::Execute(dt, item);
}

// Windows 8 becomes 9 and Windows 9 becomes 17; the gap holds the passing states 10 to 16. Windows
// 47, the sign-in check, becomes 55. Negative numbers are not table positions and go through
// unchanged.
tl_int32 TitleStep::FromWindowsState(tl_int32 windowsState) {
  if (windowsState < 0) return windowsState;
  return windowsState <= 8 ? windowsState + 1 : windowsState + 8;
}

// Undoes FromWindowsState before asking for the name: 9 gives Windows 8, 17 gives 9 and 76 gives
// 68. A change to one conversion needs the same change in the other.
const char* TitleStep::GetStateName(tl_int32 state) {
  if (state >= 1 && state <= 9) return TitleStep_forWin32::GetStateName(state - 1);
  if (state >= 17 && state < kStateCount - 1) return TitleStep_forWin32::GetStateName(state - 8);
  return nullptr;
}

// ---- the states of its own

void TitleStep::StartDelay(float dt, TaskItem*) {
  // Zero still counts as waiting. With a delay of 0.5 and a dt of 0.25 the value goes 0.25, 0,
  // -0.25 over three calls, and the fourth moves on; a delay of 0 costs one call, a negative one
  // none.
  if (startDelay_ >= 0.0f) {
    startDelay_ -= dt;
    return;
  }
  state_ = 1;
}

void TitleStep::AttentionPads(float, TaskItem*) {
  BootDrawStep::SetTitleStarted();
  GameFlowLinks& links = FlowLinks();
  if (IsFlowDialogUp()) {
    // A pad has already been taken, so nothing more is read until the dialog is gone.
    if (autoAdvanceDone_) return;
    const tl_int32 active = links.GetActiveUser();
    // The search begins at the active user's pad and wraps: for user 2 the order is 2, 3, 0, 1, so
    // that user wins when several pads are pressed. Without an active user (negative) it begins at
    // 0.
    const tl_int32 first = active < 0 ? 0 : active % 4;
    for (tl_int32 i = 0; i < 4; ++i) {
      const tl_int32 slot = (first + i) % 4;
      if (links.IsPadOn(slot, FlowPad::kStart) || links.IsPadOn(slot, FlowPad::kConfirm)) {
        links.SetActiveUser(slot);
        autoAdvanceDone_ = 1;
        links.SetMenuState(17, 21);
        break;
      }
    }
    return;
  }
  // A pad press counts as an answer even if the dialog reports none. The flag is cleared so that a
  // later notice reads the pads again.
  if (IsFlowDialogAnswered() || autoAdvanceDone_) {
    autoAdvanceDone_ = 0;
    state_ = 55;
  }
}

void TitleStep::PassNow(float, TaskItem*) {
  ++state_;
  changed_ = 1;
}

// Differs from PassNow in leaving changed_ alone.
void TitleStep::PassNextFrame(float, TaskItem*) { ++state_; }

// Runs as state 11 and jumps over 12 to 15; state 16 then passes on to 17.
void TitleStep::PassToSixteen(float, TaskItem*) {
  state_ = 16;
  changed_ = 1;
}

void TitleStep::StorageSelectNeutral(float, TaskItem*) {
  // State 60 clears this when the player goes on without saving, so a new selection has to switch
  // it on again.
  GameMan::GetInstance()->saveEnabled = 1;
  FlowLinks().StartStorageSelection();
  state_ = 58;
}

// Result 0 goes to the size checks at state 3, 1 keeps polling, and any other result goes to the
// question at state 59.
void TitleStep::StorageSelectWaitNeutral(float, TaskItem*) {
  switch (FlowLinks().PollStorageSelection()) {
    case 0:
      callerType_ = 1;
      state_ = 3;
      break;
    case 1:
      break;  // still selecting
    default:
      state_ = 59;
      break;
  }
}

void TitleStep::StorageCheckNeutral(float, TaskItem*) {
  ShowFlowMessage(65200, 1, 2, 2);
  FlowLinks().SetMenuState(84, 1);
  state_ = 60;
}

void TitleStep::StorageCheckWaitNeutral(float, TaskItem*) {
  GameFlowLinks& links = FlowLinks();
  if (!IsFlowDialogUp() && IsFlowDialogAnswered()) {
    if (links.GetDialogAnswer() == 1) {
      // Play without saving.
      state_ = 45;
      GameMan::GetInstance()->saveEnabled = 0;
      links.ResetSystemData();
    } else {
      state_ = 55;
    }
  }
  // Tested last on purpose: a sign-in change overrides a state chosen from the answer above, and
  // the flow goes to 66 instead of 45 or 55.
  if (IsSignInChangedWhileSaving()) {
    ResetFlowMenus();
    state_ = 66;
  }
}

void TitleStep::LanCutFlowNeutral(float, TaskItem*) {
  // Static, so the pointer given to NoticeFlow stays valid after this call.
  static const tl_int32 kMessages[6] = {65211, 65212, 0, 65211, 65212, 65212};
  NoticeFlow(kMessages, 55);
}

}  // namespace NS_ZARN
