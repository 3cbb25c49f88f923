// Time-act event walks: the events of one animation whose time range overlaps a window
// of local time, handed to a handler one by one.
//
// Window test: an event qualifies for (from, to] when start <= to and end > from;
// entered = from != to and (start > from, or start = 0 and from = 0);
// leaving = from != to and to >= end.
#pragma once

#include "Source/Anim/TaeFile.h"

namespace NS_ZARN {

// What a handler receives for one event.
struct TaeEventCursor {
  tl_int32 type = -1;                // -1 when the event has no body
  const tl_uint8* params = nullptr;  // the parameter block, null when none
  tl_uint32 paramSize = 0;           // bytes from the parameter block to the end of the image
  tl_float32 from = 0.0f;            // window start (previous time)
  tl_float32 to = 0.0f;              // window end (current time)
  bool entered = false;
  bool leaving = false;
  tl_uint8 version = 0;
  const TaeImage* image = nullptr;
  tl_uint32 event = 0;       // offset of the event entry
  tl_uint32 group = 0;       // group walk: offset of the group
  TaeAnimation animation;    // the walked animation
  tl_uint32 groupIndex = 0;  // group walk position
  tl_uint32 memberIndex = 0;
  tl_uint32 eventIndex = 0;  // flat walk position

  tl_float32 GetStart() const { return image && event ? image->GetEventStart(event) : 0.0f; }
  tl_float32 GetEnd() const { return image && event ? image->GetEventEnd(event) : 0.0f; }
  // Parameter word `index`, or `fallback` when the block does not hold it.
  tl_uint32 GetParamWord(tl_uint32 index, tl_uint32 fallback = 0) const;
  tl_float32 GetParamFloat(tl_uint32 index, tl_float32 fallback = 0.0f) const;
};

// The handler base of the time-act events.
class TaeAnimEvent {
 public:
  explicit TaeAnimEvent(void* owner = nullptr) : owner_(owner) {}
  virtual void OnEvent(const TaeEventCursor& cursor) { (void)cursor; }
  virtual ~TaeAnimEvent() {}
  void* GetOwner() const { return owner_; }

 private:
  void* owner_;
};

// Flat walk: the cursor filled for the next event that overlaps (from, to], or null at
// the end (the walk position is then reset to 0).
TaeEventCursor* NextEventInWindow(TaeEventCursor* cursor, tl_float32 from, tl_float32 to, TaeAnimation animation);
// Every event in order, no time test; entered and leaving are false.
TaeEventCursor* NextEvent(TaeEventCursor* cursor, TaeAnimation animation);
// Group walk: groups in order, members in order; a missing member counts as 0..0.
TaeEventCursor* NextEventInWindowByGroup(TaeEventCursor* cursor, tl_float32 from, tl_float32 to,
                                         TaeAnimation animation);
// Hands every event of the window to the handler; the number handed over.
tl_int32 FireEventsInWindow(TaeAnimation animation, tl_float32 from, tl_float32 to, TaeAnimEvent& handler);
// The windows of one step of a playing animation from `prev` to `cur` local time: a
// previous time of exactly 0.0 counts as -1.0; a wrap (prev > cur) fires
// (prev, cur + duration + 1] and then (prev - duration - 1, cur].
tl_int32 FireEventsOfStep(TaeAnimation animation, tl_float32 prev, tl_float32 cur, tl_float32 duration,
                          TaeAnimEvent& handler);

}  // namespace NS_ZARN
