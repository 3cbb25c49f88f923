/*
 * Drives an input device through one frame: lock, reconnect if needed, poll, run mapper slots and
 * extensions over a working state, then copy the result to the published state. Update is the
 * centre and UpdateAt feeds it a time difference; the setters and slot methods take the same
 * device lock, so they wait while a frame holds it. A multi-device runs the same steps but polls
 * its children and answers queries by merging theirs. Extensions and mapper slots belong to the
 * device and are deleted with it, while the children of a multi-device are not.
 */
#include "ClassLibrary/Extended/UserInput/TLUserInputDevice.h"

#include "ClassLibrary/Core/Kernel/Memory/TLNew.h"
#include "ClassLibrary/Extended/UserInput/TLUserInputConverters.h"
#include "ClassLibrary/Extended/UserInput/TLUserInputMapper.h"
#include "ClassLibrary/Extended/UserInput/TLUserInputMapperSlot.h"

namespace TLUID {

TLRF::TLRuntimeClass* TLUserInputDeviceOutputInterface::GetRuntimeClass() const {
  return TLRF::TLGetRuntimeClassOf<TLUserInputDeviceOutputInterface>();
}

TLUserInputDeviceOutputInterface::~TLUserInputDeviceOutputInterface() {}

TL_REGISTER_RUNTIME_CLASS(TLUserInputDeviceOutputInterface, "TLUserInputDeviceOutputInterface");

namespace {

// The locks of one frame: the device's (for a multi-device, then its children's),
// then the mapper's and the traits' when both are set. Released in the opposite
// order, at the latest when the frame is left.
template <class Policy>
class FrameLocks {
 public:
  typedef TLUserInputDeviceImpl<Policy> Device;

  // The mapper and traits are read only after the device is locked, because SetMapper and
  // SetTraits change them under that lock. If just one of them is set, neither is kept and the
  // frame runs without both.
  FrameLocks(Device* device, const TLUT::TLVector<Device*>* children)
      : device_(device), children_(nullptr), childCount_(0), mapper_(nullptr), traits_(nullptr) {
    device_->LockDevice();
    if (children) {
      children_ = children->data();
      const tl_size count = children->size();
      // childCount_ moves on only after a child is locked, so it is the exact number Release has
      // to unlock.
      for (; childCount_ < count; ++childCount_) children_[childCount_]->LockDevice();
    }
    TLUI::TLUserInputMapper<Policy>* mapper = device_->GetMapper();
    TLUI::TLUserInputTraits<Policy>* traits = device_->GetTraits();
    if (mapper && traits) {
      mapper_ = mapper;
      traits_ = traits;
      mapper_->Lock();
      traits_->Lock();
    }
  }
  ~FrameLocks() { Release(); }
  FrameLocks(const FrameLocks&) = delete;
  FrameLocks& operator=(const FrameLocks&) = delete;

  // The mapper and traits of the frame, or null when it runs without them.
  TLUI::TLUserInputMapper<Policy>* GetMapper() const { return mapper_; }
  TLUI::TLUserInputTraits<Policy>* GetTraits() const { return traits_; }

  void Release() {
    // A null device_ marks the locks as released, so the destructor does nothing after an early
    // Release.
    if (!device_) return;
    if (traits_) traits_->Unlock();
    if (mapper_) mapper_->Unlock();
    while (childCount_ > 0) children_[--childCount_]->UnlockDevice();
    device_->UnlockDevice();
    device_ = nullptr;
  }

 private:
  Device* device_;
  Device* const* children_;
  tl_size childCount_;
  TLUI::TLUserInputMapper<Policy>* mapper_;
  TLUI::TLUserInputTraits<Policy>* traits_;
};

// Creates an extension of class T on the heap and appends it; nothing when the heap
// cannot provide it.
template <class T>
void AppendBuiltIn(TLUT::TLVector<UserInputExtension*>& list, TLKR::TLAllocator* heap) {
  // Room is made before the extension exists: push_back then has no need to allocate, and so
  // cannot fail and leave the new object without an owner.
  list.reserve(list.size() + 1);
  T* extension = new (alignof(T), heap) T(heap);
  if (extension) list.push_back(extension);
}

}  // namespace

}  // namespace TLUID

namespace TLUI {

template <class Policy>
TLUserInputDevice<Policy>::TLUserInputDevice(TLKR::TLAllocator* heap)
    : allocator_(heap), published_(heap), extensions_(heap) {}

template <class Policy>
TLUserInputDevice<Policy>::~TLUserInputDevice() {
  // The list owns its extensions, both the built-in ones and those handed over through
  // AddExtension.
  for (TLUID::UserInputExtension* extension : extensions_) TLDelete(extension);
  extensions_.clear();
}

// The member definitions live in this .cpp, so another policy would need its own instantiation
// line here to link.
template class TLUserInputDevice<TLKR::TLMultiThreadingPolicy>;

}  // namespace TLUI

namespace TLUID {

template <class Policy>
TLUserInputDeviceImpl<Policy>::TLUserInputDeviceImpl(TLKR::TLAllocator* heap)
    : Base(heap),
      traits_(nullptr),
      mapper_(nullptr),
      retryTime_(0.0f),
      reconnectInterval_(1.0f),
      lastTime_(0.0f),
      positive_(heap),
      negative_(heap),
      mapperSlots_(heap),
      working_(heap) {
  try {
    // The order of these calls is the order in which RunPipeline applies the extensions; whatever
    // AddExtension brings later runs after them.
    AppendBuiltIn<TLUI::TLUserInputPhysicalAnalogModifier>(this->extensions_, heap);
    AppendBuiltIn<TLUI::TLUserInputDirectConverter>(this->extensions_, heap);
    AppendBuiltIn<TLUI::TLUserInputADConverter>(this->extensions_, heap);
    AppendBuiltIn<TLUI::TLUserInputDAConverter>(this->extensions_, heap);
    AppendBuiltIn<TLUI::TLUserInputVirtualAnalogModifier>(this->extensions_, heap);
  } catch (...) {
    // The base is already constructed at this point, so its destructor runs when the exception
    // leaves. Emptying the list here keeps it from deleting the same extensions again.
    RemoveExtensions();
    throw;
  }
}

template <class Policy>
TLUserInputDeviceImpl<Policy>::~TLUserInputDeviceImpl() {
  // The list can hold null entries, since GetMapperSlot fills skipped indices with null.
  for (Slot* slot : mapperSlots_) TLDelete(slot);
  mapperSlots_.clear();
}

template <class Policy>
void TLUserInputDeviceImpl<Policy>::SetTraits(Traits* traits) {
  // Taking the device lock keeps the traits from changing in the middle of a frame; SetMapper does
  // the same for the mapper.
  LockDevice();
  traits_ = traits;
  UnlockDevice();
}

template <class Policy>
void TLUserInputDeviceImpl<Policy>::SetMapper(Mapper* mapper) {
  LockDevice();
  mapper_ = mapper;
  UnlockDevice();
}

template <class Policy>
bool TLUserInputDeviceImpl<Policy>::UpdateAt(float seconds) {
  const float elapsed = seconds - lastTime_;
  // Stored even when time runs backwards, so only that one step counts as 0: for the times 10,
  // 10.5, 9 and 9.25 the last three calls pass on 0.5, 0 and 0.25. The first call measures from 0.
  lastTime_ = seconds;
  return this->Update(elapsed < 0.0f ? 0.0f : elapsed);
}

// Mapper slots run first, and they run even when the device has no mapper or traits. Those two
// only decide whether the extensions run; Apply is not given them.
template <class Policy>
void TLUserInputDeviceImpl<Policy>::RunPipeline(Mapper* mapper, Traits* traits, float elapsed) {
  // Slots may be added while a slot runs (an extension that pushes a set); walk by index.
  for (tl_size i = 0; i < mapperSlots_.size(); ++i) {
    if (mapperSlots_[i]) mapperSlots_[i]->UpdateSlot(this, elapsed);
  }
  if (mapper && traits) {
    for (tl_size i = 0; i < this->extensions_.size(); ++i) this->extensions_[i]->Apply(this, elapsed);
  }
}

template <class Policy>
bool TLUserInputDeviceImpl<Policy>::Update(float elapsed) {
  FrameLocks<Policy> locks(this, nullptr);
  BeginFrame();
  // The time also adds up while the device is connected. With the interval at 1 second, a device
  // lost after 5 connected seconds is retried in the first frame that notices it; after that, more
  // than 1 second must pass between attempts.
  retryTime_ += elapsed;
  bool delivered = true;
  if (this->GetStatus() != kDeviceConnected) {
    if (reconnectInterval_ < retryTime_) {
      retryTime_ = 0.0f;
      delivered = Reconnect();
    } else {
      delivered = false;
    }
  }
  if (delivered) {
    // Starts the frame from nothing, since ContributeAnalog keeps its extremes until they are
    // cleared and would mix in the last frame. A successful reconnect goes on to poll in the same
    // frame.
    ClearWorkingState();
    delivered = Poll();
  }
  if (delivered) {
    RunPipeline(locks.GetMapper(), locks.GetTraits(), elapsed);
    EndFrame();
    // All of the frame's locks are given up before the result is copied out.
    locks.Release();
    Publish();
    return true;
  }
  // Without a poll the cleared state is published, so readers do not keep seeing the last keys and
  // sticks of a lost device.
  this->Reset();
  ClearWorkingState();
  Publish();
  return false;
}

template <class Policy>
void TLUserInputDeviceImpl<Policy>::RemoveExtensions() {
  for (UserInputExtension* extension : this->extensions_) TLDelete(extension);
  this->extensions_.clear();
}

// The device takes ownership once the extension is in the list. If push_back throws, it was not
// added and still belongs to the caller.
template <class Policy>
void TLUserInputDeviceImpl<Policy>::AddExtension(UserInputExtension* extension) {
  if (!extension) return;
  LockDevice();
  try {
    this->extensions_.push_back(extension);
  } catch (...) {
    UnlockDevice();
    throw;
  }
  UnlockDevice();
}

// Expects the device lock to be held, as its callers here do. Slots are made on first use: asking
// for slot 3 on an empty list gives four entries, of which 0 to 2 stay null. The result is null
// for a negative slot or when the slot cannot be allocated.
template <class Policy>
typename TLUserInputDeviceImpl<Policy>::Slot* TLUserInputDeviceImpl<Policy>::GetMapperSlot(tl_int32 slot) {
  if (slot < 0) return nullptr;
  const tl_size index = static_cast<tl_size>(slot);
  if (mapperSlots_.size() <= index) mapperSlots_.resize(index + 1, nullptr);
  if (!mapperSlots_[index]) mapperSlots_[index] = new (alignof(Slot), this->allocator_) Slot(this->allocator_);
  return mapperSlots_[index];
}

template <class Policy>
void TLUserInputDeviceImpl<Policy>::PushMapperSet(tl_int32 slot, MapperSet* set, bool resetCurrent) {
  if (slot < 0 || !set) return;
  LockDevice();
  // Growing the slot list can throw, and the lock is not scoped, so it has to be released by hand
  // before rethrowing. The other slot methods follow the same pattern.
  try {
    if (Slot* s = GetMapperSlot(slot)) s->Push(set, resetCurrent);
  } catch (...) {
    UnlockDevice();
    throw;
  }
  UnlockDevice();
}

template <class Policy>
bool TLUserInputDeviceImpl<Policy>::PopMapperSet(tl_int32 slot, MapperSet* set) {
  if (slot < 0) return false;
  LockDevice();
  bool popped = false;
  try {
    // Popping from a slot that does not exist yet creates it first. Unlike in PushMapperSet, a
    // null set is passed on to the slot.
    if (Slot* s = GetMapperSlot(slot)) popped = s->Pop(set);
  } catch (...) {
    UnlockDevice();
    throw;
  }
  UnlockDevice();
  return popped;
}

template <class Policy>
void TLUserInputDeviceImpl<Policy>::SuspendMapperSlot(tl_int32 slot, bool resetCurrent) {
  if (slot < 0) return;
  LockDevice();
  try {
    // Creates the slot if needed, so a slot can be suspended before a set has been pushed to it.
    if (Slot* s = GetMapperSlot(slot)) s->Suspend(resetCurrent);
  } catch (...) {
    UnlockDevice();
    throw;
  }
  UnlockDevice();
}

template <class Policy>
void TLUserInputDeviceImpl<Policy>::ResumeMapperSlot(tl_int32 slot) {
  if (slot < 0) return;
  LockDevice();
  try {
    if (Slot* s = GetMapperSlot(slot)) s->Resume();
  } catch (...) {
    UnlockDevice();
    throw;
  }
  UnlockDevice();
}

template <class Policy>
void TLUserInputDeviceImpl<Policy>::ClearWorkingState() {
  // The three belong together: leaving positive_ or negative_ filled would bring old values back
  // with the next contribution.
  working_.Clear();
  for (float& p : positive_) p = 0.0f;
  for (float& n : negative_) n = 0.0f;
}

// Merges several sources on one analog as the largest positive plus the most negative value. The
// inputs 0.5, 0.75 and -0.25 give 0.75 - 0.25 = 0.5: pushes in the same direction do not add up,
// opposite ones cancel. The extremes are kept per index, not per layer, and an index out of range
// is ignored.
template <class Policy>
void TLUserInputDeviceImpl<Policy>::ContributeAnalog(VirtualInputData& layer, tl_int32 index, float x) {
  if (index < 0 || index >= kVirtualAnalogCount) return;
  const tl_size i = static_cast<tl_size>(index);
  if (x >= 0.0f && x > positive_[i]) positive_[i] = x;
  if (x < 0.0f && x < negative_[i]) negative_[i] = x;
  layer.analogs[i] = positive_[i] + negative_[i];
}

template <class Policy>
void TLUserInputDeviceImpl<Policy>::Publish() {
  // Copies only the analogs and bits.
  this->published_.analogs = working_.analogs;
  this->published_.bits = working_.bits;
}

template class TLUserInputDeviceImpl<TLKR::TLMultiThreadingPolicy>;

// The virtual multi-device.

template <class Policy>
VirtualMultiDevice<Policy>::VirtualMultiDevice(TLKR::TLAllocator* heap) : Impl(heap), children_(heap) {}

template <class Policy>
VirtualMultiDevice<Policy>::~VirtualMultiDevice() {}

template <class Policy>
void VirtualMultiDevice<Policy>::AddDevice(Base* device) {
  // The cast gives null for a null pointer and for a device of another kind; both are ignored, as
  // is the multi-device itself.
  Impl* child = dynamic_cast<Impl*>(device);
  if (!child || child == this) return;
  this->LockDevice();
  try {
    children_.push_back(child);
  } catch (...) {
    this->UnlockDevice();
    throw;
  }
  this->UnlockDevice();
}

template <class Policy>
void VirtualMultiDevice<Policy>::RemoveDevice(Base* device) {
  this->LockDevice();
  for (tl_size i = 0; i < children_.size(); ++i) {
    // Only the pointer is compared, and only the first match is taken out. The child is not
    // deleted, and an unknown device changes nothing.
    if (static_cast<Base*>(children_[i]) == device) {
      children_.erase(children_.begin() + static_cast<std::ptrdiff_t>(i));
      break;
    }
  }
  this->UnlockDevice();
}

// One missing child makes the whole report not connected, and an empty list counts as connected.
// Update does not go by this: it checks the children one by one and delivers if at least one of
// them polls.
template <class Policy>
tl_int32 VirtualMultiDevice<Policy>::GetStatus() {
  for (Impl* child : children_) {
    if (child->GetStatus() != kDeviceConnected) return kDeviceNotConnected;
  }
  return kDeviceConnected;
}

template <class Policy>
float VirtualMultiDevice<Policy>::GetAnalog(tl_int32 index) {
  for (Impl* child : children_) {
    const float value = child->GetAnalog(index);
    // The first child with a value other than zero wins, in the order of adding; nothing is
    // summed. Children at 0, -0.5 and 0.9 give -0.5.
    if (value > 0.0f || value < 0.0f) return value;
  }
  return 0.0f;
}

// Needs every child to have the analog, while a press is accepted from a single one. With no
// children the answer is true.
template <class Policy>
bool VirtualMultiDevice<Policy>::IsAnalogAvailable(tl_int32 index) {
  for (Impl* child : children_) {
    if (!child->IsAnalogAvailable(index)) return false;
  }
  return true;
}

template <class Policy>
void VirtualMultiDevice<Policy>::SetAnalog(tl_int32 index, float value) {
  for (Impl* child : children_) child->SetAnalog(index, value);
}

template <class Policy>
bool VirtualMultiDevice<Policy>::IsPressed(tl_int32 code) {
  for (Impl* child : children_) {
    if (child->IsPressed(code)) return true;
  }
  return false;
}

template <class Policy>
void VirtualMultiDevice<Policy>::SetPressed(tl_int32 code, bool down) {
  for (Impl* child : children_) child->SetPressed(code, down);
}

template <class Policy>
void VirtualMultiDevice<Policy>::ClearState() {
  for (Impl* child : children_) child->ClearState();
}

template <class Policy>
bool VirtualMultiDevice<Policy>::AreModifiersHeld(tl_int32 mask) {
  for (Impl* child : children_) {
    // The whole mask goes to one child at a time, so modifiers held on two different children are
    // not combined.
    if (child->AreModifiersHeld(mask)) return true;
  }
  return false;
}

template <class Policy>
bool VirtualMultiDevice<Policy>::IsAnyModifierHeld(tl_int32 mask) {
  for (Impl* child : children_) {
    if (child->IsAnyModifierHeld(mask)) return true;
  }
  return false;
}

template <class Policy>
TLUserInputDeviceOutputInterface* VirtualMultiDevice<Policy>::GetOutputInterface(TLRF::TLRuntimeClass* runtimeClass) {
  for (Impl* child : children_) {
    if (TLUserInputDeviceOutputInterface* output = child->GetOutputInterface(runtimeClass)) return output;
  }
  return nullptr;
}

template <class Policy>
tl_int32 VirtualMultiDevice<Policy>::HandleWindowMessage(void* window, tl_uint32 message, std::uintptr_t wParam,
                                                         std::intptr_t lParam) {
  tl_int32 answer = 0;
  for (Impl* child : children_) {
    const tl_int32 result = child->HandleWindowMessage(window, message, wParam, lParam);
    // Every child sees the message even after one has answered, and the last non-zero answer is
    // returned: 1, 0, 2 gives 2.
    if (result != 0) answer = result;
  }
  return answer;
}

// Children are only polled here; their own pipelines do not run. The parent's slots and extensions
// work on the merged view that the overrides above provide.
template <class Policy>
bool VirtualMultiDevice<Policy>::Update(float elapsed) {
  FrameLocks<Policy> locks(this, &children_);
  bool delivered = false;
  for (Impl* child : children_) {
    child->BeginFrame();
    // Each child keeps its own retry time and interval, so one lost device does not delay the
    // others.
    child->retryTime_ += elapsed;
    if (child->GetStatus() != kDeviceConnected) {
      bool reconnected = false;
      if (child->reconnectInterval_ < child->retryTime_) {
        child->retryTime_ = 0.0f;
        reconnected = child->Reconnect();
      }
      if (!reconnected) {
        // A child that is missing or fails its poll is reset and passed over, and the rest can
        // still deliver the frame.
        child->Reset();
        continue;
      }
    }
    if (child->Poll()) {
      delivered = true;
    } else {
      child->Reset();
    }
  }
  if (delivered) {
    this->ClearWorkingState();
    this->RunPipeline(locks.GetMapper(), locks.GetTraits(), elapsed);
    this->EndFrame();
    locks.Release();
    this->Publish();
    return true;
  }
  // Reached when no child could be polled, which includes an empty list.
  this->Reset();
  this->ClearWorkingState();
  this->Publish();
  return false;
}

template class VirtualMultiDevice<TLKR::TLMultiThreadingPolicy>;
template class DummyDevice<TLKR::TLMultiThreadingPolicy>;

}  // namespace TLUID
