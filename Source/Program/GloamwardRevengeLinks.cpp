// The event layer's view of the online menus' revenge request: the byte the revenge
// request's query sets once it finds the local player asked for (a script's
// "IsRevengeRequested" reads it).
#include "Source/Event/EventOnlineLinks.h"
#include "Source/MenuInGame/Online/ZarnMenuDlgKick.h"
#include "Source/Program/ProgramLinks.h"

namespace NS_ZARN {

namespace {

bool RevengeRequestedOnMe() { return GetRevengeGlobals().requestedOnMe != 0; }

}  // namespace

namespace programlinks {

void InstallRevengeRequestSource() { SetRevengeRequestSource(&RevengeRequestedOnMe); }
bool RevengeRequestSourceInstalled() { return GetRevengeRequestSource() == &RevengeRequestedOnMe; }

}  // namespace programlinks

}  // namespace NS_ZARN
