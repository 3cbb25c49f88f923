/*
 * Hands out reference-counted records, each with a chain of hit handles in rising order, from two
 * fixed pools threaded as free lists, and turns to the heap when a pool runs dry. A flag in each
 * control word tells the release code where the memory goes back to. Insert fetches new entries
 * from the current manager, so one has to be running before a record can remember a hit. Update
 * ages the entries of timed records and lets go of records that nobody else holds.
 */
#include "Source/Field/DmgHitRecordMan.h"

#include <new>

#include "ClassLibrary/Core/Kernel/Memory/TLNew.h"

namespace NS_ZARN {

DmgHitRecordManImp* DmgHitRecordManImp::instance_ = nullptr;
// Set by CreateDmgHitRecordMan alone, so Destroy leaves a manager made elsewhere untouched.
DmgHitRecordManImp* DmgHitRecordManImp::created_ = nullptr;

namespace {
constexpr tl_uint32 kNone = 0xFFFFFFFFu;
}  // namespace

// Walks a pointer to the link rather than to the entry, so the head needs no special case. With 5
// and 9 in the list, 7 stops at the link to 9 and goes between them; 9 gives back the existing
// entry, whose remaining time is not restarted.
DmgHitRecordEntry* DmgHitRecord::Insert(tl_uint32 handle) {
  if (handle == kNone) return nullptr;
  DmgHitRecordEntry** link = &first;
  while (*link && (*link)->handle < handle) link = &(*link)->next;
  if (*link && (*link)->handle == handle) return *link;
  DmgHitRecordManImp* man = DmgHitRecordManImp::GetInstance();
  DmgHitRecordEntry* entry = man ? man->GetEntry(handle, holdTime) : nullptr;
  if (!entry) return nullptr;  // not remembered
  entry->next = *link;
  *link = entry;
  return entry;
}

bool DmgHitRecord::Contains(tl_uint32 handle) const {
  for (const DmgHitRecordEntry* e = first; e; e = e->next) {
    if (e->handle == handle) return true;
  }
  return false;
}

bool DmgHitRecord::HasCharacter() const {
  for (const DmgHitRecordEntry* e = first; e; e = e->next) {
    if (e->handle >= 0x10000000u && e->handle <= 0x1FFFFFFFu) return true;
  }
  return false;
}

tl_int32 DmgHitRecord::CountEntries() const {
  tl_int32 n = 0;
  for (const DmgHitRecordEntry* e = first; e; e = e->next) ++n;
  return n;
}

DmgHitRecordManImp::DmgHitRecordManImp() {
  recordPool_ = static_cast<DmgHitRecord*>(
      TLAllocate(sizeof(DmgHitRecord) * kPoolSize, alignof(DmgHitRecord), TLGetDefaultHeap()));
  entryPool_ = static_cast<DmgHitRecordEntry*>(
      TLAllocate(sizeof(DmgHitRecordEntry) * kPoolSize, alignof(DmgHitRecordEntry), TLGetDefaultHeap()));
  // Without room the pools stay empty and every record comes from the heap.
  for (tl_int32 i = kPoolSize - 1; recordPool_ && i >= 0; --i) {
    DmgHitRecord* r = new (&recordPool_[i]) DmgHitRecord();
    r->next = freeRecords_;
    freeRecords_ = r;
  }
  for (tl_int32 i = kPoolSize - 1; entryPool_ && i >= 0; --i) {
    DmgHitRecordEntry* e = new (&entryPool_[i]) DmgHitRecordEntry();
    e->next = freeEntries_;
    freeEntries_ = e;
  }
  // The manager in force is remembered, and the destructor puts it back.
  previous_ = instance_;
  instance_ = this;
}

DmgHitRecordManImp::~DmgHitRecordManImp() {
  // The timed list's own references go with it.
  for (DmgHitRecord* r = timed_; r;) {
    // Read first, because Release may relink the record into the free list or delete it.
    DmgHitRecord* next = r->next;
    r->control &= ~DmgHitRecord::kAgeing;
    Release(r);
    r = next;
  }
  timed_ = nullptr;
  // Must come before the pools are freed: held records may own heap entries, and pooled entries
  // are linked back through entryPool_ memory.
  for (tl_int32 i = 0; recordPool_ && i < kPoolSize; ++i) EmptyRecord(&recordPool_[i]);
  if (recordPool_) TLDeallocate(recordPool_);
  if (entryPool_) TLDeallocate(entryPool_);
  if (instance_ == this) instance_ = previous_;
}

bool DmgHitRecordManImp::IsTimed(const DmgHitRecord* record) const {
  for (const DmgHitRecord* r = timed_; r; r = r->next) {
    if (r == record) return true;
  }
  return false;
}

DmgHitRecord* DmgHitRecordManImp::GetRecord(tl_float32 holdTime) {
  DmgHitRecord* record = freeRecords_;
  if (record) {
    freeRecords_ = record->next;
    record->next = nullptr;
    record->first = nullptr;
    record->control = DmgHitRecord::kPooled | 1;
    ++pooledRecords_;
  } else {
    record = new (TLGetDefaultHeap()) DmgHitRecord();
    if (!record) return nullptr;
    // The default control carries kPooled; plain 1 clears it, so that ReleaseRecord deletes the
    // record instead of putting it in the pool.
    record->control = 1;
    ++heapRecords_;
  }
  record->holdTime = holdTime;
  if (holdTime > 0.0f) {
    // The list's own reference: a hold time of 0.5 gives a count of 2, one of 0 a count of 1.
    AddRef(record);
    record->next = timed_;
    timed_ = record;
  }
  return record;
}

DmgHitRecordEntry* DmgHitRecordManImp::GetEntry(tl_uint32 handle, tl_float32 remaining) {
  if (handle == kNone) return nullptr;
  DmgHitRecordEntry* entry = freeEntries_;
  if (entry) {
    freeEntries_ = entry->next;
    entry->control = DmgHitRecordEntry::kPooled | 1;
    ++pooledEntries_;
  } else {
    entry = new (TLGetDefaultHeap()) DmgHitRecordEntry();
    if (!entry) return nullptr;
    entry->control = 1;
    ++heapEntries_;
  }
  entry->handle = handle;
  entry->remaining = remaining;
  entry->next = nullptr;
  return entry;
}

void DmgHitRecordManImp::ReleaseEntry(DmgHitRecordEntry* entry) {
  if ((--entry->control & DmgHitRecordEntry::kCountMask) != 0) return;
  if (entry->control & DmgHitRecordEntry::kPooled) {
    entry->handle = kNone;
    entry->remaining = 0.0f;
    entry->control = DmgHitRecordEntry::kPooled | 1;
    entry->next = freeEntries_;
    freeEntries_ = entry;
    --pooledEntries_;
  } else {
    --heapEntries_;
    TLDelete(entry);
  }
}

void DmgHitRecordManImp::EmptyRecord(DmgHitRecord* record) {
  for (DmgHitRecordEntry* e = record->first; e;) {
    DmgHitRecordEntry* next = e->next;
    ReleaseEntry(e);
    e = next;
  }
  record->first = nullptr;
}

// Doesn't look at the count: the caller must hold or have just dropped the last reference, and the
// record must be off the timed list, whose link is overwritten here.
void DmgHitRecordManImp::ReleaseRecord(DmgHitRecord* record) {
  if (!record) return;
  EmptyRecord(record);
  if (record->control & DmgHitRecord::kPooled) {
    record->control = DmgHitRecord::kPooled | 1;
    record->holdTime = 0.0f;
    record->next = freeRecords_;
    freeRecords_ = record;
    --pooledRecords_;
  } else {
    --heapRecords_;
    TLDelete(record);
  }
}

void DmgHitRecordManImp::Release(DmgHitRecord* record) {
  if (!record) return;
  const tl_uint32 count = record->GetRefCount();
  if (count > 1) {
    --record->control;
    return;
  }
  ReleaseRecord(record);
}

void DmgHitRecordManImp::Update(tl_float32 dt) {
  DmgHitRecord* list = timed_;
  timed_ = nullptr;
  DmgHitRecord** tail = &timed_;
  while (list) {
    DmgHitRecord* record = list;
    list = record->next;
    record->next = nullptr;
    // A count of 1 means that only the timed list still holds the record, so it is let go.
    if (record->holdTime > 0.0f && record->GetRefCount() > 1) {
      record->control |= DmgHitRecord::kAgeing;
      DmgHitRecordEntry** link = &record->first;
      while (*link) {
        DmgHitRecordEntry* e = *link;
        // With 0.5 left and steps of 0.2 the entry goes on the third pass (0.3, 0.1, -0.1); a
        // later Insert can then enter the target anew.
        e->remaining -= dt;
        if (e->remaining > 0.0f) {
          link = &e->next;
        } else {
          *link = e->next;
          ReleaseEntry(e);
        }
      }
      *tail = record;
      tail = &record->next;
    } else {
      record->control &= ~DmgHitRecord::kAgeing;
      Release(record);
    }
  }
}

void DmgHitRecordManImp::Destroy() {
  DmgHitRecordManImp* man = created_;
  created_ = nullptr;
  if (man) TLDeleteToHeap(man, TLGetDefaultHeap());
}

bool CreateDmgHitRecordMan() {
  if (DmgHitRecordManImp::GetInstance()) return true;
  DmgHitRecordManImp* man = new (TLGetDefaultHeap()) DmgHitRecordManImp();
  if (!man) return false;
  DmgHitRecordManImp::created_ = man;
  return true;
}

// Only the count bits change: 0xC0000002 becomes 0xC0000001. For a timed record that leaves the
// list's reference, and the next Update releases it.
DmgHitRecord* ReleaseSharedHitRecord(DmgHitRecord* record) {
  if (!record) return nullptr;
  const tl_uint32 count = record->control & DmgHitRecord::kCountMask;
  record->control = (record->control & ~DmgHitRecord::kCountMask) | ((count - 1) & DmgHitRecord::kCountMask);
  if (count == 1) {
    if (DmgHitRecordManImp* man = DmgHitRecordManImp::GetInstance()) man->ReleaseRecord(record);
  }
  return nullptr;
}

}  // namespace NS_ZARN
