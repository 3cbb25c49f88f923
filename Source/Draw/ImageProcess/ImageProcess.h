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

// The full-size targets B and C, whose passes are flushed from their surface into their
// texture (every other colour surface flushes its own).
struct ImageProcessTargets {
  tl_uint32 bSurface = 0;
  tl_uint32 bTexture = 0;
  tl_uint32 cSurface = 0;
  tl_uint32 cTexture = 0;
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
  // Step 4.
  void EndPlan();

  tl_uint32 GetPlan() const { return plan_; }
  tl_uint32 GetCamera() const { return camera_; }
  tl_uint32 GetParams() const { return params_; }
  tl_uint32 GetPassCount() const { return passCount_; }
  tl_uint32 GetPass(tl_uint32 i) const { return i < passCount_ ? passes_[i] : 0; }

 protected:
  TLHG::HGSystem* system_;

 private:
  tl_uint32 plan_ = 0;
  tl_uint32 camera_;
  tl_uint32 params_;
  ImageProcessTargets targets_;
  tl_uint32 passes_[kMaxPasses] = {};
  tl_uint32 passCount_ = 0;
};

}  // namespace NS_ZARN
