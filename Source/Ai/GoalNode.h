// One goal of a think's goal tree. Every think owns a pool of 32 nodes; one is its top
// goal and every other node in use hangs below it as a sub-goal. A node names a goal by
// its id, whose behaviour comes from the shared GoalImpl of that id. The tree runs along
// the front: each goal updates only its first sub-goal, and a sub-goal that succeeds is
// returned to the pool so that the next one starts.
//
// Re-entrancy: goal implementations run Lua, and Lua may reach any node of the tree
// through a GoalLua it kept. Every operation that calls an implementation re-reads the
// queue afterwards instead of trusting what it saw before the call, and a node taken
// again from the pool gets a new generation, so a caller that held the old use can tell.
// A GoalLua whose node went back to the pool addresses nothing.
//
// A handled interrupt calls the implementation's Interrupt twice (the second answer is
// ignored); scripted goals see their "_Interupt" function run twice for one interrupt.
//
// One thread: the character pass that runs the think.
#pragma once

#include <deque>
#include <string>
#include <vector>

#include "ClassLibrary/Core/Kernel/TLTypes.h"
#include "Source/Ai/AiScript.h"

namespace NS_ZARN {

class AiThink;
class GoalImpl;

class GoalNode {
 public:
  enum : tl_int32 { kTimers = 4, kNumbers = 4, kParams = 5, kMaxParams = 15, kTeamSlots = 4 };
  enum : tl_uint8 { kForceUpdate = 1u << 0, kActivated = 1u << 1, kEventGoal = 1u << 2, kTurnTimerActive = 1u << 3 };

  explicit GoalNode(AiThink* think);
  GoalNode(const GoalNode&) = delete;
  GoalNode& operator=(const GoalNode&) = delete;

  // A free node of the think's pool with the goal id and its implementation (the think's
  // block first, then the common goals); null when all 32 are in use.
  static GoalNode* Create(AiThink* think, tl_int32 goalId);

  // Adds a sub-goal at the back / the front; false for a negative id or a full pool.
  // `params` holds kMaxParams values (null: all 0).
  bool AddSubGoal(tl_int32 goalId, tl_float32 life, const tl_float32* params);
  bool AddSubGoalFront(tl_int32 goalId, tl_float32 life, const tl_float32* params);
  bool Activate();
  tl_int32 Update(tl_float32 step);
  tl_int32 UpdateSubGoals();
  bool Terminate();
  void ClearSubGoals();
  tl_int32 ClearSeriesSubGoals(tl_int32 goalId);
  bool Interrupt(const tl_uint32 bits[2]);
  void RequestUpdateChain();
  void SetTurnTimerActive(bool on);
  void AddLifeToAncestors(tl_float32 seconds);
  void ReleaseTeamRecords();
  GoalNode* FrontSubGoal() const { return subGoals_.empty() ? nullptr : subGoals_.front(); }
  tl_float32 GetParam(tl_int32 index) const;
  bool IsExistParam(tl_int32 index) const;
  const char* ActiveGoalName(bool ofParent) const;
  // One line per goal ("%s%s[%hS] life:%.2f %s %s"), depth-first, into `out`.
  void DebugPrint(std::vector<std::string>& out, tl_int32 depth, bool isFront) const;

  // Back to the pool: goal id -1, implementation null, no parent, a new generation.
  void ReturnToPool();
  void Reset();

  AiThink* GetThink() const { return think_; }
  GoalNode* GetParent() const { return parent_; }
  GoalLua& GetLua() { return lua_; }
  GoalImpl* GetImpl() const { return impl_; }
  tl_int32 GetGoalId() const { return goalId_; }
  bool InUse() const { return goalId_ != -1; }
  tl_uint32 GetGeneration() const { return generation_; }
  bool HasFlag(tl_uint8 flag) const { return (flags_ & flag) != 0; }
  void SetFlag(tl_uint8 flag, bool on) { flags_ = on ? static_cast<tl_uint8>(flags_ | flag) : static_cast<tl_uint8>(flags_ & ~flag); }
  tl_int32 GetSubGoalCount() const { return static_cast<tl_int32>(subGoals_.size()); }
  const std::deque<GoalNode*>& GetSubGoals() const { return subGoals_; }
  const std::vector<tl_float32>& GetExtraParams() const { return extra_; }

  tl_float32 life = -1.0f;
  tl_float32 updateCountdown = 0.0f;
  tl_float32 params[kParams] = {};
  tl_float32 lastStep = 0.0f;
  tl_float32 timers[kTimers] = {};
  tl_float32 numbers[kNumbers] = {};
  tl_int32 lastResult = -1;
  tl_int32 lastSubGoalResult = -1;
  tl_int32 teamRecords[kTeamSlots] = {-1, -1, -1, -1};
  tl_float32 turnBeforeAttackTimer = 0.0f;
  tl_int32 category = 0;

 private:
  bool Add(tl_int32 goalId, tl_float32 life, const tl_float32* params, bool front);
  // True when the node is still the same use (in use with the generation given).
  bool Same(tl_uint32 generation) const { return InUse() && generation_ == generation; }
  // Removes `node` of the generation from the queue when it is still there.
  bool Unlink(GoalNode* node, tl_uint32 generation);

  AiThink* think_;
  GoalNode* parent_ = nullptr;
  GoalLua lua_;
  std::deque<GoalNode*> subGoals_;
  std::vector<tl_float32> extra_;
  tl_int32 goalId_ = -1;
  GoalImpl* impl_ = nullptr;
  tl_uint32 generation_ = 0;
  tl_uint8 flags_ = 0;
};

// The life of a goal has run out when it lies in (-1, 0].
inline bool IsLifeOver(tl_float32 life) { return life > -1.0f && life <= 0.0f; }

}  // namespace NS_ZARN
