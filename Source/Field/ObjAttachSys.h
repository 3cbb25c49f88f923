// The map object's attach system: the attach framework over the object update argument,
// with the object slot kinds: the treasure glow (kind 0), the burn spreading over the
// object's burn points (kind 1) and an effect held at an offset from one rigid body of
// the object (kind 2). The object owns one and runs its pass after its own update.
//
// What the slots need of the object, its model and its physics comes through
// ObjAttachLinks; the defaults answer for an object without a model or physics.
#pragma once

#include "Source/Field/AttachFx.h"
#include "Source/Field/AttachSys.h"

namespace NS_ZARN {

class ObjIns;

struct OBJ_ATTACHSYS_SLOT_UPDATE_ARG {
  ObjIns* obj = nullptr;
  void* model = nullptr;  // the object's model instance; may be null
};

class ObjAttachLinks {
 public:
  virtual ~ObjAttachLinks() {}
  // The world matrices of the model's dummy polygons of one reference id, in the model's
  // order: the number there are; at most `max` written.
  virtual tl_int32 CollectDmyPolys(void* model, tl_int32 refId, AttachMatrix* out, tl_int32 max) {
    (void)model, (void)refId, (void)out, (void)max;
    return 0;
  }
  virtual AttachMatrix GetModelWorld(void* model) {
    (void)model;
    return AttachMatrix();
  }
  // The model's draw mode (low 7 bits of its draw-state byte) and a shader parameter
  // pair; the model flags itself as changed only when a value changes.
  virtual void SetGlow(void* model, tl_int32 drawMode, tl_int32 paramKind, tl_float32 paramValue) {
    (void)model, (void)drawMode, (void)paramKind, (void)paramValue;
  }
  // The object's draw data changed (bit 0x20 of its update flags).
  // Default: no rule reads the object's draw-changed bit; the model's own change bits
  // carry the glow to its draw entity.
  virtual void MarkDrawChanged(ObjIns& obj) { (void)obj; }
  // The burn-state bits of the object's state byte (bits 3-5), shifted down.
  virtual tl_int32 GetBurnState(const ObjIns& obj) {
    (void)obj;
    return 0;
  }
  // The object's position and rotation; the transform of one rigid body of its physics
  // predicted for the end of the frame (false without physics).
  virtual AttachMatrix GetPosRot(const ObjIns& obj) {
    (void)obj;
    return AttachMatrix();
  }
  virtual bool GetRigidBodyPosRot(const ObjIns& obj, tl_int32 index, tl_float32 dt, AttachMatrix& out) {
    (void)obj, (void)index, (void)dt, (void)out;
    return false;
  }
  // The world character manager's burn tuning (begin distance, end distance, end time).
  virtual void GetBurnSettings(tl_float32& beginDist, tl_float32& endDist, tl_float32& endTime) {
    beginDist = 0.1f, endDist = 0.8f, endTime = 0.6f;
  }
};

ObjAttachLinks& GetObjAttachLinks();
void SetObjAttachLinks(ObjAttachLinks* links);

class ObjAttachSysSlot : public AttachSysSlotBase<OBJ_ATTACHSYS_SLOT_UPDATE_ARG> {
 public:
  using AttachSysSlotBase::AttachSysSlotBase;
  // The slot's debug page goes with it.
  ~ObjAttachSysSlot() override;
};

class DbgMenuDraw;
// The rigid-offset lines of a slot's debug page (character and object slots alike):
// 0 effect id, 1 rigid index, 2-5 the offset's axes and translation, 6 drawn, 7 spawned;
// "unknown" for any other line.
void AttachDrawRigidOffsetLine(DbgMenuDraw& draw, tl_int32 line, tl_int32 effectId, tl_int32 rigidIndex,
                               const tl_float32 offset[12], tl_uint16 flags);

class ObjShineTreasureSlot : public ObjAttachSysSlot {
 public:
  ObjShineTreasureSlot() : ObjAttachSysSlot(0, 0) {}
  ~ObjShineTreasureSlot() override { effect.DeleteInstance(); }
  // Survives sweeps, effect and all.
  bool KeepOnSweep() override { return true; }
  AttachSysSlotBaseImpl* Update(tl_float32 dt, const OBJ_ATTACHSYS_SLOT_UPDATE_ARG& arg) override;

  tl_uint16 flags = 0;  // bit 0: switched on
  tl_float32 glowRate = 0.0f;
  tl_float32 glowRateMax = 0.0f;
  tl_int32 effectId = -1;
  AttachEffect effect;
};

class ObjBurnSlot : public ObjAttachSysSlot {
 public:
  struct Point {
    tl_float32 delay = 0.0f;
    AttachEffect effect;
  };
  ObjBurnSlot() : ObjAttachSysSlot(1, kUnsetKey) {}
  ~ObjBurnSlot() override;
  bool KeepOnSweep() override;
  AttachSysSlotBaseImpl* Update(tl_float32 dt, const OBJ_ATTACHSYS_SLOT_UPDATE_ARG& arg) override;
  // Fresh: the fire starts from `point` over the matrices. Always: the key becomes -1.
  void Configure(tl_int32 count, ObjIns& obj, const tl_float32 point[3], const AttachMatrix* matrices);

  tl_float32 ignitionPoint[4] = {0, 0, 0, 0};
  tl_float32 elapsed = 0.0f;
  tl_int32 effectId = -1;
  tl_int16 stateIndex = -1;
  tl_int16 pointCount = 0;
  Point* points = nullptr;
};

class ObjRigidOffsetSfxSlot : public ObjAttachSysSlot {
 public:
  ObjRigidOffsetSfxSlot() : ObjAttachSysSlot(2, -1) {}
  ~ObjRigidOffsetSfxSlot() override { effect.DeleteInstanceTree(); }
  bool KeepOnSweep() override;
  AttachSysSlotBaseImpl* Update(tl_float32 dt, const OBJ_ATTACHSYS_SLOT_UPDATE_ARG& arg) override;
  void Configure(const tl_float32 offset34[12], tl_int32 effect, tl_int32 rigid);

  tl_int32 effectId = -1;
  tl_int16 rigidIndex = -1;
  tl_uint16 flags = 0;  // bit 0 configured, bit 1 spawned
  tl_float32 offset[12] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0};
  AttachEffect effect;
};

class ObjAttachSys : public AttachSysBase<OBJ_ATTACHSYS_SLOT_UPDATE_ARG> {
 public:
  // Whether the argument names an object.
  bool PreUpdate(const OBJ_ATTACHSYS_SLOT_UPDATE_ARG& arg) override { return arg.obj != nullptr; }

  ObjShineTreasureSlot* AddShineTreasureSlot() { return AddKindSlot<ObjShineTreasureSlot>(4); }
  ObjBurnSlot* AddBurnSlot() { return AddKindSlot<ObjBurnSlot>(4); }
  ObjRigidOffsetSfxSlot* AddRigidOffsetSfxSlot() { return AddKindSlot<ObjRigidOffsetSfxSlot>(16); }
  // The Add of a kind: the slot at the head of the list with its debug page.
  template <class T>
  T* AddKindSlot(tl_size alignment) {
    T* slot = AddSlotAligned<T>(alignment);
    if (slot) BuildSlotDebugPage(slot);
    return slot;
  }
  // Find-or-add by key through the kind's Add (a negative key always adds).
  template <class T>
  T* RequestKindSlot(tl_int32 kind, tl_int32 key) {
    if (key >= 0) {
      if (AttachSysSlotBaseImpl* found = FindSlot(kind, key)) {
        found->MarkReused();
        return static_cast<T*>(found);
      }
    }
    T* slot = AddKindSlot<T>(4);
    if (slot) slot->SetKey(key);
    return slot;
  }
  // The slot's debug page under `debugParent`: the kind's title, the key and slot-type
  // lines and the kind's own lines; nothing without a parent.
  void BuildSlotDebugPage(AttachSysSlotBaseImpl* slot);

  // Switches the glow on (a fresh slot starts dark); the maximum is written every time.
  void RequestShineTreasure(tl_int32 effectId, tl_float32 glowRateMax);
  // Switches the glow off: it fades out and the slot ends.
  void StopShineTreasure();
  // Sets the object burning from a point (key 0 or 1) when its model has burn points.
  void Ignite(ObjIns& obj, void* model, const tl_float32 point[3], tl_int32 key);
  // An effect held at an offset (3x4 rows) from rigid body `rigidIndex`; nothing for a
  // negative effect id.
  void RequestRigidOffsetSfx(tl_int32 effectId, tl_int32 rigidIndex, const tl_float32 offset34[12]);
};

}  // namespace NS_ZARN
