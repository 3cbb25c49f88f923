/*
 * Matches skeleton bones to model bones by name once, so that later lookups are plain array reads.
 * Two Create overloads only obtain a skeleton and pass it, or null, to the third, which does the
 * matching. Destroy undoes both allocations.
 */
#include "Source/Anim/AniSklToMdlMtx.h"

#include <cstring>
#include <new>

#include "ClassLibrary/Core/Kernel/Memory/TLNew.h"
#include "ClassLibrary/Core/Text/TLTextCodecs.h"
#include "Source/Anim/AnimCtrl.h"

namespace NS_ZARN {

namespace {

// The loop stops at the first difference or at the end of a, so equal stopping characters mean
// both names ended: "ab" against "abc" compares 0 with 'c' and fails.
bool SameName(const tl_wchar* a, const tl_wchar* b) {
  if (!a || !b) return false;
  for (; *a && *a == *b; ++a, ++b) {
  }
  return *a == *b;
}

}  // namespace

AniSklToMdlMtx* AniSklToMdlMtx::Create(const AnimPackageCapsule* skeletonResource, const MdlObj* modelBones,
                                       TLKR::TLAllocator* allocator) {
  const HvkAnim* anim = skeletonResource ? skeletonResource->GetAnim() : nullptr;
  return Create(anim ? anim->GetSkeleton() : nullptr, modelBones, allocator);
}

AniSklToMdlMtx* AniSklToMdlMtx::Create(const AnimCtrl* ctrl, const MdlObj* modelBones, TLKR::TLAllocator* allocator) {
  return Create(ctrl ? ctrl->GetSkeleton() : nullptr, modelBones, allocator);
}

AniSklToMdlMtx* AniSklToMdlMtx::Create(const hkaSkeleton* skeleton, const MdlObj* modelBones,
                                       TLKR::TLAllocator* allocator) {
  if (!skeleton || !modelBones) return nullptr;
  if (!allocator) allocator = TLGetDefaultHeap();
  void* memory = TLAllocate(sizeof(AniSklToMdlMtx), 4, allocator);
  if (!memory) return nullptr;
  AniSklToMdlMtx* map = new (memory) AniSklToMdlMtx();
  // Set before the table is allocated, because the failure path below calls Destroy, which frees
  // through heap_.
  map->heap_ = allocator;
  const tl_int32 bones = skeleton->m_numBones > 0 ? skeleton->m_numBones : 0;
  // A skeleton without bones still requests one element, so a null result means only a failed
  // allocation.
  map->map_ = static_cast<tl_int32*>(TLAllocate(sizeof(tl_int32) * static_cast<tl_size>(bones ? bones : 1), 4,
                                                TLGetDefaultHeap()));
  if (!map->map_) {
    Destroy(map);
    return nullptr;
  }
  map->boneCount_ = bones;
  const tl_int32 primary = modelBones->boneCount < modelBones->recordCount ? modelBones->boneCount
                                                                           : modelBones->recordCount;
  for (tl_int32 b = 0; b < bones; ++b) {
    map->map_[b] = -1;
    const char* narrow = skeleton->m_bones ? skeleton->m_bones[b].m_name : nullptr;
    if (!narrow) continue;
    tl_wchar wide[256];
    tl_size length = std::strlen(narrow);
    // The limit of 255 leaves wide[255] free for the terminator.
    const tl_size units = TLCp932Decode(wide, 255, narrow, &length);
    wide[units] = 0;
    for (tl_int32 m = 0; m < primary; ++m) {
      if (SameName(wide, modelBones->GetBoneName(m))) {
        // With duplicate model names the lowest index wins.
        map->map_[b] = m;
        break;
      }
    }
  }
  return map;
}

void AniSklToMdlMtx::Destroy(AniSklToMdlMtx* map) {
  if (!map) return;
  // Read before the destructor runs, since the member may not be used afterwards.
  TLKR::TLAllocator* heap = map->heap_;
  map->~AniSklToMdlMtx();
  TLDeallocateToHeap(map, heap);
}

AniSklToMdlMtx::~AniSklToMdlMtx() { TLDeallocate(map_); }

}  // namespace NS_ZARN
