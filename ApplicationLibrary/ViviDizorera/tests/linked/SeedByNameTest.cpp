// This program names no class of the HG framework: it links the framework's object
// library and finds its seed classes by name, which works only when the linker kept
// their registrations.
#include <gtest/gtest.h>

#include "ClassLibrary/Core/Reflection/TLInvokeContext.h"
#include "ClassLibrary/Core/Reflection/TLRuntimeClass.h"

using namespace TLRF;

TEST(HGLinkedRegistrations, ASeedClassIsCreatedByName) {
  TLRuntimeClass* base = TLRuntimeClass::FindByName("HGEntitySeed");
  TLRuntimeClass* custom = TLRuntimeClass::FindByName(u"HGCommandDispatcherCustomEntitySeed");
  ASSERT_NE(nullptr, base);
  ASSERT_NE(nullptr, custom);
  EXPECT_EQ(base, custom->GetBaseClass());
  EXPECT_EQ(TLRuntimeClass::FindByName("HGEntity"),
            TLRuntimeClass::FindByName("HGCommandDispatcherCustomEntity")->GetBaseClass());
  EXPECT_EQ(TLRuntimeClass::FindByName("HGDebugItem"), TLRuntimeClass::FindByName("HGDebugItemGroup")->GetBaseClass());

  TLObjectRef seed;
  custom->CreateInstance(seed, nullptr);
  ASSERT_FALSE(seed.IsEmpty());
  EXPECT_EQ(custom, seed.runtimeClass);
  EXPECT_TRUE(seed.runtimeClass->IsDerivedFrom(base));
  EXPECT_EQ(8u, custom->GetInstanceSize());  // the class identity alone
  base->DestroyInstance(seed, nullptr);
  EXPECT_TRUE(seed.IsEmpty());
}
