/*
 * Opens the warp menu for a bonfire, keeping the origin in one record shared for the whole run.
 */
#include "Source/Menu/MenuWarp.h"

#include "Source/Event/WarpDestinations.h"
#include "Source/Menu/MenuMan.h"

namespace NS_ZARN {

WarpMenuRecord& WarpMenuRecord::Get() {
  static WarpMenuRecord record;
  return record;
}

void OpenWarpMenu(tl_int32 bonfireId) {
  MenuMan* menu = MenuMan::GetInstance();
  if (!menu || menu->GetState(WarpMenuRecord::kState) != 0) return;
  // Filled before the state moves, so whoever sees the new state finds this origin.
  WarpMenuRecord& record = WarpMenuRecord::Get();
  record.origin = bonfireId;
  record.requested = 0;
  menu->SetState(WarpMenuRecord::kState, CountOtherUnlockedWarpDestinations(bonfireId) > 0 ? 3 : 1);
}

}  // namespace NS_ZARN
