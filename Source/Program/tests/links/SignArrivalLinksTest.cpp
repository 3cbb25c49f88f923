// The program's summon-sign links: an answered summon of an own sign leaves the host's map
// for the visit and the arrival place and facing in the game manager, and the session
// manager's auto-matching switch summons every new sign.
#include <gtest/gtest.h>

#include "Source/Net/SosSignMan.h"
#include "Source/Net/ZarnSessionManagerImp.h"
#include "Source/Program/ProgramLinks.h"
#include "Source/Sys/GameMan/GameMan.h"

namespace NS_ZARN {
namespace {

TEST(SignArrivalProgramLinks, AnAnsweredSummonIsTheVisitsMapAndArrivalAndAutoMatchingSummons) {
  programlinks::InstallSosSignLinks();
  ASSERT_TRUE(programlinks::SosSignLinksInstalled());
  SosSignLinks& links = GetSosSignLinks();
  const tl_float32 at[3] = {4.0f, 1.5f, -2.0f};
  links.SetArrival(0x0A010000, at, 1.25f);  // no game manager: nothing
  GameMan::Create();
  GameMan* game = GameMan::GetInstance();
  ASSERT_NE(nullptr, game);
  links.SetArrival(0x0A010000, at, 1.25f);
  EXPECT_EQ(0x0A010000, game->sosSignRefId);
  EXPECT_EQ(4.0f, game->visitStartPos.x);
  EXPECT_EQ(1.5f, game->visitStartPos.y);
  EXPECT_EQ(-2.0f, game->visitStartPos.z);
  EXPECT_EQ(1.0f, game->visitStartPos.w);
  EXPECT_EQ(0.0f, game->visitStartDir.x);
  EXPECT_EQ(1.25f, game->visitStartDir.y);
  GameMan::Destroy();

  EXPECT_FALSE(links.IsAutoSummon());  // no session manager
  ZarnSessionManagerImp* session = ZarnSessionManagerImp::Create();
  ASSERT_NE(nullptr, session);
  for (const bool on : {false, true, false}) {
    session->SetDebugAutoMatching(on);
    EXPECT_EQ(on, links.IsAutoSummon()) << on;
  }
  ZarnSessionManagerImp::Destroy();
}

}  // namespace
}  // namespace NS_ZARN
