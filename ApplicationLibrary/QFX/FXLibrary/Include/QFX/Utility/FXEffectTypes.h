// The effect types as the engine's reflection knows them: the 210 classes with a runtime
// class each (the parameter classes, their interfaces, the parent references and the
// expression nodes), registered by name and base before the program starts. Besides the
// classes the library builds, some exist only as reflected names (the pointer and direct
// reference forms, the 32-bit colour, status flag, gravity, collision, matrix and list
// families); no object of them is made and no effect image can hold one.
//
// DestroyInstance of an effect type's runtime class destroys a typed value's object when
// the value's class is the type or derives from it, into the allocator given (or the heap
// found from the object's address); given a value of an unrelated or a base class it
// destroys nothing yet clears the value's object word, leaving the object alive for
// whoever still holds it. Nothing in the library calls it.
//
// TLDynamicCast<T> is the checked down-cast of a typed value: the object when the value's
// runtime class is T's or derives from it, else null. It looks at the value's class word
// only and works for any class, registered or not.
#pragma once

#include "ApplicationLibrary/QFX/FXLibrary/Include/QFX/Utility/FXEvaluatable.h"
#include "ApplicationLibrary/QFX/FXLibrary/Include/QFX/Utility/FXParamClasses.h"
#include "ClassLibrary/Core/Reflection/TLReflectionTypes.h"
#include "ClassLibrary/Core/Reflection/TLRuntimeClass.h"

namespace QFX {

template <class T>
T* TLDynamicCast(const TLRF::TLObjectRef& value) {
  if (!value.object || !value.runtimeClass) return nullptr;
  const TLRF::TLRuntimeClass* target = TLRF::TLGetRuntimeClassOf<T>();
  for (const TLRF::TLRuntimeClass* at = value.runtimeClass; at; at = at->GetBaseClass()) {
    if (at == target) return static_cast<T*>(value.object);
  }
  return nullptr;
}

// The vector family: built only by the game's effects binding (its default vector).
class FXVectorParam : public FXValueParam<FXVector4, 34> {
  TL_DECLARE_RUNTIME_CLASS();
};
class FXVectorParamReal : public FXValueParamReal<FXVectorParamReal, FXVectorParam> {
  TL_DECLARE_RUNTIME_CLASS();
};

// Reflected only: interfaces of which nothing is built.
#define QFX_REFLECTED(Name, Base) \
  class Name : public Base {      \
   protected:                     \
    Name() = default;             \
  };
QFX_REFLECTED(FXColor32Param, FXParam)
QFX_REFLECTED(FXColor32SequenceParam, FXParam)
QFX_REFLECTED(FXColor32ArrayParam, FXParam)
QFX_REFLECTED(FXStatusFlagParam, FXParam)
QFX_REFLECTED(FXGravityParam, FXParam)
QFX_REFLECTED(FXCollisionParam, FXParam)
QFX_REFLECTED(FXMatrixParam, FXParam)
QFX_REFLECTED(FXListParam, FXParam)
QFX_REFLECTED(FXBaseEmptyParamTempl, FXParam)
// Reflected only: implementation forms of which nothing is built.
QFX_REFLECTED(FXIntParamPointer, FXIntParam)
QFX_REFLECTED(FXFloatParamPointer, FXFloatParam)
QFX_REFLECTED(FXEffectParamDirectRef, FXEffectParam)
QFX_REFLECTED(FXActionParamDirectRef, FXActionParam)
QFX_REFLECTED(FXCallbackParamDirectRef, FXCallbackParam)
QFX_REFLECTED(FXStatusFlagParamReal, FXStatusFlagParam)
QFX_REFLECTED(FXStatusFlagParamRef, FXStatusFlagParam)
QFX_REFLECTED(FXGravityParamReal, FXGravityParam)
QFX_REFLECTED(FXGravityParamRef, FXGravityParam)
QFX_REFLECTED(FXCollisionParamReal, FXCollisionParam)
QFX_REFLECTED(FXCollisionParamRef, FXCollisionParam)
QFX_REFLECTED(FXColor32ParamReal, FXColor32Param)
QFX_REFLECTED(FXColor32ParamRef, FXColor32Param)
QFX_REFLECTED(FXColor32SequenceParamReal, FXColor32SequenceParam)
QFX_REFLECTED(FXColor32CyclicSequenceParamReal, FXColor32SequenceParam)
QFX_REFLECTED(FXColor32LinearSequenceParamReal, FXColor32SequenceParam)
QFX_REFLECTED(FXColor32LinearCyclicSequenceParamReal, FXColor32SequenceParam)
QFX_REFLECTED(FXColor32SequenceParamRef, FXColor32SequenceParam)
QFX_REFLECTED(FXColor32ArrayParamReal, FXColor32ArrayParam)
QFX_REFLECTED(FXColor32ArrayParamRef, FXColor32ArrayParam)
QFX_REFLECTED(FXPosParamPointer, FXPosParam)
QFX_REFLECTED(FXPosDirParamPointer, FXPosDirParam)
QFX_REFLECTED(FXVectorParamRef, FXVectorParam)
QFX_REFLECTED(FXVectorParamPointer, FXVectorParam)
QFX_REFLECTED(FXMatrixParamReal, FXMatrixParam)
QFX_REFLECTED(FXMatrixParamRef, FXMatrixParam)
QFX_REFLECTED(FXMatrixParamPointer, FXMatrixParam)
#undef QFX_REFLECTED

// One effect type: its registered name, its runtime class and the class index an effect
// image names it by (-1 for none).
struct FXEffectTypeEntry {
  const char* name;
  TLRF::TLRuntimeClass* (*runtimeClass)();
  tl_int32 classIndex;
};
constexpr tl_int32 kFXEffectTypeCount = 210;
// The 210 types in registration order.
const FXEffectTypeEntry* FXGetEffectTypes();

}  // namespace QFX
