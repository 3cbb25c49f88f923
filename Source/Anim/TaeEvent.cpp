/*
 * Walks an animation's events through a cursor that the caller keeps between calls. Fill tests one
 * event against the window and copies its fields into the cursor; the flat and the group walk both
 * advance the cursor's indices and return on a match. A walk left before its null result continues
 * from its position on the next call.
 */
#include "Source/Anim/TaeEvent.h"

#include <cstring>

namespace NS_ZARN {

// Dividing paramSize avoids an overflow in index * 4 and admits whole words only: 10 bytes hold
// words 0 and 1.
tl_uint32 TaeEventCursor::GetParamWord(tl_uint32 index, tl_uint32 fallback) const {
  if (!params || paramSize / 4 <= index) return fallback;
  const tl_uint8* p = params + index * 4;
  return static_cast<tl_uint32>(p[0]) | (static_cast<tl_uint32>(p[1]) << 8) | (static_cast<tl_uint32>(p[2]) << 16) |
         (static_cast<tl_uint32>(p[3]) << 24);
}

tl_float32 TaeEventCursor::GetParamFloat(tl_uint32 index, tl_float32 fallback) const {
  if (!params || paramSize / 4 <= index) return fallback;
  const tl_uint32 word = GetParamWord(index);
  tl_float32 value;
  std::memcpy(&value, &word, 4);
  return value;
}

namespace {

// Fills the cursor for one event in a window, answering whether it qualifies.
bool Fill(TaeEventCursor* cursor, const TaeImage* image, tl_uint32 event, tl_float32 from, tl_float32 to,
          bool timed) {
  const tl_float32 start = event ? image->GetEventStart(event) : 0.0f;
  const tl_float32 end = event ? image->GetEventEnd(event) : 0.0f;
  // The negated form also rejects NaN times. An event 0.5..1.0 passes (0.9, 1.0] with leaving set
  // and fails (1.0, 1.1], since its end must lie beyond from.
  if (timed && !(start <= to && end > from)) return false;
  cursor->image = image;
  cursor->event = event;
  cursor->from = from;
  cursor->to = to;
  cursor->entered = timed && from != to && (start > from || (start == 0.0f && from == 0.0f));
  cursor->leaving = timed && from != to && to >= end;
  cursor->version = image->GetVersion();
  cursor->type = event ? image->GetEventType(event) : -1;
  const tl_uint32 params = event ? image->GetEventParams(event) : 0;
  cursor->params = params ? image->GetBytes() + params : nullptr;
  cursor->paramSize = params ? image->GetSize() - params : 0;
  return true;
}

TaeEventCursor* Flat(TaeEventCursor* cursor, tl_float32 from, tl_float32 to, TaeAnimation animation, bool timed) {
  if (!cursor) return nullptr;
  const tl_uint32 count = animation.GetEventCount();
  while (cursor->eventIndex < count) {
    // The index moves before the test, so the next call resumes after this event whether or not it
    // matched.
    const tl_uint32 event = animation.GetEvent(cursor->eventIndex++);
    cursor->animation = animation;
    cursor->group = 0;
    if (Fill(cursor, animation.GetImage(), event, from, to, timed)) return cursor;
  }
  cursor->eventIndex = 0;
  return nullptr;
}

}  // namespace

TaeEventCursor* NextEventInWindow(TaeEventCursor* cursor, tl_float32 from, tl_float32 to, TaeAnimation animation) {
  return Flat(cursor, from, to, animation, true);
}

TaeEventCursor* NextEvent(TaeEventCursor* cursor, TaeAnimation animation) {
  return Flat(cursor, 0.0f, 0.0f, animation, false);
}

TaeEventCursor* NextEventInWindowByGroup(TaeEventCursor* cursor, tl_float32 from, tl_float32 to,
                                         TaeAnimation animation) {
  if (!cursor) return nullptr;
  const TaeImage* image = animation.GetImage();
  const tl_uint32 groups = animation.GetGroupCount();
  while (cursor->groupIndex < groups) {
    const tl_uint32 group = animation.GetGroup(cursor->groupIndex);
    const tl_uint32 members = image->GetGroupMemberCount(group);
    while (cursor->memberIndex < members) {
      // groupIndex stays until the members run out, so a resumed walk finds its group again.
      // Member offset 0 goes through Fill as 0..0 and passes only when from < 0 <= to.
      const tl_uint32 event = image->GetGroupMember(group, cursor->memberIndex++);
      if (Fill(cursor, image, event, from, to, true)) {
        cursor->group = group;
        cursor->animation = animation;
        return cursor;
      }
    }
    ++cursor->groupIndex;
    cursor->memberIndex = 0;
  }
  cursor->groupIndex = 0;
  cursor->memberIndex = 0;
  return nullptr;
}

tl_int32 FireEventsInWindow(TaeAnimation animation, tl_float32 from, tl_float32 to, TaeAnimEvent& handler) {
  TaeEventCursor cursor;
  tl_int32 fired = 0;
  while (NextEventInWindow(&cursor, from, to, animation)) {
    handler.OnEvent(cursor);
    ++fired;
  }
  return fired;
}

tl_int32 FireEventsOfStep(TaeAnimation animation, tl_float32 prev, tl_float32 cur, tl_float32 duration,
                          TaeAnimEvent& handler) {
  // An animation without information has kind -1 and fires nothing here.
  if (animation.GetInfoKind() != 0) return 0;
  // With from at 0.0 an event 0..0 would fail end > from; -1.0 lets it fire.
  if (prev == 0.0f) prev = -1.0f;
  // With duration 2.0, prev 1.9 and cur 0.1 the windows are (1.9, 3.1] and (-1.1, 0.1]. An event
  // 0..2 overlaps both, so the handler gets it twice: leaving in the first, entered in the second.
  if (prev > cur) {
    return FireEventsInWindow(animation, prev, cur + duration + 1.0f, handler) +
           FireEventsInWindow(animation, prev - duration - 1.0f, cur, handler);
  }
  return FireEventsInWindow(animation, prev, cur, handler);
}

}  // namespace NS_ZARN
