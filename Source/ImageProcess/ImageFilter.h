// The owner of the post-process chain. The game renderer makes one when it is built: it
// creates the chain's parameter entity, one screen-space camera every pass is drawn with,
// the stages with their render targets, the main plan (camera blur, down-sample, tone
// map, bloom, light shaft, combine, in that order) and the depth-of-field plan. Each
// frame the renderer sets the frame time and calls the setters, which become parameter
// commands and skip switches (command 21) of single stage plans.
//
// Game thread only; everything is recorded into the current frame's commands.
#pragma once

#include "Source/ImageProcess/ImageProcess.h"
#include "Source/DrawRender/GameRend.h"

namespace TLHG {
class HGCommandWriter;
}

namespace NS_ZARN {

class ImageProcessCameraBlur;
class ImageProcessDof_Flat;
class ImageProcessDownSample;
class ImageProcessToneMap;
class ImageProcessBloom;
class ImageProcessCombine;
class ImageProcessDepthCopy;
class ImageProcessCompositeOffscreenSFX;
class ImageProcessMSAADownSample;
class ImageProcessEDRAMRestore;
class ImageProcessLightShaft;

class ImageFilter : public GameRendPostEffects {
 public:
  // Both arguments are render-target handles (the half-size depth-stencil and the
  // off-screen effects texture); either may be 0, and then neither off-screen stage is
  // made. Targets come from the render-target manager (targets: in its place, for tests).
  ImageFilter(TLHG::HGSystem* system, tl_uint32 offscreenDepth, tl_uint32 offscreenEffects,
              const ImageProcessTargets* targets = nullptr);
  ~ImageFilter() override;
  ImageFilter(const ImageFilter&) = delete;
  ImageFilter& operator=(const ImageFilter&) = delete;

  // The chain's targets as the render-target manager and the texture manager hold them.
  static ImageProcessTargets GatherTargets(TLHG::HGSystem* system);
  // Installs the maker with the renderer.
  static GameRendPostEffects* Make(TLHG::HGSystem* system, tl_uint32 offscreenDepth, tl_uint32 offscreenEffects);

  tl_uint32 GetPostProcessPlan() const override { return mainPlan_; }
  tl_uint32 GetDepthOfFieldPlan() const override { return dofPlan_; }
  tl_uint32 GetCameraBlurPlan() const override;
  tl_uint32 GetRestorePlan() const override;
  tl_uint32 GetDepthCopyPlan() const override;
  tl_uint32 GetMsaaDownSamplePlan() const override;
  tl_uint32 GetOffscreenCompositePlan() const override;
  tl_uint32 GetOffscreenDepthCopyPlan() const override;
  tl_uint32 GetLuminanceTexture() const override;
  bool GetDofGaussWeights(tl_float32 radius, Vec4 out[8]) const override;

  void SetFrameTime(tl_float32 dt) override { frameTime = dt; }
  void SetFrameToneParams(const Vec4 dof[4], tl_float32 blurWidth) override;
  void SetToneMapParams(tl_float32 key, tl_float32 lower, tl_float32 upper, tl_float32 rate) override;
  void SetBrightPassParams(const Vec4 values[2]) override;
  void SetLightShaftParams(const Vec4& values) override;
  void SetLightShaftSource(const Vec4& direction, const ZarnPersCam* camera) override;
  void SetCameraBlurEnabled(tl_uint8 on) override;
  void SetCameraBlurParams(const Vec4& values, const Mtx44& viewProjection) override;
  void SetColorAdjust(const Vec4 values[2]) override;
  void EnableColorAdjust() override;
  void SetToneMapVector(const Vec4& values, tl_float32 a, tl_float32 b) override;
  void ResetCameraBlurHistory() override;
  void SetMode(tl_int32 mode) override;
  void SetBlurWidth(tl_float32 width);

  tl_uint32 GetCamera() const { return camera_; }
  tl_uint32 GetParams() const { return params_; }
  ImageProcessToneMap* GetToneMap() const { return toneMap_; }
  ImageProcessLightShaft* GetLightShaft() const { return lightShaft_; }
  ImageProcessDof_Flat* GetDepthOfField() const { return dof_; }
  ImageProcessCameraBlur* GetCameraBlur() const { return cameraBlur_; }
  ImageProcessCompositeOffscreenSFX* GetOffscreenComposite() const { return offscreenComposite_; }
  ImageProcessDepthCopy* GetOffscreenDepthCopy() const { return offscreenDepthCopy_; }
  tl_int32 GetCountdown() const { return countdown_; }
  // The stage plans nested into the main plan, in order.
  static constexpr tl_uint32 kMainPlans = 6;
  void GetMainPlanOrder(tl_uint32 out[kMainPlans]) const;

  tl_float32 blurWidth = 5.0f;
  tl_float32 keyValue = 0.18f;
  tl_float32 lowerLimit = 0.1f;
  tl_float32 upperLimit = 0.2f;
  tl_float32 frameTime = 0.033333335f;
  tl_float32 adaptationRate = 1.0f;

 private:
  TLHG::HGCommandWriter* Writer() const;

  TLHG::HGSystem* system_;
  tl_uint32 mainPlan_ = 0;
  tl_uint32 dofPlan_ = 0;
  tl_uint32 camera_ = 0;
  tl_uint32 params_ = 0;
  ImageProcessDof_Flat* dof_ = nullptr;
  ImageProcessDownSample* downSample_ = nullptr;
  ImageProcessToneMap* toneMap_ = nullptr;
  ImageProcessBloom* bloom_ = nullptr;
  ImageProcessCombine* combine_ = nullptr;
  ImageProcessCameraBlur* cameraBlur_ = nullptr;
  ImageProcessDepthCopy* offscreenDepthCopy_ = nullptr;
  ImageProcessCompositeOffscreenSFX* offscreenComposite_ = nullptr;
  ImageProcessMSAADownSample* msaaDownSample_ = nullptr;
  ImageProcessDepthCopy* depthCopy_ = nullptr;
  ImageProcessEDRAMRestore* restore_ = nullptr;
  ImageProcessLightShaft* lightShaft_ = nullptr;
  tl_int32 countdown_ = 4;
};

}  // namespace NS_ZARN
