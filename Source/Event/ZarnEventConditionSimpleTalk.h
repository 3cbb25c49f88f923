// The simple talk: a talk message sequence of the event manager's list moved on by one
// line each time the measured character stands within a distance of a test point on a
// target character or object, faces it and takes the prompt; walking out of the distance
// rewinds it. No Lua handler. The sequence is named by its serial number and found in the
// manager's list at every update; once it is gone the condition ends. A target found as a
// character is only looked up as a character from then on, one found as an object only as
// an object. Main thread only.
#pragma once

#include "Source/Event/ZarnEventConditionDistance.h"

namespace NS_ZARN {

class TalkMessageSequence;

class ZarnEventConditionSimpleTalk : public ZarnEventCondition {
 public:
  static constexpr tl_int32 kMode = 52;
  static constexpr tl_int32 kActionKind = 13;
  // The distance fields (kind unused, dmyPolyId -1) and the sequence.
  ZarnEventConditionSimpleTalk(ZarnEventObserver* owner, tl_int32 eventId, bool once, const EventDistanceParams& params,
                               const TalkMessageSequence* sequence);
  // Gives back its node under the event pages.
  ~ZarnEventConditionSimpleTalk() override;
  bool Update(ZarnEventProxy* proxy, tl_float32 dt) override;
  bool MatchNetMessage(tl_int32 kind, tl_int32 param1, tl_int32 param2, tl_int32 param3) override;
  void PrintDebug(std::u16string* text, tl_int8 line) override;
  // The distance condition's drawing with this condition's fields.
  void DrawDebug() override;

  EventDistanceParams p;
  tl_uint8 isIn = 0;
  tl_uint8 updated = 0;
  tl_uint8 debugShow = 0;
  tl_uint8 debugHighlight = 0;
  // The number of the condition's node under the event pages' "DistanceDraw" (0: none).
  tl_uint32 debugNode = 0;
  // 0 none found, 1 character, 3 object.
  tl_int32 targetKind = 0;
  tl_uint32 sequenceSerial;
};

}  // namespace NS_ZARN
