/*
 * Keeps one AI owner's list of targets current and answers the AI's questions about it. On the
 * base's update path a due Rebuild collects the bank's characters, puts them through SenseTest and
 * enters those that pass; then the platoon shares its enemy, sounds are heard and the entries age.
 * TargetingSystem adds a total state derived from the list, with the previous one kept beside it
 * so that a change can be seen. Damage, reactions and parries arrive through separate calls,
 * mostly as fields that CollectEvents turns into event bits. ClearEvents resets the stored
 * notifications, so it has to follow CollectEvents.
 */
#include "Source/AiTarget/TargetingSystem.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "ClassLibrary/Core/System/TLTrace.h"
#include "Source/AiTarget/AiPlatoon.h"
#include "Source/AiTarget/TargetBankManImpl.h"
#include "Source/AiTarget/TargetingSystemOwner.h"
#include "Source/AiTarget/AiSoundListener.h"
#include "Source/AiTarget/TeamHostility.h"
#include "Source/Chr/ChrAiSensing.h"
#include "Source/Chr/ChrIns.h"
#include "Source/Chr/WorldChrManImp.h"
#include "Source/Havok/ZarnHavokManImp.h"
#include "Source/Havok/ZarnPhysWorld.h"
#include "Source/Res/Param/Solo/SoloParamMan.h"
#include "Source/Sys/GameMan/GameMan.h"
#include "Source/Sys/GamePropertyTable.h"

namespace NS_ZARN {

namespace {

constexpr tl_float32 kDegToRad = 0.017453292f;
// Room for each side in one Collect. Once a side is full, its further characters are left out in
// the order of the bank.
constexpr tl_int32 kMaxCandidates = 256;

bool PhysicsRayHits(const Vec4& from, const Vec4& to, tl_uint32 filter) {
  const ZarnHavokManImp* man = ZarnHavokManImp::GetInstance();
  const ZarnPhysWorld* world = man ? man->GetWorld() : nullptr;
  // The cast takes a start and a displacement, hence to minus from. With no physics world nothing
  // is hit, so SenseTest then treats the view as open.
  return world && world->RayCastAnyHit(hkVector4(from.x, from.y, from.z, 0.0f),
                                       hkVector4(to.x - from.x, to.y - from.y, to.z - from.z, 0.0f), filter);
}

// When set, this function replaces the physics cast for every targeting system at once; null
// restores the physics world.
TargetingRayCast g_rayCast = nullptr;

void Normalise3(tl_float32& x, tl_float32& y, tl_float32& z) {
  const tl_float32 l = std::sqrt(x * x + y * y + z * z);
  // A zero vector stays zero instead of being divided by zero, and a later dot product with it
  // gives 0.
  if (l > 0.0f) {
    x /= l;
    y /= l;
    z /= l;
  }
}

tl_float32 DistanceSq(const Vec4& a, const Vec4& b) {
  const tl_float32 dx = a.x - b.x, dy = a.y - b.y, dz = a.z - b.z;
  return dx * dx + dy * dy + dz * dz;
}

ChrIns* ResolveChr(tl_int32 handle) {
  const WorldChrManImp* man = WorldChrManImp::GetInstance();
  // The handle -1 stands for no character. Callers also get null while there is no world manager,
  // so they test the result before use.
  return handle != -1 && man ? man->GetChrInsByHandle(handle) : nullptr;
}

// Bits 0 to 31 go to the first word and 32 to 63 to the second: bit 34 sets bit 2 of out[1].
void Raise(tl_uint32 out[2], tl_int32 bit) { out[bit / 32] |= 1u << (bit % 32); }

}  // namespace

void SetTargetingRayCast(TargetingRayCast cast) { g_rayCast = cast; }

bool TargetingRayHits(const Vec4& from, const Vec4& to, tl_uint32 filter) {
  return g_rayCast ? g_rayCast(from, to, filter) : PhysicsRayHits(from, to, filter);
}

tl_float32 TargetingRandom() {
  GameMan* game = GameMan::GetInstance();
  // With no game manager the 0 puts callers at the low end of their ranges: an interval of 1.0 in
  // Update and a threshold of 0.2 in StartReaction.
  return game ? game->RandomFloat() : 0.0f;
}

SenseCandidate MakeSenseCandidate(ChrIns& chr, bool fullConcealment) {
  ChrAiSensingInfo info;
  // Request and mode are inputs and have to be set before the call; the fields copied below are
  // read after it.
  info.request = 1;
  info.mode = fullConcealment ? 1 : 0;
  chr.FillAiSensingInfo(info);
  SenseCandidate c;
  tl_float32 p[4] = {0.0f, 0.0f, 0.0f, 1.0f};
  chr.GetPhysicsPosition(p);
  c.position = Vec4{p[0], p[1], p[2], p[3]};
  c.eyeHeight = info.heights[0];
  c.radius = info.heights[1];
  // A factor of 1.4 is cut to 1 and a negative one raised to 0, so this value can shorten the
  // sight range in SenseTest but not lengthen it.
  c.sightMultiplier = std::min(1.0f, std::max(0.0f, info.detectionFactor));
  c.hidden = info.hidden != 0;
  return c;
}

// The cheap tests run first and the ray cast near the end, as most candidates should drop out
// before it. Distances are compared squared to spare the roots. Callers pass lineOfSight as false
// to let walls be ignored.
bool SenseTest(const TargetingSystemOwner& owner, const SenseCandidate& c, bool lineOfSight) {
  if (c.hidden) return false;
  const Vec4 p = owner.GetPosition();
  const Vec4 f = owner.GetForward();
  const tl_float32 ro = owner.GetBodyRadius();
  const tl_float32 eye = static_cast<tl_float32>(owner.ThinkU16(npcthink::kEyeDistance));
  const tl_float32 nearRange = static_cast<tl_float32>(owner.ThinkU16(npcthink::kNearSenseDistance));
  const tl_float32 h = static_cast<tl_float32>(owner.ThinkU8(npcthink::kSightHorizontalHalfAngle));
  const tl_float32 v = static_cast<tl_float32>(owner.ThinkU8(npcthink::kSightVerticalHalfAngle));
  const tl_float32 d2 = DistanceSq(p, c.position);
  const tl_float32 nearBound = c.radius + ro + nearRange;
  // Near sensing works all round and needs no angle, ray or sight multiplier. With both radii 0.5
  // and a near distance of 3, a candidate less than 4 away is sensed even behind the owner's back.
  if (d2 < nearBound * nearBound) return true;
  const tl_float32 eyeBound = c.radius + ro + eye;
  // The negated comparison also turns away a distance that is not a number; the two angle tests
  // are written the same way.
  if (!(d2 < eyeBound * eyeBound)) return false;
  // The horizontal angle, on the ground plane.
  tl_float32 dx = c.position.x - p.x, dy = 0.0f, dz = c.position.z - p.z;
  const tl_float32 horizontal = std::sqrt(dx * dx + dz * dz);
  Normalise3(dx, dy, dz);
  tl_float32 fx = f.x, fy = 0.0f, fz = f.z;
  Normalise3(fx, fy, fz);
  // A larger cosine means a smaller angle: a half-angle of 60 degrees accepts values from 0.5 up.
  // A candidate exactly above or below has no horizontal direction, gives 0 and passes only from a
  // half-angle of about 90 degrees.
  if (!(dx * fx + dz * fz >= std::cos(h * kDegToRad))) return false;
  // The elevation.
  tl_float32 ex = 0.0f, ey = c.position.y - p.y, ez = horizontal;
  // After this ez is the cosine of the elevation, equal for up and down. A candidate 4 away on the
  // ground and 3 higher gives 0.8, about 36.9 degrees, so a half-angle of 37 accepts it and 36
  // does not.
  Normalise3(ex, ey, ez);
  if (!(ez >= std::cos(v * kDegToRad))) return false;
  if (lineOfSight) {
    // The ray runs from eye height to eye height, while the distances and angles above use the
    // plain positions.
    const Vec4 from{p.x, p.y + owner.GetEyeHeight(), p.z, 1.0f};
    const Vec4 to{c.position.x, c.position.y + c.eyeHeight, c.position.z, 1.0f};
    if (TargetingRayHits(from, to, TargetingSystemBase::kSightRayFilter)) return false;
  }
  // The multiplier scales the eye distance alone, not the radii: eye distance 20, radii 0.5 each
  // and multiplier 0.5 give a bound of 11. At multiplier 1 the bound equals eyeBound.
  const tl_float32 sightBound = c.radius + c.sightMultiplier * eye + ro;
  return d2 < sightBound * sightBound;
}

// ---- the base

// The line to the top target starts as the game's property asks (off without it).
TargetingSystemBase::TargetingSystemBase(TargetingSystemOwner* owner)
    : debugFlags(GamePropAITargetingIsDbgDrawCurrentTarget() ? 1 : 0), owner_(owner), list_(owner) {}

TargetingSystemBase::~TargetingSystemBase() { list_.RemoveAll(); }

bool TargetingSystemBase::IsRebuildDue() const {
  // A locked enemy holds back even a requested rebuild. The request overrides the timer and
  // nothing else, and the owner has the last word. Update has checked owner_ before it calls this.
  if (list_.HasLockedEnemy()) return false;
  if (refreshTimer > 0.0f && !refreshRequest) return false;
  return owner_->CanSearch();
}

void TargetingSystemBase::Update(tl_float32 dt) {
  // The whole update is dropped once: the timer stands still, nothing is heard and no entry ages.
  if (skipNextUpdate) {
    skipNextUpdate = false;
    return;
  }
  if (!owner_) return;
  // Clearing comes before the timer test because RemoveAllTargets sets the timer to 0, so the list
  // can be rebuilt in this same update.
  if (removeAllRequest) RemoveAllTargets();
  refreshTimer -= dt;
  removeAllRequest = false;
  if (IsRebuildDue()) {
    // The random part spreads the rebuilds of owners that start together. When there is a bank,
    // its scheduler has the final say on the interval.
    tl_float32 interval = 1.0f + 0.2f * TargetingRandom();
    if (TargetBankManImpl* bank = TargetBankManImpl::GetInstance()) interval = bank->ScheduleRefresh(interval);
    refreshTimer = interval;
    refreshRequest = false;
    const bool noEnemy = Rebuild();
    // Platoon members adopt the enemy that one of them sees.
    if (AiPlatoon* platoon = AiPlatoon::Of(owner_->GetPlatoon())) {
      if (noEnemy) {
        // Sharing happens just after a rebuild, and one way at a time: a member without an enemy
        // takes the shared one, a member with one publishes it. A shared character that no longer
        // resolves is passed over.
        if (platoon->IsSharedTargetValid(AiPlatoon::kSharedEnemy)) {
          const ITargetCharaAccessor* a = platoon->GetSharedTarget(AiPlatoon::kSharedEnemy).GetAccessor();
          if (const ChrIns* chr = ResolveChr(a ? a->GetHandle() : -1)) list_.AdoptEnemy(chr);
        }
      } else if (const TargetInfo* top = list_.TopEnemy()) {
        platoon->SetSharedTarget(AiPlatoon::kSharedEnemy, *top);
      }
    }
  }
  if (list_.HasKind(kTargetEnemy)) {
    const TargetInfo* top = list_.TopEnemy();
    const ITargetCharaAccessor* a = top ? top->GetAccessor() : nullptr;
    // This runs in every update that gets here, not just after a rebuild. The stored position
    // follows the top enemy while it is seen and remains where it was last seen once that ends.
    if (top && top->seen && a) {
      Vec4 at{0.0f, 0.0f, 0.0f, 0.0f};
      a->GetPosition(&at);
      list_.AddLastSightPos(at, owner_->GetSightForgetTime());
    }
  }
  // Sounds already reached are cleared before new ones are heard, so that a fresh one is not wiped
  // at once. Ageing comes last and takes dt from entries made in this update too.
  ClearReachedSounds();
  SoundPass();
  list_.Age(dt);
}

void TargetingSystemBase::ClearReachedSounds() {
  if (!owner_) return;
  const Vec4 p = owner_->GetPosition();
  for (tl_int32 kind : {kTargetHallucination, kTargetSoulCoin}) {
    TargetInfo* info = list_.FirstOfKind(kind);
    // The limit is a squared distance, so a place counts as reached at less than 0.5 from the
    // owner. Records that follow a character instead of a position are left alone.
    if (info && info->kind == TargetInfo::kKindPosition && info->pos.IsValid() && DistanceSq(info->pos.Position(), p) < 0.25f)
      info->Reset();
  }
}

void TargetingSystemBase::SoundPass() {
  if (!owner_) return;
  const bool ear = owner_->ThinkU16(npcthink::kEarValue) != 0;
  // The parameter counts frames at 30 per second: 90 becomes 3 seconds.
  const tl_float32 forget = static_cast<tl_float32>(owner_->ThinkU16(npcthink::kSoundForgetFrames)) * (1.0f / 30.0f);
  // Offers the sounds of one type to a listener that writes its choice into heard, enters a valid
  // one in the list and reports whether there was one.
  auto listen = [&](tl_int8 type, tl_int32 kind) {
    SoundTarget heard;
    AiSoundNormalListener listener(owner_, &heard);
    OfferAiSounds(listener, type);
    if (heard.IsValid()) list_.AddSound(kind, heard, forget);
    return heard.IsValid();
  };
  bool heard = false;
  // Normal sounds are ignored while an enemy is in the list. Hallucinations, below, are heard
  // regardless of enemies.
  if (ear && !list_.HasKind(kTargetEnemy)) heard = listen(AiSoundEntry::kNormal, kTargetNormalSound);
  if (ear && !owner_->HasHearingBlock(39) && listen(AiSoundEntry::kHallucination, kTargetHallucination)) heard = true;
  bool blocks[3] = {false, false, false};
  owner_->GetHearingBlocks(blocks);
  // Soul coins need no ear value and leave heard alone, so by themselves they start no platoon
  // sharing. The addition relies on the three types having consecutive values, each with its own
  // block.
  for (tl_int32 i = 0; i < 3; ++i)
    if (!blocks[i]) listen(static_cast<tl_int8>(AiSoundEntry::kSoulCoin1 + i), kTargetSoulCoin);
  // Platoon members share their normal sound: publish one's own, else adopt the shared one.
  AiPlatoon* platoon = heard ? AiPlatoon::Of(owner_->GetPlatoon()) : nullptr;
  if (!platoon) return;
  // A member that heard just a hallucination also gets here. If it has no normal sound of its own,
  // it takes the platoon's.
  if (const TargetInfo* own = list_.FirstOfKind(kTargetNormalSound)) {
    platoon->SetSharedTarget(AiPlatoon::kSharedSound, *own);
  } else if (platoon->IsSharedTargetValid(AiPlatoon::kSharedSound)) {
    const TargetInfo& shared = platoon->GetSharedTarget(AiPlatoon::kSharedSound);
    Vec4 at{0.0f, 0.0f, 0.0f, 0.0f};
    shared.GetAccessor()->GetPosition(&at);
    SoundTarget place;
    place.SetPosition(at);
    // The copy receives the life of the shared record and not a fresh forget time.
    list_.AddSound(kTargetNormalSound, place, shared.life);
  }
}

void TargetingSystemBase::Collect(tl_int32 mode, ChrIns** enemies, tl_int32* enemyCount, ChrIns** friends,
                                  tl_int32* friendCount, tl_int32 capacity) const {
  *enemyCount = *friendCount = 0;
  const TargetBankManImpl* bank = TargetBankManImpl::GetInstance();
  // Both counts are already zero here, so callers can loop over the result without a bank.
  if (!bank) return;
  const tl_int32 own = owner_->GetHandle();
  const tl_int32 team = owner_->GetTeamType();
  for (ChrIns* chr : bank->GetCharacters()) {
    if (!chr || chr->IsEntryInactive()) continue;
    if (!IsCharacterSelectable(chr, mode)) continue;
    // An owner whose handle is -1 has no character to leave out, so the comparison is skipped.
    if (own != -1 && chr->GetHandle() == own) continue;
    // Whoever is not hostile counts as a friend, neutral teams included. When one array is full
    // the other goes on filling.
    if (IsTeamHostile(team, chr->GetTeamType())) {
      if (*enemyCount < capacity) enemies[(*enemyCount)++] = chr;
    } else if (*friendCount < capacity) {
      friends[(*friendCount)++] = chr;
    }
  }
}

// Returns true when no enemy is in the list afterwards, which is the sense that Update's noEnemy
// expects.
bool TargetingSystemBase::Rebuild() {
  ++rebuilds_;
  const tl_float32 forget = owner_->GetSightForgetTime();
  const bool full = owner_->UsesFullConcealment();
  // The list is prepared and not emptied: lives are set first, then the sensed characters are
  // refreshed, and an enemy out of sight stays until its life runs out.
  list_.PrepareEnemies(full, forget);
  list_.PrepareFriends();
  std::vector<ChrIns*> enemies(kMaxCandidates), friends(kMaxCandidates);
  tl_int32 ne = 0, nf = 0;
  Collect(0, enemies.data(), &ne, friends.data(), &nf, kMaxCandidates);
  for (tl_int32 i = 0; i < ne; ++i) {
    // Enemies need a free line of sight. Friends are tested without the ray, so one behind a wall
    // is still sensed.
    if (SenseTest(*owner_, MakeSenseCandidate(*enemies[i], full), true)) list_.AddOrRefreshEnemy(enemies[i], kSourceSight);
  }
  tl_uint16 slot = 0;
  for (tl_int32 i = 0; i < nf; ++i) {
    if (SenseTest(*owner_, MakeSenseCandidate(*friends[i], full), false)) {
      // The slot advances for sensed friends only, which numbers the entries 0, 1, 2 without gaps.
      // The same friend can therefore have another slot after the next rebuild.
      list_.AddOrRefreshFriend(slot++, friends[i], kSourceSight);
    }
  }
  // The hook runs before the result is read, so any change it makes to the enemies counts in the
  // return value.
  OnTargetsRebuilt();
  return !list_.HasKind(kTargetEnemy);
}

void TargetingSystemBase::RemoveAllTargets() {
  // LastSightPos, LowHpFriend and NearCorpsePos are left out and survive. ClearAllTargets, in
  // contrast, empties the whole list.
  for (tl_int32 kind : {kTargetEnemy, kTargetFriend, kTargetNormalSound, kTargetSoulCoin, kTargetHallucination,
                        kTargetLastTarget, kTargetMarker}) {
    list_.MarkForRemoval(kind);
  }
  list_.Sweep();
  refreshTimer = 0.0f;
}

const ITargetCharaAccessor* TargetingSystemBase::GetTarget(tl_int32 selection) const {
  // Soul coin and hallucination outrank everything, whatever the selection. Then comes the top
  // enemy for 0 or the top friend for 1, and a normal sound is the last resort; other selections
  // go straight to the sound.
  if (const TargetInfo* t = list_.FirstOfKind(kTargetSoulCoin)) return t->GetAccessor();
  if (const TargetInfo* t = list_.FirstOfKind(kTargetHallucination)) return t->GetAccessor();
  if (selection == 0 && list_.HasKind(kTargetEnemy)) {
    const TargetInfo* top = list_.TopEnemy();
    if (top) return top->GetAccessor();
  } else if (selection == 1 && list_.HasKind(kTargetFriend)) {
    const TargetInfo* top = list_.TopFriend();
    if (top) return top->GetAccessor();
  }
  if (const TargetInfo* t = list_.FirstOfKind(kTargetNormalSound)) return t->GetAccessor();
  return nullptr;
}

Vec4 TargetingSystemBase::GetTopTargetPosition() const {
  Vec4 at{0.0f, 0.0f, 0.0f, 0.0f};
  if (const ITargetCharaAccessor* a = GetTopTarget()) a->GetPosition(&at);
  return at;
}

bool TargetingSystemBase::IsVisibleCurrTarget() const {
  // The order is that of GetTarget with selection 0, so the answer concerns the same target.
  // Hallucinations and normal sounds count as visible by merely existing.
  if (const TargetInfo* t = list_.FirstOfKind(kTargetSoulCoin)) return t->seen;
  if (list_.HasKind(kTargetHallucination)) return true;
  if (list_.HasKind(kTargetEnemy)) {
    const TargetInfo* top = list_.TopEnemy();
    return top && top->seen;
  }
  return list_.HasKind(kTargetNormalSound);
}

bool TargetingSystemBase::ChkNearLowHpFriend(tl_float32 maxHpRate, tl_float32 maxDistance) {
  const tl_float32 forget = owner_->GetSightForgetTime();
  const Vec4 p = owner_->GetPosition();
  if (TargetInfo* t = list_.FirstOfKind(kTargetLowHpFriend)) {
    if (const ITargetCharaAccessor* a = t->GetAccessor()) {
      Vec4 at{0.0f, 0.0f, 0.0f, 0.0f};
      a->GetPosition(&at);
      // The friend already stored is kept while it still meets both limits, which avoids a new
      // search and stops the choice from jumping between friends.
      if (std::sqrt(DistanceSq(p, at)) <= maxDistance && a->GetHpRatio() <= maxHpRate) {
        t->life = forget;
        t->seen = false;
        return true;
      }
    }
  }
  std::vector<ChrIns*> enemies(kMaxCandidates), friends(kMaxCandidates);
  tl_int32 ne = 0, nf = 0;
  Collect(0, enemies.data(), &ne, friends.data(), &nf, kMaxCandidates);
  std::vector<std::pair<tl_float32, ChrIns*>> byDistance;
  for (tl_int32 i = 0; i < nf; ++i) {
    tl_float32 at[4] = {0.0f, 0.0f, 0.0f, 1.0f};
    friends[i]->GetPhysicsPosition(at);
    byDistance.push_back({std::sqrt(DistanceSq(p, Vec4{at[0], at[1], at[2], at[3]})), friends[i]});
  }
  // The comparison looks at the distance alone, and the stable sort leaves friends at equal
  // distance in the bank's order.
  std::stable_sort(byDistance.begin(), byDistance.end(),
                   [](const auto& a, const auto& b) { return a.first < b.first; });
  for (const auto& [d, chr] : byDistance) {
    // The distances ascend, so the first one too far ends the search. The result is the nearest
    // friend that is weak enough, not the weakest one.
    if (d > maxDistance) break;
    // The test on maxHp prevents a division by zero, and the casts keep the fraction: 30 of 120
    // gives 0.25.
    if (chr->maxHp > 0 && static_cast<tl_float32>(chr->hp) / static_cast<tl_float32>(chr->maxHp) <= maxHpRate) {
      return list_.AddLowHpFriend(chr, forget);
    }
  }
  return false;
}

bool TargetingSystemBase::ChkNearCorpsePos(tl_float32 maxDistance) {
  const tl_float32 forget = owner_->GetSightForgetTime();
  const Vec4 p = owner_->GetPosition();
  if (TargetInfo* t = list_.FirstOfKind(kTargetNearCorpsePos)) {
    if (t->pos.IsValid() && std::sqrt(DistanceSq(p, t->pos.Position())) <= maxDistance) {
      t->life = forget;
      t->seen = false;
      return true;
    }
  }
  std::vector<ChrIns*> enemies(kMaxCandidates), friends(kMaxCandidates);
  tl_int32 ne = 0, nf = 0;
  // Mode 1 goes through to IsCharacterSelectable, where Rebuild and the friend search pass 0.
  Collect(1, enemies.data(), &ne, friends.data(), &nf, kMaxCandidates);
  tl_float32 best = 0.0f;
  Vec4 bestAt{0.0f, 0.0f, 0.0f, 0.0f};
  bool found = false;
  for (tl_int32 i = 0; i < nf; ++i) {
    tl_float32 at[4] = {0.0f, 0.0f, 0.0f, 1.0f};
    friends[i]->GetPhysicsPosition(at);
    const Vec4 v{at[0], at[1], at[2], at[3]};
    const tl_float32 d = std::sqrt(DistanceSq(p, v));
    if (!found || d < best) {
      best = d;
      bestAt = v;
      found = true;
    }
  }
  // The nearest position is found first and held against the limit afterwards. A new entry starts
  // with half the forget time, and the refresh above raises it to the full one: with 10 seconds, 5
  // at first and 10 after the next successful check.
  return found && best <= maxDistance && list_.AddNearCorpsePos(bestAt, forget * 0.5f);
}

bool TargetingSystemBase::AddBattleTargetByHandle(tl_int32 handle) {
  // The result tells whether a handle was given, not whether an enemy was added: a handle that
  // names no character still returns true.
  if (handle == -1) return false;
  if (const ChrIns* chr = ResolveChr(handle)) {
    list_.AddOrRefreshEnemy(chr, kSourceBattle);
  } else {
#ifndef NDEBUG
    TLTrace("AddBattleTargetByHandle: handle %08x names no character", static_cast<tl_uint32>(handle));
#endif
  }
  return true;
}

bool TargetingSystemBase::ResetAndAddBattleTarget(tl_int32 handle) {
  // Locked enemies go first, since a remaining one would compete with the new target and hold back
  // rebuilds.
  list_.RemoveLockedEnemies();
  return AddBattleTargetByHandle(handle);
}

void TargetingSystemBase::AddBattleTargetFromAccessor(const ITargetCharaAccessor* accessor) {
  if (accessor) AddBattleTargetByHandle(accessor->GetHandle());
}

void TargetingSystemBase::ClearAllTargets() {
  list_.RemoveAll();
  refreshTimer = 0.0f;
  // Without this the next rebuild that finds no enemy could adopt the platoon's shared one
  // straight back.
  if (AiPlatoon* platoon = owner_ ? AiPlatoon::Of(owner_->GetPlatoon()) : nullptr) platoon->ClearSharedTargets();
}

// ---- the think's targeting system

tl_int32 TargetingSystem::ComputeTotalState() const {
  // These two kinds count as battle ahead of any enemy's own state, matching their rank in
  // GetTarget.
  if (list_.HasKind(kTargetSoulCoin) || list_.HasKind(kTargetHallucination)) return TargetInfo::kStateBattle;
  if (!list_.HasKind(kTargetEnemy)) {
    return list_.HasKind(kTargetNormalSound) ? TargetInfo::kStateCaution : TargetInfo::kStateNone;
  }
  const TargetInfo* top = list_.TopEnemy();
  return top ? top->state : TargetInfo::kStateNone;
}

bool TargetingSystem::IsBattleTargetInBattle() const {
  const TargetInfo* top = list_.TopEnemy();
  return top && top->state == TargetInfo::kStateBattle && top->hitTimer > 0.0f;
}

void TargetingSystem::Update(tl_float32 dt) {
  if (reactionTimer > 0.0f) reactionTimer -= dt;
  // On a ladder the base skips its work, yet the rest of this method still runs on the list as it
  // stands. The reaction timer above also keeps counting.
  if (owner_ && owner_->IsOnLadder()) skipNextUpdate = true;
  TargetingSystemBase::Update(dt);
  const tl_int32 state = ComputeTotalState();
  // A state above 3 leaves both values untouched, so the previous state moves on only together
  // with an accepted new one.
  if (state <= 3) {
    previousTotalState = totalState;
    totalState = state;
  }
  const ITargetCharaAccessor* top = GetTopTarget();
  // The comparison limits the call to updates in which the total state has changed, so a lasting
  // fight does not report its target again and again.
  if (totalState != previousTotalState && top && IsBattleTargetInBattle() && owner_) owner_->OnBattleTarget(top);
  targetFacesOwner = false;
  if (facingCheckEnabled && owner_ && list_.HasKind(kTargetEnemy)) {
    const TargetInfo* info = list_.TopEnemy();
    const ITargetCharaAccessor* a = info ? info->GetAccessor() : nullptr;
    if (a) {
      Vec4 t{0.0f, 0.0f, 0.0f, 0.0f}, f{0.0f, 0.0f, 0.0f, 0.0f};
      a->GetPosition(&t);
      a->GetFrontDirection(&f);
      const Vec4 o = owner_->GetPosition();
      tl_float32 ax = f.x, ay = f.y, az = f.z;
      tl_float32 dx = o.x - t.x, dy = o.y - t.y, dz = o.z - t.z;
      Normalise3(ax, ay, az);
      Normalise3(dx, dy, dz);
      // The product is the cosine between the target's front and the direction from it to the
      // owner, height included. The bound is about 0.707: looking straight at the owner gives 1,
      // and an owner directly at its side gives 0.
      if (std::cos(0.7853982f) < ax * dx + ay * dy + az * dz) targetFacesOwner = true;
    }
  }
  // The request is applied after the total state was computed, so totalState can show it from the
  // next update at the earliest. With no enemy in the list it lapses.
  if (battleRequest) {
    if (list_.HasKind(kTargetEnemy)) {
      if (TargetInfo* info = list_.TopEnemy()) info->state = TargetInfo::kStateBattle;
    }
    battleRequest = false;
  }
}

void TargetingSystem::RemoveAllTargets() {
  TargetingSystemBase::RemoveAllTargets();
  eventTarget.Reset();
  // Both states are set together so that the reset itself does not look like a state change.
  totalState = previousTotalState = 0;
}

void TargetingSystem::CollectEvents(tl_uint32 out[2]) {
  // The timer starts at 1 and falls: with threshold 0.3 the event comes once it is below 0.7,
  // after about 0.3 seconds. Setting it to 0 makes the event come once. Raise only adds bits, so
  // the caller supplies the starting value of out.
  if (reactionTimer > 0.0f && reactionTimer < 1.0f - reactionThreshold) {
    Raise(out, 1);
    reactionTimer = 0.0f;
  }
  // The index is the notification byte and the value its event bit, so byte 5 raises bit 34, in
  // the second word. The order has to follow that of the notification array.
  static const tl_int32 kBitOfByte[kNotificationBytes] = {6, 7, 8, 9, 20, 34, 10, 11, 12};
  for (tl_int32 i = 0; i < kNotificationBytes; ++i) {
    if (notification[i]) Raise(out, kBitOfByte[i]);
  }
  // Only a change between two ClearEvents calls raises anything: 13 when the flag went on, 14 when
  // it went off.
  if (scriptFlagAtRebuild != scriptFlagAtRebuildPrev) Raise(out, scriptFlagAtRebuild ? 13 : 14);
  if (totalState != previousTotalState && !GetTopTarget()) Raise(out, 18);
  if (parryTiming) Raise(out, 24);
  if (targetFacesOwner) Raise(out, 30);
}

void TargetingSystem::ClearEvents() {
  // The state change and targetFacesOwner are not reset here, because Update works them out anew.
  for (bool& b : notification) b = false;
  parryTiming = false;
  scriptFlagAtRebuildPrev = scriptFlagAtRebuild;
}

void TargetingSystem::OnDamaged(tl_uint32 out[2], const ChrIns* attacker, bool hitFlagByte) {
  out[0] = out[1] = 0;
  // A hit drops a pending reaction even when the attacker is missing or not hostile.
  reactionTimer = 0.0f;
  if (!attacker || !owner_ || !IsTeamHostile(attacker->GetTeamType(), owner_->GetTeamType())) return;
  const tl_int32 handle = attacker->GetHandle();
  // The lookup has to precede the add below, after which the attacker would already be known and
  // bit 3 could not mark a new enemy.
  if (!list_.IsEnemyHandle(handle)) Raise(out, 3);
  list_.AddOrRefreshEnemy(attacker, kSourceDamage);
  if (list_.TopEnemy()) {
    const tl_float32 rate = owner_->GetHitRate();
    // The loop goes through the list by handle because the attacker need not be the top enemy.
    for (TargetEntry* e = list_.GetHead(); e; e = e->next) {
      if (e->Kind() == kTargetEnemy && e->info.IsCharacter(handle)) e->info.SetHitBattle(rate);
    }
  }
  Raise(out, hitFlagByte ? 5 : 2);
}

void TargetingSystem::StartReaction(tl_int32 notifierHandle) {
  const ITargetCharaAccessor* top = GetTopTarget();
  // Only the current top target can start a reaction; notices about others leave a running timer
  // as it is.
  if (!top || notifierHandle == -1 || top->GetHandle() != notifierHandle) return;
  reactionTimer = 1.0f;
  // A random value of 0.5 gives 0.45, so CollectEvents raises the event about 0.45 seconds from
  // now.
  reactionThreshold = 0.2f + 0.5f * TargetingRandom();
}

bool TargetingSystem::CheckParryTiming(tl_int32 attackerHandle) {
  ChrIns* attacker = ResolveChr(attackerHandle);
  if (!attacker || !owner_) return false;
  tl_float32 q[4] = {0.0f, 0.0f, 0.0f, 1.0f};
  attacker->GetPhysicsPosition(q);
  const Vec4 p = owner_->GetPosition();
  tl_float32 dx = q[0] - p.x, dy = q[1] - p.y, dz = q[2] - p.z;
  // The distance is taken before Normalise3 overwrites the same three variables with a unit
  // direction.
  if (std::sqrt(dx * dx + dy * dy + dz * dz) > parryDistance) return false;
  const Vec4 f = owner_->GetForward();
  tl_float32 fx = f.x, fy = f.y, fz = f.z;
  Normalise3(fx, fy, fz);
  Normalise3(dx, dy, dz);
  // The attacker must lie strictly inside the angle; one exactly on the edge fails. Success sets
  // parryTiming, which stays until ClearEvents even if a later check fails.
  if (fx * dx + fy * dy + fz * dz <= std::cos(parryAngle * kDegToRad)) return false;
  // The own character's parry query joins with the character's action flags.
  parryTiming = true;
  return true;
}

void TargetingSystem::ShiftCurrTargetBattleState() {
  // While a soul coin or hallucination leads, the request is refused, since the current target is
  // then not the enemy whose state would change.
  if (!list_.HasKind(kTargetSoulCoin) && !list_.HasKind(kTargetHallucination)) battleRequest = true;
}

tl_int32 TargetingSystem::GetReplanningGoalID() const {
  const NpcThinkParamRef* ref = owner_ ? owner_->GetThinkParam() : nullptr;
  // The result -1 means no goal. It covers a missing owner or row, a column without a value, and
  // the states other than Caution and Find.
  if (!ref || !ref->row) return -1;
  if (totalState == TargetInfo::kStateCaution) return ref->row.S32(0x1c, -1);
  if (totalState == TargetInfo::kStateFind) return ref->row.S32(0x24, -1);
  return -1;
}

bool TargetingSystem::ShouldReplanOnStateChange() const {
  if (!owner_ || totalState == previousTotalState) return false;
  // Without a parameter row the change leads to replanning. With one, a zero byte turns it off for
  // this state, and Find has a byte of its own. Changes to other states replan regardless.
  if (totalState == TargetInfo::kStateCaution) return !owner_->HasThinkRow() || owner_->ThinkU8(0x5a) != 0;
  if (totalState == TargetInfo::kStateFind) return !owner_->HasThinkRow() || owner_->ThinkU8(0x5b) != 0;
  return true;
}

const ITargetCharaAccessor* TargetingSystem::GetEventTarget() const {
  const ITargetCharaAccessor* a = eventTarget.GetAccessor();
  // Validity is asked on each call, because the character behind the stored record can go after
  // SetEventTarget accepted it.
  return a && a->IsValid() ? a : nullptr;
}

bool TargetingSystem::SetEventTarget(tl_int32 handle) {
  // A handle that names no character leaves the earlier event target in place.
  if (!ResolveChr(handle)) return false;
  eventTarget = TargetInfo::MakeCharacter(handle);
  return true;
}

}  // namespace NS_ZARN
