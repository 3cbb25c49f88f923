/*
 * Keeps the targets hit by attacks in sorted linked lists, built from two fixed pools with the
 * heap as fallback. GetRecord hands out a record, Insert draws its entries from the manager, and
 * the last dropped reference sends both back where they came from. Records with a hold time also
 * sit on the timed list, where Update ages their entries. The free list and the timed list share
 * the record's next link, so a record may be on only one of them at a time.
 */
#include "Source/Game/Field/DmgHitRecordMan.h"

#include <new>

#include "ClassLibrary/Core/Kernel/Memory/TLNew.h"

namespace NS_ZARN {

namespace {
DmgHitRecordManImp* g_hitRecordMan = nullptr;

template <class T>
T* NewFromHeap() {
  void* block = TLAllocate(sizeof(T), alignof(T), TLGetDefaultHeap());
  return block ? new (block) T() : nullptr;
}
}  // namespace

// ---- DmgHitRecord

DmgHitRecordEntry* DmgHitRecord::Insert(tl_int32 target) {
  if (target == -1) return nullptr;
  // link points at the pointer to be rewritten, so the head needs no special case. With 3 and 7 in
  // the list, inserting 5 stops at the link to 7 and goes in between.
  DmgHitRecordEntry** link = &first;
  while (*link && (*link)->target < target) link = &(*link)->next;
  // A target already present keeps its running time; the hold does not start again.
  if (*link && (*link)->target == target) return *link;
  DmgHitRecordManImp* man = DmgHitRecordManImp::GetInstance();
  DmgHitRecordEntry* entry = man ? man->GetEntry(target, hold) : nullptr;
  if (!entry) return nullptr;
  entry->next = *link;
  *link = entry;
  return entry;
}

bool DmgHitRecord::Contains(tl_int32 target) const {
  for (const DmgHitRecordEntry* e = first; e; e = e->next) {
    if (e->target == target) return true;
  }
  return false;
}

// ---- DmgHitRecordManImp

DmgHitRecordManImp::DmgHitRecordManImp() {
  TLKR::TLAllocator* heap = TLGetDefaultHeap();
  // If the block cannot be had, the free list stays empty and GetRecord goes straight to the heap.
  if (void* block = TLAllocate(sizeof(DmgHitRecord) * kPoolSize, alignof(DmgHitRecord), heap)) {
    recordPool_ = static_cast<DmgHitRecord*>(block);
    for (tl_int32 i = 0; i < kPoolSize; ++i) {
      DmgHitRecord* r = new (&recordPool_[i]) DmgHitRecord();
      // Idle pool records already carry a count of 1, so taking one needs no count set;
      // ReleaseRecord restores the same state.
      r->control = DmgHitRecord::kFromPool | 1u;
      r->next = i + 1 < kPoolSize ? &recordPool_[i + 1] : nullptr;
    }
    freeRecords_ = recordPool_;
  }
  if (void* block = TLAllocate(sizeof(DmgHitRecordEntry) * kPoolSize, alignof(DmgHitRecordEntry), heap)) {
    entryPool_ = static_cast<DmgHitRecordEntry*>(block);
    for (tl_int32 i = 0; i < kPoolSize; ++i) {
      DmgHitRecordEntry* e = new (&entryPool_[i]) DmgHitRecordEntry();
      e->control = DmgHitRecordEntry::kFromPool | 1u;
      e->next = i + 1 < kPoolSize ? &entryPool_[i + 1] : nullptr;
    }
    freeEntries_ = entryPool_;
  }
}

DmgHitRecordManImp::~DmgHitRecordManImp() {
  // The pooled records give their entries back before the blocks go.
  if (recordPool_) {
    for (tl_int32 i = 0; i < kPoolSize; ++i) {
      DmgHitRecord& r = recordPool_[i];
      // A pooled record can hold entries from the heap, which freeing the pool blocks would not
      // give back.
      while (DmgHitRecordEntry* e = r.first) {
        r.first = e->next;
        ReleaseEntry(e);
      }
    }
  }
  TLKR::TLAllocator* heap = TLGetDefaultHeap();
  if (recordPool_) TLDeallocateToHeap(recordPool_, heap);
  if (entryPool_) TLDeallocateToHeap(entryPool_, heap);
  if (g_hitRecordMan == this) g_hitRecordMan = nullptr;
}

DmgHitRecordManImp* DmgHitRecordManImp::GetInstance() { return g_hitRecordMan; }

void DmgHitRecordManImp::Destroy() {
  if (DmgHitRecordManImp* man = g_hitRecordMan) TLDeleteToHeap(man, TLGetDefaultHeap());
  g_hitRecordMan = nullptr;
}

DmgHitRecord* DmgHitRecordManImp::GetRecord(tl_float32 hold) {
  DmgHitRecord* r = freeRecords_;
  if (r) {
    freeRecords_ = r->next;
    r->next = nullptr;
    ++pooledRecords_;
  } else {
    r = NewFromHeap<DmgHitRecord>();
    if (!r) return nullptr;
    r->control = 1u;
    ++heapRecords_;
  }
  r->first = nullptr;
  r->hold = hold;
  // A timed record starts with two references, the caller's and the list's. With a hold of 0 or
  // less it stays off the list and its entries never age.
  if (hold > 0.0f) {
    r->control += 1u;  // the timed list's own reference
    r->next = timed_;
    timed_ = r;
  }
  return r;
}

DmgHitRecordEntry* DmgHitRecordManImp::GetEntry(tl_int32 target, tl_float32 remaining) {
  if (target == -1) return nullptr;
  DmgHitRecordEntry* e = freeEntries_;
  if (e) {
    freeEntries_ = e->next;
    ++pooledEntries_;
  } else {
    e = NewFromHeap<DmgHitRecordEntry>();
    if (!e) return nullptr;
    e->control = 1u;
    ++heapEntries_;
  }
  e->target = target;
  e->remaining = remaining;
  e->next = nullptr;
  return e;
}

void DmgHitRecordManImp::ReleaseEntry(DmgHitRecordEntry* e) {
  const tl_uint32 count = e->control & DmgHitRecordEntry::kCountMask;
  // Only the count bits change: 0x80000001 becomes 0x80000000, so the pool bit still tells below
  // where the entry goes.
  e->control = (e->control & ~DmgHitRecordEntry::kCountMask) | ((count - 1) & DmgHitRecordEntry::kCountMask);
  if (count > 1) return;
  if (e->control & DmgHitRecordEntry::kFromPool) {
    *e = DmgHitRecordEntry();
    e->control = DmgHitRecordEntry::kFromPool | 1u;
    e->next = freeEntries_;
    freeEntries_ = e;
    --pooledEntries_;
  } else {
    TLDeleteToHeap(e, TLGetDefaultHeap());
    --heapEntries_;
  }
}

// The count is not looked at and the timed list is not searched. A record must be off that list
// before it comes here, because its next link is rewritten for the free list.
void DmgHitRecordManImp::ReleaseRecord(DmgHitRecord* record) {
  if (!record) return;
  while (DmgHitRecordEntry* e = record->first) {
    record->first = e->next;
    ReleaseEntry(e);
  }
  if (record->control & DmgHitRecord::kFromPool) {
    record->hold = 0.0f;
    record->control = DmgHitRecord::kFromPool | 1u;
    record->next = freeRecords_;
    freeRecords_ = record;
    --pooledRecords_;
  } else {
    TLDeleteToHeap(record, TLGetDefaultHeap());
    --heapRecords_;
  }
}

void DmgHitRecordManImp::DropRecordReference(DmgHitRecord* r) {
  const tl_uint32 count = r->control & DmgHitRecord::kCountMask;
  r->control = (r->control & ~DmgHitRecord::kCountMask) | ((count - 1) & DmgHitRecord::kCountMask);
  if (count == 1) ReleaseRecord(r);
}

void DmgHitRecordManImp::Update(tl_float32 dt) {
  // The list is detached and rebuilt from the survivors in the same order, so a dropped record
  // needs no unlinking.
  DmgHitRecord* r = timed_;
  timed_ = nullptr;
  DmgHitRecord** tail = &timed_;
  while (r) {
    // Taken first, because next is cleared below and a release reuses it for the free list.
    DmgHitRecord* next = r->next;
    // A count of 1 means only the list's own reference is left, so no attack uses the record any
    // more.
    if (r->hold > 0.0f && r->GetRefCount() > 1) {
      r->control |= DmgHitRecord::kAgeing;
      DmgHitRecordEntry** link = &r->first;
      while (DmgHitRecordEntry* e = *link) {
        // With a hold of 0.5 and steps of 0.2, an entry goes to 0.3, then 0.1, and is removed on
        // the third pass; the target can then be inserted anew. After a removal link stays put, as
        // it already leads to the following entry.
        e->remaining -= dt;
        if (e->remaining > 0.0f) {
          link = &e->next;
        } else {
          *link = e->next;
          ReleaseEntry(e);
        }
      }
      r->next = nullptr;
      *tail = r;
      tail = &r->next;
    } else {
      r->control &= ~DmgHitRecord::kAgeing;
      r->next = nullptr;
      DropRecordReference(r);
    }
    r = next;
  }
}

bool CreateDmgHitRecordMan() {
  if (g_hitRecordMan) return true;
  void* block = TLAllocate(sizeof(DmgHitRecordManImp), alignof(DmgHitRecordManImp), TLGetDefaultHeap());
  if (!block) return false;
  // If the constructor throws, the block is given back and the instance stays null, since the
  // assignment never took place.
  try {
    g_hitRecordMan = new (block) DmgHitRecordManImp();
  } catch (...) {
    TLDeallocateToHeap(block, TLGetDefaultHeap());
    throw;
  }
  return true;
}

// For a timed record the last holder's call takes the count from 2 to 1, so the record lives on
// until the next Update drops the list's reference.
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
