// The environment-map maker's graphics-thread work, as plain functions over memory:
// the cube texel directions, the cosine-power filter that turns a captured cube into a
// lighting cube, the A8R8G8B8 encoding of its results, the capture file numbers and
// names, and the TGA image of a cube laid out as a 4 x 3 cross.
//
// Faces are numbered in Direct3D cube-face order (+X, -X, +Y, -Y, +Z, -Z). A face is a
// row-major array of edge x edge 32-bit texels, 0xAARRGGBB.
#pragma once

#include <array>
#include <string>
#include <vector>

#include "ClassLibrary/Core/Kernel/TLTypes.h"

namespace NS_ZARN {

// Direction of the cube texel at (u, v) in 0..1 of face `face`; a zero vector stays zero.
std::array<tl_float32, 3> CubeTexelDirection(tl_int32 face, tl_float32 u, tl_float32 v);

// The engine format code's linear twin (itself when it has none).
tl_uint32 GIMapLinearTwinFormat(tl_uint32 code);

// Whether a capture cube of this engine format code can be filtered (the A8R8G8B8 and
// X8R8G8B8 codes and their linear twins, 45-48).
bool GIMapFilterAcceptsFormat(tl_uint32 code);

// One A8R8G8B8 texel of a result: the colour scaled down into 0..1 with the scale kept
// in alpha.
tl_uint32 EncodeGIMapTexel(tl_float32 r, tl_float32 g, tl_float32 b);

// The filter's values for one destination cube.
struct GIMapFilterParams {
  tl_int32 edge = 32;
  tl_float32 exponent = 1.0f;
  tl_float32 scale = 2.0f;
  tl_float32 contrast = 1.0f;
  std::array<tl_float32, 4> colourScale{1.0f, 1.0f, 1.0f, 1.0f};
};

// A texture added to the filtered result, sampled by nearest texel. `morton` marks a
// swizzled layout; non-square or non-power-of-two swizzled textures add nothing.
struct GIMapAdditiveFace {
  const tl_uint32* texels = nullptr;
  tl_int32 width = 0;
  tl_int32 height = 0;
  bool morton = false;
};

// Filters six source faces of edge `params.edge` into six destination faces of the same
// edge. `additive` is null or six faces. Returns false (writing nothing) for an edge
// below 1 or missing faces.
bool GIMapConvolve(const tl_uint32* const source[6], const GIMapAdditiveFace* additive, const GIMapFilterParams& params,
                   tl_uint32* const destination[6]);

// The file number of a capture point: block byte x 10000 + entity id, where the block byte
// is the map id's second byte when below 3, else 0; an entity id outside 0..9999 gives
// 999999.
tl_int32 GIMapCaptureId(tl_uint32 mapId, tl_int32 entityId);

// An area name makes a folder and a file name only when it is three letters or digits.
bool GIMapAreaNameValid(const std::u16string& areaName);

// The run time stamp's date and time words decoded.
struct GIMapStamp {
  tl_int32 year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;
};
GIMapStamp GIMapDecodeStamp(tl_int32 dateWord, tl_int32 timeWord);

// Path of a result cube's TGA file, or empty when the area name is not valid. `number` is
// the file number (-1 for a single capture, then `now` gives the time in the name);
// `slotValue` the slot index of a run or the slot key of a single capture.
std::string GIMapTgaPath(const std::u16string& areaName, tl_int32 number, tl_int32 slotValue, tl_int32 dateWord,
                         tl_int32 timeWord, const GIMapStamp& now);

// The TGA bytes of a cube of edge `edge`: 4 x edge by 3 x edge, 32 bits, rows bottom up
// in the cross (face 2 above face 4, face 3 below it; faces 1, 4, 0, 5 across), texels
// little-endian (B, G, R, A), empty cells zero.
std::vector<tl_uint8> GIMapCubeTga(const tl_uint32* const faces[6], tl_int32 edge);

// Writes GIMapCubeTga's bytes to `path` (as GIMapTgaPath gives it). Returns false, leaving
// no file behind, for an empty path or a file that cannot be written whole.
bool GIMapSaveCubeTga(const std::string& path, const tl_uint32* const faces[6], tl_int32 edge);

}  // namespace NS_ZARN
