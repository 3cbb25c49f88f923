// The bonfires the warp menu can travel between: a fixed table of twenty destinations,
// each opened by an event flag of its own, and the two questions the bonfire talk and
// the warp menu ask of it. A bonfire is named by its talk's bonfire id (the talking
// object's entity id + 1000). Main thread only.
#pragma once

#include "ClassLibrary/Core/Kernel/TLTypes.h"

namespace NS_ZARN {

struct WarpDestination {
  tl_int32 unlockFlag;
  tl_int32 bonfireId;
  tl_int32 placeNameId;
};

inline constexpr tl_int32 kWarpDestinationCount = 20;
extern const WarpDestination WarpDestinationTable[kWarpDestinationCount];

// The first row of the bonfire, or -1.
tl_int32 FindWarpDestinationRow(tl_int32 bonfireId);
// Whether the row's unlock flag is on; false outside the table or without a ready flag
// store.
bool IsWarpDestinationUnlocked(tl_int32 row);
// Switches on the unlock flag of the bonfire's row; nothing for a bonfire not in the
// table or while the flag store is not ready.
void UnlockWarpDestination(tl_int32 bonfireId);
// The rows unlocked whose bonfire differs from the given one.
tl_int32 CountOtherUnlockedWarpDestinations(tl_int32 bonfireId);

}  // namespace NS_ZARN
