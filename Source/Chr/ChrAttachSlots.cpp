// The requested effect slots and the body sound slot.
#include "Source/Chr/ChrAttachSlots.h"

#include <cmath>
#include <new>

#include "ClassLibrary/Core/Kernel/Memory/TLNew.h"
#include "Source/Chr/ChrAttachLinks.h"
#include "Source/Chr/ChrIns.h"

namespace NS_ZARN {

AttachMatrix ChrOwnTransform(const ChrIns& chr) {
  tl_float32 rows[12];
  chr.GetRotationMatrix(rows);
  return AttachMatrix::FromRows34(rows);
}

// The part picks the fallback. With part 2 and a player whose part model lacks the dummy polygon,
// the answer is the identity; with part 2 and no player it is the character's own transform. Each
// call gives a usable matrix, so the slots spawn and move effects without testing for failure.
AttachMatrix ResolveChrAttachPoint(const CHR_ATTACHSYS_SLOT_UPDATE_ARG& arg, tl_int32 dummyId, tl_int32 part) {
  const ChrIns& chr = *arg.chr;
  if (dummyId < 0) return ChrOwnTransform(chr);
  AttachMatrix out;
  if (part < 0) {
    // The links may refuse after touching the output, so it is reset to a fresh matrix here.
    if (!GetChrAttachLinks().GetDummyPolyTransform(chr, dummyId, out)) out = AttachMatrix();
    return out;
  }
  if (arg.player && GetChrAttachLinks().GetPartDummyPolyTransform(*arg.player, part, dummyId, out)) return out;
  if (arg.player) return AttachMatrix();
  return ChrOwnTransform(chr);
}

namespace {

// Makes a slot that no list holds yet. The Update that asks for it returns it as its successor,
// and that return value is the only way it gets out. Null when the allocation fails, which callers
// must test. The alignment is raised to at least 4.
template <class T>
T* NewLooseSlot() {
  void* block = AllocAttachSlot(sizeof(T), alignof(T) < 4 ? 4 : alignof(T));
  return block ? new (block) T() : nullptr;
}

// Stores the owner's shown answer in `bit` of `flags` and tells `apply` when it changed.
template <class F, class Flags>
void UpdateSlotVisibility(const CHR_ATTACHSYS_SLOT_UPDATE_ARG& arg, Flags& flags, Flags bit, F apply) {
  // The bit remembers the last answer, so apply runs only on a change. Configure sets it on a
  // fresh slot: if the owner is hidden at the spawn, shown is false against a set bit and the new
  // effect is hidden in the same update.
  const bool shown = ChrAttachSys::IsOwnerShown(*arg.chr);
  if (shown == ((flags & bit) != 0)) return;
  apply(shown);
  flags = static_cast<Flags>(shown ? (flags | bit) : (flags & ~bit));
}

void SlotPosition3(const AttachMatrix& m, tl_float32 out[3]) { out[0] = m.X(), out[1] = m.Y(), out[2] = m.Z(); }

}  // namespace

// ---- ChrSingleSfxSlot

ChrSingleSfxSlot::~ChrSingleSfxSlot() { effect.DeleteInstanceTree(); }

// Const, yet it edits the mutable fields. A kept slot survives the call but loses its keep and its
// requests, so the next Update has nothing to refill the request from, sees -1 against the running
// effect id and ends the effect along the normal path.
bool ChrSingleSfxSlot::KeepOnDeath() const {
  if (flags & kKeepActive) {
    flags = static_cast<tl_uint16>(flags & ~kKeep);
    requestedEffectId = -1, requestedDummyId = -1, requestedPart = -1;
  }
  return true;
}

bool ChrSingleSfxSlot::KeepOnSweep() {
  effect.DeleteInstanceTree();
  return false;
}

// On a reused slot only the requests and the keep bit change; the running effect is untouched
// until Update compares the two sets. The softEnd argument counts only for a fresh slot. The dummy
// id is narrowed to 16 bits and the part to 8.
void ChrSingleSfxSlot::Configure(bool softEnd, bool keep, tl_int32 effectIdIn, tl_int32 partIn, tl_int32 dummy) {
  requestedEffectId = effectIdIn;
  requestedDummyId = static_cast<tl_int16>(dummy);
  if (IsReused()) {
    requestedPart = static_cast<tl_int8>(partIn);
    flags = static_cast<tl_uint16>(keep ? (flags | kKeep) : (flags & ~kKeep));
    return;
  }
  dummyId = static_cast<tl_int16>(dummy);
  part = requestedPart = static_cast<tl_int8>(partIn);
  effectId = -1;
  // 0x7E covers bits 1 to 6, from kSoftEnd to kHandedOver, so each state bit but kDrawn starts
  // clear.
  flags = static_cast<tl_uint16>(flags & ~0x7E);
  if (softEnd) flags |= kSoftEnd | kSoftEndCopy;
  // The keep needs a key of 0 or more, since Update treats an unstarted slot with a negative key
  // as a one-off.
  if (keep && key >= 0) flags |= kKeepActive | kKeep;
  flags |= kDrawn;
}

AttachSysSlotBaseImpl* ChrSingleSfxSlot::Update(tl_float32, const CHR_ATTACHSYS_SLOT_UPDATE_ARG& arg) {
  AttachSysSlotBaseImpl* successor = nullptr;
  // Without a new request, a kept or handed-over slot asks again for what it already runs. A kept
  // effect 500 then compares 500 with 500 and goes on; without the keep it compares -1 with 500
  // and ends. This must come before the comparison below.
  if ((flags & (kKeep | kHandedOver)) && requestedEffectId < 0) {
    requestedEffectId = effectId, requestedDummyId = dummyId, requestedPart = part;
  }
  if (flags & kStarted) {
    // Uses the running dummy id and part, not the requested ones, so an effect that is being
    // replaced finishes at its old place.
    effect.SetTransform(ResolveChrAttachPoint(arg, dummyId, part));
    if (!(flags & kHandedOver)) {
      if (requestedEffectId != effectId || requestedDummyId != dummyId || requestedPart != part) {
        // Only a positive id gets a successor; a missing request (-1) just ends the effect. If the
        // successor can't be allocated, the old effect ends all the same.
        if (requestedEffectId > 0) {
          if (ChrSingleSfxSlot* next = NewLooseSlot<ChrSingleSfxSlot>()) {
            // The key goes in before Configure, which reads it to decide whether the keep is
            // granted.
            next->SetKey(key);
            next->Configure((flags & kSoftEndCopy) != 0, (flags & kKeep) != 0, requestedEffectId, requestedPart,
                            requestedDummyId);
            successor = next;
          }
        }
        // A soft end stops emission and lets what is already out fade, which is why the slot lives
        // on until its effect is empty. Otherwise the instance is deleted at once.
        if (flags & kSoftEnd) {
          effect.StopEmission();
        } else {
          effect.DeleteInstance();
        }
        flags |= kHandedOver;
        // The successor now carries the key, so this slot must give it up. kStarted stays set,
        // which keeps the negative key from leading into the one-off branch.
        SetKey(-1);
      }
    } else if (effect.IsEmpty()) {
      EndSlot();
    }
    // Requests last for one update: a slot without the keep must be configured again before the
    // next one or its effect ends.
    requestedDummyId = -1, requestedPart = -1, requestedEffectId = -1;
    // kKeepActive copies the keep as of this update, and KeepOnDeath acts only on that copy.
    flags = static_cast<tl_uint16>((flags & kKeep) ? (flags | kKeepActive) : (flags & ~kKeepActive));
  } else {
    const AttachMatrix at = ResolveChrAttachPoint(arg, requestedDummyId, requestedPart);
    // A one-off is spawned through a local handle and the slot ends at once, so later updates
    // neither move nor hide the effect.
    if (key < 0) {
      AttachEffect oneOff;
      oneOff.Spawn(requestedEffectId, at);
      EndSlot();
      return nullptr;
    }
    // A negative id spawns nothing, but the slot still counts as started.
    if (requestedEffectId >= 0) effect.Spawn(requestedEffectId, at);
    effectId = requestedEffectId, dummyId = requestedDummyId, part = requestedPart;
    flags |= kStarted;
    flags = static_cast<tl_uint16>((flags & kKeep) ? (flags | kKeepActive) : (flags & ~kKeepActive));
    requestedEffectId = -1, requestedDummyId = -1, requestedPart = -1;
  }
  UpdateSlotVisibility(arg, flags, static_cast<tl_uint16>(kDrawn), [this](bool v) { effect.SetVisible(v); });
  return successor;
}

// ---- ChrMultiSfxSlot

namespace {

// The attach matrices of a multi slot: the character's transform for a negative id, else
// every dummy polygon of the id on its model. Answers the number written.
tl_int32 MultiMatrices(const ChrIns& chr, tl_int32 dummyId, AttachMatrix* out) {
  // The output must have room for kMaxAttachDmyPolys matrices.
  if (dummyId < 0) {
    out[0] = ChrOwnTransform(chr);
    return 1;
  }
  ChrDmyPoly polys[kMaxAttachDmyPolys];
  tl_int32 n = GetChrAttachLinks().CollectDmyPolys(chr, dummyId, dummyId, polys, kMaxAttachDmyPolys);
  // The links answer how many there are, not how many were written: with 200 matches only 128
  // entries are filled, so the count is cut to 128 before the copy.
  if (n > kMaxAttachDmyPolys) n = kMaxAttachDmyPolys;
  if (n < 0) n = 0;
  for (tl_int32 i = 0; i < n; ++i) out[i] = polys[i].world;
  return n;
}

// Raw memory with each handle constructed in place; FreeEffects is its counterpart. Null for a
// count of 0 or less and when the allocation fails, so the caller derives its effect count from
// the pointer.
AttachEffect* NewEffectArray(tl_int32 n) {
  if (n <= 0) return nullptr;
  void* block = TLAllocate(sizeof(AttachEffect) * static_cast<tl_size>(n), 8, TLGetDefaultHeap());
  if (!block) return nullptr;
  AttachEffect* e = static_cast<AttachEffect*>(block);
  for (tl_int32 i = 0; i < n; ++i) new (&e[i]) AttachEffect();
  return e;
}

}  // namespace

ChrMultiSfxSlot::~ChrMultiSfxSlot() { FreeEffects(true); }

// Ends each effect before the block goes back, because no handle destructor is run. Pointer and
// count are reset together, so later loops over the effects do nothing and a second call is
// harmless.
void ChrMultiSfxSlot::FreeEffects(bool deleteTrees) {
  for (tl_int32 i = 0; i < effectCount && effects; ++i) {
    if (deleteTrees) {
      effects[i].DeleteInstanceTree();
    } else {
      effects[i].DeleteInstance();
    }
  }
  if (effects) TLDeallocate(effects);
  effects = nullptr;
  effectCount = 0;
}

bool ChrMultiSfxSlot::KeepOnDeath() const {
  if (flags & kKeepActive) {
    flags = static_cast<tl_uint16>(flags & ~kKeep);
    requestedEffectId = -1, requestedDummyId = -1;
  }
  return true;
}

// Only the effects go here; the array stays until the destructor frees it.
bool ChrMultiSfxSlot::KeepOnSweep() {
  for (tl_int32 i = 0; i < effectCount && effects; ++i) effects[i].DeleteInstanceTree();
  return false;
}

void ChrMultiSfxSlot::Configure(bool keep, tl_int32 effectIdIn, tl_int32 dummy) {
  requestedEffectId = effectIdIn;
  requestedDummyId = static_cast<tl_int16>(dummy);
  if (IsReused()) {
    flags = static_cast<tl_uint16>(keep ? (flags | kKeep) : (flags & ~kKeep));
    return;
  }
  dummyId = static_cast<tl_int16>(dummy);
  effectId = -1;
  flags = static_cast<tl_uint16>(flags & ~(kKeepActive | kKeep | kStarted | kHandedOver));
  if (keep && key >= 0) flags |= kKeepActive | kKeep;
  // Every fresh multi slot ends softly, so there is no argument for it and nothing to pass to a
  // successor.
  flags |= kDrawn | kSoftEnd;
  effectCount = 0;
  effects = nullptr;
}

AttachSysSlotBaseImpl* ChrMultiSfxSlot::Update(tl_float32, const CHR_ATTACHSYS_SLOT_UPDATE_ARG& arg) {
  AttachSysSlotBaseImpl* successor = nullptr;
  // Same refill as in the single slot: a kept or handed-over slot without a request compares equal
  // to itself.
  if ((flags & (kKeep | kHandedOver)) && requestedEffectId < 0) requestedEffectId = effectId, requestedDummyId = dummyId;
  AttachMatrix matrices[kMaxAttachDmyPolys];
  if (flags & kStarted) {
    const tl_int32 n = MultiMatrices(*arg.chr, dummyId, matrices);
    // Effect i belongs to matrix i, so a changed number breaks the pairing. With 4 effects and 3
    // matrices all 4 are deleted and the count becomes 0, so the loops below never read past the
    // matrices that were written.
    if (n != effectCount) FreeEffects(false);
    for (tl_int32 i = 0; i < effectCount; ++i) effects[i].SetTransform(NormalizedPlacement(matrices[i]));
    if (flags & kHandedOver) {
      bool anyLive = false;
      // IsEmpty stands on the left of the or, so it is called for each effect even after a live
      // one is found.
      for (tl_int32 i = 0; i < effectCount; ++i) anyLive = !effects[i].IsEmpty() || anyLive;
      if (effectCount == 0 || !anyLive) EndSlot();
    } else if (requestedEffectId != effectId || requestedDummyId != dummyId) {
      if (requestedEffectId > 0) {
        if (ChrMultiSfxSlot* next = NewLooseSlot<ChrMultiSfxSlot>()) {
          next->SetKey(key);
          next->Configure((flags & kKeep) != 0, requestedEffectId, requestedDummyId);
          successor = next;
        }
      }
      for (tl_int32 i = 0; i < effectCount; ++i) {
        if (flags & kSoftEnd) {
          effects[i].StopEmission();
        } else {
          effects[i].DeleteInstance();
        }
      }
      flags |= kHandedOver;
      SetKey(-1);
    }
    requestedEffectId = -1, requestedDummyId = -1;
    flags = static_cast<tl_uint16>((flags & kKeep) ? (flags | kKeepActive) : (flags & ~kKeepActive));
  } else {
    const tl_int32 n = MultiMatrices(*arg.chr, requestedDummyId, matrices);
    if (key < 0) {
      // A one-off with several matching dummy polygons spawns one effect on each, none of them
      // held by the slot.
      for (tl_int32 i = 0; i < n; ++i) {
        AttachEffect oneOff;
        oneOff.Spawn(requestedEffectId, NormalizedPlacement(matrices[i]));
      }
      EndSlot();
      return nullptr;
    }
    effects = NewEffectArray(n);
    // No dummy polygon or a failed allocation leaves a count of 0; the slot is still marked
    // started.
    effectCount = static_cast<tl_int16>(effects ? n : 0);
    if (requestedEffectId >= 0) {
      for (tl_int32 i = 0; i < effectCount; ++i) effects[i].Spawn(requestedEffectId, NormalizedPlacement(matrices[i]));
    }
    effectId = requestedEffectId, dummyId = requestedDummyId;
    requestedEffectId = -1, requestedDummyId = -1;
    flags |= kStarted;
    flags = static_cast<tl_uint16>((flags & kKeep) ? (flags | kKeepActive) : (flags & ~kKeepActive));
  }
  UpdateSlotVisibility(arg, flags, static_cast<tl_uint16>(kDrawn), [this](bool v) {
    for (tl_int32 i = 0; i < effectCount; ++i) effects[i].SetVisible(v);
  });
  return successor;
}

// ---- ChrSingleOneshotSfxSlot

bool ChrSingleOneshotSfxSlot::KeepOnSweep() {
  effect.DeleteInstanceTree();
  return false;
}

void ChrSingleOneshotSfxSlot::Configure(tl_int32 dummy) {
  // A repeated request while the shot runs is ignored: it neither restarts the effect nor moves it
  // to another dummy polygon.
  if (IsReused()) return;
  started = 0;
  effectId = 191;
  dummyId = static_cast<tl_int16>(dummy);
  part = -1;
}

AttachSysSlotBaseImpl* ChrSingleOneshotSfxSlot::Update(tl_float32, const CHR_ATTACHSYS_SLOT_UPDATE_ARG& arg) {
  const AttachMatrix at = ResolveChrAttachPoint(arg, dummyId, part);
  // Spawns in the first update, follows the body while the effect lives, then ends. The effect is
  // first tested for being empty one update after its spawn.
  if (!(started & 1)) {
    effect.Spawn(effectId, at);
    started |= 1;
  } else if (!effect.IsEmpty()) {
    effect.SetTransform(at);
  } else {
    effect.Clear();
    EndSlot();
  }
  return nullptr;
}

// ---- ChrSingleTraceSfxSlot

bool ChrSingleTraceSfxSlot::KeepOnSweep() {
  effect.DeleteInstanceTree();
  return false;
}

void ChrSingleTraceSfxSlot::Configure(tl_int32 effectIdIn, tl_int32 partIn, tl_int32 dummyA, tl_int32 dummyB) {
  // A repeated request only renews the slot; its effect id, part and dummy ids are ignored while
  // the slot lives.
  if (IsReused()) {
    flags |= kRequested;
    return;
  }
  effectId = effectIdIn;
  part = static_cast<tl_int8>(partIn);
  dummyIdA = static_cast<tl_int16>(dummyA);
  dummyIdB = static_cast<tl_int16>(dummyB);
  flags = static_cast<tl_uint16>((flags & ~kStarted) | kRequested | kDrawn);
}

AttachSysSlotBaseImpl* ChrSingleTraceSfxSlot::Update(tl_float32, const CHR_ATTACHSYS_SLOT_UPDATE_ARG& arg) {
  // Nobody asked since the last update, so the slot ends here and leaves deleting the effect to
  // the destructor.
  if (!(flags & kRequested)) {
    EndSlot();
    return nullptr;
  }
  const AttachMatrix a = ResolveChrAttachPoint(arg, dummyIdA, part);
  const AttachMatrix b = ResolveChrAttachPoint(arg, dummyIdB, part);
  AttachMatrix at = a;
  // The effect sits halfway between the two points and takes its orientation from the first.
  // Elements 3, 7, 11 and 15 are the translation column. Points at x 0 and x 2 give a position of
  // x 1 and, below, a scale of 1, half the distance.
  at.m[3] = (a.m[3] + b.m[3]) * 0.5f;
  at.m[7] = (a.m[7] + b.m[7]) * 0.5f;
  at.m[11] = (a.m[11] + b.m[11]) * 0.5f;
  at.m[15] = (a.m[15] + b.m[15]) * 0.5f;
  const tl_float32 dx = a.X() - b.X(), dy = a.Y() - b.Y(), dz = a.Z() - b.Z();
  const tl_float32 scale = std::sqrt(dx * dx + dy * dy + dz * dz) * 0.5f;
  if (!(flags & kStarted)) {
    effect.Spawn(effectId, at);
    effect.SetScale(scale);
    flags |= kStarted;
  } else if (!effect.IsEmpty()) {
    effect.SetScale(scale);
    effect.SetTransform(at);
  } else {
    effect.Clear();
    EndSlot();
  }
  UpdateSlotVisibility(arg, flags, static_cast<tl_uint16>(kDrawn), [this](bool v) { effect.SetVisible(v); });
  // Cleared last, so each update uses up one request and the trace lasts only while it is asked
  // for.
  flags = static_cast<tl_uint16>(flags & ~kRequested);
  return nullptr;
}

// ---- ChrMagicGoodsUseSfxSlot

bool ChrMagicGoodsUseSfxSlot::KeepOnSweep() {
  effect.DeleteInstanceTree();
  return false;
}

void ChrMagicGoodsUseSfxSlot::Configure(tl_int32 effectIdIn, tl_int32 partIn, tl_int32 dummy) {
  if (IsReused()) {
    flags |= kRequested;
    return;
  }
  effectId = effectIdIn;
  part = static_cast<tl_int8>(partIn);
  dummyId = static_cast<tl_int16>(dummy);
  flags = static_cast<tl_uint16>((flags & ~kSpawned) | kRequested);
}

AttachSysSlotBaseImpl* ChrMagicGoodsUseSfxSlot::Update(tl_float32, const CHR_ATTACHSYS_SLOT_UPDATE_ARG& arg) {
  const AttachMatrix at = ResolveChrAttachPoint(arg, dummyId, part);
  // A slot without a key needs no further requests: it spawns once if it hasn't yet, follows the
  // body and ends when its effect is empty.
  if (key < 0) {
    if (flags & kSpawned) {
      effect.SetTransform(at);
    } else {
      if (effectId >= 0) effect.Spawn(effectId, at);
      flags |= kSpawned;
    }
    if (effect.IsEmpty()) EndSlot();
  } else if (!(flags & kRequested)) {
    // The request has lapsed. Marking the slot as spawned before the key is dropped keeps the
    // keyless branch from spawning the effect anew in the next update; that branch then only waits
    // for it to be empty.
    flags |= kSpawned;
    effect.DeleteInstance();
    SetKey(-1);
  } else if (flags & kSpawned) {
    effect.SetTransform(at);
  } else {
    if (effectId >= 0) effect.Spawn(effectId, at);
    flags |= kSpawned;
  }
  flags = static_cast<tl_uint16>(flags & ~kRequested);
  return nullptr;
}

// ---- ChrSingleSeSlot

bool ChrSingleSeSlot::KeepOnSweep() {
  sound.Stop();
  return false;
}

void ChrSingleSeSlot::Configure(tl_int32 dummy, tl_int32 type, tl_int32 id) {
  requestedSoundType = type;
  requestedSoundId = id;
  requestedDummyId = static_cast<tl_int16>(dummy);
  if (IsReused()) {
    flags = static_cast<tl_uint16>(flags & ~kKeep);
    requestedPart = -1;
    return;
  }
  dummyId = static_cast<tl_int16>(dummy);
  // The running sound of a fresh slot is -1, so the first Update sees a difference from the
  // request and starts playing.
  soundType = -1, soundId = -1;
  part = -1, requestedPart = -1;
  flags = static_cast<tl_uint16>(flags & ~(kKeepCopy | kKeep));
}

AttachSysSlotBaseImpl* ChrSingleSeSlot::Update(tl_float32, const CHR_ATTACHSYS_SLOT_UPDATE_ARG& arg) {
  // A kept sound without a full request asks for itself again, place included, and so goes on
  // unchanged.
  if ((flags & kKeep) && (requestedSoundId < 0 || requestedSoundType < 0)) {
    requestedSoundId = soundId, requestedSoundType = soundType, requestedDummyId = dummyId, requestedPart = part;
  }
  tl_float32 position[3];
  const ChrIns& chr = *arg.chr;
  AttachMatrix m;
  if (requestedDummyId >= 0 && requestedPart < 0) {
    if (!GetChrAttachLinks().GetDummyPolyTransform(chr, requestedDummyId, m)) m = AttachMatrix();
    SlotPosition3(m, position);
  } else if (requestedDummyId >= 0 && arg.player &&
             GetChrAttachLinks().GetPartDummyPolyTransform(*arg.player, requestedPart, requestedDummyId, m)) {
    SlotPosition3(m, position);
  } else {
    tl_float32 p[4];
    chr.GetPosition(p);
    position[0] = p[0], position[1] = p[1], position[2] = p[2];
  }
  if (key < 0) {
    AttachSound oneOff;
    oneOff.Play(requestedSoundType, requestedSoundId, position);
    // The local handle is about to go out of scope, so the sound is told to release itself.
    oneOff.ReleaseWhenDone();
    EndSlot();
    return nullptr;
  }
  // A change is handled within the slot, with no successor: the old sound stops and the new one
  // starts under the same key. An unchanged request only moves the sound.
  if (requestedSoundType != soundType || requestedSoundId != soundId) {
    sound.Stop();
    if (requestedSoundType >= 0 || requestedSoundId >= 0) sound.Play(requestedSoundType, requestedSoundId, position);
  } else {
    sound.SetPosition(position);
  }
  // The request becomes the running state before it is cleared. Without a request and without the
  // keep, that state is -1, the sound was stopped above, and the slot ends below.
  soundId = requestedSoundId, dummyId = requestedDummyId, soundType = requestedSoundType, part = requestedPart;
  flags = static_cast<tl_uint16>((flags & kKeep) ? (flags | kKeepCopy) : (flags & ~kKeepCopy));
  requestedSoundId = -1, requestedSoundType = -1, requestedDummyId = -1, requestedPart = -1;
  if (soundId < 0 || soundType < 0) EndSlot();
  return nullptr;
}

}  // namespace NS_ZARN
