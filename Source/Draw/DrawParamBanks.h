// What graphics-thread drawing reads of the draw-parameter banks: the bank entity of a
// kind in a slot's selected set (the draw-parameter entity's table: slots 0..10 the
// areas, slot 11 the defaults), and what the environment-light binding asks of a light
// bank entity.
#pragma once

#include "ClassLibrary/Core/Kernel/TLTypes.h"

namespace TLHG {
class HGEntity;
}

namespace NS_ZARN {

// The bank kinds drawing reads by slot, and the slot of the defaults.
enum : tl_uint32 {
  kDrawParamKindFog = 2,
  kDrawParamKindLight = 5,
  kDrawParamKindSecondLight = 6,
  kDrawParamKindLightScattering = 7,
  kDrawParamKindLod = 8,
  kDrawParamDefaultSlot = 11,
};

class DrawParamBankTable {
 public:
  virtual ~DrawParamBankTable() {}
  // The entity of the kind in the slot's selected set; null for a slot above 11, a kind
  // above 12 or an empty entry.
  virtual TLHG::HGEntity* GetBankEntity(tl_uint32 slot, tl_uint32 kind) const = 0;
};

// A light bank as the environment-light binding reads it. A row is the low byte of a
// light id (-1: no row); a row the bank does not hold gives no texture and the default
// names.
class EnvLightBank {
 public:
  virtual ~EnvLightBank() {}
  // The texture the bank holds for the row's diffuse (or specular, index 0..3) texture,
  // or null (then the binding looks the name up).
  virtual TLHG::HGEntity* GetDiffuseTexture(tl_int32 row) const = 0;
  virtual TLHG::HGEntity* GetSpecularTexture(tl_int32 row, tl_int32 index) const = 0;
  // "EnvDif_%s_%03d" / "EnvSpc_%s_%03d" with the bank's name and the row's texture
  // number, or "envLight" / "envLightSpc" for a row the bank does not hold.
  virtual void GetDiffuseName(tl_int32 row, tl_wchar* out, tl_int32 capacity) const = 0;
  virtual void GetSpecularName(tl_int32 row, tl_int32 index, tl_wchar* out, tl_int32 capacity) const = 0;
  // "GI_EnvDif_%s_%02d_%04d" (name, number / 10000, number % 10000) and
  // "GI_EnvSpc_%s_%02d_%04d_%d" (the same and the specular index).
  virtual void GetGiDiffuseName(tl_int32 number, tl_wchar* out, tl_int32 capacity) const = 0;
  virtual void GetGiSpecularName(tl_int32 number, tl_int32 index, tl_wchar* out, tl_int32 capacity) const = 0;
};

}  // namespace NS_ZARN
