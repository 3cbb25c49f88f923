// The player's debug page: the tuning values shared by every player (several read by the
// player, combat and animation code), three push actions and the player's own labels and
// editors. The values not declared with the player class live here.
#pragma once

#include "ClassLibrary/Core/Kernel/TLTypes.h"

namespace NS_ZARN {

class PlayerIns;

struct PlayerDebugTuning {
  tl_float32 staminaRecoverBase = 45.0f;     // [%/s]
  tl_float32 mpRecoverBase = 5.0f;           // [%/s]
  tl_float32 mimicAiFactor = 0.5f;
  tl_float32 superDashConsumeTimer = 0.1f;   // [s]
  tl_float32 superDashDisableTimer = 3.0f;   // [s]
  tl_float32 largeDamageThreshold = 23.0f;
  tl_float32 downAttackAngle = 55.0f;        // [deg]
  tl_float32 analogDamageCancel = 0.0f;
  tl_float32 analogAnimSkip = 0.0f;
  tl_int32 resistRecoverRate = 5;            // [point/s]
  tl_float32 wallKnockbackReduction = 0.1f;
};
PlayerDebugTuning& GetPlayerDebugTuning();

// The shared item records of the tuning values; null until the first page build makes
// them (once per process).
struct PlayerTuningRecords;
const PlayerTuningRecords* GetPlayerTuningRecords();
// The label of tuning record i in page order; null past the last.
const tl_wchar* GetPlayerTuningLabel(tl_int32 i);

// What the kick action asks of the session: whether this machine hosts it, the event
// manager's notice of the player's number, whether the middleware session runs, and the
// removal of a member. The base knows no session: nobody hosts.
class PlayerDebugLinks {
 public:
  virtual ~PlayerDebugLinks() {}
  virtual bool IsSessionHost() { return false; }  // default: a debug hook (the debug page's kick)
  virtual void NotifyKick(tl_int32 playerNo) { (void)playerNo; }  // default: a debug hook
  virtual bool IsSessionRunning() { return false; }  // default: a debug hook
  virtual void RemoveMember(const void* peer) { (void)peer; }  // default: a debug hook
};
PlayerDebugLinks& GetPlayerDebugLinks();
void SetPlayerDebugLinks(PlayerDebugLinks* links);  // null restores the base

}  // namespace NS_ZARN
