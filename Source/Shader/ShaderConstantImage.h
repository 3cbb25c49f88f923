// The tone-map, image-filter, normal-to-alpha and water constant blocks. The image-filter
// block (DofParam) is the shared parameter block of every image filter, including a
// colour-correction matrix it computes from gains, contrasts, saturation and hue. None
// of them resets anything per frame.
#pragma once

#include "Math/MathTypes.h"
#include "Source/Shader/ShaderConstantEntity.h"

namespace NS_ZARN {

// PS c135.
class ShaderConstant_ToneMapEntity : public ZarnShaderConstantEntity {
  TL_DECLARE_RUNTIME_CLASS();

 public:
  ShaderConstant_ToneMapEntity(TLHG::HGSystem* owner, tl_uint32 handle);
  // Compared on the two values; stored as (a, b, a, 1).
  void SetToneMap(tl_float32 a, tl_float32 b);

  struct Values {
    tl_float32 tone[4];
  };

 private:
  Values v_;
};

// PS c176.
class ShaderConstant_Normal2AlphaParamEntity : public ZarnShaderConstantEntity {
  TL_DECLARE_RUNTIME_CLASS();

 public:
  ShaderConstant_Normal2AlphaParamEntity(TLHG::HGSystem* owner, tl_uint32 handle);
  // Compared on the two values; stored as (a, b, 0, 0).
  void SetParams(tl_float32 a, tl_float32 b);

  struct Values {
    tl_float32 params[4];
  };

 private:
  Values v_;
};

// VS c12 and c68, PS c7-c71.
class ShaderConstant_DofParamEntity : public ZarnShaderConstantEntity {
  TL_DECLARE_RUNTIME_CLASS();

 public:
  ShaderConstant_DofParamEntity(TLHG::HGSystem* owner, tl_uint32 handle);

  // A0..A3 (PS c7-c10), B0..B1 (PS c66, c67), I0..I3 (PS c54-c57); D to VS c12 and PS c12;
  // F to PS c21.
  void SetVectorA(tl_uint32 index, const Vec4& v);
  void SetVectorB(tl_uint32 index, const Vec4& v);
  void SetVectorD(const Vec4& v);
  void SetVectorF(const Vec4& v);
  void SetVectorI(tl_uint32 index, const Vec4& v);
  // Pairs: both registers when either differs. C to PS c11 and c71, K to VS c68 and
  // PS c68, L to PS c69 and c70.
  void SetPairC(const Vec4& c0, const Vec4& c1);
  void SetPairK(const Vec4& k0, const Vec4& k1);
  void SetPairL(const Vec4& l0, const Vec4& l1);
  // Arrays: each element compared on its own. E: eight vectors (PS c13-c20); G: sixteen
  // (PS c22-c37); H: the first count of sixteen (PS c38-c53).
  void SetArrayE(const Vec4 v[8]);
  void SetArrayG(const Vec4 v[16]);
  void SetArrayH(const Vec4* v, tl_uint32 count);
  void SetMatrixJ(const Mtx44& m);
  // gain = (r, g, b, saturation), contrast = (r, g, b, hue in degrees); the matrix goes to
  // PS c62-c65.
  void SetColorCorrection(const Vec4& gain, const Vec4& contrast);

  struct Values {
    tl_float32 a[16];
    tl_float32 b[8];
    tl_float32 c0[4];
    tl_float32 c1[4];
    tl_float32 d[4];
    tl_float32 e[32];
    tl_float32 f[4];
    tl_float32 g[64];
    tl_float32 h[64];
    tl_float32 i[16];
    tl_float32 j[16];
    tl_float32 colourMatrix[16];
    tl_float32 k0[4];
    tl_float32 k1[4];
    tl_float32 l0[4];
    tl_float32 l1[4];
  };

 private:
  void SetArray(tl_uint32 value, const Vec4* v, tl_uint32 count);
  void SetPair(tl_uint32 first, tl_uint32 second, const Vec4& a, const Vec4& b);

  Values v_;
  Vec4 gain_ = {0, 0, 0, 0};
  Vec4 contrast_ = {0, 0, 0, 0};
};

// The colour-correction matrix (row vectors: colour' = colour x M).
void ComputeColorCorrection(const Vec4& gain, const Vec4& contrast, Mtx44* out);

// Twenty-one vectors W1..W21 of the water material.
class ShaderConstant_WaterEntity : public ZarnShaderConstantEntity {
  TL_DECLARE_RUNTIME_CLASS();

 public:
  static constexpr tl_uint32 kVectors = 21;

  ShaderConstant_WaterEntity(TLHG::HGSystem* owner, tl_uint32 handle);
  // W1..W21 by number; others are ignored with a trace.
  void SetVector(tl_uint32 number, const Vec4& v);
  // The same, compared on the first component only (the whole vector is stored when it
  // differs).
  void SetVectorByFirst(tl_uint32 number, const Vec4& v);
  // W12 (VS c142 and PS c163) and W13 (PS c164).
  void SetSceneColors(const Vec4& w12, const Vec4& w13);
  // W6, W7, W8 (PS c129-c131).
  void SetVectors6To8(const Vec4& w6, const Vec4& w7, const Vec4& w8);
  // W18, W19 (VS c144, c145).
  void SetVectors18And19(const Vec4& w18, const Vec4& w19);

  struct Values {
    tl_float32 w[kVectors][4];
  };

 private:
  Values v_;
};

GW_DECLARE_CONSTANT_SEED(ShaderConstant_ToneMapEntity);
GW_DECLARE_CONSTANT_SEED(ShaderConstant_Normal2AlphaParamEntity);
GW_DECLARE_CONSTANT_SEED(ShaderConstant_DofParamEntity);
GW_DECLARE_CONSTANT_SEED(ShaderConstant_WaterEntity);
GW_DECLARE_CONSTANT_OPERATION(ToneMap);
GW_DECLARE_CONSTANT_OPERATION(Normal2AlphaParam);
GW_DECLARE_CONSTANT_OPERATION(DofParam);
GW_DECLARE_CONSTANT_OPERATION(Water);

}  // namespace NS_ZARN
