// What the program installs for the characters (see ChrProgramLinks.h).
#include "Source/Chr/ChrProgramLinks.h"

#include "ClassLibrary/Core/Kernel/TLTypes.h"
#include "Source/Chr/ChrDamageRules.h"
#include "Source/Chr/ChrPhysicsLinks.h"
#include "Source/Chr/WorldChrManImp.h"
#include "Source/Sys/GameMan/ChrStateLinks.h"

namespace NS_ZARN {

namespace {

// Each hook looks the manager up when it is called, so the hooks can be installed before the
// manager exists.
bool ProgramHasWorldChrMan() { return WorldChrManImp::GetInstance() != nullptr; }

// Returns 0 when there is no manager, and the buffer is then left untouched.
tl_int32 ProgramSerializeChrState(void* buffer) {
  WorldChrManImp* man = WorldChrManImp::GetInstance();
  return man ? man->SerializeChrState(buffer) : 0;
}

bool ProgramHasLocalPlayer() {
  const WorldChrManImp* man = WorldChrManImp::GetInstance();
  return man && man->localPlayer;
}

const ChrStateSaveHooks kChrStateSaveHooks = {&ProgramHasWorldChrMan, &ProgramSerializeChrState, &ProgramHasLocalPlayer};

}  // namespace

const ChrStateSaveHooks& GetWorldChrStateSaveHooks() { return kChrStateSaveHooks; }

// damage is static because its address is handed out and has to outlive this call. Calling again
// passes the same three objects.
void InstallChrProgramLinks() {
  static ChrRuleDamageLinks damage;
  SetChrDamageLinks(&damage);
  SetChrStateSaveHooks(&kChrStateSaveHooks);
  SetChrPhysicsLink(&GetChrInsPhysicsLink());
}

}  // namespace NS_ZARN
