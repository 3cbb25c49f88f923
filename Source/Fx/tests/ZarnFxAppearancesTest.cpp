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
    ZarnFxDrawRoutine resource;
  };
  bool RegisterModelAppearance(tl_int32 id, ZarnFxAppearanceCreator a, ZarnFxDrawRoutine d, ZarnFxDrawRoutine r,
                               void* extra) override {
    calls.push_back(id);
    EXPECT_EQ(nullptr, extra);
    return Store(models, id, a, d, r);
  }
  bool RegisterObjectCreator(tl_int32 id, ZarnFxAppearanceCreator a, ZarnFxDrawRoutine d, ZarnFxDrawRoutine r,
                             tl_uint32 flags) override {
    calls.push_back(-id);  // cluster registry calls are recorded negated
    EXPECT_EQ(0u, flags);
    return Store(clusters, id, a, d, r);
  }
  static bool Store(std::map<tl_int32, Entry>& registry, tl_int32 id, ZarnFxAppearanceCreator a, ZarnFxDrawRoutine d,
                    ZarnFxDrawRoutine r) {
    return registry.emplace(id, Entry{a, d, r}).second;
  }
  std::map<tl_int32, Entry> models, clusters;
  std::vector<tl_int32> calls;
};

class ZarnFxAppearancesTest : public ::testing::Test {
 protected:
  ZarnFxAppearancesTest() { NS_ZARN::ZarnFxSetAppearanceRegistry(&registries_); }
  ~ZarnFxAppearancesTest() override { NS_ZARN::ZarnFxSetAppearanceRegistry(nullptr); }
  FakeRegistries registries_;
};

TEST_F(ZarnFxAppearancesTest, TenRegistrationsInOrderIntoTheirRegistries) {
  EXPECT_TRUE(NS_ZARN::ZarnFxRegisterAppearances());
  EXPECT_EQ((std::vector<tl_int32>{20, 59, 40, 43, 107, -27, -71, -70, -82, -66}), registries_.calls);
  // Ids 20 and 59 share the billboard particle routines, each with its own creator.
  EXPECT_EQ(ZarnFxAppearanceCreator::kParticleBillboardFirst, registries_.models.at(20).appearance);
  EXPECT_EQ(ZarnFxAppearanceCreator::kParticleBillboardSecond, registries_.models.at(59).appearance);
  EXPECT_EQ(ZarnFxDrawRoutine::kBillboardParticle, registries_.models.at(59).draw);
  EXPECT_EQ(ZarnFxDrawRoutine::kBillboardParticle, registries_.models.at(59).resource);
  // The quad line draws with its own creator and takes the line's resource callback.
  EXPECT_EQ(ZarnFxDrawRoutine::kQuadLine, registries_.clusters.at(66).draw);
  EXPECT_EQ(ZarnFxDrawRoutine::kLine, registries_.clusters.at(66).resource);
  EXPECT_EQ(ZarnFxDrawRoutine::kLine, registries_.clusters.at(82).resource);
  EXPECT_EQ(ZarnFxDrawRoutine::kRadialBlur, registries_.models.at(107).draw);
}

TEST_F(ZarnFxAppearancesTest, AFailedRegistrationStopsTheRest) {
  registries_.models.emplace(43, FakeRegistries::Entry{});  // already registered
  EXPECT_FALSE(NS_ZARN::ZarnFxRegisterAppearances());
  EXPECT_EQ((std::vector<tl_int32>{20, 59, 40, 43}), registries_.calls);
  for (tl_int32 id : {107}) EXPECT_EQ(0u, registries_.models.count(id));
  for (tl_int32 id : {27, 71, 70, 82, 66}) EXPECT_EQ(0u, registries_.clusters.count(id)) << id;

  // A second start-up finds 20 registered and stops at once.
  registries_.calls.clear();
  EXPECT_FALSE(NS_ZARN::ZarnFxRegisterAppearances());
  EXPECT_EQ((std::vector<tl_int32>{20}), registries_.calls);
}

TEST_F(ZarnFxAppearancesTest, WithoutRegistriesNothingIsRegistered) {
  NS_ZARN::ZarnFxSetAppearanceRegistry(nullptr);
  EXPECT_FALSE(NS_ZARN::ZarnFxRegisterAppearances());
  EXPECT_TRUE(registries_.calls.empty());
}

}  // namespace zarn_fx_appearances_test
