// The common face of every lock, event and semaphore of the engine, its result codes,
// the do-nothing sync object and the two threading policies.
//
// Construction never makes the operating-system object: a plain sync object is inert
// until Create runs (TLUT::TLLifecycleAdapter does that in its constructor). Misuse
// (an operation on an object never created, an illegal time-out) is a panic.
#pragma once

#include "ClassLibrary/Core/Kernel/TLTypes.h"
#include "ClassLibrary/Core/Util/TLNonCopyable.h"

namespace TLKR {

// Results of Create, Lock, TryLock and Unlock.
enum : tl_int32 {
  kTLSyncSuccess = 0,
  kTLSyncCreateFailed = -1,
  kTLSyncBusy = -2,      // TryLock found the object taken
  kTLSyncTimedOut = -3,  // Lock waited its whole time-out
  kTLSyncFailed = -4,    // any other wait result, or a failed release
};

// Lock time-out that waits without limit. A time-out of 0 is illegal: use TryLock.
constexpr tl_int32 kTLInfinite = -1;

class TLSyncObject : public TLUT::TLNonCopyable {
 public:
  virtual bool IsCreated() = 0;
  virtual tl_int32 Lock(tl_int32 milliseconds) = 0;
  virtual tl_int32 TryLock() = 0;
  virtual tl_int32 Unlock() = 0;
};

class TLDummySyncObject : public TLSyncObject {
 public:
  bool IsCreated() override { return true; }
  tl_int32 Lock(tl_int32) override { return kTLSyncSuccess; }
  tl_int32 TryLock() override { return kTLSyncSuccess; }
  tl_int32 Unlock() override { return kTLSyncSuccess; }
  tl_int32 Create() { return kTLSyncSuccess; }
  tl_int32 Destroy() { return kTLSyncSuccess; }
};

class TLPlainLightMutex;

// The lock a policy-parameterised object (a heap strategy, a pool) holds.
struct TLSingleThreadingPolicy {
  typedef TLDummySyncObject SyncObject;
};
struct TLMultiThreadingPolicy {
  typedef TLPlainLightMutex SyncObject;
};

}  // namespace TLKR
