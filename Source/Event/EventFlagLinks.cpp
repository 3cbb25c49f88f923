/*
 * Holds the installed links pointer; Get falls back to a static base object while it is null.
 */
#include "Source/Event/EventFlagLinks.h"

namespace NS_ZARN {

namespace {
EventFlagLinks g_absentLinks;
EventFlagLinks* g_links = nullptr;
}  // namespace

void EventFlagLinks::Set(EventFlagLinks* links) { g_links = links; }

EventFlagLinks& EventFlagLinks::Get() { return g_links ? *g_links : g_absentLinks; }

}  // namespace NS_ZARN
