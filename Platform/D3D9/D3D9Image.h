// The image readers behind the D3DX texture loaders: DDS and PNG files in memory into
// levels of pixels in a Direct3D format, checked against the bytes given. Shared by the
// loaders and their fuzz harnesses.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "Platform/D3D9/D3D9.h"

namespace d3d9img {

// The largest image side and pixel count the readers take.
constexpr UINT kMaxSide = 8192;
constexpr std::uint64_t kMaxPixels = 4096ull * 4096ull;

struct Image {
  D3DFORMAT format = D3DFMT_UNKNOWN;
  UINT width = 0;
  UINT height = 0;
  UINT faces = 0;   // 1, or 6 for a cube map (+X, -X, +Y, -Y, +Z, -Z)
  UINT levels = 0;  // per face
  // Face after face, level after level; each in Direct3D's layout without padding.
  std::vector<std::vector<unsigned char>> data;
  std::vector<unsigned char>& Level(UINT face, UINT level) { return data[face * levels + level]; }
  const std::vector<unsigned char>& Level(UINT face, UINT level) const { return data[face * levels + level]; }
};

// S_OK and the image; D3DXERR_INVALIDDATA for malformed or truncated data,
// D3DERR_NOTAVAILABLE for a kind of image the readers do not take (volumes, unknown
// pixel formats, partial cube maps).
HRESULT ReadDds(const void* data, std::size_t size, Image* out);
HRESULT ReadPng(const void* data, std::size_t size, Image* out);
// By the file's signature.
HRESULT ReadImage(const void* data, std::size_t size, Image* out);

// The bytes of one level of a format at a size (0 for a format without a layout).
std::uint64_t LevelBytes(D3DFORMAT format, UINT width, UINT height);
// The number of levels of a full chain down to 1x1.
UINT FullChainLevels(UINT width, UINT height);
bool Is32BitColour(D3DFORMAT format);

// Turns every level into a 32-bit colour format (false when the image's format cannot
// be decoded), then makes the level count (0: the full chain) by dropping levels or
// box-filtering missing ones from the level above (false when the format cannot be
// filtered).
bool ConvertTo(Image* image, D3DFORMAT format);
bool MakeLevels(Image* image, UINT levels);

}  // namespace d3d9img
