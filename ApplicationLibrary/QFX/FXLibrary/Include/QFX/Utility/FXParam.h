// The parameter value model of the effects library: FXParam, the base of every number,
// colour, position, time or object reference of an effect definition, the abstract
// kind bases and the stored (Real) and reference (Ref, ParentRef) classes.
//
// Effect code never reads a parameter's fields: it asks GetValue, GetResolvedValue or
// the family's evaluation, and a kind base's operation first resolves the parameter
// (a stored value resolves to itself; a reference to its target), so references chain.
// Objects made at run time come from the library's system heap and go back to it with
// their size; objects read from an effect image belong to the image and are never
// freed one by one.
#pragma once

#include <cstddef>
#include <new>
#include <type_traits>

#include "ClassLibrary/Core/Reflection/TLReflection.h"

namespace TLKR {
class TLAllocator;
}

// The two accessors TL_DECLARE_RUNTIME_CLASS declares; the effect types are registered
// by name and base in one place (FXEffectTypeRegistration.cpp).
#define QFX_RUNTIME_CLASS_ACCESSORS(Class)                                                                   \
  ::TLRF::TLRuntimeClass* Class::GetRuntimeClassStatic() { return ::TLRF::TLGetRuntimeClassOf<Class>(); } \
  ::TLRF::TLRuntimeClass* Class::GetRuntimeClass() const { return GetRuntimeClassStatic(); }

namespace QFX {

class FXClusterPart;
class FXInstance;
class FXParamSet;
struct FXCurveRecord;
struct FXRuntimeCurves;

typedef tl_float32 FXTick;  // seconds
struct alignas(16) FXColorRGBA {
  tl_float32 r, g, b, a;
};
struct alignas(16) FXVector4 {
  tl_float32 x, y, z, w;
};
// A position, 16 bytes that are not part of the value, and a rotation quaternion.
struct alignas(16) FXPosDir {
  FXVector4 position;
  FXVector4 unused;
  FXVector4 rotation;
};

// The data type codes (GetDataType).
enum FXParamDataType : tl_int32 {
  kFXDataInt = 1,
  kFXDataIntArray = 2,
  kFXDataIntSequence = 3,
  kFXDataFloat = 4,
  kFXDataFloatArray = 5,
  kFXDataFloatSequence = 6,
  kFXDataRGBA = 7,
  kFXDataRGBAArray = 8,
  kFXDataRGBASequence = 9,
  kFXDataPos = 13,
  kFXDataPosArray = 14,
  kFXDataPosSequence = 15,
  kFXDataPosDir = 16,
  kFXDataPosDirArray = 17,
  kFXDataPosDirSequence = 18,
  kFXDataEffect = 22,
  kFXDataAction = 23,
  kFXDataCallback = 24,
  kFXDataBillboard = 25,
  kFXDataRenderModel = 26,
  kFXDataInstance = 27,
  kFXDataElement = 28,
  kFXDataSound = 30,
  kFXDataAnimation = 31,
  kFXDataTick = 36,
  kFXDataTickSequence = 37,
};

class FXParam {
  TL_DECLARE_RUNTIME_CLASS();  // 0

 public:
  FXParam() = default;
  FXParam(const FXParam&) = delete;
  FXParam& operator=(const FXParam&) = delete;
  // 1: a heap object returns its class size to the system heap.
  virtual ~FXParam();
  // 2
  virtual tl_int32 GetDataType() const = 0;
  // 3: frees what the value owns; true.
  virtual bool Release() = 0;
  // 4: a new stand-alone object with the value as seen from the instance (never a
  // reference); null when it cannot be made.
  virtual FXParam* Clone(FXInstance* instance, TLKR::TLAllocator* allocator, tl_int32 flag) = 0;
  // 5: 0 for a value held by the object; a reference's kind (1, 2 or 3).
  virtual tl_uint16 GetReferenceKind() const { return 0; }
  // 6: the parameter that holds the value (this for stored values); null when a
  // reference finds no target.
  virtual FXParam* Resolve(FXInstance* instance) = 0;
  // 7: copies the value (a reference: its reference fields) into a target of this
  // class or one derived from it; false otherwise.
  virtual bool CopyTo(FXParam* target, TLKR::TLAllocator* allocator) = 0;
  // 8: bytes of data words WriteCurve appends for the component; 0 here.
  virtual tl_uint32 GetCurveSize(tl_int32 component) const;
  // 9: compiles into an evaluator record, appending its data words at the cursor and
  // advancing it by exactly GetCurveSize bytes; runtime sequences also add runtime
  // curves (null when the caller has no room for them). False here (the class cannot be
  // compiled).
  virtual bool WriteCurve(FXInstance* instance, FXCurveRecord* record, tl_uint8** cursor, FXRuntimeCurves* runtime,
                          tl_int32 component);

  // True when the object belongs to an effect image.
  bool IsFromImage() const { return fromImage_ != 0; }
  void MarkFromImage() { fromImage_ = 1; }
  // True when the target's runtime class is this object's class or derives from it.
  bool IsSameOrBaseClassOf(const FXParam* target) const;
  // Destroys a heap object (nothing for null or an image object).
  static void Delete(FXParam* param);

  static void* operator new(std::size_t size) noexcept;
  static void* operator new(std::size_t size, std::align_val_t alignment) noexcept;
  static void* operator new(std::size_t, void* where) noexcept { return where; }
  static void operator delete(void* block, std::size_t size) noexcept;
  static void operator delete(void* block, std::size_t size, std::align_val_t alignment) noexcept;
  static void operator delete(void*, void*) noexcept {}

 private:
  tl_uint8 fromImage_ = 0;
};

// Bounds how deeply calls forwarded through references nest on a thread: a reference that
// names itself, or a ring of references and runtime sequences, ends in the kind's default
// value instead of recursing for ever.
class FXForwardGuard {
 public:
  static constexpr tl_int32 kMostDepth = 16;
  FXForwardGuard() : ok_(++depth_ <= kMostDepth) {}
  ~FXForwardGuard() { --depth_; }
  FXForwardGuard(const FXForwardGuard&) = delete;
  FXForwardGuard& operator=(const FXForwardGuard&) = delete;
  explicit operator bool() const { return ok_; }

 private:
  static inline thread_local tl_int32 depth_ = 0;
  bool ok_;
};

// What references need of the instances (FXInstance.cpp).
// The parameter of a reference kind (1 options, 2 definition parameters, 3 attachments)
// and index; null for another kind, a missing table or an index outside it.
FXParam* FXFindInstanceParam(FXInstance* instance, tl_uint16 kind, tl_int16 index);
FXInstance* FXGetInstanceParent(FXInstance* instance);
// The runtime value of an id: the manager's float slot, else the override of the
// instance's draw record with that key, else 0.
tl_float32 FXGetRuntimeValue(FXInstance* instance, tl_int32 id);
// The shared default object of a parent reference's kind (Int, Float, RGBA, Tick,
// Billboard, Sound, RenderModel); null for another data type.
FXParam* FXParamParentRefDefault(tl_int32 dataType);

// Values in the double-then-float arithmetic of the library: every operation computed in
// double precision and rounded to float once.
namespace FXArith {
inline tl_float32 Add(tl_float32 a, tl_float32 b) { return static_cast<tl_float32>(static_cast<tl_float64>(a) + b); }
inline tl_float32 Sub(tl_float32 a, tl_float32 b) { return static_cast<tl_float32>(static_cast<tl_float64>(a) - b); }
inline tl_float32 Mul(tl_float32 a, tl_float32 b) { return static_cast<tl_float32>(static_cast<tl_float64>(a) * b); }
inline tl_float32 Div(tl_float32 a, tl_float32 b) { return static_cast<tl_float32>(static_cast<tl_float64>(a) / b); }
// Truncation toward zero, saturating outside the int32 range (NaN gives 0).
inline tl_int32 Truncate(tl_float64 x) {
  if (!(x == x)) return 0;
  if (x <= -2147483648.0) return static_cast<tl_int32>(-2147483647 - 1);
  if (x >= 2147483647.0) return 2147483647;
  return static_cast<tl_int32>(x);
}
// Truncation toward zero where a conversion has no int32 answer: a NaN or a value outside
// the int32 range gives -2147483648, as the processor's own conversion does.
inline tl_int32 TruncateOrIndefinite(tl_float64 x) {
  if (!(x > -2147483649.0 && x < 2147483648.0)) return static_cast<tl_int32>(-2147483647 - 1);
  return static_cast<tl_int32>(x);
}
// Integer products wrap as 32-bit two's complement.
inline tl_int32 MulWrap(tl_int32 a, tl_int32 b) {
  return static_cast<tl_int32>(static_cast<tl_uint32>(a) * static_cast<tl_uint32>(b));
}
// Seconds to whole milliseconds, half away from zero (in double; not limited to int32).
inline tl_float64 ToMilliseconds(tl_float32 seconds) {
  const tl_float64 x = static_cast<tl_float64>(seconds) * 1000.0;
  const tl_float64 r = seconds >= 0.0f ? x + 0.5 : x - 0.5;
  return r < 0 ? -__builtin_floor(-r) : __builtin_floor(r);
}
}  // namespace FXArith

// Per-value helpers of the value families.
namespace FXValueOps {
inline tl_float32 Component(tl_int32 v, tl_int32) { return static_cast<tl_float32>(v); }
inline tl_float32 Component(tl_float32 v, tl_int32) { return v; }
inline tl_float32 Component(const FXColorRGBA& v, tl_int32 c) {
  return c == 0 ? v.r : c == 1 ? v.g : c == 2 ? v.b : v.a;
}
inline tl_float32 Component(const FXVector4& v, tl_int32 c) {
  return c == 0 ? v.x : c == 1 ? v.y : c == 2 ? v.z : v.w;
}
inline tl_float32& ComponentRef(FXColorRGBA& v, tl_int32 c) {
  return c == 0 ? v.r : c == 1 ? v.g : c == 2 ? v.b : v.a;
}
inline tl_float32& ComponentRef(FXVector4& v, tl_int32 c) { return c == 0 ? v.x : c == 1 ? v.y : c == 2 ? v.z : v.w; }
// Stores a value; a PosDir takes its position and rotation only (its middle 16 bytes stay).
template <class V>
inline void Assign(V& target, const V& value) {
  target = value;
}
template <>
inline void Assign(FXPosDir& target, const FXPosDir& value) {
  target.position = value.position;
  target.rotation = value.rotation;
}
// The kinds whose values compile into evaluator records: Int, Float (and Tick), RGBA.
template <class V>
constexpr bool kCompiles = std::is_same_v<V, tl_int32> || std::is_same_v<V, tl_float32> ||
                           std::is_same_v<V, FXColorRGBA>;
template <class V>
constexpr tl_int32 kComponents = std::is_same_v<V, FXColorRGBA> ? 4 : 1;
}  // namespace FXValueOps

// Forwarding through a resolved parameter: the resolved object's operation under the
// forward guard, or the fallback.
#define QFX_FORWARD(call, fallback)                           \
  do {                                                        \
    ::QFX::FXForwardGuard guard_;                             \
    auto* holder_ = guard_ ? this->Holder(instance) : nullptr; \
    return holder_ ? holder_->call : (fallback);              \
  } while (0)

// A parameter whose value may come through a reference: the value operations of the
// kind bases first resolve the parameter and forward to the object that holds the
// value (a default value when none is found).
template <class V, tl_int32 DataType>
class FXValueParam : public FXParam {
 public:
  typedef V ValueType;
  static constexpr tl_int32 kDataType = DataType;
  tl_int32 GetDataType() const override { return DataType; }
  // 10
  virtual V GetValue(FXInstance* instance) { QFX_FORWARD(GetValue(instance), V{}); }
  // 11
  virtual void SetValue(FXInstance* instance, const V& value) {
    FXForwardGuard guard;
    if (FXValueParam* holder = guard ? Holder(instance) : nullptr) holder->SetValue(instance, value);
  }
  // 12
  virtual V GetResolvedValue(FXInstance* instance) { QFX_FORWARD(GetResolvedValue(instance), V{}); }

 protected:
  // The resolved object when it is another parameter of this data type.
  FXValueParam* Holder(FXInstance* instance) {
    FXParam* resolved = Resolve(instance);
    if (!resolved || resolved == this || resolved->GetDataType() != DataType) return nullptr;
    return static_cast<FXValueParam*>(resolved);
  }
};

// Arrays: an element count and indexed access.
template <class E, tl_int32 DataType>
class FXArrayParamBase : public FXParam {
 public:
  typedef E ElementType;
  static constexpr tl_int32 kDataType = DataType;
  tl_int32 GetDataType() const override { return DataType; }
  // 10
  virtual tl_int32 GetCount(FXInstance* instance) { QFX_FORWARD(GetCount(instance), 0); }
  // 11: element i (the kind's default outside the elements)
  virtual E GetElement(FXInstance* instance, tl_int32 index) { QFX_FORWARD(GetElement(instance, index), E{}); }
  // 12: false outside the elements
  virtual bool SetElement(FXInstance* instance, tl_int32 index, const E& value) {
    QFX_FORWARD(SetElement(instance, index, value), false);
  }

 protected:
  FXArrayParamBase* Holder(FXInstance* instance) {
    FXParam* resolved = Resolve(instance);
    if (!resolved || resolved == this || resolved->GetDataType() != DataType) return nullptr;
    return static_cast<FXArrayParamBase*>(resolved);
  }
};

// Sequences: a value over time. The stored forms hold keys of a time and a value; the
// random and runtime forms are told in FXParamSequences.h. Reading operations of the
// base resolve the parameter and forward, so references answer through their target.
template <class V, tl_int32 DataType>
class FXSequenceParamBase : public FXParam {
 public:
  typedef V ValueType;
  static constexpr tl_int32 kDataType = DataType;
  tl_int32 GetDataType() const override { return DataType; }
  // 10: the value at a time (seconds)
  virtual V Evaluate(FXInstance* instance, FXTick time) { QFX_FORWARD(Evaluate(instance, time), V{}); }
  // 11: the sequence that holds the value (itself for every form but the references)
  virtual FXSequenceParamBase* GetSequence(FXInstance* instance) { QFX_FORWARD(GetSequence(instance), nullptr); }
  // 12: the same value at every time
  virtual bool IsConstant(FXInstance* instance) { QFX_FORWARD(IsConstant(instance), true); }
  // 13: a stored step or linear form (not eased, random or runtime)
  virtual bool IsStepOrLinear() const { return false; }
  // 16: 0 step, 1 linear, 2 step cyclic, 3 linear cyclic, 4 eased, 5 eased cyclic
  virtual tl_int32 GetInterpolationMode(FXInstance* instance) { QFX_FORWARD(GetInterpolationMode(instance), 0); }
  // 17, 18: the largest and smallest value the sequence gives
  virtual V GetMaximum(FXInstance* instance) { QFX_FORWARD(GetMaximum(instance), V{}); }
  virtual V GetMinimum(FXInstance* instance) { QFX_FORWARD(GetMinimum(instance), V{}); }
  // 19, 20: the curve of a target parameter as this sequence modifies it (unchanged here)
  virtual tl_uint32 GetModifierCurveSize(FXParam* target, tl_int32 component) const {
    return target ? target->GetCurveSize(component) : 0;
  }
  virtual bool WriteModifierCurve(FXInstance* instance, FXCurveRecord* record, tl_uint8** cursor,
                                  FXRuntimeCurves* runtime, FXParam* target, tl_int32 component) {
    return target && target->WriteCurve(instance, record, cursor, runtime, component);
  }
  // 21: the data bytes of the runtime curve this sequence adds when compiled (advancing
  // the runtime counter for each); 0 here.
  virtual tl_uint32 GetRuntimeCurveSize(tl_int32* counter) const {
    (void)counter;
    return 0;
  }
  // 22
  virtual tl_int32 GetKeyCount(FXInstance* instance) { QFX_FORWARD(GetKeyCount(instance), 0); }
  // True for the stored keyframe forms, whose curves a random factor can raise; a random
  // or runtime form under a random factor would compile to a curve that cannot be.
  virtual bool TakesRandomFactor() const { return false; }
  // 23: new key storage for count keys; false when it cannot be had (or the form has none)
  virtual bool Resize(tl_int32 count, TLKR::TLAllocator* allocator) {
    (void)count;
    (void)allocator;
    return false;
  }

 protected:
  FXSequenceParamBase* Holder(FXInstance* instance) {
    FXParam* resolved = Resolve(instance);
    if (!resolved || resolved == this || resolved->GetDataType() != DataType) return nullptr;
    return static_cast<FXSequenceParamBase*>(resolved);
  }
};

// Effect, Action and Callback: an id with an override set and a second set.
template <tl_int32 DataType>
class FXDefinitionParamBase : public FXParam {
 public:
  static constexpr tl_int32 kDataType = DataType;
  tl_int32 GetDataType() const override { return DataType; }
  // 10: the id
  virtual tl_int32 GetValue(FXInstance* instance) { QFX_FORWARD(GetValue(instance), 0); }
  // 11
  virtual FXParamSet* GetOverrides(FXInstance* instance) { QFX_FORWARD(GetOverrides(instance), nullptr); }
  // 12
  virtual FXParamSet* GetSecondSet(FXInstance* instance) { QFX_FORWARD(GetSecondSet(instance), nullptr); }
  // 13: false for the stored classes, true for references.
  virtual bool IsConstantQuery() const { return true; }
  // 14: binds the override set to an owner (FXParamSet::BindTo).
  virtual bool BindOverrides(FXClusterPart* owner) {
    (void)owner;
    return false;
  }

 protected:
  FXDefinitionParamBase* Holder(FXInstance* instance) {
    FXParam* resolved = Resolve(instance);
    if (!resolved || resolved == this || resolved->GetDataType() != DataType) return nullptr;
    return static_cast<FXDefinitionParamBase*>(resolved);
  }
};

#define QFX_PARAM_KIND(Name, Template, Value, DataType) \
  class Name : public Template<Value, DataType> {       \
    TL_DECLARE_RUNTIME_CLASS();                         \
  };

QFX_PARAM_KIND(FXIntParam, FXValueParam, tl_int32, kFXDataInt)
QFX_PARAM_KIND(FXFloatParam, FXValueParam, tl_float32, kFXDataFloat)
QFX_PARAM_KIND(FXRGBAParam, FXValueParam, FXColorRGBA, kFXDataRGBA)
QFX_PARAM_KIND(FXPosParam, FXValueParam, FXVector4, kFXDataPos)
QFX_PARAM_KIND(FXPosDirParam, FXValueParam, FXPosDir, kFXDataPosDir)
QFX_PARAM_KIND(FXTickParam, FXValueParam, FXTick, kFXDataTick)
QFX_PARAM_KIND(FXBillboardParam, FXValueParam, tl_uint32, kFXDataBillboard)
QFX_PARAM_KIND(FXRenderModelParam, FXValueParam, tl_uint32, kFXDataRenderModel)
QFX_PARAM_KIND(FXInstanceParam, FXValueParam, tl_uint32, kFXDataInstance)
QFX_PARAM_KIND(FXElementParam, FXValueParam, tl_uint32, kFXDataElement)
QFX_PARAM_KIND(FXSoundParam, FXValueParam, tl_uint32, kFXDataSound)
QFX_PARAM_KIND(FXAnimationParam, FXValueParam, tl_uint32, kFXDataAnimation)
QFX_PARAM_KIND(FXIntArrayParam, FXArrayParamBase, tl_int32, kFXDataIntArray)
QFX_PARAM_KIND(FXFloatArrayParam, FXArrayParamBase, tl_float32, kFXDataFloatArray)
QFX_PARAM_KIND(FXRGBAArrayParam, FXArrayParamBase, FXColorRGBA, kFXDataRGBAArray)
QFX_PARAM_KIND(FXPosArrayParam, FXArrayParamBase, FXVector4, kFXDataPosArray)
QFX_PARAM_KIND(FXPosDirArrayParam, FXArrayParamBase, FXPosDir, kFXDataPosDirArray)
QFX_PARAM_KIND(FXIntSequenceParam, FXSequenceParamBase, tl_int32, kFXDataIntSequence)
QFX_PARAM_KIND(FXFloatSequenceParam, FXSequenceParamBase, tl_float32, kFXDataFloatSequence)
QFX_PARAM_KIND(FXRGBASequenceParam, FXSequenceParamBase, FXColorRGBA, kFXDataRGBASequence)
QFX_PARAM_KIND(FXPosSequenceParam, FXSequenceParamBase, FXVector4, kFXDataPosSequence)
QFX_PARAM_KIND(FXPosDirSequenceParam, FXSequenceParamBase, FXPosDir, kFXDataPosDirSequence)
QFX_PARAM_KIND(FXTickSequenceParam, FXSequenceParamBase, FXTick, kFXDataTickSequence)
#undef QFX_PARAM_KIND

#define QFX_DEFINITION_KIND(Name, DataType)             \
  class Name : public FXDefinitionParamBase<DataType> { \
    TL_DECLARE_RUNTIME_CLASS();                         \
  };
QFX_DEFINITION_KIND(FXEffectParam, kFXDataEffect)
QFX_DEFINITION_KIND(FXActionParam, kFXDataAction)
QFX_DEFINITION_KIND(FXCallbackParam, kFXDataCallback)
#undef QFX_DEFINITION_KIND

// Writers of evaluator records (FXCurveRecord.cpp), for the constant forms.
bool FXWriteConstantOrZero(FXCurveRecord* record, tl_uint8** cursor, tl_float32 value);

// A stored single value. Int, Float, Tick and RGBA (per component) compile: a value
// other than 0 to a constant record of 4 bytes, 0 to the zero record of none.
template <class Self, class Base>
class FXValueParamReal : public Base {
 public:
  typedef typename Base::ValueType V;
  bool Release() override { return true; }
  FXParam* Resolve(FXInstance*) override { return this; }
  V GetValue(FXInstance*) override { return value; }
  void SetValue(FXInstance*, const V& v) override { FXValueOps::Assign(value, v); }
  V GetResolvedValue(FXInstance*) override { return value; }
  FXParam* Clone(FXInstance* instance, TLKR::TLAllocator*, tl_int32) override {
    Self* copy = new Self();
    if (copy) copy->SetValue(instance, this->GetValue(instance));
    return copy;
  }
  bool CopyTo(FXParam* target, TLKR::TLAllocator*) override {
    if (!this->IsSameOrBaseClassOf(target)) return false;
    FXValueOps::Assign(static_cast<Self*>(target)->value, value);
    return true;
  }
  tl_uint32 GetCurveSize(tl_int32 component) const override {
    if constexpr (FXValueOps::kCompiles<V>) {
      if (component < 0 || component >= FXValueOps::kComponents<V>) return 0;
      return FXValueOps::Component(value, component) != 0.0f ? 4u : 0u;
    } else {
      (void)component;
      return 0;
    }
  }
  bool WriteCurve(FXInstance*, FXCurveRecord* record, tl_uint8** cursor, FXRuntimeCurves*,
                  tl_int32 component) override {
    if constexpr (FXValueOps::kCompiles<V>) {
      if (component < 0 || component >= FXValueOps::kComponents<V>) return false;
      return FXWriteConstantOrZero(record, cursor, FXValueOps::Component(value, component));
    } else {
      (void)record;
      (void)cursor;
      (void)component;
      return false;
    }
  }

  V value{};
};

// Element storage of arrays made at run time (FXParamArrays in FXParam.cpp): Int and
// Float elements are one block of count x 4 bytes; the 16- and 48-byte kinds take a
// block of count x size + 16 bytes aligned to 16 whose elements start 16 bytes in, the
// word before them (pointer-sized) holding the block's start and the 4 bytes before that
// the element count. Null for count 0 of the 4-byte kinds or when the allocator fails.
void* FXAllocateArrayStorage(TLKR::TLAllocator* allocator, tl_int32 count, tl_uint32 elementSize);
void FXFreeArrayStorage(TLKR::TLAllocator* allocator, void* elements, tl_uint32 elementSize);

// A stored array: elements and a count. Elements read from an image belong to the image;
// storage made by Clone or CopyTo belongs to the array until Release.
template <class Self, class Base>
class FXArrayParamReal : public Base {
 public:
  typedef typename Base::ElementType E;
  ~FXArrayParamReal() override { Release(); }
  bool Release() override {
    if (owner_) FXFreeArrayStorage(owner_, elements, sizeof(E));
    if (owner_) elements = nullptr;
    owner_ = nullptr;
    return true;
  }
  FXParam* Resolve(FXInstance*) override { return this; }
  tl_int32 GetCount(FXInstance*) override { return count; }
  E GetElement(FXInstance*, tl_int32 index) override { return index >= 0 && index < count ? elements[index] : E{}; }
  bool SetElement(FXInstance*, tl_int32 index, const E& value) override {
    if (index < 0 || index >= count) return false;
    elements[index] = value;
    return true;
  }
  // New storage for n elements from the allocator (the library's system fallback heap
  // when null); the old storage is released first. False (and empty) when it fails.
  bool Allocate(tl_int32 n, TLKR::TLAllocator* allocator);
  FXParam* Clone(FXInstance* instance, TLKR::TLAllocator* allocator, tl_int32) override {
    Self* copy = new Self();
    if (!copy) return nullptr;
    const tl_int32 n = this->GetCount(instance);
    if (!copy->Allocate(n, allocator)) {
      delete copy;
      return nullptr;
    }
    for (tl_int32 i = n - 1; i >= 0; --i) copy->SetElement(instance, i, this->GetElement(instance, i));
    return copy;
  }
  bool CopyTo(FXParam* target, TLKR::TLAllocator* allocator) override {
    if (!this->IsSameOrBaseClassOf(target)) return false;
    Self* t = static_cast<Self*>(target);
    if (t == this) return true;
    if (!t->Allocate(count, allocator)) return false;
    for (tl_int32 i = 0; i < count; ++i) t->elements[i] = elements[i];
    return true;
  }

  E* elements = nullptr;
  tl_int32 count = 0;

 private:
  TLKR::TLAllocator* owner_ = nullptr;  // the heap of owned storage
};

TLKR::TLAllocator* FXArrayStorageHeap(TLKR::TLAllocator* allocator);

template <class Self, class Base>
bool FXArrayParamReal<Self, Base>::Allocate(tl_int32 n, TLKR::TLAllocator* allocator) {
  Release();
  elements = nullptr;
  count = 0;
  if (n < 0) return false;
  TLKR::TLAllocator* heap = FXArrayStorageHeap(allocator);
  if (!heap) return false;
  void* storage = FXAllocateArrayStorage(heap, n, sizeof(E));
  if (!storage && (n > 0 || sizeof(E) > 4)) return false;
  elements = static_cast<E*>(storage);
  if (storage) owner_ = heap;
  count = n;
  for (tl_int32 i = 0; i < n; ++i) new (static_cast<void*>(elements + i)) E{};
  return true;
}

// A stored Effect, Action or Callback: its id and two owned sets.
template <class Self, class Base>
class FXDefinitionParamReal : public Base {
 public:
  ~FXDefinitionParamReal() override { Release(); }
  bool Release() override;
  FXParam* Resolve(FXInstance*) override { return this; }
  tl_int32 GetValue(FXInstance*) override { return id; }
  FXParamSet* GetOverrides(FXInstance*) override { return overrides; }
  FXParamSet* GetSecondSet(FXInstance*) override { return second; }
  bool IsConstantQuery() const override { return false; }
  bool BindOverrides(FXClusterPart* owner) override;
  FXParam* Clone(FXInstance* instance, TLKR::TLAllocator* allocator, tl_int32 flag) override;
  bool CopyTo(FXParam* target, TLKR::TLAllocator* allocator) override;

  tl_int32 id = 0;
  FXParamSet* overrides = nullptr;
  FXParamSet* second = nullptr;
};

// A reference: a reference kind and an index, resolved anew in every call through the
// effect instance the caller passes (its ancestors for ParentRef). Every value operation
// forwards to the target, which receives the caller's instance; the nesting of forwarded
// calls is bounded (FXForwardGuard), and a target of another data type is no target.
template <class Self, class Base>
class FXParamRef : public Base {
 public:
  bool Release() override { return true; }
  tl_uint16 GetReferenceKind() const override { return referenceKind; }
  FXParam* Resolve(FXInstance* instance) override {
    FXForwardGuard guard;
    if (!guard) return nullptr;
    FXParam* target = FindTarget(instance);
    if (!target || target == this || target->GetDataType() != Base::kDataType) return nullptr;
    return target->Resolve(instance);
  }
  // A clone of what the reference resolves to (never a reference).
  FXParam* Clone(FXInstance* instance, TLKR::TLAllocator* allocator, tl_int32 flag) override {
    FXForwardGuard guard;
    FXParam* target = guard ? Resolve(instance) : nullptr;
    return target && target != this ? target->Clone(instance, allocator, flag & 0xFF) : nullptr;
  }
  bool CopyTo(FXParam* target, TLKR::TLAllocator*) override {
    if (!this->IsSameOrBaseClassOf(target)) return false;
    Self* t = static_cast<Self*>(target);
    t->referenceKind = referenceKind;
    t->index = index;
    CopyMore(t);
    return true;
  }
  // The parameter named by kind and index (the index is signed 16-bit).
  virtual FXParam* FindTarget(FXInstance* instance) {
    return FXFindInstanceParam(instance, referenceKind, static_cast<tl_int16>(index));
  }

  tl_uint16 referenceKind = 0;
  tl_uint16 index = 0;

 protected:
  virtual void CopyMore(Self*) {}
};

// Looks the reference up `levels` parents up (compared unsigned: 4294967295 climbs as far
// as the tree goes); when the climb runs out of parents, or the instance there has no
// parameter of this kind at scope and index, the target is the kind's shared default.
template <class Self, class Base>
class FXParamParentRef : public FXParamRef<Self, Base> {
 public:
  FXParam* FindTarget(FXInstance* instance) override {
    FXInstance* at = instance;
    for (tl_uint32 i = 0; at && i < levels; ++i) at = FXGetInstanceParent(at);
    if (!at) return FXParamParentRefDefault(Base::kDataType);
    FXParam* found = FXFindInstanceParam(at, this->referenceKind, static_cast<tl_int16>(this->index));
    if (!found || found == this || found->GetDataType() != Base::kDataType) {
      return FXParamParentRefDefault(Base::kDataType);
    }
    return found;
  }
  // The serializer's setter: level count, scope and index; true.
  bool Set(tl_uint16 scope, tl_int16 newIndex, tl_uint32 levelCount) {
    levels = levelCount;
    this->referenceKind = scope;
    this->index = static_cast<tl_uint16>(newIndex);
    return true;
  }

  tl_uint32 levels = 0;

 protected:
  void CopyMore(Self* target) override { target->levels = levels; }
};

// The stored class of type code 0: its only operation is its destructor.
class FXParamPlaceholder {
 public:
  virtual ~FXParamPlaceholder();
};

}  // namespace QFX
