// The event conditions' online links in the program: the online manager's bonfire
// database (its items, limits, peer reports and latched script requests) and the session
// manager's multiplayer state. The bloodstains and the summon signs keep the base's
// answers here (no stain, no sign): the stain manager belongs to the session family's
// links and the summon-sign database is not in the program yet. Main thread.
#pragma once

namespace NS_ZARN {

class EventOnlineLinks;

EventOnlineLinks& GetEventOnlineWorldLinks();

}  // namespace NS_ZARN
