// Shared pieces of the logging tests: a fixture that switches logging on with a fixed
// clock and thread id and ends the manager afterwards, a writer into memory, an
// appender that records what reaches it, and hand-made events.
#pragma once

#include <gtest/gtest.h>

#include <dirent.h>
#include <unistd.h>

#include <cstring>
#include <cstdlib>
#include <new>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

#include "ClassLibrary/Core/Kernel/Memory/TLNew.h"
#include "ClassLibrary/Core/Logging/TLAppender.h"
#include "ClassLibrary/Core/Logging/TLCategory.h"
#include "ClassLibrary/Core/Logging/TLLayout.h"
#include "ClassLibrary/Core/Logging/TLLogManager.h"
#include "ClassLibrary/Core/IO/TLReaderWriter.h"
#include "ClassLibrary/Core/Logging/TLLoggingEvent.h"
#include "ClassLibrary/Core/Logging/TLLoggingServices.h"

namespace logtest {

inline std::u16string U(const TLString& s) { return std::u16string(s.c_str(), s.size()); }

// 2014-11-28 13:05:09, local.
inline TLDateTime FixedNow() {
  TLDateTime t;
  t.Set(2014, 11, 28, 0, 13, 5, 9, 0, false, false);
  return t;
}
inline tl_uint32 FixedThreadId() { return 0x1a2c; }
inline tl_int64 FixedTimeStamp() { return 12345; }

// Collects every byte written; Flush counts. With a limit, a write beyond it throws, so
// that a layout that would write without end fails its test.
class MemoryWriter : public TLIO::TLWriter {
 public:
  tl_int32 WriteBytes(const void* bytes, tl_int32 count) override {
    if (limit && data.size() + static_cast<size_t>(count) > limit) throw std::length_error("writer limit passed");
    const unsigned char* p = static_cast<const unsigned char*>(bytes);
    data.insert(data.end(), p, p + count);
    return count;
  }
  void Flush() override { ++flushes; }
  void Close() override { open = false; }
  bool IsOpen() override { return open; }

  std::u16string Text() const {
    std::u16string s(data.size() / 2, u'\0');
    std::memcpy(s.data(), data.data(), s.size() * 2);
    return s;
  }

  std::vector<unsigned char> data;
  size_t limit = 0;  // bytes; 0: none
  int flushes = 0;
  bool open = true;
};

// Records (category of the event, message, name of the category that called it).
class RecordingAppender final : public TLLG::TLAppender {
 public:
  // On the default heap: recorders may outlive the manager's heaps.
  RecordingAppender() : TLLG::TLAppender(nullptr, nullptr, TLGetDefaultHeap()) {}
  struct Entry {
    std::u16string eventCategory;
    std::u16string message;
    std::u16string via;
    tl_int32 level;
  };
  void Append(const TLLG::TLLoggingEvent& event) override {
    entries.push_back(Entry{U(event.eventCategory), U(event.message),
                            event.processorCategory ? U(event.processorCategory->GetName()) : u"?", event.logLevel});
  }
  std::vector<std::u16string> Messages() const {
    std::vector<std::u16string> out;
    for (const Entry& e : entries) out.push_back(e.message);
    return out;
  }
  std::vector<Entry> entries;
};

// An event on the default heap (strategies free it by address).
inline TLLG::TLLoggingEvent* NewEvent(tl_int32 level, const tl_wchar* category, const tl_wchar* message,
                                      TLLG::TLCategory* processor = nullptr) {
  void* memory = TLAllocate(sizeof(TLLG::TLLoggingEvent), 8, TLGetDefaultHeap());
  TLLG::TLLoggingEvent* e = new (memory) TLLG::TLLoggingEvent(TLGetDefaultHeap(), TLGetDefaultHeap());
  e->logLevel = level;
  e->eventCategory.assign(category);
  e->message.assign(message);
  e->processorCategory = processor;
  e->dateTime = FixedNow();
  e->threadId = FixedThreadId();
  return e;
}

// The ids of the process's threads as the kernel lists them now.
inline std::set<long> ThreadIds() {
  std::set<long> ids;
  if (DIR* d = opendir("/proc/self/task")) {
    while (dirent* entry = readdir(d)) {
      if (entry->d_name[0] != '.') ids.insert(std::strtol(entry->d_name, nullptr, 10));
    }
    closedir(d);
  }
  return ids;
}

// How many of the process's threads are not among `before`, once that reaches
// expected, or whatever it is after thirty seconds. Threads are counted by id, not in
// all: an ended thread leaves the kernel's list some time after its waiters are woken
// (the host threads are detached), so a thread of an earlier test may still be listed
// when a test takes its first count, and leave while it runs.
inline int SettledNewThreadCount(const std::set<long>& before, int expected) {
  auto count = [&before] {
    int n = 0;
    for (long id : ThreadIds()) n += before.count(id) == 0;
    return n;
  };
  for (int i = 0; i < 30000; ++i) {
    const int n = count();
    if (n == expected) return n;
    usleep(1000);
  }
  return count();
}

// Logging switched on with the fixed clock and thread id; the manager ends afterwards.
class LoggingTest : public ::testing::Test {
 protected:
  void SetUp() override {
    TLLG::TLLoggingServices services;
    services.localNow = &FixedNow;
    services.threadId = &FixedThreadId;
    services.timeStamp = &FixedTimeStamp;
    previous_ = TLLG::TLSetLoggingServices(services);
    TLLG::TLLogManager::SetEnabled(true);
  }
  void TearDown() override {
    TLLG::TLLogManager::DestroyInstance();
    TLLG::TLLogManager::SetEnabled(false);
    TLLG::TLSetLoggingServices(previous_);
  }
  // Re-initialises the manager with a strategy that delivers at once.
  TLLG::TLCategoryRepository* ForegroundRepository() {
    TLLG::TLLogManagerConfig config;
    config.strategyClass = "TLForegroundStrategy";
    EXPECT_TRUE(TLLG::TLLogManager::GetInstance()->Initialize(&config));
    return TLLG::TLLogManager::GetInstance()->GetCategoryRepository();
  }

  TLLG::TLLoggingServices previous_;
};

}  // namespace logtest
