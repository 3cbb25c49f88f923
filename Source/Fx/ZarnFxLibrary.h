// The game's side of the effects library's start-up: once the library has started, its
// registries become the game's appearance registry (ZarnFxSetAppearanceRegistry) and the
// game's appearance kinds are registered into them; before the library shuts down the
// game lets go of them. The program hands these two to the game system's start-up.
#pragma once

#include "ApplicationLibrary/QFX/FXLibrary/source/manager/FXCreatorRegistry.h"
#include "ApplicationLibrary/QFX/FXLibrary/source/manager/FXParticleAppearanceRegistry.h"

namespace NS_ZARN {

class ZarnFxAppearanceRegistry;

// Installs the library's registries and registers the game's appearance kinds; false
// when a registration was refused.
bool ZarnFxAfterLibraryStartup();
// The game's model kinds, after the ten of ZarnFxRegisterAppearances: the particle model
// (61, and 3 for the legacy list) and the cluster model (108); false when one is refused.
bool ZarnFxRegisterModelAppearances();
// The particle model kinds' host creator (their animation), given by the program before
// the library starts (none: no host).
void ZarnFxSetModelHostCreator(QFX::FXParticleHostCreateFunc creator);
// The particle model kinds' creator for an appearance command's record (the effects'
// model drawing), given by the program before the library starts; without one, and for
// an appearance the game steps itself, the game's own particle model (no drawing).
void ZarnFxSetModelAppearanceCreator(QFX::FXParticleCreateFunc creator);
// The cluster model kind's creator for an appearance command's record, likewise (without
// one the game's own cluster model, which draws nothing).
void ZarnFxSetClusterModelAppearanceCreator(QFX::FXObjectClusterCreateFunc creator);
// Takes the registries back from the game.
void ZarnFxBeforeLibraryShutdown();

// The registry that forwards the game's registrations into the library's particle
// appearance and object-creator registries: the billboard (20, 59), distortion (43) and
// radial-blur (107) kinds and the cluster billboard (71), the multi-texture billboard (70),
// the point sprite (27), the line (82) and the quad line (66) with their block builders and the
// game's creators (ZarnFxParticleAppearances); the tracer and the other cluster kinds are
// registered (their ids known, a second registration refused) without them yet, so
// creating one answers null.
ZarnFxAppearanceRegistry& ZarnFxLibraryRegistry();

}  // namespace NS_ZARN
