// The platoon's shared targets: valid only while the block shares them; members that see
// an enemy publish it and members that see none adopt it; the normal sound is published
// or adopted in the sound pass; a member's ClearAllTargets empties both; a platoon in
// battle turns a found target into a battle target.
#include <memory>

#include "Source/Res/Script/LuaResCap.h"
#include "Source/Ai/AiThink.h"
#include "Source/Ai/WorldAiManImpl.h"
#include "Source/AiTarget/AiPlatoon.h"
#include "Source/AiTarget/AiSoundListener.h"
#include "Source/AiTarget/tests/TargetingTestSupport.h"
#include "Source/Field/WorldFiles.h"
#include "Source/Field/WorldRes.h"

namespace tgttest {

namespace {

// The world's files: nothing ever arrives.
class NoFiles : public WorldFileSource {
 public:
  FileCap* Request(Kind, const tl_wchar*, tl_int32, bool) override { return nullptr; }
  void Release(FileCap*) override {}
};

std::vector<AiSoundEntry>& Offered() {
  static std::vector<AiSoundEntry> offered;
  return offered;
}
void Offer(AiSoundListenerBase& listener, tl_int8 type) {
  for (const AiSoundEntry& e : Offered())
    if (e.type == type) listener.OnSound(e);
}
AiSoundEntry Sound(tl_int8 type, tl_float32 x, tl_float32 range, tl_int32 source) {
  AiSoundEntry e;
  e.type = type;
  e.position[0] = x, e.position[1] = 0.0f, e.position[2] = 0.0f, e.position[3] = 1.0f;
  e.range = range;
  e.source = source;
  return e;
}

class PlatoonTargetingTest : public TargetingTest {
 protected:
  void SetUp() override {
    TargetingTest::SetUp();
    ASSERT_TRUE(LuaMan::Create());
    const tl_uint32 ids[] = {0x0A000000};
    ASSERT_TRUE(world.BuildFromMapIds(ids, 1));
    ASSERT_NE(nullptr, WorldAiManImpl::Create(&world, &files));
    ASSERT_TRUE(WorldAiManImpl::GetInstance()->RequestBlockLoad(0, nullptr));
    platoons = WorldAiManImpl::GetInstance()->GetPlatoonMan(0);
    ASSERT_NE(nullptr, platoons);
    InstallAiPlatoons();
    platoon = AiPlatoon::Of(platoons->Join(&memberA, 0, 3));
    ASSERT_NE(nullptr, platoon);
    ASSERT_EQ(platoon, AiPlatoon::Of(platoons->Join(&memberB, 0, 3)));
    owner.platoon = static_cast<AiPlatoonBase*>(platoon);
    other.platoon = owner.platoon;
    other.SampleSight();
    other.forward = Vec4{0.0f, 0.0f, -1.0f, 0.0f};  // looks away from everything
    SetAiSoundOfferer(&Offer);
    Offered().clear();
  }
  void TearDown() override {
    SetAiSoundOfferer(nullptr);
    ReleaseAiPlatoons();
    WorldAiManImpl::Destroy();
    LuaMan::Destroy();
    TargetingTest::TearDown();
  }
  // Rebuilds until the system has rebuilt once more.
  void RebuildOnce(TargetingSystemBase& t) {
    const tl_int32 before = t.GetRebuildCount();
    for (int i = 0; i < 60 && t.GetRebuildCount() == before; ++i) t.Update(1.0f / 30.0f);
    ASSERT_EQ(before + 1, t.GetRebuildCount());
  }

  WorldInfoOwner world;
  NoFiles files;
  AiPlatoonMan* platoons = nullptr;
  AiThink memberA{nullptr, 0};
  AiThink memberB{nullptr, 0};
  AiPlatoon* platoon = nullptr;
  FakeOwner other;
};

TEST_F(PlatoonTargetingTest, SharedTargetsAreValidOnlyWhileTheBlockSharesAndTheTargetIsValid) {
  EXPECT_FALSE(platoon->IsSharedTargetValid(AiPlatoon::kSharedEnemy));  // empty
  platoon->SetSharedTarget(AiPlatoon::kSharedEnemy, TargetInfo::MakeCharacter(chrs[2]->GetHandle()));
  EXPECT_TRUE(platoon->IsSharedTargetValid(AiPlatoon::kSharedEnemy));
  EXPECT_FALSE(platoon->IsSharedTargetValid(AiPlatoon::kSharedSound));
  EXPECT_FALSE(platoon->IsSharedTargetValid(2));
  EXPECT_FALSE(platoon->IsSharedTargetValid(-1));
  platoons->disablePlatoon = true;
  EXPECT_FALSE(platoon->IsSharedTargetValid(AiPlatoon::kSharedEnemy));
  platoons->disablePlatoon = false;
  // A platoon of a block the manager does not have never shares.
  AiPlatoon stray(40, 3);
  stray.SetSharedTarget(AiPlatoon::kSharedEnemy, TargetInfo::MakeCharacter(chrs[2]->GetHandle()));
  EXPECT_FALSE(stray.IsSharedTargetValid(AiPlatoon::kSharedEnemy));
  // A stale handle is not a valid target.
  platoon->SetSharedTarget(AiPlatoon::kSharedEnemy, TargetInfo::MakeCharacter(0x7FFFFFF));
  EXPECT_FALSE(platoon->IsSharedTargetValid(AiPlatoon::kSharedEnemy));
}

TEST_F(PlatoonTargetingTest, AMemberThatSeesAnEnemyPublishesItAndOneThatSeesNoneAdoptsIt) {
  Place(2, 0, 0, 4);  // ahead of the owner, behind the other member
  Bank({2});
  TargetingSystem seer(&owner);
  TargetingSystem blind(&other);
  RebuildOnce(seer);
  ASSERT_TRUE(seer.GetList().IsEnemyHandle(chrs[2]->GetHandle()));
  const ITargetCharaAccessor* shared = platoon->GetSharedTarget(AiPlatoon::kSharedEnemy).GetAccessor();
  ASSERT_NE(nullptr, shared);
  EXPECT_EQ(chrs[2]->GetHandle(), shared->GetHandle());
  RebuildOnce(blind);
  EXPECT_TRUE(blind.GetList().IsEnemyHandle(chrs[2]->GetHandle()));

  // With sharing off the blind member adopts nothing (but the seer still publishes).
  TargetingSystem blindOff(&other);
  platoons->disablePlatoon = true;
  RebuildOnce(blindOff);
  EXPECT_FALSE(blindOff.GetList().HasKind(kTargetEnemy));
  platoons->disablePlatoon = false;

  // A member's ClearAllTargets empties both shared targets.
  platoon->SetSharedTarget(AiPlatoon::kSharedSound, TargetInfo::MakePosition(Vec4{1.0f, 0.0f, 0.0f, 1.0f}));
  seer.ClearAllTargets();
  EXPECT_EQ(nullptr, platoon->GetSharedTarget(AiPlatoon::kSharedEnemy).GetAccessor());
  EXPECT_EQ(nullptr, platoon->GetSharedTarget(AiPlatoon::kSharedSound).GetAccessor());
}

TEST_F(PlatoonTargetingTest, ANormalSoundIsPublishedAndAMemberThatHeardOnlyAnIllusionAdoptsIt) {
  owner.Set16(npcthink::kEarValue, 100);
  owner.Set16(npcthink::kSoundForgetFrames, 90);
  other.Set16(npcthink::kEarValue, 100);
  other.Set16(npcthink::kSoundForgetFrames, 90);
  TargetingSystemBase hearer(&owner);
  Offered() = {Sound(0, 2.0f, 10.0f, chrs[0]->GetHandle())};
  hearer.SoundPass();
  ASSERT_TRUE(hearer.GetList().HasKind(kTargetNormalSound));
  ASSERT_TRUE(platoon->IsSharedTargetValid(AiPlatoon::kSharedSound));
  Vec4 at{0.0f, 0.0f, 0.0f, 0.0f};
  platoon->GetSharedTarget(AiPlatoon::kSharedSound).GetAccessor()->GetPosition(&at);
  EXPECT_FLOAT_EQ(2.0f, at.x);

  // The other member is deaf to normal sounds (it has an enemy) but hears an illusion: it
  // adopts the shared sound with the shared target's remaining life.
  TargetingSystemBase adopter(&other);
  adopter.GetList().AddOrRefreshEnemy(chrs[1], kSourceSight);
  Offered() = {Sound(4, -3.0f, 10.0f, chrs[0]->GetHandle())};
  adopter.SoundPass();
  ASSERT_TRUE(adopter.GetList().HasKind(kTargetHallucination));
  const TargetInfo* adopted = adopter.GetList().FirstOfKind(kTargetNormalSound);
  ASSERT_NE(nullptr, adopted);
  adopted->GetAccessor()->GetPosition(&at);
  EXPECT_FLOAT_EQ(2.0f, at.x);
  EXPECT_FLOAT_EQ(platoon->GetSharedTarget(AiPlatoon::kSharedSound).life, adopted->life);

  // Nothing heard: nothing shared or adopted.
  TargetingSystemBase quiet(&other);
  Offered().clear();
  quiet.SoundPass();
  EXPECT_FALSE(quiet.GetList().HasKind(kTargetNormalSound));
}

TEST_F(PlatoonTargetingTest, APlatoonInBattleTurnsAFoundTargetIntoABattleTarget) {
  Place(2, 0, 0, 4);
  TargetInfo found = TargetInfo::MakeCharacter(chrs[2]->GetHandle());
  found.state = TargetInfo::kStateFind;
  found.life = 5.0f;
  TargetInfo alone = found;
  alone.Update(1.0f / 30.0f, &owner);
  EXPECT_EQ(TargetInfo::kStateFind, alone.state);
  platoon->RequestState(&memberA, AiPlatoonBase::kBattle);
  platoons->Update();
  found.Update(1.0f / 30.0f, &owner);
  EXPECT_EQ(TargetInfo::kStateBattle, found.state);
}

}  // namespace

}  // namespace tgttest
