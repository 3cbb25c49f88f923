/*
 * Builds drawable entities from seeds, lists them in scenes and makes the contexts and collectors
 * a plan run draws with. A scene is itself a draw entity, so scenes can nest: commands add or
 * remove members by handle, and OfferTo passes the run's selector to each member in turn. The
 * add-order scene holds one reference per list entry, taken in AddEntity and given back in
 * RemoveEntity or the destructor. List nodes, contexts and collectors come from the owner system's
 * entity heap and must go back to that same heap.
 */
#include "ApplicationLibrary/ViviDizorera/HGDrawEntity.h"

#include "ApplicationLibrary/ViviDizorera/HGCommandStream.h"
#include "ApplicationLibrary/ViviDizorera/HGDrawContext.h"
#include "ApplicationLibrary/ViviDizorera/HGDrawEntityCollector.h"
#include "ApplicationLibrary/ViviDizorera/HGDrawEntitySelector.h"
#include "ApplicationLibrary/ViviDizorera/HGEntityManager.h"
#include "ApplicationLibrary/ViviDizorera/HGRegion.h"
#include "ApplicationLibrary/ViviDizorera/HGSystem.h"
#include "ClassLibrary/Core/Kernel/Memory/TLStdAllocator.h"
#include "ClassLibrary/Core/System/TLTrace.h"

namespace TLHG {

// Each pair names a class and its direct base as the header declares them; a class given a new
// base there needs its second line changed here too.
TL_IMPLEMENT_RUNTIME_CLASS(HGDrawEntity, "HGDrawEntity");
TL_RUNTIME_BASE_CLASS(HGDrawEntity, HGEntity);
TL_IMPLEMENT_RUNTIME_CLASS(HGDrawEntitySeed, "HGDrawEntitySeed");
TL_RUNTIME_BASE_CLASS(HGDrawEntitySeed, HGEntitySeed);
TL_IMPLEMENT_RUNTIME_CLASS(HGRegionEntity, "HGRegionEntity");
TL_RUNTIME_BASE_CLASS(HGRegionEntity, HGDrawEntity);
TL_IMPLEMENT_RUNTIME_CLASS(HGRegionEntitySeed, "HGRegionEntitySeed");
TL_RUNTIME_BASE_CLASS(HGRegionEntitySeed, HGDrawEntitySeed);
TL_IMPLEMENT_RUNTIME_CLASS(HGSceneEntity, "HGSceneEntity");
TL_RUNTIME_BASE_CLASS(HGSceneEntity, HGRegionEntity);
TL_IMPLEMENT_RUNTIME_CLASS(HGSceneEntitySeed, "HGSceneEntitySeed");
TL_RUNTIME_BASE_CLASS(HGSceneEntitySeed, HGRegionEntitySeed);
TL_IMPLEMENT_RUNTIME_CLASS(HGAddOrderSceneEntity, "HGAddOrderSceneEntity");
TL_RUNTIME_BASE_CLASS(HGAddOrderSceneEntity, HGSceneEntity);
TL_IMPLEMENT_RUNTIME_CLASS(HGAddOrderSceneEntitySeed, "HGAddOrderSceneEntitySeed");
TL_RUNTIME_BASE_CLASS(HGAddOrderSceneEntitySeed, HGSceneEntitySeed);
TL_IMPLEMENT_RUNTIME_CLASS(HGFactoryEntity, "HGFactoryEntity");
TL_RUNTIME_BASE_CLASS(HGFactoryEntity, HGEntity);
TL_IMPLEMENT_RUNTIME_CLASS(HGFactoryEntitySeed, "HGFactoryEntitySeed");
TL_RUNTIME_BASE_CLASS(HGFactoryEntitySeed, HGEntitySeed);
TL_IMPLEMENT_RUNTIME_CLASS(HGDrawContextFactoryEntity, "HGDrawContextFactoryEntity");
TL_RUNTIME_BASE_CLASS(HGDrawContextFactoryEntity, HGFactoryEntity);
TL_IMPLEMENT_RUNTIME_CLASS(HGDrawContextFactoryEntitySeed, "HGDrawContextFactoryEntitySeed");
TL_RUNTIME_BASE_CLASS(HGDrawContextFactoryEntitySeed, HGFactoryEntitySeed);
TL_IMPLEMENT_RUNTIME_CLASS(HGDrawEntityCollectorFactoryEntity, "HGDrawEntityCollectorFactoryEntity");
TL_RUNTIME_BASE_CLASS(HGDrawEntityCollectorFactoryEntity, HGFactoryEntity);
TL_IMPLEMENT_RUNTIME_CLASS(HGDrawEntityCollectorFactoryEntitySeed, "HGDrawEntityCollectorFactoryEntitySeed");
TL_RUNTIME_BASE_CLASS(HGDrawEntityCollectorFactoryEntitySeed, HGFactoryEntitySeed);
TL_IMPLEMENT_RUNTIME_CLASS(HGDrawEntityAddOrderCollectorFactoryEntity, "HGDrawEntityAddOrderCollectorFactoryEntity");
TL_RUNTIME_BASE_CLASS(HGDrawEntityAddOrderCollectorFactoryEntity, HGDrawEntityCollectorFactoryEntity);
TL_IMPLEMENT_RUNTIME_CLASS(HGDrawEntityRegionTreeCollectorFactoryEntity,
                           "HGDrawEntityRegionTreeCollectorFactoryEntity");
TL_RUNTIME_BASE_CLASS(HGDrawEntityRegionTreeCollectorFactoryEntity, HGDrawEntityCollectorFactoryEntity);
TL_IMPLEMENT_RUNTIME_CLASS(HGDrawEntityOrderingTableCollectorFactoryEntity,
                           "HGDrawEntityOrderingTableCollectorFactoryEntity");
TL_RUNTIME_BASE_CLASS(HGDrawEntityOrderingTableCollectorFactoryEntity, HGDrawEntityCollectorFactoryEntity);
TL_IMPLEMENT_RUNTIME_CLASS(HGDrawEntityAddOrderCollectorFactoryEntitySeed,
                           "HGDrawEntityAddOrderCollectorFactoryEntitySeed");
TL_RUNTIME_BASE_CLASS(HGDrawEntityAddOrderCollectorFactoryEntitySeed, HGDrawEntityCollectorFactoryEntitySeed);
TL_IMPLEMENT_RUNTIME_CLASS(HGDrawEntityRegionTreeCollectorFactoryEntitySeed,
                           "HGDrawEntityRegionTreeCollectorFactoryEntitySeed");
TL_RUNTIME_BASE_CLASS(HGDrawEntityRegionTreeCollectorFactoryEntitySeed, HGDrawEntityCollectorFactoryEntitySeed);
TL_IMPLEMENT_RUNTIME_CLASS(HGDrawEntityOrderingTableCollectorFactoryEntitySeed,
                           "HGDrawEntityOrderingTableCollectorFactoryEntitySeed");
TL_RUNTIME_BASE_CLASS(HGDrawEntityOrderingTableCollectorFactoryEntitySeed, HGDrawEntityCollectorFactoryEntitySeed);

// ---------------------------------------------------------------------------------------
// Draw and region entities

HGRegion* HGDrawEntity::GetBounds() { return HGGetDefaultRegion(); }
void HGDrawEntity::OfferTo(HGDrawEntitySelector*) {}
void HGDrawEntity::Draw(HGDrawContext*, tl_uint32) {}
void HGDrawEntity::GetDrawGroupMask(tl_uint32 out[4]) {
  for (int i = 0; i < 4; ++i) out[i] = 0xFFFFFFFFu;
}

HGEntity* HGDrawEntitySeed::CreateEntity(HGSystem* system, tl_uint32 handle) {
  return MakeEntity<HGDrawEntity>(system, handle, stageMask, groupMask);
}

// HGSceneEntitySeed does not override this and HGSceneEntity is abstract, so a plain scene seed
// makes an HGRegionEntity. The seed of a concrete scene has to override it, as
// HGAddOrderSceneEntitySeed does.
HGEntity* HGRegionEntitySeed::CreateEntity(HGSystem* system, tl_uint32 handle) {
  return MakeEntity<HGRegionEntity>(system, handle, stageMask, groupMask);
}

// ---------------------------------------------------------------------------------------
// Scenes

bool HGSceneEntity::ExecuteCommand(tl_uint32 code, HGCommandReader* reader) {
  // True means the code was handled here, not that the list changed: AddEntity and RemoveEntity
  // return nothing, so a refused add still answers true.
  switch (code) {
    case 55:
      ClearEntities();
      return true;
    case kHGCmdSceneAdd:
      AddEntity(reader->ReadU32());
      return true;
    case kHGCmdSceneRemove:
      RemoveEntity(reader->ReadU32());
      return true;
    default:
      return HGRegionEntity::ExecuteCommand(code, reader);
  }
}

void HGSceneEntity::ClearEntities() {}

// The heap is kept because Erase must return each node to the heap it came from; it is checked
// here, before any node exists.
HGAddOrderSceneEntity::HGAddOrderSceneEntity(HGSystem* owner, tl_uint32 handle, tl_uint32 stageMask,
                                             tl_uint32 groupMask)
    : HGSceneEntity(owner, handle, stageMask, groupMask), heap_(HGGetEntityHeap(owner)) {
  TLKR::detail::CheckContainerHeap(heap_);
}

// The entity pointer is read before Erase frees the node holding it, and the entry is unlinked
// before Release, which may destroy the entity.
HGAddOrderSceneEntity::~HGAddOrderSceneEntity() {
  while (head_) {
    HGDrawEntity* entity = head_->entity;
    Erase(head_);
    entity->Release();
  }
}

// With A, B, C, erasing B links A to C; erasing A moves head_ to B and clears B's prev; erasing a
// sole node leaves head_ and tail_ null. The entity's reference is not given back here: callers
// read the entity first and release it themselves.
HGAddOrderSceneEntity::Node* HGAddOrderSceneEntity::Erase(Node* node) {
  Node* next = node->next;
  (node->prev ? node->prev->next : head_) = next;
  (next ? next->prev : tail_) = node->prev;
  --count_;
  TLDeallocateToHeap(node, heap_);
  return next;
}

// Walks from the head and takes no reference for the caller. With two entries, index 5 runs off
// the end after two steps and returns null.
HGDrawEntity* HGAddOrderSceneEntity::GetEntityAt(tl_uint32 index) const {
  Node* node = head_;
  for (; node && index; --index) node = node->next;
  return node ? node->entity : nullptr;
}

void HGAddOrderSceneEntity::OfferTo(HGDrawEntitySelector* selector) {
  // next is read only after the entity's OfferTo returns, so that call must not remove the current
  // entry from this scene.
  for (Node* node = head_; node; node = node->next) {
    selector->Reset();
    node->entity->OfferTo(selector);
  }
}

// Does not look for an existing entry: an entity added twice has two entries and two references,
// and is offered twice per pass.
void HGAddOrderSceneEntity::AddEntity(tl_uint32 handle) {
  HGDrawEntity* entity = dynamic_cast<HGDrawEntity*>(GetOwner()->GetEntityManager()->FindLiveEntity(handle));
  if (!entity) {
    TLTrace("HG: scene %08x: entity %08x is no draw entity; not added", GetHandle(), handle);
    return;
  }
  Node* node = static_cast<Node*>(TLAllocate(sizeof(Node), alignof(Node), heap_));
  if (!node) {
    TLTrace("HG: scene %08x: no memory for entity %08x; not added", GetHandle(), handle);
    return;
  }
  // Taken only once the node exists, so the early returns above have no reference to give back.
  entity->AddReference();
  *node = Node{tail_, nullptr, entity};
  (tail_ ? tail_->next : head_) = node;
  tail_ = node;
  ++count_;
}

// Walks the whole list, since an entity can be listed more than once. For A, B, A, removing A
// leaves B and counts 2 entries, so Release runs twice. The releases wait until the walk is over,
// so the list is whole again before the entity can die. An unlisted handle leaves entries at 0 and
// changes nothing.
void HGAddOrderSceneEntity::RemoveEntity(tl_uint32 handle) {
  HGDrawEntity* removed = nullptr;
  tl_uint32 entries = 0;
  for (Node* node = head_; node;) {
    if (node->entity->GetHandle() == handle) {
      removed = node->entity;
      ++entries;
      node = Erase(node);
    } else {
      node = node->next;
    }
  }
  // One reference per entry: the entity may die with the last one.
  for (; entries; --entries) removed->Release();
}

HGEntity* HGAddOrderSceneEntitySeed::CreateEntity(HGSystem* system, tl_uint32 handle) {
  return MakeEntity<HGAddOrderSceneEntity>(system, handle, stageMask, groupMask);
}

// ---------------------------------------------------------------------------------------
// Factories

namespace {

// A C from the system's heap (alignment 128); null when the heap gives none, and the
// memory back to the heap when the constructor throws.
template <class C, class... Args>
C* NewOnEntityHeap(HGSystem* system, Args&&... args) {
  TLKR::TLAllocator* heap = HGGetEntityHeap(system);
  void* block = TLAllocate(sizeof(C), 128, heap);
  if (!block) return nullptr;
  // Placement new gives no memory back by itself when the constructor throws, so the block has to
  // be returned here before the exception goes on.
  try {
    return ::new (block) C(static_cast<Args&&>(args)...);
  } catch (...) {
    TLDeallocateToHeap(block, heap);
    throw;
  }
}

}  // namespace

HGEntity* HGFactoryEntitySeed::CreateEntity(HGSystem* system, tl_uint32 handle) {
  return MakeEntity<HGFactoryEntity>(system, handle);
}

HGDrawContext* HGDrawContextFactoryEntity::CreateDrawContext(TLGR::TLDrawDevice* device) {
  return NewOnEntityHeap<HGDrawContext>(GetOwner(), device, GetOwner());
}

HGEntity* HGDrawContextFactoryEntitySeed::CreateEntity(HGSystem* system, tl_uint32 handle) {
  return MakeEntity<HGDrawContextFactoryEntity>(system, handle);
}

HGDrawEntityCollector* HGDrawEntityAddOrderCollectorFactoryEntity::CreateCollector(HGDrawEntityItemBuffer* buffer) {
  return NewOnEntityHeap<HGDrawEntityAddOrderCollector>(GetOwner(), buffer);
}

HGDrawEntityCollector* HGDrawEntityRegionTreeCollectorFactoryEntity::CreateCollector(
    HGDrawEntityItemBuffer* buffer) {
  // The heap is also passed as an argument because the collector's destructor must free its region
  // clones from the heap they were made in.
  return NewOnEntityHeap<HGDrawEntityRegionTreeCollector>(GetOwner(), buffer, HGGetEntityHeap(GetOwner()));
}

HGDrawEntityCollector* HGDrawEntityOrderingTableCollectorFactoryEntity::CreateCollector(
    HGDrawEntityItemBuffer* buffer) {
  TLKR::TLAllocator* heap = HGGetEntityHeap(GetOwner());
  HGDrawItem** buckets = nullptr;
  // With a count of 0 no array is made and buckets stays null; the collector then refuses every
  // Collect.
  if (bucketCount_) {
    buckets = static_cast<HGDrawItem**>(TLAllocate(sizeof(HGDrawItem*) * bucketCount_, alignof(HGDrawItem*), heap));
    if (!buckets) return nullptr;
    // Collect links a new item in front of whatever the bucket holds, and Draw follows that chain
    // to null, so each bucket has to start as null.
    for (tl_uint32 i = 0; i < bucketCount_; ++i) buckets[i] = nullptr;
  }
  HGDrawEntityCollector* collector =
      NewOnEntityHeap<HGDrawEntityOrderingTableCollector>(GetOwner(), buffer, heap, buckets, bucketCount_, near_, far_);
  // A finished collector owns the array and frees it in its destructor; without one, the array is
  // still this function's to return.
  if (!collector) TLDeallocateToHeap(buckets, heap);
  return collector;
}

HGEntity* HGDrawEntityAddOrderCollectorFactoryEntitySeed::CreateEntity(HGSystem* system, tl_uint32 handle) {
  return MakeEntity<HGDrawEntityAddOrderCollectorFactoryEntity>(system, handle);
}

HGEntity* HGDrawEntityRegionTreeCollectorFactoryEntitySeed::CreateEntity(HGSystem* system, tl_uint32 handle) {
  return MakeEntity<HGDrawEntityRegionTreeCollectorFactoryEntity>(system, handle);
}

HGEntity* HGDrawEntityOrderingTableCollectorFactoryEntitySeed::CreateEntity(HGSystem* system, tl_uint32 handle) {
  return MakeEntity<HGDrawEntityOrderingTableCollectorFactoryEntity>(system, handle, bucketCount, nearDepth,
                                                                     farDepth);
}

}  // namespace TLHG
