// The event files in the world: installs the residency's event hooks (see WorldHooks.h)
// and the event-file links over the file manager; the resource start-up makes and
// deletes the event-file resource manager through its installed step once this is
// linked. Main thread.
#pragma once

namespace NS_ZARN {

struct WorldHooks;

void InstallWorldEventHooks(WorldHooks& hooks);

}  // namespace NS_ZARN
