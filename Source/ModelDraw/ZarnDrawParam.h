// The per-model draw parameters and the arithmetic the model draw entity sorts and
// shadows by: three timed blends over the light, fog and light-scattering banks; the
// depth keys of a bounding box; the shadow cascade a view-space depth range falls in.
#pragma once

#include "Math/MathTypes.h"
#include "Source/DrawParam/ParamBlend.h"

namespace NS_ZARN {

class ZarnDrawParam {
 public:
  virtual ~ZarnDrawParam() = default;
  // All six ids -1, factors, durations and elapsed times 0.
  void Reset() {
    light.Reset();
    fog.Reset();
    scattering.Reset();
  }
  void Assign(const ParamBlend& l, const ParamBlend& f, const ParamBlend& s) {
    light = l;
    fog = f;
    scattering = s;
  }
  // The three trackers' SetTarget in order (light, fog, scattering), all with the duration.
  void SetBankTargets(tl_float32 duration, tl_int16 lightId, tl_int16 fogId, tl_int16 scatteringId) {
    light.SetTarget(lightId, duration);
    fog.SetTarget(fogId, duration);
    scattering.SetTarget(scatteringId, duration);
  }
  void Advance(tl_float32 dt) {
    light.Advance(dt);
    fog.Advance(dt);
    scattering.Advance(dt);
  }

  ParamBlend light;
  ParamBlend fog;
  ParamBlend scattering;
};

// The far, near, centre and sort depths of a box under a view matrix (row vectors; its
// third column maps a point to view depth). The centre depth z of the box's centre, the
// radius r the length of its half extent over four components: near z - r, far and sort
// z + r. A box whose maximum lies below its minimum on x, y or z gives 3.4028235e38 for
// all four.
struct ModelDepthKeys {
  tl_float32 farDepth;
  tl_float32 nearDepth;
  tl_float32 centerDepth;
  tl_float32 sortDepth;
};
ModelDepthKeys ComputeModelDepthKeys(const Vec4& boxMin, const Vec4& boxMax, const Mtx44& view);

// The one shadow slice that holds the view-space depth range [zmin, zmax] under the split
// depths, or -1 when the range spans slices (then all four are set). With one slice the
// answer is always 0.
tl_int32 SelectShadowCascade(tl_float32 zmin, tl_float32 zmax, const Vec4& splits, tl_int32 sliceCount);

}  // namespace NS_ZARN
