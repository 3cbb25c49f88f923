// The floor material's rows as the character reads them (ChrIns.h, ChrUpdateLinks.h).
#include "Source/Chr/ChrIns.h"
#include "Source/Chr/ChrUpdateLinks.h"
#include "Source/Res/Param/Solo/SoloParamMan.h"

namespace NS_ZARN {

namespace {

// Mode 1 of a HitMtrlParam row: the floor's surface height stands in.
bool CfsSurfaceMode(tl_int32 material) {
  const SoloRow row = SoloFindRow(kSoloHitMtrlParam, material);
  return row && (row.U8(12, 0) & 3) == 1;
}

}  // namespace

tl_float32 ChrIns::GetFloorMaterialOverride(tl_float32 value) const {
  return CfsSurfaceMode(floorMaterial) ? floorSurfaceHeight : value;
}

void ChrIns::AdjustPointToFloorSurface(const tl_float32 point[4], tl_float32 out[4]) const {
  const bool surface = CfsSurfaceMode(floorMaterial);
  out[0] = point[0];
  out[1] = surface ? floorSurfaceHeight : point[1];
  out[2] = point[2];
  out[3] = surface ? 1.0f : point[3];
}

void ChrUpdateLinks::GetFloorEffects(tl_int32 material, tl_int32 out[2]) {
  const SoloRow row = SoloFindRow(kSoloHitMtrlParam, material);
  out[0] = row ? row.S32(4, -1) : -1;
  out[1] = row ? row.S32(8, -1) : -1;
}

}  // namespace NS_ZARN
