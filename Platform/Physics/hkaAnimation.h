// The physics kit's animation layer, our own: transforms of translation, rotation and
// scale, skeletons (bone names, parents, reference pose, float slots), animations
// (duration, keyed transform and float tracks, an extracted root-motion track, a kind),
// bindings of animation tracks to bones, default animation controls with weights,
// playback speed, cycles, ease curves, per-track weights and listeners, the animated
// skeleton that steps and blends its controls into a pose, and the pose with its
// local and model transforms.
//
// Skeletons, animations and bindings live in packfile buffers (hkPackfileReader.h);
// controls, animated skeletons and poses are kit objects in the kit's memory.
// Sampling is synchronous and single-threaded.
#pragma once

#include "Platform/Physics/hkBase.h"

// ---- transforms

// Quaternion helpers over hkQuaternion (x, y, z, w in m_vec).
hkQuaternion hkQuatMul(const hkQuaternion& a, const hkQuaternion& b);
hkQuaternion hkQuatConjugate(const hkQuaternion& q);
hkQuaternion hkQuatAxisAngle(hkReal ax, hkReal ay, hkReal az, hkReal angle);
hkVector4 hkQuatRotate(const hkQuaternion& q, const hkVector4& v);

struct hkQsTransform {
  hkVector4 m_translation{0, 0, 0, 0};
  hkQuaternion m_rotation;
  hkVector4 m_scale{1, 1, 1, 0};

  void setIdentity() { *this = hkQsTransform(); }
  // this = a * b (b applied first).
  void setMul(const hkQsTransform& a, const hkQsTransform& b);
  // this = inverse(a) * b.
  void setMulInverseMul(const hkQsTransform& a, const hkQsTransform& b);
  // A column-major 4x4 matrix (columns x, y, z axes scaled, then translation).
  void get4x4ColumnMajor(hkReal* m) const;
  // The inverse: the translation from column 3, the scale from the lengths of the axis
  // columns (the x scale negative when the axes are left-handed), the rotation from the
  // axes divided by their scales. A zero-length axis keeps scale 0 and an identity axis.
  void set4x4ColumnMajor(const hkReal* m);
};

// ---- skeleton

struct hkaBone {
  const char* m_name = nullptr;
  bool m_lockTranslation = false;
};

struct hkaSkeleton {
  const char* m_name = nullptr;
  int m_numBones = 0;
  const hkInt16* m_parentIndices = nullptr;  // -1 for a root
  const hkaBone* m_bones = nullptr;
  const hkQsTransform* m_referencePose = nullptr;
  int m_numFloatSlots = 0;
  const char* const* m_floatSlots = nullptr;
  const hkReal* m_referenceFloats = nullptr;

  // The index of the bone named `name` (byte-exact), -1 when none.
  int findBone(const char* name) const;
};

// ---- animation

struct hkaAnimation;

class hkaChunkCache {
 public:
  virtual ~hkaChunkCache() {}
  // Drops the decompressed chunk of `key`; true when the cache held it.
  virtual bool flushKey(hkUint32 key) = 0;
  // Samples frames `frame` and `next` of a chunked animation blended by `f` from the
  // decompressed chunk that holds them (decompressing it first when the cache lacks it);
  // false when this cache does not serve the animation, which is then sampled directly.
  virtual bool sampleFrames(const hkaAnimation& animation, int frame, int next, hkReal f, hkQsTransform* transforms,
                            hkReal* floats) {
    (void)animation, (void)frame, (void)next, (void)f, (void)transforms, (void)floats;
    return false;
  }
};

// The kit's cache of decompressed chunks: at most `maxChunks` blocks of frames, the least
// recently used one giving way to a new one. A block holds its frames and the first frame
// of the next block (so that sampling between them needs one chunk). Safe to share
// between threads.
class hkaDefaultChunkCache : public hkaChunkCache {
 public:
  explicit hkaDefaultChunkCache(int maxChunks);
  ~hkaDefaultChunkCache() override;
  hkaDefaultChunkCache(const hkaDefaultChunkCache&) = delete;
  hkaDefaultChunkCache& operator=(const hkaDefaultChunkCache&) = delete;
  bool flushKey(hkUint32 key) override;
  bool sampleFrames(const hkaAnimation& animation, int frame, int next, hkReal f, hkQsTransform* transforms,
                    hkReal* floats) override;
  // Chunks held now; samples served from a held chunk; chunks decompressed; chunks flushed.
  int getNumChunks() const;
  long long getHits() const;
  long long getMisses() const;
  long long getFlushes() const;

 private:
  struct State;
  State* state_;
};

struct hkaAnimation {
  // Kinds: 1 interleaved; 2 and 3 the chunked compressed kinds (blocks of frames).
  enum AnimationType : int { HK_INTERLEAVED_ANIMATION = 1, HK_WAVELET_COMPRESSED_ANIMATION = 2,
                             HK_DELTA_COMPRESSED_ANIMATION = 3 };
  int m_type = HK_INTERLEAVED_ANIMATION;
  hkReal m_duration = 0;
  int m_numberOfTransformTracks = 0;
  int m_numberOfFloatTracks = 0;
  int m_numFrames = 0;               // at least 1 when there are tracks
  int m_numBlocks = 1;               // frame blocks of the chunked kinds
  const hkQsTransform* m_transforms = nullptr;  // frame-major: frame * tracks + track
  const hkReal* m_floats = nullptr;             // frame-major
  int m_numRootFrames = 0;                      // 0: no root motion
  const hkQsTransform* m_rootMotion = nullptr;  // the reference frame at each root frame

  // The key of block `block`, for the chunk cache.
  hkUint32 getChunkKey(int block) const;
  // Samples every transform track (and float track) at `time` (clamped to 0..duration);
  // a chunked animation through the cache's decompressed chunks when one is given.
  void sampleTracks(hkReal time, hkQsTransform* transforms, hkReal* floats, hkaChunkCache* cache = nullptr) const;
  // The frames of block `block` of a chunked animation: the first and how many (the next
  // block's first included); false outside the blocks.
  bool getBlockFrames(int block, int& first, int& count) const;
  // The root reference frame at `time` (clamped).
  void sampleRoot(hkReal time, hkQsTransform& out) const;
};

struct hkaAnimationBinding {
  const char* m_originalSkeletonName = nullptr;
  const hkaAnimation* m_animation = nullptr;
  int m_numTrackToBone = 0;
  const hkInt16* m_transformTrackToBoneIndices = nullptr;  // -1: track unused
  int m_numFloatTrackToSlot = 0;
  const hkInt16* m_floatTrackToFloatSlotIndices = nullptr;
};

struct hkaAnimationContainer {
  int m_numSkeletons = 0;
  const hkaSkeleton* m_skeletons = nullptr;
  int m_numAnimations = 0;
  const hkaAnimation* m_animations = nullptr;
  int m_numBindings = 0;
  const hkaAnimationBinding* m_bindings = nullptr;
};

// ---- controls

class hkaDefaultAnimationControl;

class hkaDefaultAnimationControlListener {
 public:
  HK_DECLARE_CLASS_ALLOCATOR()
  virtual void loopOverflowCallback(hkaDefaultAnimationControl* control, hkReal deltaTime, hkUint32 overflows) {
    (void)control, (void)deltaTime, (void)overflows;
  }
  virtual void loopUnderflowCallback(hkaDefaultAnimationControl* control, hkReal deltaTime, hkUint32 underflows) {
    (void)control, (void)deltaTime, (void)underflows;
  }
  virtual void easedInCallback(hkaDefaultAnimationControl* control, hkReal deltaTime) { (void)control, (void)deltaTime; }
  virtual void easedOutCallback(hkaDefaultAnimationControl* control, hkReal deltaTime) {
    (void)control, (void)deltaTime;
  }
  virtual ~hkaDefaultAnimationControlListener() {}
};

class hkaAnimationControl : public hkReferencedObject {
 public:
  explicit hkaAnimationControl(const hkaAnimationBinding* binding);
  const hkaAnimationBinding* getAnimationBinding() const { return binding_; }
  // Rebinds the control; the track weights become 255 for every track of the new binding.
  void setAnimationBinding(const hkaAnimationBinding* binding);
  hkReal getLocalTime() const { return localTime_; }
  void setLocalTime(hkReal t) { localTime_ = t; }
  hkReal getWeight() const { return weight_; }
  void setWeight(hkReal w) { weight_ = w; }
  int getNumTransformTrackWeights() const { return trackWeights_.getSize(); }
  hkUint8 getTransformTrackWeight(int track) const { return trackWeights_[track]; }
  void setTransformTrackWeight(int track, hkUint8 weight) { trackWeights_[track] = weight; }
  // Advances the control by a time step.
  virtual void update(hkReal stepDelta) = 0;
  // The root motion over the next `stepDelta` (scaled by the control's speed), in the
  // frame of the current reference frame.
  virtual void getExtractedMotionDeltaReferenceFrame(hkReal stepDelta, hkQsTransform& out) const = 0;
  // The local time `stepDelta` from now, wrapped as the control would.
  virtual hkReal getFutureTime(hkReal stepDelta) const = 0;

 protected:
  const hkaAnimationBinding* binding_;
  hkReal localTime_ = 0;
  hkReal weight_ = 0;
  hkArray<hkUint8> trackWeights_;
};

class hkaDefaultAnimationControl : public hkaAnimationControl {
 public:
  explicit hkaDefaultAnimationControl(const hkaAnimationBinding* binding, bool startEasedIn = true);

  hkReal getMasterWeight() const { return masterWeight_; }
  void setMasterWeight(hkReal w) { masterWeight_ = w; }
  hkReal getPlaybackSpeed() const { return speed_; }
  void setPlaybackSpeed(hkReal s) { speed_ = s; }
  // 0 is unlimited; n stops the control at the end of its n-th cycle.
  hkUint32 getCropCycles() const { return cycleLimit_; }
  void setCycleLimit(hkUint32 limit) { cycleLimit_ = limit; }
  hkUint32 getOverflowCount() const { return overflows_; }
  void setOverflowCount(hkUint32 n) { overflows_ = n; }
  // Ease curves: four control values of a cubic from the start to the end weight.
  void setEaseInCurve(hkReal y0, hkReal y1, hkReal y2, hkReal y3);
  void setEaseOutCurve(hkReal y0, hkReal y1, hkReal y2, hkReal y3);
  // Starts easing; a duration of 0 or less finishes at once. Answers the time to the end.
  hkReal easeIn(hkReal duration);
  hkReal easeOut(hkReal duration);
  bool isEasedOut() const { return easeState_ == EASED_OUT; }
  bool isEasedIn() const { return easeState_ == EASED_IN; }
  hkReal getEaseWeight() const { return easeWeight_; }

  void addDefaultControlListener(hkaDefaultAnimationControlListener* listener);
  void removeDefaultControlListener(hkaDefaultAnimationControlListener* listener);
  int getNumListeners() const { return listeners_.getSize(); }

  void update(hkReal stepDelta) override;
  void getExtractedMotionDeltaReferenceFrame(hkReal stepDelta, hkQsTransform& out) const override;
  hkReal getFutureTime(hkReal stepDelta) const override;

 private:
  enum EaseState { EASING_IN, EASED_IN, EASING_OUT, EASED_OUT };
  hkReal Duration() const;
  hkReal masterWeight_ = 1;
  hkReal speed_ = 1;
  hkUint32 cycleLimit_ = 0;
  hkUint32 overflows_ = 0;
  hkReal easeIn_[4] = {0, 0, 1, 1};
  hkReal easeOut_[4] = {1, 1, 0, 0};
  EaseState easeState_ = EASED_IN;
  hkReal easeT_ = 1;  // progress of the running ease, 0..1
  hkReal easeDuration_ = 0;
  hkReal easeWeight_ = 1;
  hkArray<hkaDefaultAnimationControlListener*> listeners_;
};

// ---- pose and animated skeleton

class hkaPose : public hkReferencedObject {
 public:
  // Per-bone flags: which of a bone's two transforms is out of date (at most one is).
  enum BoneFlag : hkUint32 { F_BONE_LOCAL_DIRTY = 0x1, F_BONE_MODEL_DIRTY = 0x2 };

  explicit hkaPose(const hkaSkeleton* skeleton);
  const hkaSkeleton* getSkeleton() const { return skeleton_; }
  void setToReferencePose();
  // Every local transform, for the caller to overwrite whole: the locals become the
  // valid side and every model transform goes out of date.
  hkQsTransform* accessUnsyncedPoseLocalSpace();
  // Every local transform brought up to date.
  const hkQsTransform* getSyncedPoseLocalSpace();
  // Every model transform brought up to date.
  const hkQsTransform* getSyncedPoseModelSpace();
  hkUint32 getBoneFlags(int bone) const { return flags_[bone]; }
  // One bone's local transform, rebuilt from the model transforms when out of date.
  const hkQsTransform& getBoneLocalSpace(int bone);
  // Writes a local transform: the bone and everything below it take new model
  // transforms (descendants whose local side was out of date are rebuilt first).
  void setBoneLocalSpace(int bone, const hkQsTransform& t);
  // One bone's model transform, recomputed from the parents' when out of date.
  const hkQsTransform& getBoneModelSpace(int bone);
  // Writes a model transform without moving the bones below it: the bone's local
  // transform and those of its children go out of date.
  void setBoneModelSpace(int bone, const hkQsTransform& t);
  hkReal* accessFloatSlotValues() { return floats_.begin(); }
  const hkReal* getFloatSlotValues() const { return floats_.begin(); }

 private:
  int parentOf(int bone) const;
  bool isBelow(int bone, int ancestor) const;

  const hkaSkeleton* skeleton_;
  hkArray<hkQsTransform> local_;
  hkArray<hkQsTransform> model_;
  hkArray<hkUint32> flags_;
  hkArray<hkReal> floats_;
};

class hkaAnimatedSkeleton : public hkReferencedObject {
 public:
  explicit hkaAnimatedSkeleton(const hkaSkeleton* skeleton);
  ~hkaAnimatedSkeleton() override;
  const hkaSkeleton* getSkeleton() const { return skeleton_; }
  // Adds a reference to the control; false when the kit's memory has no room.
  bool addAnimationControl(hkaAnimationControl* control);
  void removeAnimationControl(hkaAnimationControl* control);
  int getNumAnimationControls() const { return controls_.getSize(); }
  hkaAnimationControl* getAnimationControl(int i) const { return controls_[i]; }
  void setReferencePoseWeightThreshold(hkReal t) { threshold_ = t; }
  hkReal getReferencePoseWeightThreshold() const { return threshold_; }

  void stepDeltaTime(hkReal time);
  // Blends every control's sampled tracks by control weight times track weight / 255;
  // bones whose summed weight stays below the threshold take the reference pose for the
  // rest. The cache, when given, is the store of decompressed chunks (unused by the
  // interleaved kind).
  void sampleAndCombineAnimations(hkQsTransform* localTransforms, hkReal* floatSlots, hkaChunkCache* cache) const;
  // The weighted root motion of all controls over the next step.
  void getDeltaReferenceFrame(hkReal stepDelta, hkQsTransform& out) const;

 private:
  const hkaSkeleton* skeleton_;
  hkArray<hkaAnimationControl*> controls_;
  hkReal threshold_ = 0.01f;
};
