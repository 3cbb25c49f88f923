// Placed point lights: the layout's light events (kind 0), one MapPointLightIns each.
// An instance holds one of the point-light manager's lights while its map part is in
// the block's display groups and it is enabled, and gives it back otherwise. Main
// thread only.
#pragma once

#include "Source/Game/Field/WorldFeature.h"
#include "Source/Game/Field/WorldFeatureSeams.h"

namespace NS_ZARN {

struct MapPointLightIns {
  enum : tl_uint32 { kLit = 0x1, kEnabled = 0x2, kDebugDisplay = 0x4 };
  DrawGroupMask drawGroups = {};
  tl_int32 handle = kNoFeatureHandle;
  tl_uint32 flags = 0;
  tl_int32 light = -1;
  void* debugItem = nullptr;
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
  void UpdateIns(MapPointLightIns& ins);

 private:
  bool LightUp(MapPointLightIns& ins);

  DrawGroupMask dispGroups_ = {};
};

class WorldMapPointLightManImp
    : public WorldInsFeatureMan<WorldAreaMapPointLight, WorldBlockMapPointLight, MapPointLightIns> {
 public:
  explicit WorldMapPointLightManImp(WorldInfo* world) : WorldInsFeatureMan(world) {}
  ~WorldMapPointLightManImp() override { ReleaseAllBlocks(); }

  static bool Create(WorldInfo* world);
  static void Destroy();
  static WorldMapPointLightManImp* GetInstance();

  void Update();
  bool EnableByHandle(tl_int32 handle);
  bool DisableByHandle(tl_int32 handle);

  tl_int32 GetMaxNum() const { return maxNum_; }
  tl_int32 GetVisibleNum() const { return visibleNum_; }

 private:
  void* debugNode_ = nullptr;
  tl_int32 maxNum_ = 0;
  tl_int32 visibleNum_ = 0;
};

}  // namespace NS_ZARN
