/*
 * Answers which state an effect moves to next and runs the actions of a state, and manages the
 * memory of the tables behind both. Calls enter through FXEffectStateArray, which passes them to
 * the given state, and the state passes them to its triggers or actions. The current state is not
 * kept here: the caller stores what CheckTriggers returns and then calls RunActions for it. Sizes
 * given to QfxFree are worked out from the counts, so a count must not change while its table is
 * held.
 */
#include "ApplicationLibrary/QFX/FXLibrary/source/manager/FXEffectState.h"

#include <new>

#include "ApplicationLibrary/QFX/FXLibrary/Include/QFX/Utility/FXEvaluatable.h"
#include "ApplicationLibrary/QFX/FXLibrary/source/manager/FXManager.h"
#include "ApplicationLibrary/QFX/FXLibrary/source/manager/FXSystem.h"

namespace QFX {

FXEffectState* FXEffectTrigger::Check(FXInstance* instance, FXManager* manager) const {
  if (!condition) return nullptr;
  return condition->Evaluate(instance, manager) != 0 ? target : nullptr;
}

FXEffectState::~FXEffectState() {
  // Each table that is there goes (a state read with one negative count may hold the
  // other table).
  if (actions && actionCount > 0) {
    for (tl_int32 i = 0; i < actionCount; ++i) actions[i].~FXEffectAction();
    QfxFree(actions, sizeof(FXEffectAction) * static_cast<tl_size>(actionCount), alignof(FXEffectAction));
  }
  if (triggers && triggerCount > 0) {
    for (tl_int32 i = 0; i < triggerCount; ++i) {
      // A trigger holds its condition by plain pointer and would not delete it by itself. The
      // target is left alone, as the trigger merely points at that state.
      delete triggers[i].condition;
      triggers[i].~FXEffectTrigger();
    }
    QfxFree(triggers, sizeof(FXEffectTrigger) * static_cast<tl_size>(triggerCount), alignof(FXEffectTrigger));
  }
  triggerCount = -1;
  actionCount = -1;
}

FXEffectState* FXEffectState::CheckTriggers(FXManager* manager, FXInstance* instance) const {
  for (tl_int32 i = 0; triggers && i < triggerCount; ++i) {
    // A trigger that fires with a null target looks the same as one that did not fire, so the
    // search goes on to the next.
    if (FXEffectState* next = triggers[i].Check(instance, manager)) return next;
  }
  return nullptr;
}

void FXEffectState::RunActions(FXManager* manager, FXInstance* instance) const {
  if (!manager) return;
  for (tl_int32 i = 0; actions && i < actionCount; ++i) {
    FXEffectAction& action = actions[i];
    manager->DispatchToHandlers(instance, &action.id, &action.params);
  }
}

FXEffectTrigger* FXEffectState::AllocateTriggers(tl_int32 count) {
  // With 8-byte pointers a trigger takes 16 bytes, so the largest request is 16 * 268435455 =
  // 4294967280 bytes, just under 2^32.
  if (count <= 0 || count > FXEffectStateArray::kMostStates) return nullptr;
  void* memory = QfxAlloc(sizeof(FXEffectTrigger) * static_cast<tl_size>(count), alignof(FXEffectTrigger));
  if (!memory) return nullptr;
  FXEffectTrigger* table = static_cast<FXEffectTrigger*>(memory);
  for (tl_int32 i = 0; i < count; ++i) new (table + i) FXEffectTrigger();
  return table;
}

FXEffectAction* FXEffectState::AllocateActions(tl_int32 count) {
  if (count <= 0 || count > FXEffectStateArray::kMostStates) return nullptr;
  void* memory = QfxAlloc(sizeof(FXEffectAction) * static_cast<tl_size>(count), alignof(FXEffectAction));
  if (!memory) return nullptr;
  FXEffectAction* table = static_cast<FXEffectAction*>(memory);
  for (tl_int32 i = 0; i < count; ++i) new (table + i) FXEffectAction();
  return table;
}

FXEffectStateArray* FXEffectStateArray::Clear() {
  // Forgets the table without destroying or freeing it; a table that has to be given back goes
  // through Release first.
  table = nullptr;
  return this;
}

bool FXEffectStateArray::Allocate(TLKR::TLAllocator*, tl_int32 newCount) {
  // Stored before the checks, so after a refusal the count can be above 0 with no table. At and
  // IndexOf therefore test the table as well.
  count = newCount;
  table = nullptr;
  if (newCount <= 0 || newCount > kMostStates) return false;
  void* memory = QfxAlloc(sizeof(FXEffectState) * static_cast<tl_size>(newCount), alignof(FXEffectState));
  if (!memory) return false;
  table = static_cast<FXEffectState*>(memory);
  for (tl_int32 i = 0; i < newCount; ++i) new (table + i) FXEffectState();
  return true;
}

bool FXEffectStateArray::Destroy() {
  for (tl_int32 i = 0; i < count; ++i) table[i].~FXEffectState();
  QfxFree(table, sizeof(FXEffectState) * static_cast<tl_size>(count), alignof(FXEffectState));
  table = nullptr;
  return true;
}

bool FXEffectStateArray::Release() {
  if (!table) return false;
  return Destroy();
}

FXEffectState* FXEffectStateArray::CheckTriggers(FXManager* manager, FXInstance* instance,
                                                 const FXEffectState* state) const {
  return state ? state->CheckTriggers(manager, instance) : nullptr;
}

void FXEffectStateArray::RunActions(FXManager* manager, FXInstance* instance, const FXEffectState* state) const {
  if (state) state->RunActions(manager, instance);
}

FXEffectState* FXEffectStateArray::At(tl_int32 index) const {
  return table && index >= 0 && index < count ? table + index : nullptr;
}

tl_int32 FXEffectStateArray::IndexOf(const FXEffectState* state) const {
  // Compares addresses, not contents, which also works for a pointer from elsewhere, where
  // subtracting would be undefined.
  for (tl_int32 i = count - 1; table && i >= 0; --i) {
    if (table + i == state) return i;
  }
  return -1;
}

FXEffectState* QfxArrayElementAt16(FXEffectStateArray* array, tl_int32 index) { return array->table + index; }

}  // namespace QFX
