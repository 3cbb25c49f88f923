// The panel helpers: the balance of truncated values, the upgrade durability factor and
// the pointer targets of a dialog and its objects on a game menu system.
#include <gtest/gtest.h>

#include <array>

#include "ClassLibrary/Core/Kernel/Memory/TLNew.h"
#include "Source/Menu/MenuMan.h"
#include "Source/Menu/MenuManLinks.h"
#include "Source/Menu/System/ZarnMenuSys.h"
#include "Source/Menu/Widgets/MenuPanelHelpers.h"

namespace NS_ZARN {
namespace {

TEST(BalanceTruncatedValues, AddsTheLostFractionsToTheFirstValueOfTheirSign) {
  struct Case {
    std::array<float, 4> in, out;
  };
  const Case cases[] = {
      {{1.5f, 1.5f, 0.0f, 0.0f}, {2.5f, 1.5f, 0.0f, 0.0f}},    {{-1.5f, -1.5f, 0.0f, 0.0f}, {-2.5f, -1.5f, 0.0f, 0.0f}},
      {{0.4f, 0.4f, 0.4f, 0.0f}, {1.4f, 0.4f, 0.4f, 0.0f}},    {{0.5f, -0.7f, 0.0f, 0.0f}, {0.5f, -1.7f, 0.0f, 0.0f}},
      {{0.0f, 0.0f, 0.0f, 0.0f}, {0.0f, 0.0f, 0.0f, 0.0f}},    {{0.0f, 0.0f, -0.5f, 0.6f}, {0.0f, 0.0f, -0.5f, 0.6f}},
      {{-0.9f, -0.9f, 0.0f, 0.0f}, {-2.9f, -0.9f, 0.0f, 0.0f}},
  };
  for (const Case& c : cases) {
    float v[4] = {c.in[0], c.in[1], c.in[2], c.in[3]};
    BalanceTruncatedValues(v);
    for (int i = 0; i < 4; ++i) EXPECT_FLOAT_EQ(v[i], c.out[i]) << c.in[0] << " " << c.in[1] << " at " << i;
  }
}

TEST(UpgradeDurabilityFactor, FollowsTheShareOfTheMaximum) {
  struct Case {
    tl_int32 maximum, durability;
    float factor;
  };
  for (const Case& c : {Case{100, 30, 0.7f}, Case{100, 31, 1.0f}, Case{100, 0, 0.5f}, Case{100, -1, 1.0f},
                        Case{0, 5, 1.0f}, Case{-3, 0, 1.0f}, Case{100, 1, 0.7f}}) {
    EXPECT_FLOAT_EQ(UpgradeDurabilityFactor(c.maximum, c.durability), c.factor) << c.maximum << " " << c.durability;
  }
}

class PointerTargetTest : public ::testing::Test {
 protected:
  void SetUp() override {
    SetMenuManLinks(nullptr);
    MenuMan::Create();
    system = ZarnMenuSys::Create(u"Targets");
    ASSERT_NE(system, nullptr);
  }
  void TearDown() override {
    ZarnMenuSys::Destroy(system);
    DestroyMenuManagers();
  }
  static EzMenu::EzMenuDlgObj* NewObject() { return new (8, TLGetDefaultHeap()) EzMenu::EzMenuDlgObj(); }
  ZarnMenuSys* system = nullptr;
};

TEST_F(PointerTargetTest, ObjectEntriesTakeTheirIndexKeysAndADialogEntryItsOutermostObject) {
  ZarnMenuDialog host;
  host.SetNameAndSystem(system->GetEmptyName(), system);
  EzMenu::EzMenuDialog source;
  EzMenu::EzMenuDlgObj* objects[3];
  for (EzMenu::EzMenuDlgObj*& o : objects) {
    o = NewObject();
    source.AddDlgObj(o);
  }
  AddMenuObjectEntries(&host, &source, 100);
  EXPECT_EQ(system->GetLayoutCheckCount(), 3u);
  // A key already registered answers its entry: each key holds its object.
  EzMenu::EzMenuDlgObj other;
  for (tl_int32 i = 0; i < 3; ++i) {
    LayoutCheckEntry* entry = system->AddLayoutCheckEntry(&other, &host, 100 + i, 0.0f, 0.0f);
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(entry->object, objects[i]) << i;
  }
  EXPECT_EQ(system->GetLayoutCheckCount(), 3u);
  AddMenuObjectEntries(nullptr, &source, 200);
  AddMenuObjectEntries(&host, nullptr, 200);
  EXPECT_EQ(system->GetLayoutCheckCount(), 3u);

  // A dialog nested two levels deep: the object of the outermost dialog.
  ZarnMenuDialog outer;
  EzMenu::EzMenuDlgObj* outerObject = NewObject();
  outer.AddDlgObj(outerObject);
  EzMenu::EzMenuDialog middle;
  EzMenu::EzMenuDlgObj* middleObject = NewObject();
  middle.AddDlgObj(middleObject);
  middle.SetOwnerDlgObj(outerObject);
  ZarnMenuDialog inner;
  inner.SetNameAndSystem(system->GetEmptyName(), system);
  inner.SetOwnerDlgObj(middleObject);
  AddMenuDialogEntry(&inner, 7);
  LayoutCheckEntry* entry = system->AddLayoutCheckEntry(&other, &inner, 7, 0.0f, 0.0f);
  ASSERT_NE(entry, nullptr);
  EXPECT_EQ(entry->object, outerObject);
  EXPECT_EQ(entry->settings.kind, 3);
  EXPECT_EQ(entry->settings.options, 7);
  EXPECT_FLOAT_EQ(entry->settings.values[1], 1.0f);
  // A top-level dialog without objects registers nothing.
  const tl_uint32 before = system->GetLayoutCheckCount();
  ZarnMenuDialog empty;
  empty.SetNameAndSystem(system->GetEmptyName(), system);
  AddMenuDialogEntry(&empty, 8);
  AddMenuDialogEntry(nullptr, 9);
  EXPECT_EQ(system->GetLayoutCheckCount(), before);
  system->ClearLayoutCheckEntries();
}

}  // namespace
}  // namespace NS_ZARN
