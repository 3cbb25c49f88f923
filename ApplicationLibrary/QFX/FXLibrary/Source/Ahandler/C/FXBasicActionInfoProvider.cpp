/*
 * Builds small records from the constant entries of an action's list and answers questions about
 * storage and game effects by id. The entries are read without an instance, so the records hold
 * what is known before an effect runs. One process-wide flag lets game records be made. One
 * process-wide pointer remembers the installed provider; installing also hands it to the manager,
 * and the getter returns it while the manager still holds the same one.
 */
#include "ApplicationLibrary/QFX/FXLibrary/Source/Ahandler/C/FXBasicActionInfoProvider.h"

#include "ApplicationLibrary/QFX/FXLibrary/Include/QFX/Utility/FXParamClasses.h"
#include "ApplicationLibrary/QFX/FXLibrary/source/manager/FXInstance.h"
#include "ApplicationLibrary/QFX/FXLibrary/source/manager/FXSystem.h"
#include "ClassLibrary/Core/Kernel/Memory/TLNew.h"

namespace QFX {

namespace {

// Read at each CreateGameActionData call, so a change affects later requests and leaves records
// already made as they are.
bool g_gameActions = false;

// Whether an entry counts as used without an instance.
bool Used(FXParam* p) {
  // A null entry counts as unused, so the search in FXFindLastUsedEntry steps down past it.
  if (!p) return false;
  if (p->GetReferenceKind() != 0) return true;  // its value exists only for an instance
  switch (p->GetDataType()) {
    case kFXDataInt:
      return static_cast<FXIntParam*>(p)->GetValue(nullptr) != 0;
    case kFXDataFloat:
      return static_cast<FXFloatParam*>(p)->GetValue(nullptr) != 0.0f;
    case kFXDataTick:
      return static_cast<FXTickParam*>(p)->GetValue(nullptr) != 0.0f;
    case kFXDataEffect:
      return static_cast<FXEffectParam*>(p)->GetValue(nullptr) != 0;
    case kFXDataAction:
      return static_cast<FXActionParam*>(p)->GetValue(nullptr) != 0;
    // Other kinds, sequences among them, are not evaluated: a sequence that is 0 throughout still
    // counts as used.
    default:
      return true;
  }
}

// Sequences are taken at time 0, so one running from 0.5 to 2.0 gives 0.5 if its first key lies at
// time 0. An integer entry falls to the default and gives 0.
tl_float32 TimeOf(FXParam* p) {
  if (!p) return 0.0f;
  switch (p->GetDataType()) {
    case kFXDataTick:
      return static_cast<FXTickParam*>(p)->GetValue(nullptr);
    case kFXDataFloat:
      return static_cast<FXFloatParam*>(p)->GetValue(nullptr);
    case kFXDataTickSequence:
      return static_cast<FXTickSequenceParam*>(p)->Evaluate(nullptr, 0.0f);
    case kFXDataFloatSequence:
      return static_cast<FXFloatSequenceParam*>(p)->Evaluate(nullptr, 0.0f);
    default:
      return 0.0f;
  }
}

// Integer sequences are not sampled here; they give 0 like any other kind.
tl_int32 IntOf(FXParam* p) {
  if (!p || p->GetDataType() != kFXDataInt) return 0;
  return static_cast<FXIntParam*>(p)->GetValue(nullptr);
}

// Without a list each entry reads as missing, which leaves times and integers at 0 and flags at 0.
FXParam* At(FXParamSet* set, tl_int32 i) { return set ? set->GetParam(i) : nullptr; }

// Null when the allocation fails, so callers test the result before filling it. The kind tells a
// reader which fields were filled; the others keep the 0 of their initialisers.
FXActionDataGame* Game(TLKR::TLAllocator* heap, tl_int32 kind) {
  FXActionDataGame* data = new (alignof(FXActionDataGame), heap) FXActionDataGame();
  if (data) data->kind = kind;
  return data;
}

}  // namespace

// With start 7, values in entries 1 to 3 and zeros in 4 to 7, the result is 3. Entry 0 is not
// tested, so a result of 0 means that nothing above it is used, not that entry 0 is.
tl_int32 FXFindLastUsedEntry(FXParamSet* set, tl_int32 start) {
  tl_int32 i = start;
  while (i > 0 && !Used(At(set, i))) --i;
  return i;
}

FXActionData* FXBasicActionInfoProvider::CreateActionData(TLKR::TLAllocator* heap, tl_int32 id, FXParamSet* set) {
  tl_int32 start;
  switch (id) {
    case 14:
    case 16:
      start = 7;
      break;
    case 87:
      start = 15;
      break;
    case 92:
      start = 31;
      break;
    case 95:
      start = 63;
      break;
    // Leaving here, before a heap is looked up, means that an id without a record allocates
    // nothing.
    default:
      return nullptr;
  }
  if (!heap) heap = QfxGetSystemFallbackHeap();
  if (!heap) return nullptr;
  FXActionDataLastEntry* data = new (alignof(FXActionDataLastEntry), heap) FXActionDataLastEntry();
  // A failed allocation comes back as null, which callers cannot tell from an id without prepared
  // data.
  if (data) data->lastEntry = FXFindLastUsedEntry(set, start);
  return data;
}

FXActionData* FXBasicActionInfoProvider::CreateGameActionData(TLKR::TLAllocator* heap, tl_int32 id,
                                                                 FXParamSet* set) {
  if (!g_gameActions) return nullptr;
  if (!heap) heap = QfxGetSystemFallbackHeap();
  if (!heap) return nullptr;
  FXActionDataGame* data = nullptr;
  switch (id) {
    case 2023:
      // The assignment inside the condition is intended: a null record skips the filling and is
      // returned as null.
      if ((data = Game(heap, 2))) {
        data->times[0] = TimeOf(At(set, 0));
        data->times[1] = TimeOf(At(set, 1));
        data->integer = IntOf(At(set, 7));
        // Slots are packed, not numbered like the entries: entry 8 lands in times[2] and entry 9
        // in flags[1].
        data->times[2] = TimeOf(At(set, 8));
        data->flags[0] = Used(At(set, 2)) ? 1 : 0;
        data->flags[1] = Used(At(set, 9)) ? 1 : 0;
      }
      break;
    case 2020:
    case 2024:
      // One time fewer than kind 2, so the later entries sit lower: the integer at 5, the second
      // time at 6 and the second flag at 7.
      if ((data = Game(heap, 3))) {
        data->times[0] = TimeOf(At(set, 0));
        data->integer = IntOf(At(set, 5));
        data->times[1] = TimeOf(At(set, 6));
        data->flags[0] = Used(At(set, 1)) ? 1 : 0;
        data->flags[1] = Used(At(set, 7)) ? 1 : 0;
      }
      break;
    case 2031:
    case 2035:
      if ((data = Game(heap, 4))) {
        data->flags[0] = Used(At(set, 11)) ? 1 : 0;
        data->flags[1] = Used(At(set, 12)) ? 1 : 0;
      }
      break;
    case 2032:
    case 2034:
      if ((data = Game(heap, 5))) {
        data->flags[0] = Used(At(set, 13)) ? 1 : 0;
        data->flags[1] = Used(At(set, 15)) ? 1 : 0;
      }
      break;
    case 2101:
      if ((data = Game(heap, 6))) {
        data->times[0] = TimeOf(At(set, 0));
        data->flags[0] = Used(At(set, 1)) ? 1 : 0;
      }
      break;
    case 2102:
      if ((data = Game(heap, 7))) data->flags[0] = Used(At(set, 2)) ? 1 : 0;
      break;
    default:
      break;
  }
  // Set once for each kind, because several ids share one: 2020 and 2024 both make kind 3 and
  // differ only by this field.
  if (data) data->id = id;
  return data;
}

namespace {

constexpr tl_int32 kDrawStorage[] = {3, 20, 24, 40, 43, 59, 60, 61, 66, 71, 75, 82, 107, 108};
constexpr tl_int32 kMovementStorage[] = {1, 6, 15, 19, 34, 46, 69, 83, 86, 106, 110, 113};

template <std::size_t N>
bool Listed(const tl_int32 (&ids)[N], tl_int32 id) {
  // The bound is 120, so id 119 is still looked up; it stands in neither list and gets false from
  // both questions.
  if (id < 0 || id >= 120) return true;
  for (tl_int32 listed : ids) {
    if (listed == id) return true;
  }
  return false;
}

}  // namespace

bool FXBasicActionInfoProvider::NeedsDrawStorage(tl_int32 id) { return Listed(kDrawStorage, id); }

bool FXBasicActionInfoProvider::NeedsMovementStorage(tl_int32 id) { return Listed(kMovementStorage, id); }

namespace {

// A definition parameter's value for the instance as a float, at time 0 (sequences) or,
// for `atClock`, as a time at the instance's clock.
tl_float32 DefinitionValue(FXInstance* instance, tl_int16 index, bool atClock) {
  FXParam* p = instance->FindParam(2, index);
  p = p ? p->Resolve(instance) : nullptr;
  // A missing parameter reads as 0, which is not below 0, so the three special ids then answer
  // false.
  if (!p) return 0.0f;
  const tl_float32 t = atClock ? instance->GetTotalTime() : 0.0f;
  switch (p->GetDataType()) {
    case kFXDataInt:
      return static_cast<tl_float32>(static_cast<FXIntParam*>(p)->GetValue(instance));
    case kFXDataIntSequence:
      return static_cast<tl_float32>(static_cast<FXIntSequenceParam*>(p)->Evaluate(instance, t));
    case kFXDataFloat:
      return static_cast<FXFloatParam*>(p)->GetValue(instance);
    case kFXDataFloatSequence:
      return static_cast<FXFloatSequenceParam*>(p)->Evaluate(instance, t);
    case kFXDataTick:
      return static_cast<FXTickParam*>(p)->GetValue(instance);
    case kFXDataTickSequence:
      return static_cast<FXTickSequenceParam*>(p)->Evaluate(instance, t);
    default:
      return 0.0f;
  }
}

}  // namespace

// A null instance or definition gives id 0 and takes the default branch: no game effect, answer
// true. Id 2050 gives game true and answer false; id 1500 the reverse. Both output pointers may be
// null.
bool FXBasicActionInfoProvider::QueryGameEffect(FXInstance* instance, bool* isGame, bool* answer) {
  const FXObjectType* definition = instance ? instance->GetDefinition() : nullptr;
  const tl_uint32 id = definition ? definition->effectId : 0;
  bool game = false, result = true;
  switch (id) {
    case 2101:
      game = true;
      result = DefinitionValue(instance, 0, false) < 0.0f;
      break;
    case 2102:
      game = true;
      result = DefinitionValue(instance, 1, true) < 0.0f;
      break;
    case 2117:
      game = true;
      result = DefinitionValue(instance, 9, false) < 0.0f;
      break;
    default:
      game = id >= 2000 && id <= 2199;
      result = !game;
      break;
  }
  if (isGame) *isGame = game;
  if (answer) *answer = result;
  return result;
}

// ---- the interface's own answers ----

FXActionData* FXActionInfoProvider::CreateActionData(TLKR::TLAllocator*, tl_int32, FXParamSet*) { return nullptr; }

FXActionData* FXActionInfoProvider::CreateGameActionData(TLKR::TLAllocator*, tl_int32, FXParamSet*) {
  return nullptr;
}

bool FXActionInfoProvider::NeedsDrawStorage(tl_int32) { return true; }

bool FXActionInfoProvider::NeedsMovementStorage(tl_int32) { return true; }

bool FXActionInfoProvider::QueryGameEffect(FXInstance*, bool* isGame, bool* answer) {
  if (isGame) *isGame = false;
  if (answer) *answer = true;
  return true;
}

// The null instance makes this independent of any effect: with the two implementations here, first
// becomes false and second true.
void FXActionInfoProvider::GetDefaultFlags(bool* first, bool* second) { QueryGameEffect(nullptr, first, second); }

// Created at the first call and kept until the program ends; callers get a shared pointer and must
// not delete it.
FXBasicActionInfoProvider* FXGetBasicActionInfoProvider() {
  static FXBasicActionInfoProvider provider;
  return &provider;
}

namespace {
// Not owned: an installed provider has to outlive its installation.
FXActionInfoProvider* g_infoProvider = nullptr;
}  // namespace

// Both settings change together because FXGetActionInfoProvider compares them; setting just one
// would make it return null. Passing null clears both.
void FXInstallActionInfoProvider(FXActionInfoProvider* provider) {
  g_infoProvider = provider;
  FXSetActionHandlerProvider(provider);
}

void FXInstallBasicActionInfoProvider() { FXInstallActionInfoProvider(FXGetBasicActionInfoProvider()); }

FXActionInfoProvider* FXGetActionInfoProvider() {
  // A provider set later through the manager's own setter is not one of these.
  return g_infoProvider && FXGetActionHandlerProvider() == g_infoProvider ? g_infoProvider : nullptr;
}

void FXEnableGameActions(bool enabled) { g_gameActions = enabled; }

bool FXAreGameActionsEnabled() { return g_gameActions; }

}  // namespace QFX
