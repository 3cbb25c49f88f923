#include "Platform/Stats/SteamStats.h"

#include <cstring>
#include <mutex>

namespace {

constexpr int kAchievementCount = 41;

struct Values {
  int32 importedGfWL = 0;
  bool achieved[kAchievementCount] = {};
};

struct Service {
  std::mutex lock;
  bool available = true;
  bool initialized = false;
  Values current;
  Values stored;
  int requests = 0;
  int stores = 0;
  int callbackRuns = 0;
};

Service& TheService() {
  static Service* service = new Service();  // never destroyed: other threads may still call
  return *service;
}

bool IsStat(const char* name) { return name && std::strcmp(name, "importedGfWL") == 0; }

// The index of "ACH_00".."ACH_40", or -1.
int AchievementIndex(const char* name) {
  if (!name || std::strncmp(name, "ACH_", 4) != 0) return -1;
  const char* digits = name + 4;
  if (digits[0] < '0' || digits[0] > '9' || digits[1] < '0' || digits[1] > '9' || digits[2] != 0) return -1;
  const int index = (digits[0] - '0') * 10 + (digits[1] - '0');
  return index < kAchievementCount ? index : -1;
}

class LocalUserStats final : public ISteamUserStats {
 public:
  bool RequestCurrentStats() override {
    Service& s = TheService();
    std::lock_guard<std::mutex> guard(s.lock);
    ++s.requests;
    s.current = s.stored;
    return true;
  }
  bool GetStat(const char* name, int32* data) override {
    Service& s = TheService();
    std::lock_guard<std::mutex> guard(s.lock);
    if (!IsStat(name) || !data) return false;
    *data = s.current.importedGfWL;
    return true;
  }
  bool SetStat(const char* name, int32 data) override {
    Service& s = TheService();
    std::lock_guard<std::mutex> guard(s.lock);
    if (!IsStat(name)) return false;
    s.current.importedGfWL = data;
    return true;
  }
  bool GetAchievement(const char* name, bool* achieved) override {
    Service& s = TheService();
    std::lock_guard<std::mutex> guard(s.lock);
    const int index = AchievementIndex(name);
    if (index < 0 || !achieved) return false;
    *achieved = s.current.achieved[index];
    return true;
  }
  bool SetAchievement(const char* name) override { return Mark(name, true); }
  bool ClearAchievement(const char* name) override { return Mark(name, false); }
  bool StoreStats() override {
    Service& s = TheService();
    std::lock_guard<std::mutex> guard(s.lock);
    ++s.stores;
    s.stored = s.current;
    return true;
  }

 private:
  bool Mark(const char* name, bool achieved) {
    Service& s = TheService();
    std::lock_guard<std::mutex> guard(s.lock);
    const int index = AchievementIndex(name);
    if (index < 0) return false;
    s.current.achieved[index] = achieved;
    return true;
  }
};

LocalUserStats g_userStats;

}  // namespace

bool SteamAPI_Init() {
  Service& s = TheService();
  std::lock_guard<std::mutex> guard(s.lock);
  if (!s.available) return false;
  s.initialized = true;
  return true;
}

void SteamAPI_Shutdown() {
  Service& s = TheService();
  std::lock_guard<std::mutex> guard(s.lock);
  s.initialized = false;
}

void SteamAPI_RunCallbacks() {
  Service& s = TheService();
  std::lock_guard<std::mutex> guard(s.lock);
  ++s.callbackRuns;
}

ISteamUserStats* SteamUserStats() {
  Service& s = TheService();
  std::lock_guard<std::mutex> guard(s.lock);
  return s.initialized ? &g_userStats : nullptr;
}

void SteamLocalReset() {
  Service& s = TheService();
  std::lock_guard<std::mutex> guard(s.lock);
  s.available = true;
  s.initialized = false;
  s.current = Values();
  s.stored = Values();
  s.requests = 0;
  s.stores = 0;
  s.callbackRuns = 0;
}

void SteamLocalSetAvailable(bool available) {
  Service& s = TheService();
  std::lock_guard<std::mutex> guard(s.lock);
  s.available = available;
}

bool SteamLocalGetStoredStat(const char* name, int32* data) {
  Service& s = TheService();
  std::lock_guard<std::mutex> guard(s.lock);
  if (!IsStat(name) || !data) return false;
  *data = s.stored.importedGfWL;
  return true;
}

bool SteamLocalGetStoredAchievement(const char* name, bool* achieved) {
  Service& s = TheService();
  std::lock_guard<std::mutex> guard(s.lock);
  const int index = AchievementIndex(name);
  if (index < 0 || !achieved) return false;
  *achieved = s.stored.achieved[index];
  return true;
}

bool SteamLocalSeedStat(const char* name, int32 data) {
  Service& s = TheService();
  std::lock_guard<std::mutex> guard(s.lock);
  if (!IsStat(name)) return false;
  s.current.importedGfWL = data;
  s.stored.importedGfWL = data;
  return true;
}

bool SteamLocalSeedAchievement(const char* name, bool achieved) {
  Service& s = TheService();
  std::lock_guard<std::mutex> guard(s.lock);
  const int index = AchievementIndex(name);
  if (index < 0) return false;
  s.current.achieved[index] = achieved;
  s.stored.achieved[index] = achieved;
  return true;
}

int SteamLocalCountRequests() {
  Service& s = TheService();
  std::lock_guard<std::mutex> guard(s.lock);
  return s.requests;
}

int SteamLocalCountStores() {
  Service& s = TheService();
  std::lock_guard<std::mutex> guard(s.lock);
  return s.stores;
}

int SteamLocalCountCallbackRuns() {
  Service& s = TheService();
  std::lock_guard<std::mutex> guard(s.lock);
  return s.callbackRuns;
}
