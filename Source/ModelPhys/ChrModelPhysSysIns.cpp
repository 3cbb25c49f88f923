/*
 * Binds a physics instance to a model's bones and moves poses between the two. ChrModelPhysSysIns
 * does the work, and ChrAsmPartPhysSysIns owns one and forwards to it under a different interface.
 * Create refuses a template without a usable body, so the later calls use the instance and the map
 * without null tests. On a simulated frame the pose goes in as keyframe targets and the bodies'
 * places come back out; stepping the world in between is not done here.
 */
#include "Source/ModelPhys/ChrModelPhysSysIns.h"

#include "ClassLibrary/Core/System/TLTrace.h"
#include "Source/Havok/ZarnHavokManImp.h"
#include "Source/Havok/ZarnPhysSysIns.h"
#include "Source/Model/MdlObj.h"

namespace NS_ZARN {

namespace {

// The physics kit's transform: the rotation's columns as rows, the translation last.
void ToKitMatrix(const Mtx34& m, tl_float32 out[16]) {
  for (int c = 0; c < 3; ++c) {
    // Row and column swap: m.m[1][0] goes to out[1], and the x translation m.m[0][3] goes to
    // out[12].
    for (int r = 0; r < 3; ++r) out[c * 4 + r] = m.m[r][c];
    out[c * 4 + 3] = 0.0f;
  }
  for (int r = 0; r < 3; ++r) out[12 + r] = m.m[r][3];
  out[15] = 1.0f;
}

}  // namespace

ChrModelPhysSysIns* ChrModelPhysSysIns::Create(const HkxResCap* physicsTemplate, const MdlObj& bones, void* owner,
                                               TLKR::TLAllocator* heap) {
  if (!physicsTemplate || !heap) return nullptr;
  ZarnPhysSysIns* instance = ZarnPhysSysIns::CreateFromHkx(physicsTemplate, owner, kOwnerKind, heap);
  if (!instance) return nullptr;
  PhysRigidToMdlMtx* map = new PhysRigidToMdlMtx(physicsTemplate, bones);
  bool mapped = false;
  // A negative index means the body has no bone. One mapped body is enough, and a template with no
  // bodies is refused as well.
  for (tl_int32 i = 0; i < map->bodyCount; ++i) mapped = mapped || map->GetBoneIndex(i) >= 0;
  if (!mapped) {
    TLTrace("ChrModelPhysSysIns: no body of the physics template maps to a bone of the model");
    delete map;
    instance->Release();
    return nullptr;
  }
  return new ChrModelPhysSysIns(instance, map);
}

ChrModelPhysSysIns::~ChrModelPhysSysIns() {
  if (instance_) instance_->Release();  // leaves the world first
  instance_ = nullptr;
  delete map_;
}

void ChrModelPhysSysIns::SetCollisionFilters(tl_uint32 first, tl_uint32 second) {
  filters_[0] = first;
  filters_[1] = second;
  instance_->SetFilterByMotion(first, second);
}

void ChrModelPhysSysIns::SetTransform(const Mtx34& world) {
  // Kept because Warp applies it again later.
  transform_ = world;
  tl_float32 m[16];
  ToKitMatrix(world, m);
  instance_->SetTransform(m);
}

void ChrModelPhysSysIns::AddToWorld() {
  // The world is bound only once. If there is none to join, inWorld_ stays false and
  // RemoveFromWorld remains a no-op.
  if (!instance_->GetWorld()) {
    ZarnHavokManImp* man = ZarnHavokManImp::GetInstance();
    if (!man || !man->GetWorld()) {
      TLTrace("ChrModelPhysSysIns: no physics world to join");
      return;
    }
    instance_->SetWorld(man->GetWorld());
  }
  instance_->AddToWorld();
  inWorld_ = true;
}

void ChrModelPhysSysIns::RemoveFromWorld() {
  if (!inWorld_) return;
  instance_->RemoveFromWorld();
  inWorld_ = false;
}

void ChrModelPhysSysIns::Warp() {
  SetTransform(transform_);
  instance_->StopBodies();
}

void ChrModelPhysSysIns::Stop(MdlMtx* pose) {
  instance_->StopBodies();
  if (pose) instance_->WriteBodiesToModel(*pose, *map_);
}

void ChrModelPhysSysIns::Simulate(const MdlMtx& target, tl_float32 step, MdlMtx* result, const tl_int32 params[8]) {
  (void)params;
  // Target is read before result is written, so both may be the same set, as Drive passes them.
  // The write-back gives where the bodies are now, not where the keyframing will take them.
  instance_->KeyframeBodiesToModel(step, target, *map_);
  if (result) instance_->WriteBodiesToModel(*result, *map_);
}

// Leaves transform_ alone, so a later Warp returns to the last SetTransform and not to this pose.
void ChrModelPhysSysIns::ResetToPose(const MdlMtx& pose) { instance_->SnapBodiesToModel(pose, *map_); }

namespace {

Mtx34 FromRows(const float m[3][4]) {
  Mtx34 out;
  for (int r = 0; r < 3; ++r)
    for (int c = 0; c < 4; ++c) out.m[r][c] = m[r][c];
  return out;
}

}  // namespace

ChrAsmPartPhysSysIns* ChrAsmPartPhysSysIns::Create(const HkxResCap* physicsTemplate, const MdlObj& bones, void* owner,
                                                   TLKR::TLAllocator* heap) {
  ChrModelPhysSysIns* inner = ChrModelPhysSysIns::Create(physicsTemplate, bones, owner, heap);
  return inner ? new ChrAsmPartPhysSysIns(inner) : nullptr;
}

ChrAsmPartPhysSysIns::~ChrAsmPartPhysSysIns() { delete inner_; }

void ChrAsmPartPhysSysIns::SetCollisionFilters(tl_uint32 keyframed, tl_uint32 dynamic, tl_uint32 mapped) {
  // Goes straight to the instance, because sorting mapped from unmapped bodies needs the body map.
  inner_->GetInstance()->SetFilterByMapping(keyframed, dynamic, mapped, inner_->GetBodyMap());
}

void ChrAsmPartPhysSysIns::SetTransform(const float world[3][4]) { inner_->SetTransform(FromRows(world)); }
void ChrAsmPartPhysSysIns::AddToWorld() { inner_->AddToWorld(); }
void ChrAsmPartPhysSysIns::RemoveFromWorld() { inner_->RemoveFromWorld(); }
void ChrAsmPartPhysSysIns::Stop(MdlMtx* pose) { inner_->Stop(pose); }
void ChrAsmPartPhysSysIns::Reset(const MdlMtx& pose) { inner_->ResetToPose(pose); }

void ChrAsmPartPhysSysIns::Drive(MdlMtx* set, tl_float32 step, const float (*root)[4]) {
  // The root must come first, since keyframe velocities are measured from the moved bodies: root x
  // 20, bone x 34 and step 0.5 give 28.
  if (root) inner_->SetTransform(FromRows(root));
  const tl_int32 params[8] = {};
  inner_->Simulate(*set, step, set, params);
}

}  // namespace NS_ZARN
