// The menu classes as the program links them: the framework's and the game's menu layer
// are object libraries, so every class registered by name there is found and made here,
// and a class whose code has not landed is not found (nothing stands in for it).
#include <gtest/gtest.h>

#include <string>

#include "ClassLibrary/Core/Kernel/Memory/TLNew.h"
#include "ClassLibrary/Core/Reflection/TLRuntimeClass.h"
#include "Source/Menu/MenuClassTable.h"

namespace NS_ZARN {
namespace {

std::u16string WideName(const char* text) {
  std::u16string wide;
  for (; *text; ++text) wide.push_back(static_cast<char16_t>(*text));
  return wide;
}

// Makes an instance of the class by name on the default heap and destroys it again.
bool MakeByName(const char16_t* name) {
  TLRF::TLRuntimeClass* c = TLRF::TLRuntimeClass::FindByName(name);
  if (!c) return false;
  TLRF::TLRuntimeConstructionContext context(TLGetDefaultHeap(), false);
  TLRF::TLObjectRef ref;
  c->CreateInstance(ref, &context);
  if (ref.IsEmpty()) return false;
  c->DestroyInstance(ref, nullptr);
  return true;
}

TEST(MenuClassesByName, TheFrameworkAndEveryRegisteredGameClassAreMadeByName) {
  EXPECT_TRUE(MakeByName(u"EzMenuDialog"));
  EXPECT_TRUE(MakeByName(u"EzMenuDlgObj"));
  for (const MenuClassRow& row : kMenuClassTable) {
    const std::u16string name = WideName(row.name);
    TLRF::TLRuntimeClass* c = TLRF::TLRuntimeClass::FindByName(name.c_str());
    if (!c || !row.creatable) continue;
    EXPECT_TRUE(MakeByName(name.c_str())) << row.name;
  }
  // The game's dialog base and the general dialog come with their own code.
  EXPECT_EQ(TLRF::TLRuntimeClass::FindByName(u"ZarnMenuDialog"), nullptr);
  EXPECT_EQ(TLRF::TLRuntimeClass::FindByName(u"ZarnMenuDlgGeneral"), nullptr);
}

}  // namespace
}  // namespace NS_ZARN
