// Every character that is not a player, as far as the character core makes it: the
// constructor arguments of the character core with CHR_TYPE 5 and resource flag 0. Its
// own operations come with the enemy character's code.
#pragma once

#include "Source/Game/Chr/ChrIns.h"
#include "Source/Res/Param/Solo/SoloParamMan.h"

namespace NS_ZARN {

class EnemyIns : public ChrIns {
 public:
  EnemyIns(WorldChrEntry* entry, void* building, tl_int32 handle, const tl_wchar* modelName, tl_int32 createValue,
           const MsbPartRef* partRef, tl_int32 partIndex, tl_int32 netSyncId);

  TL_DECLARE_RUNTIME_CLASS() override;
  ~EnemyIns() override;
  // The NPC parameter reference of the creation value (the part's NPC parameter id; a
  // negative id keeps no row).
  const NpcParamRef* GetNpcParamRef() const override { return &npcParam; }

  NpcParamRef npcParam;
};

}  // namespace NS_ZARN
