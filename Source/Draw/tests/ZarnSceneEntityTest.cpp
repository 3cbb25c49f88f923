// Area and block scenes: what they offer to a pass, and in which order.
#include <gtest/gtest.h>

#include "Source/Draw/DrawEnvMan.h"
#include "Source/Draw/ZarnCommandWriter.h"
#include "Source/Draw/ZarnSceneEntity.h"
#include "Source/Draw/tests/DrawTestSupport.h"

namespace zarn_scene_entity_test {

using namespace NS_ZARN;
using drawtest::DrawFixture;
using drawtest::NotingDrawEntitySeed;

// Fixture whose scenes report into offered_, so a test can compare exactly which entities a scene
// offered and in what order.
class ZarnSceneTest : public DrawFixture {
 protected:
  // The seed gets the address of offered_, so an offered entity leaves its id there.
  tl_uint32 Noting(tl_int32 id) { return Make<NotingDrawEntitySeed>(id, &offered_); }
  // Replays the mask command at once, so the entity already carries its groups when the caller
  // adds it to a scene.
  tl_uint32 NotingWithMask(tl_int32 id, const DrawGroupMask& mask) {
    const tl_uint32 h = Noting(id);
    HGCommandWriter::SetDrawEntityDrawGroupMask(W(), h, mask);
    Replay();
    return h;
  }
  // Records the add; the test has to call Replay before Offer can see the entity.
  void Add(tl_uint32 scene, tl_uint32 entity) { HGCommandWriter::PushCmd56(W(), scene, entity); }
  // Clears the list first, so the result holds the offers of this call alone.
  std::vector<tl_int32> Offer(tl_uint32 scene) {
    offered_.clear();
    TLHG::HGDrawEntitySelector selector(&system_);
    Get<TLHG::HGDrawEntity>(scene)->OfferTo(&selector);
    return offered_;
  }

  std::vector<tl_int32> offered_;
};

TEST_F(ZarnSceneTest, ABlockSceneOffersOnlyEntitiesSharingAGroupWithIt) {
  const tl_uint32 block = Make<ZarnBlockSceneEntitySeed>(10, 3);
  ZarnBlockSceneEntity* scene = Get<ZarnBlockSceneEntity>(block);
  ASSERT_NE(scene, nullptr);
  EXPECT_EQ(scene->GetAreaNo(), 10);
  EXPECT_EQ(scene->GetBlockNo(), 3);
  // A mask is four 32-bit words with the lowest first: bit 4 of word 3 is 3 * 32 + 4 = 100.
  const DrawGroupMask bit100 = {{0, 0, 0, 0x10u}};
  const DrawGroupMask bit3 = {{0x8u, 0, 0, 0}};
  Add(block, NotingWithMask(1, bit100));
  Add(block, NotingWithMask(2, bit3));
  Add(block, Noting(3));  // every group
  Replay();
  // The default block mask takes everyone.
  EXPECT_EQ(Offer(block), (std::vector<tl_int32>{1, 2, 3}));
  // Bit 100 lies in the upper 64-bit half.
  HGCommandWriter::BlockSceneSetDrawGroupMask(W(), bit100, block);
  Replay();
  // Entity 2 has bit 3 alone and drops out; entity 3 belongs to every group and stays.
  EXPECT_EQ(Offer(block), (std::vector<tl_int32>{1, 3}));
  // A zero mask shares no bit with anything, so even entity 3 is refused.
  HGCommandWriter::BlockSceneSetDrawGroupMask(W(), DrawGroupMask::kZero, block);
  Replay();
  EXPECT_TRUE(Offer(block).empty());
  EXPECT_FALSE(Dispatch(scene, 0x804A, nullptr).handled);
}

TEST_F(ZarnSceneTest, AnAreaSceneOffersItsChildAfterItsOwnList) {
  const tl_uint32 env = Make<DrawEnvManEntitySeed>();
  const tl_uint32 child = Make<ZarnBlockSceneEntitySeed>(1, 1);
  const tl_uint32 area = Make<ZarnAreaSceneEntitySeed>(env, child);
  // Handle 0 stands for no child, which GetChild reports as null.
  const tl_uint32 lone = Make<ZarnAreaSceneEntitySeed>(env, 0u);
  ZarnAreaSceneEntity* scene = Get<ZarnAreaSceneEntity>(area);
  ASSERT_NE(scene, nullptr);
  EXPECT_EQ(scene->GetDrawEnv(), Get(env));
  EXPECT_EQ(scene->GetChild(), Get(child));
  EXPECT_EQ(Get<ZarnAreaSceneEntity>(lone)->GetChild(), nullptr);
  // The child is filled before the area, so the expected 1, 2, 10, 11 can't come from the order of
  // the add commands.
  Add(child, Noting(10));
  Add(child, Noting(11));
  Add(area, Noting(1));
  Add(area, Noting(2));
  Add(lone, Noting(5));
  Replay();
  EXPECT_EQ(Offer(area), (std::vector<tl_int32>{1, 2, 10, 11}));
  EXPECT_EQ(Offer(lone), std::vector<tl_int32>{5});
  EXPECT_FALSE(Dispatch(scene, 0x8049, nullptr).handled);
}

}  // namespace zarn_scene_entity_test
