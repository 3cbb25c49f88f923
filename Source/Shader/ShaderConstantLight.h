// The light, fog and scattering constant blocks. Directional lights, fog and light
// scattering are filled from the draw-parameter banks through a blend (from id, to id,
// factor) and remember the entry they were last computed from, so an unchanged settled
// blend costs one comparison; a setter that changes a value, and the per-frame reset,
// make the next update recompute. The effects' block carries its own copy of the
// scattering registers, read from a bank entity by handle.
//
// A draw-parameter id is a signed 16-bit number: negative names nothing; bits 8-14 name a
// bank slot (0..11), bits 0-7 a row. A negative id, a slot above 11 or a missing bank
// falls back to slot 11's bank; the second light bank falls back to slot 11's second
// light bank, then to slot 11's light bank. A row past the bank's rows converts to the
// conversion's defaults.
#pragma once

#include "Math/MathTypes.h"
#include "Source/Shader/ShaderConstantEntity.h"

namespace NS_ZARN {

struct LightSetValues {
  Vec4 direction[3];
  Vec4 colour[3];
  Vec4 pair[2];
  Vec4 fourthDirection;
  Vec4 fourthColour;
  Vec4 extra[4];  // X, Y, X, Y of the row's two extra colours
};

struct FogValues {
  Vec4 range;
  Vec4 colour;
};

struct ScatteringValues {
  Vec4 v[8];
};

enum class DrawParamBankKind { kFog, kLight, kSecondLight, kLightScattering };

// The draw-parameter bank table as the constant blocks read it: the bank of a kind in a
// slot (null when missing) and the row conversions of each kind, single and blended.
class ShaderParamBankTable {
 public:
  virtual ~ShaderParamBankTable() {}
  virtual const void* GetBank(tl_uint32 slot, DrawParamBankKind kind) const = 0;
  virtual void ConvertFog(const void* bank, tl_uint32 row, FogValues* out) const = 0;
  virtual void BlendFog(const void* from, tl_uint32 fromRow, const void* to, tl_uint32 toRow, tl_float32 factor,
                        FogValues* out) const = 0;
  virtual void ConvertLight(const void* bank, tl_uint32 row, LightSetValues* out) const = 0;
  virtual void BlendLight(const void* from, tl_uint32 fromRow, const void* to, tl_uint32 toRow, tl_float32 factor,
                          LightSetValues* out) const = 0;
  virtual void ConvertScattering(const void* bank, tl_uint32 row, ScatteringValues* out) const = 0;
  virtual void BlendScattering(const void* from, tl_uint32 fromRow, const void* to, tl_uint32 toRow,
                               tl_float32 factor, ScatteringValues* out) const = 0;
};

// The bank of an id with the fallbacks above.
const void* FindParamBank(const ShaderParamBankTable& banks, tl_int16 id, DrawParamBankKind kind);

// A light-scattering bank entity as the effects' block reads it by handle.
class ShaderScatteringBank {
 public:
  virtual ~ShaderScatteringBank() {}
  // A row past the bank's rows gives the default vectors.
  virtual void ConvertScatteringRow(tl_uint32 row, ScatteringValues* out) const = 0;
};

// The first fields of a blend record: from id, to id, factor.
struct ShaderParamBlend {
  tl_int16 from;
  tl_int16 to;
  tl_float32 factor;
};

// The fog a blend of two fog rows gives (the one row's when both ids are the same): what
// the fog constant takes from the blend.
void ComputeFogFromBank(const ShaderParamBankTable& banks, const ShaderParamBlend& blend, FogValues* out);

// The default scattering vectors.
void DefaultScattering(ScatteringValues* out);

class ShaderConstant_DirLightEntity : public ZarnShaderConstantEntity {
  TL_DECLARE_RUNTIME_CLASS();

 public:
  static constexpr tl_int32 kSourceLightBank = 5;
  static constexpr tl_int32 kSourceSecondLightBank = 6;

  ShaderConstant_DirLightEntity(TLHG::HGSystem* owner, tl_uint32 handle);

  void SetLight(tl_uint32 index, const Vec4& direction, const Vec4& colour);
  void SetColorPair(const Vec4& a, const Vec4& b);
  void SetFourthLight(const Vec4& direction, const Vec4& colour);
  void SetExtraColor0(const Vec4& v);
  void SetExtraColor1(const Vec4& v);
  void SetExtraColor2(const Vec4& v);
  void SetExtraColor3(const Vec4& v);
  void SetMaterialVector0(const Vec4& v);
  void SetMaterialVector1(const Vec4& v);
  // Compared on the first component; stored as (s, s, s, 1).
  void SetMaterialVector2(tl_float32 s);
  void SetColorMultiplier(const Vec4& v);
  void SetTexScroll(tl_uint32 index, const Vec4& v);
  void SetShadowMatrix(const Mtx44& m);
  void SetCascadeShadowMatrix(tl_uint32 index, const Mtx44& m);
  void SetShadowVectors(const Vec4& c121, const Vec4& c175);
  void SetShadowSplits(const Vec4& v);
  void SetCascadeParam(tl_uint32 index, const Vec4& v);
  void SetVectorC122(const Vec4& v);
  void SetVectorC156(const Vec4& v);
  void SetVectorC174(const Vec4& v);
  void SetVectorC182(const Vec4& v);

  void UpdateFromLightBank(const ShaderParamBankTable& banks, const ShaderParamBlend& blend, tl_float32 scale);
  void UpdateFromSecondLightBank(const ShaderParamBankTable& banks, const ShaderParamBlend& blend, tl_float32 scale);

  // Forgets the light source.
  void OnFrameReset() override;

  tl_int32 GetSourceKind() const { return sourceKind_; }
  tl_int32 GetSourceId() const { return sourceId_; }
  tl_float32 GetSourceScale() const { return sourceScale_; }

  struct Values {
    tl_float32 directions[12];
    tl_float32 colours[12];
    tl_float32 pair[8];
    tl_float32 fourthDirection[4];
    tl_float32 fourthColour[4];
    tl_float32 extra[4][4];
    tl_float32 material[12];
    tl_float32 colourMultiplier[4];
    tl_float32 texScroll[12];
    tl_float32 shadowMatrix[16];
    tl_float32 cascades[64];
    tl_float32 cascadeParams[16];
    tl_float32 shadowVector[4];
    tl_float32 secondShadowVector[4];
    tl_float32 c122[4];
    tl_float32 splits[4];
    tl_float32 c156[4];
    tl_float32 c174[4];
    tl_float32 c182[4];
  };

 private:
  void Update(const ShaderParamBankTable& banks, const ShaderParamBlend& blend, tl_float32 scale, tl_int32 kind);
  void Forget() {
    sourceKind_ = -1;
    sourceId_ = -1;
  }

  tl_int32 sourceKind_ = -1;
  tl_int32 sourceId_ = -1;
  tl_float32 sourceScale_ = 1.0f;
  Values v_;
};

class ShaderConstant_PointLightEntity : public ZarnShaderConstantEntity {
  TL_DECLARE_RUNTIME_CLASS();

 public:
  ShaderConstant_PointLightEntity(TLHG::HGSystem* owner, tl_uint32 handle);
  // Index 0..3; both vectors when either differs.
  void SetLight(tl_uint32 index, const Vec4& first, const Vec4& second);

  struct Values {
    tl_float32 first[16];
    tl_float32 second[16];
  };

 private:
  Values v_;
};

class ShaderConstant_FogEntity : public ZarnShaderConstantEntity {
  TL_DECLARE_RUNTIME_CLASS();

 public:
  ShaderConstant_FogEntity(TLHG::HGSystem* owner, tl_uint32 handle);
  // (begin, range, z, w); VS c128 receives (begin, 1/range or 0 for range 0, z, w).
  void SetRange(const Vec4& range);
  void SetColor(const Vec4& colour);
  void UpdateFromBank(const ShaderParamBlend& blend, const ShaderParamBankTable& banks);
  void OnFrameReset() override { cachedId_ = -1; }
  tl_int32 GetCachedId() const { return cachedId_; }

  struct Values {
    tl_float32 range[4];
    tl_float32 colour[4];
  };

 private:
  tl_int32 cachedId_ = -1;
  Values v_;
};

class ShaderConstant_LightScatteringEntity : public ZarnShaderConstantEntity {
  TL_DECLARE_RUNTIME_CLASS();

 public:
  ShaderConstant_LightScatteringEntity(TLHG::HGSystem* owner, tl_uint32 handle);
  // All sixteen registers when any vector differs.
  void SetParams(const Vec4 v[8]);
  void UpdateFromBank(const ShaderParamBlend& blend, const ShaderParamBankTable& banks);
  void OnFrameReset() override { cachedId_ = -1; }
  tl_int32 GetCachedId() const { return cachedId_; }

  struct Values {
    tl_float32 vectors[32];
  };

 private:
  tl_int32 cachedId_ = -1;
  Values v_;
};

class ShaderConstant_SfxEntity : public ZarnShaderConstantEntity {
  TL_DECLARE_RUNTIME_CLASS();

 public:
  ShaderConstant_SfxEntity(TLHG::HGSystem* owner, tl_uint32 handle);
  void SetScattering(const Vec4 v[8]);
  // Converts the row of the bank entity of the handle on every call; a handle that
  // names no light-scattering bank gives the default vectors (traced).
  void SetScatteringFromBank(tl_uint32 bankHandle, tl_int32 row);
  void ClearScattering();
  void SetEffectVector0(const Vec4& v);
  void SetEffectVector1(const Vec4& v);
  // Zeroes the two effect vectors (the store keeps them until the next write) and
  // forgets the bank.
  void OnFrameReset() override;
  tl_int32 GetCachedRow() const { return cachedRow_; }

  struct Values {
    tl_float32 effect0[4];
    tl_float32 effect1[4];
    tl_float32 scattering[32];
  };

 private:
  tl_uint32 bankHandle_ = 0;
  const ShaderScatteringBank* bank_ = nullptr;
  tl_int32 cachedRow_ = -1;
  Values v_;
};

GW_DECLARE_CONSTANT_SEED(ShaderConstant_DirLightEntity);
GW_DECLARE_CONSTANT_SEED(ShaderConstant_PointLightEntity);
GW_DECLARE_CONSTANT_SEED(ShaderConstant_FogEntity);
GW_DECLARE_CONSTANT_SEED(ShaderConstant_LightScatteringEntity);
GW_DECLARE_CONSTANT_SEED(ShaderConstant_SfxEntity);
GW_DECLARE_CONSTANT_OPERATION(DirLight);
GW_DECLARE_CONSTANT_OPERATION(PointLight);
GW_DECLARE_CONSTANT_OPERATION(Fog);
GW_DECLARE_CONSTANT_OPERATION(LightScattering);
GW_DECLARE_CONSTANT_OPERATION(Sfx);

}  // namespace NS_ZARN
