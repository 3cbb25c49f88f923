// A character model's physics: a physics system instance of kind 5 made from the model's
// physics template, with the map from its bodies to the model's bones by name. The model
// (ChrModel) places, warps, stops, drives and resets it through ChrModelPhysics.
//
// Game thread; the instance is stepped with the physics world.
#pragma once

#include "Source/ModelDraw/ChrAsmModelRes.h"
#include "Source/ModelDraw/ZarnModel.h"

namespace TLKR {
class TLAllocator;
}

namespace NS_ZARN {

class HkxResCap;
class MdlObj;
class PhysRigidToMdlMtx;
class ZarnPhysSysIns;

class ChrModelPhysSysIns : public ChrModelPhysics {
 public:
  static constexpr tl_int16 kOwnerKind = 5;

  // Null when the template has no physics system or no body maps to a bone.
  static ChrModelPhysSysIns* Create(const HkxResCap* physicsTemplate, const MdlObj& bones, void* owner,
                                    TLKR::TLAllocator* heap);
  // Leaves the world and releases the instance.
  ~ChrModelPhysSysIns() override;

  void SetCollisionFilters(tl_uint32 first, tl_uint32 second) override;
  void SetTransform(const Mtx34& world) override;
  // Joins the physics manager's world.
  void AddToWorld() override;
  void RemoveFromWorld() override;
  // Moves the bodies to the last transform given, at rest.
  void Warp() override;
  void Stop(MdlMtx* pose) override;
  // Keyframes the bodies towards the target for the step and writes the bodies back.
  void Simulate(const MdlMtx& target, tl_float32 step, MdlMtx* result, const tl_int32 params[8]) override;
  void ResetToPose(const MdlMtx& pose) override;

  ZarnPhysSysIns* GetInstance() const { return instance_; }
  const PhysRigidToMdlMtx& GetBodyMap() const { return *map_; }
  tl_uint32 GetFilter(int i) const { return filters_[i]; }

 private:
  ChrModelPhysSysIns(ZarnPhysSysIns* instance, PhysRigidToMdlMtx* map) : instance_(instance), map_(map) {}

  ZarnPhysSysIns* instance_;
  PhysRigidToMdlMtx* map_;
  Mtx34 transform_ = Mtx34Identity;
  tl_uint32 filters_[2] = {0, 0};
  bool inWorld_ = false;
};

// A part of the assembled character: the same kind-5 instance behind the part physics
// interface; the mapped bodies and the unmapped keyframed and dynamic ones take their
// own filters.
class ChrAsmPartPhysSysIns : public ChrAsmPartPhysics {
 public:
  static ChrAsmPartPhysSysIns* Create(const HkxResCap* physicsTemplate, const MdlObj& bones, void* owner,
                                      TLKR::TLAllocator* heap);
  ~ChrAsmPartPhysSysIns() override;

  void SetCollisionFilters(tl_uint32 keyframed, tl_uint32 dynamic, tl_uint32 mapped) override;
  void SetTransform(const float world[3][4]) override;
  void AddToWorld() override;
  void RemoveFromWorld() override;
  void Stop(MdlMtx* pose) override;
  void Reset(const MdlMtx& pose) override;
  // Keyframes the mapped bodies towards their bones (the instance first carried to the
  // root placement when given) and writes the bodies back into the set.
  void Drive(MdlMtx* set, tl_float32 step, const float (*root)[4]) override;

  ChrModelPhysSysIns* GetModelPhysics() const { return inner_; }

 private:
  explicit ChrAsmPartPhysSysIns(ChrModelPhysSysIns* inner) : inner_(inner) {}
  ChrModelPhysSysIns* inner_;
};

}  // namespace NS_ZARN
