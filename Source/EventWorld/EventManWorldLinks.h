// The event manager's links in the world: the party record's member count (the game
// manager's party members with a character), the menu manager's state flags and the
// scripts' sound cues through the world's sound backend. The rest keeps the base's
// answers. Main thread.
#pragma once

namespace NS_ZARN {

class EventManLinks;

EventManLinks& GetEventManWorldLinks();

}  // namespace NS_ZARN
