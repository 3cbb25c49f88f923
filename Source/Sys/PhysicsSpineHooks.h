#pragma once
// The physics manager's place in the program's frame: made at start-up (its debug page under
// the debug-menu root), stepped and post-stepped every frame, destroyed at shutdown. The
// physics family installs them when it is linked; the program's spine runs them, and runs
// no physics step while none are installed.

namespace NS_ZARN {

class DbgMenuItemNode;

struct PhysicsSpineHooks {
  void (*create)(DbgMenuItemNode* debugRoot);
  void (*step)(float dt);
  void (*postStep)();
  void (*shutdown)();
};

void SetPhysicsSpineHooks(const PhysicsSpineHooks* hooks);
const PhysicsSpineHooks* GetPhysicsSpineHooks();

}  // namespace NS_ZARN
