// Small routines of the event scripting: the guarded append that turns a failed growth
// into false, and the remainder of the scripts' "DivideRest".
#pragma once

#include <vector>

#include "ClassLibrary/Core/Kernel/Memory/TLAllocationTransaction.h"
#include "ClassLibrary/Core/Kernel/TLTypes.h"

namespace NS_ZARN {

// Appends one element; false, with the array as it was, when growing it fails.
template <class T, class A>
bool TLStdVectorTryPushBack(std::vector<T, A>& array, const T& element) {
  return TLKR::TLAllocationTransaction::Run([&] { array.push_back(element); });
}

// The remainder of a / b with the quotient truncated toward zero (the sign of a); 0 for a
// divisor of 0.
inline tl_int32 DivideRestOf(tl_int32 a, tl_int32 b) {
  if (b == 0) return 0;
  if (b == -1) return 0;  // also INT_MIN % -1, which would trap
  return a % b;
}

}  // namespace NS_ZARN
