// Fuzz harness: a time-act file from outside, packed with a fixed skeleton and fixed
// clips into a character's animation binder, then played through the animation
// mediator (Source/Anim/fuzz/MediatorPlay.h).
#include <cstdint>
#include <string>

#include "Source/Anim/fuzz/MediatorPlay.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size > 1u << 16) return 0;
  static Fixed* fixed = new Fixed;
  PlayThroughMediator(fixed->skeletonBytes, reinterpret_cast<const char*>(data), size, fixed->set);
  return 0;
}
