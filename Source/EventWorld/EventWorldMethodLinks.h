// The event scripts' world methods over the world: start points of the layout, the
// characters' warps, restarts and drawn bit, the objects' state, drawing, breaking and
// restoring, the map collisions, the menu manager's close, talk message, boss gauges,
// request queue, briefing and play block, the online bonfire database's request words,
// the platform's achievement queue, the movies through the game flow's movie hooks, and
// the map items' item lots and gifts.
#pragma once

namespace NS_ZARN {

class EventWorldLinks;

EventWorldLinks& GetEventWorldMethodLinks();

}  // namespace NS_ZARN
