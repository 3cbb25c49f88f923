// The effect types as the engine's reflection knows them, checked against a table of
// names and bases written out here.
#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <set>
#include <string>

#include "ApplicationLibrary/QFX/FXLibrary/Include/QFX/Utility/FXEffectTypes.h"
#include "ApplicationLibrary/QFX/FXLibrary/Include/QFX/Utility/FXParamTypeRegistry.h"
#include "ApplicationLibrary/QFX/FXLibrary/tests/QfxTestSupport.h"
#include "ClassLibrary/Core/Reflection/TLRuntimeClass.h"

namespace {

using namespace QFX;
using TLRF::TLRuntimeClass;

// These tests look up the effect types by name in the engine's reflection and compare each record
// with two parallel tables, kExpected and kWide, that share one index. The first test walks the
// tables and checks names, base classes, type keys, the library's own type list and the shape of
// the inheritance trees. The later tests rest on the same records: base chains, dynamic casts,
// destroying through a record, data type codes, and the table of stored layouts found by class
// index. A type added to the tables needs the same position in both, and the counts written into
// the tests have to follow.
struct NameAndBase {
  // The full registered spelling, template argument included, as in "FXEvaluatable<tl_int32>". It
  // serves both as the lookup key and as the text the record must give back.
  const char* name;
  // The immediate base only, not the root: FXIntSequenceParamRuntime names FXIntSequenceParamReal
  // here, and the rest of its chain follows from the other rows. A null pointer marks a root,
  // which must have no base class at all.
  const char* base;
};
// In registration order: the first run (implementation types, interfaces, parent
// references), then the second (array to matrix types, the expression nodes).
const NameAndBase kExpected[] = {
    {"FXIntParamReal", "FXIntParam"},
    {"FXIntParamRef", "FXIntParam"},
    {"FXIntParamPointer", "FXIntParam"},
    {"FXIntSequenceParamReal", "FXIntSequenceParam"},
    {"FXIntCyclicSequenceParamReal", "FXIntSequenceParam"},
    {"FXIntLinearSequenceParamReal", "FXIntSequenceParam"},
    {"FXIntLinearCyclicSequenceParamReal", "FXIntSequenceParam"},
    {"FXIntSequenceParamRef", "FXIntSequenceParam"},
    {"FXIntSequenceParamRandomSequenceBase", "FXIntSequenceParam"},
    {"FXIntSequenceParamRandomSingleBase", "FXIntSequenceParam"},
    {"FXIntSequenceParamRuntime", "FXIntSequenceParamReal"},
    {"FXIntLinearSequenceParamRuntime", "FXIntLinearSequenceParamReal"},
    {"FXIntArrayParamReal", "FXIntArrayParam"},
    {"FXIntArrayParamRef", "FXIntArrayParam"},
    {"FXFloatParamReal", "FXFloatParam"},
    {"FXFloatParamRef", "FXFloatParam"},
    {"FXFloatParamPointer", "FXFloatParam"},
    {"FXFloatSequenceParamReal", "FXFloatSequenceParam"},
    {"FXFloatCyclicSequenceParamReal", "FXFloatSequenceParam"},
    {"FXFloatLinearSequenceParamReal", "FXFloatSequenceParam"},
    {"FXFloatLinearCyclicSequenceParamReal", "FXFloatSequenceParam"},
    {"FXFloatCubicSequenceParamReal", "FXFloatSequenceParam"},
    {"FXFloatCubicCyclicSequenceParamReal", "FXFloatSequenceParam"},
    {"FXFloatSequenceParamRef", "FXFloatSequenceParam"},
    {"FXFloatSequenceParamRandomSequenceBase", "FXFloatSequenceParam"},
    {"FXFloatSequenceParamRandomSingleBase", "FXFloatSequenceParam"},
    {"FXFloatSequenceParamRuntime", "FXFloatSequenceParamReal"},
    {"FXFloatLinearSequenceParamRuntime", "FXFloatLinearSequenceParamReal"},
    {"FXPosDirArrayParamReal", "FXPosDirArrayParam"},
    {"FXPosDirArrayParamRef", "FXPosDirArrayParam"},
    {"FXEffectParamReal", "FXEffectParam"},
    {"FXEffectParamRef", "FXEffectParam"},
    {"FXEffectParamDirectRef", "FXEffectParam"},
    {"FXActionParamReal", "FXActionParam"},
    {"FXActionParamRef", "FXActionParam"},
    {"FXActionParamDirectRef", "FXActionParam"},
    {"FXCallbackParamReal", "FXCallbackParam"},
    {"FXCallbackParamRef", "FXCallbackParam"},
    {"FXCallbackParamDirectRef", "FXCallbackParam"},
    {"FXBillboardParamReal", "FXBillboardParam"},
    {"FXBillboardParamRef", "FXBillboardParam"},
    {"FXSoundParamReal", "FXSoundParam"},
    {"FXSoundParamRef", "FXSoundParam"},
    {"FXAnimationParamReal", "FXAnimationParam"},
    {"FXAnimationParamRef", "FXAnimationParam"},
    {"FXRenderModelParamReal", "FXRenderModelParam"},
    {"FXRenderModelParamRef", "FXRenderModelParam"},
    {"FXTickParamReal", "FXTickParam"},
    {"FXTickParamRef", "FXTickParam"},
    {"FXTickSequenceParamReal", "FXTickSequenceParam"},
    {"FXTickLinearSequenceParamReal", "FXTickSequenceParam"},
    {"FXTickSequenceParamRef", "FXTickSequenceParam"},
    {"FXTickSequenceParamRandomSequenceBase", "FXTickSequenceParam"},
    {"FXTickSequenceParamRandomSingleBase", "FXTickSequenceParam"},
    {"FXTickSequenceParamRuntime", "FXTickSequenceParamReal"},
    {"FXTickLinearSequenceParamRuntime", "FXTickLinearSequenceParamReal"},
    {"FXInstanceParamReal", "FXInstanceParam"},
    {"FXInstanceParamRef", "FXInstanceParam"},
    {"FXElementParamReal", "FXElementParam"},
    {"FXElementParamRef", "FXElementParam"},
    {"FXStatusFlagParamReal", "FXStatusFlagParam"},
    {"FXStatusFlagParamRef", "FXStatusFlagParam"},
    {"FXGravityParamReal", "FXGravityParam"},
    {"FXGravityParamRef", "FXGravityParam"},
    {"FXCollisionParamReal", "FXCollisionParam"},
    {"FXCollisionParamRef", "FXCollisionParam"},
    {"FXParam", nullptr},
    {"FXIntParam", "FXParam"},
    {"FXIntSequenceParam", "FXParam"},
    {"FXIntArrayParam", "FXParam"},
    {"FXFloatParam", "FXParam"},
    {"FXFloatSequenceParam", "FXParam"},
    {"FXFloatArrayParam", "FXParam"},
    {"FXRGBAParam", "FXParam"},
    {"FXRGBASequenceParam", "FXParam"},
    {"FXRGBAArrayParam", "FXParam"},
    {"FXColor32Param", "FXParam"},
    {"FXColor32SequenceParam", "FXParam"},
    {"FXColor32ArrayParam", "FXParam"},
    {"FXPosParam", "FXParam"},
    {"FXPosSequenceParam", "FXParam"},
    {"FXPosArrayParam", "FXParam"},
    {"FXPosDirParam", "FXParam"},
    {"FXPosDirSequenceParam", "FXParam"},
    {"FXPosDirArrayParam", "FXParam"},
    {"FXEffectParam", "FXParam"},
    {"FXActionParam", "FXParam"},
    {"FXCallbackParam", "FXParam"},
    {"FXBillboardParam", "FXParam"},
    {"FXSoundParam", "FXParam"},
    {"FXAnimationParam", "FXParam"},
    {"FXRenderModelParam", "FXParam"},
    {"FXTickParam", "FXParam"},
    {"FXTickSequenceParam", "FXParam"},
    {"FXInstanceParam", "FXParam"},
    {"FXElementParam", "FXParam"},
    {"FXStatusFlagParam", "FXParam"},
    {"FXGravityParam", "FXParam"},
    {"FXCollisionParam", "FXParam"},
    {"FXVectorParam", "FXParam"},
    {"FXMatrixParam", "FXParam"},
    {"FXListParam", "FXParam"},
    {"FXBaseEmptyParamTempl", "FXParam"},
    {"FXIntParamParentRef", "FXIntParam"},
    {"FXFloatParamParentRef", "FXFloatParam"},
    {"FXRGBAParamParentRef", "FXRGBAParam"},
    {"FXTickParamParentRef", "FXTickParam"},
    {"FXBillboardParamParentRef", "FXBillboardParam"},
    {"FXSoundParamParentRef", "FXSoundParam"},
    {"FXRenderModelParamParentRef", "FXRenderModelParam"},
    {"FXFloatArrayParamReal", "FXFloatArrayParam"},
    {"FXFloatArrayParamRef", "FXFloatArrayParam"},
    {"FXRGBAParamReal", "FXRGBAParam"},
    {"FXRGBAParamRef", "FXRGBAParam"},
    {"FXRGBASequenceParamReal", "FXRGBASequenceParam"},
    {"FXRGBACyclicSequenceParamReal", "FXRGBASequenceParam"},
    {"FXRGBALinearSequenceParamReal", "FXRGBASequenceParam"},
    {"FXRGBALinearCyclicSequenceParamReal", "FXRGBASequenceParam"},
    {"FXRGBACubicSequenceParamReal", "FXRGBASequenceParam"},
    {"FXRGBACubicCyclicSequenceParamReal", "FXRGBASequenceParam"},
    {"FXRGBASequenceParamRef", "FXRGBASequenceParam"},
    {"FXRGBASequenceParamRandomSequenceBase", "FXRGBASequenceParam"},
    {"FXRGBASequenceParamRandomSingleBase", "FXRGBASequenceParam"},
    {"FXRGBASequenceParamRuntime", "FXRGBASequenceParamReal"},
    {"FXRGBALinearSequenceParamRuntime", "FXRGBALinearSequenceParamReal"},
    {"FXRGBAArrayParamReal", "FXRGBAArrayParam"},
    {"FXRGBAArrayParamRef", "FXRGBAArrayParam"},
    {"FXColor32ParamReal", "FXColor32Param"},
    {"FXColor32ParamRef", "FXColor32Param"},
    {"FXColor32SequenceParamReal", "FXColor32SequenceParam"},
    {"FXColor32CyclicSequenceParamReal", "FXColor32SequenceParam"},
    {"FXColor32LinearSequenceParamReal", "FXColor32SequenceParam"},
    {"FXColor32LinearCyclicSequenceParamReal", "FXColor32SequenceParam"},
    {"FXColor32SequenceParamRef", "FXColor32SequenceParam"},
    {"FXColor32ArrayParamReal", "FXColor32ArrayParam"},
    {"FXColor32ArrayParamRef", "FXColor32ArrayParam"},
    {"FXPosParamReal", "FXPosParam"},
    {"FXPosParamRef", "FXPosParam"},
    {"FXPosParamPointer", "FXPosParam"},
    {"FXPosSequenceParamReal", "FXPosSequenceParam"},
    {"FXPosCyclicSequenceParamReal", "FXPosSequenceParam"},
    {"FXPosLinearSequenceParamReal", "FXPosSequenceParam"},
    {"FXPosLinearCyclicSequenceParamReal", "FXPosSequenceParam"},
    {"FXPosCubicSequenceParamReal", "FXPosSequenceParam"},
    {"FXPosCubicCyclicSequenceParamReal", "FXPosSequenceParam"},
    {"FXPosSequenceParamRef", "FXPosSequenceParam"},
    {"FXPosArrayParamReal", "FXPosArrayParam"},
    {"FXPosArrayParamRef", "FXPosArrayParam"},
    {"FXPosDirParamReal", "FXPosDirParam"},
    {"FXPosDirParamRef", "FXPosDirParam"},
    {"FXPosDirParamPointer", "FXPosDirParam"},
    {"FXPosDirSequenceParamReal", "FXPosDirSequenceParam"},
    {"FXPosDirCyclicSequenceParamReal", "FXPosDirSequenceParam"},
    {"FXPosDirLinearSequenceParamReal", "FXPosDirSequenceParam"},
    {"FXPosDirLinearCyclicSequenceParamReal", "FXPosDirSequenceParam"},
    {"FXPosDirSequenceParamRef", "FXPosDirSequenceParam"},
    {"FXVectorParamReal", "FXVectorParam"},
    {"FXVectorParamRef", "FXVectorParam"},
    {"FXVectorParamPointer", "FXVectorParam"},
    {"FXMatrixParamReal", "FXMatrixParam"},
    {"FXMatrixParamRef", "FXMatrixParam"},
    {"FXMatrixParamPointer", "FXMatrixParam"},
    {"FXEvaluatable<tl_float32>", nullptr},
    {"FXEvaluatable<tl_int32>", nullptr},
    {"FXEvaluatableConstant<tl_float32>", "FXEvaluatable<tl_float32>"},
    {"FXEvaluatableCurrentTick<tl_float32>", "FXEvaluatable<tl_float32>"},
    {"FXEvaluatableTotalTick<tl_float32>", "FXEvaluatable<tl_float32>"},
    {"FXEvaluatableFloatReference", "FXEvaluatable<tl_float32>"},
    {"FXEvaluatableTickToSecondReference", "FXEvaluatable<tl_float32>"},
    {"FXEvaluatableArithmeticOperator<tl_float32>", "FXEvaluatable<tl_float32>"},
    {"FXEvaluatableOperatorAdd<tl_float32>", "FXEvaluatableArithmeticOperator<tl_float32>"},
    {"FXEvaluatableOperatorSub<tl_float32>", "FXEvaluatableArithmeticOperator<tl_float32>"},
    {"FXEvaluatableOperatorMul<tl_float32>", "FXEvaluatableArithmeticOperator<tl_float32>"},
    {"FXEvaluatableOperatorDiv<tl_float32>", "FXEvaluatableArithmeticOperator<tl_float32>"},
    {"FXEvaluatableLogicalOperator<tl_float32>", "FXEvaluatable<tl_int32>"},
    {"FXEvaluatableOperatorGE<tl_float32>", "FXEvaluatableLogicalOperator<tl_float32>"},
    {"FXEvaluatableOperatorGT<tl_float32>", "FXEvaluatableLogicalOperator<tl_float32>"},
    {"FXEvaluatableOperatorLE<tl_float32>", "FXEvaluatableLogicalOperator<tl_float32>"},
    {"FXEvaluatableOperatorLT<tl_float32>", "FXEvaluatableLogicalOperator<tl_float32>"},
    {"FXEvaluatableOperatorEQ<tl_float32>", "FXEvaluatableLogicalOperator<tl_float32>"},
    {"FXEvaluatableOperatorNE<tl_float32>", "FXEvaluatableLogicalOperator<tl_float32>"},
    {"FXEvaluatableConstant<tl_int32>", "FXEvaluatable<tl_int32>"},
    {"FXEvaluatableCurrentTick<tl_int32>", "FXEvaluatable<tl_int32>"},
    {"FXEvaluatableTotalTick<tl_int32>", "FXEvaluatable<tl_int32>"},
    {"FXEvaluatableIntReference", "FXEvaluatable<tl_int32>"},
    {"FXEvaluatableTickToMillisecondReference", "FXEvaluatable<tl_int32>"},
    {"FXEvaluatableArithmeticOperator<tl_int32>", "FXEvaluatable<tl_int32>"},
    {"FXEvaluatableOperatorAdd<tl_int32>", "FXEvaluatableArithmeticOperator<tl_int32>"},
    {"FXEvaluatableOperatorSub<tl_int32>", "FXEvaluatableArithmeticOperator<tl_int32>"},
    {"FXEvaluatableOperatorMul<tl_int32>", "FXEvaluatableArithmeticOperator<tl_int32>"},
    {"FXEvaluatableOperatorDiv<tl_int32>", "FXEvaluatableArithmeticOperator<tl_int32>"},
    {"FXEvaluatableOperatorNot", "FXEvaluatable<tl_int32>"},
    {"FXEvaluatableLogicalOperator<tl_int32>", "FXEvaluatable<tl_int32>"},
    {"FXEvaluatableOperatorAnd<tl_int32>", "FXEvaluatableLogicalOperator<tl_int32>"},
    {"FXEvaluatableOperatorOr<tl_int32>", "FXEvaluatableLogicalOperator<tl_int32>"},
    {"FXEvaluatableOperatorGE<tl_int32>", "FXEvaluatableLogicalOperator<tl_int32>"},
    {"FXEvaluatableOperatorGT<tl_int32>", "FXEvaluatableLogicalOperator<tl_int32>"},
    {"FXEvaluatableOperatorLE<tl_int32>", "FXEvaluatableLogicalOperator<tl_int32>"},
    {"FXEvaluatableOperatorLT<tl_int32>", "FXEvaluatableLogicalOperator<tl_int32>"},
    {"FXEvaluatableOperatorEQ<tl_int32>", "FXEvaluatableLogicalOperator<tl_int32>"},
    {"FXEvaluatableOperatorNE<tl_int32>", "FXEvaluatableLogicalOperator<tl_int32>"},
    {"FXEvaluatableChildExists", "FXEvaluatable<tl_int32>"},
    {"FXEvaluatableParentExists", "FXEvaluatable<tl_int32>"},
    {"FXEvaluatableDistanceFromCamera", "FXEvaluatable<tl_int32>"},
    {"FXEvaluatableEmittersStopped", "FXEvaluatable<tl_int32>"},
    {"FXEvaluatableEndParticle", "FXEvaluatable<tl_int32>"},
    {"FXEvaluatableEndSystemEffect", "FXEvaluatable<tl_int32>"},
    {"FXEvaluatableCheckLevel", "FXEvaluatable<tl_int32>"},
    {"FXEvaluatableResetLevelSingle", "FXEvaluatable<tl_int32>"},
    {"FXEvaluatableResetLevel", "FXEvaluatable<tl_int32>"},
};
// Entry i is the UTF-16 spelling of kExpected[i].name, so the order must match row for row. The
// sizes are compared at compile time, but a swapped pair shows up only when the first test
// compares the wide names.
const char16_t* const kWide[] = {
    u"FXIntParamReal",
    u"FXIntParamRef",
    u"FXIntParamPointer",
    u"FXIntSequenceParamReal",
    u"FXIntCyclicSequenceParamReal",
    u"FXIntLinearSequenceParamReal",
    u"FXIntLinearCyclicSequenceParamReal",
    u"FXIntSequenceParamRef",
    u"FXIntSequenceParamRandomSequenceBase",
    u"FXIntSequenceParamRandomSingleBase",
    u"FXIntSequenceParamRuntime",
    u"FXIntLinearSequenceParamRuntime",
    u"FXIntArrayParamReal",
    u"FXIntArrayParamRef",
    u"FXFloatParamReal",
    u"FXFloatParamRef",
    u"FXFloatParamPointer",
    u"FXFloatSequenceParamReal",
    u"FXFloatCyclicSequenceParamReal",
    u"FXFloatLinearSequenceParamReal",
    u"FXFloatLinearCyclicSequenceParamReal",
    u"FXFloatCubicSequenceParamReal",
    u"FXFloatCubicCyclicSequenceParamReal",
    u"FXFloatSequenceParamRef",
    u"FXFloatSequenceParamRandomSequenceBase",
    u"FXFloatSequenceParamRandomSingleBase",
    u"FXFloatSequenceParamRuntime",
    u"FXFloatLinearSequenceParamRuntime",
    u"FXPosDirArrayParamReal",
    u"FXPosDirArrayParamRef",
    u"FXEffectParamReal",
    u"FXEffectParamRef",
    u"FXEffectParamDirectRef",
    u"FXActionParamReal",
    u"FXActionParamRef",
    u"FXActionParamDirectRef",
    u"FXCallbackParamReal",
    u"FXCallbackParamRef",
    u"FXCallbackParamDirectRef",
    u"FXBillboardParamReal",
    u"FXBillboardParamRef",
    u"FXSoundParamReal",
    u"FXSoundParamRef",
    u"FXAnimationParamReal",
    u"FXAnimationParamRef",
    u"FXRenderModelParamReal",
    u"FXRenderModelParamRef",
    u"FXTickParamReal",
    u"FXTickParamRef",
    u"FXTickSequenceParamReal",
    u"FXTickLinearSequenceParamReal",
    u"FXTickSequenceParamRef",
    u"FXTickSequenceParamRandomSequenceBase",
    u"FXTickSequenceParamRandomSingleBase",
    u"FXTickSequenceParamRuntime",
    u"FXTickLinearSequenceParamRuntime",
    u"FXInstanceParamReal",
    u"FXInstanceParamRef",
    u"FXElementParamReal",
    u"FXElementParamRef",
    u"FXStatusFlagParamReal",
    u"FXStatusFlagParamRef",
    u"FXGravityParamReal",
    u"FXGravityParamRef",
    u"FXCollisionParamReal",
    u"FXCollisionParamRef",
    u"FXParam",
    u"FXIntParam",
    u"FXIntSequenceParam",
    u"FXIntArrayParam",
    u"FXFloatParam",
    u"FXFloatSequenceParam",
    u"FXFloatArrayParam",
    u"FXRGBAParam",
    u"FXRGBASequenceParam",
    u"FXRGBAArrayParam",
    u"FXColor32Param",
    u"FXColor32SequenceParam",
    u"FXColor32ArrayParam",
    u"FXPosParam",
    u"FXPosSequenceParam",
    u"FXPosArrayParam",
    u"FXPosDirParam",
    u"FXPosDirSequenceParam",
    u"FXPosDirArrayParam",
    u"FXEffectParam",
    u"FXActionParam",
    u"FXCallbackParam",
    u"FXBillboardParam",
    u"FXSoundParam",
    u"FXAnimationParam",
    u"FXRenderModelParam",
    u"FXTickParam",
    u"FXTickSequenceParam",
    u"FXInstanceParam",
    u"FXElementParam",
    u"FXStatusFlagParam",
    u"FXGravityParam",
    u"FXCollisionParam",
    u"FXVectorParam",
    u"FXMatrixParam",
    u"FXListParam",
    u"FXBaseEmptyParamTempl",
    u"FXIntParamParentRef",
    u"FXFloatParamParentRef",
    u"FXRGBAParamParentRef",
    u"FXTickParamParentRef",
    u"FXBillboardParamParentRef",
    u"FXSoundParamParentRef",
    u"FXRenderModelParamParentRef",
    u"FXFloatArrayParamReal",
    u"FXFloatArrayParamRef",
    u"FXRGBAParamReal",
    u"FXRGBAParamRef",
    u"FXRGBASequenceParamReal",
    u"FXRGBACyclicSequenceParamReal",
    u"FXRGBALinearSequenceParamReal",
    u"FXRGBALinearCyclicSequenceParamReal",
    u"FXRGBACubicSequenceParamReal",
    u"FXRGBACubicCyclicSequenceParamReal",
    u"FXRGBASequenceParamRef",
    u"FXRGBASequenceParamRandomSequenceBase",
    u"FXRGBASequenceParamRandomSingleBase",
    u"FXRGBASequenceParamRuntime",
    u"FXRGBALinearSequenceParamRuntime",
    u"FXRGBAArrayParamReal",
    u"FXRGBAArrayParamRef",
    u"FXColor32ParamReal",
    u"FXColor32ParamRef",
    u"FXColor32SequenceParamReal",
    u"FXColor32CyclicSequenceParamReal",
    u"FXColor32LinearSequenceParamReal",
    u"FXColor32LinearCyclicSequenceParamReal",
    u"FXColor32SequenceParamRef",
    u"FXColor32ArrayParamReal",
    u"FXColor32ArrayParamRef",
    u"FXPosParamReal",
    u"FXPosParamRef",
    u"FXPosParamPointer",
    u"FXPosSequenceParamReal",
    u"FXPosCyclicSequenceParamReal",
    u"FXPosLinearSequenceParamReal",
    u"FXPosLinearCyclicSequenceParamReal",
    u"FXPosCubicSequenceParamReal",
    u"FXPosCubicCyclicSequenceParamReal",
    u"FXPosSequenceParamRef",
    u"FXPosArrayParamReal",
    u"FXPosArrayParamRef",
    u"FXPosDirParamReal",
    u"FXPosDirParamRef",
    u"FXPosDirParamPointer",
    u"FXPosDirSequenceParamReal",
    u"FXPosDirCyclicSequenceParamReal",
    u"FXPosDirLinearSequenceParamReal",
    u"FXPosDirLinearCyclicSequenceParamReal",
    u"FXPosDirSequenceParamRef",
    u"FXVectorParamReal",
    u"FXVectorParamRef",
    u"FXVectorParamPointer",
    u"FXMatrixParamReal",
    u"FXMatrixParamRef",
    u"FXMatrixParamPointer",
    u"FXEvaluatable<tl_float32>",
    u"FXEvaluatable<tl_int32>",
    u"FXEvaluatableConstant<tl_float32>",
    u"FXEvaluatableCurrentTick<tl_float32>",
    u"FXEvaluatableTotalTick<tl_float32>",
    u"FXEvaluatableFloatReference",
    u"FXEvaluatableTickToSecondReference",
    u"FXEvaluatableArithmeticOperator<tl_float32>",
    u"FXEvaluatableOperatorAdd<tl_float32>",
    u"FXEvaluatableOperatorSub<tl_float32>",
    u"FXEvaluatableOperatorMul<tl_float32>",
    u"FXEvaluatableOperatorDiv<tl_float32>",
    u"FXEvaluatableLogicalOperator<tl_float32>",
    u"FXEvaluatableOperatorGE<tl_float32>",
    u"FXEvaluatableOperatorGT<tl_float32>",
    u"FXEvaluatableOperatorLE<tl_float32>",
    u"FXEvaluatableOperatorLT<tl_float32>",
    u"FXEvaluatableOperatorEQ<tl_float32>",
    u"FXEvaluatableOperatorNE<tl_float32>",
    u"FXEvaluatableConstant<tl_int32>",
    u"FXEvaluatableCurrentTick<tl_int32>",
    u"FXEvaluatableTotalTick<tl_int32>",
    u"FXEvaluatableIntReference",
    u"FXEvaluatableTickToMillisecondReference",
    u"FXEvaluatableArithmeticOperator<tl_int32>",
    u"FXEvaluatableOperatorAdd<tl_int32>",
    u"FXEvaluatableOperatorSub<tl_int32>",
    u"FXEvaluatableOperatorMul<tl_int32>",
    u"FXEvaluatableOperatorDiv<tl_int32>",
    u"FXEvaluatableOperatorNot",
    u"FXEvaluatableLogicalOperator<tl_int32>",
    u"FXEvaluatableOperatorAnd<tl_int32>",
    u"FXEvaluatableOperatorOr<tl_int32>",
    u"FXEvaluatableOperatorGE<tl_int32>",
    u"FXEvaluatableOperatorGT<tl_int32>",
    u"FXEvaluatableOperatorLE<tl_int32>",
    u"FXEvaluatableOperatorLT<tl_int32>",
    u"FXEvaluatableOperatorEQ<tl_int32>",
    u"FXEvaluatableOperatorNE<tl_int32>",
    u"FXEvaluatableChildExists",
    u"FXEvaluatableParentExists",
    u"FXEvaluatableDistanceFromCamera",
    u"FXEvaluatableEmittersStopped",
    u"FXEvaluatableEndParticle",
    u"FXEvaluatableEndSystemEffect",
    u"FXEvaluatableCheckLevel",
    u"FXEvaluatableResetLevelSingle",
    u"FXEvaluatableResetLevel",
};
// The loop in the first test runs to a literal 210 and indexes both tables, so a shorter table
// would be read past its end. These two checks stop the build when either table changes size
// without the other numbers following.
static_assert(sizeof(kExpected) / sizeof(kExpected[0]) == 210);
static_assert(sizeof(kWide) / sizeof(kWide[0]) == 210);

// Copies a zero-terminated tl_wchar string into a std::u16string, unit by unit, so that it can be
// compared by content and not by pointer. A null pointer gives an empty string, which differs from
// each entry of kWide, so a missing wide name fails the comparison instead of crashing.
std::u16string Wide(const tl_wchar* text) {
  std::u16string s;
  for (; text && *text; ++text) s.push_back(static_cast<char16_t>(*text));
  return s;
}

// Works in three passes. The first checks each row against its record and fills records, the
// second counts how often those names occur in the registry, and the third follows the base links
// to the roots. The later passes use only what the first one collected, so a row that cannot be
// found ends the test early.
TEST(FXEffectTypes, EveryTypeIsFoundByNameWithItsBaseAndKeys) {
  std::map<std::string, const TLRuntimeClass*> records;
  // Shared by all rows, so a key is compared with those of every earlier type and not just with
  // the other keys of its own type.
  std::set<TLRF::TLTypeKey> keys;
  for (tl_int32 i = 0; i < 210; ++i) {
    const NameAndBase& e = kExpected[i];
    const TLRuntimeClass* record = TLRuntimeClass::FindByName(e.name);
    // An ASSERT leaves the test function on failure, which it must do here because the following
    // lines dereference record.
    ASSERT_NE(nullptr, record) << e.name;
    EXPECT_STREQ(e.name, record->GetName());
    EXPECT_EQ(std::u16string(kWide[i]), Wide(record->GetWideName())) << e.name;
    // The narrow and the wide lookup must end at the same record. The cast hands the char16_t text
    // over as it is, which works only while tl_wchar is a 16-bit unit like char16_t.
    EXPECT_EQ(record, TLRuntimeClass::FindByName(reinterpret_cast<const tl_wchar*>(kWide[i]))) << e.name;
    EXPECT_FALSE(record->IsPrimitive());
    // The library's own list has the same types in the same order.
    EXPECT_STREQ(e.name, FXGetEffectTypes()[i].name);
    // Compares addresses, not names: the function held in the library's list has to answer the
    // very record that the lookup by name found. A second record with the same name would pass the
    // name check and fail here.
    EXPECT_EQ(record, FXGetEffectTypes()[i].runtimeClass());
    const TLRuntimeClass* base = record->GetBaseClass();
    // Only a row with a base may go on to read base->GetName(). For a root, such as FXParam, the
    // right answer is a null base.
    if (e.base) {
      ASSERT_NE(nullptr, base) << e.name;
      EXPECT_STREQ(e.base, base->GetName()) << e.name;
    } else {
      EXPECT_EQ(nullptr, base) << e.name;
    }
    // Each type has four keys: for the plain type, the const type, the pointer and the pointer to
    // const. Over 210 types that makes 840 keys, and all must differ.
    for (TLRF::TLTypeKey key : {record->GetTypeKey(), record->GetConstTypeKey(), record->GetPointerTypeKey(),
                                record->GetConstPointerTypeKey()}) {
      // The second member of insert's result is false when the key was already in the set, so a
      // clash between two types, or between two forms of one type, is reported at the later row.
      EXPECT_TRUE(keys.insert(key).second) << e.name;
      // Whichever form the key stands for, the search leads back to the one record of the type;
      // there are no separate records for the const and pointer forms.
      EXPECT_EQ(record, TLRuntimeClass::FindByTypeKey(key)) << e.name;
    }
    records[e.name] = record;
  }
  // Assigning to records by name overwrites an earlier entry, so a name listed twice in kExpected
  // would leave fewer than 210 entries here.
  EXPECT_EQ(210u, records.size());
  // Each name is registered once.
  std::map<std::string, int> seen;
  // Walks the registry itself instead of looking names up, since a lookup returns one record and
  // would not reveal a second one under the same name.
  for (const TLRF::TLNameEntry* it = TLRuntimeClass::GetClassesBegin(); it != TLRuntimeClass::GetClassesEnd(); ++it) {
    const auto* record = static_cast<const TLRuntimeClass*>(it->target);
    // Classes that are not in the tables are passed over, so the registry may hold others without
    // upsetting the counts. A name met twice gets the count 2 and fails below.
    if (records.count(record->GetName())) ++seen[record->GetName()];
  }
  for (const auto& [name, count] : seen) EXPECT_EQ(1, count) << name;
  // The loop before this sees only names that were met at least once. A type that can be looked up
  // but is absent from the walk is caught by this size check.
  EXPECT_EQ(210u, seen.size());
  // Three roots; the trees hold 162, 37 and 11 types; no chain is longer than three links.
  std::map<std::string, int> trees;
  for (const auto& [name, record] : records) {
    const TLRuntimeClass* at = record;
    int links = 0;
    // Climbs until a record has no base; at is then the root. A root passes with zero links and
    // counts itself in its own tree, while FXIntParamReal needs two links to reach FXParam.
    while (at->GetBaseClass()) {
      at = at->GetBaseClass();
      ++links;
    }
    EXPECT_LE(links, 3) << name;
    ++trees[at->GetName()];
  }
  // The whole map is compared, so an unexpected fourth root fails as well as a wrong count. The
  // three counts add up to 162 + 37 + 11 = 210, which accounts for each row once.
  EXPECT_EQ((std::map<std::string, int>{
                {"FXParam", 162}, {"FXEvaluatable<tl_int32>", 37}, {"FXEvaluatable<tl_float32>", 11}}),
            trees);
}

// Spells out whole chains as text, where the first test checks one link at a time. The chosen
// names cover two links, the longest case of three, and a type whose base lies in another family
// than its template argument suggests.
TEST(FXEffectTypes, BaseChains) {
  // Joins the names from the type up to its root with " > ". An unknown name makes FindByName
  // return null, the loop does not run, and the empty result fails the comparison without a
  // dereference.
  auto chain = [](const char* name) {
    std::string out;
    for (const TLRuntimeClass* at = TLRuntimeClass::FindByName(name); at; at = at->GetBaseClass()) {
      if (!out.empty()) out += " > ";
      out += at->GetName();
    }
    return out;
  };
  EXPECT_EQ("FXIntParamReal > FXIntParam > FXParam", chain("FXIntParamReal"));
  EXPECT_EQ("FXTickLinearSequenceParamRuntime > FXTickLinearSequenceParamReal > FXTickSequenceParam > FXParam",
            chain("FXTickLinearSequenceParamRuntime"));
  // A comparison of floats sits under the integer evaluatable. That puts
  // FXEvaluatableLogicalOperator<tl_float32> and its six operators, seven types, in the tl_int32
  // tree, and is why the tl_float32 tree holds 11 types and not 18.
  EXPECT_EQ("FXEvaluatableLogicalOperator<tl_float32> > FXEvaluatable<tl_int32>",
            chain("FXEvaluatableLogicalOperator<tl_float32>"));
  // Objects answer the record their type registered.
  FXFloatSequenceParamRuntime runtime;
  // Ties the object to the registry: GetRuntimeClass on an instance must give the same address as
  // the lookup by name. The cast tests depend on this when they build their values from an
  // object's own record.
  EXPECT_EQ(TLRuntimeClass::FindByName("FXFloatSequenceParamRuntime"), runtime.GetRuntimeClass());
  FXEvaluatableOperatorGE<tl_float32> ge;
  EXPECT_EQ(TLRuntimeClass::FindByName("FXEvaluatableOperatorGE<tl_float32>"), ge.GetRuntimeClass());
}

// Adds nothing to its base, so GetRuntimeClass called on it is the inherited function and does not
// name this type. The cast test therefore takes the record from TLGetRuntimeClassOf and passes it
// explicitly.
struct NeverRegistered : FXFloatSequenceParamRuntime {};

// A TLObjectRef pairs a record with an object address, and TLDynamicCast decides by that record:
// the cast succeeds when the target is the record's class or one of its bases, and otherwise gives
// null. The test tries targets up the chain, beside it and below it, then an object that is null.
TEST(FXEffectTypes, CastsFollowTheValuesClass) {
  FXFloatSequenceParamRuntime object;
  const TLRF::TLObjectRef value{object.GetRuntimeClass(), &object};
  // The next four casts climb the chain one link at a time, from FXFloatSequenceParamRuntime
  // itself to the root FXParam, and must keep giving the address of the same object.
  EXPECT_EQ(&object, TLDynamicCast<FXFloatSequenceParamRuntime>(value));
  EXPECT_EQ(&object, TLDynamicCast<FXFloatSequenceParamReal>(value));
  EXPECT_EQ(&object, TLDynamicCast<FXFloatSequenceParam>(value));
  EXPECT_EQ(&object, TLDynamicCast<FXParam>(value));
  // The linear sequence derives from FXFloatSequenceParam just as the value's own base does, but
  // it is not on the value's chain. A common ancestor is not enough for a cast.
  EXPECT_EQ(nullptr, TLDynamicCast<FXFloatLinearSequenceParamReal>(value));
  EXPECT_EQ(nullptr, TLDynamicCast<FXFloatParam>(value));
  // The class matches here, since FXParam is on the chain, but there is no object to point to, so
  // the result is null.
  EXPECT_EQ(nullptr, TLDynamicCast<FXParam>(TLRF::TLObjectRef{object.GetRuntimeClass(), nullptr}));
  // A stored sequence is not its runtime form; tick Real and Ref are siblings.
  FXIntSequenceParamReal keys;
  // The value's class is the base of the target, so this would be a cast downwards from an object
  // that is only an FXIntSequenceParamReal. The chain climbs from the value's class and does not
  // meet the runtime type.
  EXPECT_EQ(nullptr, TLDynamicCast<FXIntSequenceParamRuntime>(TLRF::TLObjectRef{keys.GetRuntimeClass(), &keys}));
  FXTickParamReal tick;
  FXTickParamRef tickRef;
  const TLRF::TLObjectRef t{tick.GetRuntimeClass(), &tick}, r{tickRef.GetRuntimeClass(), &tickRef};
  EXPECT_EQ(nullptr, TLDynamicCast<FXTickParamReal>(r));
  EXPECT_EQ(nullptr, TLDynamicCast<FXTickParamRef>(t));
  EXPECT_EQ(&tick, TLDynamicCast<FXTickParam>(t));
  EXPECT_EQ(&tickRef, TLDynamicCast<FXTickParam>(r));
  // Despite the similar names, FXTickSequenceParam and FXTickParam are both direct children of
  // FXParam, so a tick value does not convert to a tick sequence.
  EXPECT_EQ(nullptr, TLDynamicCast<FXTickSequenceParam>(t));
  // A type that was never registered: its record is made on demand, the chain decides.
  NeverRegistered never;
  TLRuntimeClass* neverClass = TLRF::TLGetRuntimeClassOf<NeverRegistered>();
  // This link has to be set before the cast to FXParam, because the cast can reach FXParam only
  // through the base records. With it the chain runs from NeverRegistered through
  // FXFloatSequenceParamRuntime up to the root.
  neverClass->SetBaseClass(object.GetRuntimeClass());
  EXPECT_EQ(&never, TLDynamicCast<NeverRegistered>(TLRF::TLObjectRef{neverClass, &never}));
  // The expected address is converted to FXParam* by the compiler, so the reflective cast is held
  // against the language's own upcast.
  EXPECT_EQ(static_cast<FXParam*>(&never), TLDynamicCast<FXParam>(TLRF::TLObjectRef{neverClass, &never}));
  // value still carries the record of FXFloatSequenceParamRuntime. Making that class the base of
  // NeverRegistered does not turn its objects into the derived type.
  EXPECT_EQ(nullptr, TLDynamicCast<NeverRegistered>(value));
}

// Adds nothing to qfxtest::StartedLibrary; it gives the test below that fixture's setup under a
// suite name of its own.
class DestroyedInstances : public qfxtest::StartedLibrary {};

// Follows blocks through a counting heap. DestroyInstance acts when the class in the value is the
// record's class or derives from it, and InUse shows whether the block really went back. The same
// object is used for the refused call and for the later successful one, so the steps depend on
// their order.
TEST_F(DestroyedInstances, DestroyInstanceDestroysOnlyWhatTheRecordCovers) {
  qfxtest::TestHeap counting;
  TLRuntimeClass* intParam = TLRuntimeClass::FindByName("FXIntParam");
  TLRuntimeClass* intReal = TLRuntimeClass::FindByName("FXIntParamReal");
  ASSERT_NE(nullptr, intParam);
  ASSERT_NE(nullptr, intReal);
  // A base's record destroys a derived object into the allocator given.
  void* block = counting.Get()->AllocateAligned(sizeof(FXIntParamReal), 16);
  ASSERT_NE(nullptr, block);
  TLRF::TLObjectRef value{intReal, new (block) FXIntParamReal()};
  // InUse counts blocks and not bytes, so a single FXIntParamReal gives 1.
  EXPECT_EQ(1u, counting.InUse());
  // The value's class is FXIntParamReal, whose base is FXIntParam, so the base's record covers it.
  // Afterwards the object pointer is null while the class stays in the value.
  intParam->DestroyInstance(value, counting.Get());
  EXPECT_EQ(0u, counting.InUse());
  EXPECT_EQ(nullptr, value.object);
  EXPECT_EQ(intReal, value.runtimeClass);
  // A derived record does not destroy a value of its base class, yet clears the word.
  block = counting.Get()->AllocateAligned(sizeof(FXIntParamReal), 16);
  // The separate pointer is needed because the refused call below clears the one inside the value.
  // Without alive, the object could be neither checked nor destroyed later.
  FXIntParamReal* alive = new (block) FXIntParamReal();
  // A mark to recognise the object by: reading 9 again after the refused call shows that its
  // contents were left alone.
  alive->value = 9;
  // The value is labelled FXIntParam although the object is an FXIntParamReal. The record in the
  // value counts, not the object's real type, so intReal finds a class that is its base and not
  // one it covers.
  TLRF::TLObjectRef asBase{intParam, alive};
  intReal->DestroyInstance(asBase, counting.Get());
  EXPECT_EQ(nullptr, asBase.object);
  EXPECT_EQ(1u, counting.InUse());
  EXPECT_EQ(9, alive->value);
  // Without an allocator the heap is found from the block's address.
  TLRF::TLObjectRef found{intReal, alive};
  intParam->DestroyInstance(found, nullptr);
  EXPECT_EQ(0u, counting.InUse());
  // An empty value stays as it was.
  TLRF::TLObjectRef empty{intReal, nullptr};
  intParam->DestroyInstance(empty, counting.Get());
  EXPECT_EQ(intReal, empty.runtimeClass);
}

// Checks the codes from both sides: dataType in the class table, found by name, and GetDataType on
// an object. FXTickParamRef is tried both ways and must give 36 each time.
TEST(FXEffectTypes, DataTypesOfTheFamilies) {
  const struct {
    const char* name;
    tl_int32 dataType;
  } cases[] = {{"FXTickParamRef", 36}, {"FXRenderModelParamReal", 26}, {"FXPosDirLinearCyclicSequenceParamReal", 18},
               {"FXFloatArrayParamRef", 5}};
  for (const auto& c : cases) EXPECT_EQ(c.dataType, FXFindParamClassInfo(c.name)->dataType) << c.name;
  FXVectorParamReal vector;
  EXPECT_EQ(34, vector.GetDataType());
  FXTickParamRef tickRef;
  EXPECT_EQ(36, tickRef.GetDataType());
  // No class of the table answers 10-12, 19-21, 29, 32, 33 or 35.
  const std::set<tl_int32> never = {10, 11, 12, 19, 20, 21, 29, 32, 33, 35};
  // Here code is the class index, the position in the table, and not the data type. The data type
  // is the field read from the entry found there.
  for (tl_int32 code = 0; code < kFXParamTypeCount; ++code) {
    EXPECT_EQ(0u, never.count(FXGetParamClassInfo(code)->dataType)) << FXGetParamClassInfo(code)->name;
  }
}

// Reads the class table by index and pins sizes and field offsets as they are stored. These
// numbers describe the stored form and are written out as literals, not taken from sizeof of the
// C++ classes.
TEST(FXEffectTypes, TheClassIndexTableGivesStoredLayouts) {
  const FXParamClassInfo* runtime = FXGetParamClassInfo(88);
  EXPECT_STREQ("FXIntSequenceParamRuntime", runtime->name);
  EXPECT_EQ(24u, runtime->storedSize);
  // The two fields follow each other at the end of the stored form: the runtime key takes bytes 16
  // to 19, and the multiplier starts at 20 and has the four bytes up to the size of 24.
  EXPECT_EQ(16, FXStoredFieldOffset(runtime, FXStoredField::kRuntimeKey));
  EXPECT_EQ(20, FXStoredFieldOffset(runtime, FXStoredField::kMultiplier));
  const FXParamClassInfo* posDir = FXGetParamClassInfo(31);
  EXPECT_STREQ("FXPosDirParamReal", posDir->name);
  EXPECT_EQ(64u, posDir->storedSize);
  EXPECT_EQ(16, FXStoredFieldOffset(posDir, FXStoredField::kValue));
  // A negative answer stands for a field this class does not store, so it cannot be confused with
  // an offset. A caller has to test for it before adding the result to an address.
  EXPECT_EQ(-1, FXStoredFieldOffset(posDir, FXStoredField::kLeft));
  // Listed by class index, 72 to 78, which is not the order of kExpected: FXTickParamParentRef
  // comes last here, at 72 + 6 = 78, but fourth among the parent references there.
  const char* parents[] = {"FXIntParamParentRef",  "FXFloatParamParentRef",       "FXRGBAParamParentRef",
                           "FXBillboardParamParentRef", "FXSoundParamParentRef", "FXRenderModelParamParentRef",
                           "FXTickParamParentRef"};
  for (tl_int32 i = 0; i < 7; ++i) {
    EXPECT_STREQ(parents[i], FXGetParamClassInfo(72 + i)->name);
    // All seven share one layout, whichever type of parameter they refer to: the levels field
    // starts at byte 8 and the stored form ends at 12.
    EXPECT_EQ(12u, FXGetParamClassInfo(72 + i)->storedSize);
    EXPECT_EQ(8, FXStoredFieldOffset(FXGetParamClassInfo(72 + i), FXStoredField::kLevels));
  }
  // 137 of the types have a class index, each its own, naming the same class.
  std::set<tl_int32> indices;
  for (tl_int32 i = 0; i < kFXEffectTypeCount; ++i) {
    const FXEffectTypeEntry& e = FXGetEffectTypes()[i];
    // A negative class index marks a type without an entry in the class table. It must be skipped
    // before the lookup below; with 137 types indexed, 73 of the 210 take this way out.
    if (e.classIndex < 0) continue;
    // The insertion fails if an earlier type already claimed the index, and the name check after
    // it makes sure that the index leads back to the same type.
    EXPECT_TRUE(indices.insert(e.classIndex).second) << e.name;
    EXPECT_STREQ(e.name, FXGetParamClassInfo(e.classIndex)->name);
  }
  // The loop would also pass if entries lost their index and were skipped, so the number of
  // indexed types is checked on its own.
  EXPECT_EQ(137u, indices.size());
}

}  // namespace
