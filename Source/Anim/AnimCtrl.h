// The animation controller of one skeleton: a fixed number of slots, each an animation
// control of the kit bound to one animation of the owner's animation table. Each frame
// it advances the slots, computes their cross-fade weights, extracts the root motion,
// lets the animated skeleton step the controls, applies the upper-body bone masks and
// hands back the pose, which the owner samples and writes into the model's bone
// matrices.
//
// Slots are addressed by `AnimPlayHandle`s: slot index in bits 0-15, the slot's
// generation in bits 16-31, all bits set for none. A stale handle answers the neutral
// values (-1, -1.0, 0, false).
#pragma once

#include "ClassLibrary/Core/Kernel/Memory/TLAllocator.h"
#include "Platform/Physics/hkaAnimation.h"
#include "Source/Anim/ChrAnimTable.h"
#include "Source/Anim/TaeEvent.h"
#include "Source/Model/MdlMtx.h"

namespace NS_ZARN {

class AnimDebugDrawSink;
class DbgMenuNode;
class DbgMenuItemNode;
class DbgMenuDraw;

typedef tl_uint32 AnimPlayHandle;
constexpr AnimPlayHandle kInvalidAnimPlayHandle = 0xFFFFFFFFu;

class AnimCtrl;

struct AnimSlot {
  enum State : tl_int32 { kFree = 0, kPlaying = 1, kFadingIn = 2, kFadingOut = 3, kToRelease = 4 };

  tl_uint16 index = 0;
  tl_uint16 generation = 0;
  ZarnDefaultAnimationControl* control = nullptr;
  hkaDefaultAnimationControlListener* listener = nullptr;
  AnimCtrl* owner = nullptr;
  AnimEntry* entry = nullptr;
  tl_float32 elapsed = 0.0f;
  tl_int32 rank = 0;
  const tl_uint8* mask = nullptr;
  tl_uint8 maskIndex = 0;
  tl_uint8 partial = 0;
  tl_uint8 maskKeepsWeight = 1;
  tl_float32 savedWeight = 0.0f;
  tl_float32 frameWeight = 1.0f;
  tl_float32 fadeOutStartWeight = 1.0f;
  tl_uint8 keepTimeOnFadeOut = 0;
  tl_int32 state = kFree;
  tl_uint8 loop = 0;
  tl_float32 stepStartTime = -1.0f;
  AnimPlayHandle fadeFrom = kInvalidAnimPlayHandle;
  tl_float32 fadeTotal = 0.0f;
  tl_float32 fadeRemaining = 0.0f;
  tl_uint8 weightApplied = 0;

  bool IsBusy() const { return state != kFree; }
  AnimPlayHandle Handle() const { return (static_cast<tl_uint32>(generation) << 16) | index; }
};

class AnimCtrl {
 public:
  enum : tl_int32 { kOffsetNormal = 0, kOffsetNpcParam2 = 1, kOffsetTimeAct = 2, kOffsetSpecialEffect = 3 };

  // Null when the resource, its package or skeleton is missing, or memory runs out.
  static AnimCtrl* Create(AnimPackageCapsule* skeletonResource, TLKR::TLAllocator* heap, tl_uint32 slotCount,
                          tl_uint32 tableCapacity, bool buildMasks);
  static void Destroy(AnimCtrl* ctrl);

  // ---- playing
  AnimPlayHandle Play(tl_int32 id, tl_float32 blendTime, tl_int8 loop, AnimPlayHandle previous, tl_uint32 maskIndex,
                      bool partial);
  void FadeOutSlot(AnimPlayHandle handle, tl_float32 time);
  void StopSlot(AnimPlayHandle handle);
  void SetSlotFadeIn(AnimPlayHandle handle, tl_float32 time);
  void ReleaseAllSlots();
  void EvictSlot();
  // The slot a play would take (null when none).
  AnimSlot* FindFreeSlot();

  // ---- slot queries and settings
  tl_int32 GetSlotAnimId(AnimPlayHandle handle) const;
  tl_float32 GetSlotLocalTime(AnimPlayHandle handle) const;
  void SetSlotLocalTime(AnimPlayHandle handle, tl_float32 time);
  tl_float32 GetSlotAnimDuration(AnimPlayHandle handle) const;
  tl_float32 GetSlotRemainingTime(AnimPlayHandle handle) const;
  tl_uint32 GetSlotLoopCount(AnimPlayHandle handle) const;
  bool GetSlotLoop(AnimPlayHandle handle) const;
  bool IsSlotActive(AnimPlayHandle handle) const;
  bool IsSlotPlaying(AnimPlayHandle handle) const;
  bool IsSlotFadingOut(AnimPlayHandle handle) const;
  void SetSlotMasterWeight(AnimPlayHandle handle, tl_float32 weight);
  void SetSlotPlaybackSpeed(AnimPlayHandle handle, tl_float32 speed);
  void SetSlotKeepTimeOnFadeOut(AnimPlayHandle handle, bool keep);
  // The slot of a valid handle, else null.
  AnimSlot* GetSlot(AnimPlayHandle handle) const;
  // The flags word of the table entry a valid handle's slot plays (0 for none).
  tl_uint32 GetSlotEntryFlags(AnimPlayHandle handle) const;
  // Where the animation of a valid handle's slot stands in the table: its package's place
  // << 24 | its index in the package (low 24 bits); 0 for none.
  tl_uint32 GetSlotTableWord(AnimPlayHandle handle) const;

  // ---- ids and the table (resolved through the id offsets, special effect first)
  tl_int32 ResolveAnimId(tl_int32 id) const;
  bool HasAnim(tl_int32 id) const;
  tl_float32 GetAnimDuration(tl_int32 id) const;
  tl_float32 GetAnimInterpolateTime(tl_int32 id) const;
  tl_float32 GetAnimSkipTime(tl_int32 id) const;
  tl_uint8 GetAnimSkipByte(tl_int32 id) const;
  tl_float32 GetLocalTimeOfAnim(tl_int32 id) const;
  bool HasAnimExact(tl_int32 id) const;
  tl_float32 GetAnimDurationExact(tl_int32 id) const;
  tl_float32 GetAnimInterpolateTimeExact(tl_int32 id) const;
  tl_float32 GetAnimSkipTimeExact(tl_int32 id) const;
  tl_uint8 GetAnimSkipByteExact(tl_int32 id) const;
  tl_float32 GetLocalTimeOfAnimExact(tl_int32 id) const;

  // ---- per frame
  hkaPose* Update(tl_float32 dt, hkQsTransform* rootMotion, hkQsTransform* skipRootMotion, tl_int32* skipCount);
  void SamplePose();
  // Writes every mapped bone's model-space transform into the model's matrix for it
  // (`boneMap[bone]`, -1 skips; null maps bone i to model bone i) and sets mode 1.
  void ApplyPoseToMdlMtx(MdlMtx* matrices, const tl_int32* boneMap);
  // The same multiplied by the world matrix, mode 2.
  void ApplyPoseToMdlMtxWorld(const Mtx44* world, MdlMtx* matrices, const tl_int32* boneMap);
  // Fires the time-act events of a playing slot for the time that passed since the
  // previous frame; the number handed over.
  tl_int32 DispatchPlayingAnimation(AnimPlayHandle handle, TaeAnimEvent& handler) const;

  // ---- the owner's settings
  void SetAnimIdOffset(tl_int32 which, tl_int32 offset) {
    if (which >= 0 && which < 4) idOffsets_[which] = offset;
  }
  tl_int32 GetAnimIdOffset(tl_int32 which) const { return which >= 0 && which < 4 ? idOffsets_[which] : 0; }
  void SetPendingTimeAdvance(tl_float32 t) { pendingAdvance_ = t; }
  tl_float32 GetPendingTimeAdvance() const { return pendingAdvance_; }
  void SetGameSpeed(tl_float32 s) { gameSpeed_ = s; }
  void SetDebugPlaySpeed(tl_float32 s) { debugSpeed_ = s; }
  void SetMovingAnimation(bool moving) { moving_ = moving ? 1 : 0; }
  bool IsMovingAnimation() const { return moving_ != 0; }
  void SetForcedFadeOut(bool forced) { forcedFadeOut_ = forced; }
  void SetSkipSpreadCount(tl_int32 n) { skipSpread_ = n; }
  void SetOwnerName(const tl_wchar* name) { ownerName_ = name; }

  tl_uint32 GetSlotCount() const { return slotCount_; }
  AnimSlot* GetSlotAt(tl_uint32 i) const { return i < slotCount_ ? &slots_[i] : nullptr; }
  ChrAnimTable* GetTable() const { return table_; }
  hkaAnimatedSkeleton* GetAnimatedSkeleton() const { return animated_; }
  hkaPose* GetPose() const { return pose_; }
  const tl_uint8* GetBoneMask(tl_uint32 i) const { return i < 4 ? masks_[i] : nullptr; }
  const hkVector4& GetLastRootMotion() const { return lastRootMotion_; }
  bool HasNewRootMotionSample() const { return newSample_ != 0; }

  // Releases every busy slot with a bound entry that loops or has completed no cycle (a
  // package is going away).
  void ReleaseSlotsOfPackage();

  // The skeleton's bone of that name (byte-exact), -1 when none.
  tl_int32 FindBoneIndex(const char* name) const;
  const hkaSkeleton* GetSkeleton() const { return skeleton_; }

  // ---- debugging
  // One entry of the root-motion trace: a world position and that position plus the
  // step's root motion.
  struct MotionTrace {
    Vec4 position;
    Vec4 moved;
  };
  static constexpr tl_int32 kMotionTraceSize = 300;

  // The "Animation" page under the parent (built once; nothing without a parent).
  void BuildDebugMenu(DbgMenuNode* parent);
  DbgMenuItemNode* GetDebugNode() const { return debugNode_; }
  // The "Animation" and "TrackTable" pages taken out of the menu (their parent goes).
  void RemoveDebugMenu();
  // The "TrackTable" page, built on demand under the "Animation" page.
  DbgMenuItemNode* BuildTrackTablePage();
  DbgMenuItemNode* GetTrackTablePage() const { return trackTablePage_; }
  // The page's value lines by number (0 id offsets, 1 root motion, 2 moving, 3 the busy
  // slots, 4 the track-table entry).
  void DrawDebugLine(DbgMenuDraw& draw, tl_int32 line) const;
  // After an update, with the owner's world position: while "Draw Extract Motion" is on,
  // an update that produced a root-motion sample adds a trace entry (the oldest is
  // overwritten when the ring is full); switched off, the ring is freed.
  void RecordMotionTrace(const Vec4& worldPosition);
  // The model viewer's form: the position goes into the ring's next entry as it is.
  void PushMotionTracePosition(const Vec4& worldPosition);
  tl_int32 GetMotionTraceCount() const { return traceCount_; }
  // Entry i, oldest first (null past the end).
  const MotionTrace* GetMotionTrace(tl_int32 i) const;
  // The switched drawings with the owner's world matrix (row vectors).
  void DebugDraw(const Mtx44& world, AnimDebugDrawSink* sink);

  bool drawSkeleton = false;
  bool drawBoneNames = false;
  bool drawExtractMotion = false;
  bool slotLog = false;

 private:
  AnimCtrl() {}
  ~AnimCtrl();
  bool Build(AnimPackageCapsule* resource, tl_uint32 slotCount, tl_uint32 tableCapacity, bool buildMasks);
  void BuildMasks();
  // Frees the debug pages and the motion trace.
  void ReleaseDebugState();
  bool StartSlot(AnimSlot& slot, tl_int32 id, tl_int8 loop);
  void ReleaseSlot(AnimSlot& slot);
  void FadeOutStep(AnimSlot& slot, tl_float32 step);
  void ExtractRootMotion(tl_float32 step, hkQsTransform& out);
  void ApplyTrackWeights();
  AnimEntry* FindBound(tl_int32 id) const;
  tl_float32 LocalTimeOf(tl_int32 id) const;

  TLKR::TLAllocator* heap_ = nullptr;
  tl_uint32 slotCount_ = 0;
  AnimSlot* slots_ = nullptr;
  ChrAnimTable* table_ = nullptr;
  hkaAnimatedSkeleton* animated_ = nullptr;
  hkaPose* pose_ = nullptr;
  const hkaSkeleton* skeleton_ = nullptr;
  tl_uint8* masks_[4] = {nullptr, nullptr, nullptr, nullptr};
  NoLoopAnimCtrlListener* noLoopListener_ = nullptr;
  LoopAnimCtrlListener* loopListener_ = nullptr;
  const tl_wchar* ownerName_ = nullptr;
  tl_int32 idOffsets_[4] = {0, 0, 0, 0};
  tl_float32 pendingAdvance_ = -1.0f;
  tl_int32 skipSpread_ = 5;
  tl_float32 gameSpeed_ = 1.0f;
  tl_uint8 moving_ = 0;
  void* samplingJob_ = nullptr;
  tl_float32 debugSpeed_ = 1.0f;
  hkVector4 lastRootMotion_{0, 0, 0, 1};
  tl_uint8 newSample_ = 0;
  bool forcedFadeOut_ = true;
  bool specialBlendType_ = true;
  DbgMenuItemNode* debugNode_ = nullptr;
  DbgMenuItemNode* trackTablePage_ = nullptr;
  MotionTrace* trace_ = nullptr;
  tl_int32 traceCount_ = 0;
  tl_int32 traceNext_ = 0;
};

// The fade curve s(t) = 3t^2 - 2t^3, not clamped.
inline tl_float32 AnimFadeCurve(tl_float32 t) { return 3.0f * t * t - 2.0f * t * t * t; }
// Where a fade stands, 0 at its start and 1 at its end, from its whole time and the time
// left: held within 0..1 whatever the times (a blend time of a few microseconds from a
// file makes the quotient huge, and a time that is not a number leaves the fade done).
inline tl_float32 AnimFadePosition(tl_float32 total, tl_float32 remaining) {
  const tl_float32 t = (total - remaining) / total;
  if (t >= 1.0f || t != t) return 1.0f;
  return t > 0.0f ? t : 0.0f;
}

// Whether two animation ids differ in either 16-bit half (the upper half first).
inline bool AnimIdDiffers(tl_uint32 a, tl_uint32 b) { return (a >> 16) != (b >> 16) || (a & 0xFFFFu) != (b & 0xFFFFu); }

// Every slot let go, then the animation played with blend time -1, no previous slot,
// mask 0, not partial; the new slot's handle (invalid without a control).
AnimPlayHandle RestartAnimation(AnimCtrl* ctrl, tl_int32 id, tl_int8 loop);

}  // namespace NS_ZARN
