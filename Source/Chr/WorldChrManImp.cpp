/*
 * Keeps the characters of a loaded field in entry tables and turns handles, ids and map parts back
 * into characters. A handle pairs a slot with an entry index: slots below blockCount are blocks,
 * blockCount is the players and blockCount + 1 the replay ghosts. RegisterChrTable keeps the
 * sorted active blocks, the sorted registrations and the direct slot array in step, and the
 * lookups and passes over all characters read these. CreatePlayerTables gives players and ghosts
 * their entries, so it has to run before the methods that create them. An entry table owns only
 * its array; the manager destroys the characters and has to do so before the array is freed.
 */
#include "Source/Chr/WorldChrManImp.h"
#include "Source/Chr/WorldChrSubMans.h"

#include <new>

#include "ClassLibrary/Core/Kernel/Memory/TLNew.h"
#include "ClassLibrary/Core/System/TLTrace.h"
#include "Source/Chr/ChrIns.h"
#include "Source/Chr/ChrLinks.h"
#include "Source/Chr/ChrThreads.h"
#include "Source/Chr/PlayerIns.h"
#include "Source/Chr/ThrowMan.h"
#include "Source/Chr/WorldChrManDbgImp.h"
#include "Source/Event/ZarnEventFlagManImp.h"
#include "Source/Field/WorldInfo.h"
#include "Source/Sys/DelayDeleteManImp.h"

namespace NS_ZARN {

namespace {

WorldChrManImp* g_worldChrMan = nullptr;
// The manager that made the throw manager deletes it.
const WorldChrManImp* g_throwManMaker = nullptr;
// Placed characters are the layout's enemy parts.
constexpr tl_int32 kEnemyPartTypeForHandles = 2;

// Matches the callback form the deferred deletion takes. The cast back is right only because
// RemoveChr hands over a ChrIns pointer, not a PlayerIns one.
void DestroyAndFreeChr(void* chr) { TLDelete(static_cast<ChrIns*>(chr)); }

}  // namespace

// ---- entry tables

bool WorldChrEntryTable::Allocate(tl_int32 n) {
  // Drops the old array first, so a call with n of 0 or less leaves an empty table and still
  // reports success.
  Free();
  if (n <= 0) return true;
  void* block = TLAllocate(sizeof(WorldChrEntry) * static_cast<tl_size>(n), 8, TLGetDefaultHeap());
  if (!block) return false;
  entries = static_cast<WorldChrEntry*>(block);
  // The block is raw memory, so the entries are constructed in place before count makes them
  // reachable.
  for (tl_int32 i = 0; i < n; ++i) ::new (&entries[i]) WorldChrEntry();
  count = n;
  return true;
}

// Frees the array alone. Characters still named by the entries are not destroyed, so ReleaseTable
// deletes them before it calls this.
void WorldChrEntryTable::Free() {
  TLDeallocate(entries);
  entries = nullptr;
  count = 0;
  releaseCursor = 0;
}

// ---- areas and blocks

WorldAreaChr::WorldAreaChr(WorldAreaInfo* info, WorldBlockChr* first)
    : areaInfo(info), blockCount(info ? info->GetBlockCount() : 0), firstBlock(first) {}

WorldBlockChr::WorldBlockChr(WorldBlockInfo* info, WorldAreaChr* owner) : blockRec(info), area(owner) {}

// Does not delete the block's characters; the manager calls ReleaseBlockChrs before it runs this
// destructor.
WorldBlockChr::~WorldBlockChr() {
  FreeIdTables();
  chrs.Free();
}

// Also the sort key of the active block list in RegisterChrTable.
tl_int32 WorldBlockChr::GetBlockIndex() const { return blockRec ? blockRec->GetWorldBlockIndex() : -1; }

// Needs ids in ascending order. With duplicates the search may land on any pair of the id, which
// is harmless because SortAndShare gave them all one handle.
tl_int32 FindIdHandle(const ChrIdHandle* table, tl_int32 count, tl_int32 id) {
  if (!table || count <= 0) return -1;
  tl_int32 low = 0;
  tl_int32 high = count - 1;
  while (low <= high) {
    // For ids 10, 20, 20, 30 and a wanted 30, middle goes 1, 2, 3 and the last one hits. A wanted
    // 25 ends with low 3 above high 2 and gives -1.
    const tl_int32 middle = (low + high) >> 1;
    if (table[middle].id == id) return table[middle].handle;
    if (id > table[middle].id) {
      low = middle + 1;
    } else {
      high = middle - 1;
    }
  }
  return -1;
}

namespace {

// Sorts the pairs by id (stable, so the lowest entry stays first) and gives every pair
// of one id the handle of the first.
void SortAndShare(ChrIdHandle* pairs, tl_int32 n) {
  // Insertion sort; the strict comparison below keeps equal ids in entry order. With n of 0 or 1
  // neither loop touches the array, so a null table with no pairs is accepted.
  for (tl_int32 i = 1; i < n; ++i) {
    const ChrIdHandle carried = pairs[i];
    tl_int32 j = i;
    while (j > 0 && pairs[j - 1].id > carried.id) {
      pairs[j] = pairs[j - 1];
      --j;
    }
    pairs[j] = carried;
  }
  // Runs left to right so the first handle spreads through a run of any length. Pairs (7, A), (3,
  // B), (7, C) sort to (3, B), (7, A), (7, C) and end as (3, B), (7, A), (7, A).
  for (tl_int32 i = 1; i < n; ++i) {
    if (pairs[i].id == pairs[i - 1].id) pairs[i].handle = pairs[i - 1].handle;
  }
}

}  // namespace

// The tables are a snapshot: an id that changes or a character that arrives afterwards is not
// found through them until this runs again.
void WorldBlockChr::BuildIdTables() {
  FreeIdTables();
  if (chrs.count <= 0) return;
  // Room for the worst case, since a character adds at most one pair to each table. The two counts
  // tell how many pairs are in use.
  const tl_size bytes = sizeof(ChrIdHandle) * static_cast<tl_size>(chrs.count);
  entityIds = static_cast<ChrIdHandle*>(TLAllocate(bytes, 4, TLGetDefaultHeap()));
  talkIds = static_cast<ChrIdHandle*>(TLAllocate(bytes, 4, TLGetDefaultHeap()));
  for (tl_int32 i = 0; i < chrs.count; ++i) {
    const ChrIns* chr = chrs.GetChr(i);
    if (!chr) continue;
    // A failed allocation leaves that table null with a count of 0, so its lookups answer -1 while
    // the other table is still filled. Entity id 0 is accepted here, but a talk id of 0 is not.
    if (entityIds && chr->eventEntityId >= 0) entityIds[entityIdCount++] = {chr->eventEntityId, chr->GetHandle()};
    if (talkIds && chr->partDataValue > 0) talkIds[talkIdCount++] = {chr->partDataValue, chr->GetHandle()};
  }
  SortAndShare(entityIds, entityIdCount);
  SortAndShare(talkIds, talkIdCount);
}

void WorldBlockChr::FreeIdTables() {
  TLDeallocate(entityIds);
  TLDeallocate(talkIds);
  entityIds = talkIds = nullptr;
  // The counts go with the pointers, because BuildIdTables appends from index 0.
  entityIdCount = talkIdCount = 0;
}

// ---- construction and destruction

WorldChrManImp* WorldChrManImp::GetInstance() { return g_worldChrMan; }

WorldChrManImp::WorldChrManImp(WorldInfo* info) : worldInfo(info) {
  areaCount = info ? info->GetAreaCount() : 0;
  blockCount = info ? info->GetBlockCount() : 0;
  // Clamping keeps the two extra slots inside the slot array. An info with 30 blocks is cut to 27,
  // which puts the players in slot 27 and the ghosts in slot 28, the last of the 29.
  if (areaCount > kMaxAreas || blockCount > kMaxBlocks) {
    TLTrace("WorldChrManImp: %d areas and %d blocks; the tables hold %d and %d", areaCount, blockCount, kMaxAreas,
            kMaxBlocks);
    if (areaCount > kMaxAreas) areaCount = kMaxAreas;
    if (blockCount > kMaxBlocks) blockCount = kMaxBlocks;
  }
  if (areaCount < 0) areaCount = 0;
  if (blockCount < 0) blockCount = 0;
  // Areas and blocks live in buffers inside the manager, and only the first areaCount and
  // blockCount of them are constructed. That is why the destructor calls their destructors by hand
  // instead of deleting them.
  areas = reinterpret_cast<WorldAreaChr*>(areaStorage_);
  blocks = reinterpret_cast<WorldBlockChr*>(blockStorage_);
  if (!g_worldChrMan) g_worldChrMan = this;

  // Areas come first and take only the addresses of blocks that are not constructed yet. The
  // blocks can then point at finished areas.
  for (tl_int32 i = 0; i < areaCount; ++i) {
    WorldAreaInfo* area = info->GetAreaInfo(i);
    const tl_int32 top = area ? area->GetWorldBlockIndexTop() : 0;
    ::new (&areas[i]) WorldAreaChr(area, top >= 0 && top < blockCount ? blocks + top : nullptr);
  }
  for (tl_int32 i = 0; i < blockCount; ++i) {
    WorldBlockInfo* block = info->GetBlockInfo(i);
    WorldAreaChr* area = nullptr;
    if (block && block->GetArea()) {
      const tl_int32 a = block->GetArea()->GetWorldAreaIndex();
      // A block whose area was cut off by the clamp keeps a null area.
      if (a >= 0 && a < areaCount) area = &areas[a];
    }
    ::new (&blocks[i]) WorldBlockChr(block, area);
  }

  proxyThread = new (16, TLGetDefaultHeap()) ChrProxyThreadMan();
  updateThread = new (16, TLGetDefaultHeap()) ChrInsManThread(this);
  netSync = CreateNetWorldChrSync(this, blockCount);
  if (const WorldChrSubManHooks* hooks = GetWorldChrSubManHooks(); hooks && hooks->create) hooks->create();
  // The maker is recorded only when this constructor created the throw manager, so one that
  // already existed survives this manager.
  if (!ThrowManImpl::GetInstance() && ThrowManImpl::Create()) g_throwManMaker = this;
  CreateWorldChrManDebugNode(*this);
}

WorldChrManImp::~WorldChrManImp() {
  // The update thread was given this manager's address, so the workers end before the characters
  // and tables do.
  TLDelete(updateThread);
  updateThread = nullptr;
  TLDelete(proxyThread);
  proxyThread = nullptr;
  for (tl_int32 i = 0; i < blockCount; ++i) {
    // Has to come before the block's destructor, which frees the entry array that leads to the
    // characters.
    ReleaseBlockChrs(blocks[i]);
    blocks[i].~WorldBlockChr();
  }
  for (tl_int32 i = 0; i < areaCount; ++i) areas[i].~WorldAreaChr();
  DestroyNetWorldChrSync(netSync);
  netSync = nullptr;
  ReleaseTable(replayGhosts);
  ReleaseTable(players);
  localPlayer = nullptr;
  // After the characters: their slots release their points first.
  if (const WorldChrSubManHooks* hooks = GetWorldChrSubManHooks(); hooks && hooks->destroy) hooks->destroy();
  // After the characters, which returned their throw nodes.
  if (g_throwManMaker == this) {
    ThrowManImpl::Destroy();
    g_throwManMaker = nullptr;
  }
  // After the characters, whose debug pages hang under the manager's node.
  ReleaseWorldChrManDebugSide(*this);
  // A second manager never took the global pointer, so its end must leave the first one's in
  // place.
  if (g_worldChrMan == this) g_worldChrMan = nullptr;
}

// ---- tables

void WorldChrManImp::ReleaseEntry(WorldChrEntry& entry) {
  // Drops the selection while the character still exists; otherwise GetFocusChr would hand out a
  // deleted one. The character itself is not deleted here: ReleaseTable does that at once,
  // RemoveChr defers it.
  if (entry.chr && debugSelection_ == entry.chr) SelectDebugChr(nullptr);
  if (entry.chr) GetChrGameDataLinks().ReleaseChrData(*entry.chr);
  entry.Clear();
}

void WorldChrManImp::ReleaseTable(WorldChrEntryTable& table) {
  for (tl_int32 i = 0; i < table.count; ++i) {
    WorldChrEntry& entry = table.entries[i];
    // Kept in a local because ReleaseEntry clears the entry before the deletion.
    ChrIns* chr = entry.chr;
    if (!chr) continue;
    ReleaseEntry(entry);
    TLDelete(chr);
  }
  table.Free();
}

void WorldChrManImp::ReleaseBlockChrs(WorldBlockChr& block) { ReleaseBlockChrs(block, false); }

// Starts over: players and ghosts still present are deleted before the new arrays are made. With
// 20 blocks the two tables get slots 20 and 21.
void WorldChrManImp::CreatePlayerTables() {
  ReleaseTable(players);
  ReleaseTable(replayGhosts);
  // It pointed at a character just deleted, and CreateLocalPlayer would return that pointer
  // instead of making a new player.
  localPlayer = nullptr;
  players.Allocate(kPlayerCount);
  replayGhosts.Allocate(kReplayGhostCount);
  RegisterChrTable(blockCount, &players);
  RegisterChrTable(blockCount + 1, &replayGhosts);
}

void WorldChrManImp::RegisterChrTable(tl_int32 slot, WorldChrEntryTable* table) {
  if (slot < 0 || slot >= kMaxSlots) return;
  // The player and ghost slots have no block, so they never enter the active block list.
  WorldBlockChr* block = slot < blockCount ? &blocks[slot] : nullptr;
  if (table) {
    if (block) {
      // One pass that carries the new block: swapped in front of every greater key,
      // stopped by an equal one, appended at the end.
      WorldBlockChr* carried = block;
      bool present = false;
      // With keys 2, 5, 9 and a new block 4, the block takes the place of 5, then 5 that of 9, and
      // 9 is appended: 2, 4, 5, 9.
      for (tl_int32 i = 0; i < activeBlockCount; ++i) {
        const tl_int32 key = activeBlocks[i]->GetBlockIndex();
        if (key == carried->GetBlockIndex()) {
          present = true;
          break;
        }
        if (key > carried->GetBlockIndex()) {
          WorldBlockChr* t = activeBlocks[i];
          activeBlocks[i] = carried;
          carried = t;
        }
      }
      if (!present && activeBlockCount < kMaxBlocks) activeBlocks[activeBlockCount++] = carried;
    }
    // The same insertion by slot number. This order makes VisitChrs go through the blocks, then
    // the players, then the ghosts.
    Registration carried{table, slot, block};
    bool present = false;
    for (tl_int32 i = 0; i < tableCount; ++i) {
      if (tables[i].slot == carried.slot) {
        present = true;
        break;
      }
      if (tables[i].slot > carried.slot) {
        const Registration t = tables[i];
        tables[i] = carried;
        carried = t;
      }
    }
    if (!present && tableCount < kMaxSlots) tables[tableCount++] = carried;
    slotTables[slot] = table;
  } else {
    if (block) {
      for (tl_int32 i = 0; i < activeBlockCount; ++i) {
        if (activeBlocks[i] != block) continue;
        // Closes the gap by shifting, not by moving the last block in, so the list stays sorted
        // for the next insertion and for the id searches.
        for (tl_int32 j = i + 1; j < activeBlockCount; ++j) activeBlocks[j - 1] = activeBlocks[j];
        activeBlocks[--activeBlockCount] = nullptr;
        break;
      }
    }
    for (tl_int32 i = 0; i < tableCount; ++i) {
      if (tables[i].slot != slot) continue;
      for (tl_int32 j = i + 1; j < tableCount; ++j) tables[j - 1] = tables[j];
      tables[--tableCount] = Registration();
      break;
    }
    // From here on, handles of this slot resolve to null in the lookups that go through
    // slotTables.
    slotTables[slot] = nullptr;
  }
  // The network synchronisation of world characters follows the block tables.
  if (netSync && slot < blockCount) NetSyncRegisterTable(netSync, table, slot);
}

void WorldChrManImp::ReleaseAll() {
  for (tl_int32 i = 0; i < blockCount; ++i) ReleaseBlockChrs(blocks[i]);
  // Cleared ahead of the two tables below, so ReleaseEntry finds no selection to drop for them.
  debugSelection_ = nullptr;
  // Both tables are unregistered before their characters are deleted, so slot lookups and visits
  // cannot reach half-released entries. Players need CreatePlayerTables again after this.
  RegisterChrTable(blockCount + 1, nullptr);
  RegisterChrTable(blockCount, nullptr);
  ReleaseTable(replayGhosts);
  ReleaseTable(players);
  localPlayer = nullptr;
}

PlayerIns* WorldChrManImp::CreatePlayerIn(WorldChrEntryTable& table, tl_int32 index, tl_int32 slot,
                                          tl_int32 valueA, tl_int32 valueB, const void* peer, bool ghost) {
  WorldChrEntry* entry = table.GetEntry(index);
  if (!entry) return nullptr;
  // The handle is fixed before the character exists, so slot must be the one the table is
  // registered under or later lookups miss it.
  const tl_int32 handle = MakeChrHandle(slot, index);
  // A ghost uses only valueA. For a player the last argument is true just for entry 0 of the
  // player table, the local player's place.
  PlayerIns* player = ghost ? GetChrInsFactoryLinks().CreateReplayGhostIns(entry, handle, valueA)
                            : GetChrInsFactoryLinks().CreatePlayerIns(entry, handle, valueA, valueB, peer,
                                                                      &table == &players && index == 0);
  // A failed creation leaves entry->chr unset here, so the entry can be tried again.
  if (player) {
    entry->chr = player;
    player->BuildDebugMenuRoot(dbgNode);
  }
  return player;
}

PlayerIns* WorldChrManImp::CreateLocalPlayer(tl_int32 valueA, tl_int32 valueB) {
  // A second call returns the existing player and ignores its arguments.
  if (!localPlayer) localPlayer = CreatePlayerIn(players, 0, blockCount, valueA, valueB, nullptr, false);
  return localPlayer;
}

PlayerIns* WorldChrManImp::CreateRemotePlayer(tl_int32 valueA, tl_int32 valueB, const void* peer) {
  // Starts at 1 because entry 0 is kept for the local player, even while there is none. Of the 4
  // entries, 3 are left for remote players; null when they are taken.
  for (tl_int32 i = 1; i < players.count; ++i) {
    if (!players.entries[i].chr) return CreatePlayerIn(players, i, blockCount, valueA, valueB, peer, false);
  }
  return nullptr;
}

PlayerIns* WorldChrManImp::CreateReplayGhost(tl_int32 value) {
  for (tl_int32 i = 0; i < replayGhosts.count; ++i) {
    // With 20 blocks and ghosts in entries 0 and 1, the next ghost gets entry 2 under slot 21.
    if (!replayGhosts.entries[i].chr) return CreatePlayerIn(replayGhosts, i, blockCount + 1, value, 0, nullptr, true);
  }
  return nullptr;
}

// Removes players and replay ghosts only. A block character passed in loses its map part drawing
// and the debug selection, but is not deleted.
void WorldChrManImp::RemoveChr(ChrIns* chr) {
  if (!chr) return;
  chr->UnbindFromMapPartDraw();
  if (static_cast<ChrIns*>(localPlayer) == chr) localPlayer = nullptr;
  if (debugSelection_ == chr) debugSelection_ = nullptr;
  WorldChrEntry* found = nullptr;
  for (WorldChrEntryTable* table : {&players, &replayGhosts}) {
    for (tl_int32 i = 0; i < table->count && !found; ++i) {
      if (table->entries[i].chr == chr) found = &table->entries[i];
    }
    if (found) break;
  }
  // A character already removed ends here too, since its entry no longer names it, so it is not
  // queued for deletion twice.
  if (!found) return;
  ReleaseEntry(*found);
  // The entry is free now and may be reused or freed before the deferred deletion runs.
  chr->entry = nullptr;
  chr->removalFlags = static_cast<tl_uint8>(chr->removalFlags | 0x10);
  // Without the deferred manager the character is gone when this method returns, so callers must
  // not use the pointer afterwards in either case.
  if (DelayDeleteManImp* deferred = DelayDeleteManImp::GetInstance()) {
    deferred->Push(1, chr, &DestroyAndFreeChr);
  } else {
    DestroyAndFreeChr(chr);  // no frame end to wait for
  }
}

// ---- lookups

WorldChrEntry* WorldChrManImp::GetChrEntryByHandle(tl_int32 handle) const {
  if (handle == kChrHandleNone) return nullptr;
  const tl_int32 slot = ChrHandleSlot(handle);
  // blockCount + 2 takes in the player and ghost slots; kMaxSlots guards the array itself. With 27
  // blocks both limits are 29.
  if (slot >= blockCount + 2 || slot >= kMaxSlots || !slotTables[slot]) return nullptr;
  return slotTables[slot]->GetEntry(ChrHandleIndex(handle));
}

ChrIns* WorldChrManImp::GetChrInsByHandle(tl_int32 handle) const {
  const WorldChrEntry* entry = GetChrEntryByHandle(handle);
  return entry ? entry->chr : nullptr;
}

// Reads the blocks directly instead of slotTables, so it also finds characters of a block whose
// table is not registered. Ghost handles give null.
ChrIns* WorldChrManImp::GetChrInsByHandleInBlocks(tl_int32 handle) const {
  if (handle == kChrHandleNone) return nullptr;
  const tl_int32 slot = ChrHandleSlot(handle);
  const tl_int32 index = ChrHandleIndex(handle);
  if (slot < blockCount) return blocks[slot].GetChrAt(index);
  if (slot == blockCount) return players.GetChr(index);
  return nullptr;
}

ChrIns* WorldChrManImp::GetChrInsByShortHandle(tl_int32 shortHandle) const {
  if (shortHandle < 0) return nullptr;
  const tl_int32 slot = ChrShortHandleSlot(static_cast<tl_uint32>(shortHandle));
  // 28 is the last index of slotTables, kMaxSlots - 1.
  if (slot > 28 || !slotTables[slot]) return nullptr;
  return slotTables[slot]->GetChr(ChrShortHandleIndex(static_cast<tl_uint32>(shortHandle)));
}

ChrIns* WorldChrManImp::FindChrInsByShortHandleInBlocks(tl_int32 shortHandle) const {
  if (shortHandle < 0 || static_cast<tl_uint32>(shortHandle) == kChrShortHandleNone) return nullptr;
  const tl_int32 slot = ChrShortHandleSlot(static_cast<tl_uint32>(shortHandle));
  const tl_int32 index = ChrShortHandleIndex(static_cast<tl_uint32>(shortHandle));
  if (slot < blockCount) return blocks[slot].GetChrAt(index);
  // Every slot from blockCount up is taken as a player, and the index as a session slot, not a
  // table entry. This matches what GetShortHandle writes for players, while GetChrInsByShortHandle
  // reads the same index as an entry.
  return FindPlayerInsBySlot(index);
}

tl_uint32 WorldChrManImp::GetShortHandle(const ChrIns* chr) const {
  if (!chr) return kChrShortHandleNone;
  tl_int32 slot = -1;
  tl_int32 index = -1;
  // A character placed by the map gets its handle from the layout: the block of its map, and its
  // part index counted from the first enemy part. If that first part is 100, part 107 has index 7.
  if (chr->partRef && worldInfo) {
    slot = worldInfo->FindBlockIndexByMapId(chr->partRef.GetMapId());
    index = chr->partIndex - chr->partRef.layout->GetPartFirstIndex(kEnemyPartTypeForHandles);
  } else {
    bool found = false;
    for (tl_int32 i = 0; i < players.count && !found; ++i) found = players.entries[i].chr == chr;
    // A replay ghost without a map part ends here, because only the player table was searched.
    if (!found || !chr->IsPlayerIns()) return kChrShortHandleNone;
    slot = blockCount;
    index = GetChrOnlineLinks().GetSessionSlot(static_cast<const PlayerIns&>(*chr));
  }
  if (slot < 0 || index < 0) return kChrShortHandleNone;
  return MakeChrShortHandle(slot, index);
}

// partIndex goes straight to the block's entries, so it counts from the block's first character
// and not from the layout's first part.
ChrIns* WorldChrManImp::GetChrInsByMapPart(tl_int32 partIndex, const MsbPartRef& part) const {
  if (!worldInfo || !part) return nullptr;
  const tl_int32 b = worldInfo->FindBlockIndexByMapId(part.GetMapId());
  if (b < 0 || b >= blockCount) return nullptr;
  return blocks[b].GetChrAt(partIndex);
}

tl_int32 WorldChrManImp::FindChrHandleByEventEntityId(tl_int32 entityId) const {
  // Negative ids are left out of the block tables, and a player's unset id must not match a search
  // for -1.
  if (entityId < 0) return -1;
  // Active blocks are sorted by block index, so the lowest block wins when several hold the id,
  // and any block wins over a player.
  for (tl_int32 i = 0; i < activeBlockCount; ++i) {
    const tl_int32 h = FindIdHandle(activeBlocks[i]->entityIds, activeBlocks[i]->entityIdCount, entityId);
    if (h != -1) return h;
  }
  // Players are in no id table and are asked one by one. Ghosts are not searched.
  for (tl_int32 i = 0; i < players.count; ++i) {
    const ChrIns* chr = players.entries[i].chr;
    if (chr && chr->GetEventEntityId() == entityId) return chr->GetHandle();
  }
  return -1;
}

// Looks in the active blocks only, not at players. An id of 0 or less gives -1, as BuildIdTables
// stores none.
tl_int32 WorldChrManImp::FindChrHandleByTalkId(tl_int32 talkId) const {
  for (tl_int32 i = 0; i < activeBlockCount; ++i) {
    const tl_int32 h = FindIdHandle(activeBlocks[i]->talkIds, activeBlocks[i]->talkIdCount, talkId);
    if (h != -1) return h;
  }
  return -1;
}

PlayerIns* WorldChrManImp::FindPlayerInsBySlot(tl_int32 sessionSlot) const {
  for (tl_int32 i = 0; i < players.count; ++i) {
    ChrIns* chr = players.entries[i].chr;
    if (!chr || !chr->IsPlayerIns()) continue;
    PlayerIns* player = static_cast<PlayerIns*>(chr);
    if (GetChrOnlineLinks().GetSessionSlot(*player) == sessionSlot) return player;
  }
  return nullptr;
}

PlayerIns* WorldChrManImp::FindPlayerByPeerHandle(const void* peer) const {
  for (tl_int32 i = 0; i < players.count; ++i) {
    ChrIns* chr = players.entries[i].chr;
    if (!chr || !chr->IsPlayerIns()) continue;
    PlayerIns* player = static_cast<PlayerIns*>(chr);
    if (GetChrOnlineLinks().IsSamePeer(*player, peer)) return player;
  }
  return nullptr;
}

ChrIns* WorldChrManImp::GetFocusChr() const { return debugSelection_ ? debugSelection_ : localPlayer; }

// ---- queries and operations

void WorldChrManImp::VisitChrs(Visitor& visitor, const ChrIns* excluded) {
  // The registrations are read live. If a visitor unregisters the current table, the later ones
  // move down and the next one is skipped.
  for (tl_int32 t = 0; t < tableCount; ++t) {
    const WorldChrEntryTable* table = tables[t].table;
    if (!table) continue;
    for (tl_int32 i = 0; i < table->count; ++i) {
      ChrIns* chr = table->entries[i].chr;
      if (!chr || chr == excluded) continue;
      // Leaves the inner loop only. A visitor that wants to stop altogether must keep returning
      // true, and still receives one character from each later table that has one to offer.
      if (visitor.Visit(chr)) break;
    }
  }
}

tl_int32 WorldChrManImp::CountReplayGhosts() const {
  tl_int32 n = 0;
  for (tl_int32 i = 0; i < replayGhosts.count; ++i) n += replayGhosts.entries[i].chr ? 1 : 0;
  return n;
}

bool WorldChrManImp::IsLocalPlayerInPlayRegion() const {
  // The unsigned cast turns negative ids into huge values, so one comparison covers both ends: -1
  // becomes 4294967295 and fails.
  return localPlayer && static_cast<tl_uint32>(localPlayer->playRegionId) <= 999999u;
}

bool WorldChrManImp::IsLocalPlayerPlayRegionOpen() const {
  if (!localPlayer) return false;
  const tl_int32 id = localPlayer->playRegionId;
  // -2 and -1 are fixed answers and must be settled before the flag number is computed from the
  // id.
  if (static_cast<tl_uint32>(id) <= 999999u || id == -2) return true;
  if (id == -1) return false;
  // Id 1000010 asks flag 1000000, and id -1234 asks flag 1224. The 64-bit step lets even the
  // lowest 32-bit id be negated without overflow.
  const tl_int64 flag = (id < 0 ? -static_cast<tl_int64>(id) : static_cast<tl_int64>(id)) - 10;
  return ZarnEventFlagManImp::GetEventFlagOfStore(static_cast<tl_int32>(flag));
}

bool WorldChrManImp::IsLocalPlayerAliveOnHitPart(const void* hitPart) const {
  if (!hitPart || !localPlayer || localPlayer->floorHit != hitPart || localPlayer->hp <= 0) return false;
  const WorldChrEntry* entry = localPlayer->GetEntry();
  // A player without an entry counts as not suspended.
  return !entry || !entry->IsSuspended();
}

void WorldChrManImp::KillChrsBelowHeight(tl_int32 areaNo, tl_int32 blockNo, tl_float32 height, tl_int32 modelId) {
  for (tl_int32 b = 0; b < activeBlockCount; ++b) {
    const WorldBlockChr* block = activeBlocks[b];
    if (!block->blockRec || block->blockRec->GetAreaNo() != areaNo || block->blockRec->GetBlockNo() != blockNo) {
      continue;
    }
    for (tl_int32 i = 0; i < block->chrs.count; ++i) {
      ChrIns* chr = block->chrs.entries[i].chr;
      if (!chr || chr->modelId != modelId) continue;
      tl_float32 p[4];
      chr->GetPosition(p);
      // p[1] is the height; a character exactly at the limit is included.
      if (p[1] <= height) chr->SetHp(0);
    }
  }
}

void WorldChrManImp::UpdateMultiplayFlags() {
  const tl_int32 state = GetChrOnlineLinks().GetSessionState();
  bool other = false;
  bool type1 = false;
  for (tl_int32 i = 0; i < players.count; ++i) {
    const ChrIns* chr = players.entries[i].chr;
    if (!chr) continue;
    // Without a local player, any character in the player table counts as another one.
    if (chr != static_cast<const ChrIns*>(localPlayer)) other = true;
    const tl_uint32 type = static_cast<tl_uint32>(chr->chrType);
    // The cast sends negative types above 14, where they are capped, so they cannot be taken for
    // type 1. The local player's type counts here as well.
    if ((type > 14 ? 14u : type) == 1) type1 = true;
  }
  const bool active = state != 0 && state != 2 && state != 5 && other && GetChrOnlineLinks().IsGameManMultiplay();
  remotePlayersActive = active ? 1 : 0;
  // Follows the active state: a type 1 player leaves this at 0 while multiplayer is not active.
  chrType1Present = active && type1 ? 1 : 0;
}

tl_int32 WorldChrManImp::PlayerTeamType(tl_int32 chrType, tl_int8 code) {
  // Only the low five bits count, and the unsigned cast keeps negative codes in range: 34 becomes
  // 2 and -1 becomes 31. The code matters only for types 2 and 13.
  const tl_int32 c = static_cast<tl_int32>(static_cast<tl_uint8>(code) & 31);
  switch (chrType) {
    case 0:
      return 1;
    case 1:
      return 2;
    case 2:
      if (c == 2 || c == 3) return 16;
      if (c == 7 || c == 8 || c == 9 || c == 11) return 17;
      if (c == 10) return 18;
      return 3;
    case 3:
    case 4:
      return 5;
    case 5:
      return 6;
    case 7:
      return 7;
    case 8:
      return 4;
    case 9:
      return 8;
    case 12:
      return 13;
    case 13:
      if (c == 12 || c == 16 || c == 17 || c == 18) return 16;
      if (c == 14 || c == 15) return 17;
      if (c == 13) return 2;
      // For type 13 an unlisted code gets the same team as 12, 16, 17 and 18, while type 2 falls
      // back to 3.
      return 16;
    default:
      // Types without a case, such as 6, 10 and 11, get team 0.
      return 0;
  }
}

ChrIns* WorldChrManImp::SetPlayerChrType(tl_int32 handle, tl_int32 type, tl_int8 code) {
  WorldChrEntry* entry = GetChrEntryByHandle(handle);
  ChrIns* chr = entry ? entry->chr : nullptr;
  if (!chr || !chr->IsPlayerIns()) return nullptr;
  // Asked before the dead flag is cleared on the next line; the other way round the collision
  // filter of a dead player would stay as it was.
  if (entry->IsDead() && chr->GetCtrl()) GetChrCtrlLinks().ReviveCollisionFilter(chr->GetCtrl());
  entry->flags = static_cast<tl_uint8>(entry->flags & ~WorldChrEntry::kDead);
  chr->chrType = type;
  chr->ComputeTeamType();
  // ComputeTeamType has to run first on the new type: a resulting team of 5 stays, and any other
  // is replaced by the table's answer.
  if (chr->teamType != 5) chr->teamType = PlayerTeamType(type, code);
  // The player's face model is rebuilt by the player's own code once it exists.
  return chr;
}

ChrIns* WorldChrManImp::ChangeChrType(tl_int32 handle, tl_int32 type, tl_int32 teamValue) {
  ChrIns* chr = handle == -1 ? nullptr : GetChrInsByHandle(handle);
  // Unlike SetPlayerChrType this accepts characters that are not players, but wants their
  // resources ready, and it leaves the dead flag alone.
  if (!chr || !chr->IsResourceReady()) return nullptr;
  chr->chrType = type;
  chr->ComputeTeamType();
  // The team value is cut to 8 bits here and to 5 in PlayerTeamType, so 258 acts as code 2.
  if (chr->teamType != 5) chr->teamType = PlayerTeamType(type, static_cast<tl_int8>(teamValue));
  return chr;
}

// ---- the character order

bool ChrDistanceOrderLess(const ChrIns* a, const ChrIns* b, const tl_float32 reference[4]) {
  // The null and local player tests come before any position is read. A missing b ranks behind
  // every existing a.
  if (!a) return false;
  if (a == b) return false;  // a strict order: nothing comes before itself
  if (a->IsLocalPlayer()) return true;
  if (!b) return true;
  if (b->IsLocalPlayer()) return false;
  const bool aIn = (a->stateFlags & 0x10) != 0;
  const bool bIn = (b->stateFlags & 0x10) != 0;
  // This bit outweighs distance: a character that has it comes before a nearer one that does not.
  if (aIn != bIn) return aIn;
  tl_float32 pa[4];
  tl_float32 pb[4];
  a->GetPosition(pa);
  b->GetPosition(pb);
  tl_float32 da = 0.0f;
  tl_float32 db = 0.0f;
  // Squared distances over all three axes are enough to compare. Offsets (3, 0, 4) give 25 and (0,
  // 5, 1) give 26, so the first comes earlier.
  for (int i = 0; i < 3; ++i) {
    const tl_float32 ea = pa[i] - reference[i];
    const tl_float32 eb = pb[i] - reference[i];
    da += ea * ea;
    db += eb * eb;
  }
  // Equal distances give false both ways, so neither ranks before the other, as a sort needs from
  // its comparison.
  return db > da;
}

}  // namespace NS_ZARN
