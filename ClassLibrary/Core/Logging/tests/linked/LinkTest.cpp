// This program names no logging class: it finds the logging framework's pluggable
// classes by their registered names only, which works when the linker kept the
// registrations of the logging module.
#include <gtest/gtest.h>

#include "ClassLibrary/Core/Kernel/Memory/TLNew.h"
#include "ClassLibrary/Core/Reflection/TLInvokeContext.h"
#include "ClassLibrary/Core/Reflection/TLRuntimeClass.h"

using namespace TLRF;

TEST(LinkedLoggingClasses, AreFoundAndCreatedByName) {
  for (const char* name : {"TLHierarchy", "TLForegroundStrategy", "TLPollingStrategy", "TLAsyncPollingStrategy",
                           "TLBackgroundStrategy", "TLConsoleAppender", "TLFileAppender", "TLStdOutAppender",
                           "TLConditionalAppender", "TLSimpleLayout", "TLPatternLayout", "FilterByID", "TLLogLevel"}) {
    EXPECT_NE(nullptr, TLRuntimeClass::FindByName(name)) << name;
  }
  // Classes that can be built without a running log manager, with a setter each.
  const struct {
    const char* name;
    const tl_wchar* setter;
  } cases[] = {{"TLSimpleLayout", u"SetDateEnabled"}, {"FilterByID", u"AddId"}, {"TLPatternLayout", u"SetPattern"}};
  for (const auto& c : cases) {
    TLRuntimeClass* rc = TLRuntimeClass::FindByName(c.name);
    ASSERT_NE(nullptr, rc);
    EXPECT_NE(nullptr, rc->FindMethodByWideName(c.setter)) << c.name;
    TLRuntimeConstructionContext context(TLGetDefaultHeap(), false);
    TLObjectRef ref;
    rc->CreateInstance(ref, &context);
    ASSERT_FALSE(ref.IsEmpty()) << c.name;
    rc->DestroyInstance(ref, nullptr);
  }
}
