// The user manager's links to the online manager: a sign-in notice sets the online
// manager's signed-in byte, and the achievements ask whether the user signed out after
// having been signed in during this run (the online manager's latched sign-out).
#include "Source/Net/ZarnNetManImp.h"
#include "Source/Program/ProgramLinks.h"
#include "Source/User/UserManImp.h"

namespace NS_ZARN {

namespace {

class ProgramUserLinks : public UserLinks {
 public:
  void SetNetworkSignedIn(bool signedIn) override {
    if (ZarnNetManImp* net = ZarnNetManImp::GetInstance()) net->SetLocalSignIn(signedIn ? 1 : 0);
  }
  bool HasSignedOutThisRun() override {
    const ZarnNetManImp* net = ZarnNetManImp::GetInstance();
    return net && net->sawSignOut;
  }
};

ProgramUserLinks g_userLinks;

}  // namespace

namespace programlinks {

void InstallUserLinks() { SetUserLinks(&g_userLinks); }
bool UserLinksInstalled() { return &GetUserLinks() == &g_userLinks; }

}  // namespace programlinks

}  // namespace NS_ZARN
