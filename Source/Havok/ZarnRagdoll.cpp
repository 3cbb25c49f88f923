// Not in a unity build: its small helpers share names with the other physics files'.
#include "Source/Havok/ZarnRagdoll.h"

#include <cmath>
#include <cstring>
#include <new>

#include "ClassLibrary/Core/Kernel/Memory/TLNew.h"
#include "Math/MathTypes.h"
#include "Platform/Physics/hkRootLevelContainer.h"
#include "Platform/Physics/hkpPhysicsSystem.h"
#include "Source/DbgMenu/DbgMenuDraw.h"
#include "Source/DbgMenu/DbgMenuItem.h"
#include "Source/DbgMenu/DbgMenuTweaker.h"
#include "Source/Draw/EzDraw.h"
#include "Source/Havok/QVHKPlusGraphics.h"
#include "Source/Havok/ZarnHavokMatrix.h"
#include "Source/Havok/ZarnPhysPhantomIns.h"
#include "Source/Havok/ZarnPhysQuery.h"
#include "Source/Havok/ZarnPhysWorld.h"
#include "Source/Res/Model/HkxPwvResCap.h"
#include "Source/Res/Param/Solo/SoloParamMan.h"
#include "Source/Sys/DelayDeleteManImp.h"

namespace NS_ZARN {

namespace {

// Clones a Havok ragdoll template for a character and moves its bodies by animation, by motors or
// by free simulation, then feeds the result back to the animated pose. An update form compares
// driveMode with appliedDriveMode_: a difference, or forceApply, goes through ApplyDriveMode,
// otherwise the mode is advanced, mostly through Drive. ragdollPose_ is the meeting point: the
// animation is mapped into it, body transforms are blended into it, and it is mapped back. World
// membership is normally changed by marking flags in per-object records, which CollectWorldChanges
// later turns into lists of additions and removals.
constexpr tl_int32 kDeleteList = 1;
constexpr tl_uint16 kRecordKindBody = 1 << ZarnPhysUserData::kKindShift;
constexpr tl_uint16 kRecordKindConstraint = 3 << ZarnPhysUserData::kKindShift;

hkVector4 Sub3(const hkVector4& a, const hkVector4& b) { return hkVector4(a.x - b.x, a.y - b.y, a.z - b.z, 0); }
tl_float32 Dot3(const hkVector4& a, const hkVector4& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
tl_float32 Len3(const hkVector4& a) { return std::sqrt(Dot3(a, a)); }

// A kit rigid transform as one with scale 1.
hkQsTransform QsOf(const hkTransform& t) {
  // Column-major layout: each rotation column fills four consecutive slots, and the translation
  // lands in slots 12 to 14 with 1 in slot 15.
  hkReal m[16];
  for (int c = 0; c < 3; ++c) {
    m[c * 4 + 0] = t.m_col[c].x, m[c * 4 + 1] = t.m_col[c].y, m[c * 4 + 2] = t.m_col[c].z, m[c * 4 + 3] = 0;
  }
  m[12] = t.m_translation.x, m[13] = t.m_translation.y, m[14] = t.m_translation.z, m[15] = 1;
  hkQsTransform q;
  q.set4x4ColumnMajor(m);
  return q;
}

// Havok keeps the rotation as columns, while Mtx34 is indexed row first with the translation in
// column 3, so the loop transposes the access. Swapping the two indices would give the inverse
// rotation.
void KitToMatrix34(const hkTransform& t, Mtx34* out) {
  for (int r = 0; r < 3; ++r) {
    out->m[r][0] = t.m_col[0](r);
    out->m[r][1] = t.m_col[1](r);
    out->m[r][2] = t.m_col[2](r);
    out->m[r][3] = t.m_translation(r);
  }
}

hkQsTransform QsOfMatrix(const Mtx34& m) {
  hkQsTransform q;
  Mtx34ToHkQsTransform(&m, &q);
  return q;
}

// The page leaves its parent, which deletes it (an owned child); one without a parent
// is deleted here.
void DropDebugNode(DbgMenuItemNode*& node) {
  // Clearing the caller's pointer at the end makes a second call harmless. That matters because
  // both Release and the destructor call this for the same page.
  if (!node) return;
  if (DbgMenuNode* parent = node->GetParent()) {
    if (!parent->RemoveChild(node)) delete node;
  } else {
    delete node;
  }
  node = nullptr;
}

// Waking the body comes first, so that the new zero velocities belong to an active body rather
// than a sleeping one.
void StopBody(hkpRigidBody* body) {
  body->activate();
  body->setAngularVelocity(hkVector4());
  body->setLinearVelocity(hkVector4());
}

// Locals of a model-space pose written whole into a pose object.
void WriteModelPose(hkaPose* pose, const hkQsTransform* model) {
  const hkaSkeleton* s = pose->getSkeleton();
  // Taking the unsynced local array tells hkaPose that its model-space copy is stale, so later
  // model-space reads are recomputed. Every bone has to be written, because nothing brought the
  // old locals up to date first.
  hkQsTransform* local = pose->accessUnsyncedPoseLocalSpace();
  for (int b = 0; b < s->m_numBones; ++b) {
    const int p = s->m_parentIndices ? s->m_parentIndices[b] : -1;
    // A bone with a parent earlier in the array becomes parent-inverse times bone: without
    // rotation, a parent at x = 2 and a bone at x = 5 give a local x of 3. Any other bone counts
    // as a root and keeps its model transform.
    if (p >= 0 && p < b) {
      local[b].setMulInverseMul(model[p], model[b]);
    } else {
      local[b] = model[b];
    }
  }
}

// The modes in which an update without a drive still has to send the ragdoll pose to the
// animation. Keyframed bodies only follow the animation, and frozen ones are left alone.
bool IsMoving(tl_int32 mode) { return mode == ZarnRagdollIns::kPowered || mode == ZarnRagdollIns::kRagdoll || mode == ZarnRagdollIns::kHeld; }

// The RagdollParam row of an id (empty for a negative id or a missing table or row).
SoloRow RagdollRow(tl_int32 id) {
  ParamRowRef ref;
  GetRagdollParamRow(ref, id);
  return ref.row;
}

// Row layout: eight gains, the simulated-when-powered switch, the bone group.
constexpr tl_uint32 kRowSimulated = 32;
// Byte offsets into the row. The gains are 4-byte floats at offsets 0 to 28, so the switch follows
// directly at 32 and the group at 33.
constexpr tl_uint32 kRowGroup = 33;

}  // namespace

// ---- creation and end of life

ZarnRagdollIns::ZarnRagdollIns(void* owner) : ZarnPhysIns(kOwnerCharacter, owner) {
  // Clears the low five change bits and keeps whatever the base constructor put in the higher
  // ones.
  changeFlags_ = static_cast<tl_uint16>(changeFlags_ & ~0x1F);
}

ZarnRagdollIns* ZarnRagdollIns::Create(const hkaRagdollInstance* templateRagdoll,
                                       const hkaSkeletonMapper* ragdollToAnimMapper,
                                       const hkaSkeletonMapper* animToRagdollMapper, const tl_uint8* unmappedBodyFlags,
                                       void* owner, TLKR::TLAllocator* heap, const hkVector4& position) {
  if (!templateRagdoll || !heap) return nullptr;
  // The placement new below needs memory from the same allocator family that TLDelete releases, so
  // the pair must be changed together. A failed Init leaves a partly built object, which is why
  // the destructor tests its Havok members for null.
  void* memory = TLAllocate(sizeof(ZarnRagdollIns), 16, heap);
  if (!memory) return nullptr;
  auto* instance = new (memory) ZarnRagdollIns(owner);
  if (!instance->Init(templateRagdoll, ragdollToAnimMapper, animToRagdollMapper, unmappedBodyFlags, heap, position)) {
    TLDelete(instance);
    return nullptr;
  }
  return instance;
}

bool ZarnRagdollIns::Init(const hkaRagdollInstance* templ, const hkaSkeletonMapper* ragdollToAnim,
                          const hkaSkeletonMapper* animToRagdoll, const tl_uint8* unmapped, TLKR::TLAllocator* heap,
                          const hkVector4& position) {
  heap_ = heap;
  templateRagdoll_ = templ;
  ragdollToAnimMapper_ = ragdollToAnim;
  animToRagdollMapper_ = animToRagdoll;
  unmappedBodyFlags_ = unmapped;
  // The instance holds its own clone, while the template, both mappers and the unmapped flags are
  // kept as plain pointers. The destructor does not release those, so they must outlive the
  // instance.
  ragdoll_ = hkaRagdollClone::clone(*templ, hkaRagdollClone::CLONE_FORCE_SHALLOW);
  if (!ragdoll_) return false;
  hkArray<hkpRigidBody*>& bodies = ragdoll_->getRigidBodies();
  for (hkpRigidBody* b : bodies) {
    // The bodies start at their template positions shifted by the spawn position. Only the
    // translation is offset; the rotation stays as cloned.
    const hkVector4 p = b->getPosition();
    b->setPosition(hkVector4(p.x + position.x, p.y + position.y, p.z + position.z, p.w));
  }
  const tl_int32 bodyCount = bodies.getSize();
  const tl_int32 constraintCount = ragdoll_->getConstraints().getSize();
  const tl_size records = static_cast<tl_size>(bodyCount + constraintCount);
  if (records > 0) {
    // One block holds both record arrays, bodies first. With 16 bodies and 15 constraints it has
    // 31 records, and constraintRecords_ points at record 16. Only bodyRecords_ may therefore be
    // freed.
    void* block = TLAllocate(sizeof(ZarnPhysUserData) * records, alignof(ZarnPhysUserData), heap);
    if (!block) return false;
    std::memset(block, 0, sizeof(ZarnPhysUserData) * records);
    bodyRecords_ = static_cast<ZarnPhysUserData*>(block);
    constraintRecords_ = bodyRecords_ + bodyCount;
  }
  for (tl_int32 i = 0; i < bodyCount; ++i) {
    ZarnPhysUserData& r = bodyRecords_[i];
    r.instance = this;
    r.index = static_cast<tl_int16>(i);
    r.flags = static_cast<tl_uint16>((r.flags & ~(1 | 8 | 16 | 32)) | kRecordKindBody);
    // The user data leads from a Havok body back to its record, and from there to the instance and
    // index. It must be cleared before the record block is freed, because a body can outlive this
    // instance through another reference.
    bodies[i]->setUserData(reinterpret_cast<hkUlong>(&r));
  }
  for (tl_int32 i = 0; i < constraintCount; ++i) {
    ZarnPhysUserData& r = constraintRecords_[i];
    r.instance = this;
    r.index = static_cast<tl_int16>(i);
    r.flags = static_cast<tl_uint16>((r.flags & ~(1 | 16 | 32)) | kRecordKindConstraint);
    ragdoll_->getConstraints()[i]->setUserData(reinterpret_cast<hkUlong>(&r));
  }
  const hkaSkeleton* skeleton = ragdoll_->getSkeleton();
  ragdollPose_ = new hkaPose(skeleton);
  ragdollPose_->setToReferencePose();
  bodyController_ = new hkaRagdollRigidBodyController(ragdoll_);
  // At least one byte is requested even without bodies, so a null pointer here can only mean a
  // failed allocation.
  partsParams_ = static_cast<tl_uint8*>(TLAllocate(static_cast<tl_size>(bodyCount > 0 ? bodyCount : 1), 1, heap));
  if (!partsParams_) return false;
  std::memset(partsParams_, 0, static_cast<tl_size>(bodyCount > 0 ? bodyCount : 1));
  const tl_int32 bones = ragdoll_->getNumBones();
  if (bones > 0) {
    boneDisabled_ = static_cast<tl_uint8*>(TLAllocate(static_cast<tl_size>(bones), 1, heap));
    if (!boneDisabled_) return false;
    std::memset(boneDisabled_, 0, static_cast<tl_size>(bones));
  }
  for (hkpRigidBody* b : bodies) {
    hkMatrix3 inertia;
    b->getInertiaLocal(inertia);
    // Inertia and its inverse are stored separately and must be changed together: a diagonal entry
    // of 0.2 becomes 1.0, and its inverse goes from 5 to 1. A tensor that cannot be inverted keeps
    // the inverse it had.
    inertia.mul(5.0f);
    b->setInertiaLocal(inertia);
    hkMatrix3 inverse;
    if (inertia.invert(inverse, 1e-18f)) b->setInertiaInvLocal(inverse);
    b->setFriction(1.5f);
  }
  // Runs after the scaling above, so the constraint tree is balanced on the enlarged inertias. The
  // body of bone 0 is passed as the root of that tree.
  hkpInertiaTensorComputer::optimizeInertiasOfConstraintTree(ragdoll_->getConstraints().begin(), constraintCount,
                                                             ragdoll_->getRigidBodyOfBone(0), 1.5f);
  // The phantom bounds the reference pose (model space).
  const hkQsTransform* model = ragdollPose_->getSyncedPoseModelSpace();
  hkAabb box;
  if (bones > 0) {
    // Starting from bone 0 instead of from zero keeps the model origin out of the box when no bone
    // lies there. Bones at x = 2, 5 and 3 give a range of 2 to 5.
    box.m_min = box.m_max = model[0].m_translation;
    for (tl_int32 b = 1; b < bones; ++b) {
      const hkVector4& p = model[b].m_translation;
      box.m_min.set(p.x < box.m_min.x ? p.x : box.m_min.x, p.y < box.m_min.y ? p.y : box.m_min.y,
                    p.z < box.m_min.z ? p.z : box.m_min.z, 0);
      box.m_max.set(p.x > box.m_max.x ? p.x : box.m_max.x, p.y > box.m_max.y ? p.y : box.m_max.y,
                    p.z > box.m_max.z ? p.z : box.m_max.z, 0);
    }
  }
  penetrationPhantom_ = ZarnPhysAabbPhantomIns::Create(box, owner_);
  if (!penetrationPhantom_) return false;
  penetrationPhantom_->SetCollisionFilterInfo(kPhantomFilter);
  // The detector is set up with this raycast object and with the phantom's Havok object, so both
  // are created before it and the destructor drops the detector ahead of them.
  penetrationRaycast_ = new ZarnPenetrationRagdollRaycast();
  hkaDetectRagdollPenetration::Setup setup;
  setup.m_ragdollSkeleton = skeleton;
  setup.m_raycastInterface = penetrationRaycast_;
  setup.m_ragdollPhantom = static_cast<hkpAabbPhantom*>(penetrationPhantom_->GetKitPhantom());
  penetrationDetector_ = new hkaDetectRagdollPenetration(setup);
  // Needs the cloned bodies and reads the group mask through IsMasked, so it runs once the ragdoll
  // is in place. SetBoneGroupMask repeats it whenever the mask changes.
  FindAnchor();
  return true;
}

ZarnRagdollIns::~ZarnRagdollIns() {
  DropDebugNode(debugNode_);
  // Teardown runs from user to used: the detector goes before its raycaster and phantom, and the
  // body controller before the ragdoll it drives. The record block is freed only after the user
  // data pointing into it is cleared.
  if (penetrationDetector_) penetrationDetector_->removeReference();
  if (penetrationRaycast_) penetrationRaycast_->removeReference();
  TLDeallocate(boneDisabled_);
  TLDeallocate(bonePenetrationState_);
  if (penetrationPhantom_) penetrationPhantom_->Release();
  TLDeallocate(partsParams_);
  if (bodyController_) bodyController_->removeReference();
  if (ragdollPose_) ragdollPose_->removeReference();
  if (ragdoll_) {
    for (hkpRigidBody* b : ragdoll_->getRigidBodies()) b->setUserData(0);
    for (hkpConstraintInstance* c : ragdoll_->getConstraints()) c->setUserData(0);
    ragdoll_->removeReference();
  }
  TLDeallocate(bodyRecords_);
  TLDeallocate(debugMatrix_);
}

ZarnRagdollIns* ZarnRagdollIns::Release() {
  // The page's entries hold pointers to this instance's switches, so it goes at once, even when
  // the deletion itself is delayed.
  DropDebugNode(debugNode_);
  // Only marks bodies and constraints as unwanted and takes out the phantom. The actual removal
  // happens when the pending changes are collected, unless the immediate branch below does it.
  if (world_) RemoveFromWorld();
  DelayDeleteManImp* deletes = DelayDeleteManImp::GetInstance();
  if (!deletes && world_) {
    // Deleted at once: the instance leaves the pending list and its objects the world now.
    world_->ForgetInstance(this);
    if (hkpWorld* world = world_->GetWorld()) {
      // Constraints go before bodies, so that none is left in the world with an end that has
      // already been removed. The owner and world tests skip objects that were never added.
      for (hkpConstraintInstance* c : ragdoll_->getConstraints())
        if (c->getOwner()) world->removeConstraint(c);
      for (hkpRigidBody* b : ragdoll_->getRigidBodies())
        if (b->getWorld()) world->removeEntityBatch(&b, 1);
    }
  }
  // From here on, a query that hits one of these bodies finds no record, although the body may
  // stay in the world until the delayed deletion.
  for (hkpRigidBody* b : ragdoll_->getRigidBodies()) b->setUserData(0);
  for (hkpConstraintInstance* c : ragdoll_->getConstraints()) c->setUserData(0);
  if (deletes) {
    deletes->Push(kDeleteList, this, &DelayDeleteObject<ZarnRagdollIns>);
  } else {
    TLDelete(this);
  }
  // Returning null lets the caller clear its pointer in the same statement.
  return nullptr;
}

const ZarnPhysUserData* ZarnRagdollIns::GetBodyRecord(tl_int32 i) const {
  return i >= 0 && i < GetBodyCount() ? &bodyRecords_[i] : nullptr;
}

const ZarnPhysUserData* ZarnRagdollIns::GetConstraintRecord(tl_int32 i) const {
  return ragdoll_ && i >= 0 && i < ragdoll_->getConstraints().getSize() ? &constraintRecords_[i] : nullptr;
}

// ---- bone table, groups and the anchor

bool ZarnRagdollIns::AttachBoneTable(const HkxPwvResCap* table) {
  // Tables are indexed directly by body index, so both counts must equal the number of bodies. A
  // mismatch also drops the table attached before, and bit 0 of mappingFlags follows the table's
  // breakable state.
  const tl_int32 bodies = GetBodyCount();
  if (table && table->GetBodyCount() == bodies && table->GetRigidCount() == bodies) {
    boneTable_ = table;
    mappingFlags = static_cast<tl_uint8>(table->IsBreakable() ? (mappingFlags | 1) : (mappingFlags & ~1));
    return true;
  }
  boneTable_ = nullptr;
  mappingFlags = static_cast<tl_uint8>(mappingFlags & ~1);
  return false;
}

tl_int32 ZarnRagdollIns::GetBodyGroup(tl_int32 bodyIndex) const {
  if (!ragdoll_ || !boneTable_ || bodyIndex < 0 || bodyIndex >= GetBodyCount() ||
      bodyIndex >= boneTable_->GetRigidCount())
    return -1;
  const tl_int32 id = boneTable_->GetRigidValue(bodyIndex);
  if (id < 0) return -1;
  const SoloRow row = RagdollRow(id);
  if (!row) return -1;
  // The row is asked whether it holds the byte, because 0 is a valid group. A short row would
  // otherwise read as group 0 and could be masked by accident.
  return row.Holds(kRowGroup, 1) ? row.U8(kRowGroup, 0) : -1;
}

bool ZarnRagdollIns::IsBodySimulatedWhenPowered(tl_int32 bodyIndex) const {
  if (!ragdoll_ || bodyIndex < 0 || bodyIndex >= GetBodyCount()) return false;
  tl_int32 id = boneTable_ ? boneTable_->GetRigidValue(bodyIndex) : 0;
  // Without a table, or with a negative id, row 0 supplies the answer. GetBodyGroup differs: there
  // a negative id means no group at all.
  if (id < 0) id = 0;
  return RagdollRow(id).U8(kRowSimulated, 0) != 0;
}

bool ZarnRagdollIns::IsMasked(tl_int32 bodyIndex) const {
  const tl_int32 group = GetBodyGroup(bodyIndex);
  // Each mask bit stands for one group, so mask 5 covers groups 0 and 2. A body without a group
  // gives -1 and can never be masked; the range test also keeps the shift within the eight groups.
  return group >= 0 && group <= 7 && (disableMask_ & (1u << group)) != 0;
}

void ZarnRagdollIns::RebuildDisabledBones() {
  if (!ragdoll_ || !boneDisabled_) return;
  const tl_int32 bones = ragdoll_->getNumBones();
  std::memset(boneDisabled_, 0, static_cast<tl_size>(bones));
  for (tl_int32 i = 0; i < GetBodyCount(); ++i) {
    if (!IsMasked(i)) continue;
    const tl_int32 bone = ragdoll_->getBoneIndexOfRigidBody(i);
    if (bone < 0 || bone >= bones) continue;
    boneDisabled_[bone] = 1;
    // Bones without a body hang on the masked one, so direct children of that kind are switched
    // off with it. The step is one level deep: grandchildren are not visited.
    for (tl_int32 c = 0; c < bones; ++c)
      if (ragdoll_->getParentOfBone(c) == bone && ragdoll_->getRigidBodyIndexOfBone(c) < 0) boneDisabled_[c] = 1;
  }
  // Bodies flagged as unmapped count as disabled only while ragdolling, so the result depends on
  // driveMode. ApplyDriveMode therefore rebuilds the table when that mode is entered or left.
  if (driveMode == kRagdoll && unmappedBodyFlags_) {
    for (tl_int32 i = 0; i < GetBodyCount(); ++i) {
      const tl_int32 bone = ragdoll_->getBoneIndexOfRigidBody(i);
      if (unmappedBodyFlags_[i] && bone >= 0 && bone < bones) boneDisabled_[bone] = 1;
    }
  }
}

void ZarnRagdollIns::FindAnchor() {
  anchorBody_ = nullptr;
  if (!ragdoll_) return;
  hkpRigidBody* root = ragdoll_->getRigidBodyOfBone(0);
  if (!root) return;
  // Depth first from bone 0 through bones that have bodies; the first unmasked body wins.
  const tl_int32 bones = ragdoll_->getNumBones();
  // Works as a stack of bone indices. Children are searched only above the current index, which
  // relies on parents preceding children, and pushes stop at 256 entries.
  tl_int32 stack[256];
  tl_int32 top = 0;
  stack[top++] = 0;
  while (top > 0) {
    const tl_int32 bone = stack[--top];
    const tl_int32 body = ragdoll_->getRigidBodyIndexOfBone(bone);
    if (body >= 0 && !IsMasked(body)) {
      anchorBody_ = ragdoll_->getRigidBodies()[body];
      return;
    }
    // Children pushed in reverse so that the first child is tried first.
    for (tl_int32 c = bones - 1; c > bone; --c)
      if (ragdoll_->getParentOfBone(c) == bone && ragdoll_->getRigidBodyIndexOfBone(c) >= 0 && top < 256)
        stack[top++] = c;
  }
  // With every reachable body masked, the root still serves, so anchorBody_ is null only when bone
  // 0 has no body.
  anchorBody_ = root;
}

void ZarnRagdollIns::SetBoneGroupMask(tl_uint32 mask) {
  // Must be stored first, since the bone table, the anchor search and the record flags below all
  // read it through IsMasked.
  disableMask_ = mask;
  RebuildDisabledBones();
  FindAnchor();
  if (!ragdoll_) return;
  RequestWorldUpdate();
  const tl_int32 bodies = GetBodyCount();
  for (tl_int32 i = 0; i < bodies; ++i) {
    ZarnPhysUserData& r = bodyRecords_[i];
    r.flags = static_cast<tl_uint16>(IsMasked(i) ? (r.flags | ZarnPhysUserData::kDisabled)
                                                 : (r.flags & ~ZarnPhysUserData::kDisabled));
  }
  if (bodies > 0) changeFlags_ |= kBodiesChanged;
  MarkConstraintsOfDisabledBodies();
  changeFlags_ |= kConstraintsChanged;
}

void ZarnRagdollIns::MarkConstraintsOfDisabledBodies() {
  hkArray<hkpConstraintInstance*>& constraints = ragdoll_->getConstraints();
  for (tl_int32 i = 0; i < constraints.getSize(); ++i) {
    const tl_int32 a = GetBodyIndex(constraints[i]->getRigidBodyA());
    const tl_int32 b = GetBodyIndex(constraints[i]->getRigidBodyB());
    // One disabled end is enough to disable the constraint. An end that is not a body of this
    // ragdoll has index -1 and does not count.
    const bool off = (a >= 0 && (bodyRecords_[a].flags & ZarnPhysUserData::kDisabled)) ||
                     (b >= 0 && (bodyRecords_[b].flags & ZarnPhysUserData::kDisabled));
    if (off) constraintRecords_[i].flags |= ZarnPhysUserData::kDisabled;
  }
}

// ---- world membership

void ZarnRagdollIns::AddToWorld(bool withConstraints) {
  // The set of disabled bodies differs between ragdoll mode and the others, so crossing that
  // border forgets the added state and makes the flags below be worked out again. It works only
  // because ApplyDriveMode updates appliedDriveMode_ at its very end.
  if (driveMode != appliedDriveMode_ && (driveMode == kRagdoll || appliedDriveMode_ == kRagdoll) && unmappedBodyFlags_)
    bodiesAdded_ = constraintsAdded_ = false;
  if (!ragdoll_) return;
  const tl_int32 bodies = GetBodyCount();
  if (!bodiesAdded_) {
    RequestWorldUpdate();
    for (tl_int32 i = 0; i < bodies; ++i) {
      ZarnPhysUserData& r = bodyRecords_[i];
      const bool off = IsMasked(i) || (driveMode == kRagdoll && unmappedBodyFlags_ && unmappedBodyFlags_[i]);
      // Wanted and disabled are separate bits: a masked body stays wanted and is only held back,
      // so its wish to be in the world survives a change of mask.
      r.flags = static_cast<tl_uint16>((r.flags | ZarnPhysUserData::kWanted) & ~ZarnPhysUserData::kDisabled);
      if (off) r.flags |= ZarnPhysUserData::kDisabled;
    }
    changeFlags_ |= kBodiesChanged;
    bodiesAdded_ = true;
  }
  hkArray<hkpConstraintInstance*>& constraints = ragdoll_->getConstraints();
  if (withConstraints) {
    if (constraintsAdded_) return;
    RequestWorldUpdate();
    for (tl_int32 i = 0; i < constraints.getSize(); ++i) constraintRecords_[i].flags |= ZarnPhysUserData::kWanted;
    changeFlags_ |= kConstraintsChanged;
    MarkConstraintsOfDisabledBodies();
    constraintsAdded_ = true;
  } else if (constraintsAdded_) {
    // Modes without constraints withdraw only the constraints; bodies already added stay wanted.
    // Calling again with the same argument changes nothing.
    RequestWorldUpdate();
    for (tl_int32 i = 0; i < constraints.getSize(); ++i)
      constraintRecords_[i].flags = static_cast<tl_uint16>(constraintRecords_[i].flags & ~ZarnPhysUserData::kWanted);
    changeFlags_ |= kConstraintsChanged;
    constraintsAdded_ = false;
  }
}

void ZarnRagdollIns::RemoveFromWorld() {
  if (ragdoll_) {
    RequestWorldUpdate();
    hkArray<hkpConstraintInstance*>& constraints = ragdoll_->getConstraints();
    for (tl_int32 i = 0; i < constraints.getSize(); ++i)
      constraintRecords_[i].flags = static_cast<tl_uint16>(constraintRecords_[i].flags & ~ZarnPhysUserData::kWanted);
    changeFlags_ |= kConstraintsChanged;
    constraintsAdded_ = false;
    for (tl_int32 i = 0; i < GetBodyCount(); ++i)
      bodyRecords_[i].flags = static_cast<tl_uint16>(bodyRecords_[i].flags & ~ZarnPhysUserData::kWanted);
    changeFlags_ |= kBodiesChanged;
    bodiesAdded_ = false;
  }
  // The phantom has no record, so it leaves directly instead of waiting for CollectWorldChanges.
  // It is first given the current world.
  if (world_ && penetrationPhantom_) {
    penetrationPhantom_->SetWorld(world_);
    penetrationPhantom_->RemoveFromWorld();
  }
}

void ZarnRagdollIns::CollectWorldChanges(PhysWorldChangeSet& changes) {
  // Does nothing unless an update was queued. The lambdas report whether an object is in a world
  // at this moment, which is compared with the record flags, so only real differences need to
  // enter the lists.
  if (!(changeFlags_ & kQueued)) return;
  if (ragdoll_ && (changeFlags_ & kBodiesChanged)) {
    CollectMembershipChanges(ragdoll_->getRigidBodies(), bodyRecords_, changes.bodiesToAdd, changes.bodiesToRemove,
                             [](const hkpRigidBody* b) { return b->getWorld() != nullptr; });
  }
  // The bits are cleared even when there was no ragdoll to collect from, so a stale request is not
  // carried into the next pass.
  changeFlags_ &= static_cast<tl_uint16>(~kBodiesChanged);
  if (ragdoll_ && (changeFlags_ & kConstraintsChanged)) {
    CollectMembershipChanges(ragdoll_->getConstraints(), constraintRecords_, changes.constraintsToAdd,
                             changes.constraintsToRemove,
                             [](const hkpConstraintInstance* c) { return c->getOwner() != nullptr; });
  }
  changeFlags_ &= static_cast<tl_uint16>(~kConstraintsChanged);
  changeFlags_ &= static_cast<tl_uint16>(~kQueued);
}

// The matrix is ignored: the bodies take their placement from the pose and the matrix passed to
// the update forms.
tl_int32 ZarnRagdollIns::SetTransform(const tl_float32*) { return 0; }

// ---- collision filter

tl_uint32 ZarnRagdollIns::AnchorFilterInfo(tl_uint32 info) {
  // Rewrites only values whose low six bits are 9. For 0x1209 the middle is 0x12, which fits in
  // 255 and is kept, giving 0x1230. For 0x01234509 the middle is 0x2345, so it is dropped, giving
  // 0x01000030.
  if ((info & 0x3F) != 9) return info;
  const tl_uint32 middle = (info >> 8) & 0xFFFF;
  return 48u | (info & 0xC0u) | (middle <= 255 ? (info & 0xFFFF00u) : 0u) | (info & 0x3F000000u);
}

void ZarnRagdollIns::SetBodyFilter(hkpRigidBody* body, tl_uint32 info) {
  // An unchanged value returns early, which spares the full filter check. DetectPenetration relies
  // on this, as it calls here for every body on each pass.
  if (!body || body->getCollidable()->getCollisionFilterInfo() == info) return;
  body->getCollidableRw()->setCollisionFilterInfo(info);
  if (hkpWorld* world = body->getWorld())
    world->updateCollisionFilterOnEntity(body, HK_UPDATE_FILTER_ON_ENTITY_FULL_CHECK,
                                         HK_UPDATE_COLLECTION_FILTER_IGNORE_SHAPE_COLLECTIONS);
}

void ZarnRagdollIns::SetCollisionFilterInfo(tl_uint32 info) {
  if (ragdoll_) {
    hkArray<hkpRigidBody*>& bodies = ragdoll_->getRigidBodies();
    for (tl_int32 i = 0; i < bodies.getSize(); ++i) {
      // A selector of 0 reaches all bodies; any other reaches only those whose table kind equals
      // it. Without a table each kind reads as 0, so a non-zero selector then matches nothing.
      if (filterGroupSelector != 0) {
        const tl_uint8 selector = boneTable_ ? boneTable_->GetRigidKind(i) : 0;
        if (selector != filterGroupSelector) continue;
      }
      hkpRigidBody* body = bodies[i];
      const tl_uint32 value = body == anchorBody_ ? AnchorFilterInfo(info) : info;
      // The world re-checks a body in it, changed or not.
      body->getCollidableRw()->setCollisionFilterInfo(value);
      if (hkpWorld* world = body->getWorld())
        world->updateCollisionFilterOnEntity(body, HK_UPDATE_FILTER_ON_ENTITY_FULL_CHECK,
                                             HK_UPDATE_COLLECTION_FILTER_IGNORE_SHAPE_COLLECTIONS);
    }
  }
  // Both values are set even if the selector skipped some bodies, so BeginUpdate does not apply
  // the same request again. A direct call also replaces a request that was still waiting.
  appliedFilterInfo_ = requestedFilterInfo = info;
}

// ---- body queries

tl_int32 ZarnRagdollIns::GetBodyCount() const { return ragdoll_ ? ragdoll_->getNumBodies() : 0; }

// A linear search by pointer; -1 covers a null body, a foreign body and a missing ragdoll alike.
tl_int32 ZarnRagdollIns::GetBodyIndex(const hkpRigidBody* body) const {
  if (!ragdoll_ || !body) return -1;
  const hkArray<hkpRigidBody*>& bodies = ragdoll_->getRigidBodies();
  for (tl_int32 i = 0; i < bodies.getSize(); ++i)
    if (bodies[i] == body) return i;
  return -1;
}

const char* ZarnRagdollIns::GetBodyName(tl_int32 bodyIndex) const {
  return bodyIndex >= 0 && bodyIndex < GetBodyCount() ? ragdoll_->getRigidBodies()[bodyIndex]->getName() : nullptr;
}

bool ZarnRagdollIns::GetBodyTransform(tl_int32 bodyIndex, hkTransform* out) const {
  if (!out || bodyIndex < 0 || bodyIndex >= GetBodyCount()) return false;
  *out = ragdoll_->getRigidBodies()[bodyIndex]->getTransform();
  return true;
}

bool ZarnRagdollIns::GetBodyTransformAt(tl_int32 bodyIndex, tl_float32 ahead, Mtx34* out) const {
  if (!out || bodyIndex < 0 || bodyIndex >= GetBodyCount()) return false;
  const hkpRigidBody* body = ragdoll_->getRigidBodies()[bodyIndex];
  // Asks for the motion at the world's current time plus the offset, so 0 gives the present
  // placement. A body outside a world has no clock and counts from 0.
  const hkReal now = body->getWorld() ? body->getWorld()->getCurrentTime() : 0.0f;
  hkTransform t;
  body->approxTransformAt(now + ahead, t);
  KitToMatrix34(t, out);
  return true;
}

bool ZarnRagdollIns::GetAnchorPosition(tl_float32* out) const {
  if (!out || !anchorBody_) return false;
  const hkVector4 p = anchorBody_->getPosition();
  out[0] = p.x, out[1] = p.y, out[2] = p.z;
  return true;
}

// Hands out the internal array, not a copy; it stays valid only as long as the instance. Either
// output may be null.
void ZarnRagdollIns::GetPartsParams(const tl_uint8** outBytes, tl_int32* outCount) const {
  if (outBytes) *outBytes = partsParams_;
  if (outCount) *outCount = GetBodyCount();
}

void ZarnRagdollIns::SetPartsParams(tl_int32 count, const tl_uint8* bytes) {
  if (!bytes || count <= 0 || !partsParams_) return;
  // Copies no more than there are bodies: 20 bytes for 16 bodies write 16, and 3 bytes leave the
  // other 13 as they were.
  const tl_int32 n = count < GetBodyCount() ? count : GetBodyCount();
  std::memcpy(partsParams_, bytes, static_cast<tl_size>(n));
}

// ---- single bodies

bool ZarnRagdollIns::KeyframeBodyTo(tl_int32 bodyIndex, const hkVector4& target, tl_float32 dt) {
  if (!ragdoll_ || bodyIndex < 0 || bodyIndex >= GetBodyCount()) return false;
  hkpRigidBody* body = ragdoll_->getRigidBodies()[bodyIndex];
  // The type changes before the velocity is set, because a keyframed body moves purely by its
  // velocity. Being 0.5 away with dt 0.1 gives a speed of 5, which it keeps until something sets
  // another one.
  body->setMotionType(hkpMotion::MOTION_KEYFRAMED, HK_ENTITY_ACTIVATION_DO_ACTIVATE,
                      HK_UPDATE_FILTER_ON_ENTITY_FULL_CHECK);
  body->activate();
  // A step of no length moves nothing (rather than an endless velocity).
  const hkVector4 d = Sub3(target, body->getPosition());
  body->setLinearVelocity(dt > 0 ? hkVector4(d.x / dt, d.y / dt, d.z / dt, 0) : hkVector4());
  body->setAngularVelocity(hkVector4());
  // This goes to the whole ragdoll, subject to filterGroupSelector, not just to the body being
  // moved.
  SetCollisionFilterInfo(kKeyframedBodyFilter);
  return true;
}

void ZarnRagdollIns::SetBodyQualityType(tl_int32 bodyIndex, tl_int8 quality) {
  // The namespace is spelled out because the method hides the free function of the same name;
  // without it the call would resolve to the member.
  if (ragdoll_) NS_ZARN::SetBodyQualityType(bodyIndex, ragdoll_->getRigidBodies(), quality);
}

void ZarnRagdollIns::SetAllBodiesKeyframedQuality() {
  if (ragdoll_) SetAllBodiesQualityType(ragdoll_->getRigidBodies());
}

void ZarnRagdollIns::SetBodyMotionType(tl_int32 bodyIndex, tl_int32 motionType) {
  if (ragdoll_)
    NS_ZARN::SetBodyMotionType(ragdoll_->getRigidBodies(), ragdoll_->getTemplateBodies(), motionType, bodyIndex);
}

void ZarnRagdollIns::SetAllBodiesMotionType(tl_int32 motionType) {
  if (ragdoll_) NS_ZARN::SetAllBodiesMotionType(motionType, ragdoll_->getRigidBodies(), ragdoll_->getTemplateBodies());
}

void ZarnRagdollIns::SetMotionTypeOf(tl_int32 bodyIndex, hkpMotion::MotionType type) {
  hkpRigidBody* body = ragdoll_->getRigidBodies()[bodyIndex];
  // Setting the type again would repeat a full collision filter check for nothing. The index is
  // not tested here, so callers keep it below the body count.
  if (body->getMotionType() != type)
    body->setMotionType(type, HK_ENTITY_ACTIVATION_DO_ACTIVATE, HK_UPDATE_FILTER_ON_ENTITY_FULL_CHECK);
}

void ZarnRagdollIns::StopBodies() {
  if (!ragdoll_) return;
  // Bodies that no bone refers to keep their velocity. The kFrozen case of ApplyDriveMode stops
  // every body instead.
  for (tl_int32 i = 0; i < GetBodyCount(); ++i)
    if (ragdoll_->getBoneIndexOfRigidBody(i) >= 0) StopBody(ragdoll_->getRigidBodies()[i]);
}

void ZarnRagdollIns::StartRadialPush(const hkVector4& centre, tl_float32 time, tl_float32 innerRadius,
                                     tl_float32 outerRadius, tl_float32 innerStrength, tl_float32 outerStrength) {
  // Only stores the parameters. UpdateFull applies the push while blastTimeLeft is positive, so
  // the other update forms neither push nor use up the time.
  blastCentre = centre;
  blastTimeLeft = time;
  blastInnerRadius = innerRadius;
  blastOuterRadius = outerRadius;
  blastInnerStrength = innerStrength;
  blastOuterStrength = outerStrength;
}

// ---- control data and mapping

hkaKeyFrameHierarchyUtility::ControlData ZarnRagdollIns::ControlDataOf(tl_int32 bodyIndex) const {
  tl_int32 id = boneTable_ ? boneTable_->GetRigidValue(bodyIndex) : 0;
  if (id < 0) id = 0;
  const SoloRow row = RagdollRow(id);
  // Used twice: for all eight gains when there is no row, and gain by gain when the row is too
  // short. Gain 4 is read at byte 16, for example.
  static const tl_float32 kNoRow[8] = {0, 1, 1, 1, 1, 0, 0, 1};
  tl_float32 g[8];
  for (tl_uint32 k = 0; k < 8; ++k) g[k] = row ? row.F32(4 * k, kNoRow[k]) : kNoRow[k];
  hkaKeyFrameHierarchyUtility::ControlData cd;
  cd.m_hierarchyGain = g[0];
  cd.m_velocityDamping = g[1];
  cd.m_accelerationGain = g[2];
  cd.m_velocityGain = g[3];
  cd.m_positionGain = g[4];
  cd.m_positionMaxLinearVelocity = g[5];
  cd.m_positionMaxAngularVelocity = g[6];
  cd.m_snapGain = g[7];
  cd.m_snapMaxLinearVelocity = 0.3f;
  cd.m_snapMaxAngularVelocity = 0.3f;
  cd.m_snapMaxLinearDistance = 0.03f;
  cd.m_snapMaxAngularDistance = 0.1f;
  return cd;
}

void ZarnRagdollIns::ResizeControlData() {
  // Only gives the palette its size, one entry per body. The real gains arrive with
  // FillControlData, which runs in each powered or held drive.
  bodyController_->m_controlDataPalette.setSize(GetBodyCount(), hkaKeyFrameHierarchyUtility::ControlData());
}

void ZarnRagdollIns::FillControlData() {
  const tl_int32 bodies = GetBodyCount();
  if (!bodyController_->m_controlDataPalette.setSize(bodies) ||
      !bodyController_->m_bodyIndexToPaletteIndex.setSize(bodies))
    return;
  for (tl_int32 i = 0; i < bodies; ++i) {
    bodyController_->m_controlDataPalette[i] = ControlDataOf(i);
    // Every body has its own palette entry, so the index table is the identity. Refilling on each
    // drive lets changed parameter rows take effect without a change of mode.
    bodyController_->m_bodyIndexToPaletteIndex[i] = i;
  }
}

// With no animation pose or no mapper the ragdoll pose simply keeps its last contents, and callers
// go on to use that.
void ZarnRagdollIns::MapAnimToRagdoll(hkaPose* animPose) {
  if (animPose && animToRagdollMapper_ && ragdollPose_)
    hkaMapPose(*animToRagdollMapper_, *animPose, *ragdollPose_, ConstraintSource());
}

void ZarnRagdollIns::MapRagdollToAnim(hkaPose* animPose) {
  if (animPose && ragdollToAnimMapper_ && ragdollPose_)
    hkaMapPose(*ragdollToAnimMapper_, *ragdollPose_, *animPose, ConstraintSource());
}

void ZarnRagdollIns::SetLimitTau(tl_float32 tau) {
  for (hkpConstraintInstance* c : ragdoll_->getConstraints()) {
    hkpConstraintData* data = c->getData();
    if (!data || data->getType() != hkpConstraintData::CONSTRAINT_TYPE_RAGDOLL) continue;
    static_cast<hkpRagdollConstraintData*>(data)->setAngularLimitsTauFactor(tau);
    // Constraints of other types are skipped, as the cast is valid only for ragdoll data. The
    // instance is then told to take over the changed data.
    c->updateFromData();
  }
}

// ---- drive modes

void ZarnRagdollIns::ApplyDriveMode(const Mtx34& worldFromModel, hkaPose* animPose) {
  // Every switch restarts the timing and the limit ramp, so the new mode does not inherit a nearly
  // elapsed interval or stiff joint limits.
  driveStep_ = kInitialDriveStep;
  velocitiesStopped_ = false;
  timeSinceDrive_ = 0;
  limitStiffness_ = 0;
  const tl_int32 mode = driveMode;
  const tl_int32 bodies = GetBodyCount();
  switch (mode) {
    case kKeyframed:
      if (world_) {
        AddToWorld(false);
        penetrationPhantom_->SetWorld(world_);
        penetrationPhantom_->RemoveFromWorld();
      }
      SetAllBodiesMotionType(hkpMotion::MOTION_KEYFRAMED);
      SetAllBodiesKeyframedQuality();
      if (ragdoll_) SnapBodiesToPose(animPose, Matrix34ToKitTransform(worldFromModel), false, false);
      break;
    case kPowered:
      if (world_) {
        AddToWorld(true);
        penetrationPhantom_->SetWorld(world_);
        penetrationPhantom_->RemoveFromWorld();
      }
      for (tl_int32 i = 0; i < bodies; ++i) {
        const hkpRigidBody* templ = ragdoll_->getTemplateBodies()[i];
        const hkpMotion::MotionType t = templ->getMotionType();
        if (IsBodySimulatedWhenPowered(i)) {
          // A simulated body becomes dynamic unless its template is keyframed or fixed, in which
          // case it takes the template's type.
          SetMotionTypeOf(i, t == hkpMotion::MOTION_KEYFRAMED || t == hkpMotion::MOTION_FIXED ? t
                                                                                             : hkpMotion::MOTION_DYNAMIC);
          SetBodyQualityType(i, 4);
        } else {
          // Bodies not simulated follow as keyframed ones; those fixed in the template are left
          // untouched.
          if (t != hkpMotion::MOTION_FIXED) SetMotionTypeOf(i, hkpMotion::MOTION_KEYFRAMED);
          SetBodyQualityType(i, 1);
        }
      }
      ResizeControlData();
      MapAnimToRagdoll(animPose);
      break;
    case kRagdoll: {
      if (world_) {
        AddToWorld(true);
        penetrationPhantom_->SetWorld(world_);
        penetrationPhantom_->AddToWorld();
      }
      // Angular limits start at zero strength, and BlendPoseToAnimation raises them step by step.
      // A pose that breaks a limit is thus eased back instead of being thrown by a sudden
      // correction.
      if (ragdoll_) SetLimitTau(limitStiffness_);
      SetAllBodiesMotionType(hkpMotion::MOTION_DYNAMIC);
      for (tl_int32 i = 0; i < bodies; ++i)
        SetBodyQualityType(i, ragdoll_->getRigidBodies()[i] == anchorBody_ ? 5 : 3);
      // Assumes penetration on entry, so the first check runs whatever the anchor's speed.
      // DetectPenetration replaces the value with what it finds.
      penetrating_ = true;
      SaveAnchorTransform();
      // Once bodies have been snapped, ragdollPose_ is trusted as it stands and the animation is
      // not mapped over it. forceApply overrides this and takes the pose from the animation.
      const bool poseIsCurrent = !forceApply && poseApplied_;
      if (ragdoll_) SnapBodiesToPose(animPose, Matrix34ToKitTransform(worldFromModel), true, poseIsCurrent);
      break;
    }
    case kFrozen:
      if (world_) {
        AddToWorld(false);
        penetrationPhantom_->SetWorld(world_);
        penetrationPhantom_->RemoveFromWorld();
      }
      SetAllBodiesMotionType(hkpMotion::MOTION_KEYFRAMED);
      SetAllBodiesKeyframedQuality();
      if (ragdoll_)
        for (hkpRigidBody* b : ragdoll_->getRigidBodies()) StopBody(b);
      break;
    case kHeld:
      if (world_) {
        AddToWorld(true);
        penetrationPhantom_->SetWorld(world_);
        penetrationPhantom_->RemoveFromWorld();
      }
      SetAllBodiesMotionType(hkpMotion::MOTION_KEYFRAMED);
      SetAllBodiesKeyframedQuality();
      if (ragdoll_) ResizeControlData();
      // Coming from a simulated or frozen ragdoll, the ragdoll's pose is sent to the animation so
      // the character keeps its shape. From the other modes the animation supplies the pose.
      if (appliedDriveMode_ == kRagdoll || appliedDriveMode_ == kFrozen) {
        MapRagdollToAnim(animPose);
      } else {
        MapAnimToRagdoll(animPose);
      }
      break;
    default:
      break;
  }
  // Has to come before appliedDriveMode_ is overwritten, because leaving ragdoll mode is
  // recognised by the old value.
  if (unmappedBodyFlags_ && (appliedDriveMode_ == kRagdoll || mode == kRagdoll)) RebuildDisabledBones();
  appliedDriveMode_ = driveMode;
  forceApply = false;
}

void ZarnRagdollIns::SaveAnchorTransform() {
  if (anchorBody_) anchorTransform_ = anchorBody_->getTransform();
}

// ---- update forms

void ZarnRagdollIns::BeginUpdate(const Mtx34& worldFromModel) {
  if (debugMatrix_) *debugMatrix_ = worldFromModel;
  // A new filter request waits until the next update, whichever form that takes, and is applied
  // only if it differs from the current one.
  if (requestedFilterInfo != appliedFilterInfo_) SetCollisionFilterInfo(requestedFilterInfo);
}

void ZarnRagdollIns::UpdateSkipped(tl_float32 dt, const Mtx34& worldFromModel, hkaPose* animPose) {
  BeginUpdate(worldFromModel);
  // A running ragdoll is frozen while updates are skipped. The other two update forms turn an
  // applied kFrozen back into kRagdoll, so it resumes with the first real update.
  if (driveMode == kRagdoll && appliedDriveMode_ == kRagdoll) driveMode = kFrozen;
  mappedToAnimation_ = false;
  if (driveMode != appliedDriveMode_ || forceApply) {
    ApplyDriveMode(worldFromModel, animPose);
  } else {
    bool finished = false;
    if (ragdoll_ && dt > 0) {
      timeSinceDrive_ += dt;
      const tl_float32 limit = driveStep_ < kMaxStopDelay ? driveStep_ : kMaxStopDelay;
      // Bodies still carry the velocity of their last drive and would drift on without new
      // targets. They are stopped once that interval has passed, at the latest after
      // kMaxStopDelay, and the flag prevents a repeat until another update form clears it.
      if (!velocitiesStopped_ && timeSinceDrive_ > limit) {
        velocitiesStopped_ = true;
        if (driveMode == kKeyframed || driveMode == kPowered || driveMode == kHeld) StopBodies();
        driveStep_ = kInitialDriveStep;
        timeSinceDrive_ = 0;
        finished = true;
      }
    }
    if (!finished && IsMoving(driveMode)) MapPoseToAnimation(animPose);
  }
  // Permission for the anchor sweep lasts for one update. SnapBodiesToPose, reached through
  // ApplyDriveMode above, has read it by now.
  anchorCastAllowed = false;
}

void ZarnRagdollIns::UpdateInterval(const Mtx34& worldFromModel, tl_float32 dt, hkaPose* animPose, tl_float32 step,
                                    bool allowEarlyDrive) {
  BeginUpdate(worldFromModel);
  velocitiesStopped_ = false;
  mappedToAnimation_ = false;
  if (driveMode == kFrozen && appliedDriveMode_ == kFrozen) driveMode = kRagdoll;
  if (driveMode != appliedDriveMode_ || forceApply) {
    ApplyDriveMode(worldFromModel, animPose);
  } else {
    bool drove = false;
    if (ragdoll_ && dt > 0) {
      timeSinceDrive_ += dt;
      // The one per cent margin absorbs rounding in the summed time. With step 0.1 the limit is
      // 0.099, so three updates of 0.0333 trigger a drive, where the strict comparison against 0.1
      // could slip to a fourth.
      const tl_float32 s = step * 0.99f;
      const tl_float32 limit = driveStep_ < s ? driveStep_ : s;
      if (allowEarlyDrive || timeSinceDrive_ > limit) {
        Drive(worldFromModel, animPose, s, false, false);
        driveStep_ = s;
        timeSinceDrive_ = 0;
        drove = true;
      }
    }
    // Between drives the last ragdoll pose is sent again, so the animation does not show through
    // for single frames.
    if (!drove && IsMoving(driveMode)) MapPoseToAnimation(animPose);
    if (driveMode == kRagdoll) SaveAnchorTransform();
  }
  anchorCastAllowed = false;
}

void ZarnRagdollIns::UpdateFull(const Mtx34& worldFromModel, tl_float32 dt, hkaPose* animPose,
                                bool allowPenetrationCheck) {
  BeginUpdate(worldFromModel);
  velocitiesStopped_ = false;
  mappedToAnimation_ = false;
  if (driveMode == kFrozen && appliedDriveMode_ == kFrozen) driveMode = kRagdoll;
  // The impulses go in before any drive or change of mode in this update, and the time runs down
  // here whichever mode is set.
  if (blastTimeLeft > 0) RadialPush(dt);
  if (driveMode != appliedDriveMode_ || forceApply) {
    ApplyDriveMode(worldFromModel, animPose);
  } else if (ragdoll_) {
    if (dt > 0) {
      timeSinceDrive_ += dt;
      const tl_float32 limit = dt < driveStep_ ? dt : driveStep_;
      if (timeSinceDrive_ >= limit) {
        Drive(worldFromModel, animPose, dt, true, allowPenetrationCheck);
        driveStep_ = dt;
        timeSinceDrive_ = 0;
      } else if (driveMode == kPowered || driveMode == kRagdoll) {
        BlendPoseToAnimation(animPose, QsOfMatrix(worldFromModel));
      } else if (driveMode == kHeld) {
        HoldPoseToAnimation(animPose, QsOfMatrix(worldFromModel));
      }
    } else if (IsMoving(driveMode)) {
      MapPoseToAnimation(animPose);
    }
    // Has to stay after Drive: PushOut pulls the anchor back to the transform saved by the
    // previous update, and saving earlier would make that distance zero.
    if (driveMode == kRagdoll) SaveAnchorTransform();
  }
  anchorCastAllowed = false;
}

void ZarnRagdollIns::Drive(const Mtx34& worldFromModel, hkaPose* animPose, tl_float32 step, bool checkPenetration,
                           bool allowPenetrationCheck) {
  switch (driveMode) {
    case kKeyframed:
      KeyframeToPose(animPose, Matrix34ToKitTransform(worldFromModel), step);
      break;
    case kPowered: {
      const hkQsTransform t = QsOfMatrix(worldFromModel);
      DriveToAnimation(animPose, t, step);
      BlendPoseToAnimation(animPose, t);
      break;
    }
    case kRagdoll:
      BlendPoseToAnimation(animPose, QsOfMatrix(worldFromModel));
      if (checkPenetration && allowPenetrationCheck) penetrating_ = DetectPenetration();
      break;
    case kHeld:
      // The animation pose goes into ragdollPose_ first, because HoldPoseToAnimation blends the
      // bodies' transforms over it.
      MapAnimToRagdoll(animPose);
      FillControlData();
      HoldPoseToAnimation(animPose, QsOfMatrix(worldFromModel));
      break;
    default:
      break;
  }
}

void ZarnRagdollIns::KeyframeToPose(hkaPose* animPose, const hkTransform& worldFromModel, tl_float32 step) {
  // Mapping comes before the step test, so the ragdoll pose is current even when the bodies cannot
  // be moved.
  MapAnimToRagdoll(animPose);
  if (!(step > 0)) return;
  const hkQsTransform world = QsOf(worldFromModel);
  const hkQsTransform* model = ragdollPose_->getSyncedPoseModelSpace();
  for (tl_int32 bone = 0; bone < ragdoll_->getNumBones(); ++bone) {
    hkpRigidBody* body = ragdoll_->getRigidBodyOfBone(bone);
    if (!body) continue;
    hkQsTransform target;
    target.setMul(world, model[bone]);
    // Sets the velocities that bring the body to its target within one step; the factor is the
    // inverse time, 30 for a step of 1/30. The world's own step must cover the same time for the
    // body to arrive.
    hkpKeyFrameUtility::applyHardKeyFrame(target.m_translation, target.m_rotation, 1.0f / step, body);
  }
}

void ZarnRagdollIns::DriveToAnimation(hkaPose* animPose, const hkQsTransform& worldFromModel, tl_float32 step) {
  MapAnimToRagdoll(animPose);
  FillControlData();
  // The controller reads local-space targets and the palette, so both the mapping and the gains
  // must be refreshed first.
  bodyController_->driveToPose(step, ragdollPose_->getSyncedPoseLocalSpace(), worldFromModel, nullptr);
}

void ZarnRagdollIns::BlendPoseToAnimation(hkaPose* animPose, const hkQsTransform& worldFromModel) {
  const bool breakable = boneTable_ && boneTable_->IsBreakable();
  if (!breakable && limitStiffness_ < 1.0f) {
    // Adds one thirtieth per call, so the limits reach full strength after about thirty blended
    // drives, counted in calls and not in seconds. Ragdolls with a breakable table are left out.
    limitStiffness_ += 0.033333335f;
    if (limitStiffness_ > 1.0f) limitStiffness_ = 1.0f;
    SetLimitTau(limitStiffness_);
  }
  if (breakable && ragdollState == 2) {
    hkArray<hkpConstraintInstance*>& constraints = ragdoll_->getConstraints();
    for (tl_int32 i = 0; i < constraints.getSize(); ++i) {
      hkpConstraintInstance* c = constraints[i];
      if (!(constraintRecords_[i].flags & ZarnPhysUserData::kWanted) || !c->getData() ||
          c->getData()->getType() != hkpConstraintData::CONSTRAINT_TYPE_BREAKABLE || !c->isBroken())
        continue;
      RequestWorldUpdate();
      // A broken constraint is no longer wanted and leaves the world with the next collected
      // changes. Clearing the flag also keeps it from being queued again on the following call.
      constraintRecords_[i].flags = static_cast<tl_uint16>(constraintRecords_[i].flags & ~ZarnPhysUserData::kWanted);
      changeFlags_ |= kConstraintsChanged;
    }
  }
  const tl_float32 w = blendWeight;
  // At weight 0 the animation stays untouched and mappedToAnimation_ stays false. The limit ramp
  // and the broken constraints above are still handled. The negated test also catches a NaN
  // weight.
  if (!(w > 0)) return;
  const tl_int32 bones = ragdoll_->getNumBones();
  hkArray<hkQsTransform> simulated;
  if (!simulated.setSize(bones)) return;
  ragdoll_->getPoseModelSpace(simulated.begin(), worldFromModel);
  if (w >= 1.0f) {
    WriteModelPose(ragdollPose_, simulated.begin());
  } else {
    hkArray<hkQsTransform> local;
    if (!local.setSize(bones)) return;
    const hkaSkeleton* s = ragdoll_->getSkeleton();
    for (tl_int32 b = 0; b < bones; ++b) {
      const int p = s->m_parentIndices ? s->m_parentIndices[b] : -1;
      if (p >= 0 && p < b) {
        // Simulated transforms are made relative to the parent before mixing, so a bone is blended
        // within its parent's frame and does not take in the parent's offset a second time.
        local[b].setMulInverseMul(simulated[p], simulated[b]);
      } else {
        local[b] = simulated[b];
      }
    }
    // The current local pose, brought up to date, then overwritten bone by bone.
    ragdollPose_->getSyncedPoseLocalSpace();
    hkQsTransform* current = ragdollPose_->accessUnsyncedPoseLocalSpace();
    for (tl_int32 b = 0; b < bones; ++b) {
      const hkQsTransform& sim = local[b];
      hkQsTransform& cur = current[b];
      const hkVector4 &st = sim.m_translation, &ct = cur.m_translation;
      // A plain weighted mean: with w = 0.25, a simulated x of 4 and a current x of 0 give 1.
      cur.m_translation.set(st.x * w + ct.x * (1 - w), st.y * w + ct.y * (1 - w), st.z * w + ct.z * (1 - w), 0);
      const hkVector4 &ss = sim.m_scale, &cs = cur.m_scale;
      cur.m_scale.set(ss.x * w + cs.x * (1 - w), ss.y * w + cs.y * (1 - w), ss.z * w + cs.z * (1 - w), 0);
      const hkVector4 &sq = sim.m_rotation.m_vec, &cq = cur.m_rotation.m_vec;
      const tl_float32 dot = sq.x * cq.x + sq.y * cq.y + sq.z * cq.z + sq.w * cq.w;
      // A quaternion and its negative are the same rotation. Without the sign change, two nearly
      // equal rotations stored with opposite signs would cancel at w = 0.5 instead of averaging.
      const tl_float32 ws = dot < 0 ? -w : w;
      hkVector4 q(sq.x * ws + cq.x * (1 - w), sq.y * ws + cq.y * (1 - w), sq.z * ws + cq.z * (1 - w),
                  sq.w * ws + cq.w * (1 - w));
      const tl_float32 len = std::sqrt(q.x * q.x + q.y * q.y + q.z * q.z + q.w * q.w);
      // The weighted sum is shorter than unit length and has to be normalised to be a rotation
      // again. The test avoids dividing by zero.
      if (len > 0) q.set(q.x / len, q.y / len, q.z / len, q.w / len);
      cur.m_rotation.m_vec = q;
    }
  }
  MapRagdollToAnim(animPose);
  mappedToAnimation_ = true;
}

void ZarnRagdollIns::HoldPoseToAnimation(hkaPose* animPose, const hkQsTransform& worldFromModel) {
  const tl_float32 w = blendWeight;
  if (!(w > 0)) return;
  const tl_int32 bones = ragdoll_->getNumBones();
  hkArray<hkQsTransform> simulated;
  hkArray<hkQsTransform> blended;
  if (!simulated.setSize(bones) || !blended.setSize(bones)) return;
  ragdoll_->getPoseModelSpace(simulated.begin(), worldFromModel);
  if (w < 1.0f) {
    const hkQsTransform* current = ragdollPose_->getSyncedPoseModelSpace();
    for (tl_int32 b = 0; b < bones; ++b) {
      blended[b] = current[b];
      // Rotation comes wholly from the bodies, and only the translation is weighted, here in model
      // space. The scale stays that of the current pose. BlendPoseToAnimation weights all three in
      // local space.
      blended[b].m_rotation = simulated[b].m_rotation;
      const hkVector4 &st = simulated[b].m_translation, &ct = current[b].m_translation;
      blended[b].m_translation.set(st.x * w + ct.x * (1 - w), st.y * w + ct.y * (1 - w), st.z * w + ct.z * (1 - w), 0);
    }
    WriteModelPose(ragdollPose_, blended.begin());
  } else {
    WriteModelPose(ragdollPose_, simulated.begin());
  }
  MapRagdollToAnim(animPose);
  mappedToAnimation_ = true;
}

// Sends the stored ragdoll pose without reading the bodies, so it costs little and ignores
// blendWeight.
void ZarnRagdollIns::MapPoseToAnimation(hkaPose* animPose) {
  MapRagdollToAnim(animPose);
  mappedToAnimation_ = true;
}

void ZarnRagdollIns::SnapBodiesToPose(hkaPose* animPose, const hkTransform& transform, bool sweepAnchor,
                                      bool poseIsCurrent) {
  if (!poseIsCurrent) MapAnimToRagdoll(animPose);
  const hkQsTransform world = QsOf(transform);
  const hkQsTransform* model = ragdollPose_->getSyncedPoseModelSpace();
  // Holds how far the anchor's sweep moved it from its target. Bones visited after the anchor are
  // shifted by the same amount, which keeps the body together.
  hkVector4 correction;
  for (tl_int32 bone = 0; bone < ragdoll_->getNumBones(); ++bone) {
    hkpRigidBody* body = ragdoll_->getRigidBodyOfBone(bone);
    if (!body) continue;
    hkQsTransform target;
    target.setMul(world, model[bone]);
    // The sweep runs only for the anchor on a fresh entry into ragdoll mode, not when resuming
    // from frozen, and needs mass, a world and the caller's permission for this update.
    if (sweepAnchor && body == anchorBody_ && driveMode == kRagdoll && appliedDriveMode_ != kFrozen &&
        body->getMass() > 0 && anchorCastAllowed && world_) {
      const hkVector4 direction = Sub3(target.m_translation, castOrigin);
      hkVector4 origin = castOrigin;
      origin.w = 1;
      float fraction = 0;
      if (world_->ShapeCastSimple(body->getShape(), origin, direction, kAnchorCastFilter, false, nullptr, &fraction)) {
        // Stops the anchor where its shape first hits. From x = 0 towards 10 with a fraction of
        // 0.4 it ends at 4, the correction is -6, and a later bone aimed at 12 goes to 6.
        const hkVector4 adjusted(castOrigin.x + direction.x * fraction, castOrigin.y + direction.y * fraction,
                                 castOrigin.z + direction.z * fraction, 0);
        correction = Sub3(adjusted, target.m_translation);
        target.m_translation = adjusted;
      }
    } else {
      target.m_translation.set(target.m_translation.x + correction.x, target.m_translation.y + correction.y,
                               target.m_translation.z + correction.z, 0);
    }
    body->setPositionAndRotation(target.m_translation, target.m_rotation);
    // Stopping after the move keeps a teleported body from carrying on with its old velocity.
    StopBody(body);
  }
  // Lets a later switch to ragdoll mode reuse ragdollPose_ instead of mapping the animation again.
  poseApplied_ = true;
}

// ---- penetration

bool ZarnRagdollIns::DetectPenetration() {
  if (!ragdoll_ || (boneTable_ && boneTable_->IsBreakable())) return false;
  if (!penetrating_) {
    // With no penetration known, the check is worth its cost only when the anchor moves faster
    // than 1. A new episode clears the detector's bone status; an ongoing one keeps it from pass
    // to pass.
    if (!anchorBody_ || Len3(anchorBody_->getLinearVelocity()) <= 1.0f) return false;
    penetrationDetector_->resetBoneStatusArray();
  }
  const tl_int32 bones = ragdoll_->getNumBones();
  hkArray<hkQsTransform> pose;
  if (!pose.setSize(bones)) return false;
  ragdoll_->getPoseWorldSpace(pose.begin());
  (void)penetrationDetector_->detectPenetration(pose.begin(), penetrations_);
  const hkArray<hkUint8>& status = penetrationDetector_->getBoneStatusArray();
  bool result = false;
  for (tl_int32 i = 0; i < bones; ++i) {
    hkpRigidBody* body = ragdoll_->getRigidBodyOfBone(i);
    if (!body) continue;
    const tl_uint8 st = i < status.getSize() ? status[i] : 0;
    tl_int32 other = -1;
    bool disabled = false;
    if (st != 0) {
      for (const hkaDetectRagdollPenetration::BonePenetration& e : penetrations_)
        if (e.m_boneBeginIndex == i) {
          other = e.m_boneEndIndex;
          break;
        }
      disabled = boneDisabled_ && (boneDisabled_[i] || (other >= 0 && other < bones && boneDisabled_[other]));
    }
    // Massless bodies, disabled bones and an anchor without a partner bone are not treated. They
    // go to the branch below, which puts their normal filter back.
    if (st != 0 && body->getMass() > 0 && !disabled && !(body == anchorBody_ && other < 0)) {
      const tl_int32 parent = ragdoll_->getParentOfBone(i);
      const bool parentDisabled = boneDisabled_ && parent >= 0 && boneDisabled_[parent];
      // Status 1, or a disabled parent, gets an active push. Any other status only changes the
      // filter, and the bone is marked 2 for the debug colours.
      if (st == 1 || parentDisabled) {
        PushOut(body, i, other);
      } else {
        if (bonePenetrationState_) bonePenetrationState_[i] = 2;
        SetBodyFilter(body, kPenetrationFilter);
      }
      result = true;
    } else {
      if (bonePenetrationState_) bonePenetrationState_[i] = 0;
      // The anchor gets its own rewritten value, as in SetCollisionFilterInfo. A pass that returns
      // false has come through here for every body, so none keeps the penetration filter.
      SetBodyFilter(body, body == anchorBody_ ? AnchorFilterInfo(appliedFilterInfo_) : appliedFilterInfo_);
    }
  }
  return result;
}

void ZarnRagdollIns::PushOut(hkpRigidBody* body, tl_int32 bone, tl_int32 other) {
  if (bonePenetrationState_) bonePenetrationState_[bone] = 1;
  SetBodyFilter(body, kPenetrationFilter);
  const hkaDetectRagdollPenetration::BonePenetration* entry = nullptr;
  for (const hkaDetectRagdollPenetration::BonePenetration& e : penetrations_)
    if (e.m_boneBeginIndex == bone && e.m_boneEndIndex == other) entry = &e;
  if (!entry) return;
  const tl_float32 mass = body->getMass();
  body->activate();
  if (body == anchorBody_) {
    const hkVector4 d = Sub3(anchorTransform_.m_translation, body->getPosition());
    // Dividing the impulse by the mass leaves a velocity change of 30 times the distance, so an
    // anchor 0.1 away gains a speed of 3 towards its saved position, whatever its weight.
    body->applyLinearImpulse(hkVector4(d.x * mass * 30, d.y * mass * 30, d.z * mass * 30, 0));
    return;
  }
  const hkVector4& p = entry->m_penetrationPoint;
  const hkVector4& n = entry->m_penetrationNormal;
  const hkVector4 v = body->getPointVelocity(p);
  const tl_float32 vn = Len3(v) <= 1.1920929e-7f ? 0.0f : Dot3(v, n);
  // Aims at a speed of 5 along the normal by adding only what is missing: at 2 the factor is 3
  // times the mass. A point already faster than 5 gets a negative factor and is slowed.
  const tl_float32 k = mass * (5.0f - vn);
  body->applyPointImpulse(hkVector4(n.x * k, n.y * k, n.z * k, 0), p);
}

void ZarnRagdollIns::RadialPush(tl_float32 dt) {
  blastTimeLeft -= dt;
  if (!ragdoll_) return;
  for (tl_int32 bone = 0; bone < ragdoll_->getNumBones(); ++bone) {
    hkpRigidBody* body = ragdoll_->getRigidBodyOfBone(bone);
    if (!body) continue;
    const hkVector4 d = Sub3(body->getCenterOfMassInWorld(), blastCentre);
    const tl_float32 distance = Len3(d);
    // A body at the centre has no direction of its own and is pushed upwards, which also avoids
    // dividing by a tiny distance.
    hkVector4 direction(0, 1, 0, 0);
    if (distance > 0.0001f) direction.set(d.x / distance, d.y / distance, d.z / distance, 0);
    tl_float32 strength;
    if (distance < blastInnerRadius) {
      strength = blastInnerStrength;
    } else if (distance >= blastOuterRadius) {
      strength = blastOuterStrength;
    } else {
      // Between the radii the strength changes linearly: radii 2 and 6 with strengths 10 and 0
      // give 5 at distance 4. Equal radii never reach this division, because the two tests before
      // it cover every distance.
      strength = blastInnerStrength + (distance - blastInnerRadius) * (blastOuterStrength - blastInnerStrength) /
                                          (blastOuterRadius - blastInnerRadius);
    }
    body->activate();
    // The impulse is scaled by neither dt nor mass and is given on each call while time is left.
    // More updates add up to a stronger push, and lighter bodies gain more speed.
    body->applyLinearImpulse(hkVector4(direction.x * strength, direction.y * strength, direction.z * strength, 0));
  }
}

// ---- debug

void ZarnRagdollIns::BuildDebugMenu(DbgMenuNode* parentNode) {
  // An existing page is kept, so repeated calls do not add a second one.
  if (!parentNode || debugNode_) return;
  DbgMenuStaticLabelNode* node = NewDbgMenuStaticLabelNode(u"RagdollIns");
  if (!node) return;
  // Ownership passes to the parent only if the add succeeds; otherwise the node is still ours and
  // must be deleted here.
  if (!parentNode->AddChild(node, true)) {
    delete node;
    return;
  }
  debugNode_ = node;
  DbgMenuAddOwned(node, NewDbgMenuTweaker_Bool<15>(u"Draw Ragdoll [%s]", &drawRagdoll, 1));
  DbgMenuAddOwned(node, NewDbgMenuTweaker_Bool<15>(u"Draw Ragdoll Bone [%s]", &drawBones, 1));
  DbgMenuAddOwned(node, NewDbgMenuTweaker_Bool<15>(u"Draw RagdollParamId of Pwv [%s]", &drawParamIds, 1));
  DbgMenuAddOwned(node, new DbgMenuEzCbItem<ZarnRagdollIns, tl_int32>(
                            this, nullptr,
                            [](ZarnRagdollIns* self, DbgMenuDraw& draw, tl_int32) {
                              draw.PrintLine(self->penetrating_ ? u"めり込み検出中" : u"めり込み検出なし");
                            },
                            0));
}

void ZarnRagdollIns::DebugStep(EzDraw* ezDraw) {
  const bool drawing = drawRagdoll || drawBones;
  // The matrix exists only while something is drawn. BeginUpdate fills it, so until the next
  // update it holds zeros and the bones are drawn at the world origin.
  if (drawing && !debugMatrix_) {
    debugMatrix_ = static_cast<Mtx34*>(TLAllocate(sizeof(Mtx34), 16, heap_));
    if (debugMatrix_) std::memset(debugMatrix_, 0, sizeof(Mtx34));
  } else if (!drawing && debugMatrix_) {
    TLDeallocate(debugMatrix_);
    debugMatrix_ = nullptr;
  }
  const tl_int32 bones = ragdoll_ ? ragdoll_->getNumBones() : 0;
  // Allocated just for the bone display. The penetration code tests the pointer before each write,
  // so it runs the same without it.
  if (drawBones && !bonePenetrationState_ && bones > 0) {
    bonePenetrationState_ = static_cast<tl_uint8*>(TLAllocate(static_cast<tl_size>(bones), 1, heap_));
    if (bonePenetrationState_) std::memset(bonePenetrationState_, 0, static_cast<tl_size>(bones));
  } else if (!drawBones && bonePenetrationState_) {
    TLDeallocate(bonePenetrationState_);
    bonePenetrationState_ = nullptr;
  }
  if (drawing) DebugDraw(ezDraw);
}

void ZarnRagdollIns::DebugDraw(EzDraw* ezDraw) {
  if (!ezDraw) return;
  if (drawRagdoll) {
    static constexpr tl_float32 kBody[4] = {0.168f, 0.211f, 0.643f, 1.0f};
    ezDraw->GetState()->SetColors(kBody, kBody);
    // The bodies are drawn through the physics draw layer by whoever holds a drawing
    // context (DrawBodies); the line-and-shape recording has no such context.
  }
  if (!debugMatrix_ || !ragdoll_) return;
  // The spheres show ragdollPose_ placed by the last update's matrix, not the bodies themselves,
  // so the two can differ when the blend weight is below 1.
  const hkQsTransform* model = ragdollPose_->getSyncedPoseModelSpace();
  const tl_int32 anchorBone = ragdoll_->getBoneIndexOfRigidBody(GetBodyIndex(anchorBody_));
  for (tl_int32 bone = 0; bone < ragdoll_->getNumBones(); ++bone) {
    const hkVector4& t = model[bone].m_translation;
    const Mtx34& m = *debugMatrix_;
    const Vec4 p = {m.m[0][0] * t.x + m.m[0][1] * t.y + m.m[0][2] * t.z + m.m[0][3],
                    m.m[1][0] * t.x + m.m[1][1] * t.y + m.m[1][2] * t.z + m.m[1][3],
                    m.m[2][0] * t.x + m.m[2][1] * t.y + m.m[2][2] * t.z + m.m[2][3], 1.0f};
    const bool hasBody = ragdoll_->getRigidBodyOfBone(bone) != nullptr;
    if (drawBones) {
      static constexpr tl_float32 kGrey[4] = {0.6f, 0.6f, 0.6f, 1.0f};
      static constexpr tl_float32 kRed[4] = {1.0f, 0.1f, 0.1f, 1.0f};
      static constexpr tl_float32 kBlue[4] = {0.1f, 0.1f, 0.8f, 1.0f};
      static constexpr tl_float32 kGreen[4] = {0.168f, 0.643f, 0.211f, 1.0f};
      const tl_uint8 state = bonePenetrationState_ ? bonePenetrationState_[bone] : 0;
      // A disabled bone is grey whatever its penetration state. Otherwise red marks a pushed bone,
      // blue one with only its filter changed, and green the rest.
      const tl_float32(&colour)[4] = boneDisabled_ && boneDisabled_[bone] ? kGrey
                                     : state == 1                         ? kRed
                                     : state == 2                         ? kBlue
                                                                          : kGreen;
      ezDraw->GetState()->SetColors(colour, colour);
      EzDrawSphere(p, ezDraw, bone == anchorBone ? 0.3f : 0.1f);
    }
    if (drawRagdoll && !hasBody) {
      static constexpr tl_float32 kNoBody[4] = {0.643f, 0.168f, 0.211f, 1.0f};
      ezDraw->GetState()->SetColors(kNoBody, kNoBody);
      EzDrawSphere(p, ezDraw, 0.2f);
    }
  }
}

void ZarnRagdollIns::DrawBodies(QVHKPlus::Graphics::QVHKPlusDC* dc) const {
  if (!dc || !ragdoll_) return;
  for (const hkpRigidBody* b : ragdoll_->getRigidBodies()) {
    // Bodies held back or not yet added are skipped, so the drawing shows only what takes part in
    // the simulation.
    if (!b->getWorld()) continue;
    QVHKPlus::Graphics::ShapeDrawer drawer(b);
    drawer.Draw(dc);
  }
}

}  // namespace NS_ZARN
