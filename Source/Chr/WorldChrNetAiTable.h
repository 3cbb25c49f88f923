// The network AI table of the world character manager: for every character handle an
// AI-simulated character publishes through, a position entry (position and rotation
// angles) and a state entry (the two encoded action-machine states, state map 1 first),
// each with its flag byte. The simulating peer's AI manipulator writes its entries and
// marks them changed; the session sends the changed ones and writes what it receives as
// new; the network AI manipulator of a following peer takes the new ones.
//
// Position flags: bit 0 new from the session (the reader takes it, clearing it and
// setting bit 6), bit 1 changed locally. State flags: bit 2 new from the session
// (cleared by the reader and by the manipulator's Init), bit 3 changed locally (the
// handle is then queued once in the list of changed entries until the session takes
// the list).
//
// The table holds at most kCapacity handles; a handle that finds no room has no entry
// and the steps that need one are skipped. Main thread only.
#pragma once

#include "ClassLibrary/Core/Kernel/TLTypes.h"
#include "Math/MathTypes.h"

namespace NS_ZARN {

class WorldChrNetAiTable {
 public:
  static constexpr tl_int32 kCapacity = 1024;
  enum : tl_uint8 {
    kPositionNew = 1u << 0,
    kPositionChanged = 1u << 1,
    kStateNew = 1u << 2,
    kStateChanged = 1u << 3,
    kPositionTaken = 1u << 6,
  };

  struct Entry {
    tl_int32 handle = -1;
    tl_float32 position[3] = {};
    tl_float32 angles[3] = {};
    tl_uint8 positionFlags = 0;
    tl_int32 states[2] = {-1, -1};  // state map 1, state map 0
    tl_uint8 stateFlags = 0;
  };

  // The entry of a handle; null when it has none (-1 never has one).
  const Entry* Find(tl_int32 handle) const;

  // ---- the simulating side
  void PublishPosition(tl_int32 handle, const Vec4& position, const Vec4& angles);
  // Stores and marks the words only when either differs from what the entry holds.
  void PublishStates(tl_int32 handle, tl_int32 active, tl_int32 passive);
  // The queued handles of changed state entries, in queuing order; the queue empties and
  // the entries' changed bits clear. Answers how many were written (at most `most`).
  tl_int32 TakeChangedStates(tl_int32* out, tl_int32 most);

  // ---- the session
  void ReceivePosition(tl_int32 handle, const Vec4& position, const Vec4& angles);
  void ReceiveStates(tl_int32 handle, tl_int32 active, tl_int32 passive);

  // ---- the following side
  // The position entry when it is new: clears the new bit, sets the taken bit.
  bool TakePosition(tl_int32 handle, Vec4* position, Vec4* angles);
  // The state words when the entry is new (the new bit stays until ClearStateNew).
  bool PeekNewStates(tl_int32 handle, tl_int32* active, tl_int32* passive) const;
  void ClearStateNew(tl_int32 handle);

  // Every entry and the queue dropped (the manager's reset).
  void Clear();
  tl_int32 GetCount() const { return count_; }

 private:
  Entry* FindMutable(tl_int32 handle);
  Entry* FindOrAdd(tl_int32 handle);

  Entry entries_[kCapacity];
  tl_int32 count_ = 0;
  tl_int32 changed_[kCapacity] = {};
  tl_int32 changedCount_ = 0;
};

}  // namespace NS_ZARN
