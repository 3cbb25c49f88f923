// The memory of a block's gate graph: per ordered gate pair and search mask, whether the
// two gates were found joined on the mesh and at what cost, so later gate searches of any
// character reuse the answer. A fixed pool of 1024 records in 128 buckets (by the first
// gate); when the pool runs out the least-hit record is reused. Invalidation only clears a
// record's valid bit; the record keeps its place until its key is stored again.
#pragma once

#include "ClassLibrary/Core/Kernel/TLTypes.h"

namespace NS_ZARN {

struct GateValidPathCacheRecord {
  tl_uint32 mask = 0;
  tl_float32 cost = 0.0f;
  tl_uint16 prevNode = 0xFFFF;
  tl_uint16 curNode = 0xFFFF;
  // Bits 0-1 the state (0 none, 1 a path, 2 no path), bit 2 valid, bits 3-15 the pool index.
  tl_uint16 flags = 0;
  tl_int16 hits = 0;
  GateValidPathCacheRecord* next = nullptr;
  GateValidPathCacheRecord* prev = nullptr;
  GateValidPathCacheRecord* nextFree = nullptr;

  tl_int32 GetState() const { return flags & 3; }
  bool IsValid() const { return (flags & 4) != 0; }
  tl_int32 GetPoolIndex() const { return flags >> 3; }
};

class GateValidPathCacheRecordPool {
 public:
  static constexpr tl_int32 kCapacity = 1024;
  GateValidPathCacheRecordPool();
  ~GateValidPathCacheRecordPool();
  GateValidPathCacheRecordPool(const GateValidPathCacheRecordPool&) = delete;
  GateValidPathCacheRecordPool& operator=(const GateValidPathCacheRecordPool&) = delete;
  // Null when the pool is empty (the highest index comes first).
  GateValidPathCacheRecord* Pop();
  GateValidPathCacheRecord* GetRecords() const { return records_; }
  tl_int32 GetCapacity() const { return records_ ? kCapacity : 0; }

 private:
  GateValidPathCacheRecord* free_ = nullptr;
  GateValidPathCacheRecord* records_ = nullptr;
};

class GateValidPathCacheDb {
 public:
  static constexpr tl_int32 kBuckets = 128;

  GateValidPathCacheDb() = default;
  ~GateValidPathCacheDb();
  GateValidPathCacheDb(const GateValidPathCacheDb&) = delete;
  GateValidPathCacheDb& operator=(const GateValidPathCacheDb&) = delete;

  // The state stored for the key (counting a hit), or 0 when the cache is switched off,
  // no record has the key or the record is not valid.
  tl_int32 Lookup(tl_uint32 mask, tl_int32 prev, tl_int32 cur);
  // The record of the key whatever its validity; none for prev -1.
  const GateValidPathCacheRecord* Find(tl_int32 prev, tl_uint32 mask, tl_int32 cur) const;
  // Writes the key's record (a new one from the pool, or the least-hit one reused);
  // nothing while switched off or for a gate -1.
  bool Store(tl_int32 cur, tl_int32 prev, tl_uint32 mask, tl_int32 state, tl_float32 cost);
  // Every record of (a, b) or (b, a), any mask, loses its valid bit.
  void ClearPair(tl_int32 a, tl_int32 b);
  void ClearAll();

  // The process-wide switch (on at start).
  static bool IsEnabled() { return enabled_ != 0; }
  static void SetEnabled(bool on) { enabled_ = on ? 1 : 0; }
  const GateValidPathCacheRecordPool& GetPool() const { return pool_; }
  // The first record of the bucket (null for an empty bucket or one out of range).
  const GateValidPathCacheRecord* GetHead(tl_int32 bucket) const {
    return bucket >= 0 && bucket < kBuckets ? heads_[bucket] : nullptr;
  }
  // The bucket the debug page lists (0 .. 127).
  tl_int32 debugBucket = 0;

 private:
  GateValidPathCacheRecord* FindRecord(tl_int32 prev, tl_uint32 mask, tl_int32 cur) const;
  GateValidPathCacheRecord* Evict();
  void Unlink(GateValidPathCacheRecord* record);

  GateValidPathCacheRecordPool pool_;
  GateValidPathCacheRecord* heads_[kBuckets] = {};
  static tl_uint8 enabled_;
};

}  // namespace NS_ZARN
