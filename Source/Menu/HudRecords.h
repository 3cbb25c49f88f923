// The records of the heads-up display that the menu manager keeps for the whole game:
// the state-icon row (status effects and equipment warnings posted each frame), the
// eight floating enemy gauges with their slot rules, and the seven gauges over other
// players. Game code and the screen feed write them; the HUD dialogs read them. Main
// thread only.
#pragma once

#include "ClassLibrary/Core/Kernel/TLTypes.h"

namespace NS_ZARN {

// One entry of the state-icon row. The sort key is priority in its low byte and the
// durability flag in the next.
struct StateIconEntry {
  tl_int32 iconId = -1;
  tl_uint8 priority = 0;
  tl_uint8 durability = 0;
  tl_int32 reserved = 0;
  tl_uint32 Key() const { return static_cast<tl_uint32>(priority) | static_cast<tl_uint32>(durability) << 8; }
};

class StateIconList {
 public:
  static constexpr tl_int32 kEntries = 19;

  // Ignored for icon -1; otherwise it overwrites the entry with the same icon, else the
  // first empty entry, else the entry with the highest key (the first of equal keys).
  void Post(const StateIconEntry& entry);
  // Highest key first: a selection by swapping; equal keys are not swapped.
  void SortByPriority();
  // Every entry {-1, key 0}.
  void Clear();
  const StateIconEntry& At(tl_int32 i) const { return entries_[i >= 0 && i < kEntries ? i : 0]; }

 private:
  StateIconEntry entries_[kEntries];
};

// A floating enemy gauge: the character (-1 free), its place on the 1280 x 720 screen
// and depth, the lock, the damage on display (-1 at start), the seconds since the enemy
// was last hit or seen and since its last damage (counted up by the gauge), and whether
// its point is on screen.
struct EnemyGaugeRecord {
  tl_int32 chrHandle = -1;
  tl_float32 x = 0.0f;
  tl_float32 y = 0.0f;
  tl_float32 depth = 0.0f;
  tl_uint8 locked = 0;
  tl_int32 damage = -1;
  tl_float32 seenTime = 0.0f;
  tl_float32 damageTime = 0.0f;
  tl_uint8 onScreen = 0;
  // Back to the free state.
  void Free() { *this = EnemyGaugeRecord(); }
};

class EnemyGaugeSlots {
 public:
  static constexpr tl_int32 kSlots = 8;

  // The character's slot adds the damage; else the first free slot, or the slot picked
  // for reuse, takes the character with that damage. Both timers restart. Returns the slot.
  tl_int32 AddDamage(tl_int32 chrHandle, tl_int32 amount);
  // The character's slot, else the first free one, else the one picked for reuse, with
  // its seen time restarted; nothing for a boss (either handle given). Always true.
  bool Show(tl_int32 chrHandle, tl_int32 bossHandle0, tl_int32 bossHandle1);
  // Among the unlocked slots the one with the greatest seen time (a later slot only with
  // a strictly greater one; 0 or less never wins); 0 when none qualifies.
  tl_int32 PickSlotToReuse() const;
  tl_int32 FindSlot(tl_int32 chrHandle) const;
  EnemyGaugeRecord* Get(tl_int32 i) { return i >= 0 && i < kSlots ? &slots_[i] : nullptr; }
  const EnemyGaugeRecord* Get(tl_int32 i) const { return i >= 0 && i < kSlots ? &slots_[i] : nullptr; }

 private:
  tl_int32 ClaimSlot(tl_int32 chrHandle);
  EnemyGaugeRecord slots_[kSlots];
};

// A gauge over another player (network player index 0..6): screen place and depth (-1
// when not projected), whether the name is shown and the record valid, the name (not
// owned; the feed keeps it alive for the frame), HP, and the hide, team-check, team and
// force-show bytes.
struct FloatingPlayerRecord {
  tl_float32 x = 0.0f;
  tl_float32 y = 0.0f;
  tl_float32 depth = 0.0f;
  bool nameShown = false;
  tl_uint8 valid = 1;
  const tl_wchar* name = nullptr;
  tl_int32 maxHp = 0;
  tl_int32 hp = 0;
  tl_uint8 hidden = 0;
  tl_uint8 teamCheck = 0;
  tl_uint8 teamType = 0;
  bool forceShow = false;
};

}  // namespace NS_ZARN
