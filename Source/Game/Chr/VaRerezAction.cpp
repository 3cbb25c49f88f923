/*
 * Answers the numbered questions a VaRerez state machine asks about its character and carries out
 * the numbered events it sends. Query gathers the action control, its flags, the character and the
 * active manipulator into a QueryContext, finds the id in kQueries and runs that row's handler.
 * OnEvent switches on the event id and writes the same ActionFlags, or passes the request on to
 * the action control. Both stop at once without an action control. Argument 0 is the id in both
 * directions, so the real arguments start at 1.
 */
#include "Source/Game/Chr/VaRerezAction.h"

#include <cmath>

#include "Source/Game/Chr/ActionCtrl.h"
#include "Source/Game/Chr/ActionCtrlLinks.h"
#include "Source/Game/Chr/ChrCtrl.h"
#include "Source/Game/Chr/ChrIns.h"
#include "Source/Game/Chr/ChrManipulator.h"
#include "Source/Game/Chr/ChrRules.h"
#include "Source/Sys/GameMan/GameMan.h"

namespace NS_ZARN {

using VaRerez::VaRerezValue;

// A negative value means no override. From 0 up it replaces the result of query 1003, still held
// inside the asked range.
tl_int32 VaRerezActionEnv::s_randomOverride = -1;

namespace {

// The unsigned 1 keeps bit 31 usable. The number must be 0 to 31, since a wider shift is
// undefined.
constexpr tl_uint32 EnvBit(tl_int32 n) { return 1u << n; }

// An int32 as it is, a float truncated toward zero, anything else 0.
tl_int32 EnvArgInt(const VaRerezValue& v) {
  if (v.IsInt()) return v.GetInt();
  if (v.IsFloat()) {
    const tl_float32 f = v.GetFloat();
    // Converting a float outside the int32 range is undefined, so such values give 0. The test is
    // written negated so that NaN fails it too. A value such as -2.7 passes and becomes -2.
    if (!(f > -2147483648.0f && f < 2147483648.0f)) return 0;
    return static_cast<tl_int32>(f);
  }
  return 0;
}

VaRerezValue EnvInt(tl_int32 v) { return VaRerezValue(v); }
VaRerezValue EnvFlag(bool v) { return VaRerezValue(v ? 1 : 0); }
// Kinds come from script arguments and can be any number, so this check has to come before a
// per-kind array is indexed.
bool EnvInKinds(tl_int32 k) { return k >= 0 && k < kActionRequestKinds; }

// What one query sees.
struct QueryContext {
  // This and the flags are references into the live action control, so a context is meant to last
  // only for the one Query call that builds it.
  ActionCtrl& ac;
  ActionFlags& f;
  // The control, the character and the manipulator may each be null, and the last two are null
  // whenever the control is. Handlers have to test them before use.
  ChrCtrl* ctrl;
  ChrIns* chr;
  ChrManipulator* m;
  tl_int32 argc;
  const VaRerez::VaRerezEnvironmentQueryImpl& call;

  tl_int32 Arg(tl_int32 i) const { return EnvArgInt(call.GetArgument(i)); }
  // No character counts as alive, so a missing one does not close the input queries.
  bool Alive() const { return !chr || chr->hp > 0; }
  bool EventAnim() const { return chr && GetActionCtrlLinks().IsPlayingEventAnimation(*chr); }
  // In dual-hand mode kinds 2, 3 and 14 lose their cancel even if the animation has opened it.
  bool DualExcluded(tl_int32 k) const { return f.isDualHandMode && (k == 2 || k == 3 || k == 14); }
  bool AnimCancel(tl_int32 k) const { return EnvInKinds(k) && f.isAnimCancel[k] && !DualExcluded(k); }
  // Outside an event animation any valid kind is free. During one, only a kind whose cancel is
  // open gets through.
  bool CancelFree(tl_int32 k) const { return EnvInKinds(k) && Alive() && (AnimCancel(k) || !EventAnim()); }
  bool Pressed(tl_int32 k) const { return m && EnvInKinds(k) && m->IsPressed(k); }
  bool Released(tl_int32 k) const { return m && EnvInKinds(k) && m->IsReleased(k); }
  tl_int32 Window(const ActionFlags::Window& w, tl_int32 k) const { return EnvInKinds(k) && w[k] ? 1 : 0; }
  // A play counts as gone when its handle is invalid or inactive, and also when there is no
  // control or mediator to ask.
  bool PlayGone(const MediatorHandle& h) const {
    return !ctrl || !ctrl->animMediator || !ctrl->animMediator->IsHandleValid(h) ||
           !ctrl->animMediator->IsHandleActive(h);
  }
};

// Rows are guard levels 0 to 4 and columns are damage levels 0 to 11. GuardReactionClass checks
// both ranges before reading.
const tl_int32 kEnvGuardTable[5][12] = {
    {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0},
    {0, 1, 3, 3, 4, 1, 3, 3, 1, 3, 4, 3},
    {0, 1, 1, 3, 3, 1, 3, 3, 1, 3, 4, 3},
    {0, 1, 1, 3, 3, 1, 3, 3, 1, 3, 4, 3},
    {0, 1, 1, 1, 3, 1, 3, 3, 1, 3, 4, 3},
};

using Handler = VaRerezValue (*)(const QueryContext& q);

// One row of kQueries. The answer is a plain function pointer, so a handler written in the table
// cannot capture and takes all it needs from the QueryContext.
struct QueryEntry {
  tl_int32 id;
  tl_int32 exactCount;  // the argument count the query needs (id included); 0 any
  Handler answer;
};

VaRerezValue EnvQ102(const QueryContext& q) {
  const tl_int32 k = q.Arg(1);
  // CancelFree comes first because it checks the range of k before the arrays are indexed.
  // AnimCancel is asked as well, since CancelFree alone also passes when no event animation plays.
  if (!q.CancelFree(k) || !q.AnimCancel(k) || !q.ac.isPushCombo[k] || !q.m || !q.m->requests[k]) return EnvInt(0);
  // The held request is answered once it is latched or its hold time has run down to 0.
  return EnvFlag(q.f.isLatched[k] || q.f.holdTime[k] <= 0.0f);
}

VaRerezValue EnvQ108(const QueryContext& q) {
  const tl_int32 k = q.Arg(1);
  // Only these kinds can answer 1. The open cancel and the combo push are needed on top of that.
  const bool listed = (k >= 9 && k <= 12) || (k >= 15 && k <= 18) || k == 42;
  return EnvFlag(listed && q.CancelFree(k) && q.AnimCancel(k) && q.ac.isPushCombo[k]);
}

// Queries 107, 118 and 120 share this and differ only in the flags they test; -1 tells the script
// that the condition is off.
VaRerezValue EnvActionTypeIf(const QueryContext& q, bool on) { return EnvInt(on ? q.ac.actionType : -1); }

VaRerezValue EnvQ1003(const QueryContext& q) {
  GameMan* gm = GameMan::GetInstance();
  // One number is drawn from the generator even when the override will replace it. Without a game
  // manager the draw is 0, which gives the low end.
  const tl_uint32 draw = gm ? gm->simpleRandom.Next() : 0u;
  return EnvInt(VaRerezActionEnv::RandomInRange(q.Arg(1), q.Arg(2), draw, VaRerezActionEnv::s_randomOverride));
}

VaRerezValue EnvQ1004(const QueryContext& q) {
  const tl_float32 lo = static_cast<tl_float32>(q.Arg(1)), hi = static_cast<tl_float32>(q.Arg(2));
  GameMan* gm = GameMan::GetInstance();
  const tl_float32 r = gm ? RandomUnitFloat(gm->simpleRandom) : 0.0f;
  // With bounds 2 and 6 and a draw of 0.25 this gives 3. Without a game manager the draw is 0 and
  // the result is the low bound.
  tl_float32 v = lo + r * (hi - lo);
  if (v < lo) v = lo;
  // When the bounds come reversed this last clamp decides: 6 and 2 give 2, whereas query 1003
  // returns its first bound.
  if (v > hi) v = hi;
  return VaRerezValue(v);
}

// A special-stay id; `none` without a record.
VaRerezValue SpStayId(const QueryContext& q, tl_int32 SpStayRecord::*id, tl_int32 none) {
  // The member pointer lets one function serve all the ids. The caller picks the fallback, 0 for
  // the stay and return ids and 255 for the damage, cancel and death ids.
  const SpStayRecord* r = q.ctrl ? q.ctrl->spStayCtrl.record : nullptr;
  return EnvInt(r ? r->*id : none);
}

// Sorted by nothing: looked up by a linear search over a short table.
const QueryEntry kQueries[] = {
    // Input requests.
    {0, 2, [](const QueryContext& q) { return EnvFlag(q.PlayGone(q.ac.lowerPlay) || (q.ctrl && q.ctrl->HasMoveInput())); }},
    {1, 2, [](const QueryContext& q) { return EnvFlag(q.PlayGone(q.ac.upperPlay)); }},
    {100, 2, [](const QueryContext& q) { return EnvFlag(q.CancelFree(q.Arg(1)) && q.Pressed(q.Arg(1))); }},
    {101, 2, [](const QueryContext& q) { return EnvFlag(q.CancelFree(q.Arg(1)) && q.Released(q.Arg(1))); }},
    {102, 2, EnvQ102},
    {103, 2,
     [](const QueryContext& q) {
       const tl_int32 k = q.Arg(1);
       // This answer is a float, 1.0 or 0.0, unlike the integer flags around it. It reads the
       // manipulator's hold time, not the one in the flags.
       return VaRerezValue(q.CancelFree(k) && q.m && q.m->holdTime[k] != 0.0f ? 1.0f : 0.0f);
     }},
    {108, 2, EnvQ108},
    {111, 0,
     [](const QueryContext& q) { return EnvFlag(q.Alive() && (q.ac.anyAnimCancel || !q.EventAnim()) && q.m && q.m->hasRequest); }},
    {112, 0, [](const QueryContext& q) { return EnvFlag(q.ac.anyCancelInput); }},
    {212, 0, [](const QueryContext& q) { return EnvFlag(q.m && q.m->flickDir.y > 0.0f); }},
    {238, 0, [](const QueryContext& q) { return EnvFlag(q.CancelFree(19) && q.Pressed(19)); }},
    {239, 0, [](const QueryContext& q) { return EnvFlag(q.CancelFree(20) && q.Pressed(20)); }},
    {240, 0, [](const QueryContext& q) { return EnvFlag(q.CancelFree(21) && q.Pressed(21)); }},
    {241, 0, [](const QueryContext& q) { return EnvFlag(q.Alive() && q.f.isAnimCancel[19] && q.ac.isPushCombo[19]); }},
    {242, 0, [](const QueryContext& q) { return EnvFlag(q.Alive() && q.f.isAnimCancel[20] && q.ac.isPushCombo[20]); }},
    {243, 0, [](const QueryContext& q) { return EnvFlag(q.CancelFree(21) && q.f.windowF[21]); }},
    {297, 0,
     [](const QueryContext& q) {
       const tl_int32 side = q.Arg(1);
       if (!q.m) return EnvInt(0);
       // The limits are exclusive, so a stick at exactly 0.5 answers 0, as does any side other
       // than 1 or 2.
       return EnvFlag((side == 1 && q.m->localStick.x < -0.5f) || (side == 2 && q.m->localStick.x > 0.5f));
     }},
    // Action script state.
    {105, 2, [](const QueryContext& q) { const tl_int32 i = q.Arg(1); return EnvInt(i >= 0 && i < 4 ? q.f.commandIds[i] : -1); }},
    {106, 0, [](const QueryContext& q) { return EnvInt(q.ac.actionType); }},
    {107, 0, [](const QueryContext& q) { return EnvActionTypeIf(q, (q.f.cancelFlags & EnvBit(0)) && (q.f.miscBits & EnvBit(5))); }},
    {118, 0, [](const QueryContext& q) { return EnvActionTypeIf(q, (q.f.cancelFlags & EnvBit(1)) != 0); }},
    {120, 0, [](const QueryContext& q) { return EnvActionTypeIf(q, (q.f.cancelFlags & EnvBit(4)) != 0); }},
    {1100, 0, [](const QueryContext&) { return EnvInt(-1); }},
    {203, 0, [](const QueryContext& q) { return EnvFlag(q.ac.machines[1].isEnabled); }},
    {204, 0, [](const QueryContext& q) { return EnvInt(q.f.actionEventNo); }},
    {209, 0, [](const QueryContext& q) { return EnvInt(q.f.scriptByteA); }},
    {210, 2, [](const QueryContext& q) { return EnvInt(q.Window(q.f.windowA, q.Arg(1))); }},
    {211, 0, [](const QueryContext& q) { return EnvFlag(q.f.controlFlags & EnvBit(0)); }},
    {253, 0, [](const QueryContext& q) { return EnvFlag(q.f.controlFlags & EnvBit(1)); }},
    {214, 0, [](const QueryContext& q) { return EnvFlag((q.f.cancelFlags & EnvBit(2)) && !(q.f.actionFlags & EnvBit(6))); }},
    {215, 2, [](const QueryContext& q) { return EnvInt(q.Window(q.f.windowB, q.Arg(1))); }},
    {216, 2, [](const QueryContext& q) { return EnvInt(q.Window(q.f.windowC, q.Arg(1))); }},
    {217, 0, [](const QueryContext& q) { return EnvFlag((q.f.cancelFlags & EnvBit(3)) && !(q.f.actionFlags & EnvBit(7))); }},
    {218, 2, [](const QueryContext& q) { return EnvInt(q.Window(q.f.windowD, q.Arg(1))); }},
    {228, 2, [](const QueryContext& q) { return EnvInt(q.Window(q.f.windowE, q.Arg(1))); }},
    {220, 2, [](const QueryContext& q) { return EnvInt(q.Window(q.f.windowF, q.Arg(1))); }},
    {223, 0, [](const QueryContext& q) { return EnvInt(q.f.mapActionState); }},
    {226, 0, [](const QueryContext& q) { return EnvFlag(q.f.controlFlags & EnvBit(5)); }},
    {249, 0, [](const QueryContext& q) { return EnvFlag(q.f.controlFlags & EnvBit(9)); }},
    {287, 0, [](const QueryContext& q) { return EnvFlag(q.f.controlFlags & EnvBit(15)); }},
    {299, 0, [](const QueryContext& q) { return EnvFlag(q.f.controlFlags & EnvBit(18)); }},
    {229, 0, [](const QueryContext& q) { return EnvFlag(q.f.actionBits & EnvBit(3)); }},
    {230, 0, [](const QueryContext& q) { return EnvFlag(q.f.actionBits & EnvBit(4)); }},
    {246, 0, [](const QueryContext& q) { return EnvFlag(q.f.miscBits & EnvBit(1)); }},
    {254, 0, [](const QueryContext& q) { return EnvFlag(q.f.actionBits & EnvBit(0)); }},
    {259, 0, [](const QueryContext& q) { return EnvFlag(q.f.actionBits & EnvBit(1)); }},
    {256, 0, [](const QueryContext& q) { return EnvFlag(q.f.actionBits & EnvBit(2)); }},
    {265, 0, [](const QueryContext& q) { return EnvFlag(q.f.actionBits & EnvBit(5)); }},
    {267, 0, [](const QueryContext& q) { return EnvInt(q.f.ladderState); }},
    {271, 0, [](const QueryContext& q) { return EnvFlag(q.f.actionFlags2 & EnvBit(10)); }},
    {298, 0, [](const QueryContext& q) { return EnvFlag(q.f.actionFlags2 & EnvBit(11)); }},
    {313, 0, [](const QueryContext& q) { return EnvFlag(q.f.actionFlags2 & EnvBit(29)); }},
    {293, 0, [](const QueryContext& q) { return EnvInt(q.f.scriptByteB); }},
    {295, 0, [](const QueryContext& q) { return EnvFlag(q.f.ladderState == 8); }},
    {296, 0, [](const QueryContext& q) { return EnvFlag(q.f.prevBits & 1u); }},
    {300, 0, [](const QueryContext& q) { return EnvFlag(q.f.actionFlags & EnvBit(20)); }},
    {301, 0,
     [](const QueryContext& q) {
       const tl_int32 n = q.Arg(1);
       // The range test has to precede EnvBit, because n comes from the script and a shift by 32
       // or more is undefined.
       return EnvFlag(n >= 0 && n < 32 && (q.f.eventBits & EnvBit(n)));
     }},
    // Damage.
    {202, 0, [](const QueryContext& q) { return EnvInt(q.f.damageKind); }},
    {222, 0, [](const QueryContext& q) { return EnvInt(q.f.damageDir); }},
    {236, 0, [](const QueryContext& q) { return EnvInt(q.f.damageLevel); }},
    {237, 0, [](const QueryContext& q) { return EnvInt(VaRerezActionEnv::GuardReactionClass(q.f.guardLevel, q.f.damageLevel)); }},
    {284, 0, [](const QueryContext& q) { return EnvInt(q.f.atkAttr); }},
    {285, 0, [](const QueryContext& q) { return EnvInt(q.f.spAttr); }},
    // The special stay.
    {250, 0, [](const QueryContext& q) { return EnvFlag(q.ctrl && q.ctrl->spStayCtrl.IsChangeRequested()); }},
    {251, 0, [](const QueryContext& q) { return SpStayId(q, &SpStayRecord::stayAnimId, 0); }},
    {252, 0, [](const QueryContext& q) { return SpStayId(q, &SpStayRecord::damageAnimId, 255); }},
    {255, 0, [](const QueryContext& q) { return SpStayId(q, &SpStayRecord::cancelAnimId, 255); }},
    {286, 0, [](const QueryContext& q) { return SpStayId(q, &SpStayRecord::deathAnimId, 255); }},
    {119, 0, [](const QueryContext& q) { return SpStayId(q, &SpStayRecord::returnAnimId, 0); }},
    // Movement.
    {110, 2, [](const QueryContext& q) { return EnvInt(q.ctrl ? q.ctrl->GetMoveParamField(q.Arg(1)) : -1); }},
    {117, 2, [](const QueryContext& q) { return EnvInt(q.ctrl ? q.ctrl->GetMoveParamLinkedField(q.Arg(1)) : -1); }},
    // Random draws.
    {1003, 0, EnvQ1003},
    {1004, 0, EnvQ1004},
};

}  // namespace

tl_int32 VaRerezActionEnv::RandomInRange(tl_int32 lo, tl_int32 hi, tl_uint32 draw, tl_int32 override) {
  if (hi < lo) return lo;  // the span would be empty (a modulo by zero at hi = lo - 1)
  // Unsigned arithmetic lets the span wrap without undefined overflow. Bounds 3 and 7 give 5, and
  // the full int32 range gives 0.
  const tl_uint32 span = static_cast<tl_uint32>(hi) - static_cast<tl_uint32>(lo) + 1u;
  // A span of 0 means every int32 is allowed, so the draw is added whole and no modulo by zero
  // happens. Otherwise bounds 3 and 7 with a draw of 13 give 3 + 13 % 5 = 6.
  tl_int32 value = span == 0 ? static_cast<tl_int32>(static_cast<tl_uint32>(lo) + draw)
                             : static_cast<tl_int32>(static_cast<tl_uint32>(lo) + draw % span);
  // The override is a value, not an offset, and the clamp below still applies: 10 with bounds 3
  // and 7 gives 7.
  if (override >= 0) value = override;
  return value < lo ? lo : (value > hi ? hi : value);
}

// Levels outside the table give 0, the same as guard level 0. Damage level 3 gives 3 at guard
// level 3 but 1 at guard level 4.
tl_int32 VaRerezActionEnv::GuardReactionClass(tl_int32 guardLevel, tl_int32 damageLevel) {
  if (guardLevel < 0 || guardLevel > 4 || damageLevel < 0 || damageLevel > 11) return 0;
  return kEnvGuardTable[guardLevel][damageLevel];
}

// A missing action control, an unknown id and a wrong argument count all give a default-made
// VaRerezValue, not the number 0.
VaRerezValue VaRerezActionEnv::Query(const VaRerez::VaRerezEnvironmentQuery& call, VaRerez::VaRerezMachine*) {
  if (!ctrl_) return VaRerezValue();
  // The downcast is unchecked. The call must really be a VaRerezEnvironmentQueryImpl, because the
  // context reads its arguments through that type.
  const auto& record = static_cast<const VaRerez::VaRerezEnvironmentQueryImpl&>(call);
  const tl_int32 id = call.GetFunctionId();
  const tl_int32 argc = call.GetArgumentCount();
  ChrCtrl* ctrl = ctrl_->chrCtrl;
  // The values are matched to the members by position, so this list must follow the order in which
  // QueryContext declares them.
  const QueryContext q{*ctrl_, ctrl_->flags, ctrl, ctrl ? ctrl->chrIns : nullptr,
                       ctrl ? ctrl->GetActiveManipulator() : nullptr, argc, record};
  // The first row with the id wins, so a second row with the same id would not be reached.
  for (const QueryEntry& e : kQueries) {
    if (e.id != id) continue;
    if (e.exactCount != 0 && argc != e.exactCount) return VaRerezValue();
    return e.answer(q);
  }
  return VaRerezValue();
}

void VaRerezActionEvent::OnEvent(const VaRerez::detail::VaRerezExternalEventTemp& event,
                                 VaRerez::VaRerezMachine* sender) {
  if (!ctrl_) return;
  // Comes before the id and the argument count are looked at, so an event that is then ignored is
  // still noted.
  ctrl_->NoteMachineEvent(sender);
  // Each case below compares n with the exact count it needs and drops the event on a mismatch.
  const tl_int32 n = event.GetArgumentCount() - 1;  // arguments after the id
  auto arg = [&event](tl_int32 i) { return EnvArgInt(event.GetArgument(i)); };
  ActionFlags& f = ctrl_->flags;
  auto setControlBit = [&f](tl_int32 bit, bool on) {
    if (on)
      f.controlFlags |= EnvBit(bit);
    else
      f.controlFlags &= ~EnvBit(bit);
  };
  switch (event.GetEventId()) {
    case 0:
      // The script's second argument is passed ahead of its first, so the two must not be put back
      // in reading order. The fourth is narrowed to 8 bits.
      if (n == 4) ctrl_->PlayFull(arg(2), arg(1), -1.0f, static_cast<tl_int8>(arg(4)));
      break;
    case 1:
      if (n == 5) ctrl_->PlayUpper(arg(2), arg(1), -1.0f, static_cast<tl_int8>(arg(4)), arg(5));
      break;
    case 100:
      if (n == 1) ctrl_->SetActiveEnabled(arg(1) != 0);
      break;
    case 102:
      if (n == 1) f.throwAtkState = static_cast<tl_uint8>(arg(1));
      break;
    case 103:
      if (n == 1) f.throwDefState = static_cast<tl_uint8>(arg(1));
      break;
    case 106:
      // Any value but 0 is stored as 1, whereas events 140 and 141 keep the low 8 bits, so 256
      // becomes 0 there.
      if (n == 1) f.scriptByteA = arg(1) != 0;
      break;
    case 108:
      if (n == 1) f.messageId = arg(1);
      break;
    case 110: case 111: case 113: case 116: case 117: case 118: {
      // Maps the event id to its control bit, so event 113 with argument 1 sets bit 5 and with 0
      // clears it. An id added here needs a case label above too.
      static const struct { tl_int32 id, bit; } kBits[] = {{110, 3}, {111, 4}, {113, 5}, {116, 6}, {117, 7}, {118, 8}};
      for (const auto& b : kBits)
        if (b.id == event.GetEventId() && n == 1) setControlBit(b.bit, arg(1) != 0);
      break;
    }
    // Both ids drive the same bit, so the later event wins.
    case 119:
    case 130:
      if (n == 1) setControlBit(10, arg(1) != 0);
      break;
    case 133:
      // Query 267 reads this back, and query 295 tests it for 8.
      if (n == 1) f.ladderState = static_cast<tl_int8>(arg(1));
      break;
    case 134:
      // Negative arguments are stored as 0.
      if (n == 1) f.messageArg = arg(1) < 0 ? 0 : arg(1);
      break;
    case 138:
      if (n == 1) setControlBit(14, arg(1) != 0);
      break;
    case 140:
      if (n == 1) f.scriptByteB = static_cast<tl_uint8>(arg(1));
      break;
    case 141:
      if (n == 1) f.scriptByteC = static_cast<tl_uint8>(arg(1));
      break;
    case 142:
      if (n == 1) ctrl_->SetScriptByteD(arg(1) != 0 ? 1 : 0);
      break;
    case 121:
      // Lowers the request that query 250 reports, so a machine should read the stay ids it wants
      // before it sends this.
      if (n == 0 && ctrl_->chrCtrl) ctrl_->chrCtrl->spStayCtrl.Acknowledge();
      break;
    case 132:
      // Events 132 and 146 take no argument and only set their bits, 13 and 19; no event handled
      // here clears them.
      if (n == 0) setControlBit(13, true);
      break;
    case 146:
      if (n == 0) setControlBit(19, true);
      break;
    default:
      break;
  }
}

}  // namespace NS_ZARN
