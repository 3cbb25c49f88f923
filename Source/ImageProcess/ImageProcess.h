// A stage of the post-process chain: at construction it records one draw plan holding a
// fixed list of full-screen passes (ImageProcessSceneEntity), each drawn with the stage's
// camera over the shared parameter entity; its owner (the image filter) nests the plan
// into the frame's plans. The stage owns every handle it holds: destruction releases
// the pass handles in the order they were recorded, then the plan (null ones skipped).
//
// Game thread only; everything goes through the system's command writer.
#pragma once

#include "ClassLibrary/Core/Kernel/TLTypes.h"
#include "ClassLibrary/Core/Reflection/TLReflection.h"

namespace TLHG {
class HGSystem;
}

namespace NS_ZARN {

// The render targets of the chain by role, as the owner takes them from the game's
// render-target manager (0 where a target does not exist). A: the scene colour; B and C
// the full-size work targets, whose passes are flushed from their surface into their
// texture (every other colour surface flushes its own); D the depth written as colour;
// Z the full-size depth-stencil; M the multisampled scene and R its resolve texture;
// H0-H3 and HS the half-size colours, HZ the half-size depth-stencil; Q0-Q2 quarter,
// E0-E1 eighth size; L0-L1 the adapted luminance with their read-back textures; the
// frame's output surface and the noise texture.
struct ImageProcessTargets {
  tl_uint32 aSurface = 0, aTexture = 0;
  tl_uint32 bSurface = 0;
  tl_uint32 bTexture = 0;
  tl_uint32 cSurface = 0;
  tl_uint32 cTexture = 0;
  tl_uint32 dTexture = 0;
  // The multisampled frame's depth colour D2, the device copy K of depth mode 1 and the
  // device surface that mode copies from (0 without multisampling).
  tl_uint32 d2Texture = 0, kTexture = 0, depthModeSurface = 0;
  tl_uint32 zSurface = 0, zTexture = 0;
  tl_uint32 mSurface = 0, rTexture = 0;
  tl_uint32 halfSurface[5] = {}, halfTexture[5] = {};  // H0-H3, HS
  tl_uint32 hzSurface = 0, hzTexture = 0;
  tl_uint32 quarterSurface[3] = {}, quarterTexture[3] = {};
  tl_uint32 eighthSurface[2] = {}, eighthTexture[2] = {};
  tl_uint32 luminanceSurface[2] = {}, luminanceTexture[2] = {}, luminanceReadBack[2] = {};
  tl_uint32 outputSurface = 0;
  tl_uint32 noiseTexture = 0;
};

class ImageProcess {
  TL_DECLARE_RUNTIME_CLASS();

 public:
  static constexpr tl_uint32 kMaxPasses = 24;

  // Steps 1 and 2: the plan's create command, BeginDrawPlan and stage mask 256. The
  // subclass records its passes and then calls EndPlan.
  ImageProcess(TLHG::HGSystem* system, tl_uint32 camera, tl_uint32 params, const ImageProcessTargets& targets);
  virtual ~ImageProcess();
  ImageProcess(const ImageProcess&) = delete;
  ImageProcess& operator=(const ImageProcess&) = delete;

  // One pass into the plan: the pass entity's seed, then BeginTargetSurface (colour,
  // depth), BeginTargetCamera (the stage's camera, culling), BeginTargetScene,
  // EndTargetScene, EndTargetCamera; with flush the target is flushed (from B's or C's
  // surface into its texture, else the surface's own); EndTargetSurface. The pass handle
  // (kept for release; 0 when more than kMaxPasses are recorded, traced).
  tl_uint32 RecordPass(tl_uint32 colour, tl_uint32 depth, tl_uint32 kind, const tl_uint32 textures[5], bool flush);
  tl_uint32 RecordPass(tl_uint32 colour, tl_uint32 kind, tl_uint32 t0, bool flush);
  // The depth copies' form: one texture, and the flush is always the depth surface's own.
  tl_uint32 RecordDepthPass(tl_uint32 colour, tl_uint32 depth, tl_uint32 kind, tl_uint32 t0);
  // Step 4.
  void EndPlan();

  tl_uint32 GetPlan() const { return plan_; }
  tl_uint32 GetCamera() const { return camera_; }
  tl_uint32 GetParams() const { return params_; }
  tl_uint32 GetPassCount() const { return passCount_; }
  tl_uint32 GetPass(tl_uint32 i) const { return i < passCount_ ? passes_[i] : 0; }
  const ImageProcessTargets& GetTargets() const { return targets_; }

 protected:
  TLHG::HGSystem* system_;

 private:
  enum Flush { kFlushNone, kFlushColour, kFlushDepth };
  tl_uint32 Record(tl_uint32 colour, tl_uint32 depth, tl_uint32 kind, const tl_uint32 textures[5], Flush flush);

  tl_uint32 plan_ = 0;
  tl_uint32 camera_;
  tl_uint32 params_;
  ImageProcessTargets targets_;
  tl_uint32 passes_[kMaxPasses] = {};
  tl_uint32 passCount_ = 0;
};

}  // namespace NS_ZARN
