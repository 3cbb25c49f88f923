#include "Source/Draw/LispShadowRenderer.h"

namespace NS_ZARN {

void LispShadowParam::SetDefault() {
  static const tl_float32 kFit[6] = {9999.0f, 9999.0f, -0.1f, 0.0f, -2.5f, 20.0f};
  lightDir[0] = 0.0f;
  lightDir[1] = 1.0f;
  lightDir[2] = 0.0f;
  lightDir[3] = 0.0f;
  for (tl_float32& c : color) c = 0.0f;
  for (int i = 0; i < 6; ++i) fit[i] = kFit[i];
  alignFalloff = 0.0f;
  startDistance = 0.0f;
  farDistance = 400.0f;
}

LispShadowRenderer::LispShadowRenderer() {
  for (int r = 0; r < 4; ++r) {
    for (int c = 0; c < 4; ++c) matrix.m[r][c] = r == c ? 1.0f : 0.0f;
  }
  params.extra[0] = params.extra[1] = params.extra[2] = 0;
  params.SetDefault();
}

}  // namespace NS_ZARN
