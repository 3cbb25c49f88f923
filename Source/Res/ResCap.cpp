/*
 * Hashes case-folded names, chains capsules in buckets by that hash and ends a capsule's life when
 * its counts run out. Insert, Find and Remove pick the chain with the same hash, so a name must
 * not change while its capsule is linked. Both release functions unlink the capsule before
 * deleting it, because Remove needs the name that the destructor frees. A table takes capsules
 * only after a successful Init.
 */
#include "Source/Res/ResCap.h"

#include <cstring>

#include "ClassLibrary/Core/Text/TLWideCString.h"
#include "Source/DbgMenu/DbgMenuItem.h"

namespace NS_ZARN {

namespace {
TLKR::TLAllocator* g_resHeap = nullptr;

// The hash and the comparison both fold through here, so names that compare equal share a bucket.
inline tl_uint32 FoldUnit(tl_wchar u) { return (u >= u'A' && u <= u'Z') ? static_cast<tl_uint32>(u) + 32u : u; }
}  // namespace

TLKR::TLAllocator* ResGetHeap() { return g_resHeap ? g_resHeap : TLGetDefaultHeap(); }
void ResSetHeap(TLKR::TLAllocator* heap) { g_resHeap = heap; }

tl_uint32 HashResNameNoCase(const tl_wchar* name) {
  tl_uint32 h = 0;
  // "aB" and "Ab" both give 97 * 137 + 98 = 13387, which is bucket 84 of 251.
  for (; *name; ++name) h = h * 137u + FoldUnit(*name);
  return h;
}

bool CompareResNameNoCase(const tl_wchar* a, const tl_wchar* b) {
  for (;; ++a, ++b) {
    // A shorter name ends the walk here: its terminator differs from the other's unit, so neither
    // is read past its end.
    if (FoldUnit(*a) != FoldUnit(*b)) return false;
    if (*a == 0) return true;
  }
}

TL_IMPLEMENT_RUNTIME_CLASS(ResCap, "ResCap");

ResCap::~ResCap() {
  if (debugEntry_) {
    if (DbgMenuNode* parent = debugEntry_->GetParent()) parent->RemoveChild(debugEntry_);
    debugEntry_ = nullptr;
  }
  TLDeallocate(name_);
  name_ = nullptr;
}

bool ResNameHashTable::Init(tl_uint32 bucketCount, TLKR::TLAllocator* bucketHeap, TLKR::TLAllocator* nameHeap) {
  // The old array must go back to its own heap before bucketHeap_ is overwritten.
  FreeBuckets();
  bucketCount_ = bucketCount;
  bucketHeap_ = bucketHeap;
  nameHeap_ = nameHeap;
  if (bucketCount == 0 || !bucketHeap) return false;
  const tl_size bytes = static_cast<tl_size>(bucketCount) * sizeof(ResCap*);
  buckets_ = static_cast<ResCap**>(TLAllocate(bytes, alignof(ResCap*), bucketHeap));
  if (!buckets_) return false;
  std::memset(buckets_, 0, bytes);
  return true;
}

ResCap* ResNameHashTable::Find(const tl_wchar* name) const {
  if (!buckets_ || !name) return nullptr;
  for (ResCap* c = buckets_[BucketOf(name)]; c; c = c->next_) {
    if (CompareResNameNoCase(c->name_, name)) return c;
  }
  return nullptr;
}

ResCap* ResNameHashTable::Insert(ResCap* capsule, const tl_wchar* name) {
  ResCap* existing = Find(name);
  if (existing) {
    // A capsule inserted again under its own name is the holder itself and must survive.
    if (capsule && capsule != existing) TLDelete(capsule);
    return existing;
  }
  if (!capsule) return nullptr;
  if (!buckets_ || !name || !nameHeap_) {
    TLDelete(capsule);
    return nullptr;
  }
  const tl_size units = TLWcslen(name) + 1;
  tl_wchar* copy = static_cast<tl_wchar*>(TLAllocate(units * sizeof(tl_wchar), alignof(tl_wchar), nameHeap_));
  if (!copy) {
    TLDelete(capsule);
    return nullptr;
  }
  std::memcpy(copy, name, units * sizeof(tl_wchar));
  capsule->name_ = copy;
  // The new capsule goes to the front, so a chain runs from newest to oldest.
  ResCap*& head = buckets_[BucketOf(copy)];
  capsule->next_ = head;
  head = capsule;
  return capsule;
}

ResCap* ResNameHashTable::Remove(ResCap* capsule) {
  if (!buckets_ || !capsule || !capsule->name_) return nullptr;
  // Walking the links rather than the capsules lets the first capsule of a chain be unlinked like
  // the others.
  for (ResCap** link = &buckets_[BucketOf(capsule->name_)]; *link; link = &(*link)->next_) {
    if (*link == capsule) {
      *link = capsule->next_;
      capsule->next_ = nullptr;
      return capsule;
    }
  }
  return nullptr;
}

void ResNameHashTable::FreeBuckets() {
  if (buckets_) TLDeallocateToHeap(buckets_, bucketHeap_);
  buckets_ = nullptr;
}

tl_int32 ResNameHashTable::CollectBucket(tl_uint32 index, TLUT::TLVector<ResCap*>& out) const {
  if (!buckets_ || index >= bucketCount_) return 0;
  tl_int32 added = 0;
  for (ResCap* c = buckets_[index]; c; c = c->next_) {
    out.push_back(c);
    ++added;
  }
  return added;
}

namespace {
void Destroy(ResNameHashTable& table, ResCap* capsule) {
  table.Remove(capsule);
  TLDelete(capsule);
}
}  // namespace

bool ResRelease(ResNameHashTable& table, ResCap* capsule) {
  if (!capsule) return false;
  const tl_int32 before = capsule->refCount_--;
  // With one reference and one hold, this release leaves the capsule alive at 0 and 1;
  // ResReleaseHold then destroys it.
  if (before == 1 && capsule->holdCount_ <= 0) {
    Destroy(table, capsule);
    return true;
  }
  return false;
}

bool ResReleaseHold(ResNameHashTable& table, ResCap* capsule) {
  if (!capsule) return false;
  const tl_int32 before = capsule->holdCount_--;
  if (before == 1 && capsule->refCount_ <= 0) {
    Destroy(table, capsule);
    return true;
  }
  return false;
}

}  // namespace NS_ZARN
