/*
 * Gives the placed features a settable heap, an entity-id table and the draw groups of a layout
 * event. MakeEntityIdPairs flattens a multimap into one array from that heap, and
 * SearchEntityIdPairs bisects such an array for a handle.
 */
#include "Source/Game/Field/WorldFeature.h"

#include <cstring>

#include "ClassLibrary/Core/System/TLTrace.h"

namespace NS_ZARN {

namespace {
TLKR::TLAllocator* g_featureHeap = nullptr;
}

TLKR::TLAllocator* GetWorldFeatureHeap() { return g_featureHeap ? g_featureHeap : TLGetDefaultHeap(); }
void SetWorldFeatureHeap(TLKR::TLAllocator* heap) { g_featureHeap = heap; }

void* WorldFeatureAlloc(tl_size size, tl_size alignment) { return TLAllocate(size, alignment, GetWorldFeatureHeap()); }
void WorldFeatureFree(void* block) {
  // The block goes to the heap set now, not the one it came from, so the heap must not change
  // while blocks are out.
  if (block) TLDeallocateToHeap(block, GetWorldFeatureHeap());
}

EntityIdPair* MakeEntityIdPairs(const EntityIdMultimap& pairs, tl_int32* count) {
  *count = 0;
  if (pairs.empty()) return nullptr;
  const tl_size m = pairs.size();
  auto* out = static_cast<EntityIdPair*>(WorldFeatureAlloc(sizeof(EntityIdPair) * m, 4));
  if (!out) return nullptr;
  std::memset(out, 0, sizeof(EntityIdPair) * m);
  tl_size i = 0;
  for (const auto& p : pairs) out[i++] = {p.first, p.second};
  *count = static_cast<tl_int32>(m);
  return out;
}

// The pairs must ascend by entity id. Where an id occurs more than once, the handle of whichever
// equal pair the bisection meets first is returned: with ids 5, 7, 7 a search for 7 stops at index
// 1.
tl_int32 SearchEntityIdPairs(const EntityIdPair* pairs, tl_int32 count, tl_int32 entityId) {
  tl_int32 low = 0;
  tl_int32 high = count - 1;
  while (low <= high) {
    const tl_int32 mid = low + (high - low) / 2;
    const tl_int32 id = pairs[mid].entityId;
    if (id == entityId) return pairs[mid].handle;
    if (id < entityId) {
      low = mid + 1;
    } else {
      high = mid - 1;
    }
  }
  return kNoFeatureHandle;
}

DrawGroupMask GetEventDrawGroups(const MsbView& layout, const MapEventCommon& common, const char* who) {
  DrawGroupMask mask = kGroupMaskFull;
  if (common.partIndex < 0) return mask;
  if (!ReadMapPartDrawGroups(layout, common.partIndex, &mask)) {
    TLTrace("%s: event names part %d outside the layout's %d parts; it takes every draw group", who,
            common.partIndex, layout.GetEntryCount(kMsbParts));
  }
  return mask;
}

}  // namespace NS_ZARN
