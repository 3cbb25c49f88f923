// The time-act files of one character animation binder: 300 slots, each an owned copy
// of one time-act file or empty. A global animation id is slot * 10000 + the id inside
// its file.
//
// Binder entries with ids 3000000..3999999 (slot = id - 3000000) are time-act files,
// or 5000000..5999999 (slot = id - 5000000) when the binder's last entry has the id
// 9999999. Before a file is copied its size, offsets, counts and strides are checked
// against the binder entry; a damaged file stays out of its slot with a trace.
#pragma once

#include <vector>

#include "Source/Anim/TaeEvent.h"

namespace NS_ZARN {

class TaeDat {
 public:
  static constexpr tl_uint32 kSlotCount = 300;
  static constexpr tl_int32 kIdsPerSlot = 10000;

  TaeDat();
  // Loads from a binder image of `size` bytes.
  TaeDat(const void* binder, tl_uint32 size);
  virtual ~TaeDat();
  TaeDat(const TaeDat&) = delete;
  TaeDat& operator=(const TaeDat&) = delete;

  void Load(const void* binder, tl_uint32 size);

  // The record of local id `id` in `slot` through the id-range index; none when the slot
  // is empty or 300 or more, or no range holds the id.
  TaeAnimation GetAnimation(tl_uint32 slot, tl_int32 id) const;
  const TaeImage* GetSlot(tl_uint32 slot) const;
  // Adds slot * 10000 + id for every entry of every loaded slot to the list, which ends
  // sorted ascending without repeats (what it held is kept). An id outside 0..9999 is
  // skipped with a trace: it would name another slot's animation.
  void CollectAnimationIds(std::vector<tl_int32>& list) const;

  // The fixed preparation of the player character's data (compact images, first set,
  // flat event lists): animation 620 in every slot and then 6400, 6424, 6426, 6500,
  // 6524, 6526 (type 16 becomes 9999) and 602-605 (type-0 events whose first parameter
  // is 29 or 31 get 0).
  void PatchActionFlagEvents620();
  void PatchBlendEvents();
  void PatchActionFlagEvents602To605();
  void ApplyPlayerPatches();

 private:
  struct Slot;
  void Clear();
  Slot* slots_[kSlotCount];
};

// A single time-act file owned by the caller.
class TimeActDat {
 public:
  // Asserts when the version is below 2 (line 220) or the layout is wide (line 221),
  // then attaches the image in the layout its flag names; a damaged image is refused
  // with a trace and the object answers as empty.
  TimeActDat(void* image, tl_uint32 size);
  virtual ~TimeActDat() {}

  bool IsLoaded() const { return image_.IsAttached(); }
  const TaeImage& GetImage() const { return image_; }
  tl_uint32 GetAnimationCount() const { return image_.GetAnimationCount(); }
  // Offset of the entry at `index`, 0 when not below the count.
  tl_uint32 GetAnimationEntry(tl_uint32 index) const { return image_.GetAnimationEntry(index); }
  TaeAnimation FindAnimation(tl_int32 id) const { return image_.FindAnimation(id); }
  // Offset of group `index` of an animation, 0 when not below its group count.
  tl_uint32 GetEventGroup(TaeAnimation animation, tl_uint32 index) const { return animation.GetGroup(index); }

 private:
  TaeImage image_;
};

}  // namespace NS_ZARN
