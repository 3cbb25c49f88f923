/*
 * Answers the questions an action script asks about its character and carries out the events the
 * script raises. Query gathers the action control, its flags, the character and its manipulator
 * into a QueryContext, finds the id in kQueries and calls that entry's handler. OnEvent goes the
 * other way: it checks the argument count, then starts animations, writes flags or calls the
 * character. The two meet in the shared ActionFlags, so a value written by an event can be read by
 * a later query, as ladderState is by event 133 and query 267.
 */
#include "Source/Chr/VaRerezAction.h"

#include <cmath>

#include "Source/Chr/ActionCtrl.h"
#include "Source/Chr/ActionCtrlLinks.h"
#include "Source/Chr/ChrCtrl.h"
#include "Source/Chr/ChrIns.h"
#include "Source/Chr/ChrManipulator.h"
#include "Source/Chr/ChrCtrlParts.h"
#include "Source/Chr/ChrRules.h"
#include "Source/Chr/ChrWorldLinks.h"
#include "Source/Chr/WorldChrManImp.h"
#include "Source/Sys/GameMan/GameMan.h"

namespace NS_ZARN {

using VaRerez::VaRerezValue;

// A value of 0 or more replaces the result of the integer draw in query 1003, still clamped to the
// range asked for; -1 leaves the draw alone. The float draw of query 1004 does not look at it.
tl_int32 VaRerezActionEnv::s_randomOverride = -1;

namespace {

// The unsigned one keeps bit 31 well defined. The bit number must lie in 0 to 31, so a number that
// comes from a script has to be checked first, as query 301 does.
constexpr tl_uint32 EnvBit(tl_int32 n) { return 1u << n; }

// An int32 as it is, a float truncated toward zero, anything else 0.
tl_int32 EnvArgInt(const VaRerezValue& v) {
  if (v.IsInt()) return v.GetInt();
  if (v.IsFloat()) {
    const tl_float32 f = v.GetFloat();
    // Written as a negated range test so that NaN fails it too. Converting a float outside the
    // int32 range is undefined in C++, so such values answer 0.
    if (!(f > -2147483648.0f && f < 2147483648.0f)) return 0;
    return static_cast<tl_int32>(f);
  }
  return 0;
}

VaRerezValue EnvInt(tl_int32 v) { return VaRerezValue(v); }
// Scripts get truth values as the integers 1 and 0.
VaRerezValue EnvFlag(bool v) { return VaRerezValue(v ? 1 : 0); }
// The request kind comes from the script and indexes the per-kind arrays, so every index into them
// must pass this test first.
bool EnvInKinds(tl_int32 k) { return k >= 0 && k < kActionRequestKinds; }

// What one query sees.
struct QueryContext {
  // The action control and its flags are references because Query returns early without them;
  // ctrl, chr and m may each be null and are tested where they are used.
  ActionCtrl& ac;
  ActionFlags& f;
  ChrCtrl* ctrl;
  ChrIns* chr;
  ChrManipulator* m;
  tl_int32 argc;
  // Kept for handlers that need an argument as it was passed, since Arg turns floats into
  // integers.
  const VaRerez::VaRerezEnvironmentQueryImpl& call;

  tl_int32 Arg(tl_int32 i) const { return EnvArgInt(call.GetArgument(i)); }
  // Without a character the answer is true, so a missing character does not by itself block the
  // input queries.
  bool Alive() const { return !chr || chr->hp > 0; }
  bool EventAnim() const { return chr && GetActionCtrlLinks().IsPlayingEventAnimation(*chr); }
  // In dual hand mode kinds 2, 3 and 14 count as not cancellable, whatever isAnimCancel says.
  bool DualExcluded(tl_int32 k) const { return f.isDualHandMode && (k == 2 || k == 3 || k == 14); }
  // The range test stands first because the next term indexes the array with k.
  bool AnimCancel(tl_int32 k) const { return EnvInKinds(k) && f.isAnimCancel[k] && !DualExcluded(k); }
  // The gate in front of most input queries: an input counts for a living character when either
  // the animation allows a cancel for that kind or no event animation plays. Kind 2 in dual hand
  // mode, for example, passes only while no event animation is playing.
  bool CancelFree(tl_int32 k) const { return EnvInKinds(k) && Alive() && (AnimCancel(k) || !EventAnim()); }
  bool Pressed(tl_int32 k) const { return m && EnvInKinds(k) && m->IsPressed(k); }
  bool Released(tl_int32 k) const { return m && EnvInKinds(k) && m->IsReleased(k); }
  // Out of range kinds read as a closed window rather than as an error.
  tl_int32 Window(const ActionFlags::Window& w, tl_int32 k) const { return EnvInKinds(k) && w[k] ? 1 : 0; }
  ActionCtrlLinks& L() const { return GetActionCtrlLinks(); }
  // A fact of the character; `none` without one.
  tl_int32 Fact(ActionChrFact fact, tl_int32 arg, tl_int32 none) const { return chr ? L().AskChr(*chr, fact, arg) : none; }
  bool Player() const { return chr && L().IsPlayer(*chr); }
  bool Effect(tl_int32 kind) const { return chr && L().HasEffectState(*chr, kind); }
  // The throw partner's action control; null without a node or partner.
  const ActionCtrl* Partner() const {
    // A handle of -1 means there is no partner. Every further step may also fail, with no world,
    // an unknown handle or a character without a ChrCtrl, and each one ends in null.
    const tl_int32 handle = Fact(ActionChrFact::ThrowPartnerHandle, 0, -1);
    WorldChrManImp* world = WorldChrManImp::GetInstance();
    ChrIns* partner = handle != -1 && world ? world->GetChrInsByHandle(handle) : nullptr;
    ChrCtrl* pc = partner ? partner->GetCtrl() : nullptr;
    return pc ? pc->actionCtrl : nullptr;
  }
  // Answers -1 without a character, so tests such as > 0, >= 0 or == 5 fail by themselves and need
  // no separate null check.
  tl_int32 NodeState() const { return Fact(ActionChrFact::ThrowNodeState, 0, -1); }
  bool PlayGone(const MediatorHandle& h) const {
    // A missing controller or mediator counts as a finished play, so queries 0 and 1 let the
    // script go on instead of waiting forever.
    return !ctrl || !ctrl->animMediator || !ctrl->animMediator->IsHandleValid(h) ||
           !ctrl->animMediator->IsHandleActive(h);
  }
};

// Rows are guard levels 0 to 4, columns damage levels 0 to 11. Damage level 2 answers 3 at guard
// level 1 but 1 at guard level 2; row 0 and column 0 are all 0. GuardReactionClass checks both
// indices before reading.
const tl_int32 kEnvGuardTable[5][12] = {
    {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0},
    {0, 1, 3, 3, 4, 1, 3, 3, 1, 3, 4, 3},
    {0, 1, 1, 3, 3, 1, 3, 3, 1, 3, 4, 3},
    {0, 1, 1, 3, 3, 1, 3, 3, 1, 3, 4, 3},
    {0, 1, 1, 1, 3, 1, 3, 3, 1, 3, 4, 3},
};

using Handler = VaRerezValue (*)(const QueryContext& q);

struct QueryEntry {
  tl_int32 id;
  tl_int32 exactCount;  // the argument count the query needs (id included); 0 any
  Handler answer;
};

// Stricter than query 100: the cancel must be open for this kind, and the absence of an event
// animation is not enough. A pending request then counts once it is latched or its holdTime in the
// flags has run down to 0.
VaRerezValue EnvQ102(const QueryContext& q) {
  const tl_int32 k = q.Arg(1);
  // CancelFree must come first, since it proves k is in range before the arrays are indexed; the
  // test of m likewise guards the requests.
  if (!q.CancelFree(k) || !q.AnimCancel(k) || !q.ac.isPushCombo[k] || !q.m || !q.m->requests[k]) return EnvInt(0);
  return EnvFlag(q.f.isLatched[k] || q.f.holdTime[k] <= 0.0f);
}

VaRerezValue EnvQ108(const QueryContext& q) {
  const tl_int32 k = q.Arg(1);
  // Just these kinds can answer 1. The list does not replace the range test, which CancelFree
  // makes before isPushCombo is read.
  const bool listed = (k >= 9 && k <= 12) || (k >= 15 && k <= 18) || k == 42;
  return EnvFlag(listed && q.CancelFree(k) && q.AnimCancel(k) && q.ac.isPushCombo[k]);
}

// For the queries that report the action type while some flag is set; -1 stands for "not now".
VaRerezValue EnvActionTypeIf(const QueryContext& q, bool on) { return EnvInt(on ? q.ac.actionType : -1); }

VaRerezValue EnvQ1003(const QueryContext& q) {
  GameMan* gm = GameMan::GetInstance();
  // The number is drawn even when the override is set, so the generator advances by the same
  // amount either way. Without a GameMan the draw is 0 and, with no override, the result is the
  // lower bound.
  const tl_uint32 draw = gm ? gm->simpleRandom.Next() : 0u;
  return EnvInt(VaRerezActionEnv::RandomInRange(q.Arg(1), q.Arg(2), draw, VaRerezActionEnv::s_randomOverride));
}

VaRerezValue EnvQ1004(const QueryContext& q) {
  // The bounds pass through Arg and lose their fractions, so 0.5 counts as 0; the answer itself is
  // a float.
  const tl_float32 lo = static_cast<tl_float32>(q.Arg(1)), hi = static_cast<tl_float32>(q.Arg(2));
  GameMan* gm = GameMan::GetInstance();
  const tl_float32 r = gm ? RandomUnitFloat(gm->simpleRandom) : 0.0f;
  tl_float32 v = lo + r * (hi - lo);
  // The clamps catch rounding at the ends. They also settle reversed bounds: with lo 5 and hi 2
  // the answer is 2, whereas the integer draw of query 1003 answers lo there.
  if (v < lo) v = lo;
  if (v > hi) v = hi;
  return VaRerezValue(v);
}

// A special-stay id; `none` without a record.
VaRerezValue SpStayId(const QueryContext& q, tl_int32 SpStayRecord::*id, tl_int32 none) {
  const SpStayRecord* r = q.ctrl ? q.ctrl->spStayCtrl.record : nullptr;
  // The member pointer picks which id of the record is read, so one helper serves all the stay
  // queries; each of them chooses its own value for "no record", 0 or 255.
  return EnvInt(r ? r->*id : none);
}

// 248: the ground probe without the second landed byte.
bool EnvQ248(const QueryContext& q) {
  // Without a physics body there is no ground to report, and the answer is false before any fact
  // is asked.
  if (!q.ctrl || !q.ctrl->havokChara) return false;
  return q.Fact(ActionChrFact::GroundProbe, 0, 0) && !q.Fact(ActionChrFact::SecondLanded, 0, 0);
}

// 219: the speed class of the walk animator.
VaRerezValue EnvQ219(const QueryContext& q) {
  if (!q.ctrl || !q.ctrl->walkAnim) return EnvInt(0);
  const tl_int32 gait = q.ctrl->GetWalkGait();
  // A super dash counts as class 3 only after more than 0.3 of dash time. A shorter one falls
  // through to the tests below, so it can still answer 2 or 1.
  if (q.ctrl->IsSuperDashing() && q.L().GetDashTime(*q.ctrl, true) > 0.3f) return EnvInt(3);
  // Gaits 1 and 3 rise to class 2 after more than 0.3 on the other dash timer. Otherwise any gait
  // from 0 to 3 is class 1, and a standing gait of -1 is class 0.
  if ((gait == 1 || gait == 3) && q.L().GetDashTime(*q.ctrl, false) > 0.3f) return EnvInt(2);
  return EnvInt(gait >= 0 && gait <= 3 ? 1 : 0);
}

// 247, 264: bit 10 of the control word for a data record of the type, else 255.
VaRerezValue EnvQDataType(const QueryContext& q, tl_int32 type) {
  // 255 tells the script that the question does not apply, apart from the 0 and 1 of the bit
  // itself. Events 119 and 130 write that bit.
  if (q.Fact(ActionChrFact::DataType, 0, 0) != type) return EnvInt(255);
  return EnvFlag(q.f.controlFlags & EnvBit(10));
}

// 311, 312: one argument, a hand of -1, 0 or 1, players only.
VaRerezValue EnvQHand(const QueryContext& q, ActionChrFact fact) {
  const tl_int32 h = q.Arg(1);
  // argc counts the query id, so 2 means one argument. These entries are listed with a count of 0,
  // so a wrong count reaches this line and answers 0 instead of the empty value that Query gives.
  if (q.argc != 2 || h < -1 || h > 1 || !q.Player()) return EnvInt(0);
  return EnvInt(q.Fact(fact, h, 0));
}

// Sorted by nothing: looked up by a linear search over a short table.
// A ladder query of the character with its arguments as floats; 0 without a character.
VaRerezValue LadderQuery(const QueryContext& q, tl_int32 id) {
  if (!q.chr) return EnvInt(0);
  tl_float32 args[4] = {};
  // The array holds four values, so the copy stops at four; a call with nothing after the id
  // copies none and leaves zeros.
  const tl_int32 count = q.argc - 1 < 0 ? 0 : (q.argc - 1 > 4 ? 4 : q.argc - 1);
  for (tl_int32 i = 0; i < count; ++i) {
    const VaRerezValue v = q.call.GetArgument(i + 1);
    // Floats are passed whole here. Going through Arg would cut off their fractions.
    args[i] = v.IsFloat() ? v.GetFloat() : static_cast<tl_float32>(EnvArgInt(v));
  }
  return EnvFlag(AnswerLadderQuery(*q.chr, id, args, q.argc - 1 > 4 ? q.argc - 1 : count) != 0);
}

// Query scans this from the top and stops at the first matching id, so a second entry with the
// same id would never be reached. The lambdas capture nothing, which lets them convert to the
// plain Handler pointer; what they need comes in through the context. A count of 2 means the id
// and one argument, and with a count of 0 the handler has to cope with whatever number it gets.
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
       // A yes or no given as the floats 1.0 and 0.0: any nonzero hold time counts, and its length
       // is not passed on.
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
       // Side 1 asks for a stick x below -0.5, side 2 for one above 0.5. The bounds are strict, so
       // exactly 0.5 is neither, and any other side answers 0.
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
    {295, 0, [](const QueryContext& q) { return LadderQuery(q, 295); }},
    {296, 0, [](const QueryContext& q) { return EnvFlag(q.f.prevBits & 1u); }},
    {300, 0, [](const QueryContext& q) { return EnvFlag(q.f.actionFlags & EnvBit(20)); }},
    {301, 0,
     [](const QueryContext& q) {
       const tl_int32 n = q.Arg(1);
       // The range test has to come before the shift, because shifting a 32-bit value by 32 or
       // more is undefined.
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
    // Movement, body and ladder.
    {257, 0, [](const QueryContext& q) { return EnvInt(q.ctrl ? q.ctrl->GetMoveParamId() : 0); }},
    {200, 0, [](const QueryContext& q) { return EnvFlag(q.ac.IsFalling()); }},
    {201,
     0,
     [](const QueryContext& q) {
       // The landed fact counts only for a character with a physics body; without one the answer
       // is 0.
       return EnvInt(q.ctrl && q.ctrl->havokChara ? q.Fact(ActionChrFact::Landed, 0, 0) : 0);
     }},
    {248, 0, [](const QueryContext& q) { return EnvFlag(EnvQ248(q)); }},
    {261,
     0,
     [](const QueryContext& q) {
       // EnvQ248 is false without a physics body, so its negation alone would be true there. The
       // separate havokChara test keeps a character without a body from answering 1.
       return EnvFlag(q.Fact(ActionChrFact::StatusBit5, 0, 0) && q.ctrl && q.ctrl->havokChara && !EnvQ248(q));
     }},
    {219, 0, EnvQ219},
    {224,
     0,
     [](const QueryContext& q) {
       // While carry bit 1 is set, the script sees a fixed height of 10000 whatever the controller
       // measures, and the controller is not asked.
       if (q.f.carryFlags & EnvBit(1)) return VaRerezValue(10000.0f);
       return VaRerezValue(q.ctrl ? q.ctrl->GetFallHeight() : 0.0f);
     }},
    {260, 0, [](const QueryContext& q) { return EnvFlag(q.ctrl && q.ctrl->IsTurnAnimActive()); }},
    {266, 0, [](const QueryContext& q) { return VaRerezValue(q.ctrl && q.ctrl->walkAnim ? q.ctrl->GetWalkBlendRate() : 0.0f); }},
    {290,
     0,
     [](const QueryContext& q) {
       // All of these must hold for the character to be at rest: no event animation, a walk
       // animator with the standing gait of -1, and an idle action control.
       return EnvFlag(!q.EventAnim() && q.ctrl && q.ctrl->walkAnim && q.ctrl->GetWalkGait() == -1 && q.ac.IsIdle());
     }},
    // The ladder queries are the character's ladder's (ChrLadder.h).
    {291, 0, [](const QueryContext& q) { return LadderQuery(q, 291); }},
    {292, 0, [](const QueryContext& q) { return LadderQuery(q, 292); }},
    {294, 0, [](const QueryContext& q) { return LadderQuery(q, 294); }},
    {302, 0, [](const QueryContext& q) { return LadderQuery(q, 302); }},
    {303, 0, [](const QueryContext& q) { return LadderQuery(q, 303); }},
    {304, 0, [](const QueryContext& q) { return LadderQuery(q, 304); }},
    {306, 0, [](const QueryContext& q) { return LadderQuery(q, 306); }},
    {283, 0, [](const QueryContext& q) { return LadderQuery(q, 283); }},
    // Character state.
    {1000, 0, [](const QueryContext& q) { return EnvInt(q.chr ? q.chr->stamina : 0); }},
    {1001, 0, [](const QueryContext& q) { return EnvInt(q.chr ? q.chr->hp : 0); }},
    {1002, 0, [](const QueryContext& q) { return EnvInt(q.Fact(ActionChrFact::ChrTypeByte, 0, 0)); }},
    {1007, 0, [](const QueryContext& q) { return EnvFlag(q.m && q.m->GetKind() == ChrManipulator::kKindCom); }},
    {1101,
     0,
     [](const QueryContext& q) {
       // Any one of the three sources is enough. The debug switch and the flag also work without a
       // character, for which the fact answers 0.
       return EnvFlag(q.L().DebugSwitch(1101) || (q.f.actionFlags3 & EnvBit(2)) ||
                      q.Fact(ActionChrFact::DeathTest, 0, 0));
     }},
    {207, 0, [](const QueryContext& q) { return EnvInt(q.Fact(ActionChrFact::ArmStyle, 0, 0)); }},
    {213, 0, [](const QueryContext& q) { return EnvInt(q.Fact(ActionChrFact::CounterA, 0, 0)); }},
    {282, 0, [](const QueryContext& q) { return EnvInt(q.Fact(ActionChrFact::CounterB, 0, 0)); }},
    {225, 2,
     [](const QueryContext& q) {
       // Slots 0..3 read entries 1..4; -1 the entry of the held style (2 for style 3,
       // 1 for style 2, else 0).
       const tl_int32 s = q.Arg(1);
       // Slots outside -1 to 3 are turned away with -1 before any entry is computed. Slot 2, for
       // example, reads entry 3.
       if (s > 3 || s < -1) return EnvInt(-1);
       tl_int32 entry = s + 1;
       if (s == -1) {
         const tl_int32 style = q.Fact(ActionChrFact::ArmStyle, 0, 0);
         entry = style == 3 ? 2 : (style == 2 ? 1 : 0);
       }
       return EnvInt(q.Fact(ActionChrFact::ArmStyleWeapon, entry, 0));
     }},
    {234, 0, [](const QueryContext& q) { return EnvFlag(q.chr && q.L().IsAiming(*q.chr)); }},
    {244, 0, [](const QueryContext& q) { return EnvFlag(q.Effect(32)); }},
    {268, 0, [](const QueryContext& q) { return EnvFlag(q.Effect(96)); }},
    {269, 0, [](const QueryContext& q) { return EnvFlag(q.Effect(99)); }},
    {270, 0, [](const QueryContext& q) { return EnvFlag(q.Effect(100)); }},
    {305, 0, [](const QueryContext& q) { return EnvFlag(q.argc == 2 && q.Effect(q.Arg(1))); }},
    {288, 0, [](const QueryContext& q) { return EnvInt(q.Fact(ActionChrFact::EffectKind112, 0, 0)); }},
    {289, 0, [](const QueryContext& q) { return EnvInt(q.Fact(ActionChrFact::EffectKind113, 0, 0)); }},
    {245, 2,
     [](const QueryContext& q) {
       // A character that is no player answers 0, and the weapon fact is not asked at all.
       return EnvFlag(q.Player() && q.Fact(ActionChrFact::WeaponSwitchFails, q.Arg(1), 0));
     }},
    {247, 0, [](const QueryContext& q) { return EnvQDataType(q, 7); }},
    {264, 0, [](const QueryContext& q) { return EnvQDataType(q, 8); }},
    {262,
     0,
     [](const QueryContext& q) {
       // The debug switch stands outside the player test, so it can turn the answer on for any
       // character.
       return EnvFlag((q.Player() && q.Fact(ActionChrFact::EquipmentTest, 0, 0)) || q.L().DebugSwitch(262));
     }},
    {263, 0, [](const QueryContext& q) { return EnvInt(q.Player() ? q.Fact(ActionChrFact::EquipLoad, 0, 0) : 0); }},
    {272,
     0,
     [](const QueryContext& q) {
       // The player test also proves that chr is not null, which the dereference below relies on.
       if (!q.Player()) return VaRerezValue(0.0f);
       const tl_float32 r = q.L().GetStaminaRatio(*q.chr);
       // Clamped to 0 to 1. NaN fails both comparisons and then r == r, so it ends up as 0 instead
       // of reaching the script.
       return VaRerezValue(r < 0.0f ? 0.0f : (r > 1.0f ? 1.0f : (r == r ? r : 0.0f)));
     }},
    {109, 0, [](const QueryContext& q) { return EnvInt(q.Player() ? q.Fact(ActionChrFact::WeaponChangeCode, 0, 0) : 0); }},
    {113, 0, [](const QueryContext& q) { return EnvInt(q.Player() ? q.Fact(ActionChrFact::GoodsTest, 0, 0) : 0); }},
    {114, 0, [](const QueryContext& q) { return EnvInt(q.Player() ? q.Fact(ActionChrFact::SpellTest, 0, 0) : 0); }},
    {115, 0, [](const QueryContext& q) { return EnvFlag(q.Player() && q.Fact(ActionChrFact::PhantomWord, 0, 0) == 1); }},
    {116, 0, [](const QueryContext& q) { return EnvFlag(q.Player() && q.Fact(ActionChrFact::PhantomWord, 0, 0) == 2); }},
    {227, 0, [](const QueryContext& q) { return EnvInt(q.Fact(ActionChrFact::SpellClass, 0, -1)); }},
    {231, 0, [](const QueryContext& q) { return EnvInt(q.Fact(ActionChrFact::GoodsClass, 0, 0)); }},
    {232, 0, [](const QueryContext& q) { return EnvInt(q.Fact(ActionChrFact::SpellCastTest, 0, 0)); }},
    {233, 0, [](const QueryContext& q) { return EnvInt(q.Fact(ActionChrFact::GoodsUseTest, 0, 0)); }},
    {278, 0,
     [](const QueryContext& q) {
       const tl_int32 h = q.Arg(1);
       // Takes the same hands of -1, 0 and 1 as queries 311 and 312 but does not ask for a player,
       // so other characters can answer too.
       return EnvInt(h >= -1 && h <= 1 ? q.Fact(ActionChrFact::MotionCategory, h, 0) : 0);
     }},
    {311, 0, [](const QueryContext& q) { return EnvQHand(q, ActionChrFact::HandValue); }},
    {312, 0, [](const QueryContext& q) { return EnvQHand(q, ActionChrFact::HandUsage); }},
    {314, 0, [](const QueryContext& q) { return EnvInt(q.Player() ? q.Fact(ActionChrFact::SpEffect114Test, 0, 0) : 0); }},
    {315, 0,
     [](const QueryContext& q) {
       // The count is checked here because the table entry accepts any; without exactly one
       // argument the answer is 0.
       return EnvFlag(q.argc == 2 && q.Fact(ActionChrFact::ModelHeightAbove, q.Arg(1), 0));
     }},
    {316, 0, [](const QueryContext&) { return EnvFlag(GetChrWorldLinks().IsMultiplayClient()); }},
    {317,
     0,
     [](const QueryContext& q) { return EnvFlag(q.ctrl && q.ctrl->havokChara && !q.ctrl->havokChara->IsFallDisplacementZero()); }},
    // Throws.
    {205, 0, [](const QueryContext& q) { return EnvFlag(q.NodeState() > 0 && (q.f.actionFlags2 & EnvBit(15))); }},
    {206, 0, [](const QueryContext& q) { return EnvFlag(q.NodeState() > 0); }},
    {273, 0, [](const QueryContext& q) { return EnvInt(q.NodeState() >= 0 ? q.Fact(ActionChrFact::ThrowRoleAnim, 0, -1) : -1); }},
    {274,
     0,
     [](const QueryContext& q) {
       const ActionCtrl* partner = q.Partner();
       // Needs both sides of the throw: the partner's flags must have bit 12 set while this
       // character's own node is in state 5. No partner means 0.
       return EnvFlag(q.Fact(ActionChrFact::KnowsThrowRole5Anim, 0, 0) && partner &&
                      (partner->flags.actionFlags2 & EnvBit(12)) && q.NodeState() == 5);
     }},
    {275,
     0,
     [](const QueryContext& q) {
       // Reads this character's own bit 13, valid in node states 3 and 4. Query 277 reads the same
       // bit on the partner.
       return EnvFlag((q.f.actionFlags2 & EnvBit(13)) && (q.NodeState() == 3 || q.NodeState() == 4));
     }},
    {276, 0, [](const QueryContext& q) { return EnvFlag((q.f.actionFlags2 & EnvBit(12)) && q.NodeState() == 6); }},
    {277,
     0,
     [](const QueryContext& q) {
       // The partner is looked up anew on every query, so a character that has gone since the last
       // one simply gives null.
       const ActionCtrl* partner = q.Partner();
       return EnvFlag(partner && (partner->flags.actionFlags2 & EnvBit(13)) && q.Fact(ActionChrFact::ThrowNodeTest, 0, 0));
     }},
    {279, 0, [](const QueryContext& q) { return EnvInt(q.NodeState() >= 0 ? q.Fact(ActionChrFact::ThrowStateTestA, 0, 0) : 0); }},
    {280, 0, [](const QueryContext& q) { return EnvInt(q.NodeState() >= 0 ? q.Fact(ActionChrFact::ThrowStateTestB, 0, 0) : 0); }},
    {281, 0, [](const QueryContext& q) { return EnvFlag(q.NodeState() == 6); }},
    // Random draws.
    {1003, 0, EnvQ1003},
    {1004, 0, EnvQ1004},
};

}  // namespace

// Maps a raw draw onto lo to hi, both included. For 10 to 15 and a draw of 20, the span is 6, 20 %
// 6 is 2 and the result is 12. An override of 50 would give 15, because it is clamped like the
// rest.
tl_int32 VaRerezActionEnv::RandomInRange(tl_int32 lo, tl_int32 hi, tl_uint32 draw, tl_int32 override) {
  if (hi < lo) return lo;  // the span would be empty (a modulo by zero at hi = lo - 1)
  // Computed unsigned, so bounds far apart cannot overflow a signed integer. The full int32 range
  // wraps the span to 0, and the next statement then uses the draw directly instead of dividing by
  // zero.
  const tl_uint32 span = static_cast<tl_uint32>(hi) - static_cast<tl_uint32>(lo) + 1u;
  tl_int32 value = span == 0 ? static_cast<tl_int32>(static_cast<tl_uint32>(lo) + draw)
                             : static_cast<tl_int32>(static_cast<tl_uint32>(lo) + draw % span);
  // A negative override means none, so a negative result cannot be forced this way.
  if (override >= 0) value = override;
  return value < lo ? lo : (value > hi ? hi : value);
}

tl_int32 VaRerezActionEnv::GuardReactionClass(tl_int32 guardLevel, tl_int32 damageLevel) {
  // Either level outside the table answers 0, the same as guard level 0 does.
  if (guardLevel < 0 || guardLevel > 4 || damageLevel < 0 || damageLevel > 11) return 0;
  return kEnvGuardTable[guardLevel][damageLevel];
}

// An empty value comes back in three cases: no action control, an unknown id, or an argument count
// other than the one the entry demands. It is a different answer from the integer 0 that handlers
// give for "no".
VaRerezValue VaRerezActionEnv::Query(const VaRerez::VaRerezEnvironmentQuery& call, VaRerez::VaRerezMachine*) {
  if (!ctrl_) return VaRerezValue();
  // An unchecked downcast: the caller must pass a VaRerezEnvironmentQueryImpl, since the handlers
  // read their arguments through that type.
  const auto& record = static_cast<const VaRerez::VaRerezEnvironmentQueryImpl&>(call);
  const tl_int32 id = call.GetFunctionId();
  const tl_int32 argc = call.GetArgumentCount();
  ChrCtrl* ctrl = ctrl_->chrCtrl;
  // Built afresh for each query, so handlers never see a pointer kept from an earlier frame.
  // Without a ChrCtrl, both the character and the manipulator are null.
  const QueryContext q{*ctrl_, ctrl_->flags, ctrl, ctrl ? ctrl->chrIns : nullptr,
                       ctrl ? ctrl->GetActiveManipulator() : nullptr, argc, record};
  for (const QueryEntry& e : kQueries) {
    if (e.id != id) continue;
    if (e.exactCount != 0 && argc != e.exactCount) return VaRerezValue();
    return e.answer(q);
  }
  return VaRerezValue();
}

// Events with the wrong number of arguments are dropped without a message, as are unknown ids.
// Integer arguments count from 1, because argument 0 is the event id.
void VaRerezActionEvent::OnEvent(const VaRerez::detail::VaRerezExternalEventTemp& event,
                                 VaRerez::VaRerezMachine* sender) {
  if (!ctrl_) return;
  // The sender is noted before the id and the arguments are looked at, so it is recorded for
  // ignored events as well.
  ctrl_->NoteMachineEvent(sender);
  const tl_int32 n = event.GetArgumentCount() - 1;  // arguments after the id
  auto arg = [&event](tl_int32 i) { return EnvArgInt(event.GetArgument(i)); };
  ActionFlags& f = ctrl_->flags;
  auto setControlBit = [&f](tl_int32 bit, bool on) {
    if (on)
      f.controlFlags |= EnvBit(bit);
    else
      f.controlFlags &= ~EnvBit(bit);
  };
  ChrIns* chr = ctrl_->chrCtrl ? ctrl_->chrCtrl->chrIns : nullptr;
  ActionCtrlLinks& links = GetActionCtrlLinks();
  // The weapon animation of (hand, base id) for the events that name one.
  auto resolved = [&](tl_int32 hand, tl_int32 baseId) {
    // Without a character there is no weapon to look up, so the base id is played unchanged.
    return chr ? links.ResolveWeaponAnimId(*chr, hand, baseId) : baseId;
  };
  auto argFloat = [&event](tl_int32 i) {
    const VaRerezValue v = event.GetArgument(i);
    // Keeps the fraction of a float argument, which arg would drop; a blend weight of 0.5 would
    // otherwise become 0.
    return v.IsFloat() ? v.GetFloat() : static_cast<tl_float32>(EnvArgInt(v));
  };
  auto setNotifiedBit = [&](tl_int32 bit, bool on) {
    // The old value has to be read before the bit is written. The calls below act on a change
    // alone, so a script that sends the same value each frame does not restart the use.
    const bool was = (f.controlFlags & EnvBit(bit)) != 0;
    // Bits 7 and 8 are the goods and magic use of the action: turning one on or off
    // steps the character's use from the menu (only a player keeps one) before the
    // bit takes its value.
    if (was != on && chr && bit == 7) {
      if (on)
        chr->ActivateItemUse();  // activate the goods use
      else
        chr->ResetItemUse();  // reset the goods use
    } else if (was != on && chr && bit == 8) {
      if (on)
        chr->ActivateMagicUse();  // activate the magic use
      else
        chr->ResetMagicUse();  // reset the magic use
    }
    setControlBit(bit, on);
    // The links are told after the bit has its new value, and just when it changed; the item and
    // magic calls above run while the old value still stands.
    if (was != on && chr) links.OnControlBitChanged(*chr, bit, on);
  };
  switch (event.GetEventId()) {
    case 0:
      // The script gives the animation id before the argument PlayFull takes first, so the two
      // swap places. The third argument must be present for the count but is not read.
      if (n == 4) ctrl_->PlayFull(arg(2), arg(1), -1.0f, static_cast<tl_int8>(arg(4)));
      break;
    case 1:
      if (n == 5) ctrl_->PlayUpper(arg(2), arg(1), -1.0f, static_cast<tl_int8>(arg(4)), arg(5));
      break;
    case 3:
      // Hand and base id together name the animation. The fourth argument is counted but not read.
      if (n == 5) ctrl_->PlayFull(arg(3), resolved(arg(1), arg(2)), -1.0f, static_cast<tl_int8>(arg(5)));
      break;
    case 4:
    case 13:
      // Event 13 takes the same arguments as event 4 and differs in the last flag passed to
      // PlayUpper, which is true for it.
      if (n == 6)
        ctrl_->PlayUpper(arg(3), resolved(arg(1), arg(2)), -1.0f, static_cast<tl_int8>(arg(5)), arg(6),
                         event.GetEventId() == 13);
      break;
    case 5:
      if (n == 4) ctrl_->PlayNoBlendLower(arg(3), resolved(arg(1), arg(2)), static_cast<tl_int8>(arg(4)));
      break;
    case 6:
      if (n == 5) ctrl_->PlayNoBlendUpper(arg(3), resolved(arg(1), arg(2)), static_cast<tl_int8>(arg(4)));
      break;
    case 7:
      // The fifth argument goes first in the call; the held events list their arguments in another
      // order than events 5 and 6, where the third one goes first.
      if (n == 5) ctrl_->PlayHeldLower(arg(5), resolved(arg(1), arg(2)), arg(3), static_cast<tl_int8>(arg(4)));
      break;
    case 8:
      if (n == 6) ctrl_->PlayHeldUpper(arg(6), resolved(arg(1), arg(2)), arg(3), static_cast<tl_int8>(arg(4)), arg(5));
      break;
    case 10:
    case 11:
      // The two events share the code but not the count: event 11 carries one argument more, and
      // event 10 passes 0 in its place.
      if ((event.GetEventId() == 10 && n == 4) || (event.GetEventId() == 11 && n == 5)) {
        // Bit 5 of actionBits, the one query 265 reports, is handed to the weight lookup. Without
        // a character the weight is 0.
        const tl_float32 weight = chr ? links.GetHandWeight(*chr, (ctrl_->flags.actionBits & EnvBit(5)) != 0) : 0.0f;
        ctrl_->PlayWeighted(arg(3), resolved(arg(1), arg(2)), weight, static_cast<tl_int8>(arg(4)),
                            event.GetEventId() == 11 ? arg(5) : 0);
      }
      break;
    case 12:
      // The weight is a fraction: a float argument is taken whole.
      if (n == 7)
        ctrl_->PlayBlended(arg(4), resolved(arg(1), arg(2)), resolved(arg(1), arg(3)), -1.0f,
                           static_cast<tl_int8>(arg(6)), argFloat(7));
      break;
    case 101:
      if (n == 1 && ctrl_->chrCtrl) links.SetCtrlEventByte(*ctrl_->chrCtrl, arg(1) != 0);
      break;
    case 107:
      if (n == 1) {
        // The flag and the physics side carry the same value and are written together. Without a
        // ChrCtrl the flag alone changes.
        setControlBit(2, arg(1) != 0);
        if (ctrl_->chrCtrl) links.SetPhysicsMatchByte(*ctrl_->chrCtrl, arg(1) != 0);
      }
      break;
    case 122:
      // Bit 11 lets the turn animator keep the look angle while movement is not allowed.
      // Characters without a player character id never get it through this event, nor have it
      // cleared.
      if (n == 1 && chr && chr->HasPlayerCharacterId()) setControlBit(11, arg(1) != 0);
      break;
    case 125:
      if (n == 0) ctrl_->FaceDamageDirection();
      break;
    // The use requests read no argument, so they act whatever the script passes.
    case 123:
      if (chr) chr->RequestItemUse();  // request the selected goods item's use
      break;
    case 124:
      if (chr) chr->RequestMagicUse();  // request the selected spell's use
      break;
    case 127:
      if (chr) chr->EndItemUse();  // end the goods use
      break;
    case 128:
      if (chr) chr->EndMagicUse();  // end the magic use
      break;
    case 147:
      // Takes no argument and only sets its bit, like events 132 and 146; nothing in this switch
      // clears bits 13, 19 or 20 again.
      if (n == 0 && chr && links.IsLocalPlayer(*chr)) setControlBit(20, true);
      break;
    case 9000:
      if (ctrl_->vaRerezPrintLog) {
        const VaRerezValue v = event.GetArgument(1);
        // A string argument is printed as text. For any other type the text is null and the number
        // is passed on instead; with no argument at all the log gets null and 0.
        const VaRerez::VaRerezValue::VaRerezSharedString* text = n >= 1 ? v.GetString() : nullptr;
        links.PrintScriptLog(text ? text->GetText() : nullptr, text ? text->GetLength() : 0, n >= 1 ? EnvArgInt(v) : 0);
      }
      break;
    case 100:
      if (n == 1) ctrl_->SetActiveEnabled(arg(1) != 0);
      break;
    case 102:
      // The cast keeps the low eight bits, so 256 would be stored as 0.
      if (n == 1) f.throwAtkState = static_cast<tl_uint8>(arg(1));
      break;
    case 103:
      if (n == 1) f.throwDefState = static_cast<tl_uint8>(arg(1));
      break;
    case 106:
      // Reduced to 0 or 1 here, so query 209 cannot answer anything else. Event 140 in contrast
      // keeps the whole byte for query 293.
      if (n == 1) f.scriptByteA = arg(1) != 0;
      break;
    case 108:
      if (n == 1) f.messageId = arg(1);
      break;
    case 110: case 111: case 113: case 116: case 117: case 118: {
      // The ids have gaps, so the bit cannot be computed from the id and is looked up. Events 117
      // and 118 reach bits 7 and 8, which also start or reset the item and magic use inside
      // setNotifiedBit.
      static const struct { tl_int32 id, bit; } kBits[] = {{110, 3}, {111, 4}, {113, 5}, {116, 6}, {117, 7}, {118, 8}};
      for (const auto& b : kBits)
        if (b.id == event.GetEventId() && n == 1) setNotifiedBit(b.bit, arg(1) != 0);
      break;
    }
    case 119:
    case 130:
      // Both ids write the same bit, so the later event of the two decides what queries 247 and
      // 264 read.
      if (n == 1) setControlBit(10, arg(1) != 0);
      break;
    case 133:
      // Stored as a signed byte, so a negative state survives and query 267 gives it back with its
      // sign.
      if (n == 1) f.ladderState = static_cast<tl_int8>(arg(1));
      break;
    case 134:
      // Negative arguments are raised to 0, so messageArg is never negative when it comes from
      // here.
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
      // Acts on the same spStayCtrl whose change request query 250 reports; without a ChrCtrl the
      // event is ignored.
      if (n == 0 && ctrl_->chrCtrl) ctrl_->chrCtrl->spStayCtrl.Acknowledge();
      break;
    case 132:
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
