// The weapon enchantment slot: effects on the weapon's enchant points, a sound at their
// centre and the weapon model's enchant look.
#include <new>

#include "ClassLibrary/Core/Kernel/Memory/TLNew.h"
#include "Source/Chr/ChrAttachLinks.h"
#include "Source/Chr/ChrAttachSlots.h"
#include "Source/Chr/ChrIns.h"

namespace NS_ZARN {

// Keeps effects attached to a character's weapons for as long as they are asked for. Configure
// stores a request and sets the low flag bit; Update acts on it and clears that bit, so the
// request has to be renewed before the next Update or the slot winds down. The enchant slot owns a
// heap array with one effect per collected matrix, plus a sound and a look that fades. The sorcery
// slot holds one effect for each hand and picks its id from the weapon's flags.
tl_float32 ChrWepEnchantSlot::s_degenerateThreshold = 0.25f;

ChrWepEnchantSlot::~ChrWepEnchantSlot() {
  for (tl_int32 i = 0; i < effectCount && effects; ++i) effects[i].DeleteInstanceTree();
  ReleaseEffects();
  sound.Stop();
}

// The effect trees go but the array stays allocated; ReleaseEffects gives the memory back later,
// at the latest from the destructor.
bool ChrWepEnchantSlot::KeepOnSweep() {
  for (tl_int32 i = 0; i < effectCount && effects; ++i) effects[i].DeleteInstanceTree();
  sound.Stop();
  return false;
}

void ChrWepEnchantSlot::ReleaseEffects() {
  // The array is raw memory filled by placement new, so the destructors must run by hand before it
  // is freed. effectId is left alone: with effectCount at 0, Update sees a count mismatch and
  // spawns the same id again once there are points.
  if (effects) {
    for (tl_int32 i = 0; i < effectCount; ++i) {
      effects[i].DeleteInstance();
      effects[i].~AttachEffect();
    }
    TLDeallocate(effects);
  }
  effects = nullptr;
  effectCount = 0;
}

void ChrWepEnchantSlot::Configure(bool weaponBit, bool lookBitIn, tl_int32 snd, tl_int32 effect, tl_int32 lookTypeIn) {
  requestedEffectId = effect;
  requestedSoundId = snd;
  requestedLookBit = lookBitIn ? 1 : 0;
  flags = static_cast<tl_uint8>((weaponBit ? (flags | 2) : (flags & ~2)) | 1);
  requestedLookType = static_cast<tl_int8>(lookTypeIn);
  // A reused slot keeps its effects, sound and timers, so renewing a request does not restart
  // them.
  if (IsReused()) return;
  effectId = -1, soundId = -1;
  lookBit = 0;
  effects = nullptr;
  intensity = 0.0f, holdTime = 0.0f;
  effectCount = 0;
}

AttachSysSlotBaseImpl* ChrWepEnchantSlot::Update(tl_float32 dt, const CHR_ATTACHSYS_SLOT_UPDATE_ARG& arg) {
  if (!arg.player) {
    EndSlot();
    return nullptr;
  }
  ChrAttachLinks& links = GetChrAttachLinks();
  const tl_int32 part = (flags & 2) ? 7 : 8;
  const bool requested = (flags & 1) != 0;
  const tl_int32 wantedEffect = requested ? requestedEffectId : -1;
  tl_int32 wantedSound = requested ? requestedSoundId : -1;
  const tl_int32 look = requestedLookType >= 1 && requestedLookType <= 4 ? 11 + requestedLookType : 0;
  // The look fades by a fixed step per call, not by dt, so it takes about 30 updates to go fully
  // in or out. holdTime below does count dt, and one update without a request sets it back to
  // zero.
  const tl_float32 step = 0.033333335f;
  if (requested && look != 0) {
    intensity += step;
    if (intensity > 1.0f) intensity = 1.0f;
  } else {
    intensity -= step;
    if (intensity < 0.0f) intensity = 0.0f;
  }
  if (requested) {
    holdTime += dt;
    if (holdTime >= 1.0f) {
      holdTime = 1.0f;
      lookBit = requestedLookBit;
    } else {
      lookBit = 0;
    }
  } else {
    holdTime = 0.0f, lookBit = 0;
  }
  links.SetPartEnchantLook(*arg.player, part, look, intensity, lookBit != 0);

  AttachMatrix matrices[kMaxAttachDmyPolys];
  tl_int32 n = 0;
  if (wantedEffect >= 0 || effectId >= 0 || soundId >= 0) {
    n = links.CollectPartDmyPolys(*arg.player, part, 206, matrices, kMaxAttachDmyPolys);
    if (n > kMaxAttachDmyPolys) n = kMaxAttachDmyPolys;
    if (n < 0) n = 0;
  }
  const tl_float32* row = matrices[0].m;
  // The threshold is compared with a squared length: a first row of 0.4, 0, 0, 0 gives 0.16, below
  // 0.25, and the collapsed point drops both effects and sound.
  if (n >= 1 && row[0] * row[0] + row[1] * row[1] + row[2] * row[2] + row[3] * row[3] < s_degenerateThreshold) {
    wantedSound = -1;
    ReleaseEffects();
  } else if (wantedEffect < 0) {
    ReleaseEffects();
  } else if (wantedEffect != effectId || n != effectCount) {
    // A new id or a changed number of points rebuilds the whole array. If the allocation fails,
    // effectCount stays 0 and the next update with points tries again.
    ReleaseEffects();
    if (n > 0) {
      void* block = TLAllocate(sizeof(AttachEffect) * static_cast<tl_size>(n), 8, TLGetDefaultHeap());
      if (block) {
        effects = static_cast<AttachEffect*>(block);
        effectCount = static_cast<tl_int16>(n);
        for (tl_int32 i = 0; i < n; ++i) {
          new (&effects[i]) AttachEffect();
          effects[i].Spawn(wantedEffect, matrices[i]);
        }
      }
    }
    effectId = wantedEffect;
  } else {
    for (tl_int32 i = 0; i < effectCount; ++i) effects[i].SetTransform(matrices[i]);
  }
  if (wantedSound < 0) {
    sound.Stop();
    soundId = -1;
  } else {
    if (wantedSound != soundId) {
      sound.Stop();
      soundId = -1;
    }
    if (n >= 1) {
      tl_float32 centre[3] = {0, 0, 0};
      for (tl_int32 i = 0; i < n; ++i) centre[0] += matrices[i].X(), centre[1] += matrices[i].Y(), centre[2] += matrices[i].Z();
      for (tl_float32& v : centre) v /= static_cast<tl_float32>(n);
      if (soundId < 0) {
        sound.Play(5, wantedSound, centre);
        soundId = wantedSound;
      } else {
        sound.SetPosition(centre);
      }
    }
  }
  flags = static_cast<tl_uint8>(flags & ~1);
  // Without a request the slot lives on until the look has faded to zero, so the fade is not cut
  // short.
  if (effectCount == 0 && intensity <= 0.0f && lookBit == 0 && holdTime <= 0.0f) EndSlot();
  return nullptr;
}

}  // namespace NS_ZARN

namespace NS_ZARN {

// ---- ChrSorceryWepSlot

ChrSorceryWepSlot::~ChrSorceryWepSlot() {
  for (Hand& h : hands) h.entryEffect.DeleteInstanceTree();
}

void ChrSorceryWepSlot::ResetHand(Hand& hand) {
  hand.entryEffect.DeleteInstanceTree();
  hand.entryEffectId = -1;
  // The mask keeps bit 2, which tells the hand's side, and the bits from 8 up: 0x107 becomes
  // 0x104.
  hand.entryFlags &= ~0xFBu;
}

bool ChrSorceryWepSlot::KeepOnSweep() {
  for (Hand& h : hands) ResetHand(h);
  return false;
}

void ChrSorceryWepSlot::Configure(bool alternative0, bool alternative1) {
  if (!IsReused()) {
    flags = static_cast<tl_uint16>(flags & ~2);
    for (Hand& h : hands) {
      h.entryEffect.DeleteInstanceTree();
      h.entryEffectId = -1;
      h.entryFlags &= 4u;
    }
  }
  flags |= 1;
  hands[0].entryFlags = alternative0 ? (hands[0].entryFlags | 0x100u) : (hands[0].entryFlags & ~0x100u);
  hands[1].entryFlags = alternative1 ? (hands[1].entryFlags | 0x100u) : (hands[1].entryFlags & ~0x100u);
}

AttachSysSlotBaseImpl* ChrSorceryWepSlot::Update(tl_float32, const CHR_ATTACHSYS_SLOT_UPDATE_ARG& arg) {
  if (!arg.player || !(flags & 1)) {
    flags = static_cast<tl_uint16>(flags & ~1);
    EndSlot();
    return nullptr;
  }
  ChrAttachLinks& links = GetChrAttachLinks();
  const ChrIns& chr = *arg.chr;
  // The three factors multiply: alpha 0.8 with alphaScale 0.6 and fadeScale 1 gives 0.48, which
  // already hides the effects.
  const bool shown =
      ChrAttachSys::IsOwnerShown(chr) && chr.fadeScale * chr.alpha * chr.alphaScale > 0.5f;
  flags = static_cast<tl_uint16>(shown ? (flags | 2) : (flags & ~2));
  for (Hand& h : hands) {
    const bool left = (h.entryFlags & 4) != 0;
    bool flagA = false, flagB = false;
    links.GetHandWeaponFlags(*arg.player, left, flagA, flagB);
    const tl_int32 id = flagA ? 700 : flagB ? ((h.entryFlags & 0x100) ? 23160 : 710) : -1;
    AttachMatrix at;
    const bool hasPoint = links.GetDummyPolyTransform(chr, left ? 20 : 21, at);
    const bool wanted = id >= 0 && shown && hasPoint;
    if (wanted) {
      const AttachMatrix placement = NormalizedPlacement(at);
      // The same id is only moved, so the running effect carries on; another id deletes the old
      // tree before the new spawn.
      if ((h.entryFlags & 2) && h.entryEffectId == id) {
        h.entryEffect.SetTransform(placement);
      } else {
        if (h.entryFlags & 2) h.entryEffect.DeleteInstanceTree();
        h.entryFlags |= 2;
        h.entryEffectId = id;
        h.entryEffect.Spawn(id, placement);
      }
    } else if (h.entryFlags & 2) {
      h.entryEffect.DeleteInstanceTree();
      h.entryFlags &= ~(2u | 0xF8u);
      h.entryEffectId = -1;
    }
    h.entryFlags = wanted ? (h.entryFlags | 1u) : (h.entryFlags & ~1u);
  }
  flags = static_cast<tl_uint16>(flags & ~1);
  return nullptr;
}

}  // namespace NS_ZARN
