// The online step of a map visit and the network debug step.
//
// TestNetStep, despite its name, runs the online features while the player is in a map.
// The in-world step makes one per visit on task line 3 with key 6 and tells it to stop
// when play on the map ends. Every frame it updates the bloodstains and summon signs
// (not while a cutscene runs) and the wandering ghosts, keeps the session manager
// updated, admits a newly joined member by making its character, keeps the party record
// current from the session packets of kinds 48 and 49 and announces the local player's
// character type (kind 9) when it changes. Packets are read field by field at their
// kind's exact length; a damaged or hostile packet is dropped with a trace.
//
// ZarnNetDbgStep is the network test menu of the debug selection: while it exists it owns
// task line 5. Its one entry starts nothing in this system; back ends it.
#pragma once

#include "Source/Task/Step.h"

namespace NS_ZARN {

class DbgMenuStaticLabelNode;
class GameRend;

class TestNetStep : public Step<TestNetStep> {
  TL_DECLARE_RUNTIME_CLASS();

 public:
  static constexpr tl_int32 kStateCount = 2;
  // The character type last seen of the local player is process-wide; this before any.
  static constexpr tl_int32 kNoChrTypeSeen = 14;

  TestNetStep();
  // The session is left unless its mode is 3; the debug node goes; the event manager
  // forgets the step's managers.
  ~TestNetStep() override;
  void Execute(float dt, TaskItem* item) override;

  void SetRenderer(GameRend* renderer) { renderer_ = renderer; }
  void SetStop() { stop_ = 1; }
  DbgMenuStaticLabelNode* GetDebugNode() const { return debugNode_; }
  tl_int32 GetReplayRecordNumber() const { return replayRecord_; }

  // The debug menu's action: a replay ghost from the record number.
  static void CreateReplayGhost(TestNetStep* self, tl_int32 param);

 private:
  void Online(float dt, TaskItem* item);
  void Finish(float dt, TaskItem* item);
  void AdmitJoinedMember();
  void AnnounceChrType();
  void TakePartyJoins();
  void TakePartyLeaves();

  static const StateFunction kStates[kStateCount];

  GameRend* renderer_ = nullptr;
  tl_uint8 stop_ = 0;
  tl_int32 replayRecord_ = -1;
  DbgMenuStaticLabelNode* debugNode_ = nullptr;
};

class ZarnNetDbgStep : public Step<ZarnNetDbgStep> {
  TL_DECLARE_RUNTIME_CLASS();

 public:
  static constexpr tl_int32 kStateCount = 4;
  static constexpr tl_int32 kLine = 5;
  static constexpr tl_int32 kLineCount = 10;

  // Stores a new, empty task line 5 in the task manager.
  ZarnNetDbgStep();
  // Destroys task line 5.
  ~ZarnNetDbgStep() override;

  tl_int32 GetCursor() const { return cursor_; }

 private:
  void Open(float dt, TaskItem* item);
  void Menu(float dt, TaskItem* item);
  void WaitChild(float dt, TaskItem* item);
  void Close(float dt, TaskItem* item);

  static const StateFunction kStates[kStateCount];

  tl_int32 cursor_ = 0;
  TaskItem* child_ = nullptr;
};

}  // namespace NS_ZARN
