/*
 * Picks the three signed ids out of a draw-parameter record, leaving the output untouched if the
 * record is too short.
 */
#include "ApplicationLibrary/QFX/ZE4VA/Source/FXHGDrawEntity.h"

TL_IMPLEMENT_RUNTIME_CLASS(ZE4VA::FXHGDrawEntity, "FXHGDrawEntity");
TL_RUNTIME_BASE_CLASS(ZE4VA::FXHGDrawEntity, TLHG::HGDrawEntity);

namespace ZE4VA {

bool FXHGReadDrawParamIds(const tl_uint8* record, tl_uint32 size, FXHGDrawParamIds* out) {
  if (!record || size < 22) return false;
  auto s16 = [record](tl_uint32 at) {
    // Built from bytes, low one first, so the record needs no alignment: FE FF gives -2.
    return static_cast<tl_int16>(static_cast<tl_uint16>(record[at] | record[at + 1] << 8));
  };
  out->light = s16(16);
  out->fog = s16(18);
  out->scattering = s16(20);
  return true;
}

}  // namespace ZE4VA
