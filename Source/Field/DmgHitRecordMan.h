// Hit records: reference-counted lists of the targets an attack tree (or a bullet's
// attacks) has already hit, sorted by target handle, optionally with a hold time after
// which a target may be hit again. The manager keeps 96 records and 96 entries in
// pools and takes further ones from the heap (counted apart); a record with a hold time
// also sits on the timed list, which holds a reference of its own and ages the entries
// once a frame. Main thread only. The damage manager makes its own; the world's objects
// reach one through CreateDmgHitRecordMan.
#pragma once

#include "ClassLibrary/Core/Kernel/TLTypes.h"

namespace NS_ZARN {

class DmgHitRecordManImp;

struct DmgHitRecordEntry {
  static constexpr tl_uint32 kPooled = 0x80000000u;
  static constexpr tl_uint32 kCountMask = 0x7FFFFFFFu;

  tl_uint32 handle = 0xFFFFFFFFu;
  tl_float32 remaining = 0.0f;
  DmgHitRecordEntry* next = nullptr;
  tl_uint32 control = kPooled | 1;
};

struct DmgHitRecord {
  static constexpr tl_uint32 kPooled = 0x80000000u;
  static constexpr tl_uint32 kAgeing = 0x40000000u;
  static constexpr tl_uint32 kCountMask = 0x3FFFFFFFu;

  DmgHitRecordEntry* first = nullptr;
  tl_float32 holdTime = 0.0f;
  DmgHitRecord* next = nullptr;
  tl_uint32 control = kPooled | 1;

  tl_uint32 GetRefCount() const { return control & kCountMask; }
  // The entry of the handle: the existing one, or a new one (remaining time := the hold
  // time) before the first larger handle. Null for handle -1 or when no entry could be
  // had.
  DmgHitRecordEntry* Insert(tl_uint32 handle);
  // As Insert, but map collision parts (handles below 0x10000000) and objects whose
  // parameter row carries flag 8 are not entered. Defined with the damage manager
  // (Source/Combat), which reaches the objects' parameter rows.
  DmgHitRecordEntry* InsertUnlessStatic(tl_uint32 handle);
  bool Contains(tl_uint32 handle) const;
  // Whether an entry is a character's (handles 0x10000000..0x1fffffff).
  bool HasCharacter() const;
  tl_int32 CountEntries() const;
};

class DmgHitRecordManImp {
 public:
  static constexpr tl_int32 kPoolSize = 96;

  DmgHitRecordManImp();
  // Empties every record still held and frees both pools.
  virtual ~DmgHitRecordManImp();
  DmgHitRecordManImp(const DmgHitRecordManImp&) = delete;
  DmgHitRecordManImp& operator=(const DmgHitRecordManImp&) = delete;

  // The manager of the running damage manager (null without one).
  static DmgHitRecordManImp* GetInstance() { return instance_; }
  // Deletes the manager CreateDmgHitRecordMan made (none otherwise).
  static void Destroy();

  // A record with one reference (the caller's); with a hold time above 0 it also joins
  // the timed list, which holds a second. Null when the heap has no room.
  DmgHitRecord* GetRecord(tl_float32 holdTime);
  // An entry with one reference; null for handle -1 or when the heap has no room.
  DmgHitRecordEntry* GetEntry(tl_uint32 handle, tl_float32 remaining);
  // Empties the record and returns it to its pool or the heap.
  void ReleaseRecord(DmgHitRecord* record);
  void AddRef(DmgHitRecord* record) {
    if (record) ++record->control;
  }
  // Drops one reference; the record is released when none is left.
  void Release(DmgHitRecord* record);
  // The ageing pass of one frame.
  void Update(tl_float32 dt);

  tl_int32 GetPooledRecordsInUse() const { return pooledRecords_; }
  tl_int32 GetHeapRecordsInUse() const { return heapRecords_; }
  tl_int32 GetPooledEntriesInUse() const { return pooledEntries_; }
  tl_int32 GetHeapEntriesInUse() const { return heapEntries_; }
  bool IsTimed(const DmgHitRecord* record) const;

 private:
  friend struct DmgHitRecord;
  friend bool CreateDmgHitRecordMan();
  void ReleaseEntry(DmgHitRecordEntry* entry);
  void EmptyRecord(DmgHitRecord* record);

  DmgHitRecord* freeRecords_ = nullptr;
  DmgHitRecord* recordPool_ = nullptr;
  DmgHitRecord* timed_ = nullptr;
  DmgHitRecordEntry* freeEntries_ = nullptr;
  DmgHitRecordEntry* entryPool_ = nullptr;
  tl_int32 pooledRecords_ = 0;
  tl_int32 heapRecords_ = 0;
  tl_int32 pooledEntries_ = 0;
  tl_int32 heapEntries_ = 0;
  DmgHitRecordManImp* previous_ = nullptr;
  static DmgHitRecordManImp* instance_;
  static DmgHitRecordManImp* created_;
};

// Makes the manager once (engine heap) when none is running; false only when it had to
// be made and memory was short (the instance stays null).
bool CreateDmgHitRecordMan();

// Drops one reference of a shared record, keeping its flag bits; the last one hands the
// record to the hit-record manager. Answers null, for the caller to store in place of
// its pointer.
DmgHitRecord* ReleaseSharedHitRecord(DmgHitRecord* record);

}  // namespace NS_ZARN
