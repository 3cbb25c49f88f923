// The library's action information provider: the prepared data of the actions whose work
// depends only on constant entries, and the two storage questions by action id.
//
// Prepared records (made on the heap given, owned by the action's parameter set):
//   kind 0 for 14, 16, 87, 92, 95: the last used entry index, searched down from 7, 7,
//          15, 31 and 63 (an entry that exists only for an instance, or one whose value
//          without an instance is not 0, is used; the search stops above entry 0);
//   kinds 2 to 7 for the game's ids 2020-2102 (read by the game's own handler), only once
//          FXEnableGameActions(true) has been called.
#pragma once

#include "ApplicationLibrary/QFX/FXLibrary/source/manager/FXCreatableEffect.h"

namespace QFX {

// Kind 0: the last used entry of the list.
class FXActionDataLastEntry : public FXActionHandler {
 public:
  FXActionDataLastEntry() { kind = 0; }
  tl_int32 lastEntry = 0;
};

// Kinds 2 to 7: time values, integers and flag bytes of the game's actions, each in the
// entry order the kind names.
class FXActionDataGame : public FXActionHandler {
 public:
  tl_float32 times[3] = {};
  tl_int32 integer = 0;
  tl_uint8 flags[2] = {};
};

class FXBasicActionInfoProvider : public FXActionHandlerProvider {
 public:
  FXActionHandler* CreateActionHandler(TLKR::TLAllocator* heap, tl_int32 id, FXParamSet* set) override;
  FXActionHandler* CreateEffectHandler(TLKR::TLAllocator* heap, tl_int32 id, FXParamSet* set) override;
  // Draw storage: 3, 20, 24, 40, 43, 59, 60, 61, 66, 71, 75, 82, 107, 108; movement
  // storage: 1, 6, 15, 19, 34, 46, 69, 83, 86, 106, 110, 113; ids of 120 or more (and
  // negative ones) need both.
  bool GetFlagA(tl_int32 actionId) override;
  bool GetFlagB(tl_int32 actionId) override;
};

// The one library provider (installed by FXInstallBasicActionInfoProvider).
FXBasicActionInfoProvider* FXGetBasicActionInfoProvider();
// Makes the library's provider the process-wide one.
void FXInstallBasicActionInfoProvider();
// Whether game action data may be prepared (false at start).
void FXEnableGameActions(bool enabled);
bool FXAreGameActionsEnabled();
// The last used entry index of a list searched down from `start` (see kind 0).
tl_int32 FXFindLastUsedEntry(FXParamSet* set, tl_int32 start);

}  // namespace QFX
