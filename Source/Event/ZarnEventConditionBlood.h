// The conditions of the traces players leave: other players' bloodstains (the observer's
// own: touching one plays how its owner died), the local player's own bloodstain and the
// hero stains ("OnSelfBloodMark", "OnSelfHeroBloodMark": touching it gives back what was
// lost), the message menu's end ("OnBloodMenuClose") and the assessment after a
// cooperation ("OnPlayerAssessMenu"). The stains and the assessment come through
// EventOnlineLinks, the menus and the player through EventConditionLinks. Main thread only.
#pragma once

#include "Source/Event/ZarnEventCondition.h"

namespace NS_ZARN {

class ZarnEventConditionBlood : public ZarnEventCondition {
 public:
  static constexpr tl_int32 kActionKind = 5;
  static constexpr tl_int32 kPrompt = 50000100;
  static constexpr tl_float32 kReach = 1.0f;
  static constexpr tl_float32 kRest = 11.0f;
  explicit ZarnEventConditionBlood(ZarnEventObserver* owner) : ZarnEventCondition(owner, -1, 0, false, kActionKind) {}
  bool Update(ZarnEventProxy* proxy, tl_float32 dt) override;
  bool MatchNetMessage(tl_int32, tl_int32, tl_int32, tl_int32) override { return false; }
  void PrintDebug(std::u16string* text, tl_int8 line) override;

  tl_uint8 isWait = 1;
  tl_float32 waitTime = 0.0f;
};

class ZarnEventConditionSelfBlood : public ZarnEventCondition {
 public:
  static constexpr tl_int32 kMode = 33;
  static constexpr tl_int32 kActionKind = 2;
  static constexpr tl_int32 kPrompt = 50000200;
  static constexpr tl_int32 kHeroPrompt = 50000205;
  static constexpr tl_float32 kReach = 1.2f;
  static constexpr tl_int32 kMaxHeroPoints = 99;
  static constexpr tl_uint8 kRetrievedBit = 0x10;
  ZarnEventConditionSelfBlood(ZarnEventObserver* owner, tl_int32 eventId, bool once, tl_uint8 mask, bool hero)
      : ZarnEventCondition(owner, eventId, kMode, once, kActionKind), situationMask(mask), heroForm(hero ? 1 : 0) {}
  bool Update(ZarnEventProxy* proxy, tl_float32 dt) override;
  bool MatchNetMessage(tl_int32, tl_int32, tl_int32, tl_int32) override { return false; }
  bool ForceSuccess() override;
  void PrintDebug(std::u16string* text, tl_int8 line) override;

  tl_uint8 enabled = 1;
  tl_uint8 situationMask;
  tl_uint8 heroForm;

 private:
  bool UpdateOwn(ZarnEventProxy* proxy);
  bool UpdateHero();
};

class ZarnEventConditionBloodMenu : public ZarnEventCondition {
 public:
  static constexpr tl_int32 kMode = 38;
  ZarnEventConditionBloodMenu(ZarnEventObserver* owner, tl_int32 eventId, bool once, tl_float32 timeOut)
      : ZarnEventCondition(owner, eventId, kMode, once, 0), timeOut(timeOut) {}
  bool Update(ZarnEventProxy* proxy, tl_float32 dt) override;
  bool MatchNetMessage(tl_int32, tl_int32, tl_int32, tl_int32) override { return false; }
  void PrintDebug(std::u16string* text, tl_int8 line) override;

  // Stored and shown only.
  tl_float32 timeOut;
  tl_uint8 menuWasOpen = 0;
};

class ZarnEventConditionAssessMenu : public ZarnEventCondition {
 public:
  static constexpr tl_int32 kMode = 38;
  static constexpr tl_int32 kFiredMode = 40;
  ZarnEventConditionAssessMenu(ZarnEventObserver* owner, tl_int32 eventId, bool once, tl_int32 bossId)
      : ZarnEventCondition(owner, eventId, kMode, once, 0), bossId(bossId) {}
  bool Update(ZarnEventProxy* proxy, tl_float32 dt) override;
  bool MatchNetMessage(tl_int32, tl_int32, tl_int32, tl_int32) override { return false; }
  void PrintDebug(std::u16string* text, tl_int8 line) override;

  tl_int32 bossId;
  tl_uint8 menuWasOpen = 0;
  tl_uint8 dataReady = 0;
  tl_uint8 menuClosed = 0;
};

}  // namespace NS_ZARN
