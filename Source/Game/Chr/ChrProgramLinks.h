// What the program installs for the characters once their neighbours are linked: the
// hit reception's links over the combat rules (ChrDamageRules.h) and the save slot's
// hooks to the world character manager's "CHR " block. Programs and tests that link
// the characters without the game keep the neutral links.
#pragma once

namespace NS_ZARN {

struct ChrStateSaveHooks;

// The save slot's hooks: the world character manager exists; its block written.
const ChrStateSaveHooks& GetWorldChrStateSaveHooks();
// Installs both (the damage links live for the whole process).
void InstallChrProgramLinks();

}  // namespace NS_ZARN
