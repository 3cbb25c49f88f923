// The character attach system's add and request operations for each slot kind, and the
// requests that come with their configuration.
#include <new>

#include "Source/Chr/ChrAttachLinks.h"
#include "Source/Chr/ChrAttachSlots.h"
#include "Source/Chr/ChrIns.h"
#include "Source/Chr/WorldChrManImp.h"

namespace NS_ZARN {

namespace {
// The kind numbers by which a request looks for a slot already present. Each must stay paired with
// its slot type, because a found slot is cast to that type without a check. Zero is a real kind
// here, not a mark for none.
constexpr tl_int32 kKindSingleSe = 1, kKindSingleSfx = 2, kKindMultiSfx = 3, kKindBurn = 4, kKindTraceSfx = 14, kKindGoodsSfx = 15,
                   kKindActPnt = 16, kKindCamouflage = 21, kKindSoulDead = 22, kKindShinpansha = 23, kKindStatue = 29, kKindShine = 0;
}  // namespace

// The Add functions take no key and make a new slot on each call, while the Request functions go
// by kind and key so that a repeated request can meet the slot it made before. Both can answer
// null, which the callers here test.
ChrSingleSeSlot* ChrAttachSys::AddSingleSeSlot() { return AddKindSlot<ChrSingleSeSlot>(4); }
ChrSingleSeSlot* ChrAttachSys::RequestSingleSeSlot(tl_int32 key) { return RequestKindSlot<ChrSingleSeSlot>(kKindSingleSe, key); }
ChrSingleSfxSlot* ChrAttachSys::AddSingleSfxSlot() { return AddKindSlot<ChrSingleSfxSlot>(4); }
ChrSingleSfxSlot* ChrAttachSys::RequestSingleSfxSlot(tl_int32 key) { return RequestKindSlot<ChrSingleSfxSlot>(kKindSingleSfx, key); }
ChrMultiSfxSlot* ChrAttachSys::AddMultiSfxSlot() { return AddKindSlot<ChrMultiSfxSlot>(4); }
ChrMultiSfxSlot* ChrAttachSys::RequestMultiSfxSlot(tl_int32 key) { return RequestKindSlot<ChrMultiSfxSlot>(kKindMultiSfx, key); }
ChrBurnSlot* ChrAttachSys::AddBurnSlot() { return AddKindSlot<ChrBurnSlot>(4); }
ChrBurnSlot* ChrAttachSys::RequestBurnSlot(tl_int32 key) { return RequestKindSlot<ChrBurnSlot>(kKindBurn, key); }
ChrSingleOneshotSfxSlot* ChrAttachSys::AddSingleOneshotSfxSlot() { return AddKindSlot<ChrSingleOneshotSfxSlot>(4); }
ChrSingleTraceSfxSlot* ChrAttachSys::AddSingleTraceSfxSlot() { return AddKindSlot<ChrSingleTraceSfxSlot>(4); }
ChrSingleTraceSfxSlot* ChrAttachSys::RequestSingleTraceSfxSlot(tl_int32 key) {
  return RequestKindSlot<ChrSingleTraceSfxSlot>(kKindTraceSfx, key);
}
ChrMagicGoodsUseSfxSlot* ChrAttachSys::AddMagicGoodsUseSfxSlot() { return AddKindSlot<ChrMagicGoodsUseSfxSlot>(4); }
ChrMagicGoodsUseSfxSlot* ChrAttachSys::RequestMagicGoodsUseSfxSlot(tl_int32 key) {
  return RequestKindSlot<ChrMagicGoodsUseSfxSlot>(kKindGoodsSfx, key);
}
ChrCamouflageSlot* ChrAttachSys::AddCamouflageSlot() { return AddKindSlot<ChrCamouflageSlot>(4); }
// The key is fixed at 0, so repeated requests on one character share a single slot; the other
// Request functions without a key parameter work the same way.
ChrCamouflageSlot* ChrAttachSys::RequestCamouflageSlot() { return RequestKindSlot<ChrCamouflageSlot>(kKindCamouflage, 0); }
ChrShineTreasureSlot* ChrAttachSys::AddShineTreasureSlot() { return AddKindSlot<ChrShineTreasureSlot>(4); }
ChrShineTreasureSlot* ChrAttachSys::RequestShineTreasureSlot() { return RequestKindSlot<ChrShineTreasureSlot>(kKindShine, 0); }
ChrShinpanshaHaraSlot* ChrAttachSys::AddShinpanshaHaraSlot() { return AddKindSlot<ChrShinpanshaHaraSlot>(4); }
ChrShinpanshaHaraSlot* ChrAttachSys::RequestShinpanshaHaraSlot() {
  return RequestKindSlot<ChrShinpanshaHaraSlot>(kKindShinpansha, 0);
}
ChrStatueDeadSlot* ChrAttachSys::AddStatueDeadSlot() { return AddKindSlot<ChrStatueDeadSlot>(4); }
ChrStatueDeadSlot* ChrAttachSys::RequestStatueDeadSlot() { return RequestKindSlot<ChrStatueDeadSlot>(kKindStatue, 0); }
ChrSoulDeadSlot* ChrAttachSys::AddSoulDeadSlot() { return AddKindSlot<ChrSoulDeadSlot>(4); }
ChrSoulDeadSlot* ChrAttachSys::RequestSoulDeadSlot() { return RequestKindSlot<ChrSoulDeadSlot>(kKindSoulDead, 0); }

ChrActPntSlot* ChrAttachSys::AddActPntSlot(tl_size size) {
  // Raises a small size to that of the object, so the placement new below fits in the block. A
  // larger size leaves extra room behind the object.
  if (size < sizeof(ChrActPntSlot)) size = sizeof(ChrActPntSlot);
  void* block = AllocAttachSlot(size, alignof(ChrActPntSlot));
  if (!block) return nullptr;
  // Constructs the object only; bytes of the block beyond sizeof(ChrActPntSlot) are not
  // initialized here.
  ChrActPntSlot* slot = new (block) ChrActPntSlot();
  LinkSlot(slot);
  BuildSlotDebugPage(slot);
  return slot;
}

ChrActPntSlot* ChrAttachSys::RequestActPntSlot(tl_size size) {
  if (AttachSysSlotBaseImpl* found = FindSlot(kKindActPnt, 0)) {
    // Marks the slot as found rather than new, the difference that callers of the request
    // functions read through IsReused.
    found->MarkReused();
    return static_cast<ChrActPntSlot*>(found);
  }
  ChrActPntSlot* slot = AddActPntSlot(size);
  // A new slot gets its key only after it was added; without this the next request would not be
  // sure to find it under key 0.
  if (slot) slot->SetKey(0);
  return slot;
}

void ChrAttachSys::PlayLandingSfx() {
  ChrSingleSfxSlot* slot = AddSingleSfxSlot();
  if (!slot) return;
  // With key -1 the slot stays out of reach of requests by key, so a second landing adds its own
  // slot and does not take over the first.
  slot->SetKey(-1);
  slot->Configure(true, false, 20344, -1, -1);
}

void ChrAttachSys::RequestSingleTraceSfx(tl_int32 key, tl_int32 effectId, tl_int32 part, tl_int32 dummyA,
                                         tl_int32 dummyB) {
  // Only keys from 0 up name a slot that can be replaced; with a negative key there is no earlier
  // slot to compare.
  if (key >= 0) {
    if (auto* old = static_cast<ChrSingleTraceSfxSlot*>(FindSlot(kKindTraceSfx, key))) {
      // The arguments are narrowed like the casts show before they are compared; without that, a
      // part of 255 would never equal a stored -1 and the effect would restart on each request.
      if (old->effectId != effectId || old->part != static_cast<tl_int8>(part) ||
          old->dummyIdA != static_cast<tl_int16>(dummyA) || old->dummyIdB != static_cast<tl_int16>(dummyB)) {
        // Takes the key away from the old slot, so the request below makes a new one. If key 5
        // holds effect 100 and 200 is asked for, the old slot goes on under -1 and a new slot
        // takes key 5. With equal values the old slot is kept and configured again.
        old->SetKey(-1);
      }
    }
  }
  if (ChrSingleTraceSfxSlot* slot = RequestSingleTraceSfxSlot(key)) slot->Configure(effectId, part, dummyA, dummyB);
}

void ChrAttachSys::RequestMagicGoodsUseSfx(tl_int32 key, tl_int32 effectId, tl_int32 part, tl_int32 dummy,
                                           bool restart) {
  if (key >= 0) {
    if (auto* old = static_cast<ChrMagicGoodsUseSfxSlot*>(FindSlot(kKindGoodsSfx, key))) {
      // The same replacement test as for the trace effects, except that restart forces a new slot
      // even when the values are equal.
      if (restart || old->effectId != effectId || old->part != static_cast<tl_int8>(part) ||
          old->dummyId != static_cast<tl_int16>(dummy)) {
        // For these three effects the running instance is deleted at once, and the others are left
        // to the old slot. This looks at the old slot's effect, not at the requested one.
        if (old->effectId == 22723 || old->effectId == 22724 || old->effectId == 22726) old->effect.DeleteInstance();
        old->SetKey(-1);
      }
    }
  }
  if (ChrMagicGoodsUseSfxSlot* slot = RequestMagicGoodsUseSfxSlot(key)) slot->Configure(effectId, part, dummy);
}

void ChrAttachSys::RequestSingleSe(tl_int32 type, tl_int32 key, tl_int32 id, tl_int32 dummy) {
  // Configure wants the dummy poly first, then type and id; key serves only to find the slot.
  if (ChrSingleSeSlot* slot = RequestSingleSeSlot(key)) slot->Configure(dummy, type, id);
}

// The two burn families use separate keys, 0 to 2 here and 10 to 12 for the second, so neither
// takes slots from the other and each has at most three keyed slots.
void ChrAttachSys::StartBurn(ChrIns* chr, const tl_float32 hit[3]) { StartBurnFamily(chr, hit, 0); }
void ChrAttachSys::StartBurnSecond(ChrIns* chr, const tl_float32 hit[3]) { StartBurnFamily(chr, hit, 10); }

// Finds a burn slot for a hit among three keys: the first one not burning, or else the one that
// has burned longest, which is put out and lit again.
void ChrAttachSys::StartBurnFamily(ChrIns* chr, const tl_float32 hit[3], tl_int32 firstKey) {
  if (!chr) return;
  ChrBurnSlot* chosen = nullptr;
  for (tl_int32 k = firstKey; k < firstKey + 3; ++k) {
    ChrBurnSlot* slot = RequestBurnSlot(k);
    if (!slot) continue;
    // An elapsed time of zero or below means the slot is not burning. The search stops here, so
    // slots for the later keys are not even requested.
    if (!(slot->elapsed > 0.0f)) {
      chosen = slot;
      break;
    }
    // Remembers the longest burning slot so far. With times 1.5, 4.0 and 2.2 the second key is
    // chosen; on equal times the earlier key stays.
    if (!chosen || slot->elapsed > chosen->elapsed) chosen = slot;
  }
  if (!chosen) return;
  if (chosen->elapsed > 0.0f) {
    // The key is read before Extinguish and the slot is requested afresh afterwards, so Ignite
    // works on whatever slot then holds the key and not on the old pointer.
    const tl_int32 key = chosen->GetKey();
    ChrBurnSlot::Extinguish(*chosen);
    chosen = RequestBurnSlot(key);
    if (!chosen) return;
  }
  ChrBurnSlot::Ignite(*chr, *chosen, hit);
}

void ChrAttachSys::SetCamouflage(tl_int32 priority, tl_float32 nearDistance, tl_float32 farDistance,
                                 tl_float32 farAlpha, tl_float32 nearAlpha, bool camouflage) {
  if (ChrCamouflageSlot* slot = RequestCamouflageSlot()) {
    // The flag moves from last place to first, and the slot also gets the attach system that it
    // belongs to.
    slot->Set(camouflage, *this, priority, nearDistance, farDistance, farAlpha, nearAlpha);
  }
}

void ChrAttachSys::RequestActPnt(ChrIns& chr) {
  ChrDmyPoly polys[kMaxAttachDmyPolys];
  tl_int32 n = GetChrAttachLinks().CollectDmyPolys(chr, 220, 228, polys, kMaxAttachDmyPolys);
  // The count is brought into 0 to kMaxAttachDmyPolys before it is used, since it decides both the
  // block size and the setup. A negative answer counts as no points, and a slot is still requested
  // then.
  if (n < 0) n = 0;
  if (n > kMaxAttachDmyPolys) n = kMaxAttachDmyPolys;
  if (ChrActPntSlot* slot = RequestActPntSlot(ChrActPntSlot::SizeFor(n))) slot->Setup(n);
}

void ChrAttachSys::RequestShinpanshaHara() {
  // Only sets a bit, so several requests in one frame have the effect of one.
  if (ChrShinpanshaHaraSlot* slot = RequestShinpanshaHaraSlot()) slot->flags |= 1;
}

// The first request starts the timer and answers 0; later ones leave the timer alone, ignore
// instant and report on its progress.
tl_int32 ChrAttachSys::RequestSoulDead(bool instant) {
  ChrSoulDeadSlot* slot = RequestSoulDeadSlot();
  if (!slot) return 0;
  if (!slot->IsReused()) {
    slot->timer = instant ? 0.0f : 3.25f;
    return 0;
  }
  // Both bounds are strict: a timer still at 3.25 gives 0, one at 2.0 gives 100, and one that has
  // reached 0 gives 0 again.
  return slot->timer > 0.0f && slot->timer < 3.25f ? 100 : 0;
}

}  // namespace NS_ZARN

namespace NS_ZARN {

ChrFootEffectSlot* ChrAttachSys::AddFootEffectSlot() { return AddKindSlot<ChrFootEffectSlot>(4); }
ChrConditionSfxSeSlot* ChrAttachSys::AddConditionSfxSeSlot() { return AddKindSlot<ChrConditionSfxSeSlot>(4); }
ChrConditionSfxSeSlot* ChrAttachSys::RequestConditionSfxSeSlot(tl_int32 key) {
  return RequestKindSlot<ChrConditionSfxSeSlot>(20, key);
}

void ChrAttachSys::StartFootEffect(ChrIns& chr, tl_int32 baseId, tl_int32 dummy) {
  // A negative base id means no effect, and a character that is not shown gets none either; both
  // are settled before a slot is taken.
  if (baseId < 0 || !IsOwnerShown(chr)) return;
  if (ChrFootEffectSlot* slot = AddFootEffectSlot()) slot->Start(chr, baseId, dummy);
}

// Keeps a lasting effect and sound under a key and plays the start effect beside it once. The slot
// is returned so that the caller can go on using it, or null when none could be had.
ChrConditionSfxSeSlot* ChrAttachSys::StartConditionSfxSe(tl_int32 key, tl_int32 dummy, tl_int32 sfx, tl_int32 sound,
                                                         tl_int32 startDummy, tl_int32 startSfx, tl_int32 startSound,
                                                         tl_int32 endDummy, tl_int32 endSfx, tl_int32 endSound) {
  ChrConditionSfxSeSlot* slot = RequestConditionSfxSeSlot(key);
  if (!slot) return nullptr;
  // The start effect belongs to the first request only; without the reuse test it would play again
  // on each repeat. A negative startSfx skips the start slot altogether, startSound included.
  if (!slot->IsReused() && startSfx >= 0) {
    if (ChrConditionSfxSeSlot* start = AddConditionSfxSeSlot()) {
      // The start effect gets an unkeyed slot of its own, so the Set below does not overwrite it.
      // Its three release ids are -1, as it has nothing to play at its end.
      start->SetKey(-1);
      start->Set(true, startDummy, startSfx, startSound, -1, -1, -1);
    }
  }
  // Runs on new and reused slots alike, so a repeated request can bring new ids under the same
  // key.
  slot->Set(false, dummy, sfx, sound, endDummy, endSfx, endSound);
  return slot;
}

}  // namespace NS_ZARN

namespace NS_ZARN {

ChrColiseumEntrantSlot* ChrAttachSys::AddColiseumEntrantSlot() { return AddKindSlot<ChrColiseumEntrantSlot>(4); }
ChrColiseumEntrantSlot* ChrAttachSys::RequestColiseumEntrantSlot() {
  return RequestKindSlot<ChrColiseumEntrantSlot>(33, 0);
}
ChrRescueSignSlot* ChrAttachSys::AddRescueSignSlot() { return AddKindSlot<ChrRescueSignSlot>(4); }
ChrRetributionMagicSlot* ChrAttachSys::AddRetributionMagicSlot() { return AddKindSlot<ChrRetributionMagicSlot>(4); }
ChrRetributionMagicSlot* ChrAttachSys::RequestRetributionMagicSlot() {
  return RequestKindSlot<ChrRetributionMagicSlot>(31, 0);
}
ChrResonanceMagicSlot* ChrAttachSys::AddResonanceMagicSlot() { return AddKindSlot<ChrResonanceMagicSlot>(4); }
ChrResonanceMagicSlot* ChrAttachSys::RequestResonanceMagicSlot() { return RequestKindSlot<ChrResonanceMagicSlot>(30, 0); }
ChrLanternSlot* ChrAttachSys::AddLanternSlot() { return AddKindSlot<ChrLanternSlot>(4); }
ChrLanternSlot* ChrAttachSys::RequestLanternSlot() { return RequestKindSlot<ChrLanternSlot>(12, 0); }

ChrColiseumEntrantSlot* ChrAttachSys::RequestColiseumEntrant() {
  ChrColiseumEntrantSlot* slot = RequestColiseumEntrantSlot();
  if (!slot) return nullptr;
  slot->flags |= 1;
  // The comma joins both assignments under the if. They apply to a new slot only, so a repeated
  // request neither restarts the 5.0 timer nor clears the entrant.
  if (!slot->IsReused()) slot->timer = 5.0f, slot->entrant = nullptr;
  return slot;
}

void ChrAttachSys::RequestRescueSign(tl_int32 key) {
  // Random signs may use keys 2 and 3 only; key 4 of the same kind belongs to
  // RequestRescueSignRow, so the two never configure the same slot.
  if (key != 2 && key != 3) return;
  ChrRescueSignSlot* slot = RequestKindSlot<ChrRescueSignSlot>(27, key);
  if (slot) slot->ConfigureRandom();
}

void ChrAttachSys::RequestRescueSignRow(tl_int32 variant, tl_int32 signKind) {
  if (ChrRescueSignSlot* slot = RequestKindSlot<ChrRescueSignSlot>(27, 4)) slot->ConfigureRow(variant, signKind);
}

void ChrAttachSys::RequestLantern(bool second, bool first) {
  if (ChrLanternSlot* slot = RequestLanternSlot()) slot->Configure(second, first);
}

void ChrAttachSys::RequestResonanceMagic() {
  if (ChrResonanceMagicSlot* slot = RequestResonanceMagicSlot()) slot->Request();
}

void ChrAttachSys::AddRetributionHit() {
  // Hits gather on the single slot with key 0; a request per hit reaches the same slot instead of
  // adding another.
  if (ChrRetributionMagicSlot* slot = RequestRetributionMagicSlot()) slot->AddHit();
}

}  // namespace NS_ZARN

namespace NS_ZARN {

ChrWepEnchantSlot* ChrAttachSys::AddWepEnchantSlot() { return AddKindSlot<ChrWepEnchantSlot>(4); }

void ChrAttachSys::RequestWepEnchant(tl_int32 weapon, tl_int32 effectId, tl_int32 soundId, tl_int32 lookType,
                                     bool lookBit) {
  // The weapon index is also the slot key, so each of the two weapons has its own enchantment slot
  // and other values are turned away.
  if (weapon != 0 && weapon != 1) return;
  if (ChrWepEnchantSlot* slot = RequestKindSlot<ChrWepEnchantSlot>(18, weapon)) {
    // Configure takes the sound id before the effect id, the reverse of this function's own order.
    // Both are tl_int32, so the compiler would not notice a swap.
    slot->Configure(weapon == 1, lookBit, soundId, effectId, lookType);
  }
}

}  // namespace NS_ZARN

namespace NS_ZARN {

ChrRigidOffsetSfxSlot* ChrAttachSys::AddRigidOffsetSfxSlot() { return AddKindSlot<ChrRigidOffsetSfxSlot>(16); }
ChrSoulEatSlot* ChrAttachSys::AddSoulEatSlot() { return AddKindSlot<ChrSoulEatSlot>(16); }

}  // namespace NS_ZARN

namespace NS_ZARN {

ChrSorceryWepSlot* ChrAttachSys::AddSorceryWepSlot() { return AddKindSlot<ChrSorceryWepSlot>(4); }
ChrSorceryWepSlot* ChrAttachSys::RequestSorceryWepSlot() { return RequestKindSlot<ChrSorceryWepSlot>(11, 0); }

}  // namespace NS_ZARN

namespace NS_ZARN {

// Returns whether the character was found, not whether the effect changed: it is true even when no
// slot could be had or there was nothing to switch off.
bool SwitchChrShineTreasure(tl_int32 chrHandle, tl_int32 effectId, bool on) {
  const WorldChrManImp* man = WorldChrManImp::GetInstance();
  ChrIns* chr = man ? man->GetChrInsByHandle(chrHandle) : nullptr;
  if (!chr) return false;
  if (on) {
    if (ChrShineTreasureSlot* slot = chr->attachSys.RequestShineTreasureSlot()) slot->Configure(effectId);
  } else if (auto* slot = static_cast<ChrShineTreasureSlot*>(chr->attachSys.FindSlot(0, 0))) {
    // Clears the on bit and leaves the slot linked. The cast is there because the mask operation
    // is done in int.
    slot->flags = static_cast<tl_uint16>(slot->flags & ~ChrShineTreasureSlot::kOn);
  }
  return true;
}

}  // namespace NS_ZARN
