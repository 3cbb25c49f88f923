// Placed effects: the layout's effect events (kind 2), one SfxIns each. Every frame an
// instance's effect exists while it is enabled and its map part is in the block's draw
// groups, and is shown while the part is also in the block's display groups. Event
// scripts enable and disable instances by entity id. Main thread only.
#pragma once

#include "Source/Field/WorldFeature.h"
#include "Source/Field/WorldFeatureSeams.h"

namespace NS_ZARN {

class DbgMenuDraw;
class DbgMenuItem;
class DbgMenuItemNode;
struct DbgMenuInput;

struct SfxIns {
  enum : tl_uint32 { kAreaMask = 0x1F, kReady = 0x20, kShown = 0x40, kEnabled = 0x80, kDebugMark = 0x100 };
  DrawGroupMask drawGroups = {};
  tl_int32 handle = kNoFeatureHandle;
  tl_uint32 flags = 0;
  tl_uint32 effect = 0;
  DbgMenuItem* debugItem = nullptr;
};

class WorldBlockSfx;
typedef WorldAreaFeature<WorldBlockSfx> WorldAreaSfx;

class WorldBlockSfx : public WorldBlockFeature<SfxIns, WorldBlockSfx, WorldAreaSfx> {
 public:
  static constexpr tl_int32 kEventKind = kMapEventSfx;

  // Written by the field every frame: the draw groups and the display groups.
  DrawGroupMask& DrawGroups() { return drawGroups_; }
  DrawGroupMask& DispGroups() { return dispGroups_; }

  void InitIns(SfxIns& ins, const MsbView& layout, MsbEntry event, tl_int32 index);
  void ReleaseIns(SfxIns& ins);
  // One instance's frame with this block's masks.
  void UpdateIns(SfxIns& ins);
  void Spawn(SfxIns& ins);
  // Where the instances' debug items go: the manager's node, when there is one.
  void SetDebugParent(DbgMenuItemNode* const* parent) { debugParent_ = parent; }

 private:
  static void DebugItemUpdate(WorldBlockSfx* block, const DbgMenuInput& input, tl_int32 index);
  static void DebugItemDraw(WorldBlockSfx* block, DbgMenuDraw& draw, tl_int32 index);

  DbgMenuItemNode* const* debugParent_ = nullptr;
  DrawGroupMask drawGroups_ = {};
  DrawGroupMask dispGroups_ = {};
};

class WorldSfxManImp : public WorldInsFeatureMan<WorldAreaSfx, WorldBlockSfx, SfxIns> {
 public:
  explicit WorldSfxManImp(WorldInfo* world);
  ~WorldSfxManImp() override;

  static bool Create(WorldInfo* world);
  static void Destroy();
  static WorldSfxManImp* GetInstance();

  void Update();
  bool EnableByHandle(tl_int32 handle);
  // Clears the enable bit; a spawned effect is deleted at once (keepSuccessor: the
  // handle follows the instance's successor; else the whole tree goes).
  bool DisableByHandle(tl_int32 handle, bool keepSuccessor);

  tl_int32 GetMaxNum() const { return maxNum_; }
  tl_int32 GetReadyNum() const { return readyNum_; }
  tl_int32 GetVisibleNum() const { return visibleNum_; }
  // The "WORLD SFX MAN" node with its counter line under the debug menu's parent for it
  // (nothing without one); instances made from then on add their items there.
  void BuildDebugPage(DbgMenuItemNode* parent);
  DbgMenuItemNode* GetDebugNode() const { return debugNode_; }

 private:
  static void DebugCountsDraw(WorldSfxManImp* man, DbgMenuDraw& draw, tl_int32 param);

  DbgMenuItemNode* debugNode_ = nullptr;
  tl_int32 maxNum_ = 0;
  tl_int32 readyNum_ = 0;
  tl_int32 visibleNum_ = 0;
};

}  // namespace NS_ZARN
