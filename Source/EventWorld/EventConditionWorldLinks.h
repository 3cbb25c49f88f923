// The event files' condition tests in the world: characters through the entity lookups
// and ChrIns, objects through the object manager, the player list through the world
// character manager, the current map through the bound world, TalkParam rows through the
// parameter tables, turns through the character's controller and the menu manager's
// states (0-499), flags and dialogs. What has no service in the program yet keeps the
// base's answer (no AI targeting here, no inventory, no session, no map-hit riders, no held
// drop items, no voices, no pad reading, no dialog answers). Main thread.
#pragma once

namespace NS_ZARN {

class EventConditionLinks;

// The program's links (the current map from the lookups' bound world).
EventConditionLinks& GetEventConditionWorldLinks();

}  // namespace NS_ZARN
