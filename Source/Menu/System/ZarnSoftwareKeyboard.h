// The software keyboard of the name entry. Its runtime-class record carries its name
// only: it has no base link and is never made by name.
#pragma once

#include "ClassLibrary/Core/Reflection/TLReflection.h"

namespace NS_ZARN {

class ZarnSoftwareKeyboard {
  TL_DECLARE_RUNTIME_CLASS();

 public:
  ZarnSoftwareKeyboard() {}
  virtual ~ZarnSoftwareKeyboard() {}
};

}  // namespace NS_ZARN
