// Two helpers of the event manager: the per-frame pass over its simple-talk list and
// the timed message queue.
//
// The timed message queue shows talk messages one after another, each for its own
// time, through the menu manager's talk message fields; the talk dialog clears those
// fields every frame, so the queue's step writes them again while a message is up.
// Its one queue lives behind a global pointer that stays null until a creator makes
// one; the step runs every frame all the same and does nothing without a queue.
// Main thread only.
#pragma once

#include <list>
#include <vector>

#include "ClassLibrary/Core/Kernel/Memory/TLStdAllocator.h"

namespace NS_ZARN {

// A timed run of talk messages with optional voices that the event scripts register;
// the event scripting side supplies its update.
class SimpleTalkSequence {
 public:
  virtual ~SimpleTalkSequence() {}
  // One frame of the sequence; true in the frame in which it finishes.
  virtual bool Update(float frameTime) = 0;
};

typedef std::vector<SimpleTalkSequence*, TLKR::TLStdAllocator<SimpleTalkSequence*>> SimpleTalkList;

class ZarnEventMan {
 public:
  // Updates every sequence of the list in storage order, finished ones included; the
  // results are not used.
  static void UpdateSimpleTalks(SimpleTalkList* list, float frameTime);
};

struct TimedMessageEntry {
  tl_int32 messageId;
  float duration;
};

class TimedMessageQueue {
 public:
  typedef std::list<TimedMessageEntry, TLKR::TLStdAllocator<TimedMessageEntry>> EntryList;

  // Makes the queue on the heap and installs it (nothing when one exists: that one is
  // returned); null when the heap is exhausted.
  static TimedMessageQueue* Create(TLKR::TLAllocator* heap);
  // Appends an entry; the first one also starts the remaining time with its duration.
  void Push(tl_int32 messageId, float duration);

  // The frame's step: shows the front entry, moves to the next when its time is up,
  // and ends the queue (clearing the display) when the last one runs out.
  static void Step(float frameTime);
  // Zeroes the remaining time and empties the queue's list (the queue stays).
  static void Reset();
  // The front entry's message id and duration: -1 and 0 without a queue or entry.
  static tl_int32 GetFrontMessageId();
  static float GetFrontDuration();
  // Removes the front entry; nothing without a queue or entry.
  static void PopFront();

  static TimedMessageQueue* GetQueue();
  static float GetRemaining();
  const EntryList& GetEntries() const { return entries_; }

  ~TimedMessageQueue();

 private:
  explicit TimedMessageQueue(TLKR::TLAllocator* heap);

  tl_uint32 reserved_ = 0;
  EntryList entries_;
  TLKR::TLAllocator* heap_;
};

}  // namespace NS_ZARN
