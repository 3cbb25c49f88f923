// The engine's surface-format index of a Direct3D format.
#pragma once

#include "ClassLibrary/Core/Kernel/TLTypes.h"

namespace NS_ZARN {

constexpr tl_uint32 kNoEngineSurfaceFormat = 0x7FFFFFFF;

// 21 A8R8G8B8 -> 6, 22 X8R8G8B8 -> 7, 23 R5G6B5 -> 0 ...; D3DFMT_UNKNOWN gives 22 and
// a format without an engine index kNoEngineSurfaceFormat.
tl_uint32 ToEngineSurfaceFormat(tl_uint32 direct3dFormat);

}  // namespace NS_ZARN
