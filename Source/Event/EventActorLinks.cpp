/*
 * Routes event-script world access through one global pointer that stays non-null, so Get can
 * dereference it unchecked.
 */
#include "Source/Event/EventActorLinks.h"

namespace NS_ZARN {

namespace {
EventActorLinks g_noActorLinks;
EventActorLinks* g_actorLinks = &g_noActorLinks;
}  // namespace

EventActorLinks& EventActorLinks::Get() { return *g_actorLinks; }
// Stores a borrowed pointer and deletes nothing; links must outlive its installation.
void EventActorLinks::Set(EventActorLinks* links) { g_actorLinks = links ? links : &g_noActorLinks; }

}  // namespace NS_ZARN
