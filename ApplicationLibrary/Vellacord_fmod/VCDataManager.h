// The handle tables of the sound manager: an object table indexed by value handles
// (slot in bits 0-15, generation in bits 16-31) and the list of live handles in
// creation order. The cue table adds the loudness meter; the bank-pack table the
// searches that cue creation and project unloading need.
//
// The vectors are reserved once to the table's capacity and never grow past it, so
// their storage never moves: the sound thread resolves and walks cues without the lock
// while game threads allocate slots under it. Only the sound thread frees cue slots.
#pragma once

#include <atomic>
#include <type_traits>
#include <vector>

#include "ApplicationLibrary/Vellacord_fmod/VCInterfaces.h"
#include "ApplicationLibrary/Vellacord_fmod/VCSoundId.h"
#include "ClassLibrary/Core/Kernel/Memory/TLStdAllocator.h"
#include "ClassLibrary/Core/Kernel/Sync/TLLightMutex.h"
#include "ClassLibrary/Core/Util/TLLifecycleAdapter.h"

namespace TLVC {

class VCMessageRingBuffer;

// The process-wide generation counter of one kind of object (cues, emitters, bank
// packs): starts at 0; each slot allocation takes the next value, 0xFFFF wraps to 1.
class VCGenerationCounter {
 public:
  tl_uint32 Next();
  tl_uint32 Peek() const;
  void Reset(tl_uint32 value);  // tests
 private:
  tl_uint32 value_ = 0;
};
VCGenerationCounter& VCCueGenerations();
VCGenerationCounter& VCEmitterGenerations();
VCGenerationCounter& VCBankPackGenerations();

template <class T>
class IVCDataManager {
 public:
  typedef VCHandle<T> Handle;
  typedef typename std::remove_pointer<T>::type Object;

  IVCDataManager(VCGenerationCounter& counter, TLKR::TLAllocator* heap);
  IVCDataManager(const IVCDataManager&) = delete;
  IVCDataManager& operator=(const IVCDataManager&) = delete;
  virtual ~IVCDataManager();
  // Reserves the handle list and the slot table for n entries and empties the slots.
  virtual void Reserve(tl_uint32 n);

  // The object of a live handle; null for 0, 0xFFFF, an index past the slots or a
  // generation that does not match. Takes no lock.
  T Resolve(const Handle& handle) const;
  // Takes a slot for the object (the most recently freed one first, else a new one
  // below the capacity) and appends its handle to the list; the invalid handle, with no
  // counter advanced, when the table is full. Under the lock.
  Handle Allocate(T object);
  // Frees the handle's slot when it resolves and erases its first list entry.
  void RemoveHandle(const Handle& handle);

  // The list's length, read under the lock.
  tl_uint32 GetHandleCount();
  Handle GetHandleAt(tl_uint32 i) const { return handles_[i]; }
  tl_uint32 GetCapacity() const { return capacity_; }
  bool IsEmpty() { return GetHandleCount() == 0; }

  void LockTable() { lock_.Lock(TLKR::kTLInfinite); }
  void UnlockTable() { lock_.Unlock(); }

 protected:
  template <class U>
  using Vector = std::vector<U, TLKR::TLStdAllocator<U>>;

  // Frees the slot (generation 0, index on the free stack); the pointer stays.
  void FreeSlot(tl_uint16 index);
  void EraseHandle(const Handle& handle);

  VCGenerationCounter& counter_;
  Vector<Handle> handles_;
  Vector<T> objects_;
  Vector<tl_uint32> generations_;
  Vector<tl_uint16> free_;
  // The slots in use so far; published after a new slot is written, so that the
  // lock-free resolution never reads a slot before it exists.
  std::atomic<tl_uint32> slotCount_{0};
  tl_uint32 capacity_ = 0;
  TLUT::TLLifecycleAdapter<TLKR::TLPlainLightMutex> lock_;
};

class VCCueManager : public IVCDataManager<IVCCue*> {
 public:
  explicit VCCueManager(TLKR::TLAllocator* heap);
  ~VCCueManager() override;
  void Reserve(tl_uint32 n) override;

  // Updates every live cue; a cue that reports false gets a release message (cue
  // command 6) posted to the ring. The walks of the sound thread take the lock only to
  // read the list's length: cues listed after that wait for the next walk.
  void Update(tl_float32 dt, VCMessageRingBuffer& ring);
  // Release of one cue (cue command 6): under the lock, when the cue is deletable its
  // slot is freed, its handle erased and the cue destroyed (true); otherwise false and
  // the caller posts the release again.
  bool ReleaseCue(const Handle& handle);
  // Destroys every cue still in the table (the end of a shutdown that ran out of
  // time); answers how many there were.
  tl_uint32 ReleaseAll();
  void SetAllVolumeDirty();
  tl_uint32 GetDefinitionKeyOfEmitter(const IVCEmitter* emitter);
  // The smoothed loudness of the live cues in decibels, at least -60; attack and
  // release are the manager's rates.
  tl_float32 MeasureLoudness(tl_float32 attack, tl_float32 release);
  void GetLimiterLevels(tl_float32* level1, tl_float32* level2);
  bool IsAnyLoading();
  void SetHistoryLength(tl_uint32 n);
  tl_uint32 GetHistoryLength() const { return historyLength_; }
  const tl_float32* GetHistory() const { return history_; }
  void SetCalculationType(tl_int32 type) { calculationType_ = type; }
  tl_int32 GetCalculationType() const { return calculationType_; }

 private:
  TLKR::TLAllocator* heap_;
  tl_float32* history_ = nullptr;
  tl_uint32 historyLength_ = 0;
  tl_int32 calculationType_ = 0;
};

class VCBankManager : public IVCDataManager<IVCBankPack*> {
 public:
  explicit VCBankManager(TLKR::TLAllocator* heap);
  ~VCBankManager() override;

  // Takes a slot for the pack and lists it; the invalid handle when the table is full.
  Handle Add(IVCBankPack* pack);
  void Remove(const Handle& handle);
  // Updates every live pack under the lock; a pack that reports false gets bank-pack
  // command 4 posted.
  void Update(tl_float32 dt, VCMessageRingBuffer& ring);
  // 0 to 3: the first pack's answer other than 2 (not in this pack); 2 when none knows it.
  tl_int32 SetupCue(const char* soundId, IVCCue* cue);
  bool BindCue(const char* soundId, IVCCue* cue);
  bool HasPackNamed(const char* name);
  // No free slot is left (under the lock).
  bool IsFull();
  // Some pack is still in use by cues (IVCBankPack::IsBusy).
  bool IsAnyBusy();
  bool RebuildEventTables();
  void MarkUnloadingByName(const char* name);
  void DetachByName(const char* name);
  // Destroys every pack still in the table; answers how many there were.
  tl_uint32 ReleaseAll();

 private:
  static bool NameEquals(const IVCBankPack* pack, const char* name);
};

}  // namespace TLVC
