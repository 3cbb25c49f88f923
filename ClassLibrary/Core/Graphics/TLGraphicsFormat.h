// The engine's graphics enumerations at the Direct3D boundary: engine surface formats
// (render-target formats 0..21, 22 none), texture format codes (0..133, 134 none), the
// conversions between them and Direct3D's formats, and the properties of the codes.
#pragma once

#include "ClassLibrary/Core/Kernel/TLTypes.h"

namespace TLGR {

constexpr tl_uint32 kTLSurfaceFormatNone = 22;
constexpr tl_uint32 kTLSurfaceFormatOutside = 0x7FFFFFFF;
constexpr tl_uint32 kTLTextureFormatNone = 134;

// Engine surface format -> Direct3D format (0, D3DFMT_UNKNOWN, for 9, 10 and others).
tl_uint32 TLSurfaceFormatToD3D(tl_uint32 surfaceFormat);
// Direct3D format -> engine surface format: 22 for D3DFMT_UNKNOWN, 0x7FFFFFFF for a
// format outside the table.
tl_uint32 TLSurfaceFormatFromD3D(tl_uint32 direct3dFormat);
inline bool TLIsDepthSurfaceFormat(tl_uint32 surfaceFormat) { return surfaceFormat > 16 && surfaceFormat < 22; }

// Texture format code -> Direct3D format (D3DFMT_UNKNOWN for codes without one).
tl_uint32 TLTextureFormatToD3D(tl_uint32 code);
// Direct3D format -> texture format code; the depth formats and unknown ones give 134.
tl_uint32 TLTextureFormatFromD3D(tl_uint32 direct3dFormat);
tl_uint32 TLSurfaceFormatToTextureFormat(tl_uint32 surfaceFormat);
tl_uint32 TLTextureFormatToSurfaceFormat(tl_uint32 code);

bool TLIsBlockCompressed(tl_uint32 code);
tl_uint32 TLTextureFormatBits(tl_uint32 code);
// Bytes of a mip chain (levels 0: down to 1x1).
tl_uint32 TLTexture2DMemorySize(tl_uint32 code, tl_uint32 width, tl_uint32 height, tl_uint32 levels);
tl_uint32 TLTextureCubeMemorySize(tl_uint32 code, tl_uint32 edge, tl_uint32 levels);
tl_uint32 TLTextureLineMemorySize(tl_uint32 code, tl_uint32 width, tl_uint32 levels);

// Engine sampler 0..15 unchanged, 16..19 -> 257..260.
inline tl_uint32 ToD3DSamplerIndex(tl_uint32 sampler) { return sampler < 16 ? sampler : sampler - 16 + 257; }

}  // namespace TLGR
