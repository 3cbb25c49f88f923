// The event scripts' world links over a world character (one without physics or
// controller, so its place is not looked at): the local player restarted at full HP and
// hidden and shown again through its drawn bit; an id naming nobody changes nothing.
#include <gtest/gtest.h>

#include "Source/Event/EventWorldLinks.h"
#include "Source/Event/World/EventWorldMethodLinks.h"
#include "Source/Event/World/tests/LocalPlayerFixture.h"

namespace {

using namespace NS_ZARN;

class EventWorldMethodLinksTest : public eventworldtest::LocalPlayerFixture {
 protected:
  EventWorldLinks& links = GetEventWorldMethodLinks();
};

TEST_F(EventWorldMethodLinksTest, PlacementRestartAndTheDrawnBit) {
  player_->SetMaxHp(200);
  player_->SetHp(5);
  ASSERT_TRUE(links.RestartChr(10000, Vec4{1.0f, 0.0f, 1.0f, 1.0f}, Vec4{}));
  EXPECT_EQ(200, player_->hp);
  EXPECT_TRUE(links.PlaceChr(10000, Vec4{3.0f, 1.0f, -2.0f, 1.0f}, Vec4{0.0f, 0.5f, 0.0f, 0.0f}));
  Vec4 rotation{};
  EXPECT_TRUE(links.GetChrRotation(10000, &rotation));

  ASSERT_TRUE(links.SetChrDrawn(10000, false));
  EXPECT_EQ(0, player_->stateFlags2 & 0x80);
  ASSERT_TRUE(links.SetChrDrawn(10000, true));
  EXPECT_EQ(0x80, player_->stateFlags2 & 0x80);

  EXPECT_FALSE(links.PlaceChr(4444, Vec4{}, Vec4{}));
  EXPECT_FALSE(links.RestartChr(4444, Vec4{}, Vec4{}));
  EXPECT_FALSE(links.SetChrDrawn(4444, false));
  EXPECT_FALSE(links.GetObjState(4444).exists);
  EXPECT_FALSE(links.GetChrRotation(4444, &rotation));
  EXPECT_EQ(200, player_->hp);
}

}  // namespace
