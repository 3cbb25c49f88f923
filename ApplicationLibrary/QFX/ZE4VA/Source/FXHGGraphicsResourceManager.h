// The HG layer's graphics resource manager: shader sets, masks and screen textures from
// the adapter's initialisation record, and the three shared meshes (each holding a
// reference to its entity while set).
#pragma once

#include "ApplicationLibrary/QFX/FXLibrary/Include/QFX/Utility/FXGraphicsResourceManager.h"

namespace TLHG {
class HGSystem;
}

namespace ZE4VA {

// The words of the adapter's initialisation record the manager reads (30 of them).
constexpr tl_uint32 kFXHGResourceRecordWords = 30;
constexpr tl_int32 kFXHGShaderSetKinds = 19;

struct FXHGMesh {
  tl_uint32 entity = 0;
  tl_uint32 vertexCount = 0;
  tl_uint32 indexCount = 0;
};

class FXHGGraphicsResourceManager : public QFX::FXGraphicsResourceManager {
 public:
  enum MeshSlot { kQuad, kHemisphere, kSphere };

  // Textures: word 3 the second, word 4 the third, word 5 the depth texture. Shader sets:
  // kinds 0, 1 from words 8, 9; 2, 3 from 6, 7; 4-13 from 10-19; 16-18 from 22-24 (kinds
  // 14 and 15 stay 0); an empty kind 6 takes kind 8, 7 takes 9, 8 takes 6, 9 takes 7.
  // Group masks: one bit each, 1 << (word 25 mod 32) and 1 << (word 26 mod 32); stage
  // masks: words 27-29. True.
  virtual bool Initialize(TLHG::HGSystem* system, const tl_uint32* record);
  // Release commands for the meshes that are set; they are cleared.
  virtual void Release();

  tl_uint32 GetTexture(tl_uint32) override { return 0; }
  tl_uint32 GetShaderSet(tl_int32 kind) override;
  tl_uint32 GetGroupMask(tl_int32 index) override;
  // Stage mask 1 when the blend kind is not 0, else stage mask 0.
  tl_uint32 GetStageMask(tl_int32 blendMode, tl_int32 stage) override;
  tl_uint32 GetDefaultStageMask(tl_int32 index) override;
  // By blend mode: 0 the stage itself, 1 -> 0, 2 -> 1, 3 -> 4, 4 -> 2, 5 -> 3, else 0.
  tl_int32 GetBlendKind(tl_int32 blendMode, tl_int32 stage) override;

  tl_uint32 GetDepthTexture() const { return depthTexture_; }
  tl_uint32 GetSecondTexture() const { return secondTexture_; }
  tl_uint32 GetThirdTexture() const { return thirdTexture_; }
  void SetDepthTexture(tl_uint32 handle) { depthTexture_ = handle; }
  void SetSecondTexture(tl_uint32 handle) { secondTexture_ = handle; }
  void SetThirdTexture(tl_uint32 handle) { thirdTexture_ = handle; }
  // Stores the mesh; a set entity gets an add-reference command.
  void SetMesh(MeshSlot slot, tl_uint32 entity, tl_uint32 vertexCount, tl_uint32 indexCount);
  const FXHGMesh& GetMesh(MeshSlot slot) const { return meshes_[slot]; }

 protected:
  // The blend kind of the HG layer, for the stage mask.
  tl_int32 BaseBlendKind(tl_int32 blendMode, tl_int32 stage) const;

  TLHG::HGSystem* system_ = nullptr;
  tl_uint32 shaderSets_[kFXHGShaderSetKinds] = {};
  tl_uint32 groupMasks_[2] = {};
  tl_uint32 stageMasks_[3] = {};
  tl_uint32 depthTexture_ = 0;
  tl_uint32 secondTexture_ = 0;
  tl_uint32 thirdTexture_ = 0;
  FXHGMesh meshes_[3];
};

}  // namespace ZE4VA
