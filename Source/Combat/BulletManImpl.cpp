/*
 * Hands out bullets and their emitters from pools with a capped heap overflow, and advances them
 * once a frame. Taking an entry moves it from the free list to the head of the active list.
 * Releasing it only resets it; the next pass over the active list unlinks it and returns it to its
 * pool or the heap. Handles rather than pointers tie bullets, emitters and rings together, and a
 * lookup compares the whole handle. Within a frame emitters run before bullets, rings then lose
 * targets that are gone, and the recorded push fields act last.
 */
#include "Source/Combat/BulletManImpl.h"

#include <new>

#include "ClassLibrary/Core/Kernel/Memory/TLNew.h"
#include "Source/Chr/FieldInsLookup.h"
#include "Source/Combat/BulletLinks.h"
#include "Source/Combat/BulletVec.h"
#include "Source/Combat/DmgLinks.h"
#include "Source/DbgMenu/DbgMenuItem.h"
#include "Source/Field/DmgHitRecordMan.h"
#include "Source/Sys/GameMan/GameMan.h"

namespace NS_ZARN {

using namespace bulletvec;

BulletManImpl* BulletManImpl::instance_ = nullptr;

namespace {

constexpr tl_uint32 kEmitterFrame = 0xFF00FF00u;
// The kind sits in bits 28-29, where TargetExists reads it back: 0x30000305 >> 28 gives 3.
constexpr tl_uint32 kBulletKind = 0x30000000u;

// Installed by Create as the lookup for bullet handles. The cast keeps the bits, so a signed
// handle still compares equal to the stored unsigned one.
FieldInsBase* FindBulletIns(tl_int32 handle) {
  BulletManImpl* man = BulletManImpl::GetInstance();
  return man ? man->FindBullet(static_cast<tl_uint32>(handle)) : nullptr;
}

}  // namespace

// ---- emitter record

BulletEmitter::BulletEmitter(tl_uint32 h) : handle(h) {
  for (tl_uint32& b : bullets) b = BulletManImpl::kNoHandle;
}

BulletEmitter::~BulletEmitter() {}

// The new generation makes handles given out earlier fail the comparison in FindEmitter:
// 0xFF00FF05 becomes 0xFF01FF05, and generation 0xFF wraps to 0. The active list is not touched,
// so the entry stays linked until UpdateEmitters finds inUse at 0.
void BulletEmitter::Reset() {
  const tl_uint32 generation = (GetGeneration() + 1) & 0xFF;
  handle = (handle & 0xFF00FFFFu) | generation << 16;
  for (tl_uint32& b : bullets) b = BulletManImpl::kNoHandle;
  count = 0;
  inUse = kept = fired = 0;
  shotTimer = 0.0f;
  launch.TakeHitRecord(nullptr);
  launch.target.DropSite();
}

// A pooled emitter is named by its slot, 0 to 63. Heap emitters all share slot 0xFE, so their
// generation is folded into 0x40 to 0xFE instead, which leaves 0xFF free to mean no emitter. The
// folding is not unique: generations 1 and 192 both give 0x41, so a reader must also check the
// bullet list.
tl_uint32 BulletEmitter::GetBulletReference() const {
  const tl_uint32 slot = handle & 0xFF;
  if (slot != BulletManImpl::kBeyondSlot) return slot;
  return 0x40 + GetGeneration() % 0xBF;
}

// Removal leaves holes, so the first empty entry is reused and the order of the list says nothing
// about age. False means that all 99 entries are taken.
bool BulletEmitter::AddBullet(tl_uint32 h) {
  for (tl_uint32& b : bullets) {
    if (b == BulletManImpl::kNoHandle) {
      b = h;
      ++count;
      return true;
    }
  }
  return false;
}

bool BulletEmitter::RemoveBullet(tl_uint32 h) {
  for (tl_uint32& b : bullets) {
    if (b == h) {
      b = BulletManImpl::kNoHandle;
      --count;
      return true;
    }
  }
  return false;
}

bool BulletEmitter::HoldsBullet(tl_uint32 h) const {
  for (tl_uint32 b : bullets)
    if (b == h) return true;
  return false;
}

// ---- construction

BulletManImpl::BulletManImpl(DbgMenuItemNode* debugRoot) {
  // If the block cannot be had, pool_ and the free list stay null and CreateBullet goes straight
  // to the heap.
  if (void* block = TLAllocate(sizeof(BulletIns) * kBulletPool, 16, TLGetDefaultHeap())) {
    pool_ = static_cast<BulletIns*>(block);
    for (tl_int32 i = 0; i < kBulletPool; ++i) new (&pool_[i]) BulletIns(kBulletKind | 0xFF00u | static_cast<tl_uint32>(i));
    for (tl_int32 i = 0; i + 1 < kBulletPool; ++i) pool_[i].next = &pool_[i + 1];
    freeBullets_ = &pool_[0];
  }
  if (void* block = TLAllocate(sizeof(BulletEmitter) * kEmitterPool, 16, TLGetDefaultHeap())) {
    emitterPool_ = static_cast<BulletEmitter*>(block);
    for (tl_int32 i = 0; i < kEmitterPool; ++i) new (&emitterPool_[i]) BulletEmitter(kEmitterFrame | static_cast<tl_uint32>(i));
    for (tl_int32 i = 0; i + 1 < kEmitterPool; ++i) emitterPool_[i].next = &emitterPool_[i + 1];
    freeEmitters_ = &emitterPool_[0];
  }
  for (tl_int32 i = 0; i + 1 < kRingPool; ++i) ringPool_[i].next = &ringPool_[i + 1];
  freeRings_ = &ringPool_[0];
  if (debugRoot) BuildDebugMenu(debugRoot);
}

BulletManImpl::~BulletManImpl() {
  DbgMenuRemoveOwned(debugPage_);
  bulletLabel_ = emitterLabel_ = nullptr;
  // Active entries must not keep pointers to menu items once the page has been removed.
  for (BulletIns* b = activeBullets_; b; b = b->next) b->debugItem = nullptr;
  for (BulletEmitter* e = activeEmitters_; e; e = e->next) e->debugItem = nullptr;
  for (BulletIns* b = activeBullets_; b;) {
    BulletIns* next = b->next;
    // Only heap entries are freed one by one here. Pooled ones, active or free, are destroyed
    // together with their block below, so handling them here too would destroy them twice.
    if ((b->GetUHandle() & 0xFF) == kBeyondSlot) {
      b->~BulletIns();
      TLDeallocate(b);
    }
    b = next;
  }
  activeBullets_ = freeBullets_ = nullptr;
  if (pool_) {
    for (tl_int32 i = 0; i < kBulletPool; ++i) pool_[i].~BulletIns();
    TLDeallocate(pool_);
    pool_ = nullptr;
  }
  for (BulletEmitter* e = activeEmitters_; e;) {
    BulletEmitter* next = e->next;
    if ((e->handle & 0xFF) == kBeyondSlot) {
      e->~BulletEmitter();
      TLDeallocate(e);
    }
    e = next;
  }
  activeEmitters_ = freeEmitters_ = nullptr;
  if (emitterPool_) {
    for (tl_int32 i = 0; i < kEmitterPool; ++i) emitterPool_[i].~BulletEmitter();
    TLDeallocate(emitterPool_);
    emitterPool_ = nullptr;
  }
  for (BulletAttachRecord* r = activeRings_; r;) {
    BulletAttachRecord* next = r->next;
    // Pooled rings are members of the manager and go with it; only heap rings are deleted.
    if (r->beyondPool) TLDelete(r);
    r = next;
  }
  activeRings_ = freeRings_ = nullptr;
  for (BulletAttachEffect* n = attachEffects_; n;) {
    BulletAttachEffect* next = n->next;
    TLDelete(n);
    n = next;
  }
  attachEffects_ = nullptr;
  if (instance_ == this) instance_ = nullptr;
}

BulletManImpl* BulletManImpl::Create() {
  if (instance_) return instance_;
  GameMan* game = GameMan::GetInstance();
  instance_ = new (16, TLGetDefaultHeap()) BulletManImpl(game ? game->GetDebugParent(0) : nullptr);
  if (instance_) SetBulletInsFinder(&FindBulletIns);
  return instance_;
}

void BulletManImpl::Destroy() {
  if (BulletManImpl* man = instance_) {
    // The finder is withdrawn first, so that lookups through it cannot reach a manager that is
    // being torn down.
    SetBulletInsFinder(nullptr);
    TLDelete(man);
    instance_ = nullptr;
  }
}

// ---- emitters

BulletEmitter* BulletManImpl::AllocateEmitter(const BulletLaunchRecord& record) {
  BulletEmitter* e = freeEmitters_;
  if (e) {
    freeEmitters_ = e->next;
  } else {
    // The count covers heap emitters that exist now, not those ever made: FreeEmitter lowers it
    // again.
    if (emittersBeyond_ >= kEmittersBeyond) return nullptr;
    void* block = TLAllocate(sizeof(BulletEmitter), 16, TLGetDefaultHeap());
    if (!block) return nullptr;
    // The serial fills the generation bits, since the slot byte is the same for every heap
    // emitter.
    e = new (block) BulletEmitter(kEmitterFrame | (emitterSerial_ & 0xFF) << 16 | kBeyondSlot);
    ++emitterSerial_;
    ++emittersBeyond_;
  }
  e->launch = record;
  e->inUse = 1;
  e->kept = 1;
  e->fired = 0;
  e->count = 0;
  e->shotTimer = 0.0f;
  e->camera = camera_;
  e->next = activeEmitters_;
  activeEmitters_ = e;
  AddDebugItem(e);
  return e;
}

BulletEmitter* BulletManImpl::FindEmitter(tl_uint32 handle) const {
  const tl_uint32 low = handle & 0xFF;
  // Pool slots end at 63, so bit 0x40 marks a handle outside the pool. Of those only 0xFE is
  // valid, which also turns away kNoHandle with its low byte 0xFF.
  if (low & 0x40) {
    if (low != kBeyondSlot) return nullptr;
    for (BulletEmitter* e = activeEmitters_; e; e = e->next)
      if ((e->handle & 0xFF) == kBeyondSlot && e->handle == handle) return e;
    return nullptr;
  }
  const tl_uint32 slot = low & 0x7F;
  if (!emitterPool_ || slot >= static_cast<tl_uint32>(kEmitterPool)) return nullptr;
  BulletEmitter* e = &emitterPool_[slot];
  return e->handle == handle ? e : nullptr;
}

BulletEmitter* BulletManImpl::KeepEmitter(tl_uint32 handle) {
  BulletEmitter* e = FindEmitter(handle);
  if (e) e->kept = 1;
  return e;
}

// Does not unlink or free the emitter, so its next pointer still serves a caller that is walking
// the active list.
void BulletManImpl::ReleaseEmitter(tl_uint32 handle) {
  if (BulletEmitter* e = FindEmitter(handle)) {
    RemoveDebugItem(e);
    e->Reset();
  }
}

// ---- bullets

BulletIns* BulletManImpl::FindBullet(tl_uint32 handle) const {
  const tl_uint32 low = handle & 0xFF;
  // The pool has 128 slots, so a low byte without bit 0x80 is always a valid index.
  if (low & 0x80) {
    if (low != kBeyondSlot) return nullptr;
    for (BulletIns* b = activeBullets_; b; b = b->next)
      if (b->GetUHandle() == handle && (b->GetUHandle() & 0xFF) == kBeyondSlot) return b;
    return nullptr;
  }
  if (!pool_) return nullptr;
  BulletIns* b = &pool_[low];
  return b->GetUHandle() == handle ? b : nullptr;
}

BulletIns* BulletManImpl::CreateBullet(BulletEmitter* emitter) {
  BulletIns* b = freeBullets_;
  if (b) {
    freeBullets_ = b->next;
  } else {
    if (bulletsBeyond_ >= kBulletsBeyond) return nullptr;
    void* block = TLAllocate(sizeof(BulletIns), 16, TLGetDefaultHeap());
    if (!block) return nullptr;
    b = new (block) BulletIns(kBulletKind | (bulletSerial_ & 0xFFF) << 16 | 0xFF00u | kBeyondSlot);
    ++bulletSerial_;
    ++bulletsBeyond_;
  }
  const tl_uint32 reference = emitter ? emitter->GetBulletReference() : 0xFF;
  // The reference replaces bits 8-15: pool slot 5 fired by pooled emitter 3 turns 0x3000FF05 into
  // 0x30000305. This has to come before AddBullet, which stores the finished handle that
  // ReleaseBullet later looks for.
  b->SetHandle((b->GetUHandle() & 0xFFFF00FFu) | reference << 8);
  b->next = activeBullets_;
  activeBullets_ = b;
  if (emitter) emitter->AddBullet(b->GetUHandle());
  AddDebugItem(b);
  return b;
}

void BulletManImpl::ReleaseBullet(BulletIns* bullet) {
  if (!bullet) return;
  RemoveDebugItem(bullet);
  const tl_uint32 handle = bullet->GetUHandle();
  const tl_uint32 reference = (handle >> 8) & 0xFF;
  if (reference < static_cast<tl_uint32>(kEmitterPool)) {
    // The slot may since have passed to another emitter. RemoveBullet compares whole handles, so
    // it then finds nothing and changes nothing.
    if (emitterPool_) emitterPool_[reference].RemoveBullet(handle);
  } else if (reference != 0xFF) {
    for (BulletEmitter* e = activeEmitters_; e; e = e->next) {
      if ((e->handle & 0xFF) != kBeyondSlot || e->GetBulletReference() != reference) continue;
      // Several heap emitters can share a reference, so the search goes on until one really held
      // the bullet.
      if (e->RemoveBullet(handle)) break;
    }
  }
  bullet->ResetForRelease();
}

void BulletManImpl::ReleaseBulletsOfOwner(tl_uint32 owner) {
  for (BulletIns* b = activeBullets_; b; b = b->next) {
    if (!b->IsInUse() || b->launch.owner != owner) continue;
    // A row without a think id reads as the default -1, and its bullet is left alone.
    if (b->wait.ref.row.S32(bulletrow::kThinkId, -1) == -1) continue;
    ReleaseBullet(b);
  }
}

// ---- push fields and rings

void BulletManImpl::AddAttachEffect(const Vec4& centre, tl_uint32 bullet, tl_float32 strength, tl_float32 offset,
                                    tl_float32 range, tl_uint8 stop, tl_uint8 kind) {
  BulletAttachEffect* node = attachEffects_;
  BulletAttachEffect* last = nullptr;
  // Nodes in use form an unbroken run from the head, because Update clears them all together and
  // this loop takes the first free one. Nodes are kept for later frames, and last is where a new
  // one is appended.
  for (; node && node->inUse; node = node->next) last = node;
  if (!node) {
    node = new (16, TLGetDefaultHeap()) BulletAttachEffect();
    if (!node) return;
    if (last) {
      last->next = node;
    } else {
      attachEffects_ = node;
    }
  }
  node->inUse = 1;
  node->bullet = bullet;
  node->centre = centre;
  node->strength = strength;
  node->offset = offset;
  node->range = range;
  node->stop = stop;
  node->kind = kind;
}

BulletAttachRecord* BulletManImpl::GetAttachRecord(tl_uint32 target) {
  for (BulletAttachRecord* r = activeRings_; r; r = r->next)
    if (r->target == target) return r;
  BulletAttachRecord* r = freeRings_;
  if (r) {
    freeRings_ = r->next;
  } else {
    if (ringsBeyond_ >= kRingsBeyond) return nullptr;
    r = new (16, TLGetDefaultHeap()) BulletAttachRecord();
    if (!r) return nullptr;
    r->beyondPool = 1;
    ++ringsBeyond_;
  }
  r->Clear();
  r->target = target;
  r->next = activeRings_;
  activeRings_ = r;
  return r;
}

bool BulletManImpl::TargetExists(tl_uint32 target) const {
  if (target > 0x3FFFFFFFu) return false;
  if (((target >> 28) & 3) == FieldInsBase::kKindBullet) return FindBullet(target) != nullptr;
  return GetDmgFieldLinks().FindByHandle(target) != nullptr;
}

// ---- the frame

void BulletManImpl::Update(tl_float32 dt) {
  UpdateEmitters(dt);
  UpdateBullets(dt);
  UpdateRings();
  if (!attachSystemOff) PushPass();
  // Runs even when the push pass is switched off; otherwise the nodes would stay in use and the
  // list would grow with each recorded field.
  for (BulletAttachEffect* n = attachEffects_; n; n = n->next) n->inUse = 0;
}

void BulletManImpl::UpdateEmitters(tl_float32 dt) {
  // link points at the pointer that leads to the current entry, so the head and later entries are
  // unlinked the same way. It stays put after an unlink, as it then already leads to the next
  // entry.
  BulletEmitter** link = &activeEmitters_;
  while (BulletEmitter* e = *link) {
    e->camera = camera_;
    if (e->inUse && !e->Update(dt)) {
      RemoveDebugItem(e);
      e->Reset();
    }
    if (e->inUse) {
      link = &e->next;
      continue;
    }
    *link = e->next;
    FreeEmitter(e);
  }
}

void BulletManImpl::FreeEmitter(BulletEmitter* e) {
  if ((e->handle & 0xFF) == kBeyondSlot) {
    e->~BulletEmitter();
    TLDeallocate(e);
    --emittersBeyond_;
  } else {
    e->next = freeEmitters_;
    freeEmitters_ = e;
  }
}

void BulletManImpl::UpdateBullets(tl_float32 dt) {
  // Updating and unlinking are separate passes. A bullet released during this walk keeps its place
  // and memory until the second pass, so it cannot be handed out again meanwhile. One created
  // during the walk goes to the head and gets its first update next frame.
  for (BulletIns* b = activeBullets_; b; b = b->next) {
    if (!b->IsInUse()) continue;
    if (!b->Update(dt)) {
      ReleaseBullet(b);
    } else if (drawDirection) {
      DrawDirection(*b);
    }
  }
  BulletIns** link = &activeBullets_;
  while (BulletIns* b = *link) {
    if (b->IsInUse()) {
      link = &b->next;
      continue;
    }
    *link = b->next;
    FreeBullet(b);
  }
}

void BulletManImpl::FreeBullet(BulletIns* b) {
  if ((b->GetUHandle() & 0xFF) == kBeyondSlot) {
    b->~BulletIns();
    TLDeallocate(b);
    --bulletsBeyond_;
  } else {
    b->next = freeBullets_;
    freeBullets_ = b;
  }
}

void BulletManImpl::UpdateRings() {
  BulletAttachRecord** link = &activeRings_;
  while (BulletAttachRecord* r = *link) {
    // A ring whose target is already kNoHandle skips this test and is unlinked below as well.
    if (r->target != kNoHandle && !TargetExists(r->target)) {
      r->Clear();
      r->target = kNoHandle;
    }
    if (r->target != kNoHandle) {
      link = &r->next;
      continue;
    }
    *link = r->next;
    if (r->beyondPool) {
      TLDelete(r);
      --ringsBeyond_;
    } else {
      r->next = freeRings_;
      freeRings_ = r;
    }
  }
}

void BulletManImpl::PushPass() {
  for (BulletAttachEffect* n = attachEffects_; n; n = n->next) {
    if (!n->inUse) continue;
    BulletIns* source = FindBullet(n->bullet);
    if (!source) continue;
    for (BulletIns* other = activeBullets_; other; other = other->next) {
      if (other == source || !other->IsInUse() || other->launch.owner == source->launch.owner) continue;
      const bool movedByKind3 = other->GetCurrentState().ref.row.Bit(bulletrow::kFlags156, 1, false);
      // Fields of kind 3 move only bullets with this flag, and fields of other kinds only those
      // without it.
      if ((n->kind == 3) != movedByKind3) continue;
      const Vec4 d = Sub(other->position, n->centre);
      const tl_float32 dist = Length4(d);
      if (dist > n->range) continue;
      DmgHitRecord* record = source->launch.hitRecord;
      // The velocity kick is given once per bullet for each hit record, and not at all when the
      // source has no record. The shift in position below does not depend on this and repeats each
      // frame the field is recorded.
      if (record && !record->Contains(other->GetUHandle())) {
        record->Insert(other->GetUHandle());
        // Stopping comes before the kick, so the bullet leaves with the push velocity alone
        // instead of adding it to its old flight.
        if (n->stop) other->velocity = V(0, 0, 0, 0);
        const Vec4 dir = Unit4(V(d.x, d.y + n->offset, d.z, d.w));
        other->velocity = Add(other->velocity, Scale(dir, n->strength));
      }
      const Vec4 out = Unit4(d);
      // The shift puts the bullet on the edge of the field: with range 5 and distance 3 it moves 2
      // further out.
      const tl_float32 lift = n->range - dist;
      other->position = Add(other->position, Scale(out, lift));
    }
  }
}

}  // namespace NS_ZARN
