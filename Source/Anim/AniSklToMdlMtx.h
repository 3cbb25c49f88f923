// The map from the bones of an animation skeleton to the bones of a model, by bone
// name, through which a pose reaches the model's bone matrices
// (`AnimCtrl::ApplyPoseToMdlMtx`). A skeleton bone is matched against the model's
// first bone group (its counted bones) only; a bone without a match maps to -1 and is
// never written.
#pragma once

#include "ClassLibrary/Core/Kernel/Memory/TLAllocator.h"
#include "Source/Model/MdlObj.h"

struct hkaSkeleton;

namespace NS_ZARN {

class AnimCtrl;
class AnimPackageCapsule;

class AniSklToMdlMtx {
 public:
  // Null when either side is missing or memory runs out. The object comes from the
  // allocator (the default heap when null), the map from the default heap.
  static AniSklToMdlMtx* Create(const AnimPackageCapsule* skeletonResource, const MdlObj* modelBones,
                                TLKR::TLAllocator* allocator);
  // The controller's skeleton against a model's bone table.
  static AniSklToMdlMtx* Create(const AnimCtrl* ctrl, const MdlObj* modelBones, TLKR::TLAllocator* allocator);
  static AniSklToMdlMtx* Create(const hkaSkeleton* skeleton, const MdlObj* modelBones, TLKR::TLAllocator* allocator);
  static void Destroy(AniSklToMdlMtx* map);

  virtual ~AniSklToMdlMtx();
  AniSklToMdlMtx(const AniSklToMdlMtx&) = delete;
  AniSklToMdlMtx& operator=(const AniSklToMdlMtx&) = delete;

  tl_int32 GetBoneCount() const { return boneCount_; }
  // One model bone index (or -1) per skeleton bone, for `AnimCtrl::ApplyPoseToMdlMtx`.
  const tl_int32* GetMap() const { return map_; }
  tl_int32 GetModelBone(tl_int32 skeletonBone) const {
    return skeletonBone >= 0 && skeletonBone < boneCount_ ? map_[skeletonBone] : -1;
  }

 private:
  AniSklToMdlMtx() {}

  TLKR::TLAllocator* heap_ = nullptr;
  tl_int32 boneCount_ = 0;
  tl_int32* map_ = nullptr;
};

}  // namespace NS_ZARN
