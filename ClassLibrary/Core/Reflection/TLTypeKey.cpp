#include <atomic>

#include "ClassLibrary/Core/Reflection/TLReflectionTypes.h"
#include "ClassLibrary/Core/System/TLPanic.h"

namespace TLRF {

namespace {
struct ScalarTag {};
}  // namespace

TLTypeKey TLAllocateTypeKey() {
  // Keys count up from 1; neither 0 nor the wildcard is ever handed out.
  static std::atomic<TLTypeKey> next{1};
  const TLTypeKey key = next.fetch_add(1, std::memory_order_relaxed);
  if (key == kTLWildcardTypeKey || key == kTLNoTypeKey) {
    TLPanic("ClassLibrary/Core/Reflection/Source/TLRuntimeClass", __LINE__, "%s", "Type keys exhausted.");
  }
  return key;
}

TLTypeKey TLScalarTypeKey() { return TLGetTypeKey<ScalarTag, TLTypeForm::kValue>(); }

}  // namespace TLRF
