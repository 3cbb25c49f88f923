// The world character manager's place in the game flow. The in-game step makes it with
// the world managers (after the map items) and deletes it with them; the manager's debug
// side builds its page when it is made. A start from the development boot menu asks the
// debug side to read its stored switches. The character family sits above the game flow
// and registers these hooks when it is linked; without them nothing is made.
#pragma once

namespace NS_ZARN {

class WorldRes;

struct WorldChrManHooks {
  void (*create)(WorldRes* world);     // makes the manager unless one exists
  void (*destroy)();                   // deletes the manager the hook made
  void (*requestStoredSwitches)();     // the boot menu's start
};

// Not owned; null removes them.
void SetWorldChrManHooks(const WorldChrManHooks* hooks);
const WorldChrManHooks* GetWorldChrManHooks();

}  // namespace NS_ZARN
