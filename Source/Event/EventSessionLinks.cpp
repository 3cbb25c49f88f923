/*
 * Get dereferences one pointer that starts at a base instance and never becomes null; Set neither
 * copies nor owns the links.
 */
#include "Source/Event/EventSessionLinks.h"

namespace NS_ZARN {

namespace {
EventSessionLinks g_noEventSession;
EventSessionLinks* g_eventSessionLinks = &g_noEventSession;
}  // namespace

EventSessionLinks& EventSessionLinks::Get() { return *g_eventSessionLinks; }
void EventSessionLinks::Set(EventSessionLinks* links) { g_eventSessionLinks = links ? links : &g_noEventSession; }

}  // namespace NS_ZARN
