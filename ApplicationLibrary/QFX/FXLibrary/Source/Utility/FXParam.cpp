/*
 * Holds the shared base of effect parameters, the default objects used when a parent supplies no
 * value, and the copying of effect, action and callback definitions. Memory comes from the
 * library's heap with explicit alignment, and parameters that lie in a loaded image are never
 * freed one by one. A definition owns up to two parameter sets, and Release, Clone and CopyTo keep
 * that ownership straight by copying sets instead of sharing them. Type checks go through the
 * runtime classes listed at the end.
 */
#include "ApplicationLibrary/QFX/FXLibrary/Include/QFX/Utility/FXParam.h"

#include "ApplicationLibrary/QFX/FXLibrary/Include/QFX/Utility/FXParamClasses.h"
#include "ApplicationLibrary/QFX/FXLibrary/source/manager/FXCreatableEffect.h"
#include "ApplicationLibrary/QFX/FXLibrary/source/manager/FXSystem.h"

namespace QFX {

FXParam::~FXParam() {}

// The base answers for parameters that have no curve: size 0 here and false from WriteCurve, with
// neither record nor cursor touched. A class that can be drawn as a curve has to override both so
// that they agree.
tl_uint32 FXParam::GetCurveSize(tl_int32) const { return 0; }

bool FXParam::WriteCurve(FXInstance*, FXCurveRecord*, tl_uint8**, FXRuntimeCurves*, tl_int32) { return false; }

// The question runs from this object to the target: it holds when the target's class derives from
// this one's. CopyTo relies on it before casting the target down. A null target or a class without
// runtime information gives false.
bool FXParam::IsSameOrBaseClassOf(const FXParam* target) const {
  if (!target) return false;
  const TLRF::TLRuntimeClass* mine = GetRuntimeClass();
  const TLRF::TLRuntimeClass* theirs = target->GetRuntimeClass();
  return mine && theirs && theirs->IsDerivedFrom(mine);
}

// Use this instead of a plain delete when the origin of a parameter is unknown. One from an image
// lies inside a larger block, so it is left alone, as is null.
void FXParam::Delete(FXParam* param) {
  if (!param || param->IsFromImage()) return;
  delete param;
}

// Every parameter block is 16-aligned: the classes holding 16-byte vectors need it and
// the default new alignment would not ask for it.
void* FXParam::operator new(std::size_t size) noexcept { return QfxAlloc(size, 16); }
// The language picks this overload for classes whose alignment exceeds the default of new, and the
// requested alignment is passed on unchanged.
void* FXParam::operator new(std::size_t size, std::align_val_t alignment) noexcept {
  return QfxAlloc(size, static_cast<tl_size>(alignment));
}
// The heap is told size and alignment again on release, so this must mirror the first operator
// new, and the aligned version below the second.
void FXParam::operator delete(void* block, std::size_t size) noexcept { QfxFree(block, size, 16); }
void FXParam::operator delete(void* block, std::size_t size, std::align_val_t alignment) noexcept {
  QfxFree(block, size, static_cast<tl_size>(alignment));
}

FXParamPlaceholder::~FXParamPlaceholder() {}

namespace {

// A default built in static storage on first use: released (nothing to free) and given
// its value through the class's own operations, destroyed at exit.
template <class T>
struct EmptyDefault {
  // SetValue gets a null instance, since a default belongs to no running effect. Release comes
  // first so that the object starts from an empty state before the value is stored.
  template <class V>
  explicit EmptyDefault(const V& value) {
    object.Release();
    object.SetValue(nullptr, value);
  }
  // Held by value, so the default lives in static storage and must not be handed to delete.
  T object;
};

}  // namespace

// The local static is built on the first call, safely even if several threads arrive together, and
// later calls return the same object. A change made through the pointer is therefore seen by every
// user of the default.
FXIntParamReal* FXGetEmptyIntParam() {
  static EmptyDefault<FXIntParamReal> empty(0);
  return &empty.object;
}
FXFloatParamReal* FXGetEmptyFloatParam() {
  static EmptyDefault<FXFloatParamReal> empty(0.0f);
  return &empty.object;
}
// The colour default is opaque white rather than zero, so multiplying by it leaves another colour
// as it is.
FXRGBAParamReal* FXGetEmptyRGBAParam() {
  static EmptyDefault<FXRGBAParamReal> empty(FXColorRGBA{1.0f, 1.0f, 1.0f, 1.0f});
  return &empty.object;
}
// A tick default of zero seconds means that a missing duration or delay reads as no time at all.
FXTickParamReal* FXGetEmptyTickParam() {
  static EmptyDefault<FXTickParamReal> empty(FXTick{0.0f});
  return &empty.object;
}
FXBillboardParamReal* FXGetEmptyBillboardParam() {
  static EmptyDefault<FXBillboardParamReal> empty(0u);
  return &empty.object;
}
FXSoundParamReal* FXGetEmptySoundParam() {
  static EmptyDefault<FXSoundParamReal> empty(0u);
  return &empty.object;
}
FXRenderModelParamReal* FXGetEmptyRenderModelParam() {
  static EmptyDefault<FXRenderModelParamReal> empty(0u);
  return &empty.object;
}

// Picks the shared default for a data type. Types without one, such as the definitions below, give
// null, so the caller has to check. A new entry needs its own getter with a matching static
// object.
FXParam* FXParamParentRefDefault(tl_int32 dataType) {
  switch (dataType) {
    case kFXDataInt:
      return FXGetEmptyIntParam();
    case kFXDataFloat:
      return FXGetEmptyFloatParam();
    case kFXDataRGBA:
      return FXGetEmptyRGBAParam();
    case kFXDataTick:
      return FXGetEmptyTickParam();
    case kFXDataBillboard:
      return FXGetEmptyBillboardParam();
    case kFXDataSound:
      return FXGetEmptySoundParam();
    case kFXDataRenderModel:
      return FXGetEmptyRenderModelParam();
    default:
      return nullptr;
  }
}

// Frees both sets unless the object is part of an image, where the sets were not allocated singly
// and the pointers are just dropped.
template <class Self, class Base>
bool FXDefinitionParamReal<Self, Base>::Release() {
  if (!this->IsFromImage()) {
    delete overrides;
    delete second;
  }
  // Clearing the pointers makes a second Release harmless, and it lets CopyTo fill the object
  // again afterwards.
  overrides = nullptr;
  second = nullptr;
  return true;
}

// Binds the overrides and not the second set. Having no overrides gives false, the same answer as
// a failed bind.
template <class Self, class Base>
bool FXDefinitionParamReal<Self, Base>::BindOverrides(FXClusterPart* owner) {
  return overrides ? overrides->BindTo(owner) : false;
}

namespace {

// A copy of a set for an instance; null when there is none or it cannot be made.
FXParamSet* CopySet(const FXParamSet* source, FXInstance* instance, TLKR::TLAllocator* allocator) {
  // A null source is a normal case and not an error. Callers tell the two apart by checking
  // whether the source had a set while the copy has none.
  if (!source) return nullptr;
  FXParamSet* copy = new FXParamSet();
  // A set that could be copied only in part is thrown away whole, so callers see either a complete
  // copy or null.
  if (copy && !copy->CopyFrom(allocator, instance, *source)) {
    delete copy;
    return nullptr;
  }
  return copy;
}

}  // namespace

// Makes a separate heap copy for an instance, which the caller owns. The sets are copied for that
// instance, so later changes to its values do not reach the original definition.
template <class Self, class Base>
FXParam* FXDefinitionParamReal<Self, Base>::Clone(FXInstance* instance, TLKR::TLAllocator* allocator, tl_int32) {
  Self* copy = new Self();
  if (!copy) return nullptr;
  copy->id = id;
  copy->overrides = CopySet(overrides, instance, allocator);
  copy->second = CopySet(second, instance, allocator);
  // A null copy counts as a failure only where the original has a set. In that case the half-built
  // clone is discarded, because a definition lacking its overrides would quietly run with other
  // values.
  if ((overrides && !copy->overrides) || (second && !copy->second)) {
    delete copy;
    return nullptr;
  }
  return copy;
}

// Overwrites an existing parameter instead of making a new one. The sets are copied with no
// instance, and the result tells whether the target's type fits.
template <class Self, class Base>
bool FXDefinitionParamReal<Self, Base>::CopyTo(FXParam* target, TLKR::TLAllocator* allocator) {
  if (!this->IsSameOrBaseClassOf(target)) return false;
  Self* t = static_cast<Self*>(target);
  // Must come before Release: copying an object onto itself would otherwise delete the very sets
  // it is about to copy.
  if (t == this) return true;
  // Drops the target's old sets first, since the assignments below overwrite its pointers and
  // would leak them.
  t->Release();
  t->id = id;
  t->overrides = CopySet(overrides, nullptr, allocator);
  t->second = CopySet(second, nullptr, allocator);
  // The handler is made for the copied set after the id has been taken over, and is created with
  // that same id and data type. Without overrides there is nothing to attach it to.
  if (t->overrides) t->overrides->CreateHandler(this->GetDataType(), id, allocator);
  return true;
}

// The template bodies are in this source file, so other files can link only to the versions
// instantiated here. Another definition type needs its own line.
template class FXDefinitionParamReal<FXEffectParamReal, FXEffectParam>;
template class FXDefinitionParamReal<FXActionParamReal, FXActionParam>;
template class FXDefinitionParamReal<FXCallbackParamReal, FXCallbackParam>;

}  // namespace QFX

// The runtime classes of the parameter classes (registered with their names and bases
// in FXEffectTypeRegistration.cpp).
namespace QFX {
// One line for each parameter class, from the abstract kinds through the real, reference, parent
// reference, random and runtime forms. A new class needs a line here as well as its registration,
// since IsSameOrBaseClassOf compares classes through this information.
QFX_RUNTIME_CLASS_ACCESSORS(FXParam)
QFX_RUNTIME_CLASS_ACCESSORS(FXIntParam)
QFX_RUNTIME_CLASS_ACCESSORS(FXFloatParam)
QFX_RUNTIME_CLASS_ACCESSORS(FXRGBAParam)
QFX_RUNTIME_CLASS_ACCESSORS(FXPosParam)
QFX_RUNTIME_CLASS_ACCESSORS(FXPosDirParam)
QFX_RUNTIME_CLASS_ACCESSORS(FXTickParam)
QFX_RUNTIME_CLASS_ACCESSORS(FXBillboardParam)
QFX_RUNTIME_CLASS_ACCESSORS(FXRenderModelParam)
QFX_RUNTIME_CLASS_ACCESSORS(FXInstanceParam)
QFX_RUNTIME_CLASS_ACCESSORS(FXElementParam)
QFX_RUNTIME_CLASS_ACCESSORS(FXSoundParam)
QFX_RUNTIME_CLASS_ACCESSORS(FXAnimationParam)
QFX_RUNTIME_CLASS_ACCESSORS(FXEffectParam)
QFX_RUNTIME_CLASS_ACCESSORS(FXActionParam)
QFX_RUNTIME_CLASS_ACCESSORS(FXCallbackParam)
QFX_RUNTIME_CLASS_ACCESSORS(FXIntArrayParam)
QFX_RUNTIME_CLASS_ACCESSORS(FXFloatArrayParam)
QFX_RUNTIME_CLASS_ACCESSORS(FXRGBAArrayParam)
QFX_RUNTIME_CLASS_ACCESSORS(FXPosArrayParam)
QFX_RUNTIME_CLASS_ACCESSORS(FXPosDirArrayParam)
QFX_RUNTIME_CLASS_ACCESSORS(FXIntSequenceParam)
QFX_RUNTIME_CLASS_ACCESSORS(FXFloatSequenceParam)
QFX_RUNTIME_CLASS_ACCESSORS(FXRGBASequenceParam)
QFX_RUNTIME_CLASS_ACCESSORS(FXPosSequenceParam)
QFX_RUNTIME_CLASS_ACCESSORS(FXPosDirSequenceParam)
QFX_RUNTIME_CLASS_ACCESSORS(FXTickSequenceParam)
QFX_RUNTIME_CLASS_ACCESSORS(FXIntParamReal)
QFX_RUNTIME_CLASS_ACCESSORS(FXFloatParamReal)
QFX_RUNTIME_CLASS_ACCESSORS(FXRGBAParamReal)
QFX_RUNTIME_CLASS_ACCESSORS(FXPosParamReal)
QFX_RUNTIME_CLASS_ACCESSORS(FXPosDirParamReal)
QFX_RUNTIME_CLASS_ACCESSORS(FXTickParamReal)
QFX_RUNTIME_CLASS_ACCESSORS(FXBillboardParamReal)
QFX_RUNTIME_CLASS_ACCESSORS(FXRenderModelParamReal)
QFX_RUNTIME_CLASS_ACCESSORS(FXInstanceParamReal)
QFX_RUNTIME_CLASS_ACCESSORS(FXElementParamReal)
QFX_RUNTIME_CLASS_ACCESSORS(FXSoundParamReal)
QFX_RUNTIME_CLASS_ACCESSORS(FXAnimationParamReal)
QFX_RUNTIME_CLASS_ACCESSORS(FXEffectParamReal)
QFX_RUNTIME_CLASS_ACCESSORS(FXActionParamReal)
QFX_RUNTIME_CLASS_ACCESSORS(FXCallbackParamReal)
QFX_RUNTIME_CLASS_ACCESSORS(FXIntArrayParamReal)
QFX_RUNTIME_CLASS_ACCESSORS(FXFloatArrayParamReal)
QFX_RUNTIME_CLASS_ACCESSORS(FXRGBAArrayParamReal)
QFX_RUNTIME_CLASS_ACCESSORS(FXPosArrayParamReal)
QFX_RUNTIME_CLASS_ACCESSORS(FXPosDirArrayParamReal)
QFX_RUNTIME_CLASS_ACCESSORS(FXIntSequenceParamReal)
QFX_RUNTIME_CLASS_ACCESSORS(FXIntCyclicSequenceParamReal)
QFX_RUNTIME_CLASS_ACCESSORS(FXIntLinearSequenceParamReal)
QFX_RUNTIME_CLASS_ACCESSORS(FXIntLinearCyclicSequenceParamReal)
QFX_RUNTIME_CLASS_ACCESSORS(FXFloatSequenceParamReal)
QFX_RUNTIME_CLASS_ACCESSORS(FXFloatCyclicSequenceParamReal)
QFX_RUNTIME_CLASS_ACCESSORS(FXFloatLinearSequenceParamReal)
QFX_RUNTIME_CLASS_ACCESSORS(FXFloatLinearCyclicSequenceParamReal)
QFX_RUNTIME_CLASS_ACCESSORS(FXFloatCubicSequenceParamReal)
QFX_RUNTIME_CLASS_ACCESSORS(FXFloatCubicCyclicSequenceParamReal)
QFX_RUNTIME_CLASS_ACCESSORS(FXRGBASequenceParamReal)
QFX_RUNTIME_CLASS_ACCESSORS(FXRGBACyclicSequenceParamReal)
QFX_RUNTIME_CLASS_ACCESSORS(FXRGBALinearSequenceParamReal)
QFX_RUNTIME_CLASS_ACCESSORS(FXRGBALinearCyclicSequenceParamReal)
QFX_RUNTIME_CLASS_ACCESSORS(FXRGBACubicSequenceParamReal)
QFX_RUNTIME_CLASS_ACCESSORS(FXRGBACubicCyclicSequenceParamReal)
QFX_RUNTIME_CLASS_ACCESSORS(FXPosSequenceParamReal)
QFX_RUNTIME_CLASS_ACCESSORS(FXPosCyclicSequenceParamReal)
QFX_RUNTIME_CLASS_ACCESSORS(FXPosLinearSequenceParamReal)
QFX_RUNTIME_CLASS_ACCESSORS(FXPosLinearCyclicSequenceParamReal)
QFX_RUNTIME_CLASS_ACCESSORS(FXPosCubicSequenceParamReal)
QFX_RUNTIME_CLASS_ACCESSORS(FXPosCubicCyclicSequenceParamReal)
QFX_RUNTIME_CLASS_ACCESSORS(FXPosDirSequenceParamReal)
QFX_RUNTIME_CLASS_ACCESSORS(FXPosDirCyclicSequenceParamReal)
QFX_RUNTIME_CLASS_ACCESSORS(FXPosDirLinearSequenceParamReal)
QFX_RUNTIME_CLASS_ACCESSORS(FXPosDirLinearCyclicSequenceParamReal)
QFX_RUNTIME_CLASS_ACCESSORS(FXTickSequenceParamReal)
QFX_RUNTIME_CLASS_ACCESSORS(FXTickLinearSequenceParamReal)
QFX_RUNTIME_CLASS_ACCESSORS(FXIntParamRef)
QFX_RUNTIME_CLASS_ACCESSORS(FXIntArrayParamRef)
QFX_RUNTIME_CLASS_ACCESSORS(FXIntSequenceParamRef)
QFX_RUNTIME_CLASS_ACCESSORS(FXFloatParamRef)
QFX_RUNTIME_CLASS_ACCESSORS(FXFloatArrayParamRef)
QFX_RUNTIME_CLASS_ACCESSORS(FXFloatSequenceParamRef)
QFX_RUNTIME_CLASS_ACCESSORS(FXRGBAParamRef)
QFX_RUNTIME_CLASS_ACCESSORS(FXRGBAArrayParamRef)
QFX_RUNTIME_CLASS_ACCESSORS(FXRGBASequenceParamRef)
QFX_RUNTIME_CLASS_ACCESSORS(FXPosParamRef)
QFX_RUNTIME_CLASS_ACCESSORS(FXPosArrayParamRef)
QFX_RUNTIME_CLASS_ACCESSORS(FXPosSequenceParamRef)
QFX_RUNTIME_CLASS_ACCESSORS(FXPosDirParamRef)
QFX_RUNTIME_CLASS_ACCESSORS(FXPosDirArrayParamRef)
QFX_RUNTIME_CLASS_ACCESSORS(FXPosDirSequenceParamRef)
QFX_RUNTIME_CLASS_ACCESSORS(FXEffectParamRef)
QFX_RUNTIME_CLASS_ACCESSORS(FXActionParamRef)
QFX_RUNTIME_CLASS_ACCESSORS(FXCallbackParamRef)
QFX_RUNTIME_CLASS_ACCESSORS(FXBillboardParamRef)
QFX_RUNTIME_CLASS_ACCESSORS(FXRenderModelParamRef)
QFX_RUNTIME_CLASS_ACCESSORS(FXInstanceParamRef)
QFX_RUNTIME_CLASS_ACCESSORS(FXElementParamRef)
QFX_RUNTIME_CLASS_ACCESSORS(FXSoundParamRef)
QFX_RUNTIME_CLASS_ACCESSORS(FXAnimationParamRef)
QFX_RUNTIME_CLASS_ACCESSORS(FXTickParamRef)
QFX_RUNTIME_CLASS_ACCESSORS(FXTickSequenceParamRef)
QFX_RUNTIME_CLASS_ACCESSORS(FXIntParamParentRef)
QFX_RUNTIME_CLASS_ACCESSORS(FXFloatParamParentRef)
QFX_RUNTIME_CLASS_ACCESSORS(FXRGBAParamParentRef)
QFX_RUNTIME_CLASS_ACCESSORS(FXBillboardParamParentRef)
QFX_RUNTIME_CLASS_ACCESSORS(FXSoundParamParentRef)
QFX_RUNTIME_CLASS_ACCESSORS(FXRenderModelParamParentRef)
QFX_RUNTIME_CLASS_ACCESSORS(FXTickParamParentRef)
QFX_RUNTIME_CLASS_ACCESSORS(FXIntSequenceParamRandomSingleBase)
QFX_RUNTIME_CLASS_ACCESSORS(FXIntSequenceParamRandomSequenceBase)
QFX_RUNTIME_CLASS_ACCESSORS(FXFloatSequenceParamRandomSingleBase)
QFX_RUNTIME_CLASS_ACCESSORS(FXFloatSequenceParamRandomSequenceBase)
QFX_RUNTIME_CLASS_ACCESSORS(FXRGBASequenceParamRandomSingleBase)
QFX_RUNTIME_CLASS_ACCESSORS(FXRGBASequenceParamRandomSequenceBase)
QFX_RUNTIME_CLASS_ACCESSORS(FXTickSequenceParamRandomSingleBase)
QFX_RUNTIME_CLASS_ACCESSORS(FXTickSequenceParamRandomSequenceBase)
QFX_RUNTIME_CLASS_ACCESSORS(FXIntSequenceParamRuntime)
QFX_RUNTIME_CLASS_ACCESSORS(FXIntLinearSequenceParamRuntime)
QFX_RUNTIME_CLASS_ACCESSORS(FXFloatSequenceParamRuntime)
QFX_RUNTIME_CLASS_ACCESSORS(FXFloatLinearSequenceParamRuntime)
QFX_RUNTIME_CLASS_ACCESSORS(FXRGBASequenceParamRuntime)
QFX_RUNTIME_CLASS_ACCESSORS(FXRGBALinearSequenceParamRuntime)
QFX_RUNTIME_CLASS_ACCESSORS(FXTickSequenceParamRuntime)
QFX_RUNTIME_CLASS_ACCESSORS(FXTickLinearSequenceParamRuntime)
}  // namespace QFX
