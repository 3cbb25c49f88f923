// Physics and animation packfiles as resources: HkxMan keeps one HkxResCap per file
// name. A capsule loads its packfile once into a 16-aligned buffer of its own, picks out
// the objects the game uses (the animation container's skeletons, animations and
// bindings, the physics data, the ragdoll, the two skeleton mappers, the scene), locks the
// translation of the first skeleton's bones below the root, flags the ragdoll bodies that
// the animation-to-ragdoll mapping does not reach, and reports scene content that does
// not belong in the game's files (as an error trace; the load goes on). The buffer goes
// to the deferred deletes (list 2) when the capsule dies; its kit objects are released
// there.
//
// Names fall in groups by their first five characters (case-insensitive, "0" any digit):
// "l0000" 1 (low-detail hits), "h0000" 2 (high-detail hits), "c0000" 3 (characters),
// "o0000" 4 (objects), anything else 6; group 5 (parts) is chosen by no name. With a
// debug root the manager hangs "HKX MAN" and a node per group under it, each capsule an
// item of its group's node.
//
// Main thread only (the thread that updates the resource capsules).
#pragma once

#include "ClassLibrary/Core/Util/TLVector.h"
#include "Source/Res/ResKindMan.h"

struct hkaSkeleton;
struct hkaAnimation;
struct hkaAnimationBinding;
struct hkaRagdollInstance;
struct hkaSkeletonMapper;
struct hkxScene;
class hkpPhysicsData;

namespace NS_ZARN {

class DbgMenuNode;
class DbgMenuItemNode;

class HkxResCap : public ResCap {
  TL_DECLARE_RUNTIME_CLASS();

 public:
  HkxResCap() {}
  // The flags go; the buffer goes to the deferred deletes (list 2), or is unloaded and
  // freed at once without them; the debug item is removed.
  ~HkxResCap() override;

  // Loads the packfile (once per capsule; see the file comment). Missing bytes leave the
  // capsule empty with its debug item; a file the reader refuses leaves it empty without.
  void Load(const void* bytes, tl_uint32 size);

  // The rigid bodies of the physics data's first system (0 without).
  tl_int32 GetRigidBodyCount() const;
  void RemoveDebugItem();

  void* GetPackfileBuffer() const { return buffer_; }
  tl_int32 GetPackfileBufferSize() const { return bufferSize_; }
  const hkaSkeleton* GetSkeletons() const { return skeletons_; }
  const hkaAnimation* GetAnimations() const { return animations_; }
  const hkaAnimationBinding* GetBindings() const { return bindings_; }
  hkpPhysicsData* GetPhysicsData() const { return physicsData_; }
  const hkaRagdollInstance* GetRagdoll() const { return ragdoll_; }
  const hkaSkeletonMapper* GetAnimToRagdollMapper() const { return animToRagdoll_; }
  const hkaSkeletonMapper* GetRagdollToAnimMapper() const { return ragdollToAnim_; }
  const hkxScene* GetScene() const { return scene_; }
  tl_int32 GetSkeletonCount() const { return skeletonCount_; }
  tl_int32 GetAnimationCount() const { return animationCount_; }
  tl_int32 GetBindingCount() const { return bindingCount_; }
  tl_int32 GetSecondSkeletonBoneCount() const { return secondSkeletonBoneCount_; }
  // One byte per ragdoll body (1: not reached from the animation), or null.
  const tl_uint8* GetUnmappedBodyFlags() const { return unmappedBodyFlags_; }
  tl_uint32 GetFileSize() const { return fileSize_; }

 private:
  void FlagUnmappedBodies();
  void ReportScene(const hkxScene& scene) const;

  void* buffer_ = nullptr;
  tl_int32 bufferSize_ = 0;
  const hkaSkeleton* skeletons_ = nullptr;
  const hkaAnimation* animations_ = nullptr;
  const hkaAnimationBinding* bindings_ = nullptr;
  hkpPhysicsData* physicsData_ = nullptr;
  const hkaRagdollInstance* ragdoll_ = nullptr;
  const hkaSkeletonMapper* animToRagdoll_ = nullptr;
  const hkaSkeletonMapper* ragdollToAnim_ = nullptr;
  const hkxScene* scene_ = nullptr;
  tl_int32 skeletonCount_ = 0;
  tl_int32 animationCount_ = 0;
  tl_int32 bindingCount_ = 0;
  tl_int32 secondSkeletonBoneCount_ = 0;
  tl_uint8* unmappedBodyFlags_ = nullptr;
  tl_uint32 fileSize_ = 0;
};

class HkxMan : public ResKindMan<HkxMan, HkxResCap> {
 public:
  static constexpr tl_uint32 kBuckets = 233;
  static constexpr tl_int32 kGroups = 7;

  // Makes the one manager (true when it exists already) with its debug nodes under the
  // root when there is one, and installs it as the receiver of ".hkx" file capsules.
  static bool Create(DbgMenuNode* debugRoot = nullptr);
  // Removes the receiver and the debug nodes and deletes the manager.
  static void Destroy();
  ~HkxMan() override;

  // The capsule of the name with one more reference; a new capsule loads the bytes
  // (those of a name already loaded are not looked at). Null only when no capsule can
  // be made.
  HkxResCap* LoadHkx(const tl_wchar* name, const void* bytes, tl_uint32 size);
  // One reference less; the last one (with no hold) removes and deletes the capsule.
  void ReleaseHkx(HkxResCap* capsule);
  HkxResCap* FindHkx(const tl_wchar* name) const { return FindCap(name); }

  // The name group (see the file comment; 6 for null or fewer than five characters).
  static tl_int32 GetGroup(const tl_wchar* name);
  // The debug node of the name's group, or null.
  DbgMenuItemNode* GetGroupNode(const tl_wchar* name) const;
  DbgMenuItemNode* GetDebugNode(tl_int32 index) const {
    return index >= 0 && index < kGroups ? nodes_[index] : nullptr;
  }
  // Appends every capsule of the group (0: all) to the list; answers how many.
  tl_int32 CountGroup(tl_int32 group, TLUT::TLVector<HkxResCap*>& out) const;

 private:
  friend class ResKindMan<HkxMan, HkxResCap>;
  HkxMan() {}
  void BuildDebugNodes(DbgMenuNode* root);

  DbgMenuItemNode* nodes_[kGroups] = {};
};

}  // namespace NS_ZARN
