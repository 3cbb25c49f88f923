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

HGStreamCounts HGExecuteCommandStream(HGSystem* system, HGEntityManager* manager, HGCommandReader* reader) {
  tl_uint32 creates = 0;
  tl_uint32 commands = 0;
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
  // The routing of the class of the entity seen last (by its virtual table): classes
  // whose routing slots are the base ones have the command routed here, the same steps.
  const void* routedTable = nullptr;
  HGEntity::Routing routing;
  bool plainBase = false;  // the routing and the base set are the base class's
  tl_uint32 handle = reader->target;
  tl_uint8* payload = reader->cursor;
  tl_uint8* packetStart = reader->packetStart;
  tl_uint32 code;
  auto toReader = [&] {
    reader->cursor = payload;
    reader->packetStart = packetStart;
    reader->code = code;
  };
  for (;;) {
    const tl_uint32 word = *header--;
    code = word & 0xFFFFu;
    if (!(word & kHGSameTargetFlag)) handle = *header--;
    payload = packetStart;
    packetStart += static_cast<tl_size>(word >> 17) * 4;
    if (code == kHGCmdEnd) break;
    const tl_uint32 index = handle & kHGHandleIndexMask;
    // Whether the handle addresses a slot.
    const bool addressed = (handle & kHGHandleBit) && index < capacity;
    if (code == kHGCmdCreate) {
      ++creates;
      const tl_uint8* at = HGAlignUp(payload, 4);
      tl_uint32 alignment;
      std::memcpy(&alignment, at, 4);
      HGEntitySeed* seed = reinterpret_cast<HGEntitySeed*>(HGAlignUp(const_cast<tl_uint8*>(at) + 4, alignment == 16 ? 16 : 8));
      current = seed->CreateEntity(system, handle);
      if (addressed) {
        __atomic_store_n(&slots[index], reinterpret_cast<tl_uint64>(current), __ATOMIC_RELEASE);
      } else if (current) {
        // A handle that addresses no slot files nothing: nothing could reach the entity,
        // and its commands find none.
        current->Release();
        current = nullptr;
      }
      currentHandle = handle;
      continue;
    }
    ++commands;
    if (handle != currentHandle) {
      // The entity filed under the handle (none for a failed creation, a free or reserved
      // slot, a handle that addresses no slot, an entity of another generation).
      current = nullptr;
      if (addressed) {
        const tl_uint64 slot = __atomic_load_n(&slots[index], __ATOMIC_ACQUIRE);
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
    if (table != routedTable) {
      routing = current->GetRouting();
      plainBase = routing.plainDispatch && routing.plainExecute;
      routedTable = table;
    }
    if (plainBase && !(code & 0xE000u)) {
      // HGEntity::DispatchCommand, DispatchEngineCommand and ExecuteCommand, on a copy of
      // the reader that the compiler keeps in registers.
      HGCommandReader local;
      local.cursor = payload;
      local.packetStart = packetStart;
      local.code = code;
      HGExecuteBaseCommand(current, code, local);
    } else if (!routing.plainDispatch) {
      toReader();
      current->DispatchCommand(code, reader);
    } else if (code & 0x8000u) {
      // HGEntity::DispatchCommand's steps; the base game handler handles nothing.
      if (!routing.plainGame) {
        toReader();
        current->ExecuteGameCommand(code, reader);
      }
    } else {
      // HGEntity::DispatchEngineCommand's steps.
      toReader();
      switch (code & 0x6000u) {
        case 0:
          current->ExecuteCommand(code, reader);
          break;
        case 0x2000:
          current->ExecuteCommand2000(code, reader);
          break;
        case 0x4000:
          current->ExecuteCommand4000(code, reader);
          break;
        default:
          break;
      }
    }
    // An entity that released its last reference is gone: later packets for it are skipped.
    // (The handle of an entity reached here addresses a slot.)
    const tl_uint64 slot = __atomic_load_n(&slots[index], __ATOMIC_ACQUIRE);
    if (slot != reinterpret_cast<tl_uint64>(current)) current = nullptr;
  }
  toReader();
  reader->header = header;
  reader->target = handle;
  HGStreamCounts counts;
  counts.creates = creates;
  counts.commands = commands;
  return counts;
}

}  // namespace TLHG
