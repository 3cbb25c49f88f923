// The think services for events, talk and the character (AiThink::Ev...): each finds the
// character's think and writes it, and writes the character's AI settings record while
// the character is driven by the AI manipulator, so that a think made later starts from
// what the events said.
#include "Source/Ai/AiThink.h"
#include "Source/Ai/AiThinkTargeting.h"
#include "Source/AiChr/ChrAiThink.h"
#include "Source/Ai/GoalNode.h"
#include "Source/Chr/ChrIns.h"

namespace NS_ZARN {

namespace {

// The record may be written: the character is driven by the AI manipulator.
ChrAiSettings* Settings(ChrIns* chr) { return chr && chr->ManipulatorStateIs6() ? &chr->aiSettings : nullptr; }

AiThinkTargeting* Targeting(AiThink* think) { return think ? think->GetTargeting() : nullptr; }

}  // namespace

// Two casts guard the way: the manipulator must be a ComManipulator and its think a ChrAiThink. A
// null character, another kind of manipulator or another kind of think gives null, so the services
// below need just one test.
AiThink* GetAiThinkOfChrIns(ChrIns* chr) {
  auto* com = chr ? dynamic_cast<ComManipulator*>(chr->GetAiManipulator()) : nullptr;
  return com ? dynamic_cast<ChrAiThink*>(com->think) : nullptr;
}

// The flag is set on a live think only; nothing goes to the settings record, so a think made later
// does not learn that the action finished.
bool NoteObjActFinished(ChrIns* chr) {
  AiThink* think = GetAiThinkOfChrIns(chr);
  if (think) think->objActReserve.finished = 1;
  return think != nullptr;
}

// The old sub goals are cleared before the id is tested. A negative goalId therefore empties the
// list and still answers true; false means there was no think or no top goal, and nothing changed.
bool AiThink::ReplaceGoals(ChrIns* chr, tl_int32 goalId, tl_float32 life, const tl_float32 (&params)[9]) {
  AiThink* think = GetAiThinkOfChrIns(chr);
  GoalNode* top = think ? think->GetTopGoal() : nullptr;
  if (!top) return false;
  top->ClearSubGoals();
  if (goalId >= 0) {
    // A goal reads up to its full parameter count: the nine come first, the rest are 0.
    tl_float32 values[GoalNode::kMaxParams] = {};
    for (tl_int32 k = 0; k < 9; ++k) values[k] = params[k];
    top->AddSubGoal(goalId, life, values);
  }
  return true;
}

bool AiThink::IsGoalBusy(const AiThink* think) {
  const GoalNode* top = think ? think->GetTopGoal() : nullptr;
  return top && top->FrontSubGoal() != nullptr;
}

// The answer speaks for the live think alone. With no think but a writable record the request is
// stored for ApplyAiSettings, and the answer is still false.
bool AiThink::EvResetThink(ChrIns* chr) {
  AiThink* think = GetAiThinkOfChrIns(chr);
  if (think) think->SetReplanRequest(true);
  if (ChrAiSettings* s = Settings(chr)) s->replanPending = 1;
  return think != nullptr;
}

// A live think's value wins over the recorded one. Indexes 0 to 3 are valid; index 4, a null
// character or neither source gives -1, which a caller cannot tell from a stored -1.
tl_float32 AiThink::EvGetEventRequest(ChrIns* chr, tl_int32 index) {
  if (!chr || index < 0 || index > 3) return -1.0f;
  if (AiThink* think = GetAiThinkOfChrIns(chr)) return think->eventRequest[index];
  if (ChrAiSettings* s = Settings(chr)) return s->eventRequest[index];
  return -1.0f;
}

// Think and record are both written so that EvGetEventRequest reads the same value whether or not
// the think is replaced in between.
bool AiThink::EvSendEventRequest(ChrIns* chr, tl_int32 index, tl_float32 value) {
  if (!chr || index < 0 || index > 3) return false;
  AiThink* think = GetAiThinkOfChrIns(chr);
  if (think) think->eventRequest[index] = value;
  if (ChrAiSettings* s = Settings(chr)) s->eventRequest[index] = value;
  return think != nullptr;
}

bool AiThink::EvDisableInterupt(ChrIns* chr, bool flag) {
  AiThink* think = GetAiThinkOfChrIns(chr);
  if (think) think->eventControl = flag;
  if (ChrAiSettings* s = Settings(chr)) s->eventControl = flag ? 1 : 0;
  return think != nullptr;
}

// Position takes four components and direction three, the think's fourth being set to 0. Unlike
// the request services above, this one also answers true when the record alone took the values.
bool AiThink::EvSetEventMoveTarget(ChrIns* chr, const tl_float32 position[4], const tl_float32 direction[3],
                                   tl_float32 radius) {
  if (!chr || !position || !direction) return false;
  AiThink* think = GetAiThinkOfChrIns(chr);
  if (think) {
    think->eventMoveTargetPos = AiVec4{position[0], position[1], position[2], position[3]};
    think->eventMoveTargetDir = AiVec4{direction[0], direction[1], direction[2], 0.0f};
    think->eventMoveTargetRadius = radius;
  }
  ChrAiSettings* s = Settings(chr);
  if (s) {
    for (tl_int32 i = 0; i < 4; ++i) s->eventMoveTargetPos[i] = position[i];
    for (tl_int32 i = 0; i < 3; ++i) s->eventMoveTargetDir[i] = direction[i];
    s->eventMoveTargetRadius = radius;
  }
  return think != nullptr || s != nullptr;
}

// A think with a targeting system drops its targets at once. The request goes into the record only
// while there is no think, so it waits for the next one made; that path answers false.
bool AiThink::EvClearTarget(ChrIns* chr) {
  AiThink* think = GetAiThinkOfChrIns(chr);
  if (AiThinkTargeting* t = Targeting(think)) {
    t->RemoveAllTargets();
    return true;
  }
  if (!think) {
    if (ChrAiSettings* s = Settings(chr)) s->removeAllRequest = 1;
  }
  return false;
}

bool AiThink::EvSetEventTarget(ChrIns* chr, ChrIns* other) {
  if (!chr || !other) return false;
  AiThinkTargeting* t = Targeting(GetAiThinkOfChrIns(chr));
  if (t) t->SetEventTarget(other->GetHandle());
  if (ChrAiSettings* s = Settings(chr)) s->eventTargetHandle = other->GetHandle();
  return t != nullptr;
}

// A null other passes -1. In the record -1 is what ApplyAiSettings skips, so it also cancels a
// battle target recorded earlier.
bool AiThink::EvChangeTarget(ChrIns* chr, ChrIns* other) {
  if (!chr) return false;
  const tl_int32 handle = other ? other->GetHandle() : -1;
  AiThinkTargeting* t = Targeting(GetAiThinkOfChrIns(chr));
  if (t) t->AddBattleTargetByHandle(handle);
  ChrAiSettings* s = Settings(chr);
  if (s) s->battleTargetHandle = handle;
  return t != nullptr || s != nullptr;
}

// With a target this resets and adds at once. Without one it just raises removeAllRequest, which
// ChrAiThinkTargeting::Update hands to the system on its next run, whereas EvClearTarget removes
// the targets inside the call.
bool AiThink::EvForceChangeTarget(ChrIns* chr, ChrIns* other) {
  if (!chr) return false;
  AiThinkTargeting* t = Targeting(GetAiThinkOfChrIns(chr));
  if (t) {
    if (other) {
      t->ResetAndAddBattleTarget(other->GetHandle());
    } else {
      t->removeAllRequest = true;  // a fresh search
    }
  }
  ChrAiSettings* s = Settings(chr);
  if (s) {
    if (other) {
      s->forcedBattleTargetHandle = other->GetHandle();
    } else {
      s->removeAllRequest = 1;
    }
  }
  return t != nullptr || s != nullptr;
}

// The id is recorded before the live think is tried, so a later think starts with it even when
// ChangeThinkParam fails or there is no think now. ApplyAiSettings skips recorded ids of 0 or
// below.
bool AiThink::EvChangeThink(ChrIns* chr, tl_int32 npcThinkParamId) {
  if (!chr) return false;
  if (ChrAiSettings* s = Settings(chr)) s->thinkParamId = npcThinkParamId;
  AiThink* think = GetAiThinkOfChrIns(chr);
  return think && think->ChangeThinkParam(npcThinkParamId);
}

// Event goals are not recorded: without a live think the goal is lost and the answer is false.
bool AiThink::EvAddEventGoal(ChrIns* chr, tl_int32 goalId, const tl_float32 params[10]) {
  AiThink* think = GetAiThinkOfChrIns(chr);
  return think && think->AddEventGoal(goalId, params);
}

// Just the front sub goal is tested, so an event goal waiting behind another goal does not count.
bool AiThink::EvIsProcessEventGoal(ChrIns* chr) {
  AiThink* think = GetAiThinkOfChrIns(chr);
  const GoalNode* top = think ? think->GetTopGoal() : nullptr;
  const GoalNode* front = top ? top->FrontSubGoal() : nullptr;
  return front && front->HasFlag(GoalNode::kEventGoal);
}

tl_int32 AiThink::EvGetTargetChrID(ChrIns* chr) {
  AiThinkTargeting* t = Targeting(GetAiThinkOfChrIns(chr));
  return t && t->HasTopTarget() ? t->GetTopTargetEventEntityId() : -1;
}

// All four components are zeroed first, w included, so a caller without a top target gets (0, 0,
// 0, 0) and should ask HasTopTarget to tell that from a real position.
void AiThink::GetTopTargetPosition(ChrIns* chr, tl_float32 out[4]) {
  for (tl_int32 i = 0; i < 4; ++i) out[i] = 0.0f;
  AiThinkTargeting* t = Targeting(GetAiThinkOfChrIns(chr));
  if (t && t->HasTopTarget()) t->GetTopTargetPosition(out);
}

bool AiThink::HasTopTarget(ChrIns* chr) {
  AiThinkTargeting* t = Targeting(GetAiThinkOfChrIns(chr));
  return t && t->HasTopTarget();
}

}  // namespace NS_ZARN
