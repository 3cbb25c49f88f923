// The effects manager. What exists of it so far: its runtime class and the check that
// the library has been started before a manager is made.
#pragma once

#include "ClassLibrary/Core/Reflection/TLReflection.h"

namespace QFX {

class FXManager {
  TL_DECLARE_RUNTIME_CLASS();

 public:
  // Panics when FXSystemStartup has not run: the library's heaps do not exist yet.
  FXManager();
  virtual ~FXManager();
  FXManager(const FXManager&) = delete;
  FXManager& operator=(const FXManager&) = delete;
};

}  // namespace QFX
