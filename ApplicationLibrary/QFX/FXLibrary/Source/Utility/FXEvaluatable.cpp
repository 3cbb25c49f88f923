#include "ApplicationLibrary/QFX/FXLibrary/Include/QFX/Utility/FXEvaluatable.h"

#include "ApplicationLibrary/QFX/FXLibrary/source/manager/FXInstance.h"
#include "ApplicationLibrary/QFX/FXLibrary/source/manager/FXSystem.h"

namespace QFX {

void* FXEvaluatableNode::operator new(std::size_t size) noexcept { return QfxAlloc(size, 16); }
void FXEvaluatableNode::operator delete(void* block, std::size_t size) noexcept { QfxFree(block, size, 16); }

tl_float32 FXEvaluatableInstanceTime(FXInstance* instance, bool total) {
  if (!instance) return 0.0f;
  return total ? instance->GetTotalTime() : instance->GetStateTime();
}

tl_int32 FXToMillisecondsInt(tl_float32 seconds) { return FXArith::Truncate(FXArith::ToMilliseconds(seconds)); }

tl_float32 FXEvaluatableFloatReference::Evaluate(FXInstance* instance, FXTick) {
  FXParam* p = Target(instance, kFXDataFloat);
  return p ? static_cast<FXFloatParam*>(p)->GetValue(instance) : 0.0f;
}

tl_int32 FXEvaluatableIntReference::Evaluate(FXInstance* instance, FXTick) {
  FXParam* p = Target(instance, kFXDataInt);
  return p ? static_cast<FXIntParam*>(p)->GetValue(instance) : 0;
}

tl_float32 FXEvaluatableTickToSecondReference::Evaluate(FXInstance* instance, FXTick) {
  FXParam* p = Target(instance, kFXDataTick);
  return p ? static_cast<FXTickParam*>(p)->GetValue(instance) : 0.0f;
}

tl_int32 FXEvaluatableTickToMillisecondReference::Evaluate(FXInstance* instance, FXTick) {
  FXParam* p = Target(instance, kFXDataTick);
  return p ? FXToMillisecondsInt(static_cast<FXTickParam*>(p)->GetValue(instance)) : 0;
}

FXEvaluatableOperatorNot::~FXEvaluatableOperatorNot() {
  if (!IsFromImage()) delete operand;
}

tl_int32 FXEvaluatableChildExists::Evaluate(FXInstance* instance, FXTick) {
  return instance ? instance->GetChildCount() : 0;
}

tl_int32 FXEvaluatableParentExists::Evaluate(FXInstance* instance, FXTick) {
  return instance && !instance->GetParentChanged() ? 1 : 0;
}


}  // namespace QFX
