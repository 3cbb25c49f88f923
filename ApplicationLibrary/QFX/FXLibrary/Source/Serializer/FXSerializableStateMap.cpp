#include <new>

#include "ApplicationLibrary/QFX/FXLibrary/Include/QFX/Serializer/FXSerializable.h"
#include "ApplicationLibrary/QFX/FXLibrary/source/manager/FXCreatableEffect.h"
#include "ApplicationLibrary/QFX/FXLibrary/source/manager/FXEffectState.h"
#include "ApplicationLibrary/QFX/FXLibrary/source/manager/FXEffectStateArray.h"
#include "ClassLibrary/Core/Kernel/Memory/TLNew.h"
#include "ClassLibrary/Extended/Serialize/TLArchive.h"

namespace QFX {

namespace {

// The smallest embedded object: a name index and a version.
constexpr tl_uint32 kLeastObjectBytes = 6;

// The state binders of one map, destroyed with the scope.
class StateBinders {
 public:
  StateBinders(TLKR::TLAllocator* heap, tl_int32 count) : heap_(heap) {
    void* memory = TLAllocate(sizeof(FXSerializableState) * static_cast<tl_size>(count),
                              alignof(FXSerializableState), heap);
    if (!memory) return;
    binders_ = static_cast<FXSerializableState*>(memory);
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

#define QFX_BINDER_CLASS(Class)                                                                         \
  ::TLRF::TLRuntimeClass* Class::GetRuntimeClassStatic() { return ::TLRF::TLGetRuntimeClassOf<Class>(); } \
  ::TLRF::TLRuntimeClass* Class::GetRuntimeClass() const { return GetRuntimeClassStatic(); }

QFX_BINDER_CLASS(FXSerializableStateMap)
QFX_BINDER_CLASS(FXSerializableState)
QFX_BINDER_CLASS(FXSerializableParamList)

#undef QFX_BINDER_CLASS

// ---- state map ----

void FXSerializableStateMap::GetVersion(tl_uint32* version) const {
  if (version) *version = 1;
}

void FXSerializableStateMap::Serialize(TLSZ::TLOArchive& archive, tl_uint32) {
  tl_int32 count = target->table ? target->count : 0;
  FXMoveValue(archive, count);
  for (tl_int32 i = 0; i < count; ++i) {
    FXSerializableState binder;
    binder.Bind(owner, target->At(i));
    FXWriteObjectByValue(archive, binder);
  }
}

void FXSerializableStateMap::Serialize(TLSZ::TLIArchive& archive, tl_uint32) {
  tl_int32 count = 0;
  FXMoveValue(archive, count);
  target->Release();
  target->Clear();
  target->count = count;
  if (count <= 0) return;
  FXCheckCountAgainstInput(archive, count, kLeastObjectBytes);
  if (!target->Allocate(archive.GetAllocator(), count)) archive.RaiseReadError();
  StateBinders binders(archive.GetAllocator(), count);
  if (!binders.Get()) archive.RaiseReadError();
  for (tl_int32 i = 0; i < count; ++i) {
    binders.Get()[i].Bind(owner, target->At(i));
    FXReadObjectByValue(archive, binders.Get()[i]);
  }
  // A trigger may name any state of the map, a later one too.
  for (tl_int32 i = 0; i < count; ++i) binders.Get()[i].ResolveTriggers(*target);
}

// ---- state ----

void FXSerializableState::GetVersion(tl_uint32* version) const {
  if (version) *version = 1;
}

void FXSerializableState::Serialize(TLSZ::TLOArchive& archive, tl_uint32) {
  tl_int32 actionCount = target->actionCount;
  tl_int32 triggerCount = target->triggerCount;
  // Actions and triggers have no binders yet: a state holding any cannot be written.
  if ((actionCount > 0 && target->actions) || (triggerCount > 0 && target->triggers)) archive.RaiseReadError();
  FXMoveValue(archive, actionCount);
  FXMoveValue(archive, triggerCount);
}

void FXSerializableState::Serialize(TLSZ::TLIArchive& archive, tl_uint32) {
  if (target->IsLoaded()) {
    target->~FXEffectState();
    new (target) FXEffectState();
  }
  tl_int32 actionCount = 0;
  tl_int32 triggerCount = 0;
  FXMoveValue(archive, actionCount);
  FXMoveValue(archive, triggerCount);
  // Actions and triggers need their own binders, which this reader does not have yet:
  // a state that holds any is refused.
  if (actionCount > 0 || triggerCount > 0) archive.RaiseReadError();
  target->actionCount = actionCount;
  target->triggerCount = triggerCount;
}

void FXSerializableState::ResolveTriggers(FXEffectStateArray&) {}

// ---- parameter list ----

void FXSerializableParamList::GetVersion(tl_uint32* version) const {
  if (version) *version = 2;
}

void FXSerializableParamList::Serialize(TLSZ::TLOArchive& archive, tl_uint32 version) { Move(archive, version); }
void FXSerializableParamList::Serialize(TLSZ::TLIArchive& archive, tl_uint32 version) { Move(archive, version); }

void FXSerializableParamList::Move(TLSZ::TLArchive& archive, tl_uint32 version) {
  tl_int32 count = target->params ? target->count : 0;
  tl_int32 leading = target->params ? target->headCount : 0;
  if (archive.IsSaving() && count > 0) {
    // Parameters have no binders yet: a list holding any cannot be written.
    archive.RaiseReadError();
  }
  FXMoveValue(archive, count);
  if (version >= 2) {
    FXMoveValue(archive, leading);
  } else if (!archive.IsSaving()) {
    leading = count;
  }
  if (archive.IsSaving()) return;
  if (count < 0 || leading < 0 || leading > count) archive.RaiseReadError();
  // Parameters need their own binders, which this reader does not have yet.
  if (count > 0) archive.RaiseReadError();
  target->Clear();
  if (!target->Allocate(archive.GetAllocator(), leading, count - leading)) archive.RaiseReadError();
  target->RefreshFlags();
  if (version >= 3) {
    tl_uint32 arraySize = 0;
    FXMoveValue(archive, arraySize);
    // A stored converted block needs the validation of its layout, which this reader does
    // not have yet: only an empty one is taken.
    if (arraySize != 0) archive.RaiseReadError();
  }
}

}  // namespace QFX
