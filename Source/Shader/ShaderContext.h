// The game's shader contexts: which shader-constant blocks a shader set's shaders read.
// When a draw binds a set whose context differs from the bound one, the draw context
// asks the new context to attach its blocks (Apply), in the order of its table; from
// then on every setter of those blocks writes through to the draw context's store.
//
// Each context takes one reference of each of its blocks from the shader manager's
// entity when it is made and gives them back, in reverse order, when it dies. Besides
// binding, the contexts carry the per-draw uploads of their blocks: the FLVER context
// turns bone matrices, point lights and material values into setter calls, the FLVER
// velocity context the bone matrices of this frame and the last.
//
// Made once at start-up by the shader step through their seeds (the FLVER seeds carry
// the draw environment's handle) and kept in the shader manager's context slots. Graphics
// thread only, except that making the small contexts reads the shader manager's entity
// handle, written once on the main thread before any context seed is recorded.
#pragma once

#include "ApplicationLibrary/ViviDizorera/HGShaderEntity.h"
#include "Math/MathTypes.h"

namespace NS_ZARN {

class DrawEnvManEntity;
class MtdParam;
class ShaderManEntity;
class ShaderParamBankTable;
struct ShaderParamBlend;
class ShaderConstant_CameraMtxEntity;
class ShaderConstant_ClipPlaneEntity;
class ShaderConstant_DbgFontEntity;
class ShaderConstant_DbgPrimEntity;
class ShaderConstant_DirLightEntity;
class ShaderConstant_DofParamEntity;
class ShaderConstant_FogEntity;
class ShaderConstant_GhostParamEntity;
class ShaderConstant_LightScatteringEntity;
class ShaderConstant_LocalWorldMtxEntity;
class ShaderConstant_LocalWorldMtx_WithPrevEntity;
class ShaderConstant_MenuEntity;
class ShaderConstant_Normal2AlphaParamEntity;
class ShaderConstant_PointLightEntity;
class ShaderConstant_ToneMapEntity;
class ShaderConstant_WaterEntity;
class ShaderConstant_WorldViewClipMtxEntity;
struct GhostLightSource;

// The context slots of the shader manager.
enum ShaderContextSlot : tl_uint32 {
  kShaderContextDbgFont = 1,
  kShaderContextDbgPrim = 2,
  kShaderContextMenu = 3,
  kShaderContextFlver = 4,
  kShaderContextGWFilter = 5,
  kShaderContextFx = 6,
  kShaderContextFlverVelocity = 7,
};

// The materials of a model, by material index (null for an index without one).
class MtdParamSet {
 public:
  virtual ~MtdParamSet() {}
  virtual const MtdParam* GetMtdParam(tl_int32 index) const = 0;
};

// A point-light entity as the FLVER context reads it: two four-float vectors (position
// and range, colour).
class ShaderPointLightSource {
 public:
  virtual ~ShaderPointLightSource() {}
  virtual void GetPointLight(Vec4 out[2]) = 0;
};

// The bone indices of one primitive (16-bit, -1 ends the list early).
struct FlverBoneIndexList {
  const tl_int16* indices;
  tl_int32 count;
};

// A set of bone matrices (3x4), by bone index.
struct FlverBoneMatrices {
  const Mtx34* matrices;
  tl_int32 count;
};

// A part's bone index per body bone: an index below 0 or not below the count maps to -1.
struct FlverBoneTranslation {
  const tl_int16* indices;
  tl_int32 count;
};

class ZarnShaderContextEntity : public TLHG::HGShaderContextEntity {
  TL_DECLARE_RUNTIME_CLASS();

 public:
  static constexpr tl_uint32 kMaxConstants = 12;

  // Gives back the blocks' references in reverse order.
  ~ZarnShaderContextEntity() override;
  // 0x8022 runs OnFrame and answers true; other kinds are not handled.
  bool ExecuteGameCommand(tl_uint32 code, TLHG::HGCommandReader* reader) override;
  // The blocks in table order to the draw context's store.
  void Apply(TLHG::HGShaderConstantSet* set) override;
  // The per-frame refresh: nothing in any of the game's contexts.
  virtual void OnFrame() {}

  tl_uint32 GetConstantCount() const { return count_; }
  TLHG::HGEntity* GetHeldConstant(tl_uint32 index) const { return index < count_ ? constants_[index] : nullptr; }

 protected:
  ZarnShaderContextEntity(TLHG::HGSystem* owner, tl_uint32 handle) : HGShaderContextEntity(owner, handle) {}
  // The blocks of the constant slots, read from the shader manager's entity, each with
  // one reference (a slot without a block holds nothing, with a trace).
  void HoldConstants(ShaderManEntity* man, const tl_uint32* slots, tl_uint32 count);
  template <class C>
  C* Held(tl_uint32 index) const {
    return static_cast<C*>(GetHeldConstant(index));
  }
  // The shader manager's entity by the process-wide manager's handle.
  ShaderManEntity* FindShaderManEntity() const;
  DrawEnvManEntity* FindDrawEnv(tl_uint32 handle) const;

 private:
  TLHG::HGEntity* constants_[kMaxConstants] = {};
  tl_uint32 count_ = 0;
};

class ZarnShaderContextEntitySeed : public TLHG::HGShaderContextEntitySeed {
  TL_DECLARE_RUNTIME_CLASS();
};

class ShaderContext_DbgFontEntity : public ZarnShaderContextEntity {
  TL_DECLARE_RUNTIME_CLASS();

 public:
  ShaderContext_DbgFontEntity(TLHG::HGSystem* owner, tl_uint32 handle);
  void SetMatrix44(const Mtx44& m);
  void SetWorldMatrix(const Mtx34& m);
};

class ShaderContext_DbgPrimEntity : public ZarnShaderContextEntity {
  TL_DECLARE_RUNTIME_CLASS();

 public:
  ShaderContext_DbgPrimEntity(TLHG::HGSystem* owner, tl_uint32 handle);
  void SetMatrix44(const Mtx44& m);
  void SetCameraMatrix(const Mtx44& m);
  void SetWorldMatrix(const Mtx34& m);
  void SetColors(const Vec4& a, const Vec4& b);
};

class ShaderContext_MenuEntity : public ZarnShaderContextEntity {
  TL_DECLARE_RUNTIME_CLASS();

 public:
  ShaderContext_MenuEntity(TLHG::HGSystem* owner, tl_uint32 handle);
  void SetMatrix44(const Mtx44& m);
  void SetWorldMatrix(const Mtx34& m);
  // The graphics debug menu's two menu values to the menu block's blend.
  void ApplyMenuBlend();

  // The two menu values (0.8 and 0.5 at start); the menu draw entity reads them too.
  static void GetMenuBlend(tl_float32* a, tl_float32* b);
  static void SetMenuBlend(tl_float32 a, tl_float32 b);
};

class ShaderContext_GW_FilterEntity : public ZarnShaderContextEntity {
  TL_DECLARE_RUNTIME_CLASS();

 public:
  ShaderContext_GW_FilterEntity(TLHG::HGSystem* owner, tl_uint32 handle);
  void SetViewProjection(const Mtx44& m);
  void SetCameraWorld(const Mtx44& m);
  // The image filters set the depth-of-field block's values through it.
  ShaderConstant_DofParamEntity* GetDofParam() const;
};

// The block of six pairs of words both FLVER contexts carry (read by nothing here).
struct FlverContextWords {
  tl_uint32 pairs[6][2] = {{0x08000000u, 0},      {0x08000000u, 0x100}, {0x0800007Au, 0},
                           {0x08000000u, 2},      {0x08000000u, 0x102}, {0x0800007Au, 2}};
};

class ShaderContext_FlverEntity : public ZarnShaderContextEntity {
  TL_DECLARE_RUNTIME_CLASS();

 public:
  ShaderContext_FlverEntity(TLHG::HGSystem* owner, tl_uint32 handle, tl_uint32 drawEnv);

  // Entry i of at most 38 takes the bone of the primitive's i-th index (mapped through
  // the translation when given), times the extra matrix when given, plus the draw
  // environment's world-offset matrix when relative and the switch is on. The walk ends
  // at the first negative index, or one past the bone set.
  void UploadBoneMatrices(const FlverBoneIndexList& primitive, const FlverBoneMatrices& bones,
                          const FlverBoneTranslation* translation, bool relative, const Mtx34* extra);
  // Light i from its entity (a zero handle, or one that names no point light, gives
  // the zero light (0, 0, 0, 0), (0, 0, 0, 1)); relative adds the world offset to the
  // first vector.
  void SetPointLights(const tl_uint32 lights[4], bool relative);
  void SetMaterialColours(tl_int32 materialIndex, const MtdParam* override, const MtdParamSet& materials);
  void SetWaterParams(tl_int32 materialIndex, const MtdParamSet& materials);
  void SetSnowParams(tl_int32 materialIndex, const MtdParamSet& materials);
  void SetNormalToAlpha(tl_int32 materialIndex, const MtdParamSet& materials);
  void SetDetailBump(tl_int32 materialIndex, const MtdParamSet& materials);
  void SetGhostParams(tl_int32 materialIndex, const MtdParamSet& materials);
  void ResetTexScroll();
  void SetTexScrollFromMaterial(tl_int32 materialIndex, const MtdParamSet& materials, tl_float32 t);
  void SetToneMap(tl_float32 a, tl_float32 b);
  // The material when it carries "g_GhostOverrideSpecParamEnable", else null.
  const MtdParam* FindGhostOverrideMaterial(tl_int32 materialIndex, const MtdParamSet& materials) const;

  // Forwarders.
  void SetViewProjection(const Mtx44& m);
  void SetSecondViewProjection(const Mtx44& m);
  void SetCameraWorld(const Mtx44& m);
  void SetWorldMatrix(tl_uint32 index, const Mtx34& m);
  void SetWorldMatrixWithOffset(tl_uint32 index, const Mtx34& m);
  void SetTexScroll(const Vec4& v);
  void SetTexScroll(tl_uint32 index, const Vec4& v);
  void SetColorMultiplier(const Vec4& v);
  void SetShadowMatrix(const Mtx44& m);
  void SetCascadeShadowMatrix(tl_uint32 index, const Mtx44& m);
  void SetShadowVectors(const Vec4& c121, const Vec4& c175);
  void SetShadowSplits(const Vec4& v);
  void SetCascadeParam(tl_uint32 index, const Vec4& v);
  void SetVectorC122(const Vec4& v);
  void SetVectorC156(const Vec4& v);
  void SetVectorC174(const Vec4& v);
  // Nothing while the draw-parameter entity offers no banks.
  void UpdateFromLightBank(const ShaderParamBlend& blend, tl_float32 scale);
  void UpdateFromSecondLightBank(const ShaderParamBlend& blend, tl_float32 scale);
  void UpdateFogFromBank(const ShaderParamBlend& blend);
  void UpdateLightScatteringFromBank(const ShaderParamBlend& blend);
  void SetSceneColors(const Vec4& w12, const Vec4& w13);
  void SetPlane0(const Vec4& plane);
  void ApplyGhost(tl_float32 phase, tl_int32 index, tl_float32 weight, tl_int32 secondIndex,
                  const GhostLightSource* light);

  DrawEnvManEntity* GetDrawEnv() const { return drawEnv_; }
  ShaderManEntity* GetShaderManEntity() const { return shaderMan_; }
  TLHG::HGEntity* GetDrawParamEntity() const { return drawParam_; }
  ShaderConstant_LocalWorldMtxEntity* GetLocalWorld() const;
  ShaderConstant_DirLightEntity* GetDirLight() const;
  ShaderConstant_PointLightEntity* GetPointLight() const;
  ShaderConstant_WaterEntity* GetWater() const;
  ShaderConstant_GhostParamEntity* GetGhost() const;
  ShaderConstant_Normal2AlphaParamEntity* GetNormal2Alpha() const;
  ShaderConstant_ToneMapEntity* GetToneMapConstant() const;

  FlverContextWords words;

 private:
  const ShaderParamBankTable* Banks() const;
  bool OffsetApplies(bool relative) const;

  DrawEnvManEntity* drawEnv_ = nullptr;
  ShaderManEntity* shaderMan_ = nullptr;
  TLHG::HGEntity* drawParam_ = nullptr;
};

class ShaderContext_FlverVelocityEntity : public ZarnShaderContextEntity {
  TL_DECLARE_RUNTIME_CLASS();

 public:
  ShaderContext_FlverVelocityEntity(TLHG::HGSystem* owner, tl_uint32 handle, tl_uint32 drawEnv);

  // As the FLVER context's upload, writing each entry twice: this frame's bone and the
  // same bone of the previous frame's set.
  void UploadVelocityBoneMatrices(const FlverBoneIndexList& primitive, const FlverBoneMatrices& bones,
                                  const FlverBoneMatrices& previous, const FlverBoneTranslation* translation,
                                  bool relative, const Mtx34* extra);
  void ResetTexScroll();
  void SetTexScrollFromMaterial(tl_int32 materialIndex, const MtdParamSet& materials, tl_float32 t);
  void SetTexScroll(const Vec4& v);
  void SetWorldMatrix(tl_uint32 index, const Mtx34& m, bool withOffset);
  void SetPrevWorldMatrix(tl_uint32 index, const Mtx34& m, bool withOffset);

  ShaderConstant_LocalWorldMtx_WithPrevEntity* GetLocalWorld() const;
  DrawEnvManEntity* GetDrawEnv() const { return drawEnv_; }
  ShaderManEntity* GetShaderManEntity() const { return shaderMan_; }

  FlverContextWords words;

 private:
  DrawEnvManEntity* drawEnv_ = nullptr;
  ShaderManEntity* shaderMan_ = nullptr;
};

// The seeds: the FLVER ones carry the draw environment's handle.
#define GW_DECLARE_CONTEXT_SEED(Name)                                                    \
  class Name##Seed : public ::NS_ZARN::ZarnShaderContextEntitySeed {                     \
    TL_DECLARE_RUNTIME_CLASS();                                                          \
                                                                                         \
   public:                                                                               \
    ::TLHG::HGEntity* CreateEntity(::TLHG::HGSystem* system, tl_uint32 handle) override; \
  }
GW_DECLARE_CONTEXT_SEED(ShaderContext_DbgFontEntity);
GW_DECLARE_CONTEXT_SEED(ShaderContext_DbgPrimEntity);
GW_DECLARE_CONTEXT_SEED(ShaderContext_MenuEntity);
GW_DECLARE_CONTEXT_SEED(ShaderContext_GW_FilterEntity);
#undef GW_DECLARE_CONTEXT_SEED

class ShaderContext_FlverEntitySeed : public ZarnShaderContextEntitySeed {
  TL_DECLARE_RUNTIME_CLASS();

 public:
  explicit ShaderContext_FlverEntitySeed(tl_uint32 drawEnv) : drawEnv_(drawEnv) {}
  TLHG::HGEntity* CreateEntity(TLHG::HGSystem* system, tl_uint32 handle) override;

 private:
  tl_uint32 drawEnv_;
};

class ShaderContext_FlverVelocityEntitySeed : public ZarnShaderContextEntitySeed {
  TL_DECLARE_RUNTIME_CLASS();

 public:
  explicit ShaderContext_FlverVelocityEntitySeed(tl_uint32 drawEnv) : drawEnv_(drawEnv) {}
  TLHG::HGEntity* CreateEntity(TLHG::HGSystem* system, tl_uint32 handle) override;

 private:
  tl_uint32 drawEnv_;
};

// The entity factory's operations for the contexts, as RecordGameSeed records (the
// handle even when the frame's commands have no room; 0 without a system).
tl_uint32 CreateShaderContext_DbgFont(TLHG::HGSystem* system);
tl_uint32 CreateShaderContext_DbgPrim(TLHG::HGSystem* system);
tl_uint32 CreateShaderContext_Menu(TLHG::HGSystem* system);
tl_uint32 CreateShaderContext_GW_Filter(TLHG::HGSystem* system);
tl_uint32 CreateShaderContext_Flver(TLHG::HGSystem* system, tl_uint32 drawEnv);
tl_uint32 CreateShaderContext_FlverVelocity(TLHG::HGSystem* system, tl_uint32 drawEnv);

}  // namespace NS_ZARN
