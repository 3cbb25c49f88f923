// The observer's own item condition: each frame it offers one pick-up prompt for the map
// item of each list nearest the local player (reach 1, height tolerance 1), and when a
// prompt is taken the item is picked up and the "LuaCall" handler of event 4010 runs with
// the pick-up value. It never ends. Main thread only.
#pragma once

#include "Source/Event/ZarnEventCondition.h"

namespace NS_ZARN {

class ZarnEventConditionItem : public ZarnEventCondition {
 public:
  static constexpr tl_int32 kActionKind = 17;
  static constexpr tl_int32 kPickUpEventId = 4010;
  explicit ZarnEventConditionItem(ZarnEventObserver* owner) : ZarnEventCondition(owner, -1, 0, false, kActionKind) {}
  bool Update(ZarnEventProxy* proxy, tl_float32 dt) override;
  bool MatchNetMessage(tl_int32, tl_int32, tl_int32, tl_int32) override { return false; }
  void PrintDebug(std::u16string* text, tl_int8 line) override;
};

}  // namespace NS_ZARN
