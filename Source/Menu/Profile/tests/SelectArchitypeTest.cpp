// The archetype choice: the two cursor rows, the archetypes cycling with their name
// texts, the attribute panel from the class rows, decide and back, the opening fade and
// the general dialog's answer.
#include <cstring>
#include <string>

#include "ClassLibrary/Core/Kernel/Memory/TLNew.h"
#include "Source/GameData/GameDataMan.h"
#include "Source/GameData/PlayerGameData.h"
#include "Source/Menu/FadeMan.h"
#include "Source/Menu/GenDlgCtrl.h"
#include "Source/Menu/Profile/ZarnMenuDlgSelectArchitype.h"
#include "Source/Menu/Widgets/tests/MenuWidgetFixture.h"
#include "Source/Res/Msg/MsgMan.h"
#include "Source/Res/Param/ParamTable.h"
#include "Source/Res/Param/Solo/SoloParamMan.h"
#include "tools/paramgen/ParamWriter.h"
#include "tools/paramgen/RuleParamRows.h"

namespace NS_ZARN::widgettest {
namespace archetype {

using VaRerez::VaRerezValue;

// Updates advance by a thirtieth of a second, so the 29 frames the fade test asks for stand for
// about 0.97 seconds.
constexpr float kFrame = 1.0f / 30.0f;

// The two row shapes lie at different heights (tops 200 and 400) and the cursor starts at 0, so a
// comparison of tops tells which row the cursor stands on. The nested dialog has nine text
// objects, text_param0 to text_param8, which the panel fills.
const char kArchetypeLayout[] =
    "shape n Null i16:0 i16:0 i16:1280 i16:720\n"
    "shape cur Null i16:0 i16:0 i16:10 i16:10\n"
    "shape r1 Null i16:100 i16:200 i16:300 i16:230\n"
    "shape r2 Null i16:100 i16:400 i16:300 i16:430\n"
    "shape msg Text i16:400 i16:300 i16:880 i16:360 u8:1 u8:0 u16:0 i32:0 col:00FFFFFF u16:0 u8:0 u8:2 i32:0 u32:255\n"
    "shape nest Dialog i16:0 i16:0 i16:400 i16:400 u16:1 u8:1 u8:0 i32:0 col:80808080\n"
    "control st Static\n"
    "control graph ZarnMenuDlgProfileParam\n"
    "dialog arch n st 0 0 1280 720 65535 65535 65535 65535 65535\n"
    "object cursor cur st\nobject cursor1_0 r1 st\nobject cursor2_0 r2 st\n"
    "object text_param_architype msg st\nobject T06_graph nest graph\n"
    "dialog graphrows n st 0 0 400 400 65535 65535 65535 65535 65535\n"
    "object cursor cur st\n"
    "object text_param0 msg st\nobject text_param1 msg st\nobject text_param2 msg st\nobject text_param3 msg st\n"
    "object text_param4 msg st\nobject text_param5 msg st\nobject text_param6 msg st\nobject text_param7 msg st\n"
    "object text_param8 msg st\n";

std::string TextOf(const EzMenu::EzMenuDialog* dialog, const tl_wchar* name) {
  const EzMenu::EzMenuDlgObj* object = dialog ? dialog->FindDlgObj(name) : nullptr;
  if (!object) return "<none>";
  tl_wchar buffer[64] = {};
  object->GetText(buffer, 64);
  std::string out;
  for (tl_int32 i = 0; buffer[i]; ++i) out += static_cast<char>(buffer[i]);
  return out;
}

// Builds a complete screen for each test: parameter rows, messages, a local player and the opened
// dialog with its nested panel. Tests drive it with Tap or direct calls and read the result from
// the text objects, the dialog's fields and the menu states.
class SelectArchitypeTest : public MenuWidgetTest {
 protected:
  // The dialog is opened last, so that the rows, the name texts and the soul level are already in
  // place when it first asks for them.
  void SetUp() override {
    MenuWidgetTest::SetUp();
    ASSERT_TRUE(CreateParamManagers());
    ASSERT_TRUE(MsgMan::Create());
    paramgen::MsgBankFile other;
    // The message order differs from the archetype order. Archetypes 0, 1, 2 and 3 are expected to
    // show Knight, Thief, Mage and Cleric, which are the ids 32120, 32122, 32123 and 32121, so a
    // plain "first id plus archetype" would fail the cycling test.
    other.entries = {{32120, true, "Knight"}, {32121, true, "Cleric"}, {32122, true, "Thief"}, {32123, true, "Mage"}};
    const paramgen::Bytes b = paramgen::WriteMsgBank(other);
    ASSERT_TRUE(MsgMan::GetInstance()->SetBank(77, b.data(), static_cast<tl_uint32>(b.size()), u"other"));
    paramgen::RuleRow knight(paramgen::CharaInitParamType());
    // All eight values differ, so two swapped panel lines would be noticed. The 200 does not fit a
    // signed byte and would show as -56 if it were read as one.
    knight.Set("baseVitality", 11).Set("baseWillpower", 12).Set("baseEndurance", 13).Set("baseStrength", 14);
    knight.Set("baseDexterity", 15).Set("baseMagic", 16).Set("baseFaith", 17).Set("baseLuck", 200);
    paramgen::RuleRow mage(paramgen::CharaInitParamType());
    mage.Set("baseVitality", 9).Set("baseMagic", 30);
    // Archetypes 1 and 3 get no row on purpose; the panel test steps onto 1 to see that the old
    // values stay.
    LoadRows({{0, knight}, {2, mage}});
    GameDataMan::CreateGameDataMan();
    GameDataMan::GetInstance()->GetLocalPlayerGameData()->param.SoulLv = 7;
    GenDlgCtrl::Get().Init(nullptr);
    Load(kArchetypeLayout);
    dialog = Open<ZarnMenuDlgSelectArchitype>(u"A", u"arch", u"ZarnMenuDlgSelectArchitype");
    ASSERT_NE(dialog, nullptr);
    dialog->SetVisible(true);
    dialog->SetActive(true);
    graph = dialog->FindDlgObj(u"T06_graph") ? dialog->FindDlgObj(u"T06_graph")->GetNestedDialog() : nullptr;
    ASSERT_NE(graph, nullptr);
  }
  // Undoes SetUp while the parameter managers still exist: the loaded tables are taken out and
  // freed first, and the managers go afterwards.
  void TearDown() override {
    GameDataMan::DeleteGameDataMan();
    MsgMan::Shutdown();
    ResNameHashTable& t = const_cast<ResNameHashTable&>(ParamMan::GetInstance()->GetTable());
    t.ForEach([&t](ResCap* c) {
      // The cap leaves the table before it is freed, so the table holds no pointer to deleted
      // memory.
      t.Remove(c);
      TLDelete(c);
    });
    DestroyParamManagers();
    MenuWidgetTest::TearDown();
  }
  void LoadRows(const std::map<std::uint32_t, paramgen::RuleRow>& rows) {
    const paramgen::RuleParamType& type = paramgen::CharaInitParamType();
    const paramgen::Bytes bytes = paramgen::WriteParamTable(paramgen::RuleParamTable(type, rows));
    // Widens the table name character by character, since LoadParam is given a wide name.
    const std::u16string name(type.tableName, type.tableName + std::strlen(type.tableName));
    ASSERT_NE(nullptr, ParamMan::GetInstance()->LoadParam(name.c_str(), bytes.data(), static_cast<tl_uint32>(bytes.size())));
  }
  // One frame with the bits held, the next with none.
  void Tap(tl_int32 bit) {
    // The released frame lets the next Tap of the same bit count as a new press, so two Taps of
    // 136 move two archetypes on.
    Press({bit});
    dialog->Update(kFrame);
    Press({});
    dialog->Update(kFrame);
  }
  std::string Name() const { return TextOf(dialog, u"text_param_architype"); }
  std::string Param(tl_int32 i) const {
    tl_wchar name[16];
    const std::string n = "text_param" + std::to_string(i);
    // The bound includes n.size(), so the terminating zero is copied too.
    for (size_t k = 0; k <= n.size(); ++k) name[k] = static_cast<tl_wchar>(n.c_str()[k]);
    return TextOf(graph, name);
  }

  ZarnMenuDlgSelectArchitype* dialog = nullptr;
  EzMenu::EzMenuDialog* graph = nullptr;
};

// Six taps go once round to the right and then two steps back over the wrap, ending on archetype
// 2, which the confirm-row checks below expect to find unchanged.
TEST_F(SelectArchitypeTest, LeftAndRightCycleTheArchetypesWithTheirNamesOnTheArchetypeRowOnly) {
  EXPECT_EQ(dialog->cursorRow, 1);
  EXPECT_EQ(dialog->archetype, 0);
  struct Step {
    tl_int32 bit;
    tl_int32 archetype;
    const char* name;
  };
  // Right (136) counts up and wraps from 3 to 0; left (137) counts down and wraps from 0 to 3.
  for (const Step& s : {Step{136, 1, "Thief"}, Step{136, 2, "Mage"}, Step{136, 3, "Cleric"}, Step{136, 0, "Knight"},
                        Step{137, 3, "Cleric"}, Step{137, 2, "Mage"}}) {
    Tap(s.bit);
    EXPECT_EQ(dialog->archetype, s.archetype) << s.bit;
    EXPECT_EQ(Name(), s.name) << s.bit;
  }
  // On the confirm row left and right change nothing.
  Tap(143);
  ASSERT_EQ(dialog->cursorRow, 2);
  Tap(136);
  Tap(137);
  EXPECT_EQ(dialog->archetype, 2);
  EXPECT_EQ(Name(), "Mage");
  // The indices just outside 0 to 3 give text id 0 instead of a neighbouring message.
  EXPECT_EQ(ZarnMenuDlgSelectArchitype::ArchetypeNameText(4), 0);
  EXPECT_EQ(ZarnMenuDlgSelectArchitype::ArchetypeNameText(-1), 0);
}

// Covers both kinds of movement from row 1. For example, 135 goes to row 2 and a second 135 stays
// there, while 143 from row 2 comes round to row 1.
TEST_F(SelectArchitypeTest, TheRowsMoveBySinglePressAndByRepeatAndTheCursorFollows) {
  struct Step {
    tl_int32 bit;
    tl_int32 row;
  };
  // 143/142 toggle between the rows; 135 stops at the confirm row, 134 at the archetype row.
  for (const Step& s : {Step{135, 2}, Step{135, 2}, Step{143, 1}, Step{134, 1}, Step{142, 2}, Step{134, 1},
                        Step{143, 2}, Step{142, 1}}) {
    Tap(s.bit);
    EXPECT_EQ(dialog->cursorRow, s.row) << s.bit;
    const EzMenu::EzMenuDlgObj* cursor = dialog->FindDlgObj(u"cursor");
    const EzMenu::EzMenuDlgObj* target = dialog->FindDlgObj(s.row == 1 ? u"cursor1_0" : u"cursor2_0");
    EXPECT_EQ(cursor->GetRect().top, target->GetRect().top) << s.bit;
  }
}

// State 39 carries the screen's progress (1 opening, 2 selecting, 3 asking to leave, 0 ended) and
// state 89 its result. The result is the archetype plus one, so archetype 2 reports 3 and a 0
// stays free to mean that nothing was chosen.
TEST_F(SelectArchitypeTest, DecideOnlyOnTheConfirmRowReportsTheArchetypeAndBackAsksToLeave) {
  menu->SetState(39, 2);
  menu->SetState(89, 0);
  Tap(136);
  Tap(136);  // archetype 2
  Tap(150);  // decide on the archetype row: nothing
  EXPECT_EQ(menu->GetState(39), 2);
  EXPECT_EQ(menu->GetState(89), 0);
  Tap(143);
  Tap(150);
  EXPECT_EQ(menu->GetState(39), 0);
  EXPECT_EQ(menu->GetState(89), 3);
  // The operation on its own: archetype 3 on the confirm row gives 4; on row 1 nothing.
  menu->SetState(39, 2);
  menu->SetState(89, 0);
  // The fields are set directly, so Decide is checked without any input or frame in between.
  dialog->archetype = 3;
  dialog->cursorRow = 1;
  dialog->Decide();
  EXPECT_EQ(menu->GetState(89), 0);
  dialog->cursorRow = 2;
  dialog->Decide();
  EXPECT_EQ(menu->GetState(89), 4);
  EXPECT_EQ(menu->GetState(39), 0);
  Tap(151);
  EXPECT_EQ(menu->GetState(39), 3);
  menu->SetState(39, 2);
  ZarnMenuDlgSelectArchitype::SetCancelled();
  EXPECT_EQ(menu->GetState(39), 3);
}

// The panel must take over a whole row when there is one and leave its texts alone when there is
// none.
TEST_F(SelectArchitypeTest, ThePanelShowsTheRowsAttributesAndTheSoulLevelAndKeepsThemWithoutARow) {
  dialog->Refresh();
  const char* knight[9] = {"11", "12", "13", "14", "15", "16", "17", "200", "7"};
  for (tl_int32 i = 0; i < 9; ++i) EXPECT_EQ(Param(i), knight[i]) << i;
  EXPECT_FALSE(graph->FindDlgObj(u"cursor")->IsVisible());
  Tap(136);  // archetype 1 has no row: the values stay
  for (tl_int32 i = 0; i < 9; ++i) EXPECT_EQ(Param(i), knight[i]) << i;
  Tap(136);  // archetype 2
  EXPECT_EQ(Param(0), "9");
  EXPECT_EQ(Param(5), "30");
  // The mage row never sets luck, so the 0 must replace the knight's 200; a panel that skipped
  // unset fields would still show 200.
  EXPECT_EQ(Param(7), "0");
  auto* panel = dynamic_cast<ZarnMenuDlgProfileParam*>(dialog->FindDlgObj(u"T06_graph"));
  ASSERT_NE(panel, nullptr);
  // Property 8111 does not select a row: with 0 the panel would otherwise go back to the knight's
  // 11. Property 8110 does, and its 0.9 becomes row 0.
  panel->SetProperty(8111, VaRerezValue(0));
  EXPECT_EQ(Param(0), "9");
  // A float id is truncated.
  panel->SetProperty(8110, VaRerezValue(0.9f));
  EXPECT_EQ(Param(0), "11");
  // Without a local player the soul level shows 0.
  GameDataMan::DeleteGameDataMan();
  panel->Load(2);
  EXPECT_EQ(panel->values[8], 0);
  // TearDown deletes the game data again, so an instance is put back for it.
  GameDataMan::CreateGameDataMan();
}

// State 39 at 1 starts the opening; the dialog itself moves it to 2 once the fade has run out.
TEST_F(SelectArchitypeTest, TheOpeningFadesInAndOnlyThenTakesInput) {
  menu->SetState(39, 1);
  dialog->Update(kFrame);
  EXPECT_TRUE(dialog->opening);
  EXPECT_EQ(Name(), "Knight");
  EXPECT_GT(FadeMan::GetInstance()->GetRemaining(0), 0.0f);
  EXPECT_EQ(FadeMan::GetInstance()->GetLayerTarget(0).a, 0.0f);
  // Input waits while the fade runs.
  Press({136});
  dialog->Update(kFrame);
  EXPECT_EQ(dialog->archetype, 0);
  Press({});
  tl_int32 frames = 0;
  // The fade manager is stepped by hand beside the dialog. The limit of 100 frames turns an
  // opening that never ends into a failure instead of a hang.
  while (dialog->opening && frames < 100) {
    FadeMan::GetInstance()->Update(kFrame);
    dialog->Update(kFrame);
    ++frames;
  }
  EXPECT_FALSE(dialog->opening);
  EXPECT_EQ(menu->GetState(39), 2);
  EXPECT_GE(frames, 29);
  Tap(136);
  EXPECT_EQ(dialog->archetype, 1);
  // Hiding drops a running opening.
  menu->SetState(39, 1);
  dialog->Update(kFrame);
  ASSERT_TRUE(dialog->opening);
  dialog->SetVisible(false);
  dialog->Update(kFrame);
  EXPECT_FALSE(dialog->opening);
}

// Only answer 1 ends the screen, with state 39 at 0 and -1 as the result. Answers 0 and 2 go back
// to selecting, -1 means no answer yet, and in these cases the result 5 must survive.
TEST_F(SelectArchitypeTest, TheGeneralDialogsAnswerEndsTheScreenOrReturnsToSelecting) {
  struct Case {
    tl_int32 answer;
    tl_int32 state39;
    tl_int32 state89;
  };
  for (const Case& c : {Case{-1, 3, 5}, Case{0, 2, 5}, Case{2, 2, 5}, Case{1, 0, -1}}) {
    menu->SetState(39, 3);
    menu->SetState(89, 5);
    GenDlgCtrl::Get().Result_ButtonID = c.answer;
    dialog->Update(kFrame);
    EXPECT_EQ(menu->GetState(39), c.state39) << c.answer;
    EXPECT_EQ(menu->GetState(89), c.state89) << c.answer;
  }
  // An answer 1 still held when the screen opens ends it at once.
  menu->SetState(39, 1);
  menu->SetState(89, 2);
  GenDlgCtrl::Get().Result_ButtonID = 1;
  dialog->Update(kFrame);
  EXPECT_EQ(menu->GetState(39), 0);
  EXPECT_EQ(menu->GetState(89), -1);
  // Hidden, nothing is read.
  dialog->SetVisible(false);
  menu->SetState(39, 2);
  dialog->Update(kFrame);
  EXPECT_EQ(menu->GetState(39), 2);
}

// Needs no fixture, because the runtime classes are looked up by name without opening a menu.
TEST(SelectArchitypeClasses, BothAreCreatedByNameOverTheirBases) {
  struct Case {
    const char16_t* name;
    const char* base;
  };
  for (const Case& c : {Case{u"ZarnMenuDlgSelectArchitype", "ZarnMenuDialog"}, Case{u"ZarnMenuDlgProfileParam", "EzMenuDlgObj"}}) {
    TLRF::TLRuntimeClass* rc = TLRF::TLRuntimeClass::FindByName(c.name);
    ASSERT_NE(rc, nullptr);
    EXPECT_STREQ(rc->GetBaseClass()->GetName(), c.base);
  }
}

}  // namespace archetype
}  // namespace NS_ZARN::widgettest
