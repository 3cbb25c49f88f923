// The sampler classes of model textures: the maximum anisotropy per class (0 "Default",
// 1 "Map", 2 "Obj", 3 "Chr", 4 "Sfx", 5 "Menu", 6 "Water", 7 "Snow", 8 "Depth") and
// sampler slot 0-15. A process-wide table, tuned at run time, read without locks.
#pragma once

#include "ClassLibrary/Core/Kernel/TLTypes.h"

namespace NS_ZARN {

constexpr tl_uint32 kSamplerClasses = 9;
constexpr tl_uint32 kSamplerSlots = 16;

tl_int32 (&MdlMatAnisotropyTable())[kSamplerClasses][kSamplerSlots];

}  // namespace NS_ZARN
