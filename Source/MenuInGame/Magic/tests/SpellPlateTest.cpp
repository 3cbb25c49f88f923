// The spell screens' plates, tab strip and skill details driven in a real menu system:
// which slot dialog a plate shows and what it hands it, the names a plate answers to,
// the tab cursor, and the skill check's one hand-over per opening and its close.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "Source/MenuInGame/Magic/ZarnMenuDlgSpellPlate.h"
#include "Source/Menu/MenuClassTable.h"
#include "Source/Menu/TestSupport/MenuScriptDriver.h"
#include "tools/menulayout/MenuLayoutWriter.h"

namespace NS_ZARN {
namespace spellplatetest {

const char kLayout[] =
    "shape n Null i16:0 i16:0 i16:1280 i16:720\n"
    "shape c0 Null i16:0 i16:0 i16:40 i16:20\n"
    "shape c1 Null i16:100 i16:0 i16:140 i16:20\n"
    "shape c2 Null i16:200 i16:0 i16:240 i16:20\n"
    "control st Static\n"
    "dialog plate n st 0 0 400 40 65535 65535 65535 65535 65535\n"
    "dialog slot n st 0 0 400 40 65535 65535 65535 65535 65535\n"
    "dialog tab n st 0 0 400 40 65535 65535 65535 65535 65535\n"
    "object tab_cursor c0 st\nobject tab_cursor0_0 c0 st\nobject tab_cursor0_1 c1 st\nobject tab_cursor0_2 c2 st\n";

// A slot dialog (and the skill details dialog) as the plates see it: every property it
// was handed, in order.
struct MagicSlotRecorder : ZarnMenuDialog {
  void SetProperty(tl_int32 id, VaRerez::VaRerezValue value) override { handed.push_back({id, value.AsInt()}); }
  std::vector<std::pair<tl_int32, tl_int32>> handed;
};
constexpr MenuClassRow kMagicTestRows[] = {
    {"MagicSlotRecorder", "ZarnMenuDialog", MenuClassKind::kDialog, true, 4},
};
ZARN_REGISTER_MENU_CLASS_FROM(kMagicTestRows, MagicSlotRecorder, ZarnMenuDialog);
using Handed = std::vector<std::pair<tl_int32, tl_int32>>;

class SpellPlateTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const gwtools::MenuLayoutResult layout = gwtools::WriteMenuLayout(kLayout);
    ASSERT_TRUE(layout.ok) << layout.error;
    ASSERT_TRUE(d.AddLayout(u"magic", layout.bytes));
  }
  // A plate under its own name and its three slot dialogs; the plate told its number and
  // values A 1234 and B 3.
  MenuPlateDialog* OpenPlate(const std::u16string& name, const std::u16string& className, const std::u16string& slot,
                             tl_int32 n) {
    auto* plate = dynamic_cast<MenuPlateDialog*>(d.Open(name, u"plate", className));
    for (int i = 1; i <= 3; ++i) {
      slots[i - 1] = dynamic_cast<MagicSlotRecorder*>(d.Open(Slot(slot, n, i), u"slot", u"MagicSlotRecorder"));
      if (slots[i - 1]) slots[i - 1]->handed.clear();
    }
    if (plate) {
      d.SendProperty(name, MenuPlateDialog::kNumberProperty, n);
      d.SendProperty(name, MenuPlateDialog::kValueAProperty, 1234);
      d.SendProperty(name, MenuPlateDialog::kValueBProperty, 3);
    }
    return plate;
  }
  static std::u16string Slot(const std::u16string& pattern, tl_int32 n, int i) {
    return pattern + std::u16string(1, static_cast<char16_t>(u'0' + n)) + u"_" +
           std::u16string(1, static_cast<char16_t>(u'0' + i));
  }
  std::string Shown() const {
    std::string s;
    for (const MagicSlotRecorder* slot : slots) s += slot && slot->IsVisible() ? '1' : '0';
    return s;
  }

  menudriver::MenuScriptDriver d;
  MagicSlotRecorder* slots[3] = {};
};

TEST_F(SpellPlateTest, APlateShowsOneSlotDialogAndHandsItItsValues) {
  const struct {
    const char16_t *plate, *className, *slot;
  } kinds[] = {{u"spell_list2_set", u"ZarnMenuDlgSpellPlate", u"magic_listslot"},
               {u"spell_equip2_set", u"ZarnMenuDlgSpellPlate", u"magic_equipslot"},
               {u"list_plate2_set", u"ZarnMenuDlgObjSkillPlate", u"skill_listslot"},
               {u"equip_plate2_set", u"ZarnMenuDlgObjSkillPlate", u"skill_equipslot"}};
  // (k, slots shown, the slot handed values and what it was handed)
  const bool equipped[4] = {false, true, false, true};
  const struct {
    tl_int32 k;
    const char* shown;
    int at;
    bool full;
  } cases[] = {{2, "010", 1, true}, {3, "001", 2, true}, {-1, "100", 0, false}, {1, "100", 0, true},
               {0, "000", -1, false}, {4, "111", -1, false}, {-2, "111", -1, false}};
  for (int kindIndex = 0; kindIndex < 4; ++kindIndex) {
    const auto& kind = kinds[kindIndex];
    SCOPED_TRACE(kindIndex);
    for (const auto& c : cases) {
      SCOPED_TRACE(c.k);
      MenuPlateDialog* plate = OpenPlate(kind.plate, kind.className, kind.slot, 2);
      ASSERT_NE(nullptr, plate);
      for (MagicSlotRecorder* slot : slots) ASSERT_NE(nullptr, slot);
      for (MagicSlotRecorder* slot : slots) slot->SetVisible(true);
      d.SendProperty(kind.plate, MenuPlateDialog::kShowProperty, c.k);
      EXPECT_EQ(Shown(), c.shown);
      for (int i = 0; i < 3; ++i) {
        Handed expected;
        if (i == c.at && c.full) expected = {{8034, equipped[kindIndex] ? 1 : 0}, {8031, 1234}, {8030, 3}};
        if (i == c.at && !c.full) expected = {{8031, -1}, {8030, 3}};
        EXPECT_EQ(slots[i]->handed, expected) << "slot " << i + 1;
      }
      d.Close(kind.plate);
      for (int i = 1; i <= 3; ++i) d.Close(Slot(kind.slot, 2, i));
    }
  }
}

TEST_F(SpellPlateTest, APlateOfAnotherNameOrWithoutItsSlotsIgnoresShow) {
  // A spell plate named like a skill plate, and a plate whose number does not match its name.
  for (const auto& [plate, n] : {std::pair<std::u16string, tl_int32>{u"list_plate1_set", 1}, {u"spell_list1_set", 3}}) {
    ASSERT_NE(nullptr, OpenPlate(plate, u"ZarnMenuDlgSpellPlate", u"magic_listslot", n));
    for (MagicSlotRecorder* slot : slots) slot->SetVisible(true);
    d.SendProperty(plate, MenuPlateDialog::kShowProperty, 2);
    EXPECT_EQ(Shown(), "111");
    for (MagicSlotRecorder* slot : slots) EXPECT_TRUE(slot->handed.empty());
    d.Close(plate);
    for (int i = 1; i <= 3; ++i) d.Close(Slot(u"magic_listslot", n, i));
  }
  // The third slot dialog missing: nothing changes in the other two.
  ASSERT_NE(nullptr, OpenPlate(u"spell_list1_set", u"ZarnMenuDlgSpellPlate", u"magic_listslot", 1));
  d.Close(Slot(u"magic_listslot", 1, 3));
  slots[0]->SetVisible(true);
  slots[1]->SetVisible(true);
  d.SendProperty(u"spell_list1_set", MenuPlateDialog::kShowProperty, 2);
  EXPECT_TRUE(slots[0]->IsVisible());
  EXPECT_TRUE(slots[1]->IsVisible());
  EXPECT_TRUE(slots[1]->handed.empty());
}

TEST_F(SpellPlateTest, TheSpellTabPlacesItsCursorOnTheCurrentTab) {
  ASSERT_NE(nullptr, d.Open(u"spelltab", u"tab", u"ZarnMenuDlgSpellTab"));
  EzMenu::EzMenuDialog* tab = d.Find(u"spelltab");
  auto left = [&] { return tab->FindDlgObj(u"tab_cursor")->GetRect().left; };
  for (tl_int32 t : {2, 1, 5}) {
    d.SetState(ZarnMenuDlgSpellTab::kTabState, t);
    d.SendProperty(u"spelltab", ZarnMenuDlgSpellTab::kPlaceCursorProperty, 0);
    EXPECT_EQ(left(), t == 5 ? 100.0f : 100.0f * static_cast<float>(t)) << "tab " << t << " (5 has no cell)";
  }
}

TEST_F(SpellPlateTest, TheSkillCheckHandsItsEntryOverOncePerOpeningAndClosesOnCancel) {
  auto* check = dynamic_cast<ZarnMenuDlgSkillCheck*>(d.Open(u"skillcheck", u"plate", u"ZarnMenuDlgSkillCheck"));
  auto* details = dynamic_cast<MagicSlotRecorder*>(
      d.Open(ZarnMenuDlgSkillCheck::kDetailsDialog, u"slot", u"MagicSlotRecorder"));
  ASSERT_NE(nullptr, check);
  ASSERT_NE(nullptr, details);
  details->handed.clear();
  d.system.ActivateDialog(u"skillcheck", true);
  // State 86 at -1: the opening sends nothing.
  d.SetState(ZarnMenuDlgSkillCheck::kEntryState, -1);
  d.SetState(ZarnMenuDlgSkillCheck::kReturnValueState, 9);
  d.Frame();
  EXPECT_EQ(check->open, 1);
  EXPECT_TRUE(details->handed.empty());
  d.SetState(ZarnMenuDlgSkillCheck::kEntryState, 6);
  d.Frame();
  EXPECT_TRUE(details->handed.empty()) << "the entry goes over only on the opening frame";
  EXPECT_EQ(d.State(ZarnMenuDlgSkillCheck::kReturnState), 0);
  d.Frame({151});
  EXPECT_EQ(check->open, 0);
  EXPECT_EQ(d.State(ZarnMenuDlgSkillCheck::kReturnState), 9);
  // Hidden, it stays closed; shown again it opens once more, and 160 closes it too.
  check->SetVisible(false);
  d.Frame();
  EXPECT_EQ(check->open, 0);
  check->SetVisible(true);
  d.SetState(ZarnMenuDlgSkillCheck::kReturnValueState, 4);
  d.Frame({160});
  EXPECT_EQ(check->open, 1) << "the opening frame reads no input";
  EXPECT_EQ(details->handed, (Handed{{1, 6}}));
  d.Frame({160});
  EXPECT_EQ(check->open, 0);
  EXPECT_EQ(d.State(ZarnMenuDlgSkillCheck::kReturnState), 4);
}

}  // namespace spellplatetest
}  // namespace NS_ZARN
