/*
 * Keeps the special-stay animation ids in one owned record and raises changeRequested when they
 * are set or cleared, until Acknowledge lowers it.
 */
#include "Source/Game/Chr/SpStayCtrl.h"

#include <new>

#include "Source/DbgMenu/DbgMenuItem.h"

namespace NS_ZARN {

bool SpStayCtrl::CreateRecord() {
  delete record;
  record = new (std::nothrow) SpStayRecord();
  return record != nullptr;
}

bool SpStayCtrl::Set(tl_int32 stay, tl_int32 damage, tl_int32 cancel, tl_int32 death, tl_int32 ret) {
  if (!EnsureRecord()) return false;
  *record = SpStayRecord{stay, damage, cancel, death, ret, true};
  return true;
}

bool SpStayCtrl::SetFromParam(tl_int32 stayId, tl_int32 damageId) {
  // An id of 0 or less counts as success and leaves the record untouched.
  if (stayId <= 0) return true;
  if (!EnsureRecord()) return false;
  record->stayAnimId = stayId;
  record->damageAnimId = damageId;
  record->changeRequested = true;
  return true;
}

void SpStayCtrl::ClearStay() {
  if (!record) return;
  // The damage, cancel and death ids keep their values.
  record->stayAnimId = -1;
  record->returnAnimId = -1;
  record->changeRequested = true;
}

void SpStayCtrl::Acknowledge() {
  if (EnsureRecord()) record->changeRequested = false;
}

void SpStayCtrl::Destroy() {
  DbgMenuRemoveOwned(debugNode);
  delete record;
  record = nullptr;
}

}  // namespace NS_ZARN
