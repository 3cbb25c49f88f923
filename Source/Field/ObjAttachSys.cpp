/*
 * Runs the effects attached to a map object: a treasure glow, a fire spreading over the model's
 * burn points, and an effect held to a rigid body. The request methods find or add a slot and set
 * it up; the slot's Update then fades, spawns or moves its effects and calls EndSlot when done.
 * Set-up has to come before the first Update, which reads the ids and delays it stores. Object and
 * model data come through one shared links pointer, with defaults while it is null.
 */
#include "Source/Field/ObjAttachSys.h"

#include <cmath>
#include <new>

#include "ClassLibrary/Core/Kernel/Memory/TLNew.h"

namespace NS_ZARN {

namespace {
ObjAttachLinks g_objDefaults;
ObjAttachLinks* g_objLinks = nullptr;
constexpr tl_int32 kObjMaxDmyPolys = 128;

// a then b: the matrix that applies `a` first (both 3x4 in rows, translation last).
AttachMatrix ApplyThen(const AttachMatrix& a, const AttachMatrix& b) {
  AttachMatrix out;
  for (int r = 0; r < 3; ++r) {
    for (int c = 0; c < 4; ++c) {
      tl_float32 v = 0.0f;
      // The result is b times a, and only column 3 takes b's translation. If a moves by (1, 0, 0)
      // and b turns 90 degrees about z, then moves by (0, 0, 5), the translation comes out as (0,
      // 1, 5).
      for (int k = 0; k < 3; ++k) v += b.m[r * 4 + k] * a.m[k * 4 + c];
      if (c == 3) v += b.m[r * 4 + 3];
      out.m[r * 4 + c] = v;
    }
  }
  return out;
}
}  // namespace

ObjAttachLinks& GetObjAttachLinks() { return g_objLinks ? *g_objLinks : g_objDefaults; }
void SetObjAttachLinks(ObjAttachLinks* links) { g_objLinks = links; }

// ---- ObjShineTreasureSlot

AttachSysSlotBaseImpl* ObjShineTreasureSlot::Update(tl_float32, const OBJ_ATTACHSYS_SLOT_UPDATE_ARG& arg) {
  ObjAttachLinks& links = GetObjAttachLinks();
  // A sixtieth of the maximum per call, whatever dt is, so going from dark to full takes 60
  // updates.
  const tl_float32 step = glowRateMax / 60.0f;
  if (flags & 1) {
    if (effectId < 0) {
      glowRate += step;
      if (glowRate > glowRateMax) glowRate = glowRateMax;
      if (arg.model) links.SetGlow(arg.model, 1, 11, glowRate);
      effect.DeleteInstance();
    } else if (arg.model) {
      AttachMatrix at = links.GetModelWorld(arg.model);
      AttachMatrix polys[kObjMaxDmyPolys];
      if (links.CollectDmyPolys(arg.model, 90, polys, kObjMaxDmyPolys) > 0) at = polys[0];
      if (effect.IsEmpty()) {
        effect.Spawn(effectId, at);
      } else {
        effect.SetTransform(at);
      }
    } else {
      effect.DeleteInstance();
    }
  } else {
    glowRate -= step;
    if (glowRate < 0.0f) {
      glowRate = 0.0f;
      effectId = -1;
      effect.DeleteInstance();
      EndSlot();
      if (arg.model) links.SetGlow(arg.model, 0, 0, 1.0f);
    } else if (effectId < 0 && arg.model) {
      links.SetGlow(arg.model, 1, 11, glowRate);
    }
  }
  links.MarkDrawChanged(*arg.obj);
  return nullptr;
}

// ---- ObjBurnSlot

ObjBurnSlot::~ObjBurnSlot() {
  if (!points) return;
  // The points were built by placement new in raw memory, so each is destroyed by hand before the
  // block is released.
  for (tl_int32 i = 0; i < pointCount; ++i) {
    points[i].effect.DeleteInstanceTree();
    points[i].~Point();
  }
  TLDeallocate(points);
  points = nullptr;
}

bool ObjBurnSlot::KeepOnSweep() {
  for (tl_int32 i = 0; i < pointCount && points; ++i) points[i].effect.DeleteInstanceTree();
  return false;
}

void ObjBurnSlot::Configure(tl_int32 count, ObjIns& obj, const tl_float32 point[3], const AttachMatrix* matrices) {
  if (!IsReused()) {
    for (int i = 0; i < 3; ++i) ignitionPoint[i] = point[i];
    ignitionPoint[3] = 0.0f;
    elapsed = 0.0f;
    // The key picks the effect id, so it must be read before SetKey(-1) below.
    effectId = key == 1 ? 880 : 201;
    ObjAttachLinks& links = GetObjAttachLinks();
    stateIndex = static_cast<tl_int16>(links.GetBurnState(obj));
    void* block = count > 0 ? TLAllocate(sizeof(Point) * static_cast<tl_size>(count), 8, TLGetDefaultHeap()) : nullptr;
    points = static_cast<Point*>(block);
    pointCount = static_cast<tl_int16>(points ? count : 0);
    tl_float32 begin, end, time;
    links.GetBurnSettings(begin, end, time);
    for (tl_int32 i = 0; i < pointCount; ++i) {
      new (&points[i]) Point();
      const tl_float32 dx = matrices[i].X() - point[0], dy = matrices[i].Y() - point[1], dz = matrices[i].Z() - point[2];
      points[i].delay = BurnIgnitionDelay(std::sqrt(dx * dx + dy * dy + dz * dz), begin, end, time);
    }
  }
  SetKey(-1);
}

AttachSysSlotBaseImpl* ObjBurnSlot::Update(tl_float32 dt, const OBJ_ATTACHSYS_SLOT_UPDATE_ARG& arg) {
  ObjAttachLinks& links = GetObjAttachLinks();
  if (!arg.model || links.GetBurnState(*arg.obj) != stateIndex) {
    EndSlot();
    return nullptr;
  }
  AttachMatrix matrices[kObjMaxDmyPolys];
  const tl_int32 n = links.CollectDmyPolys(arg.model, 200, matrices, kObjMaxDmyPolys);
  // Matrix i belongs to point i, so a changed count breaks the pairing and ends the fire.
  if (n != pointCount || n > kObjMaxDmyPolys) {
    EndSlot();
    return nullptr;
  }
  bool busy = false;
  for (tl_int32 i = 0; i < pointCount; ++i) {
    Point& p = points[i];
    if (p.delay > 0.0f) {
      // A delay of 0.05 with dt 0.02 goes 0.03, 0.01, -0.01, so the effect spawns on the third
      // update, at that frame's matrix.
      p.delay -= dt;
      if (p.delay <= 0.0f) {
        p.delay = 0.0f;
        p.effect.Spawn(effectId, matrices[i]);
      }
      busy = true;
    } else if (!p.effect.IsEmpty()) {
      p.effect.SetTransform(matrices[i]);
      busy = true;
    }
  }
  if (!busy) EndSlot();
  return nullptr;
}

// ---- ObjRigidOffsetSfxSlot

bool ObjRigidOffsetSfxSlot::KeepOnSweep() {
  effect.DeleteInstanceTree();
  return false;
}

void ObjRigidOffsetSfxSlot::Configure(const tl_float32 offset34[12], tl_int32 effect, tl_int32 rigid) {
  if (IsReused()) return;
  effectId = effect;
  rigidIndex = static_cast<tl_int16>(rigid);
  // Raises bit 0 and lowers bit 1, so the next Update spawns the effect.
  flags = static_cast<tl_uint16>((flags | 1) & ~2);
  for (int i = 0; i < 12; ++i) offset[i] = offset34[i];
}

AttachSysSlotBaseImpl* ObjRigidOffsetSfxSlot::Update(tl_float32 dt, const OBJ_ATTACHSYS_SLOT_UPDATE_ARG& arg) {
  ObjAttachLinks& links = GetObjAttachLinks();
  AttachMatrix base = links.GetPosRot(*arg.obj);
  AttachMatrix body;
  // Without a transform for the rigid body, the object's own position and rotation carry the
  // offset.
  if (links.GetRigidBodyPosRot(*arg.obj, rigidIndex, dt, body)) base = body;
  const AttachMatrix at = ApplyThen(AttachMatrix::FromRows34(offset), base);
  // The effect is empty both before it spawns and after it finishes; bit 1 tells the two apart,
  // and only the second ends the slot.
  if (!(flags & 2)) {
    effect.Spawn(effectId, at);
    flags |= 2;
  } else if (!effect.IsEmpty()) {
    effect.SetTransform(at);
  } else {
    EndSlot();
  }
  return nullptr;
}

// ---- ObjAttachSys

void ObjAttachSys::RequestShineTreasure(tl_int32 effectId, tl_float32 glowRateMax) {
  ObjShineTreasureSlot* slot = RequestKindSlot<ObjShineTreasureSlot>(0, 0);
  if (!slot) return;
  // A reused slot keeps its rate, so a repeated request does not drop the glow back to dark.
  if (!slot->IsReused()) slot->glowRate = 0.0f;
  slot->flags |= 1;
  slot->effectId = effectId;
  slot->glowRateMax = glowRateMax;
}

void ObjAttachSys::StopShineTreasure() {
  // Only the flag is cleared here; Update does the fading and ends the slot.
  if (auto* slot = static_cast<ObjShineTreasureSlot*>(FindSlot(0, 0))) slot->flags &= static_cast<tl_uint16>(~1);
}

void ObjAttachSys::Ignite(ObjIns& obj, void* model, const tl_float32 point[3], tl_int32 key) {
  AttachMatrix matrices[kObjMaxDmyPolys];
  tl_int32 n = GetObjAttachLinks().CollectDmyPolys(model, 200, matrices, kObjMaxDmyPolys);
  if (n <= 0) return;
  if (n > kObjMaxDmyPolys) n = kObjMaxDmyPolys;
  if (ObjBurnSlot* slot = RequestKindSlot<ObjBurnSlot>(1, key)) slot->Configure(n, obj, point, matrices);
}

void ObjAttachSys::RequestRigidOffsetSfx(tl_int32 effectId, tl_int32 rigidIndex, const tl_float32 offset34[12]) {
  if (effectId < 0) return;
  // Goes straight to the Add, so an object can hold several of these effects at once.
  if (ObjRigidOffsetSfxSlot* slot = AddRigidOffsetSfxSlot()) slot->Configure(offset34, effectId, rigidIndex);
}

}  // namespace NS_ZARN
