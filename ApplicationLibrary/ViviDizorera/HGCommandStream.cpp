#include "ApplicationLibrary/ViviDizorera/HGCommandStream.h"

#include <cstring>

#include "ApplicationLibrary/ViviDizorera/HGEntity.h"
#include "ApplicationLibrary/ViviDizorera/HGEntityBaseCommands.h"
#include "ApplicationLibrary/ViviDizorera/HGEntityManager.h"
#include "ClassLibrary/Core/System/TLPanic.h"
#include "ClassLibrary/Core/System/TLTrace.h"

namespace TLHG {

void HGCommandStreamPosition::Reset(void* block, tl_uint32 bytes) {
  base = static_cast<tl_uint8*>(block);
  size = bytes;
  cursor = packetStart = HGAlignUp(base, 4);
  target = 0;
  code = 0;
  // The last word that lies wholly inside the block (for a size that is not a multiple
  // of 4, "start + size - 3" rounded down would reach past the block's end).
  const tl_size last = (reinterpret_cast<tl_size>(base) + bytes - 4) & ~tl_size{3};
  header = reinterpret_cast<tl_uint32*>(last);
}

void HGCommandWriter::Overflow() const {
  TLPanic("ApplicationLibrary\\ViviDizorera\\Source\\HGCommandWriter", 0,
          "HG command buffer overflow: the frame's commands do not fit in the %u-byte command buffer.", size);
}

void HGCommandWriter::PutBytes(const void* data, tl_uint32 bytes) {
  void* p = Reserve(bytes, 4);
  if (bytes) std::memcpy(p, data, bytes);
}

void HGCommandWriter::WriteEndPacket() {
  *header-- = 0;
  *header-- = 0;
}

void HGCommandWriter::ClearDrawPlan(HGCommandWriter* writer, tl_uint32 handle) {
  writer->BeginPacket(kHGCmdClearDrawPlan, handle);
  writer->EndPacket();
}

void HGCommandWriter::PushCmd21Byte(HGCommandWriter* writer, tl_uint32 handle, tl_uint8 disabled) {
  writer->BeginPacket(kHGCmdSetDisabled, handle);
  writer->PutU8(disabled);
  writer->EndPacket();
}

void HGCommandWriter::PushCmd56(HGCommandWriter* writer, tl_uint32 scene, tl_uint32 entity) {
  writer->BeginPacket(kHGCmdSceneAdd, scene);
  writer->PutU32(entity);
  writer->EndPacket();
}

void HGCommandWriter::PushCmd57(HGCommandWriter* writer, tl_uint32 scene, tl_uint32 entity) {
  writer->BeginPacket(kHGCmdSceneRemove, scene);
  writer->PutU32(entity);
  writer->EndPacket();
}

void HGCommandWriter::PushCmd8074(HGCommandWriter* writer, tl_uint32 handle) {
  writer->BeginPacket(kHGCmdStopMovie, handle);
  writer->EndPacket();
}

namespace {

// The highest code of the base command set.
constexpr tl_uint32 kHGLastBaseCode = 18;

// Whether a handle addresses a slot of a table of that capacity.
inline bool Addressed(tl_uint32 handle, tl_uint32 capacity) {
  return (handle & kHGHandleBit) && (handle & kHGHandleIndexMask) < capacity;
}

// A create packet: the entity built by the seed in the payload, filed under the handle
// (null when the seed gave none, or when the handle addresses no slot: nothing could
// reach the entity then, so it goes at once and its commands find none).
[[gnu::always_inline]] inline HGEntity* CreateFiled(HGSystem* system, tl_uint64* slots, tl_uint32 capacity, tl_uint32 handle,
                                        const tl_uint8* payload) {
  const tl_uint8* at = HGAlignUp(const_cast<tl_uint8*>(payload), 4);
  tl_uint32 alignment;
  std::memcpy(&alignment, at, 4);
  HGEntitySeed* seed =
      reinterpret_cast<HGEntitySeed*>(HGAlignUp(const_cast<tl_uint8*>(at) + 4, alignment == 16 ? 16 : 8));
  HGEntity* entity = seed->CreateEntity(system, handle);
  if (Addressed(handle, capacity)) {
    __atomic_store_n(&slots[handle & kHGHandleIndexMask], reinterpret_cast<tl_uint64>(entity), __ATOMIC_RELEASE);
  } else if (entity) {
    entity->Release();
    entity = nullptr;
  }
  return entity;
}

// A command for an entity through its class's own slots (HGEntity::DispatchCommand and
// DispatchEngineCommand's steps where the class keeps them), on the stream's reader.
[[gnu::noinline]] void Route(HGEntity* entity, const HGEntity::Routing& routing, tl_uint32 code,
                             HGCommandReader* reader) {
  if (!routing.plainDispatch) {
    entity->DispatchCommand(code, reader);
  } else if (code & 0x8000u) {
    // The base game handler handles nothing.
    if (!routing.plainGame) entity->ExecuteGameCommand(code, reader);
  } else {
    switch (code & 0x6000u) {
      case 0:
        entity->ExecuteCommand(code, reader);
        break;
      case 0x2000:
        entity->ExecuteCommand2000(code, reader);
        break;
      case 0x4000:
        entity->ExecuteCommand4000(code, reader);
        break;
      default:
        break;
    }
  }
}

// The routing of the class of the entity seen last (by its virtual table), and the
// virtual table of the last class seen whose routing slots and base set are the base
// class's: for its entities the base set runs in the executor. Kept in memory: the loop
// compares with the plain table there and needs its registers for the packets.
struct RoutingCache {
  const void* routedTable = nullptr;
  HGEntity::Routing routing;
  const void* plainTable = nullptr;
};

// The routing of the entity's class (virtual table `table`) into the cache.
[[gnu::noinline]] void TakeRouting(RoutingCache* cache, const HGEntity* entity, const void* table) {
  cache->routing = entity->GetRouting();
  cache->routedTable = table;
  if (cache->routing.plainDispatch && cache->routing.plainExecute) cache->plainTable = table;
}

}  // namespace

HGStreamCounts HGExecuteCommandStream(HGSystem* system, HGEntityManager* manager, HGCommandReader* reader) {
  // Other commands in the low half (one addition each), creates in the high half.
  tl_uint64 counted = 0;
  // The entity of the last packet's target; handle 0 names none, so the first packet's
  // lookup for it would find what these hold.
  HGEntity* current = nullptr;
  tl_uint32 currentHandle = 0;
  // The reader's steps of NextPacket, with the header cursor, the target, the payload
  // cursor and the packet start kept here. The record gets them (and the code) before
  // each call of an entity's handler, which reads the payload through it, and at the end.
  tl_uint32* header = reader->header;
  tl_uint64* const slots = const_cast<tl_uint64*>(manager->GetSlotWords());
  const tl_uint32 capacity = manager->GetCapacity();
  RoutingCache cache;
  tl_uint32 handle = reader->target;
  tl_uint8* payload = reader->cursor;
  tl_uint8* packetStart = reader->packetStart;
  tl_uint32 code;
  for (;;) {
    const tl_uint32 word = *header--;
    code = word & 0xFFFFu;
    if (!(word & kHGSameTargetFlag)) handle = *header--;
    payload = packetStart;
    packetStart += static_cast<tl_size>(word >> 17) * 4;
    if (code <= kHGCmdCreate) {
      if (code == kHGCmdEnd) break;
      counted += tl_uint64{1} << 32;
      current = CreateFiled(system, slots, capacity, handle, payload);
      currentHandle = handle;
      continue;
    }
    ++counted;
    if (handle != currentHandle) {
      // The entity filed under the handle (none for a failed creation, a free or reserved
      // slot, a handle that addresses no slot, an entity of another generation).
      current = nullptr;
      if (Addressed(handle, capacity)) {
        const tl_uint64 slot = __atomic_load_n(&slots[handle & kHGHandleIndexMask], __ATOMIC_ACQUIRE);
        HGEntity* filed = slot & 3u ? nullptr : reinterpret_cast<HGEntity*>(slot);
        if (filed && filed->GetHandle() == handle) current = filed;
      }
      currentHandle = handle;
    }
    if (!current) {
      TLTrace("HG: command %u for entity %08x skipped: no live entity under this handle", code, handle);
      continue;
    }
    const void* table;
    std::memcpy(&table, static_cast<const void*>(current), sizeof table);
    // The base set's codes (2 to 18; 0 and 1 never get here) run here for the plain class;
    // its other codes take Route (where, below 0x2000, the base set does nothing with them).
    bool fast = table == cache.plainTable && code <= kHGLastBaseCode;
    if (!fast) {
      // Every other way takes the routing of this entity's own class.
      if (table != cache.routedTable) TakeRouting(&cache, current, table);
      fast = table == cache.plainTable && code <= kHGLastBaseCode;
    }
    if (fast) {
      // HGEntity::DispatchCommand, DispatchEngineCommand and ExecuteCommand, on a copy of
      // the reader that the compiler keeps in registers.
      HGCommandReader local;
      local.cursor = payload;
      local.packetStart = packetStart;
      local.code = code;
      // Of the base set only a release can end the entity's life; one that took the last
      // reference freed the handle, so later packets for it are skipped.
      HGExecuteBaseCommand(current, code, local, [&current] { current = nullptr; });
      continue;
    }
    reader->cursor = payload;
    reader->packetStart = packetStart;
    reader->code = code;
    Route(current, cache.routing, code, reader);
    // An entity that released its last reference is gone: later packets for it are skipped.
    // (The handle of an entity reached here addresses a slot.)
    const tl_uint64 slot = __atomic_load_n(&slots[handle & kHGHandleIndexMask], __ATOMIC_ACQUIRE);
    if (slot != reinterpret_cast<tl_uint64>(current)) current = nullptr;
  }
  reader->cursor = payload;
  reader->packetStart = packetStart;
  reader->code = code;
  reader->header = header;
  reader->target = handle;
  HGStreamCounts counts;
  counts.creates = static_cast<tl_uint32>(counted >> 32);
  counts.commands = static_cast<tl_uint32>(counted);
  return counts;
}

}  // namespace TLHG
