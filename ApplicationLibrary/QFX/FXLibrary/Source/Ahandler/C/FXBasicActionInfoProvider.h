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
class FXActionDataLastEntry : public FXActionData {
 public:
  FXActionDataLastEntry() { kind = 0; }
  tl_int32 lastEntry = 0;
};

// Kinds 2 to 7: time values, integers and flag bytes of the game's actions, each in the
// entry order the kind names.
class FXActionDataGame : public FXActionData {
 public:
  // The game action id the record was prepared for (2020 ... 2102).
  tl_int32 id = 0;
  tl_float32 times[3] = {};
  tl_int32 integer = 0;
  tl_uint8 flags[2] = {};
};

// The action-information provider as the actions see it: the manager's provider slots
// (prepared data of library and game actions, the two storage questions, the game-effect
// query) under the names the action code uses. The interface's own answers: no prepared
// data, both storage questions true, and the query says "not a game effect, answer true".
class FXActionInfoProvider : public FXActionHandlerProvider {
 public:
  // 2: prepared data of a library action (null: none).
  virtual FXActionData* CreateActionData(TLKR::TLAllocator* heap, tl_int32 id, FXParamSet* params);
  // 3: prepared data of a game action (null: none).
  virtual FXActionData* CreateGameActionData(TLKR::TLAllocator* heap, tl_int32 id, FXParamSet* params);
  // 4, 5: whether instances that run the action need draw-entity or movement storage.
  virtual bool NeedsDrawStorage(tl_int32 id);
  virtual bool NeedsMovementStorage(tl_int32 id);
  // 6: whether the instance's definition is one of the game's effects (isGame) and the
  // answer for it, which is also returned.
  virtual bool QueryGameEffect(FXInstance* instance, bool* isGame, bool* answer);

  // The manager's slots, answered by the operations above.
  FXActionData* CreateActionHandler(TLKR::TLAllocator* heap, tl_int32 id, FXParamSet* set) final {
    return CreateActionData(heap, id, set);
  }
  FXActionData* CreateEffectHandler(TLKR::TLAllocator* heap, tl_int32 id, FXParamSet* set) final {
    return CreateGameActionData(heap, id, set);
  }
  bool GetFlagA(tl_int32 actionId) final { return NeedsDrawStorage(actionId); }
  bool GetFlagB(tl_int32 actionId) final { return NeedsMovementStorage(actionId); }
  void GetDefaultFlags(bool* first, bool* second) final;
};

class FXBasicActionInfoProvider : public FXActionInfoProvider {
 public:
  // 14, 16, 87, 92, 95: kind 0; every other id none.
  FXActionData* CreateActionData(TLKR::TLAllocator* heap, tl_int32 id, FXParamSet* params) override;
  // Kinds 2 to 7 once game actions are enabled; null before.
  FXActionData* CreateGameActionData(TLKR::TLAllocator* heap, tl_int32 id, FXParamSet* params) override;
  // Draw storage: 3, 20, 24, 40, 43, 59, 60, 61, 66, 71, 75, 82, 107, 108; movement
  // storage: 1, 6, 15, 19, 34, 46, 69, 83, 86, 106, 110, 113; ids of 120 or more (and
  // negative ones) need both.
  bool NeedsDrawStorage(tl_int32 id) override;
  bool NeedsMovementStorage(tl_int32 id) override;
  // By the definition's id: 2101 (definition parameter 0 at time 0), 2102 (parameter 1
  // as a time at the clock) and 2117 (parameter 9 at time 0) are game effects answering
  // whether that value is below 0; any other id is a game effect when it is 2000-2199,
  // answering the opposite.
  bool QueryGameEffect(FXInstance* instance, bool* isGame, bool* answer) override;
};

// The one library provider (installed by FXInstallBasicActionInfoProvider).
FXBasicActionInfoProvider* FXGetBasicActionInfoProvider();
// Makes the library's provider the process-wide one.
void FXInstallBasicActionInfoProvider();
// Makes a provider the process-wide one (null: none).
void FXInstallActionInfoProvider(FXActionInfoProvider* provider);
// The process-wide provider when it is one installed above, else null.
FXActionInfoProvider* FXGetActionInfoProvider();
// Whether game action data may be prepared (false at start).
void FXEnableGameActions(bool enabled);
bool FXAreGameActionsEnabled();
// The last used entry index of a list searched down from `start` (see kind 0).
tl_int32 FXFindLastUsedEntry(FXParamSet* set, tl_int32 start);

}  // namespace QFX
