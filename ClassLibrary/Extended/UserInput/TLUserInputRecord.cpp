#include "ClassLibrary/Extended/UserInput/TLUserInputRecord.h"

#include "ClassLibrary/Extended/UserInput/TLUserInputRecorder.h"

namespace TLUI {

TLUserInputRecord::TLUserInputRecord(TLKR::TLAllocator* heap)
    : capacity_(kDefaultCapacity),
      entries_(TLKR::TLStdAllocator<TLUID::TLUserInputRecordEntry>(heap)),
      playback_(heap),
      playbackTime_(-1000.0f),
      heap_(heap) {
  playback_.Clear();
}

TLUserInputRecord::~TLUserInputRecord() {}

void TLUserInputRecord::SetCapacity(tl_int32 capacity) {
  capacity_ = capacity < 1 ? 1 : capacity;
  while (entries_.size() > static_cast<tl_size>(capacity_)) DropOldest();
}

void TLUserInputRecord::Append(float time, const TLUID::VirtualInputData& source) {
  // Built whole before the queue changes, so a failed allocation leaves the record as it was.
  TLUID::TLUserInputRecordEntry entry(time, source.bits, heap_);
  TLUT::TLVector<TLUID::TLUserInputRecordEntry::AnalogChange>& changes = entry.GetChanges();
  SeekEnd();
  if (entries_.empty() || capacity_ == 1) {
    // The entry starts the record (a record of capacity 1 drops its only entry first):
    // it holds every non-zero analog, for a replay from nothing, and every analog that
    // went back to 0, for a reader that is moving on from the entry it replaces.
    for (tl_int32 i = 0; i < TLUID::kVirtualAnalogCount; ++i) {
      const float value = source.GetAnalog(i);
      if (value != 0.0f || !(value == playback_.GetAnalog(i))) changes.push_back({i, value});
    }
  } else {
    // A full record drops its oldest entry first; the dropped values are handed on,
    // so the replayed end is the same before and after the drop.
    for (tl_int32 i = 0; i < TLUID::kVirtualAnalogCount; ++i) {
      const float value = source.GetAnalog(i);
      // A NaN differs from everything, itself included.
      if (!(value == playback_.GetAnalog(i))) changes.push_back({i, value});
    }
  }
  while (entries_.size() >= static_cast<tl_size>(capacity_)) DropOldest();
  entries_.push_back(std::move(entry));
}

void TLUserInputRecord::DropOldest() {
  if (entries_.empty()) return;
  if (entries_.size() >= 2) {
    const TLUID::TLUserInputRecordEntry& oldest = entries_[0];
    TLUID::TLUserInputRecordEntry& next = entries_[1];
    TLUT::TLVector<TLUID::TLUserInputRecordEntry::AnalogChange>& nextChanges = next.GetChanges();
    const tl_size ownCount = nextChanges.size();
    for (const TLUID::TLUserInputRecordEntry::AnalogChange& change : oldest.GetChanges()) {
      // Replay starts from zeros: a zero needs no carrying.
      if (change.value == 0.0f) continue;
      bool overridden = false;
      for (tl_size j = 0; j < ownCount; ++j) {
        if (nextChanges[j].index == change.index) {
          overridden = true;
          break;
        }
      }
      if (!overridden) nextChanges.push_back(change);
    }
  }
  entries_.pop_front();
}

TLUserInputRecord::EntryQueue::iterator TLUserInputRecord::UpperBound(float time) {
  EntryQueue::iterator it = entries_.begin();
  while (it != entries_.end() && !(it->GetTime() > time)) ++it;
  return it;
}

void TLUserInputRecord::ApplyChanges(const TLUID::TLUserInputRecordEntry& entry) {
  for (const TLUID::TLUserInputRecordEntry::AnalogChange& change : entry.GetChanges()) {
    playback_.SetAnalog(change.index, change.value);
  }
}

void TLUserInputRecord::Seek(float time) {
  if (playbackTime_ > time) {
    playback_.Clear();
    playbackTime_ = 0.0f;
  }
  const TLUID::TLUserInputRecordEntry* last = nullptr;
  for (EntryQueue::iterator it = UpperBound(playbackTime_); it != entries_.end() && it->GetTime() <= time; ++it) {
    ApplyChanges(*it);
    last = &*it;
  }
  if (last && last->GetTime() != playbackTime_) {
    playback_.bits = last->GetBits();
    playbackTime_ = last->GetTime();
  }
}

void TLUserInputRecord::SeekEnd() {
  for (EntryQueue::iterator it = UpperBound(playbackTime_); it != entries_.end(); ++it) ApplyChanges(*it);
  if (!entries_.empty() && entries_.back().GetTime() != playbackTime_) {
    playback_.bits = entries_.back().GetBits();
    playbackTime_ = entries_.back().GetTime();
  }
}

float TLUserInputRecord::GetAnalogAt(tl_int32 index, float time) {
  Seek(time);
  return playback_.GetAnalog(index);
}

bool TLUserInputRecord::GetBitAt(tl_int32 bit, float time) {
  Seek(time);
  return playback_.GetBit(bit);
}

// The player setting.

TLUserInputPlayerSetting::TLUserInputPlayerSetting(TLKR::TLAllocator* heap)
    : analogHeap_(heap), analogList_(heap), bitHeap_(heap), bitList_(heap) {
  analogList_.reserve(TLUID::kVirtualAnalogCount);
  for (tl_int32 i = 0; i < TLUID::kVirtualAnalogCount; ++i) analogList_.push_back(i);
  bitList_.reserve(TLUID::kVirtualKeyCount);
  for (tl_int32 i = 0; i < TLUID::kVirtualKeyCount; ++i) bitList_.push_back(i);
}

TLUserInputPlayerSetting::~TLUserInputPlayerSetting() {}

TLRF::TLRuntimeClass* TLUserInputPlayerSetting::GetExtensionClass() const {
  return TLUserInputPlayer::GetRuntimeClassStatic();
}

TL_IMPLEMENT_RUNTIME_CLASS(TLUserInputRecord, "TLUserInputRecord");
TL_IMPLEMENT_RUNTIME_CLASS(TLUserInputPlayerSetting, "TLUserInputPlayerSetting");
TL_RUNTIME_BASE_CLASS(TLUserInputPlayerSetting, TLUID::UserInputExtensionSetting);

}  // namespace TLUI

namespace TLUID {

TL_IMPLEMENT_RUNTIME_CLASS(TLUserInputRecordImpl, "TLUserInputRecordImpl");
TL_RUNTIME_BASE_CLASS(TLUserInputRecordImpl, TLUI::TLUserInputRecord);
TL_IMPLEMENT_RUNTIME_CLASS(TLUserInputRecordEntry, "TLUserInputRecordEntry");

}  // namespace TLUID
