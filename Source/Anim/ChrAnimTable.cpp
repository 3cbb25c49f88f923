/*
 * Finds animations by id in a stack of packages, where a higher place hides the same id in a lower
 * one. Packages come from a process-wide directory, and two counts are kept apart: an opened
 * reference holds one use of its capsule, while its own count follows activations of the
 * reference. Releasing the active package lowers the second count alone, so the capsule stays held
 * until the reference is evicted or the table is destroyed.
 */
#include "Source/Anim/ChrAnimTable.h"

#include <atomic>

#include "Source/Anim/AnimCtrl.h"

namespace NS_ZARN {

namespace {
// Not owned here. The atomic covers the pointer alone, so the directory has to stay alive while it
// is set.
std::atomic<AnimPackageDirectory*> g_directory{nullptr};
}

void SetAnimPackageDirectory(AnimPackageDirectory* directory) { g_directory.store(directory); }
AnimPackageDirectory* GetAnimPackageDirectory() { return g_directory.load(); }

tl_uint32 AnibndNameHash(const std::u16string& name) {
  tl_uint32 h = 0;
  for (char16_t c : name) {
    if (c >= u'A' && c <= u'Z') c = static_cast<char16_t>(c - u'A' + u'a');
    // Unsigned arithmetic wraps at 32 bits. Both "AB" and "ab" give 97 * 137 + 98 = 13387.
    h = h * 137u + c;
  }
  return h;
}

ChrAnimTable::ChrAnimTable(tl_uint32 capacity, const std::u16string& name, AnimCtrl* owner)
    : capacity_(capacity), name_(name), owner_(owner) {
  if (capacity_) {
    places_ = new AnimPackageRef*[capacity_]();
    pool_ = new AnimPackageRef[2 * capacity_];
  }
}

ChrAnimTable::~ChrAnimTable() {
  // Every opened reference gives its capsule use back; a capsule nobody uses any longer
  // and that waits for no load goes back to its directory.
  for (tl_uint32 i = 0; i < 2 * capacity_; ++i) {
    AnimPackageCapsule* capsule = pool_[i].capsule;
    pool_[i] = AnimPackageRef();
    if (capsule && capsule->ReleaseUse() == 0 && capsule->GetPendingLoads() == 0) {
      if (AnimPackageDirectory* directory = GetAnimPackageDirectory()) directory->Unlink(capsule);
    }
  }
  delete[] places_;
  delete[] pool_;
}

HvkAnim* ChrAnimTable::PlaceAnim(tl_uint32 place) const {
  const AnimPackageRef* ref = GetPlace(place);
  return ref && ref->capsule ? ref->capsule->GetAnim() : nullptr;
}

AnimEntry* ChrAnimTable::FindEntry(tl_int32 id) const {
  if (id < 0) return nullptr;
  // The test comes before the decrement, so a capacity of 3 visits 2, 1, 0 and a capacity of 0
  // visits nothing, although the counter is unsigned.
  for (tl_uint32 place = capacity_; place-- > 0;) {
    if (HvkAnim* anim = PlaceAnim(place))
      if (AnimEntry* e = anim->FindEntry(id)) return e;
  }
  return nullptr;
}

bool ChrAnimTable::FindAnim(tl_int32 id, AnimEntry** entry) const {
  if (entry) *entry = nullptr;
  if (id < 0) return false;
  for (tl_uint32 place = capacity_; place-- > 0;) {
    HvkAnim* anim = PlaceAnim(place);
    AnimEntry* e = anim ? anim->FindEntry(id) : nullptr;
    if (e && e->binding) {
      if (entry) *entry = e;
      return true;
    }
  }
  return false;
}

bool ChrAnimTable::LocateEntry(const AnimEntry* entry, tl_uint32* place, tl_int32* index) const {
  if (!entry) return false;
  for (tl_uint32 at = capacity_; at-- > 0;) {
    HvkAnim* anim = PlaceAnim(at);
    const tl_int32 i = anim ? anim->IndexOfAnim(entry->id) : -1;
    // Several packages can hold the same id, so the entry's address decides. The id is read
    // through the pointer, which must therefore still be valid.
    if (i >= 0 && anim->GetEntry(i) == entry) {
      if (place) *place = at;
      if (index) *index = i;
      return true;
    }
  }
  return false;
}

AnimEntry* ChrAnimTable::FirstBoundEntry() const {
  for (tl_uint32 place = capacity_; place-- > 0;) {
    HvkAnim* anim = PlaceAnim(place);
    for (tl_int32 i = 0; anim && i < anim->GetEntryCount(); ++i) {
      AnimEntry* e = anim->GetEntry(i);
      if (e->binding) return e;
    }
  }
  return nullptr;
}

bool ChrAnimTable::InPlace(const AnimPackageRef& ref) const {
  for (tl_uint32 i = 0; i < capacity_; ++i)
    if (places_[i] == &ref) return true;
  return false;
}

// Writes to the reference on success alone, and does not release a capsule it already holds, so
// callers pass one that is empty or evicted.
bool ChrAnimTable::Open(AnimPackageRef& ref) {
  AnimPackageDirectory* directory = GetAnimPackageDirectory();
  AnimPackageCapsule* capsule = directory ? directory->FindLoaded(name_) : nullptr;
  if (!capsule) return false;
  ref.capsule = capsule;
  ref.kind = 0;
  ref.uses = 0;
  capsule->AddUse();
  return true;
}

void ChrAnimTable::Evict(AnimPackageRef& ref) {
  AnimPackageCapsule* capsule = ref.capsule;
  if (!capsule) return;
  // This comes first because the capsule, and the animations in it, may be deleted at the end of
  // this method.
  if (owner_) owner_->ReleaseSlotsOfPackage();
  for (tl_uint32 i = 0; i < capacity_; ++i)
    if (places_[i] == &ref) places_[i] = nullptr;
  ref.capsule = nullptr;
  ref.kind = -1;
  ref.uses = 0;
  if (capsule->ReleaseUse() == 0 && capsule->GetPendingLoads() == 0) {
    if (AnimPackageDirectory* directory = GetAnimPackageDirectory()) directory->Unlink(capsule);
  }
}

// Place 0 is emptied first and stays empty when an open fails. On a second refresh the release
// takes the count from 1 to 0, the scan finds the same opened reference, and the count returns to
// 1 without another capsule use.
bool ChrAnimTable::RefreshActivePackage() {
  if (capacity_ == 0) return false;
  ReleaseActivePackage();
  const tl_uint32 pool = 2 * capacity_;
  AnimPackageRef* chosen = nullptr;
  for (tl_uint32 i = 0; i < pool && !chosen; ++i)
    if (pool_[i].kind == 0) chosen = &pool_[i];
  if (!chosen) {
    for (tl_uint32 i = 0; i < pool && !chosen; ++i) {
      if (pool_[i].uses == 0) {
        if (!Open(pool_[i])) return false;
        chosen = &pool_[i];
      }
    }
  }
  if (!chosen) {
    // The least used reference outside the places; when all sit in places, of all.
    for (int pass = 0; pass < 2 && !chosen; ++pass) {
      for (tl_uint32 i = 0; i < pool; ++i) {
        if (pass == 0 && InPlace(pool_[i])) continue;
        // The comparison is strict, so the lowest index wins a tie: counts of 3, 1, 1 choose index
        // 1.
        if (!chosen || pool_[i].uses < chosen->uses) chosen = &pool_[i];
      }
    }
    if (!chosen) return false;
    Evict(*chosen);
    if (!Open(*chosen)) return false;
  }
  places_[0] = chosen;
  ++chosen->uses;
  return true;
}

void ChrAnimTable::ReleaseActivePackage() {
  if (capacity_ == 0) return;
  if (AnimPackageRef* ref = places_[0]) {
    if (ref->uses > 0) --ref->uses;
  }
  places_[0] = nullptr;
}

void ChrAnimTable::ReleaseUses() {
  for (tl_uint32 i = 0; i < 2 * capacity_; ++i) {
    if (pool_[i].kind == 0 && pool_[i].uses > 0) --pool_[i].uses;
  }
}

}  // namespace NS_ZARN
