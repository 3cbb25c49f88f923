// The event system's gate to the session: the members, and the session packets of the
// event messages (kind 12), the completed event flags (kind 13) and the event files'
// wait synchronisation (kind 47). The base answers as
// while there is no session: no members, every send refused, nothing received. The
// session manager installs its own when it exists; tests install a loopback.
// Main thread only.
#pragma once

#include "ClassLibrary/Core/Kernel/TLTypes.h"

namespace NS_ZARN {

class EventSessionLinks {
 public:
  static constexpr tl_int32 kEventMessagePacket = 12;
  static constexpr tl_int32 kEventFlagPacket = 13;
  static constexpr tl_int32 kEventSyncPacket = 47;

  virtual ~EventSessionLinks() {}

  // The session manager's state word (0: no session).
  virtual tl_int32 GetSessionState() { return 0; }
  // Members by index 0 .. GetMemberCount() - 1.
  virtual tl_int32 GetMemberCount() { return 0; }
  // The host's member index; -1 without a valid host.
  virtual tl_int32 GetHostMember() { return -1; }
  // The session slot number of the member's player character (-1 when it has none) and
  // the local player's (0 while there is no session).
  virtual tl_int32 GetMemberSlot(tl_int32 member) { return (void)member, -1; }
  virtual tl_int32 GetLocalSlot() { return 0; }
  // Sends the bytes to every other member, reliably; false when refused.
  virtual bool SendPacketToAll(tl_int32 kind, const tl_uint8* bytes, tl_uint32 size) {
    return (void)kind, (void)bytes, (void)size, false;
  }
  // The next waiting packet of that kind from the member into the buffer: its size (which
  // may exceed the capacity, only capacity bytes being copied), or -1 when none waits.
  virtual tl_int32 ReceivePacket(tl_int32 member, tl_int32 kind, tl_uint8* buffer, tl_uint32 capacity) {
    return (void)member, (void)kind, (void)buffer, (void)capacity, -1;
  }

  // The installed links (a base instance until Set gives others; null restores it).
  static EventSessionLinks& Get();
  static void Set(EventSessionLinks* links);
};

}  // namespace NS_ZARN
