// The request record of the manipulators: its reset and latch rules, the press and
// release edges the action environment reads, and the face direction.
#include <gtest/gtest.h>

#include "Source/Chr/ChrCtrl.h"
#include "Source/Chr/tests/ChrCtrlTestSupport.h"
#include "Source/Chr/ChrManipulator.h"

namespace chrtest {

using namespace NS_ZARN;

namespace {

// A form that begins its frame like the pad (latch, then reset) or like the AI (reset
// only) and raises the kinds it is given.
class ScriptedManipulator : public ChrManipulator {
 public:
  explicit ScriptedManipulator(bool latches) : latches_(latches) {}
  void Frame(std::initializer_list<tl_int32> kinds) {
    // The latch has to come before the reset: it keeps the last frame's requests as the previous
    // ones. After the reset there would be nothing left to keep, and a kind held for several
    // frames would read as pressed in each of them.
    if (latches_) LatchRequests();
    ResetRequests();
    for (tl_int32 k : kinds) Raise(k);
  }

 private:
  bool latches_;
};

}  // namespace

TEST(ChrManipulator, TheBaseAnswersWithItsResetState) {
  ChrManipulator m;
  PlainCtrl ctrl;
  m.Update(1.0f / 30.0f, &ctrl);
  m.PostUpdate(&ctrl);
  EXPECT_EQ(m.GetKind(), 0);
  EXPECT_FALSE(m.IsNetworkDriven() || m.IsBattleState() || m.IsSynced() || m.hasRequest);
  EXPECT_FALSE(m.TakePositionReceived() || m.TakeStateReceived() || m.TakeAllReceived());
  for (bool r : m.requests) EXPECT_FALSE(r);
  EXPECT_EQ(m.actionTypeRequest, -1);
  EXPECT_EQ(m.netActiveStateId, -1);
  EXPECT_EQ(m.pendingRequest, -1);
  EXPECT_EQ(m.GetNetAttachRef(), -1);
  // Filled with ones so that the zeros checked below prove that the getter writes all four
  // components.
  Vec4 v{1.0f, 1.0f, 1.0f, 1.0f};
  m.GetNetAngles(&v);
  EXPECT_TRUE(v.x == 0.0f && v.y == 0.0f && v.z == 0.0f && v.w == 0.0f);
  ManipulatorTarget t;
  // Handle 5 and empty = false differ from the reset state, so the checks fail if the base leaves
  // the caller's target untouched.
  t.handle = 5;
  t.empty = false;
  m.GetTarget(&t);
  EXPECT_EQ(t.handle, -1);
  EXPECT_EQ(t.chr, nullptr);
  EXPECT_TRUE(t.empty);
  EXPECT_EQ(t.position.w, 1.0f);
  EXPECT_EQ(t.referencePoint.w, 1.0f);
}

// Both edges come from comparing the current requests with the latched ones. Traced over the five
// frames off, on, on, off, off: frame 1 is pressed, frame 2 is merely held, frame 3 is released,
// and in frame 4 both sides are false again. hasRequest follows the current frame alone.
TEST(ChrManipulator, AKindHeldTwoFramesIsPressedOnlyInTheFirst) {
  ScriptedManipulator pad(true);
  const struct {
    bool on, pressed, released;
  } frames[] = {{false, false, false}, {true, true, false}, {true, false, false}, {false, false, true},
                {false, false, false}};
  int n = 0;
  for (const auto& f : frames) {
    if (f.on)
      pad.Frame({ReqBackStep});
    else
      pad.Frame({});
    EXPECT_EQ(pad.IsPressed(ReqBackStep), f.pressed) << n;
    EXPECT_EQ(pad.IsReleased(ReqBackStep), f.released) << n;
    EXPECT_EQ(pad.hasRequest, f.on) << n;
    ++n;
  }
}

// Without a latch prevRequests stays false, so a kind the AI repeats counts as a new press every
// frame, and dropping it gives no release edge. Code that waits for IsReleased gets no answer from
// this form.
TEST(ChrManipulator, TheAiFormNeverLatches) {
  ScriptedManipulator ai(false);
  for (int frame = 0; frame < 3; ++frame) {
    ai.Frame({ReqRightAction});
    EXPECT_TRUE(ai.IsPressed(ReqRightAction)) << frame;
    EXPECT_FALSE(ai.prevRequests[ReqRightAction]);
  }
  ai.Frame({});
  EXPECT_FALSE(ai.IsReleased(ReqRightAction));
}

TEST(ChrManipulator, ResetAndInitKeepWhatEachFormWritesItself) {
  ChrManipulator m;
  m.cameraAngles = Vec4{0.1f, 0.2f, 0.0f, 0.0f};
  m.cameraInput = Vec4{0.5f, -0.5f, 0.0f, 0.0f};
  m.armStyleRequest = 3;
  m.equipSlotRequests[2] = 1;
  m.netPassiveStateId = 7;
  m.flickDir.y = 1.0f;
  m.holdTime[0] = 0.5f;
  m.moveDir.z = 1.0f;
  m.positionCorrection.x = 0.25f;
  m.dashRequest = true;
  m.actionTypeRequest = 4;
  // Raise sets both the kind's entry and hasRequest; the reset has to clear the two together.
  m.Raise(3);
  m.ResetRequests();
  EXPECT_EQ(m.cameraAngles.y, 0.2f);
  EXPECT_EQ(m.cameraInput.y, -0.5f);
  EXPECT_EQ(m.armStyleRequest, 3);
  EXPECT_EQ(m.equipSlotRequests[2], 1);
  EXPECT_EQ(m.netPassiveStateId, 7);
  EXPECT_EQ(m.flickDir.y, 1.0f);
  EXPECT_EQ(m.holdTime[0], 0.5f);
  EXPECT_EQ(m.moveDir.z, 0.0f);
  EXPECT_EQ(m.positionCorrection.x, 0.0f);
  EXPECT_FALSE(m.dashRequest || m.requests[3] || m.hasRequest);
  EXPECT_EQ(m.actionTypeRequest, -1);

  // Init: the target and camera angles take the character's angles; the camera input goes.
  m.Raise(5);
  // Written again after the reset because Init, unlike ResetRequests, must leave the position
  // correction alone.
  m.positionCorrection.x = 0.25f;
  const Vec4 angles{0.0f, 1.5f, 0.0f, 0.0f};
  m.Init(Vec4{1.0f, 2.0f, 3.0f, 1.0f}, angles, nullptr);
  EXPECT_EQ(m.targetAngles.y, 1.5f);
  EXPECT_EQ(m.cameraAngles.y, 1.5f);
  // The x set to 0.1 above is gone: Init replaces the whole camera angle vector, not just the yaw.
  EXPECT_EQ(m.cameraAngles.x, 0.0f);
  EXPECT_EQ(m.cameraInput.y, 0.0f);
  EXPECT_FALSE(m.requests[5] || m.hasRequest);
  EXPECT_EQ(m.positionCorrection.x, 0.25f);
  EXPECT_EQ(m.armStyleRequest, 3);

  m.SetPositionCorrection(Vec4{0.0f, 0.5f, 0.0f, 0.0f});
  EXPECT_EQ(m.positionCorrection.y, 0.5f);
}

TEST(ChrManipulator, FaceDirectionIsTheNegatedThirdColumn) {
  PlainCtrl ctrl;
  // The fourth column holds the translation. Its values 40, 80 and 120 are there to show up if the
  // wrong column is read: the third column (3, 7, -11) must come out as (-3, -7, 11) with w 0.
  const tl_float32 rows[3][4] = {{1, 2, 3, 40}, {5, 6, 7, 80}, {9, 10, -11, 120}};
  for (int r = 0; r < 3; ++r)
    for (int c = 0; c < 4; ++c) ctrl.modelMatrix.m[r][c] = rows[r][c];
  ChrManipulator base;
  ScriptedManipulator pad(true);
  for (const ChrManipulator* m : {static_cast<const ChrManipulator*>(&base), static_cast<const ChrManipulator*>(&pad)}) {
    Vec4 d{9.0f, 9.0f, 9.0f, 9.0f};
    m->GetFaceDirection(&d, &ctrl);
    EXPECT_EQ(d.x, -3.0f);
    EXPECT_EQ(d.y, -7.0f);
    EXPECT_EQ(d.z, 11.0f);
    EXPECT_EQ(d.w, 0.0f);
  }
  // An identity transform faces -z.
  PlainCtrl fresh;
  Vec4 d;
  base.GetFaceDirection(&d, &fresh);
  EXPECT_EQ(d.z, -1.0f);
}

TEST(ChrCtrl, ActiveManipulatorAndMoveParameterIndex) {
  PlainCtrl ctrl;
  ChrManipulator normal, over;
  EXPECT_EQ(ctrl.GetActiveManipulator(), nullptr);
  ctrl.manipulator = &normal;
  EXPECT_EQ(ctrl.GetActiveManipulator(), &normal);
  // The override wins while it is set, although the normal manipulator is still in place.
  ctrl.overrideManipulator = &over;
  EXPECT_EQ(ctrl.GetActiveManipulator(), &over);
  EXPECT_EQ(ctrl.ctrlFlags, 0x03);

  for (tl_int32 i = 0; i < ChrCtrl::kMoveParamCount; ++i) ctrl.moveParamIds[i] = 100 + i;
  const struct {
    // Valid indices run from 0 to 19. Both -1 and 20 fall back to the first entry, id 100, instead
    // of reading outside the array, while 19 still reaches the last one, id 119.
    tl_int32 index, id;
  } cases[] = {{-1, 100}, {20, 100}, {0, 100}, {19, 119}, {5, 105}};
  for (const auto& c : cases) {
    ctrl.moveParamIndex = c.index;
    EXPECT_EQ(ctrl.GetMoveParamId(), c.id) << c.index;
  }
}

}  // namespace chrtest
