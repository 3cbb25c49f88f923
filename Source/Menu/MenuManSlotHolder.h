// The menu manager's slot holder: the short list of icons that other subsystems hand
// the heads-up display (special effects, equipment with low durability). The display
// sorts it, shows one icon per slot in order and resets it.
#pragma once

#include "ClassLibrary/Core/Kernel/TLTypes.h"

namespace NS_ZARN {

struct MenuManSlotRecord {
  tl_int32 id = -1;  // the icon's id; -1 for a free slot
  tl_int8 priority = 0;  // higher sorts first
  tl_uint8 shown = 0;
  tl_int32 value = 0;
};

class MenuManSlotHolder {
 public:
  static constexpr tl_int32 kSlots = 19;

  // Every slot free: id -1, priority 0, shown 0, value 0.
  void Reset();
  // Highest priority first: each slot in turn is exchanged with every later slot of a
  // strictly higher priority (equal ones are never exchanged with each other, though an
  // exchange may carry a slot past others of its priority).
  void SortByPriority();
  // Stores a copy in the slot of the same id, else the first free slot, else the slot
  // of the highest priority (the first of equal ones), and returns that slot. A record
  // of id -1 is returned as it is, not stored.
  const MenuManSlotRecord* Put(const MenuManSlotRecord* record);

  const MenuManSlotRecord& GetSlot(tl_int32 i) const { return slots_[i >= 0 && i < kSlots ? i : 0]; }

 private:
  MenuManSlotRecord slots_[kSlots];
};

}  // namespace NS_ZARN
