#include <gtest/gtest.h>

#include <vector>

#include "ClassLibrary/Core/Kernel/Debug/TLMonitorRegistry.h"

namespace {

struct Monitor : TLKR::TLMonitorEntry {
  explicit Monitor(int id, std::vector<int>* log) : id(id), log(log) {}
  void OnBroadcast(tl_int32 first, tl_int32 second) override {
    log->push_back(id * 100 + first * 10 + second);
    if (unregisterOnCall) TLKR::TLMonitorRegistry::Unregister(this);
  }
  int id;
  std::vector<int>* log;
  bool unregisterOnCall = false;
};

// One test: disabling the registry lasts for the rest of the process.
TEST(MonitorRegistryTest, BroadcastReachesEnabledEntriesUntilDisabled) {
  std::vector<int> log;
  Monitor a(1, &log), b(2, &log);
  TLKR::TLMonitorRegistry::Register(&a);
  TLKR::TLMonitorRegistry::Register(&b);
  TLKR::TLMonitorRegistry::Register(&a);  // already there: stays first, not twice
  {
    Monitor gone(3, &log);
    TLKR::TLMonitorRegistry::Register(&gone);
  }  // a destroyed entry leaves the registry
  a.unregisterOnCall = true;
  TLKR::TLMonitorRegistry::Broadcast(1, 2);
  EXPECT_EQ((std::vector<int>{112, 212}), log);

  log.clear();
  TLKR::TLMonitorRegistry::Broadcast(0, 0);  // a left during its own call
  EXPECT_EQ((std::vector<int>{200}), log);

  log.clear();
  EXPECT_FALSE(TLKR::TLMonitorRegistry::IsDisabled());
  TLKR::TLMonitorRegistry::DisableAll();
  EXPECT_TRUE(TLKR::TLMonitorRegistry::IsDisabled());
  EXPECT_TRUE(b.IsDisabled());
  a.unregisterOnCall = false;
  TLKR::TLMonitorRegistry::Register(&a);
  EXPECT_TRUE(a.IsDisabled());
  TLKR::TLMonitorRegistry::Broadcast(4, 5);
  EXPECT_TRUE(log.empty());
}

}  // namespace
