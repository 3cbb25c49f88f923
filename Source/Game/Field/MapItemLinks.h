// What the map items ask of the systems around them that live above the field (the
// characters, the session, the player's game data and inventory, effects, the event
// observer, menus). The program installs the real links when those systems exist; the
// base answers as if there were no player, no session and no observer.
#pragma once

#include "ClassLibrary/Core/Kernel/TLTypes.h"

namespace NS_ZARN {

class MapItemLinks {
 public:
  virtual ~MapItemLinks() = default;

  // ---- the local player
  // The game rules' item discovery of the local player; 1.0 without player game data.
  virtual tl_float32 GetPlayerItemDiscovery() { return 1.0f; }
};

// The installed links (a base instance until SetMapItemLinks gives others; null restores it).
MapItemLinks& GetMapItemLinks();
void SetMapItemLinks(MapItemLinks* links);

}  // namespace NS_ZARN
