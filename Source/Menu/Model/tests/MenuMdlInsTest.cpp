// The menus' model instances: the orbit camera's turning limits and matrix, the bare
// equipment of the previews, the animation bank of the sex and the face's look-around
// over an injected generator.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "Source/Menu/MenuMan.h"
#include "Source/Menu/Model/MenuMdlIns.h"
#include "Source/Menu/System/ZarnMenuDc.h"

namespace NS_ZARN {
namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr float kFrame = 1.0f / 30.0f;

// Only for readable limits in the expectations, as the instances keep their angles in radians.
double Degrees(float radians) { return radians * 180.0 / kPi; }

// Rotate scales its input by 1.5 radians per unit, which is where the 1.5 in the expected yaw
// below comes from.
TEST(MenuMdlInsTest, TurningWrapsTheYawAndStopsThePitchAtEachPreviewsLimits) {
  MenuFaceMdlIns face;
  MenuPlayerMdlIns body;
  EXPECT_FLOAT_EQ(face.yaw, MenuFaceMdlIns::kResetYaw);
  EXPECT_FLOAT_EQ(face.pitch, MenuFaceMdlIns::kResetPitch);
  EXPECT_EQ(body.yaw, 0.0f);
  struct Turn {
    float dx;
    float dy;
  };
  // Turns of several revolutions check that the wrap does not stop at one correction: 10 units are
  // 15 radians, so a yaw starting at 0 has to lose two full turns and end near 2.43.
  for (const Turn& t : {Turn{10.0f, 0.0f}, Turn{-25.0f, 0.0f}, Turn{3.0f, 5.0f}, Turn{100.0f, -5.0f}, Turn{-2.5f, 0.1f}}) {
    const float before = face.yaw;
    face.Rotate(t.dx, t.dy);
    body.Rotate(t.dx, t.dy);
    EXPECT_GE(face.yaw, -kPi) << t.dx;
    EXPECT_LE(face.yaw, kPi) << t.dx;
    EXPECT_GE(body.yaw, -kPi) << t.dx;
    EXPECT_LE(body.yaw, kPi) << t.dx;
    // The same direction modulo a full turn.
    const double turned = before + 1.5 * t.dx;
    // The remainder is taken to the nearest multiple of a full turn, so it is near 0 however many
    // turns were removed. The tolerance leaves room for float rounding at 150 radians.
    EXPECT_NEAR(std::remainder(turned - face.yaw, 2.0 * kPi), 0.0, 1e-3) << t.dx;
  }
  // Ten units are 15 radians, far past either limit. The lower stop differs between the previews,
  // -30 degrees for the face and -20 for the body, while the upper one is 70 for both.
  face.Rotate(0.0f, -10.0f);
  body.Rotate(0.0f, -10.0f);
  EXPECT_NEAR(Degrees(face.pitch), -30.0, 1e-4);
  EXPECT_NEAR(Degrees(body.pitch), -20.0, 1e-4);
  face.Rotate(0.0f, 10.0f);
  body.Rotate(0.0f, 10.0f);
  EXPECT_NEAR(Degrees(face.pitch), 70.0, 1e-4);
  EXPECT_NEAR(Degrees(body.pitch), 70.0, 1e-4);
  // A small turn stays as it is.
  face.ResetView();
  face.Rotate(0.1f, -0.02f);
  EXPECT_FLOAT_EQ(face.yaw, MenuFaceMdlIns::kResetYaw + 0.15f);
  EXPECT_FLOAT_EQ(face.pitch, MenuFaceMdlIns::kResetPitch - 0.03f);
  body.ResetView();
  EXPECT_EQ(body.yaw, 0.0f);
  EXPECT_EQ(body.pitch, 0.0f);
}

TEST(MenuMdlInsTest, TheCameraLooksFromTheOrbitsEyeAtTheTarget) {
  MenuProfMdlIns prof(2);
  EXPECT_EQ(prof.GetWidth(), 128);
  EXPECT_EQ(prof.partFlagA, 1);
  // Unturned, the eye stands the distance in front (-z) of the target.
  const Mtx44& m = prof.GetCameraMatrix();
  // Row 3 of the matrix holds the eye's position. Here the target lies at height 1.55 and z -0.04,
  // and the distance is 0.46, so the eye's z is -0.50.
  EXPECT_NEAR(m.m[3][0], 0.0f, 1e-6);
  EXPECT_NEAR(m.m[3][1], 1.55f, 1e-6);
  EXPECT_NEAR(m.m[3][2], -0.04f - 0.46f, 1e-6);
  EXPECT_NEAR(m.m[2][2], 1.0f, 1e-6);  // facing +z
  EXPECT_NEAR(m.m[0][0], 1.0f, 1e-6);
  EXPECT_NEAR(m.m[1][1], 1.0f, 1e-6);
  // Turned, the eye stays at the distance and the forward axis points at the target.
  MenuPlayerMdlIns body;
  // Yaw becomes 1.05 and pitch 0.45 radians, about 26 degrees, so the 70 degree stop does not
  // interfere.
  body.Rotate(0.7f, 0.3f);
  const Mtx44& b = body.GetCameraMatrix();
  const float d[3] = {body.target.x - b.m[3][0], body.target.y - b.m[3][1], body.target.z - b.m[3][2]};
  const float length = std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);
  EXPECT_NEAR(length, 2.5f, 1e-5);
  // Row 2 is the forward axis with unit length, so it must equal the vector from eye to target
  // divided by its length.
  for (int c = 0; c < 3; ++c) EXPECT_NEAR(b.m[2][c], d[c] / length, 1e-5) << c;
  EXPECT_NEAR(b.m[0][1], 0.0f, 1e-6);  // the side axis stays level
  EXPECT_GT(b.m[3][1], body.target.y);  // a positive pitch looks down from above
  EXPECT_FLOAT_EQ(body.aspect, 0.7855626f);
}

TEST(MenuMdlInsTest, SetEquipmentBaresThePreviewUnlessTheDebugSwitchShowsTheEquipment) {
  MenuMan::Create();
  ChrAsm worn;
  // Each slot gets an id that names it, 1000 to 1012, so a kept item can be told from a replaced
  // one.
  for (tl_int32 slot = 0; slot < 13; ++slot) worn.SetEquipId(slot, 1000 + slot);
  struct Case {
    bool showEquipment;
    tl_int32 weapon;
    tl_int32 protectors[4];
  };
  // With the switch off, slots 0 to 7 become -1 and slots 8 to 11 take the bare ids 900000 to
  // 903000. With it on, the worn ids pass through.
  for (const Case& c : {Case{false, -1, {900000, 901000, 902000, 903000}}, Case{true, 1000, {1008, 1009, 1010, 1011}}}) {
    MenuMan::GetInstance()->SetShowEquipInFaceMaking(c.showEquipment);
    MenuPlayerMdlIns body;
    body.SetEquipment(worn);
    for (tl_int32 slot = 0; slot < 8; ++slot) {
      EXPECT_EQ(body.assembly.GetEquipId(slot), c.weapon == -1 ? -1 : 1000 + slot) << slot;
    }
    for (tl_int32 i = 0; i < 4; ++i) EXPECT_EQ(body.assembly.GetEquipId(8 + i), c.protectors[i]) << i;
    // Slot 12 keeps the worn id in both cases; baring the preview does not touch it.
    EXPECT_EQ(body.assembly.GetEquipId(12), 1012);
    EXPECT_EQ(body.GetAnimationId(), 9990);
  }
  DestroyMenuManagers();
  // A new instance starts bare, with the hair 500000.
  MenuProfMdlIns prof(0);
  EXPECT_EQ(prof.assembly.GetEquipId(0), -1);
  EXPECT_EQ(prof.assembly.GetEquipId(9), 901000);
  EXPECT_EQ(prof.assembly.GetEquipId(12), 500000);
  EXPECT_FALSE(prof.Update(kFrame));  // no part resource: not ready
  EXPECT_TRUE(prof.IsNotReady());
}

// Writes both calls into one list, hold values as they are and started ids negated, so a single
// comparison checks the values and their order.
class RecordingAnim : public EzMenuAnimCtrl {
 public:
  explicit RecordingAnim(std::vector<tl_int32>* log) : log_(log) {}
  void SetHoldValue(tl_int32 value) override { log_->push_back(value); }
  void Stop(tl_uint32) override {}
  void SettleSlots() override {}
  tl_uint32 StartLooping(tl_int32 id) override {
    log_->push_back(-id);
    return 7;
  }

 private:
  std::vector<tl_int32>* log_;
};

TEST(MenuMdlInsTest, TheRunningAnimationRestartsFromTheOtherBankAfterASexChange) {
  std::vector<tl_int32> log;
  MenuPlayerMdlIns body;
  body.SetAnimCtrl(new RecordingAnim(&log));
  body.SetAnimation(9990);
  // The bank offset has to be set before the animation starts. No SetSex came first, so a new body
  // counts as male.
  EXPECT_EQ(log, (std::vector<tl_int32>{0, -9990}));  // male: bank offset 0
  log.clear();
  body.SetAnimation(9990);
  EXPECT_TRUE(log.empty());  // the same id for the same sex does nothing
  body.SetSex(0);
  // The id is unchanged, yet it starts again because the sex differs from that of the running
  // animation; sex 0 uses the offset 2000000.
  body.SetAnimation(9990);
  EXPECT_EQ(log, (std::vector<tl_int32>{2000000, -9990}));
  log.clear();
  body.SetSex(1);
  body.SetAnimation(9990);
  EXPECT_EQ(log, (std::vector<tl_int32>{0, -9990}));
}

// Replays the look-around beside the instance with a second generator of the same seed. Both must
// draw the same numbers in the same order: x, y, then the hold time.
TEST(MenuMdlInsTest, TheFaceLooksAroundByTheInjectedGenerator) {
  MersenneTwister random;
  random.Seed(1234);
  MersenneTwister expected;
  expected.Seed(1234);
  MenuFaceMdlIns face;
  face.SetRandom(&random);
  float x = 0.0f, y = 0.0f, timer = 0.0f;
  tl_int32 looks = 0, backs = 0;
  for (tl_int32 frame = 0; frame < 600; ++frame) {
    // The timer starts at 0 and is lowered before the test, so the first look happens on the first
    // frame.
    timer -= kFrame;
    if (timer <= 0.0f) {
      // Near the centre counts as centred: an offset of (0.05, 0.05) gives 0.005, so another look
      // is drawn instead of a return to the middle.
      if (x * x + y * y <= 0.008f) {
        x = (2.0f * expected.NextUnitFloat() - 1.0f) * 0.16f;
        y = (2.0f * expected.NextUnitFloat() - 1.0f) * 0.08f;
        const float r = 2.0f * expected.NextUnitFloat();
        // A look is held for one to two seconds; smaller draws are raised to one.
        timer = r > 1.0f ? r : 1.0f;
        ++looks;
      } else {
        x = y = 0.0f;
        // The rest at the centre lasts between two and six seconds.
        timer = 4.0f * expected.NextUnitFloat() + 2.0f;
        ++backs;
      }
    }
    face.Update(kFrame);
    // Exact comparison is intended, as both sides do the same float arithmetic. ASSERT ends the
    // test at the first difference, since the two number streams would stay out of step
    // afterwards.
    ASSERT_EQ(face.lookOffset[0], x) << frame;
    ASSERT_EQ(face.lookOffset[1], y) << frame;
    ASSERT_EQ(face.lookTimer, timer) << frame;
    EXPECT_LE(std::fabs(face.lookOffset[0]), 0.16f);
    EXPECT_LE(std::fabs(face.lookOffset[1]), 0.08f);
  }
  EXPECT_GT(looks, 1);
  EXPECT_GT(backs, 0);
  // The first timer is at least a second.
  MenuFaceMdlIns fresh;
  // No generator is injected here, and the first update must still choose a look and its hold
  // time.
  fresh.Update(kFrame);
  EXPECT_GE(fresh.lookTimer, 1.0f);
}

TEST(MenuMdlInsTest, TheMenuRendererMakesTheSixInstancesInTheirPlaces) {
  // The test installs no maker of its own and relies on the one registered during static
  // initialisation.
  MenuRend rend(0, 0, 0);
  ASSERT_NE(rend.GetPlayerModel(), nullptr);
  ASSERT_NE(rend.GetFaceModel(), nullptr);
  EXPECT_EQ(rend.GetPlayerModel()->GetWidth(), 512);
  EXPECT_EQ(rend.GetFaceModel()->GetWidth(), 512);
  EXPECT_FLOAT_EQ(rend.GetFaceModel()->fov, 0.29670596f);
  for (tl_int32 i = 0; i < 4; ++i) {
    ASSERT_NE(rend.GetProfileModel(i), nullptr) << i;
    EXPECT_EQ(rend.GetProfileModel(i)->GetWidth(), 128) << i;
    EXPECT_EQ(rend.GetProfileModel(i)->GetHeight(), 128) << i;
  }
  // Indexes outside 0 to 3 give null rather than a neighbouring instance.
  EXPECT_EQ(rend.GetProfileModel(4), nullptr);
  EXPECT_EQ(rend.GetProfileModel(-1), nullptr);
}

}  // namespace
}  // namespace NS_ZARN
