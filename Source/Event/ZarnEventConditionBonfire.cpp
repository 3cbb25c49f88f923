/*
 * Drives one bonfire from Update, whose numbered steps run in a fixed order because later ones
 * read what earlier ones wrote. Counts and requests go into the database first, then level and
 * replenish count are read back, then the state flags are derived, and those flags choose the
 * flame, the published usable flag and the reach marks. Setup must give the entity id before any
 * of this means something, since every lookup is keyed by it. Effects are held as handles with 0
 * for none, and the destructor stops whatever is still held.
 */
#include "Source/Event/ZarnEventConditionBonfire.h"

#include <cmath>

#include "ClassLibrary/Core/Text/TLFormat.h"
#include "Source/Event/EventActorLinks.h"
#include "Source/Event/EventConditionLinks.h"
#include "Source/Event/EventOnlineLinks.h"
#include "Source/Event/EventPlayState.h"
#include "Source/Event/EventWorldLinks.h"
#include "Source/Event/ZarnEventFlagManImp.h"
#include "Source/Event/ZarnEventMan.h"
#include "Source/Event/ZarnEventObserver.h"
#include "Source/GameData/GameDataMan.h"
#include "Source/GameData/PlayerGameData.h"
#include "Source/Sys/GameMan/GameMan.h"

namespace NS_ZARN {

namespace {

constexpr tl_float32 kDegreesToRadians = 0.017453292f;
constexpr tl_int32 kMaxLevel = 4;

// Null before the game data exists, so callers test the result before touching the player.
PlayerGameData* LocalPlayerData() {
  GameDataMan* data = GameDataMan::GetInstance();
  return data ? data->GetLocalPlayerGameData() : nullptr;
}

// Levels 1 to 4 only, that is 90001 to 90004. The plain base 90000 and the blocked flame 90005
// fall outside, so neither gets the level effect or the level-change burst.
bool IsLevelFlame(tl_int32 state) {
  return state >= ZarnEventConditionBonfire::kFlameBase + 1 && state <= ZarnEventConditionBonfire::kFlameBase + kMaxLevel;
}

// The rows (three of four, translation last) of the rotation turning +z onto the unit
// direction d, placed at the point.
void AimRows(const Vec4& d, const Vec4& at, tl_float32 rows[12]) {
  // Axis z = d; x and y completed from the up axis (or +x when d is vertical).
  tl_float32 zx = d.x, zy = d.y, zz = d.z;
  // The x axis is up cross d, and y is d cross x. For d = (1, 0, 0) this gives x = (0, 0, -1) and
  // y = (0, 1, 0).
  tl_float32 ux = 0.0f, uy = 1.0f, uz = 0.0f;
  // With d almost parallel to the up axis the cross product shrinks towards zero and x would have
  // no usable direction, so +x takes the place of up.
  if (std::fabs(zy) > 0.999f) ux = 1.0f, uy = 0.0f;
  tl_float32 xx = uy * zz - uz * zy, xy = uz * zx - ux * zz, xz = ux * zy - uy * zx;
  const tl_float32 xl = std::sqrt(xx * xx + xy * xy + xz * xz);
  if (xl > 0.0f) xx /= xl, xy /= xl, xz /= xl;
  const tl_float32 yx = zy * xz - zz * xy, yy = zz * xx - zx * xz, yz = zx * xy - zy * xx;
  // The axes go into the columns and the position into the fourth column, so d = +z gives the
  // identity rotation.
  const tl_float32 r[12] = {xx, yx, zx, at.x, xy, yy, zy, at.y, xz, yz, zz, at.z};
  for (int i = 0; i < 12; ++i) rows[i] = r[i];
}

}  // namespace

// The rest list allocates from the owner's heap, so owner must not be null and its heap must
// outlive this condition.
ZarnEventConditionBonfire::ZarnEventConditionBonfire(ZarnEventObserver* owner, tl_int32 eventId)
    : ZarnEventCondition(owner, eventId, kEventMode, false, 0),
      restEffects(TLKR::TLStdAllocator<RestEffectEntry>(owner->GetHeap())) {}

// Withdraws the bonfire from the database view, but only when an item exists, and stops the
// looping effects, which would otherwise play on with nobody holding their handles.
ZarnEventConditionBonfire::~ZarnEventConditionBonfire() {
  EventOnlineLinks& online = EventOnlineLinks::Get();
  EventOnlineLinks::BonfireItem item;
  if (bonfireEntityId >= 0 && online.FindBonfire(bonfireEntityId, &item)) online.PublishBonfire(bonfireEntityId, 0, 0);
  EventConditionLinks& world = EventConditionLinks::Get();
  if (flameEffect) world.StopEffect(flameEffect);
  if (levelEffect) world.StopEffect(levelEffect);
  for (const RestEffectEntry& entry : restEffects) {
    if (entry.effect) world.StopEffect(entry.effect);
  }
  restEffects.clear();
}

// A negative id stores the values but registers nothing. The angle is kept as its cosine, for
// example 60 degrees becomes about 0.5.
void ZarnEventConditionBonfire::Setup(tl_int32 entityId, tl_float32 radius, tl_float32 angleDegrees, tl_int32 flag) {
  reachRadius = radius;
  bonfireEntityId = entityId;
  facingCos = std::cos(angleDegrees * kDegreesToRadians);
  if (entityId < 0) return;
  EventOnlineLinks& online = EventOnlineLinks::Get();
  online.SetBonfireRegistered(entityId, flag);
  EventOnlineLinks::BonfireItem item;
  if (online.FindBonfire(entityId, &item)) online.PublishBonfire(entityId, 0, 0);
}

// Builds the placement of the rest effects: at the player's dummy point, with +z towards the
// bonfire's. False when either point can't be found, and rows is then left unwritten.
bool ZarnEventConditionBonfire::AimingMatrix(tl_float32 rows[12]) const {
  EventConditionLinks& world = EventConditionLinks::Get();
  Vec4 object, player, axis;
  if (!world.GetObjReference(bonfireEntityId, kObjectDummy, &object, &axis)) return false;
  if (!world.GetChrReference(kLocalPlayer, kPlayerDummy, &player, &axis)) return false;
  Vec4 d = {object.x - player.x, object.y - player.y, object.z - player.z, 0.0f};
  const tl_float32 length = std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
  if (length > 0.0f) {
    d.x /= length, d.y /= length, d.z /= length;
  } else {
    // Both points coincide, so there is no direction to normalise; +z is taken instead of dividing
    // by zero.
    d = {0.0f, 0.0f, 1.0f, 0.0f};
  }
  AimRows(d, player, rows);
  return true;
}

// An entry first counts its timer down, then spawns its effect, then follows the player until the
// effect dies and the entry is erased. While no aiming matrix is available everything here stands
// still, timers included.
void ZarnEventConditionBonfire::UpdateRestEntries(tl_float32 dt) {
  if (restEffects.empty()) return;
  tl_float32 rows[12];
  if (!AimingMatrix(rows)) return;
  EventConditionLinks& world = EventConditionLinks::Get();
  for (auto it = restEffects.begin(); it != restEffects.end();) {
    if (it->timer > 0.0f) {
      it->timer -= dt;
      if (it->timer <= 0.0f) {
        it->effect = world.SpawnPlayerEffectKept(kRestEffect, rows);
        // The goods come back together with the delayed effect, not when the rest was queued, and
        // only while player data exists.
        if (LocalPlayerData()) world.RestoreLocalPlayerGoods();
      }
      ++it;
    } else if (it->effect && world.IsEffectLive(it->effect)) {
      world.MoveEffect(it->effect, rows);
      ++it;
    } else {
      // Reached when the spawn gave no handle or the effect has ended. erase returns the next
      // element, so the loop must not advance again.
      it = restEffects.erase(it);
    }
  }
}

// Turns pending rests into list entries, at most one per frame. It runs after UpdateRestEntries,
// so a new entry keeps its full 0.5 seconds until the next frame.
void ZarnEventConditionBonfire::UpdateDatabaseItem() {
  EventOnlineLinks& online = EventOnlineLinks::Get();
  EventOnlineLinks::BonfireItem item;
  if (!online.FindBonfire(bonfireEntityId, &item)) {
    online.CreateBonfire(bonfireEntityId);
    return;
  }
  if (item.pendingRests <= 0) return;
  GameMan* game = GameMan::GetInstance();
  // Only the bonfire the player would return to answers the rests. Return point ids lie 1000 above
  // bonfire ids, the same relation Update writes when the respawn timer ends.
  if (game && game->returnPointEntityId - kReturnPointOffset == bonfireEntityId) {
    online.AddBonfireCounts(bonfireEntityId, 0, -1, 0);
    RestEffectEntry entry;
    entry.timer = kRestDelay;
    restEffects.push_back(entry);
    tl_float32 rows[12];
    // Played once: its handle is not kept.
    if (AimingMatrix(rows)) EventConditionLinks::Get().SpawnPlayerEffectKept(kRestQueuedEffect, rows);
  } else {
    // For any other bonfire the whole backlog is dropped at once: 3 pending rests get -3 here,
    // where the branch above would take three frames.
    online.AddBonfireCounts(bonfireEntityId, 0, -item.pendingRests, 0);
  }
}

// Changes the looping flame only when the state differs; without the early return the effect would
// restart every frame. A negative state means no flame, and entering a level flame also plays the
// level-change burst.
void ZarnEventConditionBonfire::SetFlameState(tl_int32 state) {
  if (state == effectState) return;
  EventConditionLinks& world = EventConditionLinks::Get();
  if (IsLevelFlame(state)) world.SpawnObjEffectKept(bonfireEntityId, kObjectDummy, kLevelChangeEffect);
  effectState = state;
  if (state >= 0) {
    if (flameEffect) world.StopEffect(flameEffect);
    hasFlameEffect = true;
    flameEffect = world.SpawnObjEffectKept(bonfireEntityId, kObjectDummy, state);
  } else {
    if (flameEffect) world.StopEffect(flameEffect);
    hasFlameEffect = false;
    flameEffect = 0;
  }
}

// The level-up requests come before the level is read, so a granted level shows in this frame's
// flame and published data.
bool ZarnEventConditionBonfire::Update(ZarnEventProxy* proxy, tl_float32 dt) {
  (void)proxy;
  EventConditionLinks& world = EventConditionLinks::Get();
  EventOnlineLinks& online = EventOnlineLinks::Get();
  // 1 and 2: the rest entries and the database item.
  UpdateRestEntries(dt);
  UpdateDatabaseItem();
  // 3 and 4: the level-up requests.
  if (online.GetBonfireRequest(EventOnlineLinks::kLevelUpFirst) == bonfireEntityId)
    online.AddBonfireCounts(bonfireEntityId, 10, 0, 0);
  if (online.GetBonfireRequest(EventOnlineLinks::kLevelUp) == bonfireEntityId) {
    PlayerGameData* player = LocalPlayerData();
    // The level-up costs one humanity and does nothing without any. The check and the decrement
    // stay together so the count can't go below zero.
    if (player && player->param.humanity > 0) {
      --player->param.humanity;
      online.AddBonfireCounts(bonfireEntityId, 10, 0, 1);
    }
  }
  // 5: the level, the replenish count and the regeneration.
  bonfireLevel = online.GetBonfireLevel(bonfireEntityId);
  replenishCount = online.GetBonfireReplenishCount(bonfireEntityId);
  if (online.GetBonfireRequest(EventOnlineLinks::kRegene) == bonfireEntityId && world.GetChr(kLocalPlayer).exists)
    world.RegenerateLocalPlayer(replenishCount);
  // 6: the respawn request and its timer.
  const bool haveEventMan = ZarnEventMan::GetInstance() != nullptr;
  // The timer starts even when the effects can't be played, so the respawn doesn't depend on the
  // object being loaded. A new request during the countdown restarts it.
  if (online.GetBonfireRequest(EventOnlineLinks::kRespawn) == bonfireEntityId) {
    if (haveEventMan && world.GetObj(bonfireEntityId).exists) {
      for (tl_int32 effect : kRespawnEffects) world.SpawnObjEffectKept(bonfireEntityId, kObjectDummy, effect);
    } else {
      objectHandle = -1;
    }
    respawnTimer = kRespawnDelay;
  }
  // The timer rests at or below zero when idle, so the respawn is raised once, on the frame that
  // crosses zero.
  if (respawnTimer > 0.0f) {
    respawnTimer -= dt;
    if (respawnTimer <= 0.0f) {
      world.RaiseRespawnPending();
      if (GameMan* game = GameMan::GetInstance()) game->returnPointEntityId = bonfireEntityId + kReturnPointOffset;
    }
  }
  // 7: the state flags.
  blockedByFlag = bonfireEntityId % 10000 == kFlagBlockedRemainder && EventPlayState::GetInstance() != nullptr &&
                          ZarnEventFlagManImp::GetEventFlagOfStore(bonfireEntityId / 10000)
                      ? 1
                      : 0;
  inMultiplay = online.IsInMultiplay() ? 1 : 0;
  const EventConditionLinks::Obj object = haveEventMan ? world.GetObj(bonfireEntityId) : EventConditionLinks::Obj();
  // An object that exists without a model still counts as missing for the flame and the reach,
  // though it keeps its handle.
  const bool hasModel = object.exists && EventWorldLinks::Get().GetObjState(bonfireEntityId).hasModel;
  objectHandle = object.exists ? EventActorLinks::Get().GetObjHandle(bonfireEntityId) : -1;
  objectMissing = hasModel ? 0 : 1;
  // Tested last and only when no other flag is set, so at most this one flag explains the blocking
  // by a bound character.
  occupied = !blockedByFlag && !inMultiplay && !objectMissing && world.IsChrBoundTo(bonfireEntityId) ? 1 : 0;
  const bool anyState = blockedByFlag || inMultiplay || objectMissing || occupied;
  // 8: the flame.
  tl_int32 state = kFlameBase + bonfireLevel;
  if (objectMissing) {
    state = -1;
  } else if (blockedByFlag) {
    state = kFlameBlocked;
  } else if (inMultiplay || occupied) {
    state = kFlameBase;
  }
  SetFlameState(state);
  // 9: the level effect.
  if (IsLevelFlame(effectState)) {
    if (!hasLevelEffect) {
      hasLevelEffect = true;
      levelEffect = world.SpawnObjEffectKept(bonfireEntityId, kObjectDummy, kLevelEffect);
    }
  } else if (hasLevelEffect) {
    if (levelEffect) world.StopEffect(levelEffect);
    hasLevelEffect = false;
    levelEffect = 0;
  }
  // 10: the reach.
  const EventConditionLinks::Chr player = world.GetChr(kLocalPlayer);
  playerHandle = player.exists ? player.handle : -1;
  if (!anyState && player.exists && (player.chrType == 0 || player.chrType == 8)) {
    tl_float32 radius = 0.0f;
    // Kept squared for the distance test. When the radius isn't read this frame, the last value
    // stays.
    if (world.GetBonfireReachRadius(&radius)) reachSq = radius * radius;
  }
  // 11: what other players see.
  EventOnlineLinks::BonfireItem item;
  if (online.FindBonfire(bonfireEntityId, &item))
    online.PublishBonfire(bonfireEntityId, anyState ? 0 : 1, static_cast<tl_uint8>(bonfireLevel & 0xFF));
  // 12: the players in reach.
  MarkPlayersInReach(object.exists, object.position, !anyState);
  return false;
}

void ZarnEventConditionBonfire::MarkPlayersInReach(bool objectFound, const Vec4& objectPosition, bool mark) {
  EventConditionLinks& world = EventConditionLinks::Get();
  const Vec4 at = objectFound ? objectPosition : Vec4{0.0f, 0.0f, 0.0f, 1.0f};
  const tl_int32 count = world.GetPlayerCount();
  for (tl_int32 i = 0; i < count; ++i) {
    tl_int32 current = 0;
    if (!world.GetPlayerBonfire(i, &current)) continue;
    // The mark is cleared before the distance test, so a player who walked away loses it. Marks of
    // other bonfires are left alone unless the player is also in reach of this one.
    if (current == bonfireEntityId) world.SetPlayerBonfire(i, 0);
    Vec4 p;
    if (!mark || !world.GetPlayerPosition(i, &p)) continue;
    const tl_float32 dx = p.x - at.x, dy = p.y - at.y, dz = p.z - at.z;
    // Compares squares, limit included: with reachSq 4, an offset of (1, 1, 1) gives 3 and marks
    // the player.
    if (reachSq >= dx * dx + dy * dy + dz * dz) world.SetPlayerBonfire(i, bonfireEntityId);
  }
}

void ZarnEventConditionBonfire::PrintDebug(std::u16string* text, tl_int8 line) {
  if (!text) return;
  text->clear();
  // One character more than the limit of 63 passed below, which leaves room for the terminator.
  tl_wchar buffer[64] = {};
  switch (line) {
    case 0: *text = u"Condition:Bonfire"; return;
    case 1: TLFormatW(buffer, 63, u"objEntityId:[%d]", bonfireEntityId); break;
    case 2: TLFormatW(buffer, 63, u"bonfireLv:[%d]", bonfireLevel); break;
    case 3: TLFormatW(buffer, 63, u"replaceItemNum:[%d]", replenishCount); break;
    case 4: TLFormatW(buffer, 63, u"replaceIntervalTime:<%0.3f>", 1.0); break;
    default: return;
  }
  *text = buffer;
}

}  // namespace NS_ZARN
