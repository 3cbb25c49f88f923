// The stats platform: start-up, the per-frame callback pump and the user statistics
// interface (integer statistics and achievements), served by a local service that
// keeps everything in memory.
//
// The service knows the title's schema: the integer statistic "importedGfWL" and the
// 41 achievements "ACH_00" to "ACH_40"; names outside it are refused, as the platform
// refuses names its title does not define. Each name has a current value (what
// GetStat/SetStat and the achievement calls see) and a stored value (what StoreStats
// last committed). Requesting the current statistics completes at once: the current
// values become the stored ones.
#pragma once

#include <cstdint>

typedef std::int32_t int32;

class ISteamUserStats {
 public:
  virtual bool RequestCurrentStats() = 0;
  virtual bool GetStat(const char* name, int32* data) = 0;
  virtual bool SetStat(const char* name, int32 data) = 0;
  virtual bool GetAchievement(const char* name, bool* achieved) = 0;
  virtual bool SetAchievement(const char* name) = 0;
  virtual bool ClearAchievement(const char* name) = 0;
  // Commits every current value as stored.
  virtual bool StoreStats() = 0;

 protected:
  ~ISteamUserStats() {}
};

// True when the service is available (the default); a second call is harmless.
bool SteamAPI_Init();
void SteamAPI_Shutdown();
// Runs the pending callbacks of the calling frame (the local service has none).
void SteamAPI_RunCallbacks();
// The statistics interface, null before SteamAPI_Init succeeded or after shutdown.
ISteamUserStats* SteamUserStats();

// The local service's own controls, for tests and tools.
// Back to the start: not initialised, available, every value 0 or not achieved
// (current and stored), counters cleared.
void SteamLocalReset();
// Whether SteamAPI_Init succeeds from now on.
void SteamLocalSetAvailable(bool available);
// The stored values; false for a name outside the schema.
bool SteamLocalGetStoredStat(const char* name, int32* data);
bool SteamLocalGetStoredAchievement(const char* name, bool* achieved);
// Sets a value as current and stored at once (a user's earlier progress).
bool SteamLocalSeedStat(const char* name, int32 data);
bool SteamLocalSeedAchievement(const char* name, bool achieved);
// How often RequestCurrentStats, StoreStats and SteamAPI_RunCallbacks were called.
int SteamLocalCountRequests();
int SteamLocalCountStores();
int SteamLocalCountCallbackRuns();
