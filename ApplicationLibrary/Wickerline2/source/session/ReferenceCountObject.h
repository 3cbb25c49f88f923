// The intrusive reference count of the session layer's shared objects (light sessions,
// online-id data). Whoever holds such an object holds one reference; the object is
// disposed of when the last reference goes. The count changes only by interlocked
// operations, so references may be taken and dropped on any thread without a lock.
#pragma once

#include "ClassLibrary/Core/Kernel/TLTypes.h"

namespace TLWLD {

class ReferenceCountObject {
 public:
  ReferenceCountObject() {}
  ReferenceCountObject(const ReferenceCountObject&) = delete;
  ReferenceCountObject& operator=(const ReferenceCountObject&) = delete;
  virtual ~ReferenceCountObject() {}

  void AddReference();
  // Disposes of the object when the count before the decrement was 1 or less (so a
  // release on a count of 0 still disposes, once).
  void ReleaseReference();
  tl_int32 GetReferenceCount();

 protected:
  // What happens when the last reference goes (typically: destroy and free the block).
  virtual void Dispose() = 0;

 private:
  volatile tl_int32 count_ = 0;
};

}  // namespace TLWLD
