// Game-side model instances. A ZarnModel points at shared model data, owns a world
// matrix and a bone-matrix set, and mirrors its draw state into one model draw entity
// through game commands: each mirrored field has a persistent and a one-shot update bit,
// and Update sends one command per set bit (in bit order), then the frame's time step.
// ObjModel, MapModel and ChrModel differ in the draw-entity mask they set; ChrModel adds
// the character look (effect-parameter id and shader variant).
//
// Update bits: 0-1 bone matrices, 2 mesh masks, 3 shader variant, 4 effect parameter,
// 5-7 draw-parameter targets, 8 own blend target, 9 visible, 10 alpha, 11 light scale,
// 12 draw-group mask, 13 clear history, 14 shadow skip.
//
// Game thread only; everything reaches the graphics thread through the command stream.
#pragma once

#include "ApplicationLibrary/ViviDizorera/HGCommandStream.h"
#include "ClassLibrary/Core/Reflection/TLReflection.h"
#include "ClassLibrary/Core/Util/TLVector.h"
#include "Math/MathTypes.h"
#include "Source/Draw/DrawHelpers.h"
#include "Source/Draw/ZarnDrawEntity.h"
#include "Source/Model/MdlDmy.h"
#include "Source/Model/MdlMtx.h"

namespace TLHG {
class HGSystem;
}

namespace NS_ZARN {

class EzDraw;
class FlverModel;
class MdlObj;

// The character look: the ghost-look slot (0 to 21) and the shader variant (0 or 1) of
// a character from its flag, CHR_TYPE, two selectors and init attribute.
tl_int32 ChrTypeEffectParamId(tl_uint8 flag, tl_uint32 chrType, tl_uint32 first, tl_uint32 second,
                              tl_uint32 attribute);
tl_int32 ChrTypeShaderVariant(tl_uint32 chrType, tl_uint32 attribute, tl_uint8 flag);

class ZarnModel {
  TL_DECLARE_RUNTIME_CLASS();

 public:
  enum : tl_uint32 {
    kBitBones = 0x3,
    kBitMeshMasks = 1u << 2,
    kBitShaderVariant = 1u << 3,
    kBitEffectParam = 1u << 4,
    kBitDrawParamTargets = 7u << 5,
    kBitOwnBlend = 1u << 8,
    kBitVisible = 1u << 9,
    kBitAlpha = 1u << 10,
    kBitLightScale = 1u << 11,
    kBitDrawGroupMask = 1u << 12,
    kBitClearHistory = 1u << 13,
    kBitShadowSkip = 1u << 14,
    kAllBits = 0x7FFF,
  };

  // With model data: the own set is a copy of the bind matrices and the draw entity is
  // recorded into the system's commands (the game's graphics system when null).
  ZarnModel(const FlverModel* model, const ZarnDrawFlags& flags, TLHG::HGSystem* system = nullptr);
  virtual ~ZarnModel();
  ZarnModel(const ZarnModel&) = delete;
  ZarnModel& operator=(const ZarnModel&) = delete;

  virtual MdlMtx* GetOwnMdlMtx() { return &ownMatrices_; }
  // The external set when one is set, else the own set.
  virtual MdlMtx* GetMdlMtx() { return external_ ? external_ : GetOwnMdlMtx(); }
  virtual void Update(tl_float32 step);

  // The presets of a model category (0 to 4): bytes 0, 2, 3 and the low bits of byte 1;
  // byte 1 keeps its bit 7. A category above 4 leaves the record unchanged.
  static void MakeDrawFlags(ZarnDrawFlags* flags, tl_int32 category);

  // The bind matrices into the own set; bone matrices go out next update.
  void ResetPose();
  const MdlObj* GetBoneTable() const;
  tl_int32 CountDmyPolys220To228() const;

  // The packed draw-parameter id of index byte k (0 light, 1 fog, 2 scattering): the
  // area (bits 3-6 of the visibility byte) shifted left by 8 OR the index byte; -1 when
  // bit 7 of either is set.
  tl_int32 GetPackedParamId(tl_int32 k) const;

  // Dummy-polygon queries in world space (the id is the dummy's reference id). A set of
  // an unknown mode answers 0, identity or null.
  tl_int32 GetDmyPolyMatrices44(Mtx44* out, tl_int16 id, tl_int32 capacity);
  void GetDmyPolyMatrix44(Mtx44* out, tl_int16 id);
  void GetDmyPolyPosition(Vec4* out, tl_int16 id);
  tl_int32 GetDmyPolyMatrices34(Mtx34* out, tl_int16 id, tl_int32 capacity);
  void GetDmyPolyMatrix34(Mtx34* out, tl_int16 id);
  // The first dummy of an id as a plain or an orthonormalised 3x4 (no scale of the bones
  // or the dummy reaches the latter); the number found, 0 or 1 (0 for a set of an unknown
  // mode; with a null output only counted).
  tl_int32 GetDmyPolyFirstMatrix34(tl_int16 id, Mtx34* out);
  tl_int32 GetDmyPolyFirstOrthoMatrix34(tl_int16 id, Mtx34* out);
  const MdlDmyRecord* CollectDmyPolyMatrices34InRange(TLUT::TLVector<Mtx34>* out, tl_int16 lo, tl_int16 hi);
  const MdlDmyRecord* CollectDmyPolyMatrices(TLUT::TLVector<Mtx44>* out, tl_int16 lo, tl_int16 hi);
  tl_int32 CollectDmyPolyMatricesForId(TLUT::TLVector<Mtx44>* out, tl_int16 id);

  // Debug drawing through EzDraw (ZarnModelDebug.cpp). DebugDrawBounds: the model's box,
  // DebugDraw: every dummy polygon, both with the bone matrices in world space, only while
  // the set has one matrix per bone; the three dummy forms with a world-space set the
  // caller gives (all, one id, all but one).
  void DebugDrawBounds(EzDraw* ezDraw);
  void DebugDraw(EzDraw* ezDraw);
  void DebugDrawDummiesAll(const MdlMtx& bones, EzDraw* ezDraw) const;
  void DebugDrawDummiesOf(tl_int16 id, EzDraw* ezDraw, const MdlMtx& bones) const;
  void DebugDrawDummiesExcept(tl_int16 id, EzDraw* ezDraw, const MdlMtx& bones) const;
  // The bone matrices in world space (built into temp when they are not); false for a set
  // of an unknown mode or one without a matrix per bone.
  bool GetWorldBones(MdlMtx* temp, const MdlMtx** out);

  // Setters: each changes its field and sets its one-shot bit.
  void SetWorldMatrix(const Mtx34& world);
  void CopyWorldMatrix(Mtx34* out) const { *out = world_; }
  void SetExternalMdlMtx(MdlMtx* set) {
    external_ = set;
    oneShot_ |= kBitBones;
  }
  void MarkBonesChanged() { oneShot_ |= kBitBones; }
  void SetMeshMasks(tl_uint32 mask16, tl_uint32 mask32);
  void SetDrawParam7(tl_uint8 v);
  void RequestShadowSkip();
  void SetVisibleBits(tl_uint8 bits);  // bits 0-2 of the visibility byte
  void SetArea(tl_int32 area);         // bits 3-6; a negative area: no draw-parameter ids
  // Bits 3-7 as one signed five-bit draw-parameter bank (-1: none); bits 5-7.
  void SetParamBank(tl_int32 bank);
  // The bank as stored (bits 3-7 read as a signed value).
  tl_int32 GetParamBank() const { return static_cast<tl_int32>(static_cast<tl_int8>(visibility_ & 0xF8)) >> 3; }
  void SetDrawParamIndices(tl_uint8 light, tl_uint8 fog, tl_uint8 scattering);
  void SetOwnBlendTarget(tl_int16 id);
  void SetAlpha(tl_float32 alpha);
  void SetLightScale(tl_float32 scale);
  void SetDrawGroupMask(const DrawGroupMask& mask);
  void ClearHistory() { oneShot_ |= kBitClearHistory; }
  void SetPersistentBits(tl_uint32 bits) { persistent_ = bits; }

  tl_uint32 GetDrawEntity() const { return entity_; }
  // Bits 0-2 of the visibility byte all set.
  bool IsVisible() const { return (visibility_ & 7) == 7; }
  const FlverModel* GetModel() const { return model_; }
  const ZarnDrawFlags& GetDrawFlags() const { return flags_; }
  tl_uint32 GetOneShotBits() const { return oneShot_; }
  void ClearOneShotBits() { oneShot_ = 0; }
  tl_uint8 GetShaderVariantByte() const { return shaderVariant_; }
  tl_uint8 GetEffectParamId() const { return effectParam_; }
  tl_float32 GetEffectWeight() const { return effectWeight_; }
  // The effect-parameter id as a value (one-shot bit 4 when it changes).
  void SetEffectParamId(tl_uint8 id) {
    if (id == effectParam_) return;
    effectParam_ = id;
    oneShot_ |= kBitEffectParam;
  }
  // The shader parameter pair (kind, value), as the effect-parameter id and its weight
  // (one-shot bit 4 only when either changes).
  void SetShaderParamPair(tl_uint8 kind, tl_float32 value) {
    if (kind == effectParam_ && value == effectWeight_) return;
    effectParam_ = kind;
    effectWeight_ = value;
    oneShot_ |= kBitEffectParam;
  }
  tl_uint8 GetVisibilityByte() const { return visibility_; }
  tl_uint8 GetLightIndex() const { return lightIndex_; }
  tl_uint8 GetFogIndex() const { return fogIndex_; }
  tl_uint8 GetScatteringIndex() const { return scatteringIndex_; }
  tl_int16 GetOwnBlendTarget() const { return ownBlendTarget_; }
  tl_float32 GetAlpha() const { return alpha_; }
  tl_float32 GetLightScale() const { return lightScale_; }
  tl_uint32 GetMeshMask16() const { return meshMask16_; }
  tl_uint32 GetMeshMask32() const { return meshMask32_; }
  const DrawGroupMask& GetDrawGroupMask() const { return groupMask_; }

 protected:
  TLHG::HGCommandWriter* Writer() const;
  // The draw-entity mask (0x8034): base | 128 when a material has the blend mode's bit 5.
  void SendMaskPreset(tl_uint32 base);
  // The world-space set of the queries into temp (false for an unknown mode).
  bool WorldSet(MdlMtx* temp, const MdlMtx** out);

  tl_uint32 entity_ = 0;
  const FlverModel* model_ = nullptr;
  ZarnDrawFlags flags_ = {};
  Mtx34 world_;
  MdlMtx ownMatrices_;
  MdlMtx* external_ = nullptr;
  tl_uint32 persistent_ = 0;
  tl_uint32 oneShot_ = kAllBits;
  tl_uint32 meshMask16_ = 0xFFFFFFFFu;
  tl_uint32 meshMask32_ = 0xFFFFFFFFu;
  tl_uint8 shaderVariant_ = 0;
  tl_uint8 effectParam_ = 0;
  tl_uint8 visibility_ = 0x5F;
  tl_uint8 lightIndex_ = 0;
  tl_uint8 fogIndex_ = 255;
  tl_uint8 scatteringIndex_ = 255;
  tl_int16 ownBlendTarget_ = -1;
  tl_float32 effectWeight_ = 0.0f;
  tl_float32 alpha_ = 1.0f;
  tl_float32 lightScale_ = 1.0f;
  DrawGroupMask groupMask_ = {{0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu}};
  TLHG::HGSystem* system_ = nullptr;
};

// The model's four-word value (the draw-group mask's place, which the callers fill with
// a colour or an object's draw groups): stored with bit 12 only when a word differs.
void SetModelColorIfChanged(const DrawGroupMask& colour, ZarnModel* model);
// The signed five-bit draw-parameter bank (-1: none) in bits 3-7 of the visibility byte,
// bits 0-2 kept: stored with bits 5-7 only when it differs from the stored bank.
void SetModelParamBankIfChanged(tl_int32 bank, ZarnModel* model);

class ObjModel : public ZarnModel {
  TL_DECLARE_RUNTIME_CLASS();

 public:
  ObjModel(const ZarnDrawFlags& flags, const FlverModel* model, TLHG::HGSystem* system = nullptr);
};

class MapModel : public ZarnModel {
  TL_DECLARE_RUNTIME_CLASS();

 public:
  MapModel(const ZarnDrawFlags& flags, const FlverModel* model, TLHG::HGSystem* system = nullptr);
  // The instance of a map part's model; null without model data (or memory).
  static MapModel* Create(const FlverModel* model, const ZarnDrawFlags& flags, TLHG::HGSystem* system = nullptr);
};

// The physics system instance that drives a character model's bones (kind 5 of the
// physics layer), as the model uses it.
class ChrModelPhysics {
 public:
  virtual ~ChrModelPhysics() {}
  virtual void SetCollisionFilters(tl_uint32 first, tl_uint32 second) = 0;
  virtual void SetTransform(const Mtx34& world) = 0;
  virtual void AddToWorld() = 0;
  virtual void RemoveFromWorld() = 0;
  virtual void Warp() = 0;
  // Stops the bodies and copies their pose back into the set.
  virtual void Stop(MdlMtx* pose) = 0;
  // Drives the bodies towards the world-space pose for the step, then reads the result
  // into the set with the eight parameters.
  virtual void Simulate(const MdlMtx& target, tl_float32 step, MdlMtx* result, const tl_int32 params[8]) = 0;
  virtual void ResetToPose(const MdlMtx& pose) = 0;
};

class ChrModel : public ZarnModel {
  TL_DECLARE_RUNTIME_CLASS();

 public:
  ChrModel(const FlverModel* model, const ZarnDrawFlags& flags, TLHG::HGSystem* system = nullptr);
  ~ChrModel() override;

  // The active set: the own set, or the physics set while the physics drives the bones.
  MdlMtx* GetOwnMdlMtx() override { return active_; }
  // Pending bone matrices go out from the physics set while it is in world space.
  void Update(tl_float32 step) override;

  // Takes the instance (null: nothing); filters 53 and, with the flag, 53 else
  // 0x4000000D; the physics set becomes the own set in world space and active, and the
  // instance is placed on the next physics update.
  void AttachPhysics(ChrModelPhysics* instance, bool flag);
  void UpdatePhysics(tl_float32 step, bool stop);
  void SetPhysicsParams(tl_uint32 mask, tl_int32 value);
  void RequestPhysicsWarp() {
    if (physics_) physicsFlags_ |= 4;
  }
  bool IsSimulating() const { return (physicsFlags_ & 2) != 0; }
  const MdlMtx& GetPhysicsMdlMtx() const { return physicsMatrices_; }

  virtual Vec4 GetCenterOffset() const { return Vec4{0.0f, 1.5f, 0.0f, 1.0f}; }
  // The look from the character's values; one-shot bit 4 (or 3) only when it changes
  // (the effect id also while its weight is not 1).
  void SetEffectParam(tl_uint8 flag, tl_uint32 chrType, tl_uint32 first, tl_uint32 second, tl_uint32 attribute);
  void SetShaderVariant(tl_uint32 chrType, tl_uint32 attribute, tl_uint8 flag);

 private:
  MdlMtx physicsMatrices_;
  MdlMtx* active_ = &ownMatrices_;
  ChrModelPhysics* physics_ = nullptr;
  tl_uint8 physicsFlags_ = 0;
  tl_int32 physicsParams_[8] = {};
};

}  // namespace NS_ZARN
