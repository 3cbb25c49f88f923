/*
 * Turns a stream into one checked memory block, or into a status and no block. LoadObject drives
 * the run: it reads header, extended header and body in that order, bounds the arrays and tables
 * before the body is allocated, and has a body of the other byte order swapped before its values
 * are used. SwapBody, ConvertBody and ImageChecker all walk the same two maps, an ImageLayout and
 * the record plans. A body of the current data version is checked and handed out in place; one of
 * another version is rebuilt in a second block, and the checks run on that.
 */
#include "ClassLibrary/Extended/SerializeLight/TLSerializeLightLoader.h"

#include <algorithm>
#include <cstring>

#include "ClassLibrary/Core/Stream/TLStream.h"
#include "ClassLibrary/Core/Kernel/Memory/TLNew.h"
#include "ClassLibrary/Extended/SerializeLight/TLSerializeLightFormat.h"
#include "ClassLibrary/Extended/SerializeLight/detail/ExtendedHeader.h"
#include "ClassLibrary/Extended/SerializeLight/detail/LoaderTemporaryData.h"
#include "ClassLibrary/Extended/SerializeLight/detail/RecordPlan.h"

namespace TLSL {

const char* TLSerializeLightStatusText(tl_int32 status) {
  switch (status) {
    case kTLSLLoaded: return "loaded";
    case kTLSLUnknownRootType: return "the root record type is not registered";
    case kTLSLShortHeader: return "the stream ends inside the header";
    case kTLSLNotLightArchive: return "the magic is neither \"qVSL\" nor \"QVSL\"";
    case kTLSLUnsupportedRevision: return "the header revision is 2 or above";
    case kTLSLReaderTooOld: return "the file needs a newer reader than this loader's data version";
    case kTLSLVersionTooOld: return "the file's data version is older than the oldest this loader converts";
    case kTLSLTypeCountMismatch: return "the file's number of record types differs from the registered one";
    case kTLSLShortExtendedHeader: return "the stream ends inside the extended header";
    case kTLSLBadExtent: return "a record array or table does not lie inside the body";
    case kTLSLShortBody: return "the stream ends inside the body";
    case kTLSLOutOfMemory: return "the image could not be allocated";
    case kTLSLRecordSizeMismatch: return "a record size does not fit the registered layout";
    case kTLSLBadPointer: return "a pointer or count does not fit the body or the type it names";
    case kTLSLUnmappablePointer: return "a pointer of the older version points into no record";
    case kTLSLBadRegistration: return "the registered layouts contradict each other";
    default: return "unknown status";
  }
}

namespace {

using namespace TLSLD;

constexpr tl_uint32 kNull = kTLSerializeLightNull;
// A body ends below 2^31, so an offset inside one fits a 32-bit pointer word and cannot equal the
// null marker 0xFFFFFFFF.
constexpr tl_uint64 kLargestBody = 0x7FFFFFFF;

// memcpy works at an address that is not a multiple of 4, which a table offset taken from the file
// can produce.
tl_uint32 Get32(const tl_uint8* p) {
  tl_uint32 v;
  std::memcpy(&v, p, 4);
  return v;
}

void Put32(tl_uint8* p, tl_uint32 v) { std::memcpy(p, &v, 4); }

// A block that goes back to its heap unless released.
class HeapBlock {
 public:
  HeapBlock() {}
  HeapBlock(const HeapBlock&) = delete;
  HeapBlock& operator=(const HeapBlock&) = delete;
  ~HeapBlock() { Reset(); }
  // The old block is freed before heap_ changes, since it must go back to the heap it came from.
  // Size 0 asks for 1 byte, so null means failure and an empty body still gets a block.
  bool Allocate(TLKR::TLAllocator* heap, tl_uint64 size, tl_uint32 alignment) {
    Reset();
    heap_ = heap;
    data_ = static_cast<tl_uint8*>(TLAllocate(static_cast<tl_size>(size ? size : 1), alignment, heap));
    return data_ != nullptr;
  }
  void Reset() {
    if (data_) TLDeallocateToHeap(data_, heap_);
    data_ = nullptr;
  }
  tl_uint8* Release() {
    tl_uint8* d = data_;
    data_ = nullptr;
    return d;
  }
  tl_uint8* Get() const { return data_; }

 private:
  TLKR::TLAllocator* heap_ = nullptr;
  tl_uint8* data_ = nullptr;
};

// Owns the plans behind the pointers, indexed by registered type. The destructor also cleans up
// after a failed Build, so LoadObject can simply return.
class PlanList {
 public:
  explicit PlanList(TLKR::TLAllocator* heap) : heap_(heap), plans_(heap) {}
  ~PlanList() { DestroyRecordPlans(&plans_, heap_); }
  bool Build(const TLSerializeLightArchiver& archiver) { return BuildRecordPlans(archiver, heap_, &plans_); }
  const RecordPlan& operator[](tl_uint32 type) const { return *plans_[type]; }

 private:
  TLKR::TLAllocator* heap_;
  TLUT::TLVector<RecordPlan*> plans_;
};

// Repeats short reads until the full size has arrived; a Read result of 0 or below before that is
// a failure.
bool ReadFully(TLIO::TLInputStream* stream, void* buffer, tl_uint64 size) {
  tl_uint8* p = static_cast<tl_uint8*>(buffer);
  while (size > 0) {
    // The length is passed as a signed 32-bit number, hence the cap: 0x50000000 bytes are asked
    // for as 0x40000000 and, if those came whole, 0x10000000.
    const tl_int32 chunk = static_cast<tl_int32>(size < 0x40000000u ? size : 0x40000000u);
    const tl_int32 n = stream->Read(p, chunk);
    if (n <= 0) return false;
    p += n;
    size -= static_cast<tl_uint64>(n);
  }
  return true;
}

// False when the stream plainly holds fewer bytes (so nothing is allocated for them).
bool StreamMayHold(TLIO::TLInputStream* stream, tl_uint64 size) {
  if (size == 0) return true;
  const tl_uint32 remaining = stream->GetRemaining();
  // A remaining count of 0 is not taken as the end; IsReadable decides then. True is only a hint,
  // and ReadFully still has to deliver the bytes.
  if (remaining != 0) return remaining >= size;
  return stream->IsReadable();
}

// Set returns false so that a check can record its reason and fail in one return statement.
struct Failure {
  tl_int32 status = kTLSLLoaded;
  tl_uint64 where = kNull;
  bool Set(tl_int32 s, tl_uint64 w = kNull) {
    status = s;
    where = w;
    return false;
  }
};

// Every record array and table inside the body, the tables inside the trailing block
// and apart from each other.
bool CheckExtents(const ImageLayout& layout) {
  if (layout.arraysEnd > layout.bodySize) return false;
  for (tl_uint32 k = 0; k < kTableKinds; ++k) {
    const TableRange& t = layout.tables[k];
    if (!layout.InTrailingBlock(t.offset, static_cast<tl_uint64>(t.count) * TableWidth(k))) return false;
    // Compares each pair of tables once. Shared bytes would be swapped twice by SwapBody. Ends are
    // exclusive: three 4-byte entries at 96 end at 108, so a table starting at 108 passes and one
    // at 104 is refused.
    for (tl_uint32 j = 0; j < k; ++j) {
      const TableRange& u = layout.tables[j];
      if (t.count == 0 || u.count == 0) continue;
      const tl_uint64 tEnd = t.offset + static_cast<tl_uint64>(t.count) * TableWidth(k);
      const tl_uint64 uEnd = u.offset + static_cast<tl_uint64>(u.count) * TableWidth(j);
      if (t.offset < uEnd && u.offset < tEnd) return false;
    }
  }
  return true;
}

// Swaps every field present in the file's records, then the four tables.
void SwapBody(tl_uint8* body, const ImageLayout& layout, const PlanList& plans) {
  for (tl_uint32 type : layout.fileOrder) {
    const ArrayPlacement& a = layout.arrays[type];
    for (tl_uint32 r = 0; r < a.count; ++r) {
      tl_uint8* record = body + a.start + static_cast<tl_uint64>(r) * a.recordSize;
      for (const SwapUnit& u : plans[type].swaps) {
        // LoadObject has refused record sizes that cut through a unit, so a unit lies wholly
        // inside the record or wholly behind it. Swapping the latter would damage the bytes that
        // follow the record.
        if (u.End() <= a.recordSize) SwapArray(record + u.offset, u.width, u.count);
      }
    }
  }
  for (tl_uint32 k = 0; k < kTableKinds; ++k) {
    SwapArray(body + layout.tables[k].offset, TableWidth(k), layout.tables[k].count);
  }
}

// The checks of a finished image: native order, current record sizes, offsets.
class ImageChecker {
 public:
  ImageChecker(const tl_uint8* body, const ImageLayout& layout, const PlanList& plans, TLKR::TLAllocator* heap)
      : body_(body), layout_(layout), plans_(plans), lists_(heap) {}

  // CheckSlot collects the pointer lists while the records are walked, so CheckLists has to come
  // after the loop. The first failure ends the run and is the one reported.
  bool Run(Failure* failure) {
    for (tl_uint32 type : layout_.fileOrder) {
      const ArrayPlacement& a = layout_.arrays[type];
      for (tl_uint32 r = 0; r < a.count; ++r) {
        const tl_uint64 record = a.start + static_cast<tl_uint64>(r) * a.recordSize;
        for (const PointerSlot& slot : plans_[type].pointers) {
          if (!CheckSlot(record, slot, failure)) return false;
        }
      }
    }
    return CheckLists(failure) && CheckPointerTable(failure);
  }

 private:
  struct ListRange {
    tl_uint64 start;
    tl_uint64 end;
    tl_int32 type;
    tl_uint32 elementSize;
    tl_uint64 where;
  };

  // count elements at a non-null offset: records of the type, or plain data.
  bool ElementsFit(tl_uint64 offset, tl_uint64 count, tl_int32 type, tl_uint32 elementSize) const {
    if (type >= 0) {
      const ArrayPlacement& a = layout_.arrays[static_cast<tl_uint32>(type)];
      // With start 64, record size 16 and count 5, offset 96 is index 2: three elements fit (2 + 3
      // = 5), four do not. A count of 0 still needs a valid record start.
      const tl_int64 index = a.RecordAt(offset);
      return index >= 0 && static_cast<tl_uint64>(index) + count <= a.count;
    }
    const tl_uint64 bytes = count * elementSize;
    // Within the trailing block only the tables are swapped, so data of these widths must sit in
    // its own table, at a whole entry; elsewhere it would keep the file's byte order.
    if (elementSize == 2 || elementSize == 4 || elementSize == 8) {
      const tl_uint32 kind = elementSize == 2 ? kTable16 : elementSize == 4 ? kTable32 : kTable64;
      const TableRange& t = layout_.tables[kind];
      return offset >= t.offset && (offset - t.offset) % elementSize == 0 &&
             offset - t.offset + bytes <= static_cast<tl_uint64>(t.count) * elementSize;
    }
    return layout_.InTrailingBlock(offset, bytes);
  }

  bool CheckSlot(tl_uint64 record, const PointerSlot& slot, Failure* failure) {
    const tl_uint64 at = record + slot.offset;
    if (slot.kind == kInlinePointers) {
      for (tl_uint32 w = 0; w < slot.fixedCount; ++w) {
        const tl_uint32 v = Get32(body_ + at + 4ull * w);
        if (v != kNull && !ElementsFit(v, 1, slot.targetType, slot.elementSize)) {
          return failure->Set(kTLSLBadPointer, at + 4ull * w);
        }
      }
      return true;
    }
    const tl_uint64 count =
        slot.countOffset >= 0 ? Get32(body_ + record + static_cast<tl_uint32>(slot.countOffset)) : slot.fixedCount;
    const tl_uint32 v = Get32(body_ + at);
    // None is accepted only with count 0, so a positive count always comes with a target.
    if (v == kNull) return count == 0 || failure->Set(kTLSLBadPointer, at);
    if (slot.kind == kPointerToElements) {
      return ElementsFit(v, count, slot.targetType, slot.elementSize) || failure->Set(kTLSLBadPointer, at);
    }
    const TableRange& t = layout_.tables[kPointerTable];
    // The list must start on an entry and end within the table. With 6 entries at 200, a list of 4
    // at 208 ends at 224 and fits; at 212 it would end at 228 and is refused.
    if (v < t.offset || (v - t.offset) % 4 != 0 || v - t.offset + 4 * count > 4ull * t.count) {
      return failure->Set(kTLSLBadPointer, at);
    }
    // The entries wait for CheckLists, because several fields may name the same list.
    if (count > 0) lists_.push_back(ListRange{v, v + 4 * count, slot.targetType, slot.elementSize, at});
    return true;
  }

  // Each entry of the pointer lists once, against the type of the lists holding it.
  bool CheckLists(Failure* failure) {
    std::sort(lists_.begin(), lists_.end(), [](const ListRange& a, const ListRange& b) { return a.start < b.start; });
    tl_uint32 i = 0;
    while (i < lists_.size()) {
      ListRange merged = lists_[i++];
      // Sorting has made overlapping lists neighbours. Lists from 200 to 216 and from 208 to 224
      // join into 200 to 224, so six entries are checked, not eight. A list starting exactly at
      // the end opens a new range and may have another type.
      while (i < lists_.size() && lists_[i].start < merged.end) {
        const ListRange& next = lists_[i++];
        // A shared entry is checked against one type, so overlapping lists must agree on it. The
        // element size matters only for plain data.
        if (next.type != merged.type || (next.type < 0 && next.elementSize != merged.elementSize)) {
          return failure->Set(kTLSLBadPointer, next.where);
        }
        merged.end = std::max(merged.end, next.end);
      }
      for (tl_uint64 at = merged.start; at < merged.end; at += 4) {
        const tl_uint32 v = Get32(body_ + at);
        if (v != kNull && !ElementsFit(v, 1, merged.type, merged.elementSize)) {
          return failure->Set(kTLSLBadPointer, at);
        }
      }
    }
    return true;
  }

  // Also covers entries that no list names, with a weaker test: none, or an offset below the body
  // size.
  bool CheckPointerTable(Failure* failure) {
    const TableRange& t = layout_.tables[kPointerTable];
    for (tl_uint32 e = 0; e < t.count; ++e) {
      const tl_uint64 at = t.offset + 4ull * e;
      const tl_uint32 v = Get32(body_ + at);
      if (v != kNull && v >= layout_.bodySize) return failure->Set(kTLSLBadPointer, at);
    }
    return true;
  }

  const tl_uint8* body_;
  const ImageLayout& layout_;
  const PlanList& plans_;
  TLUT::TLVector<ListRange> lists_;
};

// Copies the old records into the current sizes, the trailing block as one piece, and
// moves every pointer to its target's new place. Pointer fields the file's records do
// not have become none.
bool ConvertBody(const tl_uint8* oldBody, tl_uint8* newBody, const LoaderTemporaryData& data, const PlanList& plans,
                 Failure* failure) {
  // Overwrites the word in place, so a pointer word must pass through here once: a second pass
  // would take a new offset for an old one. The place reported on failure is in the new body.
  auto remap = [&](tl_uint8* word, tl_uint64 at) {
    const tl_uint32 v = Get32(word);
    if (v == kNull) return true;
    tl_uint64 to = 0;
    if (!data.Map(v, &to)) return failure->Set(kTLSLUnmappablePointer, at);
    Put32(word, static_cast<tl_uint32>(to));
    return true;
  };
  for (tl_uint32 type : data.oldImage.fileOrder) {
    const ArrayPlacement& from = data.oldImage.arrays[type];
    const ArrayPlacement& to = data.newImage.arrays[type];
    // A longer old record loses its tail; a shorter one leaves the rest of the new record at the
    // zeros LoadObject filled in.
    const tl_uint32 copy = std::min(from.recordSize, to.recordSize);
    for (tl_uint32 r = 0; r < from.count; ++r) {
      const tl_uint64 at = to.start + static_cast<tl_uint64>(r) * to.recordSize;
      tl_uint8* record = newBody + at;
      std::memcpy(record, oldBody + from.start + static_cast<tl_uint64>(r) * from.recordSize, copy);
      for (const PointerSlot& slot : plans[type].pointers) {
        const bool present = slot.End() <= from.recordSize;
        for (tl_uint32 w = 0; w < slot.Words(); ++w) {
          tl_uint8* word = record + slot.offset + 4ull * w;
          if (!present) {
            // Zero would not do here: it is the body offset of the root record, whose array comes
            // first.
            Put32(word, kNull);
          } else if (!remap(word, at + slot.offset + 4ull * w)) {
            return false;
          }
        }
      }
    }
  }
  const tl_uint64 trailing = data.oldImage.bodySize - data.OldTrailingStart();
  // One displacement serves the whole block, so everything keeps its place within it. The pointer
  // table arrives with old offsets, which the loop below replaces.
  std::memcpy(newBody + data.NewTrailingStart(), oldBody + data.OldTrailingStart(), trailing);
  const TableRange& table = data.newImage.tables[kPointerTable];
  for (tl_uint32 e = 0; e < table.count; ++e) {
    if (!remap(newBody + table.offset + 4ull * e, table.offset + 4ull * e)) return false;
  }
  return true;
}

}  // namespace

void* TLSerializeLightLoader::LoadObject(TLKR::TLAllocator* heap, TLSerializeLightTypeKey rootKey,
                                         TLIO::TLInputStream* stream, TLSerializeLightLoadResult* result) {
  TLSerializeLightLoadResult local;
  if (!result) result = &local;
  *result = TLSerializeLightLoadResult();
  Failure failure;
  tl_uint8* image = nullptr;
  tl_uint64 imageSize = 0;
  {
    TLKR::TLAllocator* own = GetHeap();
    const tl_int32 rootIndex = FindTypeIndex(rootKey);
    const tl_uint32 typeCount = GetTypeCount();
    TLSerializeLightHeader header;
    HeapBlock words;
    HeapBlock body;
    bool foreign = false;
    // Each exit reports through failure and image, so the return value is not needed afterwards.
    // Blocks not released by then free themselves.
    auto load = [&]() -> bool {
      if (rootIndex < 0) return failure.Set(kTLSLUnknownRootType);
      if (!stream || !ReadFully(stream, &header, sizeof(header))) return failure.Set(kTLSLShortHeader);
      if (!IsLightArchive(header)) return failure.Set(kTLSLNotLightArchive);
      foreign = !IsNativeByteOrder(header);
      if (foreign) SwapHeader(header);
      if (header.revision >= 2) return failure.Set(kTLSLUnsupportedRevision);
      if (GetCurrentVersion() < header.minReaderVersion) return failure.Set(kTLSLReaderTooOld);
      // A newer file can pass both version tests: with current version 5 and oldest 3, a file of
      // version 6 that asks for reader 5 is converted, while one of version 2 is refused.
      if (header.dataVersion < GetOldestVersion()) return failure.Set(kTLSLVersionTooOld);
      // The size of the extended header follows from the type count: refuse another
      // count before anything is allocated for it.
      const tl_uint64 wordsSize = ExtendedHeader::SizeFor(typeCount);
      // For 3 types the size is 4 * (2 * 3 + 9) = 60 bytes.
      if (header.extendedHeaderSize != wordsSize) return failure.Set(kTLSLTypeCountMismatch);
      if (!StreamMayHold(stream, wordsSize)) return failure.Set(kTLSLShortExtendedHeader);
      if (!words.Allocate(own, wordsSize, 4)) return failure.Set(kTLSLOutOfMemory);
      if (!ReadFully(stream, words.Get(), wordsSize)) return failure.Set(kTLSLShortExtendedHeader);
      if (foreign) SwapArray(words.Get(), 4, ExtendedHeader::WordCountFor(typeCount));
      const ExtendedHeader extended(reinterpret_cast<const tl_uint32*>(words.Get()));
      // The table getters compute their positions from this word, so another value would make them
      // read the wrong words or leave the block.
      if (extended.GetTypeCount() != typeCount) return failure.Set(kTLSLTypeCountMismatch);

      // Where the file's arrays and tables lie.
      LoaderTemporaryData data(own);
      ImageLayout& old = data.oldImage;
      old.bodySize = header.bodySize;
      old.arrays.resize(typeCount);
      for (tl_uint32 i = 0; i < typeCount; ++i) {
        // The root type comes first in the file by trading places with registered type 0. With
        // root index 3 and 5 types the order is 3, 1, 2, 0, 4.
        const tl_uint32 type = i == 0 ? static_cast<tl_uint32>(rootIndex)
                               : i == static_cast<tl_uint32>(rootIndex) ? 0u
                                                                        : i;
        old.fileOrder.push_back(type);
        ArrayPlacement& a = old.arrays[type];
        a.count = extended.GetRecordCount(i);
        a.recordSize = extended.GetRecordSize(i);
        a.alignment = GetType(type)->GetAlignment();
      }
      // The file stores no array starts; they are recomputed from counts, sizes and alignments, so
      // the loop above must have filled those in.
      if (old.bodySize > kLargestBody || !old.PlaceArrays(old.bodySize)) return failure.Set(kTLSLBadExtent);
      for (tl_uint32 k = 0; k < kTableKinds; ++k) {
        // An empty table's offset means nothing; it is read as the trailing block's start.
        old.tables[k].count = extended.GetTableCount(k);
        old.tables[k].offset = old.tables[k].count ? extended.GetTableOffset(k) : old.arraysEnd;
      }
      if (old.bodySize > kLargestBody || !CheckExtents(old)) return failure.Set(kTLSLBadExtent);
      // The block is handed out as the root record, so there must be one.
      if (old.arrays[static_cast<tl_uint32>(rootIndex)].count == 0) return failure.Set(kTLSLBadExtent);

      // The registered fields against the file's record sizes.
      PlanList plans(own);
      if (!plans.Build(*this)) return failure.Set(kTLSLBadRegistration);
      const bool sameVersion = header.dataVersion == GetCurrentVersion();
      for (tl_uint32 t = 0; t < typeCount; ++t) {
        const tl_uint32 fileSize = old.arrays[t].recordSize;
        // A body of the current version is used as it lies, so its sizes must match exactly.
        if (sameVersion && fileSize != GetType(t)->GetSize()) return failure.Set(kTLSLRecordSizeMismatch);
        // A count of empty records takes no bytes, so the body size would put no bound on it.
        if (fileSize == 0 && old.arrays[t].count != 0) return failure.Set(kTLSLRecordSizeMismatch);
        for (const SwapUnit& u : plans[t].swaps) {
          // A unit may be missing but not cut. In a 16-byte file record a unit from 16 to 20 is
          // absent; one from 12 to 20 is refused.
          if (u.offset < fileSize && u.End() > fileSize) return failure.Set(kTLSLRecordSizeMismatch);
        }
      }

      // The body: in place for the current version, a temporary otherwise.
      const tl_uint32 rootAlignment = GetType(static_cast<tl_uint32>(rootIndex))->GetAlignment();
      if (!StreamMayHold(stream, old.bodySize)) return failure.Set(kTLSLShortBody);
      // For the current version this block becomes the image, so it must come from the caller's
      // heap; otherwise it is only the source for ConvertBody.
      if (!body.Allocate(sameVersion ? heap : own, old.bodySize, rootAlignment)) return failure.Set(kTLSLOutOfMemory);
      if (!ReadFully(stream, body.Get(), old.bodySize)) return failure.Set(kTLSLShortBody);
      // Relies on the extent checks above to stay inside the block, and must precede every read of
      // a body value.
      if (foreign) SwapBody(body.Get(), old, plans);

      if (sameVersion) {
        ImageChecker checker(body.Get(), old, plans, own);
        if (!checker.Run(&failure)) return false;
        imageSize = old.bodySize;
        image = body.Release();
        return true;
      }

      // Conversion into the current record sizes.
      ImageLayout& now = data.newImage;
      now.fileOrder = old.fileOrder;
      now.arrays = old.arrays;
      for (tl_uint32 t = 0; t < typeCount; ++t) now.arrays[t].recordSize = GetType(t)->GetSize();
      const tl_uint64 trailing = old.bodySize - old.arraysEnd;
      // Taking the trailing block off the limit first keeps the whole new body within kLargestBody
      // when larger records push it outwards.
      if (!now.PlaceArrays(kLargestBody - trailing)) return failure.Set(kTLSLBadExtent);
      now.bodySize = now.arraysEnd + trailing;
      for (tl_uint32 k = 0; k < kTableKinds; ++k) {
        // The subtraction cannot go below 0, as CheckExtents found the tables at or after
        // arraysEnd. With old end 100 and new end 140, a table at 112 moves to 152.
        now.tables[k].offset = old.tables[k].offset - old.arraysEnd + now.arraysEnd;
        now.tables[k].count = old.tables[k].count;
      }
      HeapBlock converted;
      if (!converted.Allocate(heap, now.bodySize, rootAlignment)) return failure.Set(kTLSLOutOfMemory);
      std::memset(converted.Get(), 0, now.bodySize);
      if (!ConvertBody(body.Get(), converted.Get(), data, plans, &failure)) return false;
      // Map accepts the start of a record of whatever type, so target types and counts are proved
      // only here, against the current sizes.
      ImageChecker checker(converted.Get(), now, plans, own);
      if (!checker.Run(&failure)) return false;
      imageSize = now.bodySize;
      image = converted.Release();
      return true;
    };
    load();
  }
  result->status = failure.status;
  result->where = static_cast<tl_uint32>(failure.where);
  result->size = image ? static_cast<tl_uint32>(imageSize) : 0;
  return image;
}

}  // namespace TLSL
