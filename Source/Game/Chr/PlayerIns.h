// The player character classes as far as the character core makes them: PlayerIns for
// the local and remote players and ReplayGhostIns below it, with the constructor
// arguments of the character core (model "c0000", character id 0, resource flag 1).
// Their own operations come with the player's code.
#pragma once

#include "Source/Game/Chr/ChrIns.h"

namespace NS_ZARN {

class PlayerIns : public ChrIns {
 public:
  PlayerIns(WorldChrEntry* entry, void* building, tl_int32 handle, tl_int32 chrType, const MsbPartRef* partRef,
            tl_int32 partIndex, tl_int32 netSyncId);

  TL_DECLARE_RUNTIME_CLASS() override;
  ~PlayerIns() override;
  tl_int32 Query3() const override { return 1; }
  tl_int32 GetBehaviorParamKind() const override { return 1; }
  bool IsPlayerIns() const override { return true; }
  // chainCount = min(chainCount, 254) + 1; chainTimer = the chain tuning time.
  void StepChain() override;

  // The NPC parameter id of a placed player-like character.
  void SetNpcParamId(tl_int32 id) { npcParamId = id; }

  tl_int32 chainCount = 0;
  tl_float32 chainTimer = 0.0f;
  tl_int32 npcParamId = -1;
  // The game data of an AI player made from a layout part, and its player number.
  void* aiGameData = nullptr;
  tl_int32 playerNo = -1;
};

// "ChainTimer": how long a chain stays open, in seconds (2.0 at start).
extern tl_float32 g_chainTimer;

class ReplayGhostIns : public PlayerIns {
 public:
  ReplayGhostIns(WorldChrEntry* entry, void* building, tl_int32 handle, tl_int32 chrType, const MsbPartRef* partRef,
                 tl_int32 partIndex, tl_int32 netSyncId);

  TL_DECLARE_RUNTIME_CLASS() override;
  ~ReplayGhostIns() override;
};

}  // namespace NS_ZARN
