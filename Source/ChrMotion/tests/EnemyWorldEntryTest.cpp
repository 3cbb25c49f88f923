// An enemy placed by a map layout, in a world with physics: its controller, its two input
// sources and the physics character built from its NPC row, the choice of the source
// that drives it, and entering and leaving the world.
#include <gtest/gtest.h>

#include <vector>

#include "ClassLibrary/Core/Kernel/Memory/TLNew.h"
#include "Source/Anim/AnimCtrl.h"
#include "Source/DbgMenu/DbgMenuItem.h"
#include "Source/Chr/ChrManipulator.h"
#include "Source/Chr/ChrModelLinks.h"
#include "Source/Chr/ChrTaeAnimEvent.h"
#include "Source/Chr/ChrWorldLinks.h"
#include "Source/Chr/EnemyCtrl.h"
#include "Source/Chr/EnemyIns.h"
#include "Source/ChrMotion/ChrHavokChara.h"
#include "Source/GameRule/tests/RuleTestSupport.h"
#include "Source/Havok/ZarnHavokManImp.h"
#include "Source/Havok/HkxResCap.h"
#include "Source/Res/Map/MsbResCap.h"
#include "Source/Res/Model/AnibndResCap.h"
#include "Source/Res/Model/HkxPwvResCap.h"
#include "Source/Res/Param/Solo/tests/SoloTestSupport.h"
#include "tools/archive/ArchiveWriter.h"
#include "tools/hkxwrite/HkxWriter.h"
#include "tools/reswrite/ResWriter.h"
#include "tools/taewrite/TaeWriter.h"

namespace chrmotiontest {

using namespace NS_ZARN;

class EnemyWorldEntryTest : public ruletest::RuleTest {
 protected:
  void SetUp() override {
    ruletest::RuleTest::SetUp();
    havok_ = ZarnHavokManImp::Create(nullptr);
    havok_->Init();
    ASSERT_TRUE(MsbMan::Create());
    LoadTable(paramgen::NpcParamType(),
              {{0, paramgen::RuleRow(paramgen::NpcParamType())},
               {500, paramgen::RuleRow(paramgen::NpcParamType())
                         .Set("physicsMass", 80)
                         .Set("physicsHeight", 1.8)
                         .Set("physicsRadius", 0.45)
                         .Set("maxHp", 300)}});
    reswrite::MsbDesc d;
    d.models = {reswrite::MsbModel("c2300", 2)};
    reswrite::MsbCharacterData data;
    data.npcParamId = 500;
    const float at[3] = {1.0f, 2.0f, 3.0f}, rot[3] = {0, 0, 0};
    d.parts.push_back(reswrite::MsbCharacterPart("e0", 2, 0, 100, at, rot, data));
    const std::string bytes = reswrite::WriteMsb(d);
    layout_ = MsbMan::GetInstance()->LoadMsb(u"m10_00_00_00", bytes.data(), static_cast<tl_uint32>(bytes.size()));
    ASSERT_NE(layout_, nullptr);
  }
  void TearDown() override {
    for (EnemyIns* e : made_) TLDelete(e);
    if (layout_) MsbMan::GetInstance()->ReleaseMsb(layout_);
    MsbMan::Destroy();
    ZarnHavokManImp::Destroy();
    ruletest::RuleTest::TearDown();
  }
  EnemyIns* FromLayout() {
    MsbPartRef ref;
    ref.layout = layout_;
    ref.part = layout_->GetEntry(kMsbParts, 0);
    const tl_int32 index = layout_->GetPartFirstIndex(2);
    made_.push_back(new (16, TLGetDefaultHeap()) EnemyIns(nullptr, nullptr, 0x10000000, u"c2300", 500, &ref, index, -1));
    return made_.back();
  }

  DbgMenuStaticLabelNode debugRoot_{u"root"};  // outlives the characters
  ZarnHavokManImp* havok_ = nullptr;
  MsbResCap* layout_ = nullptr;
  std::vector<EnemyIns*> made_;
};

TEST_F(EnemyWorldEntryTest, AnEnemyOfTheLayoutGetsItsControllerSourcesAndPhysicsBody) {
  EnemyIns* e = FromLayout();
  EXPECT_EQ(e->maxHp, 300);
  ASSERT_NE(e->GetCtrl(), nullptr);
  EXPECT_NE(dynamic_cast<EnemyCtrl*>(e->GetCtrl()), nullptr);
  ASSERT_NE(e->aiManipulator, nullptr);
  ASSERT_NE(e->netAiManipulator, nullptr);
  EXPECT_EQ(e->aiManipulator->GetKind(), ChrManipulator::kKindCom);
  EXPECT_EQ(e->netAiManipulator->GetKind(), ChrManipulator::kKindNetAI);
  EXPECT_EQ(e->GetCtrl()->manipulator, e->aiManipulator);

  // The physics character stands at the part's place with the row's capsule (its height
  // and radius, the row's floats at 16 and 20) and mass (the whole number at 24).
  ChrHavokChara* body = dynamic_cast<ChrHavokChara*>(e->GetCtrl()->havokChara);
  ASSERT_NE(body, nullptr);
  const Vec4 p = body->GetPosition();
  EXPECT_FLOAT_EQ(p.x, 1.0f);
  EXPECT_FLOAT_EQ(p.y, 2.0f);
  EXPECT_FLOAT_EQ(p.z, 3.0f);
  tl_float32 r = 0, h = 0;
  body->GetCapsule(&r, &h);
  EXPECT_FLOAT_EQ(r, 0.45f);
  EXPECT_FLOAT_EQ(h, 1.8f);
  EXPECT_FLOAT_EQ(body->GetChara().GetInitParam().characterMass, 80.0f);
  tl_float32 at[4];
  e->GetPosition(at);
  EXPECT_FLOAT_EQ(at[1], 2.0f);

  // Nobody here drives sync id -1: the network-AI source takes over, until the
  // asynchronous flag or a forced choice keeps the AI one.
  e->PreUpdate(0.033333335f);
  EXPECT_EQ(e->GetCtrl()->manipulator, e->netAiManipulator);
  e->Hook159(1);
  e->PreUpdate(0.033333335f);
  EXPECT_EQ(e->GetCtrl()->manipulator, e->aiManipulator);
  e->Hook159(0);
  e->SelectManipulator(true);
  EXPECT_EQ(e->GetCtrl()->manipulator, e->aiManipulator);

  // Entering gives the controller the character's time-act handler and the body the
  // character's proxy listener; leaving (twice) takes both back and keeps the controller
  // and its body.
  e->EnterWorld();
  EXPECT_NE(e->stateFlags5 & 0x02, 0);
  ASSERT_NE(e->proxyListener, nullptr);
  EXPECT_EQ(body->GetChara().GetListener(), e->proxyListener);
  ASSERT_NE(e->taeEvent, nullptr);
  EXPECT_EQ(e->GetCtrl()->taeEventHandler, static_cast<TaeAnimEvent*>(e->taeEvent));
  e->LeaveWorld();
  e->LeaveWorld();
  EXPECT_EQ(e->taeEvent, nullptr);
  EXPECT_EQ(e->GetCtrl()->taeEventHandler, nullptr);
  EXPECT_EQ(body->GetChara().GetListener(), nullptr);
  EXPECT_EQ(e->GetCtrl()->havokChara, body);
}

TEST_F(EnemyWorldEntryTest, AnEnemyWithoutAnEnemyPartHasNoController) {
  made_.push_back(new (16, TLGetDefaultHeap()) EnemyIns(nullptr, nullptr, 0x10000000, u"c2300", 500, nullptr, -1, -1));
  EnemyIns* e = made_.back();
  EXPECT_EQ(e->GetCtrl(), nullptr);
  EXPECT_NE(e->aiManipulator, nullptr);  // the sources exist; nothing drives a body
  e->PreUpdate(0.033333335f);
  e->EnterWorld();
  e->LeaveWorld();
}

// Entering the world sets the controller up over the animation binder and the physics
// data loaded under the model's name; leaving tears it down again. Without the binder
// the controller stays without animation.
TEST_F(EnemyWorldEntryTest, EnteringTheWorldSetsUpTheControllersAnimationSide) {
  ASSERT_TRUE(AnibndMan::Create());
  ASSERT_TRUE(HkxMan::Create());
  ASSERT_TRUE(HkxPwvMan::Create());
  EnemyIns* e = FromLayout();
  ChrCtrl* c = e->GetCtrl();
  ASSERT_NE(c, nullptr);
  e->EnterWorld();
  EXPECT_EQ(c->animCtrl, nullptr);
  EXPECT_EQ(c->walkAnim, nullptr);
  EXPECT_EQ(c->PlayAnim(0, 0, 1, 0.0f, 0).slot, 30);
  e->LeaveWorld();

  gwtools::AnibndDesc d;
  const gwtools::HkxSkeleton skeleton = gwtools::ChainSkeleton(4);
  d.animations = {{0, gwtools::WriteHkx(gwtools::AnimationFile(skeleton, gwtools::IdleClip(skeleton, 1.0f)))}};
  d.skeleton = gwtools::WriteHkx(gwtools::SkeletonFile(skeleton));
  gwtools::TaeFileDesc timeAct;
  timeAct.anims.emplace_back();
  timeAct.anims.back().id = 0;
  d.timeActs = {{0, gwtools::WriteTae(timeAct)}};
  std::string bytes;
  ASSERT_TRUE(gwtools::WriteAnibnd(d, bytes, nullptr));
  AnibndResCap* binder = AnibndMan::GetInstance()->LoadAnibnd(u"c2300", bytes.data(), static_cast<tl_uint32>(bytes.size()));
  ASSERT_NE(binder, nullptr);
  const std::string physics = gwtools::WriteHkx(gwtools::RagdollSampleFile());
  HkxResCap* hkx = HkxMan::GetInstance()->LoadHkx(u"c2300", physics.data(), static_cast<tl_uint32>(physics.size()));
  ASSERT_NE(hkx, nullptr);
  // A bone table with one leg chain (SkeletonParam row 77: hip, knee, ankle on bones 0-2),
  // one entry per ragdoll body; the kind byte's bit 0 flags a part.
  std::string table = reswrite::WriteHkxPwv(0, 0, {{77, -1, 0}, {77, -1, 1}, {77, -1, 0}, {78, -1, 3}});
  table[12] = 0x02;
  for (int i = 0; i < 3; ++i) table[32 + 8 * i + 5] = static_cast<char>(i + 1);
  HkxPwvResCap* bones = HkxPwvMan::GetInstance()->LoadHkxPwv(u"c2300", table.data(), static_cast<tl_uint32>(table.size()));
  ASSERT_NE(bones, nullptr);
  paramgen::RowBuilder leg;
  leg.Size(44);
  const paramgen::Bytes legRows = solotest::Table({{77, leg}});
  ASSERT_NE(ParamMan::GetInstance()->LoadParam(u"SkeletonParam", legRows.data(), static_cast<tl_uint32>(legRows.size())),
            nullptr);

  // The body model's bone map for the binder's skeleton becomes the controller's.
  struct MapModels : ChrModelLinks {
    const AniSklToMdlMtx* GetSkeletonToModelMap(const ChrIns&, const AnimPackageCapsule* skeleton) override {
      asked = skeleton;
      return reinterpret_cast<const AniSklToMdlMtx*>(&asked);
    }
    const AnimPackageCapsule* asked = nullptr;
  } models;
  SetChrModelLinks(&models);
  e->debugLabelNode = AddDbgMenuLabelNode(&debugRoot_, u"Animation");
  e->EnterWorld();
  ASSERT_NE(c->animCtrl, nullptr);
  EXPECT_EQ(models.asked, binder);
  EXPECT_EQ(c->sklToMdl, reinterpret_cast<const AniSklToMdlMtx*>(&models.asked));
  // The debug label goes to the animation control's page and the controller's own.
  EXPECT_NE(c->animCtrl->GetDebugNode(), nullptr);
  EXPECT_EQ(c->debugNode, static_cast<DbgMenuNode*>(e->debugLabelNode));
  EXPECT_NE(c->animMediator, nullptr);
  EXPECT_NE(c->walkAnim, nullptr);
  ASSERT_NE(c->ragdoll, nullptr);
  // The ragdoll took the bone table: the controller links it as its parameters.
  EXPECT_EQ(c->ragdollParams, bones);
  EXPECT_FALSE(e->ControllerFlagTableBit(0));
  EXPECT_TRUE(e->ControllerFlagTableBit(1));
  EXPECT_TRUE(e->ControllerFlagTableBit(3));
  EXPECT_FALSE(e->ControllerFlagTableBit(4));
  const EnemyCtrl* enemyCtrl = dynamic_cast<const EnemyCtrl*>(c);
  ASSERT_NE(enemyCtrl, nullptr);
  ASSERT_EQ(enemyCtrl->legCount, 1);
  EXPECT_NE(enemyCtrl->footSolvers[0], nullptr);
  EXPECT_EQ(c->PlayAnim(0, 0, 1, 0.0f, 0).slot, 0);
  // A second set-up builds the side once more in place of the old one.
  GetChrWorldLinks().SetupCtrl(*e);
  EXPECT_NE(c->animCtrl, nullptr);
  e->LeaveWorld();
  SetChrModelLinks(nullptr);
  EXPECT_EQ(c->sklToMdl, nullptr) << "the map stays with the model";
  EXPECT_EQ(c->animCtrl, nullptr);
  EXPECT_EQ(c->animMediator, nullptr);
  EXPECT_EQ(c->walkAnim, nullptr);
  EXPECT_EQ(c->ragdoll, nullptr);
  EXPECT_EQ(c->ragdollParams, nullptr);
  EXPECT_EQ(enemyCtrl->legCount, 0);
  EXPECT_EQ(c->PlayAnim(0, 0, 1, 0.0f, 0).slot, 30);

  HkxPwvMan::GetInstance()->ReleaseHkxPwv(bones);
  HkxPwvMan::Destroy();
  HkxMan::GetInstance()->ReleaseHkx(hkx);
  AnibndMan::GetInstance()->ReleaseAnibnd(binder);
  HkxMan::Destroy();
  AnibndMan::Destroy();
}

}  // namespace chrmotiontest
