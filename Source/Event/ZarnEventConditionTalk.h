// The event scripts' talk condition: the local player near a character (or, when no
// character has the id, a region of the observer) and in front of it. "OnTalkEvent" offers
// the talk prompt and fires on the press, withdrawing the prompt manager's talk slots while
// the player is not in front; the other forms fire on coming within the distance, leaving
// it, or turning away while near. The player and the target are looked up afresh at every
// update. Main thread only.
#pragma once

#include "Source/Event/ZarnEventCondition.h"

namespace NS_ZARN {

class ZarnEventConditionTalk : public ZarnEventCondition {
 public:
  enum State : tl_int32 { kAngle = 0, kAngleAction = 1, kIn = 2, kOut = 3, kAngleOut = 4 };
  static constexpr tl_int32 kActionKind = 11;
  // The message kind of each registered state (19-22; -1 for kAngle).
  static tl_int32 ModeOfState(tl_int32 state);

  ZarnEventConditionTalk(ZarnEventObserver* owner, tl_int32 eventId, bool once, tl_int32 talkState, tl_int32 targetId,
                         tl_float32 distance, tl_float32 angle, tl_int32 helpId, tl_int32 valueBufferId);
  bool Update(ZarnEventProxy* proxy, tl_float32 dt) override;
  bool MatchNetMessage(tl_int32 kind, tl_int32 param1, tl_int32 param2, tl_int32 param3) override;
  void PrintDebug(std::u16string* text, tl_int8 line) override;
  // While the event debug menu exists with its display on, after an update that found
  // the target, for event ids below 16000: the shape around the character of the id, or
  // else around the region of the id.
  void DrawDebug() override;

  tl_int32 targetId;
  tl_float32 distance;
  tl_uint8 isIn = 0;
  tl_uint8 isInAngle = 0;
  tl_int32 helpId;
  tl_float32 angle;
  tl_int32 valueBufferId;
  tl_int32 talkState;
  // 0 none found, 1 character, 2 region (of the last update).
  tl_int32 targetKind = 0;
  tl_uint8 updated = 0;
};

}  // namespace NS_ZARN
