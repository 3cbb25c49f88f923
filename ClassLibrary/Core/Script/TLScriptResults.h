// Results that reflected methods and functions return to scripts by value: a text
// (held in the result itself), an object whose ownership passes to the script, and a
// reference to an object that native code keeps owning. Each travels as a kind-4
// result under a key of its own, which the script binding recognises.
#pragma once

#include <cstring>

#include "ClassLibrary/Core/Reflection/TLInvokers.h"

namespace TLSC {

// A text of up to kCapacity bytes, copied into the result.
struct TLScriptText {
  static constexpr tl_uint32 kCapacity = TLRF::TLInvokeResultValue::kStorageBytes - sizeof(tl_uint32);
  tl_uint32 length = 0;
  char bytes[kCapacity] = {};

  TLScriptText() {}
  // Longer texts are cut at the capacity.
  explicit TLScriptText(const char* text) : TLScriptText(text, text ? std::strlen(text) : 0) {}
  TLScriptText(const char* text, tl_size n) {
    length = static_cast<tl_uint32>(n < kCapacity ? n : kCapacity);
    if (length) std::memcpy(bytes, text, length);
  }
};

// An object the script owns from now on: destroyed when the script value is collected.
struct TLScriptOwnedObject {
  TLRF::TLRuntimeClass* runtimeClass = nullptr;
  void* object = nullptr;
};

// An object native code keeps owning.
struct TLScriptObjectReference {
  TLRF::TLRuntimeClass* runtimeClass = nullptr;
  void* object = nullptr;
};

// The keys these results carry.
TLRF::TLTypeKey TLScriptTextKey();
TLRF::TLTypeKey TLScriptOwnedObjectKey();
TLRF::TLTypeKey TLScriptObjectReferenceKey();

namespace detail {
template <class T, TLRF::TLTypeKey (*Key)()>
struct ScriptValueResultTraits {
  static TLRF::TLTypeKey ResultTypeKey() { return Key(); }
  static void Store(TLRF::TLInvokeResultValue& result, const T& value) {
    static_assert(sizeof(T) <= TLRF::TLInvokeResultValue::kStorageBytes, "fits the inline storage");
    std::memcpy(result.GetStorage(), &value, sizeof(T));
    result.SetKind(TLRF::kTLInvokeObjectValue);
    result.SetTypeKey(Key());
  }
};
}  // namespace detail

}  // namespace TLSC

namespace TLRF {
template <>
struct TLInvokeResultTraits<TLSC::TLScriptText>
    : TLSC::detail::ScriptValueResultTraits<TLSC::TLScriptText, &TLSC::TLScriptTextKey> {};
template <>
struct TLInvokeResultTraits<TLSC::TLScriptOwnedObject>
    : TLSC::detail::ScriptValueResultTraits<TLSC::TLScriptOwnedObject, &TLSC::TLScriptOwnedObjectKey> {};
template <>
struct TLInvokeResultTraits<TLSC::TLScriptObjectReference>
    : TLSC::detail::ScriptValueResultTraits<TLSC::TLScriptObjectReference, &TLSC::TLScriptObjectReferenceKey> {};
}  // namespace TLRF
