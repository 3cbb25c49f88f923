// The graphics-thread half of a model instance: a draw entity that keeps the model's
// per-instance drawing state (double-buffered bone and skinning matrices, the box, the
// colour whose alpha picks the opaque or translucent stages, the level of detail, the
// timed draw-parameter blends) and draws the model's FLVER data in every pass that
// collects it.
//
// The game thread creates it through ZarnModelDrawEntitySeed and changes it only by
// game commands 0x8037 to 0x8046 (the Model* writers of HGCommandWriter); the effects
// drive their model entities through the direct operations on the graphics thread.
// Derived data is lazy: the first pass of a frame that needs it runs the pending buffer
// swap, the skinning, the box and the level of detail.
//
// Command 0x8037 carries the matrix count before the matrices; a count unlike the
// entity's bone count drops the command with a trace. Graphics thread only.
#pragma once

#include "ApplicationLibrary/ViviDizorera/HGRegion.h"
#include "Source/Draw/ZarnDrawEntity.h"
#include "Source/DrawParam/ParamBlend.h"
#include "Source/ModelDraw/FlverDraw.h"
#include "Source/ModelDraw/ZarnDrawParam.h"
#include "Source/Model/MdlMtx.h"
#include "Source/Shader/ZarnTexScr.h"

namespace NS_ZARN {

class DrawEnvManEntity;
class FlverModel;

// Game command kinds of the model draw entities.
enum : tl_uint32 {
  kCmdModelSetBoneMatrices = 0x8037,
  kCmdAsmModelSetPosition = 0x8038,
  kCmdModelSetVisible = 0x8039,
  kCmdModelSetMeshMasks = 0x803A,
  kCmdModelSetShaderVariant = 0x803B,
  kCmdModelSetEffectParam = 0x803C,
  kCmdModelSetDrawParamTargets = 0x803D,
  kCmdModelSetDrawParam = 0x803E,
  kCmdModelSetAlpha = 0x803F,
  kCmdModelSetLightScale = 0x8040,
  kCmdAsmModelSetScale = 0x8041,
  kCmdModelSetOwnBlendTarget = 0x8042,
  kCmdModelAdvanceBlends = 0x8043,
  kCmdModelClearHistory = 0x8045,
  kCmdModelSetShadowSkip = 0x8046,
  kCmdAsmModelSetParts = 0x8047,
  kCmdAsmModelSetPartMatrices = 0x8048,
  kCmdAsmModelSetSkinColor = 0x806E,
  kCmdAsmModelSetHairColor = 0x806F,
  kCmdAsmModelSetEnvVector = 0x8070,
  kCmdAsmModelSetEnvWords = 0x8071,
};

// Draw stages the model entities tell apart.
enum : tl_uint32 {
  kStageBounds = 0x1000u,
  kStageDepth = 0x11u,
  kStageWaterHeight = 0x40000u,
  kStageVelocity = 0x600000u,
  kStageTranslucent = 0x1000000u,
  kStageShadow = 0xC0000000u,
};

// The drawing state both model entities keep and the steps they share.
struct ModelDrawCore {
  enum : tl_uint32 {
    kDirtySkinRead = 1u << 0,
    kDirtySkinOther = 1u << 1,
    kDirtyBounds = 1u << 2,
    kDirtyLod = 1u << 3,
    kDirtySwap = 1u << 4,
  };
  enum : tl_uint32 {
    kStateVisible = 1u << 0,
    kStateHistory0 = 1u << 3,
    kStateHistory1 = 1u << 4,
    kStateReadIndex = 1u << 5,
    kStateWriteIndex = 1u << 6,
    kStatePrepass = 1u << 7,
    kStateShadowSkip = 1u << 8,
    kStateDoubleBuffered = 1u << 9,
  };

  // The matrix sets from the model's reference pose (one buffer, or two when
  // double-buffered), the defaults, dirty bits 0, 2 and 3.
  void Init(const FlverModel* model, bool doubleBuffered);
  tl_int32 ReadIndex() const { return (state & kStateReadIndex) ? 1 : 0; }
  tl_int32 WriteIndex() const { return (state & kStateWriteIndex) ? 1 : 0; }
  bool IsTranslucent() const { return colour.w < 1.0f; }
  // After new matrices in the write buffer.
  void MarkMatrices();
  void SwapMatrixBuffers();
  // The skinning matrices of the read buffer (dirty bit 0) or of the write buffer
  // (dirty bit 1, the velocity pass).
  void UpdateSkinMatrices();
  void UpdatePreviousSkinMatrices();
  // The commands both entities read alike; false for any other kind.
  bool ExecuteCommon(tl_uint32 code, TLHG::HGCommandReader* reader);
  const Vec4& BoxMin() const { return region.GetBox().minimum; }
  const Vec4& BoxMax() const { return region.GetBox().maximum; }
  bool BoxValid() const;
  // The box emptied (w = 1).
  void EmptyBox();
  // The depth keys of the box under a view.
  ModelDepthKeys DepthKeys(const Mtx44& view) const;
  // The level of detail from the environment's LOD camera and the entity's LOD row
  // (negative: level 0), when dirty bit 3 asks for it.
  void UpdateLod(DrawEnvManEntity* env, tl_int8 row);

  const FlverModel* model = nullptr;
  HgSysHeapMdlMtx world[2];
  HgSysHeapMdlMtx skin[2];
  TLHG::HGAabb region;
  tl_uint32 dirty = 0;
  tl_uint32 meshMasks[2] = {0xFFFFFFFFu, 0xFFFFFFFFu};
  tl_int16 shaderVariant = 0;
  ZarnDrawParam drawParam;
  tl_uint32 state = kStateVisible;
  tl_uint32 opaqueMask = 0;
  tl_uint32 translucentMask = 0;
  tl_float32 lightScale = 1.0f;
  Vec4 colour = {1.0f, 1.0f, 1.0f, 1.0f};
  ParamBlend ownBlend;
  tl_int16 drawIds[2] = {-1, -1};
};

class ZarnModelDrawEntitySeed : public ZarnDrawEntitySeed {
  TL_DECLARE_RUNTIME_CLASS();

 public:
  ZarnModelDrawEntitySeed() {}
  ZarnModelDrawEntitySeed(tl_uint32 stage, tl_uint32 group, tl_uint32 scene, const ZarnDrawFlags& flags,
                          const FlverModel* m)
      : ZarnDrawEntitySeed(stage, group, scene, flags), model(m) {}
  // The entity from the system's heap (16-aligned); null when there is no room.
  TLHG::HGEntity* CreateEntity(TLHG::HGSystem* system, tl_uint32 handle) override;

  const FlverModel* model = nullptr;
};

// The game thread's record of a model draw entity in the draw environment's scene (stage
// mask 0, group mask 0xFFFFFFFF): the draw flags copied by the draw entities' rule
// (bytes 0, 2 and 3 whole, byte 1 bits 0-6) and the model. The handle is returned even
// when the stream had no room (`recorded` false, traced); without a system (or its
// stream) nothing is recorded and the answer is 0.
tl_uint32 CreateModelDraw(TLHG::HGSystem* system, const FlverModel* model, const ZarnDrawFlags& flags,
                          bool* recorded = nullptr);

class ZarnModelDrawEntity : public ZarnDrawEntity {
  TL_DECLARE_RUNTIME_CLASS();

 public:
  ZarnModelDrawEntity(TLHG::HGSystem* owner, tl_uint32 handle, const ZarnModelDrawEntitySeed& seed);
  ~ZarnModelDrawEntity() override;

  // 0x8037 and 0x8039 to 0x8046 but 0x8041 and 0x8044; any other kind goes to the base.
  bool ExecuteGameCommand(tl_uint32 code, TLHG::HGCommandReader* reader) override;
  // The same, for callers on the graphics thread.
  virtual bool ExecuteGameCommandDirect(tl_uint32 code, TLHG::HGCommandReader* reader) {
    return ExecuteGameCommand(code, reader);
  }

  // The region: the entity's box.
  TLHG::HGRegion* GetBounds() override { return &core_.region; }
  TLHG::HGRegion* GetRegion() { return GetBounds(); }
  // SubmitToCollectors: the box when stale, the region to the selector's frustums;
  // then, only while visible with alpha above 0, the collectors, and the level of
  // detail goes stale.
  void OfferTo(TLHG::HGDrawEntitySelector* selector) override;
  void SubmitToCollectors(TLHG::HGDrawEntitySelector* selector) { OfferTo(selector); }
  // The pass of the context's stage word: bounds, shadow, depth, simple, velocity (with
  // both history bits) or scene.
  void Draw(TLHG::HGDrawContext* context, tl_uint32 value) override;
  tl_float32 GetFarDepth(const Mtx44& view) override;
  tl_float32 GetNearDepth(const Mtx44& view) override;
  tl_float32 GetCenterDepth(const Mtx44& view) override;
  tl_float32 GetSortDepth(const Mtx44& view) override;
  bool RequestsTranslucentPrepass() override { return (core_.state & ModelDrawCore::kStatePrepass) != 0; }

  // Direct operations. A source set by its mode (0 composed through the bone parents,
  // 1 multiplied by the world matrix, 2 copied; any other leaves the buffer) into the
  // write buffer, then as 0x8037.
  void UpdateBoneMatrices(const MdlMtx& source, const Mtx34& world);
  // The colour; the multiplier's alpha, which decides the stages and the blending, is a
  // times the opacity of the entity's ghost look faded in by its weight (1 - weight x
  // (1 - opacity)), so that a model in a see-through look is drawn blended.
  void SetColor(tl_float32 r, tl_float32 g, tl_float32 b, tl_float32 a);
  // 0x803C: the ghost look and its weight; the opacity is looked up in the ghost block.
  void SetEffectParam(tl_int16 id, tl_float32 weight);
  tl_float32 GetAlpha() const { return alpha_; }
  // The light, fog and light-scattering bank ids, each settled at once (both ends the id,
  // weight -1.0, no transition): what an effect's model entity takes from its effect.
  void SetDrawParamIds(tl_int16 light, tl_int16 fog, tl_int16 scattering);
  void ComputeBounds();
  void SwapMatrixBuffers() { core_.SwapMatrixBuffers(); }
  void UpdateSkinMatrices() { core_.UpdateSkinMatrices(); }
  void UpdateLod();

  const ModelDrawCore& Core() const { return core_; }
  // The i-th bone's world matrix of the read buffer as a 4x4 matrix (translation in row
  // 3); false, and nothing copied, for an index outside the bones.
  bool GetMatrix44(tl_int32 i, Mtx44* out) const;
  // The base matrix: the root bone's (bone 0) world matrix of the read buffer; the
  // identity while there are no bones.
  void GetBaseMatrix44(Mtx44* out) const;
  tl_int16 GetEffectParamId() const { return effectId_; }
  tl_float32 GetEffectParamWeight() const { return effectWeight_; }
  ZarnTexScrFe* GetTexScroll() { return &texScroll_; }
  // The draw parameters every pass of this entity starts from.
  FlverDrawParams BaseDrawParams(ZarnDrawContext* context, tl_uint32 textureArgument,
                                 tl_int32 recordIndex);

 private:
  void DrawBounds(ZarnDrawContext* c);
  void DrawSimple(ZarnDrawContext* c);
  void DrawVelocity(ZarnDrawContext* c);
  void DrawShadow(ZarnDrawContext* c);
  void DrawDepth(ZarnDrawContext* c);
  void DrawScene(ZarnDrawContext* c);
  // Scroll time, level of detail, camera constants: what every model pass starts with.
  void BeginPass(ZarnDrawContext* c, bool shadow);
  DrawEnvManEntity* Env() const;
  tl_uint8 Flag(int byte) const;

  ZarnTexScrFe texScroll_;
  ModelDrawCore core_;
  tl_int16 effectId_ = 0;
  tl_float32 effectWeight_ = 0.0f;
  tl_float32 alpha_ = 1.0f;
  tl_float32 ghostOpacity_ = 1.0f;
};

// Shared steps of the model passes (both model entities).
namespace modeldraw {
// View-projection, second view-projection and camera world to the FLVER context, with
// the world-offset matrices when relative; for the shadow stages both view-projections
// are the shadow-map camera's stored matrix.
void SetCameraConstants(ZarnDrawContext* c, bool relative, bool shadow);
// The slice(s) of the box: one slice (cascade mode 0) or all four (1). With
// cascadeMatrixForOne the single slice also sets cascade matrix 0.
tl_uint8 SetShadowCascade(ZarnDrawContext* c, const ModelDrawCore& core, bool cascadeMatrixForOne);
// Sampler 7 point-sampled with a white border, the shadow texture on it.
void BindShadowTexture(ZarnDrawContext* c);
// The bounds display: the debug-primitive shader set, yellow and cyan, the camera's
// matrices and the box as the unit box's world matrix, culling off, the draw
// environment's unit box (nothing without it, without the debug-primitive set or with
// an empty box).
void DrawBoundsBox(ZarnDrawContext* c, const ModelDrawCore& core);
// At most four point lights of the groups in the mask (bits 0-3) whose boxes touch the
// entity's box, from the context's point-light entity (none without one); the count.
tl_int32 PickPointLights(ZarnDrawContext* c, const ModelDrawCore& core, tl_uint8 groups, tl_uint32 out[4]);
}  // namespace modeldraw

}  // namespace NS_ZARN
