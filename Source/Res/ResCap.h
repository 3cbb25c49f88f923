// Resource capsules: every piece of loaded game data lives in a named, reference-counted
// capsule kept in the name table of the manager of its kind. ResCap is the common base;
// ResNameHashTable is the table every manager embeds; ResLoad, ResRelease and
// ResReleaseHold are the get-or-create and release steps that every kind repeats.
//
// Names are wide (UTF-16). Two names are one name when they differ only in the case of
// ASCII letters; the first capsule inserted under a name keeps it.
//
// All of this runs on the main thread; nothing here takes a lock.
#pragma once

#include <new>

#include "ClassLibrary/Core/Kernel/Memory/TLNew.h"
#include "ClassLibrary/Core/Kernel/TLTypes.h"
#include "ClassLibrary/Core/Reflection/TLReflection.h"
#include "ClassLibrary/Core/Util/TLVector.h"

namespace NS_ZARN {

class DbgMenuItem;

// The heap that resource managers, capsules, bucket arrays and name copies come from:
// the engine's default heap unless the game sets another (null goes back to it).
TLKR::TLAllocator* ResGetHeap();
void ResSetHeap(TLKR::TLAllocator* heap);

// h = h * 137 + unit (+32 for 'A'..'Z') over the units up to the terminator, unsigned
// 32-bit with wrap-around.
tl_uint32 HashResNameNoCase(const tl_wchar* name);
// True when the names are equal with only 'A'..'Z' folded to lower case.
bool CompareResNameNoCase(const tl_wchar* a, const tl_wchar* b);

class ResNameHashTable;

class ResCap {
  TL_DECLARE_RUNTIME_CLASS();

 public:
  ResCap() {}
  ResCap(const ResCap&) = delete;
  ResCap& operator=(const ResCap&) = delete;
  // Asks the debug entry's parent to remove the entry, then frees the name copy. A
  // capsule is always removed from its table before it dies.
  virtual ~ResCap();

  // Null until the capsule is in a table.
  const tl_wchar* GetName() const { return name_; }
  tl_int32 GetRefCount() const { return refCount_; }
  tl_int32 GetHoldCount() const { return holdCount_; }
  void AddRef() { ++refCount_; }
  void AddHold() { ++holdCount_; }
  // Takes one reference off and answers the count before; deletes nothing (for owners
  // that apply a release rule of their own).
  tl_int32 DropRef() { return refCount_--; }
  // The same for the hold count.
  tl_int32 DropHold() { return holdCount_--; }
  // The debug-menu item that shows the capsule, or null (only with a debug-menu root).
  DbgMenuItem* GetDebugEntry() const { return debugEntry_; }
  void SetDebugEntry(DbgMenuItem* entry) { debugEntry_ = entry; }

 private:
  friend class ResNameHashTable;
  friend bool ResRelease(ResNameHashTable& table, ResCap* capsule);
  friend bool ResReleaseHold(ResNameHashTable& table, ResCap* capsule);

  tl_wchar* name_ = nullptr;  // own copy, from the table's name heap
  ResCap* next_ = nullptr;    // next capsule of the same bucket
  tl_int32 refCount_ = 0;
  tl_int32 holdCount_ = 0;  // a second count; the capsule lives while either is positive
  DbgMenuItem* debugEntry_ = nullptr;
};

class ResNameHashTable {
 public:
  ResNameHashTable() {}
  ResNameHashTable(const ResNameHashTable&) = delete;
  ResNameHashTable& operator=(const ResNameHashTable&) = delete;
  // Frees the bucket array; capsules still linked are not touched.
  ~ResNameHashTable() { FreeBuckets(); }

  // Allocates bucketCount zeroed chain heads from bucketHeap; name copies will come
  // from nameHeap. False when the array cannot be allocated (the table stays empty and
  // refuses inserts).
  bool Init(tl_uint32 bucketCount, TLKR::TLAllocator* bucketHeap, TLKR::TLAllocator* nameHeap);
  // The capsule of that name, or null; no reference is taken.
  ResCap* Find(const tl_wchar* name) const;
  // Puts the capsule under the name and answers the capsule that now holds the name.
  // When the name is taken, the capsule passed (if any) is destroyed and the holder is
  // answered. Null when the name is null, nothing holds it and no capsule was passed,
  // or the name cannot be copied (the capsule passed is then destroyed).
  ResCap* Insert(ResCap* capsule, const tl_wchar* name);
  // Unlinks the capsule; null when it is not in this table.
  ResCap* Remove(ResCap* capsule);
  void FreeBuckets();
  // Appends every capsule of one bucket; answers how many (0 for an index out of range).
  tl_int32 CollectBucket(tl_uint32 index, TLUT::TLVector<ResCap*>& out) const;
  tl_uint32 GetBucketCount() const { return buckets_ ? bucketCount_ : 0; }

  // Calls visit(capsule) for every capsule, bucket by bucket, chain order.
  template <class Visit>
  void ForEach(Visit&& visit) const {
    if (!buckets_) return;
    for (tl_uint32 i = 0; i < bucketCount_; ++i) {
      for (ResCap* c = buckets_[i]; c;) {
        ResCap* next = c->next_;
        visit(c);
        c = next;
      }
    }
  }

 private:
  tl_uint32 BucketOf(const tl_wchar* name) const { return HashResNameNoCase(name) % bucketCount_; }

  tl_uint32 bucketCount_ = 0;
  ResCap** buckets_ = nullptr;
  TLKR::TLAllocator* bucketHeap_ = nullptr;
  TLKR::TLAllocator* nameHeap_ = nullptr;
};

// Gives back one reference. When that was the last one (the count was 1) and the hold
// count is 0 or less, the capsule leaves the table and is destroyed; answers true then.
bool ResRelease(ResNameHashTable& table, ResCap* capsule);
// The same for the hold count.
bool ResReleaseHold(ResNameHashTable& table, ResCap* capsule);

// The get-or-create of every kind: a new Cap is made on the resource heap and inserted;
// the capsule that holds the name gets one more reference, and parse(cap) runs only
// when that is the new one (a name already present keeps its capsule and its data).
// Null only when no capsule could be made or named.
template <class Cap, class Parse>
Cap* ResLoad(ResNameHashTable& table, const tl_wchar* name, Parse&& parse) {
  if (!name) return nullptr;
  void* memory = TLAllocate(sizeof(Cap), alignof(Cap), ResGetHeap());
  if (!memory) return nullptr;
  Cap* fresh = new (memory) Cap();
  ResCap* holder = table.Insert(fresh, name);
  if (!holder) return nullptr;
  holder->AddRef();
  Cap* capsule = static_cast<Cap*>(holder);
  if (capsule == fresh) parse(capsule);
  return capsule;
}

}  // namespace NS_ZARN
