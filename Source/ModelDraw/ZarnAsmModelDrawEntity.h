// The draw entity of an assembled model: a body that supplies the skeleton (bone
// matrices, dummies) and a fixed number of part slots, each drawing a part model. The
// body itself is never drawn. A kind-1 part follows the body's bones through a bone
// index translation; a kind-2 part hangs from a body dummy. A part may carry its own
// bone matrices (0x8048). Commands, state, double buffering, blends, colour, level of
// detail, cascades and passes are the model draw entity's; this adds the parts, the
// scale, the world position, skin and hair colours and the environment values.
//
// 0x8047 carries the slot count before the records and 0x8048 the matrix count: a count
// unlike the entity's drops the command with a trace. Graphics thread only.
#pragma once

#include "Source/ModelDraw/ZarnModelDrawEntity.h"
#include "Source/Model/MdlObj.h"

namespace NS_ZARN {

// One part slot's record: the part model (null: empty), its ghost-look id, flags (bits
// 0-3 attach kind, 4 hidden, 5 own matrices, 6 scaled, 7 the dummy's frame form), the
// body dummy of a kind-2 part and the effect weight.
struct AsmModelPart {
  const FlverModel* model = nullptr;
  tl_uint8 effectId = 0;
  tl_uint8 flags = 0;
  tl_int16 dummyId = 0;
  tl_float32 effectWeight = 0.0f;
};

enum : tl_uint8 {
  kAsmPartKindMask = 0x0F,
  kAsmPartHidden = 0x10,
  kAsmPartOwnMatrices = 0x20,
  kAsmPartScaled = 0x40,
  kAsmPartFrameDummy = 0x80,
};

struct AsmModelPartState {
  HgSysHeapMdlMtx own[2];
  MdlObjIdxTrans translation;
  tl_uint32 history = 0;
  tl_int16 drawIds[2] = {-1, -1};
};

class ZarnAsmModelDrawEntitySeed : public ZarnModelDrawEntitySeed {
  TL_DECLARE_RUNTIME_CLASS();

 public:
  ZarnAsmModelDrawEntitySeed() {}
  ZarnAsmModelDrawEntitySeed(tl_uint32 stage, tl_uint32 group, tl_uint32 scene, const ZarnDrawFlags& flags,
                             const FlverModel* body, tl_int16 parts)
      : ZarnModelDrawEntitySeed(stage, group, scene, flags, body), partCount(parts) {}
  TLHG::HGEntity* CreateEntity(TLHG::HGSystem* system, tl_uint32 handle) override;

  tl_int16 partCount = 0;
};

// The assembled model's draw entity recorded as CreateModelDraw records the model's,
// with the part count after the body.
tl_uint32 CreateAsmModelDraw(TLHG::HGSystem* system, const FlverModel* body, const ZarnDrawFlags& flags,
                             tl_int16 parts, bool* recorded = nullptr);

class ZarnAsmModelDrawEntity : public ZarnDrawEntity {
  TL_DECLARE_RUNTIME_CLASS();

 public:
  ZarnAsmModelDrawEntity(TLHG::HGSystem* owner, tl_uint32 handle, const ZarnAsmModelDrawEntitySeed& seed);
  ~ZarnAsmModelDrawEntity() override;

  bool ExecuteGameCommand(tl_uint32 code, TLHG::HGCommandReader* reader) override;
  TLHG::HGRegion* GetBounds() override { return &core_.region; }
  TLHG::HGRegion* GetRegion() { return GetBounds(); }
  void OfferTo(TLHG::HGDrawEntitySelector* selector) override;
  void SubmitToCollectors(TLHG::HGDrawEntitySelector* selector) { OfferTo(selector); }
  // Bounds, depth (0x11 before the shadow stages), shadow, nothing for 0x40000,
  // velocity (double-buffered with both history bits) or scene.
  void Draw(TLHG::HGDrawContext* context, tl_uint32 value) override;
  tl_float32 GetFarDepth(const Mtx44& view) override;
  tl_float32 GetNearDepth(const Mtx44& view) override;
  tl_float32 GetCenterDepth(const Mtx44& view) override;
  tl_float32 GetSortDepth(const Mtx44& view) override;
  bool RequestsTranslucentPrepass() override { return (core_.state & ModelDrawCore::kStatePrepass) != 0; }

  // 0x8047: the records of every slot (a new model restarts the slot's own matrices and
  // history and rebuilds its translation), then the stage masks.
  void ReceiveParts(const AsmModelPart* parts);
  // 0x8048: the matrices into the slot's write buffer and its mode.
  void ReceivePartMatrices(tl_int32 part, tl_int32 mode, const Mtx34* matrices, tl_int32 count);
  // The model's alpha (0x803F). The colour multiplier's alpha, which decides the stages and
  // the blending, is it times the opacity of the entity's ghost look: a model drawn in a
  // see-through look (a phantom's) is drawn translucent, blended over the world behind it.
  void SetAlpha(tl_float32 alpha);
  // 0x803C: the ghost look; its opacity is looked up in the ghost block's slot.
  void SetEffectId(tl_int16 id);
  tl_float32 GetAlpha() const { return alpha_; }
  tl_float32 GetGhostOpacity() const { return ghostOpacity_; }
  void SwapMatrixBuffers();
  void ComputeBounds();
  void UpdateLod();

  const ModelDrawCore& Core() const { return core_; }
  tl_int32 GetPartCount() const { return partCount_; }
  const AsmModelPart& GetPart(tl_int32 i) const { return parts_[i]; }
  const AsmModelPartState& GetPartState(tl_int32 i) const { return states_[i]; }
  const Vec4& GetScale() const { return scale_; }
  const Mtx34& GetScaleMatrix() const { return scaleMatrix_; }
  const Vec4& GetPosition() const { return position_; }
  tl_int16 GetEffectId() const { return effectId_; }


 private:
  enum class Family { kMain, kDepth, kVelocity, kPrepass };
  void DrawPass(ZarnDrawContext* c, tl_uint32 textureArgument, tl_int32 recordIndex, Family family, bool shadow);
  void DrawScene(ZarnDrawContext* c);
  // One slot in a family; false when the slot draws nothing.
  bool DrawSlot(tl_int32 i, FlverDrawParams p, Family family);
  bool AttachMatrix(const AsmModelPart& part, const MdlMtx& bodyWorld, Mtx34* out) const;
  void BeginPass(ZarnDrawContext* c, bool shadow);
  void BeginParts();
  void ReceivePart(tl_int32 i, const AsmModelPart& record);
  void StageMasksFromParts();
  void ApplyShadowReductions(tl_uint32* opaque, tl_uint32* translucent) const;
  FlverDrawParams BaseDrawParams(ZarnDrawContext* c, tl_uint32 textureArgument, tl_int32 recordIndex) const;
  DrawEnvManEntity* Env() const;
  tl_uint8 Flag(int byte) const;
  bool Drawable(const AsmModelPart& part) const {
    return part.model && !(part.flags & kAsmPartHidden);
  }

  ModelDrawCore core_;
  tl_int32 partCount_ = 0;
  AsmModelPart* parts_ = nullptr;
  AsmModelPartState* states_ = nullptr;
  tl_int16 effectId_ = 0;
  tl_float32 alpha_ = 1.0f;
  tl_float32 ghostOpacity_ = 1.0f;
  Vec4 skinColour_ = {0, 0, 0, 0};
  Vec4 hairColour_ = {1.0f, 1.0f, 1.0f, 1.0f};
  Vec4 envVector_ = {0, 0, 0, 0};
  Vec4 scale_ = {1.0f, 1.0f, 1.0f, 1.0f};
  Mtx34 scaleMatrix_;
  tl_uint32 envWords_[2] = {0, 0};
  Vec4 position_ = {0, 0, 0, 0};
};

}  // namespace NS_ZARN
