// A GPU time marker measures how long the graphics thread spends on a stretch of a
// frame's draw plan: the renderer places the begin plan before the stretch and the end
// plan after it. The marker's scene entity stamps the time when each plan runs and, a
// frame later, writes the difference (nanoseconds) into the frame's report record at
// the marker's index; the renderer copies it back with Refresh. Index 0 and 1 are the
// renderer's two markers; any other index measures but stores nothing.
#pragma once

#include "ClassLibrary/Core/Kernel/TLTypes.h"

namespace NS_ZARN {

class HgManImp;

class ZarnGPUTimeMarker {
 public:
  // Makes the camera, the marker entity and the two plans through the graphics
  // manager; every handle stays 0 without one.
  explicit ZarnGPUTimeMarker(tl_int32 index);
  // Releases the marker entity, the two plans and the camera.
  ~ZarnGPUTimeMarker();
  ZarnGPUTimeMarker(const ZarnGPUTimeMarker&) = delete;
  ZarnGPUTimeMarker& operator=(const ZarnGPUTimeMarker&) = delete;

  // The value of the marker's index in the graphics manager's current report record
  // (0 without one, or for an index of 2 or more).
  void Refresh();

  tl_int32 GetIndex() const { return index_; }
  tl_uint32 GetValue() const { return value_; }
  tl_uint32 GetBeginPlan() const { return beginPlan_; }
  tl_uint32 GetEndPlan() const { return endPlan_; }
  tl_uint32 GetEntity() const { return entity_; }
  tl_uint32 GetCamera() const { return camera_; }

 private:
  void RecordPlan(tl_uint32 plan, tl_uint32 stageMask);

  tl_int32 index_;
  tl_uint32 value_ = 0;
  tl_uint32 entity_ = 0;
  tl_uint32 beginPlan_ = 0;
  tl_uint32 endPlan_ = 0;
  tl_uint32 camera_ = 0;
};

}  // namespace NS_ZARN
