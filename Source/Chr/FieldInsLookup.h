// Resolving a field-instance handle to its instance. Bits 28-29 of the handle give the
// kind (0 map collision part, 1 character, 2 object, 3 bullet); handles above
// 0x3fffffff name nothing.
#pragma once

#include "ClassLibrary/Core/Kernel/TLTypes.h"

namespace NS_ZARN {

class FieldInsBase;

// The managers of the kinds other than characters, installed by their modules (tests
// install fakes). The base finds nothing.
class FieldInsLinks {
 public:
  virtual ~FieldInsLinks() {}
  // The map collision part (kind 0), the object (2) or the bullet (3) of the handle.
  virtual FieldInsBase* GetFieldIns(tl_int32 kind, tl_int32 handle) {
    (void)kind, (void)handle;
    return nullptr;
  }
};

FieldInsLinks& GetFieldInsLinks();
void SetFieldInsLinks(FieldInsLinks* links);

// The bullet manager's lookup for kind 3, installed while the manager lives (null
// removes it; then the links answer).
void SetBulletInsFinder(FieldInsBase* (*finder)(tl_int32 handle));

// The instance of the handle: characters through the world character manager, the other
// kinds through their managers; null for invalid handles and when nothing answers.
FieldInsBase* GetFieldInsByHandle(tl_int32 handle);

}  // namespace NS_ZARN
