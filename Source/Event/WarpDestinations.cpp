/*
 * Turns a bonfire id into a row of a constant table and reads or sets that row's flag in the event
 * flag manager. No unlock state is kept here, so an answer follows the flag store at the moment of
 * the call.
 */
#include "Source/Event/WarpDestinations.h"

#include "Source/Event/ZarnEventFlagManImp.h"

namespace NS_ZARN {

// Callers address destinations by row index, so reordering changes what a row number means. A list
// shorter than the count still compiles and leaves zeroed rows, which bonfire id 0 would match.
const WarpDestination WarpDestinationTable[kWarpDestinationCount] = {
    {200, 1021960, 2000}, {205, 1011961, 2001}, {203, 1511960, 2002}, {207, 1511950, 2003},
    {208, 1511962, 2004}, {204, 1601950, 2005}, {202, 1401960, 2006}, {206, 1311950, 2007},
    {201, 1321960, 2008}, {209, 1211963, 2009}, {210, 1211961, 2010}, {211, 1211962, 2011},
    {212, 1211950, 2012}, {213, 1211964, 2013}, {214, 1001960, 2014}, {215, 1011964, 2015},
    {216, 1101960, 2016}, {217, 1311961, 2017}, {218, 1701960, 2018}, {219, 1701950, 2019},
};

tl_int32 FindWarpDestinationRow(tl_int32 bonfireId) {
  for (tl_int32 i = 0; i < kWarpDestinationCount; ++i) {
    if (WarpDestinationTable[i].bonfireId == bonfireId) return i;
  }
  return -1;
}

bool IsWarpDestinationUnlocked(tl_int32 row) {
  if (row < 0 || row >= kWarpDestinationCount) return false;
  const ZarnEventFlagManImp* flags = ZarnEventFlagManImp::GetInstance();
  return flags && flags->IsReady() && flags->GetEventFlag(WarpDestinationTable[row].unlockFlag, false);
}

void UnlockWarpDestination(tl_int32 bonfireId) {
  const tl_int32 row = FindWarpDestinationRow(bonfireId);
  if (row < 0) return;
  ZarnEventFlagManImp* flags = ZarnEventFlagManImp::GetInstance();
  if (!flags || !flags->IsReady()) return;
  flags->SetEventFlag(WarpDestinationTable[row].unlockFlag, false, true);
}

// An id outside the table excludes nothing, so every unlocked row counts. Without a ready flag
// store the result is 0.
tl_int32 CountOtherUnlockedWarpDestinations(tl_int32 bonfireId) {
  tl_int32 n = 0;
  for (tl_int32 i = 0; i < kWarpDestinationCount; ++i) {
    if (WarpDestinationTable[i].bonfireId != bonfireId && IsWarpDestinationUnlocked(i)) ++n;
  }
  return n;
}

}  // namespace NS_ZARN
