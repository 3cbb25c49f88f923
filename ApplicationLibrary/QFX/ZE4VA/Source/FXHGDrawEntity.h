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
};

}  // namespace ZE4VA
