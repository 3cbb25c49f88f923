// The map points of the loaded blocks, findable by entity id. No instances: a point
// handle indexes the layout's POINT list directly (block slot << 20 | record index).
// All blocks share one merged EntityIdTable: up to 27 chunks, one per block with ids,
// whose pairs read chunk 0 first form one sequence sorted by id. Points load first and
// are released last of all block features. Main thread only.
#pragma once

#include "Source/Field/WorldFeature.h"

namespace NS_ZARN {

class EntityIdTable {
 public:
  struct Chunk {
    tl_int32 minId = 0;
    tl_int32 maxId = 0;
    tl_int32 blockSlot = -1;
    tl_int32 count = 0;
    EntityIdPair* pairs = nullptr;
    // The chunk's lookup index, in the same allocation behind the pairs: an open hash
    // of the chunk's distinct ids, each with the handle its binary search would give (the
    // first of equal ids). Empty slots hold handle -1; the slot count is a power of two
    // at least twice the pair count, and `shift` turns a 32-bit hash into a slot.
    EntityIdPair* index = nullptr;
    tl_uint32 indexMask = 0;
    tl_int32 indexShift = 32;
  };

  EntityIdTable() {
    for (tl_int32& m : maxIds_) m = 0x7FFFFFFF;
  }
  EntityIdTable(const EntityIdTable&) = delete;
  EntityIdTable& operator=(const EntityIdTable&) = delete;
  ~EntityIdTable() { Clear(); }

  // Merges the block's pairs (key order) in as a new chunk at the front; a table left
  // unchanged (false) when the chunk cannot be allocated, the block already has one, or
  // all 27 chunks are in use.
  bool AddBlock(tl_int32 blockSlot, const EntityIdMultimap& pairs);
  // Takes the block's pairs out and frees its chunk; nothing when it has none.
  void RemoveBlock(tl_int32 blockSlot);
  // The handle of the id; with equal ids in two chunks the later chunk answers. The
  // chunks whose bounds cover the id are asked in order; each answers through its index
  // what a binary search of its pairs would (the first of equal ids).
  tl_int32 FindHandle(tl_int32 entityId) const;
  void Clear();

  tl_int32 GetChunkCount() const { return chunkCount_; }
  const Chunk& GetChunk(tl_int32 i) const { return chunks_[i]; }

 private:
  // Bounds and indexes of every chunk in use, after the sequence changed.
  void SetBounds();
  static void BuildIndex(Chunk& c);
  static tl_int32 LookUp(const Chunk& c, tl_int32 entityId);

  tl_int32 chunkCount_ = 0;
  // The chunks' maximum ids side by side (unused slots hold the largest id), so that
  // the first chunk reaching an id is counted without touching the chunk records; a
  // whole number of vector lanes long.
  static constexpr tl_int32 kMaxIdSlots = 32;
  tl_int32 maxIds_[kMaxIdSlots];
  Chunk chunks_[kWorldMaxBlocks];
};

class DbgMenuItemNode;
struct DbgMenuCbRecord;
class WorldBlockPoint;
typedef WorldAreaFeature<WorldBlockPoint> WorldAreaPoint;

class WorldBlockPoint {
 public:
  WorldBlockPoint() {}
  WorldBlockPoint(const WorldBlockPoint&) = delete;
  WorldBlockPoint& operator=(const WorldBlockPoint&) = delete;
  virtual ~WorldBlockPoint() { Release(); }

  void Init(WorldBlockInfo* block, WorldAreaPoint* area) {
    block_ = block;
    area_ = area;
  }
  void SetTable(EntityIdTable* table) { table_ = table; }
  // Where the block's debug node goes: the manager's node, when there is one.
  void SetDebugParent(DbgMenuItemNode* const* parent) { debugParent_ = parent; }
  void Load();
  void Release();

  WorldBlockInfo* GetBlockInfo() const { return block_; }
  tl_int32 GetPairCount() const { return pairCount_; }
  const EntityIdPair* GetPairs() const { return pairs_; }
  DbgMenuItemNode* GetDebugNode() const { return debugNode_; }

 private:
  void BuildDebugNode();
  static tl_int32 DebugTitle(WorldBlockPoint* block, DbgMenuCbRecord& record, tl_int32 param);

  WorldBlockInfo* block_ = nullptr;
  WorldAreaPoint* area_ = nullptr;
  tl_int32 pairCount_ = 0;
  EntityIdPair* pairs_ = nullptr;
  EntityIdTable* table_ = nullptr;
  DbgMenuItemNode* const* debugParent_ = nullptr;
  DbgMenuItemNode* debugNode_ = nullptr;
};

class WorldPointManImp : public WorldFeatureMan<WorldAreaPoint, WorldBlockPoint> {
 public:
  explicit WorldPointManImp(WorldInfo* world);
  ~WorldPointManImp() override;

  // The singleton: made once (false when memory is short); Destroy clears it.
  static bool Create(WorldInfo* world);
  static void Destroy();
  static WorldPointManImp* GetInstance();

  // The point record, or none: a negative handle, a block slot at or above the count, a
  // block without a layout, a record index at or above the POINT list's count.
  MapPointRef GetPointByHandle(tl_int32 handle);
  MapPointRef FindPointByEntityId(tl_int32 entityId);
  // The first point (in the layout's order) with the id of the loaded block of that map
  // id, whatever other blocks hold; none without such a block or point.
  MapPointRef FindPointInBlockByEntityId(tl_uint32 mapId, tl_int32 entityId);
  EntityIdTable& GetTable() { return table_; }
  // The "WORLD POINT MAN" node under the debug menu's parent for it (nothing without
  // one); the blocks loaded from then on hang their nodes there.
  void BuildDebugPage(DbgMenuItemNode* parent);
  DbgMenuItemNode* GetDebugNode() const { return debugNode_; }

 private:
  EntityIdTable table_;
  DbgMenuItemNode* debugNode_ = nullptr;
};

}  // namespace NS_ZARN
