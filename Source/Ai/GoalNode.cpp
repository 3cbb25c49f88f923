/*
 * Runs the goal tree of a think: a node's Update ages its life and timers, updates the front
 * sub-goal, then asks the implementation and settles one result. Success terminates the node, and
 * the parent's UpdateSubGoals takes it off the queue, returns it to the pool and activates the
 * next one; failure leaves it in place and asks the think to replan. Nodes are never allocated or
 * freed here, they only pass between the pool and the queues. Since an implementation may recycle
 * the very node that called it, the generation is saved before such calls and compared after them.
 */
#include "Source/Ai/GoalNode.h"

#include <cstdio>

#include "Source/Ai/AiThink.h"
#include "Source/Ai/GoalImpl.h"
#include "Source/Ai/TeamAi.h"

namespace NS_ZARN {

GoalNode::GoalNode(AiThink* think) : think_(think), lua_(this) { Reset(); }

// Keeps the turn timer flag and drops the others. Life, parameters and sub-goals are not touched:
// Add writes the first two after Create, and the queue is expected to be empty because
// ClearSubGoals ran before the node went back.
void GoalNode::Reset() {
  flags_ = static_cast<tl_uint8>(flags_ & kTurnTimerActive);
  updateCountdown = 0.0f;
  for (tl_float32& t : timers) t = 0.0f;
  for (tl_float32& n : numbers) n = 0.0f;
  for (tl_int32& r : teamRecords) r = -1;
}

GoalNode* GoalNode::Create(AiThink* think, tl_int32 goalId) {
  if (!think || goalId < 0) return nullptr;
  for (tl_int32 i = 0; i < AiThink::kPoolSize; ++i) {
    GoalNode* node = think->GetPoolNode(i);
    if (node->goalId_ != -1) continue;
    node->goalId_ = goalId;
    // An id without an implementation still takes a node. Its Activate returns false and its
    // Update fails, which raises the replan request.
    node->impl_ = FindGoalForBlock(goalId, think->GetWorldIdx());
    node->parent_ = nullptr;
    ++node->generation_;
    node->Reset();
    return node;
  }
  return nullptr;
}

// Leaves the sub-goals and the parent's queue alone, so callers unlink the node and clear its
// queue first. The generation rises here and again in Create, so an old holder never matches the
// next use.
void GoalNode::ReturnToPool() {
  goalId_ = -1;
  impl_ = nullptr;
  parent_ = nullptr;
  ++generation_;
}

bool GoalNode::Add(tl_int32 goalId, tl_float32 newLife, const tl_float32* values, bool front) {
  if (goalId < 0 || !InUse()) return false;
  GoalNode* node = Create(think_, goalId);
  if (!node) return false;
  node->life = newLife;
  for (tl_int32 k = 0; k < kParams; ++k) node->params[k] = values ? values[k] : 0.0f;
  node->extra_.clear();
  if (values) {
    tl_int32 last = -1;
    for (tl_int32 k = kParams; k < kMaxParams; ++k) {
      // Trailing zeros are not stored. If values[7] is 2 and the later ones are 0, last is 7 and
      // extra_ receives three entries, for indices 5, 6 and 7; index 8 then does not exist and
      // reads as 0.
      if (values[k] != 0.0f) last = k;
    }
    try {
      for (tl_int32 k = kParams; k <= last; ++k) node->extra_.push_back(values[k]);
    } catch (...) {
      node->extra_.clear();
      node->ReturnToPool();
      return false;
    }
  }
  node->category = think_->interruptPhase;
  node->parent_ = this;
  try {
    if (front) {
      if (GoalNode* old = FrontSubGoal()) {
        // The goal pushed back is not terminated. Losing the flag makes UpdateSubGoals activate it
        // again once the new front is done. The new front takes over the event mark, so its
        // results reach eventGoalState.
        old->SetFlag(kActivated, false);
        node->SetFlag(kEventGoal, old->HasFlag(kEventGoal));
      }
      subGoals_.push_front(node);
    } else {
      subGoals_.push_back(node);
    }
  } catch (...) {
    node->ReturnToPool();
    return false;
  }
  return true;
}

bool GoalNode::AddSubGoal(tl_int32 goalId, tl_float32 newLife, const tl_float32* values) {
  return Add(goalId, newLife, values, false);
}

bool GoalNode::AddSubGoalFront(tl_int32 goalId, tl_float32 newLife, const tl_float32* values) {
  return Add(goalId, newLife, values, true);
}

bool GoalNode::Activate() {
  if (HasFlag(kActivated)) return true;
  // Set before the implementation runs, so that an Activate reached again from inside it returns
  // at once. The flag stays set when the activation fails, so Update does not try again.
  SetFlag(kActivated, true);
  think_->ResetActionTracking();
  if (!impl_) return false;
  const tl_uint32 generation = generation_;
  think_->CountActivation();
  if (!impl_->Activate(&think_->GetScript(), &lua_)) return false;
  if (!Same(generation)) return false;
  if (subGoals_.empty()) return true;
  GoalNode* front = subGoals_.front();
  if (!front) return false;
  front->Activate();
  return true;
}

tl_int32 GoalNode::Update(tl_float32 step) {
  const tl_uint32 generation = generation_;
  if (!HasFlag(kActivated)) Activate();
  // An Activate that returned this node to the pool leaves nothing to update.
  if (!Same(generation)) return kGoalFailed;
  lastStep = step;
  // Only a positive life runs down, which keeps -1 as no limit. A life of 0.1 with a step of 0.5
  // ends at -0.4, which IsLifeOver accepts.
  if (life > 0.0f) life -= step;
  for (tl_float32& t : timers) {
    if (t > 0.0f) t -= step;
  }
  if (HasFlag(kTurnTimerActive) && turnBeforeAttackTimer > 0.0f) turnBeforeAttackTimer -= step;
  updateCountdown -= step;
  bool due = false;
  if (HasFlag(kForceUpdate)) {
    SetFlag(kForceUpdate, false);
    due = true;
  } else if (updateCountdown <= 0.0f || IsLifeOver(life)) {
    due = true;
  }
  if (due) updateCountdown = impl_ ? GetUpdateInterval(*impl_) : 0.0f;

  tl_int32 result = kGoalFailed;
  if (impl_) {
    lastSubGoalResult = 0;
    if (!subGoals_.empty()) {
      // Sub-goals are updated on each call, not only when this goal is due. When the front one
      // fails, or the last one succeeds, this goal becomes due in the same step and can react at
      // once.
      const tl_int32 sub = UpdateSubGoals();
      if (!Same(generation)) return kGoalFailed;
      lastSubGoalResult = sub;
      if (sub == kGoalFailed || sub == kGoalSuccess) due = true;
    }
    tl_int32 answer = 0;
    if (!impl_->noUpdate && due) {
      GoalImpl* impl = impl_;
      answer = impl->Update(&think_->GetScript(), &lua_, step);
      // The update's own Lua returned this node to the pool (through its parent): the
      // node's fields belong to whatever uses it now.
      if (!Same(generation)) return answer != 0 ? answer : kGoalContinue;
    }
    // The implementation's nonzero answer comes first, then the success of the last sub-goal, then
    // the end of life. A goal that answers success in the step its life runs out therefore
    // succeeds.
    if (answer != 0) {
      result = answer;
    } else if (lastSubGoalResult == kGoalSuccess && subGoals_.empty() && impl_->keepRunning == 0) {
      result = kGoalSuccess;
    } else if (IsLifeOver(life)) {
      result = kGoalFailed;
    } else {
      result = kGoalContinue;
    }
  }
  // Both results are stored before Terminate, which clears the event flag and whose
  // implementations read lastResult.
  if (HasFlag(kEventGoal)) think_->eventGoalState = result;
  lastResult = result;
  if (result == kGoalFailed) {
    think_->SetReplanRequest(true);
  } else if (result == kGoalSuccess) {
    Terminate();
  }
  return result;
}

bool GoalNode::Unlink(GoalNode* node, tl_uint32 generation) {
  for (auto at = subGoals_.begin(); at != subGoals_.end(); ++at) {
    if (*at == node) {
      // The same address may already be queued again as a new goal; the generation tells the two
      // uses apart.
      if (!node->Same(generation)) return false;
      subGoals_.erase(at);
      return true;
    }
  }
  return false;
}

tl_int32 GoalNode::UpdateSubGoals() {
  if (subGoals_.empty() || !subGoals_.front()) return kGoalSuccess;
  GoalNode* front = subGoals_.front();
  const tl_uint32 frontGeneration = front->generation_;
  const tl_int32 r = front->Update(lastStep);
  if (r != kGoalSuccess) return r;
  // The front's Lua may have cleared this queue or put another goal in front: remove the
  // node only while it is still that use and still ours.
  if (front->Same(frontGeneration)) {
    front->Terminate();
    if (Unlink(front, frontGeneration)) {
      front->ClearSubGoals();
      front->ReturnToPool();
    }
  }
  if (subGoals_.empty()) return kGoalSuccess;
  GoalNode* next = subGoals_.front();
  // The next goal is only activated here. Its first Update comes with the parent's next one, so
  // the answer is to continue.
  if (next && !next->HasFlag(kActivated)) next->Activate();
  return kGoalContinue;
}

bool GoalNode::Terminate() {
  if (!HasFlag(kActivated)) return true;
  const tl_uint32 generation = generation_;
  // Sub-goals end before their parent. Their callbacks may recycle or terminate this node, hence
  // the two checks that follow.
  ClearSubGoals();
  if (!Same(generation)) return false;
  bool result = false;
  if (HasFlag(kActivated) && impl_) {
    result = impl_->Terminate(&think_->GetScript(), &lua_) != 0;
    if (!Same(generation)) return result;
  }
  think_->ResetMoveRequest();
  if (HasFlag(kEventGoal)) {
    if (AiThinkOwner* owner = think_->GetThinkOwner()) owner->SetEventGoal(false, -2);
    SetFlag(kEventGoal, false);
  }
  ReleaseTeamRecords();
  SetFlag(kActivated, false);
  return result;
}

void GoalNode::ClearSubGoals() {
  // Each goal leaves the queue before its Terminate runs, so a Lua callback that changes
  // this queue meets a consistent one; goals it adds meanwhile stay queued.
  std::deque<GoalNode*> taken;
  taken.swap(subGoals_);
  for (GoalNode* node : taken) {
    // An earlier callback in this loop may have returned a later node to the pool, or another goal
    // may have taken it; such a node is no longer this one's to end.
    if (!node || !node->InUse() || node->parent_ != this) continue;
    node->Terminate();
    // Terminate returns early for a goal that was never activated, so its sub-goals are cleared
    // here.
    node->ClearSubGoals();
    node->ReturnToPool();
  }
}

// Removes only the unbroken run at the front and returns its length. For the queue 7, 7, 9, 7 and
// id 7 it removes two and stops at 9.
tl_int32 GoalNode::ClearSeriesSubGoals(tl_int32 goalId) {
  tl_int32 removed = 0;
  while (!subGoals_.empty() && subGoals_.front() && subGoals_.front()->goalId_ == goalId) {
    GoalNode* node = subGoals_.front();
    subGoals_.pop_front();
    node->Terminate();
    node->ClearSubGoals();
    node->ReturnToPool();
    ++removed;
    if (removed >= AiThink::kPoolSize) break;  // a Terminate that keeps re-adding the id
  }
  return removed;
}

bool GoalNode::Interrupt(const tl_uint32 bits[2]) {
  const tl_uint32 generation = generation_;
  // The deepest goal along the front is asked first, and the first one to handle the interrupt
  // keeps it from its ancestors.
  if (GoalNode* front = FrontSubGoal()) {
    if (front->Interrupt(bits)) return true;
    if (!Same(generation)) return false;
  }
  if (!impl_ || impl_->noInterrupt) return false;
  GoalImpl* impl = impl_;
  if (!impl->Interrupt(&think_->GetScript(), &lua_)) return false;
  if (!Same(generation)) return true;
  impl->Interrupt(&think_->GetScript(), &lua_);
  if (!Same(generation)) return true;
  // A handler may have queued a goal in front, such as a ladder goal; it starts now instead of
  // waiting for the next update.
  if (GoalNode* front = FrontSubGoal()) {
    if (!front->HasFlag(kActivated)) front->Activate();
  }
  return true;
}

void GoalNode::RequestUpdateChain() {
  for (GoalNode* node = this; node; node = node->FrontSubGoal()) node->SetFlag(kForceUpdate, true);
}

// Reaches all queued sub-goals, not just the front. The turn-before-attack timer runs down only
// while this flag is set.
void GoalNode::SetTurnTimerActive(bool on) {
  SetFlag(kTurnTimerActive, on);
  for (GoalNode* node : subGoals_) {
    if (node) node->SetTurnTimerActive(on);
  }
}

void GoalNode::AddLifeToAncestors(tl_float32 seconds) {
  for (GoalNode* node = parent_; node; node = node->parent_) {
    // Ancestors without a limit, or whose life has already run out, stay as they are.
    if (node->life > 0.0f) node->life += seconds;
  }
}

void GoalNode::ReleaseTeamRecords() {
  // The kinds this goal wrote go from its think's team (none without a team); the slots
  // empty either way.
  AiThink* think = GetThink();
  Blackbord* board = think && think->team ? think->team->GetBlackboard() : nullptr;
  const AiThinkOwner* owner = think ? think->GetThinkOwner() : nullptr;
  for (tl_int32& r : teamRecords) {
    if (r != -1 && board) board->RemoveRecords(owner ? owner->GetHandle() : -1, r);
    r = -1;
  }
}

tl_float32 GoalNode::GetParam(tl_int32 index) const {
  if (index >= 0 && index < kParams) return params[index];
  // Index 7 reads extra_[2]. A missing parameter and a stored zero both give 0; IsExistParam tells
  // them apart.
  if (index >= kParams && static_cast<size_t>(index - kParams) < extra_.size()) return extra_[index - kParams];
  return 0.0f;
}

bool GoalNode::IsExistParam(tl_int32 index) const {
  if (index < 0) return false;
  if (index < kParams) return true;
  return static_cast<size_t>(index - kParams) < extra_.size();
}

const char* GoalNode::ActiveGoalName(bool ofParent) const {
  if (!HasFlag(kActivated)) return nullptr;
  if (!subGoals_.empty()) {
    for (const GoalNode* node : subGoals_) {
      if (const char* name = node ? node->ActiveGoalName(ofParent) : nullptr) return name;
    }
    // A goal with sub-goals never answers with its own name, even when none of them is active.
    return nullptr;
  }
  if (ofParent) return parent_ && parent_->impl_ ? parent_->impl_->GetName() : "";
  return impl_ ? impl_->GetName() : nullptr;
}

void GoalNode::DebugPrint(std::vector<std::string>& out, tl_int32 depth, bool isFront) const {
  // The depth must not be negative, since it is cast to an unsigned size.
  std::string line(static_cast<size_t>(depth) * 2, ' ');
  line += isFront ? "\u25a0" : "\u25a1";
  char text[160];
  std::snprintf(text, sizeof text, "[%s] life:%.2f", impl_ ? impl_->GetName() : "No Goal", static_cast<double>(life));
  line += text;
  if (turnBeforeAttackTimer > 0.0f) {
    std::snprintf(text, sizeof text, " %.2f", static_cast<double>(turnBeforeAttackTimer));
    line += text;
  }
  if (impl_ && impl_->comboAttackCancel) line += " AtkCancel:o";
  out.push_back(line);
  bool first = true;
  for (const GoalNode* node : subGoals_) {
    if (node) node->DebugPrint(out, depth + 1, first);
    first = false;
  }
}

}  // namespace NS_ZARN
