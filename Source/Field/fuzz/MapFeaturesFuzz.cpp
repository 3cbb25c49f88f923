// The placed-feature managers over a layout of any bytes: the layout is loaded for two
// blocks of one world; the map parts build, step, colour and export the first; the
// point, effect, sound and point-light managers load both blocks, run frames with every group shown, look every entity id up and turn every
// readable point into a region; then the blocks are released. Nothing may crash, the
// merged entity-id table must stay sorted, every id found must lead back to a point, and
// a counted point entry reads unless the layout view holds it as none.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "Source/Field/WorldMapMan.h"
#include "Source/Field/WorldMapPointLightMan.h"
#include "Source/Field/WorldPointMan.h"
#include "Source/Field/WorldRes.h"
#include "Source/Field/WorldSfxMan.h"
#include "Source/Field/WorldSoundMan.h"
#include "Source/Field/ZarnRegion.h"

using namespace NS_ZARN;

namespace {

void CheckTable(const EntityIdTable& t) {
  tl_int32 last = INT32_MIN;
  for (tl_int32 i = 0; i < t.GetChunkCount(); ++i) {
    const EntityIdTable::Chunk& c = t.GetChunk(i);
    if (c.count <= 0 || !c.pairs || c.minId != c.pairs[0].entityId || c.maxId != c.pairs[c.count - 1].entityId) {
      std::abort();
    }
    for (tl_int32 k = 0; k < c.count; ++k) {
      if (c.pairs[k].entityId < last) std::abort();
      last = c.pairs[k].entityId;
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const bool made = MsbMan::Create();
  (void)made;
  MsbResCap* layout = MsbMan::GetInstance()->LoadMsb(u"m10_00_00_00", data, static_cast<tl_uint32>(size));
  if (!layout) return 0;
  {
    WorldInfoOwner world;
    const tl_uint32 ids[] = {0x0A000000u, 0x0B000000u};
    if (!world.BuildFromMapIdSet(ids, 2)) std::abort();
    for (tl_int32 b = 0; b < 2; ++b) world.GetBlockInfo(b)->SetActiveFiles(layout, nullptr, nullptr, nullptr, nullptr);
    WorldPointManImp points(&world);
    WorldSfxManImp sfx(&world);
    WorldSoundManImp sound(&world);
    WorldMapPointLightManImp lights(&world);
    sound.SetPlayAllowed(1);
    for (tl_int32 b = 0; b < 2; ++b) {
      points.LoadBlock(b);
      sfx.LoadBlock(b);
      sound.LoadBlock(b);
      lights.LoadBlock(b);
      sfx.GetBlockPart(b)->DrawGroups() = kGroupMaskFull;
      sfx.GetBlockPart(b)->DispGroups() = kGroupMaskFull;
      sound.GetBlockPart(b)->DispGroups() = kGroupMaskFull;
      lights.GetBlockPart(b)->DispGroups() = kGroupMaskFull;
    }
    CheckTable(points.GetTable());
    // Map parts (no file backend: the parts walk their machines without loading).
    {
      WorldMapManImp parts(&world);
      world.GetBlockInfo(0)->SetLocked(true);
      parts.LoadBlock(0);
      parts.GetBlockPart(0)->GetBackGroups() = kGroupMaskFull;
      for (int f = 0; f < 3; ++f) {
        (void)parts.UpdateVisibility();
        parts.Update(0.5f);
      }
      tl_float32 colour[4];
      parts.GetBlockColour(0, colour);
      for (tl_int32 i = 0; i < parts.GetBlockPart(0)->GetMapPartCount(); ++i) {
        const MapIns* ins = parts.GetMapIns(0, i);
        (void)WorldMapManImp::ModelFilePath(*ins);
        (void)WorldMapManImp::BuildExportText(*layout, ins->partIndex, ins->GetName());
        if (parts.GetMapInsByHandle(MakeFeatureHandle(0, i)) != ins) std::abort();
      }
      parts.UnloadBlock(0);
      world.GetBlockInfo(0)->SetLocked(false);
    }
    for (int f = 0; f < 2; ++f) {
      sfx.Update();
      sound.Update();
      lights.Update();
    }
    const EntityIdTable& t = points.GetTable();
    for (tl_int32 i = 0; i < t.GetChunkCount(); ++i) {
      for (tl_int32 k = 0; k < t.GetChunk(i).count; ++k) {
        if (!points.FindPointByEntityId(t.GetChunk(i).pairs[k].entityId)) std::abort();
      }
    }
    for (tl_int32 i = 0; i < GetMapPointCount(layout); ++i) {
      // The layout view keeps an unreadable point entry counted, as no point: exactly
      // those entries do not read.
      const MapPointRef point = GetMapPoint(layout, i);
      MapPointParam param;
      if (ReadMapPoint(point, &param) != static_cast<bool>(point)) std::abort();
      if (!point) continue;
      if (ZarnRegion* r = CreateZarnRegion(param.shapeKind)) {
        r->Init(&param, i);
        const Vec4 p = {param.position[0] + 0.5f, param.position[1] + 0.5f, param.position[2], 1};
        (void)r->IsInside(p);
        DestroyZarnRegion(r);
      }
    }
    points.ReleaseBlock(0);
    CheckTable(points.GetTable());
    for (tl_int32 b = 0; b < 2; ++b) world.GetBlockInfo(b)->ClearActiveFiles();
  }
  MsbMan::GetInstance()->ReleaseMsb(layout);
  return 0;
}
