#include "Source/EventWorld/EventBodyWorldLinks.h"

#include "Source/Event/EventBody.h"
#include "Source/EventWorld/EventEntityLookups.h"
#include "Source/Event/ZarnEventMan.h"
#include "Source/Chr/ChrDamageRules.h"
#include "Source/Chr/ChrIns.h"
#include "Source/Chr/WorldChrManImp.h"
#include "Source/GameRule/MenuRefSpecialEffect.h"
#include "Source/Talk/WorldTalkManImpl.h"

namespace NS_ZARN {

namespace {

ChrIns* BodyOwnerByHandle(tl_int32 handle) {
  const WorldChrManImp* man = WorldChrManImp::GetInstance();
  return man && handle != -1 ? man->GetChrInsByHandle(handle) : nullptr;
}

class WorldEventBodyLinks : public EventBodyLinks {
 public:
  tl_int32 FindChrHandle(tl_int32 entityId) override {
    ChrIns* chr = FindChrInsByEntityId(entityId);
    return chr ? chr->GetHandle() : -1;
  }
  bool IsChrHandleValid(tl_int32 handle) override { return BodyOwnerByHandle(handle) != nullptr; }
  tl_int32 GetChrHp(tl_int32 handle) override {
    const ChrIns* chr = BodyOwnerByHandle(handle);
    return chr ? chr->hp : 0;
  }
  bool GetChrHpRate(tl_int32 handle, tl_float32* rate) override {
    const ChrIns* chr = BodyOwnerByHandle(handle);
    const SpecialEffect* effects = chr ? chr->GetSpecialEffect() : nullptr;
    if (!effects) return false;
    *rate = MenuRefSpecialEffect::ProductOfRateA(effects);
    return true;
  }
};

// The combat rules' links with the event scale: the body of the character (the last slot
// of the event manager whose body's owner entity id names it) takes the damage and
// answers what passes on to the character.
class EventScaledDamageLinks : public ChrRuleDamageLinks {
 public:
  tl_float32 ScaleDamage(ChrIns& chr, tl_float32 damage, tl_float32* superArmorScale) override {
    if (superArmorScale) *superArmorScale = 1.0f;
    const ZarnEventMan* man = ZarnEventMan::GetInstance();
    EventBody* body = nullptr;
    for (tl_int32 i = 0; man && i < ZarnEventMan::kEventBodyCount; ++i) {
      EventBody* candidate = man->eventBodies[i].body;
      if (candidate && FindChrInsByEntityId(candidate->ownerEntityId) == &chr) body = candidate;
    }
    return body ? body->ApplyDamage(damage, false) : damage;
  }
  // A damaging hit reaches the talks: the local player's marks the talk manager as
  // damaged by the attacker; a character with a talk id stores the attacker in its talk
  // unit (the talk turns on its attacker).
  void TellTalkOfAttack(ChrIns& chr, tl_int32 attackerHandle) override {
    WorldTalkManImpl* talk = WorldTalkManImpl::GetInstance();
    if (!talk) return;
    if (chr.IsLocalPlayer()) talk->SetPlayerDamaged(true, attackerHandle);
    const tl_int32 talkId = chr.GetPartDataValue();
    const tl_int32 block = chr.GetFloorBlockIndex();
    if (talkId != 0 && block >= 0 && block < talk->GetBlockCount()) talk->SetNpcAttacker(block, talkId, attackerHandle);
  }
};

}  // namespace

EventBodyLinks& GetEventBodyWorldLinks() {
  static WorldEventBodyLinks links;
  return links;
}

void InstallEventBodyWorldLinks() {
  static EventScaledDamageLinks damage;
  EventBodyLinks::Set(&GetEventBodyWorldLinks());
  SetChrDamageLinks(&damage);
}

}  // namespace NS_ZARN
