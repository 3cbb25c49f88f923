// The brightness and the sound options: held steps that the option block sees at once,
// the questions' answers, leaving, the presentations and the pointer.
#include <cmath>
#include <vector>

#include "Source/GameData/OptionData.h"
#include "Source/Menu/GenDlgCtrl.h"
#include "Source/MenuInGame/Option/OptionDialogs.h"
#include "Source/MenuInGame/Option/ZarnMenuDlgDispOption.h"
#include "Source/MenuInGame/Option/ZarnMenuDlgObjOptionBar.h"
#include "Source/MenuInGame/Option/ZarnMenuDlgSoundOption.h"
#include "Source/MenuInGame/tests/MenuDriverFixture.h"

namespace NS_ZARN::menudriver {
namespace {

const char kLayout[] =
    "shape n Null i16:0 i16:0 i16:1280 i16:720\n"
    "shape r Null i16:0 i16:0 i16:100 i16:40\n"
    "control st Static\n"
    "dialog t07 n st 0 0 1280 720 65535 65535 65535 65535 65535\n"
    "object cursor r st\nobject button0_0 r st\nobject bar0_0 r st\nobject cursor0_0 r st\nobject cursor1_0 r st\n"
    "object cursor2_0 r st\n"
    "scene T07_open 6\nscene T07_close 6\n"
    "dialog r12 n st 0 0 1280 720 65535 65535 65535 65535 65535\n"
    "object cursor r st\nobject cursor0_0 r st\nobject cursor1_0 r st\nobject cursor2_0 r st\nobject cursor3_0 r st\n"
    "object cursor4_0 r st\nobject bar0_0 r st\nobject bar1_0 r st\nobject bar2_0 r st\n";

class OptionDialogTest : public DrivenMenuTest {
 protected:
  void SetUp() override {
    options.SetDefaults(nullptr);
    RegisterOptionData(&options);
    Load(kLayout);
  }
  void TearDown() override {
    d.Close(u"Disp");
    d.Close(u"Sound");
    RegisterOptionData(nullptr);
    DispOptionCallType = 0;
  }
  template <class T>
  T* Show(const tl_wchar* name, const tl_wchar* data, const tl_wchar* className) {
    T* dialog = Open<T>(name, data, className);
    if (!dialog) return nullptr;
    dialog->SetVisible(true);
    dialog->SetActive(true);
    dialog->SetProperty(1004, VaRerez::VaRerezValue(0));
    return dialog;
  }
  void Answer(tl_int32 answer) {
    GenDlgCtrl::Get().Result_ButtonID = answer;
    menu->SetState(17, 0);
    Frame();
  }
  OptionData options;
};

TEST_F(OptionDialogTest, BrightnessHeldRightReachesTenAndTheBlockSeesEveryStep) {
  DispOptionCallType = 1;
  options.bytes[OptionData::kBrightness] = 6;
  auto* disp = Show<ZarnMenuDlgDispOption>(u"Disp", u"t07", u"ZarnMenuDlgDispOption");
  ASSERT_NE(disp, nullptr);
  menu->SetState(59, 2);
  EXPECT_EQ(disp->cursor, 0) << "in game the cursor starts on the slider";
  EXPECT_EQ(DispOptionCancelled, 1);
  std::vector<tl_int32> seen;
  links.sounds.clear();
  Frame({145, 136});
  seen.push_back(options.bytes[OptionData::kBrightness]);
  for (int i = 0; i < 5; ++i) {
    Frame({136});
    seen.push_back(options.bytes[OptionData::kBrightness]);
  }
  EXPECT_EQ(seen, (std::vector<tl_int32>{7, 8, 9, 10, 10, 10}));
  EXPECT_EQ(links.sounds, (std::vector<tl_int32>{2000, 2000, 2000, 2000})) << "a sound for each real change";
  // Declining the discard question keeps the edited value (state 2); yes restores it (3).
  menu->SetState(59, 3);
  disp->SetProperty(1017, VaRerez::VaRerezValue(0));
  EXPECT_EQ(GenDlgCtrl::Get().UI_MainID, 16001);
  EXPECT_EQ(menu->GetState(137), 1);
  Frame();
  EXPECT_EQ(disp->discardWait, 1);
  Answer(2);
  EXPECT_EQ(menu->GetState(59), 2);
  EXPECT_EQ(options.bytes[OptionData::kBrightness], 10);
  disp->SetProperty(1017, VaRerez::VaRerezValue(0));
  Answer(1);
  EXPECT_EQ(menu->GetState(59), 3);
  EXPECT_EQ(options.bytes[OptionData::kBrightness], 6);
  // The defaults question: yes gives the default brightness, state 2 either way.
  menu->SetState(59, 5);
  disp->SetProperty(1017, VaRerez::VaRerezValue(1));
  EXPECT_EQ(GenDlgCtrl::Get().UI_MainID, 16000);
  Answer(1);
  EXPECT_EQ(menu->GetState(59), 2);
  EXPECT_EQ(options.bytes[OptionData::kBrightness], 5);
  // OK clears the cancelled word; the slider row decides nothing.
  struct Case {
    tl_int32 cursor, bit, state, cancelled;
  };
  for (const Case& c : {Case{0, 150, 2, 1}, Case{2, 150, 5, 1}, Case{0, 151, 3, 1}, Case{1, 150, 3, 0}}) {
    disp->SetProperty(1004, VaRerez::VaRerezValue(0));
    menu->SetState(59, 2);
    disp->cursor = c.cursor;
    Frame({c.bit});
    EXPECT_EQ(menu->GetState(59), c.state) << c.cursor << " " << c.bit;
    EXPECT_EQ(DispOptionCancelled, c.cancelled) << c.cursor << " " << c.bit;
  }
  // A pointer entering the slider moves the cursor there, with sound 0 even when there.
  links.sounds.clear();
  disp->cursor = 0;
  disp->OnInput(ZarnMenuDialog::kEntered, 2, MenuPointerInfo());
  EXPECT_EQ(disp->cursor, 0);
  EXPECT_EQ(links.sounds, (std::vector<tl_int32>{2000}));
}

TEST_F(OptionDialogTest, BrightnessSecondOpenRequestReversesThePlayingOpening) {
  DispOptionCallType = 1;
  auto* disp = Show<ZarnMenuDlgDispOption>(u"Disp", u"t07", u"ZarnMenuDlgDispOption");
  ASSERT_NE(disp, nullptr);
  menu->SetState(59, 1);
  disp->SetProperty(1016, VaRerez::VaRerezValue(0));
  Frame();
  EXPECT_TRUE(disp->IsAnimationPlaying(0));
  disp->SetProperty(1016, VaRerez::VaRerezValue(1));
  Frame();
  EXPECT_LT(disp->GetAnimationSpeed(0), 0.0f) << "the opening runs backwards";
  EXPECT_EQ(disp->presentationNow, 2);
  for (int i = 0; i < 30 && menu->GetState(59) != 0; ++i) Frame();
  EXPECT_EQ(menu->GetState(59), 0);
  // A value other than 0 and 1 starts nothing.
  disp->SetProperty(1016, VaRerez::VaRerezValue(3));
  EXPECT_EQ(disp->presentationRequested, 0);
}

TEST_F(OptionDialogTest, SoundOptionsVolumesCancelAndTheScriptsAnswers) {
  options.bytes[OptionData::kMusicVolume] = 7;
  auto* sound = Show<ZarnMenuDlgSoundOption>(u"Sound", u"r12", u"ZarnMenuDlgSoundOption");
  ASSERT_NE(sound, nullptr);
  menu->SetState(66, 2);
  // Cancel without a change leaves at once.
  Frame({151});
  EXPECT_EQ(menu->GetState(66), 5);
  EXPECT_EQ(menu->GetState(17), 0) << "no question";
  // Held right on the music row: one per frame up to 10, the block follows.
  menu->SetState(66, 2);
  std::vector<tl_int32> seen;
  for (int i = 0; i < 5; ++i) {
    Frame({136});
    seen.push_back(options.bytes[OptionData::kMusicVolume]);
  }
  EXPECT_EQ(seen, (std::vector<tl_int32>{8, 9, 10, 10, 10}));
  // The three bars were made option bars at set-up and show the block's volumes.
  for (const tl_wchar* name : {u"bar0_0", u"bar1_0", u"bar2_0"}) {
    auto* bar = dynamic_cast<ZarnMenuDlgObjOptionBar*>(sound->FindDlgObj(name));
    ASSERT_NE(bar, nullptr) << "not an option bar";
  }
  auto* music = dynamic_cast<ZarnMenuDlgObjOptionBar*>(sound->FindDlgObj(u"bar0_0"));
  EXPECT_EQ(music->m_value, 10);
  EXPECT_FLOAT_EQ(music->m_fillX, 1.0f);
  EXPECT_EQ(dynamic_cast<ZarnMenuDlgObjOptionBar*>(sound->FindDlgObj(u"bar1_0"))->m_value,
            options.bytes[OptionData::kSeVolume]);
  // Cancel after a change asks (3); the answer 0 restores the start and keeps state 66.
  Frame({151});
  EXPECT_EQ(menu->GetState(66), 3);
  EXPECT_EQ(GenDlgCtrl::Get().UI_MainID, 16001);
  EXPECT_EQ(menu->GetState(84), 1);
  sound->SetProperty(1001, VaRerez::VaRerezValue(0));
  EXPECT_EQ(menu->GetState(66), 3);
  menu->SetState(66, 2);
  Frame();
  EXPECT_EQ(options.bytes[OptionData::kMusicVolume], 7);
  // A multiple of 10 restores the defaults (10) and edits again; another value only edits.
  struct Case {
    tl_int32 answer, volume;
  };
  for (const Case& c : {Case{20, 10}, Case{-10, 10}, Case{7, 7}}) {
    sound->current[0] = 7;
    menu->SetState(66, 4);
    sound->SetProperty(1001, VaRerez::VaRerezValue(c.answer));
    EXPECT_EQ(menu->GetState(66), 2) << c.answer;
    EXPECT_EQ(sound->current[0], c.volume) << c.answer;
  }
  // Sideways between OK and defaults, the defaults row asks its question (4).
  sound->m_cursorRow = 3;
  Frame({136});
  EXPECT_EQ(sound->GetSelectedRow(), 4);
  Frame({150});
  EXPECT_EQ(menu->GetState(66), 4);
  EXPECT_EQ(GenDlgCtrl::Get().UI_MainID, 16000);
  menu->SetState(66, 2);
  Frame({137});
  Frame({150});
  EXPECT_EQ(menu->GetState(66), 5) << "OK leaves";
  // Closed (state 0), it reads nothing.
  menu->SetState(66, 0);
  sound->m_cursorRow = 0;
  Frame({136});
  EXPECT_EQ(sound->current[0], 7);
}

// The option bar's value: whole numbers within 0..10, the fill its tenth; what is no
// number changes nothing.
TEST(OptionBarTest, TheValueIsKeptWithinZeroToTenAndFillsItsTenth) {
  struct Case {
    VaRerez::VaRerezValue value;
    tl_int32 shown;
  };
  const Case cases[] = {
      {VaRerez::VaRerezValue(7), 7},       {VaRerez::VaRerezValue(0), 0},
      {VaRerez::VaRerezValue(10), 10},     {VaRerez::VaRerezValue(11), 10},
      {VaRerez::VaRerezValue(-3), 0},      {VaRerez::VaRerezValue(2147483647), 10},
      {VaRerez::VaRerezValue(4.6f), 4},    {VaRerez::VaRerezValue(-0.5f), 0},
      {VaRerez::VaRerezValue(1e30f), 10},
  };
  for (const Case& c : cases) {
    ZarnMenuDlgObjOptionBar bar;
    bar.SetProperty(ZarnMenuDlgObjOptionBar::kValueProperty, c.value);
    EXPECT_EQ(bar.m_value, c.shown);
    EXPECT_FLOAT_EQ(bar.m_fillX, c.shown / 10.0f);
  }
  ZarnMenuDlgObjOptionBar bar;
  bar.SetProperty(ZarnMenuDlgObjOptionBar::kValueProperty, VaRerez::VaRerezValue(3));
  bar.SetProperty(ZarnMenuDlgObjOptionBar::kValueProperty, VaRerez::VaRerezValue(std::nanf("")));
  EXPECT_EQ(bar.m_value, 3) << "not a number";
  // The gauge's own fill still answers to its property.
  bar.SetProperty(2000, VaRerez::VaRerezValue(0.25f));
  EXPECT_FLOAT_EQ(bar.m_fillX, 0.25f);
}

}  // namespace
}  // namespace NS_ZARN::menudriver
