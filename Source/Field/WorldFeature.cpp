/*
 * Supplies what the placed-feature managers share: a replaceable heap, the debug drawer, the
 * entity-id table and two layout readers. A block part collects its ids in a multimap while
 * loading, MakeEntityIdPairs flattens that into one array, and SearchEntityIdPairs later looks
 * handles up in it. The heap and drawer are plain globals without locking.
 */
#include "Source/Field/WorldFeature.h"

#include <cstring>

#include "ClassLibrary/Core/System/TLTrace.h"
#include "ClassLibrary/Core/Text/TLTextEncoding.h"

namespace NS_ZARN {

namespace {
TLKR::TLAllocator* g_featureHeap = nullptr;
EzDraw* g_debugEzDraw = nullptr;
}  // namespace

EzDraw* GetWorldDebugEzDraw() { return g_debugEzDraw; }
void SetWorldDebugEzDraw(EzDraw* ezDraw) { g_debugEzDraw = ezDraw; }

TLKR::TLAllocator* GetWorldFeatureHeap() { return g_featureHeap ? g_featureHeap : TLGetDefaultHeap(); }
void SetWorldFeatureHeap(TLKR::TLAllocator* heap) { g_featureHeap = heap; }

void* WorldFeatureAlloc(tl_size size, tl_size alignment) { return TLAllocate(size, alignment, GetWorldFeatureHeap()); }
// The heap is looked up again at this moment, so it must be the one the block came from. Change
// the feature heap only while no feature allocation is alive.
void WorldFeatureFree(void* block) {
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
  // The multimap iterates in key order and keeps equal keys in insertion order, which is the
  // sorting the search relies on.
  for (const auto& p : pairs) out[i++] = {p.first, p.second};
  *count = static_cast<tl_int32>(m);
  return out;
}

tl_int32 SearchEntityIdPairs(const EntityIdPair* pairs, tl_int32 count, tl_int32 entityId) {
  if (count <= 0) return kNoFeatureHandle;
  // A lower bound without branches on the data: the first pair not below the id.
  const EntityIdPair* base = pairs;
  tl_int32 n = count;
  // For ids 3, 5, 5, 9 and a search for 5, half is 2 and base[1] is not below 5, so base stays;
  // then half is 1, 3 is below 5, and base moves to the first 5.
  while (n > 1) {
    const tl_int32 half = n / 2;
    base = base[half - 1].entityId < entityId ? base + half : base;
    n -= half;
  }
  // This step can land one past the last pair, so the return tests the bound before reading.
  if (base->entityId < entityId) ++base;
  return base < pairs + count && base->entityId == entityId ? base->handle : kNoFeatureHandle;
}

void DecodeLayoutName(const char* name, tl_wchar (&out)[128]) {
  out[0] = 0;
  if (!name) return;
  tl_size length = 0;
  while (name[length]) ++length;
  const tl_size n = length ? TLTextDecode(kTLTextEncodingNative, out, 127, name, &length) : 0;
  out[n < 127 ? n : 127] = 0;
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
