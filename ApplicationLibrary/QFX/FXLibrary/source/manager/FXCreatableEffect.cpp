/*
 * Implements effect definitions and the parameter sets they are built from. An object type holds
 * state actions, parameters and local values; a collection picks one entry by a manager's user
 * slot and asks that entry for its type. A parameter set owns its entries, one bound block and one
 * handler, and Clear drops all three together. CreateClusterParts turns the actions of a set into
 * blocks bound to those actions' override sets, while RefreshFlags and ComputeFlags fold the
 * provider's answers for nested actions into two flags.
 */
#include "ApplicationLibrary/QFX/FXLibrary/source/manager/FXCreatableEffect.h"

#include "ApplicationLibrary/QFX/FXLibrary/source/manager/FXEffectState.h"

#include <cstring>

#include "ApplicationLibrary/QFX/FXLibrary/Include/QFX/Utility/FXParamClasses.h"
#include "ApplicationLibrary/QFX/FXLibrary/source/manager/FXCreatorRegistry.h"
#include "ApplicationLibrary/QFX/FXLibrary/source/manager/FXInstance.h"
#include "ApplicationLibrary/QFX/FXLibrary/source/manager/FXManager.h"
#include "ApplicationLibrary/QFX/FXLibrary/source/manager/FXParticleAppearanceRegistry.h"
#include "ApplicationLibrary/QFX/FXLibrary/Source/Particle/FXClusterAppearance.h"
#include "ApplicationLibrary/QFX/FXLibrary/source/manager/FXSystem.h"
#include "ClassLibrary/Core/Kernel/Memory/TLNew.h"

TL_IMPLEMENT_RUNTIME_CLASS(QFX::FXCreatableEffect, "FXCreatableEffect");
TL_IMPLEMENT_RUNTIME_CLASS(QFX::FXObjectType, "FXObjectType");
TL_RUNTIME_BASE_CLASS(QFX::FXObjectType, QFX::FXCreatableEffect);
TL_IMPLEMENT_RUNTIME_CLASS(QFX::FXCreatableEffectInvalid, "FXCreatableEffectInvalid");
TL_RUNTIME_BASE_CLASS(QFX::FXCreatableEffectInvalid, QFX::FXCreatableEffect);
TL_IMPLEMENT_RUNTIME_CLASS(QFX::FXObjectTypeCollection, "FXObjectTypeCollection");
TL_RUNTIME_BASE_CLASS(QFX::FXObjectTypeCollection, QFX::FXCreatableEffect);

namespace QFX {

namespace {

// Action sets nest (an action's overrides hold actions); a walk deeper than this is a
// cycle or damage and stops.
constexpr tl_int32 kMostSetDepth = 64;

// Checks the data type before the downcast, so null and entries of other types both come back as
// null and callers need one test.
FXActionParam* AsAction(FXParam* param) {
  return param && param->GetDataType() == kFXDataAction ? static_cast<FXActionParam*>(param) : nullptr;
}

// Takes the pointer by reference so that the owner's field is cleared along with the object and
// cannot be deleted a second time.
void DeletePart(FXClusterPart*& part) {
  TLDelete(part);
  part = nullptr;
}

}  // namespace

FXClusterPart::~FXClusterPart() {}
FXActionData::~FXActionData() {}

FXActionHandlerProvider::~FXActionHandlerProvider() {}
// The default provider makes no handlers, which CreateHandler reports as false.
FXActionData* FXActionHandlerProvider::CreateActionHandler(TLKR::TLAllocator*, tl_int32, FXParamSet*) {
  return nullptr;
}
FXActionData* FXActionHandlerProvider::CreateEffectHandler(TLKR::TLAllocator*, tl_int32, FXParamSet*) {
  return nullptr;
}
// Both answers default to true, the same result Accumulate uses when no provider is installed: an
// unknown action counts as needing both.
bool FXActionHandlerProvider::GetFlagA(tl_int32) { return true; }
bool FXActionHandlerProvider::GetFlagB(tl_int32) { return true; }
void FXActionHandlerProvider::GetDefaultFlags(bool* first, bool* second) {
  if (first) *first = false;
  if (second) *second = true;
}

// ---- FXParamSet ----

void* FXParamSet::operator new(std::size_t size) noexcept { return QfxAlloc(size, alignof(FXParamSet)); }
void FXParamSet::operator delete(void* block, std::size_t size) noexcept { QfxFree(block, size, alignof(FXParamSet)); }

FXParamSet::~FXParamSet() { Clear(); }

// QfxFree wants the size that was allocated, so it comes from allocated_ and not from count. An
// array that lies in a loaded image is not owned here; only the pointer is dropped.
void FXParamSet::FreeArray() {
  if (params && !fromImage) QfxFree(params, sizeof(FXParam*) * static_cast<tl_size>(allocated_), alignof(FXParam*));
  params = nullptr;
  allocated_ = 0;
}

// Makes one zeroed array for head and tail together: newHead 2 and tailCount 3 give count 5, with
// the tail starting at index 2. The old content is gone even when this fails, and the set is then
// empty.
bool FXParamSet::Allocate(TLKR::TLAllocator*, tl_int32 newHead, tl_int32 tailCount) {
  Clear();
  if (newHead < 0 || tailCount < 0) return false;
  // Summed in 64 bits because two large tl_int32 counts could overflow; the limit below also keeps
  // the total within tl_int32.
  const tl_int64 total = static_cast<tl_int64>(newHead) + tailCount;
  if (total > 0x3FFFFFFF) return false;
  if (total > 0) {
    void* memory = QfxAlloc(sizeof(FXParam*) * static_cast<tl_size>(total), alignof(FXParam*));
    if (!memory) return false;
    std::memset(memory, 0, sizeof(FXParam*) * static_cast<tl_size>(total));
    params = static_cast<FXParam**>(memory);
    allocated_ = static_cast<tl_int32>(total);
  }
  fromImage = 0;
  count = static_cast<tl_int32>(total);
  headCount = newHead;
  if (boundObject) DeletePart(boundObject);
  return params != nullptr || count < 1;
}

// Returns the set to its empty state and can be repeated. Entries of an image are neither released
// nor deleted, but the bound block and the handler are deleted in either case.
bool FXParamSet::Clear() {
  if (params) {
    if (!fromImage) {
      for (tl_int32 i = count - 1; i >= 0; --i) {
        FXParam* entry = params[i];
        if (!entry) continue;
        entry->Release();
        // The slot is read again because only an entry still in place after Release is deleted.
        if (params[i]) {
          FXParam::Delete(params[i]);
          params[i] = nullptr;
        }
      }
    }
    FreeArray();
  }
  count = 0;
  headCount = 0;
  flagA = 0;
  flagB = 0;
  refreshed = 1;
  fromImage = 0;
  if (boundObject) DeletePart(boundObject);
  if (handler) {
    TLDelete(handler);
    handler = nullptr;
  }
  return true;
}

// Clones the entries only: the source's bound block and handler are not taken over, and the flags
// are worked out afresh from the clones.
bool FXParamSet::CopyFrom(TLKR::TLAllocator* heap, FXInstance* context, const FXParamSet& source) {
  // Without this test a self-copy would clear its own source.
  if (&source == this) return true;
  Clear();
  if (!Allocate(heap, source.headCount, source.GetTailCount())) return false;
  for (tl_int32 i = count - 1; i >= 0; --i) {
    if (source.params && source.params[i]) params[i] = source.params[i]->Clone(context, heap, 1);
  }
  if (boundObject) DeletePart(boundObject);
  RefreshFlags();
  return true;
}

// Adds the flags of each action and, first, of its nested override set. Results are only ever
// OR-ed in, so RefreshFlags zeroes them beforehand. For example, an action answering A false and B
// true, whose overrides have flagA set, leaves both flags at 1.
void FXParamSet::Accumulate(tl_int32 depth) {
  if (depth > kMostSetDepth) return;
  FXActionHandlerProvider* provider = FXGetActionHandlerProvider();
  for (tl_int32 i = 0; i < count; ++i) {
    FXActionParam* action = AsAction(params ? params[i] : nullptr);
    if (!action) continue;
    if (action->GetReferenceKind() != 0) return;
    if (FXParamSet* overrides = action->GetOverrides(nullptr)) {
      // Catches a set that directly contains itself; longer cycles are ended by the depth limit.
      if (overrides != this) {
        overrides->Accumulate(depth + 1);
        flagA |= overrides->flagA;
        flagB |= overrides->flagB;
      }
    }
    if (provider) {
      const tl_int32 id = action->GetValue(nullptr);
      flagA |= provider->GetFlagA(id) ? 1 : 0;
      flagB |= provider->GetFlagB(id) ? 1 : 0;
    } else {
      flagA = 1;
      flagB = 1;
    }
  }
}

void FXParamSet::RefreshFlags() {
  refreshed = 1;
  flagA = 0;
  flagB = 0;
  Accumulate(0);
}

bool FXParamSet::CreateHandler(tl_int32 dataType, tl_int32 id, TLKR::TLAllocator* heap) {
  FXActionHandlerProvider* provider = FXGetActionHandlerProvider();
  if (!provider) return false;
  FXActionData* made;
  if (dataType == kFXDataAction) {
    made = provider->CreateActionHandler(heap, id, this);
  } else if (dataType == kFXDataEffect) {
    made = provider->CreateEffectHandler(heap, id, this);
  } else {
    return false;
  }
  // A null from the provider is stored too, so a failed creation also removes the previous
  // handler.
  SetHandler(made);
  return handler != nullptr;
}

// Takes ownership of newHandler. The equality test keeps the current handler from being deleted
// and then stored again.
void FXParamSet::SetHandler(FXActionData* newHandler) {
  if (handler == newHandler) return;
  if (handler) TLDelete(handler);
  handler = newHandler;
}

// Reduces the set to its tail and hands it the block. With count 5 and headCount 2, entries 2 to 4
// move to a new array of three, the two head entries are deleted, and count becomes 3 with
// headCount 0.
bool FXParamSet::BindTo(FXClusterPart* owner) {
  const tl_int32 n = count - headCount;
  if (n < 1) {
    Clear();
  } else {
    void* memory = QfxAlloc(sizeof(FXParam*) * static_cast<tl_size>(n), alignof(FXParam*));
    // Fails before anything has changed, so the caller still owns the block.
    if (!memory) return false;
    FXParam** moved = static_cast<FXParam**>(memory);
    for (tl_int32 i = 0; i < n; ++i) {
      moved[i] = params[headCount + i];
      // The old slot is emptied so that the Clear below does not delete the moved entry.
      params[headCount + i] = nullptr;
    }
    Clear();
    params = moved;
    allocated_ = n;
  }
  if (owner) owner->boundSet = this;
  headCount = 0;
  count = n < 1 ? 0 : n;
  if (boundObject && boundObject != owner) DeletePart(boundObject);
  boundObject = owner;
  return true;
}

// Unlike BindTo, keeps every entry and only swaps the block. Passing null deletes the current
// block and leaves none.
void FXParamSet::BindPrimitive(FXClusterPart* primitive) {
  if (boundObject && boundObject != primitive) DeletePart(boundObject);
  boundObject = primitive;
  if (primitive) primitive->boundSet = this;
}

// Builds the particle appearance block if there is one, then the emitter, movement and object
// blocks as a group. The group needs all three actions; with fewer, nothing of it is built and the
// result is still true. With inPlace the override sets keep their entries and only receive the
// block.
bool FXParamSet::CreateClusterParts(TLKR::TLAllocator* heap, bool inPlace) {
  if (!params || count == 0) return true;
  auto bind = [inPlace](FXActionParam* action, FXClusterPart* part) {
    if (!inPlace) return action->BindOverrides(part);
    FXParamSet* overrides = action->GetOverrides(nullptr);
    if (!overrides) return false;
    overrides->BindPrimitive(part);
    return true;
  };
  tl_int32 emitter = -1, movement = -1, object = -1, model = -1;
  // The last match wins: emitters at indices 0 and 3 leave emitter at 3. An index is recorded only
  // for an entry that passed AsAction, which is what makes the unchecked casts below valid.
  for (tl_int32 i = 0; i < count; ++i) {
    FXActionParam* action = AsAction(params[i]);
    if (!action || action->IsConstantQuery()) continue;
    const tl_int32 id = action->GetValue(nullptr);
    if (FXIsEmitterType(id)) emitter = i;
    if (FXIsMovementType(id)) movement = i;
    if (FXIsObjectType(id)) object = i;
    if (FXIsParticleAppearanceRegistered(id)) model = i;
  }
  if (model >= 0) {
    FXActionParam* action = static_cast<FXActionParam*>(params[model]);
    FXClusterPart* block =
        FXCreateParticleAppearanceParamBlock(action->GetValue(nullptr), action->GetOverrides(nullptr), heap);
    if (!block) return false;
    if (!bind(action, block)) {
      // A block that could not be bound has no owner yet, so it is freed here.
      DeletePart(block);
      return false;
    }
  }
  if (emitter < 0 || movement < 0 || object < 0) return true;
  FXActionParam* actions[3] = {static_cast<FXActionParam*>(params[emitter]),
                               static_cast<FXActionParam*>(params[movement]),
                               static_cast<FXActionParam*>(params[object])};
  // Each part is built only if the one before it exists, so a non-null parts[2] proves that all
  // three do. The emitter must come first because the object's builder receives the initial
  // values.
  FXClusterPart* parts[3] = {nullptr, nullptr, nullptr};
  // The emitter's builder fills the appearance's initial values.
  FXClusterInitialParams initial;
  parts[0] = FXCreateEmitter(&initial, actions[0]->GetValue(nullptr), actions[0]->GetOverrides(nullptr), heap);
  if (parts[0]) parts[1] = FXCreateMovement(actions[1]->GetValue(nullptr), actions[1]->GetOverrides(nullptr), heap);
  if (parts[1]) {
    parts[2] = FXCreateObject(actions[2]->GetValue(nullptr), actions[2]->GetOverrides(nullptr), &initial, heap);
  }
  if (!parts[2]) {
    for (FXClusterPart*& part : parts) DeletePart(part);
    return false;
  }
  for (tl_int32 i = 0; i < 3; ++i) {
    if (!bind(actions[i], parts[i])) {
      // The parts bound so far belong to their sets now; the rest are freed here.
      for (tl_int32 j = i; j < 3; ++j) DeletePart(parts[j]);
      return false;
    }
  }
  return true;
}

// ---- definitions ----

FXCreatableEffect::~FXCreatableEffect() {}
void FXCreatableEffect::ReleaseRuntimeData() {}

void FXCreatableEffectInvalid::ReleaseRuntimeData() {}
// A collection that selects such an entry therefore returns null as its own type.
FXObjectType* FXCreatableEffectInvalid::GetObjectType(FXManager*) { return nullptr; }

// Being noexcept, a null from QfxAlloc makes the new expression yield null without running the
// constructor.
void* FXObjectType::operator new(std::size_t size) noexcept { return QfxAlloc(size, alignof(FXObjectType)); }
void FXObjectType::operator delete(void* block, std::size_t size) noexcept {
  QfxFree(block, size, alignof(FXObjectType));
}

// Blocks of an image are not freed, only forgotten. The parameter sets are members and clear
// themselves after this body.
FXObjectType::~FXObjectType() {
  if (!fromImage) {
    stateArray.Release();
    TLDeallocate(blockA);
    TLDeallocate(blockB);
    TLDeallocate(blockC);
  }
  blockA = blockB = blockC = nullptr;
}

// Gives up blockC alone; the states and the other blocks stay usable. The pointer is nulled so the
// destructor does not free it again.
void FXObjectType::ReleaseRuntimeData() {
  if (!fromImage) TLDeallocate(blockC);
  blockC = nullptr;
}

FXObjectType* FXObjectType::GetObjectType(FXManager*) { return this; }

// Gives the instance its own integer copy of each local value, so changes there do not reach the
// definition. Entries that are null or not integers start at 0: an integer 5 followed by a null
// entry gives 5 and 0.
bool FXObjectType::CreateLocalValues(TLKR::TLAllocator*, FXInstance* instance) {
  if (!instance) return false;
  const tl_int32 n = localValues.params ? localValues.count : 0;
  if (n <= 0) {
    instance->PrepareAttachments(0);
    return true;
  }
  tl_uint8* storage = static_cast<tl_uint8*>(instance->PrepareAttachments(n));
  if (!storage) return false;
  for (tl_int32 i = 0; i < n; ++i) {
    // Constructed in the instance's storage at a fixed stride, so FXIntParamReal must fit in
    // kLocalValueBytes.
    FXIntParamReal* value = new (storage + static_cast<tl_size>(i) * FXInstance::kLocalValueBytes) FXIntParamReal();
    FXParam* entry = localValues.params[i];
    tl_int32 initial = 0;
    if (entry && entry->GetDataType() == kFXDataInt) initial = static_cast<FXIntParam*>(entry)->GetValue(nullptr);
    value->SetValue(nullptr, initial);
  }
  return true;
}

// Recomputes both flags from the state actions and the parameters, then looks up the draw set. Run
// it again after changing either, since the results are stored.
void FXObjectType::ComputeFlags() {
  flags &= ~(kFlagA | kFlagB);
  // The state actions: each action's own answer and its list's (a list holding actions).
  FXActionHandlerProvider* provider = FXGetActionHandlerProvider();
  for (tl_int32 s = 0; stateArray.table && s < stateArray.count; ++s) {
    const FXEffectState* state = stateArray.At(s);
    for (tl_int32 a = 0; state->actions && a < state->actionCount; ++a) {
      FXEffectAction& action = state->actions[a];
      // Must come before the list's flagA and flagB are read below.
      action.params.RefreshFlags();
      const bool draw = provider ? provider->GetFlagA(action.id) : true;
      const bool movement = provider ? provider->GetFlagB(action.id) : true;
      if (draw || action.params.flagA) flags |= kFlagA;
      if (movement || action.params.flagB) flags |= kFlagB;
    }
  }
  parameters.RefreshFlags();
  if (parameters.flagA) flags |= kFlagA;
  if (parameters.flagB) flags |= kFlagB;
  drawSet = nullptr;
  for (tl_int32 i = 0; i < parameters.count; ++i) {
    FXActionParam* action = AsAction(parameters.params[i]);
    if (!action || action->IsConstantQuery() || action->GetValue(nullptr) != kDrawSetActionId) continue;
    // The first matching action wins. The pointer is borrowed from the parameters and does not
    // outlive that action.
    drawSet = action->GetOverrides(nullptr);
    break;
  }
  flags |= kFlagsComputed;
}

// ---- collections ----

void* FXObjectTypeCollection::operator new(std::size_t size) noexcept {
  return QfxAlloc(size, alignof(FXObjectTypeCollection));
}
void FXObjectTypeCollection::operator delete(void* block, std::size_t size) noexcept {
  QfxFree(block, size, alignof(FXObjectTypeCollection));
}

FXObjectTypeCollection::~FXObjectTypeCollection() {
  if (entries) {
    // An entry listed several times is the same object: deleted at its first place.
    for (tl_uint32 i = 0; i < entryCount; ++i) {
      FXCreatableEffect* entry = entries[i];
      if (!entry) continue;
      for (tl_uint32 j = i + 1; j < entryCount; ++j) {
        if (entries[j] == entry) entries[j] = nullptr;
      }
      // Emptied before the delete, so the array never holds a pointer to a deleted entry.
      entries[i] = nullptr;
      delete entry;
    }
    TLDeallocate(entries);
    entries = nullptr;
  }
  entryCount = 0;
}

void FXObjectTypeCollection::ReleaseRuntimeData() {}

// Without a manager the first entry is chosen. Otherwise the selector, capped at 50, names the
// user slot whose value is the index: selector 73 reads slot 50. With three entries, a slot value
// of 2 picks the last and 7 falls back to the first.
FXCreatableEffect* FXObjectTypeCollection::SelectEntry(const FXManager* manager) const {
  if (!entries || entryCount == 0) return nullptr;
  const tl_uint32 selected =
      manager ? static_cast<tl_uint32>(manager->GetUserSlot(static_cast<tl_int32>(selector < 50 ? selector : 50))) : 0;
  return selected < entryCount ? entries[selected] : entries[0];
}

// An entry may itself be a collection; the same manager is passed down, so each level selects by
// its own selector.
FXObjectType* FXObjectTypeCollection::GetObjectType(FXManager* manager) {
  FXCreatableEffect* entry = SelectEntry(manager);
  return entry ? entry->GetObjectType(manager) : nullptr;
}

}  // namespace QFX
