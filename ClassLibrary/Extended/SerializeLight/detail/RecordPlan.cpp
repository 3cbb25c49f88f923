/*
 * Turns registered type descriptors into one plan per type. A recursive walk expands embedded
 * records at offsets from the outermost record; a second pass then sorts the swap units, removes
 * repeats and checks their bounds. Count fields and pointer words become 4-byte units beside the
 * plain values, so one check finds overlaps between them. Types refer to each other by key, so
 * registration must be finished before plans are built. After a failure the vector still holds the
 * plans made so far.
 */
#include "ClassLibrary/Extended/SerializeLight/detail/RecordPlan.h"

#include <algorithm>

#include "ClassLibrary/Core/Kernel/Memory/TLNew.h"

namespace TLSLD {

namespace {

// Levels 0 to 8 are expanded. A type that embeds itself, directly or through others, reaches level
// 9 and is refused instead of recursing without end.
constexpr tl_uint32 kMaxEmbeddingDepth = 8;

bool Flatten(const TLSL::TLSerializeLightArchiver& archiver, const TLSL::TLSerializeLightTypeInfo& type,
             tl_uint64 base, tl_uint32 depth, RecordPlan* plan) {
  if (depth > kMaxEmbeddingDepth) return false;
  for (const TLSL::TLSerializeLightPrimitiveField& f : type.GetPrimitiveFields()) {
    plan->swaps.push_back(SwapUnit{static_cast<tl_uint32>(base + f.offset), f.width, f.count});
    // Fields that share a count field add this unit again. Normalise drops the repeat, since
    // swapping the same word twice would restore the foreign order.
    if (f.countOffset >= 0) plan->swaps.push_back(SwapUnit{static_cast<tl_uint32>(base + f.countOffset), 4, 1});
  }
  for (const TLSL::TLSerializeLightPointerField& f : type.GetPointerFields()) {
    PointerSlot slot{static_cast<tl_uint32>(base + f.offset), kPointerToElements, 0, -1, -1, f.elementSize};
    if (f.countOffset >= 0) {
      slot.countOffset = static_cast<tl_int32>(base + static_cast<tl_uint32>(f.countOffset));
      if (f.flags & TLSL::kTLSLPointerArray) slot.kind = kPointerToList;
      plan->swaps.push_back(SwapUnit{static_cast<tl_uint32>(slot.countOffset), 4, 1});
    } else {
      slot.fixedCount = static_cast<tl_uint32>(f.count);
      if (f.flags & TLSL::kTLSLPointerArray) slot.kind = kInlinePointers;
    }
    if (f.flags & TLSL::kTLSLTargetIsRecord) {
      slot.targetType = archiver.FindTypeIndex(f.targetKey);
      if (slot.targetType < 0) return false;
    }
    plan->pointers.push_back(slot);
    if (slot.Words() > 0) plan->swaps.push_back(SwapUnit{slot.offset, 4, slot.Words()});
  }
  for (const TLSL::TLSerializeLightEmbeddedField& f : type.GetEmbeddedFields()) {
    const TLSL::TLSerializeLightTypeInfo* inner = archiver.FindType(f.key);
    if (!inner) return false;
    if (f.count == 0) continue;
    // Elements may not overlap; that each leaf field stays inside the record is
    // checked when the units are normalised.
    if (f.stride < inner->GetSize() && f.count > 1) return false;
    for (tl_uint32 i = 0; i < f.count; ++i) {
      if (!Flatten(archiver, *inner, base + f.offset + static_cast<tl_uint64>(f.stride) * i, depth + 1, plan)) {
        return false;
      }
    }
  }
  return true;
}

// Sorts the units, drops exact repeats and refuses overlaps.
bool Normalise(RecordPlan* plan, tl_uint32 recordSize) {
  auto& s = plan->swaps;
  std::sort(s.begin(), s.end(), [](const SwapUnit& a, const SwapUnit& b) {
    return a.offset != b.offset ? a.offset < b.offset : a.End() < b.End();
  });
  tl_uint32 kept = 0;
  for (tl_uint32 i = 0; i < s.size(); ++i) {
    if (s[i].count == 0) continue;
    if (s[i].End() > recordSize) return false;
    if (kept > 0) {
      const SwapUnit& prev = s[kept - 1];
      if (prev.offset == s[i].offset && prev.width == s[i].width && prev.count == s[i].count) continue;
      // A unit of two 4-byte values at 4 ends at 12: a following unit at 8 is refused, one at 12
      // passes.
      if (prev.End() > s[i].offset) return false;
    }
    s[kept++] = s[i];
  }
  s.resize(kept);
  return true;
}

}  // namespace

bool BuildRecordPlans(const TLSL::TLSerializeLightArchiver& archiver, TLKR::TLAllocator* heap,
                      TLUT::TLVector<RecordPlan*>* plans) {
  for (tl_uint32 t = 0; t < archiver.GetTypeCount(); ++t) {
    void* memory = TLAllocate(sizeof(RecordPlan), alignof(RecordPlan), heap);
    if (!memory) return false;
    RecordPlan* plan = new (memory) RecordPlan(heap);
    // Stored before it is filled, so that DestroyRecordPlans also reaches a plan whose type turns
    // out to be contradictory.
    plans->push_back(plan);
    const TLSL::TLSerializeLightTypeInfo& type = *archiver.GetType(t);
    if (!Flatten(archiver, type, 0, 0, plan) || !Normalise(plan, type.GetSize())) return false;
  }
  return true;
}

// The heap must be the one the plans were built on.
void DestroyRecordPlans(TLUT::TLVector<RecordPlan*>* plans, TLKR::TLAllocator* heap) {
  for (RecordPlan* plan : *plans) TLDeleteToHeap(plan, heap);
  plans->clear();
}

}  // namespace TLSLD
