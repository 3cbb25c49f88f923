// Animation packages: what the animation layer builds from one animation binder
// (".anibnd"): its skeleton, one entry per animation id (the bound animation, the
// animation's time-act record and three values taken from its time-act events) and the
// binder's time-act data.
//
// Binder layout: the extended layout ends in an entry with the id 9999999. The skeleton
// file is entry 4000000 (extended) or 1000000; the names of shared packages are entries
// 6000000..6000099 (extended) or 4000000..4000099, except that the first of them is a
// tag ("div_data...") or parent ("delay_...") entry when its name says so, which names
// no package; time-act files are described in TaeDat.h.
#pragma once

#include <string>
#include <vector>

#include "Platform/Physics/hkaAnimation.h"
#include "Source/Anim/TaeDat.h"

namespace NS_ZARN {

class DbgMenuNode;
class DbgMenuLabelNode;

// One loaded animation file of an animation binder: its id and its loaded packfile.
struct AnimFile {
  tl_int32 id = -1;
  const hkaAnimationContainer* container = nullptr;
};

// The animation files an anibnd resource has loaded.
struct AnimSet {
  std::vector<AnimFile> files;
};

// Finds the animation set of an anibnd resource already loaded, by resource name (the
// file name without folder and extension); null when it is not loaded.
class AnimSetLookup {
 public:
  virtual const AnimSet* FindLoadedSet(const std::u16string& name) const = 0;
  virtual ~AnimSetLookup() {}
};

struct AnimEntry {
  enum : tl_uint16 { kReference = 1u << 8, kCopy = 1u << 9 };

  tl_int32 id = -1;
  const hkaAnimationBinding* binding = nullptr;
  TaeAnimation tae;
  tl_float32 interpolateTime = 0.0f;
  tl_float32 skipTime = 0.0f;
  tl_uint8 skipByte = 0;
  tl_uint16 flags = 0;
  tl_int32 copiedId = -1;
  AnimEntry* chain = nullptr;  // the entries that copy this one, linked through `next`
  AnimEntry* next = nullptr;

  bool IsReference() const { return (flags & kReference) != 0; }
  // The duration of the bound animation; -1.0 without one.
  tl_float32 GetDuration() const {
    return binding && binding->m_animation ? binding->m_animation->m_duration : -1.0f;
  }
  // Reads the interpolate time (end of the last type-16 event ending after 0) and the skip
  // time and byte (the last type-301 event with parameters ending after 0).
  void ReadTaeValues();
};

// A request to bind or release a shared motion (20-byte records: animation id first, the
// motion fifth).
struct SharedMotionRequest {
  tl_int32 animId = -1;
  tl_int32 reserved[3] = {0, 0, 0};
  const hkaAnimationBinding* motion = nullptr;
};

// Where the decompressed data of the chunked animation kinds is cached (the physics
// manager's cache; none by default).
void SetAnimChunkCache(hkaChunkCache* cache);
hkaChunkCache* GetAnimChunkCache();
// Hands every block of a chunked animation to the cache's release (nothing for the other
// kinds, a null animation or no cache); for owners about to free the animation.
void FlushAnimChunks(const hkaAnimation* animation);

// The translation locks that the loaders of packfiles (physics data, cut skeletons) put
// on a skeleton they loaded in place: every bone whose parent index is greater than 0 is
// locked, then bone 0 is unlocked; other bones keep the file's flag. Nothing for null.
// The skeleton must live in a load buffer its caller owns.
void SetSkeletonTranslationLocks(const hkaSkeleton* skeleton);

class HvkAnim {
 public:
  static constexpr tl_uint32 kExtendedMark = 9999999;
  static constexpr tl_uint32 kMaxCopySteps = 30;

  HvkAnim() {}
  virtual ~HvkAnim();
  HvkAnim(const HvkAnim&) = delete;
  HvkAnim& operator=(const HvkAnim&) = delete;

  // Fills the package from binder bytes and the anibnd resource's own set; shared
  // packages are found through `lookup` (none: no shared packages). False when the
  // binder cannot be read (the package stays empty).
  bool Load(const void* binder, tl_uint32 size, const AnimSet& ownSet, const std::u16string& name,
            const AnimSetLookup* lookup = nullptr);

  const hkaSkeleton* GetSkeleton() const { return skeleton_; }
  const std::u16string& GetName() const { return name_; }
  const TaeDat* GetTaeDat() const { return tae_; }
  tl_int32 GetEntryCount() const { return static_cast<tl_int32>(entries_.size()); }

  AnimEntry* FindEntry(tl_int32 id) const;
  tl_int32 IndexOfAnim(tl_int32 id) const;
  tl_int32 AnimIdAt(tl_int32 index) const;
  AnimEntry* GetEntry(tl_int32 index) const;

  // Entries whose time-act record is a copy take the binding and values of the entry
  // they copy, following copies of copies at most 30 steps.
  void ResolveCopies();
  void ReleaseSharedMotions(const SharedMotionRequest* requests, tl_int32 count);
  void BindSharedMotions(const SharedMotionRequest* requests, tl_int32 count);

  // Debug operations over every entry.
  void ClearInterpolateTimes();
  void ReloadTaeValues();
  void FlushChunkCache();
  // The package page (titled with the package's name) under the parent, with those
  // three operations; built once, nothing without a parent.
  void BuildDebugMenu(DbgMenuNode* parent);
  DbgMenuLabelNode* GetDebugNode() const { return debugNode_; }

 private:
  void Clear();
  void FlushEntry(const AnimEntry& entry) const;

  const hkaSkeleton* skeleton_ = nullptr;
  void* skeletonBuffer_ = nullptr;
  tl_int32 skeletonBufferSize_ = 0;
  std::vector<AnimEntry*> entries_;
  TaeDat* tae_ = nullptr;
  std::u16string name_;
  DbgMenuLabelNode* debugNode_ = nullptr;
};

}  // namespace NS_ZARN
