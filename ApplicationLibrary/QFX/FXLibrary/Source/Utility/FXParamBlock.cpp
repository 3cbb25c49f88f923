/*
 * Checks a raw parameter block in place and then hands out the curve records inside it. Validate
 * establishes that the header, the record table and the kind's embedded records lie inside the
 * buffer, and Attach keeps the buffer only after that. The accessors then turn stored byte offsets
 * into pointers without repeating the record checks, so the buffer must stay alive and its records
 * unchanged while attached. A kind absent from kLayouts has no embedded records.
 */
#include "ApplicationLibrary/QFX/FXLibrary/Include/QFX/Utility/FXParamBlock.h"

#include <cstring>

namespace QFX {

namespace {

struct Run {
  tl_uint32 first;
  tl_uint32 count;
};

// Unused entries of both arrays stay zero: a run with count 0 yields nothing, and Validate skips a
// cleared offset of 0.
struct KindLayout {
  tl_int32 kind;
  Run runs[4];
  tl_uint32 cleared[4];
};

// Embedded records (runs of 8-byte records) and run-time words by kind.
const KindLayout kLayouts[] = {
    {3, {{52, 3}, {96, 1}, {112, 10}}, {}},
    {61, {{52, 3}, {96, 1}, {112, 10}}, {}},
    {20, {{48, 5}, {96, 8}}, {}},
    {59, {{48, 5}, {96, 8}}, {}},
    {27, {{56, 10}}, {}},
    {28, {{24, 3}}, {}},
    {29, {{24, 5}}, {}},
    {30, {{24, 4}}, {}},
    {31, {{24, 4}}, {}},
    {32, {{24, 6}}, {}},
    {40, {{52, 4}, {104, 4}, {148, 1}, {164, 2}}, {}},
    {43, {{60, 13}}, {}},
    {55, {{24, 3}}, {}},
    {66, {{48, 26}}, {}},
    {70, {{68, 30}}, {312, 316, 320, 324}},
    {71, {{64, 10}, {152, 10}}, {236, 240, 244, 248}},
    {82, {{48, 23}}, {}},
    {84, {{24, 3}, {56, 1}}, {}},
    {105, {{24, 3}, {56, 1}, {68, 1}}, {}},
    {107, {{40, 7}}, {}},
    {108, {{64, 12}, {168, 14}}, {}},
    {117, {{24, 6}, {80, 1}}, {}},
};

const KindLayout* LayoutOf(tl_int32 kind) {
  for (const KindLayout& layout : kLayouts) {
    if (layout.kind == kind) return &layout;
  }
  return nullptr;
}

tl_uint32 Read(const tl_uint8* bytes, tl_uint32 at) {
  tl_uint32 v;
  std::memcpy(&v, bytes + at, 4);
  return v;
}

// A record at `at` (its 8 bytes inside the block) whose data lies inside the block.
bool RecordFits(const tl_uint8* bytes, tl_uint32 size, tl_uint64 at) {
  // The position is 64-bit, so adding 8 cannot wrap before the comparison with size.
  if (at + 8 > size || at % 4 != 0) return false;
  const tl_int32 type = static_cast<tl_int32>(Read(bytes, static_cast<tl_uint32>(at)));
  const tl_uint32 offset = Read(bytes, static_cast<tl_uint32>(at) + 4);
  if (type < 0 || type >= kFXCurveTypeCount) return false;
  if (offset > size || offset % 4 != 0) return false;
  const tl_uint32 available = (size - offset) / 4;
  const tl_uint32* data = reinterpret_cast<const tl_uint32*>(bytes + offset);
  // An offset equal to size leaves no words, so the length check gets null and 0 instead of a
  // pointer past the end.
  return FXCurveRecordWords(type, available > 0 ? data : nullptr, available) >= 0;
}

}  // namespace

// Returns the full number of offsets whatever the capacity, so a caller can pass a null out first
// to learn the size. Kind 28 has the run {24, 3} and gives 24, 32 and 40.
tl_uint32 FXParamBlock::GetEmbeddedOffsets(tl_int32 kind, tl_uint32* out, tl_uint32 capacity) {
  const KindLayout* layout = LayoutOf(kind);
  if (!layout) return 0;
  tl_uint32 n = 0;
  for (const Run& run : layout->runs) {
    for (tl_uint32 i = 0; i < run.count; ++i, ++n) {
      if (out && n < capacity) out[n] = run.first + 8 * i;
    }
  }
  return n;
}

bool FXParamBlock::Validate(tl_uint8* bytes, tl_uint32 size) {
  if (!bytes || size < kHeaderBytes || reinterpret_cast<std::uintptr_t>(bytes) % 4 != 0) return false;
  const tl_int32 kind = static_cast<tl_int32>(Read(bytes, 0));
  const tl_uint32 count = Read(bytes, 8);
  const tl_uint32 dataArea = Read(bytes, 12);
  const tl_uint32 table = Read(bytes, 16);
  if (dataArea > size || dataArea % 4 != 0) return false;
  if (table > size || table % 4 != 0) return false;
  // table <= size is settled by now, so the subtraction cannot wrap, and the 64-bit product keeps
  // a huge count from wrapping to a small one.
  if (static_cast<tl_uint64>(count) * 8 > size - table) return false;
  const KindLayout* layout = LayoutOf(kind);
  // The words cleared on success: the owner word and the kind's run-time words.
  tl_uint32 cleared[1 + 4] = {20};
  tl_uint32 clearedCount = 1;
  if (layout) {
    for (tl_uint32 word : layout->cleared) {
      if (word == 0) continue;
      if (word + 4 > size) return false;
      cleared[clearedCount++] = word;
    }
  }
  // The records are read after the clearing, so they are checked against the cleared
  // words (as 0); a record whose own type or offset is a cleared word would change
  // under its check and is refused.
  const auto overlapsCleared = [&](tl_uint64 at) {
    for (tl_uint32 i = 0; i < clearedCount; ++i) {
      // Both ranges are half-open: with the owner word at 20, a record at 16 covers 16 to 23 and
      // overlaps, while one at 24 does not.
      if (at < cleared[i] + 4ull && cleared[i] < at + 8) return true;
    }
    return false;
  };
  tl_uint32 saved[1 + 4];
  for (tl_uint32 i = 0; i < clearedCount; ++i) {
    saved[i] = Read(bytes, cleared[i]);
    std::memset(bytes + cleared[i], 0, 4);
  }
  bool ok = true;
  for (tl_uint32 i = 0; ok && i < count; ++i) {
    const tl_uint64 at = static_cast<tl_uint64>(table) + 8ull * i;
    ok = !overlapsCleared(at) && RecordFits(bytes, size, at);
  }
  if (layout) {
    for (const Run& run : layout->runs) {
      for (tl_uint32 i = 0; ok && i < run.count; ++i) {
        const tl_uint64 at = static_cast<tl_uint64>(run.first) + 8ull * i;
        ok = !overlapsCleared(at) && RecordFits(bytes, size, at);
      }
    }
  }
  if (!ok) {
    // A refused block is left as it was (restored last to first, should two words coincide).
    for (tl_uint32 i = clearedCount; i-- > 0;) std::memcpy(bytes + cleared[i], &saved[i], 4);
  }
  return ok;
}

// Detaches first, so after a failure the object is empty and no longer tied to an earlier buffer.
// On success Validate has already zeroed the owner word and the kind's run-time words in the
// caller's buffer.
bool FXParamBlock::Attach(tl_uint8* bytes, tl_uint32 size) {
  bytes_ = nullptr;
  size_ = 0;
  owner_ = nullptr;
  if (!Validate(bytes, size)) return false;
  bytes_ = bytes;
  size_ = size;
  return true;
}

tl_uint32 FXParamBlock::Word(tl_uint32 byteOffset) const {
  // Comparing byteOffset with size_ first keeps the subtraction from wrapping.
  if (!bytes_ || byteOffset > size_ || size_ - byteOffset < 4) return 0;
  return Read(bytes_, byteOffset);
}

const tl_uint32* FXParamBlock::GetDataArea() const {
  if (!bytes_) return nullptr;
  return reinterpret_cast<const tl_uint32*>(bytes_ + Word(12));
}

// Makes no checks of its own: bytes_ must be set and byteOffset must name a record that Validate
// has accepted.
FXCurveRecord FXParamBlock::RecordAt(tl_uint32 byteOffset) const {
  const tl_int32 type = static_cast<tl_int32>(Read(bytes_, byteOffset));
  const tl_uint32 offset = Read(bytes_, byteOffset + 4);
  return FXCurveRecord{type, reinterpret_cast<const tl_uint32*>(bytes_ + offset)};
}

FXCurveRecord FXParamBlock::GetRecord(tl_uint32 index) const {
  if (!bytes_ || index >= GetRecordCount()) return FXCurveRecord{kFXCurveZero, nullptr};
  return RecordAt(Word(16) + 8 * index);
}

FXCurveRecord FXParamBlock::GetEmbeddedRecord(tl_uint32 byteOffset) const {
  if (!bytes_) return FXCurveRecord{kFXCurveZero, nullptr};
  if (const KindLayout* layout = LayoutOf(GetKind())) {
    for (const Run& run : layout->runs) {
      // Only the start of a record matches. For the run {24, 3}, 32 is accepted, but 28 falls
      // inside a record and 48 is past the end.
      if (byteOffset >= run.first && byteOffset < run.first + 8 * run.count && (byteOffset - run.first) % 8 == 0) {
        return RecordAt(byteOffset);
      }
    }
  }
  return FXCurveRecord{kFXCurveZero, nullptr};
}

}  // namespace QFX
