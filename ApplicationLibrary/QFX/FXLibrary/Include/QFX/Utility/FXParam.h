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

#include "ClassLibrary/Core/Reflection/TLReflection.h"

namespace TLKR {
class TLAllocator;
}

namespace QFX {

class FXClusterPart;
class FXInstance;
class FXParamSet;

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
  // 9: compiles into an evaluator record; false here (the class cannot be compiled).
  virtual bool WriteCurve(FXInstance* instance, void* record, tl_uint8** cursor, void* extra1, void* extra2,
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

// A parameter whose value may come through a reference: the value operations of the
// kind bases first resolve the parameter and forward to the object that holds the
// value (a default value when none is found).
template <class V, tl_int32 DataType>
class FXValueParam : public FXParam {
 public:
  typedef V ValueType;
  tl_int32 GetDataType() const override { return DataType; }
  // 10
  virtual V GetValue(FXInstance* instance) {
    FXValueParam* holder = Holder(instance);
    return holder ? holder->GetValue(instance) : V{};
  }
  // 11
  virtual void SetValue(FXInstance* instance, const V& value) {
    if (FXValueParam* holder = Holder(instance)) holder->SetValue(instance, value);
  }
  // 12
  virtual V GetResolvedValue(FXInstance* instance) {
    FXValueParam* holder = Holder(instance);
    return holder ? holder->GetResolvedValue(instance) : V{};
  }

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
  tl_int32 GetDataType() const override { return DataType; }
  // 10
  virtual tl_int32 GetCount(FXInstance* instance) {
    FXArrayParamBase* holder = Holder(instance);
    return holder ? holder->GetCount(instance) : 0;
  }
  // 11
  virtual E GetElement(FXInstance* instance, tl_int32 index) {
    FXArrayParamBase* holder = Holder(instance);
    return holder ? holder->GetElement(instance, index) : E{};
  }
  // 12
  virtual bool SetElement(FXInstance* instance, tl_int32 index, const E& value) {
    FXArrayParamBase* holder = Holder(instance);
    return holder ? holder->SetElement(instance, index, value) : false;
  }

 protected:
  FXArrayParamBase* Holder(FXInstance* instance) {
    FXParam* resolved = Resolve(instance);
    if (!resolved || resolved == this || resolved->GetDataType() != DataType) return nullptr;
    return static_cast<FXArrayParamBase*>(resolved);
  }
};

// Sequences: keys of a time and a value (the eased forms keep three values per key).
template <class V, tl_int32 DataType>
class FXSequenceParamBase : public FXParam {
 public:
  typedef V ValueType;
  tl_int32 GetDataType() const override { return DataType; }
  // 10
  virtual tl_int32 GetKeyCount(FXInstance* instance) {
    FXSequenceParamBase* holder = Holder(instance);
    return holder ? holder->GetKeyCount(instance) : 0;
  }
  // 11
  virtual FXTick GetKeyTime(FXInstance* instance, tl_int32 index) {
    FXSequenceParamBase* holder = Holder(instance);
    return holder ? holder->GetKeyTime(instance, index) : 0.0f;
  }
  // 12
  virtual V GetKeyValue(FXInstance* instance, tl_int32 index) {
    FXSequenceParamBase* holder = Holder(instance);
    return holder ? holder->GetKeyValue(instance, index) : V{};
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
  tl_int32 GetDataType() const override { return DataType; }
  // 10: the id
  virtual tl_int32 GetValue(FXInstance* instance) {
    FXDefinitionParamBase* holder = Holder(instance);
    return holder ? holder->GetValue(instance) : 0;
  }
  // 11
  virtual FXParamSet* GetOverrides(FXInstance* instance) {
    FXDefinitionParamBase* holder = Holder(instance);
    return holder ? holder->GetOverrides(instance) : nullptr;
  }
  // 12
  virtual FXParamSet* GetSecondSet(FXInstance* instance) {
    FXDefinitionParamBase* holder = Holder(instance);
    return holder ? holder->GetSecondSet(instance) : nullptr;
  }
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

// A stored single value.
template <class Self, class Base>
class FXValueParamReal : public Base {
 public:
  typedef typename Base::ValueType V;
  bool Release() override { return true; }
  FXParam* Resolve(FXInstance*) override { return this; }
  V GetValue(FXInstance*) override { return value; }
  void SetValue(FXInstance*, const V& v) override { value = v; }
  V GetResolvedValue(FXInstance*) override { return value; }
  FXParam* Clone(FXInstance* instance, TLKR::TLAllocator*, tl_int32) override {
    Self* copy = new Self();
    if (copy) copy->SetValue(instance, GetValue(instance));
    return copy;
  }
  bool CopyTo(FXParam* target, TLKR::TLAllocator*) override {
    if (!this->IsSameOrBaseClassOf(target)) return false;
    static_cast<Self*>(target)->value = value;
    return true;
  }

  V value{};
};

// A stored array: elements and a count. Elements of an image object belong to the image.
template <class Self, class Base>
class FXArrayParamReal : public Base {
 public:
  typedef typename Base::ElementType E;
  bool Release() override { return true; }
  FXParam* Resolve(FXInstance*) override { return this; }
  tl_int32 GetCount(FXInstance*) override { return count; }
  E GetElement(FXInstance*, tl_int32 index) override { return index >= 0 && index < count ? elements[index] : E{}; }
  bool SetElement(FXInstance*, tl_int32 index, const E& value) override {
    if (index < 0 || index >= count) return false;
    elements[index] = value;
    return true;
  }
  // Copying element storage belongs to the arrays' own allocation rules.
  FXParam* Clone(FXInstance*, TLKR::TLAllocator*, tl_int32) override { return nullptr; }
  bool CopyTo(FXParam*, TLKR::TLAllocator*) override { return false; }

  E* elements = nullptr;
  tl_int32 count = 0;
};

// A stored keyframe sequence: key times, key values (three per key for the eased forms)
// and a key count.
template <class Self, class Base, tl_int32 ValuesPerKey>
class FXSequenceParamReal : public Base {
 public:
  typedef typename Base::ValueType V;
  static constexpr tl_int32 kValuesPerKey = ValuesPerKey;
  bool Release() override { return true; }
  FXParam* Resolve(FXInstance*) override { return this; }
  tl_int32 GetKeyCount(FXInstance*) override { return count; }
  FXTick GetKeyTime(FXInstance*, tl_int32 index) override { return index >= 0 && index < count ? times[index] : 0.0f; }
  V GetKeyValue(FXInstance*, tl_int32 index) override {
    return index >= 0 && index < count ? values[index * ValuesPerKey] : V{};
  }
  FXParam* Clone(FXInstance*, TLKR::TLAllocator*, tl_int32) override { return nullptr; }
  bool CopyTo(FXParam*, TLKR::TLAllocator*) override { return false; }

  FXTick* times = nullptr;
  V* values = nullptr;
  tl_int32 count = 0;
};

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

// A reference: a reference kind and an index, resolved through the effect instance
// (its ancestors for ParentRef). Every value operation forwards to the target.
template <class Self, class Base>
class FXParamRef : public Base {
 public:
  bool Release() override { return true; }
  tl_uint16 GetReferenceKind() const override { return referenceKind; }
  // The instance's parameter tables come with the effect instances; until an instance
  // can answer, a reference has no target.
  FXParam* Resolve(FXInstance*) override { return nullptr; }
  FXParam* Clone(FXInstance* instance, TLKR::TLAllocator* allocator, tl_int32 flag) override {
    FXParam* target = Resolve(instance);
    return target && target != this ? target->Clone(instance, allocator, flag) : nullptr;
  }
  bool CopyTo(FXParam* target, TLKR::TLAllocator*) override {
    if (!this->IsSameOrBaseClassOf(target)) return false;
    Self* t = static_cast<Self*>(target);
    t->referenceKind = referenceKind;
    t->index = index;
    CopyMore(t);
    return true;
  }

  tl_uint16 referenceKind = 0;
  tl_uint16 index = 0;

 protected:
  virtual void CopyMore(Self*) {}
};

template <class Self, class Base>
class FXParamParentRef : public FXParamRef<Self, Base> {
 public:
  tl_int32 levels = 0;

 protected:
  void CopyMore(Self* target) override { target->levels = levels; }
};

// The stored class of type code 0: its only operation is its destructor.
class FXParamPlaceholder {
 public:
  virtual ~FXParamPlaceholder();
};

}  // namespace QFX
