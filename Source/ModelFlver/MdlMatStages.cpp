/*
 * Derives draw-stage bits for a model's materials from their MTD parameters. GetStageBits picks a
 * bit set by the low five bits of the blend mode, CollectStageMask ORs the sets of the whole
 * model, and the special-material tests add two parameter checks. An index past count, a null
 * param or a missing blend mode gives no bits.
 */
#include "Source/ModelFlver/FlverModel.h"
#include "Source/Shader/MtdParam.h"

namespace NS_ZARN {

tl_uint32 MdlMat::GetStageBits(tl_uint32 i, bool translucent) const {
  if (i >= count) return 0;
  const MtdParam* p = entries[i].param;
  if (!p || !p->IsParamFound(kMtdBlendMode)) return 0;
  const bool motionBlurOff = p->IsParamFound(kMtdMotionBlurOff);
  switch (p->BlendMode & 0x1F) {
    case 0:
      return 0x40000000u | (motionBlurOff ? 0u : 0x200000u) | (translucent ? 0x1000000u : 0x101u);
    case 1:
      return 0x80000000u | (motionBlurOff ? 0u : 0x400000u) | (translucent ? 0x1000000u : 0x10010u);
    case 2:
    case 4:
    case 5:
    case 6:
    case 7:
    case 8:
      return 0x1000000u | (motionBlurOff ? 0u : 0x400000u);
    case 3:
      return p->IsParamFound(kMtdReflectBand) ? 0x1C0000u : 0x40101u;
    case 9:
      return 0x40000u;
    default:
      return 0;
  }
}

tl_uint32 MdlMat::CollectStageMask(bool translucent) const {
  tl_uint32 mask = 0;
  for (tl_uint32 i = 0; i < count; ++i) mask |= GetStageBits(i, translucent);
  return mask;
}

bool MdlMat::IsSpecialMaterial(tl_uint32 i, bool checkPasses) const {
  if (i >= count) return false;
  const MtdParam* p = entries[i].param;
  if (!p) return false;
  // Modes 0 and 1 pass only because translucent is false here: 0x101 and 0x10010 meet the mask,
  // their translucent bit 0x1000000 does not.
  if (checkPasses && (GetStageBits(i, false) & 0x10100u)) return true;
  return p->IsParamFound(kMtdIsGhost) || p->IsDepthWriteTrans != 0;
}

bool MdlMat::HasSpecialMaterial(bool checkPasses) const {
  for (tl_uint32 i = 0; i < count; ++i) {
    if (IsSpecialMaterial(i, checkPasses)) return true;
  }
  return false;
}

}  // namespace NS_ZARN
