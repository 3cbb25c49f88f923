// The controller's rules for moving and turning, the network look target and the
// landing notice.
#include <gtest/gtest.h>

#include <cmath>

#include "Source/Chr/ChrCtrl.h"
#include "Source/Chr/tests/ChrCtrlTestSupport.h"

namespace chrtest {

using namespace NS_ZARN;

// Each row changes only the fields its setter names, so the rest of the input keeps its defaults.
// The letters give precedence: a network-driven character gets back both permissions that rules a,
// b, c, e or f would take, while the ladder byte (h) and no-move (i) still refuse both after that.
TEST(ChrCtrl, PermissionRulesInOrder) {
  using In = ChrCtrlPermissionInput;
  struct Case {
    const char* name;
    // A plain function pointer, so the setters must be lambdas without captures.
    void (*set)(In&);
    bool move, turn;
  };
  // Both low control bits are needed: 0x01 lacks bit 1 and 0x06 lacks bit 0, and either one
  // refuses moving and turning. A missing parameter row refuses both even with walk type 1.
  const Case cases[] = {
      {"plain", [](In&) {}, true, true},
      {"a: action flag bit 0", [](In& i) { i.actionFlagBit0 = true; }, true, false},
      {"a: no default move", [](In& i) { i.moveAllowedDefault = false; }, false, true},
      {"b: special state 15", [](In& i) { i.specialState15 = true; }, false, true},
      {"c: walk type 0", [](In& i) { i.hasParamRef = true; }, false, false},
      {"c: row missing", [](In& i) { i.hasParamRef = true, i.paramRowMissing = true, i.walkAnimType = 1; }, false,
       false},
      {"c: walk type set", [](In& i) { i.hasParamRef = true, i.walkAnimType = 1; }, true, true},
      {"g over c: network-driven", [](In& i) { i.hasParamRef = true, i.networkDriven = true; }, true, true},
      {"d: not in battle", [](In& i) { i.moveOnlyInBattle = true; }, false, true},
      {"d: in battle", [](In& i) { i.moveOnlyInBattle = true, i.battleState = true; }, true, true},
      {"e: ladder", [](In& i) { i.ladderState = 2; }, true, false},
      {"f: locked", [](In& i) { i.moveLocked = true; }, false, false},
      {"f: ctrl bit 1 clear", [](In& i) { i.ctrlFlags = 0x01; }, false, false},
      {"f: ctrl bit 0 clear", [](In& i) { i.ctrlFlags = 0x06; }, false, false},
      {"g over f: network-driven", [](In& i) { i.ctrlFlags = 0x01, i.networkDriven = true; }, true, true},
      {"g over a, b, e", [](In& i) { i.actionFlagBit0 = i.specialState15 = true, i.ladderState = 0, i.networkDriven = true; },
       true, true},
      {"h over g: ladder byte", [](In& i) { i.networkDriven = true, i.ladderStateByteSet = true; }, false, false},
      {"i over g: no move", [](In& i) { i.networkDriven = true, i.noMove = true; }, false, false},
  };
  for (const Case& c : cases) {
    // A fresh input per row keeps one row's settings out of the next.
    In in;
    c.set(in);
    const ChrCtrlPermissions p = EvaluateChrCtrlPermissions(in);
    EXPECT_EQ(p.moveAllowed, c.move) << c.name;
    EXPECT_EQ(p.turnAllowed, c.turn) << c.name;
  }
}

// The step is chosen by d, the yaw times the factor in degrees: 0.2 x 10 = 2 rad = 114.6, which
// gives pi. The sign carries over to the target. At 28.6 no step is reached and the result is the
// unscaled yaw, 0.05 rather than 0.5.
TEST(ChrCtrl, NetworkLookTargetIsQuantised) {
  const double pi = 3.14159265358979323846;
  const struct {
    tl_float32 yaw, factor;
    double target;
  } cases[] = {
      {0.2f, 10.0f, pi},          // d = 114.6
      {0.03f, 30.0f, pi / 4.0},   // d = 51.6
      {-0.2f, 10.0f, -pi},
      {0.12f, 10.0f, pi / 2.0},   // d = 68.8
      {-0.06f, 10.0f, -pi / 4.0}, // d = 34.4
      {0.05f, 10.0f, 0.05},       // d = 28.6: the yaw itself
      {0.0f, 30.0f, 0.0},
  };
  for (const auto& c : cases)
    EXPECT_FLOAT_EQ(QuantiseNetLookYaw(c.yaw, c.factor), static_cast<tl_float32>(c.target)) << c.yaw << " x " << c.factor;
}

TEST(ChrCtrl, OnlyAFallAboveThirtyCentimetresReachesTheManipulator) {
  EXPECT_FALSE(LandingNotifiesManipulator(0.2f));
  // The limit is exclusive: a fall of exactly 0.3 is not passed on.
  EXPECT_FALSE(LandingNotifiesManipulator(0.3f));
  EXPECT_TRUE(LandingNotifiesManipulator(0.31f));
}

}  // namespace chrtest

namespace chrtest {

TEST(ChrCtrlPlayAnim, WithoutMediatorOrPastTheSlotsNothingPlays) {
  PlainCtrl ctrl;
  // Slot 0 is refused too, as this controller has no mediator.
  for (tl_int32 slot : {0, 28, 29, -1}) {
    const NS_ZARN::MediatorHandle h = ctrl.PlayAnim(3000, slot, 1, 0.0f, 0);
    EXPECT_EQ(h.animId, -1) << slot;
    // A refused call answers slot 30 whatever slot was asked for, so the handle doesn't echo the
    // request.
    EXPECT_EQ(h.slot, 30) << slot;
  }
}

}  // namespace chrtest
