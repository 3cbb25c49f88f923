// Mappers, traits and mapper sets: the plain containers that say how a device's
// physical inputs become virtual inputs.
//
// A mapper holds the mapping contexts (which physical key or analog feeds which
// virtual key or analog); a traits object holds the extension settings, at most one
// per setting class; a mapper set is an ordered list of (mapper, traits, keep-state)
// entries that a device pushes onto one of its mapper slots. Add and GetSetting take
// no lock: a caller that changes a mapper or traits while devices may update with it
// holds the object's lock around the change.
#pragma once

#include "ClassLibrary/Core/Kernel/Sync/TLLightMutex.h"
#include "ClassLibrary/Core/Kernel/Memory/TLNew.h"
#include "ClassLibrary/Core/Reflection/TLReflectionTypes.h"
#include "ClassLibrary/Core/Util/TLLifecycleAdapter.h"
#include "ClassLibrary/Core/Util/TLVector.h"
#include "ClassLibrary/Extended/UserInput/TLUIDIterator.h"
#include "ClassLibrary/Extended/UserInput/TLUserInputExtension.h"
#include "ClassLibrary/Extended/UserInput/TLUserInputFwd.h"
#include "ClassLibrary/Extended/UserInput/TLUserInputMappingContext.h"

namespace TLUI {

template <class Policy>
class TLUserInputMapper {
 public:
  typedef TLUT::TLVector<TLUID::A2AMappingContext*> A2AList;
  typedef TLUT::TLVector<TLUID::D2DMappingContext*> D2DList;
  typedef TLUT::TLVector<TLUID::D2AMappingContext*> D2AList;
  typedef TLUT::TLVector<TLUID::A2DMappingContext*> A2DList;
  typedef TLUT::TLVector<TLUID::AA2DMappingContext*> AA2DList;

  explicit TLUserInputMapper(TLKR::TLAllocator* heap);
  virtual ~TLUserInputMapper();
  TLUserInputMapper(const TLUserInputMapper&) = delete;
  TLUserInputMapper& operator=(const TLUserInputMapper&) = delete;

  // Each Add finds the context with the same identity (virtual input, physical
  // input(s), modifier masks) or appends a new one, then writes the call's values.
  void AddA2A(tl_int32 virtualAnalog, tl_int32 physicalAnalog);
  void AddD2D(tl_int32 virtualKey, tl_int32 physicalKey, tl_int32 requiredModifiers, tl_int32 excludedModifiers,
              tl_int32 option);
  void AddD2A(tl_int32 virtualAnalog, tl_int32 physicalKey, float value, tl_int32 requiredModifiers,
              tl_int32 excludedModifiers, tl_int32 option);
  // The range is widened by 0.001 at both ends; a bound of exactly 0 is moved off 0 first.
  void AddA2D(tl_int32 virtualKey, tl_int32 physicalAnalog, float low, float high);
  void AddAA2D(tl_int32 virtualKey, tl_int32 axisX, tl_int32 axisY, float xLow, float xHigh, float yLow, float yHigh);
  // Sectors of a stick: threshold to outer along the main axis, within
  // threshold + band across it.
  void AddAA2DHorizontal(tl_int32 negativeXKey, tl_int32 positiveXKey, tl_int32 axisX, tl_int32 axisY,
                         float threshold, float outer, float band);
  void AddAA2DVertical(tl_int32 positiveYKey, tl_int32 negativeYKey, tl_int32 axisX, tl_int32 axisY,
                       float threshold, float outer, float band);
  void AddAA2DFourWay(tl_int32 positiveYKey, tl_int32 negativeYKey, tl_int32 negativeXKey, tl_int32 positiveXKey,
                      tl_int32 axisX, tl_int32 axisY, float threshold, float outer, float band);

  void Lock() { lock_.Lock(TLKR::kTLInfinite); }
  void Unlock() { lock_.Unlock(); }

  TLKR::TLAllocator* GetHeap() const { return heap_; }
  const A2AList& GetA2AList() const { return a2a_; }
  const D2DList& GetD2DList() const { return d2d_; }
  const D2AList& GetD2AList() const { return d2a_; }
  const A2DList& GetA2DList() const { return a2d_; }
  const AA2DList& GetAA2DList() const { return aa2d_; }
  TLUID::SentineledIterator<A2AList, TLUID::A2AMappingContext> A2AIterator() const {
    return TLUID::SentineledIterator<A2AList, TLUID::A2AMappingContext>(a2a_);
  }
  TLUID::SentineledIterator<D2DList, TLUID::D2DMappingContext> D2DIterator() const {
    return TLUID::SentineledIterator<D2DList, TLUID::D2DMappingContext>(d2d_);
  }
  TLUID::SentineledIterator<D2AList, TLUID::D2AMappingContext> D2AIterator() const {
    return TLUID::SentineledIterator<D2AList, TLUID::D2AMappingContext>(d2a_);
  }
  TLUID::SentineledIterator<A2DList, TLUID::A2DMappingContext> A2DIterator() const {
    return TLUID::SentineledIterator<A2DList, TLUID::A2DMappingContext>(a2d_);
  }
  TLUID::SentineledIterator<AA2DList, TLUID::AA2DMappingContext> AA2DIterator() const {
    return TLUID::SentineledIterator<AA2DList, TLUID::AA2DMappingContext>(aa2d_);
  }

 private:
  TLKR::TLAllocator* heap_;
  A2AList a2a_;
  D2DList d2d_;
  D2AList d2a_;
  A2DList a2d_;
  AA2DList aa2d_;
  TLUT::TLLifecycleAdapter<typename Policy::SyncObject> lock_;
};

template <class Policy>
class TLUserInputTraits {
 public:
  typedef TLUT::TLVector<TLUID::UserInputExtensionSetting*> SettingList;

  // Starts with the settings of the five built-in extensions, in their running order.
  explicit TLUserInputTraits(TLKR::TLAllocator* heap);
  virtual ~TLUserInputTraits();
  TLUserInputTraits(const TLUserInputTraits&) = delete;
  TLUserInputTraits& operator=(const TLUserInputTraits&) = delete;

  // The setting of class T; when there is none, a new one made on the traits' heap,
  // put in front of the others when atFront, else after them. Null when the heap
  // cannot provide it.
  template <class T>
  T* GetSetting(bool atFront);

  void SetPhysicalAnalogModifier(tl_int32 physicalAnalog, float deadZone, tl_int32 partner, float partnerDeadZone,
                                 float scale, float limit, bool rescale);
  void SetPhysicalAnalogModifierSingle(tl_int32 physicalAnalog, float deadZone, float scale, float limit,
                                       bool rescale);
  void SetVirtualAnalogThreshold(tl_int32 virtualAnalog, float value);
  void SetVirtualAnalogLimit(tl_int32 virtualAnalog, float value);
  void SetVirtualAnalogOffset(tl_int32 virtualAnalog, float value);
  void SetVirtualAnalogScale(tl_int32 virtualAnalog, float value);

  void Lock() { lock_.Lock(TLKR::kTLInfinite); }
  void Unlock() { lock_.Unlock(); }

  TLKR::TLAllocator* GetHeap() const { return heap_; }
  tl_int32 GetSettingCount() const { return static_cast<tl_int32>(settings_.size()); }
  // Null outside 0 .. count - 1.
  TLUID::UserInputExtensionSetting* GetSettingAt(tl_int32 index) const {
    return index >= 0 && static_cast<tl_size>(index) < settings_.size() ? settings_[static_cast<tl_size>(index)]
                                                                          : nullptr;
  }

 private:
  TLKR::TLAllocator* heap_;
  TLUT::TLLifecycleAdapter<typename Policy::SyncObject> lock_;
  SettingList settings_;
};

template <class Policy>
template <class T>
T* TLUserInputTraits<Policy>::GetSetting(bool atFront) {
  const TLRF::TLTypeKey key = T::GetStaticTypeKey();
  for (TLUID::UserInputExtensionSetting* setting : settings_) {
    if (setting->GetTypeKey() == key) return static_cast<T*>(setting);
  }
  // Room first, so that a setting once made always finds its place.
  settings_.reserve(settings_.size() + 1);
  T* created = new (alignof(T), heap_) T(heap_);
  if (!created) return nullptr;
  if (atFront) {
    settings_.insert(settings_.begin(), created);
  } else {
    settings_.push_back(created);
  }
  return created;
}

template <class Policy>
class TLUserInputMapperSet {
 public:
  struct Entry {
    TLUserInputMapper<Policy>* mapper;
    TLUserInputTraits<Policy>* traits;
    tl_uint8 keepState;
  };

  explicit TLUserInputMapperSet(TLKR::TLAllocator* heap) : entries_(heap) {}
  virtual ~TLUserInputMapperSet() {}

  // The set names its mappers and traits; it does not own them.
  void Add(TLUserInputMapper<Policy>* mapper, TLUserInputTraits<Policy>* traits, tl_uint8 keepState) {
    entries_.push_back(Entry{mapper, traits, keepState});
  }
  tl_int32 GetCount() const { return static_cast<tl_int32>(entries_.size()); }
  // Null (and 0) outside 0 .. count - 1.
  TLUserInputMapper<Policy>* GetMapper(tl_int32 i) const { return InRange(i) ? entries_[Index(i)].mapper : nullptr; }
  TLUserInputTraits<Policy>* GetTraits(tl_int32 i) const { return InRange(i) ? entries_[Index(i)].traits : nullptr; }
  tl_uint8 GetKeepState(tl_int32 i) const { return InRange(i) ? entries_[Index(i)].keepState : 0; }

 private:
  bool InRange(tl_int32 i) const { return i >= 0 && static_cast<tl_size>(i) < entries_.size(); }
  static tl_size Index(tl_int32 i) { return static_cast<tl_size>(i); }

  TLUT::TLVector<Entry> entries_;
};

}  // namespace TLUI

namespace TLUID {

template <class Policy>
class TLUserInputMapperImpl : public TLUI::TLUserInputMapper<Policy> {
 public:
  explicit TLUserInputMapperImpl(TLKR::TLAllocator* heap) : TLUI::TLUserInputMapper<Policy>(heap) {}
  ~TLUserInputMapperImpl() override {}
};

template <class Policy>
class TLUserInputTraitsImpl : public TLUI::TLUserInputTraits<Policy> {
 public:
  explicit TLUserInputTraitsImpl(TLKR::TLAllocator* heap) : TLUI::TLUserInputTraits<Policy>(heap) {}
  ~TLUserInputTraitsImpl() override {}
};

}  // namespace TLUID

namespace TLUI {
extern template class TLUserInputMapper<TLKR::TLMultiThreadingPolicy>;
extern template class TLUserInputTraits<TLKR::TLMultiThreadingPolicy>;
}  // namespace TLUI
