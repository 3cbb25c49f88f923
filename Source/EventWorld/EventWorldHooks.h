// The event files in the world: installs the residency's event hooks (see WorldHooks.h)
// and the event-file links over the file manager; the resource start-up makes and
// deletes the event-file resource manager through its installed step once this is
// linked. Main thread.
#pragma once

namespace NS_ZARN {

struct WorldHooks;
class WorldRes;

// The field area's load makes the world's event-script runner before its managers (and
// these hooks) exist: a world that has its runner already gets the instance list here.
void InstallWorldEventHooks(WorldHooks& hooks, WorldRes& world);

}  // namespace NS_ZARN
