// Small shared operations of the world units: the creators of the world managers built
// so far (each makes its singleton once), the release of a shared hit record, the
// group-mask helpers and the object lookup by id.
#pragma once

#include "Source/Game/Field/WorldObjects.h"
#include "Source/Game/Field/WorldInfo.h"

namespace NS_ZARN {

// Each does nothing when its manager exists; false only when it had to be made and
// memory was short.
bool CreateWorldPointManImp(WorldInfo* world);
bool CreateWorldSfxManImp(WorldInfo* world);
bool CreateWorldSoundManImp(WorldInfo* world);
bool CreateWorldMapPointLightManImp(WorldInfo* world);
// Field tear-down: point lights, effects, sounds, then points last.
void DestroyWorldFeatureManagers();

// A hit record shared between hits: its fourth word holds a 30-bit reference count and
// two flag bits above it.
struct DmgSharedHitRecord {
  tl_uint32 words[4];
};
typedef void (*DmgHitRecordReleaseFn)(DmgSharedHitRecord* record);
// Where a record goes when its last reference is released (the hit-record manager).
void SetDmgHitRecordReleaser(DmgHitRecordReleaseFn fn);
// Drops one reference, keeping the flag bits; the last one hands the record to the
// hit-record manager. Answers null, for the caller to store in place of its pointer.
DmgSharedHitRecord* ReleaseSharedHitRecord(DmgSharedHitRecord* record);

// Group masks.
void GroupMaskOr(DrawGroupMask* out, const DrawGroupMask& a, const DrawGroupMask& b);
DrawGroupMask& GroupMaskOrAssign(DrawGroupMask& a, const DrawGroupMask& b);

// The objects of the blocks, by id (block index in bits 20-27, index in bits 0-19).
class WorldObjManImp {
 public:
  explicit WorldObjManImp(tl_int32 blockCount) : blockCount_(blockCount) {}
  tl_int32 GetBlockCount() const { return blockCount_; }
  WorldBlockObj* GetBlock(tl_int32 i) { return i >= 0 && i < blockCount_ ? &blocks_[i] : nullptr; }
  // Null for a negative id, a block at or above the count or an index at or above the
  // block's object count.
  ObjIns* GetObjInsById(tl_int32 id);

 private:
  tl_int32 blockCount_;
  WorldBlockObj blocks_[kWorldMaxBlocks];
};

}  // namespace NS_ZARN
