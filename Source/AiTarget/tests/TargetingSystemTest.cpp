// The targeting system: the accessors and target records, the sense test, rebuilds and
// ageing, the list's score and states, the think's states, events and reactions, and
// handles from outside that name nothing.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <random>

#include "ClassLibrary/Core/System/TLSystemProperties.h"
#include "Source/AiTarget/BulletTargeting.h"
#include "Source/AiTarget/TargetingSystem.h"
#include "Source/AiTarget/TeamHostility.h"
#include "Source/Draw/EzDraw.h"
#include "Source/Combat/BulletIns.h"
#include "Source/Combat/BulletLinks.h"
#include "Source/GameRule/SpecialEffect.h"
#include "Source/Res/Param/ParamTable.h"
#include "Source/Sys/GamePropertyTable.h"
#include "tools/paramgen/ParamWriter.h"
#include "tools/paramgen/SpEffectParamRow.h"
#include "Source/AiTarget/tests/TargetingTestSupport.h"

namespace tgttest {

namespace {

bool Raised(const tl_uint32 bits[2], tl_int32 bit) { return (bits[bit / 32] >> (bit % 32)) & 1u; }

// ---- accessors and records

TEST(TargetAccessor, NeutralAndPositionAnswers) {
  NullTargetCharaAccessor null;
  Vec4 v{9, 9, 9, 9};
  null.GetFrontDirection(&v);
  EXPECT_EQ(1.0f, v.z);
  null.GetRightDirection(&v);
  EXPECT_EQ(1.0f, v.x);
  tl_int32 map = 5;
  EXPECT_EQ(-1, *null.GetMapId(&map));
  EXPECT_EQ(-1, null.GetHandle());
  EXPECT_EQ(0, null.GetName()[0]);
  SoundTarget s;
  s.Clear();
  s.GetPosition(&v);
  EXPECT_TRUE(v.x == 0 && v.y == 0 && v.z == 0 && v.w == 0);
  EXPECT_FLOAT_EQ(0.5f, s.GetRadius());
  EXPECT_FLOAT_EQ(1.0f, s.GetHeight());
  EXPECT_EQ(std::u16string(u"SoundTarget"), std::u16string(s.GetName()));
  EXPECT_FALSE(s.IsValid());
  s.SetPosition(Vec4{1, 2, 3, 1});
  EXPECT_TRUE(s.IsValid());
  FixedPosTarget fixed;
  fixed.SetPosition(Vec4{4, 0, 0, 1});
  fixed.SetRadius(2.0f);
  EXPECT_FALSE(fixed.IsValid());
  EXPECT_EQ(4.0f, fixed.GetPosition(&v)->x);
  EXPECT_EQ(2.0f, fixed.GetRadius());
  // Position records: 0.49 apart one target, 0.5 apart two.
  const TargetInfo a = TargetInfo::MakePosition(Vec4{0, 0, 0, 1});
  EXPECT_TRUE(a.IsSameTarget(TargetInfo::MakePosition(Vec4{0.49f, 0, 0, 1})));
  EXPECT_FALSE(a.IsSameTarget(TargetInfo::MakePosition(Vec4{0.5f, 0, 0, 1})));
}

TEST(TargetInfo, MergeIntoNeverLowersTheStateNorCopiesOneAboveBattle) {
  struct Case {
    tl_int32 from, to, expected;
  } cases[] = {{2, 3, 3}, {3, 2, 3}, {1, 0, 1}, {7, 1, 1}, {-1, 2, 2}};
  for (const Case& c : cases) {
    TargetInfo src = TargetInfo::MakeCharacter(-1), dst = TargetInfo::MakeCharacter(-1);
    src.state = c.from;
    dst.state = c.to;
    src.MergeInto(dst);
    EXPECT_EQ(c.expected, dst.state) << c.from << " into " << c.to;
  }
  // The larger hit timer wins with its rate; a smaller one leaves both.
  TargetInfo hit = TargetInfo::MakeCharacterHit(-1, 0.5f), dst = TargetInfo::MakeCharacter(-1);
  hit.MergeInto(dst);
  EXPECT_FLOAT_EQ(10.0f, dst.hitTimer);
  EXPECT_FLOAT_EQ(0.5f, dst.hitRate);
  TargetInfo weaker = TargetInfo::MakeCharacterHit(-1, 3.0f);
  weaker.hitTimer = 4.0f;
  weaker.MergeInto(dst);
  EXPECT_FLOAT_EQ(10.0f, dst.hitTimer);
  EXPECT_FLOAT_EQ(0.5f, dst.hitRate);
}

TEST_F(TargetingTest, FriendsNearACharacterAreTheOthersNotHostileToItsTeamStrictlyWithinTheRadius) {
  // Character 0 of team 2 at the origin; 1 (team 1, a friend) 2 m away, 2 (team 3,
  // hostile to team 2) 1 m away, 3 (team 1) exactly 5 m away, the rest far.
  for (tl_int32 i = 0; i < 8; ++i) Place(i, 100.0f + i, 0.0f, 0.0f);
  Place(0, 0.0f, 0.0f, 0.0f);
  Place(1, 0.0f, 0.0f, 2.0f);
  Place(2, 1.0f, 0.0f, 0.0f);
  Place(3, 0.0f, 3.0f, 4.0f);
  chrs[0]->teamType = 2;
  chrs[2]->teamType = 3;
  const struct {
    tl_float32 radius;
    tl_int32 friends;
  } kCases[] = {{0.0f, 0}, {2.0f, 0}, {2.01f, 1}, {5.0f, 1}, {5.01f, 2}, {NAN, 0}};
  for (const auto& c : kCases) EXPECT_EQ(c.friends, CountFriendlyCharactersNear(*chrs[0], c.radius)) << c.radius;
}

TEST_F(TargetingTest, HandleAccessorOfADeadCharacterAnswersButIsNotValid) {
  chrs[0]->hp = 40;
  chrs[0]->maxHp = 80;
  Place(0, 1, 2, 3);
  ChrInsHandleTargetCharaAccessor a;
  a.SetHandle(chrs[0]->GetHandle());
  EXPECT_TRUE(a.IsValid());
  ChrActionFlagBlock life;
  life.flags = 1;  // dead
  man->blocks[0].chrs.entries[0].actionFlags = &life;
  EXPECT_FALSE(a.IsValid());
  EXPECT_EQ(40, a.GetHp());
  EXPECT_FLOAT_EQ(0.5f, a.GetHpRatio());
  EXPECT_FLOAT_EQ(a.GetHpRate(), a.GetHpRatio());
  Vec4 p{0, 0, 0, 0};
  EXPECT_EQ(3.0f, a.GetPosition(&p)->z);
  man->blocks[0].chrs.entries[0].actionFlags = nullptr;
  // Handles that name nothing: -1, another slot, an index past the table.
  for (tl_int32 h : {-1, MakeChrHandle(5, 0), MakeChrHandle(0, 100), 0x7FFFFFFF}) {
    ChrInsHandleTargetCharaAccessor none;
    none.SetHandle(h);
    EXPECT_FALSE(none.IsValid()) << h;
    EXPECT_EQ(-1, none.GetHandle()) << h;
    EXPECT_EQ(0, none.GetHp()) << h;
  }
  EXPECT_EQ(1, a.GetTeamType());
}

// ---- team 15 under state kind 132

TEST_F(TargetingTest, ACharacterUnderStateKind132IsTeam15ForEveryLookup) {
  // SpEffectParam row 4700 is an effect of state kind 132.
  ASSERT_TRUE(CreateParamManagers());
  paramgen::ParamTable table;
  table.typeName = "SP_EFFECT_PARAM_ST";
  table.version = 3;
  paramgen::SpEffectRow row;
  row.Kind(132);
  table.rows.push_back({4700, "e4700", row.Get().Get()});
  const paramgen::Bytes bytes = paramgen::WriteParamTable(table);
  ASSERT_NE(nullptr, ParamMan::GetInstance()->LoadParam(u"SpEffectParam", bytes.data(), static_cast<tl_uint32>(bytes.size())));
  // Character 0 is of the owner's team 6 (a friend) and stands 4 m ahead, character 1
  // (team 1, hostile to 6) beside it; team 15 is hostile to 6 and 6 to 15.
  chrs[0]->teamType = 6;
  Place(0, 0, 0, 4);
  Place(1, 1, 0, 4);
  Bank({0, 1});
  ASSERT_TRUE(IsTeamHostile(6, 15) && IsTeamHostile(15, 6) && !IsTeamHostile(6, 6));
  ChrInsHandleTargetCharaAccessor a;
  a.SetHandle(chrs[0]->GetHandle());
  EXPECT_EQ(6, a.GetTeamType());
  {
    TargetingSystem before(&owner);
    before.Update(1.0f / 30.0f);
    EXPECT_FALSE(before.GetList().IsEnemyHandle(chrs[0]->GetHandle()));
    EXPECT_NE(nullptr, before.GetList().FindByKindAndHandle(kTargetFriend, chrs[0]->GetHandle()));
    tl_uint32 bits[2] = {};
    before.OnDamaged(bits, chrs[0], false);
    EXPECT_EQ(0u, bits[0] | bits[1]);
  }
  ASSERT_GE(chrs[0]->specialEffect->AddEffect(4700, 1.0f, 1.0f, -1, false, 1.0f, false), 0);
  chrs[0]->specialEffect->Update(1.0f / 30.0f, false);
  ASSERT_TRUE(chrs[0]->specialEffect->HasActiveState(132));
  // The accessor, the candidate split of a rebuild, the damage reaction and the
  // notification side all see team 15.
  EXPECT_EQ(15, chrs[0]->GetTeamType());
  EXPECT_EQ(15, a.GetTeamType());
  TargetingSystem after(&owner);
  after.Update(1.0f / 30.0f);
  EXPECT_TRUE(after.GetList().IsEnemyHandle(chrs[0]->GetHandle()));
  EXPECT_EQ(nullptr, after.GetList().FindByKindAndHandle(kTargetFriend, chrs[0]->GetHandle()));
  after.GetList().RemoveAll();
  tl_uint32 bits[2] = {};
  after.OnDamaged(bits, chrs[0], false);
  EXPECT_TRUE(Raised(bits, 3));
  EXPECT_TRUE(after.GetList().IsEnemyHandle(chrs[0]->GetHandle()));
  // An owner of team 15 looks with row 15: character 1 of team 3 is its enemy, character 0
  // (15 itself) its friend.
  owner.team = chrs[0]->GetTeamType();
  chrs[1]->teamType = 3;
  TargetingSystem looking(&owner);
  looking.Update(1.0f / 30.0f);
  EXPECT_TRUE(looking.GetList().IsEnemyHandle(chrs[1]->GetHandle()));
  EXPECT_FALSE(looking.GetList().IsEnemyHandle(chrs[0]->GetHandle()));
  EXPECT_NE(nullptr, looking.GetList().FindByKindAndHandle(kTargetFriend, chrs[0]->GetHandle()));
  chrs[0]->specialEffect->RemoveAll();
  EXPECT_EQ(6, a.GetTeamType());
  ResNameHashTable& t = const_cast<ResNameHashTable&>(ParamMan::GetInstance()->GetTable());
  t.ForEach([&t](ResCap* c) {
    t.Remove(c);
    TLDelete(c);
  });
  DestroyParamManagers();
}

// ---- the sense test

TEST(SenseTest, RangesAnglesConcealmentAndLineOfSight) {
  FakeOwner owner;
  owner.SampleSight();
  SetTargetingRayCast(&WallRay);
  struct Case {
    const char* what;
    Vec4 at;
    tl_float32 multiplier;
    bool wall, lineOfSight;
    tl_uint8 h, v;
    bool sensed;
  } cases[] = {
      {"1.5 m behind (near)", {0, 0, -1.5f, 1}, 1.0f, false, true, 60, 30, true},
      {"8 m behind", {0, 0, -8, 1}, 1.0f, false, true, 60, 30, false},
      {"8 m ahead", {0, 0, 8, 1}, 1.0f, false, true, 60, 30, true},
      {"8 m ahead behind a wall", {0, 0, 8, 1}, 1.0f, true, true, 60, 30, false},
      {"8 m ahead behind a wall, no line of sight asked", {0, 0, 8, 1}, 1.0f, true, false, 60, 30, true},
      {"8 m ahead at sight 0.5 (bound 5 m)", {0, 0, 8, 1}, 0.5f, false, true, 60, 30, false},
      {"4 m ahead at sight 0.5", {0, 0, 4, 1}, 0.5f, false, true, 60, 30, true},
      {"beyond the eye distance", {0, 0, 10.5f, 1}, 1.0f, false, true, 60, 30, false},
      {"61 degrees aside", {8 * std::sin(61 * 0.017453292f), 0, 8 * std::cos(61 * 0.017453292f), 1}, 1.0f, false, true, 60, 30, false},
      {"too high", {0, 5, 5, 1}, 1.0f, false, true, 60, 30, false},
      {"straight above, H 60", {0, 5, 0, 1}, 1.0f, false, true, 60, 90, false},
      {"straight above, H 90", {0, 5, 0, 1}, 1.0f, false, true, 90, 90, true},
  };
  for (const Case& c : cases) {
    Walls() = c.wall ? std::vector<Wall>{{-5, 5, 5, 5}} : std::vector<Wall>{};
    owner.row[npcthink::kSightHorizontalHalfAngle] = c.h;
    owner.row[npcthink::kSightVerticalHalfAngle] = c.v;
    SenseCandidate cand;
    cand.position = c.at;
    cand.sightMultiplier = c.multiplier;
    EXPECT_EQ(c.sensed, SenseTest(owner, cand, c.lineOfSight)) << c.what;
    cand.hidden = true;
    EXPECT_FALSE(SenseTest(owner, cand, c.lineOfSight)) << c.what << " hidden";
  }
  Walls().clear();
  SetTargetingRayCast(nullptr);
}

TEST_F(TargetingTest, RebuildListsSensedEnemiesAndFriendsAndWaitsForCanSearch) {
  Place(0, 0, 0, 8);   // an enemy ahead behind the wall
  Place(1, 1, 0, 8);   // a friend ahead behind the wall
  Place(2, 0, 0, 4);   // an enemy ahead in the open
  chrs[1]->teamType = 6;
  Walls() = {{-0.5f, 6, 1.5f, 6}};
  Bank({0, 1, 2});
  TargetingSystem t(&owner);
  owner.canSearch = false;
  for (int i = 0; i < 5; ++i) t.Update(1.0f / 30.0f);
  EXPECT_EQ(0, t.GetRebuildCount());
  EXPECT_LT(t.refreshTimer, 0.0f);
  owner.canSearch = true;
  t.Update(1.0f / 30.0f);
  EXPECT_EQ(1, t.GetRebuildCount());
  EXPECT_FALSE(t.GetList().IsEnemyHandle(chrs[0]->GetHandle()));
  EXPECT_TRUE(t.GetList().IsEnemyHandle(chrs[2]->GetHandle()));
  ASSERT_NE(nullptr, t.GetTarget(1));
  EXPECT_EQ(chrs[1]->GetHandle(), t.GetTarget(1)->GetHandle());
  EXPECT_EQ(chrs[2]->GetHandle(), t.GetTopTarget()->GetHandle());
  // The enemy comes into the open: the next rebuild, 1.0 to 1.2 s later, lists it.
  Walls().clear();
  for (int i = 0; i < 29; ++i) t.Update(1.0f / 30.0f);
  EXPECT_EQ(1, t.GetRebuildCount());
  for (int i = 0; i < 8; ++i) t.Update(1.0f / 30.0f);
  EXPECT_EQ(2, t.GetRebuildCount());
  EXPECT_TRUE(t.GetList().IsEnemyHandle(chrs[0]->GetHandle()));
  // A skipped update ages nothing.
  TargetInfo* top = t.GetList().TopEnemy();
  ASSERT_NE(nullptr, top);
  top->hitTimer = 5.0f;
  t.skipNextUpdate = true;
  t.Update(1.0f);
  EXPECT_FLOAT_EQ(5.0f, top->hitTimer);
  EXPECT_FALSE(t.skipNextUpdate);
}

TEST_F(TargetingTest, AnUnseenEnemyIsForgottenAfterTheForgetTime) {
  Place(0, 0, 0, 4);
  Bank({0});
  TargetingSystem t(&owner);
  t.Update(1.0f / 30.0f);
  ASSERT_TRUE(t.GetList().IsEnemyHandle(chrs[0]->GetHandle()));
  EXPECT_EQ(TargetInfo::kStateFind, t.GetTotalState());
  Place(0, 0, 0, -8);  // behind, out of the near range
  // Forgotten 5 s (150 frames) after the first rebuild that missed it.
  int frames = 0;
  while (t.GetList().IsEnemyHandle(chrs[0]->GetHandle()) && frames < 300) {
    t.Update(1.0f / 30.0f);
    ++frames;
  }
  EXPECT_GT(frames, 150);
  EXPECT_LT(frames, 150 + 40);
  // The last-sight entry stays where it was seen and ages out after it.
  EXPECT_EQ(TargetInfo::kStateNone, t.GetTotalState());
}

// ---- the score

TEST_F(TargetingTest, ScoreFromDistanceHitAndFocus) {
  owner.row.assign(owner.row.size(), 0);
  Place(0, 0, 0, 50);
  struct Case {
    tl_float32 hit, rate, focus, z, score;
  } cases[] = {{0, 1, 0, 50, 0.5f}, {10, 1, 0, 50, 1.0f}, {10, 1, 8, 50, 1.1f}, {0, 1, 0, 101, 0.0f}};
  for (const Case& c : cases) {
    Place(0, 0, 0, c.z);
    TargetInfo info = TargetInfo::MakeCharacter(chrs[0]->GetHandle());
    info.hitTimer = c.hit;
    info.hitRate = c.rate;
    info.focusTimer = c.focus;
    EXPECT_NEAR(c.score, info.CalcScore(&owner), 1e-5f) << c.hit << " " << c.focus << " " << c.z;
  }
  // Beyond 100 m the enemy scores 0 and is still listed.
  TargetList list(&owner);
  Place(0, 0, 0, 150);
  ASSERT_TRUE(list.AddOrRefreshEnemy(chrs[0], kSourceSight));
  list.Age(1.0f / 30.0f);
  ASSERT_TRUE(list.IsEnemyHandle(chrs[0]->GetHandle()));
  EXPECT_FLOAT_EQ(0.0f, list.TopEnemy()->score);
}

TEST_F(TargetingTest, ListTopEnemyStatesAndMarker) {
  owner.row.assign(owner.row.size(), 0);
  Place(0, 0, 0, 20);
  Place(1, 0, 0, 20);
  TargetList list(&owner);
  list.AddOrRefreshEnemy(chrs[0], kSourceSight);
  list.AddOrRefreshEnemy(chrs[1], kSourceSight);
  list.Age(0.0f);
  // Equal scores: the newer entry (nearer the head) is the top enemy.
  EXPECT_TRUE(list.TopEnemy()->IsCharacter(chrs[1]->GetHandle()));
  // A refresh from a lower state keeps BATTLE.
  list.AddOrRefreshEnemy(chrs[0], kSourceBattle);
  TargetEntry* e = list.FindByKindAndHandle(kTargetEnemy, chrs[0]->GetHandle());
  ASSERT_NE(nullptr, e);
  EXPECT_EQ(TargetInfo::kStateBattle, e->info.state);
  list.AddOrRefreshEnemy(chrs[0], kSourceSight);
  list.Age(1.0f / 30.0f);
  EXPECT_EQ(std::u16string(u"BATTLE "), std::u16string(TargetStateName(e->info.state)));
  // A marker written with timer -10 survives ageing; with any other it goes.
  list.SetMarker(Vec4{1, 0, 0, 1}, Vec4{0, 0, 1, 0}, 2.0f, -10.0f);
  for (int i = 0; i < 100; ++i) list.Age(1.0f);
  EXPECT_TRUE(list.HasKind(kTargetMarker));
  list.SetMarker(Vec4{1, 0, 0, 1}, Vec4{0, 0, 1, 0}, 2.0f, 3.0f);
  list.Age(1.0f / 30.0f);
  EXPECT_FALSE(list.HasKind(kTargetMarker));
  // A destroyed character's entry leaves at the next ageing; the rest keep their order.
  list.AddOrRefreshEnemy(chrs[2], kSourceSight);
  man->blocks[0].chrs.entries[1].state = WorldChrEntry::kStateNone;
  list.Age(1.0f / 30.0f);
  EXPECT_FALSE(list.IsEnemyHandle(chrs[1]->GetHandle()));
  ASSERT_EQ(2, list.Count());
  EXPECT_TRUE(list.GetHead()->info.IsCharacter(chrs[2]->GetHandle()));
  EXPECT_TRUE(list.GetHead()->next->info.IsCharacter(chrs[0]->GetHandle()));
  man->blocks[0].chrs.entries[1].state = WorldChrEntry::kStateActive;
}

// ---- the think's states and reactions

TEST_F(TargetingTest, TotalStateFromTheEntriesAndTheLastTargetBit) {
  TargetingSystem t(&owner);
  owner.canSearch = false;
  SoundTarget sound;
  sound.SetPosition(Vec4{1, 0, 1, 1});
  struct Case {
    tl_int32 kind;
    tl_int32 state;
  } cases[] = {{kTargetSoulCoin, 3}, {kTargetHallucination, 3}, {kTargetNormalSound, 1}, {0, 0}};
  for (const Case& c : cases) {
    t.ClearAllTargets();
    if (c.kind) t.GetList().AddSound(c.kind, sound, 5.0f);
    t.Update(1.0f / 30.0f);
    EXPECT_EQ(c.state, t.GetTotalState()) << c.kind;
  }
  // Bit 18 in the update where the last target disappears.
  Place(0, 0, 0, 1);
  t.GetList().AddOrRefreshEnemy(chrs[0], kSourceBattle);
  t.Update(1.0f / 30.0f);
  EXPECT_EQ(3, t.GetTotalState());
  tl_uint32 bits[2] = {};
  t.CollectEvents(bits);
  EXPECT_FALSE(Raised(bits, 18));
  man->blocks[0].chrs.entries[0].state = WorldChrEntry::kStateNone;
  t.Update(1.0f / 30.0f);
  bits[0] = bits[1] = 0;
  t.CollectEvents(bits);
  EXPECT_TRUE(Raised(bits, 18));
  t.Update(1.0f / 30.0f);
  bits[0] = bits[1] = 0;
  t.CollectEvents(bits);
  EXPECT_FALSE(Raised(bits, 18));
  man->blocks[0].chrs.entries[0].state = WorldChrEntry::kStateActive;
}

TEST_F(TargetingTest, DamageByAnUnlistedHostileAttacker) {
  TargetingSystem t(&owner);
  owner.Set16(npcthink::kHitRate, 50);
  Place(0, 0, 0, 3);
  chrs[3]->teamType = 6;  // a friend of the owner
  struct Case {
    tl_int32 chr;
    bool flag;
    std::vector<tl_int32> bits;
  } cases[] = {{0, false, {3, 2}}, {0, true, {5}}, {3, false, {}}};
  for (const Case& c : cases) {
    tl_uint32 bits[2] = {0xFFFFFFFFu, 0xFFFFFFFFu};
    t.OnDamaged(bits, chrs[c.chr], c.flag);
    tl_uint32 expected[2] = {};
    for (tl_int32 b : c.bits) expected[b / 32] |= 1u << (b % 32);
    EXPECT_EQ(expected[0], bits[0]) << c.chr << c.flag;
    EXPECT_EQ(expected[1], bits[1]) << c.chr << c.flag;
  }
  TargetEntry* e = t.GetList().FindByKindAndHandle(kTargetEnemy, chrs[0]->GetHandle());
  ASSERT_NE(nullptr, e);
  EXPECT_EQ(TargetInfo::kStateBattle, e->info.state);
  EXPECT_FLOAT_EQ(10.0f, e->info.hitTimer);
  EXPECT_FLOAT_EQ(0.5f, e->info.hitRate);
  EXPECT_FALSE(t.GetList().IsEnemyHandle(chrs[3]->GetHandle()));
  tl_uint32 none[2] = {1, 1};
  t.OnDamaged(none, nullptr, true);
  EXPECT_EQ(0u, none[0] | none[1]);
}

TEST_F(TargetingTest, ParryTimingBoundsAndReaction) {
  TargetingSystem t(&owner);
  const tl_float32 a = 44.0f * 0.017453292f;
  struct Case {
    Vec4 at;
    bool passes;
  } cases[] = {{{0, 0, 3.5f, 1}, true},
               {{0, 0, 3.51f, 1}, false},
               // (2, 0, 2): exactly 45 degrees off the facing, as the float arithmetic has it.
               {{2, 0, 2, 1}, false},
               {{2 * std::sin(a), 0, 2 * std::cos(a), 1}, true}};
  for (const Case& c : cases) {
    Place(0, c.at.x, c.at.y, c.at.z);
    t.parryTiming = false;
    EXPECT_EQ(c.passes, t.CheckParryTiming(chrs[0]->GetHandle())) << c.at.x << " " << c.at.z;
    EXPECT_EQ(c.passes, t.parryTiming);
  }
  EXPECT_FALSE(t.CheckParryTiming(-1));
  // The delayed reaction fires once, after its threshold, for the top target only.
  Place(0, 0, 0, 3);
  t.GetList().AddOrRefreshEnemy(chrs[0], kSourceSight);
  t.StartReaction(chrs[1]->GetHandle());
  EXPECT_FLOAT_EQ(0.0f, t.reactionTimer);
  t.StartReaction(chrs[0]->GetHandle());
  EXPECT_FLOAT_EQ(1.0f, t.reactionTimer);
  int fired = 0;
  for (int i = 0; i < 40; ++i) {
    t.Update(1.0f / 30.0f);
    tl_uint32 bits[2] = {};
    t.CollectEvents(bits);
    fired += Raised(bits, 1) ? 1 : 0;
  }
  EXPECT_EQ(1, fired);
}

// ---- the debug print

void Collect(void* context, const tl_wchar* line) { static_cast<std::vector<std::u16string>*>(context)->push_back(line); }

TEST_F(TargetingTest, TheDebugPrintGivesTheSoundsTheStateAndTheSwitchedSections) {
  TargetingSystem t(&owner);
  owner.canSearch = false;
  SoundTarget sound;
  sound.SetPosition(Vec4{1, 0, 1, 1});
  t.GetList().AddSound(kTargetNormalSound, sound, 5.0f);
  t.GetList().AddLastSightPos(Vec4{2, 0, 2, 1}, 4.0f);
  t.Update(1.0f / 30.0f);  // CAUTION from NONE
  std::vector<std::u16string> lines;
  t.DebugPrint(&Collect, &lines);
  const std::vector<std::u16string> plain = {
      u"Total State : CAUTION <Change : O>",
      u"======音ターゲットリスト======",
      u"SoundTarget{NormalSound} <FIND   >(0.99)(hit:0.00 rate:1.00)[4.97]<X>",
      u"",
      u"",
  };
  EXPECT_EQ(plain, lines);
  // The last-sight section with its switch (bit 2); the others print their empty line.
  t.debugFlags = 1u << 2 | 1u << 4;
  lines.clear();
  t.DebugPrint(&Collect, &lines);
  ASSERT_EQ(9u, lines.size());
  EXPECT_EQ(u"======ラストサイトターゲット======", lines[5]);
  EXPECT_EQ(0u, lines[6].rfind(u"SoundTarget{} <FIND   >", 0)) << std::string(lines[6].begin(), lines[6].end());
  EXPECT_EQ(u"======HP低い味方ターゲット======", lines[7]);
  EXPECT_EQ(u"", lines[8]);
  // An event target comes first, framed.
  Place(0, 0, 0, 3);
  ASSERT_TRUE(t.SetEventTarget(chrs[0]->GetHandle()));
  lines.clear();
  t.DebugPrint(&Collect, &lines);
  ASSERT_GE(lines.size(), 4u);
  EXPECT_EQ(u"======イベントターゲットリスト======", lines[0]);
  EXPECT_EQ(u"Total State : CAUTION <Change : O>", lines[3]);
}

// ---- the debug drawing

// The recorded lines and shapes with the red and blue of their colour.
class DrawCollect : public EzDrawReplaySink {
 public:
  void Line(const Vec4&, const Vec4&, const EzDrawState& s) override { lines.push_back({s.primaryColor[0], s.primaryColor[2]}); }
  void Shape(EzDrawShapeKind kind, const Mtx34&, const EzDrawState& s) override {
    if (kind == kEzDrawCapsule) capsules.push_back({s.primaryColor[0], s.primaryColor[2]});
  }
  std::vector<std::pair<float, float>> lines, capsules;
};

TEST_F(TargetingTest, TheDebugDrawingFollowsItsSwitches) {
  TargetingSystem t(&owner);
  Place(0, 0, 0, 4);
  ASSERT_TRUE(t.GetList().AddOrRefreshEnemy(chrs[0], kSourceSight));
  t.GetList().Age(0.0f);
  struct Case {
    const char* what;
    tl_uint16 flags;
    bool parry, lines;
    size_t orange, green, yellow, capsules;
  } cases[] = {
      {"nothing switched on", 0, false, false, 0, 0, 0, 0},
      {"the top enemy", 0x01, false, false, 0, 0, 0, 1},
      // two edges, 1 + 120 / 10 chords of the arc, two vertical edges
      {"the field of view", 0x02, false, false, 0, 17, 0, 0},
      {"no last-sight entry", 0x04, false, false, 0, 0, 0, 0},
      {"the parry region", 0, true, false, 0, 0, 2, 0},
      {"the list's lines", 0, false, true, 1, 0, 0, 0},
  };
  for (const Case& c : cases) {
    EzDraw ez(nullptr, 0, 1 << 16);
    t.debugFlags = c.flags;
    t.drawParryRegion = c.parry;
    t.GetList().drawLines = c.lines;
    t.DebugDraw(&ez);
    DrawCollect d;
    ez.GetCommandBuffer()->Replay(&d);
    size_t orange = 0, green = 0, yellow = 0;
    for (const auto& l : d.lines) {
      orange += std::fabs(l.first - 0.945f) < 1e-6f;
      green += std::fabs(l.first - 0.2f) < 1e-6f;
      yellow += l.first == 1.0f && l.second == 0.0f;
    }
    EXPECT_EQ(c.orange + c.green + c.yellow, d.lines.size()) << c.what;
    EXPECT_EQ(c.orange, orange) << c.what;
    EXPECT_EQ(c.green, green) << c.what;
    EXPECT_EQ(c.yellow, yellow) << c.what;
    ASSERT_EQ(c.capsules, d.capsules.size()) << c.what;
    for (const auto& k : d.capsules) EXPECT_FLOAT_EQ(0.945f, k.first) << c.what;
  }
  t.debugFlags = 0x3F;
  t.DebugDraw(nullptr);  // no drawer, nothing drawn
}

// The line to the top target starts on exactly when the game's property says so; the
// other switches start off.
TEST_F(TargetingTest, TheTopTargetLineStartsAsThePropertySays) {
  struct Case {
    bool table;
    const tl_wchar* value;  // null: not set
    tl_uint16 flags;
  } const cases[] = {{false, nullptr, 0}, {true, nullptr, 0}, {true, u"true", 1}, {true, u"false", 0}};
  for (const Case& c : cases) {
    if (c.table) {
      ASSERT_TRUE(CreateGamePropertyTable());
      if (c.value) GetGamePropertyTable()->Set(u"AI.Targeting.IsDbgDrawCurrentTarget", c.value);
    }
    TargetingSystem think(&owner);
    TargetingSystemBase bullet(&owner);
    EXPECT_EQ(c.flags, think.debugFlags);
    EXPECT_EQ(c.flags, bullet.debugFlags);
    DestroyGamePropertyTable();
  }
}

// ---- handles from outside

TEST_F(TargetingTest, StaleForeignAndOutOfRangeHandlesListNothing) {
  TargetingSystem t(&owner);
  owner.canSearch = false;
  std::mt19937 random(7);
  chrs[5]->teamType = 1;
  const tl_int32 stale = chrs[5]->GetHandle();
  man->blocks[0].chrs.entries[5].state = WorldChrEntry::kStateNone;
  for (int frame = 0; frame < 1000; ++frame) {
    tl_int32 handle;
    switch (frame % 4) {
      case 0: handle = static_cast<tl_int32>(random()); break;
      case 1: handle = MakeChrHandle(static_cast<tl_int32>(random() % 64), static_cast<tl_int32>(random() % 16384)); break;
      case 2: handle = MakeChrHandle(0, 8 + static_cast<tl_int32>(random() % 100)); break;
      default: handle = stale; break;
    }
    EXPECT_TRUE(handle == -1 || t.AddBattleTargetByHandle(handle));
    t.ResetAndAddBattleTarget(handle);
    t.CheckParryTiming(handle);
    t.StartReaction(handle);
    t.SetEventTarget(handle);
    t.Update(1.0f / 30.0f);
  }
  // The stale character's entry, made while it was listed by handle, never survives
  // an ageing; nothing else resolves.
  EXPECT_EQ(nullptr, t.GetList().FirstOfKind(kTargetEnemy));
  EXPECT_EQ(nullptr, t.GetEventTarget());
  man->blocks[0].chrs.entries[5].state = WorldChrEntry::kStateActive;
}

}  // namespace

}  // namespace tgttest

namespace tgttest {

namespace {

TEST_F(TargetingTest, AHomingBulletTargetsTheEnemyOfItsShooterUntilItIsDestroyed) {
  InstallBulletTargeting();
  chrs[6]->teamType = 6;  // the shooter
  Place(6, 0, 0, 0);
  Place(0, 0, 0, 1.5f);   // its enemy, inside the near range
  Place(1, 1, 0, 0);      // a friend
  chrs[1]->teamType = 6;
  Bank({0, 1, 6});
  {
    auto* bullet = new BulletIns(0x20000001u);
    bullet->position = Vec4{0.0f, 0.0f, 0.0f, 1.0f};
    bullet->launch.owner = static_cast<tl_uint32>(chrs[6]->GetHandle());
    bullet->targetOwner.think = owner.think;
    EXPECT_EQ(static_cast<tl_uint32>(chrs[0]->GetHandle()), GetBulletLinks().AcquireTargetChr(*bullet, 1.0f / 30.0f));
    EXPECT_EQ(1, CountBulletTargetingSystems());
    delete bullet;
  }
  EXPECT_EQ(0, CountBulletTargetingSystems());
  // Without the targeting the base finds none.
  ReleaseBulletTargeting();
  BulletIns other(0x20000002u);
  other.launch.owner = static_cast<tl_uint32>(chrs[6]->GetHandle());
  EXPECT_EQ(0xFFFFFFFFu, GetBulletLinks().AcquireTargetChr(other, 1.0f / 30.0f));
  EXPECT_EQ(0, CountBulletTargetingSystems());
}

}  // namespace

}  // namespace tgttest
