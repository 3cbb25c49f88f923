// A body model's physics parts from the HKX capsule of its name: bound with the model's
// bones, simulated, and stopped on a reduced frame.
#include <memory>
#include <string>
#include <vector>

#include "ClassLibrary/Core/Kernel/Memory/TLNew.h"
#include "Source/Chr/PlayerIns.h"
#include "Source/ChrModel/ChrBodyModels.h"
#include "Source/ChrModel/tests/ChrModelTestSupport.h"
#include "Source/Anim/AniSklToMdlMtx.h"
#include "Source/Havok/HkxResCap.h"
#include "Source/Havok/tests/HavokTestSupport.h"
#include "Source/ModelDraw/ZarnModel.h"
#include "Source/ModelFlver/FlverModel.h"
#include "Source/Res/Model/AnibndResCap.h"
#include "Source/Res/Model/FlverResCap.h"
#include "tools/archive/ArchiveWriter.h"
#include "tools/hkxwrite/HkxWriter.h"
#include "tools/taewrite/TaeWriter.h"

namespace chr_body_physics_test {

using namespace NS_ZARN;

// The base fixture is constructed first and destroyed last, so whatever it sets up is there for
// the whole life of the managers made here.
class ChrBodyPhysicsTest : public havoktest::HavokFixture {
 protected:
  ChrBodyPhysicsTest() {
    HkxMan::Create();
    FlverMan::Create();
    // Set before a test loads a FLVER: the tests pass only the four bytes of "body", so the model
    // with its bones has to come from this maker.
    FlverMan::SetModelMaker(&chrmodeltest::kBonedMaker);
  }
  ~ChrBodyPhysicsTest() override {
    // Teardown runs in the reverse order of the constructor. The tests have handed their capsules
    // back by now.
    FlverMan::SetModelMaker(nullptr);
    FlverMan::Destroy();
    HkxMan::Destroy();
  }
};

TEST_F(ChrBodyPhysicsTest, TheModelsNameGivesItsPhysicsParts) {
  ChrBodyModels models;
  // Allocated from the default heap with an alignment of 16, to be freed by TLDelete at the end
  // rather than by a plain delete.
  PlayerIns* chr = new (16, TLGetDefaultHeap()) PlayerIns(nullptr, nullptr, 0x10000001, 0, nullptr, -1, -1);
  FlverResCap* flver = FlverMan::GetInstance()->LoadFlver(u"c2300", "body", 4);
  ASSERT_NE(nullptr, flver);
  const tl_uint8 flags[4] = {};
  EXPECT_FALSE(models.BindPhysicsParts(*chr, nullptr, false));  // no model yet
  ASSERT_TRUE(models.CreateBodyModel(*chr, u"c2300", flags));
  EXPECT_FALSE(models.BindPhysicsParts(*chr, nullptr, false));  // no physics capsule
  const std::string bytes = chrmodeltest::PhysicsTemplate();
  // Loaded under the body model's own name, because BindPhysicsParts is passed no name and has to
  // find the capsule through the model.
  HkxResCap* physics = HkxMan::GetInstance()->LoadHkx(u"c2300", bytes.data(), static_cast<tl_uint32>(bytes.size()));
  ASSERT_NE(nullptr, physics);
  ASSERT_TRUE(models.BindPhysicsParts(*chr, nullptr, true));
  ChrModel* model = models.GetModel(*chr);
  EXPECT_TRUE(model->IsSimulating());
  // The bone matrices the model answers itself (the physics pose while simulating).
  EXPECT_EQ(models.GetModelMdlMtx(*chr), model->GetMdlMtx());
  // Addresses are compared, not values: while simulating, the answer is the physics pose object
  // itself.
  EXPECT_EQ(models.GetModelMdlMtx(*chr), &model->GetPhysicsMdlMtx());
  models.UpdateModelFrame(*chr, 1.0f / 30, false);
  EXPECT_TRUE(model->IsSimulating());
  // A reduced frame stops the simulation.
  models.UpdateModelFrame(*chr, 1.0f / 30, true);
  EXPECT_FALSE(model->IsSimulating());
  // The body model goes first, while the character and the capsules it draws on still exist; the
  // capsules are released last.
  models.ReleaseBodyModel(*chr);
  EXPECT_EQ(models.GetModelMdlMtx(*chr), nullptr);
  TLDelete(chr);
  HkxMan::GetInstance()->ReleaseHkx(physics);
  FlverMan::GetInstance()->ReleaseFlver(flver);
}

// The animation skeleton's bones find the model's bones by name; the map stays with the
// body model, made once per skeleton.
TEST_F(ChrBodyPhysicsTest, TheSkeletonMapsOntoTheModelsBonesByName) {
  ASSERT_TRUE(AnibndMan::Create());
  gwtools::HkxSkeleton skeleton;
  skeleton.bones.resize(3);
  // The order differs from the model's on purpose, and "Spare" has no namesake there, so a map
  // made by index instead of by name would fail the checks below.
  skeleton.bones[0].name = "B";
  skeleton.bones[1].name = "Spare";
  skeleton.bones[1].parent = 0;
  skeleton.bones[2].name = "A";
  skeleton.bones[2].parent = 0;
  gwtools::AnibndDesc d;
  d.animations = {{0, gwtools::WriteHkx(gwtools::AnimationFile(skeleton, gwtools::PoseClip(skeleton, 1.0f, 2)))}};
  d.skeleton = gwtools::WriteHkx(gwtools::SkeletonFile(skeleton));
  gwtools::TaeFileDesc timeAct;
  // One entry left at its defaults is enough, as the test reads nothing but the bone map.
  timeAct.anims.emplace_back();
  d.timeActs = {{0, gwtools::WriteTae(timeAct)}};
  std::string bytes;
  ASSERT_TRUE(gwtools::WriteAnibnd(d, bytes, nullptr));
  AnibndResCap* binder = AnibndMan::GetInstance()->LoadAnibnd(u"c2300", bytes.data(), static_cast<tl_uint32>(bytes.size()));
  ASSERT_NE(nullptr, binder);

  ChrBodyModels models;
  PlayerIns* chr = new (16, TLGetDefaultHeap()) PlayerIns(nullptr, nullptr, 0x10000001, 0, nullptr, -1, -1);
  // The binder is valid here, so the null comes from the missing body model alone; the null binder
  // further down tests the opposite case.
  EXPECT_EQ(nullptr, models.GetSkeletonToModelMap(*chr, binder)) << "no body model";
  FlverResCap* flver = FlverMan::GetInstance()->LoadFlver(u"c2300", "body", 4);
  ASSERT_NE(nullptr, flver);
  const tl_uint8 flags[4] = {};
  ASSERT_TRUE(models.CreateBodyModel(*chr, u"c2300", flags));
  EXPECT_EQ(nullptr, models.GetSkeletonToModelMap(*chr, nullptr)) << "no skeleton";
  const AniSklToMdlMtx* map = models.GetSkeletonToModelMap(*chr, binder);
  ASSERT_NE(nullptr, map);
  // Indexed by skeleton bone, answering the model's bone: "B" is 0 in the skeleton and 1 in the
  // model, "Spare" gives -1 for no match, and "A" goes from 2 to 0.
  EXPECT_EQ(map->GetModelBone(0), 1);
  EXPECT_EQ(map->GetModelBone(1), -1);
  EXPECT_EQ(map->GetModelBone(2), 0);
  EXPECT_EQ(models.GetSkeletonToModelMap(*chr, binder), map) << "made once";
  models.ReleaseBodyModel(*chr);
  // The binder is still loaded, yet the answer is null again: the map went with the body model, so
  // the pointer held above must not be read from here on.
  EXPECT_EQ(nullptr, models.GetSkeletonToModelMap(*chr, binder));
  TLDelete(chr);
  FlverMan::GetInstance()->ReleaseFlver(flver);
  // The binder goes back before its manager is destroyed; this test creates that manager itself,
  // as the fixture does not.
  AnibndMan::GetInstance()->ReleaseAnibnd(binder);
  AnibndMan::Destroy();
}

}  // namespace chr_body_physics_test
