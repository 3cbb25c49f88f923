// The enemy's body model: made when it enters the world from its enemy data with the
// draw flags of its map part, given its draw groups, display mask and place, bound to
// its physics parts, and released when it leaves.
#include <cstdio>

#include "Source/Chr/ChrCtrl.h"
#include "Source/Chr/ChrManipulator.h"
#include "Source/Chr/ChrModelLinks.h"
#include "Source/Chr/ChrWorldLinks.h"
#include "Source/Chr/EneDatMan.h"
#include "Source/Chr/EnemyIns.h"
#include "Source/Field/WorldMapMan.h"
#include "Source/Res/Map/MsbResCap.h"

namespace NS_ZARN {

namespace {

// The FLVER the enemy data draws: the model override's binder once loaded, else the main
// character binder's (the whole-model override's or the character's own).
void EimModelName(const EnemyIns& enemy, const EneDat* data, tl_wchar out[16]) {
  char name[16];
  if (data && data->GetModelBinder() && EneDatGetFiles().IsLoaded(data->GetModelBinder()) && data->modelOverrideId >= 0)
    std::snprintf(name, sizeof name, "c%04d", static_cast<int>(data->modelOverrideId));
  else if (data && data->wholeModelOverrideId >= 0)
    std::snprintf(name, sizeof name, "c%04d", static_cast<int>(data->wholeModelOverrideId));
  else
    name[0] = 0;
  if (!name[0]) {
    tl_int32 n = 0;
    for (const tl_wchar* s = enemy.modelName.c_str(); s && *s && n < 15; ++s) out[n++] = *s;
    out[n] = 0;
    return;
  }
  tl_int32 n = 0;
  for (; name[n] && n < 15; ++n) out[n] = static_cast<tl_wchar>(name[n]);
  out[n] = 0;
}

}  // namespace

void EnemyIns::MakeModelFlags(tl_uint8 out[4]) const {
  MapPartCommon common;
  const bool hasCommon = partRef && ReadMapPartCommon(*partRef.layout, partRef.part.index, &common);
  MakeEnemyDrawFlags(hasCommon ? &common : nullptr, npcParam.row.U8(300, 0), out);
}

void EnemyIns::CreateModel(bool resourcesReady) {
  tl_uint8 flags[4];
  MakeModelFlags(flags);
  if (!resourcesReady) return;
  ChrModelLinks& links = GetChrModelLinks();
  const EneDat* data = GetEnemyData();
  tl_wchar name[16];
  EimModelName(*this, data, name);
  if (!links.CreateBodyModel(*this, name, flags)) return;
  if (ChrModelState* m = GetChrWorldLinks().GetModel(*this)) {
    m->drawGroup = drawGroup;
    m->dirty |= ChrModelState::kDirtyDrawGroup;
  }
  if (stateFlags2 & 0x02)
    links.SetDisplayMask(*this, displayMask[0], displayMask[1]);
  else
    links.SetDisplayMask(*this, 0, npcParam.row.U16(326, 0));
  SyncModelTransform();
  if (data && data->GetRigidLink()) links.BindPhysicsParts(*this, data, (npcParam.row.U8(325, 0) & 0x02) != 0);
}

void EnemyIns::ReleaseModel() {
  UnbindFromMapPartDraw();
  if (model) GetChrModelLinks().ReleaseBodyModel(*this);
  if (aiManipulator) aiManipulator->Release(0);
}

void EnemyIns::Hook148(tl_int32 a, tl_int32 b) {
  displayMask[0] = static_cast<tl_uint32>(a);
  displayMask[1] = static_cast<tl_uint32>(b);
  if (model && (stateFlags2 & 0x02)) GetChrModelLinks().SetDisplayMask(*this, displayMask[0], displayMask[1]);
}

}  // namespace NS_ZARN
