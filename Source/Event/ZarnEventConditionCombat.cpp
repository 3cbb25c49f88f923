/*
 * Tests combat and object state once per update and reports a match through the proxy. Reports of
 * damage come from the event manager's list by way of FindEventDamageReport, while characters,
 * objects and attack volumes are reached through EventConditionLinks by entity id or handle. Each
 * condition pairs its Update with a network match that can end it and a ForceSuccess that sends
 * the event message without testing anything. The finished flag marks a condition as done, and the
 * object damage condition also owns an attack handle that it must release.
 */
#include "Source/Event/ZarnEventConditionCombat.h"

#include "ClassLibrary/Core/Text/TLFormat.h"
#include "Source/Event/EventConditionLinks.h"
#include "Source/Event/ZarnEventMan.h"
#include "Source/Event/ZarnEventProxy.h"

namespace NS_ZARN {

namespace {

// The format is not checked against the value, so callers must pair them themselves: integers with
// %d, and floats widened to double for %.3f.
template <class T>
void CombatDebugLine(std::u16string* text, const tl_wchar* format, T value) {
  tl_wchar line[64];
  TLFormatWUnchecked(line, 63, format, value);
  *text = line;
}

// Null when there is no event manager or it has no proxy, so each ForceSuccess tests it before
// sending.
ZarnEventProxy* CombatProxy() {
  ZarnEventMan* man = ZarnEventMan::GetInstance();
  return man ? man->proxy : nullptr;
}

}  // namespace

// Stops at the first match in list order, so several hits on one victim in a frame yield one
// report. out is written only when the answer is true.
bool FindEventDamageReport(tl_int32 victimEntityId, tl_int32 attackerEntityId, EventDamageReportView* out) {
  const ZarnEventMan* man = ZarnEventMan::GetInstance();
  if (!man) return false;
  for (const ZarnEventMan::DamageReport& r : man->damageReports) {
    if (r.victimEntityId != victimEntityId) continue;
    // With -1 asked for, a report from -2 is skipped and one from, say, 20 is taken. Any other
    // value must match exactly.
    if (attackerEntityId == -1 ? r.attackerEntityId == -2 : r.attackerEntityId != attackerEntityId) continue;
    *out = {r.amount, r.extra};
    return true;
  }
  return false;
}

// ---- summed damage

ZarnEventConditionTotalDamage::ZarnEventConditionTotalDamage(ZarnEventObserver* owner, tl_int32 eventId, bool once,
                                                             tl_int32 defenderId, tl_int32 attackerId,
                                                             tl_int32 damageKind, tl_int32 needDamage, tl_float32 rate)
    : ZarnEventCondition(owner, eventId, kMode, once, 0),
      defenderId(defenderId),
      attackerId(attackerId),
      needDamage(needDamage),
      rate(rate),
      damageKind(damageKind) {}

// Adds at most one report per update to a running total and tests the total only when a report
// arrived. Losing the defender clears defenderSeen, so the next finding again only looks, while
// totalDamage is kept.
bool ZarnEventConditionTotalDamage::Update(ZarnEventProxy* proxy, tl_float32) {
  const EventConditionLinks::Chr defender = EventConditionLinks::Get().GetChr(defenderId);
  if (!defender.exists) {
    defenderSeen = 0;
    return false;
  }
  if (!defenderSeen) {
    defenderSeen = 1;  // the update that finds the defender only looks it up
    return false;
  }
  bool fired = false;
  EventDamageReportView report;
  if (FindEventDamageReport(defenderId, attackerId, &report)) {
    if (damageKind == kRate) {
      // The threshold is worked out again at each report, so it follows a changed maximum HP. With
      // maxHp 1000 and rate 0.25 it is 250; a total of 200 plus a hit of 80 is held at 250 and
      // fires.
      needDamage = static_cast<tl_int32>(static_cast<tl_float32>(defender.maxHp) * rate);
      const tl_int64 sum = static_cast<tl_int64>(totalDamage) + report.amount;
      // The sum is taken in 64 bits so it can't wrap before it is clamped to 0..needDamage.
      totalDamage = static_cast<tl_int32>(sum < 0 ? 0 : sum > needDamage ? needDamage : sum);
    } else {
      const tl_int64 sum = static_cast<tl_int64>(totalDamage) + report.amount;
      // An amount has no floor at zero: negative reports lower the total, and only the ends of the
      // 32-bit range limit it.
      totalDamage = static_cast<tl_int32>(sum > 0x7FFFFFFF ? 0x7FFFFFFF : sum < -0x7FFFFFFF ? -0x7FFFFFFF : sum);
    }
    if (totalDamage >= needDamage) fired = Fire(proxy, kMode, defenderId, attackerId);
  }
  // Comes after the damage test so that the killing blow is still counted. A dead defender ends
  // the condition whether or not it fired, and its handlers are removed with it.
  if (defender.hp <= 0) {
    if (proxy) proxy->GetMsgMap().RemoveHandlers(kMode, eventId, defenderId, attackerId);
    finished = 1;
  }
  return fired;
}

// Matches on the event id alone, without comparing defender or attacker. A repeating condition
// ignores the message, so it is not ended from outside.
bool ZarnEventConditionTotalDamage::MatchNetMessage(tl_int32 kind, tl_int32 param1, tl_int32, tl_int32) {
  if (!once || kind != kMode || param1 != eventId) return false;
  finished = 1;
  return true;
}

void ZarnEventConditionTotalDamage::PrintDebug(std::u16string* text, tl_int8 line) {
  if (!text) return;
  text->clear();
  if (line == 0) *text = u"Condition:TotalDamage";
  if (line == 1) CombatDebugLine(text, u"Deffender:<%d>", defenderId);
  if (line == 2) CombatDebugLine(text, u"Attacker:<%d>", attackerId);
  if (line == 3) CombatDebugLine(text, u"NeedDamage:<%d>", needDamage);
  if (line == 4) CombatDebugLine(text, u"TotalDamage:<%d>", totalDamage);
}

// Leaves the running total as it is, and answers true even when there was no proxy to send
// through.
bool ZarnEventConditionTotalDamage::ForceSuccess() {
  if (!ZarnEventMan::GetInstance()) return false;
  if (ZarnEventProxy* proxy = CombatProxy()) proxy->StartEventMessage(kMode, eventId, defenderId, attackerId);
  return true;
}

// ---- HP

ZarnEventConditionHP::ZarnEventConditionHP(ZarnEventObserver* owner, tl_int32 eventId, bool once, tl_int32 hpKind,
                                           tl_int32 targetId, tl_float32 remainPercent, tl_int32 attackerId)
    : ZarnEventCondition(owner, eventId, ModeOfKind(hpKind), once, 0),
      targetId(targetId),
      remainPercent(remainPercent),
      hpKind(hpKind),
      attackerId(attackerId) {}

// maxHp must not be zero; Update turns such characters away before calling.
tl_float32 ZarnEventConditionHP::Ratio(tl_int32 hp, tl_int32 maxHp) {
  return static_cast<tl_float32>(static_cast<double>(static_cast<tl_float32>(hp)) /
                                 static_cast<double>(static_cast<tl_float32>(maxHp)));
}

// Polls one character and branches on hpKind; the numbers 13, 14 and 45 passed to Fire are the
// same that ModeOfKind gives. remainPercent is a fraction, not a number out of a hundred.
bool ZarnEventConditionHP::Update(ZarnEventProxy* proxy, tl_float32) {
  EventConditionLinks& world = EventConditionLinks::Get();
  const EventConditionLinks::Chr target = world.GetChr(targetId);
  // A character without a maximum has no ratio: the test waits.
  if (!target.exists || target.maxHp <= 0) return false;
  const tl_float32 ratio = Ratio(target.hp, target.maxHp);
  switch (hpKind) {
    case kNormal:
      // The limit itself counts: 0.5 is met at 500 of 1000 HP. Written as a negated >=, the test
      // also fails for a NaN.
      if (!(remainPercent >= ratio)) return false;
      // The attacker matters only for a limit of zero or less, where the question is who killed
      // the target. Above that, the event goes out without an attacker.
      if (attackerId == -1 || remainPercent > 0.0f) {
        Fire(proxy, 13, targetId, 0);
      } else {
        const EventConditionLinks::Chr attacker = world.GetChr(attackerId);
        // A killerHandle of -1 is ruled out first, since it would otherwise equal an attacker
        // whose handle is also -1.
        if (attacker.exists && target.killerHandle != -1 && target.killerHandle == attacker.handle)
          Fire(proxy, 13, targetId, attackerId);
      }
      if (once) finished = 1;
      return true;
    case kPerfectDead:
      if (!target.dead || attackerId != -1) return false;
      Fire(proxy, 14, targetId, 0);
      if (once) finished = 1;
      return true;
    case kHpRate:
      // The first positive ratio becomes the reference, with zero standing for not yet taken.
      // Starting at 0.75 with remainPercent 0.25, the event fires once the ratio is down to 0.5.
      // The reference is not moved afterwards.
      if (startRate <= 0.0f) startRate = ratio;
      if (!(startRate - ratio >= remainPercent) || attackerId != -1) return false;
      Fire(proxy, 45, targetId, 0);
      if (once) finished = 1;
      return true;
    default:
      return false;
  }
}

bool ZarnEventConditionHP::MatchNetMessage(tl_int32 kind, tl_int32 param1, tl_int32 param2, tl_int32) {
  // The third parameter is not compared, because kNormal may send either the attacker or 0 there.
  if (once && kind == eventMode && param1 == eventId && param2 == targetId) finished = 1;
  return false;
}

void ZarnEventConditionHP::PrintDebug(std::u16string* text, tl_int8 line) {
  if (!text) return;
  text->clear();
  static const tl_wchar* const kKinds[] = {u"Normal", u"PerfectDead", u"HpRate"};
  if (line == 0) *text = u"Condition:Hp";
  if (line == 1) CombatDebugLine(text, u"TargetID:<%d>", targetId);
  if (line == 2) CombatDebugLine(text, u"RemainPercent:<%.3f>", static_cast<double>(remainPercent));
  // The range check guards the three-entry name table against a kind outside the enum.
  if (line == 3 && hpKind >= 0 && hpKind <= 2) *text = kKinds[hpKind];
  if (line == 4) CombatDebugLine(text, u"Dead:<%d>", 0);
}

bool ZarnEventConditionHP::ForceSuccess() {
  if (!ZarnEventMan::GetInstance()) return false;
  // Ends a once condition and leaves a repeating one running. This happens before the kind is
  // looked at, so it holds for kHpRate too, which sends no message.
  finished = once;
  if (hpKind == kHpRate) return false;
  if (ZarnEventProxy* proxy = CombatProxy()) proxy->StartEventMessage(hpKind == kPerfectDead ? 14 : 13, eventId, targetId, 0);
  return true;
}

// ---- objects destroyed

bool ZarnEventConditionDestroy::Update(ZarnEventProxy* proxy, tl_float32) {
  if (!ZarnEventMan::GetInstance()) return false;
  const EventConditionLinks::Obj obj = EventConditionLinks::Get().GetObj(targetEntityId);
  // An object that can't be found does not count as destroyed; it must exist and carry the flag.
  if (!obj.exists || !obj.destroyed) return false;
  return Fire(proxy, kMode, targetEntityId, 0);
}

bool ZarnEventConditionDestroy::MatchNetMessage(tl_int32 kind, tl_int32 param1, tl_int32 param2, tl_int32) {
  // Both the event id and the target must agree, so conditions sharing an event but watching
  // different objects are not ended by each other's messages.
  if (!once || kind != kMode || param1 != eventId || param2 != targetEntityId) return false;
  finished = 1;
  return true;
}

void ZarnEventConditionDestroy::PrintDebug(std::u16string* text, tl_int8 line) {
  if (!text) return;
  text->clear();
  if (line == 0) *text = u"Condition:ObjectDestroy";
  if (line == 1) CombatDebugLine(text, u"TargetID:<%d>", targetEntityId);
}

bool ZarnEventConditionDestroy::ForceSuccess() {
  if (!ZarnEventMan::GetInstance()) return false;
  if (ZarnEventProxy* proxy = CombatProxy()) proxy->StartEventMessage(kMode, eventId, 0, 0);
  finished = once;
  return true;
}

// ---- damage reported this frame

bool ZarnEventConditionDamage::Update(ZarnEventProxy* proxy, tl_float32) {
  if (!ZarnEventMan::GetInstance()) return false;
  EventDamageReportView report;
  if (!FindEventDamageReport(hitTargetId, attackerId, &report)) return false;
  // Fire damage is recognised by a positive extra value in the report, whatever its amount. The
  // simple kind accepts the report as it is.
  if (damageKind == kFire && report.extra <= 0) return false;
  return Fire(proxy, eventMode, hitTargetId, attackerId);
}

bool ZarnEventConditionDamage::MatchNetMessage(tl_int32 kind, tl_int32 param1, tl_int32 param2, tl_int32 param3) {
  // Victim and attacker are both compared, so the message must carry the same pair that Update
  // passes to Fire.
  if (!once || kind != eventMode || param1 != eventId || param2 != hitTargetId || param3 != attackerId) return false;
  finished = 1;
  return true;
}

void ZarnEventConditionDamage::PrintDebug(std::u16string* text, tl_int8 line) {
  if (!text) return;
  text->clear();
  if (line == 0) *text = u"Condition:Damage";
  if (line == 1) CombatDebugLine(text, u"HitTargetID:<%d>", hitTargetId);
  if (line == 2) CombatDebugLine(text, u"AttackTargetID:<%d>", attackerId);
  if (line == 3) *text = damageKind == kFire ? u"state<FireDamage>" : u"state<SimpleDamage>";
}

bool ZarnEventConditionDamage::ForceSuccess() {
  if (!ZarnEventMan::GetInstance()) return false;
  if (ZarnEventProxy* proxy = CombatProxy()) proxy->StartEventMessage(eventMode, eventId, hitTargetId, attackerId);
  finished = once;
  return true;
}

// ---- object damage

ZarnEventConditionObjDam::ZarnEventConditionObjDam(ZarnEventObserver* owner, tl_int32 eventId, bool once,
                                                   tl_int32 objectId, tl_int32 dmyPolyId, tl_int32 attackParam,
                                                   tl_int32 hitMask, tl_float32 radius, tl_float32 lifeTime,
                                                   bool callHandler, bool refreshEnabled, tl_float32 refreshInterval)
    : ZarnEventCondition(owner, eventId, kMode, once, 0),
      objectId(objectId),
      dmyPolyId(dmyPolyId),
      hitMask(hitMask),
      lifeTime(lifeTime),
      callHandler(callHandler ? 1 : 0),
      refreshEnabled(refreshEnabled ? 1 : 0),
      attackParam(attackParam),
      radius(radius),
      unlimited(lifeTime < 0.0f ? 1 : 0),
      refreshInterval(refreshInterval) {
  // Without the object there is nothing to attach an attack to, so the condition is born finished.
  EventConditionLinks& world = EventConditionLinks::Get();
  if (!ZarnEventMan::GetInstance() || !world.GetObj(objectId).exists) {
    finished = 1;
    return;
  }
  // In any other action state the handle stays -1 and nothing can hit until a refresh makes the
  // attack.
  if (world.IsObjActionState6(objectId)) attackHandle = world.CreateObjAttack(objectId, attackParam, dmyPolyId, radius);
}

ZarnEventConditionObjDam::~ZarnEventConditionObjDam() { Release(); }

// Resetting the handle to -1 makes a repeated call harmless, which matters because a hit, a
// refresh and the destructor can each call it.
void ZarnEventConditionObjDam::Release() {
  if (attackHandle != -1) EventConditionLinks::Get().ReleaseAttack(attackHandle);
  attackHandle = -1;
}

// True does not mean that an attack exists: where the state or the dummy polygon doesn't fit, the
// attack is dropped and a later refresh may make it again. False means a missing object or
// manager, or an attack that could not be created.
bool ZarnEventConditionObjDam::Refresh() {
  EventConditionLinks& world = EventConditionLinks::Get();
  if (!ZarnEventMan::GetInstance() || !world.GetObj(objectId).exists) {
    finished = 1;
    return false;
  }
  Vec4 poly[1];
  // First and last id are the same and one slot is enough, since only the presence of the polygon
  // is of interest.
  if (world.IsObjActionState6(objectId) && world.CollectObjDummyPolys(objectId, dmyPolyId, dmyPolyId, poly, 1) > 0) {
    // The old attack must go first, because the next line overwrites the only handle to it.
    Release();
    attackHandle = world.CreateObjAttack(objectId, attackParam, dmyPolyId, radius);
    return attackHandle != -1;
  }
  Release();
  return true;
}

bool ZarnEventConditionObjDam::Update(ZarnEventProxy* proxy, tl_float32 dt) {
  EventConditionLinks& world = EventConditionLinks::Get();
  // unlimited was fixed at construction because a finite lifeTime also turns negative when it runs
  // out. The test precedes the subtraction at the end: lifeTime 1.0 with dt 0.5 goes to 0.5, 0 and
  // -0.5, and the fourth update ends the condition.
  if (!unlimited && lifeTime < 0.0f) finished = 1;
  const bool objectThere = world.GetObj(objectId).exists;
  if (refreshEnabled) {
    // The timer starts at 1.0, so the first wait is independent of refreshInterval. At dt 0.25
    // four updates count down and the fifth refreshes; an interval of 0.5 then gives two and
    // refreshes on the third.
    if (refreshTimer > 0.0f) {
      refreshTimer -= dt;
    } else {
      // A refresh that fails ends the condition (it could never hit again).
      if (!Refresh()) finished = 1;
      refreshTimer = refreshInterval;
    }
  }
  bool result = false;
  if (!finished && objectThere && attackHandle != -1) {
    // The attack is moved to the object's dummy polygon before it is queried, so it keeps up with
    // a moving object.
    world.MoveObjAttack(attackHandle, objectId, dmyPolyId);
    // Bit 1 asks for hits of kind 0 and bit 2 for kind 1; a mask of 3 accepts either, and with
    // neither bit set nothing ever hits.
    const bool hit = ((hitMask & 1) && world.QueryAttackHit(attackHandle, 0)) ||
                     ((hitMask & 2) && world.QueryAttackHit(attackHandle, 1));
    if (hit) {
      // callHandler governs only the message. A hit without it still returns true and still ends a
      // once condition.
      if (callHandler && proxy) proxy->StartEventMessage(kMode, eventId, objectId, dmyPolyId);
      if (once) {
        Release();
        finished = 1;
      }
      result = true;
    }
  }
  if (!unlimited) lifeTime -= dt;
  return result;
}

bool ZarnEventConditionObjDam::MatchNetMessage(tl_int32 kind, tl_int32 param1, tl_int32 param2, tl_int32 param3) {
  // The dummy polygon is compared as well, so two conditions on different polygons of one object
  // stay apart.
  if (!once || kind != kMode || param1 != eventId || param2 != objectId || param3 != dmyPolyId) return false;
  finished = 1;
  return true;
}

void ZarnEventConditionObjDam::PrintDebug(std::u16string* text, tl_int8 line) {
  if (!text) return;
  text->clear();
  if (line == 0) *text = u"Condition:ObjectDamage";
  if (line == 1) CombatDebugLine(text, u"TargetID:<%d>", objectId);
  if (line == 2) CombatDebugLine(text, u"DmyPlyID:<%d>", dmyPolyId);
  if (line == 3) CombatDebugLine(text, u"LifeTime:<%.3f>", static_cast<double>(lifeTime));
}

bool ZarnEventConditionObjDam::ForceSuccess() {
  if (!ZarnEventMan::GetInstance()) return false;
  if (ZarnEventProxy* proxy = CombatProxy()) proxy->StartEventMessage(kMode, eventId, objectId, dmyPolyId);
  finished = once;
  return true;
}

// ---- VaRerez messages

bool ZarnEventConditionVaRerezMessage::Update(ZarnEventProxy* proxy, tl_float32) {
  EventConditionLinks& world = EventConditionLinks::Get();
  const EventConditionLinks::Chr chr = world.GetChr(targetEntityId);
  // A null proxy is turned away here, before the message is cleared, so the message stays on the
  // character.
  if (!chr.exists || chr.eventMsgId != expectedMessage || !proxy) return false;
  Fire(proxy, kMode, 0, 0);
  world.ClearChrVaRerezMessage(targetEntityId);  // consumed: no second condition sees it this frame
  return true;
}

void ZarnEventConditionVaRerezMessage::PrintDebug(std::u16string* text, tl_int8 line) {
  if (!text) return;
  text->clear();
  if (line == 0) *text = u"Condition:VaRerezMessage";
  if (line == 1) CombatDebugLine(text, u"TargetID:<%d>", targetEntityId);
  if (line == 2) {
    *text = u"VaRerezResult:";
    // Ids outside this list leave only the prefix in the text.
    switch (expectedMessage) {
      case 0: *text += u"LaddarUpActionEnd"; break;
      case 1: *text += u"LaddarDownActionEnd"; break;
      case 20: *text += u"RightWallActionEnd"; break;
      case 21: *text += u"LeftWallActionEnd"; break;
      case -1: *text += u"None"; break;
      default: break;
    }
  }
}

// There is no finished flag to set: the constructor makes this condition a repeating one.
bool ZarnEventConditionVaRerezMessage::ForceSuccess() {
  if (!ZarnEventMan::GetInstance()) return false;
  if (ZarnEventProxy* proxy = CombatProxy()) proxy->StartEventMessage(kMode, eventId, 0, 0);
  return true;
}

}  // namespace NS_ZARN
