// The HUD classes as the program links them: registered under their rows with the game
// dialog base and made by name.
#include <gtest/gtest.h>

#include "ClassLibrary/Core/Kernel/Memory/TLNew.h"
#include "ClassLibrary/Core/Reflection/TLReflection.h"
#include "Source/Menu/Hud/ZarnMenuDlgHud.h"

namespace NS_ZARN {
namespace {

TEST(HudClasses, AreRegisteredUnderTheirRowsAndMadeByName) {
  TLRF::TLRuntimeClass* dialog = TLRF::TLRuntimeClass::FindByName(u"ZarnMenuDialog");
  ASSERT_NE(dialog, nullptr);
  TLRF::TLRuntimeConstructionContext context(TLGetDefaultHeap(), false);
  for (const char16_t* name : {u"ZarnMenuDlgPCGauge", u"ZarnMenuDlgBossGauge", u"ZarnMenuDlgFEEnemyGauge",
                               u"ZarnMenuDlgFloatingPCGauge", u"ZarnMenuDlgFeShortcut"}) {
    TLRF::TLRuntimeClass* c = TLRF::TLRuntimeClass::FindByName(name);
    ASSERT_NE(c, nullptr);
    SCOPED_TRACE(c->GetName());
    ASSERT_NE(c->GetBaseClass(), nullptr);
    EXPECT_STREQ(c->GetBaseClass()->GetName(), "ZarnMenuDialog");
    EXPECT_TRUE(c->IsDerivedFrom(dialog));
    TLRF::TLObjectRef ref;
    c->CreateInstance(ref, &context);
    ASSERT_FALSE(ref.IsEmpty());
    EXPECT_EQ(ref.runtimeClass, c);
    c->DestroyInstance(ref, nullptr);
  }
}

}  // namespace
}  // namespace NS_ZARN
