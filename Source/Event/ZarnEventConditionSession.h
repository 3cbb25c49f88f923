// The session conditions of the event scripts: the summon result ("OnSessionInfo", which
// fires on every frame its result stays in a firing state), the party's membership
// ("OnSessionJustIn", "OnSessionIn", "OnSessionJustOut", "OnSessionOut") and the local
// player's death at another player's hand ("OnPlayerKill", at most once). The session
// and the signs come through EventOnlineLinks; the party's size through EventManLinks.
// Main thread only.
#pragma once

#include "Source/Event/ZarnEventCondition.h"

namespace NS_ZARN {

class ZarnEventConditionSessionInfo : public ZarnEventCondition {
 public:
  static constexpr tl_int32 kMode = 43;
  ZarnEventConditionSessionInfo(ZarnEventObserver* owner, tl_int32 eventId)
      : ZarnEventCondition(owner, eventId, kMode, false, 0) {}
  bool Update(ZarnEventProxy* proxy, tl_float32 dt) override;
  bool MatchNetMessage(tl_int32, tl_int32, tl_int32, tl_int32) override { return false; }
  void PrintDebug(std::u16string* text, tl_int8 line) override;

  tl_uint8 resultReported = 0;
  tl_int32 summonResult = 0;
  tl_int32 forceSummonResult = 0;
};

class ZarnEventConditionSession : public ZarnEventCondition {
 public:
  enum Type : tl_int32 { kJustIn = 0, kIn = 1, kJustOut = 2, kOut = 3 };
  static constexpr tl_int32 kFirstMode = 34;
  ZarnEventConditionSession(ZarnEventObserver* owner, tl_int32 eventId, bool once, tl_int32 type)
      : ZarnEventCondition(owner, eventId, kFirstMode + type, once, 0), sessionType(type) {}
  bool Update(ZarnEventProxy* proxy, tl_float32 dt) override;
  bool MatchNetMessage(tl_int32, tl_int32, tl_int32, tl_int32) override { return false; }
  bool ForceSuccess() override;
  void PrintDebug(std::u16string* text, tl_int8 line) override;

  tl_int32 sessionType;
  tl_uint8 wasInSession = 1;
};

class ZarnEventConditionPK : public ZarnEventCondition {
 public:
  static constexpr tl_int32 kMode = 32;
  static constexpr tl_int32 kFirstRemotePlayer = 10001;
  ZarnEventConditionPK(ZarnEventObserver* owner, tl_int32 eventId, bool once)
      : ZarnEventCondition(owner, eventId, kMode, once, 0) {}
  bool Update(ZarnEventProxy* proxy, tl_float32 dt) override;
  // A peer's message of this condition ends a one-shot one (its parameters not compared).
  bool MatchNetMessage(tl_int32 kind, tl_int32 param1, tl_int32 param2, tl_int32 param3) override;
  bool ForceSuccess() override { return true; }
  void PrintDebug(std::u16string* text, tl_int8 line) override;

  tl_uint8 detected = 0;
  tl_int32 killerEntityId = -1;
};

}  // namespace NS_ZARN
