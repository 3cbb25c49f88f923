// Object network sync: the session packets that keep the map objects of every peer alike.
// Kind 40 names the objects of a block that broke; kind 41 carries the animation state
// of objects whose part asks for animation sync. The authority (every peer that is not a
// session client) sends its state; receivers play the same animation and stretch their
// step so that their animation time converges to the authority's.
//
// Packets are little-endian and byte-packed and start with two zero bytes:
//   break (kind 40):     0, 0, count u16 (<= 45), map id u32, count x part index s16
//   anim sync (kind 41): 0, 0, count u16 (<= 2), map id u32, count x entry
//   entry: word u32 (bits 0-11 part index, 12-30 time in 1/100 s, 31 provisional),
//          animation id s32
// A receiver never reads past the bytes it was given: the count is cut to what the
// length holds. Main thread only.
#pragma once

#include "ClassLibrary/Core/Kernel/TLTypes.h"

namespace NS_ZARN {

class ObjIns;

enum : tl_int32 {
  kObjBreakPacketKind = 40,
  kObjAnimSyncPacketKind = 41,
  kObjBreakPacketMax = 45,
  kObjAnimSyncPacketMax = 2,
  kObjPacketHeader = 8,
};

// Word of a sync entry: the part index (12 bits), the time in hundredths truncated toward
// zero and masked to 19 bits, the provisional flag.
tl_uint32 PackObjAnimSyncWord(tl_int32 partIndex, tl_float32 time, bool provisional);
// The receiver's step for one frame: dt stretched by the short-way difference between the
// authority's time and the local time, within [0.75 dt, 1.5 dt]; dt itself for a negative
// id or a duration not above 0.
tl_float32 ObjAnimSyncStep(tl_float32 dt, tl_int32 localId, tl_float32 remoteTime, tl_float32 localTime,
                           tl_float32 duration);

// The animation-sync record of one object.
class ObjAnimNetSync {
 public:
  ObjAnimNetSync(ObjIns* owner, bool authority);
  ~ObjAnimNetSync();
  ObjAnimNetSync(const ObjAnimNetSync&) = delete;
  ObjAnimNetSync& operator=(const ObjAnimNetSync&) = delete;

  // From the object's set-up and time-act event 400: the authority queues its state for
  // sending; a receiver whose provisional flag is set adopts the received target.
  void Push();
  // The authority's state after the object played an animation: (id, time 0).
  void Reset(tl_int32 animId, bool provisional);
  // One received entry.
  void Receive(tl_int32 animId, tl_float32 time, bool provisional);
  // The entry sent for the record; the elapsed times restart.
  void TakeForSending(tl_uint32* word, tl_int32* animId);
  void Update(tl_float32 dt);
  void PostUpdate(tl_float32 dt);
  // A receiving peer's instance build: adopts the received target (as Push does).
  void AdoptTarget();

  bool IsAuthority() const { return authority_ != 0; }
  bool IsProvisional() const { return provisional_ != 0; }
  tl_int32 GetCurrentId() const { return curId_; }
  tl_float32 GetCurrentTime() const { return curTime_; }
  tl_float32 GetCurrentElapsed() const { return curElapsed_; }
  tl_int32 GetTargetId() const { return tgtId_; }
  tl_float32 GetTargetTime() const { return tgtTime_; }
  tl_float32 GetStep() const { return step_; }
  tl_float32 GetHeartbeat() const { return heartbeat_; }
  ObjIns* GetOwner() const { return owner_; }

 private:
  tl_uint8 authority_ = 0;
  tl_uint8 provisional_ = 0;
  tl_int32 curId_ = -1;
  tl_float32 curTime_ = 0.0f;
  tl_float32 curElapsed_ = 0.0f;
  tl_int32 tgtId_ = -1;
  tl_float32 tgtTime_ = 0.0f;
  tl_float32 tgtElapsed_ = 0.0f;
  tl_float32 step_ = 0.0f;
  tl_float32 heartbeat_ = 0.0f;
  ObjIns* owner_ = nullptr;
};

}  // namespace NS_ZARN
