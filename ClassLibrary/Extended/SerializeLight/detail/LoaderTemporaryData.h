// What one load knows about where things lie: the record arrays of every type in an
// image (start, record count and record size, by registered type index), the end of
// the arrays, the body size and the four tables. A version conversion keeps two of
// them, the old image's and the new one's: an old record start maps to the record of
// the same index in the new array, an old offset inside the trailing block moves by
// the block's displacement. Offsets are 64-bit while being checked.
#pragma once

#include "ClassLibrary/Core/Util/TLVector.h"
#include "ClassLibrary/Extended/SerializeLight/detail/ExtendedHeader.h"

namespace TLSLD {

struct ArrayPlacement {
  tl_uint64 start = 0;
  tl_uint32 count = 0;
  tl_uint32 recordSize = 0;
  tl_uint32 alignment = 4;

  tl_uint64 End() const { return start + static_cast<tl_uint64>(count) * recordSize; }
  // The index of the record starting at the offset, or -1.
  tl_int64 RecordAt(tl_uint64 offset) const {
    if (recordSize == 0 || offset < start || offset >= End()) return -1;
    const tl_uint64 delta = offset - start;
    return delta % recordSize == 0 ? static_cast<tl_int64>(delta / recordSize) : -1;
  }
};

struct TableRange {
  tl_uint64 offset = 0;
  tl_uint32 count = 0;
};

struct ImageLayout {
  explicit ImageLayout(TLKR::TLAllocator* heap) : arrays(heap), fileOrder(heap) {}

  TLUT::TLVector<ArrayPlacement> arrays;  // by registered type index
  TLUT::TLVector<tl_uint32> fileOrder;    // file type -> registered type index
  tl_uint64 arraysEnd = 0;
  tl_uint64 bodySize = 0;
  TableRange tables[kTableKinds];

  // Places the arrays back to back in file order, each at its alignment. False when an
  // array would end beyond limit: counts and sizes come from the file, so every step is
  // checked and nothing wraps round to a small end.
  bool PlaceArrays(tl_uint64 limit) {
    tl_uint64 cursor = 0;
    for (tl_uint32 fileType = 0; fileType < fileOrder.size(); ++fileType) {
      ArrayPlacement& a = arrays[fileOrder[fileType]];
      const tl_uint64 align = a.alignment ? a.alignment : 1;
      tl_uint64 start = 0;
      tl_uint64 bytes = 0;
      tl_uint64 end = 0;
      if (__builtin_add_overflow(cursor, align - 1, &start) ||
          __builtin_mul_overflow(static_cast<tl_uint64>(a.count), static_cast<tl_uint64>(a.recordSize), &bytes)) {
        return false;
      }
      start &= ~(align - 1);
      if (__builtin_add_overflow(start, bytes, &end) || end > limit) return false;
      a.start = start;
      cursor = end;
    }
    arraysEnd = cursor;
    return true;
  }
  bool InTrailingBlock(tl_uint64 offset, tl_uint64 bytes) const {
    return offset >= arraysEnd && offset <= bodySize && bytes <= bodySize - offset;
  }
};

struct LoaderTemporaryData {
  explicit LoaderTemporaryData(TLKR::TLAllocator* heap) : oldImage(heap), newImage(heap) {}

  ImageLayout oldImage;
  ImageLayout newImage;

  tl_uint64 OldTrailingStart() const { return oldImage.arraysEnd; }
  tl_uint64 NewTrailingStart() const { return newImage.arraysEnd; }
  // The new offset of an old pointer target; false when it is neither a record start
  // nor inside the trailing block.
  bool Map(tl_uint64 oldOffset, tl_uint64* newOffset) const {
    if (oldImage.InTrailingBlock(oldOffset, 1)) {
      *newOffset = oldOffset - OldTrailingStart() + NewTrailingStart();
      return true;
    }
    for (tl_uint32 t = 0; t < oldImage.arrays.size(); ++t) {
      const tl_int64 index = oldImage.arrays[t].RecordAt(oldOffset);
      if (index >= 0) {
        const ArrayPlacement& to = newImage.arrays[t];
        *newOffset = to.start + static_cast<tl_uint64>(index) * to.recordSize;
        return true;
      }
    }
    return false;
  }
};

}  // namespace TLSLD
