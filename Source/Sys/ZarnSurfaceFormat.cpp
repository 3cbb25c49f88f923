/*
 * Translates a Direct3D surface format number into the engine's by a linear search of a fixed
 * table: 21 gives 6, the listed 0 gives 22, and an unlisted number gives kNoEngineSurfaceFormat.
 */
#include "Source/Sys/ZarnSurfaceFormat.h"

namespace NS_ZARN {

namespace {

struct FormatPair {
  tl_uint32 direct3d;
  tl_uint32 engine;
};

const FormatPair kFormats[] = {
    {21, 6},   {22, 7},   {23, 0},   {24, 2},   {25, 1},   {26, 3},   {30, 4},   {34, 11},  {35, 8},   {36, 14},
    {71, 20},  {75, 17},  {77, 19},  {80, 21},  {83, 18},  {111, 5},  {112, 12}, {113, 15}, {114, 13}, {116, 16},
    {0, 22},
};

}  // namespace

tl_uint32 ToEngineSurfaceFormat(tl_uint32 direct3dFormat) {
  for (const FormatPair& f : kFormats) {
    if (f.direct3d == direct3dFormat) return f.engine;
  }
  return kNoEngineSurfaceFormat;
}

}  // namespace NS_ZARN
