// What the debug-menu views take from the game: the window defaults from the game
// properties, the active user's pad and the game's debug drawer.
#pragma once

namespace NS_ZARN {

class DbgMenuViewLinks;

// The process-wide links the spine installs on the debug-menu manager.
DbgMenuViewLinks* GetSystemDbgMenuLinks();

}  // namespace NS_ZARN
