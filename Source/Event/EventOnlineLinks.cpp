#include "Source/Event/EventOnlineLinks.h"

namespace NS_ZARN {

namespace {
EventOnlineLinks g_noOnlineLinks;
EventOnlineLinks* g_onlineLinks = &g_noOnlineLinks;
}  // namespace

EventOnlineLinks& EventOnlineLinks::Get() { return *g_onlineLinks; }
void EventOnlineLinks::Set(EventOnlineLinks* links) { g_onlineLinks = links ? links : &g_noOnlineLinks; }

}  // namespace NS_ZARN
