// The summon-sign conditions: other players' signs (the observer's own: standing at one
// offers its prompt, accepting its dialog starts the summon and rests the prompt for 16 s),
// the player's own sign (its prompt opens the own-sign dialog, whose "yes" withdraws the
// sign), the move between mini-block groups (which withdraws the own signs with a notice)
// and the sign menu (made when the player uses a summon-sign item; it sends the sign in its
// first frame). The signs, the dialogs and the online sign database come through
// EventOnlineLinks, the player and the menu's state values through EventConditionLinks and
// the own-sign state through the event manager. Main thread only.
#pragma once

#include "Source/Event/ZarnEventCondition.h"

namespace NS_ZARN {

class ZarnEventConditionSOS : public ZarnEventCondition {
 public:
  static constexpr tl_int32 kActionKind = 4;
  static constexpr tl_float32 kReach = 1.2f;
  static constexpr tl_float32 kRest = 16.0f;
  explicit ZarnEventConditionSOS(ZarnEventObserver* owner) : ZarnEventCondition(owner, -1, 0, false, kActionKind) {}
  bool Update(ZarnEventProxy* proxy, tl_float32 dt) override;
  bool MatchNetMessage(tl_int32, tl_int32, tl_int32, tl_int32) override { return false; }
  void PrintDebug(std::u16string* text, tl_int8 line) override;
  // The prompt of a sign kind, and the script function its accepted summon calls (null: none).
  static tl_int32 PromptOf(tl_int32 kind);
  static const char* ScriptOf(tl_int32 kind);

  tl_uint8 isWait = 1;
  tl_float32 waitTime = 0.0f;
  tl_uint8 dialogWasOpen = 0;
  tl_uint8 situationMask = 255;
  tl_int32 signId = -1;
};

class ZarnEventConditionSelfSos : public ZarnEventCondition {
 public:
  static constexpr tl_int32 kMode = 55;
  static constexpr tl_int32 kFiredMode = 33;
  static constexpr tl_int32 kActionKind = 1;
  static constexpr tl_float32 kReach = 1.2f;
  explicit ZarnEventConditionSelfSos(ZarnEventObserver* owner)
      : ZarnEventCondition(owner, -1, kMode, false, kActionKind) {}
  bool Update(ZarnEventProxy* proxy, tl_float32 dt) override;
  bool MatchNetMessage(tl_int32, tl_int32, tl_int32, tl_int32) override { return false; }
  bool ForceSuccess() override;
  void PrintDebug(std::u16string* text, tl_int8 line) override;
  // The prompt of an own-sign kind (0 for kinds without one).
  static tl_int32 PromptOf(tl_int32 kind);

  tl_uint8 doesAction = 1;
};

class ZarnEventConditionMoveMiniBlock : public ZarnEventCondition {
 public:
  static constexpr tl_int32 kMode = 44;
  explicit ZarnEventConditionMoveMiniBlock(ZarnEventObserver* owner)
      : ZarnEventCondition(owner, -1, kMode, false, 0) {}
  // Going, it leaves the own sign not posted.
  ~ZarnEventConditionMoveMiniBlock() override;
  bool Update(ZarnEventProxy* proxy, tl_float32 dt) override;
  bool MatchNetMessage(tl_int32, tl_int32, tl_int32, tl_int32) override { return false; }
  bool ForceSuccess() override;
  void PrintDebug(std::u16string* text, tl_int8 line) override;

  tl_int32 lastMiniBlockId = -1;
};

class ZarnEventConditionSosMenu : public ZarnEventCondition {
 public:
  static constexpr tl_int32 kMode = 38;
  // The player's sign-use bit it clears (the player sets it when it makes the condition).
  static constexpr tl_uint8 kMenuBit = 0x02;
  ZarnEventConditionSosMenu(ZarnEventObserver* owner, tl_int32 kind)
      : ZarnEventCondition(owner, -1, kMode, true, 0), signKind(kind) {}
  bool Update(ZarnEventProxy* proxy, tl_float32 dt) override;
  bool MatchNetMessage(tl_int32, tl_int32, tl_int32, tl_int32) override { return false; }
  void PrintDebug(std::u16string* text, tl_int8 line) override;

  tl_uint8 wasShowing = 0;
  tl_int32 signKind;
};

// The player asks for the sign menu of a kind: the event manager keeps the sign's kind,
// position and rotation and the observer gains the menu condition. False without event
// manager or observer.
bool RegisterSosMenuCondition(tl_int32 kind, const tl_float32 position[4], const tl_float32 rotation[4]);

}  // namespace NS_ZARN
