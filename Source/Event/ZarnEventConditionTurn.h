// The turn on the spot: a character's yaw follows its turn animation's progress from the
// starting yaw to the starting yaw plus the change, and the condition ends when the
// animation is over (firing kind 25 when "OnTurnCharactorEnd" made it). It skips its
// first update and waits while the character is missing. Main thread only.
#pragma once

#include "Source/Event/ZarnEventCondition.h"

namespace NS_ZARN {

class ZarnEventConditionTurn : public ZarnEventCondition {
 public:
  static constexpr tl_int32 kMode = 25;
  // The turn animation for a signed yaw change: below -pi/2 7413, -pi/2 to 0 7411, 0 to
  // pi/2 7412, above pi/2 7414; exactly 0 none (0).
  static tl_int32 AnimationForYaw(tl_float32 yaw);

  ZarnEventConditionTurn(ZarnEventObserver* owner, tl_int32 eventId, tl_int32 mainChrId, tl_int32 targetChrId,
                         const tl_float32 startAngles[4], tl_float32 angleInterval, tl_int32 animId, bool pushFunc);
  bool Update(ZarnEventProxy* proxy, tl_float32 dt) override;
  void PrintDebug(std::u16string* text, tl_int8 line) override;
  bool GetNetMatchParams(tl_int32* param2, tl_int32* param3) const override {
    *param2 = mainChrId;
    *param3 = targetChrId;
    return true;
  }

  tl_float32 startAngles[4];
  tl_int32 mainChrId;
  tl_int32 targetChrId;
  tl_float32 timeCount = 0.0f;
  tl_float32 angleInterval;
  tl_float32 endFrame = 0.0f;
  tl_int32 m_nAnimID;
  tl_int8 m_nSkipFrame = 1;
  tl_uint8 m_bIsPushFunc;

 private:
  // One step of the turn: true when it is complete.
  bool Step(ZarnEventProxy* proxy);
};

}  // namespace NS_ZARN
