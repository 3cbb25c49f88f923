/*
 * Holds everything one AI remembers as a doubly linked list of entries, each tagged with a kind:
 * enemies, friends, sounds, single records and a marker. A pass starts the forget countdown with
 * the Prepare methods; the Add methods then clear it on the targets found again, and Age runs it
 * down, sweeps out what has expired and moves the focus to the top enemy. Entries belong to the
 * list and are deleted after Unlink, so pointers from the finders hold only until the next
 * removal.
 */
#include "Source/AiTarget/TargetList.h"

#include <new>

#include "Source/AiTarget/TargetingSystemOwner.h"
#include "Source/Chr/ChrIns.h"

namespace NS_ZARN {

namespace {

constexpr tl_float32 kFriendForget = 20.0f;
constexpr tl_float32 kLastTargetLife = 20.0f;

tl_int32 HandleOf(const ChrIns* chr) { return chr ? chr->GetHandle() : -1; }

}  // namespace

TargetEntry* TargetList::Create(tl_int32 kind, tl_uint16 key) {
  auto* e = new (std::nothrow) TargetEntry();
  if (!e) return nullptr;
  e->key = key;
  // The kind sits in the low seven bits beside the keep flag, and new entries start as kept, so a
  // sweep before their first update does not take them.
  e->kindAndKeep = static_cast<tl_uint8>((kind & 0x7F) | TargetEntry::kKeep);
  e->owner = owner_;
  // Entries go in at the head, so FirstEntry finds the newest of a kind.
  e->next = head_;
  if (head_) head_->prev = e;
  head_ = e;
  return e;
}

// Only detaches the entry; the caller still has to delete it. Its links are cleared, so a loop
// must read the next entry before calling this.
void TargetList::Unlink(TargetEntry* e) {
  if (e->prev) e->prev->next = e->next;
  if (e->next) e->next->prev = e->prev;
  if (head_ == e) head_ = e->next;
  e->next = e->prev = nullptr;
}

TargetInfo TargetList::MakeOfSource(tl_int32 handle, TargetSource source) const {
  switch (source) {
    case kSourceDamage:
      return TargetInfo::MakeCharacterHit(handle, owner_ ? owner_->GetHitRate() : 1.0f);
    case kSourceBattle:
      return TargetInfo::MakeCharacterBattle(handle);
    case kSourcePriority:
      return TargetInfo::MakeCharacterFocused(handle);
    default:
      return TargetInfo::MakeCharacter(handle);
  }
}

// True only when an entry was created; both a refresh and a failed allocation give false. Callers
// that want to know whether the target is in the list must also look at the found entry.
bool TargetList::RefreshCharacter(TargetEntry* found, tl_int32 kind, tl_uint16 key, tl_int32 handle,
                                  TargetSource source) {
  const TargetInfo made = MakeOfSource(handle, source);
  if (found) {
    // Stops the forget countdown and revives an entry marked for removal before the fresh record
    // is merged in.
    found->info.SetSeen();
    found->SetKeep(true);
    made.MergeInto(found->info);
    return false;
  }
  TargetEntry* e = Create(kind, key);
  if (!e) return false;
  e->info.Assign(made);
  return true;
}

bool TargetList::AddOrRefreshEnemy(const ChrIns* chr, TargetSource source) {
  if (!chr) return false;
  const tl_int32 handle = HandleOf(chr);
  TargetEntry* found = FindByKindAndHandle(kTargetEnemy, handle);
  const bool created = RefreshCharacter(found, kTargetEnemy, 0, handle, source);
  return created || found;
}

// Takes over the first enemy entry whatever character it holds: the merge replaces the handle,
// while score, timers and state carry on for the new character. An entry is created only if there
// is no enemy yet.
bool TargetList::AdoptEnemy(const ChrIns* chr) {
  if (!chr) return false;
  TargetEntry* found = FirstEntry(kTargetEnemy);
  const bool created = RefreshCharacter(found, kTargetEnemy, 0, HandleOf(chr), kSourceSight);
  return created || found;
}

// Friends are matched by slot and not by handle, so another character in the same slot takes over
// the entry. Unlike the enemy version, this answers false for a plain refresh.
bool TargetList::AddOrRefreshFriend(tl_uint16 slot, const ChrIns* chr, TargetSource source) {
  if (!chr) return false;
  TargetEntry* found = nullptr;
  for (TargetEntry* e = head_; e; e = e->next) {
    if (e->Kind() == kTargetFriend && e->key == slot) {
      found = e;
      break;
    }
  }
  return RefreshCharacter(found, kTargetFriend, slot, HandleOf(chr), source);
}

bool TargetList::AddSound(tl_int32 kind, const SoundTarget& sound, tl_float32 life) {
  if (kind < kTargetNormalSound || kind > kTargetHallucination) return false;
  TargetEntry* e = FirstEntry(kind);
  if (e) {
    e->info.SetSeen();
  } else {
    e = Create(kind, 0);
    if (!e) return false;
  }
  // A sound within half a unit of the remembered one only moves it and keeps its state, score and
  // timers. Any other sound replaces the whole record.
  if (e->info.pos.IsValid() && sound.IsValid() && e->info.pos.IsSamePosition(sound)) {
    e->info.SetPosition(sound.Position());
    e->info.SetSeen();
  } else {
    e->info.Assign(TargetInfo::MakePosition(sound.Position()));
  }
  // Both branches above leave life at 0, so this always starts the full time. It also marks the
  // record as not seen, because a sound is a memory from the start.
  e->info.SetLife(life);
  e->SetKeep(true);
  return true;
}

bool TargetList::AddSingle(tl_int32 kind, const TargetInfo& made, tl_float32 life) {
  TargetEntry* e = FirstEntry(kind);
  if (e) {
    e->info.SetSeen();
  } else {
    e = Create(kind, 0);
    if (!e) return false;
  }
  // Replaces the whole record, life included, so the SetLife that follows starts a new countdown
  // instead of keeping the rest of the old one.
  e->info.Assign(made);
  e->info.SetLife(life);
  e->SetKeep(true);
  return true;
}

bool TargetList::AddLastTarget(const ChrIns* chr) {
  return chr && AddSingle(kTargetLastTarget, TargetInfo::MakeCharacter(HandleOf(chr)), kLastTargetLife);
}

bool TargetList::AddLowHpFriend(const ChrIns* chr, tl_float32 life) {
  return chr && AddSingle(kTargetLowHpFriend, TargetInfo::MakeCharacter(HandleOf(chr)), life);
}

bool TargetList::SetMarker(const Vec4& position, const Vec4& direction, tl_float32 value, tl_float32 timer) {
  TargetEntry* e = FirstEntry(kTargetMarker);
  if (!e) e = Create(kTargetMarker, 0);
  if (!e) return false;
  e->SetKeep(true);
  e->markerPos = position;
  e->markerDir = direction;
  e->markerValue = value;
  e->markerTimer = timer;
  return true;
}

bool TargetList::GetMarker(Vec4* position, Vec4* direction, tl_float32* value) const {
  const TargetEntry* e = FirstEntry(kTargetMarker);
  if (!e) return false;
  // Each output is optional; a caller passes null for what it does not need.
  if (position) *position = e->markerPos;
  if (direction) *direction = e->markerDir;
  if (value) *value = e->markerValue;
  return true;
}

TargetEntry* TargetList::FindByKindAndHandle(tl_int32 kind, tl_int32 handle) const {
  if (handle == -1 || kind > kTargetMarker) return nullptr;
  for (TargetEntry* e = head_; e; e = e->next) {
    if (e->Kind() != kind || kind == kTargetMarker) continue;
    const ITargetCharaAccessor* a = e->info.GetAccessor();
    if (a && a->GetHandle() == handle) return e;
  }
  return nullptr;
}

// Compares addresses, not positions: true only for the accessor inside the first normal sound
// entry itself. A copy of that target does not match.
bool TargetList::IsNormalSoundTarget(const ITargetCharaAccessor* accessor) const {
  const TargetEntry* e = FirstEntry(kTargetNormalSound);
  const ITargetCharaAccessor* own = e ? e->info.GetAccessor() : nullptr;
  return own && own == accessor;
}

TargetEntry* TargetList::FirstEntry(tl_int32 kind) const {
  for (TargetEntry* e = head_; e; e = e->next) {
    if (e->Kind() == kind) return e;
  }
  return nullptr;
}

TargetInfo* TargetList::FirstOfKind(tl_int32 kind) const {
  TargetEntry* e = FirstEntry(kind);
  return e ? &e->info : nullptr;
}

TargetInfo* TargetList::TopOf(tl_int32 kind) const {
  TargetInfo* best = nullptr;
  // Starts below 0 so that a target with score 0, such as a new one not yet updated, can still be
  // chosen. The comparison is strict, so on a tie the entry nearer the head, the newer one, wins.
  tl_float32 score = -1.0f;
  for (TargetEntry* e = head_; e; e = e->next) {
    if (e->Kind() == kind && e->info.score > score) {
      score = e->info.score;
      best = &e->info;
    }
  }
  return best;
}

bool TargetList::HasLockedEnemy() const {
  for (const TargetEntry* e = head_; e; e = e->next) {
    if (e->Kind() == kTargetEnemy && e->info.score > 100.0f) return true;
  }
  return false;
}

tl_int32 TargetList::Count() const {
  tl_int32 n = 0;
  for (const TargetEntry* e = head_; e; e = e->next) ++n;
  return n;
}

void TargetList::PrepareEnemies(bool fullConcealment, tl_float32 forget) {
  for (TargetEntry* e = head_; e; e = e->next) {
    if (e->Kind() != kTargetEnemy) continue;
    tl_float32 life = forget;
    // A character concealed from this owner is forgotten sooner (the divisor).
    if (const ChrIns* chr = e->info.chara.GetChrIns()) {
      const tl_float32 scale = chr->GetDetectionScale(fullConcealment ? 1 : 0);
      // With forget 20, a scale of 2 leaves 10 seconds. A scale of 0 or less keeps the plain time,
      // which also avoids dividing by zero.
      if (scale > 0.0f) life = forget / scale;
    }
    // An enemy whose countdown is already running keeps its remaining time, so only those seen
    // since the last pass start afresh.
    e->info.SetLife(life);
  }
}

void TargetList::PrepareFriends() {
  for (TargetEntry* e = head_; e; e = e->next) {
    if (e->Kind() == kTargetFriend) e->info.SetLife(kFriendForget);
  }
}

void TargetList::Age(tl_float32 dt) {
  for (TargetEntry* e = head_; e; e = e->next) {
    if (!e->Keeps()) continue;
    const tl_int32 kind = e->Kind();
    if (kind >= kTargetEnemy && kind <= kTargetNearCorpsePos) {
      // Friends in a list without an owner are not aged and so do not expire here.
      if (kind == kTargetFriend && !e->owner) continue;
      e->info.Update(dt, e->owner);
      if (!e->info.IsValid()) e->SetKeep(false);
    } else if (kind == kTargetMarker) {
      if (e->markerTimer > 0.0f) e->markerTimer -= dt;
      if (e->markerTimer > -10.0f) e->SetKeep(false);
    }
  }
  // The sweep must come before the search for the top enemy, since that pointer leads into an
  // entry the sweep could delete.
  Sweep();
  const TargetInfo* top = TopEnemy();
  for (TargetEntry* e = head_; e; e = e->next) {
    if (e->Kind() != kTargetEnemy) continue;
    if (top && e->info.IsSameTarget(*top)) {
      e->info.StartFocus();
    } else {
      // The focus timer is left to run out by itself, so the bonus fades gradually after the focus
      // moves on.
      e->info.focused = false;
    }
  }
}

void TargetList::RemoveLockedEnemies() {
  TargetEntry* e = head_;
  while (e) {
    TargetEntry* next = e->next;
    if (e->Kind() == kTargetEnemy && e->info.score > 100.0f) {
      Unlink(e);
      delete e;
    }
    e = next;
  }
}

void TargetList::RemoveAll() {
  while (head_) {
    TargetEntry* e = head_;
    Unlink(e);
    delete e;
  }
}

// Deletes nothing yet: the entries stay findable until the next sweep, and a refresh before then
// keeps them.
void TargetList::MarkForRemoval(tl_int32 kind) {
  for (TargetEntry* e = head_; e; e = e->next) {
    if (e->Kind() == kind) e->SetKeep(false);
  }
}

void TargetList::Sweep() {
  TargetEntry* e = head_;
  while (e) {
    TargetEntry* next = e->next;
    if (!e->Keeps()) {
      Unlink(e);
      delete e;
    }
    e = next;
  }
}

}  // namespace NS_ZARN
