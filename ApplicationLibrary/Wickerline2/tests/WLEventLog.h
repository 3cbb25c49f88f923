// Records the events the event thread delivers, for the middleware's tests.
#pragma once

#include <time.h>

#include <mutex>
#include <vector>

#include "ApplicationLibrary/Wickerline2/source/matching/EventManager.h"

namespace wltest {

// The monotonic clock in milliseconds.
inline tl_uint64 NowMs() {
  timespec now;
  clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<tl_uint64>(now.tv_sec) * 1000u + static_cast<tl_uint64>(now.tv_nsec) / 1000000u;
}

class EventLog {
 public:
  static constexpr tl_int32 kMarker = 9999;
  // Starts the event thread and listens.
  EventLog() {
    TLWL::WLStartEventThread();
    TLWL::WLGetEventManager()->AddListener(&Record, this);
  }
  ~EventLog() {
    if (TLWLD::IsEventThreadStarted()) TLWL::WLGetEventManager()->RemoveListener(&Record, this);
    TLWL::WLStopEventThread();
  }
  // Waits (at most 5 s) until an event of the kind arrived.
  bool WaitFor(tl_int32 kind) {
    const tl_uint64 deadline = NowMs() + 5000;
    while (NowMs() < deadline) {
      {
        std::lock_guard<std::mutex> guard(lock_);
        for (const TLWL::WLEvent& event : events_) {
          if (event.GetKind() == kind) return true;
        }
      }
      TLSleepMicroseconds(5000);
    }
    return false;
  }
  // Posts a marker and waits for it: everything posted before has then been delivered.
  // Returns the kinds delivered before the marker and forgets them.
  std::vector<tl_int32> Drain() {
    TLWLD::GetEventManager()->Post(TLWL::WLEvent(kMarker));
    WaitFor(kMarker);
    std::lock_guard<std::mutex> guard(lock_);
    std::vector<tl_int32> kinds;
    for (const TLWL::WLEvent& event : events_) {
      if (event.GetKind() != kMarker) kinds.push_back(event.GetKind());
    }
    events_.clear();
    return kinds;
  }
  std::vector<TLWL::WLEvent> Events() {
    std::lock_guard<std::mutex> guard(lock_);
    return events_;
  }

 private:
  static bool Record(const TLWL::WLEvent* event, void* user) {
    EventLog* log = static_cast<EventLog*>(user);
    std::lock_guard<std::mutex> guard(log->lock_);
    log->events_.push_back(*event);
    return false;
  }
  std::mutex lock_;
  std::vector<TLWL::WLEvent> events_;
};

}  // namespace wltest
