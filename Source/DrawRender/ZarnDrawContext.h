// The game's draw context: what the game's draw entities draw through.
//
// At the start of every stage it sets the game's fixed render states for that stage
// (BeginStage) and hands the draw environment's stage constants to the tone-map block
// of the FLVER shader context. It keeps the camera matrices with the draw
// environment's world offset, the conditional-rendering mode and query counter that
// the model draws read, and offers the model draw code its services: vertex-bank
// entries, shader sets with the multi-stream edge, textures by name with the invalid
// texture as fallback, and the switch to the alternate targets after the translucent
// stage's target-copy pre-pass.
//
// Made by ZarnDrawContextFactoryEntity, whose four option bytes the game renderer sends
// every frame (0x8002 to 0x8004). Graphics thread only.
#pragma once

#include "ApplicationLibrary/ViviDizorera/HGDrawContext.h"
#include "ApplicationLibrary/ViviDizorera/HGDrawEntity.h"
#include "Math/MathTypes.h"

namespace NS_ZARN {

class DrawEnvManEntity;
class EnvLightBank;
class MdlMat;
class ShaderContext_FlverEntity;
class ShaderManEntity;
class TexManEntity;
class ZarnDrawContextFactoryEntity;
class ZarnTextureEntity;

// What the model draws of one pass added up: the records' statistic words 10, 7 - 8 and
// 9, the draw calls, and the models that drew at least one primitive.
struct ModelDrawStatistics {
  tl_uint32 word10 = 0;
  tl_uint32 indices = 0;
  tl_uint32 word9 = 0;
  tl_uint32 drawCalls = 0;
  tl_uint32 models = 0;
};

class ZarnDrawContext : public TLHG::HGDrawContext {
  TL_DECLARE_RUNTIME_CLASS();

 public:
  // The shader set the target-copy pre-pass draws with.
  static constexpr tl_uint32 kPrepassShaderSet = 2839;

  ZarnDrawContext(TLGR::TLDrawDevice* device, TLHG::HGSystem* system, const ZarnDrawContextFactoryEntity& factory);

  // The engine's per-stage hook: BeginStage.
  void BeginDrawStage() override { BeginStage(); }
  // The scissor test on, then the render states of the current stage index (stages
  // without a row set none) and the stage constants to the tone-map block.
  void BeginStage();

  // Camera matrices of the current camera, refreshed when the camera changes.
  void UpdateCameraMatrices();
  const Mtx44* GetViewMatrix() const { return &view_; }
  const Mtx44* GetCameraWorldMatrix() const { return &cameraWorld_; }
  const Mtx44& GetCullingViewMatrix() const { return cullingView_; }
  const Mtx44& GetCullingViewWithOffset() const { return cullingViewWithOffset_; }

  // Selects the entry of a FLVER vertex bank and binds its streams and indices. An entry
  // not below the bank's count selects nothing (traced); a bank without an image has
  // nothing selected.
  void BindVertexBankEntry(tl_uint32 handle, tl_uint32 entry);
  // Binds the alternate targets (see the draw layer's render targets); false when
  // nothing was switched.
  bool SwitchToAlternateTargets(bool withCopy);
  void RestoreTargets();
  // The translucent stage's target-copy pre-pass: copies the second colour texture into
  // the alternate targets with depth, through shader set 2839.
  void DrawTargetCopyPrepass();
  // For a non-zero handle the set's multi-stream edge first; then the set is bound.
  void BindShaderSetWithEdge(tl_uint32 handle, tl_uint32 edge);
  // The texture entity registered under the name; the one of "SYSTEX_INVALID" when the
  // name has none (null only when that is missing too).
  ZarnTextureEntity* FindTexture(const tl_wchar* name) const;
  // Anisotropic min and mag, linear mip, max mip level 0, anisotropy 13, mirror in U, V.
  void SetEnvLightSamplerStates(tl_uint32 sampler);

  // The draw-parameter bank of a slot (0..11) of each kind the drawing reads by slot: A
  // the light bank, B the fog bank, C the light-scattering bank. A slot whose selected
  // set has none of that kind (or a slot above 11) gives the context's default of the
  // kind, taken from the default slot when the context was made.
  TLHG::HGEntity* GetBankParameterA(tl_uint32 slot) const;
  TLHG::HGEntity* GetBankParameterB(tl_uint32 slot) const;
  TLHG::HGEntity* GetBankParameterC(tl_uint32 slot) const;
  // The four defaults taken at creation: 0 fog, 1 light, 2 second light, 3 light
  // scattering (null past them).
  TLHG::HGEntity* GetDefaultParameter(tl_int32 i) const { return i >= 0 && i < 4 ? defaults_[i] : nullptr; }

  // The environment-light textures of a material's two lights: the diffuse of light A to
  // sampler 11 and its specular to 12, light B's to 13 and 14, each sampler with the
  // environment-light states. A light id names a bank slot in bits 8-14 (above 11, a
  // negative id or a slot without a light bank: slot 11) and a row in bits 0-7; a texture
  // the bank does not hold is looked up by the bank's name for it (the invalid texture
  // when none is registered). Runs only with the light-texture mode 3 or 4, a material of
  // lighting type 3, or the light-texture debug switch on.
  void BindEnvLightTextures(const MdlMat* model, tl_uint32 index, tl_int16 lightA, tl_int16 lightB);
  // The global-illumination form, only with the light-texture debug switch on: the names
  // from the two values (both lights alike when ids and values are equal), always looked
  // up by name.
  void BindGIEnvLightTextures(const MdlMat* model, tl_uint32 index, tl_int16 lightA, tl_int32 valueA, tl_int16 lightB,
                              tl_int32 valueB);
  // The light-texture mode and debug switch (written by the game thread's settings and
  // debug code, read while drawing).
  static void SetLightTextureMode(tl_int32 mode);
  static void SetLightTextureDebug(bool on);

  // Conditional rendering: the mode of the current stage (stage-state mode).
  void UpdateConditionalRenderingMode();
  tl_int32 GetConditionalRenderingMode() const { return conditionalMode_; }
  void SetConditionalRenderingMode(tl_int32 mode) { conditionalMode_ = mode; }
  // The next query id for a model (-1 once an id above 1023 has been handed out).
  tl_int32 TakeQueryIndex();
  // A model's per-frame draw ids, one per stage family (a: stages 0x403C0101, b:
  // 0x80410010). A slot not below the next query index is stale and reads -1. While the
  // mode stamps (2) the current stage's family slots take the next index (which then
  // advances); while it reuses (0) the slots stay as read; both are written back. The
  // answer is -1 with the mode off (the slots untouched), else the AND of the slots of
  // the current stage's families (a family the stage is not in counts as all ones).
  tl_int32 StampDrawIndex(tl_int16* a, tl_int16* b);
  tl_int32 GetNextQueryIndex() const { return nextQuery_; }

  DrawEnvManEntity* GetDrawEnv() const { return drawEnv_; }
  TexManEntity* GetTexManEntity() const { return texMan_; }
  ShaderManEntity* GetShaderManEntity() const { return shaderMan_; }
  ShaderContext_FlverEntity* GetFlverContext() const { return flver_; }
  TLHG::HGEntity* GetDrawParamEntity() const { return drawParam_; }
  TLHG::HGEntity* GetPointLightEntity() const { return pointLight_; }
  tl_uint8 GetOption(tl_int32 i) const { return options_[i & 3]; }
  bool IsPrepassDone() const { return prepassDone_ != 0; }
  tl_uint32 GetSavedColourTarget() const { return savedColour_; }
  tl_uint32 GetSavedDepthTarget() const { return savedDepth_; }
  const TLHG::HGViewportRect& GetInitialViewport() const { return viewport_; }

  ModelDrawStatistics modelStats;

 private:
  void SendStageConstants();
  TLHG::HGEntity* BankOf(tl_uint32 slot, tl_uint32 kind, tl_int32 fallback) const;
  const EnvLightBank* LightBankOf(tl_int16 id) const;
  // The four samplers of the two lights, each with the environment-light states.
  void BindLightSamplers(tl_uint32 diffuseSampler, tl_uint32 specularSampler, TLHG::HGEntity* diffuse,
                         TLHG::HGEntity* specular);

  DrawEnvManEntity* drawEnv_ = nullptr;
  TexManEntity* texMan_ = nullptr;
  ShaderManEntity* shaderMan_ = nullptr;
  ShaderContext_FlverEntity* flver_ = nullptr;
  TLHG::HGEntity* drawParam_ = nullptr;
  TLHG::HGEntity* pointLight_ = nullptr;
  TLHG::HGEntity* defaults_[4] = {};
  tl_uint8 options_[4] = {};
  TLHG::HGEntity* cachedCamera_ = nullptr;
  tl_uint8 cameraCached_ = 0;
  Mtx44 view_;
  Mtx44 cameraWorld_;
  Mtx44 cullingView_;
  Mtx44 cullingViewWithOffset_;
  tl_uint32 savedColour_ = 0;
  tl_uint32 savedDepth_ = 0;
  tl_uint8 prepassDone_ = 0;
  tl_int32 nextQuery_ = 0;
  tl_int32 conditionalMode_ = -1;
  tl_uint32 word_ = 7;
  TLHG::HGViewportRect viewport_ = {};
  tl_uint32 extra_ = 0;
};

class ZarnDrawContextFactoryEntity : public TLHG::HGDrawContextFactoryEntity {
  TL_DECLARE_RUNTIME_CLASS();

 public:
  ZarnDrawContextFactoryEntity(TLHG::HGSystem* owner, tl_uint32 handle, tl_uint32 drawEnv)
      : HGDrawContextFactoryEntity(owner, handle), drawEnvHandle(drawEnv) {}
  // 0x8002 two bytes (options A, B), 0x8003 one byte (C), 0x8004 one byte (D); other
  // kinds are not handled.
  bool ExecuteGameCommand(tl_uint32 code, TLHG::HGCommandReader* reader) override;
  // A game draw context from the system's heap (alignment 128); null without memory.
  TLHG::HGDrawContext* CreateDrawContext(TLGR::TLDrawDevice* device) override;

  tl_uint32 drawEnvHandle;
  // A: DepthNormal depth laid, B: DepthTexEdge depth laid, C: use the culling camera,
  // D: conditional rendering.
  tl_uint8 options[4] = {};
};

class ZarnDrawContextFactoryEntitySeed : public TLHG::HGDrawContextFactoryEntitySeed {
  TL_DECLARE_RUNTIME_CLASS();

 public:
  ZarnDrawContextFactoryEntitySeed() {}
  explicit ZarnDrawContextFactoryEntitySeed(tl_uint32 env) : drawEnv(env) {}
  TLHG::HGEntity* CreateEntity(TLHG::HGSystem* system, tl_uint32 handle) override;

  tl_uint32 drawEnv = 0;
};

// The game thread's record of the game's draw-context factory over the draw environment
// (as RecordGameSeed records).
tl_uint32 CreateDrawContextFactory(TLHG::HGSystem* system, tl_uint32 drawEnv);

}  // namespace NS_ZARN
