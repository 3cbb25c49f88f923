/*
 * Exercises a menu system from the outside, the way a menu movie and the game's update would:
 * numbered values and commands, colours, texts, texture paths, pointer events and the debug page.
 * Values and commands mostly go through the menu manager's states, so the manager is created
 * first. For the pointer, a dialog is registered as a hit area, one record describes the mouse in
 * a frame, and ProcessPointer turns it into event numbers sent to the dialog's OnInput. The
 * managers for parameters and messages are created only in the tests that need them, and the other
 * tests check the answers given without them.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ApplicationLibrary/VaRerez/VaRerezInterfaces.h"
#include "Source/DbgMenu/DbgMenuItem.h"
#include "Source/DbgMenu/tests/DbgMenuTestSupport.h"
#include "Source/Input/ZarnMouseManImp.h"
#include "Source/Menu/MenuMan.h"
#include "Source/Menu/MenuManLinks.h"
#include "Source/Menu/System/ZarnMenuSys.h"
#include "Source/Res/Msg/MsgMan.h"
#include "Source/Res/Param/ParamTable.h"
#include "tools/paramgen/ParamWriter.h"

namespace NS_ZARN {
namespace {

using VaRerez::VaRerezValue;

// Keeps the event numbers in the order they arrive, together with the pointer details, so that a
// test can compare a whole frame's sequence at once.
struct RecordingDialog : ZarnMenuDialog {
  std::vector<tl_int32> events;
  std::vector<MenuPointerInfo> infos;
  void OnInput(tl_int32 event, tl_int32, const MenuPointerInfo& info) override {
    events.push_back(event);
    infos.push_back(info);
  }
};

class ZarnMenuSysTest : public ::testing::Test {
 protected:
  void SetUp() override {
    SetMenuManLinks(nullptr);
    MenuMan::Create();
    menu = MenuMan::GetInstance();
    system = ZarnMenuSys::Create(u"Test");
    ASSERT_NE(system, nullptr);
    dialog.SetVisible(true);
    dialog.SetActive(true);
    // The area runs from 100 to 300 across and 100 to 200 down. The point (200, 150) used by the
    // tests is its middle, and (50, 50) lies outside.
    dialog.SetRect({100, 100, 300, 200});
  }
  void TearDown() override {
    // The system goes first, while the managers it was created under are still there. The dialog
    // is a member of the fixture and outlives both.
    ZarnMenuSys::Destroy(system);
    DestroyMenuManagers();
  }
  // Asks for a value as a movie would. Arguments are numbered from 1, so the query is made one
  // larger than the argument list.
  VaRerezValue Value(tl_int32 id, std::vector<VaRerezValue> args = {}) {
    VaRerez::VaRerezEnvironmentQueryImpl q(static_cast<tl_int32>(args.size()) + 1);
    q.SetFunctionId(VaRerezValue(id));
    for (size_t i = 0; i < args.size(); ++i) q.SetArgument(static_cast<tl_int32>(i) + 1, args[i]);
    return system->GetValue(q, nullptr);
  }
  // The counterpart for commands, again with arguments from 1; the id goes into the event itself.
  // Results are seen only through later values or the menu's states.
  void Command(tl_int32 id, std::vector<VaRerezValue> args) {
    VaRerez::detail::VaRerezExternalEventTemp e(id);
    for (size_t i = 0; i < args.size(); ++i) e.SetArgument(static_cast<tl_int32>(i) + 1, args[i]);
    system->ExecuteCommand(e, nullptr);
  }
  // Builds one frame's pointer record. The left argument is a set of button flags, and moved is on
  // by default, which matters because entering an area is reported only for a pointer that moved.
  static MenuPointerRecord At(float x, float y, tl_uint8 left = 0, bool moved = true) {
    MenuPointerRecord p;
    p.x = x;
    p.y = y;
    p.moved = moved ? 1 : 0;
    p.left = left;
    p.dt = 1.0f / 30.0f;
    return p;
  }

  MenuMan* menu = nullptr;
  ZarnMenuSys* system = nullptr;
  RecordingDialog dialog;
};

TEST_F(ZarnMenuSysTest, ValuesAndCommandsOverTheMenuStates) {
  menu->SetState(12, 34);
  EXPECT_EQ(Value(1004, {VaRerezValue(12)}).AsInt(), 34);
  // A missing index and an index past the last state, 499, both read as 0 instead of failing.
  EXPECT_EQ(Value(1004).AsInt(), 0);
  EXPECT_EQ(Value(1004, {VaRerezValue(500)}).AsInt(), 0);
  EXPECT_EQ(Value(1005).AsInt(), 0);
  // Value 1005 is -1 as soon as either state 71 or state 70 is -1. State 71 is cleared before 70
  // is set, so each is seen to be enough alone.
  menu->SetState(71, -1);
  EXPECT_EQ(Value(1005).AsInt(), -1);
  menu->SetState(71, 0);
  menu->SetState(70, -1);
  EXPECT_EQ(Value(1005).AsInt(), -1);
  // No prompt manager: no action-button prompts.
  EXPECT_EQ(Value(1009).AsInt(), 0);
  // A dialog that is not open: its slot counts as not playing.
  EXPECT_EQ(Value(1011).AsInt(), 1);
  EXPECT_EQ(Value(1010).AsInt(), 0);
  EXPECT_EQ(Value(1006, {VaRerezValue(), VaRerezValue(12)}).AsInt(), 0);

  Command(1004, {VaRerezValue(40), VaRerezValue(7)});
  EXPECT_EQ(menu->GetState(40), 7);
  // Writes outside the range are dropped. The states at both ends are checked to show that the
  // index was not clamped onto them.
  for (tl_int32 bad : {500, -1}) Command(1004, {VaRerezValue(bad), VaRerezValue(9)});
  EXPECT_EQ(menu->GetState(499), 0);
  EXPECT_EQ(menu->GetState(0), 0);
  Command(1004, {VaRerezValue(41.9f), VaRerezValue(3.5f)});  // floats truncated
  EXPECT_EQ(menu->GetState(41), 3);
  // Commands and values are numbered separately: command 1009 sets what value 1007 returns, and
  // 1010 sets what 1008 returns, while value 1009 was about prompts above.
  Command(1009, {VaRerezValue(2)});
  Command(1010, {VaRerezValue(11)});
  EXPECT_EQ(Value(1007).AsInt(), 2);
  EXPECT_EQ(Value(1008).AsInt(), 11);
}

// Value 1003: the local player's hit points over its maximum, as a float, read through
// the menu links; 0 while the links see no player.
TEST_F(ZarnMenuSysTest, PlayerHpRatioValue) {
  EXPECT_EQ(Value(1003).GetFloat(), 0.0f);
  struct PlayerLinks : MenuManLinks {
    tl_float32 ratio = 0.0f;
    tl_float32 GetLocalPlayerHpRatio() override { return ratio; }
  } links;
  SetMenuManLinks(&links);
  // These ratios are exact in binary, so they can be compared without a tolerance.
  for (tl_float32 ratio : {0.0f, 0.375f, 1.0f}) {
    links.ratio = ratio;
    const VaRerezValue v = Value(1003);
    EXPECT_TRUE(v.IsFloat());
    EXPECT_EQ(v.GetFloat(), ratio);
  }
  // The links object is local, so the pointer to it is taken back before it goes out of scope and
  // the teardown runs.
  SetMenuManLinks(nullptr);
}

TEST_F(ZarnMenuSysTest, ColoursTextsAndTexturePaths) {
  EXPECT_EQ(system->GetColour(100000), 0xFFFF00FFu);  // no table: opaque magenta
  EXPECT_EQ(system->GetColour(-1), 0xFFFF00FFu);
  // Without a message manager there is no text, and the answer is null.
  EXPECT_EQ(system->GetText(512, 1), nullptr);
  tl_wchar path[64];
  ASSERT_TRUE(ZarnMenuSys::FormatTexturePath(u"06", path, 64));
  EXPECT_EQ(std::u16string(path), u"menutexture:/06.tpf");
  // A name becomes part of a path, so separators, colons, parent steps and the empty name are all
  // refused.
  for (const char16_t* bad : {u"../x", u"a/b", u"a\\b", u"c:x", u"..", u""}) {
    EXPECT_FALSE(ZarnMenuSys::FormatTexturePath(bad, path, 64)) << std::string(bad, bad + 0);
  }
  // The same refusal reaches the caller of a texture request as false.
  EXPECT_FALSE(system->RequestTexture(nullptr, u"../../secret"));
}

TEST_F(ZarnMenuSysTest, ColoursAreTheColourTableRowsByPosition) {
  ASSERT_TRUE(CreateParamManagers());
  paramgen::ParamTable table;
  table.typeName = "MENU_PARAM_COLOR_TABLE_ST";
  // Rows by position, whatever their ids: the bytes red, green, blue, alpha first.
  table.rows = {{900, "first", {0x11, 0x22, 0x33, 0x44, 0, 0, 0, 0}},
                {7, "second", {0xFF, 0x00, 0x80, 0x01, 0, 0, 0, 0}}};
  const paramgen::Bytes bytes = paramgen::WriteParamTable(table);
  ParamResCap* loaded = ParamMan::GetInstance()->LoadParam(u"MenuColorTableParam", bytes.data(),
                                                           static_cast<tl_uint32>(bytes.size()));
  ASSERT_NE(loaded, nullptr);
  // The table stores red, green, blue and alpha, while the result has alpha in its top byte: 11 22
  // 33 44 becomes 0x44112233.
  EXPECT_EQ(system->GetColour(0), 0x44112233u);
  EXPECT_EQ(system->GetColour(1), 0x01FF0080u);
  // Position 2 is one past the two rows and gives the same magenta as having no table.
  EXPECT_EQ(system->GetColour(2), 0xFFFF00FFu);
  EXPECT_EQ(system->GetColour(-1), 0xFFFF00FFu);
  ParamMan::GetInstance()->ReleaseParam(loaded);
  DestroyParamManagers();
}

TEST_F(ZarnMenuSysTest, TextsOfBanks92And76AreLookedUpInTheMenuBanksFirst) {
  ASSERT_TRUE(MsgMan::Create());
  // Builds a message bank file in memory. Its bytes must stay alive after SetBank, so the results
  // are kept in variables of the test.
  auto bank = [](std::vector<paramgen::MsgEntry> entries) {
    paramgen::MsgBankFile f;
    f.entries = std::move(entries);
    return paramgen::WriteMsgBank(f);
  };
  // Text 7 is in bank 103 and in bank 92 with different words, which shows which of them is asked
  // first.
  const paramgen::Bytes b103 = bank({{7, true, "from 103"}});
  const paramgen::Bytes b124 = bank({{8, true, "from 124"}});
  const paramgen::Bytes b92 = bank({{7, true, "own 92"}, {9, true, "only 92"}});
  MsgMan* messages = MsgMan::GetInstance();
  ASSERT_TRUE(messages->SetBank(103, b103.data(), static_cast<tl_uint32>(b103.size()), u"103"));
  ASSERT_TRUE(messages->SetBank(124, b124.data(), static_cast<tl_uint32>(b124.size()), u"124"));
  ASSERT_TRUE(messages->SetBank(92, b92.data(), static_cast<tl_uint32>(b92.size()), u"92"));
  struct Case {
    tl_int32 bank, id;
    const char16_t* text;  // null: none
  };
  // Banks 92 and 76 try 103, then 124, then themselves: 92/7 stops at 103, 92/8 at 124, and 92/9
  // reaches its own bank. 76/9 finds nothing, as bank 92 is not part of its search. Asking 103 for
  // text 8 gives null because the search applies only to those two banks.
  const Case cases[] = {{92, 7, u"from 103"}, {92, 8, u"from 124"}, {92, 9, u"only 92"}, {76, 8, u"from 124"},
                        {76, 9, nullptr},    {103, 8, nullptr},     {512, 7, nullptr}, {-1, 7, nullptr}};
  // Pairs each pointer that was handed out with the words it must keep showing.
  std::vector<std::pair<const tl_wchar*, const char16_t*>> handed;
  for (const Case& c : cases) {
    const tl_wchar* text = system->GetText(c.bank, c.id);
    if (!c.text) {
      EXPECT_EQ(text, nullptr) << c.bank << " " << c.id;
    } else {
      ASSERT_NE(text, nullptr) << c.bank << " " << c.id;
      EXPECT_EQ(std::u16string(text), std::u16string(c.text)) << c.bank << " " << c.id;
      handed.push_back({text, c.text});
    }
  }
  // Text shapes keep the texts they were handed: a later request leaves them as they were.
  for (const auto& [text, expected] : handed) EXPECT_EQ(std::u16string(text), std::u16string(expected));
  // A bank set again with another text: the next request has the new one, the old one stays.
  const paramgen::Bytes again = bank({{7, true, "changed 92"}, {9, true, "only 92 again, longer than before"}});
  messages->ReleaseBank(92);
  ASSERT_TRUE(messages->SetBank(92, again.data(), static_cast<tl_uint32>(again.size()), u"92"));
  const tl_wchar* changed = system->GetText(92, 9);
  ASSERT_NE(changed, nullptr);
  EXPECT_EQ(std::u16string(changed), u"only 92 again, longer than before");
  // The third text handed out was 92/9. Its pointer still reads the old words after the bank was
  // released and replaced.
  EXPECT_EQ(std::u16string(handed[2].first), u"only 92");
  MsgMan::Shutdown();
}

TEST_F(ZarnMenuSysTest, APressAndReleaseInOneFrameGiveEventsZeroOneTwo) {
  LayoutCheckEntry* entry = system->AddLayoutCheckEntry(nullptr, &dialog, 5, 0.0f, 0.0f);
  ASSERT_NE(entry, nullptr);
  // The dialog and the id form the key, so the second call returns the existing entry and its
  // margins of 10 are ignored.
  EXPECT_EQ(system->AddLayoutCheckEntry(nullptr, &dialog, 5, 10.0f, 10.0f), entry);  // the first entry
  EXPECT_FLOAT_EQ(entry->settings.marginX, 0.0f);
  EXPECT_EQ(system->GetLayoutCheckCount(), 1u);
  // The pointer has not moved, so no entering event comes first: only press, release and click, in
  // that order within one call.
  system->ProcessPointer(At(200, 150, MenuPointerRecord::kPressed | MenuPointerRecord::kReleased, false));
  EXPECT_EQ(dialog.events, (std::vector<tl_int32>{0, 1, 2}));
  ASSERT_FALSE(dialog.infos.empty());
  // The position relative to the area: (200 - 100) / 200 across and (150 - 100) / 100 down, both
  // 0.5.
  EXPECT_FLOAT_EQ(dialog.infos[0].relative[0], 0.5f);
  EXPECT_FLOAT_EQ(dialog.infos[0].relative[1], 0.5f);
  // Moving onto it enters; moving away leaves.
  dialog.events.clear();
  system->ProcessPointer(At(120, 120));
  // Moving inside the area sends nothing; event 8 comes once on the way in and event 9 once on the
  // way out.
  system->ProcessPointer(At(120, 121));
  system->ProcessPointer(At(50, 50));
  EXPECT_EQ(dialog.events, (std::vector<tl_int32>{8, 9}));
}

TEST_F(ZarnMenuSysTest, AnEntryWithoutIntervalOrDelayRepeatsEveryFrameWhileHeld) {
  system->AddLayoutCheckEntry(nullptr, &dialog, 1, 0.0f, 0.0f);
  // The frame of the press gives event 0 alone, without a repeat; repeats, event 3, begin with the
  // next held frame.
  system->ProcessPointer(At(200, 150, MenuPointerRecord::kPressed | MenuPointerRecord::kHeld, false));
  EXPECT_EQ(dialog.events, (std::vector<tl_int32>{0}));
  dialog.events.clear();
  for (int i = 0; i < 4; ++i) system->ProcessPointer(At(200, 150, MenuPointerRecord::kHeld, false));
  // The press itself entered the repeating state: every frame after it repeats.
  EXPECT_EQ(dialog.events, (std::vector<tl_int32>{3, 3, 3, 3}));
  dialog.events.clear();
  system->ProcessPointer(At(200, 150, MenuPointerRecord::kReleased, false));
  EXPECT_EQ(dialog.events, (std::vector<tl_int32>{1, 2}));
  // An inactive dialog is not hit unless its entry ignores activity.
  dialog.SetActive(false);
  dialog.events.clear();
  system->ProcessPointer(At(200, 150, MenuPointerRecord::kPressed, false));
  EXPECT_TRUE(dialog.events.empty());
}

TEST_F(ZarnMenuSysTest, TheUpdateReadsTheMenusMouse) {
  ZarnMouseManImp* mouse = ZarnMouseManImp::GetInstance();
  ASSERT_NE(mouse, nullptr);
  system->AddLayoutCheckEntry(nullptr, &dialog, 2, 0.0f, 0.0f);
  mouse->cursorX = 200;
  mouse->cursorY = 150;
  mouse->moved = true;
  // Down and up in the same frame become pressed and released together, without the held flag. The
  // right button is only held, so the two buttons give different flags.
  mouse->buttons[0].down = mouse->buttons[0].up = true;
  mouse->buttons[1].held = true;
  mouse->buttons[1].holdTime = 0.5f;
  mouse->wheel = -120;
  const MenuPointerRecord p = ZarnMenuSys::ReadMousePointer(*mouse);
  EXPECT_FLOAT_EQ(p.x, 200.0f);
  EXPECT_FLOAT_EQ(p.y, 150.0f);
  EXPECT_EQ(p.moved, 1);
  EXPECT_EQ(p.left, MenuPointerRecord::kPressed | MenuPointerRecord::kReleased);
  EXPECT_EQ(p.right, MenuPointerRecord::kHeld);
  EXPECT_FLOAT_EQ(p.rightHold, 0.5f);
  EXPECT_EQ(p.wheel, -120);
  // The right button is cleared so that the expected list below holds no events from it.
  mouse->buttons[1] = ZarnMouseManImp::Button();
  system->Update(1.0f / 30.0f);
  // Entered, the wheel down and the wheel, then the left press, release and click.
  EXPECT_EQ(dialog.events, (std::vector<tl_int32>{8, 11, 12, 0, 1, 2}));
  // The pointer resting there with nothing pressed sends nothing more.
  mouse->moved = false;
  // The test plays the mouse's part here, so it has to clear the button and the wheel itself
  // before the next update.
  mouse->buttons[0] = ZarnMouseManImp::Button();
  mouse->wheel = 0;
  dialog.events.clear();
  system->Update(1.0f / 30.0f);
  EXPECT_TRUE(dialog.events.empty());
}

TEST(ZarnMenuSysDebugPage, EachSystemHangsUnderTheListWithItsSwitchAndHitAreaLines) {
  SetMenuManLinks(nullptr);
  DbgMenuStaticLabelNode root(u"root");
  MenuMan::Create(&root);
  DbgMenuStaticLabelNode* list = MenuMan::GetInstance()->GetMenuSysListNode();
  ASSERT_NE(list, nullptr);
  ZarnMenuSys* title = ZarnMenuSys::Create(u"Title");
  // A system without a name still gets a page, titled with the class name.
  ZarnMenuSys* unnamed = ZarnMenuSys::Create(nullptr);
  ASSERT_NE(title, nullptr);
  ASSERT_NE(unnamed, nullptr);
  ASSERT_EQ(list->GetChildCount(), 2u);
  EXPECT_EQ(list->GetChild(0), title->GetDebugNode());
  EXPECT_EQ(dbgmenutest::Title(*title->GetDebugNode()), u"Title");
  EXPECT_EQ(dbgmenutest::Title(*unnamed->GetDebugNode()), u"ZarnMenuSys");

  // The switch edits the system's own layout-debugger flag.
  DbgMenuStaticLabelNode* page = title->GetDebugNode();
  ASSERT_EQ(page->GetChildCount(), 1u);
  EXPECT_FALSE(title->IsDrawLayoutOnCursor());
  // One increase input on the page's first item turns the flag on, and only for the system whose
  // page it is.
  page->GetChild(0)->Update(dbgmenutest::Input(DbgMenuInput::kIncrease), 0);
  EXPECT_TRUE(title->IsDrawLayoutOnCursor());
  EXPECT_FALSE(unnamed->IsDrawLayoutOnCursor());

  // A hit area adds its line, which follows the entry's flags; clearing takes the lines.
  RecordingDialog dialog;
  dialog.SetVisible(true);
  dialog.SetActive(true);
  dialog.SetRect({100, 100, 300, 200});
  LayoutCheckSettings scaled;
  // Margin mode 1 is what the line shows as Scale:1.
  scaled.marginMode = 1;
  scaled.marginX = scaled.marginY = 1.0f;
  title->AddLayoutCheckEntryFrom(&dialog, 7, &scaled, nullptr);
  // Both ways of adding an area use the same key, so the entry from the previous call is found and
  // the page keeps one line for it.
  title->AddLayoutCheckEntry(nullptr, &dialog, 7, 0.0f, 0.0f);  // the same key: no second line
  ASSERT_EQ(page->GetChildCount(), 2u);
  DbgMenuItem* line = page->GetChild(1);
  EXPECT_EQ(dbgmenutest::DrawnLine(*line), u"7:() Over:0 Out:0 In:0 Scale:1 LDowned:0 RDowned:0");
  MenuPointerRecord p;
  p.x = 200;
  p.y = 150;
  p.moved = 1;
  // A moving pointer that presses in the middle of the area sets Over, In and LDowned on the
  // entry; the line picks them up when it is next drawn.
  p.left = MenuPointerRecord::kPressed | MenuPointerRecord::kHeld;
  title->ProcessPointer(p);
  EXPECT_EQ(dbgmenutest::DrawnLine(*line), u"7:() Over:1 Out:0 In:1 Scale:1 LDowned:1 RDowned:0");
  // Only the switch is left afterwards. The key is then free, and an area added later gets a line
  // again.
  title->ClearLayoutCheckEntries();
  EXPECT_EQ(page->GetChildCount(), 1u);
  title->AddLayoutCheckEntry(nullptr, &dialog, 8, 0.0f, 0.0f);
  EXPECT_EQ(page->GetChildCount(), 2u);

  // A system that goes takes its page from the list.
  ZarnMenuSys::Destroy(title);
  ASSERT_EQ(list->GetChildCount(), 1u);
  EXPECT_EQ(list->GetChild(0), unnamed->GetDebugNode());
  // The menu manager's pages may go first: the remaining system keeps its own page.
  DestroyMenuManagers();
  // Here the managers go before the system, the reverse of the fixture's order. The page loses its
  // parent but can still be read until its system is destroyed.
  EXPECT_EQ(unnamed->GetDebugNode()->GetParent(), nullptr);
  EXPECT_EQ(dbgmenutest::Title(*unnamed->GetDebugNode()), u"ZarnMenuSys");
  ZarnMenuSys::Destroy(unnamed);
}

TEST(ZarnMenuSysDebugPage, WithoutADebugRootThereIsNoPage) {
  SetMenuManLinks(nullptr);
  MenuMan::Create();
  ZarnMenuSys* system = ZarnMenuSys::Create(u"Talk");
  ASSERT_NE(system, nullptr);
  EXPECT_EQ(system->GetDebugNode(), nullptr);
  RecordingDialog dialog;
  // The hit area is registered as usual even with no page; only its debug line is missing, so code
  // that uses debugItem must allow for null.
  LayoutCheckEntry* entry = system->AddLayoutCheckEntry(nullptr, &dialog, 1, 0.0f, 0.0f);
  ASSERT_NE(entry, nullptr);
  EXPECT_EQ(entry->debugItem, nullptr);
  ZarnMenuSys::Destroy(system);
  DestroyMenuManagers();
}

TEST(LayoutCheckPresets, PresetBAndTheOthers) {
  // A letter selects a set of starting values. B is the one with a repeat: a delay of 0.3, an
  // interval of 0.1 and a repeat state of 1, where A starts at 0.
  const LayoutCheckSettings b = InitLayoutCheckSettings('B');
  EXPECT_EQ(b.kind, 2);
  EXPECT_FLOAT_EQ(b.marginX, 10.0f);
  EXPECT_FLOAT_EQ(b.marginY, 10.0f);
  EXPECT_FLOAT_EQ(b.repeatInterval, 0.1f);
  EXPECT_FLOAT_EQ(b.repeatDelay, 0.3f);
  EXPECT_EQ(b.repeatState, 1);
  const LayoutCheckSettings a = InitLayoutCheckSettings('A');
  EXPECT_EQ(a.options, 7);
  EXPECT_EQ(a.repeatState, 0);
  const LayoutCheckSettings i = InitLayoutCheckSettings('I');
  EXPECT_EQ(i.options, 1);
  EXPECT_FLOAT_EQ(i.values[0], 0.1f);
  EXPECT_FLOAT_EQ(i.marginY, 20.0f);
  // K gives kind 0, yet values[1] is 1, so these settings are not simply all zeros.
  const LayoutCheckSettings none = InitLayoutCheckSettings('K');
  EXPECT_EQ(none.kind, 0);
  EXPECT_FLOAT_EQ(none.values[1], 1.0f);
}

}  // namespace
}  // namespace NS_ZARN
