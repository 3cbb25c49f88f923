/*
 * Queues physics instances between frames and turns their requests into kit-world additions and
 * removals in one pass. QueueInstance marks an instance and appends it, ForgetInstance blanks its
 * entry, and PreUpdate gathers the changes of the remaining entries, applies them and drops the
 * list. LeaseSphere and ReturnSphere lend out a sphere shape for a cast, reusing one kept shape
 * where they can.
 */
#include "Source/Havok/ZarnPhysWorld.h"

#include "ClassLibrary/Core/Kernel/Heap/TLStaticHeap.h"
#include "ClassLibrary/Core/Kernel/Memory/TLNew.h"
#include "Platform/Physics/hkpWorld.h"
#include "Source/Havok/ZarnPhysIns.h"

namespace NS_ZARN {

namespace {

TLKR::TLAllocator* PendingHeap() { return TLKR::TLGameHeap1::GetAllocator(); }

// Hands the array over in consecutive slices: 150 objects with a batch size of 64 give calls of
// 64, 64 and 22. An empty array makes no call.
template <class T, class Call>
void InBatches(hkArray<T*>& objects, Call call) {
  for (tl_int32 start = 0; start < objects.getSize(); start += ZarnPhysWorld::kBatchSize) {
    const tl_int32 left = objects.getSize() - start;
    call(&objects[start], left < ZarnPhysWorld::kBatchSize ? left : ZarnPhysWorld::kBatchSize);
  }
}

}  // namespace

ZarnPhysWorld* ZarnPhysWorld::Create(const hkpWorldCinfo& info) {
  void* block = TLAllocate(sizeof(ZarnPhysWorld), alignof(ZarnPhysWorld), TLKR::TLGameHeap0::GetAllocator());
  return block ? new (block) ZarnPhysWorld(info) : nullptr;
}

ZarnPhysWorld::ZarnPhysWorld(const hkpWorldCinfo& info)
    : world_(new hkpWorld(info)), pending_(PendingHeap()), owner_(std::this_thread::get_id()) {}

ZarnPhysWorld::~ZarnPhysWorld() {
  if (keptSphere_) keptSphere_->removeReference();
  keptSphere_ = nullptr;
  if (world_) world_->removeReference();
  world_ = nullptr;
}

hkpSphereShape* ZarnPhysWorld::LeaseSphere(float radius) const {
  // The lease flag keeps a second cast from changing the radius of a sphere still in use; that
  // cast gets its own shape.
  if (keptSphereLeased_ || std::this_thread::get_id() != owner_) return new hkpSphereShape(radius);
  if (!keptSphere_) {
    keptSphere_ = new hkpSphereShape(radius);
  } else if (keptSphere_->getRadius() != radius) {
    keptSphere_->setRadius(radius);
  }
  keptSphereLeased_ = true;
  return keptSphere_;
}

void ZarnPhysWorld::ReturnSphere(hkpSphereShape* sphere) const {
  // The kept sphere holds its reference until the destructor; any other sphere gives up the one it
  // got from new.
  if (sphere == keptSphere_) {
    keptSphereLeased_ = false;
    return;
  }
  sphere->removeReference();
}

void ZarnPhysWorld::QueueInstance(ZarnPhysIns* instance) {
  if (!instance || (instance->changeFlags_ & ZarnPhysIns::kQueued)) return;
  instance->changeFlags_ |= ZarnPhysIns::kQueued;
  pending_.push_back(instance);
}

void ZarnPhysWorld::ForgetInstance(ZarnPhysIns* instance) {
  if (!instance) return;
  // Entries are nulled in place, not erased, so PreUpdate has to test each one.
  for (ZarnPhysIns*& entry : pending_)
    if (entry == instance) entry = nullptr;
  instance->changeFlags_ &= static_cast<tl_uint16>(~ZarnPhysIns::kQueued);
}

void ZarnPhysWorld::PreUpdate() {
  if (!world_) return;
  PhysWorldChangeSet changes;
  for (ZarnPhysIns* instance : pending_)
    if (instance) instance->CollectWorldChanges(changes);

  // Actions and constraints leave before the bodies they may refer to, and join after them further
  // down.
  for (hkpAction* action : changes.actionsToRemove)
    if (action) world_->removeAction(action);
  for (hkpConstraintInstance* constraint : changes.constraintsToRemove)
    if (constraint) world_->removeConstraint(constraint);
  InBatches(changes.phantomsToRemove, [&](hkpPhantom* const* p, tl_int32 n) { world_->removePhantomBatch(p, n); });
  InBatches(changes.bodiesToRemove, [&](hkpRigidBody* const* b, tl_int32 n) { world_->removeEntityBatch(b, n); });
  InBatches(changes.bodiesToAdd, [&](hkpRigidBody* const* b, tl_int32 n) {
    world_->addEntityBatch(b, n, HK_ENTITY_ACTIVATION_DO_ACTIVATE);
  });
  InBatches(changes.phantomsToAdd, [&](hkpPhantom* const* p, tl_int32 n) { world_->addPhantomBatch(p, n); });
  for (hkpConstraintInstance* constraint : changes.constraintsToAdd)
    if (constraint) world_->addConstraint(constraint);
  for (hkpAction* action : changes.actionsToAdd)
    if (action) world_->addAction(action);

  // The swapped-out list frees its storage at the end of the scope.
  InstanceList empty(PendingHeap());
  pending_.swap(empty);
}

}  // namespace NS_ZARN
