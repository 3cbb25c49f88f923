// Invoke contexts: the typed argument values of one call by name, and its result.
// A caller (the script binding, a factory) fills the argument positions 0 to 14
// with the setters; the method record picks an invoker by the argument keys, and
// the invoker reads the arguments through TLInvokeArguments and writes the result.
#pragma once

#include "ClassLibrary/Core/Reflection/TLReflectionTypes.h"
#include "ClassLibrary/Core/Util/TLNonCopyable.h"

namespace TLRF {

// Kinds of a value (the low 3 bits of the kind word).
enum TLInvokeValueKind : tl_uint32 {
  kTLInvokeEmpty = 0,
  kTLInvokeNumber = 1,     // number or boolean: the float, the integer and the handle are set
  kTLInvokeAddress = 2,    // address or text: the handle is the address
  kTLInvokeObjectAddress = 3,  // address of an object (a reference result)
  kTLInvokeObjectValue = 4,    // object held by value in the inline storage
};

// One value of a context. The inline storage doubles as the float and the integer;
// the result of a call has 256 bytes of it, so small objects can be held by value.
template <tl_uint32 StorageBytes>
class TLBasicInvokeValue {
 public:
  static constexpr tl_uint32 kStorageBytes = StorageBytes;

  // Every field 0.
  TLBasicInvokeValue() : storage_{}, handle_(0), kindWord_(0), key_(0) {}
  // The float, the integer, the handle, the kind word and the key 0; the inline
  // storage past the float and the integer left as it is, for whoever fills it.
  struct HeaderOnly {};
  explicit TLBasicInvokeValue(HeaderOnly) : handle_(0), kindWord_(0), key_(0) {
    storage_.scalar.number = 0;
    storage_.scalar.integer = 0;
  }

  tl_float64 GetNumber() const { return storage_.scalar.number; }
  tl_int64 GetInteger() const { return storage_.scalar.integer; }
  tl_uint64 GetHandle() const { return handle_; }
  void* GetAddress() const { return reinterpret_cast<void*>(static_cast<tl_size>(handle_)); }
  tl_uint32 GetKind() const { return kindWord_ & 7u; }
  tl_uint32 GetKindWord() const { return kindWord_; }
  TLTypeKey GetTypeKey() const { return key_; }
  void* GetStorage() { return storage_.bytes; }
  const void* GetStorage() const { return storage_.bytes; }

  // Takes another value's contents: the float, the integer, the handle, the kind word
  // and the key, and the whole inline storage only when it holds an object by value.
  void TakeUsedFrom(const TLBasicInvokeValue& other) {
    if ((other.kindWord_ & 7u) == kTLInvokeObjectValue) {
      storage_ = other.storage_;
    } else {
      storage_.scalar = other.storage_.scalar;
    }
    handle_ = other.handle_;
    kindWord_ = other.kindWord_;
    key_ = other.key_;
  }

  // The kind changes; the other bits of the kind word are kept.
  void SetKind(tl_uint32 kind) { kindWord_ = (kindWord_ & ~7u) | (kind & 7u); }
  void SetKindWord(tl_uint32 word) { kindWord_ = word; }
  void SetTypeKey(TLTypeKey key) { key_ = key; }
  void SetNumber(tl_float64 value) { storage_.scalar.number = value; }
  void SetInteger(tl_int64 value) { storage_.scalar.integer = value; }
  void SetHandle(tl_uint64 value) { handle_ = value; }
  void SetAddress(const void* address) {
    handle_ = static_cast<tl_uint64>(reinterpret_cast<tl_size>(address));
  }

  // Number or boolean: the float, the integer and the handle, kind 1.
  void StoreScalar(tl_float64 number, tl_int64 integer, TLTypeKey key) {
    storage_.scalar.number = number;
    storage_.scalar.integer = integer;
    handle_ = static_cast<tl_uint64>(integer);
    SetKind(kTLInvokeNumber);
    key_ = key;
  }
  // Address (kind 2) or object address (kind 3); the integer holds the address too.
  void StoreAddress(const void* address, tl_uint32 kind, TLTypeKey key) {
    SetAddress(address);
    storage_.scalar.integer = static_cast<tl_int64>(handle_);
    SetKind(kind);
    key_ = key;
  }

 private:
  static_assert(StorageBytes >= 16, "the inline storage holds at least the float and the integer");
  struct Scalar {
    tl_float64 number;
    tl_int64 integer;
  };
  union Storage {
    Scalar scalar;
    alignas(16) unsigned char bytes[StorageBytes];
  } storage_;
  tl_uint64 handle_;
  tl_uint32 kindWord_;
  TLTypeKey key_;
};

typedef TLBasicInvokeValue<16> TLInvokeValue;
typedef TLBasicInvokeValue<256> TLInvokeResultValue;

// A number cut to a 64-bit integer. Values without an integer of that width (NaN,
// infinities, magnitudes from 2^63 on) give the processor's "integer indefinite"
// value instead of undefined behaviour.
inline tl_int64 TLTruncateToInteger(tl_float64 value) {
  if (!(value >= -9223372036854775808.0 && value < 9223372036854775808.0)) {
    return static_cast<tl_int64>(0x8000000000000000ull);
  }
  return static_cast<tl_int64>(value);
}

// The values the argument setters store for a number, a boolean and nil; also used
// by callers that hand plain values to an invoker without a context. A number's
// float and integer, with the key given:
inline void TLStoreNumberScalar(TLInvokeValue& value, tl_float64 number, TLTypeKey key) {
  value.StoreScalar(number, TLTruncateToInteger(number), key);
}
inline void TLStoreNumberValue(TLInvokeValue& value, tl_float64 number) {
  TLStoreNumberScalar(value, number, TLGetTypeKey<tl_float64, TLTypeForm::kConst>());
}
inline void TLStoreBoolValue(TLInvokeValue& value, bool flag) {
  value.StoreScalar(flag ? 1.0 : 0.0, flag ? 1 : 0, TLGetTypeKey<bool, TLTypeForm::kConst>());
}
// The whole value reads as 0: a float parameter gets 0.0, a pointer null.
inline void TLStoreNilValue(TLInvokeValue& value) {
  value.SetNumber(0.0);
  value.SetInteger(0);
  value.SetHandle(0);
  value.SetKind(kTLInvokeEmpty);
  value.SetTypeKey(kTLNoTypeKey);
}

namespace detail {
// Storage for the argument slots of a context, built one slot at a time as a call
// first reaches it, so a call pays only for the positions it uses.
template <class T, tl_uint32 N>
union TLArgumentSlots {
  TLArgumentSlots() {}
  ~TLArgumentSlots() {}
  T& operator[](tl_uint32 i) { return items[i]; }
  const T& operator[](tl_uint32 i) const { return items[i]; }
  T items[N];
};
}  // namespace detail

// Read-only view of the arguments that generated invokers use.
class TLInvokeArguments {
 public:
  TLInvokeArguments(tl_uint16 objectMask, const TLObjectRef* objects, const TLInvokeValue* values)
      : objectMask_(objectMask), objects_(objects), values_(values) {}
  bool IsObject(tl_uint32 position) const { return (objectMask_ >> position) & 1u; }
  const TLObjectRef& GetObject(tl_uint32 position) const { return objects_[position]; }
  const TLInvokeValue& GetValue(tl_uint32 position) const { return values_[position]; }

 private:
  tl_uint16 objectMask_;
  const TLObjectRef* objects_;
  const TLInvokeValue* values_;
};

class TLAbstractInvokeContext : public TLUT::TLNonCopyable {
 public:
  static constexpr tl_uint32 kMaxArguments = 15;
  static constexpr tl_uint16 kTargetFlag = 0x8000;
  // The count of a context that was given a position beyond the last one: no
  // invoker declares that many parameters, so no call is made.
  static constexpr tl_uint8 kTooManyArguments = 16;

  ~TLAbstractInvokeContext() override;

  // Clears the argument keys, the count and the reference mask, and every bit of
  // the object mask but the target flag.
  void Reset();

  // Argument setters (position 0 to 14); each raises the count to position + 1.
  void SetNil(tl_uint32 position);
  void SetBool(tl_uint32 position, bool value);
  void SetNumber(tl_uint32 position, tl_float64 value);
  void SetString(tl_uint32 position, const char* text);
  // A wide (UTF-16) text: as SetString, with the const-pointer key of tl_wchar.
  void SetWideString(tl_uint32 position, const tl_wchar* text);
  void SetObject(tl_uint32 position, TLRuntimeClass* runtimeClass, void* object);
  void SetObject(tl_uint32 position, const TLObjectRef& ref) { SetObject(position, ref.runtimeClass, ref.object); }
  // An engine heap, for constructors that take the heap they build on (a TLKR::TLAllocator*
  // parameter).
  void SetArgument(tl_uint32 position, TLKR::TLAllocator* heap);

  tl_uint32 GetCount() const { return count_; }
  tl_uint16 GetObjectMask() const { return objectMask_; }
  tl_uint16 GetReferenceMask() const { return referenceMask_; }
  bool HasTargetFlag() const { return (objectMask_ & kTargetFlag) != 0; }
  void ClearTargetFlag() { objectMask_ = static_cast<tl_uint16>(objectMask_ & ~kTargetFlag); }
  // The 16 strict and loose keys; position 15 is always the wildcard.
  const TLTypeKey* GetStrictKeys() const { return strictKeys_; }
  const TLTypeKey* GetLooseKeys() const { return looseKeys_; }
  const TLObjectRef& GetObjectArgument(tl_uint32 position) const { return objects_[position]; }
  const TLInvokeValue& GetValue(tl_uint32 position) const { return values_[position]; }
  TLInvokeArguments GetArguments() const { return TLInvokeArguments(objectMask_, objects_.items, values_.items); }
  TLInvokeResultValue& GetResult() { return result_; }
  const TLInvokeResultValue& GetResult() const { return result_; }

 protected:
  TLAbstractInvokeContext();
  void SetTargetFlag() { objectMask_ = static_cast<tl_uint16>(objectMask_ | kTargetFlag); }

 private:
  // Marks the position as a plain value and raises the count; false for a
  // position beyond the last one.
  bool Prepare(tl_uint32 position, bool object, bool reference);
  // Builds the slots of the positions below end not built yet.
  void BuildSlots(tl_uint32 end);

  TLTypeKey strictKeys_[16];
  TLTypeKey looseKeys_[16];
  // Positions below readySlots_ hold a built value and object argument (all 0 until a
  // setter writes them); the others are built when a setter or the count reaches them.
  detail::TLArgumentSlots<TLObjectRef, kMaxArguments> objects_;
  detail::TLArgumentSlots<TLInvokeValue, kMaxArguments> values_;
  tl_uint8 count_ = 0;
  tl_uint8 readySlots_ = 0;
  tl_uint16 objectMask_ = 0;
  tl_uint16 referenceMask_ = 0;
  TLInvokeResultValue result_;
};

// A call of a method on a target object.
class TLMethodInvokeContext : public TLAbstractInvokeContext {
 public:
  TLMethodInvokeContext(const TLObjectRef& target, TLMethodRecord<TLMethodInvokeContext>* record);
  const TLObjectRef& GetTarget() const { return target_; }
  TLMethodRecord<TLMethodInvokeContext>* GetRecord() const { return record_; }

 private:
  TLMethodRecord<TLMethodInvokeContext>* record_;
  TLObjectRef target_;
};

// A call of a free function.
class TLFunctionInvokeContext : public TLAbstractInvokeContext {
 public:
  explicit TLFunctionInvokeContext(TLMethodRecord<TLFunctionInvokeContext>* record);
  TLMethodRecord<TLFunctionInvokeContext>* GetRecord() const { return record_; }

 private:
  TLMethodRecord<TLFunctionInvokeContext>* record_;
};

// A construction by class name: the heap the instance goes to, and whether a
// constructor that throws leaves the memory allocated (every caller passes false).
class TLRuntimeConstructionContext : public TLAbstractInvokeContext {
 public:
  TLRuntimeConstructionContext(TLKR::TLAllocator* heap, bool keepMemoryOnThrow);
  TLKR::TLAllocator* GetHeap() const { return heap_; }
  bool KeepsMemoryOnThrow() const { return keepMemoryOnThrow_; }

 private:
  TLKR::TLAllocator* heap_;
  bool keepMemoryOnThrow_;
};

}  // namespace TLRF
