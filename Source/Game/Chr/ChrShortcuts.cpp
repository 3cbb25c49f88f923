// Shortcuts the AI and animation side ask of a character.
#include "ClassLibrary/Core/Kernel/TLTypes.h"
#include "Source/Game/Chr/ChrFrameLinks.h"
#include "Source/Game/Chr/ChrIns.h"
#include "Source/Game/Chr/ChrRules.h"
#include "Source/Game/Rule/StatusRules.h"
#include "Source/Sys/GameMan/GameMan.h"

namespace NS_ZARN {

tl_float32 ChrFrameLinks::NextSharedRandom() {
  // Static, so its sequence carries on between calls made without a GameMan.
  static SimpleRandom fallback;
  GameMan* game = GameMan::GetInstance();
  return RandomUnitFloat(game ? game->simpleRandom : fallback);
}

ChrAnimBlendState& GetChrAnimBlendState() {
  static ChrAnimBlendState state;
  return state;
}

tl_float32 ChrIns::GetAnimBlendRandom(bool flag, tl_int32 index) {
  ChrAnimBlendState& s = GetChrAnimBlendState();
  const tl_int32 i = index == 1 ? 1 : 0;
  if (s.overrides[i] > 0.0f) return s.overrides[i];
  if (flag) return DrawHeadshotBlendRate();
  // -1 marks a percentage not drawn yet; after this one draw the value only advances by its
  // addend.
  if (s.percents[i] == -1) s.percents[i] = static_cast<tl_int32>(GetChrFrameLinks().NextSharedRandom() * 100.0f);
  // The step applies to a fresh draw too. Modulo 101 lets 100 itself occur: 95 with an addend of
  // 10 becomes 105 % 101 = 4, returned as 0.04.
  s.percents[i] = (s.percents[i] + s.addends[i]) % 101;
  return static_cast<tl_float32>(s.percents[i]) / 100.0f;
}

}  // namespace NS_ZARN
