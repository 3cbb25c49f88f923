// What the warp menu keeps between its openings: the bonfire it was last opened from
// (-1 until the first opening, never reset), whether a warp was handed to the event
// scripts since, and the warps handed over in this run (for the end-of-run report).
// OpenWarpMenu is the bonfire talk's entry (warp state, menu state 36). Main thread only.
#pragma once

#include "ClassLibrary/Core/Kernel/TLTypes.h"

namespace NS_ZARN {

struct WarpMenuRecord {
  static constexpr tl_int32 kState = 36;
  static constexpr tl_int32 kHandedCapacity = 8;
  struct Handed {
    tl_int32 origin;
    tl_int32 target;
  };

  tl_int32 origin = -1;
  tl_uint8 requested = 0;
  Handed handed[kHandedCapacity] = {};
  tl_int32 handedCount = 0;

  void RecordHanded(tl_int32 from, tl_int32 to) {
    if (handedCount < kHandedCapacity) handed[handedCount++] = {from, to};
  }
  static WarpMenuRecord& Get();
};

// Only while the warp state is 0: the origin becomes the bonfire, the requested byte is
// cleared and the warp state becomes 3 when another destination is unlocked, else 1.
void OpenWarpMenu(tl_int32 bonfireId);

}  // namespace NS_ZARN
