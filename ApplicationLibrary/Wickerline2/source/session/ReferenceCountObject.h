// The intrusive reference count of the session layer's shared objects (light sessions,
// online-id data): the engine's counted base, with the session layer's disposal. Whoever
// holds such an object holds one reference; when a release finds the count at 1 or less
// (so a release on a count of 0 too, once) the object is disposed of. The count changes
// only by interlocked operations, so references may be taken and dropped on any thread
// without a lock.
#pragma once

#include "ClassLibrary/Core/Util/TLReferenceCountObject.h"

namespace TLWLD {

class ReferenceCountObject : public TLUT::TLReferenceCountObject {
 public:
  ReferenceCountObject() {}

 protected:
  // What happens when the last reference goes (typically: destroy and free the block).
  virtual void Dispose() = 0;

 private:
  void DeleteSelf() final { Dispose(); }
};

}  // namespace TLWLD
