/*
 * Drives a point light host through updates against a live HG system and point light manager, to
 * check when the host holds a light and when it gives it back. The fixture builds the system, then
 * the manager on top of it, then the host, and takes them down in the opposite order. Each test
 * moves the effect with Step and then compares the host's light index, -1 for none, with what the
 * manager reports.
 */
#include <gtest/gtest.h>

#include <new>
#include <vector>

#include "ApplicationLibrary/QFX/FXLibrary/Include/QFX/Utility/FXParamClasses.h"
#include "ApplicationLibrary/ViviDizorera/HGSystem.h"
#include "ClassLibrary/Core/Kernel/Heap/TLRuntimeHeap.h"
#include "ClassLibrary/Core/Kernel/Memory/TLNew.h"
#include "Source/DrawParam/PointLightManImp.h"
#include "Source/Sfx/ZarnFxDrawEntityHostPointLight.h"

namespace zarn_fx_point_light_host_test {

using namespace NS_ZARN;

class PointLightHost : public ::testing::Test {
 protected:
  void SetUp() override {
    TLHG::HGSystemConfig config;
    config.heap = TLGetRuntimeHeap();
    config.entityCapacity = 1024;
    config.commandBufferSize = 0x80000;
    // Placement new into 128-byte aligned heap memory, so TearDown has to run the destructor
    // itself and give the memory back to the same heap.
    system_ = ::new (TLAllocate(sizeof(TLHG::HGSystem), 128, config.heap)) TLHG::HGSystem;
    ASSERT_TRUE(system_->CreateCore(config));
    ASSERT_NE(nullptr, PointLightManImp::Create(system_));
    colour_.value = {0.5f, 0.25f, 1.0f, 1.0f};
    scalar_.value = 3.0f;
    radius_.value = 7.0f;
    host_ = ::new (storage_) ZarnFxDrawEntityHostPointLight(0.0f, &colour_, &scalar_, &radius_);
  }
  void TearDown() override {
    // Null when a test has already destroyed the host, or when an assertion stopped SetUp before
    // the host was made.
    if (host_) ZE4VA::FXHGDrawEntityHost::DestroyHost(host_);
    PointLightManImp::Destroy();
    system_->DestroyCore();
    system_->~HGSystem();
    TLDeallocateToHeap(system_, TLGetRuntimeHeap());
  }
  void Step(tl_float32 x) {
    Mtx34 world = Mtx34Identity;
    // The translation is the fourth column of the 3x4 matrix: Step(4.0f) puts the effect at (4, 2,
    // 0).
    world.m[0][3] = x;
    world.m[1][3] = 2.0f;
    const tl_float32 t = 0.5f;
    host_->Update(world, &t, system_->GetWriter(), nullptr);
    // Gives the writer its own buffer again from the start, so the commands of successive steps do
    // not pile up.
    system_->GetWriter()->Reset(system_->GetWriter()->GetBase(), system_->GetWriter()->GetSize());
  }
  TLHG::HGSystem* system_ = nullptr;
  QFX::FXRGBAParamReal colour_;
  QFX::FXFloatParamReal scalar_;
  QFX::FXFloatParamReal radius_;
  alignas(16) tl_uint8 storage_[sizeof(ZarnFxDrawEntityHostPointLight)];
  ZarnFxDrawEntityHostPointLight* host_ = nullptr;
};

TEST_F(PointLightHost, TheFirstEnabledUpdateTakesALightThatFollowsTheEffect) {
  EXPECT_EQ(9u, host_->GetHostKind());
  EXPECT_FALSE(host_->OwnsMemory());
  EXPECT_EQ(-1, host_->GetLightIndex());
  Step(1.0f);
  const tl_int16 light = host_->GetLightIndex();
  ASSERT_GE(light, 0);
  PointLightManImp* lights = PointLightManImp::GetInstance();
  EXPECT_EQ(1, lights->GetActiveCount());
  EXPECT_EQ(1.0f, lights->GetLight(light).position.x);
  EXPECT_EQ(2.0f, lights->GetLight(light).position.y);
  Step(4.0f);
  // The index stays the same while the position moves, so the update reuses the light it holds
  // instead of taking another.
  EXPECT_EQ(light, host_->GetLightIndex());
  EXPECT_EQ(4.0f, lights->GetLight(light).position.x);
  // Hidden: the light goes back at the next update; shown again: a new one.
  host_->SetVisible(0, system_->GetWriter());
  Step(4.0f);
  EXPECT_EQ(-1, host_->GetLightIndex());
  EXPECT_EQ(0, lights->GetActiveCount());
  host_->SetVisible(1, system_->GetWriter());
  Step(4.0f);
  EXPECT_GE(host_->GetLightIndex(), 0);
  // The host's end gives its light back.
  ZE4VA::FXHGDrawEntityHost::DestroyHost(host_);
  // Cleared so that TearDown does not destroy the host a second time.
  host_ = nullptr;
  EXPECT_EQ(0, lights->GetActiveCount());
}

TEST_F(PointLightHost, ColourFactorAndAFullManager) {
  EXPECT_EQ(0.0f, ZarnFxDrawEntityHostPointLight::ColourFactor(0.0f));
  EXPECT_FLOAT_EQ(2.55f, ZarnFxDrawEntityHostPointLight::ColourFactor(1.0f));
  PointLightManImp* lights = PointLightManImp::GetInstance();
  std::vector<tl_int32> taken;
  const Vec4 at = {0, 0, 0, 0};
  // Takes every light the manager has, so the host's updates find none and its index stays -1.
  for (tl_int32 i = 0; i < PointLightManImp::kMaxLights; ++i) taken.push_back(lights->AllocDirectPointLight(at, at, 1, 2));
  Step(1.0f);
  EXPECT_EQ(-1, host_->GetLightIndex());
  Step(1.0f);
  EXPECT_EQ(-1, host_->GetLightIndex());
  // A light comes free: the next enabled update takes it.
  lights->FreePointLight(taken.back());
  Step(1.0f);
  EXPECT_EQ(taken.back(), host_->GetLightIndex());
  // Stops one short of the end: the last index now belongs to the host, which gives it back when
  // TearDown destroys it.
  for (tl_int32 i = 0; i + 1 < PointLightManImp::kMaxLights; ++i) lights->FreePointLight(taken[i]);
}

}  // namespace zarn_fx_point_light_host_test
