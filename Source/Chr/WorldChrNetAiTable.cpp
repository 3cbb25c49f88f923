/*
 * Keeps the last position, angles and two state values per character handle in a fixed array, with
 * flag bits that tell readers what is fresh. Publish calls record local values and queue changed
 * states for TakeChangedStates. Receive calls store incoming values, which TakePosition hands out
 * once and PeekNewStates shows until ClearStateNew. Both directions write the same fields, so the
 * latest call wins.
 */
#include "Source/Chr/WorldChrNetAiTable.h"

namespace NS_ZARN {

const WorldChrNetAiTable::Entry* WorldChrNetAiTable::Find(tl_int32 handle) const {
  // -1 means no handle; it is not found and FindOrAdd refuses it.
  if (handle == -1) return nullptr;
  for (tl_int32 i = 0; i < count_; ++i) {
    if (entries_[i].handle == handle) return &entries_[i];
  }
  return nullptr;
}

WorldChrNetAiTable::Entry* WorldChrNetAiTable::FindMutable(tl_int32 handle) {
  return const_cast<Entry*>(static_cast<const WorldChrNetAiTable*>(this)->Find(handle));
}

WorldChrNetAiTable::Entry* WorldChrNetAiTable::FindOrAdd(tl_int32 handle) {
  if (Entry* e = FindMutable(handle)) return e;
  if (handle == -1 || count_ >= kCapacity) return nullptr;
  Entry& e = entries_[count_++];
  // Wipes what an earlier use left in the slot, because Clear resets only the counts. A full table
  // returns null, and callers then drop the value.
  e = Entry();
  e.handle = handle;
  return &e;
}

namespace {
void NetAiStore(tl_float32 (&out)[3], const Vec4& v) { out[0] = v.x, out[1] = v.y, out[2] = v.z; }
}  // namespace

void WorldChrNetAiTable::PublishPosition(tl_int32 handle, const Vec4& position, const Vec4& angles) {
  Entry* e = FindOrAdd(handle);
  if (!e) return;
  NetAiStore(e->position, position);
  NetAiStore(e->angles, angles);
  e->positionFlags |= kPositionChanged;
}

void WorldChrNetAiTable::PublishStates(tl_int32 handle, tl_int32 active, tl_int32 passive) {
  Entry* e = FindOrAdd(handle);
  if (!e || (e->states[0] == active && e->states[1] == passive)) return;
  e->states[0] = active;
  e->states[1] = passive;
  // The flag keeps a handle from being queued twice: states going from 3 to 4 to 5 between takes
  // list it once, and the reader finds 5.
  if (!(e->stateFlags & kStateChanged) && changedCount_ < kCapacity) changed_[changedCount_++] = handle;
  e->stateFlags |= kStateChanged;
}

// Empties the queue whatever fits: with five changed and room for three, it returns 3 and all five
// lose their flag.
tl_int32 WorldChrNetAiTable::TakeChangedStates(tl_int32* out, tl_int32 most) {
  tl_int32 n = 0;
  for (tl_int32 i = 0; i < changedCount_; ++i) {
    if (out && n < most) out[n++] = changed_[i];
    if (Entry* e = FindMutable(changed_[i])) e->stateFlags &= static_cast<tl_uint8>(~kStateChanged);
  }
  changedCount_ = 0;
  return n;
}

void WorldChrNetAiTable::ReceivePosition(tl_int32 handle, const Vec4& position, const Vec4& angles) {
  Entry* e = FindOrAdd(handle);
  if (!e) return;
  NetAiStore(e->position, position);
  NetAiStore(e->angles, angles);
  e->positionFlags |= kPositionNew;
}

void WorldChrNetAiTable::ReceiveStates(tl_int32 handle, tl_int32 active, tl_int32 passive) {
  Entry* e = FindOrAdd(handle);
  if (!e) return;
  e->states[0] = active;
  e->states[1] = passive;
  e->stateFlags |= kStateNew;
}

bool WorldChrNetAiTable::TakePosition(tl_int32 handle, Vec4* position, Vec4* angles) {
  Entry* e = FindMutable(handle);
  if (!e || !(e->positionFlags & kPositionNew)) return false;
  // Clearing the new bit makes a second call return false until another position is received.
  e->positionFlags = static_cast<tl_uint8>((e->positionFlags & ~kPositionNew) | kPositionTaken);
  *position = Vec4{e->position[0], e->position[1], e->position[2], 0.0f};
  *angles = Vec4{e->angles[0], e->angles[1], e->angles[2], 0.0f};
  return true;
}

bool WorldChrNetAiTable::PeekNewStates(tl_int32 handle, tl_int32* active, tl_int32* passive) const {
  const Entry* e = Find(handle);
  if (!e || !(e->stateFlags & kStateNew)) return false;
  *active = e->states[0];
  *passive = e->states[1];
  return true;
}

void WorldChrNetAiTable::ClearStateNew(tl_int32 handle) {
  if (Entry* e = FindMutable(handle)) e->stateFlags &= static_cast<tl_uint8>(~kStateNew);
}

void WorldChrNetAiTable::Clear() {
  count_ = 0;
  changedCount_ = 0;
}

}  // namespace NS_ZARN
