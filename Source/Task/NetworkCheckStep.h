// The network check that the title steps run as a child when the player leaves the
// title screen: the connection, the platform sign-in, the multiplayer privilege, the
// save setting and the online service status, in turn. It leaves the game manager's
// `onlineMode` set only when every check passes; a failure clears it, explains the
// reason in a general message dialog and, once answered, says that the game goes on
// offline (message 50501). Every state returns at once; the step never blocks.
#pragma once

#include "Source/Task/Step.h"

namespace NS_ZARN {

class NetworkCheckStep : public Step<NetworkCheckStep> {
  TL_DECLARE_RUNTIME_CLASS();

 public:
  static constexpr tl_int32 kStateCount = 18;

  // State 0, no failure message; clears `onlineMode`.
  NetworkCheckStep();

  tl_int32 GetFailureMessage() const { return failureMessage_; }

 private:
  void CheckConnection(float dt, TaskItem* item);
  void CheckSession(float dt, TaskItem* item);
  void CheckSignIn(float dt, TaskItem* item);
  void AnswerSignInQuestion(float dt, TaskItem* item);
  void ShowSignInUi(float dt, TaskItem* item);
  void WaitSignInUi(float dt, TaskItem* item);
  void ToSecondSignInCheck(float dt, TaskItem* item);
  void CheckSecondSignIn(float dt, TaskItem* item);
  void CheckPrivilege(float dt, TaskItem* item);
  void CheckServiceStatus(float dt, TaskItem* item);
  void CheckFrameRateDisconnect(float dt, TaskItem* item);
  void Fail(float dt, TaskItem* item);
  void WaitFailureAnswer(float dt, TaskItem* item);
  void ShowOffline(float dt, TaskItem* item);
  void ShowUnavailable(float dt, TaskItem* item);
  void ShowFrameRateDisconnect(float dt, TaskItem* item);
  void EndCheck(float dt, TaskItem* item);
  void Finish(float dt, TaskItem* item);

  static const StateFunction kStates[kStateCount];

  tl_int32 failureMessage_ = -1;
};

}  // namespace NS_ZARN
