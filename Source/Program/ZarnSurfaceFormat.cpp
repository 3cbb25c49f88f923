#include "Source/Program/ZarnSurfaceFormat.h"

#include "ClassLibrary/Core/Graphics/TLGraphicsFormat.h"

namespace NS_ZARN {

// The graphics layer keeps the one table of engine surface formats.
tl_uint32 ToEngineSurfaceFormat(tl_uint32 direct3dFormat) { return TLGR::TLSurfaceFormatFromD3D(direct3dFormat); }

}  // namespace NS_ZARN
