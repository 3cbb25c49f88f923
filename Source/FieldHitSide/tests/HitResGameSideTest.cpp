// Map collision with the game's side: collision files through the file manager, physics
// systems in the real physics world. A ball dropped onto an enabled collision part comes
// to rest on its floor; with the part disabled it falls through.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "ClassLibrary/Core/Kernel/Memory/TLNew.h"
#include "Platform/Physics/hkpPhysicsSystem.h"
#include "Source/Chr/FieldInsLookup.h"
#include "Source/Combat/DmgLinks.h"
#include "Source/Combat/DmgManImpl.h"
#include "Source/Combat/DmgTypes.h"
#include "Source/Field/AttachFx.h"
#include "Source/FieldHitSide/HitResGameSide.h"
#include "Source/Field/WorldRes.h"
#include "Source/Havok/HkxResCap.h"
#include "Source/Havok/ZarnHavokManImp.h"
#include "Source/Havok/ZarnPhysSysIns.h"
#include "Source/Havok/ZarnPhysWorld.h"
#include "Source/ResFileKind/FileKindCaps.h"
#include "Source/Res/File/tests/FileTestSupport.h"
#include "tools/hkxwrite/HkxWriter.h"

namespace hitsidetest {

using namespace NS_ZARN;

// One map number per byte: 0x0A, 0x01, 0x00, 0x00 reads as m10_01_00_00, the folder in the
// collision path expected below.
constexpr tl_uint32 kM10_01 = 0x0A010000u;
constexpr float kDt = 1.0f / 30;

// The fixture's layout source: a new layout for the block's own map with a single part, which the
// tests then find as GetIns(0, 0).
HitLayout* OnePart(WorldBlockInfo& block) {
  auto* l = new HitLayout();
  l->mapId = block.GetMapId();
  HitPartRecord r;
  r.name = "h0001B10";
  r.modelName = "h0001B10";
  r.hitFilterId = 1;
  r.position[1] = -1.0f;  // the file's floor at y 0 lies at y -1
  l->parts.push_back(r);
  return l;
}

// One dynamic ball of radius 0.2 at height 3 (filter layer 0 meets every layer).
gwtools::HkxFile Ball() {
  gwtools::HkxSystem s;
  s.shapes.push_back(gwtools::SphereShape(0.2f));
  gwtools::HkxBody b;
  b.name = "Ball";
  b.motion = 1;
  b.position[1] = 3.0f;
  b.quality = 1;
  b.allowedPenetrationDepth = 0.05f;
  s.bodies.push_back(b);
  gwtools::HkxPhysicsData data;
  data.systems.push_back(s);
  gwtools::HkxFile file;
  file.listsAnimation = false;
  file.objects.push_back(gwtools::PhysicsObject(data));
  return file;
}

class HitSideTest : public filetest::FileManFixture {
 protected:
  // The order matters: the side works through the file manager from the base fixture and the
  // physics manager, so both run before it is installed. The layout source must be set before a
  // test calls LoadBlock.
  void SetUp() override {
    FileManFixture::SetUp();
    physics_ = ZarnHavokManImp::Create(nullptr);
    ASSERT_NE(physics_, nullptr);
    physics_->Init();
    ASSERT_TRUE(HkxMan::Create());
    InstallHitResGameSide();
    SetHitLayoutSource(&OnePart);
  }
  // Users go before what they use: the collision manager before the world it holds a raw pointer
  // to, the ball instances before their file, and the file before HkxMan, through which it is
  // given back. The physics manager goes last.
  void TearDown() override {
    for (ZarnPhysSysIns* b : balls_) b->Release();
    hits_.reset();
    world_.reset();
    SetHitLayoutSource(nullptr);
    UninstallHitResGameSide();
    if (ball_) HkxMan::GetInstance()->ReleaseHkx(ball_);
    FileManFixture::TearDown();
    HkxMan::Destroy();
    ZarnHavokManImp::Destroy();
  }
  void Build() {
    world_ = std::make_unique<WorldInfoOwner>();
    ASSERT_TRUE(world_->BuildFromMapIdSet(&kM10_01, 1));
    hits_ = std::make_unique<WorldHitManImp>(world_.get());
    hits_->LoadBlock(0);
    // Slot 0 makes the block the current one, so its part is wanted and loads; a slot of -1 later
    // makes it unwanted.
    hits_->currentBlockSlot = 0;
  }
  // One frame of the collision, the files (every request gets `bytes`) and the physics.
  void Frame(const std::string& bytes) {
    // The collision update issues the requests, the first file update gets them loading, and the
    // second takes in the delivered bytes. Physics steps last, so a part switched on or off in
    // this frame already counts in this step.
    hits_->UpdateBackreadTargets(nullptr);
    hits_->Update(kDt);
    man_->Update();
    for (FileCap* loading : LoadingCapsules()) {
      // Names are kept in order of delivery, so a test can check both the path and that a file was
      // asked for just once.
      delivered_.push_back(reinterpret_cast<const char16_t*>(loading->GetName()));
      port_.Deliver(loading, bytes);
    }
    man_->Update();
    physics_->Step(kDt);
    physics_->PostStep();
  }
  // The ball file is loaded on the first call and shared by later balls, while each ball gets its
  // own instance, kept in balls_ for TearDown to release. Returns null when the instance cannot be
  // made.
  ZarnPhysSysIns* DropBall() {
    if (!ball_) {
      const std::string bytes = gwtools::WriteHkx(Ball());
      ball_ = HkxMan::GetInstance()->LoadHkx(u"ball", bytes.data(), static_cast<tl_uint32>(bytes.size()));
    }
    ZarnPhysSysIns* b = ZarnPhysSysIns::CreateFromHkx(ball_, &owner_, ZarnPhysIns::kOwnerMapObject, TLGetDefaultHeap());
    if (!b) return nullptr;
    balls_.push_back(b);
    b->SetWorld(physics_->GetWorld());
    b->AddToWorld();
    return b;
  }
  // Reads the instance's cloned body, the one the world moves, so two balls from the same file
  // have separate heights.
  static float Height(ZarnPhysSysIns* b) { return b->GetClonedSystem()->m_rigidBodies[0]->getPosition().y; }

  ZarnHavokManImp* physics_ = nullptr;
  HkxResCap* ball_ = nullptr;
  std::vector<ZarnPhysSysIns*> balls_;
  std::unique_ptr<WorldInfoOwner> world_;
  std::unique_ptr<WorldHitManImp> hits_;
  std::vector<std::u16string> delivered_;
  // Only its address is used, as an owner for the balls.
  int owner_ = 0;
};

TEST_F(HitSideTest, AnEnabledPartStopsAFallingBodyADisabledOneLetsItThrough) {
  Build();
  const std::string collision = gwtools::WriteHkx(gwtools::MapCollisionFile(0));
  HitIns* part = hits_->GetIns(0, 0);
  ASSERT_NE(part, nullptr);
  // Loading takes several frames, so the loop allows up to 20 and the assertion after it reports a
  // part that never reached state 2.
  for (int i = 0; i < 20 && part->GetBackreadState() != 2; ++i) Frame(collision);
  ASSERT_EQ(part->GetBackreadState(), 2);
  ASSERT_TRUE(part->GetLow().IsBuilt());
  ASSERT_NE(part->GetLow().GetSystem(), nullptr);
  ASSERT_EQ(delivered_.size(), 1u);
  // The part is named h0001B10, but the file asked for carries the l prefix of the low collision.
  EXPECT_EQ(delivered_[0], u"hkxbnd:/m10_01_00_00/l0001B10.hkx");
  auto* capsule = static_cast<FileCap*>(part->GetLow().GetFile());
  EXPECT_NE(dynamic_cast<HkxFileCap*>(capsule), nullptr);
  EXPECT_EQ(capsule->GetQueueIndex(), 1);
  // The side hands the system out as a void pointer to the ZarnPhysIns base, so the cast returns
  // to that type first and only then goes down to the derived one.
  auto* system = static_cast<ZarnPhysSysIns*>(static_cast<ZarnPhysIns*>(part->GetLow().GetSystem()));
  EXPECT_EQ(system->GetOwnerKind(), ZarnPhysIns::kOwnerMapHit);
  EXPECT_EQ(system->GetOwner(), part);
  EXPECT_EQ(system->GetWorld(), physics_->GetWorld());

  ZarnPhysSysIns* resting = DropBall();
  ASSERT_NE(resting, nullptr);
  // 90 frames of 1/30 s are 3 seconds, enough to fall from height 3 and settle. The centre then
  // lies one radius above the floor: -1 + 0.2 = -0.8.
  for (int i = 0; i < 90; ++i) Frame(collision);
  EXPECT_NEAR(Height(resting), -0.8f, 0.15f);  // on the floor at -1

  // Disabled: the system leaves the world at the next update, the files stay loaded.
  part->SetEnabled(false);
  ZarnPhysSysIns* falling = DropBall();
  for (int i = 0; i < 90; ++i) Frame(collision);
  EXPECT_LT(Height(falling), -5.0f);
  // The first ball was already lying on the part, so removing the floor must also set a resting
  // body moving again.
  EXPECT_LT(Height(resting), -5.0f);
  EXPECT_TRUE(part->GetLow().IsBuilt());

  // Unwanted: released through the deferred deletes and the file given back.
  hits_->currentBlockSlot = -1;
  for (int i = 0; i < 10; ++i) Frame(collision);
  EXPECT_EQ(part->GetBackreadState(), 0);
  EXPECT_EQ(part->GetLow().GetSystem(), nullptr);
  EXPECT_TRUE(part->IsFileReleased());
}

TEST_F(HitSideTest, FieldInstanceHandlesOfKindZeroFindCollisionParts) {
  world_ = std::make_unique<WorldInfoOwner>();
  ASSERT_TRUE(world_->BuildFromMapIdSet(&kM10_01, 1));
  // Handle lookup goes through the global collision manager, so this test creates that one instead
  // of the fixture's hits_. It is destroyed before TearDown frees the world it was given.
  ASSERT_TRUE(WorldHitManImp::Create(world_.get()));
  WorldHitManImp::GetInstance()->LoadBlock(0);
  HitIns* part = WorldHitManImp::GetInstance()->GetIns(0, 0);
  ASSERT_NE(part, nullptr);
  EXPECT_EQ(GetFieldInsByHandle(0), part);
  // The layout has one part, so the next handle finds nothing.
  EXPECT_EQ(GetFieldInsByHandle(1), nullptr);
  EXPECT_EQ(part->GetKind(), 0);
  EXPECT_EQ(part->GetHandleKind(), 0);
  TLString name;
  part->GetDebugName(name);
  EXPECT_TRUE(name == TLString(u"HIT:h0001B10"));
  EXPECT_EQ(part->GetRuntimeClass(), GetFieldInsBaseClass());
  WorldHitManImp::Destroy();
  EXPECT_EQ(GetFieldInsByHandle(0), nullptr);
}

// A file that cannot be read must not hold up loading: the part still reaches state 2 and counts
// as built and ready, only with no physics system.
TEST_F(HitSideTest, ADamagedCollisionFileLeavesThePartWithoutCollision) {
  Build();
  HitIns* part = hits_->GetIns(0, 0);
  for (int i = 0; i < 20 && part->GetBackreadState() != 2; ++i) Frame(std::string("not a packfile"));
  EXPECT_EQ(part->GetBackreadState(), 2);
  EXPECT_TRUE(part->GetLow().IsBuilt());
  EXPECT_EQ(part->GetLow().GetSystem(), nullptr);
  EXPECT_TRUE(hits_->IsAllReady());
}

TEST_F(HitSideTest, TexturesGoToQueueThreeAndTheIntervalComesFromTheDamageManager) {
  HitResSide* side = GetHitResSide();
  ASSERT_NE(side, nullptr);
  void* tpf = side->RequestFile(reinterpret_cast<const tl_wchar*>(u"tpfbnd:/GI_Env_m10_01_0007.tpf"), 3);
  ASSERT_NE(tpf, nullptr);
  // The void pointer is taken back to FileCap first, since dynamic_cast needs a class type to find
  // the capsule's real kind.
  EXPECT_NE(dynamic_cast<TpfFileCap*>(static_cast<FileCap*>(tpf)), nullptr);
  EXPECT_EQ(static_cast<FileCap*>(tpf)->GetQueueIndex(), 3);
  EXPECT_TRUE(side->IsFileHeld(reinterpret_cast<const tl_wchar*>(u"tpfbnd:/GI_Env_m10_01_0007.tpf")));
  EXPECT_EQ(side->RequestFile(reinterpret_cast<const tl_wchar*>(u"x:/y"), 2), nullptr);
  side->ReleaseFile(tpf);
  EXPECT_FALSE(side->IsFileHeld(reinterpret_cast<const tl_wchar*>(u"tpfbnd:/GI_Env_m10_01_0007.tpf")));

  // 0.3 s is inside the default interval; with the damage manager's set to 0.2 it plays.
  MapHitRecord r;
  // The timer shows whether the reaction played: it is left at 0.3 when the interval has not
  // passed and goes to 0 when it has. The damage manager is created after the side was installed,
  // so the interval must be looked up at each reaction.
  r.reactionTimer = 0.3f;
  PlayMapHitReaction(nullptr, &r);
  EXPECT_EQ(r.reactionTimer, 0.3f);
  DmgManImpl* dmg = DmgManImpl::Create();
  ASSERT_NE(dmg, nullptr);
  dmg->reactionInterval = 0.2f;
  PlayMapHitReaction(nullptr, &r);
  EXPECT_EQ(r.reactionTimer, 0.0f);
  DmgManImpl::Destroy();
}

// The damage manager's map-part spark: gated by the contact distance against the spark
// distance, composed from the attack's hit-effect values and the contact's materials.
class ReactionRecorder : public HitResGameSide {
 public:
  // Records the call instead of forwarding it, so the test needs neither an effect backend nor a
  // sound.
  void PlayEffect(tl_int32 id, const tl_float32* position, const tl_float32*) override {
    effects.push_back(id);
    lastY = position[1];
  }
  void PlaySound(const char* name, const tl_float32*) override { sounds.push_back(name); }
  std::vector<tl_int32> effects;
  std::vector<std::string> sounds;
  float lastY = 0.0f;
};

TEST_F(HitSideTest, AnAttackOnAMapPartSparksOnlyPastTheSparkDistance) {
  Build();
  HitIns* part = hits_->GetIns(0, 0);
  ASSERT_NE(part, nullptr);
  HitResSide* before = GetHitResSide();
  ReactionRecorder recorder;
  // Only the collision side is swapped; the damage manager's links stay as SetUp installed them.
  // The recorder is a local, so the earlier side must be back before the test returns.
  SetHitResSide(&recorder);
  AttackHitInfo hit;
  hit.Init();
  hit.info.byte78 = 112;  // hit-effect kind: 12 counts
  hit.info.byte79 = 3;
  hit.info.volumeShape = 1;  // hit kind 1 composes as 2
  hit.materialCopies[0] = 145;
  hit.materialCopies[1] = 67;
  hit.position = MakeVec4(1.0f, 2.0f, 3.0f, 1.0f);
  hit.normal = MakeVec4(0.0f, 1.0f, 0.0f, 0.0f);
  const struct {
    float distance;
    bool sparks;
  } cases[] = {{0.3f, false}, {0.5f, false}, {0.0f, false}, {-1.0f, true}, {0.6f, true}};
  // With no damage manager the limit is 0.5, and both ends of the quiet range count as quiet: 0,
  // 0.3 and 0.5 do nothing, -1 and 0.6 spark.
  for (const auto& c : cases) {
    recorder.effects.clear();
    recorder.sounds.clear();
    hit.contactDistance = c.distance;
    GetDmgFieldLinks().MapPartSpark(part, hit);
    SCOPED_TRACE(c.distance);
    if (!c.sparks) {
      EXPECT_TRUE(recorder.effects.empty());
      EXPECT_EQ(hit.contactDistance, c.distance);
      continue;
    }
    ASSERT_EQ(recorder.effects.size(), 1u);
    // Read by digits: 1, then 12 from kind 112, 02 from the hit kind, 3 from the selector and 045
    // from material 145. The sound name has the same middle and ends in 067 from the second
    // material.
    EXPECT_EQ(recorder.effects[0], 112023045);
    ASSERT_EQ(recorder.sounds.size(), 1u);
    EXPECT_EQ(recorder.sounds[0], "z012023067");
    EXPECT_EQ(recorder.lastY, 2.0f);
    // A distance of 0 lies in the quiet range, so the same hit does not spark again.
    EXPECT_EQ(hit.contactDistance, 0.0f);
  }
  // The damage manager's own spark distance holds; anything but a collision part is left.
  DmgManImpl* dmg = DmgManImpl::Create();
  ASSERT_NE(dmg, nullptr);
  // The same 0.3 that was quiet under the default limit is now past it.
  dmg->sparkDistance = 0.2f;
  recorder.effects.clear();
  hit.contactDistance = 0.3f;
  GetDmgFieldLinks().MapPartSpark(part, hit);
  EXPECT_EQ(recorder.effects.size(), 1u);
  hit.contactDistance = -1.0f;
  GetDmgFieldLinks().MapPartSpark(nullptr, hit);
  EXPECT_EQ(recorder.effects.size(), 1u);
  EXPECT_EQ(hit.contactDistance, -1.0f);
  DmgManImpl::Destroy();
  SetHitResSide(before);
}

// The map-hit reaction's effect goes to the attach effect backend as an effect nobody
// holds, placed at the hit with its z axis along the reaction's pitch and yaw.
class SparkBackend : public AttachFxBackend {
 public:
  // Answers -1 and records nothing, so an effect started as a held one would leave ids empty and
  // fail the test.
  tl_int32 SpawnEffect(tl_int32, const AttachMatrix&) override { return -1; }
  bool SpawnDetached(tl_int32 effectId, const AttachMatrix& placement) override {
    ids.push_back(effectId);
    last = placement;
    return true;
  }
  tl_int32 ResolveEffect(tl_int32) override { return -1; }
  void SetEffectTransform(tl_int32, const AttachMatrix&) override {}
  void SetEffectVisible(tl_int32, bool) override {}
  void SetEffectScale(tl_int32, tl_float32) override {}
  void StopEmission(tl_int32) override {}
  void DeleteInstance(tl_int32) override {}
  void DeleteInstanceTree(tl_int32) override {}
  tl_int32 PlaySound(tl_int32, tl_int32, const tl_float32*) override { return -1; }
  void StopSound(tl_int32) override {}
  void SetSoundPosition(tl_int32, const tl_float32*, bool) override {}
  void ReleaseSoundWhenDone(tl_int32) override {}
  std::vector<tl_int32> ids;
  AttachMatrix last;
};

TEST(HitSideEffects, TheReactionsEffectStartsDetachedFacingItsDirection) {
  SparkBackend backend;
  AttachFxBackend* before = GetAttachFxBackend();
  SetAttachFxBackend(&backend);
  HitResGameSide side;
  // Pitches stay within a quarter turn and yaws within a half turn either way, the range in which
  // atan2 gives back the same angles.
  const struct {
    tl_float32 pitch, yaw;
  } cases[] = {{0.0f, 0.0f}, {0.0f, 1.5707964f}, {0.5f, -2.0f}, {-1.0f, 0.25f}};
  const tl_float32 at[3] = {1.0f, 2.0f, 3.0f};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.yaw);
    const tl_float32 angles[2] = {c.pitch, c.yaw};
    side.PlayEffect(100000004, at, angles);
    ASSERT_FALSE(backend.ids.empty());
    EXPECT_EQ(100000004, backend.ids.back());
    const AttachMatrix& m = backend.last;
    EXPECT_EQ(1.0f, m.X());
    EXPECT_EQ(2.0f, m.Y());
    EXPECT_EQ(3.0f, m.Z());
    // The z axis (third column) read back as the reaction reads a direction.
    const tl_float32 zx = m.m[2], zy = m.m[6], zz = m.m[10];
    EXPECT_NEAR(c.pitch, -std::atan2(zy, std::sqrt(zx * zx + zz * zz)), 1e-5f);
    EXPECT_NEAR(c.yaw, std::atan2(zx, zz), 1e-5f);
    // A rotation: unit axes.
    for (int col = 0; col < 3; ++col) {
      const tl_float32 n = m.m[col] * m.m[col] + m.m[4 + col] * m.m[4 + col] + m.m[8 + col] * m.m[8 + col];
      EXPECT_NEAR(1.0f, n, 1e-5f);
    }
  }
  // Without a position nothing starts; without a backend neither.
  const size_t made = backend.ids.size();
  // Each call lacks one thing: the first has a backend but no position, the second a position but
  // no backend.
  side.PlayEffect(7, nullptr, nullptr);
  SetAttachFxBackend(nullptr);
  side.PlayEffect(7, at, nullptr);
  EXPECT_EQ(made, backend.ids.size());
  SetAttachFxBackend(before);
}

}  // namespace hitsidetest
