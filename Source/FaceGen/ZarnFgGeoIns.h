// A face geometry job, one per generated mesh (0 the face, 1 the eyes): on the
// face-generation worker, the triangle model's base vertices moved by the statistical
// shape model by the face's shape coordinates (stage 1), the face's morph weights applied
// (stage 2), then the head model's space (z mirrored) and packed per-vertex normals
// (stage 3). The graphics thread takes positions and normals while the job is in state 3.
//
// The bounds of stage 2 (taken before the mirror) are published under the job's lock, so
// the main thread reads a consistent box while a build runs. A target morph naming a
// vertex at or above the vertex count ends the target morphs of that build.
#pragma once

#include <atomic>

#include "ClassLibrary/Core/Kernel/Sync/TLLightMutex.h"
#include "ClassLibrary/Core/Kernel/TLTypes.h"
#include "ClassLibrary/Core/Util/TLLifecycleAdapter.h"

namespace NS_ZARN {

class ZarnFgFgIns;

struct FaceBounds {
  tl_float32 minimum[4];
  tl_float32 maximum[4];
};

class ZarnFgGeoIns {
 public:
  ZarnFgGeoIns(ZarnFgFgIns* faceInstance, tl_int32 meshIndex);
  virtual ~ZarnFgGeoIns();
  ZarnFgGeoIns(const ZarnFgGeoIns&) = delete;
  ZarnFgGeoIns& operator=(const ZarnFgGeoIns&) = delete;

  // Worker, in this order; each does nothing when the job's data-set parts are missing.
  void BuildBase();
  void ApplyMorphs();
  void BuildNormals();

  FaceBounds GetBounds();
  FaceBounds GetBaseBounds() const { return baseBounds; }
  tl_int32 GetState() const { return state.load(std::memory_order_acquire); }
  void SetState(tl_int32 s) { state.store(s, std::memory_order_release); }
  // True when the job has its arrays and data-set parts (a build can run).
  bool CanBuild() const;

  ZarnFgFgIns* faceInstance = nullptr;
  tl_int32 vertexCount = 0;
  tl_float32* basePositions = nullptr;
  tl_float32* positions = nullptr;
  tl_uint8* normals = nullptr;
  tl_int32 meshIndex = 0;
  std::atomic<tl_int32> state{0};
  std::atomic<tl_uint8> requested{0};
  std::atomic<tl_uint8> appliedOnce{0};
  // Builds run so far (a view for tests and debug pages).
  std::atomic<tl_int32> builds{0};
  FaceBounds baseBounds;
  FaceBounds bounds;

 private:
  TLUT::TLLifecycleAdapter<TLKR::TLPlainLightMutex> lock_;
};

}  // namespace NS_ZARN
