// The effect shaders' constant registers: four constant entities, each owning a fixed
// group of vertex (VS) and pixel (PS) registers, and the shader-context interface through
// which the effect draw routines reach them.
//
// The register map is the contract of the effect shaders:
//   common       VS c0 = PS c0 depth vector (near * far, far - near, far, near);
//                VS c1 = PS c10 negated light direction; PS c1 light colour; PS c2
//                hemisphere half-difference; PS c3 hemisphere base; VS c2 fog parameters;
//                PS c4 fog colour; VS c12-c15 view matrix; VS c19 screen transform;
//                VS c21 viewport size
//   distortion   PS c5-c9 model parameters or effect vectors; PS c20 model colour;
//                VS c22 model position; PS c11, c12 second and third light directions;
//                VS c26 effect flag
//   view-clip    VS c8-c11 view-projection
//   world-view-clip VS c4-c7 world-view-projection
//
// A write stores the four floats in the attached constant store and marks the register
// changed, without comparing: a set keeps no copy of its values. Writing requires an
// attached set; the shader context attaches its sets before any routine draws.
// Graphics thread only.
#pragma once

#include "ApplicationLibrary/ViviDizorera/HGShaderEntity.h"

namespace TLHG {
class HGDrawEntity;
}

namespace ZE4VA {

// The depth vector the game's renderer publishes each frame before the scene is drawn
// (near * far, far - near, far, near of the main camera; zeros until published).
void FXHGPublishDepthVector(const tl_float32 v[4]);
void FXHGGetDepthVector(tl_float32 out[4]);

// The reciprocal the model constants use for a size b: 0 below 0, 2139095040.0 (a large
// finite value) at 0, else 1 / b in double rounded to float.
tl_float32 FXHGSizeReciprocal(tl_float32 b);

// Base of the four sets: register writes into the attached store.
class FXHGShaderConstantEntity : public TLHG::HGShaderConstantEntity {
 public:
  using TLHG::HGShaderConstantEntity::HGShaderConstantEntity;

 protected:
  void OwnVertex(tl_uint32 first, tl_uint32 count);
  void OwnPixel(tl_uint32 first, tl_uint32 count);
  void WriteVertex(tl_uint32 r, const tl_float32 v[4]);
  void WritePixel(tl_uint32 r, const tl_float32 v[4]);

 public:
  // Four consecutive vertex registers from a row-major 4x4 matrix, one row per register.
  void WriteVertexMatrix(tl_uint32 first, const tl_float32 m[16]);
};

class ShaderConstant_FXHGCommonEntity : public FXHGShaderConstantEntity {
  TL_DECLARE_RUNTIME_CLASS();

 public:
  ShaderConstant_FXHGCommonEntity(TLHG::HGSystem* owner, tl_uint32 handle);
  // VS c1 = PS c10 = d, PS c1 = c, PS c2 = h, PS c3 = b.
  void SetLightConstants(const tl_float32 d[4], const tl_float32 c[4], const tl_float32 h[4], const tl_float32 b[4]);
  // VS c2 = f, PS c4 = g.
  void SetFogConstants(const tl_float32 f[4], const tl_float32 g[4]);
  // VS c0 = PS c0 = the depth vector; VS c19 = the viewport's screen transform.
  void SetScreenConstants(TLHG::HGDrawContext* context);
  // VS c21 = (width, height, 0, 0).
  void SetViewportSizeConstant(tl_float32 width, tl_float32 height);
  // VS c12-c15.
  void SetViewMatrix(const tl_float32 m[16]) { WriteVertexMatrix(12, m); }
};

class ShaderConstant_FXHGDistortionEntity : public FXHGShaderConstantEntity {
  TL_DECLARE_RUNTIME_CLASS();

 public:
  // The model parameter block, as the distortion routine fills it.
  struct ModelParams {
    tl_float32 colour[4];
    tl_float32 transform[12];
    tl_uint32 s[4];   // s0 .. s3, copied bit for bit
    tl_uint32 a;      // copied bit for bit
    tl_float32 unread[3];
    tl_float32 b;
  };

  ShaderConstant_FXHGDistortionEntity(TLHG::HGSystem* owner, tl_uint32 handle);
  // VS c26 = (1, 0, 0, 0) for a non-zero flag, else zeros.
  virtual void SetEffectFlag(tl_uint8 flag);
  // PS c5 = u, PS c6 = v, PS c7 = w.
  virtual void SetEffectVectors(const tl_float32 u[4], const tl_float32 v[4], const tl_float32 w[4]);
  // PS c5 = (a, 1/b, 0, 0), PS c6-c9 = (s_i, 0, 0, 0), PS c20 = colour, VS c22 = (Q.xyz, 0).
  void SetModelConstants(const ModelParams& p, const tl_float32 q[4]);
  // PS c11 = e, PS c12 = f.
  void SetExtraLightConstants(const tl_float32 e[4], const tl_float32 f[4]);
};

class ShaderConstant_FXHGViewClipMtxEntity : public FXHGShaderConstantEntity {
  TL_DECLARE_RUNTIME_CLASS();

 public:
  ShaderConstant_FXHGViewClipMtxEntity(TLHG::HGSystem* owner, tl_uint32 handle);
  void SetMatrix(const tl_float32 m[16]) { WriteVertexMatrix(8, m); }
};

class ShaderConstant_FXHGWorldViewClipMtxEntity : public FXHGShaderConstantEntity {
  TL_DECLARE_RUNTIME_CLASS();

 public:
  ShaderConstant_FXHGWorldViewClipMtxEntity(TLHG::HGSystem* owner, tl_uint32 handle);
  void SetMatrix(const tl_float32 m[16]) { WriteVertexMatrix(4, m); }
};

#define ZE4VA_DECLARE_CONSTANT_SEED(Name)                                              \
  class Name##Seed : public TLHG::HGShaderConstantEntitySeed {                         \
    TL_DECLARE_RUNTIME_CLASS();                                                        \
                                                                                       \
   public:                                                                             \
    TLHG::HGEntity* CreateEntity(TLHG::HGSystem* system, tl_uint32 handle) override;   \
  }

ZE4VA_DECLARE_CONSTANT_SEED(ShaderConstant_FXHGCommonEntity);
ZE4VA_DECLARE_CONSTANT_SEED(ShaderConstant_FXHGDistortionEntity);
ZE4VA_DECLARE_CONSTANT_SEED(ShaderConstant_FXHGViewClipMtxEntity);
ZE4VA_DECLARE_CONSTANT_SEED(ShaderConstant_FXHGWorldViewClipMtxEntity);

// Blend kinds of the effect layer.
enum FXHGBlendKind : tl_uint32 { kFXHGBlendOff = 0, kFXHGBlendAlpha = 1, kFXHGBlendAdd = 2, kFXHGBlendSubtract = 3 };

// The shader context the effect draw routines call, in the order the routines give. The
// game supplies the implementation; this class gives only SetBlendMode and CommitBlend.
class FXHGShaderContextEntity : public TLHG::HGShaderContextEntity {
  TL_DECLARE_RUNTIME_CLASS();

 public:
  using TLHG::HGShaderContextEntity::HGShaderContextEntity;

  virtual void CommitBlendConstants() = 0;
  virtual void SetTexture0(tl_uint32 texture) = 0;
  virtual void SetTexture1(tl_uint32 texture) = 0;
  virtual void SetTexture3(tl_uint32 texture) = 0;
  virtual void SetDepthTexture(tl_uint32 texture) = 0;
  virtual void SetTextures(tl_uint32 t0, tl_uint32 t1, tl_uint32 t3) = 0;
  virtual void SetViewProjection(const tl_float32 m[16]) = 0;
  virtual void SetWorldViewProjection(const tl_float32 m[16]) = 0;
  virtual void SetView(const tl_float32 m[16]) = 0;
  // Through the draw context's cached render states (25 enable, 27 operation, 29 source,
  // 30 destination): 1 alpha, 2 additive, 3 subtractive (enable, operation, source,
  // destination in that order); 0 and any other kind turn blending off and leave the
  // operation and factors alone.
  virtual void SetBlendMode(tl_uint32 kind);
  virtual void SetLight(tl_int32 lightId, TLHG::HGDrawEntity* drawn) = 0;
  virtual void SetLightExtended(tl_int32 lightId, TLHG::HGDrawEntity* drawn) = 0;
  virtual void SetScreenTransform(TLHG::HGDrawContext* context) = 0;
  virtual void SetFog(tl_int32 fogId, TLHG::HGDrawEntity* drawn) = 0;
  virtual void SetModelParams(const ShaderConstant_FXHGDistortionEntity::ModelParams& p, const tl_float32 q[4],
                              const tl_float32 unused[4]) = 0;
  virtual void SetEffectVectors(const tl_float32 u[4], const tl_float32 v[4], const tl_float32 w[4]) = 0;
  virtual void SetEffectFlag(tl_uint8 flag) = 0;
  virtual void SetViewportSize(tl_float32 width, tl_float32 height) = 0;
  // The light values without writing any register: colour, direction, hemisphere pair.
  virtual void GetLight(tl_int32 lightId, TLHG::HGDrawEntity* drawn, tl_float32 colour[4], tl_float32 direction[4],
                        tl_float32 hemisphere[2][4]) = 0;
  // CommitBlendConstants; the kind is not used.
  virtual void CommitBlend(tl_uint32 kind);

 protected:
  // The draw context the context is bound to (null outside a bind).
  TLHG::HGDrawContext* Context() const { return drawContext; }
};

}  // namespace ZE4VA
