// The stages of the post-process chain. Each records its passes at construction into its
// plan (ImageProcess); the image filter decides where each plan runs.
//
// Moving the picture between targets: the scene down-sample (Q0 from the scene colour),
// the multisample down-sample (A from the resolve texture R, no pass without R), the
// colour and depth restore (A and Z from A and D), the depth copies (D written back as
// depth), the composite of the half-size off-screen effects into A, and the final combine
// of the scene with bloom, light shafts, noise, tone mapping and colour adjustment into
// the frame's output surface.
//
// Depth of field and camera blur: the flat depth of field writes a blur rate from the
// depth into A's alpha, blurs half- and quarter-size copies and a near-blur mask and
// composites the focused and unfocused layers into C; the camera blur writes a blur power
// into C's alpha and blurs C along the screen motion since the last frame into A.
//
// On reduced copies of the scene: the tone map measures the scene's luminance and adapts
// a running luminance in ping-pong between L0 and L1 (its own initialisation plan clears
// every luminance target to white while the owner lets it run); bloom leaves the blurred
// bright parts in E0; light shafts leave theirs in Q1.
//
// Game thread only, like the base.
#pragma once

#include "Source/ImageProcess/ImageProcess.h"

namespace NS_ZARN {

class ImageProcessDownSample : public ImageProcess {
  TL_DECLARE_RUNTIME_CLASS();

 public:
  ImageProcessDownSample(TLHG::HGSystem* system, tl_uint32 params, tl_uint32 camera, const ImageProcessTargets& t);
};

class ImageProcessMSAADownSample : public ImageProcess {
  TL_DECLARE_RUNTIME_CLASS();

 public:
  // No pass without the resolve texture.
  ImageProcessMSAADownSample(TLHG::HGSystem* system, tl_uint32 params, tl_uint32 camera, const ImageProcessTargets& t,
                             tl_uint32 resolveTexture);
};

class ImageProcessEDRAMRestore : public ImageProcess {
  TL_DECLARE_RUNTIME_CLASS();

 public:
  ImageProcessEDRAMRestore(TLHG::HGSystem* system, tl_uint32 params, tl_uint32 camera, const ImageProcessTargets& t);
};

class ImageProcessDepthCopy : public ImageProcess {
  TL_DECLARE_RUNTIME_CLASS();

 public:
  ImageProcessDepthCopy(TLHG::HGSystem* system, tl_uint32 params, tl_uint32 camera, const ImageProcessTargets& t,
                        tl_uint32 source, tl_uint32 colour, tl_uint32 depth, bool multisampled);
};

class ImageProcessCompositeOffscreenSFX : public ImageProcess {
  TL_DECLARE_RUNTIME_CLASS();

 public:
  ImageProcessCompositeOffscreenSFX(TLHG::HGSystem* system, tl_uint32 params, tl_uint32 camera,
                                    const ImageProcessTargets& t, tl_uint32 effects, tl_uint32 halfDepth,
                                    tl_uint32 fullDepth);
};

class ImageProcessCombine : public ImageProcess {
  TL_DECLARE_RUNTIME_CLASS();

 public:
  ImageProcessCombine(TLHG::HGSystem* system, tl_uint32 params, tl_uint32 camera, const ImageProcessTargets& t);
};

// Registered and destructible like the others; nothing constructs it.
class ImageProcessCopy : public ImageProcess {
  TL_DECLARE_RUNTIME_CLASS();

 public:
  ImageProcessCopy(TLHG::HGSystem* system, tl_uint32 params, tl_uint32 camera, const ImageProcessTargets& t);
};

class ImageProcessDof_Flat : public ImageProcess {
  TL_DECLARE_RUNTIME_CLASS();

 public:
  ImageProcessDof_Flat(TLHG::HGSystem* system, tl_uint32 params, tl_uint32 camera, const ImageProcessTargets& t);
};

class ImageProcessCameraBlur : public ImageProcess {
  TL_DECLARE_RUNTIME_CLASS();

 public:
  ImageProcessCameraBlur(TLHG::HGSystem* system, tl_uint32 params, tl_uint32 camera, const ImageProcessTargets& t);
};

class ImageProcessToneMap : public ImageProcess {
  TL_DECLARE_RUNTIME_CLASS();

 public:
  // scene: the down-sampled scene the luminance is measured from (Q0's texture).
  ImageProcessToneMap(TLHG::HGSystem* system, tl_uint32 params, tl_uint32 camera, const ImageProcessTargets& t,
                      tl_uint32 scene);
  ~ImageProcessToneMap() override;

  // L0's texture: what bloom and light shafts take as the luminance.
  virtual tl_uint32 GetLuminanceTexture() const;
  // Command 21 for the initialisation plan: 0 (runs) when on, 1 (skipped) when off;
  // nothing without the plan.
  void SetInitialisationEnabled(bool on);
  tl_uint32 GetInitialisationPlan() const { return initPlan_; }

 private:
  tl_uint32 surfaces_[4] = {};   // T64, T16a, T16b, T16c
  tl_uint32 textures_[4] = {};
  tl_uint32 depths_[2] = {};     // 64 x 64, 16 x 16
  tl_uint32 initPlan_ = 0;
};

class ImageProcessBloom : public ImageProcess {
  TL_DECLARE_RUNTIME_CLASS();

 public:
  ImageProcessBloom(TLHG::HGSystem* system, tl_uint32 params, tl_uint32 camera, const ImageProcessTargets& t,
                    tl_uint32 luminance);
};

class ImageProcessLightShaft : public ImageProcess {
  TL_DECLARE_RUNTIME_CLASS();

 public:
  ImageProcessLightShaft(TLHG::HGSystem* system, tl_uint32 params, tl_uint32 camera, const ImageProcessTargets& t,
                         tl_uint32 luminance);
};

}  // namespace NS_ZARN
