#include "Source/Net/BloodStainMan.h"

#include <cmath>

#include "Source/Net/NetWorldLinks.h"
#include "Source/Net/ZarnNetBloodStainDb.h"

namespace NS_ZARN {

namespace {

// Every stain effect stands 0.1 above its stain.
tl_uint32 PlayStainEffect(tl_int32 id, const tl_float32 position[3], tl_float32 yaw) {
  const tl_float32 at[3] = {position[0], position[1] + 0.1f, position[2]};
  return GetNetWorldLinks().PlayEffect(id, at, yaw);
}

}  // namespace

BloodStainMan::~BloodStainMan() { ClearAll(); }

void BloodStainMan::Update(ZarnNetBloodStainDb* db, bool online) {
  if (!db) return;
  // 1. At most one new stain a frame.
  if (online) {
    if (const BloodStainRequestRecord* r = db->TakeNewStain()) {
      if (stains_.find(r->stainId) == stains_.end()) {
        Stain s;
        for (int i = 0; i < 3; ++i) s.position[i] = r->position[i];
        s.yaw = r->rotation[1];
        s.stainId = r->stainId;
        s.mapBlockId = r->mapBlockId;
        s.effect = PlayStainEffect(kOtherEffect, s.position, s.yaw);
        lastEffectId = kOtherEffect;
        stains_[s.stainId] = s;
        ++shownCount;
      }
    }
  }
  // 2. Removed stains.
  for (tl_int32 id = db->TakeRemovedStain(); id != -1; id = db->TakeRemovedStain()) {
    auto it = stains_.find(id);
    if (it == stains_.end()) continue;
    GetNetWorldLinks().StopEffect(it->second.effect);
    stains_.erase(it);
  }
  // 3. The replay a touched stain wanted.
  PlayWantedReplay(db);
}

void BloodStainMan::PlaceHeroStain(const tl_float32 position[3], const tl_float32 angles[3]) {
  ++heroCounter_;
  if (static_cast<tl_int32>(heroes_.size()) >= kMaxHeroStains) {
    GetNetWorldLinks().StopEffect(heroes_.front().effect);
    heroes_.pop_front();
  }
  HeroStain h;
  for (int i = 0; i < 3; ++i) h.position[i] = position[i], h.angles[i] = angles[i];
  h.heroId = heroCounter_;
  h.effect = PlayStainEffect(kHeroEffect, h.position, h.angles[1]);
  lastEffectId = kHeroEffect;
  heroes_.push_back(h);
}

void BloodStainMan::RemoveHeroStain(tl_int32 heroId) {
  for (auto it = heroes_.begin(); it != heroes_.end();) {
    if (it->heroId == heroId) {
      GetNetWorldLinks().StopEffect(it->effect);
      it = heroes_.erase(it);
    } else {
      ++it;
    }
  }
}

const BloodStainMan::HeroStain* BloodStainMan::FindHeroStainNear(tl_float32 distance) const {
  tl_float32 at[3];
  if (!GetNetWorldLinks().GetLocalPlayerPosition(at)) return nullptr;
  const HeroStain* best = nullptr;
  tl_float32 bestDistance = distance;
  for (const HeroStain& h : heroes_) {
    const tl_float32 dx = h.position[0] - at[0], dy = h.position[1] - at[1], dz = h.position[2] - at[2];
    const tl_float32 d = std::sqrt(dx * dx + dy * dy + dz * dz);
    if (d < bestDistance) best = &h, bestDistance = d;
  }
  return best;
}

const BloodStainMan::Stain* BloodStainMan::FindStainNear(tl_float32 distance) const {
  tl_float32 at[3];
  if (!GetNetWorldLinks().GetLocalPlayerPosition(at)) return nullptr;
  const Stain* best = nullptr;
  tl_float32 bestDistance = distance;
  for (const auto& entry : stains_) {
    const Stain& s = entry.second;
    if (!(std::fabs(s.position[1] - at[1]) < distance)) continue;
    const tl_float32 dx = s.position[0] - at[0], dz = s.position[2] - at[2];
    const tl_float32 d = std::sqrt(dx * dx + dz * dz);
    if (d < bestDistance) best = &s, bestDistance = d;
  }
  return best;
}

void BloodStainMan::RequestStainReplay(ZarnNetBloodStainDb* db, tl_int32 stainId) {
  if (db) db->RequestReplay(stainId);
}

void BloodStainMan::PlayWantedReplay(ZarnNetBloodStainDb* db) {
  if (!db) return;
  tl_uint8 buffer[kNetReplayMaxSize];
  const tl_int32 size = db->ReadReplay(buffer, kNetReplayMaxSize);
  if (size <= 0) return;
  if (GetNetWorldLinks().CreateReplayGhost(kGhostType, buffer, size)) ++replayCount;
}

void BloodStainMan::ClearAll() {
  NetWorldLinks& links = GetNetWorldLinks();
  for (const auto& entry : stains_) links.StopEffect(entry.second.effect);
  stains_.clear();
  for (const HeroStain& h : heroes_) links.StopEffect(h.effect);
  heroes_.clear();
}

}  // namespace NS_ZARN
