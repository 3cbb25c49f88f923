#include "Source/Event/EventManLinks.h"

namespace NS_ZARN {

namespace {
EventManLinks g_noEventManLinks;
EventManLinks* g_eventManLinks = &g_noEventManLinks;
}  // namespace

EventManLinks& EventManLinks::Get() { return *g_eventManLinks; }
void EventManLinks::Set(EventManLinks* links) { g_eventManLinks = links ? links : &g_noEventManLinks; }

}  // namespace NS_ZARN
