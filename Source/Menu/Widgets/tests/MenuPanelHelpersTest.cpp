// The panel helpers: the balance of truncated values, the upgrade durability factor, the
// contents help's layout choice by point and its request, and the pointer targets of a
// dialog and its objects on a game menu system.
#include <gtest/gtest.h>

#include <array>

#include "ClassLibrary/Core/Kernel/Memory/TLNew.h"
#include "Source/Menu/MenuContentsHelp.h"
#include "Source/Menu/MenuMan.h"
#include "Source/Menu/MenuManLinks.h"
#include "Source/Menu/System/ZarnMenuSys.h"
#include "Source/Menu/Widgets/MenuPanelHelpers.h"

namespace NS_ZARN {
namespace {

// Checks two numeric helpers through tables of cases, and the menu helpers through the shared
// managers they write to. Both fixtures create the menu managers with null links before a test and
// destroy them after it. PointerTargetTest registers entries on a ZarnMenuSys and reads them back
// by adding the same key again, while ContentsHelpCallTest fills the help manager with overlapping
// rectangles and watches the shared ContentsHelpRequest. The balancing cases expect whole units
// only: 1.5 and 1.5 lose 0.5 each, so the first becomes 2.5, and three times 0.4 gives 1.4, not
// 1.6.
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

// The share is tested on both sides of its steps: 30 of 100 still gives 0.7 while 31 gives 1.0,
// and 0 gives 0.5 while 1 is back at 0.7. A negative durability, or a maximum of 0 or less, gives
// 1.0.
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
  // Objects get keys counted up from the base: 100, 101 and 102 for the three added here.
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
  // A null host or a null source registers nothing, so the count stays at 3.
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
  // The owner chain runs from inner to middleObject in middle, then to outerObject in outer; outer
  // has no owner, so the walk ends there.
  inner.SetOwnerDlgObj(middleObject);
  AddMenuDialogEntry(&inner, 7);
  // Adding key 7 again must return the entry the helper made; had it made none, the new entry
  // would hold other and the object check would fail.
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
  // The entries point at objects of dialogs local to this body, which end before TearDown destroys
  // the system, so they are dropped first.
  system->ClearLayoutCheckEntries();
}

class ContentsHelpCallTest : public ::testing::Test {
 protected:
  void SetUp() override {
    SetMenuManLinks(nullptr);
    MenuMan::Create();
    ContentsHelpRequest::Get() = ContentsHelpRequest();
    // Items go to the head of their group's list: added last, found first.
    MenuContentsHelpManImp* items = MenuContentsHelpManImp::GetInstance();
    ASSERT_NE(items, nullptr);
    items->AddItem({0.0f, 0.0f, 50.0f, 50.0f}, 2, 130, -1, -1, -1, -1, 0);       // an id of 128 or more is no layout
    items->AddItem({150.0f, 120.0f, 300.0f, 200.0f}, 2, 6, -1, -1, -1, -1, 0);  // overlaps the next: the next wins
    items->AddItem({100.0f, 100.0f, 200.0f, 150.0f}, 2, 5, -1, -1, -1, -1, 0);
    items->AddItem({100.0f, 100.0f, 200.0f, 150.0f}, 3, 9, -1, -1, -1, -1, 0);
  }
  void TearDown() override {
    ContentsHelpRequest::Get() = ContentsHelpRequest();
    DestroyMenuManagers();
    EXPECT_EQ(MenuContentsHelpManImp::GetInstance(), nullptr);
  }
};

// The cases run in order and share one request, so pending shows what earlier rows left: the miss
// at (301, 200) still has the 6 of the row before. The point (160, 130) lies in the rectangles of
// both 5 and 6 and gets 5, the later added. Group 3 has the same rectangle as layout 5 yet answers
// 9, so the group has to match too.
TEST_F(ContentsHelpCallTest, APointChoosesTheLayoutOfItsGroupsFirstRectangle) {
  ContentsHelpRequest& help = ContentsHelpRequest::Get();
  struct Case {
    tl_uint8 group;
    float x, y;
    tl_uint8 id, pending;
  };
  const Case cases[] = {
      {2, 120.0f, 110.0f, 5, 5},    {2, 160.0f, 130.0f, 5, 5},    {2, 250.0f, 180.0f, 6, 6},
      {2, 100.0f, 150.0f, 5, 5},    // on the edges: inside
      {2, 300.0f, 200.0f, 6, 6},    {2, 301.0f, 200.0f, 255, 6},  // outside: the pending layout stays
      {2, 10.0f, 10.0f, 130, 6},    // returned, not stored
      {3, 120.0f, 110.0f, 9, 9},    {4, 120.0f, 110.0f, 255, 9},  // a group the manager lacks
  };
  for (const Case& c : cases) {
    EXPECT_EQ(SelectContentsHelpLayoutAt(c.group, c.x, c.y), c.id) << int(c.group) << " " << c.x << " " << c.y;
    EXPECT_EQ(help.pendingLayout, c.pending) << int(c.group) << " " << c.x << " " << c.y;
  }
}

TEST_F(ContentsHelpCallTest, TheRequestNamesTheGroupFromItsFirstLayout) {
  ContentsHelpRequest& help = ContentsHelpRequest::Get();
  // A value other than 0 goes in first, so the 0 read below proves that the request resets the
  // layout.
  help.layout = 4;
  SetPendingMenuRequest(7);
  EXPECT_EQ(help.group, 7);
  EXPECT_EQ(help.layout, 0);
  EXPECT_EQ(MenuMan::GetInstance()->GetState(67), 1);
  EXPECT_EQ(help.pendingLayout, ContentsHelpRequest::kNone);
}

}  // namespace
}  // namespace NS_ZARN
