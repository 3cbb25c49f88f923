// The draw-entity host of an effect whose appearance is a point light: no HG draw entity
// of its own, but one direct light of the game's point-light manager, placed at the
// effect's position and fed every update with a colour, a scalar (the light's near range)
// and a radius (its far range) evaluated from the effect's parameters at the instance's
// time. It lives in the light region of its instance's block (it owns no memory) and
// sits at the tail of the instance's host chain.
//
// Main thread, with the effect update; the light's entity is reached only by commands.
#pragma once

#include "ApplicationLibrary/QFX/ZE4VA/Source/FXHGDrawEntityHost.h"

namespace QFX {
class FXParam;
}

namespace NS_ZARN {

class ZarnFxDrawEntityHostPointLight : public ZE4VA::FXHGDrawEntityHost {
 public:
  // The instance's time, then the colour (four floats), the first scalar and the radius
  // parameters of the point-light definition (each may be null: 0 is used).
  ZarnFxDrawEntityHostPointLight(tl_float32 createdAt, QFX::FXParam* colour, QFX::FXParam* scalar,
                                 QFX::FXParam* radius);

  // Gives back a held light, then the destructor; the memory is the block's.
  void Destroy(tl_uint32 flags) override;
  // Enabled: the values at the time, then a new light at the position (held from then on)
  // or the held light moved (0x802D) and fed (0x8031). Disabled: a held light goes back.
  void Update(const Mtx34& world, const tl_float32* time, TLHG::HGCommandWriter* writer, void* instance) override;
  // Only the enabled flag: no draw entity, no next host.
  void SetVisible(tl_uint32 flag, TLHG::HGCommandWriter* writer) override;
  void SetOwnVisible(tl_uint32 flag, TLHG::HGCommandWriter* writer) override { SetVisible(flag, writer); }
  tl_uint32 GetHostKind() const override { return 9; }

  tl_int16 GetLightIndex() const { return light_; }
  bool IsEnabled() const { return enabled_ != 0; }

  // The colour factor: alpha x 2.55, rounded to a float.
  static tl_float32 ColourFactor(tl_float32 alpha) { return static_cast<tl_float32>(alpha * 2.55); }

 private:
  ~ZarnFxDrawEntityHostPointLight() override;
  void ReleaseLight();

  tl_int16 light_ = -1;
  tl_uint8 enabled_ = 1;
  QFX::FXParam* colour_;
  QFX::FXParam* scalar_;
  QFX::FXParam* radius_;
};

}  // namespace NS_ZARN
