// Emitters: shoot requests into launch records, the shot timer and keep-alive, volley
// sizes and the list limit, the magic cost, launch frames and target points, and the
// launch range.
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <set>
#include <vector>

#include "Source/Combat/BulletEmitter.h"
#include "Source/Combat/tests/BulletTestSupport.h"

namespace {

using namespace bullettest;
using dmgtest::ChrHandle;

// CreateEmitterFromRecord and CreateEmitter return this value when they refuse. One test also
// writes it as an owner handle, where it names no character.
constexpr tl_uint32 kNoEmitter = 0xFFFFFFFFu;

// The shooter's world as the emitters ask it, by character.
class FakeEmitterLinks : public BulletEmitterLinks {
 public:
  // The count comes before the index because operator[] on the map would insert an entry for an
  // unknown character.
  tl_float32 GetHeight(ChrIns* chr) override { return heights.count(chr) ? heights[chr] : 0.0f; }
  // Identity axes with x = 100 in the position column, so a test can tell from m[0][3] alone that
  // the launch frame fell back to this one.
  void GetWorldFrame(ChrIns* chr, Mtx34* out) override {
    *out = Mtx34{};
    out->m[0][0] = out->m[1][1] = out->m[2][2] = 1.0f;
    out->m[0][3] = 100.0f;  // marks the shooter's own frame
    (void)chr;
  }
  tl_int32 GetTeamType(ChrIns*) override { return 1; }
  bool HasActiveState(ChrIns*, tl_int32 kind) override { return states.count(kind) != 0; }
  void ApplySelfEffect(ChrIns*, tl_int32 id) override { selfEffects.push_back(id); }
  // A negative magicStat stands for a shooter without player data: the answer is false and the
  // output stays untouched, and GetVolleySize then uses the row's count.
  bool GetMagicStat(ChrIns*, tl_int32* m) override {
    if (magicStat < 0) return false;
    *m = magicStat;
    return true;
  }
  bool CanPayMagicUses(ChrIns*, tl_int32, tl_int32 k) override { return uses >= k; }
  // Each payment lowers the balance CanPayMagicUses checks and is logged on its own, so a test
  // sees both how often and how much was paid.
  void ConsumeMagicUses(ChrIns*, tl_int32, tl_int32 k) override {
    uses -= k;
    costs.push_back(k);
  }
  // Each ray misses and is counted, so a placement that searches for ground uses up its tries and
  // has to fall back.
  bool RayCast(const Vec4&, const Vec4&, Vec4*, Vec4*) override {
    ++rays;
    return false;
  }
  ChrIns* FindNearEnemy(const Vec4&, tl_int32) override { return enemy; }
  tl_int32 ResolveWeaponId(ChrIns*, tl_int32 equip) override { return equip; }
  tl_float32 GetRangeBonus(ChrIns*) override { return rangeBonus; }

  std::map<ChrIns*, tl_float32> heights;
  std::set<tl_int32> states;
  std::vector<tl_int32> selfEffects, costs;
  tl_int32 magicStat = -1;
  tl_int32 uses = 100;
  tl_int32 rays = 0;
  ChrIns* enemy = nullptr;
  tl_float32 rangeBonus = 0.0f;
};

class EmitterTest : public BulletTest {
 protected:
  void SetUp() override {
    BulletTest::SetUp();
    // The links go in after the base fixture is up and come out before it goes down. Character 1
    // is the owner Emit writes into its records.
    SetBulletEmitterLinks(&emitterLinks_);
    shooter_ = MakeChr(1);
  }
  void TearDown() override {
    SetBulletEmitterLinks(nullptr);
    BulletTest::TearDown();
  }
  // A row that flies straight on for a long time.
  static RuleRow Flying() { return Row().Set("life", 100).Set("initialSpeed", 1).Set("maxSpeed", 10).Set("volleySize", 1); }
  // Builds the launch record by hand and so skips ConvertShootRequest. A fixed volley is
  // requestByte 1. The emitter is looked up again by handle, and a refused creation gives null.
  BulletEmitter* Emit(tl_int32 bulletId, tl_int32 magicId = -1, bool fixedVolley = false) {
    BulletLaunchRecord record;
    record.bulletId = bulletId;
    record.owner = ChrHandle(1);
    record.magicId = magicId;
    record.requestByte = fixedVolley ? 1 : 0;
    const tl_uint32 h = bullets_->CreateEmitterFromRecord(record);
    return h == kNoEmitter ? nullptr : bullets_->FindEmitter(h);
  }
  // The yaw of a frame's Z axis about world Y, in degrees.
  static double Yaw(const Mtx34& m) { return std::atan2(m.m[0][2], m.m[2][2]) * 180.0 / 3.14159265358979; }

  FakeEmitterLinks emitterLinks_;
  ChrIns* shooter_ = nullptr;
};

// Flying rows set no shotInterval, so the interval is 0. One volley of two bullets is made and the
// timer then rests at -1, which is why count is still 2 after five kept frames.
TEST_F(EmitterTest, IntervalZeroFiresOneVolleyThenLivesWhileItsBulletsFly) {
  LoadBullets({{10, Flying().Set("volleySize", 2).Set("effectId", 77)}});
  BulletEmitter* e = Emit(10);
  ASSERT_NE(e, nullptr);
  for (int i = 0; i < 5; ++i) {
    // The keep mark has to be renewed before each frame; without it the emitter stops firing.
    bullets_->KeepEmitter(e->handle);
    Frame();
  }
  EXPECT_EQ(e->count, 2) << "one volley only";
  EXPECT_EQ(e->shotTimer, -1.0f);
  EXPECT_EQ(emitterLinks_.selfEffects, std::vector<tl_int32>({77})) << "the shooter's effect after the volley";
  // No longer kept: it stays while the bullets fly, and goes with the last of them.
  Frame();
  EXPECT_TRUE(e->inUse);
  // The bullets are gathered first, so that none is released while the walk still follows the next
  // links.
  std::vector<BulletIns*> flying;
  for (BulletIns* b = bullets_->GetActiveBullets(); b; b = b->next)
    if (b->IsInUse()) flying.push_back(b);
  ASSERT_EQ(flying.size(), 2u);
  for (BulletIns* b : flying) bullets_->ReleaseBullet(b);
  // Copied before the frame that drops the emitter, because a released emitter's record takes a
  // new handle.
  const tl_uint32 handle = e->handle;
  Frame();
  EXPECT_EQ(bullets_->FindEmitter(handle), nullptr);
}

TEST_F(EmitterTest, AnEmitterNoLongerKeptStopsFiringWhileItsBulletsFlyOn) {
  LoadBullets({{10, Flying().Set("shotInterval", 0.05)}});
  BulletEmitter* e = Emit(10);
  ASSERT_NE(e, nullptr);
  Frame();  // kept from creation: the first volley
  ASSERT_EQ(e->count, 1);
  BulletIns* first = bullets_->FindBullet(e->bullets[0]);
  ASSERT_NE(first, nullptr);
  const Vec4 before = first->position;
  for (int i = 0; i < 6; ++i) Frame();
  EXPECT_EQ(e->count, 1) << "not kept: no further volley";
  EXPECT_TRUE(first->IsInUse());
  EXPECT_NE(first->position.z, before.z) << "it flies on";
}

TEST_F(EmitterTest, AtMostNinetyEightBulletsAreListed) {
  LoadBullets({{10, Flying().Set("volleySize", 120)}});
  BulletEmitter* e = Emit(10, -1, true);
  ASSERT_NE(e, nullptr);
  EXPECT_EQ(e->GetVolleySize(), 120);
  // Fire returns the number of bullets made, not the number asked for: the volley is 120 and the
  // list stops at 98. The next call finds no room and returns 0.
  EXPECT_EQ(e->Fire(), 98);
  EXPECT_EQ(e->count, 98);
  EXPECT_EQ(e->Fire(), 0) << "the list is full";
  bullets_->ReleaseBullet(bullets_->FindBullet(e->bullets[3]));
  EXPECT_EQ(e->Fire(), 1) << "a released bullet frees its place";
}

TEST_F(EmitterTest, ABulletThatCannotBeMadeTakesNoPlace) {
  LoadBullets({{10, Flying().Set("volleySize", 3)}});
  // Bullets made with a null emitter use up the manager's limit of 256 without entering the list
  // of any emitter, so Fire below has nothing left to create from.
  for (int i = 0; i < 256; ++i) ASSERT_NE(bullets_->CreateBullet(nullptr), nullptr);
  BulletEmitter* e = Emit(10);
  ASSERT_NE(e, nullptr);
  EXPECT_EQ(e->Fire(), 0);
  EXPECT_EQ(e->count, 0);
  EXPECT_EQ(e->fired, 0);
  const tl_uint32 handle = e->handle;
  Frame();  // kept from creation
  Frame();  // not kept and nothing listed: it goes
  EXPECT_EQ(bullets_->FindEmitter(handle), nullptr);
}

TEST_F(EmitterTest, HoveringBulletsSpreadOverTheirSlots) {
  LoadBullets({{10, Flying().Set("typeBits", 1)}});
  emitterLinks_.heights[shooter_] = 2.0f;
  BulletEmitter* e = Emit(10);
  ASSERT_NE(e, nullptr);
  // With a height of 2 the arc's radius is 1 and its centre lies 1.5 up. Slot 0 at -80 degrees
  // gives x = -0.985 and y = 0.174 + 1.5 = 1.674; slot 2 at 0 degrees gives x = 0 and y = 2.5.
  const double d = 1.0, lift = 1.5;  // 0.5 H and 0.75 H
  // Five slots stand 40 degrees apart, centred on straight up. A single bullet takes the middle,
  // so its offset is 1 + 1.5 = 2.5.
  const double angles[5] = {-80, -40, 0, 40, 80};
  for (int i = 0; i < 5; ++i) {
    BulletTargetPoint p;
    e->GetLaunchTargetPoint(i, 5, &p);
    const double f = angles[i] * 3.14159265358979 / 180.0;
    EXPECT_EQ(p.handle, ChrHandle(1));
    EXPECT_EQ(p.site, nullptr);
    EXPECT_NEAR(p.offset.x, std::sin(f) * d, 2e-3) << i;
    EXPECT_NEAR(p.offset.y, std::cos(f) * d + lift, 2e-3) << i;
  }
  BulletTargetPoint alone;
  e->GetLaunchTargetPoint(0, 1, &alone);
  EXPECT_FLOAT_EQ(alone.offset.x, 0.0f);
  EXPECT_FLOAT_EQ(alone.offset.y, 2.5f) << "1.25 x the height";
}

TEST_F(EmitterTest, SelfAimingVolleysGrowWithTheMagicStatistic) {
  // The thinkId is what ties the volley to the magic statistic; the row's own count of 7 serves
  // only without player data or with a fixed volley.
  LoadBullets({{10, Flying().Set("thinkId", 5).Set("volleySize", 7)}});
  BulletEmitter* e = Emit(10);
  ASSERT_NE(e, nullptr);
  EXPECT_EQ(e->GetVolleySize(), 7) << "no player data: the row's count";
  const struct {
    tl_int32 magic, bullets;
  } table[] = {{14, 1}, {15, 2}, {18, 2}, {19, 3}, {24, 3}, {30, 4}, {31, 5}};
  for (const auto& c : table) {
    emitterLinks_.magicStat = c.magic;
    EXPECT_EQ(e->GetVolleySize(), c.bullets) << c.magic;
  }
  e->launch.requestByte = 1;
  EXPECT_EQ(e->GetVolleySize(), 7) << "a fixed volley keeps the row's count";
}

TEST_F(EmitterTest, FiveBulletsFanFromTheBaseYawByTheStep) {
  LoadBullets({{10, Flying().Set("yaw", -20).Set("yawStep", 10)}});
  BulletEmitter* e = Emit(10);
  ASSERT_NE(e, nullptr);
  // Frame A turned half round, as a follow-up gives it: the launch yaw of 180 turns back.
  e->launch.frameA.m[0][0] = e->launch.frameA.m[2][2] = -1.0f;
  for (int i = 0; i < 5; ++i) {
    Mtx34 f;
    // The index alone picks the yaw, although the row's volley size is 1: index 0 gives -20, index
    // 2 gives 0 and index 4 gives 20 degrees.
    e->GetLaunchFrame(i, &f);
    EXPECT_NEAR(Yaw(f), -20.0 + 10.0 * i, 1e-3) << i;
    // Axes lie in the columns, so m[1][2] is the height part of the Z axis and 0 means a level
    // launch.
    EXPECT_NEAR(f.m[1][2], 0.0, 1e-6) << "no pitch";
  }
}

TEST_F(EmitterTest, RepeatedMagicVolleysCostUsesByTheShootersState) {
  LoadBullets({{10, Flying().Set("shotInterval", 0.01)}});
  LoadTable(paramgen::MagicType(), {{300, RuleRow(paramgen::MagicType()).Set("useCount", 5)}});
  const struct {
    std::set<tl_int32> states;
    tl_int32 cost;
  } table[] = {{{}, 3}, {{194}, 2}, {{203}, 6}, {{194, 203}, 3}};
  // With useCount 5 a repeated volley costs 3. State 194 alone lowers that to 2, state 203 alone
  // raises it to 6, and both together come back to 3.
  for (const auto& c : table) {
    emitterLinks_.states = c.states;
    emitterLinks_.costs.clear();
    emitterLinks_.uses = 100;
    BulletEmitter* e = Emit(10, 300);
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->Fire(), 1) << "the first volley is free";
    EXPECT_EQ(e->Fire(), 1);
    // Exactly one entry after two volleys shows that the first paid nothing.
    EXPECT_EQ(emitterLinks_.costs, std::vector<tl_int32>({c.cost}));
    // A new emitter is needed for each case, since only an emitter's first volley is free.
    bullets_->ReleaseEmitter(e->handle);
  }
  // Out of uses: nothing more after the first volley.
  emitterLinks_.states.clear();
  // Two uses cannot cover the cost of 3, so the second Fire makes no bullet and count stays at 1.
  emitterLinks_.uses = 2;
  BulletEmitter* e = Emit(10, 300);
  ASSERT_NE(e, nullptr);
  EXPECT_EQ(e->Fire(), 1);
  EXPECT_EQ(e->Fire(), 0);
  EXPECT_EQ(e->count, 1);
}

TEST_F(EmitterTest, TheRangeTakesTheWeaponAndEffectBonuses) {
  LoadBullets({{10, Flying().Set("range", 20)}});
  LoadTable(paramgen::EquipParamWeaponType(),
            {{500, RuleRow(paramgen::EquipParamWeaponType()).Set("rangeBonus", 50)}});
  LoadTable(paramgen::MagicType(), {{300, RuleRow(paramgen::MagicType())}});
  emitterLinks_.rangeBonus = 0.2f;
  BulletShootRequest request;
  request.owner = ChrHandle(1);
  request.bulletId = 10;
  request.magicId = 300;
  request.equipIds[1] = 500;
  BulletLaunchRecord record;
  ASSERT_TRUE(bullets_->ConvertShootRequest(request, &record));
  // The bonuses are added before they scale the base: 20 x (1 + 0.5 + 0.2) = 34. Multiplying them
  // one after the other would give 36.
  EXPECT_FLOAT_EQ(record.range, 34.0f);
  EXPECT_EQ(record.magicOrGoods, 1);
  EXPECT_EQ(record.source.equipIds[1], 500);  // the attack source carries the slot and weapon
  EXPECT_EQ(record.source.weaponIds[1], 500);
  request.equipIds[1] = -1;
  ASSERT_TRUE(bullets_->ConvertShootRequest(request, &record));
  // The effect bonus of 0.2 is still set, yet the range is the plain 20: without the weapon in
  // that slot neither bonus counts.
  EXPECT_FLOAT_EQ(record.range, 20.0f) << "without a second weapon: the base";
  // Nothing to resolve the bullet from.
  request.magicId = -1;
  // The request still holds bulletId 10, so that field alone does not let the conversion succeed.
  EXPECT_FALSE(bullets_->ConvertShootRequest(request, &record));
  EXPECT_EQ(bullets_->CreateEmitter(request), kNoEmitter);
}

TEST_F(EmitterTest, GroundPlacementFallsBackAfterTenMisses) {
  // The launch type sits in typeBits from bit 3 up: row 11 is type 1, row 14 type 4 and row 13
  // type 3.
  LoadBullets({{11, Flying().Set("typeBits", 1 << 3)}, {14, Flying().Set("typeBits", 4 << 3)},
               {13, Flying().Set("typeBits", 3 << 3)}});
  BulletEmitter* around = Emit(11);
  ASSERT_NE(around, nullptr);
  Mtx34 f;
  around->GetLaunchFrame(0, &f);
  EXPECT_EQ(emitterLinks_.rays, 10);
  EXPECT_FLOAT_EQ(f.m[0][3], 100.0f) << "the shooter's own frame";
  // This owner names no character, so there is no shooter's frame to take and the launch falls
  // through to frame B.
  around->launch.owner = kNoEmitter;
  around->launch.frameB.m[2][3] = 42.0f;
  around->GetLaunchFrame(0, &f);
  EXPECT_FLOAT_EQ(f.m[2][3], 42.0f) << "without a shooter: frame B";
  // Near the nearest enemy: none found, or ten misses, fall back the same way.
  BulletEmitter* near = Emit(14);
  ASSERT_NE(near, nullptr);
  emitterLinks_.rays = 0;
  near->GetLaunchFrame(0, &f);
  // Without an enemy there is no place to search around, so the fallback comes before any ray is
  // cast.
  EXPECT_EQ(emitterLinks_.rays, 0);
  EXPECT_FLOAT_EQ(f.m[0][3], 100.0f);
  emitterLinks_.enemy = MakeChr(2);
  near->GetLaunchFrame(0, &f);
  EXPECT_EQ(emitterLinks_.rays, 10);
  EXPECT_FLOAT_EQ(f.m[0][3], 100.0f);
  // At the lock-on enemy without a camera: the dummy-polygon frame (frame A here).
  BulletEmitter* locked = Emit(13);
  ASSERT_NE(locked, nullptr);
  locked->launch.frameA.m[0][0] = locked->launch.frameA.m[2][2] = -1.0f;
  locked->launch.frameA.m[1][3] = 7.0f;
  locked->GetLaunchFrame(0, &f);
  EXPECT_FLOAT_EQ(f.m[1][3], 7.0f);
  // Frame A is turned half round and the launch yaw of 180 turns it back, so the Z axis ends at +1
  // while the height of 7 is kept.
  EXPECT_NEAR(f.m[2][2], 1.0f, 1e-6);
}

TEST_F(EmitterTest, TheLaunchOffsetRaisesLaunchTypeTwo) {
  LoadBullets({{12, Flying().Set("typeBits", 2 << 3)}});
  BulletEmitter* e = Emit(12);
  ASSERT_NE(e, nullptr);
  Mtx34 f;
  e->GetLaunchFrame(0, &f);
  EXPECT_FLOAT_EQ(f.m[1][3], 1.0f);
  // The same emitter answers with the new height, so the offset is read at each GetLaunchFrame
  // call and not stored when the emitter is made.
  bullets_->launchOffset = 2.5f;
  e->GetLaunchFrame(0, &f);
  EXPECT_FLOAT_EQ(f.m[1][3], 2.5f);
}

TEST_F(EmitterTest, TheLastEmitterIsRefusedWithMinusOne) {
  LoadBullets({{10, Flying()}});
  BulletLaunchRecord record;
  record.bulletId = 10;
  // These records carry no owner, which does not hinder creation; only the limit of 256 emitters
  // does.
  for (int i = 0; i < 256; ++i) ASSERT_NE(bullets_->CreateEmitterFromRecord(record), kNoEmitter) << i;
  EXPECT_EQ(bullets_->CreateEmitterFromRecord(record), kNoEmitter);
}

TEST_F(EmitterTest, FollowUpsComeThroughTheManager) {
  SetBulletLinks(nullptr);  // the program's links: the follow-up emitter is real
  LoadBullets({{10, Flying().Set("nextId", 20)}, {20, Flying()}});
  BulletEmitter* e = Emit(10);
  ASSERT_NE(e, nullptr);
  ASSERT_EQ(e->Fire(), 1);
  BulletIns* b = bullets_->FindBullet(e->bullets[0]);
  ASSERT_NE(b, nullptr);
  const tl_int32 before = bullets_->CountActiveEmitters(false);
  b->SpawnFollowUp(-1, b->position);
  EXPECT_EQ(bullets_->CountActiveEmitters(false), before + 1);
  // The follow-up's emitter is the newest and stands at the head of the active list.
  EXPECT_EQ(bullets_->GetActiveEmitters()->launch.bulletId, 20);
  // The fixture's links go back in, since the null above replaced them for this test.
  SetBulletLinks(&links_);
}

}  // namespace
