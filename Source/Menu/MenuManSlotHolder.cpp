/*
 * Keeps a fixed array of icon records, which Put fills by id and SortByPriority reorders in place.
 * Put hands back a pointer into that array, so it names a position: a later sort or Put may leave
 * another icon there.
 */
#include "Source/Menu/MenuManSlotHolder.h"

namespace NS_ZARN {

void MenuManSlotHolder::Reset() {
  for (MenuManSlotRecord& slot : slots_) slot = MenuManSlotRecord();
}

void MenuManSlotHolder::SortByPriority() {
  for (tl_int32 i = 0; i < kSlots - 1; ++i) {
    for (tl_int32 j = i; j < kSlots; ++j) {
      // Free slots take part with priority 0, so a record of negative priority ends up behind
      // them.
      if (slots_[i].priority < slots_[j].priority) {
        const MenuManSlotRecord held = slots_[i];
        slots_[i] = slots_[j];
        slots_[j] = held;
      }
    }
  }
}

const MenuManSlotRecord* MenuManSlotHolder::Put(const MenuManSlotRecord* record) {
  if (!record || record->id == -1) return record;
  tl_int32 same = -1;
  tl_int32 free = -1;
  tl_int32 highest = 0;
  for (tl_int32 i = 0; i < kSlots; ++i) {
    if (same < 0 && slots_[i].id == record->id) same = i;
    if (free < 0 && slots_[i].id == -1) free = i;
    if (slots_[i].priority > slots_[highest].priority) highest = i;
  }
  const tl_int32 target = same >= 0 ? same : (free >= 0 ? free : highest);
  slots_[target] = *record;
  return &slots_[target];
}

}  // namespace NS_ZARN
