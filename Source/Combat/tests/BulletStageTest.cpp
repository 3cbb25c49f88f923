// The bullet's stages, their timers and chains, and the attacks they make.
#include "Source/Combat/tests/BulletTestSupport.h"

namespace bullettest {
namespace {

// Follows bullets through their stages, Wait, Fly and finished, and checks when each stage ends,
// what the row chain leads to and which attack the stage keeps in the damage manager. Rows are
// loaded first, and Shoot then launches a bullet into its first stage. Tests that count single
// steps call Update themselves; those that need the damage manager or the release of finished
// bullets run Frame. Results are read from the bullet, from man_ for attacks and from links_ for
// effects and follow-ups.
class BulletStageTest : public BulletTest {};

std::u16string StageName(BulletIns* b) { return b->GetCurrentState().GetName(); }

TEST_F(BulletStageTest, MovementTypesOneAndTwoStartInWait) {
  std::map<std::uint32_t, RuleRow> rows;
  // The extra 0x40 bit is set on all eight rows to show that it does not disturb the movement
  // type: 0x41 still waits like type 1.
  for (int type = 0; type < 8; ++type) rows.emplace(10 + type, Row().Set("typeBits", 0x40 | type).Set("life", -1));
  LoadBullets(rows);
  for (int type = 0; type < 8; ++type) {
    BulletIns* b = Shoot(10 + type);
    const bool waits = type == 1 || type == 2;
    EXPECT_EQ(waits ? BulletIns::kWait : BulletIns::kFly, b->current) << type;
    // Launching leaves both fields equal, so entering the first stage does not look like a change
    // from another one.
    EXPECT_EQ(b->current, b->previous);
    // Only a bullet that starts in Fly has this set at launch; a waiting one has it at 0.
    EXPECT_EQ(waits ? 0 : 1, b->fly.setAccelDelayOnEnter) << type;
  }
  // Without a row the bullet flies.
  EXPECT_EQ(BulletIns::kFly, Shoot(99)->current);
}

TEST_F(BulletStageTest, LaunchPlacesTheBulletOnItsFrameAtTheRowsSpeed) {
  LoadBullets({{10, Row().Set("initialSpeed", 4).Set("life", -1)}});
  BulletIns* b = Shoot(10, AlongX(1, 2, 3));
  EXPECT_FLOAT_EQ(1.0f, b->position.x);
  EXPECT_FLOAT_EQ(3.0f, b->position.z);
  // The position is a point and must carry w = 1, whatever the frame it was taken from.
  EXPECT_FLOAT_EQ(1.0f, b->position.w);
  EXPECT_NEAR(4.0f, b->velocity.x, 1e-5f);
  EXPECT_NEAR(0.0f, b->velocity.z, 1e-5f);
  const Vec4 axis = b->GetFlightAxis();
  EXPECT_NEAR(1.0f, axis.x, 1e-5f);
  EXPECT_NEAR(0.0f, axis.z, 1e-5f);
}

TEST_F(BulletStageTest, LifeZeroAdvancesAtTheNextUpdateAndMinusOneNever) {
  LoadBullets({{10, Row().Set("typeBits", 1).Set("life", 0).Set("nextId", 11)},
               {11, Row().Set("life", -1)}});
  BulletIns* b = Shoot(10);
  EXPECT_EQ(u"Wait", StageName(b));
  EXPECT_TRUE(b->Update(kStep));
  EXPECT_EQ(u"Fly", StageName(b));
  // 300 steps are 10 s of flight. The life is not counted down from -1, or the check after the
  // loop would find a smaller value.
  for (int i = 0; i < 300; ++i) ASSERT_TRUE(b->Update(kStep));
  EXPECT_EQ(BulletIns::kFly, b->current);
  EXPECT_FLOAT_EQ(-1.0f, b->life);
}

TEST_F(BulletStageTest, AFlyRowOfLifeZeroPassesStraightToTheFollowUp) {
  LoadBullets({{10, Row().Set("life", 0).Set("nextId", 12)}, {12, Row().Set("life", 1)}});
  BulletIns* b = Shoot(10);
  // The follow-up row is already resolved at launch, before the first update.
  EXPECT_EQ(12, b->explosion.ref.id);
  // One update does it all: the life of 0 is over, the follow-up is made, the bullet is finished
  // and Update answers false.
  EXPECT_FALSE(b->Update(kStep));
  EXPECT_EQ(BulletIns::kFinished, b->current);
  EXPECT_EQ(std::vector<tl_int32>{12}, links_.followUps);
}

TEST_F(BulletStageTest, AOneRowChainEndsWithoutFollowUpAndIsReleased) {
  LoadBullets({{10, Row().Set("life", 0.1f)}});
  BulletIns* b = Shoot(10);
  // The loop goes by handle because the bullet is released inside it; the lookup then returns null
  // and ends the loop.
  const tl_uint32 handle = b->GetUHandle();
  int frames = 0;
  while (bullets_->FindBullet(handle) && frames < 20) {
    Frame();
    ++frames;
  }
  // 0.1 s at 1/30 s: the life runs out in the third or fourth frame, the stage ends in
  // the next.
  EXPECT_GE(frames, 4);
  EXPECT_LE(frames, 5);
  EXPECT_TRUE(links_.followUps.empty());
  EXPECT_EQ(nullptr, bullets_->GetActiveBullets());
}

TEST_F(BulletStageTest, AWaitRowWithoutThinkIdHoversUntilItsLifeEnds) {
  LoadBullets({{10, Row().Set("typeBits", 1).Set("life", 0.5f).Set("nextId", 11)},
               {11, Row().Set("life", 5).Set("nextId", 12)},
               {12, Row().Set("life", 1)}});
  BulletIns* b = Shoot(10);
  int frames = 0;
  bool flew = false;
  while (b->IsInUse() && frames < 100) {
    Frame();
    flew = flew || b->current == BulletIns::kFly;
    ++frames;
  }
  EXPECT_FALSE(flew);
  // 0.5 s is 15 frames; the margin of two covers rounding and the frame in which the stage ends.
  EXPECT_GE(frames, 15);
  EXPECT_LE(frames, 17);
  // Rows 11 and 12 exist but are not used: a wait that runs out without a target ends the bullet
  // and does not move it on to Fly.
  EXPECT_TRUE(links_.followUps.empty());
}

TEST_F(BulletStageTest, AWaitRowFindsItsTargetAndFlies) {
  class Targeting : public RecBulletLinks {
   public:
    // Answers with a point at the first request, so the length of the wait comes from the timer
    // alone.
    bool AcquireTarget(BulletIns&, tl_float32, BulletTargetPoint* out) override {
      out->SetWorldPoint(MakeVec4(0, 0, 10, 1));
      return true;
    }
  } links;
  SetBulletLinks(&links);
  LoadBullets({{10, Row().Set("typeBits", 1).Set("life", 5).Set("thinkId", 3).Set("nextId", 11)},
               {11, Row().Set("life", 5).Set("initialSpeed", 6)}});
  BulletIns* b = Shoot(10);
  // The wait timer runs 2 s before the targeting is asked; the next update flies.
  int updates = 0;
  while (b->current == BulletIns::kWait && updates < 70) {
    ASSERT_TRUE(b->Update(kStep));
    ++updates;
  }
  // 2 s are 60 updates and entering Fly takes one more. The second count allows for rounding in
  // the summed time.
  EXPECT_GE(updates, 61);
  EXPECT_LE(updates, 62);
  EXPECT_EQ(BulletIns::kFly, b->current);
  EXPECT_FLOAT_EQ(10.0f, b->target.worldPoint.z);
  // The local object dies with this function, so the fixture's links are put back before the
  // return.
  SetBulletLinks(&links_);
}

TEST_F(BulletStageTest, GetRadiusOverTheGrowth) {
  struct Case {
    float start, end, t, radius;
  };
  // Halfway from 1 to 3 is 2. An end of -1 means no growth, so the radius stays at the start
  // value, and a negative start comes out as 0, not as -2.
  const Case cases[] = {{1, 3, 0.5f, 2}, {1, 3, 0, 1}, {1, 3, 1, 3}, {1, -1, 0.5f, 1}, {-2, -1, 0.5f, 0}};
  std::map<std::uint32_t, RuleRow> rows;
  for (int i = 0; i < 5; ++i) rows.emplace(20 + i, Row().Set("startRadius", cases[i].start).Set("endRadius", cases[i].end));
  LoadBullets(rows);
  for (int i = 0; i < 5; ++i) {
    // The reference finds the row by id, so the radius is tested without launching a bullet.
    BulletParamRef ref(20 + i);
    EXPECT_FLOAT_EQ(cases[i].radius, BulletState::GetRadius(ref.row, cases[i].t)) << i;
  }
}

TEST_F(BulletStageTest, GrowthTimeZeroMakesOneAttackAtTheStartRadius) {
  LoadBullets({{10, Row().Set("life", 2).Set("startRadius", 1.5f).Set("endRadius", 3).Set("growthTime", 0)}});
  BulletIns* b = Shoot(10);
  const tl_uint32 first = b->attack;
  ASSERT_NE(kNoAttack, first);
  ASSERT_NE(nullptr, man_->GetAttackInfo(first));
  // With no growth time the end radius of 3 is never used.
  EXPECT_FLOAT_EQ(1.5f, man_->GetAttackInfo(first)->volumeRadius);
  EXPECT_EQ(10, man_->GetAttackInfo(first)->bulletId);
  for (int i = 0; i < 30; ++i) Frame();
  EXPECT_EQ(first, b->attack);
  // After 30 frames, half the row's life, the first attack is still the only one, so the stage
  // does not make a new one each frame.
  EXPECT_EQ(1, man_->CountActivePooled());
}

TEST_F(BulletStageTest, AGrowingStageReplacesItsAttackLinkedSoATargetIsHitOnce) {
  ChrIns* shooter = MakeChr(1);
  ChrIns* victim = MakeChr(2);
  AddBox(ZarnPhysIns::kOwnerCharacter, victim, 0, 0, 0, 0.3f, 0.3f, 0.3f);
  // A still sliding bullet: its hits never end it.
  LoadBullets({{10, Row().Set("life", 3).Set("typeBits", 4).Set("startRadius", 0.5f).Set("endRadius", 2)
                        .Set("growthTime", 1)}});
  // The victim's box sits at the launch point, so every attack of the growing series overlaps it.
  BulletIns* b = Shoot(10, AlongX(0, 0, 0), static_cast<tl_uint32>(shooter->GetHandle()));
  std::set<tl_uint32> attacks{b->attack};
  tl_float32 lastRadius = 0.5f;
  for (int i = 0; i < 45; ++i) {
    Frame();
    // insert reports true only for an id not seen before, so the block runs once for each
    // replacement.
    if (attacks.insert(b->attack).second) {
      ASSERT_NE(kNoAttack, b->attack) << i;
      const AttackInfo* info = man_->GetAttackInfo(b->attack);
      ASSERT_NE(info, nullptr);
      EXPECT_GT(info->volumeRadius, lastRadius);
      lastRadius = info->volumeRadius;
    }
  }
  // One attack at the start, then one every 1/6 s while the stage time is within 1 s.
  EXPECT_GE(attacks.size(), 5u);
  EXPECT_LE(attacks.size(), 7u);
  EXPECT_GT(lastRadius, 1.5f);
  EXPECT_LE(lastRadius, 2.0f);
  // The several attacks all touch the victim, yet one record results, because a replacement is
  // linked to its predecessor and shares what that one has hit.
  EXPECT_EQ(1u, chr_.Named("OnHitRecord").size());
}

TEST_F(BulletStageTest, StageStartDropsTheAiStimulusEffects) {
  LoadSpEffects({{500, paramgen::SpEffectRow().Kind(38)},
                 {501, paramgen::SpEffectRow().Kind(2)},
                 {502, paramgen::SpEffectRow().Kind(176)},
                 {503, paramgen::SpEffectRow().Kind(39)},
                 {504, paramgen::SpEffectRow().Kind(177)}});
  LoadBullets({{10, Row().Set("life", -1).Set("spEffect0", 500).Set("spEffect1", 501).Set("spEffect2", 502)
                        .Set("spEffect3", 503).Set("spEffect4", 504)}});
  // The launch is done by hand here so that the record can carry applyEffectsOnEnter.
  BulletLaunchRecord record;
  record.bulletId = 10;
  record.applyEffectsOnEnter = 1;
  BulletIns* b = bullets_->CreateBullet(bullets_->AllocateEmitter(record));
  b->Launch(record, BulletTargetPoint(), AlongX(0, 0, 0));
  const AttackInfo* info = man_->GetAttackInfo(b->attack);
  ASSERT_NE(info, nullptr);
  // Dropped effects leave -1 in their slot and the others do not move up, so 501 stays at index 1.
  const tl_int32 expected[5] = {-1, 501, -1, -1, -1};
  for (int i = 0; i < 5; ++i) EXPECT_EQ(expected[i], info->carriedIds[i]) << i;
  // The Fly stage hands each stimulus to the AI when its record asks for it.
  EXPECT_EQ((std::vector<tl_int32>{38, 176, 39, 177}), links_.stimuli);
}

TEST_F(BulletStageTest, BeyondRangeTheAttackRatesDecayNotBelowZero) {
  LoadBullets({{10, Row().Set("life", -1).Set("startRadius", 0.5f).Set("initialSpeed", 1).Set("maxSpeed", 1)
                        .Set("rateDecay0", 30).Set("rateDecay1", 60).Set("rateDecay2", -30).Set("rateDecay5", 127)}});
  // A range of -1 is exceeded from the start. The range of 1000 is out of reach at 1 m/s, so those
  // rates must stay at 1.
  for (const float range : {-1.0f, 1000.0f}) {
    BulletIns* b = Shoot(10, AlongX(0, 0, 0), 0x10000001u, range);
    b->Update(kStep);  // the first Fly update only marks it
    b->Update(0.5f);
    tl_float32 rates[6];
    ASSERT_TRUE(man_->GetAttackRates(b->attack, rates));
    if (range < 0.0f) {
      // A decay value is percent per second: 30 over 0.5 s takes off 0.15, and 127 takes off
      // 0.635, leaving 0.365. The negative value -30 raises its rate to 1.15.
      EXPECT_NEAR(0.85f, rates[0], 1e-6f);
      EXPECT_NEAR(0.7f, rates[1], 1e-6f);
      EXPECT_NEAR(1.15f, rates[2], 1e-6f);
      EXPECT_FLOAT_EQ(1.0f, rates[3]);
      EXPECT_NEAR(0.365f, rates[5], 1e-6f);
      b->Update(0.5f);
      ASSERT_TRUE(man_->GetAttackRates(b->attack, rates));
      // Another 0.5 s would bring this rate to 0.365 - 0.635 = -0.27; it is held at 0.
      EXPECT_FLOAT_EQ(0.0f, rates[5]);
    } else {
      for (float r : rates) EXPECT_FLOAT_EQ(1.0f, r);
    }
  }
}

TEST_F(BulletStageTest, LeavingAStageEndsItsAttackAndStopsItsEffectAtTheNextUpdate) {
  ChrIns* shooter = MakeChr(1);
  LoadBullets({{10, Row().Set("life", 0.05f).Set("sfxId", 77).Set("nextId", 11)},
               {11, Row().Set("life", 1)}});
  BulletIns* b = Shoot(10, AlongX(0, 0, 0), static_cast<tl_uint32>(shooter->GetHandle()));
  EXPECT_EQ(std::vector<tl_int32>{77}, links_.stageEffects);
  // Both ids are copied now, because the bullet's own fields need not hold them once the stage has
  // left.
  const tl_int32 effect = b->effect;
  const tl_uint32 attack = b->attack;
  EXPECT_TRUE(b->Update(kStep));
  // Two steps make 0.067 s, already past the life of 0.05, but the stage leaves only in the update
  // after that.
  EXPECT_TRUE(b->Update(kStep));
  EXPECT_TRUE(links_.followUps.empty());
  // The life is out: the stage leaves (attack ended, effect stopped at once by the same
  // update's effect step), the follow-up is made and the bullet is finished.
  EXPECT_FALSE(b->Update(kStep));
  EXPECT_FALSE(man_->IsAttackActive(attack));
  EXPECT_EQ(std::vector<tl_int32>{11}, links_.followUps);
  EXPECT_EQ(std::vector<tl_int32>{effect}, links_.deleted);
  // The stop request has been used up; left set, it would ask for the stop again.
  EXPECT_EQ(0, b->flags & BulletIns::kStopEffect);
}

}  // namespace
}  // namespace bullettest
