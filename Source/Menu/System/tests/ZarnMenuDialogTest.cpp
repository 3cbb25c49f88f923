/*
 * Checks a menu dialog that can follow one of the menu manager's numbered states. Two properties
 * name the state's index and the wanted value; each update then compares them and sets both
 * visibility and activity from the result. The remaining tests make the dialog through the
 * reflection system by its class name, and walk the ring of gesture buttons, which needs no menu
 * manager at all.
 */
#include <gtest/gtest.h>

#include <string>

#include "ClassLibrary/Core/Kernel/Memory/TLNew.h"
#include "ClassLibrary/Core/Reflection/TLReflection.h"
#include "Source/Menu/MenuMan.h"
#include "Source/Menu/MenuManLinks.h"
#include "Source/Menu/System/ZarnMenuDialog.h"

namespace NS_ZARN {
namespace {

// The menu manager has to exist because the dialog's update reads the watched state from it.
class ZarnMenuDialogTest : public ::testing::Test {
 protected:
  void SetUp() override {
    SetMenuManLinks(nullptr);
    MenuMan::Create();
    menu = MenuMan::GetInstance();
    ASSERT_NE(menu, nullptr);
  }
  void TearDown() override { DestroyMenuManagers(); }
  MenuMan* menu = nullptr;
};

TEST_F(ZarnMenuDialogTest, AWatchedStateShowsTheDialogExactlyWhileItHoldsTheValue) {
  ZarnMenuDialog dialog;
  dialog.SetVisible(true);
  dialog.SetActive(true);
  // Only the index: visibility and activity stay as they are.
  dialog.SetProperty(ZarnMenuDialog::kWatchIndexProperty, VaRerez::VaRerezValue(17));
  // The watched value is still its default, -1. State 17 holds 3, so a plain comparison would hide
  // the dialog; staying visible shows that an index without a value watches nothing.
  menu->SetState(17, 3);
  dialog.Update(1.0f / 30.0f);
  EXPECT_TRUE(dialog.IsVisible());
  EXPECT_TRUE(dialog.IsActive());
  // Now 3 is compared with 0 and the dialog is hidden; once the state becomes 0 it is shown again.
  dialog.SetProperty(ZarnMenuDialog::kWatchValueProperty, VaRerez::VaRerezValue(0));
  dialog.Update(1.0f / 30.0f);
  EXPECT_FALSE(dialog.IsVisible());
  EXPECT_FALSE(dialog.IsActive());
  menu->SetState(17, 0);
  dialog.Update(1.0f / 30.0f);
  EXPECT_TRUE(dialog.IsVisible());
  EXPECT_TRUE(dialog.IsActive());
  // What the dialog's own code set is overridden in the next update.
  dialog.SetVisible(false);
  dialog.Update(1.0f / 30.0f);
  EXPECT_TRUE(dialog.IsVisible());
}

TEST_F(ZarnMenuDialogTest, PropertiesConvertAsMenuValuesAndOutOfRangeIndicesWatchNothing) {
  ZarnMenuDialog dialog;
  dialog.SetProperty(ZarnMenuDialog::kWatchIndexProperty, VaRerez::VaRerezValue(3.7f));
  EXPECT_EQ(dialog.GetWatchedIndex(), 3);
  // Floats are cut towards zero, so -2.9 gives -2 and not -3. An empty value, below, counts as 0.
  dialog.SetProperty(ZarnMenuDialog::kWatchValueProperty, VaRerez::VaRerezValue(-2.9f));
  EXPECT_EQ(dialog.GetWatchedValue(), -2);
  dialog.SetProperty(ZarnMenuDialog::kWatchValueProperty, VaRerez::VaRerezValue());
  EXPECT_EQ(dialog.GetWatchedValue(), 0);
  dialog.SetProperty(1004, VaRerez::VaRerezValue(9));  // other ids are ignored
  EXPECT_EQ(dialog.GetWatchedIndex(), 3);
  EXPECT_EQ(dialog.GetWatchedValue(), 0);
  // An index outside 0..499 leaves the dialog alone.
  for (tl_int32 index : {500, -5, 100000}) {
    dialog.SetVisible(true);
    dialog.SetProperty(ZarnMenuDialog::kWatchIndexProperty, VaRerez::VaRerezValue(index));
    // A wanted value other than -1 is needed here, otherwise the dialog would be left alone for
    // that reason and the index would not be tested.
    dialog.SetProperty(ZarnMenuDialog::kWatchValueProperty, VaRerez::VaRerezValue(7));
    dialog.Update(0.0f);
    EXPECT_TRUE(dialog.IsVisible()) << index;
  }
}

TEST(ZarnMenuDialogClass, IsRegisteredUnderItsRowAndMadeByName) {
  TLRF::TLRuntimeClass* c = TLRF::TLRuntimeClass::FindByName(u"ZarnMenuDialog");
  ASSERT_NE(c, nullptr);
  ASSERT_NE(c->GetBaseClass(), nullptr);
  EXPECT_STREQ(c->GetBaseClass()->GetName(), "EzMenuDialog");
  TLRF::TLRuntimeConstructionContext context(TLGetDefaultHeap(), false);
  TLRF::TLObjectRef ref;
  c->CreateInstance(ref, &context);
  // The instance is untyped, so it must be there before the cast.
  ASSERT_FALSE(ref.IsEmpty());
  auto* dialog = static_cast<ZarnMenuDialog*>(ref.object);
  EXPECT_EQ(dialog->GetWatchedIndex(), -1);
  EXPECT_EQ(dialog->GetWatchedValue(), -1);
  EXPECT_EQ(dialog->GetRuntimeClass(), c);
  // What the class made is given back through the class, not deleted directly.
  c->DestroyInstance(ref, nullptr);
}

TEST(GestureButtonRing, NamesAndSteps) {
  // The ring's order is not the order of the names: position 2 is button2_2 and position 4 is
  // button0_2. Code that steps along the ring has to use positions, never the numbers in the
  // names.
  const char16_t* names[7] = {u"button1_0", u"button1_1", u"button2_2", u"button1_2",
                              u"button0_2", u"button1_3", u"button1_4"};
  for (int n = 0; n < 7; ++n) EXPECT_EQ(std::u16string(GestureButtonName(n)), names[n]) << n;
  EXPECT_EQ(GestureButtonName(7), nullptr);
  EXPECT_EQ(GestureButtonName(-1), nullptr);
  struct Case {
    tl_int32 current, direction;
    bool wrap;
    tl_int32 next;
  };
  // Direction 0 steps up and 1 steps down. From 6 upwards wrapping leads to 0, and from 0
  // downwards to 6; without wrapping both give -2. A position outside 0 to 6 or another direction
  // gives -2 even with wrapping on.
  const Case cases[] = {{6, 0, false, -2}, {6, 0, true, 0}, {0, 1, true, 6}, {0, 1, false, -2}, {2, 0, false, 3},
                        {2, 1, false, 1},  {7, 0, true, -2}, {-1, 1, true, -2}, {3, 2, true, -2}};
  for (const Case& c : cases) {
    EXPECT_EQ(GestureButtonRingNext(c.current, c.direction, c.wrap), c.next)
        << c.current << " " << c.direction << " " << c.wrap;
  }
}

}  // namespace
}  // namespace NS_ZARN
