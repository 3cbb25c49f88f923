// The equipment comparison panels: the base's five numbers and when they reach its
// hooks, and the upgrade shop's protector panel with its name, caption and thirteen rows
// of values before and after the upgrade, made in the panel's layout when it opens.
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "Source/GameData/GameDataMan.h"
#include "Source/Menu/MenuClassTable.h"
#include "Source/Menu/Widgets/ZarnMenuDlgEquipListSimple.h"
#include "Source/Menu/Widgets/tests/MenuWidgetFixture.h"
#include "Source/Res/Msg/MsgMan.h"
#include "Source/Res/Param/ParamTable.h"
#include "Source/Res/Param/Solo/SoloParamMan.h"
#include "tools/paramgen/ParamWriter.h"
#include "tools/paramgen/RuleParamRows.h"

namespace NS_ZARN::paneltest {

using VaRerez::VaRerezValue;

// The parameter-row dialog as the panel sees it: what each row was last given.
struct ZarnMenuDlgCustomParam : ZarnMenuDialog {
  // Calls the base first, so ids that belong to ZarnMenuDialog keep working, then notes the row
  // ids. The last value written wins, while 2509 is counted, so a test can tell how often a row
  // was redrawn as well as what it holds.
  void SetProperty(tl_int32 id, VaRerezValue value) override {
    ZarnMenuDialog::SetProperty(id, value);
    switch (id) {
      // The two compared values have to arrive as floats. An integer is recorded as -999, a number
      // in none of the expected rows, so a panel that sends the wrong type fails the comparison
      // instead of being converted quietly.
      case 2506: before = value.IsFloat() ? value.GetFloat() : -999.0f; break;
      case 2507: after = value.IsFloat() ? value.GetFloat() : -999.0f; break;
      case 2508: format = value.AsInt(); break;
      case 2330: compare = value.AsInt(); break;
      // The value is ignored; the write itself is the request to redraw.
      case 2509: ++redraws; break;
      default: break;
    }
  }
  // The start values of -1 occur nowhere among the expectations, so a row that was never written
  // can't pass for one that was given 0.
  float before = -1.0f, after = -1.0f;
  tl_int32 format = -1, compare = -1, redraws = 0;
};
// The class is registered by name so that dialogs the panel makes at run time are of this
// recording type. Without it the cast in Row() would give null and no values could be inspected.
constexpr MenuClassRow kPanelTestRows[] = {
    {"ZarnMenuDlgCustomParam", "ZarnMenuDialog", MenuClassKind::kDialog, true, 4},
};
ZARN_REGISTER_MENU_CLASS_FROM(kPanelTestRows, ZarnMenuDlgCustomParam, ZarnMenuDialog);

// The hooks of the base, counted.
struct CountingPanel : ZarnMenuDlgEquipListSimple {
  // The arguments arrive as the values of 5003, 5001, 5000 and 5005, in that order; the value of
  // 2455 isn't passed and has to be read from the panel.
  void ShowItemWithExtra(tl_int32 l, tl_int32 s, tl_int32 c, tl_int32 k) override {
    comparisons.push_back({l, s, c, k});
  }
  // Takes the same first three numbers as the comparison hook. The fourth is padded with 0 so that
  // both lists hold vectors of the same length.
  void ShowItem(tl_int32 l, tl_int32 s, tl_int32 c) override { refreshes.push_back({l, s, c, 0}); }
  // Returning true reports the set-up as done; the counter shows that property 1004 runs it
  // exactly once.
  bool QueryReady() override {
    ++setUps;
    return true;
  }
  std::vector<std::vector<tl_int32>> comparisons, refreshes;
  tl_int32 setUps = 0;
};

// Numbers not yet set are -1. Properties 5001, 5000 and 2455 run ShowItem only when the stored
// integer changes, 5003 runs it on each write, and 5005 runs ShowItemWithExtra instead.
TEST(EquipListSimple, StoresItsNumbersAndRunsItsHooksWhenTheyChange) {
  CountingPanel panel;
  panel.SetProperty(1004, VaRerezValue(0));
  EXPECT_EQ(panel.setUps, 1);
  panel.SetProperty(5001, VaRerezValue(2));
  panel.SetProperty(5001, VaRerezValue(2.7f));  // the same value: no refresh
  panel.SetProperty(5000, VaRerezValue(200000));
  // The durability isn't among the hook's arguments, so the third expected refresh repeats the
  // numbers of the second. Writing 30 again adds none, which leaves five refreshes in total.
  panel.SetProperty(2455, VaRerezValue(30));
  panel.SetProperty(2455, VaRerezValue(30));
  panel.SetProperty(5003, VaRerezValue(4));
  panel.SetProperty(5003, VaRerezValue(4));  // always refreshes
  const std::vector<std::vector<tl_int32>> refreshes = {
      {-1, 2, -1, 0}, {-1, 2, 200000, 0}, {-1, 2, 200000, 0}, {4, 2, 200000, 0}, {4, 2, 200000, 0}};
  EXPECT_EQ(panel.refreshes, refreshes);
  EXPECT_TRUE(panel.comparisons.empty());
  panel.SetProperty(5005, VaRerezValue(200105));
  ASSERT_EQ(panel.comparisons.size(), 1u);
  EXPECT_EQ(panel.comparisons[0], (std::vector<tl_int32>{4, 2, 200000, 200105}));
  EXPECT_EQ(panel.m_durability, 30);
  // The base's own properties still reach it; other ids change nothing.
  panel.SetProperty(1002, VaRerezValue(79));
  EXPECT_EQ(panel.GetWatchedIndex(), 79);
  panel.SetProperty(7777, VaRerezValue(1));
  EXPECT_EQ(panel.refreshes.size(), 5u);
  EXPECT_EQ(panel.comparisons.size(), 1u);
}

// The panel holds two texts and thirteen row objects: seven in group 0, four in group 1 and one
// each in groups 2 and 3. Their number suffixes are those of the Ins_proParam names in kRows, so a
// row added here needs an entry there as well. The bare panel has a name text but neither rows nor
// a caption.
const char kPanelLayout[] =
    "shape n Null i16:0 i16:0 i16:400 i16:400\n"
    "shape txt Text i16:0 i16:0 i16:200 i16:20 u8:1 u8:0 u16:0 i32:0 col:FFFFFFFF u16:0 u8:0 u8:2 i32:0 u32:64\n"
    "shape row Dialog i16:0 i16:0 i16:200 i16:20 u16:2 u8:1 u8:0 i32:0 col:80808080\n"
    "control st Static\n"
    "dialog panel n st 0 0 400 400 65535 65535 65535 65535 65535\n"
    "object text_param_name txt st\nobject text_param_caption txt st\n"
    "object S02_param_0_0 row st\nobject S02_param_0_1 row st\nobject S02_param_0_2 row st\n"
    "object S02_param_0_3 row st\nobject S02_param_0_4 row st\nobject S02_param_0_5 row st\n"
    "object S02_param_0_6 row st\nobject S02_param_1_0 row st\nobject S02_param_1_1 row st\n"
    "object S02_param_1_2 row st\nobject S02_param_1_3 row st\nobject S02_param_2_0 row st\n"
    "object S02_param_3_0 row st\n"
    // A panel whose layout holds none of the row objects.
    "dialog bare n st 0 0 400 400 65535 65535 65535 65535 65535\n"
    "object text_param_name txt st\n"
    "dialog S02_param0 n st 0 0 200 20 65535 65535 65535 65535 65535\n"
    "object text_param_before txt st\nobject text_param_after txt st\n";

class CustomProPanelTest : public widgettest::MenuWidgetTest {
 protected:
  // The managers must exist before the banks and the parameter table are handed to them, and the
  // layout is loaded last. A failed ASSERT here ends the set-up at once, but one inside Bank()
  // leaves only Bank(), and the set-up goes on.
  void SetUp() override {
    MenuWidgetTest::SetUp();
    ASSERT_TRUE(CreateParamManagers());
    ASSERT_TRUE(MsgMan::Create());
    // The name is stored under the full id 200105, but the caption and the parameter row under
    // 200100. The test therefore also covers the step from 200105 down to 200100: a caption looked
    // up by the full id would not be found.
    Bank(12, {{200105, true, "Knight Helm+5"}});
    Bank(22, {{200100, true, "A knight's helm"}});
    using paramgen::RuleRow;
    const paramgen::RuleParamType& type = paramgen::EquipParamProtectorType();
    RuleRow before(type), after(type);
    // The two rows differ in each value the panel should take from its own side, so mixing up the
    // sides shows. The three percentages are equal on both.
    before.Set("maxDurability", 100).Set("saToughness", 20).Set("weight", 3.5f).Set("slotKind", 1);
    before.Set("defensePhysical", 100).Set("defenseMagic", 50).Set("defenseFire", 40).Set("defenseLightning", 30);
    before.Set("kind1Percent", 10).Set("kind2Percent", -20).Set("kind3Percent", 0);
    before.Set("resist0", 10).Set("resist2", 20).Set("resist3", 30);
    // The toughness of 25 must not appear in the panel: at the factor 0.7 it would give 17.5,
    // while 14 (20 * 0.7) is expected on both sides.
    after.Set("maxDurability", 120).Set("saToughness", 25).Set("weight", 4.0f).Set("slotKind", 1);
    after.Set("defensePhysical", 120).Set("defenseMagic", 60).Set("defenseFire", 50).Set("defenseLightning", 40);
    after.Set("kind1Percent", 10).Set("kind2Percent", -20).Set("kind3Percent", 0);
    after.Set("resist0", 20).Set("resist2", 30).Set("resist3", 40);
    // Widens the table name character by character, which is correct only for plain ASCII names.
    const std::u16string name(type.tableName, type.tableName + std::strlen(type.tableName));
    const paramgen::Bytes bytes = paramgen::WriteParamTable(paramgen::RuleParamTable(type, {{200000, before}, {200100, after}}));
    ASSERT_NE(nullptr, ParamMan::GetInstance()->LoadParam(name.c_str(), bytes.data(), static_cast<tl_uint32>(bytes.size())));
    Load(kPanelLayout);
  }
  // The base is torn down first, while the managers its dialogs may use still exist. GameDataMan
  // is deleted here even for tests that never created it, so the call has to cope with that.
  void TearDown() override {
    MenuWidgetTest::TearDown();
    GameDataMan::DeleteGameDataMan();
    MsgMan::Shutdown();
    ResNameHashTable& t = const_cast<ResNameHashTable&>(ParamMan::GetInstance()->GetTable());
    // Each table is taken out of the hash table before it is deleted, so no entry is left pointing
    // at freed memory. This relies on ForEach allowing the current element to be removed. The cast
    // is needed because GetTable() gives only const access.
    t.ForEach([&t](ResCap* c) {
      t.Remove(c);
      TLDelete(c);
    });
    DestroyParamManagers();
  }
  static void Bank(tl_int32 number, const std::vector<paramgen::MsgEntry>& entries) {
    paramgen::MsgBankFile f;
    f.entries = entries;
    const paramgen::Bytes b = paramgen::WriteMsgBank(f);
    ASSERT_TRUE(MsgMan::GetInstance()->SetBank(number, b.data(), static_cast<tl_uint32>(b.size()), u"test"));
  }
  // Opening alone isn't enough: property 1004 runs the set-up, as the base's test shows. A failed
  // open gives null, which callers check.
  ZarnMenuDlgEquipListSimCustomPro* OpenPanel() {
    auto* panel = Open<ZarnMenuDlgEquipListSimCustomPro>(u"P", u"panel", u"ZarnMenuDlgEquipListSimCustomPro");
    if (panel) panel->SetProperty(1004, VaRerezValue(0));
    return panel;
  }
  // Searches the whole menu system, not one panel. Null means either that no dialog has the name
  // or that it is of another class.
  ZarnMenuDlgCustomParam* Row(const char16_t* name) {
    return dynamic_cast<ZarnMenuDlgCustomParam*>(system.FindDialog(name));
  }
  // The buffer starts zeroed, so a missing object reads as an empty string, the same as an object
  // without text.
  std::u16string TextOf(EzMenu::EzMenuDialog* d, const char16_t* name) {
    tl_wchar buffer[64] = {};
    if (EzMenu::EzMenuDlgObj* o = d->FindDlgObj(name)) o->GetText(buffer, 64);
    return buffer;
  }
};

// One entry per row dialog: its instance name, the values expected on both sides and the number
// format. Only the toughness row uses format 0.
const struct RowCase {
  const char16_t* name;
  float before, after;
  tl_int32 format;
} kRows[] = {
    // The defences at the durability factor 0.7 (30 of 100): physical as it stands, then
    // with the second (-20 %), first (+10 %) and third (0 %) kind adjustments, then magic,
    // fire and lightning.
    {u"Ins_proParam_0_0", 70.0f, 84.0f, 2},
    {u"Ins_proParam_0_1", 56.0f, 67.2f, 2},
    {u"Ins_proParam_0_2", 77.0f, 92.4f, 2},
    {u"Ins_proParam_0_3", 70.0f, 84.0f, 2},
    {u"Ins_proParam_0_4", 35.0f, 42.0f, 2},
    {u"Ins_proParam_0_5", 28.0f, 35.0f, 2},
    {u"Ins_proParam_0_6", 21.0f, 28.0f, 2},
    // The SA toughness of the protector being upgraded on both sides.
    {u"Ins_proParam_1_0", 14.0f, 14.0f, 0},
    // The resistance gains of kinds 2, 0 and 3.
    {u"Ins_proParam_1_1", 14.0f, 21.0f, 2},
    {u"Ins_proParam_1_2", 7.0f, 14.0f, 2},
    {u"Ins_proParam_1_3", 21.0f, 28.0f, 2},
    // Maximum durabilities and weights, unscaled.
    {u"Ins_proParam_2_0", 100.0f, 120.0f, 2},
    {u"Ins_proParam_3_0", 3.5f, 4.0f, 2},
};

TEST_F(CustomProPanelTest, ComparesTheProtectorBeforeAndAfterItsUpgrade) {
  GameDataMan::CreateGameDataMan();
  ZarnMenuDlgEquipListSimCustomPro* panel = OpenPanel();
  ASSERT_NE(panel, nullptr);
  EXPECT_EQ(panel->GetRuntimeClass()->GetBaseClass(), ZarnMenuDlgEquipListSimple::GetRuntimeClassStatic());
  // Each name is 16 characters long, which is what the narrowing for the failure message counts
  // on.
  for (const RowCase& r : kRows) ASSERT_NE(Row(r.name), nullptr) << std::string(r.name, r.name + 16);
  // The stored numbers alone redraw nothing.
  panel->SetProperty(5001, VaRerezValue(0));
  panel->SetProperty(5000, VaRerezValue(200000));
  // With 30 of 100 left the factor is 0.7, and it scales both sides: physical defence 120 after
  // the upgrade gives 84, although 30 of its own maximum of 120 would be another ratio.
  panel->SetProperty(2455, VaRerezValue(30));
  EXPECT_EQ(Row(u"Ins_proParam_0_0")->redraws, 0);
  EXPECT_EQ(TextOf(panel, u"text_param_name"), u"");
  // This write starts the comparison, so the other numbers have to be set before it.
  panel->SetProperty(5005, VaRerezValue(200105));
  EXPECT_EQ(TextOf(panel, u"text_param_name"), u"Knight Helm+5");
  EXPECT_EQ(TextOf(panel, u"text_param_caption"), u"A knight's helm");
  for (const RowCase& r : kRows) {
    const ZarnMenuDlgCustomParam* row = Row(r.name);
    SCOPED_TRACE(std::string(r.name, r.name + 16));
    ASSERT_NE(row, nullptr);
    // Scaling by 0.7 isn't exact in binary floats, hence the tolerance.
    EXPECT_NEAR(row->before, r.before, 1e-4);
    EXPECT_NEAR(row->after, r.after, 1e-4);
    EXPECT_EQ(row->format, r.format);
    EXPECT_EQ(row->compare, 0);
    EXPECT_EQ(row->redraws, 1);
    EXPECT_TRUE(row->IsVisible());
  }
  // Nothing to compare: the texts of id -1, every row 0 against 0.
  panel->SetProperty(5001, VaRerezValue(-1));
  // The same value as before still runs the comparison; each row's redraw count of 2 below proves
  // it.
  panel->SetProperty(5005, VaRerezValue(200105));
  EXPECT_EQ(TextOf(panel, u"text_param_name"), u"?ProtectorName?");
  EXPECT_EQ(TextOf(panel, u"text_param_caption"), u"?ProtectorInfo?");
  for (const RowCase& r : kRows) {
    ASSERT_NE(Row(r.name), nullptr);
    EXPECT_EQ(Row(r.name)->before, 0.0f);
    EXPECT_EQ(Row(r.name)->after, 0.0f);
    EXPECT_EQ(Row(r.name)->redraws, 2);
  }
}

// GameDataMan is never created here. The texts don't depend on it, but the rows exist and must
// stay undrawn.
TEST_F(CustomProPanelTest, WithoutPlayerDataOnlyTheTextsAreShown) {
  ZarnMenuDlgEquipListSimCustomPro* panel = OpenPanel();
  ASSERT_NE(panel, nullptr);
  panel->SetProperty(5001, VaRerezValue(0));
  panel->SetProperty(5000, VaRerezValue(200000));
  panel->SetProperty(5005, VaRerezValue(200105));
  EXPECT_EQ(TextOf(panel, u"text_param_name"), u"Knight Helm+5");
  for (const RowCase& r : kRows) {
    ASSERT_NE(Row(r.name), nullptr);
    EXPECT_EQ(Row(r.name)->redraws, 0);
  }
}

TEST_F(CustomProPanelTest, APanelWithoutRowObjectsMakesNoRowsAndStillShowsItsTexts) {
  GameDataMan::CreateGameDataMan();
  auto* panel = Open<ZarnMenuDlgEquipListSimCustomPro>(u"B", u"bare", u"ZarnMenuDlgEquipListSimCustomPro");
  ASSERT_NE(panel, nullptr);
  // This panel is opened without property 1004, so the set-up is called directly. Missing row
  // objects must not make it fail.
  EXPECT_TRUE(panel->QueryReady());
  for (const RowCase& r : kRows) EXPECT_EQ(Row(r.name), nullptr);
  panel->SetProperty(5001, VaRerezValue(0));
  panel->SetProperty(5000, VaRerezValue(200000));
  panel->SetProperty(5005, VaRerezValue(200105));
  EXPECT_EQ(TextOf(panel, u"text_param_name"), u"Knight Helm+5");
}

TEST_F(CustomProPanelTest, ARowIsShownOrHiddenByItsInstanceName) {
  ZarnMenuDlgEquipListSimCustomPro* panel = OpenPanel();
  ASSERT_NE(panel, nullptr);
  ZarnMenuDlgCustomParam* row = Row(u"Ins_proParam_1_0");
  ASSERT_NE(row, nullptr);
  // The arguments after the dialog are visibility, before, after, format and the comparison flag.
  // Hiding returns without a redraw.
  ShowCustomParamRow(u"Ins_proParam_1_0", panel, false, 1.0f, 2.0f, 0, true);
  EXPECT_FALSE(row->IsVisible());
  EXPECT_EQ(row->redraws, 0);
  ShowCustomParamRow(u"Ins_proParam_1_0", panel, true, 1.5f, 2.5f, 1, true);
  EXPECT_TRUE(row->IsVisible());
  EXPECT_EQ(row->before, 1.5f);
  EXPECT_EQ(row->after, 2.5f);
  EXPECT_EQ(row->format, 1);
  EXPECT_EQ(row->compare, 1);
  EXPECT_EQ(row->redraws, 1);
  // No such row, no dialog, no name: nothing happens.
  ShowCustomParamRow(u"Ins_proParam_9_9", panel, true, 1.0f, 1.0f, 0, false);
  ShowCustomParamRow(u"Ins_proParam_1_0", nullptr, true, 1.0f, 1.0f, 0, false);
  ShowCustomParamRow(nullptr, panel, true, 1.0f, 1.0f, 0, false);
  // The count is still 1, so none of the three calls above reached this row.
  EXPECT_EQ(row->redraws, 1);
}

}  // namespace NS_ZARN::paneltest
