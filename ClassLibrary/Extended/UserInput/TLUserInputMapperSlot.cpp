#include "ClassLibrary/Extended/UserInput/TLUserInputMapperSlot.h"

#include <new>

#include "ClassLibrary/Core/Kernel/Memory/TLNew.h"
#include "ClassLibrary/Core/Reflection/TLInvokeContext.h"
#include "ClassLibrary/Core/Reflection/TLRuntimeClass.h"
#include "ClassLibrary/Extended/UserInput/TLUserInputDevice.h"
#include "ClassLibrary/Extended/UserInput/TLUserInputExtension.h"
#include "ClassLibrary/Extended/UserInput/TLUserInputMapper.h"

namespace TLUID {

namespace {

// An extension of the class the setting names, made by the runtime-class registry on
// the heap with the heap as its only argument; null when none could be made.
UserInputExtension* CreateExtension(UserInputExtensionSetting* setting, TLKR::TLAllocator* heap) {
  TLRF::TLRuntimeClass* runtimeClass = setting ? setting->GetExtensionClass() : nullptr;
  if (!runtimeClass) return nullptr;
  TLRF::TLRuntimeConstructionContext context(heap, false);
  context.SetArgument(0, heap);
  TLRF::TLObjectRef ref;
  runtimeClass->CreateInstance(ref, &context);
  if (ref.IsEmpty()) return nullptr;
  UserInputExtension* extension = TLRF::TLRuntimeClassDynamicCast<UserInputExtension>(ref.runtimeClass, ref.object);
  if (!extension) ref.runtimeClass->DestroyInstance(ref, heap);
  return extension;
}

void DestroyExtensions(TLUT::TLVector<UserInputExtension*>& list) {
  for (UserInputExtension* extension : list) TLDelete(extension);
  list.clear();
}

}  // namespace

template <class Policy>
UserInputMapperSlot<Policy>::UserInputMapperSlot(TLKR::TLAllocator* heap)
    : heap_(heap), stack_(TLKR::TLStdAllocator<Instance*>(heap)), suspendCount_(0) {}

template <class Policy>
UserInputMapperSlot<Policy>::~UserInputMapperSlot() {
  while (!stack_.empty()) {
    Instance* top = stack_.back();
    stack_.pop_back();
    DestroyInstance(top);
  }
}

template <class Policy>
typename UserInputMapperSlot<Policy>::Instance* UserInputMapperSlot<Policy>::BuildInstance(MapperSet* set) {
  const tl_int32 count = set->GetCount();
  Instance* instance = static_cast<Instance*>(TLAllocate(sizeof(Instance), alignof(Instance), heap_));
  if (!instance) TLKR::TLAllocationTransaction::Fail();
  instance->set = set;
  instance->entries = nullptr;
  instance->count = 0;
  try {
    if (count > 0) {
      void* block = TLAllocate(sizeof(ExtensionList) * static_cast<tl_size>(count), alignof(ExtensionList), heap_);
      if (!block) TLKR::TLAllocationTransaction::Fail();
      instance->entries = static_cast<ExtensionList*>(block);
      for (; instance->count < count; ++instance->count) new (&instance->entries[instance->count]) ExtensionList(heap_);
    }
    for (tl_int32 i = 0; i < count; ++i) {
      TLUI::TLUserInputTraits<Policy>* traits = set->GetTraits(i);
      if (!traits) continue;
      ExtensionList& entry = instance->entries[i];
      const tl_int32 settings = traits->GetSettingCount();
      for (tl_int32 s = 0; s < settings; ++s) {
        entry.reserve(entry.size() + 1);
        if (UserInputExtension* extension = CreateExtension(traits->GetSettingAt(s), heap_)) entry.push_back(extension);
      }
    }
  } catch (...) {
    DestroyInstance(instance);
    throw;
  }
  return instance;
}

template <class Policy>
void UserInputMapperSlot<Policy>::DestroyInstance(Instance* instance) {
  for (tl_int32 i = 0; i < instance->count; ++i) {
    DestroyExtensions(instance->entries[i]);
    instance->entries[i].~ExtensionList();
  }
  if (instance->entries) TLDeallocateToHeap(instance->entries, heap_);
  TLDeallocateToHeap(instance, heap_);
}

template <class Policy>
void UserInputMapperSlot<Policy>::ResetInstance(Instance* instance, bool force) {
  for (tl_int32 i = 0; i < instance->count; ++i) {
    if (!force && instance->set->GetKeepState(i) != 0) continue;
    for (UserInputExtension* extension : instance->entries[i]) extension->Reset();
  }
}

template <class Policy>
void UserInputMapperSlot<Policy>::Push(MapperSet* set, bool resetCurrent) {
  if (!set) return;
  if (resetCurrent && !stack_.empty()) ResetInstance(stack_.back(), false);
  Instance* instance = BuildInstance(set);
  try {
    stack_.push_back(instance);
  } catch (...) {
    DestroyInstance(instance);
    throw;
  }
}

template <class Policy>
bool UserInputMapperSlot<Policy>::Pop(MapperSet* set) {
  if (stack_.empty()) return false;
  Instance* top = stack_.back();
  if (set && top->set != set) return false;
  stack_.pop_back();
  DestroyInstance(top);
  return true;
}

template <class Policy>
void UserInputMapperSlot<Policy>::Suspend(bool resetCurrent) {
  ++suspendCount_;
  if (resetCurrent && !stack_.empty()) ResetInstance(stack_.back(), false);
}

template <class Policy>
void UserInputMapperSlot<Policy>::UpdateSlot(InputDeviceImpl* device, float elapsed) {
  if (stack_.empty() || suspendCount_ > 0) return;
  Instance* top = stack_.back();
  for (tl_int32 i = 0; i < top->count; ++i) {
    TLUI::TLUserInputMapper<Policy>* mapper = top->set->GetMapper(i);
    TLUI::TLUserInputTraits<Policy>* traits = top->set->GetTraits(i);
    ExtensionList& entry = top->entries[i];
    for (tl_size e = 0; e < entry.size(); ++e) entry[e]->ApplyWithMapping(device, mapper, traits, elapsed);
  }
}

template class UserInputMapperSlot<TLKR::TLMultiThreadingPolicy>;

}  // namespace TLUID
