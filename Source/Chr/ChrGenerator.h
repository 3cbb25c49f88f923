// Enemy generators: a generator record of a block's map layout (event type 6) names up to
// 32 character parts of the block as its spawn list and up to four regions as spawn
// points. All spawn characters exist from the start; the generator holds back those
// beyond its initial count (their entry's generate bit) and later revives held-back or
// dead ones at its points, one round at a time, up to its maximum of living ones.
//
// Generator parameter block (the event's type data), as read:
//   0 u8 maximum living, 1 u8 generation type (2 starts disabled), 2 i16 respawn limit
//   (negative: none), 4 u16 / 6 u16 fewest / most spawned at once, 8 f32 / 12 f32
//   shortest / longest interval (seconds), 16 u8 initial count, 48 i32 x 4 spawn points
//   (region indices, -1 none), 64 i32 x 32 spawn list (part indices, -1 none).
//
// Main thread only.
#pragma once

#include "ClassLibrary/Core/Kernel/TLTypes.h"
#include "Source/Res/Map/MsbResCap.h"

namespace NS_ZARN {

class ChrIns;
class WorldBlockChr;

constexpr tl_int32 kMsbGeneratorEventType = 6;

class Generator {
 public:
  static constexpr tl_int32 kSpawnCount = 32;
  static constexpr tl_int32 kPointCount = 4;
  static constexpr tl_uint32 kParamSize = 64 + 4 * kSpawnCount;

  // Generator record `index` of the block's layout; `block` is the block whose table
  // holds the spawn characters.
  Generator(const MsbView* layout, tl_int32 index, WorldBlockChr* block);

  void Init();
  void Update(tl_float32 dt);
  // The entity id of the generator's event (-1 without an entity record).
  tl_int32 GetEntityId() const;
  tl_int32 GetRespawnCount() const;
  void AddRespawn();
  bool CanRespawn() const;
  bool IsSpawnOf(const ChrIns* chr) const;
  bool GetPlacement(tl_float32 position[4], tl_float32 angles[4]) const;
  void DrawPoints() const;
  // False when the record has no parameter block the reads fit in.
  bool HasParams() const { return params_ != 0; }

  const MsbView* layout;
  tl_int32 index;
  tl_float32 updateTimer = 0.0f;
  tl_float32 respawnTimer = 0.0f;
  tl_uint8 enabled = 0;
  tl_uint8 waiting = 0;
  tl_int32 lastPoint = -1;
  void* dbgItem = nullptr;
  tl_uint8 drawPoints = 0;

  // The generator's debug node under the parent (nothing without a layout record or a
  // parent); its editors change the layout's parameter block in memory
  // (WorldChrManDebugTools.cpp).
  void CreateDebugNode(class DbgMenuNode* parent, const tl_wchar* label);
  void ReleaseDebugNode();
  // The parameter block's offset in the layout image (0: none).
  tl_uint32 GetParamsOffset() const { return params_; }
  // The character of spawn entry e and its state text ("通常", "死亡", "出待ち"); false
  // when the entry names no character of the block.
  bool GetSpawnDebugInfo(tl_int32 e, ChrIns** chr, const tl_wchar** state) const;

 private:
  struct Spawn {
    ChrIns* chr;
    tl_int32 entryIndex;
  };
  // The spawn characters in list order and how many of them are down.
  tl_int32 Collect(Spawn (&out)[kSpawnCount], tl_int32& down) const;
  bool IsDown(tl_int32 entryIndex) const;
  // The entry index of spawn entry e's part in the block's table; -1 when none.
  tl_int32 SpawnEntryIndex(tl_int32 e) const;
  tl_int32 ValidPointCount() const;
  // The n-th valid spawn point's region index.
  tl_int32 ValidPoint(tl_int32 n) const;
  tl_float32 RandomUnit() const;
  void ReadRegion(tl_int32 region, tl_float32 position[4], tl_float32 angles[4]) const;
  tl_uint8 U8(tl_uint32 at) const;
  tl_int32 S32(tl_uint32 at) const;
  tl_float32 F32(tl_uint32 at) const;

  WorldBlockChr* block_;
  MsbEntry event_;
  tl_uint32 params_ = 0;  // the parameter block's offset in the layout; 0 none
};

}  // namespace NS_ZARN
