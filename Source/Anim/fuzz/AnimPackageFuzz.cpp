// Fuzz harness: an animation package from outside, a packfile of a skeleton and its clips,
// and a time-act file after it (the input: the package's size as 16 bits little-endian,
// the package, the time-act bytes), packed into a character's animation binder and played
// through the animation mediator (Source/Anim/fuzz/MediatorPlay.h). The package's first
// binding is the clip of every animation id 1..6; a package without one plays the fixed
// clips.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "Source/Anim/fuzz/MediatorPlay.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 2 || size > 1u << 16) return 0;
  static Fixed* fixed = new Fixed;
  const std::size_t packageSize = static_cast<std::size_t>(data[0]) | static_cast<std::size_t>(data[1]) << 8;
  if (packageSize > size - 2) return 0;
  const std::string package(reinterpret_cast<const char*>(data) + 2, packageSize);
  const char* tae = reinterpret_cast<const char*>(data) + 2 + packageSize;
  Loaded clips(package);
  AnimSet set = fixed->set;
  if (clips.container && clips.container->m_numBindings > 0) {
    set.files.clear();
    for (tl_int32 id = 1; id <= 6; ++id) set.files.push_back({id, clips.container});
  }
  PlayThroughMediator(package, tae, size - 2 - packageSize, set);
  std::free(clips.buffer);
  return 0;
}
