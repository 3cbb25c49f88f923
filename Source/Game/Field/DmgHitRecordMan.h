// The hit records of the attacks: reference-counted lists of the targets an attack tree
// has hit, sorted by handle, optionally with a hold time after which a target may be hit
// again. DmgHitRecordManImp keeps 96 records and 96 entries in two pools and takes more
// from the heap when they run out. Main thread.
#pragma once

#include "ClassLibrary/Core/Kernel/TLTypes.h"

namespace NS_ZARN {

struct DmgHitRecordEntry {
  enum : tl_uint32 { kFromPool = 0x80000000u, kCountMask = 0x7FFFFFFFu };
  tl_int32 target = -1;  // -1 when free
  tl_float32 remaining = 0.0f;
  DmgHitRecordEntry* next = nullptr;
  tl_uint32 control = 0;  // bit 31 from the pool, bits 0-30 the reference count
};

struct DmgHitRecord {
  enum : tl_uint32 { kFromPool = 0x80000000u, kAgeing = 0x40000000u, kCountMask = 0x3FFFFFFFu };
  DmgHitRecordEntry* first = nullptr;
  tl_float32 hold = 0.0f;
  DmgHitRecord* next = nullptr;  // free-list and timed-list link
  tl_uint32 control = 0;          // bit 31 from the pool, bit 30 ageing, bits 0-29 references

  tl_uint32 GetRefCount() const { return control & kCountMask; }
  // The entry of the handle, inserted before the first larger handle when absent (its
  // time the record's hold time); null for -1 or when no entry can be had.
  DmgHitRecordEntry* Insert(tl_int32 target);
  bool Contains(tl_int32 target) const;
};

class DmgHitRecordManImp {
 public:
  static constexpr tl_int32 kPoolSize = 96;

  DmgHitRecordManImp();
  virtual ~DmgHitRecordManImp();
  DmgHitRecordManImp(const DmgHitRecordManImp&) = delete;
  DmgHitRecordManImp& operator=(const DmgHitRecordManImp&) = delete;

  // The manager the damage manager made (null before).
  static DmgHitRecordManImp* GetInstance();
  static void Destroy();

  // A record with one reference (the pool first, then the heap); with a hold time it also
  // joins the timed list, which keeps a reference of its own. Null when none can be had.
  DmgHitRecord* GetRecord(tl_float32 hold);
  // An entry with one reference; null for handle -1 or when none can be had.
  DmgHitRecordEntry* GetEntry(tl_int32 target, tl_float32 remaining);
  // Empties the record (each entry loses a reference) and gives it back to its pool or
  // the heap.
  void ReleaseRecord(DmgHitRecord* record);
  // The ageing pass of the timed records.
  void Update(tl_float32 dt);

  tl_int32 GetPooledRecordsInUse() const { return pooledRecords_; }
  tl_int32 GetHeapRecordsInUse() const { return heapRecords_; }
  tl_int32 GetPooledEntriesInUse() const { return pooledEntries_; }
  tl_int32 GetHeapEntriesInUse() const { return heapEntries_; }

 private:
  friend bool CreateDmgHitRecordMan();
  void ReleaseEntry(DmgHitRecordEntry* entry);
  void DropRecordReference(DmgHitRecord* record);

  DmgHitRecord* freeRecords_ = nullptr;
  DmgHitRecord* recordPool_ = nullptr;
  DmgHitRecord* timed_ = nullptr;
  DmgHitRecordEntry* freeEntries_ = nullptr;
  DmgHitRecordEntry* entryPool_ = nullptr;
  tl_int32 pooledRecords_ = 0;
  tl_int32 heapRecords_ = 0;
  tl_int32 pooledEntries_ = 0;
  tl_int32 heapEntries_ = 0;
};

// Makes the manager once (4-byte aligned, engine heap); false only when it had to be
// made and memory was short (the instance stays null).
bool CreateDmgHitRecordMan();

// Drops one reference of a shared record, keeping its flag bits; the last one hands the
// record to the hit-record manager. Answers null, for the caller to store in place of
// its pointer.
DmgHitRecord* ReleaseSharedHitRecord(DmgHitRecord* record);

}  // namespace NS_ZARN
