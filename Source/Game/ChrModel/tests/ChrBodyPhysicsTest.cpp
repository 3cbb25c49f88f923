// A body model's physics parts from the HKX capsule of its name: bound with the model's
// bones, simulated, and stopped on a reduced frame.
#include <memory>
#include <string>
#include <vector>

#include "ClassLibrary/Core/Kernel/Memory/TLNew.h"
#include "Source/Game/Chr/PlayerIns.h"
#include "Source/Game/ChrModel/ChrBodyModels.h"
#include "Source/Game/ChrModel/tests/ChrModelTestSupport.h"
#include "Source/Havok/HkxResCap.h"
#include "Source/Havok/tests/HavokTestSupport.h"
#include "Source/Model/Draw/ZarnModel.h"
#include "Source/Model/Flver/FlverModel.h"
#include "Source/Res/Model/FlverResCap.h"

namespace chr_body_physics_test {

using namespace NS_ZARN;

// The managers are static singletons that outlast one test, so each test makes its own pair and
// takes it down in reverse order. The model maker is set back to null first, so no later test
// builds its models with this one.
class ChrBodyPhysicsTest : public havoktest::HavokFixture {
 protected:
  ChrBodyPhysicsTest() {
    HkxMan::Create();
    FlverMan::Create();
    FlverMan::SetModelMaker(&chrmodeltest::kBonedMaker);
  }
  ~ChrBodyPhysicsTest() override {
    FlverMan::SetModelMaker(nullptr);
    FlverMan::Destroy();
    HkxMan::Destroy();
  }
};

TEST_F(ChrBodyPhysicsTest, TheModelsNameGivesItsPhysicsParts) {
  ChrBodyModels models;
  PlayerIns* chr = new (16, TLGetDefaultHeap()) PlayerIns(nullptr, nullptr, 0x10000001, 0, nullptr, -1, -1);
  FlverResCap* flver = FlverMan::GetInstance()->LoadFlver(u"c2300", "body", 4);
  ASSERT_NE(nullptr, flver);
  const tl_uint8 flags[4] = {};
  EXPECT_FALSE(models.BindPhysicsParts(*chr, nullptr, false));  // no model yet
  ASSERT_TRUE(models.CreateBodyModel(*chr, u"c2300", flags));
  EXPECT_FALSE(models.BindPhysicsParts(*chr, nullptr, false));  // no physics capsule
  const std::string bytes = chrmodeltest::PhysicsTemplate();
  // The capsule is loaded under the model's own name, c2300. The bind is given no capsule (null),
  // so the name is what leads it to this one.
  HkxResCap* physics = HkxMan::GetInstance()->LoadHkx(u"c2300", bytes.data(), static_cast<tl_uint32>(bytes.size()));
  ASSERT_NE(nullptr, physics);
  ASSERT_TRUE(models.BindPhysicsParts(*chr, nullptr, true));
  ChrModel* model = models.GetModel(*chr);
  EXPECT_TRUE(model->IsSimulating());
  // A full frame leaves the simulation running, so the stop after the next call comes from the
  // reduced flag alone; both frames use the same time step.
  models.UpdateModelFrame(*chr, 1.0f / 30, false);
  EXPECT_TRUE(model->IsSimulating());
  // A reduced frame stops the simulation.
  models.UpdateModelFrame(*chr, 1.0f / 30, true);
  EXPECT_FALSE(model->IsSimulating());
  // The model goes while its character is still alive, and the two capsules it was built from are
  // given back last.
  models.ReleaseBodyModel(*chr);
  TLDelete(chr);
  HkxMan::GetInstance()->ReleaseHkx(physics);
  FlverMan::GetInstance()->ReleaseFlver(flver);
}

}  // namespace chr_body_physics_test
