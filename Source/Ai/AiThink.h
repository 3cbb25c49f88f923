// The think of one AI-driven character, as far as the world AI manager, the block AIs and
// the script objects reach it: its owner and world block, the delete-on-release byte, the
// four timers and eight numbers its scripts keep, and its queue of top goals. The goal
// tree, planning and interrupts grow on this record; a think without an event inbox
// receives no AI events.
//
// Goal is one running goal as its script functions reach it: the implementation of its
// id, its four timers and four numbers and the GoalLua object handed to its functions.
//
// One thread: the character pass that runs the thinks.
#pragma once

#include <vector>

#include "ClassLibrary/Core/Kernel/TLTypes.h"
#include "Source/Ai/AiScript.h"

namespace NS_ZARN {

class GoalImpl;

// An event for the AI thinks (SendAiEvent): restriction 0 goes to every think with an
// inbox, 1 only to thinks related to the subject character, any other value to none.
struct AiEvent {
  tl_int32 type = 0;  // 0..7
  tl_uint8 restriction = 0;
  const void* subject = nullptr;
  tl_int32 value = 0;
};

class AiThink {
 public:
  enum : tl_int32 { kTimers = 4, kNumbers = 8, kTopGoalParams = 8 };
  struct TopGoal {
    tl_int32 id;
    tl_float32 life;
    tl_float32 params[kTopGoalParams];
    tl_int32 paramCount;  // as given by the script (0..8)
  };

  AiThink(void* owner, tl_int32 worldBlockIndex) : owner_(owner), worldBlockIndex_(worldBlockIndex), script_(this) {}
  virtual ~AiThink() {}
  AiThink(const AiThink&) = delete;
  AiThink& operator=(const AiThink&) = delete;

  void* GetOwner() const { return owner_; }
  tl_int32 GetWorldBlockIndex() const { return worldBlockIndex_; }
  AiScript& GetScript() { return script_; }
  bool DeletesOnRelease() const { return deleteOnRelease_ != 0; }
  void SetDeleteOnRelease(bool on) { deleteOnRelease_ = on ? 1 : 0; }

  // AI events: whether the think has an inbox, whether it relates to a subject
  // character (restriction 1), and the delivery into the inbox (false: not taken).
  virtual bool HasEventInbox() const { return false; }
  virtual bool RelatesTo(const void* subject) const { return (void)subject, false; }
  virtual bool ReceiveEvent(const AiEvent& event) { return (void)event, false; }

  tl_float32 timers[kTimers] = {};
  tl_float32 numbers[kNumbers] = {};
  std::vector<TopGoal> topGoals;

 private:
  void* owner_;
  tl_int32 worldBlockIndex_;
  tl_uint8 deleteOnRelease_ = 0;
  AiScript script_;
};

class Goal {
 public:
  enum : tl_int32 { kTimers = 4, kNumbers = 4 };
  Goal(AiThink* think, GoalImpl* impl) : think_(think), impl_(impl), lua_(this) {}
  Goal(const Goal&) = delete;
  Goal& operator=(const Goal&) = delete;

  AiThink* GetThink() const { return think_; }
  GoalImpl* GetImpl() const { return impl_; }
  GoalLua& GetLua() { return lua_; }

  tl_float32 timers[kTimers] = {};
  tl_float32 numbers[kNumbers] = {};

 private:
  AiThink* think_;
  GoalImpl* impl_;
  GoalLua lua_;
};

}  // namespace NS_ZARN
