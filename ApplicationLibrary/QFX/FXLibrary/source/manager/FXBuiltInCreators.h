// The built-in cluster emitters (28-32, 117) and movements (55, 84, 105) that start-up
// registers, in that order.
#pragma once

#include "ClassLibrary/Core/Kernel/TLTypes.h"

namespace QFX {

struct FXBuiltInCreator {
  tl_int32 id;
  bool movement;  // false: an emitter
  const char* className;
};
constexpr tl_int32 kFXBuiltInCreatorCount = 9;
extern const FXBuiltInCreator kFXBuiltInCreators[kFXBuiltInCreatorCount];

// Registers the nine in table order; false at the first refusal.
bool FXRegisterBuiltInCreators();

}  // namespace QFX
