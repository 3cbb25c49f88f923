// A face texture job: on the face-generation worker it sums the statistical texture
// model's modes, weighted by the face's texture coordinates in fixed point (coordinates
// and scales quantised to 1/256), adds them to the chosen mean face image and clamps the
// result into an 8-bit image with alpha; on the graphics thread it copies the image into
// its texture. It also derives a colour offset from the top row's last pixel.
//
// Job state (0 idle, 1 working, 2 done, 3 uploading) and the request flag are atomic
// words with one writer at a time: the main thread sets the request, the worker moves
// 0 → 1 → 2 (or back to 0), the graphics thread 2 → 3 → 0. The colour offset is written
// by the worker and read by the main thread under the job's lock.
//
// A mean image whose size is not the texture modes' size (scale factor 1) is refused:
// the combine reads the planes at the mean image's width.
#pragma once

#include <atomic>

#include "ClassLibrary/Core/Kernel/Sync/TLLightMutex.h"
#include "ClassLibrary/Core/Kernel/TLTypes.h"
#include "ClassLibrary/Core/Util/TLLifecycleAdapter.h"
#include "Source/FaceGen/FaceGenFiles.h"

namespace TLGR {
class TLTexture2D;
}

namespace NS_ZARN {

class ZarnFgTextureIns {
 public:
  explicit ZarnFgTextureIns(ZarnFgFgIns* faceInstance);
  virtual ~ZarnFgTextureIns();
  ZarnFgTextureIns(const ZarnFgTextureIns&) = delete;
  ZarnFgTextureIns& operator=(const ZarnFgTextureIns&) = delete;

  // Worker: one generation when requested and idle.
  void Generate();
  // Worker: the three float planes of W × H from the texture model; false when the mode
  // counts differ from the coordinate counts.
  bool Synthesize(const FG::FgTextureModel* model, ZarnFgImageFloatCh3* planes);
  // Graphics thread: copies a finished image into the texture.
  bool Upload();

  // The four colour-offset values, read under the job's lock.
  void GetColourOffset(tl_float32 out[4]);
  tl_int32 GetState() const { return state.load(std::memory_order_acquire); }
  void SetState(tl_int32 s) { state.store(s, std::memory_order_release); }

  // The mean image the face instance's alternate-set flag chooses (the default image when
  // the alternate one is missing); null when the manager has none.
  const ZarnFgMeanImageIns* ChooseMeanImage() const;

  ZarnFgImageARGB image;
  tl_uint32 textureEntity = 0;
  TLGR::TLTexture2D* texture = nullptr;
  ZarnFgFgIns* faceInstance = nullptr;
  std::atomic<tl_int32> state{0};
  alignas(16) tl_float32 colourOffset[4] = {0.0f, 0.0f, 0.0f, 0.0f};
  std::atomic<tl_uint8> requested{0};
  tl_uint8 uploadedOnce = 0;

 private:
  TLUT::TLLifecycleAdapter<TLKR::TLPlainLightMutex> lock_;
};

// Truncation toward zero of a double into 32 bits, saturating (NaN gives 0).
tl_int32 FaceTruncToInt32(double value);

}  // namespace NS_ZARN
