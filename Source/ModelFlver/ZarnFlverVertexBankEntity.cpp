/*
 * Keeps a model's vertex bank, one block with a header and an array of entries, each naming an
 * index buffer and its vertex streams. The free functions fill and empty such a block and keep its
 * buffer references balanced. The bank arrives inside a command: ExecuteGameCommand copies its
 * bytes, and the references they stand for pass to the entity, which releases them when the bank
 * is replaced or the entity destroyed. Drawing code selects an entry first, then asks for its
 * buffers.
 */
#include "Source/ModelFlver/ZarnFlverVertexBankEntity.h"

#include <cstring>
#include <new>

#include "ApplicationLibrary/ViviDizorera/HGCommandStream.h"
#include "ApplicationLibrary/ViviDizorera/HGSystem.h"
#include "ApplicationLibrary/ViviDizorera/HGEntityManager.h"
#include "ClassLibrary/Core/Kernel/Memory/TLNew.h"
#include "ClassLibrary/Core/System/TLTrace.h"
#include "Source/Draw/ZarnCommandWriter.h"

namespace NS_ZARN {

TL_IMPLEMENT_RUNTIME_CLASS(ZarnFlverVertexBankEntity, "ZarnFlverVertexBankEntity");
TL_RUNTIME_BASE_CLASS(ZarnFlverVertexBankEntity, TLHG::HGVertexBaseEntity);
TL_IMPLEMENT_RUNTIME_CLASS(ZarnFlverVertexBankEntitySeed, "ZarnFlverVertexBankEntitySeed");
TL_RUNTIME_BASE_CLASS(ZarnFlverVertexBankEntitySeed, TLHG::HGVertexBaseEntitySeed);

// Has to run before the first VertexBankSetEntry, which releases whatever the entry already holds;
// the zero fill makes that nothing.
void VertexBankInit(void* image, tl_uint32 entryCount) {
  std::memset(image, 0, static_cast<tl_size>(VertexBankBytes(entryCount)));
  VertexBankHead(image)->entryCount = entryCount;
  VertexBankHead(image)->streamsPerEntry = kVertexBankStreams;
}

void VertexBankClearEntry(void* image, tl_uint32 entry) {
  VertexBankEntry& e = VertexBankEntries(image)[entry];
  if (e.indices) e.indices->ReleaseReference();
  for (tl_uint32 s = 0; s < e.streamCount && s < kVertexBankStreams; ++s) {
    if (e.streams[s].buffer) e.streams[s].buffer->ReleaseReference();
  }
  // Zeroing makes a second clear of the same entry harmless, since no pointer is left to release.
  std::memset(&e, 0, sizeof e);
}

void VertexBankSetEntry(void* image, tl_uint32 entry, const VertexBankStream* streams, tl_uint32 streamCount,
                        TLGR::TLIndexBuffer* indices) {
  // Old references go before new ones are taken, so the caller must hold its own reference to any
  // buffer that stays in the entry.
  VertexBankClearEntry(image, entry);
  VertexBankEntry& e = VertexBankEntries(image)[entry];
  if (indices) indices->AddReference();
  e.indices = indices;
  // Surplus streams are dropped before the copy, which keeps the loop within the entry's array.
  if (streamCount > kVertexBankStreams) streamCount = kVertexBankStreams;
  for (tl_uint32 s = 0; s < streamCount; ++s) {
    e.streams[s] = streams[s];
    if (streams[s].buffer) streams[s].buffer->AddReference();
  }
  e.streamCount = streamCount;
}

void VertexBankClear(void* image) {
  const tl_uint32 n = VertexBankHead(image)->entryCount;
  for (tl_uint32 i = 0; i < n; ++i) VertexBankClearEntry(image, i);
}

ZarnFlverVertexBankEntity::~ZarnFlverVertexBankEntity() { FreeBank(); }

void ZarnFlverVertexBankEntity::FreeBank() {
  // No bank is normal here: the first bank command and an entity that never received one both
  // reach this.
  if (!bank_) return;
  VertexBankClear(bank_);
  TLDeallocate(bank_);
  bank_ = nullptr;
}

bool ZarnFlverVertexBankEntity::ExecuteGameCommand(tl_uint32 code, TLHG::HGCommandReader* reader) {
  if (code != kCmdVertexBankSet) return HGVertexBaseEntity::ExecuteGameCommand(code, reader);
  if (!reader->Fits(4, 4)) return false;
  const tl_uint32 bytes = reader->ReadU32();
  reader->Align(8);
  // The size must cover at least a header, because one is copied out before anything else is
  // checked.
  if (bytes < sizeof(VertexBankHeader) || !reader->Fits(bytes, 8)) {
    TLTrace("ZarnFlverVertexBankEntity: a %u-byte bank does not fit its command; ignored", bytes);
    return false;
  }
  const void* block = reader->ReadBytes(bytes);
  VertexBankHeader head;
  std::memcpy(&head, block, sizeof head);
  // Size and entry count have to agree exactly, as clearing and lookup later go by entryCount
  // alone. The block has been read by now, so an ignored bank still returns true, unlike the
  // failures above.
  if (head.streamsPerEntry != kVertexBankStreams || VertexBankBytes(head.entryCount) != bytes) {
    TLTrace("ZarnFlverVertexBankEntity: a bank of %u bytes does not hold %u entries; ignored", bytes, head.entryCount);
    return true;
  }
  void* copy = TLAllocate(bytes, 16, TLHG::HGGetEntityHeap(GetOwner()));
  if (!copy) {
    // The block's references have no other owner: let them go with it.
    TLTrace("ZarnFlverVertexBankEntity: no memory for a %u-byte bank; the model is not drawn", bytes);
    // The block is only aligned to 8, so each entry is copied into an aligned local before its
    // pointers are used.
    alignas(16) VertexBankEntry entry;
    for (tl_uint32 i = 0; i < head.entryCount; ++i) {
      std::memcpy(&entry, static_cast<const tl_uint8*>(block) + sizeof head + i * sizeof entry, sizeof entry);
      if (entry.indices) entry.indices->ReleaseReference();
      for (tl_uint32 s = 0; s < entry.streamCount && s < kVertexBankStreams; ++s) {
        if (entry.streams[s].buffer) entry.streams[s].buffer->ReleaseReference();
      }
    }
    return true;
  }
  // Copying the bytes moves the references, so none are added. The old bank is freed only once the
  // new copy exists; a failed allocation leaves the old one in use.
  std::memcpy(copy, block, bytes);
  FreeBank();
  bank_ = copy;
  // The old selection indexed the old bank, so an entry must be selected again before drawing.
  selected_ = -1;
  return true;
}

// An entry out of range selects nothing, and the getters then return null or 0. A draw record's -1
// converts to 4294967295 and ends up the same way.
void ZarnFlverVertexBankEntity::SelectEntry(tl_uint32 entry) {
  selected_ = bank_ && entry < VertexBankHead(bank_)->entryCount ? static_cast<tl_int32>(entry) : -1;
}

const VertexBankEntry* ZarnFlverVertexBankEntity::GetEntry(tl_uint32 entry) const {
  return bank_ && entry < VertexBankHead(bank_)->entryCount ? &VertexBankEntries(bank_)[entry] : nullptr;
}

const VertexBankStream* ZarnFlverVertexBankEntity::Stream(tl_uint32 stream) const {
  if (selected_ < 0) return nullptr;
  const VertexBankEntry* e = GetEntry(static_cast<tl_uint32>(selected_));
  // Checked against the entry's own stream count, not the array size, so unused places read as
  // missing.
  return e && stream < e->streamCount ? &e->streams[stream] : nullptr;
}

// The returned buffer carries no added reference; it lasts as long as the bank holds it. The
// stride is written in every case, so the pointer must be valid.
TLGR::TLVertexBuffer* ZarnFlverVertexBankEntity::GetStream(tl_uint32 stream, tl_uint32* stride) {
  const VertexBankStream* s = Stream(stream);
  *stride = s ? s->stride : 0;
  return s ? s->buffer : nullptr;
}

TLGR::TLIndexBuffer* ZarnFlverVertexBankEntity::GetIndexBuffer() {
  const VertexBankEntry* e = selected_ < 0 ? nullptr : GetEntry(static_cast<tl_uint32>(selected_));
  return e ? e->indices : nullptr;
}

TLGR::TLVertexBuffer* ZarnFlverVertexBankEntity::GetStreamBuffer(tl_uint32 stream) const {
  const VertexBankStream* s = Stream(stream);
  return s ? s->buffer : nullptr;
}

tl_uint32 ZarnFlverVertexBankEntity::GetStreamStride(tl_uint32 stream) const {
  const VertexBankStream* s = Stream(stream);
  return s ? s->stride : 0;
}

tl_uint32 ZarnFlverVertexBankEntity::GetStreamVertexCount(tl_uint32 stream) const {
  const VertexBankStream* s = Stream(stream);
  return s ? s->vertexCount : 0;
}

tl_uint32 ZarnFlverVertexBankEntity::GetStreamDataSize(tl_uint32 stream) const {
  const VertexBankStream* s = Stream(stream);
  return s ? s->dataSize : 0;
}

TLHG::HGEntity* ZarnFlverVertexBankEntitySeed::CreateEntity(TLHG::HGSystem* system, tl_uint32 handle) {
  return MakeEntity<ZarnFlverVertexBankEntity>(system, handle);
}

tl_uint32 CreateFlverVertexBank(TLHG::HGSystem* system) {
  if (!system || !system->GetWriter()) {
    TLTrace("ZarnFlverVertexBank: no graphics system to record the bank into; nothing made");
    return 0;
  }
  const tl_uint32 handle = system->GetEntityManager()->AllocHandle();
  static_assert(sizeof(ZarnFlverVertexBankEntitySeed) <= 8, "the bank seed fits its create slot");
  // The size and alignment of 8 are those the assertion above checks the seed against.
  if (void* slot = HGCommandWriter::TryAllocCreateSeed(system->GetWriter(), handle, 8, 8)) {
    ::new (slot) ZarnFlverVertexBankEntitySeed();
  } else {
    TLTrace("ZarnFlverVertexBank: no room for the bank's seed in this frame's commands; entity 0x%08x is not made",
            handle);
  }
  // The handle is returned even if the seed found no room, so a non-zero result does not prove
  // that the entity will exist. Zero means there was no system or writer.
  return handle;
}

}  // namespace NS_ZARN
