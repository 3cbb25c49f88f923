// The two objects a character's action machines talk through: the event listener that
// turns the machines' external events into the action control's play operations and
// values, and the environment that answers the action scripts' numbered queries about
// input, the action state and the character. Both hold their action control and are
// owned by it (made by its Setup).
#pragma once

#include "ApplicationLibrary/VaRerez/VaRerezInterfaces.h"
#include "ClassLibrary/Core/Kernel/TLTypes.h"

namespace NS_ZARN {

class ActionCtrl;

class VaRerezActionEvent : public VaRerez::VaRerezEventListener {
 public:
  explicit VaRerezActionEvent(ActionCtrl* ctrl) : ctrl_(ctrl) {}
  // Marks the sender's slot as having raised an event, then acts on the event when it
  // carries the argument count its id expects.
  void OnEvent(const VaRerez::detail::VaRerezExternalEventTemp& event, VaRerez::VaRerezMachine* sender) override;

 private:
  ActionCtrl* ctrl_;
};

class VaRerezActionEnv : public VaRerez::VaRerezEnvironment {
 public:
  // The world character manager's debug random override of query 1003: -1 is off.
  static tl_int32 s_randomOverride;

  explicit VaRerezActionEnv(ActionCtrl* ctrl) : ctrl_(ctrl) {}
  // One query; unknown ids, queries without an action control and calls with the wrong
  // argument count answer the integer 0.
  VaRerez::VaRerezValue Query(const VaRerez::VaRerezEnvironmentQuery& call, VaRerez::VaRerezMachine* machine) override;

  // Query 1003's value from one draw: lo + (r mod (hi - lo + 1)) unsigned, the override
  // in its place when it is 0 or more, clamped to lo..hi; lo when hi is below lo.
  static tl_int32 RandomInRange(tl_int32 lo, tl_int32 hi, tl_uint32 draw, tl_int32 override);
  // Query 237's table: guard level 0..4 by damage level 0..11; 0 outside.
  static tl_int32 GuardReactionClass(tl_int32 guardLevel, tl_int32 damageLevel);

 private:
  ActionCtrl* ctrl_;
};

}  // namespace NS_ZARN
