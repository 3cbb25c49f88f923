// Input devices. A device turns one source of player input into two layers: the
// physical layer (keys up or down and analog axes, numbered as in TLUserInputData.h)
// and the virtual layer the game reads (256 virtual bits and 128 virtual analogs).
// Once per frame Update polls the hardware, runs the mapper slots and the device's
// extensions over a working layer, and publishes it.
//
// Every concrete device derives from TLUID::TLUserInputDeviceImpl. This file also has
// the two devices that need no hardware: the virtual multi-device, which merges other
// devices, and the dummy device, which never delivers input.
#pragma once

#include <cstdint>

#include "ClassLibrary/Core/Kernel/Sync/TLLightMutex.h"
#include "ClassLibrary/Core/Util/TLLifecycleAdapter.h"
#include "ClassLibrary/Core/Util/TLVector.h"
#include "ClassLibrary/Extended/UserInput/TLUserInputData.h"
#include "ClassLibrary/Extended/UserInput/TLUserInputFwd.h"

namespace TLRF {
class TLRuntimeClass;
}

namespace TLUID {

// Device status and kind answers.
enum : tl_int32 {
  kDeviceConnected = 0,
  kDeviceNotConnected = -1,
  kDeviceDummy = -2,
};
enum : tl_int32 {
  kDeviceKindPad = 0,
  kDeviceKindKeyboard = 1,
  kDeviceKindMouse = 2,
  kDeviceKindOther = -1,
};

// The base of a device's output interfaces (rumble).
class TLUserInputDeviceOutputInterface {
 public:
  virtual ::TLRF::TLRuntimeClass* GetRuntimeClass() const;
  virtual ~TLUserInputDeviceOutputInterface();
};

}  // namespace TLUID

namespace TLUI {

template <class Policy>
class TLUserInputDevice {
 public:
  typedef TLUT::TLVector<TLUID::UserInputExtension*> ExtensionList;

  virtual ~TLUserInputDevice();
  TLUserInputDevice(const TLUserInputDevice&) = delete;
  TLUserInputDevice& operator=(const TLUserInputDevice&) = delete;

  virtual tl_int32 ReservedQuery1() { return -1; }
  // 0 connected, -1 not connected, -2 dummy.
  virtual tl_int32 GetStatus() = 0;
  // 0 pad, 1 keyboard, 2 mouse, -1 other.
  virtual tl_int32 GetKind() = 0;
  virtual tl_int32 ReservedQuery4() { return -1; }
  virtual void SetTraits(TLUserInputTraits<Policy>* traits) = 0;
  virtual void SetMapper(TLUserInputMapper<Policy>* mapper) = 0;
  // Update with the time since the previous call (0 when time went back).
  virtual bool UpdateAt(float seconds) = 0;
  // One frame: true when the device delivered; after a failed frame the published
  // layer is all zero.
  virtual bool Update(float elapsed) = 0;
  virtual bool ReservedFlag9(tl_int32) { return false; }
  virtual bool ReservedFlag10() { return false; }
  virtual void Reset() = 0;
  // Destroys every extension of the device's list and empties it.
  virtual void RemoveExtensions() = 0;
  // Mapper slots; a negative slot number changes nothing (and a pop there answers false).
  virtual void PushMapperSet(tl_int32 slot, TLUserInputMapperSet<Policy>* set, bool resetCurrent) = 0;
  // Removes the top set: any set when set is null, else only when set is on top.
  virtual bool PopMapperSet(tl_int32 slot, TLUserInputMapperSet<Policy>* set) = 0;
  virtual void SuspendMapperSlot(tl_int32 slot, bool resetCurrent) = 0;
  virtual void ResumeMapperSlot(tl_int32 slot) = 0;
  virtual void SetReconnectInterval(float seconds) = 0;
  virtual void AddDevice(TLUserInputDevice* device) = 0;
  virtual void RemoveDevice(TLUserInputDevice* device) = 0;
  virtual tl_int32 HandleWindowMessage(void* window, tl_uint32 message, std::uintptr_t wParam,
                                       std::intptr_t lParam) = 0;

  TLKR::TLAllocator* GetAllocator() const { return allocator_; }
  // The virtual layer as of the end of the last Update; reading it takes no lock.
  const TLUID::VirtualInputData& GetPublished() const { return published_; }
  TLUID::VirtualInputData& GetPublished() { return published_; }
  const ExtensionList& GetExtensions() const { return extensions_; }

 protected:
  explicit TLUserInputDevice(TLKR::TLAllocator* heap);

  TLKR::TLAllocator* allocator_;
  TLUID::VirtualInputData published_;
  ExtensionList extensions_;  // owned
};

}  // namespace TLUI

namespace TLUID {

template <class Policy>
class VirtualMultiDevice;

template <class Policy>
class TLUserInputDeviceImpl : public TLUI::TLUserInputDevice<Policy> {
 public:
  typedef TLUI::TLUserInputDevice<Policy> Base;
  typedef TLUI::TLUserInputMapper<Policy> Mapper;
  typedef TLUI::TLUserInputTraits<Policy> Traits;
  typedef TLUI::TLUserInputMapperSet<Policy> MapperSet;
  typedef UserInputMapperSlot<Policy> Slot;

  ~TLUserInputDeviceImpl() override;

  tl_int32 ReservedQuery1() override { return -1; }
  tl_int32 ReservedQuery4() override { return -1; }
  void SetTraits(Traits* traits) override;
  void SetMapper(Mapper* mapper) override;
  bool UpdateAt(float seconds) override;
  bool Update(float elapsed) override;
  bool ReservedFlag9(tl_int32) override { return false; }
  bool ReservedFlag10() override { return false; }
  void Reset() override { ClearState(); }
  void RemoveExtensions() override;
  void PushMapperSet(tl_int32 slot, MapperSet* set, bool resetCurrent) override;
  bool PopMapperSet(tl_int32 slot, MapperSet* set) override;
  void SuspendMapperSlot(tl_int32 slot, bool resetCurrent) override;
  void ResumeMapperSlot(tl_int32 slot) override;
  void SetReconnectInterval(float seconds) override { reconnectInterval_ = seconds; }
  void AddDevice(Base*) override {}
  void RemoveDevice(Base*) override {}
  tl_int32 HandleWindowMessage(void*, tl_uint32, std::uintptr_t, std::intptr_t) override { return 0; }

  // Reads the hardware into the raw state; false when nothing could be read.
  virtual bool Poll() = 0;
  // The raw physical layer. Codes and indexes outside the device's range answer up
  // and 0.0 and are ignored by the setters.
  virtual float GetAnalog(tl_int32 index) = 0;
  virtual bool IsAnalogAvailable(tl_int32 index) = 0;
  virtual void SetAnalog(tl_int32 index, float value) = 0;
  virtual bool IsPressed(tl_int32 code) = 0;
  virtual void SetPressed(tl_int32 code, bool down) = 0;
  virtual void ClearState() = 0;
  virtual bool Reconnect() = 0;
  virtual void BeginFrame() {}
  virtual void EndFrame() {}
  // True when every modifier key of the mask is held; the base knows no keyboard.
  virtual bool AreModifiersHeld(tl_int32 mask) { return mask == 0; }
  // True when any modifier key of the mask is held.
  virtual bool IsAnyModifierHeld(tl_int32) { return false; }
  virtual TLUserInputDeviceOutputInterface* GetOutputInterface(TLRF::TLRuntimeClass*) { return nullptr; }
  virtual void RequestCooperativeLevelRefresh() {}

  // The slot of that number, created on first use; null for a negative number (or
  // when the heap cannot provide it).
  Slot* GetMapperSlot(tl_int32 slot);
  // Zeroes the working layer and both contribution vectors.
  void ClearWorkingState();
  // Contributes x to a working analog: the analog becomes the largest non-negative
  // plus the most negative contribution of the frame.
  void SetWorkingAnalog(tl_int32 index, float x) { ContributeAnalog(working_, index, x); }
  // The same rule, writing the analog of the given layer.
  void ContributeAnalog(VirtualInputData& layer, tl_int32 index, float x);
  // Copies the working layer into the published one.
  void Publish();

  // Appends an extension made on an engine heap to the device's list; the device owns it.
  void AddExtension(UserInputExtension* extension);

  Mapper* GetMapper() const { return mapper_; }
  Traits* GetTraits() const { return traits_; }
  VirtualInputData& GetWorking() { return working_; }
  const VirtualInputData& GetWorking() const { return working_; }
  VirtualAnalogKeyInfo<float>& GetPositive() { return positive_; }
  VirtualAnalogKeyInfo<float>& GetNegative() { return negative_; }
  float GetRetryTime() const { return retryTime_; }
  float GetReconnectInterval() const { return reconnectInterval_; }
  float GetLastTime() const { return lastTime_; }
  tl_int32 GetMapperSlotCount() const { return static_cast<tl_int32>(mapperSlots_.size()); }

  void LockDevice() { lock_.Lock(TLKR::kTLInfinite); }
  void UnlockDevice() { lock_.Unlock(); }

 protected:
  // Creates the five built-in extensions on the heap, in their running order.
  explicit TLUserInputDeviceImpl(TLKR::TLAllocator* heap);

  // Runs each slot's top set, in slot order, then (with mapper and traits) each
  // extension of the device's list.
  void RunPipeline(Mapper* mapper, Traits* traits, float elapsed);

 private:
  friend class VirtualMultiDevice<Policy>;

  Traits* traits_;  // not owned
  Mapper* mapper_;  // not owned
  TLUT::TLLifecycleAdapter<typename Policy::SyncObject> lock_;
  float retryTime_;
  float reconnectInterval_;
  float lastTime_;
  VirtualAnalogKeyInfo<float> positive_;
  VirtualAnalogKeyInfo<float> negative_;
  TLUT::TLVector<Slot*> mapperSlots_;  // owned
  VirtualInputData working_;
};

// Merges any number of devices: physical queries answer from the children, the
// setters reach every child. The children are not owned.
template <class Policy>
class VirtualMultiDevice : public TLUserInputDeviceImpl<Policy> {
 public:
  typedef TLUserInputDeviceImpl<Policy> Impl;
  typedef typename Impl::Base Base;

  explicit VirtualMultiDevice(TLKR::TLAllocator* heap);
  ~VirtualMultiDevice() override;

  tl_int32 GetStatus() override;
  tl_int32 GetKind() override { return kDeviceKindOther; }
  bool Update(float elapsed) override;
  // A device joins once it derives from TLUserInputDeviceImpl; the multi-device
  // itself and null are refused.
  void AddDevice(Base* device) override;
  void RemoveDevice(Base* device) override;
  tl_int32 HandleWindowMessage(void* window, tl_uint32 message, std::uintptr_t wParam,
                               std::intptr_t lParam) override;
  bool Poll() override { return false; }
  float GetAnalog(tl_int32 index) override;
  bool IsAnalogAvailable(tl_int32 index) override;
  void SetAnalog(tl_int32 index, float value) override;
  bool IsPressed(tl_int32 code) override;
  void SetPressed(tl_int32 code, bool down) override;
  void ClearState() override;
  bool Reconnect() override { return false; }
  bool AreModifiersHeld(tl_int32 mask) override;
  bool IsAnyModifierHeld(tl_int32 mask) override;
  TLUserInputDeviceOutputInterface* GetOutputInterface(TLRF::TLRuntimeClass* runtimeClass) override;

  tl_int32 GetChildCount() const { return static_cast<tl_int32>(children_.size()); }

 private:
  TLUT::TLVector<Impl*> children_;
};

// Stands in for a missing device: never connected, never delivers.
template <class Policy>
class DummyDevice : public TLUserInputDeviceImpl<Policy> {
 public:
  explicit DummyDevice(TLKR::TLAllocator* heap) : TLUserInputDeviceImpl<Policy>(heap) {}
  tl_int32 GetStatus() override { return kDeviceDummy; }
  tl_int32 GetKind() override { return kDeviceKindOther; }
  bool Poll() override { return false; }
  float GetAnalog(tl_int32) override { return 0.0f; }
  bool IsAnalogAvailable(tl_int32) override { return true; }
  void SetAnalog(tl_int32, float) override {}
  bool IsPressed(tl_int32) override { return false; }
  void SetPressed(tl_int32, bool) override {}
  void ClearState() override {}
  bool Reconnect() override { return false; }
};

}  // namespace TLUID

namespace TLUI {
extern template class TLUserInputDevice<TLKR::TLMultiThreadingPolicy>;
}
namespace TLUID {
extern template class TLUserInputDeviceImpl<TLKR::TLMultiThreadingPolicy>;
extern template class VirtualMultiDevice<TLKR::TLMultiThreadingPolicy>;
extern template class DummyDevice<TLKR::TLMultiThreadingPolicy>;
}  // namespace TLUID
