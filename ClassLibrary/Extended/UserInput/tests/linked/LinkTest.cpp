// This program names none of the extension classes: a pushed mapper set gets its
// extensions through their registered constructors, and the detectors, which no
// code of the library names either, are found and made by name.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ClassLibrary/Core/Kernel/Memory/TLNew.h"
#include "ClassLibrary/Core/Reflection/TLInvokeContext.h"
#include "ClassLibrary/Extended/UserInput/TLUserInputDevice.h"
#include "ClassLibrary/Extended/UserInput/TLUserInputMapper.h"
#include "ClassLibrary/Extended/UserInput/TLUserInputMapperSlot.h"

TEST(LinkedRegistrations, APushedSetGetsItsExtensionsByClass) {
  TLKR::TLAllocator* heap = TLGetDefaultHeap();
  TLUID::DummyDevice<TLKR::TLMultiThreadingPolicy> device(heap);
  TLUID::TLUserInputMapperImpl<TLKR::TLMultiThreadingPolicy> mapper(heap);
  TLUID::TLUserInputTraitsImpl<TLKR::TLMultiThreadingPolicy> traits(heap);
  TLUID::InputMapperSet set(heap);
  set.Add(&mapper, &traits, 0);
  device.PushMapperSet(0, &set, false);
  const TLUID::InputMapperSlot::Instance* top = device.GetMapperSlot(0)->GetTop();
  ASSERT_NE(nullptr, top);
  std::vector<std::string> names;
  for (TLUID::UserInputExtension* e : top->entries[0]) names.push_back(e->GetRuntimeClass()->GetName());
  EXPECT_EQ((std::vector<std::string>{"TLUserInputPhysicalAnalogModifier", "TLUserInputDirectConverter",
                                      "TLUserInputADConverter", "TLUserInputDAConverter",
                                      "TLUserInputVirtualAnalogModifier"}),
            names);
}

TEST(LinkedRegistrations, EveryExtensionIsMadeByItsName) {
  TLKR::TLAllocator* heap = TLGetDefaultHeap();
  const char* names[] = {"TLUserInputSuppressor", "TLUserInputHoldDetector", "TLUserInputRepeatDetector",
                         "TLUserInputPressDetector", "TLUserInputFillipDetector", "TLUserInputRecorder",
                         "TLUserInputPlayer"};
  for (const char* name : names) {
    TLRF::TLRuntimeClass* runtimeClass = TLRF::TLRuntimeClass::FindByName(name);
    ASSERT_NE(nullptr, runtimeClass) << name;
    TLRF::TLRuntimeConstructionContext context(heap, false);
    context.SetArgument(0, heap);
    TLRF::TLObjectRef ref;
    runtimeClass->CreateInstance(ref, &context);
    ASSERT_FALSE(ref.IsEmpty()) << name;
    TLUID::UserInputExtension* extension =
        TLRF::TLRuntimeClassDynamicCast<TLUID::UserInputExtension>(ref.runtimeClass, ref.object);
    ASSERT_NE(nullptr, extension) << name;
    EXPECT_STREQ(name, extension->GetRuntimeClass()->GetName());
    TLDelete(extension);
  }
}
