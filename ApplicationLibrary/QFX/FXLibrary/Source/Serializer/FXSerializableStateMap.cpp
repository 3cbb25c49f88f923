/*
 * Moves an effect's state map between memory and an archive, one nested binder per object: the map
 * holds states, a state holds actions and triggers, and actions hold parameter lists. Binders do
 * not own what they describe; they are bound to a target, and most have one Move routine that
 * writes or reads depending on the archive. Trigger targets travel as state indices and become
 * pointers in a second pass, once the whole map has been read. Counts from the input are checked
 * before memory is sized from them. Code after RaiseReadError relies on that call not returning,
 * so cleanup on failure rests with destructors.
 */
#include <new>

#include "ApplicationLibrary/QFX/FXLibrary/Include/QFX/Serializer/FXSerializable.h"
#include "ApplicationLibrary/QFX/FXLibrary/source/manager/FXCreatableEffect.h"
#include "ApplicationLibrary/QFX/FXLibrary/source/manager/FXEffectState.h"
#include "ApplicationLibrary/QFX/FXLibrary/source/manager/FXEffectStateArray.h"
#include "ClassLibrary/Core/Kernel/Memory/TLNew.h"
#include "ApplicationLibrary/QFX/FXLibrary/Include/QFX/Utility/FXParam.h"
#include "ApplicationLibrary/QFX/FXLibrary/Include/QFX/Utility/FXParamBlock.h"
#include "ApplicationLibrary/QFX/FXLibrary/Include/QFX/Utility/FXParamBlockWriter.h"
#include "ApplicationLibrary/QFX/FXLibrary/source/manager/FXParticleAppearanceRegistry.h"
#include "ClassLibrary/Extended/Serialize/TLArchive.h"

namespace QFX {

namespace {

// The smallest embedded object: a name index and a version.
constexpr tl_uint32 kLeastObjectBytes = 6;

// A stored block part until the list takes it (freed when the read stops first).
struct StoredBlock {
  explicit StoredBlock(FXParamBlockPart* made) : part(made) {}
  ~StoredBlock() {
    if (part) TLDelete(part);
  }
  StoredBlock(const StoredBlock&) = delete;
  StoredBlock& operator=(const StoredBlock&) = delete;
  // Hands the part to the caller and forgets it, so the destructor no longer frees it. Call it
  // only at the moment another owner takes the part.
  FXParamBlockPart* Release() {
    FXParamBlockPart* taken = part;
    part = nullptr;
    return taken;
  }
  FXParamBlockPart* part;
};

// The state binders of one map, destroyed with the scope.
class StateBinders {
 public:
  // On a failed allocation binders_ stays null and built_ stays 0. The constructor cannot report
  // this itself, so callers must test Get() before using the array.
  StateBinders(TLKR::TLAllocator* heap, tl_int32 count) : heap_(heap) {
    void* memory = TLAllocate(sizeof(FXSerializableState) * static_cast<tl_size>(count),
                              alignof(FXSerializableState), heap);
    if (!memory) return;
    binders_ = static_cast<FXSerializableState*>(memory);
    // built_ doubles as the loop counter, so it equals the number of finished binders at every
    // moment and the destructor destroys exactly those, last one first.
    for (; built_ < count; ++built_) new (&binders_[built_]) FXSerializableState();
  }
  ~StateBinders() {
    for (tl_int32 i = built_ - 1; i >= 0; --i) binders_[i].~FXSerializableState();
    TLDeallocateToHeap(binders_, heap_);
  }
  StateBinders(const StateBinders&) = delete;
  StateBinders& operator=(const StateBinders&) = delete;
  FXSerializableState* Get() const { return binders_; }

 private:
  TLKR::TLAllocator* heap_;
  FXSerializableState* binders_ = nullptr;
  tl_int32 built_ = 0;
};

}  // namespace

// Defines both runtime class getters for one binder. The virtual one forwards to the static one,
// so an object and its class name the same runtime class.
#define QFX_BINDER_CLASS(Class)                                                                         \
  ::TLRF::TLRuntimeClass* Class::GetRuntimeClassStatic() { return ::TLRF::TLGetRuntimeClassOf<Class>(); } \
  ::TLRF::TLRuntimeClass* Class::GetRuntimeClass() const { return GetRuntimeClassStatic(); }

QFX_BINDER_CLASS(FXSerializableStateMap)
QFX_BINDER_CLASS(FXSerializableState)
QFX_BINDER_CLASS(FXSerializableParamList)
QFX_BINDER_CLASS(FXSerializableTrigger)
QFX_BINDER_CLASS(FXSerializableAction)

#undef QFX_BINDER_CLASS

// ---- state map ----

void FXSerializableStateMap::GetVersion(tl_uint32* version) const {
  if (version) *version = 1;
}

void FXSerializableStateMap::Serialize(TLSZ::TLOArchive& archive, tl_uint32) {
  // A map without a table is written as count 0, whatever its count field holds.
  tl_int32 count = target->table ? target->count : 0;
  FXMoveValue(archive, count);
  for (tl_int32 i = 0; i < count; ++i) {
    // A fresh binder per state is enough when writing: trigger indices are computed as they are
    // written, so nothing has to outlive the iteration.
    FXSerializableState binder;
    binder.Bind(owner, target->At(i));
    FXWriteObjectByValue(archive, binder);
  }
}

void FXSerializableStateMap::Serialize(TLSZ::TLIArchive& archive, tl_uint32) {
  tl_int32 count = 0;
  FXMoveValue(archive, count);
  // The old states go before the new count is stored, so the release still sees the count that
  // belongs to the old table.
  target->Release();
  target->Clear();
  target->count = count;
  if (count <= 0) return;
  // Checked before the allocation: at 6 bytes per object, a count of 100 calls for at least 600
  // bytes of input.
  FXCheckCountAgainstInput(archive, count, kLeastObjectBytes);
  if (!target->Allocate(archive.GetAllocator(), count)) archive.RaiseReadError();
  // The binders live until the whole map is read, because each state's trigger binders hold the
  // indices that the last loop resolves.
  StateBinders binders(archive.GetAllocator(), count);
  if (!binders.Get()) archive.RaiseReadError();
  for (tl_int32 i = 0; i < count; ++i) {
    binders.Get()[i].Bind(owner, target->At(i));
    FXReadObjectByValue(archive, binders.Get()[i]);
  }
  // A trigger may name any state of the map, a later one too.
  for (tl_int32 i = 0; i < count; ++i) binders.Get()[i].ResolveTriggers(archive);
}

// ---- state ----

FXSerializableState::~FXSerializableState() { ReleaseTriggerBinders(); }

// Safe to call repeatedly: the pointer and count are reset, so the destructor finds nothing left
// after ResolveTriggers has run. The heap here must match the one MoveActionsAndTriggers allocates
// from.
void FXSerializableState::ReleaseTriggerBinders() {
  if (!triggerBinders_) return;
  for (tl_int32 i = triggerBinderCount_ - 1; i >= 0; --i) triggerBinders_[i].~FXSerializableTrigger();
  TLDeallocateToHeap(triggerBinders_, TLGetDefaultHeap());
  triggerBinders_ = nullptr;
  triggerBinderCount_ = 0;
}

void FXSerializableState::GetVersion(tl_uint32* version) const {
  if (version) *version = 1;
}

void FXSerializableState::Serialize(TLSZ::TLOArchive& archive, tl_uint32) {
  tl_int32 actionCount = target->actionCount;
  tl_int32 triggerCount = target->triggerCount;
  FXMoveValue(archive, actionCount);
  FXMoveValue(archive, triggerCount);
  MoveActionsAndTriggers(archive);
}

void FXSerializableState::Serialize(TLSZ::TLIArchive& archive, tl_uint32) {
  // A state that already holds data is destroyed and built again in place. Its address does not
  // change, so the binder and the map's table stay valid.
  if (target->IsLoaded() || target->actions || target->triggers) {
    target->~FXEffectState();
    new (target) FXEffectState();
  }
  tl_int32 actionCount = 0;
  tl_int32 triggerCount = 0;
  FXMoveValue(archive, actionCount);
  FXMoveValue(archive, triggerCount);
  // Both counts are checked before either array is allocated, so a bad trigger count fails before
  // memory is taken for the actions.
  FXCheckCountAgainstInput(archive, actionCount, kLeastObjectBytes);
  FXCheckCountAgainstInput(archive, triggerCount, kLeastObjectBytes);
  // Stored in the target first, because MoveActionsAndTriggers takes its loop limits from there
  // and not from its caller.
  target->actionCount = actionCount;
  target->triggerCount = triggerCount;
  if (actionCount > 0) {
    target->actions = FXEffectState::AllocateActions(actionCount);
    if (!target->actions) archive.RaiseReadError();
  }
  if (triggerCount > 0) {
    target->triggers = FXEffectState::AllocateTriggers(triggerCount);
    if (!target->triggers) archive.RaiseReadError();
  }
  MoveActionsAndTriggers(archive);
}

// Serves both directions. The stored order is all actions, then all triggers, so both loops must
// keep their order for existing data to stay readable. When reading, the arrays must already be
// allocated; a null array counts as empty.
void FXSerializableState::MoveActionsAndTriggers(TLSZ::TLArchive& archive) {
  const tl_int32 actionCount = target->actions ? target->actionCount : 0;
  for (tl_int32 i = 0; i < actionCount; ++i) {
    FXSerializableAction action;
    action.Bind(owner, &target->actions[i]);
    FXMoveObjectByValue(archive, action);
  }
  // Binders left from an earlier pass go first; otherwise the new allocation would overwrite their
  // pointer and the count would not start at 0.
  ReleaseTriggerBinders();
  const tl_int32 triggerCount = target->triggers ? target->triggerCount : 0;
  if (triggerCount <= 0) return;
  void* memory = TLAllocate(sizeof(FXSerializableTrigger) * static_cast<tl_size>(triggerCount), 8, TLGetDefaultHeap());
  if (!memory) archive.RaiseReadError();
  triggerBinders_ = static_cast<FXSerializableTrigger*>(memory);
  // The member count grows only after a binder is constructed, so ReleaseTriggerBinders never
  // destroys raw memory.
  for (; triggerBinderCount_ < triggerCount; ++triggerBinderCount_) {
    new (&triggerBinders_[triggerBinderCount_]) FXSerializableTrigger();
  }
  for (tl_int32 i = 0; i < triggerCount; ++i) {
    // The binder keeps a pointer into the trigger array until ResolveTriggers, so that array must
    // not move in between.
    triggerBinders_[i].Bind(owner, &target->triggers[i]);
    FXMoveObjectByValue(archive, triggerBinders_[i]);
  }
}

// Second pass of a load, called by the map after every state is read. If state 0 has a trigger to
// state 2, the index 2 is read with state 0 and turned into a pointer only here. On failure the
// remaining binders are released by the state binder's destructor.
void FXSerializableState::ResolveTriggers(TLSZ::TLArchive& archive) {
  for (tl_int32 i = 0; i < triggerBinderCount_; ++i) {
    // A target outside the map (-1 included, written for a target of another map) would
    // send the instance to a state that is not there.
    if (!triggerBinders_[i].ResolveTarget()) archive.RaiseReadError();
  }
  ReleaseTriggerBinders();
}

// ---- trigger ----

void FXSerializableTrigger::GetVersion(tl_uint32* version) const {
  if (version) *version = 1;
}
void FXSerializableTrigger::Serialize(TLSZ::TLOArchive& archive, tl_uint32) { Move(archive); }
void FXSerializableTrigger::Serialize(TLSZ::TLIArchive& archive, tl_uint32) { Move(archive); }

// The index comes before the condition in the stored order. When reading, only stateIndex in this
// binder is filled; the trigger's own target pointer is left for ResolveTarget.
void FXSerializableTrigger::Move(TLSZ::TLArchive& archive) {
  FXSerializableEvaluatable<tl_int32> condition;
  condition.Bind(owner, &target->condition);
  if (archive.IsSaving()) stateIndex = FindStateIndex(owner, target->target);
  FXMoveValue(archive, stateIndex);
  FXMoveObjectByValue(archive, condition);
}

tl_int32 FXSerializableTrigger::FindStateIndex(FXObjectType* owner, const FXEffectState* state) {
  // Without an owner there is no state array to search, so the result is -1, the same value as for
  // a state that is not found.
  return owner ? owner->stateArray.IndexOf(state) : -1;
}

// Writes the looked-up state into the trigger even when it is null, and returns it so that the
// caller can fail the load.
FXEffectState* FXSerializableTrigger::ResolveTarget() {
  FXEffectState* state = owner ? owner->stateArray.At(stateIndex) : nullptr;
  if (target) target->target = state;
  return state;
}

// ---- action ----

void FXSerializableAction::GetVersion(tl_uint32* version) const {
  if (version) *version = 1;
}
void FXSerializableAction::Serialize(TLSZ::TLOArchive& archive, tl_uint32) { Move(archive); }
void FXSerializableAction::Serialize(TLSZ::TLIArchive& archive, tl_uint32) { Move(archive); }

// The id and the parameters must both be in place before the handler is created, since it is built
// from the id on top of the parameter set. Id 0 means there is nothing to prepare, so reading ends
// after the parameters.
void FXSerializableAction::Move(TLSZ::TLArchive& archive) {
  FXSerializableParamList args;
  args.Bind(owner, &target->params);
  tl_uint32 id = static_cast<tl_uint32>(target->id);
  FXMoveValue(archive, id);
  target->id = static_cast<tl_int32>(id);
  FXMoveObjectByValue(archive, args);
  args.Unbind();
  if (archive.IsSaving() || id == 0) return;
  // The prepared data is rebuilt whenever the action is read; it is never written.
  target->params.CreateHandler(kFXDataAction, target->id, archive.GetAllocator());
  // A particle appearance's action carries the block its list builds (a block stored
  // with the list is taken as it is), as in an effect image; a list the appearance
  // cannot take fails the load.
  if (FXParticleAppearanceBuildsBlocks(target->id) && !target->params.boundObject) {
    // Runs after CreateHandler and only when no object is bound yet, so a block that came with the
    // list is not replaced.
    FXClusterPart* block = FXCreateParticleAppearanceParamBlock(target->id, &target->params, archive.GetAllocator());
    if (!block) archive.RaiseReadError();
    target->params.BindPrimitive(block);
  }
}

// ---- parameter list ----

void FXSerializableParamList::GetVersion(tl_uint32* version) const {
  // Version 2 stores the head count after the total count; Move still accepts version 1 lists,
  // which lack it.
  if (version) *version = 2;
}

void FXSerializableParamList::Serialize(TLSZ::TLOArchive& archive, tl_uint32 version) { Move(archive, version); }
void FXSerializableParamList::Serialize(TLSZ::TLIArchive& archive, tl_uint32 version) { Move(archive, version); }

// The list is split into leading entries and the rest. A version 2 list with count 5 and leading 3
// allocates 3 and 2; a version 1 list with count 5 has no stored split, so all 5 are leading and
// the rest is 0.
void FXSerializableParamList::Move(TLSZ::TLArchive& archive, tl_uint32 version) {
  tl_int32 count = target->params ? target->count : 0;
  tl_int32 leading = target->params ? target->headCount : 0;
  FXMoveValue(archive, count);
  if (version >= 2) {
    FXMoveValue(archive, leading);
  } else if (!archive.IsSaving()) {
    leading = count;
  }
  if (!archive.IsSaving()) {
    // This must come before Allocate: with leading above count, count - leading would be negative.
    if (count < 0 || leading < 0 || leading > count) archive.RaiseReadError();
    FXCheckCountAgainstInput(archive, count, kLeastObjectBytes);
    target->Clear();
    if (!target->Allocate(archive.GetAllocator(), leading, count - leading)) archive.RaiseReadError();
  }
  for (tl_int32 i = 0; i < count; ++i) {
    FXSerializableParam param;
    param.Bind(owner, &target->params[i]);
    FXMoveObjectByValue(archive, param);
    param.Unbind();
  }
  if (archive.IsSaving()) return;
  // Needs the finished entries, so it runs after the loop and before any block is read or built.
  target->RefreshFlags();
  if (version >= 3) {
    ReadStoredBlock(static_cast<TLSZ::TLIArchive&>(archive));
    return;
  }
  // Older lists carry no block: the list builds the blocks its actions name, as the
  // definitions of an effect image do.
  if (!FXConvertParamList(*target, archive.GetAllocator())) archive.RaiseReadError();
}

// Reads a byte size and then that many bytes. Size 0 means the list has no stored block and is
// left as it is.
void FXSerializableParamList::ReadStoredBlock(TLSZ::TLIArchive& archive) {
  tl_uint32 arraySize = 0;
  FXMoveValue(archive, arraySize);
  if (arraySize == 0) return;
  FXCheckCountAgainstInput(archive, arraySize, 1);
  // The part and its block in one allocation, as the block writer makes them; the block
  // is checked (every offset and record inside it) before the list takes it.
  void* memory = TLAllocate(FXParamBlockPart::kBlockOffset + static_cast<tl_size>(arraySize), FXParamBlock::kAlignment,
                            archive.GetAllocator());
  if (!memory) archive.RaiseReadError();
  // From here the guard owns the part, so a read error in the byte loop or the check below frees
  // it.
  StoredBlock block(new (memory) FXParamBlockPart());
  tl_uint8* bytes = block.part->Bytes();
  TLSZ::TLArchiveLoader& loader = archive.Loader();
  for (tl_uint32 i = 0; i < arraySize; ++i) {
    if (!loader.ReadUInt8(bytes[i])) archive.RaiseReadError();
  }
  // The block's own size word must be the stored size (the block's readers go by it).
  if (FXParamBlockView(bytes).GetSize() != arraySize || !FXParamBlock::Validate(bytes, arraySize)) {
    archive.RaiseReadError();
  }
  // Release runs before the bind, so the guard's destructor does not free a part the list now
  // holds.
  target->BindPrimitive(block.Release());
}

bool FXConvertParamList(FXParamSet& list, TLKR::TLAllocator* heap) { return list.CreateClusterParts(heap, true); }

}  // namespace QFX
