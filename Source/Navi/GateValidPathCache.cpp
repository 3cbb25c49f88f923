/*
 * Answers whether two gates were already found joined under a mask, from hash chains keyed by the
 * previous gate, the mask and the current gate. Store reuses the key's own record if there is one,
 * then takes a free one from the pool, then evicts. Lookup raises the hit counts that eviction
 * compares. Clearing leaves records in their chains, so a later Store of the same key revives the
 * record instead of adding a duplicate.
 */
#include "Source/Navi/GateValidPathCache.h"

#include <new>

namespace NS_ZARN {

namespace {
constexpr tl_uint16 kValid = 4;
constexpr tl_int16 kHitLimit = 32767;
constexpr tl_int16 kReusedHits = 5;

void Fill(GateValidPathCacheRecord* r, tl_int32 prev, tl_int32 cur, tl_uint32 mask, tl_int32 state, tl_float32 cost) {
  r->prevNode = static_cast<tl_uint16>(prev);
  r->curNode = static_cast<tl_uint16>(cur);
  r->mask = mask;
  r->cost = cost;
  // Only the low three bits are rewritten, so the pool index above them survives reuse: record 5
  // starts with flags 40 and holds 45 once state 1 is stored as valid.
  r->flags = static_cast<tl_uint16>((r->flags & ~7u) | (static_cast<tl_uint32>(state) & 3u) | kValid);
}
}  // namespace

tl_uint8 GateValidPathCacheDb::enabled_ = 1;

GateValidPathCacheRecordPool::GateValidPathCacheRecordPool() {
  records_ = new (std::nothrow) GateValidPathCacheRecord[kCapacity];
  if (!records_) return;
  for (tl_int32 i = 0; i < kCapacity; ++i) {
    records_[i].flags = static_cast<tl_uint16>(i << 3);
    records_[i].nextFree = free_;
    free_ = &records_[i];
  }
}

GateValidPathCacheRecordPool::~GateValidPathCacheRecordPool() { delete[] records_; }

GateValidPathCacheRecord* GateValidPathCacheRecordPool::Pop() {
  GateValidPathCacheRecord* r = free_;
  if (r) {
    free_ = r->nextFree;
    r->nextFree = nullptr;
  }
  return r;
}

GateValidPathCacheDb::~GateValidPathCacheDb() {
  // The pool member is destroyed after this body runs, so its array can still be used here to tell
  // pooled records from heap ones.
  GateValidPathCacheRecord* block = pool_.GetRecords();
  for (GateValidPathCacheRecord*& head : heads_) {
    for (GateValidPathCacheRecord* r = head; r;) {
      GateValidPathCacheRecord* next = r->next;
      // Records from the heap (made while there was no pool) go back to it.
      if (!block || r < block || r >= block + GateValidPathCacheRecordPool::kCapacity) delete r;
      r = next;
    }
    head = nullptr;
  }
}

GateValidPathCacheRecord* GateValidPathCacheDb::FindRecord(tl_int32 prev, tl_uint32 mask, tl_int32 cur) const {
  if (prev == -1) return nullptr;
  for (GateValidPathCacheRecord* r = heads_[prev & (kBuckets - 1)]; r; r = r->next) {
    if (r->prevNode == prev && r->curNode == cur && r->mask == mask) return r;
  }
  return nullptr;
}

const GateValidPathCacheRecord* GateValidPathCacheDb::Find(tl_int32 prev, tl_uint32 mask, tl_int32 cur) const {
  return FindRecord(prev, mask, cur);
}

tl_int32 GateValidPathCacheDb::Lookup(tl_uint32 mask, tl_int32 prev, tl_int32 cur) {
  if (!IsEnabled()) return 0;
  GateValidPathCacheRecord* r = FindRecord(prev, mask, cur);
  if (!r || !r->IsValid()) return 0;
  // The count stops at its largest value: an overflow would make the hottest record the
  // first to be reused.
  if (r->hits < kHitLimit) ++r->hits;
  return r->GetState();
}

// Must run while the record's links are still intact. A record without a predecessor is a bucket
// head, found by comparing all heads rather than by its key.
void GateValidPathCacheDb::Unlink(GateValidPathCacheRecord* r) {
  if (r->prev) {
    r->prev->next = r->next;
  } else {
    for (GateValidPathCacheRecord*& head : heads_) {
      if (head == r) head = r->next;
    }
  }
  if (r->next) r->next->prev = r->prev;
  r->next = r->prev = nullptr;
}

// Reached only once the free list is empty. On equal hit counts the lowest index is taken.
GateValidPathCacheRecord* GateValidPathCacheDb::Evict() {
  GateValidPathCacheRecord* records = pool_.GetRecords();
  const tl_int32 n = pool_.GetCapacity();
  if (n == 0) return nullptr;
  GateValidPathCacheRecord* victim = &records[0];
  for (tl_int32 i = 1; i < n; ++i) {
    if (records[i].hits < victim->hits) victim = &records[i];
  }
  // Lowering the others by the victim's count keeps their order but ages old hits: counts 3, 10
  // and 4 become 5 for the reused victim, 7 and 1.
  for (tl_int32 i = 0; i < n; ++i) {
    if (&records[i] != victim) records[i].hits = static_cast<tl_int16>(records[i].hits - victim->hits);
  }
  Unlink(victim);
  victim->hits = kReusedHits;
  return victim;
}

// The gate order here is current then previous, the reverse of Lookup, and the compiler will not
// notice a swap.
bool GateValidPathCacheDb::Store(tl_int32 cur, tl_int32 prev, tl_uint32 mask, tl_int32 state, tl_float32 cost) {
  if (!IsEnabled() || cur == -1 || prev == -1) return false;
  if (GateValidPathCacheRecord* r = FindRecord(prev, mask, cur)) {
    Fill(r, prev, cur, mask, state, cost);
    return true;
  }
  GateValidPathCacheRecord* r = pool_.Pop();
  // Without a pool array each new key gets a heap record and nothing is evicted.
  if (!r) r = pool_.GetCapacity() > 0 ? Evict() : new (std::nothrow) GateValidPathCacheRecord();
  if (!r) return false;
  Fill(r, prev, cur, mask, state, cost);
  GateValidPathCacheRecord*& head = heads_[static_cast<tl_uint16>(prev) & (kBuckets - 1)];
  r->prev = nullptr;
  r->next = head;
  if (head) head->prev = r;
  head = r;
  return true;
}

void GateValidPathCacheDb::ClearPair(tl_int32 a, tl_int32 b) {
  // The two directions hash by different gates, so all buckets are walked.
  for (GateValidPathCacheRecord* head : heads_) {
    for (GateValidPathCacheRecord* r = head; r; r = r->next) {
      if ((r->prevNode == a && r->curNode == b) || (r->prevNode == b && r->curNode == a)) {
        r->flags = static_cast<tl_uint16>(r->flags & ~kValid);
      }
    }
  }
}

void GateValidPathCacheDb::ClearAll() {
  for (GateValidPathCacheRecord* head : heads_) {
    for (GateValidPathCacheRecord* r = head; r; r = r->next) r->flags = static_cast<tl_uint16>(r->flags & ~kValid);
  }
}

}  // namespace NS_ZARN
