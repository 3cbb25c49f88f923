// Online entry ids: 64-bit ids of the records this player publishes, unique across players
// without a server. The first request of a run packs the date and time (local, or UTC with
// the network-clock flag when the player is signed in) into word D and the seconds' low
// bits into word C, whose low 30 bits then count up. D and C are stored and sent in that
// order. Main thread only; the process-wide state is never reset during a run.
#pragma once

#include "ClassLibrary/Core/Kernel/TLTypes.h"

class TLDateTime;

namespace NS_ZARN {

struct ZarnNetEntryId {
  tl_uint32 d = 0;
  tl_uint32 c = 0;
  bool IsZero() const { return d == 0 && c == 0; }
  tl_uint64 AsValue() const { return (static_cast<tl_uint64>(c) << 32) | d; }
};

// Packs a calendar time (counter 0).
ZarnNetEntryId PackEntryId(const TLDateTime& time, bool networkClock);

// One generator state; the process has one behind NextEntryId.
class ZarnNetEntryIdGenerator {
 public:
  // The clock the first request reads: the time and whether it came from the network.
  typedef void (*Clock)(TLDateTime* time, bool* networkClock);
  ZarnNetEntryId Next(Clock clock);

 private:
  ZarnNetEntryId state_;
};

// The clock NextEntryId reads (null: the local clock, replaced by UTC while signed in).
void SetEntryIdClock(ZarnNetEntryIdGenerator::Clock clock);
ZarnNetEntryId NextEntryId();
// "%d_%02d%02d%02d_%02d%02d%02d_%08X": network-clock flag, year - 2000, month, day, hour,
// minute, second and counter, into a buffer of at least kEntryIdTextSize bytes.
constexpr tl_uint32 kEntryIdTextSize = 32;
void FormatEntryId(const ZarnNetEntryId& id, char (&out)[kEntryIdTextSize]);

}  // namespace NS_ZARN
