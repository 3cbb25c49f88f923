// The game's effect shader context: the one context every effect draw routine sets its
// samplers, textures, blend states, matrices and its light, fog and light-scattering
// constants through. It holds six constant blocks of the shader manager: E the tone-map
// pair (slot 15), A-D the effect layer's common, distortion, view-clip and
// world-view-clip sets (slots 19-22) and F the effects' camera, blend and scattering
// block (slot 23).
//
// A param id selects a row of a draw-parameter bank of the game's draw context: area slot
// (id >> 8) & 0x7F (above 11: the default bank), row id & 0xFF; a negative id selects
// none. When the drawn entity's instance has a draw-parameter record, its ids stand in
// for the call's as each operation says (-2 there means no preference). The last light
// and fog ids are remembered between draws (-2: nothing applied, -1: defaults applied)
// so that repeated draws rewrite nothing; every bind starts again.
//
// Made once by the shader step and kept as shader context 6. Graphics thread only.
#pragma once

#include "ApplicationLibrary/QFX/ZE4VA/Source/FXHGShaderConstants.h"

namespace NS_ZARN {

class DrawEnvManEntity;
class FogBankEntity;
class LightBankEntity;
class ShaderConstant_SfxEntity;
class ShaderConstant_ToneMapEntity;
class ZarnDrawContext;

// The shader manager's constant slots the context holds.
enum : tl_uint32 {
  kFxConstantToneMap = 15,
  kFxConstantCommon = 19,
  kFxConstantDistortion = 20,
  kFxConstantViewClip = 21,
  kFxConstantWorldViewClip = 22,
  kFxConstantSfx = 23,
};

// The draw layer's four maximum-anisotropy settings (1 at start).
tl_uint32 ZarnFxGetAnisotropy(tl_uint32 index);
void ZarnFxSetAnisotropy(tl_uint32 index, tl_uint32 value);

class ShaderContext_ZarnFxNormalEntity : public ZE4VA::FXHGShaderContextEntity {
  TL_DECLARE_RUNTIME_CLASS();

 public:
  // Takes one reference on each of the six blocks the shader manager's entity holds (a
  // missing block is traced and left out of every write).
  ShaderContext_ZarnFxNormalEntity(TLHG::HGSystem* owner, tl_uint32 handle, tl_uint32 drawEnv);
  // Gives the references back in the order E, A, B, C, D, F.
  ~ShaderContext_ZarnFxNormalEntity() override;

  // Bound by a draw context: BindConstants.
  void Apply(TLHG::HGShaderConstantSet* set) override;
  // Attaches E, A, B, C, D, F in that order; sampler 0 mirrors, sampler 1 wraps; the last
  // ids become -2 and the scattering id -1; the depth pair to E; the scattering bank from
  // the context's default.
  void BindConstants(TLHG::HGDrawContext* context);

  void CommitBlendConstants() override;
  void SetTexture0(tl_uint32 texture) override;
  void SetTexture1(tl_uint32 texture) override;
  void SetTexture3(tl_uint32 texture) override;
  void SetDepthTexture(tl_uint32 texture) override;
  void SetTextures(tl_uint32 t0, tl_uint32 t1, tl_uint32 t3) override;
  void SetViewProjection(const tl_float32 m[16]) override;
  void SetWorldViewProjection(const tl_float32 m[16]) override;
  void SetView(const tl_float32 m[16]) override;
  void SetLight(tl_int32 lightId, TLHG::HGDrawEntity* drawn) override;
  void SetLightExtended(tl_int32 lightId, TLHG::HGDrawEntity* drawn) override;
  void SetScreenTransform(TLHG::HGDrawContext* context) override;
  void SetFog(tl_int32 fogId, TLHG::HGDrawEntity* drawn) override;
  void SetModelParams(const ZE4VA::ShaderConstant_FXHGDistortionEntity::ModelParams& p, const tl_float32 q[4],
                      const tl_float32 unused[4]) override;
  void SetEffectVectors(const tl_float32 u[4], const tl_float32 v[4], const tl_float32 w[4]) override;
  void SetEffectFlag(tl_uint8 flag) override;
  void SetViewportSize(tl_float32 width, tl_float32 height) override;
  void GetLight(tl_int32 lightId, TLHG::HGDrawEntity* drawn, tl_float32 colour[4], tl_float32 direction[4],
                tl_float32 hemisphere[2][4]) override;

  tl_int32 GetLastLightId() const { return lastLight_; }
  tl_int32 GetLastLightExtendedId() const { return lastLightExtended_; }
  tl_int32 GetLastFogId() const { return lastFog_; }
  tl_int32 GetScatteringId() const { return scatteringId_; }
  tl_uint32 GetScatteringBank() const { return scatteringBank_; }
  TLHG::HGShaderConstantEntity* GetHeld(tl_uint32 i) const { return i < 6 ? held_[i] : nullptr; }
  // How many of its six blocks the context made last found (-1 before any was made); read
  // by the program's report from any thread.
  static tl_int32 GetLastHeldCount();

  // The bank of a param id of a kind (0 light, 1 fog, 2 scattering) in the bound draw
  // context: null for a negative id or outside the game's draw context.
  TLHG::HGEntity* ResolveBank(tl_int32 id, tl_uint32 kind) const;

 private:
  ZE4VA::ShaderConstant_FXHGCommonEntity* A() const;
  ZE4VA::ShaderConstant_FXHGDistortionEntity* B() const;
  ShaderConstant_ToneMapEntity* E() const;
  ShaderConstant_SfxEntity* F() const;
  ZarnDrawContext* GameContext() const;
  DrawEnvManEntity* DrawEnv() const;
  void CameraToF();

  // E, A, B, C, D, F.
  TLHG::HGShaderConstantEntity* held_[6] = {};
  tl_uint32 drawEnv_;
  tl_int32 lastLight_ = -2;
  tl_int32 lastLightExtended_ = -2;
  tl_int32 lastFog_ = -2;
  tl_int32 scatteringId_ = -1;
  tl_uint32 scatteringBank_ = 0;
};

class ShaderContext_ZarnFxNormalEntitySeed : public TLHG::HGShaderContextEntitySeed {
  TL_DECLARE_RUNTIME_CLASS();

 public:
  explicit ShaderContext_ZarnFxNormalEntitySeed(tl_uint32 drawEnv) : drawEnv(drawEnv) {}
  TLHG::HGEntity* CreateEntity(TLHG::HGSystem* system, tl_uint32 handle) override;
  tl_uint32 drawEnv;
};

// Records the context's create command over the draw environment's handle; the handle.
tl_uint32 CreateShaderContext_ZarnFxNormal(TLHG::HGSystem* system, tl_uint32 drawEnv);
// Records the four effect constant sets' create commands; their handles in the order
// common, distortion, view-clip, world-view-clip.
void CreateFxShaderConstants(TLHG::HGSystem* system, tl_uint32 out[4]);

}  // namespace NS_ZARN
