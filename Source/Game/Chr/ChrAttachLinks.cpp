/*
 * Answers questions about a character for its attachments: model points, floor, parameter bytes,
 * random numbers and action points. An installed object can replace the static default one. Where
 * a manager, hook, floor or row is absent, the answers here fall back to a fixed value such as 0,
 * -1, false, null or 0.8.
 */
#include "Source/Game/Chr/ChrAttachLinks.h"

#include "Source/Game/Chr/ChrIns.h"
#include "Source/Sys/GameMan/GameMan.h"
#include "Source/Game/Chr/PlayerIns.h"
#include "Source/Game/Chr/WorldChrManImp.h"
#include "Source/Game/Chr/WorldChrSubMans.h"
#include "Source/Game/Chr/ChrWorldLinks.h"
#include "Source/Res/Param/Solo/SoloParamMan.h"

namespace NS_ZARN {

namespace {
ChrAttachLinks g_defaults;
ChrAttachLinks* g_links = nullptr;
}  // namespace

ChrAttachLinks& GetChrAttachLinks() { return g_links ? *g_links : g_defaults; }
// The pointer is kept without ownership, so an installed object has to outlive its use; null
// brings the default back.
void SetChrAttachLinks(ChrAttachLinks* links) { g_links = links; }

bool ChrAttachLinks::GetDummyPolyTransform(const ChrIns& chr, tl_int32 id, AttachMatrix& out) {
  ChrDmyPoly polys[kMaxAttachDmyPolys];
  // Both ends of the range are the same id, so only that point is asked for. The first one
  // collected wins, and on failure out is left as it was.
  if (CollectDmyPolys(chr, id, id, polys, kMaxAttachDmyPolys) <= 0) return false;
  out = polys[0].world;
  return true;
}

tl_uint8 ChrAttachLinks::GetHitMtrlByte12(tl_uint32 floorMaterial) {
  return SoloFindRow(kSoloHitMtrlParam, static_cast<tl_int32>(floorMaterial)).U8(12, 0);
}

tl_int32 ChrAttachLinks::GetNpcVariantFlag(const ChrIns& chr) { return chr.NpcParamByte320(); }

tl_uint32 ChrAttachLinks::GetFloorMapId(const ChrIns& chr) {
  ChrFloorPart part;
  // The part is read only after ReadFloorPart has succeeded; otherwise the id is 0.
  return chr.floorHit && GetChrWorldLinks().ReadFloorPart(chr.floorHit, part) ? part.blockMapId : 0;
}

tl_int32 ChrAttachLinks::GetFloorLightId(const ChrIns& chr) {
  ChrFloorPart part;
  if (!chr.floorHit || !GetChrWorldLinks().ReadFloorPart(chr.floorHit, part)) return -1;
  if (part.lightId < 0 || part.blockIndex < 0) return -1;
  // Packs the light into bits 8 to 14 and the block into bits 0 to 7: light 5 in block 3 gives 5 *
  // 256 + 3 = 1283. The result is at most 0x7FFF, so it cannot collide with the -1 for "none".
  return (static_cast<tl_int32>(part.lightId) & 0x7F) << 8 | (static_cast<tl_int32>(part.blockIndex) & 0xFF);
}

tl_uint8 ChrAttachLinks::GetBurnVariant(const ChrIns& chr) { return chr.Query66() ? 1 : 0; }

bool ChrAttachLinks::GetNpcParamByte(const ChrIns& chr, tl_int32 offset, tl_uint8& out) {
  const NpcParamRef* npc = chr.GetNpcParamRef();
  // False tells the caller there is no row, and out stays unwritten.
  if (!npc || !npc->row) return false;
  out = npc->row.U8(offset, 0);
  return true;
}

tl_uint32 ChrAttachLinks::NextRandom() {
  GameMan* man = GameMan::GetInstance();
  // Without a GameMan every call gives 0, so the caller then sees a constant and not a sequence.
  return man ? man->mtRandom.NextUInt32() : 0;
}

ActPnt* ChrAttachLinks::AllocActPnt(tl_int32 chrHandle) {
  const WorldChrSubManHooks* hooks = GetWorldChrSubManHooks();
  return hooks && hooks->addActPnt ? hooks->addActPnt(chrHandle) : nullptr;
}

void ChrAttachLinks::ReleaseActPnt(ActPnt* point) {
  if (!point) return;
  const WorldChrSubManHooks* hooks = GetWorldChrSubManHooks();
  if (hooks && hooks->releaseActPnt) {
    hooks->releaseActPnt(point);
    // An installed hook takes over the whole release, so the count below is not touched as well.
    return;
  }
  --point->refCount;
  point->owner = -1;
}

tl_float32 ChrAttachLinks::GetActPntLifeTime() {
  const WorldChrSubManHooks* hooks = GetWorldChrSubManHooks();
  return hooks && hooks->actPntLifeTime ? hooks->actPntLifeTime() : 0.8f;
}

bool ChrAttachLinks::IsInactive(const ChrIns& chr) { return chr.IsEntryInactive(); }

bool ChrAttachLinks::GetLocalPlayerPosition(tl_float32 out[4]) {
  WorldChrManImp* man = WorldChrManImp::GetInstance();
  if (!man || !man->localPlayer) return false;
  man->localPlayer->GetPhysicsPosition(out);
  return true;
}

}  // namespace NS_ZARN
