// The burn, camouflage, action-point and body effect and fade slots.
#include <cmath>
#include <new>

#include "ClassLibrary/Core/Kernel/Memory/TLNew.h"
#include "Source/Chr/ChrAttachLinks.h"
#include "Source/Chr/ChrAttachSlots.h"
#include "Source/Chr/ChrCtrl.h"
#include "Source/Chr/ChrIns.h"
#include "Source/Chr/WorldChrEntry.h"
#include "Source/Chr/WorldChrManDbgImp.h"

namespace NS_ZARN {

namespace {

// The character's dummy polygons of one id (its own transform for a negative id).
tl_int32 CollectChrMatrices(const ChrIns& chr, tl_int32 id, AttachMatrix* out) {
  // The caller's buffer must hold kMaxAttachDmyPolys matrices, since up to that many are written.
  if (id < 0) {
    out[0] = ChrOwnTransform(chr);
    return 1;
  }
  ChrDmyPoly polys[kMaxAttachDmyPolys];
  // The id is passed as both ends of the range, so one id is collected. The returned count is then
  // clamped to the buffer, which keeps the copy loop inside polys and out whatever the count says.
  tl_int32 n = GetChrAttachLinks().CollectDmyPolys(chr, id, id, polys, kMaxAttachDmyPolys);
  if (n > kMaxAttachDmyPolys) n = kMaxAttachDmyPolys;
  if (n < 0) n = 0;
  for (tl_int32 i = 0; i < n; ++i) out[i] = polys[i].world;
  return n;
}

tl_float32 BurnDistance3(const AttachMatrix& m, const tl_float32 p[3]) {
  const tl_float32 dx = m.X() - p[0], dy = m.Y() - p[1], dz = m.Z() - p[2];
  return std::sqrt(dx * dx + dy * dy + dz * dz);
}

// The three tuning values are read from the debug manager on each call, so a change there affects
// later ignitions but not delays already stored.
tl_float32 BurnDelayAt(const AttachMatrix& m, const tl_float32 hit[3]) {
  const WorldChrManDbgImp& dbg = GetWorldChrManDbg();
  return BurnIgnitionDelay(BurnDistance3(m, hit), dbg.BurnTestBeginDis, dbg.BurnTestEndDist, dbg.BurnTestEndTime);
}

bool ChrNpcByte(const ChrIns& chr, tl_int32 offset, tl_uint8& out) {
  return GetChrAttachLinks().GetNpcParamByte(chr, offset, out);
}

template <class T>
T* NewBodyArray(tl_int32 n) {
  // Gives null for a count of zero or less and for a failed allocation, so callers store a count
  // of 0 in both cases. The elements are built in place in one raw block, which has to go back
  // through FreeBodyArray with the same count.
  if (n <= 0) return nullptr;
  void* block = TLAllocate(sizeof(T) * static_cast<tl_size>(n), 8, TLGetDefaultHeap());
  if (!block) return nullptr;
  T* a = static_cast<T*>(block);
  for (tl_int32 i = 0; i < n; ++i) new (&a[i]) T();
  return a;
}

template <class T>
void FreeBodyArray(T*& a, tl_int32 n) {
  // The pointer is taken by reference and cleared, so a second call does nothing. The count must
  // still be the one used at creation, because it decides how many destructors run; callers reset
  // their count afterwards.
  if (!a) return;
  for (tl_int32 i = 0; i < n; ++i) a[i].~T();
  TLDeallocate(a);
  a = nullptr;
}

template <class F, class Flags>
void UpdateBodyVisibility(const ChrIns& chr, Flags& flags, Flags bit, F apply) {
  // The flag bit remembers the visibility last applied, so apply runs just when the owner's state
  // differs from it. The bit is updated after the call to match.
  const bool shown = ChrAttachSys::IsOwnerShown(chr);
  if (shown == ((flags & bit) != 0)) return;
  apply(shown);
  flags = static_cast<Flags>(shown ? (flags | bit) : (flags & ~bit));
}

}  // namespace

// ---- ChrBurnSlot

ChrBurnSlot::~ChrBurnSlot() {
  FreeArrays();
  sound.Stop();
}

// The delays are plain floats and need no destructors, while each point's effect instance is
// deleted before the point array itself is destroyed. Both counts end at 0, so loops over them do
// nothing afterwards.
void ChrBurnSlot::FreeArrays() {
  if (ignitionDelays) TLDeallocate(ignitionDelays);
  ignitionDelays = nullptr;
  delayCount = 0;
  for (tl_int32 i = 0; i < pointCount && points; ++i) points[i].effect.DeleteInstance();
  FreeBodyArray(points, pointCount);
  pointCount = 0;
}

bool ChrBurnSlot::KeepOnSweep() {
  // Uses DeleteInstanceTree, where FreeArrays and Extinguish use DeleteInstance. The point array
  // itself stays allocated until the slot is destroyed.
  for (tl_int32 i = 0; i < pointCount && points; ++i) points[i].effect.DeleteInstanceTree();
  sound.Stop();
  return false;
}

// The first hit chooses the effect and sound and measures a delay for each burn point. A later hit
// on the same slot can merely bring those delays forward, and just until Update has turned them
// into points, because delayCount is 0 from then on.
void ChrBurnSlot::Ignite(ChrIns& chr, ChrBurnSlot& slot, const tl_float32 hit[3]) {
  AttachMatrix matrices[kMaxAttachDmyPolys];
  if (!slot.IsReused()) {
    const tl_int32 v = GetChrAttachLinks().GetBurnVariant(chr);
    tl_uint8 f = 0;
    ChrNpcByte(chr, 320, f);
    tl_int32 effectBase, soundBase;
    // The key picks the family of ids and the byte f the set within it. With v = 3, key 9 and f =
    // 1 give effect 10803 and sound 7903, while key 10 and f = 2 give effect 10983 and sound 8803.
    if (slot.key <= 9) {
      effectBase = f == 0 ? 800 : f == 1 ? 10800 : 10900;
      soundBase = 7900;
    } else {
      effectBase = f == 0 ? 880 : f == 1 ? 10880 : 10980;
      soundBase = 8800;
    }
    slot.sfxId = effectBase + v;
    slot.soundId = soundBase + v;
    slot.dummyPolyId = 200;
    const tl_int32 n = CollectChrMatrices(chr, slot.dummyPolyId, matrices);
    // With no dummy polygons or no memory delayCount is not set here, and Update ends the slot
    // when it finds no points to burn.
    if (n > 0) {
      slot.ignitionDelays = static_cast<tl_float32*>(TLAllocate(sizeof(tl_float32) * n, 8, TLGetDefaultHeap()));
      if (slot.ignitionDelays) {
        slot.delayCount = static_cast<tl_int16>(n);
        for (tl_int32 i = 0; i < n; ++i) slot.ignitionDelays[i] = BurnDelayAt(matrices[i], hit);
      }
    }
    slot.soundStarted = 0;
    return;
  }
  if (slot.delayCount <= 0) return;
  const tl_int32 n = CollectChrMatrices(chr, slot.dummyPolyId, matrices);
  // Delays are matched to matrices by index, so a different number of dummy polygons means the
  // indices no longer line up and the stored delays are left alone.
  if (n != slot.delayCount) return;
  const tl_float32 endDist = GetWorldChrManDbg().BurnTestEndDist;
  for (tl_int32 i = 0; i < n; ++i) {
    const tl_float32 d = BurnDelayAt(matrices[i], hit);
    // The earlier ignition wins. Points at or beyond the end distance of this hit keep their old
    // delay even if the new one is smaller.
    if (d < slot.ignitionDelays[i] && BurnDistance3(matrices[i], hit) < endDist) slot.ignitionDelays[i] = d;
  }
}

// Does not end the slot itself. With the stored delays at 0 the first Update creates no points,
// and with the point delays at 0 and their effects gone a later Update counts no point; either way
// Update then calls EndSlot.
void ChrBurnSlot::Extinguish(ChrBurnSlot& slot) {
  slot.SetKey(-1);
  for (tl_int32 i = 0; i < slot.delayCount; ++i) slot.ignitionDelays[i] = 0.0f;
  for (tl_int32 i = 0; i < slot.pointCount; ++i) {
    slot.points[i].delay = 0.0f;
    slot.points[i].effect.DeleteInstance();
  }
}

AttachSysSlotBaseImpl* ChrBurnSlot::Update(tl_float32 dt, const CHR_ATTACHSYS_SLOT_UPDATE_ARG& arg) {
  const ChrIns& chr = *arg.chr;
  // Before any time has passed, the delays are packed into points, leaving out those of 0 or less.
  // Delays {0, 0.4, 1.2} give two points with pointIndex 1 and 2, so each point still finds its
  // own matrix.
  if (!(elapsed > 0.0f)) {
    tl_int32 n = 0;
    for (tl_int32 i = 0; i < delayCount; ++i) n += ignitionDelays[i] > 0.0f ? 1 : 0;
    points = NewBodyArray<Point>(n);
    pointCount = points ? n : 0;
    for (tl_int32 i = 0, j = 0; i < delayCount && points; ++i) {
      if (ignitionDelays[i] > 0.0f) points[j].pointIndex = i, points[j++].delay = ignitionDelays[i];
    }
    // The delays are now held by the points. Clearing delayCount is also what makes a later Ignite
    // on this slot return early.
    if (ignitionDelays) TLDeallocate(ignitionDelays);
    ignitionDelays = nullptr;
    delayCount = 0;
  }
  elapsed += dt;
  AttachMatrix matrices[kMaxAttachDmyPolys];
  const tl_int32 n = CollectChrMatrices(chr, dummyPolyId, matrices);
  if (pointCount <= 0) {
    EndSlot();
    return nullptr;
  }
  tl_float32 pos[4];
  chr.GetPosition(pos);
  // The sound is placed at the average of the character's position and the counted points. The
  // character starts the sum with weight 1, so a weight still at 1 after the loop means nothing is
  // waiting or burning.
  tl_float32 sum[3] = {pos[0], pos[1], pos[2]};
  tl_float32 weight = 1.0f;
  for (tl_int32 i = 0; i < pointCount; ++i) {
    Point& p = points[i];
    // A model that lost burn points since ignition: the point follows the character.
    const AttachMatrix at = p.pointIndex < n ? matrices[p.pointIndex] : ChrOwnTransform(chr);
    // A waiting point counts down and spawns its effect at this frame's matrix when it reaches 0.
    // It is added to the average while it waits, which keeps the slot alive before the first
    // flame.
    if (p.delay > 0.0f) {
      p.delay -= dt;
      if (p.delay <= 0.0f) {
        p.delay = 0.0f;
        p.effect.Spawn(sfxId, at);
      }
    } else if (p.effect.IsEmpty()) {
      // The effect has ended or was deleted, so the point is left out of the average. Once this
      // holds for all points the slot ends.
      continue;
    } else {
      p.effect.SetTransform(NormalizedPlacement(at));
    }
    sum[0] += at.X(), sum[1] += at.Y(), sum[2] += at.Z();
    weight += 1.0f;
  }
  if (weight <= 1.0f) {
    EndSlot();
    return nullptr;
  }
  // With the character at x = 0 and two points at x = 3 and x = 6, the sound is placed at 9 / 3 =
  // 3.
  const tl_float32 at[3] = {sum[0] / weight, sum[1] / weight, sum[2] / weight};
  // The sound starts on the first Update that gets this far, even if its points are all still
  // waiting, and just follows the average after that.
  if (soundStarted) {
    sound.SetPosition(at);
  } else {
    sound.Play(5, soundId, at);
    soundStarted = 1;
  }
  return nullptr;
}

// ---- ChrCamouflageSlot

void ChrCamouflageSlot::Set(bool camouflage, ChrAttachSys& sys, tl_int32 prio, tl_float32 nearDist, tl_float32 farDist,
                            tl_float32 farA, tl_float32 nearA) {
  // A fresh slot takes the request as it is and starts fully opaque, so the fade begins from 1. On
  // a slot already in use, several requests may arrive before the next Update and have to be
  // merged.
  if (!IsReused()) {
    priority = prio, nearDistance = nearDist, farDistance = farDist, farAlpha = farA, nearAlpha = nearA;
    alpha = 1.0f;
    flags = static_cast<tl_uint8>((camouflage ? kCamouflaged : 0) | kRequested);
    return;
  }
  // kRequested still set means another request came since the last Update. In that case the
  // camouflage wish is kept if either request has it; otherwise the new request replaces the old
  // wish.
  const bool earlier = (flags & kRequested) != 0;
  const bool camo = earlier ? ((flags & kCamouflaged) != 0 || camouflage) : camouflage;
  flags = static_cast<tl_uint8>(camo ? (flags | kCamouflaged) : (flags & ~kCamouflaged));
  // A lower number wins and a tie keeps the earlier request. After a request of priority 5, one of
  // 3 replaces its distances and alphas, and another of 3 is then refused.
  if (earlier && !(prio < priority)) return;
  nearDistance = nearDist, farDistance = farDist, farAlpha = farA, priority = prio, nearAlpha = nearA;
  flags |= kRequested;
  // While the character is in the far state, each accepted request suppresses its action points
  // for one Update: bit 1 is read and cleared in ChrActPntSlot::Update. The cast is unchecked, so
  // the slot found under 16 and 0 must be a ChrActPntSlot.
  if (flags & kFar) {
    if (auto* points = static_cast<ChrActPntSlot*>(sys.FindSlot(16, 0))) points->flags |= 1;
    if (AttachSysSlotBaseImpl* multi = sys.FindSlot(3, 10000)) multi->EndSlot();
  }
}

AttachSysSlotBaseImpl* ChrCamouflageSlot::Update(tl_float32, const CHR_ATTACHSYS_SLOT_UPDATE_ARG& arg) {
  ChrIns& chr = *arg.chr;
  if (flags & kRequested) {
    tl_float32 self[4], player[4];
    chr.GetPhysicsPosition(self);
    if (GetChrAttachLinks().GetLocalPlayerPosition(player)) {
      const tl_float32 dx = self[0] - player[0], dy = self[1] - player[1], dz = self[2] - player[2];
      const tl_float32 d = std::sqrt(dx * dx + dy * dy + dz * dz);
      // Two distances keep the state from flickering at one border. With near 10 and far 15, a
      // character moving away turns far beyond 15 and stays far at 12 on the way back, until it is
      // closer than 10. Without a local player position the state is left as it was.
      if ((flags & kFar) && d < nearDistance) flags = static_cast<tl_uint8>(flags & ~kFar);
      if (!(flags & kFar) && d > farDistance) flags |= kFar;
    }
  } else {
    flags = static_cast<tl_uint8>(flags & ~kFar);
  }
  tl_float32 target = 1.0f;
  if (flags & kFar) {
    target = farAlpha;
  } else if (flags & kRequested) {
    target = nearAlpha;
  } else {
    // Without a request the character fades back in, and the slot ends once alpha passes 1. The
    // step is per Update and does not depend on the frame time.
    alpha += 0.05f;
    if (alpha > 1.0f) {
      EndSlot();
      alpha = 1.0f;
    }
  }
  if (flags & (kFar | kRequested)) {
    // Moves alpha towards the target by at most 0.05 and stops on it. From 0.52 with a target of
    // 0.5 the step gives 0.47, which is raised back to 0.5.
    if (alpha >= target) {
      alpha -= 0.05f;
      if (alpha < target) alpha = target;
    } else {
      alpha += 0.05f;
      if (alpha > target) alpha = target;
    }
  }
  // Multiplied rather than assigned, so that it combines with other fades on the same character,
  // such as the one in ChrSoulDeadSlot.
  chr.alphaScale *= alpha;
  // kCamouflaged is not cleared by Update, so the state bit is still set on the character during
  // the fade back.
  if (flags & kCamouflaged) chr.stateFlags4 |= 0x80;
  // A request lasts for one Update. Set has to be called again before the next one to keep the
  // fade going.
  flags = static_cast<tl_uint8>(flags & ~kRequested);
  return nullptr;
}

// ---- ChrActPntSlot

ChrActPntSlot::~ChrActPntSlot() {
  // The slot owns its action points and hands each one back through the links.
  Entry* e = Entries();
  for (tl_int32 i = 0; i < pointCount; ++i) {
    if (e[i].point) GetChrAttachLinks().ReleaseActPnt(e[i].point);
    e[i].point = nullptr;
  }
}

void ChrActPntSlot::Setup(tl_int32 n) {
  // Setup overwrites the entries without releasing their points, so it must not touch a slot
  // already in use.
  if (IsReused()) return;
  flags = static_cast<tl_uint16>(flags & ~1);
  pointCount = static_cast<tl_int16>(n);
  const tl_float32 life = GetChrAttachLinks().GetActPntLifeTime();
  Entry* e = Entries();
  for (tl_int32 i = 0; i < n; ++i) e[i] = Entry{life, nullptr};
}

ActPnt* ChrActPntSlot::FindValidPoint() const {
  // The first match in entry order is returned, or null when none is lockable. The point still
  // belongs to the slot and is released with it.
  const Entry* e = Entries();
  for (tl_int32 i = 0; i < pointCount; ++i) {
    if (e[i].point && (e[i].point->flags & ActPnt::kLockValid)) return e[i].point;
  }
  return nullptr;
}

AttachSysSlotBaseImpl* ChrActPntSlot::Update(tl_float32 dt, const CHR_ATTACHSYS_SLOT_UPDATE_ARG& arg) {
  ChrIns& chr = *arg.chr;
  ChrAttachLinks& links = GetChrAttachLinks();
  // lockOk governs the points of ids 220 to 227 and specialOk the one of id 228. When either is
  // false its points stay valid until their life timers run out; dropNow removes that grace time
  // for ids 220 to 227.
  bool lockOk = true, specialOk = true, dropNow = false;
  if (chr.hp < 1 || links.IsInactive(chr)) {
    lockOk = specialOk = false;
    dropNow = (links.GetActionStateFlags(chr) & 0x200000u) != 0;
  }
  const tl_float32 fallLimit = GetWorldChrManDbg().lockTestFallHeight;
  // A limit of 0 or less switches the fall test off. Falling affects the ordinary lock points but
  // leaves the special one alone.
  if (fallLimit > 0.0f && chr.GetCtrl() && chr.GetCtrl()->GetFallHeight() > fallLimit) lockOk = false;
  // One-shot suppression, set by ChrCamouflageSlot::Set. It is cleared here and has to be set
  // again for each Update it should cover.
  if (flags & 1) {
    lockOk = specialOk = false;
    flags = static_cast<tl_uint16>(flags & ~1);
  }
  ChrDmyPoly polys[kMaxAttachDmyPolys];
  tl_int32 n = links.CollectDmyPolys(chr, 220, 228, polys, kMaxAttachDmyPolys);
  if (n > kMaxAttachDmyPolys) n = kMaxAttachDmyPolys;
  // Only the dummy polygons present are read; entries past them are left as they are.
  const tl_int32 count = n < pointCount ? n : pointCount;
  const tl_float32 life = links.GetActPntLifeTime();
  Entry* e = Entries();
  // Entries are paired with the dummy polygons by their place in the collected list, not by id.
  for (tl_int32 i = 0; i < count; ++i) {
    const tl_int32 id = polys[i].refId;
    if (id >= 220 && id <= 227) {
      // The action point is created when first needed. If the allocation fails the timers still
      // run and the next Update tries again.
      if (!e[i].point) {
        e[i].point = links.AllocActPnt(chr.GetHandle());
        tl_uint8 v = 0;
        ChrNpcByte(chr, 305, v);
        if (e[i].point) e[i].point->lockRadius = v;
      }
      // Bit 0 of the mask stands for id 220 and bit 7 for id 227, so a mask of 0x04 suppresses id
      // 222 alone.
      const bool masked = (chr.actPntInvalidateMask >> (id - 220)) & 1;
      tl_uint8 bits = 0;
      if (lockOk && !masked) {
        e[i].lifeTimer = life;
      } else {
        // A suppressed point stays lockable while its timer is above 0. With a life time of 0.25
        // and frames of 0.1 the timer goes to 0.15, 0.05 and then below 0, so the point is valid
        // for two more Updates and drops out in the third.
        e[i].lifeTimer = dropNow ? 0.0f : e[i].lifeTimer - dt;
        bits |= ActPnt::kLockSuppressed;
      }
      if (e[i].lifeTimer > 0.0f) {
        bits |= ActPnt::kLockValid;
      } else {
        e[i].lifeTimer = 0.0f;
      }
      if (e[i].point) {
        // Replaces just the two lock bits and leaves the point's other flags alone.
        e[i].point->flags = static_cast<tl_uint8>((e[i].point->flags & ~(ActPnt::kLockValid | ActPnt::kLockSuppressed)) | bits);
      }
    } else if (id == 228) {
      if (specialOk) {
        if (!e[i].point) {
          e[i].point = links.AllocActPnt(chr.GetHandle());
          tl_uint8 b = 0;
          if (e[i].point && ChrNpcByte(chr, 321, b)) {
            // A byte of 0 falls back to the value stored with the dummy polygon. The result is
            // rounded and clamped before the cast, because converting a float outside 0 to 255 to
            // a byte is undefined: 3.5 becomes 4 and 300 becomes 255.
            const tl_float32 raw = b != 0 ? static_cast<tl_float32>(b) : polys[i].value;
            const tl_float32 r = std::floor(raw + 0.5f);
            e[i].point->lockRadius = static_cast<tl_uint8>(r < 0.0f ? 0.0f : r > 255.0f ? 255.0f : r);
          }
        }
        e[i].lifeTimer = life;
        if (e[i].point) e[i].point->flags |= ActPnt::kSpecialValid;
      } else {
        if (!e[i].point) continue;
        // The timer is tested before it is reduced, so the Update that uses up the remaining time
        // still reports the point as valid, and the flag is cleared in the following one.
        if (e[i].lifeTimer > 0.0f) {
          e[i].lifeTimer -= dt;
          e[i].point->flags |= ActPnt::kSpecialValid;
        } else {
          e[i].lifeTimer = 0.0f;
          e[i].point->flags = static_cast<tl_uint8>(e[i].point->flags & ~ActPnt::kSpecialValid);
        }
      }
    }
    // Suppressed points are moved as well, so they are in place when they become valid again.
    if (e[i].point) {
      e[i].point->position.x = polys[i].world.X();
      e[i].point->position.y = polys[i].world.Y();
      e[i].point->position.z = polys[i].world.Z();
    }
  }
  return nullptr;
}

// ---- ChrShineTreasureSlot

bool ChrShineTreasureSlot::KeepOnSweep() {
  // The slot answers true here, unlike the other slots in these files. Update spawns the effect
  // again when it finds it empty.
  effect.DeleteInstanceTree();
  return true;
}

// A new id does not replace a running effect, because Update uses the id just when it spawns. A
// fresh slot starts as drawn, so an owner that is hidden on the first Update gets its effect
// hidden by UpdateBodyVisibility.
void ChrShineTreasureSlot::Configure(tl_int32 id) {
  effectId = id;
  flags |= kOn;
  if (!IsReused()) flags |= kDrawn;
}

AttachSysSlotBaseImpl* ChrShineTreasureSlot::Update(tl_float32, const CHR_ATTACHSYS_SLOT_UPDATE_ARG& arg) {
  if (!(flags & kOn)) {
    effectId = -1;
    effect.DeleteInstance();
    EndSlot();
    return nullptr;
  }
  // A negative id or an absent model removes the effect but leaves the slot running, so the effect
  // can return once both are there.
  if (effectId < 0 || !arg.model) {
    effect.DeleteInstance();
  } else {
    AttachMatrix at;
    if (!GetChrAttachLinks().GetDummyPolyTransform(*arg.chr, 90, at)) at = ChrOwnTransform(*arg.chr);
    if (effect.IsEmpty()) {
      effect.Spawn(effectId, at);
    } else {
      effect.SetTransform(at);
    }
  }
  UpdateBodyVisibility(*arg.chr, flags, static_cast<tl_uint16>(kDrawn), [this](bool v) { effect.SetVisible(v); });
  return nullptr;
}

// ---- ChrShinpanshaHaraSlot

bool ChrShinpanshaHaraSlot::KeepOnSweep() {
  effect.DeleteInstanceTree();
  return false;
}

AttachSysSlotBaseImpl* ChrShinpanshaHaraSlot::Update(tl_float32, const CHR_ATTACHSYS_SLOT_UPDATE_ARG& arg) {
  AttachMatrix at;
  if (!GetChrAttachLinks().GetDummyPolyTransform(*arg.chr, 221, at)) at = AttachMatrix();
  // Bit 1 is a request for a single Update and is cleared once used. If nobody sets it again, the
  // next Update deletes the effect and ends the slot.
  if (flags & 1) {
    if (!effect.IsEmpty()) {
      effect.SetTransform(at);
    } else {
      effect.Spawn(15045, at);
    }
    flags = static_cast<tl_uint16>(flags & ~1);
  } else {
    effect.DeleteInstance();
    EndSlot();
  }
  return nullptr;
}

// ---- ChrStatueDeadSlot

ChrStatueDeadSlot::~ChrStatueDeadSlot() { ReleaseHandles(); }

void ChrStatueDeadSlot::ReleaseHandles() {
  FreeBodyArray(effects, effectCount);
  effectCount = 0;
}

AttachSysSlotBaseImpl* ChrStatueDeadSlot::Update(tl_float32, const CHR_ATTACHSYS_SLOT_UPDATE_ARG& arg) {
  const tl_int32 id = stoneFlag ? 902 : 900;
  AttachMatrix matrices[kMaxAttachDmyPolys];
  const tl_int32 n = CollectChrMatrices(*arg.chr, 200, matrices);
  // A changed number of dummy polygons rebuilds all effects, as they are paired by index. After a
  // failed allocation effectCount is 0, so the next Update tries again. The id is used just for
  // spawning, so a later change of stoneFlag leaves running effects as they are.
  if (n != effectCount) {
    ReleaseHandles();
    effects = NewBodyArray<AttachEffect>(n);
    effectCount = effects ? n : 0;
    for (tl_int32 i = 0; i < effectCount; ++i) effects[i].Spawn(id, matrices[i]);
  } else {
    for (tl_int32 i = 0; i < effectCount; ++i) effects[i].SetTransform(NormalizedPlacement(matrices[i]));
  }
  return nullptr;
}

// ---- ChrSoulDeadSlot

AttachSysSlotBaseImpl* ChrSoulDeadSlot::Update(tl_float32 dt, const CHR_ATTACHSYS_SLOT_UPDATE_ARG& arg) {
  // The timer falls by 1.5 a second and its value, limited to 1, is the alpha. A timer of 1.5
  // gives a third of a second at full alpha and then a fade of two thirds of a second.
  timer -= dt * 1.5f;
  if (timer < 0.0f) timer = 0.0f;
  const WorldChrEntry* entry = arg.chr->GetEntry();
  // The fade applies while the entry is suspended, and holds at 0 once the timer has run out. A
  // character without an entry, or with one no longer suspended, ends the slot and gives up its
  // key.
  if (entry && entry->IsSuspended()) {
    arg.chr->alphaScale *= timer < 0.0f ? 0.0f : timer > 1.0f ? 1.0f : timer;
  } else {
    EndSlot();
    SetKey(-1);
  }
  return nullptr;
}

}  // namespace NS_ZARN

namespace NS_ZARN {

namespace {

// a then b (both 3x4 rows, translation last).
AttachMatrix ChrApplyThen(const AttachMatrix& a, const AttachMatrix& b) {
  // Computes b times a, with an implied last row of 0 0 0 1, which is why b's translation is added
  // in column 3 alone. If a moves by 1 along X and b turns half about Y and moves by 10 along X,
  // the result lies at x = 10 - 1 = 9.
  AttachMatrix out;
  for (int r = 0; r < 3; ++r) {
    for (int c = 0; c < 4; ++c) {
      tl_float32 v = 0.0f;
      for (int k = 0; k < 3; ++k) v += b.m[r * 4 + k] * a.m[k * 4 + c];
      if (c == 3) v += b.m[r * 4 + 3];
      out.m[r * 4 + c] = v;
    }
  }
  return out;
}

}  // namespace

// ---- ChrRigidOffsetSfxSlot

bool ChrRigidOffsetSfxSlot::KeepOnSweep() {
  effect.DeleteInstanceTree();
  return false;
}

void ChrRigidOffsetSfxSlot::Configure(const tl_float32 offset34[12], bool floatSwitch, tl_int32 effect,
                                      tl_int32 rigid) {
  if (IsReused()) return;
  effectId = effect;
  rigidIndex = static_cast<tl_int16>(rigid);
  flags = static_cast<tl_uint16>(kDrawn | (floatSwitch ? kFloatSwitch : 0));
  for (int i = 0; i < 12; ++i) offset[i] = offset34[i];
}

AttachSysSlotBaseImpl* ChrRigidOffsetSfxSlot::Update(tl_float32 dt, const CHR_ATTACHSYS_SLOT_UPDATE_ARG& arg) {
  AttachMatrix base = ChrOwnTransform(*arg.chr);
  AttachMatrix body;
  // The body matrix is separate from base, so a failed lookup leaves the character's own transform
  // in use. The offset is applied first and therefore turns with the body.
  if (GetChrAttachLinks().GetRigidBodyPosRot(*arg.chr, rigidIndex, dt, body)) base = body;
  const AttachMatrix at = ChrApplyThen(AttachMatrix::FromRows34(offset), base);
  if (flags & kSpawned) {
    // Once the effect has been spawned, finding it empty means it is over, and the slot ends
    // instead of spawning it again.
    if (!effect.IsEmpty()) {
      effect.SetTransform(at);
    } else {
      effect.DeleteInstance();
      EndSlot();
      return nullptr;
    }
  } else {
    effect.Spawn(effectId, at);
    effect.SetFloatSlot(1, (flags & kFloatSwitch) ? 1.0f : 0.0f);
    flags |= kSpawned;
  }
  UpdateBodyVisibility(*arg.chr, flags, static_cast<tl_uint16>(kDrawn), [this](bool v) { effect.SetVisible(v); });
  return nullptr;
}

// ---- ChrSoulEatSlot

bool ChrSoulEatSlot::KeepOnSweep() {
  effect.DeleteInstanceTree();
  return false;
}

void ChrSoulEatSlot::Start(bool first, bool second, const ChrIns* source, bool third, tl_uint8 dummyId) {
  if (IsReused()) return;
  // Bit 1 is left clear because Update uses it to mark that the effect has been spawned.
  flags = static_cast<tl_uint16>((third ? 2 : 0) | (second ? 4 : 0) | (first ? 8 : 0));
  if (!source) return;
  const WorldChrEntry* entry = source->GetEntry();
  // The start point is taken once and does not follow the source later. An active source gives its
  // transform or, unless dummyId is 255, the named dummy polygon; any other source gives its plain
  // position.
  if (entry && entry->state == WorldChrEntry::kStateActive) {
    AttachMatrix at = ChrOwnTransform(*source);
    AttachMatrix poly;
    if (dummyId != 255 && GetChrAttachLinks().GetDummyPolyTransform(*source, dummyId, poly)) at = poly;
    startPoint[0] = at.X(), startPoint[1] = at.Y(), startPoint[2] = at.Z(), startPoint[3] = 1.0f;
  } else {
    source->GetPosition(startPoint);
  }
}

// The effect sits at dummy polygon 7 of the owner and is turned on each Update so that its +Z axis
// points back to the stored start point.
AttachSysSlotBaseImpl* ChrSoulEatSlot::Update(tl_float32, const CHR_ATTACHSYS_SLOT_UPDATE_ARG& arg) {
  AttachMatrix target;
  if (!GetChrAttachLinks().GetDummyPolyTransform(*arg.chr, 7, target)) target = AttachMatrix();
  tl_float32 d[3] = {startPoint[0] - target.X(), startPoint[1] - target.Y(), startPoint[2] - target.Z()};
  const tl_float32 len = std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);
  if (len > 0.0f) d[0] /= len, d[1] /= len, d[2] /= len;
  // The shortest rotation turning +Z onto d, as a matrix (axes in the columns); a zero
  // direction leaves no rotation, the opposite direction turns half about +Y.
  AttachMatrix at;
  // The cosine of the angle between +Z and d. The factor k below grows without bound as it nears
  // -1, so the opposite direction is handled apart.
  const tl_float32 c = d[2];
  if (len > 0.0f && c > -0.9999999f) {
    const tl_float32 ax = -d[1], ay = d[0];  // z x d
    const tl_float32 k = 1.0f / (1.0f + c);
    // For d = (1, 0, 0), c is 0, ax is 0, ay is 1 and k is 1. The rows become (0, 0, 1), (0, 1, 0)
    // and (-1, 0, 0), which carry +Z onto +X.
    at.m[0] = c + ax * ax * k, at.m[1] = ax * ay * k, at.m[2] = ay;
    at.m[4] = ax * ay * k, at.m[5] = c + ay * ay * k, at.m[6] = -ax;
    at.m[8] = -ay, at.m[9] = ax, at.m[10] = c;
  } else if (len > 0.0f) {
    at.m[0] = -1.0f, at.m[10] = -1.0f;
  }
  at.m[3] = target.X(), at.m[7] = target.Y(), at.m[11] = target.Z();
  if (!(flags & 1)) {
    // The flags are tested in a fixed order, so with several set, 8 goes before 4 and 4 before 2.
    const tl_int32 id = (flags & 8) ? 90008 : (flags & 4) ? 194 : (flags & 2) ? 187 : 189;
    effect.Spawn(id, at);
    flags |= 1;
  } else if (!effect.IsEmpty()) {
    effect.SetTransform(at);
  } else {
    effect.DeleteInstance();
    EndSlot();
    return nullptr;
  }
  // A hidden owner gets its effect deleted here rather than made invisible.
  if (!ChrAttachSys::IsOwnerShown(*arg.chr)) effect.DeleteInstanceTree();
  return nullptr;
}

}  // namespace NS_ZARN
