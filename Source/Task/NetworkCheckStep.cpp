/*
 * Decides step by step whether the game may go online, with state_ choosing the routine for the
 * next call. The straight path checks connection, session counter, sign-in, privilege, service
 * status and the frame-rate mark, then finishes. Most failures store a message in failureMessage_
 * and go to Fail, which switches online mode off and leads through the offline notice to the end.
 * A routine that has to wait leaves state_ unchanged and is called again.
 */
#include "Source/Task/NetworkCheckStep.h"

#include "Source/Sys/GameMan/GameMan.h"
#include "Source/Task/BootDrawStep.h"
#include "Source/Task/FlowDialog.h"

namespace NS_ZARN {

ZARN_IMPLEMENT_STEP(NetworkCheckStep);

namespace {

void SetOnlineMode(tl_uint8 value) {
  if (GameMan* game = GameMan::GetInstance()) game->onlineMode = value;
}

}  // namespace

// The position in this table is the state number used by the routines, so entries cannot be moved
// without changing those numbers: 11 is Fail, 16 is EndCheck and 17 is Finish.
const NetworkCheckStep::StateFunction NetworkCheckStep::kStates[kStateCount] = {
    &NetworkCheckStep::CheckConnection,      &NetworkCheckStep::CheckSession,
    &NetworkCheckStep::CheckSignIn,          &NetworkCheckStep::AnswerSignInQuestion,
    &NetworkCheckStep::ShowSignInUi,         &NetworkCheckStep::WaitSignInUi,
    &NetworkCheckStep::ToSecondSignInCheck,  &NetworkCheckStep::CheckSecondSignIn,
    &NetworkCheckStep::CheckPrivilege,       &NetworkCheckStep::CheckServiceStatus,
    &NetworkCheckStep::CheckFrameRateDisconnect, &NetworkCheckStep::Fail,
    &NetworkCheckStep::WaitFailureAnswer,    &NetworkCheckStep::ShowOffline,
    &NetworkCheckStep::ShowUnavailable,      &NetworkCheckStep::ShowFrameRateDisconnect,
    &NetworkCheckStep::EndCheck,             &NetworkCheckStep::Finish,
};

// Online mode starts at 0 and becomes 1 only after a sign-in has been confirmed.
NetworkCheckStep::NetworkCheckStep() : Step(kStates, kStateCount) { SetOnlineMode(0); }

void NetworkCheckStep::CheckConnection(float, TaskItem*) {
  GameFlowLinks& links = FlowLinks();
  links.SetNetCheckByte(1);
  if (links.IsNetworkConnected()) {
    state_ = 1;
  } else {
    failureMessage_ = 50502;
    state_ = 11;
  }
}

void NetworkCheckStep::CheckSession(float, TaskItem*) {
  if (FlowLinks().GetSessionCounter() < 3) {
    state_ = 2;
  } else if (!IsFlowDialogUp()) {
    SetOnlineMode(0);
    ShowFlowMessage(50505, 1, 0, 1);
    state_ = 16;
  }
}

void NetworkCheckStep::CheckSignIn(float, TaskItem*) {
  GameFlowLinks& links = FlowLinks();
  links.SetMenuState(38, 1);
  const tl_int32 status = links.GetSignInStatus();
  if (status == 2) {
    SetOnlineMode(1);
    state_ = 6;
    return;
  }
  // Status 1 picks its own message; other failing values keep what failureMessage_ already holds.
  if (status == 1) failureMessage_ = 65100;
  state_ = 11;
}

void NetworkCheckStep::AnswerSignInQuestion(float, TaskItem*) {
  const tl_int32 answer = FlowLinks().GetDialogAnswer();
  if (answer == 1) {
    state_ = 4;
  } else if (answer == 0 || answer == 2) {
    // With -1, Fail shows no message of its own and goes straight to the offline notice. Answers
    // other than 0, 1 and 2 keep this state waiting.
    failureMessage_ = -1;
    state_ = 11;
  }
}

void NetworkCheckStep::ShowSignInUi(float, TaskItem*) {
  GameFlowLinks& links = FlowLinks();
  // If the sign-in screen is already up or no longer needed, it is not opened again. When opening
  // it fails, the state stays and the next call tries again.
  if (links.IsSignedInOnline() || links.GetSignInUiByte()) {
    state_ = 5;
  } else if (links.ShowSignInUi(1)) {
    links.SetSignInUiByte(1);
    state_ = 5;
  }
}

void NetworkCheckStep::WaitSignInUi(float, TaskItem*) {
  GameFlowLinks& links = FlowLinks();
  if (links.GetSignInUiByte()) return;
  if (links.IsSignedInOnline()) {
    SetOnlineMode(1);
    state_ = 6;
  } else if (!IsFlowDialogUp()) {
    ShowFlowMessage(50504, 1, 2, 2);
    state_ = 3;
  }
}

void NetworkCheckStep::ToSecondSignInCheck(float, TaskItem*) { state_ = 7; }

void NetworkCheckStep::CheckSecondSignIn(float, TaskItem*) {
  if (FlowLinks().GetSecondSignInFlag()) {
    failureMessage_ = 65004;
    state_ = 11;
  } else {
    state_ = 8;
  }
}

void NetworkCheckStep::CheckPrivilege(float, TaskItem*) {
  bool allowed = false;
  // A privilege that cannot be read counts as refused.
  if (!FlowLinks().ReadMultiplayerPrivilege(&allowed) || !allowed) {
    failureMessage_ = 65003;
    state_ = 11;
    return;
  }
  const GameMan* game = GameMan::GetInstance();
  state_ = game && game->saveEnabled == 1 ? 9 : 11;
}

void NetworkCheckStep::CheckServiceStatus(float, TaskItem*) {
  BootDrawStep::SetFirstLongWait();
  GameFlowLinks& links = FlowLinks();
  // A sign-in lost during the wait starts the whole check again from the connection.
  if (!links.IsSignedInOnline()) {
    state_ = 0;
    return;
  }
  switch (links.GetOnlineServiceStatus()) {
    case 0: state_ = 10; break;
    case 1: failureMessage_ = 50520; state_ = 11; break;
    case 2: failureMessage_ = 50521; state_ = 11; break;
    case 3: failureMessage_ = 50522; state_ = 11; break;
    case 4:
      failureMessage_ = links.GetOnlineStatusDetail() ? 20001020 : 50523;
      state_ = 11;
      break;
    default: break;  // still being determined
  }
}

void NetworkCheckStep::CheckFrameRateDisconnect(float, TaskItem*) {
  const GameMan* game = GameMan::GetInstance();
  state_ = game && game->fpsDisconnected ? 15 : 17;
}

void NetworkCheckStep::Fail(float, TaskItem*) {
  // Waits for an open dialog to close before showing another. With a message, the player answers
  // it first and then gets the offline notice as a second dialog.
  if (IsFlowDialogUp()) return;
  SetOnlineMode(0);
  FlowLinks().SetNetCheckByte(0);
  if (failureMessage_ != -1) {
    ShowFlowMessage(failureMessage_, 1, 0, 1);
    state_ = 12;
  } else {
    state_ = 13;
  }
}

void NetworkCheckStep::WaitFailureAnswer(float, TaskItem*) {
  if (!IsFlowDialogUp() && IsFlowDialogAnswered()) state_ = 13;
}

void NetworkCheckStep::ShowOffline(float, TaskItem*) {
  if (IsFlowDialogUp()) return;
  ShowFlowMessage(50501, 1, 0, 1);
  state_ = 16;
}

void NetworkCheckStep::ShowUnavailable(float, TaskItem*) {
  if (IsFlowDialogUp()) return;
  SetOnlineMode(0);
  ShowFlowMessage(50506, 1, 0, 1);
  FlowLinks().SetNetCheckByte(0);
  state_ = 16;
}

void NetworkCheckStep::ShowFrameRateDisconnect(float, TaskItem*) {
  if (IsFlowDialogUp()) return;
  SetOnlineMode(0);
  ShowFlowMessage(50530, 1, 0, 1);
  FlowLinks().SetNetCheckByte(0);
  state_ = 16;
}

void NetworkCheckStep::EndCheck(float, TaskItem*) {
  if (IsFlowDialogUp()) return;
  // CheckSession arrives here with the byte still set; after Fail it is already 0 and this changes
  // nothing.
  FlowLinks().SetNetCheckByte(0);
  state_ = 17;
}

void NetworkCheckStep::Finish(float, TaskItem*) { state_ = -1; }

}  // namespace NS_ZARN
