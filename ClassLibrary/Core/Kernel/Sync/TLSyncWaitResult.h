// How the waiting sync objects turn a Win32 wait result into a result code.
#pragma once

#include "ClassLibrary/Core/Kernel/Sync/TLSyncObject.h"
#include "Platform/Win32/Win32Sync.h"

namespace TLKR {

inline tl_int32 TLLockResultOfWait(DWORD result) {
  return result == WAIT_OBJECT_0 ? kTLSyncSuccess : result == WAIT_TIMEOUT ? kTLSyncTimedOut : kTLSyncFailed;
}

inline tl_int32 TLTryLockResultOfWait(DWORD result) {
  return result == WAIT_OBJECT_0 ? kTLSyncSuccess : result == WAIT_TIMEOUT ? kTLSyncBusy : kTLSyncFailed;
}

// -1 is the infinite wait; other time-outs are milliseconds.
inline DWORD TLWaitTime(tl_int32 milliseconds) { return static_cast<DWORD>(milliseconds); }

}  // namespace TLKR
