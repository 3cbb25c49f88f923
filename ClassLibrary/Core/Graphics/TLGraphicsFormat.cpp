/*
 * Converts pixel format numbers by table lookup between three numberings: surface formats, texture
 * format codes and Direct3D's values. Two parallel tables indexed by surface format serve both
 * directions, forwards by index and backwards by a linear search, while a list of pairs serves the
 * texture codes. The size functions build on the bits per pixel of a code, and the cube and line
 * sizes derive from the 2D one.
 */
#include "ClassLibrary/Core/Graphics/TLGraphicsFormat.h"

#include "Platform/D3D9/D3D9.h"

namespace TLGR {

namespace {

constexpr tl_uint32 kSurfaceToD3D[22] = {
    D3DFMT_R5G6B5,       D3DFMT_A1R5G5B5,      D3DFMT_X1R5G5B5,     D3DFMT_A4R4G4B4,      D3DFMT_X4R4G4B4,
    D3DFMT_R16F,         D3DFMT_A8R8G8B8,      D3DFMT_X8R8G8B8,     D3DFMT_A2R10G10B10,   D3DFMT_UNKNOWN,
    D3DFMT_UNKNOWN,      D3DFMT_G16R16,        D3DFMT_G16R16F,      D3DFMT_R32F,          D3DFMT_A16B16G16R16,
    D3DFMT_A16B16G16R16F, D3DFMT_A32B32G32R32F, D3DFMT_D24S8,       D3DFMT_D24FS8,        D3DFMT_D24X8,
    D3DFMT_D32,          D3DFMT_D16};

// Parallel to kSurfaceToD3D: an index has to mean the same surface format in both. The depth
// entries 17 to 21 must also keep their codes two apart from 124, because TLTextureFormatToD3D
// computes their index.
constexpr tl_uint32 kSurfaceToCode[22] = {16, 24, 22, 26, 28, 40, 45, 47, 57, 134, 59,
                                          67, 79, 85, 87, 91, 107, 124, 126, 128, 130, 132};

struct CodeFormat {
  tl_uint32 code;
  tl_uint32 format;
};
constexpr CodeFormat kCodes[] = {
    {0, D3DFMT_DXT1},       {2, D3DFMT_DXT2},          {4, D3DFMT_DXT3},          {6, D3DFMT_DXT4},
    {8, D3DFMT_DXT5},       {12, D3DFMT_A8},           {14, D3DFMT_L8},           {16, D3DFMT_R5G6B5},
    {20, D3DFMT_L6V5U5},    {22, D3DFMT_X1R5G5B5},     {24, D3DFMT_A1R5G5B5},     {26, D3DFMT_A4R4G4B4},
    {28, D3DFMT_X4R4G4B4},  {32, D3DFMT_A8L8},         {36, D3DFMT_V8U8},         {38, D3DFMT_L16},
    {40, D3DFMT_R16F},      {44, D3DFMT_R8G8B8},       {45, D3DFMT_A8R8G8B8},     {47, D3DFMT_X8R8G8B8},
    {49, D3DFMT_A8B8G8R8},  {51, D3DFMT_X8B8G8R8},     {53, D3DFMT_X8L8V8U8},     {55, D3DFMT_Q8W8V8U8},
    {57, D3DFMT_A2R10G10B10}, {61, D3DFMT_A2B10G10R10}, {63, D3DFMT_A2W10V10U10}, {67, D3DFMT_G16R16},
    {69, D3DFMT_V16U16},    {79, D3DFMT_G16R16F},      {85, D3DFMT_R32F},         {87, D3DFMT_A16B16G16R16},
    {89, D3DFMT_Q16W16V16U16}, {91, D3DFMT_A16B16G16R16F}, {101, D3DFMT_G32R32F}, {107, D3DFMT_A32B32G32R32F},
};

}  // namespace

tl_uint32 TLSurfaceFormatToD3D(tl_uint32 surfaceFormat) {
  return surfaceFormat < 22 ? kSurfaceToD3D[surfaceFormat] : static_cast<tl_uint32>(D3DFMT_UNKNOWN);
}

tl_uint32 TLSurfaceFormatFromD3D(tl_uint32 direct3dFormat) {
  // D3DFMT_UNKNOWN fills entries 9 and 10, so without this test the search would answer 9.
  if (direct3dFormat == D3DFMT_UNKNOWN) return kTLSurfaceFormatNone;
  for (tl_uint32 i = 0; i < 22; ++i) {
    if (kSurfaceToD3D[i] == direct3dFormat) return i;
  }
  return kTLSurfaceFormatOutside;
}

tl_uint32 TLTextureFormatToD3D(tl_uint32 code) {
  // Two adjacent codes share each depth format: 126 and 127 both give 17 + 1 = 18, D3DFMT_D24FS8.
  if (code >= 124 && code <= 133) return kSurfaceToD3D[17 + (code - 124) / 2];
  for (const CodeFormat& c : kCodes) {
    if (c.code == code) return c.format;
  }
  return D3DFMT_UNKNOWN;
}

tl_uint32 TLTextureFormatFromD3D(tl_uint32 direct3dFormat) {
  for (const CodeFormat& c : kCodes) {
    if (c.format == direct3dFormat) return c.code;
  }
  return kTLTextureFormatNone;
}

tl_uint32 TLSurfaceFormatToTextureFormat(tl_uint32 surfaceFormat) {
  return surfaceFormat < 22 && surfaceFormat != 9 ? kSurfaceToCode[surfaceFormat] : kTLTextureFormatNone;
}

tl_uint32 TLTextureFormatToSurfaceFormat(tl_uint32 code) {
  if (code == 59) return kTLSurfaceFormatNone;
  for (tl_uint32 i = 0; i < 22; ++i) {
    const tl_uint32 c = kSurfaceToCode[i];
    if (c == 134 || c == 59) continue;
    // An even table code also accepts the odd code after it, so 16 and 17 both give surface 0,
    // while 45 is odd and 46 finds nothing.
    if (code == c || (code == c + 1 && (c + 1) % 2 == 1)) return i;
  }
  return kTLSurfaceFormatNone;
}

bool TLIsBlockCompressed(tl_uint32 code) { return code <= 11 || (code >= 116 && code <= 123); }

tl_uint32 TLTextureFormatBits(tl_uint32 code) {
  if (code > 133) return 0;
  if (code <= 1 || (code >= 116 && code <= 123)) return 4;
  if (code <= 15) return 8;
  if (code <= 43 || code == 132 || code == 133) return 16;
  if (code == 44) return 24;
  if ((code >= 87 && code <= 102) || code == 111) return 64;
  if (code >= 103 && code <= 108) return 128;
  return 32;
}

tl_uint32 TLTexture2DMemorySize(tl_uint32 code, tl_uint32 width, tl_uint32 height, tl_uint32 levels) {
  const tl_uint32 bits = TLTextureFormatBits(code);
  tl_uint32 total = 0;
  // A level count of 0 runs until the break at 1x1, and a larger count stops there too. A 4x4
  // texture at 32 bits gives 64 + 16 + 4 = 84 bytes. A side that reaches 1 stays 1 while the other
  // goes on halving.
  for (tl_uint32 level = 0; levels == 0 || level < levels; ++level) {
    total += bits * width * height / 8;
    if (width <= 1 && height <= 1) break;
    width = width > 1 ? width / 2 : 1;
    height = height > 1 ? height / 2 : 1;
  }
  return total;
}

tl_uint32 TLTextureCubeMemorySize(tl_uint32 code, tl_uint32 edge, tl_uint32 levels) {
  return 6 * TLTexture2DMemorySize(code, edge, edge, levels);
}

tl_uint32 TLTextureLineMemorySize(tl_uint32 code, tl_uint32 width, tl_uint32 levels) {
  return TLTexture2DMemorySize(code, width, 1, levels);
}

}  // namespace TLGR
