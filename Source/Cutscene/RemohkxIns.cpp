/*
 * Turns a cut time into a skeleton pose. The constructor builds the skeleton, the pose and, when
 * there is an animation, one control at full weight; Sample then places that control at an
 * absolute time and writes the result into the pose that GetPose returns.
 */
#include "Source/Cutscene/RemohkxIns.h"

#include "Platform/Physics/hkaAnimation.h"
#include "Source/Anim/HvkAnim.h"
#include "Source/Cutscene/RemoScnDat.h"

namespace NS_ZARN {

RemohkxIns::RemohkxIns(const RemohkxDat* dat) : dat_(dat) {
  const hkaSkeleton* skeleton = dat_ ? dat_->GetSkeleton() : nullptr;
  if (!skeleton) return;
  animated_ = new hkaAnimatedSkeleton(skeleton);
  pose_ = new hkaPose(skeleton);
  pose_->setToReferencePose();
  const hkaAnimationBinding* binding = dat_->GetBinding();
  if (binding && binding->m_animation) {
    control_ = new hkaDefaultAnimationControl(binding, true);
    control_->setMasterWeight(1.0f);
    control_->setLocalTime(0.0f);
    control_->setEaseInCurve(0, 0, 1, 1);
    control_->setEaseOutCurve(1, 1, 0, 0);
    control_->setCycleLimit(0);
    animated_->addAnimationControl(control_);
  }
}

RemohkxIns::~RemohkxIns() {
  // The control leaves the skeleton while both are still alive; after that the references taken by
  // the constructor are dropped.
  if (animated_ && control_) animated_->removeAnimationControl(control_);
  if (control_) control_->removeReference();
  if (pose_) pose_->removeReference();
  if (animated_) animated_->removeReference();
}

const hkaSkeleton* RemohkxIns::GetSkeleton() const { return dat_ ? dat_->GetSkeleton() : nullptr; }

tl_float32 RemohkxIns::GetDuration() const {
  const hkaAnimationBinding* b = dat_ ? dat_->GetBinding() : nullptr;
  return b && b->m_animation ? b->m_animation->m_duration : -1.0f;
}

void RemohkxIns::Rewind() {
  if (!control_) return;
  const tl_float32 duration = GetDuration();
  control_->setLocalTime(duration < 0.0f ? duration : 0.0f);
}

void RemohkxIns::Sample(tl_float32 time) {
  if (!animated_) return;
  if (control_) {
    const tl_float32 duration = GetDuration();
    tl_float32 t = time < 0.0f ? 0.0f : time;
    // With a duration of 2.0, a time of 2.5 samples at 2.0 and -1.0 at 0; a negative duration
    // gives 0.
    if (t > duration) t = duration < 0.0f ? 0.0f : duration;
    control_->setLocalTime(t);
  }
  // The time was set directly above, so the step must add nothing to it.
  animated_->stepDeltaTime(0.0f);
  animated_->sampleAndCombineAnimations(pose_->accessUnsyncedPoseLocalSpace(), pose_->accessFloatSlotValues(),
                                        GetAnimChunkCache());
}

}  // namespace NS_ZARN
