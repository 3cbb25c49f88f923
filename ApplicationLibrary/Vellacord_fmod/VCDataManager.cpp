/*
 * Stores pointers to cues and bank packs in slots and hands out handles that stop resolving once
 * their slot is freed. Allocation writes the object, then its generation, then the slot count, and
 * resolution reads in the opposite order, which lets it work without the lock. The list of handles
 * runs parallel to the slots and drives the walks for updates, searches and loudness. Updates do
 * not destroy anything themselves: they post a message, and a later release or remove call takes
 * the entry out. Cue walks lock only to read the list's length, while most bank-pack walks hold
 * the lock throughout.
 */
#include "ApplicationLibrary/Vellacord_fmod/VCDataManager.h"

#include <cmath>
#include <cstring>

#include "ApplicationLibrary/Vellacord_fmod/VCRingBuffer.h"
#include "ClassLibrary/Core/Kernel/Memory/TLNew.h"
#include "ClassLibrary/Core/Kernel/Sync/TLScopedLock.h"

namespace TLVC {

// ---- generation counters ----

tl_uint32 VCGenerationCounter::Next() {
  // After 0xFFFF the sum is 0x10000, which no longer fits the handle's upper 16 bits, so counting
  // resumes at 1. Skipping 0 keeps the generation of a live slot distinct from the 0 that FreeSlot
  // writes.
  const tl_uint32 next = value_ + 1;
  value_ = next > 0xFFFF ? 1 : next;
  return value_;
}
tl_uint32 VCGenerationCounter::Peek() const { return value_; }
// The next allocation gets the value after this one: Reset(0xFFFF) makes the next generation 1.
void VCGenerationCounter::Reset(tl_uint32 value) { value_ = value; }

VCGenerationCounter& VCCueGenerations() {
  // Built at the first call and shared by all cue tables, so generations run on across tables
  // instead of restarting in each.
  static VCGenerationCounter counter;
  return counter;
}
VCGenerationCounter& VCEmitterGenerations() {
  static VCGenerationCounter counter;
  return counter;
}
VCGenerationCounter& VCBankPackGenerations() {
  static VCGenerationCounter counter;
  return counter;
}

// ---- the table ----

template <class T>
IVCDataManager<T>::IVCDataManager(VCGenerationCounter& counter, TLKR::TLAllocator* heap)
    : counter_(counter),
      handles_(TLKR::TLStdAllocator<Handle>(heap)),
      objects_(TLKR::TLStdAllocator<T>(heap)),
      generations_(TLKR::TLStdAllocator<tl_uint32>(heap)),
      free_(TLKR::TLStdAllocator<tl_uint16>(heap)) {}

template <class T>
IVCDataManager<T>::~IVCDataManager() {
  // Drops the pointers only. Objects still in the table are not destroyed here; that is the work
  // of ReleaseAll in the derived tables.
  handles_.clear();
  objects_.clear();
  generations_.clear();
  free_.clear();
}

template <class T>
void IVCDataManager<T>::Reserve(tl_uint32 n) {
  // Reserving can move the vectors' storage. Since Resolve takes no lock, no other thread may be
  // resolving handles during this call.
  TLScopedLock guard(lock_);
  // Slot indexes are 16 bits and 0xFFFF never names a slot.
  if (n > 0xFFFF) n = 0xFFFF;
  handles_.reserve(n);
  objects_.clear();
  generations_.clear();
  free_.clear();
  objects_.reserve(n);
  generations_.reserve(n);
  free_.reserve(n);
  // With the count at 0, no index passes the bounds check in Resolve until Allocate publishes a
  // slot again.
  slotCount_.store(0, std::memory_order_release);
  capacity_ = n;
}

template <class T>
T IVCDataManager<T>::Resolve(const Handle& handle) const {
  const tl_uint32 id = handle.GetId();
  if (id == 0 || id == 0xFFFF) return nullptr;
  // The id 0x00030002 splits into index 2 and generation 3.
  const tl_uint32 index = id & 0xFFFF;
  // Pairs with the release store in Allocate: a thread that sees the larger count also sees the
  // slot's contents.
  if (index >= slotCount_.load(std::memory_order_acquire)) return nullptr;
  // The generation is published after the slot's object: read it first.
  const tl_uint32 generation = std::atomic_ref<const tl_uint32>(generations_.data()[index]).load(std::memory_order_acquire);
  // A freed slot has generation 0 and a reused one a newer value, so a handle kept from an earlier
  // object no longer matches.
  if (generation != (id >> 16)) return nullptr;
  // Nothing keeps the object alive after the return. The caller must hold the table's lock or
  // otherwise know that no other thread can release the object meanwhile.
  return objects_.data()[index];
}

template <class T>
typename IVCDataManager<T>::Handle IVCDataManager<T>::Allocate(T object) {
  TLScopedLock guard(lock_);
  tl_uint32 index;
  if (!free_.empty()) {
    // Freed slots are reused before new ones are opened, the latest first.
    index = free_.back();
    free_.pop_back();
  } else if (objects_.size() < capacity_) {
    index = static_cast<tl_uint32>(objects_.size());
    // Both vectors grow together, so one index serves for both. The placeholders are overwritten
    // below, before the slot count makes a new slot visible.
    objects_.push_back(nullptr);
    generations_.push_back(0);
  } else {
    return Handle::kInvalid;  // full: no counter moves
  }
  const tl_uint32 generation = counter_.Next();
  // The object must be in place before the generation is stored. In the other order a reader could
  // match the new generation and get the slot's previous pointer.
  objects_[index] = object;
  std::atomic_ref<tl_uint32>(generations_[index]).store(generation, std::memory_order_release);
  // Only a slot opened just now raises the count; a reused index is already below it. The relaxed
  // load is enough because this function stores the count under the lock.
  if (index >= slotCount_.load(std::memory_order_relaxed)) slotCount_.store(index + 1, std::memory_order_release);
  // Generation 3 in slot 2 gives 0x00030002.
  const Handle handle((generation << 16) | index);
  handles_.push_back(handle);
  return handle;
}

template <class T>
tl_uint32 IVCDataManager<T>::GetHandleCount() {
  TLScopedLock guard(lock_);
  return static_cast<tl_uint32>(handles_.size());
}

template <class T>
void IVCDataManager<T>::FreeSlot(tl_uint16 index) {
  // From here on the old handle fails to resolve, although the pointer stays in objects_. Callers
  // hold the lock and resolve the handle first; a second release of the same handle therefore
  // fails that test and cannot put the index on the free stack twice.
  std::atomic_ref<tl_uint32>(generations_[index]).store(0, std::memory_order_release);
  free_.push_back(index);
}

template <class T>
void IVCDataManager<T>::EraseHandle(const Handle& handle) {
  // Closes the gap and so keeps creation order; later entries move down by one. Erasing
  // invalidates the iterator, hence the immediate return.
  for (auto it = handles_.begin(); it != handles_.end(); ++it) {
    if (*it == handle) {
      handles_.erase(it);
      return;
    }
  }
}

template <class T>
void IVCDataManager<T>::RemoveHandle(const Handle& handle) {
  TLScopedLock guard(lock_);
  // A handle that no longer resolves frees no slot, but its list entry is still erased. The object
  // itself is not destroyed and remains the caller's to delete.
  if (Resolve(handle)) FreeSlot(handle.GetIndex());
  EraseHandle(handle);
}

// The template's bodies are in this source file, so other files can link only against the types
// instantiated here. A table for another type needs its own line.
template class IVCDataManager<IVCCue*>;
template class IVCDataManager<IVCBankPack*>;
template class IVCDataManager<IVCEmitter*>;

// ---- cue table ----

VCCueManager::VCCueManager(TLKR::TLAllocator* heap) : IVCDataManager(VCCueGenerations(), heap), heap_(heap) {}

VCCueManager::~VCCueManager() {
  // The history must go back to the heap that SetHistoryLength took it from.
  if (history_) TLDeallocateToHeap(history_, heap_);
}

void VCCueManager::Reserve(tl_uint32 n) { IVCDataManager::Reserve(n); }

void VCCueManager::Update(tl_float32 dt, VCMessageRingBuffer& ring) {
  // Cues listed after the walk began wait for the next update.
  const tl_uint32 count = GetHandleCount();
  for (tl_uint32 i = 0; i < count; ++i) {
    // Uses an index because Allocate may append to the list during the walk, which would
    // invalidate an end iterator. The storage itself stays put within the reserved capacity.
    const Handle handle = handles_[i];
    IVCCue* cue = Resolve(handle);
    // The cue stays listed and resolvable until ReleaseCue handles the message, so the walk never
    // shortens the list it is reading.
    if (cue && !cue->Update(dt))
      ring.PostMessage(VCBuildValueMessage(kVCCategoryCue, VCMsg::kCueRelease, handle.GetId()));
  }
}

bool VCCueManager::ReleaseCue(const Handle& handle) {
  IVCCue* cue = nullptr;
  {
    TLScopedLock guard(lock_);
    cue = Resolve(handle);
    if (!cue) return true;  // already gone
    // Nothing has changed at this point, so the same handle can be tried again later.
    if (!cue->IsDeletable()) return false;
    FreeSlot(handle.GetIndex());
    EraseHandle(handle);
  }
  // The handle no longer resolves and the lock has been released, so the cue's destructor runs
  // outside the table's critical section.
  TLDelete(cue);
  return true;
}

tl_uint32 VCCueManager::ReleaseAll() {
  tl_uint32 released = 0;
  // Takes one entry per round from the front and ends when the list is empty. Unlike ReleaseCue it
  // does not ask IsDeletable. An entry that does not resolve is erased without being counted, so
  // the loop still advances.
  for (;;) {
    IVCCue* cue = nullptr;
    {
      TLScopedLock guard(lock_);
      if (handles_.empty()) break;
      const Handle handle = handles_.front();
      cue = Resolve(handle);
      if (cue) FreeSlot(handle.GetIndex());
      EraseHandle(handle);
    }
    if (cue) {
      TLDelete(cue);
      ++released;
    }
  }
  return released;
}

void VCCueManager::SetAllVolumeDirty() {
  const tl_uint32 count = GetHandleCount();
  for (tl_uint32 i = 0; i < count; ++i)
    if (IVCCue* cue = Resolve(handles_[i])) cue->SetVolumeDirty();
}

tl_uint32 VCCueManager::GetDefinitionKeyOfEmitter(const IVCEmitter* emitter) {
  const tl_uint32 count = GetHandleCount();
  for (tl_uint32 i = 0; i < count; ++i) {
    IVCCue* cue = Resolve(handles_[i]);
    // The first match in creation order wins; 0 means that no live cue uses the emitter.
    if (cue && cue->GetEmitter() == emitter) return cue->GetDefinitionKey();
  }
  return 0;
}

tl_float32 VCCueManager::MeasureLoudness(tl_float32 attack, tl_float32 release) {
  tl_float32 total = 0.0f;
  tl_float32 loudest = 0.0f;
  const tl_uint32 count = GetHandleCount();
  for (tl_uint32 i = 0; i < count; ++i) {
    IVCCue* cue = Resolve(handles_[i]);
    if (!cue) continue;
    // A cue that reports no level counts as -60 dB, a power of 0.000001.
    tl_float32 current = -60.0f, previous = -60.0f;
    cue->GetLevelDb(&current, &previous);
    // Levels are combined as powers, since decibels cannot be added directly. Two cues at -10 dB
    // give 0.1 each: type 0 sums them to 0.2, about -7 dB, while any other type keeps the loudest,
    // 0.1 or -10 dB.
    const tl_float32 power = std::pow(10.0f, current / 10.0f);
    if (calculationType_ == 0)
      total += power;
    else if (power > loudest)
      loudest = power;
  }
  if (calculationType_ != 0) total = loudest;
  tl_float32 average = 0.0f;
  // Without a history the average stays 0, which also avoids a division by zero.
  if (historyLength_ > 0) {
    tl_float32 sum = 0.0f;
    for (tl_uint32 i = 0; i < historyLength_; ++i) sum += history_[i];
    average = sum / static_cast<tl_float32>(historyLength_);
  }
  const tl_float32 rate = total > average ? attack : release;
  // The rate is the weight of the past: 0 follows the current total at once, and values near 1
  // change slowly. With total 0.2, average 0.1 and rate 0.5 the result is 0.15.
  const tl_float32 smoothed = (1.0f - rate) * total + rate * average;
  if (historyLength_ > 0) {
    // The newest entry is at index 0 and the oldest drops off the end. The ranges overlap, which
    // memmove allows. The entries are smoothed powers, not decibels.
    std::memmove(history_ + 1, history_, (historyLength_ - 1) * sizeof(tl_float32));
    history_[0] = smoothed;
  }
  // Silence is answered before the logarithm, which has no finite value at 0.
  if (smoothed == 0.0f) return -60.0f;
  const tl_float32 db = 10.0f * std::log10(smoothed);
  return db < -60.0f ? -60.0f : db;
}

void VCCueManager::GetLimiterLevels(tl_float32* level1, tl_float32* level2) {
  *level1 = 0.0f;
  *level2 = 0.0f;
  const tl_uint32 count = GetHandleCount();
  for (tl_uint32 i = 0; i < count; ++i) {
    IVCCue* cue = Resolve(handles_[i]);
    if (!cue) continue;
    // Here -1 means that the cue supplied no value. The outputs start at 0, so they report the
    // highest positive value of each kind, or 0 if there is none.
    tl_float32 value = -1.0f;
    const tl_int32 kind = cue->GetAutoParameter(&value);
    if (value == -1.0f) continue;
    if (kind == 1 && value > *level1) *level1 = value;
    if (kind == 2 && value > *level2) *level2 = value;
  }
}

bool VCCueManager::IsAnyLoading() {
  const tl_uint32 count = GetHandleCount();
  for (tl_uint32 i = 0; i < count; ++i) {
    IVCCue* cue = Resolve(handles_[i]);
    if (cue && cue->IsLoading()) return true;
  }
  return false;
}

void VCCueManager::SetHistoryLength(tl_uint32 n) {
  if (n == 0) return;
  // The new block is obtained before the old one is freed, so a failed allocation leaves both
  // history and length as they were.
  tl_float32* fresh = static_cast<tl_float32*>(TLAllocate(n * sizeof(tl_float32), alignof(tl_float32), heap_));
  if (!fresh) return;  // the old history stays
  if (history_) TLDeallocateToHeap(history_, heap_);
  // The average starts again from 0; earlier measurements are not carried over.
  std::memset(fresh, 0, n * sizeof(tl_float32));
  history_ = fresh;
  historyLength_ = n;
}

// ---- bank-pack table ----

VCBankManager::VCBankManager(TLKR::TLAllocator* heap) : IVCDataManager(VCBankPackGenerations(), heap) {}

VCBankManager::~VCBankManager() {}

VCBankManager::Handle VCBankManager::Add(IVCBankPack* pack) { return Allocate(pack); }

void VCBankManager::Remove(const Handle& handle) { RemoveHandle(handle); }

void VCBankManager::Update(tl_float32 dt, VCMessageRingBuffer& ring) {
  // Held for the whole walk, since the range loop needs a list that neither grows nor shrinks.
  // Packs are therefore updated with the table locked, and a finished pack is only reported
  // through the ring, not removed here.
  TLScopedLock guard(lock_);
  for (const Handle& handle : handles_) {
    IVCBankPack* pack = Resolve(handle);
    if (pack && !pack->Update(dt))
      ring.PostMessage(VCBuildValueMessage(kVCCategoryBankPack, VCMsg::kBankDestroy, handle.GetId()));
  }
}

tl_int32 VCBankManager::SetupCue(const char* soundId, IVCCue* cue) {
  TLScopedLock guard(lock_);
  for (const Handle& handle : handles_) {
    IVCBankPack* pack = Resolve(handle);
    if (!pack) continue;
    const tl_int32 answer = pack->SetupCue(soundId, cue);
    // Any answer except 2 ends the search, so later packs are not asked even if this one reports a
    // problem.
    if (answer != 2) return answer;
  }
  return 2;
}

bool VCBankManager::BindCue(const char* soundId, IVCCue* cue) {
  TLScopedLock guard(lock_);
  for (const Handle& handle : handles_) {
    IVCBankPack* pack = Resolve(handle);
    // Packs that are not loaded are passed over, and a pack that fails to bind does not stop the
    // search.
    if (pack && pack->GetState() == kVCBankLoaded && pack->BindCue(soundId, cue)) return true;
  }
  return false;
}

bool VCBankManager::NameEquals(const IVCBankPack* pack, const char* name) {
  const char* own = pack->GetName();
  if (!own || !name) return false;
  const tl_uint32 length = pack->GetNameLength();
  // The lengths are compared first, so "abc" does not match a pack named "abcd" and memcmp stays
  // within both names. A null name on either side matches nothing.
  return std::strlen(name) == length && std::memcmp(own, name, length) == 0;
}

bool VCBankManager::HasPackNamed(const char* name) {
  TLScopedLock guard(lock_);
  for (const Handle& handle : handles_) {
    IVCBankPack* pack = Resolve(handle);
    if (pack && NameEquals(pack, name)) return true;
  }
  return false;
}

bool VCBankManager::IsFull() {
  TLScopedLock guard(lock_);
  // The exact opposite of the two ways Allocate can find a slot: a freed one to reuse, or a new
  // one below the capacity.
  return free_.empty() && objects_.size() >= capacity_;
}

bool VCBankManager::IsAnyBusy() {
  TLScopedLock guard(lock_);
  for (const Handle& handle : handles_) {
    IVCBankPack* pack = Resolve(handle);
    if (pack && pack->IsBusy()) return true;
  }
  return false;
}

bool VCBankManager::RebuildEventTables() {
  bool ok = true;
  for (const Handle& handle : handles_) {
    IVCBankPack* pack = Resolve(handle);
    // A failure is remembered but does not end the walk, so the remaining packs are rebuilt too.
    // Packs without a name or already unloading are skipped and do not affect the answer.
    if (pack && pack->GetName() && pack->GetState() != kVCBankUnloading && !pack->RebuildEventTable()) ok = false;
  }
  return ok;
}

void VCBankManager::MarkUnloadingByName(const char* name) {
  for (const Handle& handle : handles_) {
    IVCBankPack* pack = Resolve(handle);
    // Packs already unloading are passed over, so with two packs of the same name a second call
    // marks the second one.
    if (pack && NameEquals(pack, name) && pack->GetState() != kVCBankUnloading) {
      pack->SetState(kVCBankUnloading);
      return;
    }
  }
}

void VCBankManager::DetachByName(const char* name) {
  for (const Handle& handle : handles_) {
    IVCBankPack* pack = Resolve(handle);
    // Takes the first pack of that name whatever its state, unlike the marking above.
    if (pack && NameEquals(pack, name)) {
      pack->DetachFromProject();
      return;
    }
  }
}

tl_uint32 VCBankManager::ReleaseAll() {
  tl_uint32 released = 0;
  for (;;) {
    IVCBankPack* pack = nullptr;
    {
      TLScopedLock guard(lock_);
      if (handles_.empty()) break;
      const Handle handle = handles_.front();
      pack = Resolve(handle);
      // The slot is freed and the entry erased before the pack is deleted, so its handle is
      // already dead when the destructor runs outside the lock.
      if (pack) FreeSlot(handle.GetIndex());
      EraseHandle(handle);
    }
    if (pack) {
      TLDelete(pack);
      ++released;
    }
  }
  return released;
}

}  // namespace TLVC
