// The character classes' runtime classes, registered by name with their bases, and the
// constructor of the enemy class (the player classes' are in PlayerIns.cpp).
#include "ClassLibrary/Core/Kernel/Memory/TLNew.h"
#include "ClassLibrary/Core/Reflection/TLReflection.h"
#include "Source/GameRule/SpecialEffectEquipCtrl.h"
#include "Source/Chr/EnemyIns.h"
#include "Source/Chr/PlayerIns.h"

namespace NS_ZARN {

EnemyIns::EnemyIns(WorldChrEntry* entry, void* building, tl_int32 handle, const tl_wchar* modelName,
                   tl_int32 createValue, const MsbPartRef* partRef, tl_int32 partIndex, tl_int32 netSyncId)
    : ChrIns(entry, building, handle, modelName, 5, createValue, partRef, partIndex, netSyncId, 0) {
  ConstructFromNpcParam(createValue);
  ladder.lowerWarpOffset = 5;
  CreateInputSourcesAndController();
  ApplyActionKindBit();
}

EnemyIns::~EnemyIns() {
  ReleaseModel();
  TLDelete(equipCtrl);
  equipCtrl = nullptr;
  ReleaseInputSources();
}

TL_IMPLEMENT_RUNTIME_CLASS(ChrIns, "ChrIns");
TL_IMPLEMENT_RUNTIME_CLASS(EnemyIns, "EnemyIns");
TL_RUNTIME_BASE_CLASS(EnemyIns, ChrIns);
TL_IMPLEMENT_RUNTIME_CLASS(PlayerIns, "PlayerIns");
TL_RUNTIME_BASE_CLASS(PlayerIns, ChrIns);
TL_IMPLEMENT_RUNTIME_CLASS(ReplayGhostIns, "ReplayGhostIns");
TL_RUNTIME_BASE_CLASS(ReplayGhostIns, PlayerIns);

// Made by name with the character core's constructor arguments (no entry, no part).
TL_RUNTIME_CONSTRUCTOR(EnemyIns, "EnemyIns", WorldChrEntry*, void*, tl_int32, const tl_wchar*, tl_int32,
                       const MsbPartRef*, tl_int32, tl_int32);
TL_RUNTIME_CONSTRUCTOR(PlayerIns, "PlayerIns", WorldChrEntry*, void*, tl_int32, tl_int32, const MsbPartRef*, tl_int32,
                       tl_int32);

}  // namespace NS_ZARN
