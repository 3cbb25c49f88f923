// The fields of one registered record type flattened for the loader's passes: embedded
// records are expanded in place (element by element at the descriptor's stride), so
// every pass walks one list of swap units and one list of pointer slots per type.
#pragma once

#include "ClassLibrary/Core/Util/TLVector.h"
#include "ClassLibrary/Extended/SerializeLight/TLSerializeLightArchiver.h"

namespace TLSLD {

// count values of the width at the offset; one unit per distinct field (a count field
// named by several fields is one unit).
struct SwapUnit {
  tl_uint32 offset;
  tl_uint32 width;
  tl_uint32 count;
  tl_uint64 End() const { return offset + static_cast<tl_uint64>(width) * count; }
};

enum PointerKind : tl_uint32 {
  kPointerToElements = 0,  // one word: count consecutive elements
  kPointerToList = 1,      // one word: count pointers in the pointer table
  kInlinePointers = 2,     // count words in the record, each to one element
};

struct PointerSlot {
  tl_uint32 offset;
  tl_uint32 kind;
  tl_uint32 fixedCount;   // the count when there is no count field
  tl_int32 countOffset;   // -1 when none
  tl_int32 targetType;    // registered type index of record targets, -1 for plain data
  tl_uint32 elementSize;  // of plain data
  tl_uint32 Words() const { return kind == kInlinePointers ? fixedCount : 1; }
  tl_uint64 End() const { return offset + 4ull * Words(); }
};

struct RecordPlan {
  explicit RecordPlan(TLKR::TLAllocator* heap) : swaps(heap), pointers(heap) {}
  TLUT::TLVector<SwapUnit> swaps;  // sorted by offset, disjoint
  TLUT::TLVector<PointerSlot> pointers;
};

// Builds the plan of every registered type on the heap; false when the registrations
// contradict each other (an unregistered embedded or target type, embedding without
// end, an embedded record that does not fit, overlapping fields).
bool BuildRecordPlans(const TLSL::TLSerializeLightArchiver& archiver, TLKR::TLAllocator* heap,
                      TLUT::TLVector<RecordPlan*>* plans);
void DestroyRecordPlans(TLUT::TLVector<RecordPlan*>* plans, TLKR::TLAllocator* heap);

}  // namespace TLSLD
