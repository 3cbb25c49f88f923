// The program's user links: a sign-in notice sets the online manager's signed-in byte,
// and the achievements' question reads its latched sign-out of this run.
#include <gtest/gtest.h>

#include "Source/Net/ZarnNetManImp.h"
#include "Source/Program/ProgramLinks.h"
#include "Source/User/UserManImp.h"

namespace NS_ZARN {
namespace {

class Surveillance : public ZarnNetSurveillance {
 public:
  tl_int32 GetLinkState() override { return 0; }
  bool IsCableConnected() override { return true; }
  bool IsSignedIn() override { return false; }
  bool GetOnlineFlag() override { return false; }
  bool IsUserSignedIn() override { return false; }
};

TEST(UserProgramLinks, TheSignInReachesTheOnlineManagerAndItsSignOutIsRead) {
  programlinks::InstallUserLinks();
  ASSERT_TRUE(programlinks::UserLinksInstalled());
  UserLinks& links = GetUserLinks();
  links.SetNetworkSignedIn(true);  // no online manager: nothing
  EXPECT_FALSE(links.HasSignedOutThisRun());
  Surveillance surveillance;
  ZarnNetManImp* net = ZarnNetManImp::Create(1, &surveillance);
  ASSERT_NE(nullptr, net);
  for (const bool on : {true, false, true}) {
    links.SetNetworkSignedIn(on);
    EXPECT_EQ(on, net->localSignIn) << on;
  }
  EXPECT_FALSE(links.HasSignedOutThisRun());
  net->sawSignOut = true;
  EXPECT_TRUE(links.HasSignedOutThisRun());
  ZarnNetManImp::Destroy();
  SetUserLinks(nullptr);
}

}  // namespace
}  // namespace NS_ZARN
