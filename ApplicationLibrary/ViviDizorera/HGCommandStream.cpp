#include "ApplicationLibrary/ViviDizorera/HGCommandStream.h"

#include <cstring>

#include "ApplicationLibrary/ViviDizorera/HGEntity.h"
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
  HGStreamCounts counts;
  HGEntity* current = nullptr;
  tl_uint32 currentHandle = 0;
  bool looked = false;
  // The reader's steps of NextPacket, with the header cursor and the target kept here:
  // handlers read only the payload (cursor, packet start and code are stored for them),
  // and the record gets the rest back at the end.
  tl_uint32* header = reader->header;
  const tl_uint64* slots = manager->GetSlotWords();
  const tl_uint32 capacity = manager->GetCapacity();
  // The entity filed under a handle (null for none, a failed creation, a free or reserved
  // slot, a handle that addresses no slot), as HGEntityManager::GetEntity gives it.
  auto filed = [slots, capacity](tl_uint32 h) -> HGEntity* {
    const tl_uint32 index = h & kHGHandleIndexMask;
    if (!(h & kHGHandleBit) || index >= capacity) return nullptr;
    const tl_uint64 word = __atomic_load_n(&slots[index], __ATOMIC_ACQUIRE);
    return word & 3u ? nullptr : reinterpret_cast<HGEntity*>(word);
  };
  tl_uint32 handle = reader->target;
  tl_uint8* packetStart = reader->packetStart;
  for (;;) {
    const tl_uint32 word = *header--;
    const tl_uint32 code = word & 0xFFFFu;
    if (!(word & kHGSameTargetFlag)) handle = *header--;
    reader->cursor = packetStart;
    packetStart += static_cast<tl_size>(word >> 17) * 4;
    reader->packetStart = packetStart;
    reader->code = code;
    if (code == kHGCmdEnd) break;
    if (code == kHGCmdCreate) {
      ++counts.creates;
      const tl_uint32 alignment = reader->ReadU32();
      reader->Align(alignment == 16 ? 16 : 8);
      HGEntitySeed* seed = reinterpret_cast<HGEntitySeed*>(reader->cursor);
      current = seed->CreateEntity(system, handle);
      manager->SetEntity(handle, current);
      // A handle that addresses no slot files nothing: nothing could reach the entity, and
      // its commands find none.
      if (filed(handle) != current) {
        current->Release();
        current = nullptr;
      }
      currentHandle = handle;
      looked = true;
      continue;
    }
    ++counts.commands;
    if (!looked || handle != currentHandle) {
      current = filed(handle);
      if (current && current->GetHandle() != handle) current = nullptr;
      currentHandle = handle;
      looked = true;
    }
    if (!current) {
      TLTrace("HG: command %u for entity %08x skipped: no live entity under this handle", code, handle);
      continue;
    }
    current->DispatchCommand(code, reader);
    // An entity that released its last reference is gone: later packets for it are skipped.
    // (The handle of an entity reached here addresses a slot.)
    const tl_uint64 slot = __atomic_load_n(&slots[handle & kHGHandleIndexMask], __ATOMIC_ACQUIRE);
    if (slot != reinterpret_cast<tl_uint64>(current)) current = nullptr;
  }
  reader->header = header;
  reader->target = handle;
  return counts;
}

}  // namespace TLHG
