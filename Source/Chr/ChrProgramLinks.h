// What the program installs for the characters once their neighbours are linked: the
// hit reception's links over the combat rules (ChrDamageRules.h), the save slot's
// hooks to the world character manager's "CHR " block and the physics code's link to
// the characters (ChrPhysicsLinks.h). Programs and tests that link
// the characters without the game keep the neutral links.
#pragma once

namespace NS_ZARN {

struct ChrStateSaveHooks;

// The save slot's hooks: the world character manager exists; its block written.
const ChrStateSaveHooks& GetWorldChrStateSaveHooks();
// Installs all three (the links live for the whole process).
void InstallChrProgramLinks();

}  // namespace NS_ZARN
