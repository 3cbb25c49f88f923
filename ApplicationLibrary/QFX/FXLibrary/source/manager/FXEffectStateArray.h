// The state array of an effect definition (FXEffectState.h tells the states): a table
// of count state records laid end to end, from the library's small-object heap.
#pragma once

#include "ClassLibrary/Core/Kernel/TLTypes.h"

namespace TLKR {
class TLAllocator;
}

namespace QFX {

class FXEffectState;
class FXInstance;
class FXManager;

// The definition's states: a table of count records (null while none is held).
class FXEffectStateArray {
 public:
  // Counts from 1 up to this one are allocated; others are refused.
  static constexpr tl_int32 kMostStates = (1 << 28) - 1;

  // Table null; the count is left as it is.
  FXEffectStateArray* Clear();
  // Stores the count, then takes a table of count records from the library's small-object
  // heap (the heap argument is not used) and builds a record not loaded in each place.
  // False, with the table null, when the heap has no block or the count is outside 1 to
  // kMostStates (such counts make no heap request).
  bool Allocate(TLKR::TLAllocator* heap, tl_int32 newCount);
  // Destroys the records in ascending order, gives the table back, table null (the count
  // stays); true. Needs a table.
  bool Destroy();
  // Destroy when a table is held (true); false and nothing done otherwise.
  bool Release();
  FXEffectState* CheckTriggers(FXManager* manager, FXInstance* instance, const FXEffectState* state) const;
  void RunActions(FXManager* manager, FXInstance* instance, const FXEffectState* state) const;
  // The record at an index; null without a table or outside 0 to count - 1.
  FXEffectState* At(tl_int32 index) const;
  // The index of a record of this array; -1 for any other address.
  tl_int32 IndexOf(const FXEffectState* state) const;

  FXEffectState* table = nullptr;
  tl_int32 count = 0;
};

// The address of record `index`: the table plus index records, unchecked (callers keep
// the index inside the count; FXEffectStateArray::At checks).
FXEffectState* QfxArrayElementAt16(FXEffectStateArray* array, tl_int32 index);

}  // namespace QFX
