// Holds a sync object for the rest of a scope: Lock with an infinite wait on entry,
// Unlock on every way out, exceptions included.
#pragma once

#include "ClassLibrary/Core/Kernel/Sync/TLSyncObject.h"

class TLScopedLock {
 public:
  explicit TLScopedLock(TLKR::TLSyncObject& object) : object_(&object), held_(0) {
    object_->Lock(TLKR::kTLInfinite);
    held_ = 1;
  }
  explicit TLScopedLock(TLKR::TLSyncObject* object) : TLScopedLock(*object) {}
  ~TLScopedLock() {
    if (held_) object_->Unlock();
  }
  TLScopedLock(const TLScopedLock&) = delete;
  TLScopedLock& operator=(const TLScopedLock&) = delete;

 private:
  TLKR::TLSyncObject* object_;
  tl_uint8 held_;
};
