// The widget classes as the program links them: registered under their rows, made by
// name, a list dialog that registers before the list box linked to the same record, the
// name-only keyboard record, the constructors released at exit last registered first;
// and script-sent values out of range that change nothing.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <string>

#include "ClassLibrary/Core/Kernel/Memory/TLNew.h"
#include "ClassLibrary/Core/System/TLRuntime.h"
#include "Source/GameData/GameDataMan.h"
#include "Source/Menu/MenuClassTable.h"
#include "Source/Menu/Widgets/ZarnMenuDlgButtonGroup.h"
#include "Source/Menu/Widgets/ZarnMenuDlgCursor.h"
#include "Source/Menu/Widgets/ZarnMenuDlgListbox.h"
#include "Source/Menu/Widgets/tests/MenuWidgetFixture.h"

namespace NS_ZARN {

// A list dialog of this test, registered in this unit (which may run before the list
// box's own) under a row of its own.
struct WidgetTestList : ZarnMenuDlgListbox {};
// Has the same form as a row of the class table: name, base, kind, whether it is made by name, and
// alignment. C++ leaves the order of static initialisation between units open, so the registration
// below must link to the list box's record whether or not the list box's own unit has run.
constexpr MenuClassRow kWidgetTestRows[] = {
    {"WidgetTestList", "ZarnMenuDlgListbox", MenuClassKind::kDialog, true, 4},
};
ZARN_REGISTER_MENU_CLASS_FROM(kWidgetTestRows, WidgetTestList, ZarnMenuDlgListbox);

namespace {

using VaRerez::VaRerezValue;

// Looks each widget up by name, checks its link to the base, then makes and destroys one instance
// through the class record alone, without naming the C++ type. The ref carries both the object and
// the class that made it, and goes back to DestroyInstance.
TEST(WidgetClasses, AreRegisteredUnderTheirRowsAndMadeByName) {
  struct Row {
    const char16_t* name;
    const char* base;
    bool dialog;
  };
  const Row rows[] = {
      {u"ZarnMenuDlgListbox", "ZarnMenuDialog", true},      {u"ZarnMenuDlgObjScrollBar", "EzMenuDlgObj", false},
      {u"ZarnMenuDlgCursor", "ZarnMenuDialog", true},       {u"ZarnMenuDlgCursorGroup", "ZarnMenuDialog", true},
      {u"ZarnMenuDlgObjCursorPos", "EzMenuDlgObj", false},  {u"ZarnMenuDlgButtonGroup", "ZarnMenuDialog", true},
  };
  TLRF::TLRuntimeClass* dialog = TLRF::TLRuntimeClass::FindByName(u"EzMenuDialog");
  TLRF::TLRuntimeClass* object = TLRF::TLRuntimeClass::FindByName(u"EzMenuDlgObj");
  TLRF::TLRuntimeConstructionContext context(TLGetDefaultHeap(), false);
  for (const Row& row : rows) {
    TLRF::TLRuntimeClass* c = TLRF::TLRuntimeClass::FindByName(row.name);
    ASSERT_NE(c, nullptr);
    SCOPED_TRACE(c->GetName());
    ASSERT_NE(c->GetBaseClass(), nullptr);
    EXPECT_STREQ(c->GetBaseClass()->GetName(), row.base);
    EXPECT_TRUE(c->IsDerivedFrom(row.dialog ? dialog : object));
    TLRF::TLObjectRef ref;
    c->CreateInstance(ref, &context);
    ASSERT_FALSE(ref.IsEmpty());
    EXPECT_EQ(ref.runtimeClass, c);
    c->DestroyInstance(ref, nullptr);
  }
}

// Every row of the class table whose class is linked here is registered as its row says:
// its base, whether it is made by name, and the alignment it is made with; an instance
// is destroyed again through its row's base class when that is one of the menu classes.
TEST(WidgetClasses, EveryLinkedRowIsRegisteredAsItsRowSays) {
  TLRF::TLRuntimeClass* dialog = TLRF::TLRuntimeClass::FindByName(u"EzMenuDialog");
  TLRF::TLRuntimeClass* object = TLRF::TLRuntimeClass::FindByName(u"EzMenuDlgObj");
  TLRF::TLRuntimeConstructionContext context(TLGetDefaultHeap(), false);
  for (const MenuClassRow& row : kMenuClassTable) {
    TLRF::TLRuntimeClass* c = TLRF::TLRuntimeClass::FindByName(row.name);
    // A row whose class is not linked is skipped without a failure, so the list of names after the
    // loop is what proves that the widgets were covered.
    if (!c) continue;
    SCOPED_TRACE(row.name);
    EXPECT_STREQ(c->GetName(), row.name);
    if (row.base) {
      ASSERT_NE(c->GetBaseClass(), nullptr);
      EXPECT_STREQ(c->GetBaseClass()->GetName(), row.base);
      EXPECT_TRUE(c->IsDerivedFrom(row.kind == MenuClassKind::kDialog ? dialog : object));
    } else {
      EXPECT_EQ(c->GetBaseClass(), nullptr);
    }
    EXPECT_EQ(c->GetConstructor() != nullptr, row.creatable);
    // From here on the row must have a base and a nonzero alignment: the alignment divides the
    // address, and the instance is destroyed through GetBaseClass.
    if (!row.creatable) continue;
    TLRF::TLObjectRef ref;
    c->CreateInstance(ref, &context);
    ASSERT_FALSE(ref.IsEmpty());
    EXPECT_EQ(reinterpret_cast<std::uintptr_t>(ref.object) % row.alignment, 0u);
    // The base record is handed an object of the derived class, and the ref is expected to be
    // cleared afterwards.
    c->GetBaseClass()->DestroyInstance(ref, nullptr);
    EXPECT_EQ(ref.object, nullptr);
  }
  // The widgets themselves were among them.
  for (const char* name : {"ZarnMenuDlgListbox", "ZarnMenuDlgObjScrollBar", "ZarnMenuDlgCursor",
                           "ZarnMenuDlgCursorGroup", "ZarnMenuDlgObjCursorPos", "ZarnMenuDlgButtonGroup",
                           "ZarnMenuDlgObjGauge", "ZarnMenuDlgObjSmoothGauge", "ZarnMenuDlgObjSetColor",
                           "ZarnMenuDlgObjIcon", "ZarnMenuDlgObjArrow", "ZarnMenuDlgYesNoMsgbox", "ZarnMenuDlgTab",
                           "ZarnMenuDlgSlider", "ZarnMenuDlgArrowShow", "ZarnMenuDlgArrowAnim", "ZarnMenuDlgIcon",
                           "ZarnMenuDlgObjScrollMsg", "ZarnMenuDlgKeyGuide", "ZarnMenuDlgOneLineHelp",
                           "DmeCtrlScrollText", "ZarnMenuDlgObjItemSelect", "ZarnSoftwareKeyboard"}) {
    EXPECT_NE(TLRF::TLRuntimeClass::FindByName(name), nullptr) << name;
  }
}

// Compares pointers, not names: a second list box record made for the early registration would
// carry the right name and still be the wrong base.
TEST(WidgetClasses, AListDialogRegisteredFirstLinksToTheListBoxRecord) {
  TLRF::TLRuntimeClass* list = TLRF::TLRuntimeClass::FindByName(u"WidgetTestList");
  ASSERT_NE(list, nullptr);
  EXPECT_EQ(list->GetBaseClass(), TLRF::TLRuntimeClass::FindByName(u"ZarnMenuDlgListbox"));
  EXPECT_EQ(list->GetBaseClass(), ZarnMenuDlgListbox::GetRuntimeClassStatic());
}

TEST(WidgetClasses, TheKeyboardHasARecordWithoutConstructorAndTheSmoothGaugeRowNamesTheGauge) {
  TLRF::TLRuntimeClass* keyboard = TLRF::TLRuntimeClass::FindByName(u"ZarnSoftwareKeyboard");
  ASSERT_NE(keyboard, nullptr);
  EXPECT_EQ(keyboard->GetConstructor(), nullptr);
  EXPECT_EQ(keyboard->GetBaseClass(), nullptr);
  TLRF::TLRuntimeConstructionContext context(TLGetDefaultHeap(), false);
  TLRF::TLObjectRef ref;
  // Without a constructor the call leaves the ref empty, so a caller has to check IsEmpty before
  // using the object.
  keyboard->CreateInstance(ref, &context);
  EXPECT_TRUE(ref.IsEmpty());
  const tl_int32 smooth = FindMenuClassRow("ZarnMenuDlgObjSmoothGauge");
  // The result is used as an index into the table, so a negative one must stop the test here.
  ASSERT_GE(smooth, 0);
  EXPECT_STREQ(kMenuClassTable[smooth].base, "ZarnMenuDlgObjGauge");
}

std::string g_released;
// Appends each name with a space after it, in order of release; the patterns below rely on those
// single spaces to show that two names are neighbours.
void RecordRelease(const char* name) {
  g_released += name;
  g_released += ' ';
}

// In a child process: the runtime's exit handlers release the constructors in the
// reverse order of their registration, and a released constructor makes nothing.
TEST(WidgetClassesDeathTest, TheExitHandlersReleaseTheConstructorsLastRegisteredFirst) {
  // The threadsafe style runs the test binary anew for the child, so static registration happens
  // there from the start and the parent's constructors are not released.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  // The callbacks are run by hand, after the observer is set, so the release order and the empty
  // ref can be printed before the process ends; the pattern is matched against stderr. The scroll
  // bar directly before the list box in the output means that the list box registered first.
  EXPECT_EXIT(
      {
        TLRuntimeStartupNarrow(0, nullptr);
        SetMenuClassReleaseObserver(&RecordRelease);
        TLSY::TLRuntime::RunRegisteredCallbacks();
        TLRF::TLRuntimeConstructionContext context(TLGetDefaultHeap(), false);
        TLRF::TLObjectRef ref;
        TLRF::TLRuntimeClass::FindByName(u"ZarnMenuDlgListbox")->CreateInstance(ref, &context);
        std::fprintf(stderr, "released: %s%s\n", g_released.c_str(), ref.IsEmpty() ? "none made" : "made");
        std::exit(0);
      },
      ::testing::ExitedWithCode(0),
      "released: .*ZarnMenuDlgObjScrollBar ZarnMenuDlgListbox .*none made");
  // Each pattern names only neighbours and leaves the text around them open, since the order in
  // which different units register is not fixed.
  EXPECT_EXIT(
      {
        TLRuntimeStartupNarrow(0, nullptr);
        SetMenuClassReleaseObserver(&RecordRelease);
        TLSY::TLRuntime::RunRegisteredCallbacks();
        std::fprintf(stderr, "released: %s\n", g_released.c_str());
        std::exit(0);
      },
      ::testing::ExitedWithCode(0), "released: .*ZarnMenuDlgObjCursorPos ZarnMenuDlgCursorGroup ZarnMenuDlgCursor ");
}

// A started runtime that ends with the process runs its exit handlers after the static
// destructors: the constructors are still there to be released.
TEST(WidgetClassesDeathTest, AProcessEndingWithAStartedRuntimeReleasesTheConstructorsSafely) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  // Nothing runs the callbacks by hand here. The empty pattern accepts any output, so the check is
  // the status: 3 must come through, which a crash in the exit handlers would change.
  EXPECT_EXIT(
      {
        TLRuntimeStartupNarrow(0, nullptr);
        SetMenuClassReleaseObserver(&RecordRelease);
        std::exit(3);
      },
      ::testing::ExitedWithCode(3), "");
}

// Script-sent properties and events out of range leave the widgets as they were.
TEST(WidgetBadInput, OutOfRangeValuesChangeNothing) {
  SetMenuManLinks(nullptr);
  MenuMan::Create();
  const VaRerezValue text = VaRerez::VaRerezMakeStringValue(TLGetDefaultHeap(), u"12");
  struct Case {
    const char* widget;
    tl_int32 id;
    VaRerezValue value;
  };
  // Each case is a widget, a property id and the value to refuse. The 5000 and 1.0e9f sent to the
  // button group are too large rather than negative, so its counts have an upper bound as well as
  // a lower one.
  const Case cases[] = {
      {"list", 2900, VaRerezValue(-1)},        {"list", 2901, VaRerezValue(-3.5f)}, {"list", 3000, VaRerezValue(-2)},
      {"list", 3001, VaRerezValue(-1)},        {"list", 3003, VaRerezValue(-7)},    {"list", 9999, text},
      {"group", 1005, VaRerezValue(3)},        {"group", 9999, text},               {"group", 1004 + 1, VaRerezValue(-1)},
      {"buttons", 3004, VaRerezValue(-1)},     {"buttons", 3005, VaRerezValue(5000)},
      {"buttons", 3004, VaRerezValue(1.0e9f)}, {"buttons", 3005, VaRerezValue(-0x7FFFFFFF)},
  };
  // Each case gets a new widget, so a value that was let through cannot affect the cases after it.
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.widget) + " " + std::to_string(c.id));
    const std::string widget = c.widget;
    if (widget == "list") {
      ZarnMenuDlgListbox list;
      // Accepted values go in first, giving 2 visible rows by 2 columns or 4 cells, so a refused
      // value has a known state to leave alone.
      for (tl_int32 id : {3000, 3001, 3003, 2900, 2901}) list.SetProperty(id, VaRerezValue(2));
      list.SetProperty(c.id, c.value);
      EXPECT_EQ(list.m_visibleRows, 2);
      EXPECT_EQ(list.m_columns, 2);
      EXPECT_EQ(list.m_rowCount, 1);
      EXPECT_EQ(list.m_cursorRow, 2);
      EXPECT_EQ(list.m_scrollTop, 2);
      EXPECT_EQ(list.GetCellCount(), 4);
    } else if (widget == "group") {
      // The group has been given no cursors, so 3 is not one of its ids and the current id stays
      // -1.
      ZarnMenuDlgCursorGroup group;
      group.SetProperty(c.id, c.value);
      EXPECT_TRUE(group.GetCursorIds().empty());
      EXPECT_EQ(group.m_currentCursorId, -1);
    } else {
      ZarnMenuDlgButtonGroup buttons;
      // Rows and columns differ, 2 and 3, so a value stored in the wrong one would show.
      buttons.SetProperty(3004, VaRerezValue(2));
      buttons.SetProperty(3005, VaRerezValue(3));
      buttons.SetProperty(c.id, c.value);
      EXPECT_EQ(buttons.m_rowCount, 2);
      EXPECT_EQ(buttons.m_columnCount, 3);
    }
  }
  DestroyMenuManagers();
}

// Every widget class made by name takes script-sent values of every kind for its own and
// its neighbours' ids without harm: each made, given the values, updated and destroyed.
TEST(WidgetBadInput, EveryWidgetTakesValuesOfEveryKind) {
  SetMenuManLinks(nullptr);
  MenuMan::Create();
  // With player data the comparison panel works its values through the rules.
  GameDataMan::CreateGameDataMan();
  // The extremes matter for conversion: turning a float such as 1.0e30f, infinity or NaN into an
  // integer is undefined in C++, so a widget must check the range before it converts. The smallest
  // integer is written as -0x7FFFFFFF - 1 because 0x80000000 would be an unsigned literal.
  const VaRerezValue values[] = {VaRerezValue(-1),
                                 VaRerezValue(0x7FFFFFFF),
                                 VaRerezValue(-0x7FFFFFFF - 1),
                                 VaRerezValue(3.9f),
                                 VaRerezValue(-1.0e30f),
                                 VaRerezValue(1.0e30f),
                                 VaRerezValue(std::numeric_limits<float>::quiet_NaN()),
                                 VaRerezValue(std::numeric_limits<float>::infinity()),
                                 VaRerez::VaRerezMakeStringValue(TLGetDefaultHeap(), u"text")};
  // One instance gets all of these in this order, so a value also meets the state left by the ids
  // before it.
  const tl_int32 ids[] = {1002, 1003, 1004, 2000, 2001, 2002, 2003, 2004, 2005, 2006, 2007, 2008, 2009, 2900,
                          2901, 3000, 3001, 3003, 3004, 3005, 3006, 3008, 3017, 3018, 4000, 4001, 4002, 4003,
                          5000, 6000, 6001, 6002, 6003, 7110, 7111, 7112, 7120, 7121, 8060, 8061, 8062, 8070,
                          8071, 8072, 8073, 1001, 5001, 5003, 2455, 5005, -1};
  const char16_t* classes[] = {u"ZarnMenuDlgListbox",     u"ZarnMenuDlgObjScrollBar", u"ZarnMenuDlgCursor",
                               u"ZarnMenuDlgCursorGroup", u"ZarnMenuDlgObjCursorPos", u"ZarnMenuDlgButtonGroup",
                               u"ZarnMenuDlgObjGauge",    u"ZarnMenuDlgObjSmoothGauge", u"ZarnMenuDlgObjSetColor",
                               u"ZarnMenuDlgObjIcon",     u"ZarnMenuDlgObjArrow",     u"ZarnMenuDlgYesNoMsgbox",
                               u"ZarnMenuDlgTab",         u"ZarnMenuDlgSlider",       u"ZarnMenuDlgArrowShow",
                               u"ZarnMenuDlgArrowAnim",   u"ZarnMenuDlgIcon",         u"ZarnMenuDlgObjScrollMsg",
                               u"ZarnMenuDlgKeyGuide",    u"ZarnMenuDlgOneLineHelp",  u"DmeCtrlScrollText",
                               u"ZarnMenuDlgObjItemSelect", u"ZarnMenuDlgEquipListSimple",
                               u"ZarnMenuDlgEquipListSimCustomPro"};
  TLRF::TLRuntimeClass* dialogClass = TLRF::TLRuntimeClass::FindByName(u"EzMenuDialog");
  TLRF::TLRuntimeConstructionContext context(TLGetDefaultHeap(), false);
  for (const char16_t* name : classes) {
    TLRF::TLRuntimeClass* c = TLRF::TLRuntimeClass::FindByName(name);
    ASSERT_NE(c, nullptr);
    SCOPED_TRACE(c->GetName());
    for (const VaRerezValue& value : values) {
      TLRF::TLObjectRef ref;
      c->CreateInstance(ref, &context);
      ASSERT_FALSE(ref.IsEmpty());
      // The class record decides the cast. Whatever is not a dialog is taken to be an
      // EzMenuDlgObj, so a name added to the list must derive from one of the two.
      if (c->IsDerivedFrom(dialogClass)) {
        auto* d = static_cast<EzMenu::EzMenuDialog*>(ref.object);
        for (tl_int32 id : ids) d->SetProperty(id, value);
        // Update and AdjustRect come after all the ids, so they work with whatever state the
        // extreme values left.
        d->Update(1.0f / 30.0f);
        EzMenu::EzMenuRect r{0.0f, 0.0f, 10.0f, 10.0f};
        d->AdjustRect(r);
      } else {
        auto* o = static_cast<EzMenu::EzMenuDlgObj*>(ref.object);
        for (tl_int32 id : ids) o->SetProperty(id, value);
        o->Update(1.0f / 30.0f);
        EzMenu::EzMenuRect r{0.0f, 0.0f, 10.0f, 10.0f};
        o->AdjustRect(r);
        float tex[4] = {0.0f, 0.0f, 8.0f, 8.0f};
        o->AdjustTexRect(tex);
        // Each corner packs two 16-bit halves; the shift binds before the or, so 8u | 8u << 16 is
        // 0x00080008.
        tl_uint32 corners[4] = {0u, 8u, 8u | 8u << 16, 8u << 16};
        o->AdjustTexCorners(corners);
        tl_uint32 colour = 0;
        o->AdjustColour(colour);
      }
      c->DestroyInstance(ref, nullptr);
    }
  }
  // Taken down in the reverse of the order above, the player data before the menu managers.
  GameDataMan::DeleteGameDataMan();
  DestroyMenuManagers();
}

}  // namespace
}  // namespace NS_ZARN
