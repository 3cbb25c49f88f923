// Not in a unity build: its small byte and text helpers share names with other field sources'.
// The object-state save block: which objects of the loaded blocks are broken, written
// into the save data and the world state sent to joining peers, read back when the field
// creates its managers. Little-endian, byte-packed:
//   header      tag 0x4F424A20 ("OBJ " as a word), version 0x10051200
//   per block   map id, record size 12 + (n + 7) / 8, n, the broken mask
//   terminator  map id -1, size 0, count 0
// A reader never goes past the buffer it was given: a record smaller than its own
// 12-byte header or reaching past the end stops the walk.
#include "Source/Field/ObjSaveBlock.h"

#include <cstring>

#include "Source/Field/WorldFeature.h"
#include "Source/Sys/GameMan/GameMan.h"

namespace NS_ZARN {

namespace {
constexpr tl_uint32 kTag = 0x4F424A20u;
constexpr tl_uint32 kVersion = 0x10051200u;
constexpr tl_int32 kHeaderSize = 8;
constexpr tl_int32 kRecordHeader = 12;

tl_uint32 ReadU32(const tl_uint8* p) {
  return static_cast<tl_uint32>(p[0]) | (static_cast<tl_uint32>(p[1]) << 8) | (static_cast<tl_uint32>(p[2]) << 16) |
         (static_cast<tl_uint32>(p[3]) << 24);
}
void PutU32(tl_uint8* p, tl_uint32 v) {
  for (int i = 0; i < 4; ++i) p[i] = static_cast<tl_uint8>(v >> (8 * i));
}
tl_int32 RecordSize(tl_int32 n) { return kRecordHeader + (n + 7) / 8; }
}  // namespace

// ---- writing

tl_int32 WorldObjManImp::GetSaveDataSize() const {
  tl_int32 size = kHeaderSize + kRecordHeader;
  for (tl_int32 b = 0; b < blockCount_; ++b) {
    const tl_int32 n = blocks_[b].GetObjCount();
    if (n > 0) size += RecordSize(n);
  }
  return size;
}

tl_int32 WorldObjManImp::WriteSaveData(void* buffer) const {
  const tl_int32 size = GetSaveDataSize();
  if (!buffer) return size;
  tl_uint8* p = static_cast<tl_uint8*>(buffer);
  PutU32(p, kTag);
  PutU32(p + 4, kVersion);
  p += kHeaderSize;
  for (tl_int32 b = 0; b < blockCount_; ++b) {
    const WorldBlockObj& block = blocks_[b];
    const tl_int32 n = block.GetObjCount();
    if (n <= 0) continue;
    const tl_int32 record = RecordSize(n);
    PutU32(p, block.GetMapId());
    PutU32(p + 4, static_cast<tl_uint32>(record));
    PutU32(p + 8, static_cast<tl_uint32>(n));
    std::memset(p + kRecordHeader, 0, static_cast<size_t>(record - kRecordHeader));
    for (tl_int32 i = 0; i < n; ++i) {
      if (block.GetObjIns(i)->IsBroken()) p[kRecordHeader + i / 8] |= static_cast<tl_uint8>(1u << (i % 8));
    }
    p += record;
  }
  PutU32(p, 0xFFFFFFFFu);
  PutU32(p + 4, 0);
  PutU32(p + 8, 0);
  return size;
}

// ---- reading

bool WorldObjManImp::ApplySaveData(const tl_uint8* data, tl_int32 size) {
  if (!data || size < kHeaderSize || ReadU32(data) != kTag || ReadU32(data + 4) != kVersion) return false;
  tl_int64 at = kHeaderSize;
  while (at + kRecordHeader <= size) {
    const tl_uint8* record = data + at;
    const tl_uint32 mapId = ReadU32(record);
    const tl_int32 recordSize = static_cast<tl_int32>(ReadU32(record + 4));
    if (mapId == 0xFFFFFFFFu || recordSize == 0) break;
    // A record smaller than its header or reaching past the end ends the walk.
    if (recordSize < kRecordHeader || recordSize > size - at) break;
    if (WorldBlockObj* block = FindBlockByMapId(mapId)) {
      block->StoreSavedState(nullptr, 0);
      if (block->GetMapId() == mapId) block->StoreSavedState(record, recordSize);
      block->ApplySavedState();
    }
    at += recordSize;
  }
  return true;
}

void WorldObjManImp::ReadSaveData() {
  GameMan* game = GameMan::GetInstance();
  if (!game) return;
  // The world state received from the host while visiting, else the own one.
  const bool own = game->inOwnWorld != 0;
  tl_int32 size = 0;
  const void* data = game->GetObjState(own, &size);
  if (size <= 0) return;
  ApplySaveData(static_cast<const tl_uint8*>(data), size);
  game->ReleaseObjState(own);
}

void WorldObjManImp::ReadSaveDataUnlessCapturing() {
  if (!GetObjLinks().IsBreakCaptureMode()) ReadSaveData();
}

// ---- a block's kept record

void WorldBlockObj::StoreSavedState(const tl_uint8* record, tl_int32 size) {
  WorldFeatureFree(saved_);
  saved_ = nullptr;
  if (!record || size < kRecordHeader) return;
  auto* copy = static_cast<tl_uint8*>(WorldFeatureAlloc(static_cast<tl_size>(size), 4));
  if (!copy) return;
  std::memcpy(copy, record, static_cast<size_t>(size));
  saved_ = copy;
}

void WorldBlockObj::ApplySavedState() {
  if (!saved_ || count_ <= 0) return;
  const tl_int32 n = count_;
  if (ReadU32(saved_) == GetMapId() && static_cast<tl_int32>(ReadU32(saved_ + 4)) == RecordSize(n) &&
      static_cast<tl_int32>(ReadU32(saved_ + 8)) == n) {
    for (tl_int32 i = 0; i < n; ++i) {
      if (saved_[kRecordHeader + i / 8] & (1u << (i % 8))) objects_[i].BreakQuietly(1);
    }
  }
  WorldFeatureFree(saved_);
  saved_ = nullptr;
}

}  // namespace NS_ZARN
