/*
 * Keeps two fixed-size tables for the heads-up display: a row of state icons, and enemy gauge
 * slots holding one character each. Both look for a matching record first, then a free one marked
 * -1, and then overwrite an occupied one, so a full table still takes new data. The icon row
 * chooses its victim by sort key, the gauges by how long a slot has gone unseen.
 */
#include "Source/Menu/HudRecords.h"

namespace NS_ZARN {

void StateIconList::Post(const StateIconEntry& entry) {
  if (entry.iconId == -1) return;
  tl_int32 at = -1;
  for (tl_int32 i = 0; i < kEntries && at < 0; ++i) {
    if (entries_[i].iconId == entry.iconId) at = i;
  }
  for (tl_int32 i = 0; i < kEntries && at < 0; ++i) {
    if (entries_[i].iconId == -1) at = i;
  }
  if (at < 0) {
    at = 0;
    // The highest key gives way: durability 1 with priority 0 is key 256 and is replaced before
    // key 255.
    for (tl_int32 i = 1; i < kEntries; ++i) {
      if (entries_[i].Key() > entries_[at].Key()) at = i;
    }
  }
  entries_[at] = entry;
  entries_[at].reserved = 0;
}

void StateIconList::SortByPriority() {
  for (tl_int32 i = 0; i < kEntries - 1; ++i) {
    tl_int32 best = i;
    for (tl_int32 j = i + 1; j < kEntries; ++j) {
      if (entries_[j].Key() > entries_[best].Key()) best = j;
    }
    // The swap can carry entry i past others with its own key, so equal keys may change their
    // relative order.
    if (best != i) {
      const StateIconEntry t = entries_[i];
      entries_[i] = entries_[best];
      entries_[best] = t;
    }
  }
}

void StateIconList::Clear() {
  for (StateIconEntry& e : entries_) e = StateIconEntry();
}

tl_int32 EnemyGaugeSlots::FindSlot(tl_int32 chrHandle) const {
  for (tl_int32 i = 0; i < kSlots; ++i) {
    if (slots_[i].chrHandle == chrHandle) return i;
  }
  return -1;
}

tl_int32 EnemyGaugeSlots::PickSlotToReuse() const {
  tl_int32 best = -1;
  tl_float32 longest = 0.0f;
  for (tl_int32 i = 0; i < kSlots; ++i) {
    if (slots_[i].locked) continue;
    if (slots_[i].seenTime > longest) {
      longest = slots_[i].seenTime;
      best = i;
    }
  }
  // ClaimSlot indexes with this result unchecked, so it must never be -1.
  return best < 0 ? 0 : best;
}

tl_int32 EnemyGaugeSlots::ClaimSlot(tl_int32 chrHandle) {
  // Free slots hold handle -1, so searching for -1 finds the first of them.
  tl_int32 at = FindSlot(-1);
  if (at < 0) at = PickSlotToReuse();
  // A slot taken over keeps its place, lock and flags until its gauge rewrites them.
  slots_[at].chrHandle = chrHandle;
  return at;
}

tl_int32 EnemyGaugeSlots::AddDamage(tl_int32 chrHandle, tl_int32 amount) {
  // Searching for -1 would hit a free slot and add to its starting damage of -1.
  tl_int32 at = chrHandle == -1 ? -1 : FindSlot(chrHandle);
  if (at >= 0) {
    slots_[at].damage += amount;
  } else {
    at = ClaimSlot(chrHandle);
    slots_[at].damage = amount;
  }
  slots_[at].seenTime = 0.0f;
  slots_[at].damageTime = 0.0f;
  return at;
}

bool EnemyGaugeSlots::Show(tl_int32 chrHandle, tl_int32 bossHandle0, tl_int32 bossHandle1) {
  if (chrHandle == -1) return true;
  if (chrHandle == bossHandle0 || chrHandle == bossHandle1) return true;
  tl_int32 at = FindSlot(chrHandle);
  if (at < 0) at = ClaimSlot(chrHandle);
  slots_[at].seenTime = 0.0f;
  return true;
}

}  // namespace NS_ZARN
