/*
 * Keeps the effects of three sets of bloodstains in step with their records: stains from the
 * network keyed by id, a bounded queue of hero stains, and the player's own stain. Update takes
 * additions, removals and replay data from the database, and reloads the own stain when a
 * generation counter shows that its record was written. Each entry holds the handle of its playing
 * effect, so the effect is stopped before the entry is dropped. The Find methods pick a stain
 * close to the local player, and a debug page drives the same state.
 */
#include "Source/Net/BloodStainMan.h"

#include <cmath>

#include "Source/DbgMenu/DbgMenuDraw.h"
#include "Source/DbgMenu/DbgMenuItem.h"
#include "Source/GameData/GameDataMan.h"
#include "Source/Net/NetWorldLinks.h"
#include "Source/Net/ZarnNetBloodStainDb.h"

namespace NS_ZARN {

namespace {

// Every stain effect stands 0.1 above its stain.
tl_uint32 PlayStainEffect(tl_int32 id, const tl_float32 position[3], tl_float32 yaw) {
  const tl_float32 at[3] = {position[0], position[1] + 0.1f, position[2]};
  return GetNetWorldLinks().PlayEffect(id, at, yaw);
}

// Raised whenever the death writes the own bloodstain record.
tl_uint32 g_ownStainGeneration = 0;

}  // namespace

// Only the counter moves here. The next Update sees the difference and reloads the stain, so
// several writes between two updates cost one refresh.
void BloodStainMan::NoteOwnStainWritten() { ++g_ownStainGeneration; }

BloodStainMan::~BloodStainMan() {
  // The effects are stopped while their handles still exist; once the containers are gone nothing
  // here could reach them.
  ClearAll();
  debugList_ = nullptr;  // below the page
  DbgMenuRemoveOwned(debugPage_);
}

// The own stain is handled before the database check, so it follows its record even without a
// database. Offline no new stain is taken, but removals, markers and replays still run.
void BloodStainMan::Update(ZarnNetBloodStainDb* db, bool online) {
  if (ownGenerationSeen_ != g_ownStainGeneration) {
    ownGenerationSeen_ = g_ownStainGeneration;
    RefreshOwnStain(true);
  }
  if (!db) return;
  // 1. At most one new stain a frame.
  if (online) {
    if (const BloodStainRequestRecord* r = db->TakeNewStain()) {
      // A stain whose id is already shown is dropped, which keeps the first one's position and
      // effect. Storing it again would overwrite the handle and leave the old effect with nobody
      // to stop it.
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
        RefreshDebugList();
      }
    }
  }
  // 2. Removed stains.
  for (tl_int32 id = db->TakeRemovedStain(); id != -1; id = db->TakeRemovedStain()) {
    // Removals are drained until -1 comes back, unlike the single addition above. An id that is
    // not shown is passed over, since its stain may have been cleared already.
    auto it = stains_.find(id);
    if (it == stains_.end()) continue;
    GetNetWorldLinks().StopEffect(it->second.effect);
    stains_.erase(it);
    RefreshDebugList();
  }
  // 3. The debug markers.
  DrawDebugMarkers();
  // 4. The replay a touched stain wanted.
  PlayWantedReplay(db);
}

// New stains join at the back, so at the limit the front one, the oldest, makes room. Ids come
// from a counter that not even ClearAll resets, so a removed stain's id does not pass to the next
// one placed.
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

// Measures in a straight line and starts with the limit as the best distance. With a limit of 2
// and stains at 3, 1.5 and 1.5, the first is rejected, the second taken and the third not, so a
// tie goes to the older stain. The result points into heroes_ and must not be kept past a removal.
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

// Tests height and ground distance separately, so the reach is an upright cylinder and not a
// sphere. With a distance of 3, a stain 2 higher and 2.9 away on the ground is found, though it is
// about 3.5 away in a straight line. Height plays no part in choosing the closest.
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

// This only places the request; PlayWantedReplay, run at the end of Update, picks up the data when
// the database has it.
void BloodStainMan::RequestStainReplay(ZarnNetBloodStainDb* db, tl_int32 stainId) {
  if (db) db->RequestReplay(stainId);
}

void BloodStainMan::PlayWantedReplay(ZarnNetBloodStainDb* db) {
  if (!db) return;
  tl_uint8 buffer[kNetReplayMaxSize];
  const tl_int32 size = db->ReadReplay(buffer, kNetReplayMaxSize);
  // Zero or less means there is nothing to play this frame.
  if (size <= 0) return;
  if (GetNetWorldLinks().CreateReplayGhost(kGhostType, buffer, size)) ++replayCount;
}

void BloodStainMan::ClearAll() {
  NetWorldLinks& links = GetNetWorldLinks();
  for (const auto& entry : stains_) links.StopEffect(entry.second.effect);
  stains_.clear();
  for (const HeroStain& h : heroes_) links.StopEffect(h.effect);
  heroes_.clear();
  // This also marks the current generation as seen, so a cleared own stain stays away until its
  // record is written again or a refresh asks to show it.
  RefreshOwnStain(false);
}

// The old stain is stopped and reset before the record is read, so each early return below leaves
// no own stain. hasOwn_ is set last, once position, angles and effect are all in place.
void BloodStainMan::RefreshOwnStain(bool show) {
  ownGenerationSeen_ = g_ownStainGeneration;
  if (hasOwn_) GetNetWorldLinks().StopEffect(own_.effect);
  hasOwn_ = false;
  own_ = OwnStain();
  if (!show) return;
  GameDataMan* data = GameDataMan::GetInstance();
  const BloodStainRecord* record = data && data->m_ownBloodStainPresent ? data->GetOwnBloodStain() : nullptr;
  if (!record || !record->flag) return;
  // The record's position2 supplies the angles, and the middle one becomes the effect's yaw.
  for (int i = 0; i < 3; ++i) own_.position[i] = record->position[i], own_.rotation[i] = record->position2[i];
  own_.effect = PlayStainEffect(kOwnEffect, own_.position, own_.rotation[1]);
  lastEffectId = kOwnEffect;
  hasOwn_ = true;
}

// The result points at the member itself, so a later refresh changes what the caller sees through
// it.
const BloodStainMan::OwnStain* BloodStainMan::FindOwnStainNear(tl_float32 distance) const {
  tl_float32 at[3];
  if (!hasOwn_ || !GetNetWorldLinks().GetLocalPlayerPosition(at)) return nullptr;
  const tl_float32 dx = own_.position[0] - at[0], dy = own_.position[1] - at[1], dz = own_.position[2] - at[2];
  return std::sqrt(dx * dx + dy * dy + dz * dz) < distance ? &own_ : nullptr;
}

void BloodStainMan::DrawDebugMarkers() {
  // Zeroed before the mode test, so the count does not keep an old value once drawing is switched
  // off.
  markedCount = 0;
  if (drawMode_ <= kDrawNone) return;
  for (const auto& entry : stains_) {
    const Stain& s = entry.second;
    const bool marked = drawMode_ == kDrawAll || (drawMode_ == kDrawCorrect && s.dbgDash <= 0) ||
                        (drawMode_ == kDrawIncorrect && s.dbgDash != 0) || (drawMode_ == kDrawById && s.stainId == drawId);
    if (!marked) continue;
    GetNetWorldLinks().DrawMarker(s.position, 0.4f);
    ++markedCount;
  }
}

// ---- the debug page

namespace {

// These values are passed as the callbacks' last argument, which lets one update and draw pair
// serve all three command rows.
constexpr tl_int32 kClearAll = 0;
constexpr tl_int32 kCreateHero = 1;
constexpr tl_int32 kDeleteHero = 2;
// "Delete HeroBloodStain" removes this hero id.
constexpr tl_int32 kDebugHeroId = 2;

}  // namespace

// Steps through the modes as a ring: an increase at kDrawById goes to kDrawNone and a decrease at
// kDrawNone goes to kDrawById. A mode added beyond either end needs these limits moved.
void BloodStainMan::UpdateModeItem(BloodStainMan* self, const DbgMenuInput& input, tl_int32) {
  if (input.flags & DbgMenuInput::kIncrease) self->drawMode_ = self->drawMode_ >= kDrawById ? kDrawNone : self->drawMode_ + 1;
  if (input.flags & DbgMenuInput::kDecrease) self->drawMode_ = self->drawMode_ <= kDrawNone ? kDrawById : self->drawMode_ - 1;
}

void BloodStainMan::DrawModeItem(BloodStainMan* self, DbgMenuDraw& draw, tl_int32) {
  switch (self->drawMode_) {
    case kDrawNone: draw.PrintLineF(u"Debug Draw Mode : None "); break;
    case kDrawAll: draw.PrintLineF(u"Debug Draw Mode : ALL "); break;
    case kDrawCorrect: draw.PrintLineF(u"Debug Draw Mode : Correct "); break;
    case kDrawIncorrect: draw.PrintLineF(u"Debug Draw Mode : Incorrect(DbgDash) "); break;
    case kDrawById: draw.PrintLineF(u"Debug Draw Mode : By ID "); break;
    default: draw.PrintLineF(u"Unknown Mode [%d] ", self->drawMode_); break;
  }
}

void BloodStainMan::UpdateCommand(BloodStainMan* self, const DbgMenuInput& input, tl_int32 which) {
  if (!(input.flags & DbgMenuInput::kDecide)) return;
  if (which == kClearAll) {
    // ClearAll leaves the debug list alone, so it is rebuilt here. The hero commands need no
    // rebuild because the list shows network stains only.
    self->ClearAll();
    self->RefreshDebugList();
  } else if (which == kCreateHero) {
    tl_float32 at[3];
    const tl_float32 angles[3] = {0.0f, 0.0f, 0.0f};
    if (GetNetWorldLinks().GetLocalPlayerPosition(at)) self->PlaceHeroStain(at, angles);
  } else if (which == kDeleteHero) {
    self->RemoveHeroStain(kDebugHeroId);
  }
}

void BloodStainMan::DrawCommand(BloodStainMan*, DbgMenuDraw& draw, tl_int32 which) {
  switch (which) {
    case kClearAll: draw.PrintLineF(u"All Clear Blood Stain"); break;
    case kCreateHero: draw.PrintLineF(u"Create HeroBloodStain"); break;
    case kDeleteHero: draw.PrintLineF(u"Delete HeroBloodStain"); break;
    default: draw.PrintLineF(u"Unknown Arg [%d] ", which); break;
  }
}

void BloodStainMan::UpdateDrawId(BloodStainMan* self, const DbgMenuInput& input, tl_int32) {
  if (input.flags & DbgMenuInput::kIncrease) ++self->drawId;
  if (input.flags & DbgMenuInput::kDecrease) --self->drawId;
}

void BloodStainMan::DrawDrawId(BloodStainMan* self, DbgMenuDraw& draw, tl_int32) {
  draw.PrintLineF(u"Debug Draw BloodStain ID [%d]", self->drawId);
}

// Without a root, or with a page already made, nothing happens. The rows keep a pointer to this
// object, which is why the destructor removes the page.
void BloodStainMan::BuildDebugPage(DbgMenuNode* root) {
  if (!root || debugPage_) return;
  debugPage_ = AddDbgMenuStaticLabelNode(root, u"BloodStainMan");
  if (!debugPage_) return;
  AddDbgMenuCallbackItem<BloodStainMan>(debugPage_, this, &UpdateModeItem, &DrawModeItem, 0);
  for (tl_int32 which : {kClearAll, kCreateHero, kDeleteHero})
    AddDbgMenuCallbackItem<BloodStainMan>(debugPage_, this, &UpdateCommand, &DrawCommand, which);
  AddDbgMenuCallbackItem<BloodStainMan>(debugPage_, this, &UpdateDrawId, &DrawDrawId, 0);
  // Stains that arrived before the page existed are listed now, as the earlier refreshes returned
  // without doing anything.
  RefreshDebugList();
}

// Throws the whole list away and builds it again from stains_, so it has to be called after each
// change to that map. With no page it returns at once, and callers need no check of their own.
void BloodStainMan::RefreshDebugList() {
  if (!debugPage_) return;
  DbgMenuRemoveOwned(debugList_);
  debugList_ = AddDbgMenuStaticLabelNode(debugPage_, u"血痕");
  if (!debugList_) return;
  for (const auto& entry : stains_) {
    const Stain& s = entry.second;
    DbgMenuLabelNode* node = AddDbgMenuLabelNodeF(debugList_, u"血痕　ID「%d」 POS[%.2f] [%.2f] [%.2f]", s.stainId,
                                                  static_cast<double>(s.position[0]), static_cast<double>(s.position[1]),
                                                  static_cast<double>(s.position[2]));
    if (!node) continue;
    AddDbgMenuLabelNodeF(node, u"ID : %d", s.stainId);
    // A replay is requested by its stain's id, so this row repeats the number above.
    AddDbgMenuLabelNodeF(node, u"リプレイゴストID : %d", s.stainId);
    AddDbgMenuLabelNodeF(node, u"mapUid: %d", static_cast<tl_int32>(s.mapBlockId));
    AddDbgMenuLabelNodeF(node, u"位置[%.2f] [%.2f] [%.2f]", static_cast<double>(s.position[0]),
                         static_cast<double>(s.position[1]), static_cast<double>(s.position[2]));
    AddDbgMenuLabelNodeF(node, u"DbgDash: %d", s.dbgDash);
  }
}

}  // namespace NS_ZARN
