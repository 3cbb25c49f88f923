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

// Runtime classes of the nodes, with their bases.
#define QFX_NODE(Class, Name, Base) \
  TL_REGISTER_RUNTIME_CLASS(Class, Name); \
  TL_RUNTIME_BASE_CLASS(Class, Base)
TL_REGISTER_RUNTIME_CLASS(FXEvaluatable<tl_float32>, "FXEvaluatable<tl_float32>");
TL_REGISTER_RUNTIME_CLASS(FXEvaluatable<tl_int32>, "FXEvaluatable<tl_int32>");
QFX_NODE(FXEvaluatableArithmeticOperator<tl_float32>, "FXEvaluatableArithmeticOperator<tl_float32>",
         FXEvaluatable<tl_float32>);
QFX_NODE(FXEvaluatableArithmeticOperator<tl_int32>, "FXEvaluatableArithmeticOperator<tl_int32>",
         FXEvaluatable<tl_int32>);
QFX_NODE(FXEvaluatableLogicalOperator<tl_float32>, "FXEvaluatableLogicalOperator<tl_float32>", FXEvaluatable<tl_int32>);
QFX_NODE(FXEvaluatableLogicalOperator<tl_int32>, "FXEvaluatableLogicalOperator<tl_int32>", FXEvaluatable<tl_int32>);
QFX_NODE(FXEvaluatableConstant<tl_float32>, "FXEvaluatableConstant<tl_float32>", FXEvaluatable<tl_float32>);
QFX_NODE(FXEvaluatableCurrentTick<tl_float32>, "FXEvaluatableCurrentTick<tl_float32>", FXEvaluatable<tl_float32>);
QFX_NODE(FXEvaluatableTotalTick<tl_float32>, "FXEvaluatableTotalTick<tl_float32>", FXEvaluatable<tl_float32>);
QFX_NODE(FXEvaluatableFloatReference, "FXEvaluatableFloatReference", FXEvaluatable<tl_float32>);
QFX_NODE(FXEvaluatableTickToSecondReference, "FXEvaluatableTickToSecondReference", FXEvaluatable<tl_float32>);
QFX_NODE(FXEvaluatableOperatorAdd<tl_float32>, "FXEvaluatableOperatorAdd<tl_float32>",
         FXEvaluatableArithmeticOperator<tl_float32>);
QFX_NODE(FXEvaluatableOperatorSub<tl_float32>, "FXEvaluatableOperatorSub<tl_float32>",
         FXEvaluatableArithmeticOperator<tl_float32>);
QFX_NODE(FXEvaluatableOperatorMul<tl_float32>, "FXEvaluatableOperatorMul<tl_float32>",
         FXEvaluatableArithmeticOperator<tl_float32>);
QFX_NODE(FXEvaluatableOperatorDiv<tl_float32>, "FXEvaluatableOperatorDiv<tl_float32>",
         FXEvaluatableArithmeticOperator<tl_float32>);
QFX_NODE(FXEvaluatableOperatorGE<tl_float32>, "FXEvaluatableOperatorGE<tl_float32>",
         FXEvaluatableLogicalOperator<tl_float32>);
QFX_NODE(FXEvaluatableOperatorGT<tl_float32>, "FXEvaluatableOperatorGT<tl_float32>",
         FXEvaluatableLogicalOperator<tl_float32>);
QFX_NODE(FXEvaluatableOperatorLE<tl_float32>, "FXEvaluatableOperatorLE<tl_float32>",
         FXEvaluatableLogicalOperator<tl_float32>);
QFX_NODE(FXEvaluatableOperatorLT<tl_float32>, "FXEvaluatableOperatorLT<tl_float32>",
         FXEvaluatableLogicalOperator<tl_float32>);
QFX_NODE(FXEvaluatableOperatorEQ<tl_float32>, "FXEvaluatableOperatorEQ<tl_float32>",
         FXEvaluatableLogicalOperator<tl_float32>);
QFX_NODE(FXEvaluatableOperatorNE<tl_float32>, "FXEvaluatableOperatorNE<tl_float32>",
         FXEvaluatableLogicalOperator<tl_float32>);
QFX_NODE(FXEvaluatableConstant<tl_int32>, "FXEvaluatableConstant<tl_int32>", FXEvaluatable<tl_int32>);
QFX_NODE(FXEvaluatableCurrentTick<tl_int32>, "FXEvaluatableCurrentTick<tl_int32>", FXEvaluatable<tl_int32>);
QFX_NODE(FXEvaluatableTotalTick<tl_int32>, "FXEvaluatableTotalTick<tl_int32>", FXEvaluatable<tl_int32>);
QFX_NODE(FXEvaluatableIntReference, "FXEvaluatableIntReference", FXEvaluatable<tl_int32>);
QFX_NODE(FXEvaluatableTickToMillisecondReference, "FXEvaluatableTickToMillisecondReference", FXEvaluatable<tl_int32>);
QFX_NODE(FXEvaluatableOperatorAdd<tl_int32>, "FXEvaluatableOperatorAdd<tl_int32>",
         FXEvaluatableArithmeticOperator<tl_int32>);
QFX_NODE(FXEvaluatableOperatorSub<tl_int32>, "FXEvaluatableOperatorSub<tl_int32>",
         FXEvaluatableArithmeticOperator<tl_int32>);
QFX_NODE(FXEvaluatableOperatorMul<tl_int32>, "FXEvaluatableOperatorMul<tl_int32>",
         FXEvaluatableArithmeticOperator<tl_int32>);
QFX_NODE(FXEvaluatableOperatorDiv<tl_int32>, "FXEvaluatableOperatorDiv<tl_int32>",
         FXEvaluatableArithmeticOperator<tl_int32>);
QFX_NODE(FXEvaluatableOperatorGE<tl_int32>, "FXEvaluatableOperatorGE<tl_int32>", FXEvaluatableLogicalOperator<tl_int32>);
QFX_NODE(FXEvaluatableOperatorGT<tl_int32>, "FXEvaluatableOperatorGT<tl_int32>", FXEvaluatableLogicalOperator<tl_int32>);
QFX_NODE(FXEvaluatableOperatorLE<tl_int32>, "FXEvaluatableOperatorLE<tl_int32>", FXEvaluatableLogicalOperator<tl_int32>);
QFX_NODE(FXEvaluatableOperatorLT<tl_int32>, "FXEvaluatableOperatorLT<tl_int32>", FXEvaluatableLogicalOperator<tl_int32>);
QFX_NODE(FXEvaluatableOperatorEQ<tl_int32>, "FXEvaluatableOperatorEQ<tl_int32>", FXEvaluatableLogicalOperator<tl_int32>);
QFX_NODE(FXEvaluatableOperatorNE<tl_int32>, "FXEvaluatableOperatorNE<tl_int32>", FXEvaluatableLogicalOperator<tl_int32>);
QFX_NODE(FXEvaluatableOperatorAnd<tl_int32>, "FXEvaluatableOperatorAnd<tl_int32>",
         FXEvaluatableLogicalOperator<tl_int32>);
QFX_NODE(FXEvaluatableOperatorOr<tl_int32>, "FXEvaluatableOperatorOr<tl_int32>", FXEvaluatableLogicalOperator<tl_int32>);
QFX_NODE(FXEvaluatableOperatorNot, "FXEvaluatableOperatorNot", FXEvaluatable<tl_int32>);
QFX_NODE(FXEvaluatableChildExists, "FXEvaluatableChildExists", FXEvaluatable<tl_int32>);
QFX_NODE(FXEvaluatableParentExists, "FXEvaluatableParentExists", FXEvaluatable<tl_int32>);
#undef QFX_NODE

}  // namespace QFX
