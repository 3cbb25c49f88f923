// The controllers' physics through the installed motion links: the physics character
// over the character proxy, the foot solvers' configuration, the ragdoll parameter view
// of a bone table and the ragdoll over the ragdoll instance.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include "ClassLibrary/Core/Kernel/Memory/TLNew.h"
#include "Source/Chr/ActionCtrl.h"
#include "Source/Chr/ChrActionLinks.h"
#include "Source/Chr/ChrDamageRules.h"
#include "Source/Chr/ChrHitRecord.h"
#include "Source/Chr/ChrMotion.h"
#include "Source/Chr/ChrPhysicsRecords.h"
#include "Source/Chr/ChrUpdateLinks.h"
#include "Source/Chr/EnemyIns.h"
#include "Source/Chr/WorldChrEntry.h"
#include "Source/Chr/WorldChrManDbgImp.h"
#include "Source/Chr/PlayerIns.h"
#include "Source/ChrMotion/ChrHavokChara.h"
#include "Source/ChrMotion/ChrMotionHooks.h"
#include "Source/ChrMotion/ChrZarnFootIk.h"
#include "Source/ChrMotion/ChrZarnRagdoll.h"
#include "Source/Chr/tests/ChrCtrlTestSupport.h"
#include "Source/Havok/HkxResCap.h"
#include "Source/Havok/ZarnPhysQuery.h"
#include "Source/Havok/ZarnRagdoll.h"
#include "Source/Havok/tests/HavokTestSupport.h"
#include "Source/Res/Model/HkxPwvResCap.h"
#include "tools/hkxwrite/HkxWriter.h"
#include "tools/reswrite/ResWriter.h"

namespace chrmotiontest {

using namespace NS_ZARN;

constexpr tl_float32 kDt = 0.033333335f;

class ChrPhysicsMotionTest : public havoktest::HavokFixture {
 protected:
  ChrPhysicsMotionTest() {
    HkxMan::Create();
    HkxPwvMan::Create();
  }
  ~ChrPhysicsMotionTest() override {
    ctrl_.chrIns = nullptr;
    for (EnemyIns* e : enemies_) TLDelete(e);
    for (HkxResCap* c : physics_) HkxMan::GetInstance()->ReleaseHkx(c);
    for (HkxPwvResCap* c : tables_) HkxPwvMan::GetInstance()->ReleaseHkxPwv(c);
    HkxPwvMan::Destroy();
    HkxMan::Destroy();
  }
  void AddFloor() {
    havoktest::TestIns* floor = new havoktest::TestIns(World(), nullptr);
    floors_.emplace_back(floor);
    floor->Want(floor->AddBody(MakeBox(hkVector4(0, -1, 0), 20, hkpMotion::MOTION_FIXED, 0, 1)), true);
    Frame();
  }
  EnemyIns* Enemy(const char16_t* model) {
    enemies_.push_back(new (16, TLGetDefaultHeap()) EnemyIns(nullptr, nullptr, 0x10000000, model, -1, nullptr, -1, -1));
    return enemies_.back();
  }
  // A c2300 with the humanoid's set-up record (1.8 m, 0.5 m, 80, flags 0x0C, collision
  // kind 5), placed 2 m up.
  EnemyIns* StandingEnemy() {
    EnemyIns* enemy = Enemy(u"c2300");
    enemy->physicsSetup.values[0] = 1.8f;
    enemy->physicsSetup.values[1] = 0.5f;
    enemy->physicsSetup.values[2] = 80.0f;
    enemy->physicsSetup.flags = 0x0C;
    enemy->physicsSetup.collisionKind = 5;
    enemy->initialPosition[1] = 2.0f;
    return enemy;
  }
  const HkxPwvResCap* Table(const char16_t* name, const std::vector<reswrite::HkxPwvRigid>& rigids,
                            const std::vector<std::uint8_t>& legSlots, std::uint16_t flags, std::int32_t declared) {
    std::string bytes = reswrite::WriteHkxPwv(0, 0, rigids, false, declared);
    bytes[12] = static_cast<char>(flags);
    for (size_t i = 0; i < legSlots.size(); ++i) bytes[32 + 8 * i + 5] = static_cast<char>(legSlots[i]);
    tables_.push_back(HkxPwvMan::GetInstance()->LoadHkxPwv(name, bytes.data(), static_cast<tl_uint32>(bytes.size())));
    return tables_.back();
  }
  // One frame of a controller's physics: step, proxy step, world step, post-step.
  void Run(ChrHavokChara& c, const Vec4* motion = nullptr) {
    const Vec4 none[3] = {{0, 0, 0, 0}, {0, 0, 0, 1}, {1, 1, 1, 1}};
    c.Step(motion ? motion : none, kDt, false);
    c.ProxyStep(kDt);
    Frame();
    c.PostStep();
  }

  chrtest::PlainCtrl ctrl_;
  std::vector<std::unique_ptr<havoktest::TestIns>> floors_;
  std::vector<EnemyIns*> enemies_;
  std::vector<HkxResCap*> physics_;
  std::vector<HkxPwvResCap*> tables_;
};

TEST_F(ChrPhysicsMotionTest, TheProgramsLinksAreInstalled) {
  EXPECT_EQ(&GetChrMotionLinks(), static_cast<ChrMotionLinks*>(&GetChrPhysicsMotionLinks()));
  EXPECT_EQ(GetChrMotionLinks().CreatePhysicsChara(ctrl_), nullptr);  // no character
  AddFloor();
  EXPECT_TRUE(GetChrMotionLinks().RayBlocked(Vec4{0, 5, 0, 1}, Vec4{0, -5, 0, 1}, 1));
  EXPECT_FALSE(GetChrMotionLinks().RayBlocked(Vec4{0, 5, 0, 1}, Vec4{0, 1, 0, 1}, 1));
}

// A hit record reaches the controller's action control as a damage request: the throw
// flag gives kind 7, the direction its class against the facing and any attack value the hit
// bit; with the HP at 0 the kind is death. The damage rules start the reaction on the
// victim's controller.
TEST_F(ChrPhysicsMotionTest, HitRecordsBecomeTheActionControlsDamageRequests) {
  EXPECT_FALSE(GetChrMotionLinks().ReadHitRecord(nullptr, nullptr));
  ctrl_.chrIns = Enemy(u"c2300");
  ctrl_.chrIns->hp = 10;
  ASSERT_NE(ctrl_.actionCtrl, nullptr);
  const ActionFlags& f = ctrl_.actionCtrl->flags;
  const struct {
    tl_uint8 isThrow;
    tl_float32 dirZ;
    tl_float32 attack;
    tl_int32 hp;
    tl_int32 kind, dir;
    bool hitBit;
  } kCases[] = {
      {1, -1.0f, 5.0f, 10, 7, 3, true},   // the facing is -z: a direction along it is class 3
      {0, 1.0f, 0.0f, 0, 2, 2, false},    // against it class 2; no attack value
  };
  for (const auto& c : kCases) {
    ChrHitRecord hit;
    hit.isThrow = c.isThrow;
    hit.direction[2] = c.dirZ;
    hit.attackValues[0] = c.attack;
    ctrl_.chrIns->hp = c.hp;
    ctrl_.OnHitRecord(&hit);
    EXPECT_EQ(f.damageKind, c.kind);
    EXPECT_EQ(f.damageDir, c.dir);
    EXPECT_EQ((f.actionBits & 0x4u) != 0, c.hitBit);
  }
  // The manager's switch, the interval of an inactive entry, no manager to resolve in.
  ChrMotionLinks& links = GetChrMotionLinks();
  GetWorldChrManDbg().newKnockBackMode = 0;
  EXPECT_FALSE(links.NewKnockBackMode());
  GetWorldChrManDbg().newKnockBackMode = 1;
  EXPECT_TRUE(links.NewKnockBackMode());
  EXPECT_EQ(links.GetActiveUpdateInterval(*ctrl_.chrIns), -1);  // no entry: inactive
  EXPECT_EQ(links.ResolveCharacterCtrl(0x10000000), nullptr);

  ChrRuleDamageLinks rules;
  ChrHitRecord hit;
  hit.isThrow = 1;
  rules.StartHitReaction(*ctrl_.chrIns, hit);  // this enemy has no controller: nothing
  EXPECT_EQ(f.damageKind, 2);
}

// An enemy's set-up record becomes the proxy's creation record; the controller's
// frame lets it fall, reports the landing height once, and moves it by the weighted root
// motion.
TEST_F(ChrPhysicsMotionTest, TheEnemysPhysicsCharacterFallsLandsAndMovesByTheWeights) {
  AddFloor();
  EnemyIns* enemy = StandingEnemy();
  const HavokCharaInitParam p = MakeEnemyHavokCharaParam(*enemy);
  EXPECT_EQ(p.filterInfo, 0x1000005u);
  EXPECT_EQ(p.groundFilterInfo, 40u);
  EXPECT_FLOAT_EQ(p.characterMass, 80.0f);
  EXPECT_FLOAT_EQ(p.height, 1.8f);
  EXPECT_FLOAT_EQ(p.radius, 0.5f);
  EXPECT_EQ(p.flags, 0x0C);

  ctrl_.chrIns = enemy;
  ChrPhysicsChara* body = GetChrMotionLinks().CreatePhysicsChara(ctrl_);
  ASSERT_NE(body, nullptr);
  ChrHavokChara& c = *static_cast<ChrHavokChara*>(body);
  tl_float32 r = 0, h = 0;
  c.GetCapsule(&r, &h);
  EXPECT_FLOAT_EQ(r, 0.5f);
  EXPECT_FLOAT_EQ(h, 1.8f);
  EXPECT_EQ(c.GetBaseFilterWord(1), 0x1000005u);
  EXPECT_EQ(c.GetBaseFilterWord(2), 40u);
  c.AddPhantoms();
  Frame();

  int landings = 0;
  tl_float32 landedFrom = 0.0f;
  for (int frame = 0; frame < 90; ++frame) {
    const bool wasOnGround = c.GetGroundContact() != 0;
    c.SetAirborne(!wasOnGround);
    Run(c);
    const tl_float32 fall = c.GetLastGroundHeight() - c.GetPosition().y;
    if (c.GetGroundContact() && c.IsFallDisplacementZero() && fall > 0.0f) ++landings, landedFrom = fall;
  }
  EXPECT_EQ(landings, 1);
  EXPECT_NEAR(landedFrom, 2.0f, 0.1f);
  EXPECT_TRUE(c.StandsOnGround());
  EXPECT_NEAR(c.GetPosition().y, 0.0f, 0.05f);
  EXPECT_TRUE(c.IsMatrixDirty());
  c.ClearMatrixDirty();

  // Half the displacement and none of the turn for one step; both weights back to 1.
  const Vec4 turnAndWalk[3] = {{0, 0, -0.1f, 0}, {0, 0.38268343f, 0, 0.9238795f}, {1, 1, 1, 1}};
  Vec4 before = c.GetPosition();
  c.SetMotionWeights(0.0f, 0.5f);
  Run(c, turnAndWalk);
  EXPECT_FLOAT_EQ(c.GetRotationWeight(), 1.0f);
  EXPECT_FLOAT_EQ(c.GetDisplacementWeight(), 1.0f);
  EXPECT_NEAR(c.GetAngles().y, 0.0f, 1e-6f);
  EXPECT_NEAR(std::fabs(c.GetPosition().z - before.z), 0.05f, 0.01f);
  before = c.GetPosition();
  Run(c, turnAndWalk);
  EXPECT_NEAR(std::fabs(c.GetAngles().y), 0.7853982f, 1e-4f);
  const tl_float32 dx = c.GetPosition().x - before.x, dz = c.GetPosition().z - before.z;
  EXPECT_NEAR(std::sqrt(dx * dx + dz * dz), 0.1f, 0.02f);
  EXPECT_NEAR(c.GetLastGroundHeight() - c.GetPosition().y, 0.0f, 0.05f);

  // The controller's displacement is the next step's extra velocity.
  before = c.GetPosition();
  c.AddDisplacement(Vec4{3.0f, 0.0f, 0.0f, 0.0f});
  Run(c);
  EXPECT_NEAR(c.GetPosition().x - before.x, 0.1f, 0.02f);
  c.RemovePhantoms();
  TLDelete(body);
}

// The frame record of the character's own physics character, as the program's update
// links hand it out and back; the controller's frame is the test's (below), and an action
// frame is given only when the test fills one in.
class GravityUpdateLinks : public ChrUpdateLinks {
 public:
  ChrPhysicsFrame* GetPhysicsFrame(ChrIns& chr) override { return TakeChrPhysicsFrame(chr); }
  void PutPhysicsFrame(ChrIns& chr) override { PutChrPhysicsFrame(chr); }
  ChrActionFrame* GetActionFrame(ChrIns& chr) override { return (void)chr, withAction ? &action : nullptr; }
  void CtrlUpdate(ChrIns& chr, tl_float32 dt) override { (void)chr, (void)dt; }
  bool withAction = false;
  ChrActionFrame action;
};

// A living character whose update suspends gravity floats in the physics world, where
// otherwise it falls and lands: the "No Gravity" flag, or a flyer (state bit 5) whose
// action word does not give it gravity. The first no-gravity byte follows the rule each
// frame; the second stays after it until the body lands. The dead-body hold keeps a body
// without a ragdoll in place as before, and lets it go on revival. The gravity factor
// and the appearance switch reach the body too.
TEST_F(ChrPhysicsMotionTest, GravitySuspendedByTheCharactersUpdateMakesThePhysicsCharacterFloat) {
  AddFloor();
  GravityUpdateLinks links;
  SetChrUpdateLinks(&links);
  EnemyIns* enemy = StandingEnemy();
  enemy->hp = 100;
  ctrl_.chrIns = enemy;
  enemy->ctrl = &ctrl_;
  ChrPhysicsChara* body = GetChrMotionLinks().CreatePhysicsChara(ctrl_);
  ASSERT_NE(body, nullptr);
  ctrl_.havokChara = body;
  ChrHavokChara& c = *static_cast<ChrHavokChara*>(body);
  c.AddPhantoms();
  Frame();
  ChrMotionSteps steps;
  // One frame as the manager runs it: the character's update, then the controller's
  // movement step (where the dead-body hold is decided), the proxy and the world.
  const auto run = [&](int frames) {
    for (int i = 0; i < frames; ++i) {
      enemy->Update(kDt);
      steps.ApplyMovement(ctrl_, kDt);
      c.ProxyStep(kDt);
      Frame();
      c.PostStep();
    }
  };
  const auto bytes = [&] {
    tl_uint8 b[2];
    c.GetNoGravityBytes(b);
    return std::pair<int, int>(b[0], b[1]);
  };
  // Down on the floor (the proxy keeps its small distance above it; a body landing from a
  // suspension settles within the step height's snap).
  const auto landed = [&] { return c.StandsOnGround() && c.GetPosition().y > -0.01f && c.GetPosition().y < 0.2f; };

  // "No Gravity": both bytes; the body stays at the height it was placed at.
  enemy->SetNoGravity(true);
  run(45);
  EXPECT_EQ(bytes(), std::make_pair(1, 1));
  EXPECT_TRUE(c.GetChara().physicsSuspended);
  EXPECT_NEAR(c.GetPosition().y, 2.0f, 0.01f);
  // Off: the first byte clears, the second stays until the body has fallen and landed.
  enemy->SetNoGravity(false);
  run(1);
  EXPECT_EQ(bytes().first, 0);
  EXPECT_FALSE(c.GetChara().physicsSuspended);
  run(60);
  EXPECT_TRUE(landed()) << c.GetPosition().y;
  EXPECT_EQ(bytes(), std::make_pair(0, 0));

  // A flyer (state bit 5) without the action word's gravity bit: lifted off the floor, it
  // stays up; its appearance switch is the body's own creation bit 2.
  c.WarpTo(Vec4{0.0f, 3.0f, 0.0f, 1.0f});
  c.SetAppearanceYOnly(false);
  enemy->stateFlags |= 0x20;
  run(45);
  EXPECT_EQ(bytes(), std::make_pair(1, 1));
  EXPECT_NEAR(c.GetPosition().y, 3.0f, 0.01f);
  EXPECT_TRUE(c.GetAppearanceYOnly());
  enemy->stateFlags = static_cast<tl_uint8>(enemy->stateFlags & ~0x20);
  run(60);
  EXPECT_TRUE(landed()) << c.GetPosition().y;

  // The action controller's physics value is the body's gravity factor.
  links.withAction = true;
  links.action.physicsValue = 0.5f;
  run(1);
  EXPECT_FLOAT_EQ(c.GetGravityFactor(), 0.5f);
  links.action.physicsValue = 1.0f;
  run(1);
  EXPECT_FLOAT_EQ(c.GetGravityFactor(), 1.0f);
  links.withAction = false;

  // The dead-body hold, unchanged: a dead body in the dead collision layer without a
  // ragdoll keeps its height although the character's own rule gives it gravity; alive
  // again it falls.
  c.WarpTo(Vec4{0.0f, 2.5f, 0.0f, 1.0f});
  enemy->hp = 0;
  ctrl_.SetCollisionFlag40(true);
  run(45);
  EXPECT_EQ(bytes().first, 0);
  EXPECT_TRUE(c.GetChara().physicsSuspended);
  EXPECT_NEAR(c.GetPosition().y, 2.5f, 0.01f);
  enemy->hp = 100;
  ctrl_.SetCollisionFlag40(false);
  run(60);
  EXPECT_FALSE(c.GetChara().physicsSuspended);
  EXPECT_TRUE(landed()) << c.GetPosition().y;

  SetChrUpdateLinks(nullptr);
  c.RemovePhantoms();
  ctrl_.havokChara = nullptr;
  enemy->ctrl = nullptr;
  TLDelete(body);
}

// The set-up record fills the foot configuration in its order; the record's own
// defaults are the game's, so a leg given only its bones (the player's) gets those.
TEST_F(ChrPhysicsMotionTest, FootSetupRecordsFillTheConfiguration) {
  ZarnFootIkConfig defaults, fromRecord;
  ZarnFootIk::SetDefaults(defaults);
  FillZarnFootIkConfig(ChrFootIk::Setup(), &fromRecord);
  const auto values = [](const ZarnFootIkConfig& c) {
    const hkaFootPlacementIkSolver::Setup& s = c.setup;
    const hkaFootPlacementIkSolver::Input& i = c.input;
    return std::vector<float>{s.m_originalGroundHeightMS, s.m_footPlantedAnkleHeightMS, s.m_footRaisedAnkleHeightMS,
                              s.m_maxAnkleHeightMS,       s.m_minAnkleHeightMS,        s.m_cosineMaxKneeAngle,
                              s.m_cosineMinKneeAngle,     s.m_raycastDistanceUp,       s.m_raycastDistanceDown,
                              i.m_onOffGain,              i.m_groundAscendingGain,     i.m_groundDescendingGain,
                              i.m_footPlantedGain,        i.m_footRaisedGain,          i.m_footLockingGain,
                              s.m_useFootLocking ? 1.0f : 0.0f, i.m_footPlacementOn ? 1.0f : 0.0f};
  };
  EXPECT_EQ(values(fromRecord), values(defaults));

  ChrFootIk::Setup s;
  for (int i = 0; i < 9; ++i) s.groundValues[i] = static_cast<tl_float32>(i + 1);
  for (int i = 0; i < 6; ++i) s.gains[i] = static_cast<tl_float32>(10 + i);
  s.flagA = true, s.flagB = false;
  s.hipBone = 3, s.kneeBone = 4, s.ankleBone = s.footEndBone = 5, s.twistBone = 9;
  s.footEndOffset[1] = 0.25f;
  ZarnFootIkConfig c;
  FillZarnFootIkConfig(s, &c);
  EXPECT_EQ(values(c), (std::vector<float>{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 1, 0}));
  EXPECT_EQ(c.hipIndex, 3);
  EXPECT_EQ(c.kneeIndex, 4);
  EXPECT_EQ(c.ankleIndex, 5);
  EXPECT_EQ(c.referenceAnkleIndex, 5);
  EXPECT_EQ(c.twistKneeIndex, 9);
  EXPECT_FLOAT_EQ(c.footEnd[1], 0.25f);

  // Without an animated skeleton no solver is built and nothing is placed.
  ChrFootIk* foot = GetChrMotionLinks().CreateFootIk(ctrl_);
  ASSERT_NE(foot, nullptr);
  s.raycastFilter = 43;
  foot->Configure(s);
  ChrZarnFootIk& z = *static_cast<ChrZarnFootIk*>(foot);
  EXPECT_EQ(z.GetFootIk().GetSolver(), nullptr);
  EXPECT_EQ(z.GetFootIkRaycastInterface()->collisionFilterInfo, 43u);
  tl_float32 error = 7.0f;
  Mtx34 m = {};
  EXPECT_FALSE(foot->Solve(nullptr, m, false, &error, Vec4{0, 1, 0, 0}, 0.0f, 0.0f));
  EXPECT_FLOAT_EQ(error, 7.0f);
  TLDelete(foot);
}

// The bone table of the character's model name as the leg chains and the head look read
// it, and the partial-damage animation of a body part.
TEST_F(ChrPhysicsMotionTest, RagdollParameterViewOfTheBoneTable) {
  ChrRagdollParamView view;
  ctrl_.chrIns = Enemy(u"c5200");
  EXPECT_FALSE(GetChrMotionLinks().GetRagdollParams(ctrl_, &view));  // no table of that name
  EXPECT_EQ(GetChrMotionLinks().GetPartialDamageAnim(ctrl_, 0), -1);
  // Four bodies declared, three entries present; leg slots 1, -1 and 15 & 0xF (= -1).
  Table(u"c5200", {{7, 3, 0}, {7, -1, 0}, {-2, 12, 1}}, {0x01, 0x0F, 0xF4}, 0x06, 4);
  ASSERT_TRUE(GetChrMotionLinks().GetRagdollParams(ctrl_, &view));
  EXPECT_EQ(view.flags, 0x06u);
  ASSERT_EQ(view.count, 3);
  const struct {
    tl_int16 id;
    tl_int8 legSlot;
  } kBones[] = {{7, 1}, {7, -1}, {-2, 4}};
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(view.bones[i].id, kBones[i].id) << i;
    EXPECT_EQ(view.bones[i].legSlot, kBones[i].legSlot) << i;
  }
  EXPECT_EQ(GetChrMotionLinks().GetPartialDamageAnim(ctrl_, 0), 990003);
  EXPECT_EQ(GetChrMotionLinks().GetPartialDamageAnim(ctrl_, 1), -1);
  EXPECT_EQ(GetChrMotionLinks().GetPartialDamageAnim(ctrl_, 3), -1);  // past the entries
}

// The ragdoll of the physics data named like the model: modes, state, bits and the
// per-body bytes reach the instance; without ragdoll data there is none.
TEST_F(ChrPhysicsMotionTest, TheRagdollDrivesTheInstance) {
  ctrl_.chrIns = Enemy(u"c4100");
  EXPECT_EQ(GetChrMotionLinks().CreateRagdoll(ctrl_), nullptr);
  const std::string bytes = gwtools::WriteHkx(gwtools::RagdollSampleFile());
  physics_.push_back(HkxMan::GetInstance()->LoadHkx(u"c4100", bytes.data(), static_cast<tl_uint32>(bytes.size())));
  ChrRagdoll* r = GetChrMotionLinks().CreateRagdoll(ctrl_);
  ASSERT_NE(r, nullptr);
  ZarnRagdollIns& ins = *static_cast<ChrZarnRagdoll*>(r)->GetInstance();
  EXPECT_EQ(ins.GetWorld(), World());
  EXPECT_TRUE(r->IsOff());
  r->SetMode(2);
  r->SetMode(7);  // not a mode: ignored
  EXPECT_EQ(r->GetMode(), 2);
  EXPECT_EQ(ins.driveMode, 2);
  EXPECT_EQ(ins.ragdollState, 2);  // written with the mode
  r->SetSecondState(3);
  EXPECT_EQ(ins.ragdollState, 3);
  EXPECT_EQ(ins.driveMode, 2);
  r->SetKeep(true);
  r->SetBit2(true);
  EXPECT_TRUE(r->GetKeep());
  EXPECT_EQ(ins.mappingFlags & 0x6, 0x6);
  r->SetKeep(false);
  EXPECT_EQ(ins.mappingFlags & 0x6, 0x4);
  r->SetFilterWord(0x100000au);
  r->SetFrameByte(3);
  EXPECT_EQ(ins.requestedFilterInfo, 0x100000au);
  EXPECT_EQ(ins.filterGroupSelector, 3);
  r->SetBlend(0.25f);
  EXPECT_FLOAT_EQ(ins.blendWeight, 0.25f);
  tl_int32 count = 0;
  tl_uint8* flags = r->GetBoneFlags(&count);
  ASSERT_NE(flags, nullptr);
  EXPECT_EQ(count, ins.GetBodyCount());
  flags[0] = 1;
  const tl_uint8* bytesNow = nullptr;
  ins.GetPartsParams(&bytesNow, &count);
  EXPECT_EQ(bytesNow[0], 1);
  r->AddToWorld();
  World()->PreUpdate();
  Vec4 root;
  EXPECT_TRUE(r->GetRootPosition(&root));
  TLDelete(r);
}


// What the controller's rules ask of the character: the ladder state byte is the event
// command record's mode (its rules hold the root motion and the collision while it is not
// 0, 5 or 6), an enemy's set-up flags choose its ragdoll filter, the action controller's
// dead flag is its death state, and the weapon animation of category 2 is the character's
// resolution for that hand.
class ResolvingActionLinks : public ChrActionLinks {
 public:
  bool HasAnimCtrl(const ChrIns&) override { return true; }
  bool FindAnim(const ChrIns&, tl_int32 id) override { return id == found; }
  tl_int32 found = -1;
};

TEST_F(ChrPhysicsMotionTest, TheCharacterAnswersTheControllersQuestions) {
  ChrMotionLinks& links = GetChrMotionLinks();
  EnemyIns* enemy = StandingEnemy();
  ASSERT_NE(enemy->GetEventCommand(), nullptr);
  const struct {
    tl_int32 mode;
    tl_uint8 byte;
  } ladders[] = {{0, 0}, {1, 1}, {2, 2}, {6, 6}};
  for (const auto& c : ladders) {
    enemy->GetEventCommand()->mode = c.mode;
    EXPECT_EQ(links.GetLadderStateByte(*enemy), c.byte) << c.mode;
  }
  const tl_uint32 flagCases[] = {0x0Cu, 0x3u, 0u};
  for (tl_uint32 f : flagCases) {
    enemy->physicsSetup.flags = f;
    EXPECT_EQ(links.GetDataRecordFlags(*enemy), f);
  }

  EXPECT_FALSE(links.HasEnteredDeathState(*enemy));  // no entry
  WorldChrEntry entry;
  ChrActionFlagBlock block;
  entry.actionFlags = &block;
  WorldChrEntry* kept = enemy->entry;
  enemy->entry = &entry;
  const struct {
    tl_uint8 flags;
    bool dead;
  } deaths[] = {{0, false}, {1, true}, {2, false}, {3, true}};
  for (const auto& c : deaths) {
    block.flags = c.flags;
    EXPECT_EQ(links.HasEnteredDeathState(*enemy), c.dead) << int(c.flags);
  }
  enemy->entry = kept;

  ResolvingActionLinks actions;
  ChrActionLinks& before = GetChrActionLinks();
  SetChrActionLinks(&actions);
  enemy->animTable->baseAnimIds[2] = 5;
  actions.found = 53000;
  EXPECT_EQ(links.ResolveWeaponAnimId(*enemy, 3000, 2), 53000);
  actions.found = -1;
  EXPECT_EQ(links.ResolveWeaponAnimId(*enemy, 3000, 2), 3000);
  SetChrActionLinks(&before);

  // Only a player whose id minus 10000000 is below 40 is in the range.
  EXPECT_FALSE(links.PlayerIdInRange(*enemy));
  const struct {
    tl_int32 playerNo;
    bool inRange;
  } players[] = {{0, false}, {9999999, false}, {10000000, true}, {10000039, true}, {10000040, false}};
  for (const auto& c : players) {
    PlayerIns player(nullptr, nullptr, -1, c.playerNo, 1, 0, nullptr, nullptr, nullptr, -1, -1);
    EXPECT_EQ(links.PlayerIdInRange(player), c.inRange) << c.playerNo;
  }
}

}  // namespace chrmotiontest
