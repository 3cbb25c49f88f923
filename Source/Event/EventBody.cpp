#include "Source/Event/EventBody.h"

#include "ClassLibrary/Core/Kernel/Memory/TLAllocationTransaction.h"
#include "ClassLibrary/Core/Kernel/Memory/TLNew.h"
#include "Source/Event/ZarnEventMan.h"
#include "Source/Event/ZarnEventProxy.h"

namespace NS_ZARN {

namespace {

EventBodyLinks g_bodyBaseLinks;
EventBodyLinks* g_bodyLinks = &g_bodyBaseLinks;

// Truncation toward zero of a float that may lie outside the int32 range.
tl_int32 BodyWhole(tl_float32 v) {
  if (!(v == v)) return 0;
  if (v >= 2147483647.0f) return 2147483647;
  if (v <= -2147483648.0f) return -2147483647 - 1;
  return static_cast<tl_int32>(v);
}

}  // namespace

EventBodyLinks& EventBodyLinks::Get() { return *g_bodyLinks; }
void EventBodyLinks::Set(EventBodyLinks* links) { g_bodyLinks = links ? links : &g_bodyBaseLinks; }

EventBody::EventBody(tl_int32 baseMaxHpIn, tl_int32 eventIdIn, tl_float32 damageRateIn, ZarnEventProxy* proxyIn,
                     tl_int32 ownerEntityIdIn, tl_float32 propagationRateIn, bool onceIn, tl_int32 extraValueIn)
    : baseMaxHp(baseMaxHpIn),
      maxHp(baseMaxHpIn),
      hp(baseMaxHpIn),
      proxy(proxyIn),
      eventId(eventIdIn),
      ownerEntityId(ownerEntityIdIn),
      damageRate(damageRateIn),
      propagationRate(propagationRateIn),
      once(onceIn ? 1 : 0),
      extraValue(extraValueIn) {
  RecomputeHp();
}

EventBody::~EventBody() { Release(); }

tl_int32 EventBody::FindOwner() {
  EventBodyLinks& links = EventBodyLinks::Get();
  if (ownerHandle == -1) {
    ownerHandle = links.FindChrHandle(ownerEntityId);
  } else if (!links.IsChrHandleValid(ownerHandle)) {
    ownerHandle = -1;
  }
  return ownerHandle;
}

bool EventBody::AddPart(const char* name, bool ignore) {
  for (EventBodyPart*& slot : parts_) {
    if (slot) continue;
    if (!name || !*name) return true;
    EventBodyPart* part = nullptr;
    if (!TLKR::TLAllocationTransaction::Run([&] {
          part = new (alignof(EventBodyPart), TLGetDefaultHeap()) EventBodyPart();
          if (part) part->name = name;
        })) {
      if (part) TLDelete(part);
      return false;
    }
    if (!part) return false;
    part->ignore = ignore ? 1 : 0;
    slot = part;
    return true;
  }
  return false;
}

void EventBody::RecomputeHp() {
  const tl_int32 owner = FindOwner();
  tl_float32 rate = 0.0f;
  if (owner == -1 || !EventBodyLinks::Get().GetChrHpRate(owner, &rate)) return;
  maxHp = hp = BodyWhole(rate * static_cast<tl_float32>(baseMaxHp));
}

void EventBody::Update() {
  if (!ZarnEventMan::GetInstance()) return;
  EventBodyLinks& links = EventBodyLinks::Get();
  const tl_int32 owner = FindOwner();
  if (owner != -1) {
    for (EventBodyPart* part : parts_) {
      if (!part || part->resolved) continue;
      const tl_int32 index = links.FindChrPart(owner, part->name.c_str());
      if (index == -1) continue;
      part->index = index;
      if (part->ignore && index >= 0 && index < links.GetChrPartCount(owner)) links.SetChrPartFlag(owner, index);
      part->resolved = 1;
    }
  }
  if (!deathCounterEnabled) return;
  if (deathCounter == -1) {
    if (hp <= 0) deathCounter = 0;
  } else if (hp > 0) {
    deathCounter = -1;
  } else if (++deathCounter >= 3) {
    dead = 1;
    deathCounter = -1;
  }
}

tl_float32 EventBody::ApplyDamage(tl_float32 damage, bool isBullet) {
  if (noDamage || dead || !ZarnEventMan::GetInstance()) return 0.0f;
  const tl_int32 owner = FindOwner();
  if (owner == -1 || EventBodyLinks::Get().GetChrHp(owner) <= 0) return 0.0f;
  passDamage = BodyWhole(damage);
  tl_float32 applied = damage * damageRate;
  if (isBullet) applied *= bulletRate;
  if (applied < 0.0f) applied = 0.0f;
  if (hp >= 0) {
    const tl_int32 before = hp;
    hp -= BodyWhole(applied);
    partsDamage = BodyWhole(applied);
    // Only the hit that uses the pool up sends the message: a pool already at 0 stays
    // silent under further hits.
    if (before > 0 && hp <= 0 && !noDeathMessage && proxy) {
      proxy->StartEventMessage(kDeathMessageKind, eventId, ownerEntityId, 0);
    }
  }
  tl_float32 returned = applied * propagationRate;
  if (!(returned > 0.0f)) returned = 0.0f;
  returnedDamage = BodyWhole(returned);
  return returned;
}

void EventBody::Release() {
  for (EventBodyPart*& part : parts_) {
    if (!part) continue;
    TLDelete(part);
    part = nullptr;
  }
}

}  // namespace NS_ZARN
