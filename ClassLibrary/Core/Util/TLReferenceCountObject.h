// The base of reference-counted engine objects: a signed 32-bit count, 0 when the
// object is made, changed only through the interlocked increment and decrement.
// Holders add a reference with AddReference and drop it with ReleaseReference; the
// holder whose release finds the count at 1 or less calls DeleteSelf, which destroys
// the object and returns its memory to the heap that owns it.
#pragma once

#include "ClassLibrary/Core/Kernel/Sync/TLInterlocked.h"

namespace TLUT {

class TLReferenceCountObject {
 public:
  TLReferenceCountObject() {}
  TLReferenceCountObject(const TLReferenceCountObject&) = delete;
  TLReferenceCountObject& operator=(const TLReferenceCountObject&) = delete;

  // Destroys the object and frees it to its heap; called for the last reference.
  virtual void DeleteSelf() = 0;
  virtual ~TLReferenceCountObject() {}

  // Returns the count before the change.
  tl_int32 AddReference() { return TLInterlockedIncrement(&referenceCount_); }
  // Drops one reference; the last one deletes the object.
  void ReleaseReference() {
    if (TLInterlockedDecrement(&referenceCount_) <= 1) DeleteSelf();
  }
  tl_int32 GetReferenceCount() { return TLInterlockedRead(&referenceCount_); }

 private:
  volatile tl_int32 referenceCount_ = 0;
};

}  // namespace TLUT
