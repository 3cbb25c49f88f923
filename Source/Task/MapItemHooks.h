// The map item manager's place in the game flow: made first of the world managers and
// deleted with them, updated every frame of the in-world step (world active or not), its
// lists emptied when the map is left. The field family sits above the game flow; the
// program installs these hooks at start-up, and without them nothing is made.
#pragma once

namespace NS_ZARN {

struct MapItemHooks {
  void (*create)();        // makes the manager unless one exists
  void (*destroy)();       // deletes it and clears the singleton
  void (*update)();        // the frame step
  void (*releaseLists)();  // every item goes (the map is left)
  void (*requestItemList)();  // a guest asks the host for the shared items (entering a map)
};

// Not owned; null removes them.
void SetMapItemHooks(const MapItemHooks* hooks);
const MapItemHooks* GetMapItemHooks();

}  // namespace NS_ZARN
