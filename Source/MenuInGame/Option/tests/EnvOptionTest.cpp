// The environment options and what every option dialog shares: held steps on sliders
// and choices, the defaults and the discard questions, the ranking notice, leaving, the
// tab switch, the presentations and the general-dialog wait; and the pad mapper.
#include <vector>

#include "Source/GameData/OptionData.h"
#include "Source/Menu/GenDlgCtrl.h"
#include "Source/MenuInGame/Option/OptionDialogs.h"
#include "Source/MenuInGame/Option/ZarnMenuDlgEnvOption.h"
#include "Source/MenuInGame/Option/ZarnMenuDlgPadMapper.h"
#include "Source/MenuInGame/tests/MenuDriverFixture.h"

namespace NS_ZARN::menudriver {
namespace {

std::string RowsLayout(const char* dialog, int rows) {
  std::string text =
      "shape n Null i16:0 i16:0 i16:1280 i16:720\n"
      "shape r Null i16:0 i16:0 i16:100 i16:40\n"
      "control st Static\n";
  text += std::string("dialog ") + dialog + " n st 0 0 1280 720 65535 65535 65535 65535 65535\nobject cursor r st\n";
  for (int i = 0; i < rows; ++i) {
    const std::string n = std::to_string(i);
    text += "object cursor" + n + "_0 r st\nobject button" + n + "_0 r st\nobject bar" + n + "_0 r st\n";
  }
  text += "object category_right r st\nobject category_left r st\n";
  text += "dialog pad n st 0 0 10 10 65535 65535 65535 65535 65535\n";
  return text;
}

class EnvOptionTest : public DrivenMenuTest {
 protected:
  void SetUp() override {
    options.SetDefaults(nullptr);
    RegisterOptionData(&options);
    Load(RowsLayout("r01", 15));
    EnvOptionDlgType = 1;
    OpenEnv();
  }
  void TearDown() override {
    d.Close(u"Env");
    RegisterOptionData(nullptr);
    EnvOptionDlgType = 0;
  }
  void OpenEnv() {
    env = Open<ZarnMenuDlgEnvOption>(u"Env", u"r01", u"ZarnMenuDlgEnvOption");
    ASSERT_NE(env, nullptr);
    env->SetVisible(true);
    env->SetActive(true);
    menu->SetState(19, 11);
    env->SetProperty(1004, VaRerez::VaRerezValue(0));
  }
  // The question the dialog asked, answered once the general dialog is down.
  void Answer(tl_int32 answer) {
    GenDlgCtrl::Get().Result_ButtonID = answer;
    menu->SetState(17, 0);
    Frame();
  }
  OptionData options;
  ZarnMenuDlgEnvOption* env = nullptr;
};

TEST_F(EnvOptionTest, HeldStepsMoveSlidersByOneAndChoicesOnce) {
  struct Case {
    tl_int32 row, byte, start;
    std::vector<tl_int32> seen;  // the option byte after each held frame
  };
  const Case cases[] = {
      {9, OptionData::kMusicVolume, 7, {8, 9, 10, 10, 10}},
      {11, OptionData::kVoiceVolume, 9, {10, 10}},
      {3, OptionData::kLockOnAutoSwitch, 1, {0, 0, 0}},  // an on/off row toggles once
      {6, OptionData::kBloodLevel, 2, {0, 0}},           // three choices go round once
  };
  for (const Case& c : cases) {
    options.bytes[c.byte] = static_cast<tl_uint8>(c.start);
    env->SetProperty(1004, VaRerez::VaRerezValue(0));
    menu->SetState(81, c.row);
    std::vector<tl_int32> seen;
    for (size_t i = 0; i < c.seen.size(); ++i) {
      // The press itself (145) comes with the first repeat (136).
      if (i == 0) {
        Frame({145, 136});
      } else {
        Frame({136});
      }
      seen.push_back(options.bytes[c.byte]);
    }
    EXPECT_EQ(seen, c.seen) << "row " << c.row;
  }
  // Left on a slider at 0 stays 0 without a sound.
  options.bytes[OptionData::kSeVolume] = 0;
  env->SetProperty(1004, VaRerez::VaRerezValue(0));
  menu->SetState(81, 10);
  links.sounds.clear();
  Frame({137});
  EXPECT_EQ(options.bytes[OptionData::kSeVolume], 0);
  EXPECT_TRUE(links.sounds.empty());
  // The camera rows show the block inverted.
  options.bytes[OptionData::kCameraAxisSide] = 1;
  env->SetProperty(1004, VaRerez::VaRerezValue(0));
  EXPECT_EQ(env->current[0], 0);
  menu->SetState(81, 0);
  Frame({144, 137});
  EXPECT_EQ(options.bytes[OptionData::kCameraAxisSide], 0);
}

TEST_F(EnvOptionTest, DefaultsKeepTheRankingAndDiscardRestoresTheStart) {
  // Registered for the current profile (0): the row shows on.
  options.bytes[OptionData::kRankRegisterEnabled] = 1;
  options.bytes[OptionData::kRankRegisterProfile] = 0;
  options.bytes[OptionData::kCameraSpeed] = 2;
  env->SetProperty(1004, VaRerez::VaRerezValue(0));
  ASSERT_EQ(env->current[12], 1);
  env->current[2] = 9;
  env->current[12] = 0;  // switched off, then the defaults restored
  menu->SetState(19, 12);
  env->SetProperty(1017, VaRerez::VaRerezValue(0));
  EXPECT_EQ(GenDlgCtrl::Get().UI_MainID, 16000);
  EXPECT_EQ(GenDlgCtrl::Get().UI_Button0ID, 1) << "Yes";
  EXPECT_EQ(GenDlgCtrl::Get().UI_Button1ID, 2) << "No";
  EXPECT_EQ(menu->GetState(84), 1);
  EXPECT_EQ(menu->GetState(137), 1);
  Frame();
  EXPECT_EQ(env->defaultsWait, 1) << "waits while the question is up";
  Answer(1);
  EXPECT_EQ(env->defaultsWait, 0);
  EXPECT_EQ(menu->GetState(19), 11);
  EXPECT_EQ(env->current[2], 5) << "the default camera speed";
  EXPECT_EQ(env->current[12], 1) << "the ranking as it was at the set-up";
  EXPECT_EQ(options.bytes[OptionData::kCameraSpeed], 5);
  // Discard: yes restores the start and leaves (14); no stays (11).
  struct Case {
    tl_int32 answer, state, speed;
  };
  for (const Case& c : {Case{2, 11, 8}, Case{1, 14, 2}}) {
    options.bytes[OptionData::kCameraSpeed] = 2;
    env->SetProperty(1004, VaRerez::VaRerezValue(0));
    env->current[2] = 8;
    env->SetProperty(1017, VaRerez::VaRerezValue(1));
    EXPECT_EQ(GenDlgCtrl::Get().UI_MainID, 16001);
    EXPECT_EQ(GenDlgCtrl::Get().UI_Button0ID, 1);
    EXPECT_EQ(GenDlgCtrl::Get().UI_Button1ID, 2);
    Answer(c.answer);
    EXPECT_EQ(menu->GetState(19), c.state) << c.answer;
    EXPECT_EQ(options.bytes[OptionData::kCameraSpeed], c.speed) << c.answer;
    menu->SetState(19, 11);
  }
}

TEST_F(EnvOptionTest, DecliningTheRankingNoticeUndoesTheSwitch) {
  struct Case {
    tl_int32 answer, row;
    tl_int32 text;
  };
  for (const Case& c : {Case{2, 0, 65400}, Case{0, 0, 65400}, Case{1, 1, 65400}}) {
    options.bytes[OptionData::kRankRegisterEnabled] = 0;
    env->SetProperty(1004, VaRerez::VaRerezValue(0));
    menu->SetState(19, 11);
    menu->SetState(81, 12);
    Frame({145, 136});
    EXPECT_EQ(menu->GetState(19), 17) << "the notice is wanted";
    EXPECT_EQ(env->rankSwitchedOn, 1);
    env->SetProperty(1017, VaRerez::VaRerezValue(2));
    EXPECT_EQ(GenDlgCtrl::Get().UI_MainID, c.text);
    EXPECT_EQ(env->rankSwitchedOn, 0);
    Answer(c.answer);
    EXPECT_EQ(menu->GetState(19), 11);
    EXPECT_EQ(env->current[12], c.row) << c.answer;
  }
  // Switched on and kept: the closing settles the current profile into the block.
  d.Close(u"Env");
  env = nullptr;
  EXPECT_EQ(options.bytes[OptionData::kRankRegisterEnabled], 1);
  EXPECT_EQ(options.bytes[OptionData::kRankRegisterProfile], 0);
  OpenEnv();
}

TEST_F(EnvOptionTest, OkClearsTheCancelledWordAndCancelLeavesIt) {
  struct Case {
    tl_int32 row, bit, state, cancelled, sound;
  };
  const Case cases[] = {{13, 150, 14, 0, 2100}, {3, 151, 14, 1, 2200}, {14, 150, 12, 1, 2100}, {5, 150, 11, 1, -1}};
  for (const Case& c : cases) {
    env->SetProperty(1004, VaRerez::VaRerezValue(0));
    EXPECT_EQ(EnvOptionCancelled, 1);
    menu->SetState(19, 11);
    menu->SetState(81, c.row);
    links.sounds.clear();
    Frame({c.bit});
    EXPECT_EQ(menu->GetState(19), c.state) << c.row;
    EXPECT_EQ(EnvOptionCancelled, c.cancelled) << c.row;
    EXPECT_EQ(links.sounds, c.sound < 0 ? std::vector<tl_int32>{} : std::vector<tl_int32>{c.sound}) << c.row;
  }
  // Vertical moves never reach the defaults row; sideways from OK they do.
  menu->SetState(19, 11);
  menu->SetState(81, 13);
  Frame({143});
  EXPECT_EQ(menu->GetState(81), 0);
  Frame({142});
  EXPECT_EQ(menu->GetState(81), 13);
  Frame({145, 136});
  EXPECT_EQ(menu->GetState(81), 14);
  Frame({142});
  EXPECT_EQ(menu->GetState(81), 12);
}

TEST_F(EnvOptionTest, TheSharedProtocol) {
  // The tab switch: nothing with tab 4 or above, nor at the title (clicks set no flag).
  struct Case {
    tl_int32 context, tab, bit;
    bool clicked;
  };
  const Case cases[] = {{1, 4, 157, false}, {1, 7, 158, false}, {0, 1, 157, false}, {0, 2, 158, false}, {0, 1, 0, true}};
  for (const Case& c : cases) {
    EnvOptionDlgType = c.context;
    menu->SetState(75, c.tab);
    menu->SetState(81, 3);
    menu->SetState(8, 2);
    links.sounds.clear();
    if (c.clicked) {
      env->OnInput(ZarnMenuDialog::kLeftClick, option::kCategoryRightKey, MenuPointerInfo());
      EXPECT_EQ(env->categoryRightClicked, 0);
      Frame();
    } else {
      Frame({c.bit});
    }
    EXPECT_EQ(menu->GetState(75), c.tab);
    EXPECT_TRUE(links.sounds.empty()) << c.tab;
    EXPECT_EQ(env->leftByTab, 0);
  }
  EXPECT_EQ(option::TabRequestCode(0, false), 42);
  EXPECT_EQ(option::TabRequestCode(3, true), 2);
  EXPECT_EQ(option::TabRequestCode(4, true), -1);
  EnvOptionDlgType = 1;
  // 1016 with another value starts nothing.
  env->SetProperty(1016, VaRerez::VaRerezValue(2));
  EXPECT_EQ(env->openingWait + env->closingWait, 0);
  // The opening's wait ends once nothing plays: the state becomes the active one.
  menu->SetState(19, 15);
  env->SetProperty(1016, VaRerez::VaRerezValue(0));
  EXPECT_EQ(env->openingWait, 1);
  Frame();
  EXPECT_EQ(menu->GetState(19), 11);
  // A waiting flag stays while the general dialog is up, whatever the answer word says.
  env->SetProperty(1017, VaRerez::VaRerezValue(0));
  GenDlgCtrl::Get().Result_ButtonID = 1;
  for (int i = 0; i < 3; ++i) Frame();
  EXPECT_EQ(env->defaultsWait, 1);
  Answer(2);
  EXPECT_EQ(env->defaultsWait, 0);
  // The tear-down hands the tab row back (state 8 from 2 to 1) and closes the state.
  menu->SetState(8, 2);
  env->SetProperty(1005, VaRerez::VaRerezValue(0));
  EXPECT_EQ(menu->GetState(8), 1);
  EXPECT_EQ(menu->GetState(19), 0);
}

TEST_F(EnvOptionTest, NothingIsWrittenBeforeTheSetUp) {
  // A dialog the script has made and shown but not yet set up leaves the block alone,
  // also when it goes.
  d.Close(u"Env");
  options.bytes[OptionData::kMusicVolume] = 7;
  options.bytes[OptionData::kRankRegisterEnabled] = 1;
  options.bytes[OptionData::kRankRegisterProfile] = 3;
  const OptionData before = options;
  env = Open<ZarnMenuDlgEnvOption>(u"Env", u"r01", u"ZarnMenuDlgEnvOption");
  ASSERT_NE(env, nullptr);
  env->SetVisible(true);
  env->SetActive(true);
  menu->SetState(19, 15);
  for (int i = 0; i < 3; ++i) Frame({136});
  d.Close(u"Env");
  for (int b = 0; b < OptionData::kCount; ++b) EXPECT_EQ(options.bytes[b], before.bytes[b]) << b;
  OpenEnv();
}

TEST(PadMapperTest, StepsTheStateWithinItsRange) {
  struct Case {
    tl_int32 value, step, minimum, maximum;
    bool wrap;
    tl_int32 expected;
  };
  const Case cases[] = {{3, 1, 0, 3, true, 0},   {3, 1, 0, 3, false, 3}, {0, -1, 0, 3, true, 3},
                        {0, -1, 0, 3, false, 0}, {1, 1, 0, 3, true, 2},  {2147483647, 1, 0, 2147483647, false, 2147483647}};
  for (const Case& c : cases) {
    EXPECT_EQ(ZarnMenuDlgPadMapper::Step(c.value, c.step, c.minimum, c.maximum, c.wrap), c.expected)
        << c.value << " " << c.step;
  }
}

class PadMapperDrivenTest : public DrivenMenuTest {
 protected:
  void SetUp() override {
    Load(RowsLayout("r01", 1));
    mapper = Open<ZarnMenuDlgPadMapper>(u"Mapper", u"pad", u"ZarnMenuDlgPadMapper");
    ASSERT_NE(mapper, nullptr);
    mapper->SetVisible(true);
    mapper->SetActive(true);
  }
  ZarnMenuDlgPadMapper* mapper = nullptr;
};

TEST_F(PadMapperDrivenTest, OnlyAConfiguredInputStepsAValidState) {
  // Without 3006 and 3010 nothing changes.
  d.SendProperty(u"Mapper", 3011, 0);
  d.SendProperty(u"Mapper", 3012, 3);
  d.SendProperty(u"Mapper", 3013, 1);
  d.SendProperty(u"Mapper", 3014, 5);
  menu->SetState(300, 1);
  Frame({145});
  EXPECT_EQ(menu->GetState(300), 1);
  d.SendProperty(u"Mapper", 3006, 300);
  Frame({145});
  EXPECT_EQ(menu->GetState(300), 1);
  d.SendProperty(u"Mapper", 3010, 145);
  std::vector<tl_int32> seen;
  for (int i = 0; i < 4; ++i) {
    Frame({145});
    seen.push_back(menu->GetState(300));
  }
  EXPECT_EQ(seen, (std::vector<tl_int32>{2, 3, 0, 1}));
  Frame();
  EXPECT_EQ(menu->GetState(300), 1) << "only while the input is set";
  EXPECT_EQ(mapper->wrap, 1);
  // Ids 3007..3009 change nothing; a real value is truncated.
  d.SendProperty(u"Mapper", 3008, 9);
  EXPECT_EQ(mapper->step, 1);
  mapper->SetProperty(3013, VaRerez::VaRerezValue(2.9f));
  EXPECT_EQ(mapper->step, 2);
  // A state outside 0..499, or a range upside down, steps nothing.
  for (tl_int32 index : {500, -2}) {
    int writes = 0;
    static int* counter = nullptr;
    counter = &writes;
    MenuMan::SetStateWriteObserver([](tl_int32, tl_int32) { ++*counter; });
    mapper->stateIndex = index;
    Frame({145});
    MenuMan::SetStateWriteObserver(nullptr);
    EXPECT_EQ(writes, 0) << index;
  }
  mapper->stateIndex = 300;
  mapper->minimum = 5;
  mapper->maximum = 2;
  Frame({145});
  EXPECT_EQ(menu->GetState(300), 1);
}

// The row arrows: nested arrow dialogs made at set-up in the rows' "arrow%d_0" from the
// arrows of the layout dialog "DIALOG_Option選択メニュー"; only the cursor row shows its
// arrows, a slider hides the side of the end it stands at.
TEST(EnvOptionArrowsTest, TheCursorRowShowsItsArrowsAndASliderHidesTheEndItIsAt) {
  MenuScriptDriver d;
  OptionData options;
  options.SetDefaults(nullptr);
  RegisterOptionData(&options);
  EnvOptionDlgType = 1;
  std::string text =
      "shape n Null i16:0 i16:0 i16:1280 i16:720\n"
      "shape r Null i16:0 i16:0 i16:100 i16:40\n"
      "control st Static\n"
      "dialog arrows n st 0 0 240 30 65535 65535 65535 65535 65535\n"
      "object arrow_left r st\nobject arrow_right r st\n"
      "shape a Dialog i16:0 i16:0 i16:240 i16:30 u16:0 u8:0 u8:0 i32:0 col:FFFFFFFF\n";
  text += "dialog r01 n st 0 0 1280 720 65535 65535 65535 65535 65535\nobject cursor r st\n";
  for (int i = 0; i < 15; ++i) {
    const std::string n = std::to_string(i);
    text += "object cursor" + n + "_0 r st\nobject button" + n + "_0 r st\n";
    if (i < 13) text += "object arrow" + n + "_0 a st\n";
  }
  text += "dialog DIALOG_Option\xE9\x81\xB8\xE6\x8A\x9E\xE3\x83\xA1\xE3\x83\x8B\xE3\x83\xA5\xE3\x83\xBC n st 0 0 1280 720 "
          "65535 65535 65535 65535 65535\n";
  for (int i = 0; i < 13; ++i) text += "object arrow" + std::to_string(i) + "_0 a st\n";
  const gwtools::MenuLayoutResult layout = gwtools::WriteMenuLayout(text);
  ASSERT_TRUE(layout.ok) << layout.error;
  ASSERT_TRUE(d.AddLayout(u"t", layout.bytes));
  const std::u16string holder = u"DIALOG_Option\u9078\u629E\u30E1\u30CB\u30E5\u30FC";
  ASSERT_NE(d.Open(holder, holder, u""), nullptr);
  auto* env = dynamic_cast<ZarnMenuDlgEnvOption*>(d.Open(u"Env", u"r01", u"ZarnMenuDlgEnvOption"));
  ASSERT_NE(env, nullptr);
  env->SetVisible(true);
  env->SetActive(true);
  d.menu->SetState(19, 11);
  env->SetProperty(1004, VaRerez::VaRerezValue(0));
  // The sides a row's arrow dialog shows: 1 left, 2 right; -1 without the dialog.
  const auto sides = [&d](tl_int32 row) {
    std::u16string instance = u"INS_arrow";
    if (row >= 10) instance += static_cast<char16_t>(u'0' + row / 10);
    instance += static_cast<char16_t>(u'0' + row % 10);
    instance += u"_0";
    EzMenu::EzMenuDialog* arrows = d.system.FindDialog(instance.c_str());
    if (!arrows) return -1;
    const EzMenu::EzMenuDlgObj* left = arrows->FindDlgObj(u"arrow_left");
    const EzMenu::EzMenuDlgObj* right = arrows->FindDlgObj(u"arrow_right");
    return (left && left->IsVisible() ? 1 : 0) + (right && right->IsVisible() ? 2 : 0);
  };
  struct Case {
    tl_int32 cursor, byte, value;
    tl_int32 row, shown;
  };
  const Case cases[] = {
      {2, OptionData::kCameraSpeed, 5, 2, 3},   {2, OptionData::kCameraSpeed, 0, 2, 2},
      {2, OptionData::kCameraSpeed, 10, 2, 1},  {2, OptionData::kCameraSpeed, 10, 9, 0},
      {9, OptionData::kMusicVolume, 10, 9, 1},  {0, OptionData::kCameraAxisSide, 1, 0, 3},
      {12, OptionData::kCameraSpeed, 5, 12, 3}, {13, OptionData::kCameraSpeed, 5, 2, 0},
  };
  for (const Case& c : cases) {
    options.bytes[c.byte] = static_cast<tl_uint8>(c.value);
    env->SetProperty(1004, VaRerez::VaRerezValue(0));
    d.menu->SetState(81, c.cursor);
    d.Frame({});
    EXPECT_EQ(sides(c.row), c.shown) << "cursor " << c.cursor << " value " << c.value << " row " << c.row;
  }
  for (tl_int32 row = 0; row < 13; ++row) EXPECT_GE(sides(row), 0) << "no arrow dialog on row " << row;
  d.Close(u"Env");
  d.Close(holder);
  RegisterOptionData(nullptr);
  EnvOptionDlgType = 0;
}

}  // namespace
}  // namespace NS_ZARN::menudriver
