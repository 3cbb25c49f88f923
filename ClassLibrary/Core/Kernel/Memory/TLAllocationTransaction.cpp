/*
 * RunFunction raises the calling thread's flag around a callback, and Fail reads that flag to
 * choose between throwing back to RunFunction, which then returns false, and a panic.
 */
#include "ClassLibrary/Core/Kernel/Memory/TLAllocationTransaction.h"

#include "ClassLibrary/Core/Kernel/Thread/TLTls.h"
#include "ClassLibrary/Core/System/TLPanic.h"

namespace TLKR {
namespace {

// Thrown by a failed container allocation inside a transaction; only the opener catches it.
struct TransactionAbort {};

TLTls::Slot<tl_int32> g_transactionFlag;

}  // namespace

tl_int32* TLAllocationTransaction::GetFlag() { return g_transactionFlag.Get(); }

bool TLAllocationTransaction::RunFunction(void (*body)(void*), void* context) {
  return RunFunction(GetFlag(), body, context);
}

bool TLAllocationTransaction::RunFunction(tl_int32* flag, void (*body)(void*), void* context) {
  *flag = 1;
  bool success = true;
  try {
    body(context);
  } catch (const TransactionAbort&) {
    success = false;
  } catch (...) {
    *flag = 0;
    // An exception of another type goes on to the caller, but only after the flag is cleared; left
    // at 1, it would make a later Fail throw with no RunFunction there to catch it.
    throw;
  }
  *flag = 0;
  return success;
}

void TLAllocationTransaction::Fail() {
  if (*GetFlag() != 0) throw TransactionAbort();
  TLPanic(nullptr, 274, "Transaction failed. See above message for detail.");
}

}  // namespace TLKR
