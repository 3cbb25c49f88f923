// The menu scripts' registers: values kept by wide name or by integer key. Registers
// are only added, never removed, until the set is destroyed; a stored string value
// holds one reference of its shared string.
#pragma once

#include "ApplicationLibrary/VaRerez/VaRerezValue.h"
#include "ClassLibrary/Core/Util/TLVector.h"

namespace EzMenu::detail {

class EzMenuSystemRegisterSet {
 public:
  // Both lists on the allocator, which must serve containers (else the fatal error
  // "Tried to create container with incompatible heap.").
  explicit EzMenuSystemRegisterSet(TLKR::TLAllocator* allocator);
  virtual ~EzMenuSystemRegisterSet() {}

  // A copy of the value; the integer 0 when no register has the name (same length, same
  // code units).
  VaRerez::VaRerezValue GetNamed(const tl_wchar* name) const;
  void SetNamed(const tl_wchar* name, VaRerez::VaRerezValue value);
  VaRerez::VaRerezValue GetNumbered(tl_int32 key) const;
  void SetNumbered(tl_int32 key, VaRerez::VaRerezValue value);

  tl_uint32 GetNamedCount() const { return static_cast<tl_uint32>(named_.size()); }
  tl_uint32 GetNumberedCount() const { return static_cast<tl_uint32>(numbered_.size()); }

 private:
  struct Named {
    VaRerez::VaRerezValue name;  // a string holding the register's name
    tl_int32 flag;
    VaRerez::VaRerezValue value;
  };
  struct Numbered {
    tl_int32 key;
    VaRerez::VaRerezValue value;
  };

  const Named* FindNamed(const tl_wchar* name) const;

  TLKR::TLAllocator* allocator_;
  TLUT::TLVector<Named> named_;
  TLUT::TLVector<Numbered> numbered_;
};

}  // namespace EzMenu::detail
