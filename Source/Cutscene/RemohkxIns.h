// The animation of one cut skeleton: an animated skeleton with one control over the
// data's binding, sampled at the cut time into a pose every advance. Main thread only;
// the kit objects come from the calling thread's kit heap.
#pragma once

#include "ClassLibrary/Core/Kernel/TLTypes.h"

struct hkaSkeleton;
class hkaAnimatedSkeleton;
class hkaDefaultAnimationControl;
class hkaPose;

namespace NS_ZARN {

class RemohkxDat;

class RemohkxIns {
 public:
  // Without a skeleton nothing is built and sampling does nothing; without a binding
  // the skeleton keeps its reference pose.
  explicit RemohkxIns(const RemohkxDat* dat);
  RemohkxIns(const RemohkxIns&) = delete;
  RemohkxIns& operator=(const RemohkxIns&) = delete;
  virtual ~RemohkxIns();

  // The animation's duration in seconds; -1 without an animation.
  tl_float32 GetDuration() const;
  // Local time 0 (the duration when that is negative), as at a cut start.
  void Rewind();
  // Local time = clamp(time, 0, duration); step by 0 and sample into the pose.
  void Sample(tl_float32 time);

  const hkaSkeleton* GetSkeleton() const;
  // The pose of the last sample (null without a skeleton).
  hkaPose* GetPose() const { return pose_; }

 private:
  const RemohkxDat* dat_;
  hkaAnimatedSkeleton* animated_ = nullptr;
  hkaDefaultAnimationControl* control_ = nullptr;
  hkaPose* pose_ = nullptr;
};

}  // namespace NS_ZARN
