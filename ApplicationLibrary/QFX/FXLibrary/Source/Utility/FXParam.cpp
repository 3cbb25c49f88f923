#include "ApplicationLibrary/QFX/FXLibrary/Include/QFX/Utility/FXParam.h"

#include "ApplicationLibrary/QFX/FXLibrary/Include/QFX/Utility/FXParamClasses.h"
#include "ApplicationLibrary/QFX/FXLibrary/source/manager/FXCreatableEffect.h"
#include "ApplicationLibrary/QFX/FXLibrary/source/manager/FXSystem.h"

namespace QFX {

FXParam::~FXParam() {}

tl_uint32 FXParam::GetCurveSize(tl_int32) const { return 0; }

bool FXParam::WriteCurve(FXInstance*, FXCurveRecord*, tl_uint8**, FXRuntimeCurves*, tl_int32) { return false; }

bool FXParam::IsSameOrBaseClassOf(const FXParam* target) const {
  if (!target) return false;
  const TLRF::TLRuntimeClass* mine = GetRuntimeClass();
  const TLRF::TLRuntimeClass* theirs = target->GetRuntimeClass();
  return mine && theirs && theirs->IsDerivedFrom(mine);
}

void FXParam::Delete(FXParam* param) {
  if (!param || param->IsFromImage()) return;
  delete param;
}

// Every parameter block is 16-aligned: the classes holding 16-byte vectors need it and
// the default new alignment would not ask for it.
void* FXParam::operator new(std::size_t size) noexcept { return QfxAlloc(size, 16); }
void* FXParam::operator new(std::size_t size, std::align_val_t alignment) noexcept {
  return QfxAlloc(size, static_cast<tl_size>(alignment));
}
void FXParam::operator delete(void* block, std::size_t size) noexcept { QfxFree(block, size, 16); }
void FXParam::operator delete(void* block, std::size_t size, std::align_val_t alignment) noexcept {
  QfxFree(block, size, static_cast<tl_size>(alignment));
}

FXParamPlaceholder::~FXParamPlaceholder() {}

namespace {

// The shared defaults of the parent references: made on first use, kept to the end.
template <class T, class V>
FXParam* DefaultOf(const V& value) {
  static T* object = [&value] {
    static T storage;
    storage.value = value;
    return &storage;
  }();
  return object;
}

}  // namespace

FXParam* FXParamParentRefDefault(tl_int32 dataType) {
  switch (dataType) {
    case kFXDataInt:
      return DefaultOf<FXIntParamReal>(0);
    case kFXDataFloat:
      return DefaultOf<FXFloatParamReal>(0.0f);
    case kFXDataRGBA:
      return DefaultOf<FXRGBAParamReal>(FXColorRGBA{1.0f, 1.0f, 1.0f, 1.0f});
    case kFXDataTick:
      return DefaultOf<FXTickParamReal>(0.0f);
    case kFXDataBillboard:
      return DefaultOf<FXBillboardParamReal>(0u);
    case kFXDataSound:
      return DefaultOf<FXSoundParamReal>(0u);
    case kFXDataRenderModel:
      return DefaultOf<FXRenderModelParamReal>(0u);
    default:
      return nullptr;
  }
}

template <class Self, class Base>
bool FXDefinitionParamReal<Self, Base>::Release() {
  if (!this->IsFromImage()) {
    delete overrides;
    delete second;
  }
  overrides = nullptr;
  second = nullptr;
  return true;
}

template <class Self, class Base>
bool FXDefinitionParamReal<Self, Base>::BindOverrides(FXClusterPart* owner) {
  return overrides ? overrides->BindTo(owner) : false;
}

namespace {

// A copy of a set for an instance; null when there is none or it cannot be made.
FXParamSet* CopySet(const FXParamSet* source, FXInstance* instance, TLKR::TLAllocator* allocator) {
  if (!source) return nullptr;
  FXParamSet* copy = new FXParamSet();
  if (copy && !copy->CopyFrom(allocator, instance, *source)) {
    delete copy;
    return nullptr;
  }
  return copy;
}

}  // namespace

template <class Self, class Base>
FXParam* FXDefinitionParamReal<Self, Base>::Clone(FXInstance* instance, TLKR::TLAllocator* allocator, tl_int32) {
  Self* copy = new Self();
  if (!copy) return nullptr;
  copy->id = id;
  copy->overrides = CopySet(overrides, instance, allocator);
  copy->second = CopySet(second, instance, allocator);
  if ((overrides && !copy->overrides) || (second && !copy->second)) {
    delete copy;
    return nullptr;
  }
  return copy;
}

template <class Self, class Base>
bool FXDefinitionParamReal<Self, Base>::CopyTo(FXParam* target, TLKR::TLAllocator* allocator) {
  if (!this->IsSameOrBaseClassOf(target)) return false;
  Self* t = static_cast<Self*>(target);
  if (t == this) return true;
  t->Release();
  t->id = id;
  t->overrides = CopySet(overrides, nullptr, allocator);
  t->second = CopySet(second, nullptr, allocator);
  if (t->overrides) t->overrides->CreateHandler(this->GetDataType(), id, allocator);
  return true;
}

template class FXDefinitionParamReal<FXEffectParamReal, FXEffectParam>;
template class FXDefinitionParamReal<FXActionParamReal, FXActionParam>;
template class FXDefinitionParamReal<FXCallbackParamReal, FXCallbackParam>;

}  // namespace QFX

// Runtime classes of the parameter classes, with their bases.
namespace QFX {
TL_IMPLEMENT_RUNTIME_CLASS(FXParam, "FXParam");
TL_IMPLEMENT_RUNTIME_CLASS(FXIntParam, "FXIntParam");
TL_RUNTIME_BASE_CLASS(FXIntParam, FXParam);
TL_IMPLEMENT_RUNTIME_CLASS(FXFloatParam, "FXFloatParam");
TL_RUNTIME_BASE_CLASS(FXFloatParam, FXParam);
TL_IMPLEMENT_RUNTIME_CLASS(FXRGBAParam, "FXRGBAParam");
TL_RUNTIME_BASE_CLASS(FXRGBAParam, FXParam);
TL_IMPLEMENT_RUNTIME_CLASS(FXPosParam, "FXPosParam");
TL_RUNTIME_BASE_CLASS(FXPosParam, FXParam);
TL_IMPLEMENT_RUNTIME_CLASS(FXPosDirParam, "FXPosDirParam");
TL_RUNTIME_BASE_CLASS(FXPosDirParam, FXParam);
TL_IMPLEMENT_RUNTIME_CLASS(FXTickParam, "FXTickParam");
TL_RUNTIME_BASE_CLASS(FXTickParam, FXParam);
TL_IMPLEMENT_RUNTIME_CLASS(FXBillboardParam, "FXBillboardParam");
TL_RUNTIME_BASE_CLASS(FXBillboardParam, FXParam);
TL_IMPLEMENT_RUNTIME_CLASS(FXRenderModelParam, "FXRenderModelParam");
TL_RUNTIME_BASE_CLASS(FXRenderModelParam, FXParam);
TL_IMPLEMENT_RUNTIME_CLASS(FXInstanceParam, "FXInstanceParam");
TL_RUNTIME_BASE_CLASS(FXInstanceParam, FXParam);
TL_IMPLEMENT_RUNTIME_CLASS(FXElementParam, "FXElementParam");
TL_RUNTIME_BASE_CLASS(FXElementParam, FXParam);
TL_IMPLEMENT_RUNTIME_CLASS(FXSoundParam, "FXSoundParam");
TL_RUNTIME_BASE_CLASS(FXSoundParam, FXParam);
TL_IMPLEMENT_RUNTIME_CLASS(FXAnimationParam, "FXAnimationParam");
TL_RUNTIME_BASE_CLASS(FXAnimationParam, FXParam);
TL_IMPLEMENT_RUNTIME_CLASS(FXEffectParam, "FXEffectParam");
TL_RUNTIME_BASE_CLASS(FXEffectParam, FXParam);
TL_IMPLEMENT_RUNTIME_CLASS(FXActionParam, "FXActionParam");
TL_RUNTIME_BASE_CLASS(FXActionParam, FXParam);
TL_IMPLEMENT_RUNTIME_CLASS(FXCallbackParam, "FXCallbackParam");
TL_RUNTIME_BASE_CLASS(FXCallbackParam, FXParam);
TL_IMPLEMENT_RUNTIME_CLASS(FXIntArrayParam, "FXIntArrayParam");
TL_RUNTIME_BASE_CLASS(FXIntArrayParam, FXParam);
TL_IMPLEMENT_RUNTIME_CLASS(FXFloatArrayParam, "FXFloatArrayParam");
TL_RUNTIME_BASE_CLASS(FXFloatArrayParam, FXParam);
TL_IMPLEMENT_RUNTIME_CLASS(FXRGBAArrayParam, "FXRGBAArrayParam");
TL_RUNTIME_BASE_CLASS(FXRGBAArrayParam, FXParam);
TL_IMPLEMENT_RUNTIME_CLASS(FXPosArrayParam, "FXPosArrayParam");
TL_RUNTIME_BASE_CLASS(FXPosArrayParam, FXParam);
TL_IMPLEMENT_RUNTIME_CLASS(FXPosDirArrayParam, "FXPosDirArrayParam");
TL_RUNTIME_BASE_CLASS(FXPosDirArrayParam, FXParam);
TL_IMPLEMENT_RUNTIME_CLASS(FXIntSequenceParam, "FXIntSequenceParam");
TL_RUNTIME_BASE_CLASS(FXIntSequenceParam, FXParam);
TL_IMPLEMENT_RUNTIME_CLASS(FXFloatSequenceParam, "FXFloatSequenceParam");
TL_RUNTIME_BASE_CLASS(FXFloatSequenceParam, FXParam);
TL_IMPLEMENT_RUNTIME_CLASS(FXRGBASequenceParam, "FXRGBASequenceParam");
TL_RUNTIME_BASE_CLASS(FXRGBASequenceParam, FXParam);
TL_IMPLEMENT_RUNTIME_CLASS(FXPosSequenceParam, "FXPosSequenceParam");
TL_RUNTIME_BASE_CLASS(FXPosSequenceParam, FXParam);
TL_IMPLEMENT_RUNTIME_CLASS(FXPosDirSequenceParam, "FXPosDirSequenceParam");
TL_RUNTIME_BASE_CLASS(FXPosDirSequenceParam, FXParam);
TL_IMPLEMENT_RUNTIME_CLASS(FXTickSequenceParam, "FXTickSequenceParam");
TL_RUNTIME_BASE_CLASS(FXTickSequenceParam, FXParam);
TL_IMPLEMENT_RUNTIME_CLASS(FXIntParamReal, "FXIntParamReal");
TL_RUNTIME_BASE_CLASS(FXIntParamReal, FXIntParam);
TL_IMPLEMENT_RUNTIME_CLASS(FXFloatParamReal, "FXFloatParamReal");
TL_RUNTIME_BASE_CLASS(FXFloatParamReal, FXFloatParam);
TL_IMPLEMENT_RUNTIME_CLASS(FXRGBAParamReal, "FXRGBAParamReal");
TL_RUNTIME_BASE_CLASS(FXRGBAParamReal, FXRGBAParam);
TL_IMPLEMENT_RUNTIME_CLASS(FXPosParamReal, "FXPosParamReal");
TL_RUNTIME_BASE_CLASS(FXPosParamReal, FXPosParam);
TL_IMPLEMENT_RUNTIME_CLASS(FXPosDirParamReal, "FXPosDirParamReal");
TL_RUNTIME_BASE_CLASS(FXPosDirParamReal, FXPosDirParam);
TL_IMPLEMENT_RUNTIME_CLASS(FXTickParamReal, "FXTickParamReal");
TL_RUNTIME_BASE_CLASS(FXTickParamReal, FXTickParam);
TL_IMPLEMENT_RUNTIME_CLASS(FXBillboardParamReal, "FXBillboardParamReal");
TL_RUNTIME_BASE_CLASS(FXBillboardParamReal, FXBillboardParam);
TL_IMPLEMENT_RUNTIME_CLASS(FXRenderModelParamReal, "FXRenderModelParamReal");
TL_RUNTIME_BASE_CLASS(FXRenderModelParamReal, FXRenderModelParam);
TL_IMPLEMENT_RUNTIME_CLASS(FXInstanceParamReal, "FXInstanceParamReal");
TL_RUNTIME_BASE_CLASS(FXInstanceParamReal, FXInstanceParam);
TL_IMPLEMENT_RUNTIME_CLASS(FXElementParamReal, "FXElementParamReal");
TL_RUNTIME_BASE_CLASS(FXElementParamReal, FXElementParam);
TL_IMPLEMENT_RUNTIME_CLASS(FXSoundParamReal, "FXSoundParamReal");
TL_RUNTIME_BASE_CLASS(FXSoundParamReal, FXSoundParam);
TL_IMPLEMENT_RUNTIME_CLASS(FXAnimationParamReal, "FXAnimationParamReal");
TL_RUNTIME_BASE_CLASS(FXAnimationParamReal, FXAnimationParam);
TL_IMPLEMENT_RUNTIME_CLASS(FXEffectParamReal, "FXEffectParamReal");
TL_RUNTIME_BASE_CLASS(FXEffectParamReal, FXEffectParam);
TL_IMPLEMENT_RUNTIME_CLASS(FXActionParamReal, "FXActionParamReal");
TL_RUNTIME_BASE_CLASS(FXActionParamReal, FXActionParam);
TL_IMPLEMENT_RUNTIME_CLASS(FXCallbackParamReal, "FXCallbackParamReal");
TL_RUNTIME_BASE_CLASS(FXCallbackParamReal, FXCallbackParam);
TL_IMPLEMENT_RUNTIME_CLASS(FXIntArrayParamReal, "FXIntArrayParamReal");
TL_RUNTIME_BASE_CLASS(FXIntArrayParamReal, FXIntArrayParam);
TL_IMPLEMENT_RUNTIME_CLASS(FXFloatArrayParamReal, "FXFloatArrayParamReal");
TL_RUNTIME_BASE_CLASS(FXFloatArrayParamReal, FXFloatArrayParam);
TL_IMPLEMENT_RUNTIME_CLASS(FXRGBAArrayParamReal, "FXRGBAArrayParamReal");
TL_RUNTIME_BASE_CLASS(FXRGBAArrayParamReal, FXRGBAArrayParam);
TL_IMPLEMENT_RUNTIME_CLASS(FXPosArrayParamReal, "FXPosArrayParamReal");
TL_RUNTIME_BASE_CLASS(FXPosArrayParamReal, FXPosArrayParam);
TL_IMPLEMENT_RUNTIME_CLASS(FXPosDirArrayParamReal, "FXPosDirArrayParamReal");
TL_RUNTIME_BASE_CLASS(FXPosDirArrayParamReal, FXPosDirArrayParam);
TL_IMPLEMENT_RUNTIME_CLASS(FXIntSequenceParamReal, "FXIntSequenceParamReal");
TL_RUNTIME_BASE_CLASS(FXIntSequenceParamReal, FXIntSequenceParam);
TL_IMPLEMENT_RUNTIME_CLASS(FXIntCyclicSequenceParamReal, "FXIntCyclicSequenceParamReal");
TL_RUNTIME_BASE_CLASS(FXIntCyclicSequenceParamReal, FXIntSequenceParam);
TL_IMPLEMENT_RUNTIME_CLASS(FXIntLinearSequenceParamReal, "FXIntLinearSequenceParamReal");
TL_RUNTIME_BASE_CLASS(FXIntLinearSequenceParamReal, FXIntSequenceParam);
TL_IMPLEMENT_RUNTIME_CLASS(FXIntLinearCyclicSequenceParamReal, "FXIntLinearCyclicSequenceParamReal");
TL_RUNTIME_BASE_CLASS(FXIntLinearCyclicSequenceParamReal, FXIntSequenceParam);
TL_IMPLEMENT_RUNTIME_CLASS(FXFloatSequenceParamReal, "FXFloatSequenceParamReal");
TL_RUNTIME_BASE_CLASS(FXFloatSequenceParamReal, FXFloatSequenceParam);
TL_IMPLEMENT_RUNTIME_CLASS(FXFloatCyclicSequenceParamReal, "FXFloatCyclicSequenceParamReal");
TL_RUNTIME_BASE_CLASS(FXFloatCyclicSequenceParamReal, FXFloatSequenceParam);
TL_IMPLEMENT_RUNTIME_CLASS(FXFloatLinearSequenceParamReal, "FXFloatLinearSequenceParamReal");
TL_RUNTIME_BASE_CLASS(FXFloatLinearSequenceParamReal, FXFloatSequenceParam);
TL_IMPLEMENT_RUNTIME_CLASS(FXFloatLinearCyclicSequenceParamReal, "FXFloatLinearCyclicSequenceParamReal");
TL_RUNTIME_BASE_CLASS(FXFloatLinearCyclicSequenceParamReal, FXFloatSequenceParam);
TL_IMPLEMENT_RUNTIME_CLASS(FXFloatCubicSequenceParamReal, "FXFloatCubicSequenceParamReal");
TL_RUNTIME_BASE_CLASS(FXFloatCubicSequenceParamReal, FXFloatSequenceParam);
TL_IMPLEMENT_RUNTIME_CLASS(FXFloatCubicCyclicSequenceParamReal, "FXFloatCubicCyclicSequenceParamReal");
TL_RUNTIME_BASE_CLASS(FXFloatCubicCyclicSequenceParamReal, FXFloatSequenceParam);
TL_IMPLEMENT_RUNTIME_CLASS(FXRGBASequenceParamReal, "FXRGBASequenceParamReal");
TL_RUNTIME_BASE_CLASS(FXRGBASequenceParamReal, FXRGBASequenceParam);
TL_IMPLEMENT_RUNTIME_CLASS(FXRGBACyclicSequenceParamReal, "FXRGBACyclicSequenceParamReal");
TL_RUNTIME_BASE_CLASS(FXRGBACyclicSequenceParamReal, FXRGBASequenceParam);
TL_IMPLEMENT_RUNTIME_CLASS(FXRGBALinearSequenceParamReal, "FXRGBALinearSequenceParamReal");
TL_RUNTIME_BASE_CLASS(FXRGBALinearSequenceParamReal, FXRGBASequenceParam);
TL_IMPLEMENT_RUNTIME_CLASS(FXRGBALinearCyclicSequenceParamReal, "FXRGBALinearCyclicSequenceParamReal");
TL_RUNTIME_BASE_CLASS(FXRGBALinearCyclicSequenceParamReal, FXRGBASequenceParam);
TL_IMPLEMENT_RUNTIME_CLASS(FXRGBACubicSequenceParamReal, "FXRGBACubicSequenceParamReal");
TL_RUNTIME_BASE_CLASS(FXRGBACubicSequenceParamReal, FXRGBASequenceParam);
TL_IMPLEMENT_RUNTIME_CLASS(FXRGBACubicCyclicSequenceParamReal, "FXRGBACubicCyclicSequenceParamReal");
TL_RUNTIME_BASE_CLASS(FXRGBACubicCyclicSequenceParamReal, FXRGBASequenceParam);
TL_IMPLEMENT_RUNTIME_CLASS(FXPosSequenceParamReal, "FXPosSequenceParamReal");
TL_RUNTIME_BASE_CLASS(FXPosSequenceParamReal, FXPosSequenceParam);
TL_IMPLEMENT_RUNTIME_CLASS(FXPosCyclicSequenceParamReal, "FXPosCyclicSequenceParamReal");
TL_RUNTIME_BASE_CLASS(FXPosCyclicSequenceParamReal, FXPosSequenceParam);
TL_IMPLEMENT_RUNTIME_CLASS(FXPosLinearSequenceParamReal, "FXPosLinearSequenceParamReal");
TL_RUNTIME_BASE_CLASS(FXPosLinearSequenceParamReal, FXPosSequenceParam);
TL_IMPLEMENT_RUNTIME_CLASS(FXPosLinearCyclicSequenceParamReal, "FXPosLinearCyclicSequenceParamReal");
TL_RUNTIME_BASE_CLASS(FXPosLinearCyclicSequenceParamReal, FXPosSequenceParam);
TL_IMPLEMENT_RUNTIME_CLASS(FXPosCubicSequenceParamReal, "FXPosCubicSequenceParamReal");
TL_RUNTIME_BASE_CLASS(FXPosCubicSequenceParamReal, FXPosSequenceParam);
TL_IMPLEMENT_RUNTIME_CLASS(FXPosCubicCyclicSequenceParamReal, "FXPosCubicCyclicSequenceParamReal");
TL_RUNTIME_BASE_CLASS(FXPosCubicCyclicSequenceParamReal, FXPosSequenceParam);
TL_IMPLEMENT_RUNTIME_CLASS(FXPosDirSequenceParamReal, "FXPosDirSequenceParamReal");
TL_RUNTIME_BASE_CLASS(FXPosDirSequenceParamReal, FXPosDirSequenceParam);
TL_IMPLEMENT_RUNTIME_CLASS(FXPosDirCyclicSequenceParamReal, "FXPosDirCyclicSequenceParamReal");
TL_RUNTIME_BASE_CLASS(FXPosDirCyclicSequenceParamReal, FXPosDirSequenceParam);
TL_IMPLEMENT_RUNTIME_CLASS(FXPosDirLinearSequenceParamReal, "FXPosDirLinearSequenceParamReal");
TL_RUNTIME_BASE_CLASS(FXPosDirLinearSequenceParamReal, FXPosDirSequenceParam);
TL_IMPLEMENT_RUNTIME_CLASS(FXPosDirLinearCyclicSequenceParamReal, "FXPosDirLinearCyclicSequenceParamReal");
TL_RUNTIME_BASE_CLASS(FXPosDirLinearCyclicSequenceParamReal, FXPosDirSequenceParam);
TL_IMPLEMENT_RUNTIME_CLASS(FXTickSequenceParamReal, "FXTickSequenceParamReal");
TL_RUNTIME_BASE_CLASS(FXTickSequenceParamReal, FXTickSequenceParam);
TL_IMPLEMENT_RUNTIME_CLASS(FXTickLinearSequenceParamReal, "FXTickLinearSequenceParamReal");
TL_RUNTIME_BASE_CLASS(FXTickLinearSequenceParamReal, FXTickSequenceParam);
TL_IMPLEMENT_RUNTIME_CLASS(FXIntParamRef, "FXIntParamRef");
TL_RUNTIME_BASE_CLASS(FXIntParamRef, FXIntParam);
TL_IMPLEMENT_RUNTIME_CLASS(FXIntArrayParamRef, "FXIntArrayParamRef");
TL_RUNTIME_BASE_CLASS(FXIntArrayParamRef, FXIntArrayParam);
TL_IMPLEMENT_RUNTIME_CLASS(FXIntSequenceParamRef, "FXIntSequenceParamRef");
TL_RUNTIME_BASE_CLASS(FXIntSequenceParamRef, FXIntSequenceParam);
TL_IMPLEMENT_RUNTIME_CLASS(FXFloatParamRef, "FXFloatParamRef");
TL_RUNTIME_BASE_CLASS(FXFloatParamRef, FXFloatParam);
TL_IMPLEMENT_RUNTIME_CLASS(FXFloatArrayParamRef, "FXFloatArrayParamRef");
TL_RUNTIME_BASE_CLASS(FXFloatArrayParamRef, FXFloatArrayParam);
TL_IMPLEMENT_RUNTIME_CLASS(FXFloatSequenceParamRef, "FXFloatSequenceParamRef");
TL_RUNTIME_BASE_CLASS(FXFloatSequenceParamRef, FXFloatSequenceParam);
TL_IMPLEMENT_RUNTIME_CLASS(FXRGBAParamRef, "FXRGBAParamRef");
TL_RUNTIME_BASE_CLASS(FXRGBAParamRef, FXRGBAParam);
TL_IMPLEMENT_RUNTIME_CLASS(FXRGBAArrayParamRef, "FXRGBAArrayParamRef");
TL_RUNTIME_BASE_CLASS(FXRGBAArrayParamRef, FXRGBAArrayParam);
TL_IMPLEMENT_RUNTIME_CLASS(FXRGBASequenceParamRef, "FXRGBASequenceParamRef");
TL_RUNTIME_BASE_CLASS(FXRGBASequenceParamRef, FXRGBASequenceParam);
TL_IMPLEMENT_RUNTIME_CLASS(FXPosParamRef, "FXPosParamRef");
TL_RUNTIME_BASE_CLASS(FXPosParamRef, FXPosParam);
TL_IMPLEMENT_RUNTIME_CLASS(FXPosArrayParamRef, "FXPosArrayParamRef");
TL_RUNTIME_BASE_CLASS(FXPosArrayParamRef, FXPosArrayParam);
TL_IMPLEMENT_RUNTIME_CLASS(FXPosSequenceParamRef, "FXPosSequenceParamRef");
TL_RUNTIME_BASE_CLASS(FXPosSequenceParamRef, FXPosSequenceParam);
TL_IMPLEMENT_RUNTIME_CLASS(FXPosDirParamRef, "FXPosDirParamRef");
TL_RUNTIME_BASE_CLASS(FXPosDirParamRef, FXPosDirParam);
TL_IMPLEMENT_RUNTIME_CLASS(FXPosDirArrayParamRef, "FXPosDirArrayParamRef");
TL_RUNTIME_BASE_CLASS(FXPosDirArrayParamRef, FXPosDirArrayParam);
TL_IMPLEMENT_RUNTIME_CLASS(FXPosDirSequenceParamRef, "FXPosDirSequenceParamRef");
TL_RUNTIME_BASE_CLASS(FXPosDirSequenceParamRef, FXPosDirSequenceParam);
TL_IMPLEMENT_RUNTIME_CLASS(FXEffectParamRef, "FXEffectParamRef");
TL_RUNTIME_BASE_CLASS(FXEffectParamRef, FXEffectParam);
TL_IMPLEMENT_RUNTIME_CLASS(FXActionParamRef, "FXActionParamRef");
TL_RUNTIME_BASE_CLASS(FXActionParamRef, FXActionParam);
TL_IMPLEMENT_RUNTIME_CLASS(FXCallbackParamRef, "FXCallbackParamRef");
TL_RUNTIME_BASE_CLASS(FXCallbackParamRef, FXCallbackParam);
TL_IMPLEMENT_RUNTIME_CLASS(FXBillboardParamRef, "FXBillboardParamRef");
TL_RUNTIME_BASE_CLASS(FXBillboardParamRef, FXBillboardParam);
TL_IMPLEMENT_RUNTIME_CLASS(FXRenderModelParamRef, "FXRenderModelParamRef");
TL_RUNTIME_BASE_CLASS(FXRenderModelParamRef, FXRenderModelParam);
TL_IMPLEMENT_RUNTIME_CLASS(FXInstanceParamRef, "FXInstanceParamRef");
TL_RUNTIME_BASE_CLASS(FXInstanceParamRef, FXInstanceParam);
TL_IMPLEMENT_RUNTIME_CLASS(FXElementParamRef, "FXElementParamRef");
TL_RUNTIME_BASE_CLASS(FXElementParamRef, FXElementParam);
TL_IMPLEMENT_RUNTIME_CLASS(FXSoundParamRef, "FXSoundParamRef");
TL_RUNTIME_BASE_CLASS(FXSoundParamRef, FXSoundParam);
TL_IMPLEMENT_RUNTIME_CLASS(FXAnimationParamRef, "FXAnimationParamRef");
TL_RUNTIME_BASE_CLASS(FXAnimationParamRef, FXAnimationParam);
TL_IMPLEMENT_RUNTIME_CLASS(FXTickParamRef, "FXTickParamRef");
TL_RUNTIME_BASE_CLASS(FXTickParamRef, FXTickParam);
TL_IMPLEMENT_RUNTIME_CLASS(FXTickSequenceParamRef, "FXTickSequenceParamRef");
TL_RUNTIME_BASE_CLASS(FXTickSequenceParamRef, FXTickSequenceParam);
TL_IMPLEMENT_RUNTIME_CLASS(FXIntParamParentRef, "FXIntParamParentRef");
TL_RUNTIME_BASE_CLASS(FXIntParamParentRef, FXIntParam);
TL_IMPLEMENT_RUNTIME_CLASS(FXFloatParamParentRef, "FXFloatParamParentRef");
TL_RUNTIME_BASE_CLASS(FXFloatParamParentRef, FXFloatParam);
TL_IMPLEMENT_RUNTIME_CLASS(FXRGBAParamParentRef, "FXRGBAParamParentRef");
TL_RUNTIME_BASE_CLASS(FXRGBAParamParentRef, FXRGBAParam);
TL_IMPLEMENT_RUNTIME_CLASS(FXBillboardParamParentRef, "FXBillboardParamParentRef");
TL_RUNTIME_BASE_CLASS(FXBillboardParamParentRef, FXBillboardParam);
TL_IMPLEMENT_RUNTIME_CLASS(FXSoundParamParentRef, "FXSoundParamParentRef");
TL_RUNTIME_BASE_CLASS(FXSoundParamParentRef, FXSoundParam);
TL_IMPLEMENT_RUNTIME_CLASS(FXRenderModelParamParentRef, "FXRenderModelParamParentRef");
TL_RUNTIME_BASE_CLASS(FXRenderModelParamParentRef, FXRenderModelParam);
TL_IMPLEMENT_RUNTIME_CLASS(FXTickParamParentRef, "FXTickParamParentRef");
TL_RUNTIME_BASE_CLASS(FXTickParamParentRef, FXTickParam);
TL_IMPLEMENT_RUNTIME_CLASS(FXIntSequenceParamRandomSingleBase, "FXIntSequenceParamRandomSingleBase");
TL_RUNTIME_BASE_CLASS(FXIntSequenceParamRandomSingleBase, FXIntSequenceParam);
TL_IMPLEMENT_RUNTIME_CLASS(FXIntSequenceParamRandomSequenceBase, "FXIntSequenceParamRandomSequenceBase");
TL_RUNTIME_BASE_CLASS(FXIntSequenceParamRandomSequenceBase, FXIntSequenceParam);
TL_IMPLEMENT_RUNTIME_CLASS(FXFloatSequenceParamRandomSingleBase, "FXFloatSequenceParamRandomSingleBase");
TL_RUNTIME_BASE_CLASS(FXFloatSequenceParamRandomSingleBase, FXFloatSequenceParam);
TL_IMPLEMENT_RUNTIME_CLASS(FXFloatSequenceParamRandomSequenceBase, "FXFloatSequenceParamRandomSequenceBase");
TL_RUNTIME_BASE_CLASS(FXFloatSequenceParamRandomSequenceBase, FXFloatSequenceParam);
TL_IMPLEMENT_RUNTIME_CLASS(FXRGBASequenceParamRandomSingleBase, "FXRGBASequenceParamRandomSingleBase");
TL_RUNTIME_BASE_CLASS(FXRGBASequenceParamRandomSingleBase, FXRGBASequenceParam);
TL_IMPLEMENT_RUNTIME_CLASS(FXRGBASequenceParamRandomSequenceBase, "FXRGBASequenceParamRandomSequenceBase");
TL_RUNTIME_BASE_CLASS(FXRGBASequenceParamRandomSequenceBase, FXRGBASequenceParam);
TL_IMPLEMENT_RUNTIME_CLASS(FXTickSequenceParamRandomSingleBase, "FXTickSequenceParamRandomSingleBase");
TL_RUNTIME_BASE_CLASS(FXTickSequenceParamRandomSingleBase, FXTickSequenceParam);
TL_IMPLEMENT_RUNTIME_CLASS(FXTickSequenceParamRandomSequenceBase, "FXTickSequenceParamRandomSequenceBase");
TL_RUNTIME_BASE_CLASS(FXTickSequenceParamRandomSequenceBase, FXTickSequenceParam);
TL_IMPLEMENT_RUNTIME_CLASS(FXIntSequenceParamRuntime, "FXIntSequenceParamRuntime");
TL_RUNTIME_BASE_CLASS(FXIntSequenceParamRuntime, FXIntSequenceParamReal);
TL_IMPLEMENT_RUNTIME_CLASS(FXIntLinearSequenceParamRuntime, "FXIntLinearSequenceParamRuntime");
TL_RUNTIME_BASE_CLASS(FXIntLinearSequenceParamRuntime, FXIntLinearSequenceParamReal);
TL_IMPLEMENT_RUNTIME_CLASS(FXFloatSequenceParamRuntime, "FXFloatSequenceParamRuntime");
TL_RUNTIME_BASE_CLASS(FXFloatSequenceParamRuntime, FXFloatSequenceParamReal);
TL_IMPLEMENT_RUNTIME_CLASS(FXFloatLinearSequenceParamRuntime, "FXFloatLinearSequenceParamRuntime");
TL_RUNTIME_BASE_CLASS(FXFloatLinearSequenceParamRuntime, FXFloatLinearSequenceParamReal);
TL_IMPLEMENT_RUNTIME_CLASS(FXRGBASequenceParamRuntime, "FXRGBASequenceParamRuntime");
TL_RUNTIME_BASE_CLASS(FXRGBASequenceParamRuntime, FXRGBASequenceParamReal);
TL_IMPLEMENT_RUNTIME_CLASS(FXRGBALinearSequenceParamRuntime, "FXRGBALinearSequenceParamRuntime");
TL_RUNTIME_BASE_CLASS(FXRGBALinearSequenceParamRuntime, FXRGBALinearSequenceParamReal);
TL_IMPLEMENT_RUNTIME_CLASS(FXTickSequenceParamRuntime, "FXTickSequenceParamRuntime");
TL_RUNTIME_BASE_CLASS(FXTickSequenceParamRuntime, FXTickSequenceParamReal);
TL_IMPLEMENT_RUNTIME_CLASS(FXTickLinearSequenceParamRuntime, "FXTickLinearSequenceParamRuntime");
TL_RUNTIME_BASE_CLASS(FXTickLinearSequenceParamRuntime, FXTickLinearSequenceParamReal);
}  // namespace QFX
