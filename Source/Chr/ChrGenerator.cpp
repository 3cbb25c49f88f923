/*
 * Runs the spawn rounds of a map block's generators, reading all settings straight from the layout
 * through one parameter offset. Init holds back the characters past the initial count and draws
 * the first interval. After that, Update looks for a shortage about every one to two seconds, sets
 * waiting, lets the respawn timer run down and revives characters at the spawn points in turn. A
 * round that revives someone clears waiting and draws a new interval. Characters are never created
 * here; their state is read from the block's entry table whenever it is needed.
 */
#include "Source/Chr/ChrGenerator.h"

#include "Source/Chr/ChrIns.h"
#include "Source/Chr/ChrInsFactory.h"
#include "Source/Chr/ChrRules.h"
#include "Source/Chr/ChrWorldLinks.h"
#include "Source/Chr/WorldChrManImp.h"
#include "Source/Sys/GameMan/GameMan.h"

namespace NS_ZARN {

namespace {

// The generators with a saved respawn count, by entity id.
tl_int32 RespawnCounterOf(tl_int32 entityId) {
  switch (entityId) {
    case 1403000: return 0;
    case 1403001: return 1;
    case 1403002: return 2;
    default: return -1;
  }
}

// The game's random state; a private one while there is no game manager.
SimpleRandom& GeneratorRandom() {
  static SimpleRandom fallback;
  GameMan* game = GameMan::GetInstance();
  return game ? game->simpleRandom : fallback;
}

}  // namespace

Generator::Generator(const MsbView* l, tl_int32 i, WorldBlockChr* block) : layout(l), index(i), block_(block) {
  if (!layout) return;
  event_ = layout->GetEventByIndex(kMsbGeneratorEventType, index);
  // The offset is kept only if all 192 bytes of the block resolve, so later reads need no bounds
  // check of their own, just a nonzero params_.
  if (event_ && layout->ResolveEntryOffset(event_, 0x14, kParamSize) != 0) params_ = layout->GetEventData(event_);
}

// The layout reads signed bytes; the cast brings back the unsigned value, so a stored 200 read as
// -56 becomes 200 again. These three readers don't test params_, so callers must.
tl_uint8 Generator::U8(tl_uint32 at) const { return static_cast<tl_uint8>(layout->ReadS8(params_ + at)); }
tl_int32 Generator::S32(tl_uint32 at) const { return layout->ReadS32(params_ + at); }
tl_float32 Generator::F32(tl_uint32 at) const { return layout->ReadF32(params_ + at); }

tl_float32 Generator::RandomUnit() const { return RandomUnitFloat(GeneratorRandom()); }

tl_int32 Generator::GetEntityId() const { return layout && event_ ? layout->GetEventId(event_) : -1; }

tl_int32 Generator::GetRespawnCount() const {
  const tl_int32 id = GetEntityId();
  if (id == -1 && !(layout && event_ && layout->ResolveEntryOffset(event_, 0x10, 12))) return -1;
  const tl_int32 counter = RespawnCounterOf(id);
  // A generator without a saved counter always counts 0: a positive limit never stops it, while a
  // limit of 0 always does.
  if (counter < 0) return 0;
  const tl_int32* counters = GetChrWorldLinks().GetGeneratorRespawnCounters();
  return counters ? counters[counter] : 0;
}

void Generator::AddRespawn() {
  const tl_int32 counter = RespawnCounterOf(GetEntityId());
  tl_int32* counters = GetChrWorldLinks().GetGeneratorRespawnCounters();
  if (counter >= 0 && counters) ++counters[counter];
}

bool Generator::CanRespawn() const {
  if (!params_) return false;
  // The limit is joined low byte first and then read as signed: bytes FF FF give -1, no limit, and
  // 03 00 gives 3.
  const tl_int32 limit = static_cast<tl_int16>(static_cast<tl_uint16>(U8(2)) | static_cast<tl_uint16>(U8(3)) << 8);
  return limit < 0 || GetRespawnCount() < limit;
}

tl_int32 Generator::SpawnEntryIndex(tl_int32 e) const {
  if (!params_ || e < 0 || e >= kSpawnCount) return -1;
  const tl_int32 partIndex = S32(64 + 4 * static_cast<tl_uint32>(e));
  if (partIndex < 0 || partIndex >= layout->GetEntryCount(kMsbParts)) return -1;
  const MsbEntry part = layout->GetEntry(kMsbParts, partIndex);
  if (!part || layout->GetEntryType(kMsbParts, part) != kMsbCharacterPartType) return -1;
  // The spawn list holds indices into the whole part list, while the block's table counts
  // character parts alone. If character parts start at 50, part 57 is entry 7.
  const tl_int32 entryIndex = partIndex - layout->GetPartFirstIndex(kMsbCharacterPartType);
  return block_ && block_->chrs.GetEntry(entryIndex) ? entryIndex : -1;
}

bool Generator::IsDown(tl_int32 entryIndex) const {
  const WorldChrEntry* e = block_->chrs.GetEntry(entryIndex);
  // Down covers both the suspended and those still held back by a generator, so either kind can
  // fill a place.
  return e && (e->IsSuspended() || e->IsGenerated());
}

tl_int32 Generator::Collect(Spawn (&out)[kSpawnCount], tl_int32& down) const {
  tl_int32 n = 0;
  down = 0;
  for (tl_int32 e = 0; e < kSpawnCount; ++e) {
    const tl_int32 entryIndex = SpawnEntryIndex(e);
    ChrIns* chr = entryIndex >= 0 ? block_->chrs.GetChr(entryIndex) : nullptr;
    if (!chr) continue;
    // Entries without a character are skipped and the rest packed together, so a position in out
    // is not a spawn list index; entryIndex leads back to the table.
    out[n++] = {chr, entryIndex};
    if (IsDown(entryIndex)) ++down;
  }
  return n;
}

tl_int32 Generator::ValidPointCount() const {
  tl_int32 n = 0;
  for (tl_int32 p = 0; p < kPointCount; ++p) n += ValidPoint(-1 - p) >= 0 ? 1 : 0;
  return n;
}

// A negative n asks about the raw slot -1 - n; otherwise the n-th valid slot's region.
tl_int32 Generator::ValidPoint(tl_int32 n) const {
  if (!params_) return -1;
  const tl_int32 regions = layout->GetEntryCount(kMsbRegions);
  if (n < 0) {
    // Raw slots are passed as -1 - p so that slot 0 can be asked for too: -1 means slot 0 and -3
    // means slot 2.
    const tl_int32 r = S32(48 + 4 * static_cast<tl_uint32>(-1 - n));
    return r >= 0 && r < regions ? r : -1;
  }
  for (tl_int32 p = 0; p < kPointCount; ++p) {
    const tl_int32 r = S32(48 + 4 * static_cast<tl_uint32>(p));
    if (r < 0 || r >= regions) continue;
    // n counts down over valid slots only. With slots -1, 12, -1, 30, n = 0 gives region 12 and n
    // = 1 gives 30.
    if (n-- == 0) return r;
  }
  return -1;
}

void Generator::ReadRegion(tl_int32 region, tl_float32 position[4], tl_float32 angles[4]) const {
  const MsbEntry e = layout->GetEntry(kMsbRegions, region);
  for (int i = 0; i < 3; ++i) {
    position[i] = e ? layout->ReadF32(e.offset + 0x10 + 4 * static_cast<tl_uint32>(i)) : 0.0f;
    angles[i] = e ? layout->ReadF32(e.offset + 0x1C + 4 * static_cast<tl_uint32>(i)) : 0.0f;
  }
  position[3] = 1.0f;
  angles[3] = 0.0f;
}

bool Generator::IsSpawnOf(const ChrIns* chr) const {
  // Part indices mean something only within one layout, so the layouts must match first.
  if (!chr || !params_ || chr->partRef.layout != layout) return false;
  for (tl_int32 e = 0; e < kSpawnCount; ++e) {
    // Unused list entries hold -1, so without the second test a character with no part would match
    // them.
    if (S32(64 + 4 * static_cast<tl_uint32>(e)) == chr->partIndex && chr->partIndex >= 0) return true;
  }
  return false;
}

bool Generator::GetPlacement(tl_float32 position[4], tl_float32 angles[4]) const {
  // Only raw slot 0 counts as the placement; when it is empty the result is false even if later
  // slots are valid.
  const tl_int32 r = ValidPoint(-1);
  if (r < 0) return false;
  ReadRegion(r, position, angles);
  return true;
}

void Generator::DrawPoints() const {
  if (!drawPoints || !params_) return;
  for (tl_int32 p = 0; p < kPointCount; ++p) {
    const tl_int32 r = ValidPoint(-1 - p);
    if (r >= 0) GetChrWorldLinks().DrawRegionShape(*layout, r);
  }
}

void Generator::Init() {
  enabled = params_ && U8(1) == 2 ? 0 : 1;
  if (!params_) return;
  const tl_float32 low = F32(8);
  const tl_float32 high = F32(12);
  respawnTimer = low + RandomUnit() * (high - low);
  const tl_int32 initial = U8(16);
  for (tl_int32 e = 0; e < kSpawnCount; ++e) {
    const tl_int32 entryIndex = SpawnEntryIndex(e);
    if (entryIndex < 0) continue;
    WorldChrEntry* entry = block_->chrs.GetEntry(entryIndex);
    // The initial count is compared with the list position, not with the characters found: with a
    // count of 2 and entry 0 empty, only entry 1 starts active.
    if (!entry->chr || e < initial || entry->IsGenerated()) continue;
    GetChrWorldLinks().SetCtrlGeneratedBit(*entry->chr, true);
    entry->flags = static_cast<tl_uint8>(entry->flags | WorldChrEntry::kGenerate);
  }
}

void Generator::Update(tl_float32 dt) {
  if (!layout) return;
  Spawn spawns[kSpawnCount];
  tl_int32 down = 0;
  if (!waiting) {
    // The timer starts at 0, so the first update checks at once.
    if (updateTimer > 0.0f) updateTimer -= dt;
    if (updateTimer <= 0.0f) {
      if (params_ && enabled) {
        const tl_int32 n = Collect(spawns, down);
        if (down > 0 && n - down < static_cast<tl_int32>(U8(0))) waiting = 1;
      }
      updateTimer = 1.0f + RandomUnit();
    }
  }
  const bool can = CanRespawn();
  if (!waiting) return;
  // The interval runs only while a shortage is waiting and the limit allows another respawn.
  if (respawnTimer > 0.0f && can) respawnTimer -= dt;
  if (respawnTimer > 0.0f || !params_ || !enabled) return;

  // Counted afresh, because characters may have died or returned since waiting was set. If there
  // is no room now, waiting stays set and the expired timer lets a later update act at once.
  const tl_int32 n = Collect(spawns, down);
  const tl_int32 maximum = U8(0);
  const tl_int32 living = n - down;
  if (down == 0 || living >= maximum) return;
  const tl_int32 low = static_cast<tl_uint16>(static_cast<tl_uint16>(U8(4)) | static_cast<tl_uint16>(U8(5)) << 8);
  const tl_int32 high = static_cast<tl_uint16>(static_cast<tl_uint16>(U8(6)) | static_cast<tl_uint16>(U8(7)) << 8);
  tl_int32 wanted = low;
  // Both ends are included: for 2 to 4 the remainder by 3 adds 0, 1 or 2.
  if (low < high) wanted = low + static_cast<tl_int32>(GeneratorRandom().Next() % static_cast<tl_uint32>(high - low + 1));
  const tl_int32 room = maximum - living;
  // With a maximum of 5 and 3 living, room is 2, so a wanted 4 becomes 2.
  const tl_int32 count = wanted < 0 ? 0 : (wanted < room ? wanted : room);

  ChrWorldLinks& links = GetChrWorldLinks();
  WorldChrManImp* man = WorldChrManImp::GetInstance();
  bool revived = false;
  // The limit is tested again before each attempt, since AddRespawn may have used up the last one.
  for (tl_int32 k = 0; k < count && CanRespawn(); ++k) {
    const tl_int32 points = ValidPointCount();
    if (points <= 0) continue;
    // Points are taken in turn among the valid ones: from -1 the first is 0, and with three points
    // 2 is followed by 0.
    const tl_int32 p = (lastPoint + 1) % points;
    const tl_int32 region = ValidPoint(p);
    tl_float32 position[4], angles[4];
    ReadRegion(region, position, angles);
    bool blocked = false;
    for (tl_int32 s = 0; s < n && !blocked; ++s) {
      const WorldChrEntry* e = block_->chrs.GetEntry(spawns[s].entryIndex);
      if (spawns[s].chr->hp <= 0 || (e && e->IsGenerated())) continue;
      tl_float32 at[4];
      spawns[s].chr->GetPhysicsPosition(at);
      // The character's height is replaced by one just above the point's, so someone standing
      // higher or lower still blocks it.
      const tl_float32 test[4] = {at[0], position[1] + 0.1f, at[2], 1.0f};
      blocked = links.RegionContains(*layout, region, test);
    }
    if (!blocked) {
      // The first held-back character in list order, else the dead one farthest from the
      // focus character.
      ChrIns* pick = nullptr;
      for (tl_int32 s = 0; s < n && !pick; ++s) {
        const WorldChrEntry* e = block_->chrs.GetEntry(spawns[s].entryIndex);
        if (e && e->IsGenerated()) pick = spawns[s].chr;
      }
      if (!pick) {
        tl_float32 focus[4] = {0, 0, 0, 1};
        if (ChrIns* f = man ? man->GetFocusChr() : nullptr) f->GetPhysicsPosition(focus);
        // Starting below zero lets a character exactly at the focus position be picked; on equal
        // distances the earlier one stays.
        tl_float32 best = -1.0f;
        for (tl_int32 s = 0; s < n; ++s) {
          const WorldChrEntry* e = block_->chrs.GetEntry(spawns[s].entryIndex);
          if (!e || !e->IsSuspended()) continue;
          tl_float32 at[4];
          spawns[s].chr->GetPhysicsPosition(at);
          const tl_float32 dx = at[0] - focus[0], dy = at[1] - focus[1], dz = at[2] - focus[2];
          const tl_float32 d = dx * dx + dy * dy + dz * dz;
          if (d > best) {
            best = d;
            pick = spawns[s].chr;
          }
        }
      }
      if (pick) {
        pick->ReviveAt(position, angles, true);
        links.NotifyGeneratorRevive(GetEntityId(), pick->GetEventEntityId());
        AddRespawn();
        revived = true;
      }
    }
    // Advanced even when the point was blocked, so the next attempt tries another point; the
    // blocked attempt still uses up one of the round's count.
    lastPoint = p;
  }
  // If nobody was revived, waiting and the expired timer stay as they are, and the next update
  // tries again without a new interval.
  if (revived) {
    waiting = 0;
    respawnTimer = F32(8) + RandomUnit() * (F32(12) - F32(8));
  }
}

}  // namespace NS_ZARN
