// The project's own effect shader programs, assembled from Shaders/ at build time. The
// vertex shaders read the layouts of the effects' vertex writers and the registers of the
// effects' constant sets; the pixel shaders sample the samplers the effects' shader
// context binds.
//   billboard (kinds 2-5; the tracer's 2 and 3): 48-byte vertex, view-projection VS c8-c11;
//     pixel: texel x colour, or with a second texture (kinds 3, 5) both texels x colour;
//     the depth-faded kinds 4 and 5 also pass scene coordinates (VS c19) and fade the
//     alpha by the scene's depth behind the pixel (sampler 2, PS c0)
//   point sprite (kind 11): 20-byte vertex, point size from the viewport height VS c21
//   line and quad line (kind 10): 16-byte vertex; pixel: the vertex colour
//   multi-texture billboard (kinds 6-9): 48-byte vertex with three coordinate pairs;
//     pixel: three layers (samplers 0, 1, 3; kinds 6, 7) or two (kinds 8, 9) x colour;
//     the depth-faded kinds 7 and 9 fade as the depth-faded billboards do
//   radial blur (kind 18): clip-space quad; pixel: the scene copy blurred towards PS c7
//   distortion (kinds 12-17): 20-byte mesh vertex, world-view-projection VS c4-c7, scene
//     coordinates from VS c19; pixel: sampler 0 shifted by sampler 1's texel x PS c5.x
#pragma once

namespace NS_ZARN {

#define GW_FX_SHADER(name)          \
  extern const unsigned int name[]; \
  extern const unsigned int name##_bytes;
GW_FX_SHADER(kFxBillboardVertexShader)
GW_FX_SHADER(kFxBillboardPixelShader)
GW_FX_SHADER(kFxBillboard2PixelShader)
GW_FX_SHADER(kFxBillboardSoftVertexShader)
GW_FX_SHADER(kFxBillboardSoftPixelShader)
GW_FX_SHADER(kFxBillboardSoft2PixelShader)
GW_FX_SHADER(kFxPointSpriteVertexShader)
GW_FX_SHADER(kFxPointSpritePixelShader)
GW_FX_SHADER(kFxLineVertexShader)
GW_FX_SHADER(kFxLinePixelShader)
GW_FX_SHADER(kFxMultiTextureVertexShader)
GW_FX_SHADER(kFxMultiTexture2PixelShader)
GW_FX_SHADER(kFxMultiTexture3PixelShader)
GW_FX_SHADER(kFxMultiTextureSoftVertexShader)
GW_FX_SHADER(kFxMultiTextureSoft2PixelShader)
GW_FX_SHADER(kFxMultiTextureSoft3PixelShader)
GW_FX_SHADER(kFxRadialBlurVertexShader)
GW_FX_SHADER(kFxRadialBlurPixelShader)
GW_FX_SHADER(kFxDistortionVertexShader)
GW_FX_SHADER(kFxDistortionPixelShader)
#undef GW_FX_SHADER

}  // namespace NS_ZARN
