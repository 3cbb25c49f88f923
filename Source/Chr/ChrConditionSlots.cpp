// The footstep effect slot and the condition effect and sound slot.
#include <cmath>
#include <new>

#include "ClassLibrary/Core/Kernel/Memory/TLNew.h"
#include "Source/Chr/ChrAttachLinks.h"
#include "Source/Chr/ChrAttachSlots.h"
#include "Source/Chr/ChrIns.h"

namespace NS_ZARN {

namespace {

// Keeps the heading of a placement and stands it upright: Y up, X = up x Z normalised
// (a zero product stays zero), Z = X x up. Axes are the matrix columns.
void StandUpright(AttachMatrix& m) {
  // Both values are read before the columns are overwritten below. Example: Z = (0.6, 0.8, 0)
  // gives X = (0, 0, -1) and Z = (1, 0, 0), the same heading without the tilt.
  const tl_float32 zx = m.m[2], zz = m.m[10];
  // up x z = (1*zz - 0*zy, 0*zx - 0*zz, 0*zy - 1*zx)
  tl_float32 xx = zz, xy = 0.0f, xz = -zx;
  const tl_float32 len = std::sqrt(xx * xx + xz * xz);
  // A Z axis pointing straight up or down has no heading; the test avoids a division by zero and
  // leaves the X and Z columns zero.
  if (len > 0.0f) {
    xx /= len, xz /= len;
  } else {
    xx = xz = 0.0f;
  }
  // x x up = (xy*0 - xz*1, xz*0 - xx*0, xx*1 - xy*0)
  const tl_float32 nzx = -xz, nzy = 0.0f, nzz = xx;
  // Elements 3, 7 and 11 hold the translation and are left alone, so the placement keeps its
  // position.
  m.m[0] = xx, m.m[4] = xy, m.m[8] = xz;
  m.m[1] = 0.0f, m.m[5] = 1.0f, m.m[9] = 0.0f;
  m.m[2] = nzx, m.m[6] = nzy, m.m[10] = nzz;
}

// Fills `out`, which must hold kMaxAttachDmyPolys entries. A negative id means the character's own
// transform as the single entry; otherwise every dummy polygon with that id gives one. The result
// can be 0.
tl_int32 ConditionMatrices(const ChrIns& chr, tl_int32 dummyId, AttachMatrix* out) {
  if (dummyId < 0) {
    out[0] = ChrOwnTransform(chr);
    return 1;
  }
  ChrDmyPoly polys[kMaxAttachDmyPolys];
  tl_int32 n = GetChrAttachLinks().CollectDmyPolys(chr, dummyId, dummyId, polys, kMaxAttachDmyPolys);
  // The count may exceed what fitted into the array, so it is clamped before it bounds the copy.
  if (n > kMaxAttachDmyPolys) n = kMaxAttachDmyPolys;
  if (n < 0) n = 0;
  for (tl_int32 i = 0; i < n; ++i) out[i] = polys[i].world;
  return n;
}

}  // namespace

// ---- ChrFootEffectSlot

bool ChrFootEffectSlot::KeepOnSweep() {
  effect.DeleteInstanceTree();
  return false;
}

void ChrFootEffectSlot::Start(const ChrIns& chr, tl_int32 baseId, tl_int32 dummy) {
  if (IsReused()) return;
  dummyPolyId = static_cast<tl_int16>(dummy);
  // The low byte of the floor material picks the effect within a block of 256 ids: base 1000 with
  // material 0x0103 gives 1003.
  sfxId = baseId + (chr.floorMaterial & 0xFF);
  const tl_uint8 row = GetChrAttachLinks().GetHitMtrlByte12(chr.floorMaterial);
  // Bits 0-1 of the material byte go to flag bits 3-4 and its bits 2-3 to flag bits 5-6. A byte of
  // 6 (binary 0110) adds 2 << 3 = 16 and 1 << 5 = 32.
  flags = static_cast<tl_uint16>(kShown | kFollow | (row & 3) << 3 | ((row >> 2) & 3) << 5);
  floorMaterial = chr.floorMaterial;
  // The height is frozen here, so later updates keep it even when the character rises or falls.
  // Type 2 takes the character's own height, the others that of the floor surface.
  if (HeightType() == 2) {
    tl_float32 p[4];
    chr.GetPosition(p);
    forcedHeight = p[1];
  } else {
    forcedHeight = chr.floorSurfaceHeight;
  }
}

AttachSysSlotBaseImpl* ChrFootEffectSlot::Update(tl_float32, const CHR_ATTACHSYS_SLOT_UPDATE_ARG& arg) {
  const ChrIns& chr = *arg.chr;
  AttachMatrix at;
  if (dummyPolyId < 0) {
    at = ChrOwnTransform(chr);
  } else if (!GetChrAttachLinks().GetDummyPolyTransform(chr, dummyPolyId, at)) {
    at = AttachMatrix();
  }
  if (HeightType() >= 1) at.m[7] = forcedHeight;
  if (OrientationType() == 1) StandUpright(at);
  if (!(flags & kSpawned)) {
    effect.Spawn(sfxId, at);
    flags |= kSpawned;
  } else {
    // Stepping onto another floor material ends the following for good: nothing sets the flag
    // again, and the effect stays where it was last placed.
    if ((flags & kFollow) && chr.floorMaterial != floorMaterial) flags = static_cast<tl_uint16>(flags & ~kFollow);
    // Tested only from the second update on, after the effect has had its spawn.
    if (effect.IsEmpty()) {
      effect.DeleteInstance();
      EndSlot();
      return nullptr;
    }
    if (flags & kFollow) effect.SetTransform(at);
  }
  // Start sets kShown, so hiding the owner removes the effect at once instead of letting it play
  // out.
  if (ChrAttachSys::IsOwnerShown(chr) != ((flags & kShown) != 0)) {
    effect.DeleteInstanceTree();
    EndSlot();
  }
  return nullptr;
}

// ---- ChrConditionSfxSeSlot

ChrConditionSfxSeSlot::~ChrConditionSfxSeSlot() {
  FreeEffects();
  sound.Stop();
}

// The effects were built by placement new in one raw block, so each destructor is called by hand
// before the block is freed. Does nothing when no block was made.
void ChrConditionSfxSeSlot::FreeEffects() {
  if (!effects) return;
  for (tl_int32 i = 0; i < effectCount; ++i) {
    effects[i].DeleteInstance();
    effects[i].~AttachEffect();
  }
  TLDeallocate(effects);
  effects = nullptr;
  effectCount = 0;
}

bool ChrConditionSfxSeSlot::KeepOnSweep() {
  for (tl_int32 i = 0; i < effectCount && effects; ++i) effects[i].DeleteInstanceTree();
  sound.Stop();
  return false;
}

void ChrConditionSfxSeSlot::Set(bool keepAliveByEffects, tl_int32 dummy, tl_int32 sfx, tl_int32 snd, tl_int32 endDummy,
                                tl_int32 endSfx, tl_int32 endSound) {
  // A repeated request for a running slot only renews it for the coming update; the new ids are
  // ignored.
  if (IsReused()) {
    flags |= kRequested;
    return;
  }
  dummyPolyId = static_cast<tl_int16>(dummy);
  sfxId = sfx, soundId = snd;
  endDummyPolyId = static_cast<tl_int16>(endDummy);
  endSfxId = endSfx, endSoundId = endSound;
  flags = static_cast<tl_uint16>((flags & ~(kCreated | kSoundStarted | kReleased | kKeepAlive)) | kRequested | kShown |
                                 kDeactivate | (keepAliveByEffects ? kKeepAlive : 0));
  effectCount = 0;
  effects = nullptr;
}

// A request lasts one update: Set raises kRequested and this method clears it near the end. An
// update that finds it missing releases the slot, and later updates end it once its effects have
// died out.
AttachSysSlotBaseImpl* ChrConditionSfxSeSlot::Update(tl_float32, const CHR_ATTACHSYS_SLOT_UPDATE_ARG& arg) {
  const ChrIns& chr = *arg.chr;
  ChrConditionSfxSeSlot* endSlot = nullptr;
  // With kKeepAlive a live effect counts as a request, so a slot that is set only once runs until
  // its effects are finished.
  if (flags & kKeepAlive) {
    for (tl_int32 i = 0; i < effectCount; ++i) {
      if (!effects[i].IsEmpty()) flags |= kRequested;
    }
  }
  AttachMatrix matrices[kMaxAttachDmyPolys];
  const tl_int32 n = ConditionMatrices(chr, dummyPolyId, matrices);
  if (flags & kCreated) {
    // The number of dummy polygons can differ from the one at creation, so both counts bound the
    // loop.
    for (tl_int32 i = 0; i < effectCount && i < n; ++i) {
      if (!effects[i].IsEmpty()) effects[i].SetTransform(NormalizedPlacement(matrices[i]));
    }
    if (flags & kReleased) {
      // Released effects may fade out while they are shown; a hidden slot, or one without effects,
      // has nothing to wait for and ends now.
      if ((flags & kShown) && effectCount > 0) {
        bool any = false;
        for (tl_int32 i = 0; i < effectCount; ++i) any = !effects[i].IsEmpty() || any;
        if (!any) EndSlot();
      } else {
        EndSlot();
      }
    }
  } else if (flags & kReleased) {
    EndSlot();
  } else {
    if (n >= 1) {
      void* block = TLAllocate(sizeof(AttachEffect) * static_cast<tl_size>(n), 8, TLGetDefaultHeap());
      if (block) {
        effects = static_cast<AttachEffect*>(block);
        effectCount = static_cast<tl_int16>(n);
        for (tl_int32 i = 0; i < n; ++i) new (&effects[i]) AttachEffect();
        if (sfxId >= 0) {
          for (tl_int32 i = 0; i < n; ++i) effects[i].Spawn(sfxId, NormalizedPlacement(matrices[i]));
        }
      }
    }
    // Set even when there was no dummy polygon or no memory, so the creation is not tried again.
    flags |= kCreated;
  }
  if (soundId >= 0 && n > 0) {
    if (!(flags & kReleased) && (flags & kShown)) {
      // One sound serves all the points and plays at their mean: points at x = 2 and x = 4 put it
      // at x = 3.
      tl_float32 mean[3] = {0, 0, 0};
      for (tl_int32 i = 0; i < n; ++i) mean[0] += matrices[i].X(), mean[1] += matrices[i].Y(), mean[2] += matrices[i].Z();
      for (tl_float32& v : mean) v /= static_cast<tl_float32>(n);
      if (flags & kSoundStarted) {
        sound.SetPosition(mean);
      } else {
        sound.Play(5, soundId, mean);
        flags |= kSoundStarted;
      }
    } else if (flags & kSoundStarted) {
      sound.Stop();
      // Clearing the flag lets the sound start again when the owner is shown once more.
      flags = static_cast<tl_uint16>(flags & ~kSoundStarted);
    }
  }
  if (!(flags & kRequested)) {
    if (!(flags & kReleased)) {
      for (tl_int32 i = 0; i < effectCount; ++i) {
        // Stopping the emission lets what is already out fade; the other branch removes the effect
        // at once.
        if (flags & kDeactivate) {
          effects[i].StopEmission();
        } else {
          effects[i].DeleteInstance();
        }
      }
      sound.Stop();
      flags = static_cast<tl_uint16>(flags & ~kSoundStarted);
      if (endSfxId >= 0 || endSoundId >= 0) {
        flags = static_cast<tl_uint16>(flags & ~kKeepAlive);
        void* block = AllocAttachSlot(sizeof(ChrConditionSfxSeSlot), alignof(ChrConditionSfxSeSlot));
        if (block) {
          endSlot = new (block) ChrConditionSfxSeSlot();
          endSlot->SetKey(-1);
          // The end slot is requested once and lives by its own effects. It gets -1 for all its
          // end values, so it starts no further slot.
          endSlot->Set(true, endDummyPolyId, endSfxId, endSoundId, -1, -1, -1);
        }
      }
      flags |= kReleased;
    }
    SetKey(-1);
  }
  flags = static_cast<tl_uint16>((flags & kRequested) ? (flags | kWasRequested) : (flags & ~kWasRequested));
  flags = static_cast<tl_uint16>(flags & ~kRequested);
  const bool shown = ChrAttachSys::IsOwnerShown(chr);
  // Visibility is passed on only when it changes; it also reaches effects that are fading after
  // the release.
  if (shown != ((flags & kShown) != 0)) {
    flags = static_cast<tl_uint16>(shown ? (flags | kShown) : (flags & ~kShown));
    for (tl_int32 i = 0; i < effectCount; ++i) effects[i].SetVisible(shown);
  }
  return endSlot;
}

}  // namespace NS_ZARN
