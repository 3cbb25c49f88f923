// The effect layer's draw entities: what the effect collector asks of each entity it
// keys. Particle draw entities answer draw kind 3, cluster draw entities 5; kind 18 would
// make the collector ask the entity's bounds for its depth instead.
#pragma once

#include "ApplicationLibrary/ViviDizorera/HGDrawEntity.h"

namespace ZE4VA {

enum : tl_uint32 { kFXHGDrawKindParticle = 3, kFXHGDrawKindCluster = 5, kFXHGDrawKindRegion = 18 };

class FXHGDrawEntity : public TLHG::HGDrawEntity {
  TL_DECLARE_RUNTIME_CLASS();

 public:
  using TLHG::HGDrawEntity::HGDrawEntity;
  virtual tl_uint32 GetDrawKind() const = 0;
  // The world position the collector keys by (x, y, z, w) and a bias added to its view
  // depth.
  virtual void GetSortCenter(tl_float32 position[4], tl_float32* bias) = 0;
  // The draw-parameter record of the entity's effect instance (the bytes the scene
  // entity copied into the instance's slot), null when it has none.
  virtual const tl_uint8* GetDrawParamRecord(tl_uint32* size) const {
    *size = 0;
    return nullptr;
  }
};

// The draw-parameter record: a 128-bit draw-group mask, then the light, fog and
// light-scattering param ids (16-bit signed each). -2 means no preference.
struct FXHGDrawParamIds {
  tl_int16 light = -2;
  tl_int16 fog = -2;
  tl_int16 scattering = -2;
};
// The ids of a record of at least 22 bytes; false (ids left as they are) otherwise.
bool FXHGReadDrawParamIds(const tl_uint8* record, tl_uint32 size, FXHGDrawParamIds* out);

}  // namespace ZE4VA
