/*
 * Routes draw entities to collectors through bit masks, one bit for each culling frustum. Setup
 * calls AddFrustum for the bits and hands their union to AddCollector; after that, Reset, a bounds
 * test and MatchCollectors run in this order for an entity, sharing openMask_ and insideMask_.
 * Entries are filled front to back over a chain of blocks that starts inside the object, so a null
 * collector marks the end of the used entries in a block. The selector owns its collectors, but it
 * only points at the cameras' frustums.
 */
#include "ApplicationLibrary/ViviDizorera/HGDrawEntitySelector.h"

#include <cstring>

#include "ApplicationLibrary/ViviDizorera/HGCameraEntity.h"
#include "ApplicationLibrary/ViviDizorera/HGDrawEntity.h"
#include "ApplicationLibrary/ViviDizorera/HGDrawEntityCollector.h"
#include "ApplicationLibrary/ViviDizorera/HGEntityManager.h"
#include "ApplicationLibrary/ViviDizorera/HGRegion.h"
#include "ApplicationLibrary/ViviDizorera/HGSystem.h"
#include "ClassLibrary/Core/System/TLTrace.h"

namespace TLHG {

namespace {
constexpr tl_size kDefaultCollectorAlignment = 128;
}  // namespace

HGDrawEntitySelector::HGDrawEntitySelector(HGSystem* system) : system_(system) {}

HGDrawEntitySelector::~HGDrawEntitySelector() {
  TLKR::TLAllocator* heap = HGGetEntityHeap(system_);
  for (Block* block = &first_; block;) {
    for (Entry& entry : block->entries) {
      if (!entry.collector) continue;
      // A default collector was built by placement new on a run block, so it is destroyed by hand
      // and the block goes back with the size and alignment used to take it in MakeCollector.
      if (entry.isDefault) {
        entry.collector->~HGDrawEntityCollector();
        system_->GiveRunBlock(entry.collector, sizeof(HGDrawEntityAddOrderCollector), kDefaultCollectorAlignment);
      } else {
        TLDeleteToHeap(entry.collector, heap);
      }
    }
    // The link is read before the block is freed. first_ is a member and is never given to the
    // heap.
    Block* next = block->next;
    if (block != &first_) TLDeallocateToHeap(block, heap);
    block = next;
  }
}

void HGDrawEntitySelector::Reset() {
  openMask_ = frustumMask_;
  insideMask_ = 0;
}

void HGDrawEntitySelector::BeginRegion(HGRegion* region) {
  for (Block* block = &first_; block; block = block->next) {
    for (Entry& entry : block->entries) {
      if (!entry.collector) break;
      if (Accepts(entry)) entry.collector->BeginRegion(region);
    }
  }
}

// Accepts is evaluated afresh here, so the masks must be the same as at BeginRegion, or a
// collector could get one call of the pair without the other.
void HGDrawEntitySelector::EndRegion() {
  for (Block* block = &first_; block; block = block->next) {
    for (Entry& entry : block->entries) {
      if (!entry.collector) break;
      if (Accepts(entry)) entry.collector->EndRegion();
    }
  }
}

tl_uint32 HGDrawEntitySelector::AddFrustum(tl_uint32 cameraHandle) {
  tl_uint32 freeSlot = kSlots;
  for (tl_uint32 i = 0; i < kSlots; ++i) {
    if (cameras_[i] == cameraHandle && cameraHandle != 0) return 1u << i;
    // Only the first free slot is remembered, and the search goes on, because a later slot may
    // already hold this camera.
    if (cameras_[i] == 0 && freeSlot == kSlots) freeSlot = i;
  }
  if (freeSlot == kSlots) return 0;
  HGCameraEntity* camera =
      HGEntityCast<HGCameraEntity>(system_->GetEntityManager()->FindLiveEntity(cameraHandle));
  if (!camera) {
    TLTrace("HG: culling camera %08x is no camera entity; it culls nothing", cameraHandle);
    return 0;
  }
  cameras_[freeSlot] = cameraHandle;
  // The address is kept, not a copy, so the camera entity must stay alive for as long as frustums
  // are tested.
  frustums_[freeSlot] = &camera->GetWorldFrustum();
  frustumMask_ |= 1u << freeSlot;
  return 1u << freeSlot;
}

HGDrawEntityCollector* HGDrawEntitySelector::MakeCollector(HGDrawEntityItemBuffer* buffer, tl_uint32 factoryHandle,
                                                           bool* isDefault) {
  *isDefault = false;
  if (factoryHandle) {
    HGDrawEntityCollectorFactoryEntity* factory = HGEntityCast<HGDrawEntityCollectorFactoryEntity>(
        system_->GetEntityManager()->FindLiveEntity(factoryHandle));
    if (factory) {
      if (HGDrawEntityCollector* collector = factory->CreateCollector(buffer)) return collector;
    } else {
      TLTrace("HG: entity %08x is no collector factory; the default collector serves", factoryHandle);
    }
  }
  void* block = system_->TakeRunBlock(sizeof(HGDrawEntityAddOrderCollector), kDefaultCollectorAlignment);
  if (!block) return nullptr;
  *isDefault = true;
  return ::new (block) HGDrawEntityAddOrderCollector(buffer);
}

HGDrawEntityCollector* HGDrawEntitySelector::AddCollector(HGDrawEntityItemBuffer* buffer, tl_uint32 factoryHandle,
                                                          tl_uint32 frustumMask, tl_uint32 stageMask,
                                                          tl_uint32 groupMask) {
  Entry* slot = nullptr;
  Block* last = &first_;
  for (Block* block = &first_; block && !slot; block = block->next) {
    last = block;
    for (Entry& entry : block->entries) {
      if (!entry.collector) {
        slot = &entry;
        break;
      }
    }
  }
  Block* added = nullptr;
  if (!slot) {
    TLKR::TLAllocator* heap = HGGetEntityHeap(system_);
    added = static_cast<Block*>(TLAllocate(sizeof(Block), alignof(Block), heap));
    if (!added) return nullptr;
    // Zeroed memory gives null collectors and a null next, which the loops over entries and blocks
    // rely on to stop.
    std::memset(static_cast<void*>(added), 0, sizeof(Block));
    slot = &added->entries[0];
  }
  bool isDefault = false;
  HGDrawEntityCollector* collector = MakeCollector(buffer, factoryHandle, &isDefault);
  if (!collector) {
    if (added) TLDeallocateToHeap(added, HGGetEntityHeap(system_));
    return nullptr;
  }
  // The new block joins the chain only once its collector exists, so a failure above leaves the
  // chain as it was.
  if (added) last->next = added;
  *slot = Entry{collector, frustumMask, stageMask, groupMask, isDefault ? 1u : 0u};
  return collector;
}

void HGDrawEntitySelector::TestFrustums(const HGRegion* bounds) {
  // The loop walks a copy of the mask, so clearing bits in openMask_ does not disturb it. With
  // openMask_ 0b101 it visits slots 0 and 2, as bits & (bits - 1) drops the lowest set bit.
  for (tl_uint32 bits = openMask_; bits;) {
    const tl_uint32 i = static_cast<tl_uint32>(__builtin_ctz(bits));
    bits &= bits - 1;
    const tl_uint32 bit = 1u << i;
    switch (frustums_[i]->Test(bounds)) {
      case kHGRegionOutside:
        openMask_ &= ~bit;
        break;
      case kHGRegionInside:
        openMask_ &= ~bit;
        insideMask_ |= bit;
        break;
      default:
        break;
    }
  }
}

void HGDrawEntitySelector::TestBounds(const HGRegion* bounds, const Mtx44* matrix) {
  alignas(16) tl_uint8 room[sizeof(HGFrustum)];
  HGRegion* copy = bounds->CloneInto(room, sizeof room);
  if (!copy) return;
  copy->Transform(matrix);
  TestFrustums(copy);
  copy->~HGRegion();
}

tl_uint32 HGDrawEntitySelector::MatchCollectors(HGDrawEntity* entity, tl_uint32 value) {
  tl_uint32 matched = 0;
  for (Block* block = &first_; block; block = block->next) {
    for (tl_uint32 i = 0; i < kSlots; ++i) {
      const Entry& entry = block->entries[i];
      if (!entry.collector) break;
      if ((entity->GetStageMask() & entry.stageMask) == 0 || (entity->GetGroupMask() & entry.groupMask) == 0) continue;
      // All frustums of the entry must still hold. With frustumMask 0b11, open 0b01 and inside
      // 0b10 pass; once bit 1 is outside, 0b01 differs from 0b11 and the entity is skipped. A
      // frustumMask of 0 passes without culling.
      if (!Accepts(entry)) continue;
      if (entry.collector->Collect(entity, value)) matched |= 1u << i;
    }
  }
  return matched;
}

}  // namespace TLHG
