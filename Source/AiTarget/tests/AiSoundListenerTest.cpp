// Hearing: the normal listener's range, ear extension, fan and nearest-sound rules on a
// fake owner and fake sources; the targeting system's sound pass over offered sounds
// (what it listens for with and without an enemy and an ear value, the reached sounds).
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "Source/AiTarget/AiSoundListener.h"
#include "Source/AiTarget/TargetCharaAccessor.h"
#include "Source/AiTarget/TargetList.h"
#include "Source/AiTarget/tests/TargetingTestSupport.h"

namespace tgttest {

namespace {

// Handle 1: a hostile source (team 1) of radius 0.2; 2: of the owner's team 6; others none.
bool EarFakeLookup(tl_int32 handle, tl_int32* team, tl_float32* radius) {
  // An unknown handle returns false before either output is written, so the values count only when
  // the lookup succeeds.
  if (handle != 1 && handle != 2) return false;
  *team = handle == 1 ? 1 : 6;
  *radius = handle == 1 ? 0.2f : 0.0f;
  return true;
}

// The source defaults to handle 1, the hostile one, so a case has to name another source to test
// teams or failed lookups. The type stays at the entry's own default; the pass tests set it
// themselves.
AiSoundEntry EarSound(tl_float32 x, tl_float32 y, tl_float32 z, tl_float32 range, tl_int32 source = 1) {
  AiSoundEntry e;
  e.position[0] = x, e.position[1] = y, e.position[2] = z, e.position[3] = 1.0f;
  e.range = range;
  e.source = source;
  return e;
}

// Each call starts from an empty target, so no held sound can compete and the answer depends on
// this one entry. The target becomes valid only if OnSound stored a position in it.
bool EarHeard(const FakeOwner& owner, const AiSoundEntry& e) {
  SoundTarget heard;
  AiSoundNormalListener listener(&owner, &heard, &EarFakeLookup);
  listener.OnSound(e);
  return heard.IsValid();
}

// The sounds the fake registry offers, by type.
std::vector<AiSoundEntry>& EarOffered() {
  // The list outlives each test, which is why the fixture's SetUp clears it before filling it
  // again.
  static std::vector<AiSoundEntry> offered;
  return offered;
}
void EarOffer(AiSoundListenerBase& listener, tl_int8 type) {
  for (const AiSoundEntry& e : EarOffered())
    if (e.type == type) listener.OnSound(e);
}

}  // namespace

TEST(AiSoundListener, AnUnrestrictedEarHearsRangePlusItsExtensionInEveryDirection) {
  FakeOwner owner;
  owner.Set16(npcthink::kEarValue, 300);
  owner.row[npcthink::kEarVerticalHalfAngle] = 90;
  owner.row[npcthink::kEarHorizontalHalfAngle] = 180;
  const tl_float32 dirs[6][3] = {{1, 0, 0}, {-1, 0, 0}, {0, 1, 0}, {0, -1, 0}, {0, 0, 1}, {0, 0, -1}};
  for (const auto& d : dirs) {
    // Surface distance = distance - 0.2 (the source); range 10 + 3.
    const tl_float32 in = 13.1f, out = 13.3f;
    // 13.1 - 0.2 = 12.9 lies within 13, while 13.3 - 0.2 = 13.1 lies beyond it.
    EXPECT_TRUE(EarHeard(owner, EarSound(d[0] * in, d[1] * in, d[2] * in, 10.0f))) << d[0] << d[1] << d[2];
    EXPECT_FALSE(EarHeard(owner, EarSound(d[0] * out, d[1] * out, d[2] * out, 10.0f))) << d[0] << d[1] << d[2];
  }
  // The hearing reduction comes off the range.
  owner.Set16(npcthink::kHearingReduction, 2);
  // The limit is now 10 + 3 - 2 = 11: a surface distance of 11.8 is out and 10.8 is in.
  EXPECT_FALSE(EarHeard(owner, EarSound(12.0f, 0.0f, 0.0f, 10.0f)));
  EXPECT_TRUE(EarHeard(owner, EarSound(11.0f, 0.0f, 0.0f, 10.0f)));
}

TEST(AiSoundListener, RangeEdgesOwnTeamsUnknownSourcesAndTheListenersOwnPlace) {
  FakeOwner owner;
  // Without a parameter row there is no ear extension, so R is the sound's range alone.
  owner.hasRow = false;
  struct Case {
    const char* name;
    AiSoundEntry sound;
    bool heard;
  };
  // The comparison is strict: 5.2 - 0.2 gives 5.0, which is not below 5, while 4.99 is. The last
  // case keeps range 0 silent even though the source's radius overlaps the listener.
  const Case cases[] = {
      {"exactly at R is not heard", EarSound(5.2f, 0.0f, 0.0f, 5.0f), false},
      {"just inside R", EarSound(5.19f, 0.0f, 0.0f, 5.0f), true},
      {"own team, however near", EarSound(0.0f, 0.0f, 0.0f, 5.0f, 2), false},
      {"a source that resolves to nothing", EarSound(0.0f, 0.0f, 0.0f, 5.0f, 3), false},
      {"at the listener with range above 0", EarSound(0.0f, 0.0f, 0.0f, 0.01f), true},
      {"at the listener with range 0", EarSound(0.0f, 0.0f, 0.0f, 0.0f), false},
  };
  for (const Case& c : cases) EXPECT_EQ(c.heard, EarHeard(owner, c.sound)) << c.name;
}

TEST(AiSoundListener, TheFanExtendsOnlyAheadAndANewSoundSlightlyFartherStillReplacesTheHeldOne) {
  FakeOwner owner;  // facing +z
  owner.Set16(npcthink::kEarValue, 300);
  owner.row[npcthink::kEarVerticalHalfAngle] = 90;
  owner.row[npcthink::kEarHorizontalHalfAngle] = 45;
  // A surface distance of 11.8 needs the extension to 13, so 12 m is heard ahead but not behind.
  // At 9 m behind, 8.8 is within the plain range of 10, which has no direction.
  EXPECT_TRUE(EarHeard(owner, EarSound(0.0f, 0.0f, 12.0f, 10.0f)));
  EXPECT_FALSE(EarHeard(owner, EarSound(0.0f, 0.0f, -12.0f, 10.0f)));
  EXPECT_TRUE(EarHeard(owner, EarSound(0.0f, 0.0f, -9.0f, 10.0f)));
  // No vertical limit at 90 degrees: straight ahead and high up within range + extension.
  EXPECT_TRUE(EarHeard(owner, EarSound(0.0f, 8.0f, 8.0f, 10.0f)));

  // With 0.2 on each side, 0.4 now comes off the distance of a new sound. The held sound's
  // distance is compared without that deduction, which gives the newcomer its small advantage.
  owner.radius = 0.2f;
  SoundTarget heard;
  // Unlike EarHeard, one listener and one target serve all three sounds, so their order matters.
  AiSoundNormalListener listener(&owner, &heard, &EarFakeLookup);
  listener.OnSound(EarSound(5.0f, 0.0f, 0.0f, 20.0f));
  listener.OnSound(EarSound(5.3f, 0.0f, 0.0f, 20.0f));  // 5.3 - 0.4 < 5
  EXPECT_FLOAT_EQ(5.3f, heard.Position().x);
  // 9 - 0.4 = 8.6 is not below 5.3, so the held sound stays.
  listener.OnSound(EarSound(9.0f, 0.0f, 0.0f, 20.0f));
  EXPECT_FLOAT_EQ(5.3f, heard.Position().x);
}

// Runs the sound pass against characters from the base fixture, with EarOffer standing in for the
// sound registry.
class AiSoundPassTest : public TargetingTest {
 protected:
  void SetUp() override {
    // The base goes first because the sounds below need the handle of one of its characters.
    TargetingTest::SetUp();
    SetAiSoundOfferer(&EarOffer);
    EarOffered().clear();
    owner.Set16(npcthink::kEarValue, 100);
    owner.Set16(npcthink::kSoundForgetFrames, 90);
    // One sound of each type 0 to 4, at x = 1.0, 1.5, 2.0, 2.5 and 3.0. All lie within their range
    // of 5, so distance never decides which kinds are listed.
    for (tl_int8 type = 0; type <= 4; ++type) {
      AiSoundEntry e = EarSound(0.5f * type + 1.0f, 0.0f, 0.0f, 5.0f, chrs[0]->GetHandle());
      e.type = type;
      EarOffered().push_back(e);
    }
  }
  void TearDown() override {
    // The offerer is set globally, so it is removed here to keep later tests from being offered
    // this list.
    SetAiSoundOfferer(nullptr);
    TargetingTest::TearDown();
  }
};

TEST_F(AiSoundPassTest, AnEnemyStopsOnlyNormalSoundsAndEarZeroStopsNormalSoundsAndIllusions) {
  TargetingSystemBase system(&owner);
  system.SoundPass();
  EXPECT_TRUE(system.GetList().HasKind(kTargetNormalSound));
  EXPECT_TRUE(system.GetList().HasKind(kTargetSoulCoin));
  EXPECT_TRUE(system.GetList().HasKind(kTargetHallucination));
  // 90 forget frames at 30 frames a second give 3 seconds of life.
  EXPECT_FLOAT_EQ(3.0f, system.GetList().FirstOfKind(kTargetNormalSound)->life);

  TargetingSystemBase withEnemy(&owner);
  // The enemy must be listed before the pass, which looks at the list to decide what to listen
  // for.
  withEnemy.GetList().AddOrRefreshEnemy(chrs[1], kSourceSight);
  withEnemy.SoundPass();
  EXPECT_FALSE(withEnemy.GetList().HasKind(kTargetNormalSound));
  EXPECT_TRUE(withEnemy.GetList().HasKind(kTargetSoulCoin));
  EXPECT_TRUE(withEnemy.GetList().HasKind(kTargetHallucination));

  owner.Set16(npcthink::kEarValue, 0);
  // A new system starts with an empty list, so nothing heard by the earlier ones can hide the
  // effect of the zero ear value.
  TargetingSystemBase deaf(&owner);
  deaf.SoundPass();
  EXPECT_FALSE(deaf.GetList().HasKind(kTargetNormalSound));
  EXPECT_FALSE(deaf.GetList().HasKind(kTargetHallucination));
  EXPECT_TRUE(deaf.GetList().HasKind(kTargetSoulCoin));
}

TEST_F(AiSoundPassTest, WalkingOntoASoulCoinDropsItAtTheNextAgeingButNotANormalSound) {
  EarOffered().resize(2);  // a normal sound and a soul coin at one place
  EarOffered()[1].position[0] = EarOffered()[0].position[0];
  TargetingSystemBase system(&owner);
  system.SoundPass();
  ASSERT_TRUE(system.GetList().HasKind(kTargetSoulCoin));
  ASSERT_TRUE(system.GetList().HasKind(kTargetNormalSound));
  EarOffered().clear();
  owner.position = Vec4{1.2f, 0.0f, 0.0f, 1.0f};  // within 0.5 of both
  // This has to run before Age, since the coin's removal is checked after ageing. The normal sound
  // has 3 seconds of life, so a single frame cannot expire it.
  system.ClearReachedSounds();
  system.GetList().Age(1.0f / 30.0f);
  EXPECT_FALSE(system.GetList().HasKind(kTargetSoulCoin));
  EXPECT_TRUE(system.GetList().HasKind(kTargetNormalSound));
}

}  // namespace tgttest
