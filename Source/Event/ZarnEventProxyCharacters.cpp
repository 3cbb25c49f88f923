// The event proxy's registrations of timers, script tests, dialogs and menus, HP, damage,
// destroyed objects and VaRerez messages. The forms that check the event's flag refuse
// while it is on; each files its condition, then its handler.
#include "Source/Event/EventConditionLinks.h"
#include "Source/Event/ZarnEventConditionCombat.h"
#include "Source/Event/ZarnEventConditionTimer.h"
#include "Source/Event/ZarnEventFlagManImp.h"
#include "Source/Event/ZarnEventMan.h"
#include "Source/Event/ZarnEventProxy.h"
#include "Source/Event/ZarnEventProxyRegistration.h"

namespace NS_ZARN {

// Without a state record the first operand is false, so the store is not asked and the
// registration goes ahead. Callers test this before doing anything else, so a refused call leaves
// no condition, handler or dialog behind.
#define GW_REFUSED_BY_FLAG(eventId) (stateRecord_ && ZarnEventFlagManImp::GetEventFlagOfStore(eventId))

// The mode is used twice: the condition keeps it, and KindOf turns it into the number the handler
// is filed under. The once flag goes to the condition, while the handler is filed with a fixed
// false.
bool ZarnEventProxy::OnKeyTime2(int eventId, const char* handler, float seconds, int mode, int value, bool once) {
  AddToObserver<ZarnEventConditionSecond>(eventId, once, seconds, mode, value);
  // The cast drops the fraction: 2.9 seconds is filed as 2, while the condition above received the
  // full 2.9. Don't read the exact time back from the filed value.
  return Register(ZarnEventConditionSecond::KindOf(mode), handler, false, eventId, static_cast<tl_int32>(seconds),
                  value);
}

// The condition receives both script names, the test function and the handler, and the handler
// name is then filed a second time through Register.
bool ZarnEventProxy::OnRegistFunc(int eventId, const char* testFunction, const char* handler, int value, bool once) {
  if (GW_REFUSED_BY_FLAG(eventId)) return false;
  AddToObserver<ZarnEventConditionRegist>(eventId, once, testFunction, handler, value);
  return Register(ZarnEventConditionRegist::kMode, handler, once, eventId, value, 0);
}

// Shows the dialog itself and then waits for its answer, so one script call both opens and
// registers. The message id ties the two together: it goes to the dialog, the condition and the
// filed handler.
bool ZarnEventProxy::OnYesNoDialog(int eventId, const char* handler, int messageId, int style, int kind, bool once) {
  if (GW_REFUSED_BY_FLAG(eventId)) return false;
  // The general message dialog: the layout pair by style, the dialog kind mapped.
  const tl_int32 layoutA = style == 0 ? 3 : style == 1 ? 1 : 0;
  // The pair belongs together: style 0 gives 3 and 4, style 1 gives 1 and 2, and other styles give
  // 0 and 0. A new style has to be added to both lines.
  const tl_int32 layoutB = style == 0 ? 4 : style == 1 ? 2 : 0;
  // Kinds 1, 2 and 6 become 7, 8 and 9; another kind passes through unchanged, so 3 stays 3.
  const tl_int32 dialogKind = kind == 1 ? 7 : kind == 2 ? 8 : kind == 6 ? 9 : kind;
  // This comes after the flag test, since a refused call must not put a dialog on the screen that
  // no condition is watching.
  EventConditionLinks::Get().OpenGeneralDialog(messageId, layoutA, layoutB, dialogKind);
  AddToObserver<ZarnEventConditionYesNoDialog>(eventId, once, messageId);
  return Register(ZarnEventConditionYesNoDialog::kMode, handler, once, eventId, messageId, 0);
}

bool ZarnEventProxy::OnRequestMenuEnd(int eventId, const char* handler) {
  // Registers nothing without the event manager (whose observer the condition needs).
  if (!ZarnEventMan::GetInstance()) return false;
  AddToObserver<ZarnEventConditionRequestMenu>(eventId);
  // There is no once parameter here; the handler is filed with a fixed true in its place, as in
  // the two text effect forms below.
  return Register(ZarnEventConditionRequestMenu::kMode, handler, true, eventId, 0, 0);
}

bool ZarnEventProxy::OnTextEffectEnd(int eventId, int textType, const char* handler) {
  // Registers nothing without the event manager (whose observer the condition needs).
  if (!ZarnEventMan::GetInstance()) return false;
  // The last argument is the value OnTextEffectEndPlus lets the script choose; here it is fixed at
  // 0.
  AddToObserver<ZarnEventConditionTextEffect>(eventId, textType, 0);
  return Register(ZarnEventConditionTextEffect::kMode, handler, true, eventId, textType, 0);
}

bool ZarnEventProxy::OnTextEffectEndPlus(int eventId, int textType, int param, const char* handler) {
  // Registers nothing without the event manager (whose observer the condition needs).
  if (!ZarnEventMan::GetInstance()) return false;
  AddToObserver<ZarnEventConditionTextEffect>(eventId, textType, param);
  // The param reaches the condition but is not filed, so two calls that differ in nothing but
  // param file identical handler entries.
  return Register(ZarnEventConditionTextEffect::kMode, handler, true, eventId, textType, 0);
}

// The four HP forms share one condition class and differ in the kind, the threshold and the
// attacker. None of them looks at the event's flag, so they register even while it is on.
bool ZarnEventProxy::OnCharacterDead(int eventId, int chrId, const char* handler, bool once) {
  // The threshold is passed as 0.0 and the attacker as -1, the value the forms without an attacker
  // parameter use.
  AddToObserver<ZarnEventConditionHP>(eventId, once, ZarnEventConditionHP::kPerfectDead, chrId, 0.0f, -1);
  // The filed number goes with the kind chosen above: kPerfectDead is filed under 14, kNormal
  // under 13 and kHpRate under 45. Change one and the other has to follow.
  return Register(14, handler, once, eventId, chrId, 0);
}

bool ZarnEventProxy::OnCharacterHP(int eventId, int chrId, const char* handler, float ratio, bool once) {
  AddToObserver<ZarnEventConditionHP>(eventId, once, ZarnEventConditionHP::kNormal, chrId, ratio, -1);
  return Register(13, handler, once, eventId, chrId, 0);
}

bool ZarnEventProxy::OnCharacterHP_CheckAttacker(int eventId, int chrId, int attackerId, const char* handler,
                                                 float ratio, bool once) {
  AddToObserver<ZarnEventConditionHP>(eventId, once, ZarnEventConditionHP::kNormal, chrId, ratio, attackerId);
  // The attacker is filed as well, where OnCharacterHP files 0, so the two forms under 13 can be
  // told apart by their last value.
  return Register(13, handler, once, eventId, chrId, attackerId);
}

bool ZarnEventProxy::OnCharacterHpRate(int eventId, int chrId, const char* handler, float drop, bool once) {
  AddToObserver<ZarnEventConditionHP>(eventId, once, ZarnEventConditionHP::kHpRate, chrId, drop, -1);
  return Register(45, handler, once, eventId, chrId, 0);
}

bool ZarnEventProxy::OnCharacterTotalDamage(int eventId, int chrId, int attackerId, int amount, const char* handler,
                                            bool once) {
  if (GW_REFUSED_BY_FLAG(eventId)) return false;
  // One condition class measures either an amount or a rate. The kind says which, and the unused
  // measure is passed as zero: here the rate is 0.0, in the next method the amount is 0.
  AddToObserver<ZarnEventConditionTotalDamage>(eventId, once, chrId, attackerId, ZarnEventConditionTotalDamage::kAmount,
                                               amount, 0.0f);
  return Register(ZarnEventConditionTotalDamage::kMode, handler, once, eventId, chrId, attackerId);
}

bool ZarnEventProxy::OnCharacterTotalRateDamage(int eventId, int chrId, int attackerId, float rate,
                                                const char* handler, bool once) {
  if (GW_REFUSED_BY_FLAG(eventId)) return false;
  AddToObserver<ZarnEventConditionTotalDamage>(eventId, once, chrId, attackerId, ZarnEventConditionTotalDamage::kRate,
                                               0, rate);
  return Register(ZarnEventConditionTotalDamage::kMode, handler, once, eventId, chrId, attackerId);
}

bool ZarnEventProxy::OnObjectDestroy(int eventId, int objectId, const char* handler, bool once) {
  if (GW_REFUSED_BY_FLAG(eventId)) return false;
  AddToObserver<ZarnEventConditionDestroy>(eventId, once, objectId);
  return Register(ZarnEventConditionDestroy::kMode, handler, once, eventId, objectId, 0);
}

bool ZarnEventProxy::OnSimpleDamage(int eventId, int entityId, int attackerId, const char* handler, bool once) {
  if (GW_REFUSED_BY_FLAG(eventId)) return false;
  AddToObserver<ZarnEventConditionDamage>(eventId, once, ZarnEventConditionDamage::kSimple, entityId, attackerId);
  // Simple and fire damage use the same condition class, but their handlers are filed under
  // separate numbers, 24 here and 59 for fire.
  return Register(24, handler, once, eventId, entityId, attackerId);
}

bool ZarnEventProxy::OnFireDamage(int eventId, int entityId, int attackerId, const char* handler, bool once) {
  if (GW_REFUSED_BY_FLAG(eventId)) return false;
  AddToObserver<ZarnEventConditionDamage>(eventId, once, ZarnEventConditionDamage::kFire, entityId, attackerId);
  return Register(59, handler, once, eventId, entityId, attackerId);
}

bool ZarnEventProxy::OnCheckVaRerezMessage(int eventId, int chrId, const char* handler, int message) {
  AddToObserver<ZarnEventConditionVaRerezMessage>(eventId, chrId, message);
  // The character and the message are known to the condition alone; the handler is filed with
  // zeros for both values.
  return Register(ZarnEventConditionVaRerezMessage::kMode, handler, false, eventId, 0, 0);
}

// The three object damage forms make the same condition and differ in its last three arguments:
// (true, false, 1.0) here, (false, false, 1.0) for NoCall and (false, true, interval) for
// NoCallPlus.
bool ZarnEventProxy::OnObjectDamageHit(int eventId, int objectId, int dmyPolyId, int behaviorId, int hitMask,
                                       float radius, float lifeTime, const char* handler, bool once) {
  AddToObserver<ZarnEventConditionObjDam>(eventId, once, objectId, dmyPolyId, behaviorId, hitMask, radius, lifeTime,
                                          true, false, 1.0f);
  return Register(ZarnEventConditionObjDam::kMode, handler, once, eventId, objectId, dmyPolyId);
}

bool ZarnEventProxy::OnObjectDamageHit_NoCall(int eventId, int objectId, int dmyPolyId, int behaviorId, int hitMask,
                                              float radius, float lifeTime, bool once) {
  AddToObserver<ZarnEventConditionObjDam>(eventId, once, objectId, dmyPolyId, behaviorId, hitMask, radius, lifeTime,
                                          false, false, 1.0f);
  // No handler is filed, so there is no Register result to pass on. The answer is a fixed true and
  // says nothing about whether the condition was added.
  return true;
}

bool ZarnEventProxy::OnObjectDamageHit_NoCallPlus(int eventId, int objectId, int dmyPolyId, int behaviorId,
                                                  int hitMask, float radius, float lifeTime, float interval,
                                                  bool once) {
  // This is the one form in which the script sets the interval; the flag before it is true here
  // and false in the other two, which pass a fixed 1.0.
  AddToObserver<ZarnEventConditionObjDam>(eventId, once, objectId, dmyPolyId, behaviorId, hitMask, radius, lifeTime,
                                          false, true, interval);
  return true;
}

#undef GW_REFUSED_BY_FLAG

}  // namespace NS_ZARN
