// Basic vocabulary of the reflection layer: type keys, object references and the
// name entries kept by the registry and the per-class method lists.
#pragma once

#include <type_traits>

#include "ClassLibrary/Core/Kernel/TLTypes.h"

namespace TLKR {
class TLAllocator;
}

namespace TLRF {

class TLRuntimeClass;
class TLAbstractInvokeContext;
class TLMethodInvokeContext;
class TLFunctionInvokeContext;
class TLRuntimeConstructionContext;
template <class Context>
class TLMethodRecord;

// A type key names one (type, form) pair with a 32-bit value that is unique in the
// process and carries no other meaning. 0 marks a position without a type; the
// all-ones value is never a key and acts as the wildcard of argument matching.
typedef tl_uint32 TLTypeKey;
constexpr TLTypeKey kTLNoTypeKey = 0;
constexpr TLTypeKey kTLWildcardTypeKey = 0xFFFFFFFFu;

// The four forms a runtime class answers keys for.
enum class TLTypeForm : tl_uint8 { kValue = 0, kConst = 1, kPointer = 2, kConstPointer = 3 };

// Hands out the next unused key. Keys are allocated on first use of each pair.
TLTypeKey TLAllocateTypeKey();

template <class T, TLTypeForm Form>
struct TLTypeKeyHolder {
  static TLTypeKey Get() {
    static const TLTypeKey key = TLAllocateTypeKey();
    return key;
  }
};

// The key of (T, Form); cv-qualifiers of T are not part of the type.
template <class T, TLTypeForm Form>
inline TLTypeKey TLGetTypeKey() {
  return TLTypeKeyHolder<std::remove_cv_t<T>, Form>::Get();
}

// The key no class answers: any number or boolean in the loose argument descriptions.
TLTypeKey TLScalarTypeKey();

// What instance creation returns and what a script value holding an object keeps.
struct TLObjectRef {
  TLRuntimeClass* runtimeClass = nullptr;
  void* object = nullptr;

  bool IsEmpty() const { return object == nullptr; }
};

// One element of the class table, the function table and a class's method list.
// target is the TLRuntimeClass (class table) or the method record (method list,
// function table). length is the narrow name's length in characters; the lists
// are ordered by it alone.
struct TLNameEntry {
  void* target = nullptr;
  const char* name = nullptr;
  const tl_wchar* wideName = nullptr;
  tl_uint32 length = 0;
};

}  // namespace TLRF
