/*
 * Runs one character's think: an Update settles whether to plan anew, compares the last attack
 * request with the running action, updates the targeting, delivers interrupts, advances the goal
 * tree and then handles turning, route and node sensing. Goals hang below one top goal, and the
 * logic found for the character's block fills that tree in Replan. Interrupts are bits of one
 * 64-bit set, offered to the goals first and to the logic if they decline, and wiped at the end of
 * the Update. Many setters only leave a flag or a bit for the next Update to use. Setup has to
 * supply the top goal and a logic before a plan can run.
 */
#include "Source/Ai/AiThink.h"

#include <cmath>
#include <new>

#include "Source/Ai/AiPlatoon.h"
#include "Source/Ai/AiThinkTargeting.h"
#include "Source/Ai/TargetCharaAccessor.h"
#include "Source/Ai/TeamAi.h"
#include "Source/Ai/GoalImpl.h"
#include "Source/Ai/WorldAiManImpl.h"
#include "Source/Navi/NaviMeshParts.h"

namespace NS_ZARN {

namespace {

bool AnyBit(const tl_uint32 bits[2]) { return (bits[0] | bits[1]) != 0; }

}  // namespace

LogicEntry* FindLogicForBlock(tl_int32 logicId, tl_int32 worldBlockIndex) {
  WorldAiManImpl* man = WorldAiManImpl::GetInstance();
  if (!man || logicId < 0) return nullptr;
  // The lookup works in the manager's context block, which is shared state. It is switched for
  // this one call and put back, so the caller's own lookups go on in the block they started in.
  const tl_int32 saved = man->GetContextBlock();
  man->SetContextBlock(worldBlockIndex);
  LogicEntry* logic = man->FindLogicFunc(logicId);
  man->SetContextBlock(saved);
  return logic;
}

// Switches and restores the context block just as the logic lookup does; a negative id or an
// absent manager gives null.
GoalImpl* FindGoalForBlock(tl_int32 goalId, tl_int32 worldBlockIndex) {
  WorldAiManImpl* man = WorldAiManImpl::GetInstance();
  if (!man || goalId < 0) return nullptr;
  const tl_int32 saved = man->GetContextBlock();
  man->SetContextBlock(worldBlockIndex);
  GoalImpl* goal = man->FindGoal(goalId);
  man->SetContextBlock(saved);
  return goal;
}

AiThink::AiThink(void* owner, tl_int32 worldBlockIndex) : owner_(owner), worldBlockIndex_(worldBlockIndex), script_(this) {
  targeting_ = MakeAiThinkTargeting(*this);
  CreateMovement();
  // Raw storage lets each node be constructed in place with its think. The 16-byte alignment has
  // to be repeated in the destructor's delete, and the node destructors have to be called by hand
  // there.
  void* raw = ::operator new(sizeof(GoalNode) * kPoolSize, std::align_val_t{16});
  pool_ = static_cast<GoalNode*>(raw);
  for (tl_int32 i = 0; i < kPoolSize; ++i) new (&pool_[i]) GoalNode(this);
}

AiThink::~AiThink() {
  // Team and platoon are left first, while the think is still whole, because both calls hand them
  // this pointer.
  if (team) team->RemoveMember(this);
  LeavePlatoon();
  ReleaseDebugMenu();
  // The nodes go with the pool: no implementation is called while the think is destroyed.
  topGoal_ = nullptr;
  // Destroys the nodes in the reverse order of their construction, before their storage is freed.
  for (tl_int32 i = kPoolSize; i-- > 0;) pool_[i].~GoalNode();
  ::operator delete(pool_, std::align_val_t{16});
  pool_ = nullptr;
  DestroyMovement();
  delete targeting_;
  targeting_ = nullptr;
}

// Leaves the old platoon in any case and keeps the new id even when no platoon comes of it: an id
// of 0 or less, no manager, or a block index outside the manager's range.
void AiThink::JoinPlatoon(tl_int32 id) {
  LeavePlatoon();
  platoonId = id;
  WorldAiManImpl* man = WorldAiManImpl::GetInstance();
  if (id <= 0 || !man || worldBlockIndex_ < 0 || worldBlockIndex_ >= man->GetBlockCount()) return;
  if (AiPlatoonMan* platoons = man->GetPlatoonMan(worldBlockIndex_)) platoon = platoons->Join(this, worldBlockIndex_, id);
}

void AiThink::LeavePlatoon() {
  if (!platoon) return;
  AiPlatoonBase* left = platoon;
  // Cleared before the manager is told, so anything that looks at the think during Leave already
  // finds it without a platoon.
  platoon = nullptr;
  WorldAiManImpl* man = WorldAiManImpl::GetInstance();
  AiPlatoonMan* platoons = man ? man->GetPlatoonMan(left->GetWorldBlockIndex()) : nullptr;
  // A platoon lives in its block's manager; the manager's end clears its members' pointers.
  if (platoons) platoons->Leave(this, left);
}

bool AiThink::IsBattleState() const { return targeting_ && targeting_->GetTotalState() == AiThinkTargeting::kStateBattle; }
bool AiThink::IsFindState() const { return targeting_ && targeting_->GetTotalState() == AiThinkTargeting::kStateFind; }
bool AiThink::IsCautionState() const {
  return targeting_ && targeting_->GetTotalState() == AiThinkTargeting::kStateCaution;
}

void AiThink::Setup(tl_int32 npcThinkParamId, tl_int32 platoonId, tl_int32 npcParamId) {
  JoinPlatoon(platoonId);
  if (npcParamId >= 0) {
    npcParam.Set(npcParamId);
  } else {
    npcParam.id = npcParamId;
    npcParam.row = SoloRow();
  }
  // Overrides from an earlier parameter row must go before SetupWithLogic, which would prefer them
  // to the new row's logic.
  logicIdOverride = -1;
  battleIdOverride = -1;
  npcThinkParam.Set(npcThinkParamId);
  // An id without a row falls back to row 0. If that is missing too, the id still becomes 0 and
  // the row stays empty.
  if (!npcThinkParam.row) npcThinkParam.Set(0);
  if (!npcThinkParam.row) npcThinkParam.id = 0;
  SetupWithLogic(npcThinkParam.row.S32(0, -1));
}

void AiThink::SetupWithLogic(tl_int32 logicId) {
  // The top goal is made once and kept, so a repeated Setup exchanges the logic but leaves the
  // tree standing until the next plan.
  if (!topGoal_) topGoal_ = GoalNode::Create(this, 0);
  logic_ = FindLogicForBlock(logicIdOverride >= 0 ? logicIdOverride : logicId, GetWorldIdx());
}

// The move and turn targets start at the owner's present place and angles, so no stale target is
// left over. The replan request comes last because it is mirrored to the owner just attached. Null
// detaches.
void AiThink::AttachOwner(AiThinkOwner* owner) {
  owner2_ = owner;
  if (owner2_) {
    moveTargetPos = owner2_->GetPosition();
    turnTargetAngles = owner2_->GetAngles();
    SetUpMovement();
  }
  SetReplanRequest(true);
}

// The owner's block counts once it has one; -1 falls back to the block the think was created for.
tl_int32 AiThink::GetWorldIdx() const {
  const tl_int32 idx = owner2_ ? owner2_->GetWorldIdx() : -1;
  return idx != -1 ? idx : worldBlockIndex_;
}

// The owner holds a copy of the flag, so change it through here rather than by writing the field.
void AiThink::SetReplanRequest(bool on) {
  replanRequest = on;
  if (owner2_) owner2_->SetReplanPending(on);
}

void AiThink::ResetActionTracking() {
  alreadyRequestAction = false;
  actionStarted = false;
  finishActionRequest = false;
  hitAttack = false;
  // The empty value is -1 because 0 is a usable action id: Update accepts any request of 0 or
  // more.
  lastActionId = -1;
  attackRequest = -1;
}

// Makes the owner's current place the target and also cancels a running DoEzAction, by setting its
// time to 0.
void AiThink::ResetMoveRequest() {
  if (owner2_) {
    moveTargetPos = owner2_->GetPosition();
    turnTargetAngles = owner2_->GetAngles();
  }
  moveMode = 0;
  turnTargetKind = -2;
  ResetRoute();
  ezActionTime = 0.0f;
  ezActionId = -1;
}

// Reads the same two row bytes that Update passes, as nonzero tests, to the targeting's replan
// check. States other than caution and find give 0.
tl_int32 AiThink::GetReplanningGoalAction() const {
  if (!targeting_) return 0;
  const tl_int32 state = targeting_->GetTotalState();
  if (state == AiThinkTargeting::kStateCaution) return npcThinkParam.row.U8(0x5A, 0);
  if (state == AiThinkTargeting::kStateFind) return npcThinkParam.row.U8(0x5B, 0);
  return 0;
}

void AiThink::ResetTargetingRequests() {
  if (!targeting_) return;
  targeting_->refreshRequest = true;
  targeting_->removeAllRequest = true;
}

void AiThink::SetObjActTarget(tl_uint8 objectFlags, const tl_float32 position[3]) {
  // Bit 0 must be set and bit 1 clear: flags 1 are valid, flags 3 are not. The result holds until
  // the end of the next Update, which clears it.
  objActValid = (objectFlags & 0x01) != 0 && (objectFlags & 0x02) == 0;
  objActTargetPos = position ? AiVec4{position[0], position[1], position[2], 1.0f} : AiVec4{0.0f, 0.0f, 0.0f, 1.0f};
}

void AiThink::OnThrown() {
  thrown = true;
  raiseInterrupt29 = true;
}

void AiThink::RaiseInterrupt(tl_int32 bit) {
  // Bit 37 lands in word 1 as bit 5. The bit waits there for the next pass; an index outside 0 to
  // 63 is ignored.
  if (bit >= 0 && bit < 64) interrupt[bit / 32] |= 1u << (bit % 32);
}

// Kept apart from the ordinary bits, which each Update wipes, so a user interrupt is raised again
// in every normal pass until its life runs out. Setting another bit restarts the one life they all
// share.
void AiThink::SetUserInterrupt(tl_int32 bit) {
  if (bit < 0 || bit >= 64) return;
  userInterrupt[bit / 32] |= 1u << (bit % 32);
  userInterruptLife = kUserInterruptLife;
}

// The ok flag tells a bit that is not set from an index that is out of range; both return false.
bool AiThink::IsInterrupt(tl_int32 bit, bool* ok) const {
  if (bit < 0 || bit >= 64) {
    if (ok) *ok = false;
    return false;
  }
  if (ok) *ok = true;
  return (interrupt[bit / 32] >> (bit % 32) & 1u) != 0;
}

// Update posts the action as an attack request until the time is used up. A new call replaces the
// running one, while the move record keeps just the first.
void AiThink::DoEzAction(tl_float32 seconds, tl_int32 actionId) {
  if (seconds <= 0.0f) return;
  ezActionTime = seconds;
  ezActionId = actionId;
  if (moveRecord_.firstEzActionUpdate < 0) {
    moveRecord_.firstEzActionUpdate = debug_.updates;
    moveRecord_.firstEzAction = actionId;
  }
}

// The request stands until the next Update, which compares it with the running action and then
// sets it back to -1.
void AiThink::RequestAttack(tl_int32 actionId) {
  attackRequest = actionId;
  alreadyRequestAction = true;
}

// The bit takes effect only in a normal pass with the debug menu open, and the end of the Update
// drops it either way.
void AiThink::SetDebugInterrupt(tl_int32 index) {
  if (index < 0 || index > 63) return;
  debug_.interruptIndex = static_cast<tl_uint8>(index);
  debug_.interrupt[index / 32] |= 1u << (index % 32);
}

void AiThink::SetDebugMenuOpen(bool open) { debug_.menuOpen = open; }

// Switching on replaces the plan with the non-battle goal at once; UpdateGoals queues that goal
// again when it ends, for as long as the flag is set.
void AiThink::SetPointPatrol(bool on) {
  debug_.pointPatrol = on;
  if (on && topGoal_) {
    KeepNonBattleAct();
  } else {
    Replan();
  }
}

// Needs a top goal; both callers check for one. The new goal is activated directly, since the top
// goal itself is not activated again here.
void AiThink::KeepNonBattleAct() {
  topGoal_->ClearSubGoals();
  topGoal_->AddSubGoal(kGoalIdNonBattleAct, -1.0f, nullptr);
  if (GoalNode* front = topGoal_->FrontSubGoal()) front->Activate();
}

tl_int32 AiThink::CountNodesInUse() const {
  tl_int32 n = 0;
  for (tl_int32 i = 0; i < kPoolSize; ++i) n += pool_[i].InUse() ? 1 : 0;
  return n;
}

// Searches the whole pool instead of walking the tree, so a goal is found at any depth.
bool AiThink::HasGoalId(tl_int32 goalId) const {
  for (tl_int32 i = 0; i < kPoolSize; ++i) {
    if (pool_[i].GetGoalId() == goalId) return true;
  }
  return false;
}

std::vector<std::string> AiThink::DebugPrintGoals() const {
  std::vector<std::string> lines;
  if (topGoal_) topGoal_->DebugPrint(lines, 0, true);
  return lines;
}

void AiThink::Replan() {
  moveMode = 0;
  if (topGoal_ && logic_) {
    topGoal_->Terminate();
    // A goal's Terminate may have queued goals again; a plan starts from an empty tree.
    topGoal_->ClearSubGoals();
    ++debug_.planCalls;
    // The top goal is activated only if the logic reports a plan.
    if (logic_->CallPlan(&script_)) topGoal_->Activate();
  }
  // The request is dropped even without a logic or after a failed plan, so the flag does not ask
  // again by itself.
  SetReplanRequest(false);
}

// A negative id or a missing row returns false and changes nothing, which is why the row is read
// into a local first. A missing logic also returns false, but by then the new row is in place, the
// overrides are cleared and the logic is null.
bool AiThink::ChangeThinkParam(tl_int32 npcThinkParamId) {
  if (npcThinkParamId < 0) return false;
  NpcThinkParamRef row;
  row.Set(npcThinkParamId);
  if (!row.row) return false;
  logicIdOverride = -1;
  battleIdOverride = -1;
  npcThinkParam = row;
  logic_ = FindLogicForBlock(row.row.S32(0, -1), GetWorldIdx());
  if (!logic_) return false;
  SetReplanRequest(true);
  return true;
}

// Ends the current goals and puts one goal in their place. A negative id only ends them and
// returns false.
bool AiThink::AddEventGoal(tl_int32 goalId, const tl_float32 params[10]) {
  interruptPhase = 2;
  bool added = false;
  if (topGoal_) {
    topGoal_->Terminate();
    if (goalId >= 0) {
      tl_float32 values[GoalNode::kMaxParams] = {};
      const tl_float32 life = params ? params[0] : 0.0f;
      // The first value is the life and the other nine move down one place: 5, 7, 8 means life 5
      // with parameters 7 and 8. Without values, life and parameters are 0.
      for (tl_int32 k = 1; k < 10 && params; ++k) values[k - 1] = params[k];
      added = topGoal_->AddSubGoal(goalId, life, values);
    }
    topGoal_->Activate();
    SetReplanRequest(false);
    // Looked up after Activate, because the flag and the owner's notice apply only if a sub goal
    // is still there.
    if (GoalNode* front = topGoal_->FrontSubGoal()) {
      front->SetFlag(GoalNode::kEventGoal, true);
      if (owner2_) owner2_->SetEventGoal(true, 0);
      eventGoalState = 0;
    }
  }
  interruptPhase = 0;
  return added;
}

void AiThink::Dispatch() {
  if (!logic_ || !topGoal_ || !AnyBit(interrupt)) return;
  // A goal that handles the interrupt keeps the logic from being asked.
  if (topGoal_->Interrupt(interrupt)) return;
  logic_->CallInterrupt(&script_, &topGoal_->GetLua());
  if (GoalNode* front = topGoal_->FrontSubGoal()) {
    // The logic may have put a new goal in front, and that one has not been activated yet.
    if (!front->HasFlag(GoalNode::kActivated)) front->Activate();
  }
}

void AiThink::InterruptPassNormal() {
  interruptPhase = 1;
  if (targeting_) {
    targeting_->CollectEvents(interrupt);
    // Cleared right after collecting, so each event is delivered in one pass only.
    targeting_->ClearEvents();
    // Interrupt 31: the current target was visible in the previous pass and is not now.
    const bool visible = targeting_->HasTopTarget() && targeting_->IsVisibleCurrTarget();
    if (targetVisible_ && !visible) RaiseInterrupt(31);
    targetVisible_ = visible;
  }
  if (raiseInterrupt28) RaiseInterrupt(28);
  if (raiseInterrupt29) RaiseInterrupt(29);
  if (AnyObserveInside()) RaiseInterrupt(16);
  if (raiseInterrupt21) RaiseInterrupt(21);
  if (raiseInterrupt22) RaiseInterrupt(22);
  // Ladder and door sensing runs at the end of Update, so what it found is reported in the
  // following one.
  if (ladderNodeSensed) RaiseInterrupt(25);
  if (doorNodeSensed) RaiseInterrupt(26);
  if (owner2_ && owner2_->IsActionFlagBit0()) RaiseInterrupt(33);
  interrupt[0] |= userInterrupt[0];
  interrupt[1] |= userInterrupt[1];
  if (team && team->GetBlackboard()) {
    tl_uint32 bits[2];
    team->GetBlackboard()->GetInterruptBits(bits);
    interrupt[0] |= bits[0];
    interrupt[1] |= bits[1];
  }
  if (debug_.menuOpen) {
    interrupt[0] |= debug_.interrupt[0];
    interrupt[1] |= debug_.interrupt[1];
  }
  Dispatch();
  // Kept for debugging, because Update wipes the live bits soon after.
  debug_.lastInterrupt[0] = interrupt[0];
  debug_.lastInterrupt[1] = interrupt[1];
  interruptPhase = 0;
}

// Dispatches just the bits raised directly since the last Update; none of the flags, events or
// blackboard bits that the normal pass gathers are added.
void AiThink::InterruptPassEvent() {
  interruptPhase = 1;
  Dispatch();
  interruptPhase = 0;
}

void AiThink::UpdateGoals(tl_float32 dt) {
  if (!topGoal_) return;
  topGoal_->SetTurnTimerActive(owner2_ && owner2_->IsIdle());
  const tl_int32 result = topGoal_->Update(dt);
  // The tree goes on only while the top goal continues and has a sub goal. A finished, failed or
  // empty tree gets its next plan within the same Update.
  if (result == kGoalContinue && topGoal_->FrontSubGoal()) return;
  if (debug_.pointPatrol) {
    KeepNonBattleAct();
  } else {
    Replan();
  }
}

void AiThink::SenseLadderAndDoor(tl_float32 dt) {
  // The special nodes the row lets the character use: bit 2 ladders, bit 4 doors.
  const tl_uint8 allowed = npcThinkParam.row.U8(0x60, 0);
  const bool moved = owner2_ && owner2_->HasChangedNode();
  const tl_uint32 nodeFlags = owner2_ ? owner2_->GetNodeFlags() : 0;
  ladderCheckElapsed += dt;
  ladderNodeSensed = false;
  // Time spent off ladders keeps adding up, so once the interval has passed, the first update on a
  // ladder node searches without waiting.
  if ((moved || ladderCheckElapsed >= ladderCheckInterval) && (allowed & 0x04) && owner2_ &&
      !owner2_->HasPendingActionRequest() && (nodeFlags & 0x200000u)) {
    // The ladder timer restarts only on a ladder node.
    ladderCheckElapsed = 0.0f;
    ladderObjHandle = owner2_->FindNearestLadderObject();
    ladderNodeSensed = ladderObjHandle != -1;
    if (ladderNodeSensed && moveRecord_.ladderSenses++ == 0) {
      moveRecord_.firstLadderUpdate = debug_.updates;
      moveRecord_.firstLadderHandle = ladderObjHandle;
    }
  }
  doorCheckElapsed += dt;
  doorNodeSensed = false;
  if ((moved || doorCheckElapsed >= doorCheckInterval) && (allowed & 0x10)) {
    // Unlike the ladder timer, this one restarts on any node, so a character that stays put is
    // tested once per interval. A door goal already in the pool suppresses the interrupt.
    doorCheckElapsed = 0.0f;
    if ((nodeFlags & 0x80000u) && !HasGoalId(kGoalIdDoor)) doorNodeSensed = true;
  }
}

void AiThink::Update(tl_float32 dt) {
  ++debug_.updates;
  turnUpdated = false;
  UpdateObjActReservations();
  bool stateAsksReplan = false;
  if (targeting_) {
    const SoloRow& row = npcThinkParam.row;
    stateAsksReplan = targeting_->ShouldReplanOnStateChange(static_cast<bool>(row), row.U8(0x5A, 0) != 0,
                                                            row.U8(0x5B, 0) != 0);
  }
  if (replanRequest || stateAsksReplan) Replan();
  // A one-time request, used up whether or not the goal is present. It comes after the general
  // replan and so looks at the tree that one left.
  if (replanOnGoal2200) {
    if (HasGoalId(kGoalIdCommonAttack)) Replan();
    replanOnGoal2200 = false;
  }
  // Action tracking: the request of the previous update against the running action.
  if (owner2_ && owner2_->IsActionMachineFlagged()) {
    const tl_int32 req = attackRequest;
    const bool inAction = owner2_->IsInAction();
    if (actionStarted) {
      // Say request 3000 started the action and no new one followed: the request is now -1 and
      // differs from 3000, so finishActionRequest turns true. In the next update -1 equals the
      // stored -1 and it turns false again.
      if (inAction && req != lastActionId) {
        lastActionId = req;
        finishActionRequest = true;
      } else if (inAction) {
        finishActionRequest = false;
      } else {
        actionStarted = false;
        lastActionId = -1;
        finishActionRequest = true;
      }
    } else if (inAction && req >= 0) {
      actionStarted = true;
      lastActionId = req;
    } else {
      actionStarted = false;
      lastActionId = -1;
    }
  }
  // Reset only after the comparison above; goals and the timed action below may then post a fresh
  // request.
  attackRequest = -1;
  for (tl_float32& t : timers) {
    if (t > 0.0f) t -= dt;
  }
  movePointEffectRange = ComputeMovePointRange();
  // Comes before the interrupt pass, which collects the targeting's events.
  if (targeting_) targeting_->Update(dt);
  if (moveRecord_.battleUpdate < 0 && IsBattleState()) moveRecord_.battleUpdate = debug_.updates;
  if (eventControl) {
    InterruptPassEvent();
  } else {
    InterruptPassNormal();
  }
  UpdateGoals(dt);
  ComputeTurnTarget(turnTargetKind);
  // Runs after the goals, so the timed action overrides a request they made. With 0.5 seconds and
  // steps of 0.2 it is posted in three updates.
  if (ezActionTime > 0.0f) {
    attackRequest = ezActionId;
    alreadyRequestAction = true;
    ezActionTime -= dt;
    if (ezActionTime <= 0.0f) {
      ezActionTime = 0.0f;
      ezActionId = -1;
    }
  }
  UpdateRoute(dt);
  SenseLadderAndDoor(dt);
  // Wiped at the end rather than the start, so bits raised between two Updates survive until the
  // next pass.
  interrupt[0] = interrupt[1] = 0;
  debug_.interrupt[0] = debug_.interrupt[1] = 0;
  objActValid = false;
  raiseInterrupt21 = raiseInterrupt22 = raiseInterrupt28 = raiseInterrupt29 = false;
  damageThisFrame = 0.0f;
  if (userInterrupt[0] | userInterrupt[1]) {
    userInterruptLife -= dt;
    if (userInterruptLife <= 0.0f) {
      userInterruptLife = 0.0f;
      userInterrupt[0] = userInterrupt[1] = 0;
    }
  }
}

}  // namespace NS_ZARN

namespace NS_ZARN {

namespace {

tl_float32 WrapLookAngle(tl_float32 a) {
  constexpr tl_float32 kPi = 3.14159265f, kTwoPi = 6.2831853f;
  // NaN and values beyond a million come back unchanged, which bounds the loops below. An angle of
  // 4 becomes about -2.28.
  if (!(a == a) || a > 1.0e6f || a < -1.0e6f) return a;
  while (a > kPi) a -= kTwoPi;
  while (a < -kPi) a += kTwoPi;
  return a;
}

}  // namespace

// Compares directions in the horizontal plane only. The angle is in degrees to either side, so 45
// covers 90 in total. Kinds -1 and -2 count as looked at; kind 111, no owner or no position gives
// false.
bool AiThink::IsLookToTarget(tl_int32 kind, tl_float32 angle) const {
  if (kind == -2 || kind == -1) return true;
  if (kind == 111 || !owner2_) return false;
  AiVec4 t;
  if (!GetTargetPosition(kind, 0, 0.0f, &t)) return false;
  const AiVec4 p = owner2_->GetPosition();
  tl_float32 dx = t.x - p.x, dz = t.z - p.z;
  const tl_float32 l = std::sqrt(dx * dx + dz * dz);
  // A target at the owner's own spot keeps the zero vector instead of dividing by zero.
  if (l > 0.0f) dx /= l, dz /= l;
  // The half turn matches the owner's yaw, where 0 faces negative z: a target straight that way
  // gives pi plus pi, which wraps to 0.
  const tl_float32 reference = std::atan2(dx, dz) + 3.14159265f;
  return std::fabs(WrapLookAngle(reference - owner2_->GetAngles().y)) <= angle * 3.14159265f / 180.0f;
}

// False when the kind has no target or the think has no targeting.
bool AiThink::SetLastTarget(tl_int32 kind) {
  const ITargetCharaAccessor* a = GetTargetByKind(kind);
  return a && targeting_ && targeting_->AddLastTarget(a->GetHandle());
}

NaviMeshParts* AiThink::GetTargetMeshPart(tl_int32 kind) const {
  const ITargetCharaAccessor* a = GetTargetByKind(kind);
  return a ? a->GetMeshPart() : nullptr;
}

bool AiThink::TargetNodeHasFlag(tl_int32 kind, tl_uint32 mask) const {
  const ITargetCharaAccessor* a = GetTargetByKind(kind);
  NaviMeshParts* part = a ? a->GetMeshPart() : nullptr;
  // The part answers only for one of its own nodes (not -1, below its node count).
  return part && part->TestNodeFlags(a->GetMeshNodeIndex(), mask);
}

}  // namespace NS_ZARN
