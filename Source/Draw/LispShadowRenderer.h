// The game renderer's shadow renderer: its parameter record and the working fields the
// split computation fills.
#pragma once

#include "ClassLibrary/Core/Kernel/TLTypes.h"
#include "Math/MathTypes.h"

namespace NS_ZARN {

// Twenty words: light, colour, six fitting values of the light-space projection, the
// falloff and the shadow range; the last three words have no default.
struct LispShadowParam {
  tl_float32 lightDir[4];
  tl_float32 color[4];  // red, green, blue and density
  tl_float32 fit[6];
  tl_float32 alignFalloff;
  tl_float32 startDistance;
  tl_float32 farDistance;
  tl_uint32 extra[3];

  // Light (0, 1, 0, 0), colour 0, fit 9999, 9999, -0.1, 0, -2.5, 20, falloff 0, start
  // 0, far 400; the last three words stay as they are.
  void SetDefault();
};
static_assert(sizeof(LispShadowParam) == 20 * 4, "the shadow parameters are twenty words");

class LispShadowRenderer {
 public:
  LispShadowRenderer();
  virtual ~LispShadowRenderer() {}

  tl_float32 rangeStart = 0.0f;  // the params' start distance, stored by the split
  tl_float32 viewAxis[3] = {0.0f, 0.0f, 0.0f};
  tl_int32 sliceCount = 0;  // set to 4 or 1 by the game renderer; above 4 the split does nothing
  Mtx44 matrix;             // identity
  tl_float32 work[6] = {};
  tl_uint8 flag = 0;
  LispShadowParam params;
};

}  // namespace NS_ZARN
