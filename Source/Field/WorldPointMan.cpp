/*
 * Finds the map points of loaded blocks by entity id and resolves them to layout records. When a
 * block loads, WorldBlockPoint collects its ids in a multimap, keeps its own sorted pair array and
 * merges the same pairs into the table shared by the blocks. A lookup goes from id to handle,
 * through the table or through one block's own array, and then from handle to record through that
 * block's layout. The manager is a single instance behind g_pointMan, and its constructor gives
 * the blocks the addresses of the table and of its debug node.
 */
#include "Source/Field/WorldPointMan.h"

#include <cstring>

#include "ClassLibrary/Core/System/TLTrace.h"
#include "ClassLibrary/Core/Text/TLTextEncoding.h"
#include "Source/DbgMenu/DbgMenuItem.h"
#include "Source/Map/MapName.h"

namespace NS_ZARN {

namespace {
WorldPointManImp* g_pointMan = nullptr;
}

// ---- EntityIdTable

bool EntityIdTable::AddBlock(tl_int32 blockSlot, const EntityIdMultimap& pairs) {
  // A block without ids gets no chunk, so a chunk in use holds at least one pair.
  if (pairs.empty()) return false;
  if (chunkCount_ >= kWorldMaxBlocks) {
    TLTrace("EntityIdTable: no free chunk for block %d", blockSlot);
    return false;
  }
  for (tl_int32 i = 0; i < chunkCount_; ++i) {
    if (chunks_[i].blockSlot == blockSlot) return false;
  }
  const tl_int32 m = static_cast<tl_int32>(pairs.size());
  // The pairs, then the chunk's index of at least twice as many slots (a power of two).
  tl_int32 bits = 1;
  while ((static_cast<tl_int64>(1) << bits) < static_cast<tl_int64>(m) * 2) ++bits;
  // Three pairs need 6 slots, so bits ends at 3: 8 slots, mask 7, shift 29. Starting bits at 1
  // keeps the shift at 31 or less, as shifting a 32-bit value by 32 is undefined. At least half
  // the slots stay empty, and LookUp needs an empty slot to end a search that finds nothing.
  const tl_size slots = static_cast<tl_size>(1) << bits;
  auto* array = static_cast<EntityIdPair*>(
      WorldFeatureAlloc(sizeof(EntityIdPair) * (static_cast<tl_size>(m) + slots), 4));
  if (!array) {
    TLTrace("EntityIdTable: no memory for the %d ids of block %d; the block is left out", m, blockSlot);
    return false;
  }
  // The new chunk only adds room at the front. After the merge its array can hold pairs of other
  // blocks, while blockSlot and count still record which block brought how much room.
  for (tl_int32 k = chunkCount_; k > 0; --k) chunks_[k] = chunks_[k - 1];
  chunks_[0] = Chunk();
  chunks_[0].blockSlot = blockSlot;
  chunks_[0].count = m;
  chunks_[0].pairs = array;
  chunks_[0].index = array + m;
  chunks_[0].indexMask = static_cast<tl_uint32>(slots - 1);
  chunks_[0].indexShift = 32 - bits;
  ++chunkCount_;

  // Merge in place: the output runs over chunk 0 onwards, the old sequence is read from
  // chunk 1 onwards and is never overtaken (chunk 0 is exactly as long as the new input).
  tl_int32 outChunk = 0, outPos = 0;
  tl_int32 oldChunk = 1, oldPos = 0;
  auto skipEmpty = [&](tl_int32& c, tl_int32& p) {
    while (c < chunkCount_ && p >= chunks_[c].count) {
      ++c;
      p = 0;
    }
  };
  auto write = [&](const EntityIdPair& pair) {
    skipEmpty(outChunk, outPos);
    chunks_[outChunk].pairs[outPos++] = pair;
  };
  auto it = pairs.begin();
  skipEmpty(oldChunk, oldPos);
  while (it != pairs.end() || oldChunk < chunkCount_) {
    // The comparison is strict, so among equal ids the pairs already in the table stay ahead of
    // the new ones.
    if (it != pairs.end() && (oldChunk >= chunkCount_ || it->first < chunks_[oldChunk].pairs[oldPos].entityId)) {
      write({it->first, it->second});
      ++it;
    } else {
      // The pair is copied out before the write because the write can land on the slot just read,
      // as it does once all the new pairs are used up.
      const EntityIdPair old = chunks_[oldChunk].pairs[oldPos++];
      skipEmpty(oldChunk, oldPos);
      write(old);
    }
  }
  SetBounds();
  return true;
}

// The block's pairs may lie in any chunk, so they are recognised by the slot in their handles,
// which must be the blockSlot given to AddBlock. The survivors are then packed out of chunk i,
// which is as long as the number of pairs leaving. With {10, 20} and {30, 40}, where 20 and 40
// belong to the second chunk's block, the forward pass leaves {10, 30} and the second chunk is
// freed.
void EntityIdTable::RemoveBlock(tl_int32 blockSlot) {
  tl_int32 i = 0;
  while (i < chunkCount_ && chunks_[i].blockSlot != blockSlot) ++i;
  if (i == chunkCount_) return;
  auto removed = [&](const EntityIdPair& p) { return FeatureHandleBlock(p.handle) == blockSlot; };

  // Forward from chunk 0 (reading chunks 0 to i), filling chunks 0 to i - 1.
  {
    tl_int32 outC = 0, outP = 0;
    for (tl_int32 c = 0; c <= i && outC < i; ++c) {
      for (tl_int32 p = 0; p < chunks_[c].count && outC < i; ++p) {
        if (removed(chunks_[c].pairs[p])) continue;
        while (outC < i && outP >= chunks_[outC].count) {
          ++outC;
          outP = 0;
        }
        if (outC >= i) break;
        chunks_[outC].pairs[outP++] = chunks_[c].pairs[p];
      }
    }
  }
  // Backward from the last chunk (reading down to chunk i), filling the chunks after i
  // from their ends.
  {
    tl_int32 outC = chunkCount_ - 1, outP = chunks_[outC].count - 1;
    // Chunk i still has its old contents here, because the forward pass wrote only to the chunks
    // before it.
    for (tl_int32 c = chunkCount_ - 1; c >= i && outC > i; --c) {
      for (tl_int32 p = chunks_[c].count - 1; p >= 0 && outC > i; --p) {
        if (removed(chunks_[c].pairs[p])) continue;
        while (outC > i && outP < 0) {
          --outC;
          outP = outC > i ? chunks_[outC].count - 1 : -1;
        }
        if (outC <= i) break;
        chunks_[outC].pairs[outP--] = chunks_[c].pairs[p];
      }
    }
  }
  --chunkCount_;
  // This frees the index too, as it lies behind the pairs in the same allocation.
  WorldFeatureFree(chunks_[i].pairs);
  for (tl_int32 k = i; k < chunkCount_; ++k) chunks_[k] = chunks_[k + 1];
  // The vacated last record must be reset: it still holds a pointer that is now owned by its
  // neighbour or already freed, and Clear frees the pointers of all records.
  chunks_[chunkCount_] = Chunk();
  SetBounds();
}

tl_int32 EntityIdTable::FindHandle(tl_int32 entityId) const {
  // The chunks in use hold one sorted sequence, so their maxima never decrease and the
  // chunks whose range covers the id are consecutive: the first is the number of chunks
  // whose maximum lies below the id (free slots hold the largest id and never count).
  // Then every chunk on while its minimum does not pass the id; the last match wins.
  tl_int32 first = 0;
  // With maxima 20, 50 and 90, id 50 gives first = 1. The chunk after that is asked as well only
  // if it begins at 50 or lower.
  for (tl_int32 k = 0; k < kMaxIdSlots; ++k) first += maxIds_[k] < entityId ? 1 : 0;
  tl_int32 found = kNoFeatureHandle;
  for (tl_int32 i = first; i < chunkCount_ && chunks_[i].minId <= entityId; ++i) {
    const tl_int32 h = LookUp(chunks_[i], entityId);
    if (h != kNoFeatureHandle) found = h;
  }
  return found;
}

namespace {
// The unsigned product wraps and its top bits choose the slot: id 1 with shift 29 starts at slot 4
// of 8.
inline tl_uint32 IdHash(tl_int32 entityId, tl_int32 shift) {
  return (static_cast<tl_uint32>(entityId) * 0x9E3779B1u) >> shift;
}
}  // namespace

tl_int32 EntityIdTable::LookUp(const Chunk& c, tl_int32 entityId) {
  for (tl_uint32 slot = IdHash(entityId, c.indexShift);; slot = (slot + 1) & c.indexMask) {
    const EntityIdPair& e = c.index[slot];
    // Probing stops at the first empty slot. That is enough because entries are never removed
    // singly; BuildIndex rewrites the whole index instead.
    if (e.handle == kNoFeatureHandle) return kNoFeatureHandle;
    if (e.entityId == entityId) return e.handle;
  }
}

void EntityIdTable::BuildIndex(Chunk& c) {
  for (tl_uint32 s = 0; s <= c.indexMask; ++s) c.index[s] = {0, kNoFeatureHandle};
  for (tl_int32 k = 0; k < c.count; ++k) {
    const EntityIdPair& p = c.pairs[k];
    if (k > 0 && c.pairs[k - 1].entityId == p.entityId) continue;  // the first of equal ids answers
    tl_uint32 slot = IdHash(p.entityId, c.indexShift);
    while (c.index[slot].handle != kNoFeatureHandle) slot = (slot + 1) & c.indexMask;
    c.index[slot] = p;
  }
}

void EntityIdTable::Clear() {
  for (Chunk& c : chunks_) {
    WorldFeatureFree(c.pairs);
    c = Chunk();
  }
  for (tl_int32& m : maxIds_) m = 0x7FFFFFFF;
  chunkCount_ = 0;
}

// Each chunk in use is indexed again, since a merge or removal can move pairs across the borders
// of chunks other than the one added or freed.
void EntityIdTable::SetBounds() {
  for (tl_int32 i = chunkCount_; i < kMaxIdSlots; ++i) maxIds_[i] = 0x7FFFFFFF;
  for (tl_int32 i = 0; i < kWorldMaxBlocks; ++i) {
    Chunk& c = chunks_[i];
    if (i >= chunkCount_) {
      maxIds_[i] = 0x7FFFFFFF;
      continue;
    }
    c.minId = c.count ? c.pairs[0].entityId : 0;
    c.maxId = c.count ? c.pairs[c.count - 1].entityId : 0;
    maxIds_[i] = c.maxId;
    BuildIndex(c);
  }
}

// ---- WorldBlockPoint

void WorldBlockPoint::Load() {
  // The earlier state has to go first: AddBlock refuses a block that still has a chunk.
  Release();
  const MsbView* layout = block_ ? block_->GetLayout() : nullptr;
  const tl_int32 n = GetMapPointCount(layout);
  if (n <= 0) return;
  const tl_int32 slot = block_->GetWorldBlockIndex();
  EntityIdMultimap ids;
  for (tl_int32 i = 0; i < n; ++i) {
    const tl_int32 id = GetMapPointEntityId(GetMapPoint(layout, i));
    // Points with a negative id are left out. Slot 2 and record 5 give the handle 0x200005. The
    // multimap keeps equal ids in insertion order, which here is the layout's order.
    if (id >= 0) ids.emplace(id, MakeFeatureHandle(slot, i));
  }
  if (!ids.empty()) {
    pairs_ = MakeEntityIdPairs(ids, &pairCount_);
    // The result is not needed: if the table refuses the block, its points can still be found
    // through pairs_, though not by a search of the table.
    if (table_) table_->AddBlock(slot, ids);
  }
  BuildDebugNode();
}

void WorldBlockPoint::BuildDebugNode() {
  // The parent is read through a pointer to the manager's member, so a page built after the
  // constructor ran is still seen by later loads.
  DbgMenuItemNode* parent = debugParent_ ? *debugParent_ : nullptr;
  if (!parent || !block_) return;
  debugNode_ = DbgMenuAddOwned(parent, new DbgMenuEzCbExStaticLabelNode<WorldBlockPoint>(u"BLOCK POINT", this,
                                                                                         &WorldBlockPoint::DebugTitle, 0));
  if (!debugNode_) return;
  const MsbView* layout = block_->GetLayout();
  for (tl_int32 i = 0; i < pairCount_; ++i) {
    const MapPointRef point = GetMapPoint(layout, FeatureHandleIndex(pairs_[i].handle));
    const char* name = point ? layout->GetEntryName(point.entry) : "";
    tl_wchar wide[128] = {};
    tl_size length = 0;
    while (name[length]) ++length;
    const tl_size n = length ? TLTextDecode(kTLTextEncodingNative, wide, 127, name, &length) : 0;
    // Decoding is limited to 127 characters so that this terminator always has a place in the
    // array.
    wide[n < 127 ? n : 127] = 0;
    DbgMenuString label;
    label.format(u"%08d:%s", pairs_[i].entityId, wide);
    DbgMenuAddOwned(debugNode_, new DbgMenuLabel(label.c_str()));
  }
}

tl_int32 WorldBlockPoint::DebugTitle(WorldBlockPoint* block, DbgMenuCbRecord& record, tl_int32) {
  if (record.kind != 2) return 0;
  TLString name;
  FormatMapName(block->block_->GetMapId(), name);
  record.text->format(u"%s (Num:%d)", name.c_str(), block->pairCount_);
  return 0;
}

void WorldBlockPoint::Release() {
  if (table_ && block_) table_->RemoveBlock(block_->GetWorldBlockIndex());
  WorldFeatureFree(pairs_);
  pairs_ = nullptr;
  pairCount_ = 0;
  if (debugNode_) {
    DbgMenuItem* node = debugNode_;
    // The member is cleared before the delete, so code run by the delete finds no node here.
    debugNode_ = nullptr;
    DbgMenuDeleteEntry(node);
  }
}

// ---- WorldPointManImp

WorldPointManImp::WorldPointManImp(WorldInfo* world) : WorldFeatureMan(world) {
  for (WorldBlockPoint& b : blocks_) {
    b.SetTable(&table_);
    b.SetDebugParent(&debugNode_);
  }
}

WorldPointManImp::~WorldPointManImp() {
  ReleaseAllBlocks();
  table_.Clear();
  if (debugNode_) {
    DbgMenuItem* node = debugNode_;
    debugNode_ = nullptr;
    DbgMenuDeleteEntry(node);
  }
}

void WorldPointManImp::BuildDebugPage(DbgMenuItemNode* parent) {
  if (debugNode_ || !parent) return;
  debugNode_ = DbgMenuAddOwned(parent, new DbgMenuStaticLabelNode(u"WORLD POINT MAN"));
}

bool WorldPointManImp::Create(WorldInfo* world) {
  // A second call keeps the existing instance and ignores its world argument.
  if (g_pointMan) return true;
  void* block = TLAllocate(sizeof(WorldPointManImp), 16, GetWorldFeatureHeap());
  if (!block) return false;
  try {
    g_pointMan = new (block) WorldPointManImp(world);
  } catch (...) {
    // The storage came from the feature heap by hand, so a throwing constructor has to give it
    // back there; g_pointMan is still null at that point.
    TLDeallocateToHeap(block, GetWorldFeatureHeap());
    throw;
  }
  return true;
}

void WorldPointManImp::Destroy() {
  if (!g_pointMan) return;
  WorldPointManImp* man = g_pointMan;
  // Cleared first, so GetInstance returns null while the destructor runs.
  g_pointMan = nullptr;
  TLDeleteToHeap(man, GetWorldFeatureHeap());
}

WorldPointManImp* WorldPointManImp::GetInstance() { return g_pointMan; }

MapPointRef WorldPointManImp::GetPointByHandle(tl_int32 handle) {
  WorldBlockPoint* b = BlockOfHandle(handle);
  if (!b || !b->GetBlockInfo()) return MapPointRef();
  return GetMapPoint(b->GetBlockInfo()->GetLayout(), FeatureHandleIndex(handle));
}

MapPointRef WorldPointManImp::FindPointByEntityId(tl_int32 entityId) {
  // An unknown id yields kNoFeatureHandle, which GetPointByHandle turns into an empty reference.
  return GetPointByHandle(table_.FindHandle(entityId));
}

MapPointRef WorldPointManImp::FindPointInBlockByEntityId(tl_uint32 mapId, tl_int32 entityId) {
  for (tl_int32 slot = 0; slot < blockCount_; ++slot) {
    const WorldBlockPoint& b = blocks_[slot];
    // The first block with the map id decides: if it lacks the entity id, no further slot is
    // tried.
    if (!b.GetBlockInfo() || b.GetBlockInfo()->GetMapId() != mapId) continue;
    // A block's pairs keep equal ids in the layout's order: the search finds the first.
    return GetPointByHandle(SearchEntityIdPairs(b.GetPairs(), b.GetPairCount(), entityId));
  }
  return MapPointRef();
}

}  // namespace NS_ZARN
