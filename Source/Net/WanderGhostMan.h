// The wandering ghosts: every spawn interval (6 s up to 8 s) one recording of another
// player that the wandering-ghost database holds for the player's surroundings walks
// the recorded path as a replay ghost (type 3), while fewer than ten ghosts are about;
// every upload interval the local player's own recent movement goes to the database for
// the peers. With the database's test switch on, no foreign ghost spawns, the upload runs
// every 8 s and each upload spawns the player's own ghost.
#pragma once

#include "ClassLibrary/Core/Kernel/TLTypes.h"

namespace NS_ZARN {

class ZarnNetWanderingGhostDb;

// Set by other parts of the game to skip the next spawn; the manager reads and clears it
// on every update.
extern tl_uint8 g_wanderGhostSpawnSuppressed;

class WanderGhostMan {
 public:
  static constexpr tl_int32 kGhostType = 3;
  static constexpr tl_int32 kMostGhosts = 10;
  static constexpr tl_float32 kTestUploadInterval = 8.0f;

  WanderGhostMan() {}
  virtual ~WanderGhostMan() {}
  WanderGhostMan(const WanderGhostMan&) = delete;
  WanderGhostMan& operator=(const WanderGhostMan&) = delete;

  // The spawn part, then the upload part.
  void Update(ZarnNetWanderingGhostDb* db, tl_float32 dt);
  // 6 + clamp(S - 20, 0, 20) / 10 seconds for the database's spawn setting S.
  tl_float32 GetSpawnInterval(const ZarnNetWanderingGhostDb& db) const;

  tl_float32 uploadCountdown = 0.0f;
  tl_uint8 uploadEnabled = 1;
  tl_float32 spawnTimer = 0.0f;
  // Ghosts made and records uploaded since start (the program's report).
  tl_int32 spawnedCount = 0;
  tl_int32 uploadedCount = 0;

 private:
  void Spawn(ZarnNetWanderingGhostDb& db, bool testSwitch);
  void Upload(ZarnNetWanderingGhostDb& db, tl_float32 dt, bool testSwitch);
};

}  // namespace NS_ZARN
