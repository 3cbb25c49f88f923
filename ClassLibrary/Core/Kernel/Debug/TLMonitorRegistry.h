// The kernel's monitor registry: monitors that want to hear the engine's announcements
// (a pair of integers, such as the file manager's read throttle) register an entry;
// a broadcast reaches every registered entry that is not disabled. When the program
// stops, the registry is disabled: every entry is flagged disabled, and entries
// registered afterwards start disabled, so nothing hears a broadcast any more.
// Registration and broadcasts are serialised by one lock; an entry's callback may
// unregister entries.
#pragma once

#include "ClassLibrary/Core/Kernel/TLTypes.h"

namespace TLKR {

class TLMonitorEntry {
 public:
  TLMonitorEntry() {}
  // Unregisters the entry.
  virtual ~TLMonitorEntry();
  TLMonitorEntry(const TLMonitorEntry&) = delete;
  TLMonitorEntry& operator=(const TLMonitorEntry&) = delete;

  virtual void OnBroadcast(tl_int32 first, tl_int32 second) = 0;
  bool IsDisabled() const { return disabled_ != 0; }

 private:
  friend class TLMonitorRegistry;
  TLMonitorEntry* next_ = nullptr;
  tl_uint8 registered_ = 0;
  tl_uint8 disabled_ = 0;
};

class TLMonitorRegistry {
 public:
  // An entry already registered stays where it is.
  static void Register(TLMonitorEntry* entry);
  static void Unregister(TLMonitorEntry* entry);
  // Calls every registered entry that is not disabled, in registration order.
  static void Broadcast(tl_int32 first, tl_int32 second);
  static void DisableAll();
  static bool IsDisabled();
};

}  // namespace TLKR
