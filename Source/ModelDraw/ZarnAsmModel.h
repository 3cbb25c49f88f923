// An assembled model: a body and a fixed number of part models drawn by one
// assembled-model draw entity. A part is skinned to the body's bones through a
// bone-index table (kind 1) or placed at one of the body's dummy polygons (kind 2).
// Like ZarnModel it keeps persistent and one-shot update bits and sends one command per
// set bit in Update, then the frame's time step.
//
// Update bits: 0-1 body bone matrices (bit 0 also the position), 2 mesh masks, 3 shader
// variant, 4 effect id, 5-7 draw-parameter targets, 8 own blend target, 9 visible,
// 10 alpha, 11 light scale, 12 draw-group mask, 13 skin colour, 14 hair colour,
// 15 environment vector, 16 environment words, 17 scale, 18 part table, 19 part bone
// matrices, 20 clear history, 21 shadow skip.
//
// Game thread only.
#pragma once

#include "ApplicationLibrary/ViviDizorera/HGCommandStream.h"
#include "ClassLibrary/Core/Reflection/TLReflection.h"
#include "Math/MathTypes.h"
#include "Source/Draw/DrawHelpers.h"
#include "Source/Draw/ZarnDrawEntity.h"
#include "Source/ModelDraw/ZarnAsmModelDrawEntity.h"
#include "ClassLibrary/Core/Util/TLVector.h"
#include "Source/Model/MdlDmy.h"
#include "Source/Model/MdlMtx.h"
#include "Source/Model/MdlObj.h"

namespace TLHG {
class HGSystem;
}

namespace NS_ZARN {

class EzDraw;
class FlverModel;

class ZarnAsmModel {
  TL_DECLARE_RUNTIME_CLASS();

 public:
  enum : tl_uint32 {
    kBitBones = 0x3,
    kBitPosition = 0x1,
    kBitScale = 1u << 17,
    kBitParts = 1u << 18,
    kBitPartMatrices = 1u << 19,
    kBitClearHistory = 1u << 20,
    kBitShadowSkip = 1u << 21,
    kAllBits = 0x3FFFFF,
  };

  // The draw entity is recorded into the system's commands (the game's graphics system
  // when null); the body's bind matrices become the body set.
  ZarnAsmModel(const ZarnDrawFlags& flags, const FlverModel* body, tl_int32 partCount,
               TLHG::HGSystem* system = nullptr);
  virtual ~ZarnAsmModel();
  ZarnAsmModel(const ZarnAsmModel&) = delete;
  ZarnAsmModel& operator=(const ZarnAsmModel&) = delete;

  virtual void Update(tl_float32 step);

  // Part operations; an index outside the part count is ignored with a trace.
  void AttachPartToBones(tl_int32 part, bool option, const FlverModel* model);
  void AttachPartToDmyPoly(tl_int32 part, bool option, const FlverModel* model, tl_int16 dummyId);
  void DetachPart(tl_int32 part);
  void SetPartOwnMatrices(bool on, tl_int32 part);
  // The part's own set when it has matrices or no model, else the part model's bind set;
  // null outside the part count.
  const MdlMtx* GetPartMdlMtx(tl_int32 part) const;
  MdlMtx* GetPartOwnMdlMtx(tl_int32 part) { return InRange(part) ? &partMatrices_[part] : nullptr; }

  // The body's first dummy of the id in world space (identity and false when none).
  bool GetBodyDmyPolyMatrix34(Mtx34* out, tl_int16 id);
  // The placement of a kind-2 part (false for another kind or a missing dummy).
  bool GetPartDmyPolyMatrix34(tl_int32 part, Mtx34* out);

  // Sets bit 0 only when any component differs.
  void SetWorldMatrix(const Mtx34& world);
  void CopyWorldMatrix(Mtx34* out) const { *out = world_; }
  // Sets bit 17 only when a component differs (an unordered value counts as different).
  void SetDrawParam4(const Vec4& scale);
  tl_int32 GetPackedParamId(tl_int32 k) const;

  MdlMtx* GetBodyMdlMtx() { return &bodyMatrices_; }
  const FlverModel* GetBodyModel() const { return body_; }
  // The body's bind matrices into the body set; bone matrices go out next update.
  void ResetPose();
  // The body set was written (bit 1: matrices without the position).
  void MarkBonesChanged() { oneShot_ |= 0x2; }
  void RequestShadowSkip() {
    shaderVariant_ |= 0x80;
    oneShot_ |= kBitShadowSkip;
  }

  tl_uint32 GetDrawEntity() const { return entity_; }
  tl_int32 GetPartCount() const { return partCount_; }
  const AsmModelPart& GetPart(tl_int32 part) const { return parts_[part]; }
  const MdlObjIdxTrans& GetPartBoneMap(tl_int32 part) const { return boneMaps_[part]; }
  tl_uint32 GetOneShotBits() const { return oneShot_; }
  void ClearOneShotBits() { oneShot_ = 0; }
  // Bits 0-2 of the visibility byte (shown while all three are set); sets bit 9.
  void SetVisibleBits(tl_uint8 bits) {
    visibility_ = static_cast<tl_uint8>((visibility_ & ~7u) | (bits & 7u));
    oneShot_ |= 1u << 9;
  }
  tl_uint8 GetVisibleBits() const { return visibility_ & 7u; }
  const Vec4& GetSkinColour() const { return skinColour_; }

  // Up to `capacity` world 3x4 matrices of the dummies with the id on the part's model:
  // a skinned part through the body's world bones and its bone map, a part at a body
  // dummy from that placement (its set by mode: 2 as it is, 1 multiplied, 0 composed
  // through the part's bone parents); 0 for an empty part or another mode.
  tl_int32 GetPartDmyPolyMatrices34(Mtx34* out, tl_int32 part, tl_int16 id, tl_int32 capacity);
  // The same as 4x4 world matrices; the first one (identity when there is none); every
  // dummy of id 206 on the part appended to the vector (their number).
  tl_int32 GetPartDmyPolyMatrices44(Mtx44* out, tl_int32 part, tl_int16 id, tl_int32 capacity);
  void GetPartDmyPolyMatrix44(Mtx44* out, tl_int32 part, tl_int16 id);
  tl_int32 CollectPartDmyPolyMatrices206(TLUT::TLVector<Mtx44>* out, tl_int32 part);
  // Debug drawing (axes through EzDraw): every dummy of a part where the queries place
  // it; the body's dummies but those of one id, only those of one id, or all, with the
  // body set in world space (nothing for a set of an unknown mode).
  void DebugDrawPartDummies(EzDraw* ezDraw, tl_int32 part);
  void DebugDrawDummiesExcept(tl_int16 id, EzDraw* ezDraw);
  void DebugDrawDummiesOf(tl_int16 id, EzDraw* ezDraw);
  void DebugDrawDummiesAll(EzDraw* ezDraw);
  // Change-tracked writes of the display values (each marks its bits only when the value
  // changes): one bit of the display byte (the bits given), the light, fog and scattering
  // indices (5, 6, 7), the draw id (8), alpha (10) and the second float (11).
  void SetDisplayBit(tl_uint8 bit, bool on, tl_uint32 changeBits);
  void SetDrawParamIndices(tl_uint8 light, tl_uint8 fog, tl_uint8 scattering);
  void SetOwnBlendTarget(tl_int16 id);
  void SetAlpha(tl_float32 alpha);
  void SetLightScale(tl_float32 scale);
  // Bit 7 of the shader-variant byte to the flag, marking bit 21 when it changes.
  void SetShadowSkipFlag(bool on);
  // Colour vectors: skin (bit 13), hair (14), environment (15); each only when it changes
  // (compared as floats: +0 equals -0, a NaN component is always a change).
  void SetColourVector(tl_int32 which, const Vec4& v);
  // The change-tracked setters the character code drives, by their own names:
  // bits 3-7 of the display byte as a signed five-bit value, compared with the whole
  // argument, its low five bits stored (change bits 5-7); the draw id (8); bit 0 of the
  // display byte (9); the four-word value in the draw-group mask's place, compared as
  // words (12); the three colour vectors (13, 14, 15); the eye-scroll offset in the two
  // environment words, compared as floats (16).
  void SetDisplayBits(tl_int32 value);
  void SetDrawId(tl_int16 id) { SetOwnBlendTarget(id); }
  void SetShown(bool shown) { SetDisplayBit(0, shown, 1u << 9); }
  void SetParamVectorA(const DrawGroupMask& value);
  void UpdateFirstVec4SetChangedBit(const Vec4& v) { SetColourVector(0, v); }
  void UpdateVec4SetChangedBit(const Vec4& v) { SetColourVector(1, v); }
  void UpdateSecondVec4SetChangedBit(const Vec4& v) { SetColourVector(2, v); }
  void SetEyeScroll(tl_float32 u, tl_float32 v);
  void GetEyeScroll(tl_float32 out[2]) const;
  const DrawGroupMask& GetDrawGroupMask() const { return groupMask_; }
  tl_uint8 GetFogIndex() const { return fogIndex_; }
  tl_uint8 GetScatteringIndex() const { return scatteringIndex_; }
  void MarkChanged(tl_uint32 bits) { oneShot_ |= bits; }
  // The shader variant (bits 0-6, change bit 3) and effect-parameter id (bit 4) as values.
  void SetShaderVariantValue(tl_uint8 v) {
    if ((shaderVariant_ & 0x7F) == (v & 0x7F)) return;
    shaderVariant_ = static_cast<tl_uint8>((shaderVariant_ & 0x80) | (v & 0x7F));
    oneShot_ |= 1u << 3;
  }
  void SetEffectParamValue(tl_uint8 id) {
    if (id == effectParam_) return;
    effectParam_ = id;
    oneShot_ |= 1u << 4;
  }
  tl_uint8 GetDisplayByte() const { return visibility_; }
  tl_uint8 GetShaderVariantByte() const { return shaderVariant_; }
  tl_uint8 GetLightIndex() const { return lightIndex_; }
  tl_int16 GetOwnBlendTarget() const { return ownBlendTarget_; }
  tl_float32 GetAlpha() const { return alpha_; }
  tl_float32 GetLightScale() const { return lightScale_; }
  const Vec4& GetHairColour() const { return hairColour_; }
  const Vec4& GetEnvVector() const { return envVector_; }

 protected:
  bool InRange(tl_int32 part) const;
  TLHG::HGCommandWriter* Writer() const;
  void EmptyBoneMap(tl_int32 part);
  // The world set a part's dummies are placed by (into temp) and, for a skinned part, the
  // bone map its dummies go through; null for an empty part, another kind, an unknown
  // mode or a missing placement.
  const MdlMtx* PartDummyPose(tl_int32 part, MdlMtx* temp, const MdlObjIdxTrans** trans);
  // The 4x4 world matrix of one of the part model's dummies by that pose.
  Mtx44 PartDummyMatrix44(tl_int32 part, const MdlDmyRecord& d, const MdlMtx& pose, const MdlObjIdxTrans* trans) const;

  tl_uint32 entity_ = 0;
  const FlverModel* body_ = nullptr;
  ZarnDrawFlags flags_ = {};
  Mtx34 world_;
  MdlMtx bodyMatrices_;
  DrawGroupMask groupMask_ = {{0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu}};
  tl_int32 partCount_ = 0;
  AsmModelPart* parts_ = nullptr;
  MdlMtx* partMatrices_ = nullptr;
  MdlObjIdxTrans* boneMaps_ = nullptr;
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
  tl_float32 alpha_ = 1.0f;
  tl_float32 lightScale_ = 1.0f;
  Vec4 skinColour_ = {0.0f, 0.0f, 0.0f, 0.0f};
  Vec4 hairColour_ = {1.0f, 1.0f, 1.0f, 1.0f};
  Vec4 envVector_ = {0.0f, 0.0f, 0.0f, 0.0f};
  Vec4 scale_ = {1.0f, 1.0f, 1.0f, 1.0f};
  tl_uint32 envWords_[2] = {0, 0};
  TLHG::HGSystem* system_ = nullptr;
};

// The four-word value of an assembled model (the draw-group mask's place): stored with
// change bit 12 only when a word differs.
void SetModelColorIfChanged(const DrawGroupMask& colour, ZarnAsmModel* model);

}  // namespace NS_ZARN
