// The event scripts' world methods over the world: start points of the layout, the
// characters' warps and restarts, the menu manager's close and talk message, the online
// bonfire database's request words and the platform's achievement queue.
#pragma once

namespace NS_ZARN {

class EventWorldLinks;

EventWorldLinks& GetEventWorldMethodLinks();

}  // namespace NS_ZARN
