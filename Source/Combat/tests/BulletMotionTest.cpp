// How bullets move and how they react to the hits the damage manager reports.
#include "Source/Combat/tests/BulletTestSupport.h"

namespace bullettest {
namespace {

// Steps one launched bullet at a time and reads its fields back, first for movement and then for
// its answers to hits. The motion tests load rule rows, launch with Shoot and call Update, Follow,
// FlyIntegrate or Integrate directly, so the numbers follow from one known step. The hit tests
// pass hand-built hit records to the bullet's own methods and read the effects and follow-ups
// collected in links_. The last test runs whole frames, so there the damage manager finds the
// contact and calls the bullet itself. Rows have to be loaded before Shoot, which launches by row
// id.
class BulletMotionTest : public BulletTest {};

// Length over x, y and z only; w is left out.
tl_float32 Speed(const Vec4& v) { return std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z); }

TEST_F(BulletMotionTest, TheFirstUpdateAfterLaunchMovesNothing) {
  LoadBullets({{10, Row().Set("life", -1).Set("initialSpeed", 6).Set("maxSpeed", 6)}});
  BulletIns* b = Shoot(10, AlongX(1, 0, 0));
  ASSERT_TRUE(b->Update(kStep));
  EXPECT_FLOAT_EQ(1.0f, b->position.x);
  // This second update is the first that moves: 6 m/s over 1/30 s is 0.2, which takes x from 1 to
  // 1.2 and adds the same 0.2 to distance.
  ASSERT_TRUE(b->Update(kStep));
  EXPECT_NEAR(1.2f, b->position.x, 1e-5f);
  EXPECT_NEAR(0.2f, b->distance, 1e-5f);
}

TEST_F(BulletMotionTest, FollowTakesATenthOfTheGapExceptTypeTwo) {
  LoadBullets({{11, Row().Set("typeBits", 1).Set("life", -1)}, {12, Row().Set("typeBits", 2).Set("life", -1)}});
  for (const int type : {1, 2}) {
    BulletIns* b = Shoot(10 + type, AlongX(1, 2, 3));
    // The gap from (1, 2, 3) to (4, 2, 7) is (3, 0, 4), so y has nothing to close.
    b->target.SetWorldPoint(MakeVec4(4, 2, 7, 1));
    b->Follow(0.5f);
    // The velocity is the share of the gap divided by the step. With 0.5 s, type 1 gets 0.3 / 0.5
    // = 0.6 in x and 0.8 in z, while type 2 takes the whole gap and gets 6 and 8.
    const tl_float32 m = type == 2 ? 1.0f : 0.1f;
    EXPECT_FLOAT_EQ(3 * m / 0.5f, b->velocity.x) << type;
    EXPECT_FLOAT_EQ(0.0f, b->velocity.y);
    EXPECT_FLOAT_EQ(4 * m / 0.5f, b->velocity.z);
    EXPECT_FLOAT_EQ(0.0f, b->velocity.w);
    // Below a microsecond nothing changes.
    const Vec4 before = b->velocity;
    // Since the step is a divisor, 1e-7 s would turn type 1's share of 0.3 into 3,000,000 m/s.
    // Follow keeps the old velocity instead.
    b->Follow(0.0000001f);
    EXPECT_EQ(before.x, b->velocity.x);
  }
  // Type 2 sits on the point.
  BulletIns* snapping = Shoot(12, AlongX(0, 0, 0));
  snapping->target.SetWorldPoint(MakeVec4(4, 2, 7, 1));
  snapping->Update(kStep);
  // A velocity of gap / kStep applied for kStep covers exactly the gap, so the bullet lands on the
  // point and does not run past it.
  snapping->Update(kStep);
  EXPECT_FLOAT_EQ(4.0f, snapping->position.x);
  EXPECT_FLOAT_EQ(7.0f, snapping->position.z);
}

TEST_F(BulletMotionTest, TypeFiveKeepsItsPositionWhileItsVelocityChasesTheTarget) {
  LoadBullets({{15, Row().Set("typeBits", 5).Set("life", -1).Set("initialSpeed", 3)}});
  BulletIns* b = Shoot(15, AlongX(1, 0, 0));
  b->target.SetWorldPoint(MakeVec4(1, 0, 4, 1));
  for (int i = 0; i < 4; ++i) ASSERT_TRUE(b->Update(kStep));
  EXPECT_FLOAT_EQ(1.0f, b->position.x);
  EXPECT_FLOAT_EQ(0.0f, b->position.z);
  // The position never moves, so the gap stays 4 and repeated updates give the same result: 4 *
  // 0.1 / (1/30) = 12. The launch speed of 3 along x is gone because the chase replaces the
  // velocity and does not add to it.
  EXPECT_NEAR(4 * 0.1f / kStep, b->velocity.z, 1e-4f);
  EXPECT_NEAR(0.0f, b->velocity.x, 1e-6f);
}

TEST_F(BulletMotionTest, SpeedLimitsTheMinimumWins) {
  struct Case {
    float speed, minimum, maximum, result;
  };
  // The first two cases have a minimum above the maximum, which shows the order of the tests.
  // Speed 4 is under the minimum 5 and is raised to 5, with no later cut to 3. Speed 6 is not
  // under 5, so the maximum applies and it ends at 3, below the minimum.
  const Case cases[] = {{4, 5, 3, 5}, {6, 5, 3, 3}, {10, 0, 8, 8}, {2, 3, 8, 3}, {5, 1, 8, 5}};
  std::map<std::uint32_t, RuleRow> rows;
  for (int i = 0; i < 5; ++i)
    rows.emplace(30 + i, Row().Set("life", -1).Set("initialSpeed", cases[i].speed).Set("minSpeed", cases[i].minimum)
                       .Set("maxSpeed", cases[i].maximum));
  LoadBullets(rows);
  for (int i = 0; i < 5; ++i) {
    BulletIns* b = Shoot(30 + i);
    b->FlyIntegrate(kStep);
    EXPECT_NEAR(cases[i].result, Speed(b->velocity), 1e-4f) << i;
    // Speed() cannot see a reversed velocity, so the sign is checked too: the limit changes the
    // length and keeps the direction.
    EXPECT_GT(b->velocity.x, 0.0f);
  }
}

TEST_F(BulletMotionTest, DriftPushesHorizontallyOnlyAndNotAtAllWhenNotPositive) {
  LoadBullets({{40, Row().Set("life", -1).Set("drift", 0.5f).Set("maxSpeed", 100)},
               {41, Row().Set("life", -1).Set("drift", 0).Set("maxSpeed", 100)},
               {42, Row().Set("life", -1).Set("drift", -2).Set("maxSpeed", 100)}});
  for (const int id : {40, 41, 42}) {
    BulletIns* b = Shoot(id);
    // A purely vertical start means that whatever shows up in x or z afterwards was put there by
    // the drift.
    b->velocity = MakeVec4(0, 2, 0, 0);
    b->launch.frameA = AlongX(0, 0, 0);  // A02 = 1, A22 = 0
    b->FlyIntegrate(kStep);
    // One call takes the full 0.5 * A02 = 0.5 off x; it is not scaled by the step, which would
    // give about 0.017. Zero and negative drift are both ignored, so -2 does not push the other
    // way.
    EXPECT_FLOAT_EQ(id == 40 ? -0.5f : 0.0f, b->velocity.x) << id;
    EXPECT_FLOAT_EQ(2.0f, b->velocity.y);
    EXPECT_FLOAT_EQ(0.0f, b->velocity.z);
  }
}

TEST_F(BulletMotionTest, GravityAndAccelerationSwitchAtTheRangeAndTheDelayHoldsIt) {
  LoadBullets({{50, Row().Set("life", -1).Set("gravity", 1).Set("gravityBeyond", 5).Set("accel", 2)
                        .Set("accelBeyond", 7).Set("maxSpeed", 100)}});
  struct Case {
    float distance, delay, dx, dy;
  };
  // dx and dy are accelerations. Within the range of 1 the row's 2 and 1 apply, giving 10.2 and
  // -0.1 after 0.1 s; at distance 1.5 it is 7 and 5, giving 10.7 and -0.5. The last case has a
  // delay running: x stays at 10, but gravity still pulls with 5.
  const Case cases[] = {{0.5f, 0, 2, -1}, {1.5f, 0, 7, -5}, {1.5f, 0.2f, 0, -5}};
  for (const Case& c : cases) {
    BulletIns* b = Shoot(50, AlongX(0, 0, 0), 0x10000001u, 1.0f);
    b->velocity = MakeVec4(10, 0, 0, 0);
    // The distance is set by hand, so each side of the range is reached without flying there.
    b->distance = c.distance;
    b->accelDelay = c.delay;
    b->FlyIntegrate(0.1f);
    EXPECT_NEAR(10 + c.dx * 0.1f, b->velocity.x, 1e-4f) << c.distance << " " << c.delay;
    EXPECT_NEAR(c.dy * 0.1f, b->velocity.y, 1e-5f);
    if (c.delay > 0) {
      // The delay runs down by the step, 0.2 - 0.1 = 0.1, so it still holds the acceleration back
      // for the next call.
      EXPECT_NEAR(0.1f, b->accelDelay, 1e-6f);
    }
  }
}

TEST_F(BulletMotionTest, IntegrationTurnsTheOrientationAlongTheVelocity) {
  LoadBullets({{60, Row().Set("life", -1).Set("maxSpeed", 100)}});
  BulletIns* b = Shoot(60);
  b->velocity = MakeVec4(0, 0, 3, 0);
  // 3 m/s for 0.5 s gives 1.5 in z. The two 9.0f arguments leave no trace in the values checked
  // here.
  b->Integrate(9.0f, 9.0f, 0.5f);
  EXPECT_FLOAT_EQ(1.5f, b->position.z);
  const Vec4 axis = b->GetFlightAxis();
  EXPECT_NEAR(1.0f, axis.z, 1e-5f);
  EXPECT_NEAR(0.0f, axis.x, 1e-5f);
  // The hit direction: the flight axis while it moves, else toward the hit.
  EXPECT_NEAR(1.0f, b->GetHitDirection(MakeVec4(9, 9, 9, 1)).z, 1e-5f);
  b->velocity = MakeVec4(0, 0, 0, 0);
  // The bullet now stands at z = 1.5, so the difference to the hit is (2, 0, 0). It comes back
  // with length 2: at standstill the direction is not normalised, and a caller must not count on a
  // unit vector.
  const Vec4 toward = b->GetHitDirection(MakeVec4(2, 0, 1.5f, 1));
  EXPECT_FLOAT_EQ(2.0f, toward.x);
  EXPECT_FLOAT_EQ(0.0f, toward.z);
}

// ---- hits

class BulletHitTest : public BulletTest {
 protected:
  AttackHitInfo Hit(FieldInsBase* target, tl_int32 material = 0) {
    AttackHitInfo hit;
    // Init has to run before the fields are filled, since it resets the record. What a test does
    // not set afterwards keeps Init's value.
    hit.Init();
    hit.target = target;
    hit.material = material;
    hit.position = MakeVec4(1, 0, 0, 1);
    hit.normal = MakeVec4(0, 1, 0, 0);
    return hit;
  }
};

TEST_F(BulletHitTest, AcceptsHitByKindAndRow) {
  LoadBullets({{70, Row().Set("life", -1)},
               {71, Row().Set("life", -1).Set("flags155", 1)},
               {72, Row().Set("life", -1).Set("ignoresChr", 1)}});
  FakeField* map = MakeField(FieldInsBase::kKindHit, dmgtest::HitHandle(1));
  ChrIns* chr = MakeChr(3);
  FakeField* object = MakeField(FieldInsBase::kKindObject, dmgtest::ObjHandle(1));
  FakeField* staticObject = MakeField(FieldInsBase::kKindObject, dmgtest::ObjHandle(2));
  // Membership in this set is the only difference between the two objects, and rows 71 and 72
  // treat them in opposite ways because of it.
  bulletField_.flag8.insert(staticObject);
  FakeField* bullet = MakeField(FieldInsBase::kKindBullet, dmgtest::BulletHandle(1));
  FieldInsBase* targets[] = {nullptr, bullet, map, chr, object, staticObject};
  struct Case {
    tl_int32 row;
    // The answers stand in the order of the targets array: null, bullet, map, character, object,
    // flagged object.
    bool accepts[6];
  };
  // Null and bullet targets are refused throughout, and a bullet without a row behaves like the
  // plain row 70. Row 71 refuses the map and the flagged object. Row 72 refuses the character and
  // also the ordinary object, but still takes the map and the flagged object.
  const Case cases[] = {{-1, {false, false, true, true, true, true}},
                        {70, {false, false, true, true, true, true}},
                        {71, {false, false, false, true, true, false}},
                        {72, {false, false, true, false, false, true}}};
  for (const Case& c : cases) {
    BulletIns* b = Shoot(c.row);
    for (int t = 0; t < 6; ++t) {
      EXPECT_EQ(c.accepts[t], BulletState::AcceptsHit(Hit(targets[t]), b->GetCurrentState())) << c.row << " " << t;
    }
  }
}

TEST_F(BulletHitTest, FollowUpConditionsByHitKind) {
  const tl_int32 conditions[] = {1, 2, 254, 255, 7};
  const tl_int32 kinds[] = {20, 23, -1};
  // Rows follow conditions, columns follow kinds. 1 spawns for kind 20 only, 2 and 255 for 20 and
  // 23, 254 only for -1, which is no kind at all, and 7 for all three.
  const bool spawns[5][3] = {{true, false, false}, {true, true, false}, {false, false, true}, {true, true, false},
                             {true, true, true}};
  std::map<std::uint32_t, RuleRow> rows;
  for (int i = 0; i < 5; ++i) rows.emplace(80 + i, Row().Set("life", -1).Set("nextId", 90).Set("followUpCondition", conditions[i]));
  rows.emplace(90, Row().Set("life", 1));
  LoadBullets(rows);
  for (int i = 0; i < 5; ++i) {
    for (int k = 0; k < 3; ++k) {
      BulletIns* b = Shoot(80 + i);
      // The list keeps growing over the fifteen combinations, so it is emptied before each spawn
      // that is counted.
      links_.followUps.clear();
      b->SpawnFollowUp(kinds[k], b->position);
      EXPECT_EQ(spawns[i][k] ? 1u : 0u, links_.followUps.size()) << conditions[i] << " " << kinds[k];
      // The end flag is set even when the condition refuses the follow-up. kFollowUp alone tells
      // whether one was made.
      EXPECT_NE(0, b->flags & BulletIns::kEnd);
      EXPECT_EQ(spawns[i][k], (b->flags & BulletIns::kFollowUp) != 0);
    }
  }
}

TEST_F(BulletHitTest, TwoHitsInAFrameSpawnOneFollowUp) {
  LoadBullets({{80, Row().Set("life", -1).Set("nextId", 90).Set("followUpCondition", 255)}, {90, Row().Set("life", 1)}});
  ChrIns* chr = MakeChr(3);
  BulletIns* b = Shoot(80);
  AttackHitInfo first = Hit(chr, 5);
  AttackHitInfo second = Hit(chr, 6);
  EXPECT_TRUE(b->OnHitCharacter(chr, first));
  // The second hit also answers true, so the return value does not tell a caller whether the hit
  // had an effect.
  EXPECT_TRUE(b->OnHitCharacter(chr, second));
  // The end flag of the first stops the second; a direct second spawn finds the flag.
  b->flags = static_cast<tl_uint8>(b->flags & ~BulletIns::kEnd);
  b->SpawnFollowUp(5, b->position);
  EXPECT_EQ(std::vector<tl_int32>{90}, links_.followUps);
  EXPECT_FALSE(b->Update(kStep));
}

TEST_F(BulletHitTest, ASlidingBulletNeverEndsOnAMapHit) {
  LoadBullets({{100, Row().Set("life", 2).Set("typeBits", 4).Set("nextId", 90).Set("hitSfxId", 8).Set("slideWeight", 50)},
               {101, Row().Set("life", 2).Set("nextId", 90).Set("hitSfxId", 8)},
               {90, Row().Set("life", 1)}});
  FakeField* map = MakeField(FieldInsBase::kKindHit, dmgtest::HitHandle(1));
  BulletIns* b = Shoot(100, AlongX(0, 0.2f, 0));
  // The components 4 and -3 give a speed of 5, the base of the 5 * 0.97 bound checked below.
  b->velocity = MakeVec4(4, -3, 0, 0);
  // The velocity was overwritten after launch, so the orientation is brought back in line with it
  // before the hit.
  b->RebuildOrientation(b->velocity);
  AttackHitInfo hit = Hit(map);
  hit.position = MakeVec4(0, 0, 0, 1);
  // The bullet's height of 0.2 is less than this radius, so it starts partly in the floor. The hit
  // lifts it along the normal to 0 + 0.5.
  hit.info.volumeRadius = 0.5f;
  // False does not mean that the bullet ended: the sliding one flies on and the plain one below
  // finishes, and both return it. True is the answer for passing through.
  EXPECT_FALSE(b->OnHitMap(hit));
  EXPECT_EQ(BulletIns::kFly, b->current);
  EXPECT_EQ(0, b->flags & BulletIns::kEnd);
  EXPECT_TRUE(links_.followUps.empty());
  EXPECT_EQ(std::vector<tl_int32>{8}, links_.hitEffects);
  // Put at the radius from the hit and turned along the floor, slower, its gravity
  // suppressed.
  EXPECT_NEAR(0.5f, b->position.y, 1e-5f);
  EXPECT_LE(b->velocity.y, 0.5f);
  EXPECT_GT(b->velocity.x, 0.0f);
  EXPECT_LT(Speed(b->velocity), 5.0f * 0.97f + 1e-4f);
  EXPECT_FLOAT_EQ(1.0f, b->slide);
  // A non-sliding bullet ends there at once.
  BulletIns* plain = Shoot(101);
  AttackHitInfo again = Hit(map);
  EXPECT_FALSE(plain->OnHitMap(again));
  EXPECT_EQ(BulletIns::kFinished, plain->current);
  // The single 90 comes from the plain bullet; the list was still empty after the slide.
  EXPECT_EQ(std::vector<tl_int32>{90}, links_.followUps);
}

TEST_F(BulletHitTest, KindSixteenCollisionPassesThroughWithTheRuleBit) {
  LoadBullets({{110, Row().Set("life", 2).Set("flags155", 0x80).Set("hitSfxId", 8)},
               {111, Row().Set("life", 2).Set("hitSfxId", 8)},
               {112, Row().Set("life", 2).Set("flags156", 1).Set("hitSfxId", 8)}});
  FakeField* map16 = MakeField(FieldInsBase::kKindHit, dmgtest::HitHandle(1));
  FakeField* plainMap = MakeField(FieldInsBase::kKindHit, dmgtest::HitHandle(2));
  // The fixture reports the attribute for members of this set, so map16 and plainMap differ in
  // nothing else the test relies on.
  bulletField_.attribute16.insert(map16);
  struct Case {
    tl_int32 row;
    FieldInsBase* first;
    bool passes;
  };
  // Either bit, 0x80 in flags155 or 1 in flags156, lets the bullet through map16. Neither lets a
  // fresh bullet through plainMap.
  const Case cases[] = {{110, map16, true}, {111, map16, false}, {112, map16, true}, {112, plainMap, false},
                        {110, plainMap, false}};
  for (const Case& c : cases) {
    links_.hitEffects.clear();
    BulletIns* b = Shoot(c.row);
    AttackHitInfo hit = Hit(c.first);
    EXPECT_EQ(c.passes, b->OnHitMap(hit)) << c.row;
    EXPECT_EQ(c.passes, b->IsInUse() && b->current == BulletIns::kFly) << c.row;
    // Passing through is silent: the row's hit effect plays only where the bullet stops.
    EXPECT_EQ(c.passes ? 0u : 1u, links_.hitEffects.size()) << c.row;
  }
  // With the rule bit, a bullet that touched kind 16 once passes later map hits too.
  BulletIns* b = Shoot(110);
  AttackHitInfo touch = Hit(map16);
  AttackHitInfo later = Hit(plainMap);
  // The order matters. The table shows the same row stopping at plainMap when that is the first
  // thing it meets, so the bullet has to remember this touch for the next call to pass.
  EXPECT_TRUE(b->OnHitMap(touch));
  EXPECT_TRUE(b->OnHitMap(later));
}

TEST_F(BulletHitTest, AnArrowWithTheStickBitSticksItsEffectIntoTheHitPart) {
  LoadBullets({{120, Row().Set("life", 2).Set("typeBits", 0x40).Set("hitSfxId", 8).Set("chrHitSfxId", -1)},
               {121, Row().Set("life", 2).Set("hitSfxId", 8).Set("chrHitSfxId", 12)},
               {122, Row().Set("life", 2).Set("typeBits", 0x40).Set("hitSfxId", 8).Set("chrHitSfxId", 12)}});
  ChrIns* chr = MakeChr(3);
  FakeField* object = MakeField(FieldInsBase::kKindObject, dmgtest::ObjHandle(1));
  BulletIns* arrow = Shoot(120);
  AttackHitInfo hit = Hit(chr);
  hit.part = 3;
  arrow->OnHitCharacter(chr, hit);
  ASSERT_EQ(1u, links_.stuck.size());
  EXPECT_EQ(chr, links_.stuck[0].target);
  EXPECT_EQ(8, links_.stuck[0].effectId);
  EXPECT_EQ(3, links_.stuck[0].part);
  // Sticking replaces the ordinary hit effect, so the same effect 8 is not played a second time at
  // the contact.
  EXPECT_TRUE(links_.hitEffects.empty());
  // Without the stick bit the effect plays at the hit; a flagged part takes the
  // character-hit effect.
  BulletIns* bolt = Shoot(121);
  AttackHitInfo plain = Hit(chr);
  bolt->OnHitCharacter(chr, plain);
  BulletIns* flagged = Shoot(122);
  AttackHitInfo armoured = Hit(chr);
  // With these flags set, row 122 plays its character-hit effect 12 and sticks nothing, although
  // it has the stick bit. The bolt before it also has a 12 in its row but plays 8, because its hit
  // carries no flags.
  armoured.reactionFlags[0] = armoured.reactionFlags[1] = 1;
  flagged->OnHitCharacter(chr, armoured);
  EXPECT_EQ((std::vector<tl_int32>{8, 12}), links_.hitEffects);
  // An object that handled the hit itself takes no stuck arrow.
  BulletIns* intoObject = Shoot(120);
  AttackHitInfo objectHit = Hit(object);
  intoObject->OnHitObject(object, objectHit, true);
  BulletIns* intoOther = Shoot(120);
  intoOther->OnHitObject(object, objectHit, false);
  // One entry is the arrow in the character, the other is intoOther; the object that handled its
  // hit added none.
  ASSERT_EQ(2u, links_.stuck.size());
  EXPECT_TRUE(links_.stuck[1].object);
  EXPECT_EQ(BulletIns::kFinished, intoOther->current);
}

TEST_F(BulletHitTest, TheDamageManagersDispatchReachesTheBullet) {
  ChrIns* shooter = MakeChr(1);
  ChrIns* victim = MakeChr(2);
  AddBox(ZarnPhysIns::kOwnerCharacter, victim, 3, 0, 0, 0.3f, 0.3f, 0.3f);
  // At 30 m/s a frame covers 1 m, so ten frames are ample to reach the box at x = 3, even with a
  // first update that does not move.
  LoadBullets({{130, Row().Set("life", 2).Set("initialSpeed", 30).Set("maxSpeed", 30).Set("startRadius", 0.2f)
                         .Set("typeBits", 0x80).Set("nextId", 131)},
               {131, Row().Set("life", 1)}});
  BulletIns* b = Shoot(130, AlongX(0, 0, 0), static_cast<tl_uint32>(shooter->GetHandle()));
  for (int i = 0; i < 10 && b->IsInUse(); ++i) Frame();
  const std::vector<dmgtest::Call> hits = chr_.Named("OnHitRecord");
  // Exactly one record is expected, however many frames the loop runs.
  ASSERT_EQ(1u, hits.size());
  EXPECT_EQ(victim, hits[0].a);
  EXPECT_EQ(shooter, hits[0].b);
  EXPECT_EQ(1, hits[0].hit.bulletValue);  // byte 154 bit 7
  EXPECT_NEAR(1.0f, hits[0].hit.direction.x, 1e-4f);
  EXPECT_EQ(std::vector<tl_int32>{131}, links_.followUps);
  // The shooter's noise of the Fly stage: kind 7, 10 m.
  bool noise = false;
  // Kind and range arrive as one number, 7 * 100 + 10 = 710. The whole list is searched because
  // other noises may be recorded beside it.
  for (const dmgtest::Call& c : chr_.Named("EmitNoise")) noise = noise || c.value == 710;
  EXPECT_TRUE(noise);
}

}  // namespace
}  // namespace bullettest
