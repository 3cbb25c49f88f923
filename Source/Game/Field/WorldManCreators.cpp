/*
 * Forwards creation and tear-down to the four feature managers' singletons, and holds small
 * helpers for shared hit records, group masks and object ids. The record helper hands a record
 * whose last reference goes to an installed function, if there is one.
 */
#include "Source/Game/Field/WorldManCreators.h"

#include "Source/Game/Field/WorldMapPointLightMan.h"
#include "Source/Game/Field/WorldPointMan.h"
#include "Source/Game/Field/WorldSfxMan.h"
#include "Source/Game/Field/WorldSoundMan.h"

namespace NS_ZARN {

namespace {
DmgHitRecordReleaseFn g_hitRecordReleaser = nullptr;
constexpr tl_uint32 kRefCountMask = 0x3FFFFFFFu;
}  // namespace

bool CreateWorldPointManImp(WorldInfo* world) { return WorldPointManImp::Create(world); }
bool CreateWorldSfxManImp(WorldInfo* world) { return WorldSfxManImp::Create(world); }
bool CreateWorldSoundManImp(WorldInfo* world) { return WorldSoundManImp::Create(world); }
bool CreateWorldMapPointLightManImp(WorldInfo* world) { return WorldMapPointLightManImp::Create(world); }

void DestroyWorldFeatureManagers() {
  WorldMapPointLightManImp::Destroy();
  WorldSfxManImp::Destroy();
  WorldSoundManImp::Destroy();
  WorldPointManImp::Destroy();
}

void SetDmgHitRecordReleaser(DmgHitRecordReleaseFn fn) { g_hitRecordReleaser = fn; }

DmgSharedHitRecord* ReleaseSharedHitRecord(DmgSharedHitRecord* record) {
  if (!record) return nullptr;
  tl_uint32& word = record->words[3];
  const tl_uint32 count = word & kRefCountMask;
  // The count is masked again so that the subtraction cannot reach the two flag bits: 0xC0000001
  // becomes 0xC0000000, and as the old count was 1 the releaser is called.
  word = (word & ~kRefCountMask) | ((count - 1) & kRefCountMask);
  if (count == 1 && g_hitRecordReleaser) g_hitRecordReleaser(record);
  return nullptr;
}

void GroupMaskOr(DrawGroupMask* out, const DrawGroupMask& a, const DrawGroupMask& b) {
  for (int w = 0; w < 4; ++w) out->words[w] = a.words[w] | b.words[w];
}

DrawGroupMask& GroupMaskOrAssign(DrawGroupMask& a, const DrawGroupMask& b) {
  // Output and first input may be the same mask, since each word is read before it is written.
  GroupMaskOr(&a, a, b);
  return a;
}

ObjIns* WorldObjManImp::GetObjInsById(tl_int32 id) {
  if (id < 0) return nullptr;
  // For example, id 0x00300005 asks block 3 for object 5.
  WorldBlockObj* block = GetBlock((id >> 20) & 0xFF);
  return block ? block->GetObjIns(id & 0xFFFFF) : nullptr;
}

}  // namespace NS_ZARN
