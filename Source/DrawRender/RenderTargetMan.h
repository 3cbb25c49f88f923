// The render targets of the game draw plan: every colour and depth target the plan
// renders into or samples from, created once at start-up in a fixed order and kept for
// the life of the program. The internal picture is 1024 x 720 whatever the window
// size; multisampled targets take 2 samples and exist only while the system allows
// multisampling (the no-MSAA state, read once).
//
// Game thread: the constructor and destructor record the create and release commands
// through the system's writer. Other code takes a target's handle from the manager.
#pragma once

#include "ClassLibrary/Core/Kernel/TLTypes.h"

namespace TLHG {
class HGSystem;
}

namespace NS_ZARN {

class RenderTargetManImp {
 public:
  enum Target : tl_uint32 {
    kShadowColorTexture,
    kShadowColorSurface,
    kShadowDepthTexture,
    kShadowDepthSurface,
    kMsaaColor1,
    kMsaaResolveTexture,
    kMsaaColor2,
    kMsaaDepth,
    kMsaaSecondTexture,
    kSceneColorTexture,
    kSceneColorSurface,
    kSecondColorTexture,
    kSecondColorSurface,
    kSceneDepthTexture,
    kSceneDepthSurface,
    kPlainSurface,
    kSceneCopyTexture,
    kSceneCopySurface,
    kWorkATexture,
    kWorkASurface,
    kWorkBTexture,
    kWorkBSurface,
    kWorkDepthTexture,
    kWorkDepthSurface,
    kMsaaColor3,
    kMsaaColor3Texture,
    kMsaaDepth2,
    kMsaaDepth2Texture,
    kSingleTargets,
  };
  static constexpr tl_uint32 kHalfColors = 5;
  static constexpr tl_uint32 kQuarterColors = 3;
  static constexpr tl_uint32 kEighthColors = 2;
  static constexpr tl_uint32 kLuminances = 2;
  static constexpr tl_uint32 kWidth = 1024;
  static constexpr tl_uint32 kHeight = 720;

  // Reads the no-MSAA state and the shadow-map size, then records every target.
  explicit RenderTargetManImp(TLHG::HGSystem* system);
  // Releases every handle: the single targets in the reverse of their creation, then
  // the half, quarter, eighth and 16 x 16 arrays.
  virtual ~RenderTargetManImp();
  RenderTargetManImp(const RenderTargetManImp&) = delete;
  RenderTargetManImp& operator=(const RenderTargetManImp&) = delete;

  // The process's manager (set by whoever made it; null without one).
  static RenderTargetManImp* GetInstance();
  static void SetInstance(RenderTargetManImp* manager);

  // The no-multisampling setting (off at start) and the shadow-map size setting (2048 at
  // start); the manager reads both once, when it is made. It also takes the
  // no-multisampling state from a draw device that draws no 2-sample surface
  // (TLDrawDevice::HasMultisampling).
  static bool IsNoMsaa();
  static void SetNoMsaa(bool on);
  static tl_uint32 GetShadowMapSizeSetting();
  static void SetShadowMapSizeSetting(tl_uint32 size);

  // 0 when the target was not created.
  tl_uint32 Get(Target target) const { return single_[target]; }
  // Half-resolution colour 1..5 (index 0..4) texture and surface; likewise the others.
  tl_uint32 GetHalfColorTexture(tl_uint32 i) const { return i < kHalfColors ? half_[i][0] : 0; }
  tl_uint32 GetHalfColorSurface(tl_uint32 i) const { return i < kHalfColors ? half_[i][1] : 0; }
  tl_uint32 GetHalfDepthTexture() const { return halfDepth_[0]; }
  tl_uint32 GetHalfDepthSurface() const { return halfDepth_[1]; }
  tl_uint32 GetQuarterDepthTexture() const { return quarterDepth_[0]; }
  tl_uint32 GetQuarterDepthSurface() const { return quarterDepth_[1]; }
  tl_uint32 GetQuarterColorTexture(tl_uint32 i) const { return i < kQuarterColors ? quarter_[i][0] : 0; }
  tl_uint32 GetQuarterColorSurface(tl_uint32 i) const { return i < kQuarterColors ? quarter_[i][1] : 0; }
  tl_uint32 GetEighthColorTexture(tl_uint32 i) const { return i < kEighthColors ? eighth_[i][0] : 0; }
  tl_uint32 GetEighthColorSurface(tl_uint32 i) const { return i < kEighthColors ? eighth_[i][1] : 0; }
  tl_uint32 GetLuminanceTexture(tl_uint32 i) const { return i < kLuminances ? luminance_[i][0] : 0; }
  tl_uint32 GetLuminanceSurface(tl_uint32 i) const { return i < kLuminances ? luminance_[i][1] : 0; }
  tl_uint32 GetLuminance2DTexture(tl_uint32 i) const { return i < kLuminances ? luminance2D_[i] : 0; }

  bool IsNoMsaaState() const { return noMsaa_; }
  tl_uint32 GetShadowMapSize() const { return shadowSize_; }
  // The targets in the order they were created.
  tl_uint32 GetCreatedCount() const { return createdCount_; }
  tl_uint32 GetCreated(tl_uint32 i) const { return i < createdCount_ ? created_[i] : 0; }

  // The main depth surface for a draw environment's msaaOn byte (1: the multisampled
  // depth, anything else the scene depth surface).
  tl_uint32 GetMainDepth(tl_uint8 msaaOn) const { return msaaOn == 1 ? single_[kMsaaDepth] : single_[kSceneDepthSurface]; }

 private:
  tl_uint32 Note(tl_uint32 handle);
  void RenderTexture(tl_uint32* texture, tl_uint32* surface, tl_uint32 width, tl_uint32 height, tl_uint32 format,
                     char set);
  tl_uint32 MsaaSurface(tl_uint32 format);

  TLHG::HGSystem* system_;
  bool noMsaa_;
  tl_uint32 shadowSize_;
  tl_uint32 single_[kSingleTargets] = {};
  tl_uint32 half_[kHalfColors][2] = {};
  tl_uint32 halfDepth_[2] = {};
  tl_uint32 quarterDepth_[2] = {};
  tl_uint32 quarter_[kQuarterColors][2] = {};
  tl_uint32 eighth_[kEighthColors][2] = {};
  tl_uint32 luminance_[kLuminances][2] = {};
  tl_uint32 luminance2D_[kLuminances] = {};
  tl_uint32 created_[96] = {};
  tl_uint32 createdCount_ = 0;
};

}  // namespace NS_ZARN
