// The pattern every placed-feature manager follows. A manager mirrors the world tables
// (WorldInfo): one per-area part for each area and one per-block part for each block,
// kept inline (9 and 27, no allocation). A per-block part builds the feature's
// instances from the block's map layout when the block is loaded (Load) and drops them
// when it goes (Release); the manager finds instances by handle and by entity id.
//
// Handle: block slot in bits 20-27, index in bits 0-19; -1 is none. Entity-id pairs
// {id, handle} are kept per block, sorted by id (equal ids in layout order).
//
// Instance and pair arrays come from the feature heap (the game heap; tests may set
// another). Main thread only.
#pragma once

#include <map>
#include <new>

#include "ClassLibrary/Core/Kernel/Memory/TLNew.h"
#include "ClassLibrary/Core/Kernel/TLTypes.h"
#include "Source/Field/MapLayoutRecords.h"
#include "Source/Field/WorldInfo.h"

namespace NS_ZARN {

constexpr tl_int32 kNoFeatureHandle = -1;

inline tl_int32 MakeFeatureHandle(tl_int32 blockSlot, tl_int32 index) {
  return static_cast<tl_int32>((static_cast<tl_uint32>(blockSlot & 0xFF) << 20) | (static_cast<tl_uint32>(index) & 0xFFFFF));
}
inline tl_int32 FeatureHandleBlock(tl_int32 handle) { return (handle >> 20) & 0xFF; }
inline tl_int32 FeatureHandleIndex(tl_int32 handle) { return handle & 0xFFFFF; }

struct EntityIdPair {
  tl_int32 entityId;
  tl_int32 handle;
};

// While a block part is built: entity id -> handle, equal ids in insertion order.
typedef std::multimap<tl_int32, tl_int32> EntityIdMultimap;

// The heap of instance arrays, pair arrays and table chunks; null returns to the
// default (the game heap when the memory manager made it, else the engine default).
TLKR::TLAllocator* GetWorldFeatureHeap();
void SetWorldFeatureHeap(TLKR::TLAllocator* heap);
void* WorldFeatureAlloc(tl_size size, tl_size alignment);
void WorldFeatureFree(void* block);

// A pair array of the multimap's pairs in key order (null for an empty map or when
// memory is short); `count` is set to the number kept.
EntityIdPair* MakeEntityIdPairs(const EntityIdMultimap& pairs, tl_int32* count);
// Binary search of the sorted pairs; the handle (of the first of equal ids), or -1.
tl_int32 SearchEntityIdPairs(const EntityIdPair* pairs, tl_int32 count, tl_int32 entityId);

// A layout name (narrow text in the program's code page) as wide text for debug lines,
// cut to 127 characters.
void DecodeLayoutName(const char* name, tl_wchar (&out)[128]);

class EzDraw;
// The drawer the field's debug drawing (regions, placed sounds and lights) records into;
// none (the default) records nothing.
EzDraw* GetWorldDebugEzDraw();
void SetWorldDebugEzDraw(EzDraw* ezDraw);

// The draw groups of an event's map part; the full mask when it names no part or one
// outside the PARTS list (the second case with a trace).
DrawGroupMask GetEventDrawGroups(const MsbView& layout, const MapEventCommon& common, const char* who);

// Per-area part of every feature: the area entry, its block count and its first
// per-block part.
template <class BlockPart>
class WorldAreaFeature {
 public:
  virtual ~WorldAreaFeature() {}
  void Init(WorldAreaInfo* area, tl_int32 blockCount, BlockPart* firstBlock) {
    area_ = area;
    blockCount_ = blockCount;
    firstBlock_ = firstBlock;
  }
  WorldAreaInfo* GetAreaInfo() const { return area_; }
  tl_int32 GetBlockCount() const { return blockCount_; }
  BlockPart* GetBlockPart(tl_int32 i) const {
    return i >= 0 && i < blockCount_ && firstBlock_ ? firstBlock_ + i : nullptr;
  }

 private:
  WorldAreaInfo* area_ = nullptr;
  tl_int32 blockCount_ = 0;
  BlockPart* firstBlock_ = nullptr;
};

// Per-block part of the features with instances (effects, sounds, point lights).
// Derived gives: static constexpr tl_int32 kEventKind; void InitIns(Ins&, const
// MsbView&, MsbEntry, tl_int32 index); void ReleaseIns(Ins&).
template <class Ins, class Derived, class AreaPart>
class WorldBlockFeature {
 public:
  WorldBlockFeature() {}
  WorldBlockFeature(const WorldBlockFeature&) = delete;
  WorldBlockFeature& operator=(const WorldBlockFeature&) = delete;
  virtual ~WorldBlockFeature() { Release(); }

  void Init(WorldBlockInfo* block, AreaPart* area) {
    block_ = block;
    area_ = area;
  }
  WorldBlockInfo* GetBlockInfo() const { return block_; }
  AreaPart* GetAreaPart() const { return area_; }
  tl_int32 GetBlockSlot() const { return block_ ? block_->GetWorldBlockIndex() : -1; }
  tl_int32 GetAreaSlot() const { return block_ && block_->GetArea() ? block_->GetArea()->GetWorldAreaIndex() : -1; }
  tl_int32 GetInsCount() const { return insCount_; }
  Ins* GetIns(tl_int32 index) const { return index >= 0 && index < insCount_ ? &ins_[index] : nullptr; }
  tl_int32 GetPairCount() const { return pairCount_; }
  const EntityIdPair* GetPairs() const { return pairs_; }
  tl_int32 FindHandle(tl_int32 entityId) const { return SearchEntityIdPairs(pairs_, pairCount_, entityId); }

  void Load() {
    Release();
    const MsbView* layout = block_ ? block_->GetLayout() : nullptr;
    if (!layout) return;
    const tl_int32 n = layout->GetEventCount(Derived::kEventKind);
    if (n <= 0) return;
    void* block = WorldFeatureAlloc(sizeof(Ins) * static_cast<tl_size>(n), 4);
    if (!block) return;
    ins_ = static_cast<Ins*>(block);
    for (tl_int32 i = 0; i < n; ++i) new (&ins_[i]) Ins();
    insCount_ = n;
    EntityIdMultimap ids;
    for (tl_int32 i = 0; i < n; ++i) {
      const MsbEntry event = layout->GetEventByIndex(Derived::kEventKind, i);
      static_cast<Derived*>(this)->InitIns(ins_[i], *layout, event, i);
      const tl_int32 id = ReadMapEventCommon(*layout, event).entityId;
      if (id >= 0) ids.emplace(id, MakeFeatureHandle(GetBlockSlot(), i));
    }
    pairs_ = MakeEntityIdPairs(ids, &pairCount_);
  }

  void Release() {
    WorldFeatureFree(pairs_);
    pairs_ = nullptr;
    pairCount_ = 0;
    for (tl_int32 i = 0; i < insCount_; ++i) {
      static_cast<Derived*>(this)->ReleaseIns(ins_[i]);
      ins_[i].~Ins();
    }
    WorldFeatureFree(ins_);
    ins_ = nullptr;
    insCount_ = 0;
  }

 protected:
  WorldBlockInfo* block_ = nullptr;
  AreaPart* area_ = nullptr;
  tl_int32 insCount_ = 0;
  Ins* ins_ = nullptr;
  tl_int32 pairCount_ = 0;
  EntityIdPair* pairs_ = nullptr;
};

// The manager's structure: the world, its area and block counts, and the parts inline.
template <class AreaPart, class BlockPart>
class WorldFeatureMan {
 public:
  explicit WorldFeatureMan(WorldInfo* world) : world_(world) {
    areaCount_ = world ? world->GetAreaCount() : 0;
    blockCount_ = world ? world->GetBlockCount() : 0;
    for (tl_int32 i = 0; i < areaCount_; ++i) {
      WorldAreaInfo* a = world->GetAreaInfo(i);
      const tl_int32 top = a->GetWorldBlockIndexTop();
      areas_[i].Init(a, a->GetBlockCount(), top >= 0 && top < kWorldMaxBlocks ? &blocks_[top] : nullptr);
    }
    for (tl_int32 i = 0; i < blockCount_; ++i) {
      WorldBlockInfo* b = world->GetBlockInfo(i);
      const tl_int32 area = b->GetArea() ? b->GetArea()->GetWorldAreaIndex() : -1;
      blocks_[i].Init(b, area >= 0 && area < areaCount_ ? &areas_[area] : nullptr);
    }
  }
  WorldFeatureMan(const WorldFeatureMan&) = delete;
  WorldFeatureMan& operator=(const WorldFeatureMan&) = delete;
  virtual ~WorldFeatureMan() {}

  WorldInfo* GetWorld() const { return world_; }
  tl_int32 GetAreaCount() const { return areaCount_; }
  tl_int32 GetBlockCount() const { return blockCount_; }
  AreaPart* GetAreaPart(tl_int32 i) { return i >= 0 && i < areaCount_ ? &areas_[i] : nullptr; }
  BlockPart* GetBlockPart(tl_int32 slot) { return slot >= 0 && slot < blockCount_ ? &blocks_[slot] : nullptr; }

  void LoadBlock(tl_int32 slot) {
    if (BlockPart* b = GetBlockPart(slot)) b->Load();
  }
  void ReleaseBlock(tl_int32 slot) {
    if (BlockPart* b = GetBlockPart(slot)) b->Release();
  }

 protected:
  // Every block part released, in block order (the destructors of the derived managers
  // call it first).
  void ReleaseAllBlocks() {
    for (tl_int32 i = 0; i < blockCount_; ++i) blocks_[i].Release();
  }
  // The block part of a handle, or null (negative, block slot at or above the count).
  BlockPart* BlockOfHandle(tl_int32 handle) {
    if (handle < 0) return nullptr;
    return GetBlockPart(FeatureHandleBlock(handle));
  }

  WorldInfo* world_;
  tl_int32 areaCount_ = 0;
  tl_int32 blockCount_ = 0;
  AreaPart areas_[kWorldMaxAreas];
  BlockPart blocks_[kWorldMaxBlocks];
};

// The managers with instances: lookups by entity id (first block in area, then block,
// order) and by handle.
template <class AreaPart, class BlockPart, class Ins>
class WorldInsFeatureMan : public WorldFeatureMan<AreaPart, BlockPart> {
 public:
  explicit WorldInsFeatureMan(WorldInfo* world) : WorldFeatureMan<AreaPart, BlockPart>(world) {}

  tl_int32 FindHandleByEntityId(tl_int32 entityId) {
    for (tl_int32 a = 0; a < this->areaCount_; ++a) {
      AreaPart& area = this->areas_[a];
      for (tl_int32 b = 0; b < area.GetBlockCount(); ++b) {
        const tl_int32 h = area.GetBlockPart(b)->FindHandle(entityId);
        if (h != kNoFeatureHandle) return h;
      }
    }
    return kNoFeatureHandle;
  }
  Ins* GetInsByHandle(tl_int32 handle) {
    BlockPart* b = this->BlockOfHandle(handle);
    return b ? b->GetIns(FeatureHandleIndex(handle)) : nullptr;
  }
};

// The managers' singletons: made once from the feature heap, 16-byte aligned (false
// when memory is short; a constructor that throws gives its memory back); destroyed
// through the virtual destructor, the pointer cleared first.
template <class T, class... Args>
bool CreateFeatureSingleton(T*& instance, Args... args) {
  if (instance) return true;
  void* block = WorldFeatureAlloc(sizeof(T), 16);
  if (!block) return false;
  try {
    instance = new (block) T(args...);
  } catch (...) {
    WorldFeatureFree(block);
    throw;
  }
  return true;
}
template <class T>
void DestroyFeatureSingleton(T*& instance) {
  T* man = instance;
  instance = nullptr;
  if (!man) return;
  man->~T();
  WorldFeatureFree(man);
}

}  // namespace NS_ZARN
