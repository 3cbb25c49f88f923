// This program links a library of registered classes that none of its code names.
// Creation by name works only if the linker kept their registrations.
#include <gtest/gtest.h>

#include "ClassLibrary/Core/Reflection/TLInvokeContext.h"
#include "ClassLibrary/Core/Reflection/TLRuntimeClass.h"

using namespace TLRF;

namespace {

// Failures come back as large negative numbers, -1000 for an unknown method and -2000 when the
// call does not resolve, so they cannot pass for the results expected below. The argument is
// ignored unless withArgument is true.
tl_int64 CallMethod(const TLObjectRef& object, const char* name, int argument, bool withArgument) {
  TLClassMethodRecord* record = object.runtimeClass->FindMethod(name);
  if (!record) return -1000;
  TLMethodInvokeContext context(object, record);
  if (withArgument) context.SetNumber(0, argument);
  if (!record->Resolve(&context)) return -2000;
  return context.GetResult().GetInteger();
}

// Returns -1 if the function is not registered and -2 if the call fails, both distinct from a real
// count.
tl_int64 SwitchedOff() {
  TLFunctionRecord* f = TLRuntimeClass::FindFunction("LinkedSwitchedOffLamps");
  if (!f) return -1;
  TLFunctionInvokeContext context(f);
  return f->Resolve(&context) ? context.GetResult().GetInteger() : -2;
}

}  // namespace

TEST(LinkedRegistrations, ClassesOfAnUnreferencedLibraryAreCreatedByName) {
  TLRuntimeClass* lamp = TLRuntimeClass::FindByName("LinkedLamp");
  TLRuntimeClass* lantern = TLRuntimeClass::FindByName(u"LinkedLantern");
  ASSERT_NE(nullptr, lamp);
  ASSERT_NE(nullptr, lantern);
  EXPECT_EQ(lamp, lantern->GetBaseClass());
  // The final count of 2 only means something if it starts from 0.
  ASSERT_EQ(0, SwitchedOff());

  TLObjectRef first;
  lamp->CreateInstance(first, nullptr);
  ASSERT_FALSE(first.IsEmpty());
  EXPECT_EQ(10, CallMethod(first, "Brightness", 0, false));

  TLRuntimeConstructionContext context(nullptr, false);
  // The constructor argument: a lantern starting at 25 and dimmed by 5 must report 20.
  context.SetNumber(0, 25);
  TLObjectRef second;
  lantern->CreateInstance(second, &context);
  ASSERT_FALSE(second.IsEmpty());
  EXPECT_EQ(lantern, second.runtimeClass);
  // Methods of the base class reach the derived object.
  EXPECT_EQ(0, CallMethod(second, "Dim", 5, true));
  EXPECT_EQ(20, CallMethod(second, "Brightness", 0, false));

  lamp->DestroyInstance(first, nullptr);
  // The lantern is destroyed through its base's record, which its class chain contains.
  lamp->DestroyInstance(second, nullptr);
  EXPECT_TRUE(first.IsEmpty());
  EXPECT_TRUE(second.IsEmpty());
  // One for each of the two destroyed objects.
  EXPECT_EQ(2, SwitchedOff());
}
