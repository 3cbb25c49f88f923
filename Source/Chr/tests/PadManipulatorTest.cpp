// The pad manipulator scripted frame by frame over a fake world: the BackStep key's
// back step, run and run-jump, the stick reversal, the flick, quick keys, the bow's
// attack kinds, the status packets and the replay file.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <map>
#include <set>
#include <string>

#include "Source/Chr/ActionFlags.h"
#include "Source/Chr/ChrCtrl.h"
#include "Source/Chr/tests/ChrCtrlTestSupport.h"
#include "Source/Chr/PadManipulator.h"

namespace chrtest {

using namespace NS_ZARN;

namespace {

// Stands in for the world around a PadManipulator, built from plain fields, so that a test scripts
// a frame by setting keys, stick and character state and then calling Update. The manipulator
// reads them through its environment pointer and leaves its requests, directions and timers in its
// own fields, where the tests look. PostUpdate leads to the status records and replay frames,
// which come back through SendStatus and WriteReplayFile. Keys and stick keep their values until a
// test changes them, and timers carry over between frames of one manipulator, so cases that must
// not affect each other build a new one.
class FakePadEnv : public PadManipulatorEnv {
 public:
  // Neither set is derived from the other: a key going down needs an entry in both, and the
  // pressed entry has to be removed for the next frame or it counts as pressed again.
  std::set<tl_int32> held, pressed;
  std::map<tl_int32, tl_float32> analog;
  bool player = true;
  std::map<tl_int32, tl_int32> paramWords;
  Vec4 angles = {0.0f, 0.0f, 0.0f, 0.0f};
  Vec4 position = {1.0f, 2.0f, 3.0f, 1.0f};
  bool restricted = false, lockedOn = false;
  tl_int32 hp = 100, maxHp = 100, armStyle = 1, walkState = 0;
  bool hasRight = false;
  PadWeaponRow right;
  bool recording = false;
  bool writeOk = true;
  bool target = false;
  ActionFlags flags;
  std::vector<std::pair<tl_int32, std::vector<tl_uint8>>> sent;
  std::string fileName;
  std::vector<tl_uint8> fileBytes;
  tl_int32 writes = 0;

  bool Held(tl_int32 i) override { return held.count(i) != 0; }
  bool Pressed(tl_int32 i) override { return pressed.count(i) != 0; }
  // The count check keeps a mere read from adding an entry to the map.
  tl_float32 Analog(tl_int32 i) override { return analog.count(i) ? analog[i] : 0.0f; }
  bool PadTaken() override { return false; }
  bool IsPlayerCharacter() override { return player; }
  bool GetParamRowWord(tl_int32 w, tl_int32* out) override {
    if (!paramWords.count(w)) return false;
    *out = paramWords[w];
    return true;
  }
  Vec4 GetAngles() override { return angles; }
  Vec4 GetPosition() override { return position; }
  bool IsRestricted() override { return restricted; }
  bool NoMove() override { return false; }
  bool NoAttack() override { return false; }
  bool IsLockedOn() override { return lockedOn; }
  tl_int32 GetHp() override { return hp; }
  tl_int32 GetMaxHp() override { return maxHp; }
  tl_int32 GetArmStyle() override { return armStyle; }
  tl_int32 GetArmStyleThirdValue() override { return 0; }
  bool IsPlayingEventAnimation() override { return false; }
  // Only the right hand can have a weapon, and the second argument is ignored. Without a row the
  // output is left untouched.
  bool GetWeaponRow(bool r, tl_int32, PadWeaponRow* out) override {
    if (!r || !hasRight) return false;
    *out = right;
    return true;
  }
  // The point is filled in even when there is no target; only the return value tells the two
  // apart.
  bool HasCurrentTarget(tl_float32 p[3]) override {
    p[0] = p[1] = p[2] = 7.0f;
    return target;
  }
  tl_int32 GetWalkState() override { return walkState; }
  bool IsRecording() override { return recording; }
  tl_int32 GetRecordFileNumber() override { return 3; }
  ActionFlags* GetActionFlags() override { return &flags; }
  void SetCommandResetRequest() override {}
  // The two words differ so that a swap of the machines shows in the replay frame.
  tl_uint32 GetMachineState(tl_int32 m) override { return m == 0 ? 0x11u : 0x22u; }
  tl_uint32 GetEventAnimWord() override { return 0; }
  std::map<tl_int32, tl_int32> menuWords;
  tl_int32 gestureSelection = -1, debugGesture = -1;
  std::map<tl_int32, tl_int32> gestureSlotKinds;
  tl_int32 GetMenuWord(tl_int32 w) override { return menuWords.count(w) ? menuWords[w] : 0; }
  // Writes go back into the map, which lets a test see that a command word was consumed.
  void SetMenuWord(tl_int32 w, tl_int32 v) override { menuWords[w] = v; }
  bool DialogBlocking() override { return false; }
  bool PendingMenuRequest(tl_int32) override { return false; }
  // Even groups answer 0 and odd ones 1, so both directions of the switch can be tested.
  tl_int32 GetEquipAlternative(tl_int32 group) override { return group % 2; }
  tl_int32 GetGestureMenuSelection() override { return gestureSelection; }
  bool GetGestureSlotKind(tl_int32 slot, tl_int32* kind) override {
    if (!gestureSlotKinds.count(slot)) return false;
    *kind = gestureSlotKinds[slot];
    return true;
  }
  tl_int32 GetDebugGestureKind() override { return debugGesture; }
  Vec4 lockPoint = {1.0f, 2.0f, 3.0f, 1.0f};
  bool GetLockTargetPoint(Vec4* out) override {
    *out = lockPoint;
    return lockedOn;
  }
  tl_float32 GetEyeHeight() override { return 0.0f; }
  // Without a lock nothing is written, so the caller has to mark its target empty itself.
  bool GetLockOnTarget(ManipulatorTarget* out) override {
    if (!lockedOn) return false;
    out->handle = 77;
    out->empty = false;
    return true;
  }
  void SendStatus(tl_int32 kind, const tl_uint8 (&rec)[PadStatusRecord::kSize]) override {
    // The record is copied, since the array belongs to the caller and the tests read it after the
    // call.
    sent.emplace_back(kind, std::vector<tl_uint8>(rec, rec + PadStatusRecord::kSize));
  }
  bool WriteReplayFile(const char* name, const std::vector<tl_uint8>& bytes) override {
    // Attempts are counted, failed ones included.
    ++writes;
    fileName = name;
    fileBytes = bytes;
    return writeOk;
  }
  bool GetPlayerSummary(tl_uint8 (&out)[112]) override {
    // A fill value that is easy to recognise at the end of the replay file.
    std::memset(out, 0xAB, 112);
    return true;
  }
};

// At this step 0.12 s is 3.6 frames and 0.06 s is 1.8, so neither limit falls exactly on a frame.
constexpr tl_float32 kDt = 1.0f / 30.0f;

class PadManipulatorTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The tuning is shared by all manipulators; the reset keeps one test's changes out of the
    // next.
    GetPadManipulatorTuning() = PadManipulatorTuning();
    ctrl.turnEnabled = true;
  }
  // One frame with BackStep held (and pressed on its first frame) or released.
  void Frame(bool backStepHeld, bool backStepPressed = false) {
    // Only the BackStep key leaves the held set, so other held keys stay down, while every press
    // is dropped because a press lasts one frame.
    env.held.erase(kPadBackStepHeld);
    env.pressed.clear();
    if (backStepHeld) env.held.insert(kPadBackStepHeld);
    if (backStepPressed) env.pressed.insert(kPadBackStepPress);
    pad.Update(kDt, &ctrl);
  }
  void Stick(tl_float32 fwd, tl_float32 side) {
    env.analog[kPadMoveForward] = fwd;
    env.analog[kPadMoveSide] = side;
  }

  FakePadEnv env;
  PlainCtrl ctrl;
  // Declared after the environment whose address it takes, so it is also destroyed before it.
  PadManipulator pad{&env};
};

tl_uint32 U32At(const std::vector<tl_uint8>& b, size_t at) {
  // Low byte first. The top byte is cast before the shift because a value of 0x80 or more would
  // otherwise be shifted into the sign bit of an int.
  return b[at] | (b[at + 1] << 8) | (b[at + 2] << 16) | (static_cast<tl_uint32>(b[at + 3]) << 24);
}

}  // namespace

TEST_F(PadManipulatorTest, BackStepTapRaisesOnReleaseAndHoldRaisesWhileHeld) {
  Frame(true, true);
  // At the press a tap and a hold look the same, so nothing is raised yet.
  EXPECT_FALSE(pad.requests[ReqBackStep]);
  Frame(false);
  EXPECT_TRUE(pad.requests[ReqBackStep]);
  Frame(false);
  EXPECT_FALSE(pad.requests[ReqBackStep]);

  // A hold: nothing before 0.12 s, the back step once the window ran out, nothing more
  // on release.
  Frame(true, true);
  int raised = 0, frameRaised = -1;
  for (int f = 1; f < 8; ++f) {
    Frame(true);
    if (pad.requests[ReqBackStep]) ++raised, frameRaised = f;
  }
  EXPECT_EQ(raised, 1);
  // Frames count from the press: frame 3 is at 0.1 s, too early, and frame 4 at 0.133 s is the
  // first that passes. A request that never came leaves -1 and fails here too.
  EXPECT_GE(frameRaised * kDt, 0.12f - 1e-4f);
  Frame(false);
  EXPECT_FALSE(pad.requests[ReqBackStep]);
}

TEST_F(PadManipulatorTest, FreeStepTapWithAnyStickRollsForwardOnRelease) {
  // With turning enabled the stick's direction does not choose the kind of roll: side, back and
  // diagonal all give the forward one. The locked-on test below shows the other case.
  for (auto [fwd, side] : {std::pair{0.0f, 1.0f}, std::pair{-1.0f, 0.0f}, std::pair{0.7f, -0.7f}}) {
    PadManipulator p(&env);
    Stick(fwd, side);
    env.held = {kPadBackStepHeld};
    env.pressed = {kPadBackStepPress};
    p.Update(kDt, &ctrl);
    EXPECT_FALSE(p.requests[ReqRollForward]);
    env.held.clear(), env.pressed.clear();
    p.Update(kDt, &ctrl);
    EXPECT_TRUE(p.requests[ReqRollForward]) << fwd << " " << side;
    EXPECT_FALSE(p.requests[ReqBackStep]);
  }
}

TEST_F(PadManipulatorTest, LongHoldDashesAndRunJumpFiresOnceInItsWindow) {
  Stick(1.0f, 0.0f);
  env.walkState = 3;
  Frame(true, true);
  // With the press this makes 15 frames, half a second of holding, well past the 0.12 s of the
  // back step.
  for (int f = 0; f < 14; ++f) Frame(true);
  EXPECT_TRUE(pad.dashRequest);
  Frame(false);  // released while running forward: the window opens
  EXPECT_GT(pad.runJumpTimer, 0.0f);
  Frame(true, true);
  Frame(true);
  EXPECT_TRUE(pad.requests[ReqRunJump]);
  Frame(true);
  EXPECT_FALSE(pad.requests[ReqRunJump]);
  // Firing closes the window by setting the timer to -1, so holding the key on cannot raise a
  // second jump.
  EXPECT_EQ(pad.runJumpTimer, -1.0f);
}

TEST_F(PadManipulatorTest, LockedOnRollsOnPressAndForwardRollOnRelease) {
  env.lockedOn = true;
  ctrl.turnEnabled = false;
  struct Case {
    tl_float32 fwd, side;
    tl_int32 kind;
  };
  // Side and back rolls are raised by the press itself. Forward, tested after the loop, is the
  // exception: its press raises nothing and the release decides.
  for (const Case& c : {Case{0.0f, 1.0f, ReqRollRight}, Case{0.0f, -1.0f, ReqRollLeft}, Case{-1.0f, 0.0f, ReqRollBack}}) {
    PadManipulator p(&env);
    Stick(c.fwd, c.side);
    env.held = {kPadBackStepHeld};
    env.pressed = {kPadBackStepPress};
    p.Update(kDt, &ctrl);
    EXPECT_TRUE(p.requests[c.kind]) << c.kind;
  }
  PadManipulator p(&env);
  Stick(1.0f, 0.0f);
  env.held = {kPadBackStepHeld};
  env.pressed = {kPadBackStepPress};
  p.Update(kDt, &ctrl);
  EXPECT_FALSE(p.requests[ReqRollForward]);
  env.held.clear(), env.pressed.clear();
  p.Update(kDt, &ctrl);
  EXPECT_TRUE(p.requests[ReqRollForward]);
  ManipulatorTarget target;
  p.GetTarget(&target);
  EXPECT_EQ(target.handle, 77);
  // Looking at the lock point: straight along -z from the origin is yaw 0.
  env.position = {0.0f, 0.0f, 0.0f, 1.0f};
  env.lockPoint = {0.0f, 0.0f, -5.0f, 1.0f};
  p.Update(kDt, &ctrl);
  EXPECT_NEAR(p.targetAngles.y, 0.0f, 1e-5f);
  env.lockedOn = false;
  // GetTarget asks for the lock when called, with no Update in between. The variable still holds
  // the earlier target and the fake writes nothing without a lock, so the empty mark has to come
  // from GetTarget.
  p.GetTarget(&target);
  EXPECT_TRUE(target.empty);
}

TEST_F(PadManipulatorTest, StickReversalGivesOneStillFrame) {
  Stick(1.0f, 0.0f);
  pad.Update(kDt, &ctrl);
  EXPECT_NE(pad.worldMoveDir.z, 0.0f);
  Stick(-1.0f, 0.0f);
  // Forward to backward in one frame: both components are zero for this frame only, and the same
  // stick moves the character from the next one.
  pad.Update(kDt, &ctrl);
  EXPECT_EQ(pad.worldMoveDir.x, 0.0f);
  EXPECT_EQ(pad.worldMoveDir.z, 0.0f);
  pad.Update(kDt, &ctrl);
  EXPECT_GT(pad.worldMoveDir.z, 0.0f);  // backward is +z
}

TEST_F(PadManipulatorTest, FlickLastsItsDurationAndNeedsNeutralAgain) {
  ctrl.turnEnabled = false;  // the stick as read
  pad.Update(kDt, &ctrl);    // neutral arms it
  Stick(0.0f, 1.0f);
  int reported = 0;
  for (int f = 0; f < 6; ++f) {
    pad.Update(kDt, &ctrl);
    if (pad.flickDir.x != 0.0f) ++reported;
  }
  EXPECT_EQ(reported, 2);  // 0.0 and 0.033 are within 0.06 s; 0.067 is not
  Stick(0.0f, 0.25f);      // below the threshold, above neutral: not re-armed
  pad.Update(kDt, &ctrl);
  Stick(0.0f, 1.0f);
  pad.Update(kDt, &ctrl);
  EXPECT_EQ(pad.flickDir.x, 0.0f);
  // 0.1 counts as neutral where 0.25 did not, and one such frame is enough to arm the flick again.
  Stick(0.0f, 0.1f);
  pad.Update(kDt, &ctrl);
  Stick(0.0f, 1.0f);
  pad.Update(kDt, &ctrl);
  EXPECT_EQ(pad.flickDir.x, 1.0f);
}

TEST_F(PadManipulatorTest, QuickKeysOnlyForOtherCharacters) {
  env.paramWords[36] = 555;
  env.held.insert(102);
  pad.Update(kDt, &ctrl);
  EXPECT_EQ(pad.actionTypeRequest, -1);
  // The key and the parameter word stay as they were, so the player flag alone decides whether
  // word 36 becomes the request.
  env.player = false;
  pad.Update(kDt, &ctrl);
  EXPECT_EQ(pad.actionTypeRequest, 555);
}

TEST_F(PadManipulatorTest, BowKeepsRightKindsDespiteFunctionBits) {
  env.hasRight = true;
  env.right.byte257 = 0x07;
  env.right.byte256 = 0x80;
  env.held = {kPadRightAction, kPadRightSubAction, kPadRightCast};
  // Both passes hold the same keys and the same function bits; only the category differs. Category
  // 10 keeps the three action requests, while 3 raises the weapon function in place of them.
  for (tl_uint8 category : {tl_uint8{10}, tl_uint8{3}}) {
    env.right.category = category;
    pad.Update(kDt, &ctrl);
    const bool bow = category == 10;
    EXPECT_EQ(pad.requests[ReqRightAction], bow) << int(category);
    EXPECT_EQ(pad.requests[ReqRightActionAlt], bow);
    EXPECT_EQ(pad.requests[ReqRightSubAction], bow);
    EXPECT_EQ(pad.requests[ReqRightWeaponFunc], !bow);
  }
}

TEST_F(PadManipulatorTest, GesturesByPriorityAndEquipmentGroups) {
  // Returns the index into the requests, not the gesture number, and -1 if none of the 20 entries
  // is raised.
  auto raisedGesture = [&] {
    tl_int32 found = -1;
    for (tl_int32 k = ReqGesture; k < ReqGesture + 20; ++k)
      if (pad.requests[k]) found = k;
    return found;
  };
  env.gestureSelection = 7;  // slot 0
  // A slot's kind is already a request index, unlike the commands below, which count from
  // ReqGesture.
  env.gestureSlotKinds[0] = 30;
  pad.Update(kDt, &ctrl);
  EXPECT_EQ(raisedGesture(), 30);
  // The lower source stays set each time a higher one is added: the debug gesture wins over the
  // menu selection, and the menu command over both.
  env.debugGesture = 25;
  pad.Update(kDt, &ctrl);
  EXPECT_EQ(raisedGesture(), 25);
  env.menuWords[162] = 4;  // command 4 is gesture 0
  pad.Update(kDt, &ctrl);
  EXPECT_EQ(raisedGesture(), ReqGesture + 0);
  EXPECT_EQ(env.menuWords[162], 0);  // consumed
  // The commands are not a plain offset: 4 gives gesture 0, but 15 gives 7 and not 11.
  env.menuWords[162] = 15;            // gesture 7
  pad.Update(kDt, &ctrl);
  EXPECT_EQ(raisedGesture(), ReqGesture + 7);
  // The command word was consumed in the last frame, so clearing these two leaves no source at
  // all.
  env.gestureSelection = -1, env.debugGesture = -1;
  pad.Update(kDt, &ctrl);
  EXPECT_EQ(raisedGesture(), -1);

  env.menuWords[151] = 1;  // group 0, alternative 0 -> 1
  env.menuWords[156] = 1;  // group 3, alternative 1 -> 0
  // Group 1 gets no menu word, so this value must survive the update.
  pad.equipSlotRequests[1] = -1;
  pad.Update(kDt, &ctrl);
  EXPECT_EQ(pad.equipSlotRequests[0], 1);
  EXPECT_EQ(pad.equipSlotRequests[3], 0);
  EXPECT_EQ(pad.equipSlotRequests[1], -1);
}

TEST_F(PadManipulatorTest, StatusEveryFifthFrameWithClampedHp) {
  struct Case {
    tl_int32 hp, maxHp;
    bool target;
    tl_int32 kind;
    tl_uint16 hpField;
    tl_uint8 ratio;
  };
  // The ratio is hp x 255 / maxHp, cut to a whole number and limited to 255: 70000 of 100000 is
  // 178.5, sent as 178, and 200 of 100 stops at 255. A maximum of 0 gives ratio 0. The HP field is
  // limited only by its 16 bits, so 200 is sent although it is above the maximum.
  const Case cases[] = {
      {70000, 100000, false, 28, 65535, 178}, {50, 0, true, 36, 50, 0}, {200, 100, false, 28, 200, 255}};
  for (const Case& c : cases) {
    env.sent.clear();
    env.hp = c.hp, env.maxHp = c.maxHp, env.target = c.target;
    // A new manipulator starts its frame count afresh, so each case sends on its first PostUpdate.
    PadManipulator p(&env);
    for (int f = 0; f < 11; ++f) p.PostUpdate(&ctrl);
    ASSERT_EQ(env.sent.size(), 3u);  // frames 1, 6, 11
    const auto& rec = env.sent[0].second;
    EXPECT_EQ(env.sent[0].first, c.kind);
    EXPECT_EQ(rec[24] | (rec[25] << 8), c.hpField);
    EXPECT_EQ(rec[26], c.ratio);
    EXPECT_EQ(rec[27], c.target ? 1 : 0);
  }
}

TEST_F(PadManipulatorTest, ReplayFileAfterRecordingStops) {
  env.recording = true;
  pad.Update(kDt, &ctrl);
  for (int f = 0; f < 21; ++f) pad.PostUpdate(&ctrl);  // frames 1, 11, 21
  env.recording = false;
  // The file is written by the first Update that finds recording off, not by PostUpdate.
  pad.Update(kDt, &ctrl);
  EXPECT_EQ(env.fileName, "replay:/record03.rcd");
  // A header of 12 bytes, three frames of 16 and the player summary of 112: 172 bytes.
  ASSERT_EQ(env.fileBytes.size(), 12u + 3 * 16 + 112);
  EXPECT_EQ(U32At(env.fileBytes, 0), 3u);
  EXPECT_EQ(U32At(env.fileBytes, 4), 0u);
  EXPECT_EQ(U32At(env.fileBytes, 8), 1u);
  // Within a frame the word of machine 0 comes last, at offset 12, after the other machine's at 8.
  EXPECT_EQ(U32At(env.fileBytes, 12 + 8), 0x22u);
  EXPECT_EQ(U32At(env.fileBytes, 12 + 12), 0x11u);
  EXPECT_EQ(env.fileBytes.back(), 0xAB);
  EXPECT_TRUE(pad.replayFrames.empty());
  // Nothing recorded: no file.
  pad.Update(kDt, &ctrl);
  EXPECT_EQ(env.writes, 1);
}

TEST_F(PadManipulatorTest, ReplayFileThatCannotBeWrittenIsTraced) {
  env.recording = true;
  env.writeOk = false;
  pad.Update(kDt, &ctrl);
  // One recorded frame is enough, as an empty recording would not try to write.
  pad.PostUpdate(&ctrl);
  env.recording = false;
  testing::internal::CaptureStderr();
  pad.Update(kDt, &ctrl);
  const std::string out = testing::internal::GetCapturedStderr();
  EXPECT_NE(out.find("record03.rcd could not be written"), std::string::npos) << out;
  // The frames are dropped after a failed write as well, so the next frame does not try again.
  EXPECT_TRUE(pad.replayFrames.empty());
}

TEST_F(PadManipulatorTest, LocalStickTakesThePitchOfTheTurnTarget) {
  const tl_float32 pitch = 0.3f;
  Stick(1.0f, 0.0f);
  pad.Update(kDt, &ctrl);  // free step, level: the stick straight ahead
  EXPECT_NEAR(pad.localStick.x, 0.0f, 1e-6f);
  EXPECT_NEAR(pad.localStick.y, 0.0f, 1e-6f);
  EXPECT_NEAR(pad.localStick.z, 1.0f, 1e-6f);

  // While the action asks for it the look pitch follows the camera, and the stick is
  // taken into the pitched frame.
  pad.cameraAngles = Vec4{pitch, 0.0f, 0.0f, 0.0f};
  env.flags.actionFlags3 = 0x08;
  pad.Update(kDt, &ctrl);
  EXPECT_NEAR(pad.lookAngles.x, pitch, 1e-6f);
  // The forward stick (0, 0, 1) becomes (0, sin 0.3, cos 0.3), about (0, 0.296, 0.955): tilted,
  // with its length kept.
  EXPECT_NEAR(pad.localStick.y, std::sin(pitch), 1e-6f);
  EXPECT_NEAR(pad.localStick.z, std::cos(pitch), 1e-6f);
  // Cleared so that the pitch seen next can come only from the restriction.
  env.flags.actionFlags3 = 0;

  // Restricted: the look is the camera's, pitch included.
  env.restricted = true;
  pad.Update(kDt, &ctrl);
  EXPECT_NEAR(pad.localStick.y, std::sin(pitch), 1e-6f);
  EXPECT_NEAR(pad.localStick.z, std::cos(pitch), 1e-6f);
}

}  // namespace chrtest
