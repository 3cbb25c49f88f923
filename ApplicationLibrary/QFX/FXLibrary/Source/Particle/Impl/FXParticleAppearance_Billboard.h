// A particle drawn as one textured quad facing the camera or a fixed axis (or as a lit
// fan of four triangles around its centre), turning by an angle integrated over its
// life, its texture rectangle from a sprite sheet or a U/V offset.
//
// Two parameter lists build its block (type code 59): the current one (code 59, up to 28
// entries) and the legacy one (code 20, 15 entries, no rotation, start frame or U/V
// offsets). The block's fixed part is FXBillboardBlock.
#pragma once

#include <cstddef>

#include "ApplicationLibrary/QFX/FXLibrary/Source/Particle/FXParticleAppearance.h"

namespace QFX {

class FXClusterPart;
class FXParamSet;

// One slot of a block: the kind word and the data's offset from the block start.
struct FXParamSlotWords {
  tl_int32 kind;
  tl_uint32 data;
};

// The fixed part of the billboard's block (read through FXParamBlockView by these
// offsets; the words of FXParamBlockHeader first).
struct FXBillboardBlock {
  tl_uint32 header[6];
  tl_float32 headerFloat1;
  tl_float32 headerFloat2;
  tl_int32 texture;
  tl_int32 secondTexture;
  tl_int32 orientationType;
  tl_int32 blendMode;
  FXParamSlotWords width;
  FXParamSlotWords height;
  FXParamSlotWords initialRotation;
  FXParamSlotWords rotationSpeed;
  FXParamSlotWords depthOffset;
  tl_int32 columns;     // 1 or more
  tl_int32 frameCount;  // 1 or more
  FXParamSlotWords startFrame;
  FXParamSlotWords frame;
  FXParamSlotWords uOffset;
  FXParamSlotWords vOffset;
  FXParamSlotWords colour[4];
  tl_int32 drawSetting;
  tl_int32 lightingSet;
  tl_float32 extraFloat;
  tl_int32 shaderVariant;
  tl_float32 translucent;
  tl_int32 heightFollowsWidth;
};
static_assert(sizeof(FXBillboardBlock) == 184, "the billboard's fixed part is 184 bytes");
static_assert(offsetof(FXBillboardBlock, width) == 48 && offsetof(FXBillboardBlock, depthOffset) == 80,
              "the first run of slots at 48-80");
static_assert(offsetof(FXBillboardBlock, startFrame) == 96 && offsetof(FXBillboardBlock, colour) + 24 == 152,
              "the second run of slots at 96-152");

// Orientation types 0 to 5.
enum FXOrientationType : tl_int32 {
  kFXOrientWorld = 0,
  kFXOrientCamera = 1,
  kFXOrientParticle = 2,
  kFXOrientCameraFirstX = 3,
  kFXOrientCameraSecondY = 4,
  kFXOrientCameraFirstZ = 5,
};

class FXParticleAppearance_Billboard : public FXParticleAppearance {
 public:
  static constexpr tl_int32 kTypeCode = 59;
  static constexpr tl_int32 kLegacyTypeCode = 20;
  // The entries the lists must have: 18 for code 59 (entries 18 onward are optional),
  // 15 for code 20; a shorter list gives no block.
  static constexpr tl_int32 kMinimumEntries = 18;
  static constexpr tl_int32 kLegacyEntries = 15;

  // Null for a missing or short list, an orientation type outside 0-5, a value without a
  // block form or a failed allocation.
  static FXClusterPart* CreateParameterBlock(FXParamSet* list, TLKR::TLAllocator* heap);
  static FXClusterPart* CreateLegacyParameterBlock(FXParamSet* list, TLKR::TLAllocator* heap);

  explicit FXParticleAppearance_Billboard(const void* block) : FXParticleAppearance(block) {}
  // The angle from the initial rotation; true.
  bool Init(const FXParticle& particle, TLKR::TLAllocator* heap);
  void Update(FXBounds* box, const FXParticle& particle, const FXExternalValues* context) override;
  // Whether BuildVertices makes the lit form (5 vertices, indices kLitIndices) rather
  // than the plain strip of 4.
  bool IsLit() const;
  static const tl_uint16 kLitIndices[6];
  // Writes 4 or 5 vertices and answers their number. The camera matrix: rows 0-2 its
  // rotation, row 3 its position; the light values only matter for the lit form.
  tl_int32 BuildVertices(FXBillboardVertex* out, const FXParticle& particle, const FXExternalValues* context,
                         const Mtx44& camera, const Vec4& lightDir0, const Vec4& lightColor0,
                         const Vec4& lightColor1, const Vec4& lightColor2) const;
  // The texture rectangle (uMin, uMax, vMin, vMax) at the particle's age.
  Vec4 TextureRectangle(tl_float32 age, const FXExternalValues* context, tl_uint32 seed) const;

  tl_float32 GetAngle() const { return angle_; }

 private:
  tl_float32 angle_ = 0.0f;
};

}  // namespace QFX
