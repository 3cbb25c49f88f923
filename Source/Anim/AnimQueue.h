// Animation queues: a queue plays a sequence of animations on an `AnimCtrl`. It starts
// its next entry with a cross-fade from what was playing, applies start times, speeds
// and weights, and follows the animation links that the playing animations' time-act
// events (type 24) announce, so that a request can be preceded by a transition.
//
// `AnimQueueCtrl` owns six queues, recycled through their generations. A queue is
// addressed by an `AnimQueueHandle`: the queue index in bits 0-15, the generation in
// bits 16-31, all bits set for none; resetting a queue makes its old handles stale.
#pragma once

#include <vector>

#include "Source/Anim/AnimCtrl.h"

namespace NS_ZARN {

class DbgMenuItem;
class DbgMenuNode;
class DbgMenuItemNode;
class DbgMenuDraw;

typedef tl_uint32 AnimQueueHandle;
constexpr AnimQueueHandle kInvalidAnimQueueHandle = 0xFFFFFFFFu;

// One animation a queue is to play; free while its id is negative.
struct AnimQueueEntry {
  tl_int32 animId = -1;
  tl_int8 loop = 0;             // negative: the animation's own
  tl_float32 blendTime = -1.0f;  // negative: the animation's interpolate time
  tl_int32 maskIndex = 0;
  tl_uint8 partial = 0;
  tl_uint8 keepTime = 0;         // keep the local time running when it later fades out
  tl_int32 linkMode = -1;
  tl_float32 linkStart = -1.0f;
  tl_float32 linkEnd = -1.0f;

  bool IsFree() const { return animId < 0; }
};

// An animation link: a type-24 time-act event of a playing animation.
struct AnimQueueLink {
  enum : tl_int32 { kWaitForEnd = 0, kMatchTime = 1, kAtOnce = 2 };

  tl_float32 start = 0.0f;
  tl_float32 end = 0.0f;
  tl_int32 mode = kWaitForEnd;
  tl_int32 fromId = -1;      // negative: any
  tl_int32 toId = -1;
  tl_int32 blendFrames = -1;  // negative: keep the entry's blend time
  // The event it came from, so that one event is listed once.
  const void* source = nullptr;
  tl_uint32 event = 0;

  // The link of a type-24 event; false when the event is of another type or its
  // parameter block does not hold the four parameters.
  static bool FromEvent(const TaeEventCursor& cursor, AnimQueueLink* out);
  bool SameEvent(const AnimQueueLink& o) const {
    return source == o.source && event == o.event && (source || (start == o.start && end == o.end &&
                                                                 mode == o.mode && fromId == o.fromId &&
                                                                 toId == o.toId && blendFrames == o.blendFrames));
  }
};

// The text of a link mode ("なし" for an unknown one).
const tl_wchar* AnimQueueLinkModeText(tl_int32 mode);

class AnimQueue {
 public:
  static constexpr tl_int32 kEntryCount = 8;

  AnimQueue() {}
  AnimQueue(const AnimQueue&) = delete;
  AnimQueue& operator=(const AnimQueue&) = delete;

  void Init(tl_uint16 index, AnimCtrl* ctrl);
  AnimQueueHandle GetHandle() const { return handle_; }
  tl_uint32 GetIndex() const { return handle_ & 0xFFFF; }

  // No current animation and no pending entry.
  bool IsIdle() const { return current_ == kInvalidAnimPlayHandle && pendingCount_ == 0; }
  // Pending entries, or the current animation is playing.
  bool IsBusy() const;
  bool HasPending() const { return pendingCount_ > 0; }

  void Reset();
  void Update(tl_float32 dt);
  // Adds e at the back and runs the link insertion for it; false when no entry is free.
  bool Push(const AnimQueueEntry& e);
  void AddLink(const AnimQueueLink& link);
  void ClearLinks() { links_.clear(); }
  void CopyLinks(const AnimQueue& from) { links_ = from.links_; }

  AnimPlayHandle GetCurrent() const { return current_; }
  void SetCurrent(AnimPlayHandle h) { current_ = h; }
  tl_float32 GetEndTime() const { return endTime_; }
  void SetEndTime(tl_float32 t) { endTime_ = t; }
  AnimPlayHandle GetFadeSource() const { return fadeSource_; }
  void SetFadeSource(AnimPlayHandle h) { fadeSource_ = h; }
  tl_int32 GetLastRequestedId() const { return lastRequestedId_; }
  void SetLastRequestedId(tl_int32 id) { lastRequestedId_ = id; }
  void SetStartTime(tl_float32 t) { startTime_ = t; }
  void SetMasterWeight(tl_float32 w) { masterWeight_ = w; }
  void SetPlaybackSpeed(tl_float32 s);
  tl_float32 GetStartTime() const { return startTime_; }
  tl_float32 GetMasterWeight() const { return masterWeight_; }
  tl_float32 GetPlaybackSpeed() const { return playbackSpeed_; }

  tl_int32 GetPendingCount() const { return pendingCount_; }
  // Pending entry `i`, front first (null past the end).
  const AnimQueueEntry* GetPending(tl_int32 i) const { return i < pendingCount_ ? &entries_[pending_[i]] : nullptr; }
  const std::vector<AnimQueueLink>& GetLinks() const { return links_; }
  // The current animation's id, or, while nothing plays yet, the first pending entry's.
  tl_int32 GetCurrentAnimId() const;

  // Stops what plays: fades it out over the time, then resets.
  void Stop(tl_float32 fadeTime);
  // Releases what plays at once, then resets.
  void StopNow();

 private:
  tl_int32 AllocEntry();
  void FreeFront();
  void PushFront(tl_int32 entry);
  // Adds the linked entry in front of e (null: a link from any id); true when it did.
  bool InsertLink(tl_int32 entry);
  void Advance();

  AnimQueueHandle handle_ = kInvalidAnimQueueHandle;
  AnimCtrl* ctrl_ = nullptr;
  AnimQueueEntry entries_[kEntryCount];
  tl_int32 pending_[kEntryCount] = {};
  tl_int32 pendingCount_ = 0;
  AnimPlayHandle current_ = kInvalidAnimPlayHandle;
  tl_float32 endTime_ = -1.0f;
  std::vector<AnimQueueLink> links_;
  AnimPlayHandle fadeSource_ = kInvalidAnimPlayHandle;
  tl_int32 lastRequestedId_ = -1;
  tl_float32 startTime_ = -1.0f;
  tl_float32 masterWeight_ = -1.0f;
  tl_float32 playbackSpeed_ = -1.0f;
};

class AnimQueueCtrl {
 public:
  static constexpr tl_int32 kQueueCount = 6;

  // From the heap (the default heap when null); null when it has no room.
  static AnimQueueCtrl* Create(AnimCtrl* ctrl, TLKR::TLAllocator* heap = nullptr);
  static void Destroy(AnimQueueCtrl* queues);

  // Takes the first idle queue for the entry and moves the previous queue's request
  // there (the previous queue is reset); invalid when no queue is idle.
  AnimQueueHandle Request(const AnimQueueEntry& entry, AnimQueueHandle previous);
  void Stop(AnimQueueHandle handle, tl_float32 fadeTime);
  void StopAll();
  // Adds the link to every busy queue that does not hold it yet.
  void AddLink(const AnimQueueLink& link);
  void ClearLinks();
  void Update(tl_float32 dt);

  // ---- queries by handle
  AnimQueue* GetQueue(AnimQueueHandle handle);
  const AnimQueue* GetQueue(AnimQueueHandle handle) const;
  AnimQueue* GetQueueAt(tl_int32 index) {
    return index >= 0 && index < kQueueCount ? &queues_[index] : nullptr;
  }
  const AnimQueue* GetQueueAt(tl_int32 index) const {
    return index >= 0 && index < kQueueCount ? &queues_[index] : nullptr;
  }
  bool IsAlive(AnimQueueHandle handle) const;
  bool IsBusy(AnimQueueHandle handle) const;
  AnimPlayHandle GetEntryHandle(AnimQueueHandle handle) const;
  tl_int32 GetLastRequestedId(AnimQueueHandle handle) const;
  tl_int32 GetCurrentAnimId(AnimQueueHandle handle) const;
  tl_float32 GetLocalTime(AnimQueueHandle handle) const;
  tl_float32 GetDuration(AnimQueueHandle handle) const;
  tl_float32 GetRemainingTime(AnimQueueHandle handle) const;
  void SetStartTime(AnimQueueHandle handle, tl_float32 t);
  void SetMasterWeight(AnimQueueHandle handle, tl_float32 w);
  void SetPlaybackSpeed(AnimQueueHandle handle, tl_float32 s);

  AnimCtrl* GetAnimCtrl() const { return ctrl_; }

  // The "Animation Queue" page under the parent (built once; nothing without a parent).
  void BuildDebugMenu(DbgMenuNode* parent);
  DbgMenuItemNode* GetDebugNode() const { return debugNode_; }
  // The lines of the page: per queue that is not idle its current animation, its
  // pending entries and its links.
  void DrawDebugLines(DbgMenuDraw& draw) const;

 private:
  AnimQueueCtrl() {}
  ~AnimQueueCtrl();

  TLKR::TLAllocator* heap_ = nullptr;
  AnimCtrl* ctrl_ = nullptr;
  AnimQueue queues_[kQueueCount];
  DbgMenuItemNode* debugNode_ = nullptr;
};

}  // namespace NS_ZARN
