/*
 * Runs two timers against the wandering-ghost database: one turns a stored recording into a replay
 * ghost, the other writes the local player's movement back. Update drives both and reads the test
 * switch once, so both parts see the same value.
 */
#include "Source/Net/WanderGhostMan.h"

#include <vector>

#include "Source/Net/NetWorldLinks.h"
#include "Source/Net/ZarnNetReplayBlob.h"
#include "Source/Net/ZarnNetWanderingGhostDb.h"

namespace NS_ZARN {

tl_uint8 g_wanderGhostSpawnSuppressed = 0;

tl_float32 WanderGhostMan::GetSpawnInterval(const ZarnNetWanderingGhostDb& db) const { return db.SpawnInterval(); }

void WanderGhostMan::Update(ZarnNetWanderingGhostDb* db, tl_float32 dt) {
  if (!db) return;
  // Spawn part.
  const bool suppressed = g_wanderGhostSpawnSuppressed != 0;
  // Cleared on each update, so a request counts only for the update that reads it.
  g_wanderGhostSpawnSuppressed = 0;
  const bool testSwitch = db->AlwaysShowOwn();
  const tl_int32 ghosts = GetNetWorldLinks().GetReplayGhostCount();
  // At the limit the timer stands still and keeps its value.
  if (ghosts >= 0 && ghosts < kMostGhosts) {
    spawnTimer += dt;
    if (spawnTimer > GetSpawnInterval(*db)) {
      // Restarted before the checks, so a suppressed spawn costs a whole interval.
      spawnTimer = 0.0f;
      if (!suppressed && !testSwitch) Spawn(*db, testSwitch);
    }
  }
  // Upload part.
  Upload(*db, dt, testSwitch);
}

void WanderGhostMan::Spawn(ZarnNetWanderingGhostDb& db, bool) {
  tl_uint8 buffer[kNetReplayMaxSize];
  const tl_int32 size = db.PickGhost(buffer, kNetReplayMaxSize);
  if (size <= 0) return;
  if (GetNetWorldLinks().CreateReplayGhost(kGhostType, buffer, size)) ++spawnedCount;
}

void WanderGhostMan::Upload(ZarnNetWanderingGhostDb& db, tl_float32 dt, bool testSwitch) {
  if (uploadCountdown > 0.0f) {
    uploadCountdown -= dt;
    return;
  }
  // Restarted even with uploads off. The countdown begins at zero, so the first update gets here
  // at once.
  uploadCountdown = testSwitch ? kTestUploadInterval : static_cast<tl_float32>(db.OwnRecordingInterval());
  if (!uploadEnabled) return;
  std::vector<tl_uint8> record(kNetReplayMaxSize);
  const tl_int32 size = GetNetWorldLinks().WriteOwnReplay(record.data(), kNetReplayMaxSize);
  if (size <= 0) return;
  if (!db.WriteWanderingGhost(record.data(), size)) return;
  ++uploadedCount;
  // The test switch shows the player their own ghost at once, past the count limit.
  if (testSwitch && GetNetWorldLinks().CreateReplayGhost(kGhostType, record.data(), size)) ++spawnedCount;
}

}  // namespace NS_ZARN
