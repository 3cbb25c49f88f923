// Placed point lights: the layout's light events (kind 0), one MapPointLightIns each.
// An instance holds one of the point-light manager's lights while its map part is in
// the block's display groups and it is enabled, and gives it back otherwise. Main
// thread only.
#pragma once

#include "Source/Field/WorldFeature.h"
#include "Source/Field/WorldFeatureSeams.h"

namespace NS_ZARN {

class DbgMenuDraw;
class DbgMenuItem;
class DbgMenuItemNode;
struct DbgMenuInput;

struct MapPointLightIns {
  enum : tl_uint32 { kLit = 0x1, kEnabled = 0x2, kDebugDisplay = 0x4 };
  DrawGroupMask drawGroups = {};
  tl_int32 handle = kNoFeatureHandle;
  tl_uint32 flags = 0;
  tl_int32 light = -1;
  DbgMenuItem* debugItem = nullptr;
};

class WorldBlockMapPointLight;
typedef WorldAreaFeature<WorldBlockMapPointLight> WorldAreaMapPointLight;

class WorldBlockMapPointLight
    : public WorldBlockFeature<MapPointLightIns, WorldBlockMapPointLight, WorldAreaMapPointLight> {
 public:
  static constexpr tl_int32 kEventKind = kMapEventLight;
  // The kind every placed light is taken with.
  static constexpr tl_int32 kLightKind = 3;

  DrawGroupMask& DispGroups() { return dispGroups_; }

  void InitIns(MapPointLightIns& ins, const MsbView& layout, MsbEntry event, tl_int32 index);
  void ReleaseIns(MapPointLightIns& ins);
  void SetDebugParent(DbgMenuItemNode* const* parent) { debugParent_ = parent; }
  void UpdateIns(MapPointLightIns& ins);

 private:
  bool LightUp(MapPointLightIns& ins);

  void MakeDebugItem(MapPointLightIns& ins, tl_int32 index);
  void RemoveDebugItem(MapPointLightIns& ins);
  static void DebugItemUpdate(WorldBlockMapPointLight* block, const DbgMenuInput& input, tl_int32 index);
  static void DebugItemDraw(WorldBlockMapPointLight* block, DbgMenuDraw& draw, tl_int32 index);

  DrawGroupMask dispGroups_ = {};
  DbgMenuItemNode* const* debugParent_ = nullptr;
};

class WorldMapPointLightManImp
    : public WorldInsFeatureMan<WorldAreaMapPointLight, WorldBlockMapPointLight, MapPointLightIns> {
 public:
  explicit WorldMapPointLightManImp(WorldInfo* world);
  ~WorldMapPointLightManImp() override;

  static bool Create(WorldInfo* world);
  static void Destroy();
  static WorldMapPointLightManImp* GetInstance();

  void Update();
  bool EnableByHandle(tl_int32 handle);
  bool DisableByHandle(tl_int32 handle);
  // The "WORLD MAP_POINT_LIGHT MAN" node with its counter line and the debug-draw switch under the debug
  // menu's parent for it (nothing without one); instances made from then on add their
  // items there.
  void BuildDebugPage(DbgMenuItemNode* parent);
  DbgMenuItemNode* GetDebugNode() const { return debugNode_; }
  bool IsDebugDrawOn() const { return debugDraw_; }
  void SetDebugDraw(bool on) { debugDraw_ = on; }

  tl_int32 GetMaxNum() const { return maxNum_; }
  tl_int32 GetVisibleNum() const { return visibleNum_; }

 private:
  // The regions of the instances in view with their debug display bit (the switch on).
  void DrawDebugRegions();
  void RemoveDebugPage();
  static void DebugCountsDraw(WorldMapPointLightManImp* man, DbgMenuDraw& draw, tl_int32 param);

  DbgMenuItemNode* debugNode_ = nullptr;
  bool debugDraw_ = false;
  tl_int32 maxNum_ = 0;
  tl_int32 visibleNum_ = 0;
};

}  // namespace NS_ZARN
