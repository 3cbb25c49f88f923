// The vertex bank of a FLVER model: one block that carries, for every (primitive, draw
// record) pair of the model, the index buffer and up to three vertex streams to draw
// with. The game thread builds the block inside game command 0x8032 to the model's bank
// entity; the entity copies it on the graphics thread, owns the buffer references it
// carries from then on, and answers the draw context's stream queries from the entry the
// draw selected.
//
// Entries are native records (they hold buffer pointers), so the block is 8-aligned in
// the command and its size is counted by sizeof. Buffer references are taken and dropped
// with the interlocked counts of the buffers: the game thread takes them while it writes
// a bank, the graphics thread drops them.
#pragma once

#include "ApplicationLibrary/ViviDizorera/HGShaderEntity.h"

namespace NS_ZARN {

constexpr tl_uint32 kCmdVertexBankSet = 0x8032;
constexpr tl_uint32 kVertexBankStreams = 3;

struct VertexBankStream {
  TLGR::TLVertexBuffer* buffer;
  tl_uint32 stride;
  tl_uint32 vertexCount;
  tl_uint32 dataSize;
};

struct VertexBankEntry {
  TLGR::TLIndexBuffer* indices;
  tl_uint32 streamCount;
  VertexBankStream streams[kVertexBankStreams];
};

// The block starts with the entry count and the stream slots per entry (always 3).
struct VertexBankHeader {
  tl_uint32 entryCount;
  tl_uint32 streamsPerEntry;
};
static_assert(sizeof(VertexBankHeader) % alignof(VertexBankEntry) == 0, "entries follow the header unpadded");

inline tl_uint64 VertexBankBytes(tl_uint64 entries) { return sizeof(VertexBankHeader) + entries * sizeof(VertexBankEntry); }
inline VertexBankHeader* VertexBankHead(void* image) { return static_cast<VertexBankHeader*>(image); }
inline VertexBankEntry* VertexBankEntries(void* image) {
  return reinterpret_cast<VertexBankEntry*>(static_cast<tl_uint8*>(image) + sizeof(VertexBankHeader));
}

// Zeroes the block for that many entries and writes its header.
void VertexBankInit(void* image, tl_uint32 entryCount);
// Clears the entry, then stores the index buffer and at most three streams, each buffer
// with a reference of the bank's own.
void VertexBankSetEntry(void* image, tl_uint32 entry, const VertexBankStream* streams, tl_uint32 streamCount,
                        TLGR::TLIndexBuffer* indices);
// Drops the entry's references and zeroes it.
void VertexBankClearEntry(void* image, tl_uint32 entry);
// Clears every entry.
void VertexBankClear(void* image);

class ZarnFlverVertexBankEntity : public TLHG::HGVertexBaseEntity {
  TL_DECLARE_RUNTIME_CLASS();

 public:
  ZarnFlverVertexBankEntity(TLHG::HGSystem* owner, tl_uint32 handle) : HGVertexBaseEntity(owner, handle) {}
  // Lets the bank's buffers go.
  ~ZarnFlverVertexBankEntity() override;

  // 0x8032: a 32-bit byte size, then the bank block (8-aligned). The old bank's
  // references go before the new block replaces it, so buffers in both survive; nothing
  // is selected afterwards. A block whose size does not match its header is refused
  // with a trace (the old bank stays).
  bool ExecuteGameCommand(tl_uint32 code, TLHG::HGCommandReader* reader) override;

  // Selects entry e for the stream queries; nothing is selected while there is no bank
  // or when e is not below the entry count.
  void SelectEntry(tl_uint32 entry);
  tl_int32 GetSelectedEntry() const { return selected_; }
  tl_uint32 GetEntryCount() const { return bank_ ? VertexBankHead(bank_)->entryCount : 0; }
  const VertexBankEntry* GetEntry(tl_uint32 entry) const;

  // The stream interface, from the selected entry; null (0) without a selection or for
  // a stream not below the entry's stream count.
  TLGR::TLVertexBuffer* GetStream(tl_uint32 stream, tl_uint32* stride) override;
  TLGR::TLVertexBuffer* GetVertexBuffer(tl_uint32 stream) override { return GetStreamBuffer(stream); }
  tl_uint32 GetStride(tl_uint32 stream) override { return GetStreamStride(stream); }
  TLGR::TLIndexBuffer* GetIndexBuffer() override;
  TLGR::TLVertexBuffer* GetStreamBuffer(tl_uint32 stream) const;
  tl_uint32 GetStreamStride(tl_uint32 stream) const;
  tl_uint32 GetStreamVertexCount(tl_uint32 stream) const;
  tl_uint32 GetStreamDataSize(tl_uint32 stream) const;

 private:
  void FreeBank();
  const VertexBankStream* Stream(tl_uint32 stream) const;

  void* bank_ = nullptr;
  tl_int32 selected_ = -1;
};

class ZarnFlverVertexBankEntitySeed : public TLHG::HGVertexBaseEntitySeed {
  TL_DECLARE_RUNTIME_CLASS();

 public:
  TLHG::HGEntity* CreateEntity(TLHG::HGSystem* system, tl_uint32 handle) override;
};

// The game thread's record of a vertex bank entity: a handle and the create command (the
// seed has no fields). The handle is returned even when the stream had no room (traced);
// without a system (or its stream) nothing is recorded and the answer is 0.
tl_uint32 CreateFlverVertexBank(TLHG::HGSystem* system);

}  // namespace NS_ZARN
