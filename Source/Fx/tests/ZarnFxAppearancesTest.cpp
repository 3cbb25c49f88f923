/*
 * Checks that the start-up registration sends ten appearance kinds, in a fixed order, to the right
 * one of two registries. A fake registry is installed through a global pointer, logs each id it is
 * offered and refuses ids it already holds. The tests then compare the log and the stored entries
 * with the expected callbacks. They also cover a refusal midway, a repeated start-up and a
 * start-up with no registry installed.
 */
#include <gtest/gtest.h>

#include <map>
#include <vector>

#include "Source/Fx/ZarnFxAppearances.h"

namespace zarn_fx_appearances_test {

using NS_ZARN::ZarnFxAppearanceCreator;
using NS_ZARN::ZarnFxDrawRoutine;

// The library's two registries as maps of id to what was stored.
class FakeRegistries : public NS_ZARN::ZarnFxAppearanceRegistry {
 public:
  struct Entry {
    ZarnFxAppearanceCreator appearance;
    ZarnFxDrawRoutine draw;
  };
  bool RegisterModelAppearance(tl_int32 id, ZarnFxAppearanceCreator a, const ZarnFxDrawRoutine& d,
                               void* extra) override {
    // Logged before storing, so a refused id still shows up in calls.
    calls.push_back(id);
    EXPECT_EQ(nullptr, extra);
    return Store(models, id, a, d);
  }
  bool RegisterObjectCreator(tl_int32 id, ZarnFxAppearanceCreator a, const ZarnFxDrawRoutine& d,
                             tl_uint32 flags) override {
    calls.push_back(-id);  // cluster registry calls are recorded negated
    EXPECT_EQ(0u, flags);
    return Store(clusters, id, a, d);
  }
  static bool Store(std::map<tl_int32, Entry>& registry, tl_int32 id, ZarnFxAppearanceCreator a,
                    const ZarnFxDrawRoutine& d) {
    // emplace leaves an existing entry untouched and reports false for a taken id, which is how
    // the fake refuses a duplicate.
    return registry.emplace(id, Entry{a, d}).second;
  }
  std::map<tl_int32, Entry> models, clusters;
  // One list serves both registries, so the order across them can be checked; the sign tells which
  // one was called.
  std::vector<tl_int32> calls;
};

class ZarnFxAppearancesTest : public ::testing::Test {
 protected:
  ZarnFxAppearancesTest() { NS_ZARN::ZarnFxSetAppearanceRegistry(&registries_); }
  // The global pointer is cleared before registries_ is destroyed, so it does not outlive the
  // fake.
  ~ZarnFxAppearancesTest() override { NS_ZARN::ZarnFxSetAppearanceRegistry(nullptr); }
  FakeRegistries registries_;
};

TEST_F(ZarnFxAppearancesTest, TenRegistrationsInOrderIntoTheirRegistries) {
  EXPECT_TRUE(NS_ZARN::ZarnFxRegisterAppearances());
  EXPECT_EQ((std::vector<tl_int32>{20, 59, 40, 43, 107, -27, -71, -70, -82, -66}), registries_.calls);
  // Ids 20 and 59 share the billboard particle routines, each with its own creator.
  EXPECT_EQ(ZarnFxAppearanceCreator::kParticleBillboardFirst, registries_.models.at(20).appearance);
  EXPECT_EQ(ZarnFxAppearanceCreator::kParticleBillboardSecond, registries_.models.at(59).appearance);
  // Each particle kind with its draw object's creator and resource callback, no cluster
  // creator; each cluster kind the other way round.
  struct Expected {
    tl_int32 id;
    QFX::FXParticleCreateFunc particle;
    QFX::FXObjectClusterCreateFunc cluster;
    ZE4VA::FXHGResourceFunc resources;
  };
  const Expected expected[] = {
      {20, &ZE4VA::FXHGCreateParticleBillboard, nullptr, &ZE4VA::FXHGBillboardResources},
      {59, &ZE4VA::FXHGCreateParticleBillboard, nullptr, &ZE4VA::FXHGBillboardResources},
      {40, &ZE4VA::FXHGCreateParticleTracer, nullptr, &ZE4VA::FXHGTracerResources},
      {43, &ZE4VA::FXHGCreateParticleDistortion, nullptr, &ZE4VA::FXHGDistortionResources},
      {107, &ZE4VA::FXHGCreateParticleRadialBlur, nullptr, &ZE4VA::FXHGRadialBlurResources},
      {27, nullptr, &ZE4VA::FXHGCreateClusterPointSprite, &ZE4VA::FXHGPointSpriteResources},
      {71, nullptr, &ZE4VA::FXHGCreateClusterBillboard, &ZE4VA::FXHGBillboardResources},
      {70, nullptr, &ZE4VA::FXHGCreateClusterMultiTextureBillboard, &ZE4VA::FXHGMultiTextureResources},
      {82, nullptr, &ZE4VA::FXHGCreateClusterLine, &ZE4VA::FXHGLineResources},
      // The quad line draws with its own creator and takes the line's resource callback.
      {66, nullptr, &ZE4VA::FXHGCreateClusterQuadLine, &ZE4VA::FXHGLineResources},
  };
  for (const Expected& e : expected) {
    // A row with a particle creator is looked up among the models, otherwise among the clusters.
    // at() throws if the id went to the wrong registry.
    const FakeRegistries::Entry& entry = e.particle ? registries_.models.at(e.id) : registries_.clusters.at(e.id);
    EXPECT_EQ(e.particle, entry.draw.createParticle) << e.id;
    EXPECT_EQ(e.cluster, entry.draw.createCluster) << e.id;
    EXPECT_EQ(e.resources, entry.draw.getResources) << e.id;
    // The row lookup must find the same id, and is asserted first because the next line
    // dereferences its result.
    ASSERT_NE(nullptr, NS_ZARN::ZarnFxFindAppearanceRow(e.id));
    EXPECT_EQ(e.resources, NS_ZARN::ZarnFxFindAppearanceRow(e.id)->draw.getResources) << e.id;
  }
  EXPECT_EQ(nullptr, NS_ZARN::ZarnFxFindAppearanceRow(61));  // the model kinds draw elsewhere
}

TEST_F(ZarnFxAppearancesTest, AFailedRegistrationStopsTheRest) {
  // Occupying 43 makes the fourth registration fail, after 20, 59 and 40 have gone in.
  registries_.models.emplace(43, FakeRegistries::Entry{});  // already registered
  EXPECT_FALSE(NS_ZARN::ZarnFxRegisterAppearances());
  // 43 is logged because it was tried; 107 and the cluster kinds after it must not be.
  EXPECT_EQ((std::vector<tl_int32>{20, 59, 40, 43}), registries_.calls);
  for (tl_int32 id : {107}) EXPECT_EQ(0u, registries_.models.count(id));
  for (tl_int32 id : {27, 71, 70, 82, 66}) EXPECT_EQ(0u, registries_.clusters.count(id)) << id;

  // A second start-up finds 20 registered and stops at once.
  registries_.calls.clear();
  // The first run's entries were not rolled back, so 20 is refused and the log holds that one
  // attempt.
  EXPECT_FALSE(NS_ZARN::ZarnFxRegisterAppearances());
  EXPECT_EQ((std::vector<tl_int32>{20}), registries_.calls);
}

TEST_F(ZarnFxAppearancesTest, WithoutRegistriesNothingIsRegistered) {
  // Undoes the fixture's installation; registration must then report failure, and the fake must
  // see no calls.
  NS_ZARN::ZarnFxSetAppearanceRegistry(nullptr);
  EXPECT_FALSE(NS_ZARN::ZarnFxRegisterAppearances());
  EXPECT_TRUE(registries_.calls.empty());
}

}  // namespace zarn_fx_appearances_test
