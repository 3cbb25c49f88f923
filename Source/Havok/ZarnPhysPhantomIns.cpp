/*
 * Ties one kit phantom to an instance and carries its wish to be in or out of the world.
 * AddToWorld and RemoveFromWorld only write the wanted bit in the phantom's record and queue the
 * instance; CollectWorldChanges later compares that bit with the phantom's real state and fills
 * the batch lists. The instance owns one reference on the kit phantom, and the shape variant owns
 * another on its shape. Release ends the life of an instance, through the deferred deletes where
 * they exist and at once otherwise.
 */
#include "Source/Havok/ZarnPhysPhantomIns.h"

#include "ClassLibrary/Core/Kernel/Heap/TLStaticHeap.h"
#include "ClassLibrary/Core/Kernel/Memory/TLNew.h"
#include "Platform/Physics/hkpWorld.h"
#include "Source/Havok/ZarnPhysWorld.h"
#include "Source/Sys/DelayDeleteManImp.h"

namespace NS_ZARN {

namespace {

constexpr tl_int32 kPhantomDeleteList = 1;

void WriteIdentity(tl_float32* matrix) {
  // Every fifth element is on the diagonal of a 4x4 matrix: 0, 5, 10 and 15.
  for (tl_int32 i = 0; i < 16; ++i) matrix[i] = (i % 5 == 0) ? 1.0f : 0.0f;
}


}  // namespace

// ---- base

ZarnPhysPhantomIns::ZarnPhysPhantomIns(tl_int16 ownerKind, void* owner, hkpPhantom* kitPhantom)
    : ZarnPhysIns(ownerKind, owner), kitPhantom_(kitPhantom) {
  // The record is a member of the instance, and the kit phantom stores its address. That is why
  // each path that lets go of the phantom sets its user data to 0 first.
  phantomRecord_.instance = this;
  phantomRecord_.index = 0;
  // The result is 8: kind 2 (8 >> 2), a phantom, with the wanted and disabled bits clear, so a new
  // instance stays out of the world until AddToWorld.
  phantomRecord_.flags = static_cast<tl_uint16>((0 & 0xffca) | 8);
  if (kitPhantom_) kitPhantom_->setUserData(reinterpret_cast<hkUlong>(&phantomRecord_));
}

ZarnPhysPhantomIns::~ZarnPhysPhantomIns() {
  if (kitPhantom_) {
    kitPhantom_->setUserData(0);
    // Gives back the reference that came with the phantom's creation; the constructor adds none of
    // its own.
    kitPhantom_->removeReference();
  }
  kitPhantom_ = nullptr;
}

void ZarnPhysPhantomIns::CollectWorldChanges(PhysWorldChangeSet& changes) {
  if (!(changeFlags_ & kQueued)) return;
  if ((changeFlags_ & kPhantomsChanged) && kitPhantom_) {
    // Only the state at collection time counts. An add followed by a remove before the pre-update
    // leaves both tests false, and nothing is handed over.
    const bool wanted = phantomRecord_.WantsWorld();
    const bool inWorld = kitPhantom_->getWorld() != nullptr;
    if (wanted && !inWorld) changes.phantomsToAdd.pushBack(kitPhantom_);
    if (!wanted && inWorld) changes.phantomsToRemove.pushBack(kitPhantom_);
  }
  // Both bits are cleared even without a kit phantom, so the instance can be queued again.
  changeFlags_ &= static_cast<tl_uint16>(~kPhantomsChanged);
  changeFlags_ &= static_cast<tl_uint16>(~kQueued);
}

tl_int32 ZarnPhysPhantomIns::SetTransform(const tl_float32*) { return 0; }

void ZarnPhysPhantomIns::SetCollisionFilterInfo(tl_uint32 info) {
  if (!kitPhantom_) return;
  kitPhantom_->getCollidableRw()->setCollisionFilterInfo(info);
  if (hkpWorld* world = kitPhantom_->getWorld())
    world->updateCollisionFilterOnPhantom(kitPhantom_, HK_UPDATE_COLLECTION_FILTER_IGNORE_SHAPE_COLLECTIONS);
}

void ZarnPhysPhantomIns::GetTransform(tl_float32* matrix) const { WriteIdentity(matrix); }

void ZarnPhysPhantomIns::GetPosition(tl_float32* position) const {
  position[0] = position[1] = position[2] = 0.0f;
  position[3] = 1.0f;
}

void ZarnPhysPhantomIns::SetMembership(bool wanted) {
  // Queuing before the record is written is harmless, since the record is read only when the world
  // collects. Without a world nothing is queued, but the wanted bit and the change flag are still
  // stored.
  RequestWorldUpdate();
  if (!kitPhantom_) return;
  if (wanted) {
    phantomRecord_.flags |= ZarnPhysUserData::kWanted;
  } else {
    phantomRecord_.flags &= static_cast<tl_uint16>(~ZarnPhysUserData::kWanted);
  }
  changeFlags_ |= kPhantomsChanged;
}

void ZarnPhysPhantomIns::AddToWorld() { SetMembership(true); }

void ZarnPhysPhantomIns::RemoveFromWorld() { SetMembership(false); }

// The caller must not use the instance after this call, as it may already be gone.
tl_int32 ZarnPhysPhantomIns::Release() {
  if (world_) RemoveFromWorld();
  // Queries on the kit phantom answer null from here on, even while it still waits in the world
  // for its removal.
  if (kitPhantom_) kitPhantom_->setUserData(0);
  if (DelayDeleteManImp* deletes = DelayDeleteManImp::GetInstance()) {
    deletes->Push(kPhantomDeleteList, this, &DelayDeleteObject<ZarnPhysPhantomIns>);
  } else {
    // Without the deferred deletes (tools, tests) the instance goes at once: it leaves
    // the pending list and its kit phantom the world now.
    if (world_) world_->ForgetInstance(this);
    if (kitPhantom_ && kitPhantom_->getWorld()) kitPhantom_->getWorld()->removePhantomBatch(&kitPhantom_, 1);
    TLDelete(this);
  }
  return 0;
}

// ---- AABB phantom

ZarnPhysAabbPhantomIns::ZarnPhysAabbPhantomIns(void* owner, hkpAabbPhantom* kitPhantom)
    : ZarnPhysPhantomIns(kOwnerCharacter, owner, kitPhantom) {}

ZarnPhysAabbPhantomIns* ZarnPhysAabbPhantomIns::Create(const hkAabb& aabb, void* owner) {
  void* block = TLAllocate(sizeof(ZarnPhysAabbPhantomIns), alignof(ZarnPhysAabbPhantomIns),
                           TLKR::TLGameHeap0::GetAllocator());
  // The kit phantom is created only after this check, so a full heap leaves nothing to clean up.
  if (!block) return nullptr;
  return new (block) ZarnPhysAabbPhantomIns(owner, new hkpAabbPhantom(aabb, 0));
}

void SetAabb(const hkAabb& aabb, ZarnPhysAabbPhantomIns* phantomIns) {
  if (!phantomIns || !phantomIns->GetKitPhantom()) return;
  hkAabb box;
  box.m_min.set(aabb.m_min.x, aabb.m_min.y, aabb.m_min.z, 0);
  box.m_max.set(aabb.m_max.x, aabb.m_max.y, aabb.m_max.z, 0);
  // The cast holds because the private constructor of this class accepts only an hkpAabbPhantom.
  static_cast<hkpAabbPhantom*>(phantomIns->GetKitPhantom())->setAabb(box);
}

// ---- shape phantom

ZarnPhysShapePhantomIns::ZarnPhysShapePhantomIns(hkpShape* shape, tl_int16 ownerKind, void* owner,
                                                 hkpSimpleShapePhantom* kitPhantom)
    : ZarnPhysPhantomIns(ownerKind, owner, kitPhantom), shape_(shape) {}

ZarnPhysShapePhantomIns* ZarnPhysShapePhantomIns::Create(hkpShape* shape, tl_int16 ownerKind, void* owner) {
  void* block = TLAllocate(sizeof(ZarnPhysShapePhantomIns), alignof(ZarnPhysShapePhantomIns),
                           TLKR::TLGameHeap0::GetAllocator());
  if (!block) return nullptr;
  // Taken after the heap check, so a failed creation leaves the shape's count unchanged. The
  // destructor gives it back.
  if (shape) shape->addReference();
  return new (block)
      ZarnPhysShapePhantomIns(shape, ownerKind, owner, new hkpSimpleShapePhantom(shape, hkTransform::getIdentity(), 0));
}

// Lets go of the phantom before the shape it was built on. Clearing kitPhantom_ makes the base
// destructor, which runs next, skip its own release; otherwise the reference would be dropped
// twice.
ZarnPhysShapePhantomIns::~ZarnPhysShapePhantomIns() {
  if (kitPhantom_) {
    kitPhantom_->setUserData(0);
    kitPhantom_->removeReference();
    kitPhantom_ = nullptr;
  }
  if (shape_) shape_->removeReference();
  shape_ = nullptr;
}

// Afterwards SetTransform does nothing, GetTransform writes the identity and GetPosition writes
// four zeros.
void ZarnPhysShapePhantomIns::DropKitPhantom() {
  if (!kitPhantom_) return;
  kitPhantom_->setUserData(0);
  kitPhantom_->removeReference();
  kitPhantom_ = nullptr;
}

tl_int32 ZarnPhysShapePhantomIns::SetTransform(const tl_float32* matrix) {
  if (!kitPhantom_) return 0;
  hkTransform transform;
  // Column c starts at element 4c and the translation at 12. Elements 3, 7, 11 and 15 are not
  // read; the kit's w components become 0.
  for (tl_int32 c = 0; c < 3; ++c) transform.m_col[c].set(matrix[c * 4], matrix[c * 4 + 1], matrix[c * 4 + 2], 0);
  transform.m_translation.set(matrix[12], matrix[13], matrix[14], 0);
  static_cast<hkpSimpleShapePhantom*>(kitPhantom_)->setTransform(transform);
  return 0;
}

void ZarnPhysShapePhantomIns::GetTransform(tl_float32* matrix) const {
  // Also supplies elements 3, 7, 11 and 15, which the copy below leaves alone.
  WriteIdentity(matrix);
  if (!kitPhantom_) return;
  const hkTransform& t = static_cast<const hkpSimpleShapePhantom*>(kitPhantom_)->getTransform();
  for (tl_int32 c = 0; c < 3; ++c) {
    matrix[c * 4] = t.m_col[c].x;
    matrix[c * 4 + 1] = t.m_col[c].y;
    matrix[c * 4 + 2] = t.m_col[c].z;
  }
  matrix[12] = t.m_translation.x;
  matrix[13] = t.m_translation.y;
  matrix[14] = t.m_translation.z;
}

void ZarnPhysShapePhantomIns::GetPosition(tl_float32* position) const {
  if (!kitPhantom_) {
    // The w of 0 lets a caller tell a missing phantom from one at the origin, whose w is 1.
    position[0] = position[1] = position[2] = position[3] = 0.0f;
    return;
  }
  const hkVector4& t = static_cast<const hkpSimpleShapePhantom*>(kitPhantom_)->getTransform().m_translation;
  position[0] = t.x;
  position[1] = t.y;
  position[2] = t.z;
  position[3] = 1.0f;
}

}  // namespace NS_ZARN
