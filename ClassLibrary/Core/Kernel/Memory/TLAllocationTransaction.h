// The allocation transaction. Code that grows a container and can cope with running
// out of memory opens a transaction around the growth; a container allocation that
// fails while the calling thread's transaction flag is set abandons the operation and
// returns to the opener, which reports false. Outside a transaction the same failure
// stops the program ("Transaction failed. See above message for detail.").
//
// The return travels as an exception private to the kernel: automatic objects of the
// abandoned frames are destroyed on the way, and the container being grown keeps its
// old storage. Allocation and growth paths must therefore never be noexcept.
// Transactions do not nest: an inner one clears the flag of the outer one when it ends.
#pragma once

#include "ClassLibrary/Core/Kernel/TLTypes.h"

namespace TLKR {

class TLAllocationTransaction {
 public:
  // Runs body() inside a transaction: true when it ran to its end, false when a
  // container allocation inside it failed.
  template <class F>
  static bool Run(F&& body) {
    return RunFunction(&Invoke<F>, &body);
  }
  static bool RunFunction(void (*body)(void*), void* context);
  // The same for a caller that has looked up the calling thread's flag (GetFlag) and
  // found no transaction open.
  static bool RunFunction(tl_int32* flag, void (*body)(void*), void* context);

  // The calling thread's transaction flag (1 while a transaction is open).
  static tl_int32* GetFlag();

  // Called by a container allocation that failed: returns to the opener of the
  // calling thread's transaction, or stops the program when none is open.
  [[noreturn]] static void Fail();

 private:
  template <class F>
  static void Invoke(void* context) {
    (*static_cast<F*>(context))();
  }
};

}  // namespace TLKR
