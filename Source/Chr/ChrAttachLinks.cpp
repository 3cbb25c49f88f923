/*
 * Connects the character attach system to the rest of the game: it answers questions about a
 * character's dummy polys, floor, weapons, states and parameters, and passes on requests such as
 * magic, signs and action points. Callers reach it through one global access point, which serves a
 * built-in default object until another is installed. The methods keep no state of their own and
 * look up managers, parameter rows and hooks at each call. Where such a source can be absent, they
 * test for it and give a fallback value or do nothing.
 */
#include "Source/Chr/ChrAttachLinks.h"

#include "Source/Chr/ChrAsm.h"
#include "Source/Chr/ChrHitRecord.h"
#include "Source/Chr/ChrIns.h"
#include "Source/Chr/WorldChrEntry.h"
#include "Source/GameRule/SpecialEffect.h"
#include "Source/Sys/GameMan/GameMan.h"
#include "Source/Chr/PlayerIns.h"
#include "Source/Chr/PlayerInsLinks.h"
#include "Source/Chr/WorldChrManImp.h"
#include "Source/Chr/WorldChrSubMans.h"
#include "Source/Chr/ChrWorldLinks.h"
#include "Source/Res/Param/Solo/SoloParamMan.h"

namespace NS_ZARN {

namespace {
ChrAttachLinks g_defaults;
ChrAttachLinks* g_links = nullptr;
}  // namespace

ChrAttachLinks& GetChrAttachLinks() { return g_links ? *g_links : g_defaults; }
// The pointer is kept but not owned, so the installed object must stay alive while in use; passing
// null brings the defaults back.
void SetChrAttachLinks(ChrAttachLinks* links) { g_links = links; }

bool ChrAttachLinks::GetDummyPolyTransform(const ChrIns& chr, tl_int32 id, AttachMatrix& out) {
  ChrDmyPoly polys[kMaxAttachDmyPolys];
  // Asks for the range id to id, that is one dummy poly number. If several share it, the first one
  // collected is used; if there is none, out is left untouched.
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
  // The part is read only when there is a floor hit; without one, or when the read fails, the map
  // id is 0.
  return chr.floorHit && GetChrWorldLinks().ReadFloorPart(chr.floorHit, part) ? part.blockMapId : 0;
}

tl_int32 ChrAttachLinks::GetFloorLightId(const ChrIns& chr) {
  ChrFloorPart part;
  if (!chr.floorHit || !GetChrWorldLinks().ReadFloorPart(chr.floorHit, part)) return -1;
  if (part.lightId < 0 || part.blockIndex < 0) return -1;
  // Packs the light id into bits 8 to 14 and the block index into the low byte: light 5 in block 3
  // gives 5 * 256 + 3 = 1283. The 7-bit mask keeps the result at 0x7FFF or less, so it can't be
  // mistaken for the -1 of the failure cases.
  return (static_cast<tl_int32>(part.lightId) & 0x7F) << 8 | (static_cast<tl_int32>(part.blockIndex) & 0xFF);
}

void ChrAttachLinks::GetEffectVisual(const SpecialEffectEntry& entry, tl_int32& visualId, const tl_uint8*& visualRow) {
  // Both outputs are set first, so each early return leaves defined values. The id can be valid
  // while the row stays null.
  visualId = -1, visualRow = nullptr;
  if (!entry.row) return;
  visualId = entry.row.U8(342, 0);
  if (!entry.row.Bit(350, 3, false)) return;
  const SoloRow vfx = SoloFindRow(kSoloSpEffectVfxParam, visualId);
  // The rules read the first 48 bytes of a visual row.
  if (vfx.Holds(0, 48)) visualRow = vfx.Get();
}

bool ChrAttachLinks::IsHostileToLocalPlayer(const ChrIns& chr) {
  const WorldChrManImp* man = WorldChrManImp::GetInstance();
  const ChrIns* player = man ? man->localPlayer : nullptr;
  // The player is not hostile to itself, so that case is ruled out before the teams are compared.
  return player && player != &chr && GetChrDamageLinks().IsTeamHostile(chr, *player);
}

namespace {
const ChrActionFlagBlock* AttachActionBlock(const ChrIns& chr) {
  const WorldChrEntry* e = chr.GetEntry();
  return e ? e->actionFlags : nullptr;
}
}  // namespace

bool ChrAttachLinks::IsActionDead(const ChrIns& chr) {
  const ChrActionFlagBlock* block = AttachActionBlock(chr);
  return block && (block->flags & 1) != 0;
}

bool ChrAttachLinks::IsCasting(const ChrIns& chr) {
  const ChrActionFlagBlock* block = AttachActionBlock(chr);
  return block && (block->actionFlags[0] & (1u << 26)) != 0;
}

bool ChrAttachLinks::GetHandWeaponFlags(const ChrIns& player, bool left, bool& flagA, bool& flagB) {
  flagA = flagB = false;
  const ChrAsm* record = static_cast<const ChrAsm*>(player.GetChrAsmConst());
  if (!record) return false;
  const tl_int32 style = record->armStyle;
  // Style 1 lets both hands pass, style 3 the left only and style 2 the right only; other styles
  // answer false with both flags cleared.
  if (left ? (style != 1 && style != 3) : (style != 1 && style != 2)) return false;
  const tl_int32 weapon = record->GetEquipId(left ? ChrAsm::kPseudoLeftWeapon : ChrAsm::kPseudoRightWeapon);
  const SoloRow row = SoloFindRow(kSoloEquipParamWeapon, weapon);
  if (!row) return false;
  flagA = row.Bit(257, 0, false);
  flagB = row.Bit(258, 4, false);
  return true;
}

bool ChrAttachLinks::HasActiveState(const ChrIns& chr, tl_int32 kind) {
  const SpecialEffect* list = chr.GetSpecialEffect();
  return list && list->HasActiveState(kind);
}

void ChrAttachLinks::CancelStateKind(ChrIns& chr, tl_int32 kind) {
  if (SpecialEffect* list = chr.GetSpecialEffect()) list->CancelStateKind(kind);
}

void ChrAttachLinks::CastMagic(ChrIns& chr, tl_int32 magicId, tl_int32 value, bool first, bool second) {
  chr.CastMagic(magicId, value, first ? 1 : 0, second ? 1 : 0);
}

tl_uint8 ChrAttachLinks::GetBurnVariant(const ChrIns& chr) { return chr.Query66() ? 1 : 0; }

bool ChrAttachLinks::GetNpcParamByte(const ChrIns& chr, tl_int32 offset, tl_uint8& out) {
  const NpcParamRef* npc = chr.GetNpcParamRef();
  if (!npc || !npc->row) return false;
  out = npc->row.U8(offset, 0);
  return true;
}

void ChrAttachLinks::SendSummonSignAt(ChrIns& sender, tl_int32 signKind, tl_uint32 mapId, const tl_float32 position[3],
                                      tl_float32 angle, tl_int32 pointId) {
  // The cast is valid only for a player, so the test has to come first; for other characters
  // nothing is sent.
  if (sender.IsPlayerIns()) static_cast<PlayerIns&>(sender).SendSummonSignAt(signKind, mapId, position, angle, pointId);
}

void ChrAttachLinks::RemoveSign(tl_int32 signId) { GetPlayerInsLinks().RemoveSignsOfKind(signId); }

tl_uint32 ChrAttachLinks::NextRandom() {
  GameMan* man = GameMan::GetInstance();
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
    return;
  }
  // Without a release hook the point is given back here directly: one reference is dropped and the
  // owner is set to -1.
  --point->refCount;
  point->owner = -1;
}

tl_float32 ChrAttachLinks::GetActPntLifeTime() {
  const WorldChrSubManHooks* hooks = GetWorldChrSubManHooks();
  // The hook decides the life time when it is set; otherwise 0.8 applies.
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
