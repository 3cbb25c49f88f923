// Input records: an in-memory recording of a virtual layer over time. Each entry has
// the frame's time, all 256 virtual bits and only the virtual analogs that changed
// since the entry before it. Reading a value at a time replays the entries up to that
// time into a playback layer; reading earlier than the last read starts over.
//
// The record holds at most its capacity of entries; an append to a full record first
// drops the oldest entry, handing its non-zero analogs on to the next one.
#pragma once

#include <deque>

#include "ClassLibrary/Core/Kernel/Memory/TLStdAllocator.h"
#include "ClassLibrary/Core/Reflection/TLReflection.h"
#include "ClassLibrary/Core/Util/TLVector.h"
#include "ClassLibrary/Extended/UserInput/TLUIDIterator.h"
#include "ClassLibrary/Extended/UserInput/TLUserInputData.h"
#include "ClassLibrary/Extended/UserInput/TLUserInputExtension.h"

namespace TLUID {

class TLUserInputRecordEntry {
  TL_DECLARE_RUNTIME_CLASS();
  struct AnalogChange {
    tl_int32 index;  // virtual analog
    float value;
  };

  // The entry's storage is on heap; the bits are a copy of bits.
  TLUserInputRecordEntry(float time, const DynamicBitset& bits, TLKR::TLAllocator* heap)
      : time_(time), changes_(heap), bits_(kVirtualKeyCount, heap) {
    bits_ = bits;
  }
  TLUserInputRecordEntry(const TLUserInputRecordEntry&) = default;
  TLUserInputRecordEntry(TLUserInputRecordEntry&&) = default;
  virtual ~TLUserInputRecordEntry() {}
  TLUserInputRecordEntry& operator=(const TLUserInputRecordEntry&) = delete;

  float GetTime() const { return time_; }
  const TLUT::TLVector<AnalogChange>& GetChanges() const { return changes_; }
  TLUT::TLVector<AnalogChange>& GetChanges() { return changes_; }
  const DynamicBitset& GetBits() const { return bits_; }

 private:
  float time_;
  TLUT::TLVector<AnalogChange> changes_;
  DynamicBitset bits_;
};

}  // namespace TLUID

namespace TLUI {

class TLUserInputRecord {
  TL_DECLARE_RUNTIME_CLASS();
  // Ten minutes of frames at 30 per second.
  static constexpr tl_int32 kDefaultCapacity = 18000;

  explicit TLUserInputRecord(TLKR::TLAllocator* heap);
  virtual ~TLUserInputRecord();
  TLUserInputRecord(const TLUserInputRecord&) = delete;
  TLUserInputRecord& operator=(const TLUserInputRecord&) = delete;

  // Capacities below 1 count as 1. A record that holds more entries than the new
  // capacity drops its oldest ones at once.
  void SetCapacity(tl_int32 capacity);
  tl_int32 GetCapacity() const { return capacity_; }

  // Records one frame of source at time.
  void Append(float time, const TLUID::VirtualInputData& source);
  // Brings the playback layer to the given time.
  void Seek(float time);
  // Applies every remaining entry.
  void SeekEnd();
  float GetAnalogAt(tl_int32 index, float time);
  bool GetBitAt(tl_int32 bit, float time);

  tl_int32 GetEntryCount() const { return static_cast<tl_int32>(entries_.size()); }
  const TLUID::TLUserInputRecordEntry& GetEntry(tl_int32 index) const { return entries_.at(static_cast<tl_size>(index)); }
  const TLUID::VirtualInputData& GetPlayback() const { return playback_; }
  float GetPlaybackTime() const { return playbackTime_; }

 private:
  typedef std::deque<TLUID::TLUserInputRecordEntry, TLKR::TLStdAllocator<TLUID::TLUserInputRecordEntry>> EntryQueue;

  void DropOldest();
  EntryQueue::iterator UpperBound(float time);
  void ApplyChanges(const TLUID::TLUserInputRecordEntry& entry);

  tl_int32 capacity_;
  EntryQueue entries_;  // oldest first
  TLUID::VirtualInputData playback_;
  float playbackTime_;
  TLKR::TLAllocator* heap_;
};

}  // namespace TLUI

namespace TLUID {

class TLUserInputRecordImpl : public TLUI::TLUserInputRecord {
 public:
  static ::TLRF::TLRuntimeClass* GetRuntimeClassStatic();
  ::TLRF::TLRuntimeClass* GetRuntimeClass() const override;
  explicit TLUserInputRecordImpl(TLKR::TLAllocator* heap) : TLUI::TLUserInputRecord(heap) {}
};

}  // namespace TLUID

namespace TLUI {

// Which virtual analogs and bits the player overwrites: all 128 and all 256 at first.
class TLUserInputPlayerSetting : public TLUID::UserInputExtensionSetting {
  TLUID_DECLARE_INPUT_CLASS(TLUserInputPlayerSetting);
  typedef TLUT::TLVector<tl_int32> IndexList;
  typedef TLUID::SentineledIterator<IndexList, tl_int32> Iterator;

  explicit TLUserInputPlayerSetting(TLKR::TLAllocator* heap);
  ~TLUserInputPlayerSetting() override;
  TLRF::TLRuntimeClass* GetExtensionClass() const override;

  Iterator AnalogIterator() const { return Iterator(analogList_); }
  Iterator BitIterator() const { return Iterator(bitList_); }

 private:
  TLKR::TLAllocator* analogHeap_;
  IndexList analogList_;
  TLKR::TLAllocator* bitHeap_;
  IndexList bitList_;
};

}  // namespace TLUI
