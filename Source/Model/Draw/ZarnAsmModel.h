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
#include "Source/Model/Draw/ZarnAsmModelDrawEntity.h"
#include "Source/Model/MdlMtx.h"
#include "Source/Model/MdlObj.h"

namespace TLHG {
class HGSystem;
}

namespace NS_ZARN {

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

 protected:
  bool InRange(tl_int32 part) const;
  TLHG::HGCommandWriter* Writer() const;
  void EmptyBoneMap(tl_int32 part);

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

}  // namespace NS_ZARN
