// The game's instance of a physics system taken from a physics data file: a private
// clone of the file's system (rigid bodies, phantoms, constraints, actions) with one
// user-data record per object, attached to an owner (a map object, a character model or
// a character part). The clone's ball-and-socket chains are rebuilt over the clone's
// own bodies. It joins and leaves the world through the pending lists, sets filters,
// turns into debris, blasts apart, settles, answers transforms and velocities, packs the
// state of its bodies into eight bytes each, and moves its bodies to and from a model's
// bone matrices (the rigid-body followers).
//
// Body-to-bone maps: PhysRigidToMdlMtx pairs bodies with bones by full name or by the
// "CCR#<bone>#..." form; PhysRigidToDmyPly pairs keyframed "KF#<n>" bodies with dummy
// polygons and finds the "WBR" body. ConstraintLengthInfo records the body pair of every
// plain constraint of a file's first system and the sum of their squared lengths.
//
// Runs on the thread of its owner's update; takes no lock.
#pragma once

#include <functional>

#include "ClassLibrary/Core/Kernel/TLTypes.h"
#include "Source/Havok/ZarnPhysIns.h"

struct Mtx34;
struct hkVector4;
class hkpPhysicsSystem;
class hkpPhysicsData;

namespace TLKR {
class TLAllocator;
}
namespace QVHKPlus {
namespace Graphics {
class QVHKPlusDC;
}
}  // namespace QVHKPlus

namespace NS_ZARN {

class EzDraw;

class HkxResCap;
class MdlMtx;
class MdlObj;

// One bone index per rigid body of a file's first system (-1: none).
class PhysRigidToMdlMtx {
 public:
  PhysRigidToMdlMtx() {}
  // The full-name map (a file without physics data gets none, with a trace).
  PhysRigidToMdlMtx(const HkxResCap* hkxResource, const MdlObj& model);
  virtual ~PhysRigidToMdlMtx();
  PhysRigidToMdlMtx(const PhysRigidToMdlMtx&) = delete;
  PhysRigidToMdlMtx& operator=(const PhysRigidToMdlMtx&) = delete;

  // The full-name map: a single body and a single bone map to each other whatever their
  // names; otherwise the first bone of the body's name.
  void BuildFromNames(const hkpPhysicsSystem* system, const MdlObj& model);
  // The "CCR#" map: "CCR#<bone>#..." maps to the bone of that name.
  void BuildFromCcrNames(const hkpPhysicsSystem* system, const MdlObj& model);
  void Clear();
  tl_int32 GetBoneIndex(tl_int32 body) const { return body >= 0 && body < bodyCount ? map[body] : -1; }

  tl_int32 bodyCount = 0;
  tl_int32* map = nullptr;

 private:
  // Steps 1 and 2 of both maps: false (no map) when no body counts.
  bool Allocate(const hkpPhysicsSystem* system);
};

// One dummy-polygon id per rigid body (-1: none) and the "WBR" body.
class PhysRigidToDmyPly {
 public:
  PhysRigidToDmyPly() {}
  virtual ~PhysRigidToDmyPly();
  PhysRigidToDmyPly(const PhysRigidToDmyPly&) = delete;
  PhysRigidToDmyPly& operator=(const PhysRigidToDmyPly&) = delete;
  void Build(const hkpPhysicsSystem* system);
  void Clear();

  tl_int32 bodyCount = 0;
  tl_int32* map = nullptr;
  tl_int32 wbrBody = -1;
};

class ConstraintLengthInfo {
 public:
  ConstraintLengthInfo() {}
  virtual ~ConstraintLengthInfo();
  ConstraintLengthInfo(const ConstraintLengthInfo&) = delete;
  ConstraintLengthInfo& operator=(const ConstraintLengthInfo&) = delete;
  // Replaces what the info held (empty without physics data).
  void Build(const HkxResCap* hkxResource);
  void Clear();
  // The body indices of constraint i (-1 where not found, and for chains).
  tl_int32 GetBodyA(tl_int32 i) const { return i >= 0 && i < constraintCount ? pairs[2 * i] : -1; }
  tl_int32 GetBodyB(tl_int32 i) const { return i >= 0 && i < constraintCount ? pairs[2 * i + 1] : -1; }

  tl_int32 constraintCount = 0;
  tl_int32* pairs = nullptr;  // two per constraint, behind the block's header
  tl_float32 squaredLengthSum = 0;

 private:
  void* block_ = nullptr;
};

// Per-body group entries and their blend weights for WriteDynamicBodiesToModel: the
// weight of body i is weights[entries[i * stride + 2]] (weights[0] past the entries).
struct PhysBodyGroupTable {
  const tl_uint8* entries = nullptr;
  tl_int32 count = 0;
  tl_int32 stride = 8;
};

class ZarnPhysSysIns : public ZarnPhysIns {
 public:
  // Body record bit: written to the model with zero scale, packed without position.
  static constexpr tl_uint16 kHidden = 0x20;

  // Null when the system or heap is missing, or the instance cannot be made.
  static ZarnPhysSysIns* Create(hkpPhysicsSystem* system, tl_int16 ownerKind, void* owner, TLKR::TLAllocator* heap);
  static ZarnPhysSysIns* CreateFromPhysicsData(void* owner, hkpPhysicsData* physicsData, tl_int16 ownerKind,
                                               TLKR::TLAllocator* heap);
  static ZarnPhysSysIns* CreateFromHkx(const HkxResCap* hkxResource, void* owner, tl_int16 ownerKind,
                                       TLKR::TLAllocator* heap);
  // Releases the clone and the records.
  ~ZarnPhysSysIns() override;
  // Leaves the world, clears every object's user data and goes to the deferred deletes
  // (list 1; deleted at once without them). Returns null.
  ZarnPhysSysIns* Release();

  void AddToWorld();
  void RemoveFromWorld();
  void AddConstraints();
  void RemoveConstraints();

  void CollectWorldChanges(PhysWorldChangeSet& changes) override;
  tl_int32 SetTransform(const tl_float32* matrix) override;
  void SetCollisionFilterInfo(tl_uint32 info) override;
  void SetFilterByMotion(tl_uint32 keyframedInfo, tl_uint32 dynamicInfo);
  void SetFilterByMapping(tl_uint32 unmappedKeyframedInfo, tl_uint32 unmappedDynamicInfo, tl_uint32 mappedInfo,
                          const PhysRigidToMdlMtx& bodyMap);
  void SetUnmappedDynamicFilter(tl_uint32 info, const PhysRigidToMdlMtx& bodyMap);

  void MakeDebris(tl_uint32 staticInfo, tl_uint32 dynamicInfo, bool stiffenChains);
  void MakeDebrisInGroups(tl_uint32 staticInfo, tl_int32 groupBits);
  void Blast(const hkVector4& centre, tl_float32 innerRadius, tl_float32 outerRadius, tl_float32 innerSpeed,
             tl_float32 outerSpeed);
  // Bodies below the kill height stop; wanted bodies at rest leave the world. Answers the
  // wanted bodies still moving.
  tl_int32 SettleBodies(tl_float32 killHeight);
  void StopBodies();
  void SetAllBodiesMotionType(tl_int32 motionType);
  bool HasDynamicBody() const;
  bool HasNonFixedBody() const;

  // The body's transform as a model matrix; false for an index outside the bodies.
  bool GetBodyTransform(tl_int32 bodyIndex, Mtx34* out) const;
  // The same at the world's time + ahead.
  bool GetBodyTransformAt(tl_int32 bodyIndex, tl_float32 ahead, Mtx34* out) const;
  tl_int32 GetBodyCount() const;
  tl_int32 GetConstraintCount() const;
  tl_int32 GetPackedStateSize() const { return GetBodyCount() * 8 + 1; }
  // (x, y, z, 1) through the body's transform or its inverse; (0, 0, 0, 0) for a bad index.
  void TransformPoint(const tl_float32* point, tl_float32* out, tl_int32 bodyIndex) const;
  void InverseTransformPoint(const tl_float32* point, tl_float32* out, tl_int32 bodyIndex) const;
  bool GetPointVelocity(tl_float32* outAngular, tl_float32 dt, tl_int32 bodyIndex, const tl_float32* point,
                        tl_float32* outVelocity) const;

  // out[0] the body count, then eight bytes per body relative to the reference's
  // translation (GetPackedStateSize bytes).
  void PackBodyStates(tl_uint8* out, const Mtx34& reference) const;
  // False (nothing changed) when in[0] is not the body count; the bodies with
  // (mask & (i + 1)) nonzero take the packed state.
  bool UnpackBodyStates(const tl_uint8* in, const Mtx34& reference, tl_int32 mask);

  // Draws every body that is in a world through the shape drawer.
  void DrawBodies(QVHKPlus::Graphics::QVHKPlusDC* dc) const override;

  // The debug colour presets of the physics drawings: each sets the drawer's primary and
  // secondary colours, then runs the draw of the item. Presets 0-2 are the fixed pairs;
  // another preset number draws without touching the colours.
  static void DrawWithDebugColors(EzDraw* ezDraw, tl_int32 preset, const std::function<void()>& draw);
  // The fourth form: both colours from the caller.
  static void DrawWithDebugColors(EzDraw* ezDraw, const tl_float32 (&primary)[4], const tl_float32 (&secondary)[4],
                                  const std::function<void()>& draw);

  // ---- followers

  void KeyframeBodyToMatrix(tl_int32 bodyIndex, tl_float32 dt, const Mtx34& matrix);
  void KeyframeBodiesToModel(tl_float32 dt, const MdlMtx& mdlMtx, const PhysRigidToMdlMtx& map);
  void SnapBodiesToModel(const MdlMtx& mdlMtx, const PhysRigidToMdlMtx& map);
  void WriteBodiesToModel(MdlMtx& mdlMtx, const PhysRigidToMdlMtx& map) const;
  void WriteDynamicBodiesToModel(tl_float32 ahead, MdlMtx& mdlMtx, const PhysRigidToMdlMtx& map,
                                 const PhysBodyGroupTable* groupTable, const tl_float32* weights) const;

  hkpPhysicsSystem* GetTemplateSystem() const { return templateSystem_; }
  hkpPhysicsSystem* GetClonedSystem() const { return clonedSystem_; }
  ZarnPhysUserData* GetBodyRecord(tl_int32 i) const;
  ZarnPhysUserData* GetConstraintRecord(tl_int32 i) const;
  ZarnPhysUserData* GetPhantomRecord(tl_int32 i) const;
  ZarnPhysUserData* GetActionRecord(tl_int32 i) const;

 private:
  ZarnPhysSysIns(tl_int16 ownerKind, void* owner) : ZarnPhysIns(ownerKind, owner) {}
  bool Init(hkpPhysicsSystem* system, TLKR::TLAllocator* heap);
  void RebuildChains();
  void SetMembership(bool wanted, bool everything);
  void DebrisBody(hkpRigidBody* body, const hkpRigidBody* templ, tl_uint32 info, bool settings);

  hkpPhysicsSystem* templateSystem_ = nullptr;
  hkpPhysicsSystem* clonedSystem_ = nullptr;
  ZarnPhysUserData* bodyRecords_ = nullptr;  // the block: bodies, phantoms, constraints, actions
  ZarnPhysUserData* phantomRecords_ = nullptr;
  ZarnPhysUserData* constraintRecords_ = nullptr;
  ZarnPhysUserData* actionRecords_ = nullptr;
};

}  // namespace NS_ZARN
