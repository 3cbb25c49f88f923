// The field's point-light backend over the game-side point-light manager: the placed
// lights of the map layouts and the cut events' lights take their lights from it. While
// no point-light manager exists every light answers -1. A bank travels as its entity
// handle; slots 0 to 11 answer their area's bank when it has one, every other slot the
// common bank. The program installs one (SetWorldPointLightBackend).
#pragma once

#include "Source/Field/WorldFeatureSeams.h"

namespace NS_ZARN {

class FieldPointLights final : public WorldPointLightBackend {
 public:
  tl_int32 AllocPointLight(tl_int32 paramId, tl_int32 kind, const void* bank, const Vec4& position) override;
  void FreePointLight(tl_int32 index) override;
  const void* GetAreaPointLightBank(tl_int32 areaSlot) override;
  void SetPointLightPosition(tl_int32 index, const Vec4& position) override;
};

}  // namespace NS_ZARN
