// The event scripts' conditions on combat and objects: the summed damage a character takes
// (an amount or a share of its maximum HP), its HP ratio, its death and its HP lost since
// the first test, an object destroyed, a hit or fire damage reported this frame, and a
// character's VaRerez message. Characters and objects are looked up afresh by entity id at
// every update; the damage reports are the event manager's of the frame. Main thread only.
#pragma once

#include "Source/Event/ZarnEventCondition.h"

namespace NS_ZARN {

class ZarnEventConditionTotalDamage : public ZarnEventCondition {
 public:
  static constexpr tl_int32 kMode = 50;
  enum DamageKind : tl_int32 { kAmount = 0, kRate = 1 };
  ZarnEventConditionTotalDamage(ZarnEventObserver* owner, tl_int32 eventId, bool once, tl_int32 defenderId,
                                tl_int32 attackerId, tl_int32 damageKind, tl_int32 needDamage, tl_float32 rate);
  bool Update(ZarnEventProxy* proxy, tl_float32 dt) override;
  bool MatchNetMessage(tl_int32 kind, tl_int32 param1, tl_int32 param2, tl_int32 param3) override;
  void PrintDebug(std::u16string* text, tl_int8 line) override;
  bool ForceSuccess() override;

  tl_int32 defenderId;
  tl_int32 attackerId;
  tl_int32 needDamage;
  tl_float32 rate;
  tl_int32 totalDamage = 0;
  tl_int32 damageKind;
  // The defender was found by an earlier update (the first finding only looks).
  tl_uint8 defenderSeen = 0;
};

class ZarnEventConditionHP : public ZarnEventCondition {
 public:
  enum HpKind : tl_int32 { kNormal = 0, kPerfectDead = 1, kHpRate = 2 };
  static tl_int32 ModeOfKind(tl_int32 hpKind) { return hpKind == kPerfectDead ? 14 : hpKind == kHpRate ? 45 : 13; }
  ZarnEventConditionHP(ZarnEventObserver* owner, tl_int32 eventId, bool once, tl_int32 hpKind, tl_int32 targetId,
                       tl_float32 remainPercent, tl_int32 attackerId);
  bool Update(ZarnEventProxy* proxy, tl_float32 dt) override;
  // Sets finished on a match but answers false, so that the message goes on to the
  // following conditions.
  bool MatchNetMessage(tl_int32 kind, tl_int32 param1, tl_int32 param2, tl_int32 param3) override;
  void PrintDebug(std::u16string* text, tl_int8 line) override;
  bool ForceSuccess() override;
  // HP / MaxHP: both as floats, divided in double, rounded to float.
  static tl_float32 Ratio(tl_int32 hp, tl_int32 maxHp);

  tl_int32 targetId;
  tl_float32 remainPercent;
  tl_float32 startRate = 0.0f;
  tl_int32 hpKind;
  tl_int32 attackerId;
};

class ZarnEventConditionDestroy : public ZarnEventCondition {
 public:
  static constexpr tl_int32 kMode = 18;
  ZarnEventConditionDestroy(ZarnEventObserver* owner, tl_int32 eventId, bool once, tl_int32 targetEntityId)
      : ZarnEventCondition(owner, eventId, kMode, once, 0), targetEntityId(targetEntityId) {}
  bool Update(ZarnEventProxy* proxy, tl_float32 dt) override;
  bool MatchNetMessage(tl_int32 kind, tl_int32 param1, tl_int32 param2, tl_int32 param3) override;
  void PrintDebug(std::u16string* text, tl_int8 line) override;
  bool ForceSuccess() override;

  tl_int32 targetEntityId;
};

class ZarnEventConditionDamage : public ZarnEventCondition {
 public:
  enum DamageKind : tl_int32 { kSimple = 0, kFire = 1 };
  ZarnEventConditionDamage(ZarnEventObserver* owner, tl_int32 eventId, bool once, tl_int32 damageKind,
                           tl_int32 hitTargetId, tl_int32 attackerId)
      : ZarnEventCondition(owner, eventId, damageKind == kFire ? 59 : 24, once, 0),
        hitTargetId(hitTargetId),
        attackerId(attackerId),
        damageKind(damageKind) {}
  bool Update(ZarnEventProxy* proxy, tl_float32 dt) override;
  bool MatchNetMessage(tl_int32 kind, tl_int32 param1, tl_int32 param2, tl_int32 param3) override;
  void PrintDebug(std::u16string* text, tl_int8 line) override;
  bool ForceSuccess() override;

  tl_int32 hitTargetId;
  tl_int32 attackerId;
  tl_int32 damageKind;
};

class ZarnEventConditionVaRerezMessage : public ZarnEventCondition {
 public:
  static constexpr tl_int32 kMode = 29;
  ZarnEventConditionVaRerezMessage(ZarnEventObserver* owner, tl_int32 eventId, tl_int32 targetEntityId,
                                   tl_int32 expectedMessage)
      : ZarnEventCondition(owner, eventId, kMode, false, 0),
        targetEntityId(targetEntityId),
        expectedMessage(expectedMessage) {}
  bool Update(ZarnEventProxy* proxy, tl_float32 dt) override;
  bool MatchNetMessage(tl_int32, tl_int32, tl_int32, tl_int32) override { return false; }
  void PrintDebug(std::u16string* text, tl_int8 line) override;
  bool ForceSuccess() override;

  tl_int32 targetEntityId;
  tl_int32 expectedMessage;
};

class ZarnEventConditionObjDam : public ZarnEventCondition {
 public:
  static constexpr tl_int32 kMode = 27;
  // Ends at once when the object (or the event manager) is missing; otherwise the attack
  // is made when the object's action state is of kind 6.
  ZarnEventConditionObjDam(ZarnEventObserver* owner, tl_int32 eventId, bool once, tl_int32 objectId,
                           tl_int32 dmyPolyId, tl_int32 attackParam, tl_int32 hitMask, tl_float32 radius,
                           tl_float32 lifeTime, bool callHandler, bool refreshEnabled, tl_float32 refreshInterval);
  ~ZarnEventConditionObjDam() override;
  bool Update(ZarnEventProxy* proxy, tl_float32 dt) override;
  bool MatchNetMessage(tl_int32 kind, tl_int32 param1, tl_int32 param2, tl_int32 param3) override;
  void PrintDebug(std::u16string* text, tl_int8 line) override;
  bool ForceSuccess() override;

  tl_int32 objectId;
  tl_int32 dmyPolyId;
  tl_int32 hitMask;
  tl_int32 attackHandle = -1;
  tl_float32 lifeTime;
  tl_uint8 callHandler;
  tl_uint8 refreshEnabled;
  tl_int32 attackParam;
  tl_float32 radius;
  tl_float32 refreshTimer = 1.0f;
  tl_uint8 unlimited;
  tl_float32 refreshInterval;

 private:
  // The attack made anew (or dropped where the object has no such dummy polygon); false,
  // with finished set, without the event manager or the object.
  bool Refresh();
  void Release();
};

// The first damage report of the frame for the victim from the attacker (-1: any attacker
// but -2), or null.
struct EventDamageReportView {
  tl_int32 amount;
  tl_int32 extra;
};
bool FindEventDamageReport(tl_int32 victimEntityId, tl_int32 attackerEntityId, EventDamageReportView* out);

}  // namespace NS_ZARN
