// A character's death and revival: the kills by damage, fall, event, time-act event and
// action, the deferred death that waits for the action controller, the item lot and
// the rewards that a death gives once, the local player's death for the world databases
// (its own bloodstain, the humanity its previous stain leaves, its statue) and the revival
// that undoes it all.
#include <cmath>

#include "ClassLibrary/Core/Kernel/TLTypes.h"
#include "Source/Chr/ChrActionLinks.h"
#include "Source/Chr/ChrCtrl.h"
#include "Source/Chr/ChrHitRecord.h"
#include "Source/Chr/ChrIns.h"
#include "Source/Chr/ChrLinks.h"
#include "Source/Chr/ChrNavPosition.h"
#include "Source/Chr/ChrUpdateLinks.h"
#include "Source/Chr/ChrWorldLinks.h"
#include "Source/Chr/PlayerIns.h"
#include "Source/Chr/PlayerInsLinks.h"
#include "Source/Chr/WorldChrManDbgImp.h"
#include "Source/Chr/WorldChrManImp.h"
#include "Source/Event/EventOnlineLinks.h"
#include "Source/Event/OwnBloodStain.h"
#include "Source/Field/MapItemLinks.h"
#include "Source/Field/MapItemMan.h"
#include "Source/GameData/GameDataMan.h"
#include "Source/GameRule/SpecialEffect.h"
#include "Source/Res/Param/Solo/SoloParamMan.h"

namespace NS_ZARN {

namespace {

constexpr tl_uint8 kEventDeathPending = 0x20;
constexpr tl_uint8 kEventLotDropped = 0x40;
constexpr tl_uint8 kEventRewarded = 0x80;
constexpr tl_uint8 kFlags3DisableCollection = 0x04;
constexpr tl_uint8 kFlags3RewardBonus = 0x40;
constexpr tl_uint8 kFlags2KilledByPlayer = 0x40;

bool DeathDeadFlag(const ChrIns& chr) {
  const WorldChrEntry* e = chr.GetEntry();
  return e && e->actionFlags && (e->actionFlags->flags & 1) != 0;
}

ChrIns* DeathLocalPlayer() {
  WorldChrManImp* man = WorldChrManImp::GetInstance();
  return man ? man->localPlayer : nullptr;
}

bool DeathLocalPlayerAlive() {
  const ChrIns* player = DeathLocalPlayer();
  return player && player->hp > 0;
}

void DeathSetKind(ChrIns& chr, tl_int32 kind) {
  if (ChrActionFrame* af = GetChrUpdateLinks().GetActionFrame(chr)) af->deathKind = kind;
}

// A humanity vagrant needs more than this many hero points in the previous stain.
constexpr tl_int32 kHumanityDropAbove = 4;

bool DeathFinite(const tl_float32* v, int n) {
  for (int i = 0; i < n; ++i) {
    if (!std::isfinite(v[i])) return false;
  }
  return true;
}

}  // namespace

void ChrDamageLinks::DropItemLot(ChrIns& chr) {
  const NpcParamRef* npc = chr.GetNpcParamRef();
  MapItemManImpl* items = MapItemManImpl::GetInstance();
  if (npc && items) items->SpawnCorpseItemsFromNpcParam(npc->id, chr.GetHandle());
}

tl_float32 ChrUpdateLinks::UpdateHitStop(ChrIns& chr, tl_float32 dt) {
  chr.UpdateHitStop(dt);
  return chr.effectiveDt;
}
void ChrUpdateLinks::ResolvePendingDeath(ChrIns& chr) { chr.ResolveDeferredDeath(); }
void ChrUpdateLinks::ResolveDeferredDeath(ChrIns& chr) { chr.ResolveDeferredDeath(); }
void ChrUpdateLinks::KillNow(ChrIns& chr) { chr.KillNow(); }
void ChrUpdateLinks::KillByFalling(ChrIns& chr) { chr.KillByFall(); }

void ChrIns::KillNow() {
  SetHp(0);
  if (DeathDeadFlag(*this)) return;
  eventFlags |= kEventDeathPending;
  ResolveDeferredDeath();
}

void ChrIns::KillByFall() {
  SetHp(0);
  if (specialEffect && specialEffect->HasActiveState(143)) return;
  DeathSetKind(*this, 6);
  if (IsPlayerIns()) return;
  SetHp(0);
  if (DeathDeadFlag(*this)) return;
  eventFlags |= kEventDeathPending;
  ResolveDeferredDeath();
}

void ChrIns::ResolveDeferredDeath() {
  if (!(eventFlags & kEventDeathPending)) return;
  if (DeathDeadFlag(*this)) {
    eventFlags = static_cast<tl_uint8>(eventFlags & ~kEventDeathPending);
    return;
  }
  if (IsEntryInactive() || skipLevel < 0) PerformDeath();
  ChrDamageLinks& links = GetChrDamageLinks();
  const bool inAir = (stateFlags & 0x20) && !links.IsReallyGrounded(*this);
  links.RequestDeath(*this, inAir ? 9 : 2, 2);
}

void ChrIns::PerformDeath() {
  if (DeathDeadFlag(*this)) return;
  Kill();
  DropItemLot();
  GrantKillRewards();
  ApplyKillTendency();
}

void ChrIns::DropItemLot() {
  if (!GetNpcParamRef() || (eventFlags & kEventLotDropped) || (stateFlags3 & kFlags3DisableCollection)) return;
  if (!DeathLocalPlayerAlive()) return;
  GetChrDamageLinks().DropItemLot(*this);
  eventFlags |= 0x01 | kEventLotDropped;
}

void ChrIns::GrantKillRewards() {
  if (!GetNpcParamRef() || (eventFlags & kEventRewarded) || (stateFlags3 & kFlags3DisableCollection)) return;
  ChrIns* player = DeathLocalPlayer();
  if (!player || player->hp <= 0) return;
  ChrDamageLinks& links = GetChrDamageLinks();
  const tl_int32 soul = links.GetNpcSoul(*this);
  if (soul > 0 && !player->IsChrType8()) {
    links.AddSoul(*player, soul, (stateFlags3 & kFlags3RewardBonus) != 0);
    if (player->specialEffect && player->specialEffect->HasActiveState(199)) player->ApplySpecialEffect(2241, player);
  }
  eventFlags |= kEventRewarded;
  stateFlags3 = static_cast<tl_uint8>(stateFlags3 & ~kFlags3RewardBonus);
  links.GrantHumanityDrop(*this);
}

void ChrIns::KillAsSaved() {
  Kill();
  eventFlags |= kEventLotDropped | kEventRewarded;
}

void ChrIns::KillByEvent(bool dropLot, bool grantRewards, bool applyTendency) {
  GetChrDamageLinks().RequestDeath(*this, 8, 2);
  Kill();
  if (dropLot) DropItemLot();
  if (grantRewards) GrantKillRewards();
  if (applyTendency) ApplyKillTendency();
}

void ChrIns::DropItemLotIfDead() {
  if (DeathDeadFlag(*this)) DropItemLot();
}

void ChrIns::KillFromTimeAct() {
  if (DeathDeadFlag(*this)) return;
  Kill();
  GrantKillRewards();
  ApplyKillTendency();
}

void ChrIns::KillFromAction() {
  ChrDamageLinks& links = GetChrDamageLinks();
  if (!DeathDeadFlag(*this)) {
    Kill();
    DropItemLot();
    GrantKillRewards();
    ApplyKillTendency();
  }
  const tl_int32 t = chrType;
  if (t != 1 && t != 2 && t != 8 && t != 12) {
    const tl_uint8 attribute = GetCharaInitAttribute();
    if ((attribute == 1 || attribute == 2) && DeathDeadFlag(*this) && !IsPlayerIns()) links.StartSoulDead(*this);
  }
  links.NotifyDeath(*this);
}

void ChrIns::ReviveAt(const tl_float32 position[4], const tl_float32 angles[4], bool resetController) {
  ChrDamageLinks& links = GetChrDamageLinks();
  // 1
  SetEntryGenerated(false);
  stateFlags2 = static_cast<tl_uint8>(stateFlags2 & ~kFlags2KilledByPlayer);
  fadeScale = alpha = alphaScale = 1.0f;
  // 2
  if (position) WarpToPosition(position);
  if (angles) SetRotationAngles(angles);
  SyncPhysicsToModel();
  if (resetController) links.ResetController(*this);
  ClearControllerFlags();
  // 3
  SetHp(maxHp);
  // 4
  if (entry && entry->actionFlags) entry->actionFlags->flags = static_cast<tl_uint8>(entry->actionFlags->flags & ~0x03);
  if (IsLocalPlayer()) {
    if (WorldChrManImp* man = WorldChrManImp::GetInstance()) man->fallDeathCamera = 0;
  }
  // 5
  links.ResetRagdoll(*this);
  if (ctrl) GetChrCtrlLinks().ReviveCollisionFilter(ctrl);
  // 6
  SetEntryGenerated(false);
  eventFlags = static_cast<tl_uint8>(eventFlags & ~(kEventDeathPending | kEventLotDropped | kEventRewarded));
  // 7
  links.SetReviveBit(*this);
  DeathSetKind(*this, 99999);
  // 8
  GetChrWorldLinks().ResetItemLotOwnedBy(GetHandle());
  // 9
  SetModelFlagA(true);
  SetModelFlagB(true);
}

void ChrIns::ResetItemLot() {
  GetChrWorldLinks().ResetItemLotOwnedBy(GetHandle());
  eventFlags = static_cast<tl_uint8>(eventFlags & ~(0x01 | kEventLotDropped));
}

void ChrIns::Kill() {
  const ChrDebugSwitches& sw = GetChrDebugSwitches();
  ChrUpdateLinks& update = GetChrUpdateLinks();
  const bool wasDead = DeathDeadFlag(*this);
  // 1
  if (!(debugFlags & 0x40) && !sw.allNoDamage) hp = maxHp < 0 ? maxHp : 0;
  // 2
  if (ctrl) update.SetDeadCollision(*this, true);
  if (entry && entry->actionFlags) entry->actionFlags->flags |= 1;
  // 3
  if (GetChrActionLinks().GetSessionState() != 6 && entry) {
    const WorldChrManImp* man = WorldChrManImp::GetInstance();
    const bool generate = (stateFlags3 & 0x10) || (man && man->IsGeneratorSpawn(this));
    SetEntryGenerated(generate);
  }
  // 4
  stateFlags2 = static_cast<tl_uint8>(stateFlags2 & ~0x10);
  stateFlags = static_cast<tl_uint8>(stateFlags & ~0x01);
  if (navPosition) navPosition->ReleaseNode();
  // 5
  Hook30(1);
  // The player's death for the world databases: the character is dead from here on, its
  // special effects (a statue's state among them) still as they were at the death.
  if (!wasDead && IsLocalPlayer() && hp <= 0) OnLocalPlayerDeath();
  // 6
  GetChrDamageLinks().RemoveEffectsOnDeath(*this);
  attachSys.SweepSlotsOnDeath();
  update.ReleaseBulletsOfOwner(*this);
  // 7
  ++GetWorldChrManDbg().deadCount;
}

void ChrIns::OnLocalPlayerDeath() {
  if (!IsPlayerIns()) return;
  PlayerIns& player = static_cast<PlayerIns&>(*this);
  PlayerInsLinks& links = GetPlayerInsLinks();
  GameDataMan* data = GameDataMan::GetInstance();
  // 1. The previous own stain, before this death overwrites it: its hero points stay
  // behind as a humanity vagrant at its place (a place from a loaded save that is not a
  // number is no place).
  const BloodStainRecord* previous = data && data->m_ownBloodStainPresent ? data->GetOwnBloodStain() : nullptr;
  if (previous && previous->heroPoint > kHumanityDropAbove && DeathFinite(previous->position, 3) &&
      DeathFinite(&previous->position2[1], 1)) {
    links.AddHumanityDrop(previous->position, data->m_ownBloodStainExtraId, previous->position2[1]);
  }
  // 2. The death counts, and online it leaves the stain with the recorded seconds for
  // other players. Its writing of the own stain's place goes first: the stain made below
  // at the death place, holding the moved values and the ground, is the one kept.
  player.Hook190();
  // 3. The own stain where the player fell, with its hero points and souls.
  tl_float32 position[4], angles[4], placement[12];
  GetPhysicsPosition(position);
  GetPhysicsAngles(angles);
  GetRotationMatrix(placement);
  OwnBloodStainPlace place;
  for (int i = 0; i < 3; ++i) {
    place.position[i] = position[i];
    place.angles[i] = angles[i];
    place.row0[i] = placement[i];
    place.row1[i] = placement[4 + i];
  }
  place.mapId = player.mapId;
  place.flag = 1;
  place.groundHitId = GetMapItemLinks().GetGroundUnderPlayer();
  if (MakeOwnBloodStain(&place)) EventOnlineLinks::Get().RefreshOwnStain(true);
  // 4. A petrified or crystallised player leaves its statue where it fell.
  const tl_int32 statue = GetStatueState();
  if (statue == 1 || statue == 2) links.RegisterOwnStatue(player.mapId, place.position, angles[1]);
}

void ChrIns::ApplyKillTendency() {
  if ((stateFlags3 & kFlags3DisableCollection) || !GetNpcParamRef()) return;
  const ChrIns* player = DeathLocalPlayer();
  if (player && player->hp <= 0) return;
  GetChrDamageLinks().ApplyKillTendency(*this, (stateFlags2 & kFlags2KilledByPlayer) != 0);
}

void ChrIns::ClearDeathActionFlags() {
  GetChrDamageLinks().ClearDeathWordBits(*this);
  if (IsLocalPlayer()) {
    if (WorldChrManImp* man = WorldChrManImp::GetInstance()) man->fallDeathCamera = 0;
  }
}

}  // namespace NS_ZARN
