// The game's side of the effects library's start-up: once the library has started, its
// registries become the game's appearance registry (ZarnFxSetAppearanceRegistry) and the
// game's appearance kinds are registered into them; before the library shuts down the
// game lets go of them. The program hands these two to the game system's start-up.
#pragma once

namespace NS_ZARN {

class ZarnFxAppearanceRegistry;

// Installs the library's registries and registers the game's appearance kinds; false
// when a registration was refused.
bool ZarnFxAfterLibraryStartup();
// Takes the registries back from the game.
void ZarnFxBeforeLibraryShutdown();

// The registry that forwards the game's registrations into the library's model-appearance
// and object-creator registries. The appearance creators and draw routines behind a kind
// are not part of the library yet: a kind is registered (its id is known, a second
// registration is refused) and creating it answers null.
ZarnFxAppearanceRegistry& ZarnFxLibraryRegistry();

}  // namespace NS_ZARN
