// The PC display settings: the mode lists, deciding with and without a new mode, the
// 15-second countdown that reverts, the keep and defaults questions, the refresh row
// while windowed, cancel at the title, and the colour depth of the surface formats.
#include <vector>

#include "Source/Draw/ZarnDisplayMode.h"
#include "Source/GameData/GameDataMan.h"
#include "Source/GameData/OptionData.h"
#include "Source/Menu/GenDlgCtrl.h"
#include "Source/MenuInGame/Option/OptionDialogs.h"
#include "Source/MenuInGame/Option/ZarnMenuDlgPcOption.h"
#include "Source/MenuInGame/tests/MenuDriverFixture.h"

namespace NS_ZARN::menudriver {
namespace {

// The window's lists as a test gives them.
class ModeWindow : public ZarnDisplayModeTarget {
 public:
  void SetDisplayMode(const ZarnDisplayMode&, TLGR::TLDrawDevice*, bool) override {}
  const ZarnDisplayMode* GetCurrentDisplayMode() const override { return &current; }
  tl_int32 GetDisplayModeCount(bool windowed) const override {
    return static_cast<tl_int32>(windowed ? windowedModes.size() : fullModes.size());
  }
  const ZarnDisplayMode* GetDisplayModes(bool windowed) const override {
    return windowed ? windowedModes.data() : fullModes.data();
  }
  std::vector<ZarnDisplayMode> windowedModes = {{1280, 720, 60, 7, 0}, {1600, 900, 60, 7, 0}, {1920, 1080, 60, 7, 0}};
  std::vector<ZarnDisplayMode> fullModes = {{1920, 1080, 60, 7, 0}, {1280, 720, 60, 7, 0}, {1280, 720, 59, 7, 0},
                                            {1280, 720, 75, 7, 0},  {800, 600, 60, 3, 0},  {1024, 768, 60, 14, 0}};
  ZarnDisplayMode current = {1280, 720, 60, 7, 0};
};
ModeWindow* g_window = nullptr;
const ZarnDisplayModeTarget* TheWindow() { return g_window; }

// A settings store whose defaults are the windowed 1280 x 720, full screen 1280 x 720 at
// 60 Hz, format 7, blur and anti-aliasing on.
class DisplaySettings : public PcOptionSettings {
 public:
  DisplaySettings() {
    const tl_int32 values[13] = {1, 0, 0, 1280, 720, 1280, 720, 32, 7, 60, 1, 1, 0};
    for (int k = 0; k < 51; ++k) def[k] = cur[k] = k < 13 ? values[k] : 0;
  }
  void Reload() override {}
  tl_int32 GetValue(tl_int32 key, bool wantDefault) const override {
    return key >= 0 && key < 51 ? (wantDefault ? def[key] : cur[key]) : 0;
  }
  void SetValue(tl_int32 key, tl_int32 value) override {
    if (key >= 0 && key < 51) cur[key] = value;
  }
  bool Save() override {
    ++saves;
    return true;
  }
  tl_int32 def[51];
  tl_int32 cur[51];
  int saves = 0;
};

const char kPcLayout[] =
    "shape n Null i16:0 i16:0 i16:1280 i16:720\n"
    "shape r Null i16:0 i16:0 i16:100 i16:40\n"
    "control st Static\n"
    "dialog r14 n st 0 0 1280 720 65535 65535 65535 65535 65535\n"
    "object cursor r st\nobject blackout1_0 r st\nobject cursor0_0 r st\nobject cursor5_0 r st\n";

class PcOptionTest : public DrivenMenuTest {
 protected:
  void SetUp() override {
    g_window = &window;
    SetPcOptionModeSource(&TheWindow);
    GameDataMan::CreateGameDataMan(&settings);
    game = GameDataMan::GetInstance()->GetPcOptionData();
    game->LoadFromSettings();
    Load(kPcLayout);
    PcOptionCallType = 0;
  }
  void TearDown() override {
    d.Close(u"Pc");
    SetPcOptionModeSource(nullptr);
    GameDataMan::DeleteGameDataMan();
    PcOptionCallType = 0;
    PcOptionResult = 0;
  }
  ZarnMenuDlgPcOption* OpenPc() {
    d.Close(u"Pc");
    auto* pc = Open<ZarnMenuDlgPcOption>(u"Pc", u"r14", u"ZarnMenuDlgPcOption");
    if (!pc) return nullptr;
    pc->SetVisible(true);
    pc->SetActive(true);
    pc->SetProperty(1004, VaRerez::VaRerezValue(0));
    menu->SetState(177, 2);
    return pc;
  }
  ModeWindow window;
  DisplaySettings settings;
  PcOptionData* game = nullptr;
};

TEST_F(PcOptionTest, TheModeListsKeepTheOfferedModesInOrder) {
  auto* pc = OpenPc();
  ASSERT_NE(pc, nullptr);
  ASSERT_EQ(pc->windowedList.size(), 3u);
  EXPECT_EQ(pc->windowedList[0].rates, (std::vector<tl_int32>{60}));
  // 75 Hz and format 3 are not taken; 1280 x 720 gathers its two rates; format 7 before 14,
  // smaller before larger.
  ASSERT_EQ(pc->fullScreenList.size(), 3u);
  EXPECT_EQ(pc->fullScreenList[0].width, 1280);
  EXPECT_EQ(pc->fullScreenList[0].rates, (std::vector<tl_int32>{60, 59}));
  EXPECT_EQ(pc->fullScreenList[1].width, 1920);
  EXPECT_EQ(pc->fullScreenList[2].format, 14);
  // With format 6 offered no format 7 mode stays.
  window.fullModes.push_back({2560, 1440, 60, 6, 0});
  pc = OpenPc();
  ASSERT_NE(pc, nullptr);
  for (const DisplayModeEntry& e : pc->fullScreenList) EXPECT_NE(e.format, 7);
  EXPECT_EQ(pc->fullScreenList.size(), 2u);
  struct Case {
    tl_int32 format, bits;
  };
  for (const Case& c : {Case{0, 16}, Case{5, 16}, Case{6, 32}, Case{13, 32}, Case{14, 64}, Case{15, 64},
                        Case{16, 128}, Case{17, 0}, Case{-1, 0}}) {
    EXPECT_EQ(BitsPerPixelOfFormat(c.format), c.bits) << c.format;
  }
}

TEST_F(PcOptionTest, OnlyAResolutionOrScreenChangeNeedsKeeping) {
  // Refresh, anti-aliasing or blur alone: OK leaves at once, without a countdown; the
  // values go into the game data at the tear-down.
  struct Case {
    tl_int32 row, bit;
  };
  for (const Case& c : {Case{ZarnMenuDlgPcOption::kAntialiasing, 145}, Case{ZarnMenuDlgPcOption::kBlur, 144}}) {
    auto* pc = OpenPc();
    ASSERT_NE(pc, nullptr);
    pc->cursor = c.row;
    Frame({c.bit});
    pc->cursor = ZarnMenuDlgPcOption::kOkRow;
    Frame({150});
    EXPECT_EQ(menu->GetState(177), 5) << c.row;
    EXPECT_EQ(pc->countdown, 0.0f) << c.row;
    EXPECT_EQ(PcOptionResult, 1);
    EXPECT_EQ(c.row == ZarnMenuDlgPcOption::kBlur ? game->cameraBlur : game->antialiasing, 1) << "not yet written";
    settings.saves = 0;
    pc->SetProperty(1005, VaRerez::VaRerezValue(0));
    EXPECT_EQ(c.row == ZarnMenuDlgPcOption::kBlur ? game->cameraBlur : game->antialiasing, 0);
    EXPECT_EQ(settings.saves, 1) << "the settings file is written at the tear-down";
  }
  // A new resolution not kept within 15 s: the previous one comes back, the question goes.
  auto* pc = OpenPc();
  ASSERT_NE(pc, nullptr);
  pc->cursor = ZarnMenuDlgPcOption::kResolution;
  Frame({145});
  EXPECT_EQ(pc->windowedRes[ZarnMenuDlgPcOption::kCurrent], 1);
  pc->cursor = ZarnMenuDlgPcOption::kOkRow;
  Frame({150});
  EXPECT_EQ(menu->GetState(177), 6);
  EXPECT_EQ(game->windowedWidth, 1600) << "written at once for the countdown";
  pc->SetProperty(1017, VaRerez::VaRerezValue(0));
  EXPECT_EQ(GenDlgCtrl::Get().UI_MainID, 30003000);
  EXPECT_NE(menu->GetState(17), 0);
  const int frames = 15 * 30;
  for (int i = 0; i < frames - 2; ++i) Frame();
  EXPECT_EQ(game->windowedWidth, 1600) << "still counting";
  for (int i = 0; i < 4; ++i) Frame();
  EXPECT_EQ(game->windowedWidth, 1280);
  EXPECT_EQ(game->windowed, 1);
  EXPECT_EQ(menu->GetState(177), 2);
  EXPECT_EQ(menu->GetState(17), 0) << "the question closed with the revert";
  EXPECT_EQ(pc->keepWait, 0);
  // Kept: answer yes within the time leaves with the new values.
  menu->SetState(17, 0);
  pc->cursor = ZarnMenuDlgPcOption::kFullScreen;
  Frame({145});
  pc->cursor = ZarnMenuDlgPcOption::kOkRow;
  Frame({150});
  pc->SetProperty(1017, VaRerez::VaRerezValue(0));
  GenDlgCtrl::Get().Result_ButtonID = 1;
  menu->SetState(17, 0);
  Frame();
  EXPECT_EQ(menu->GetState(177), 5);
  EXPECT_EQ(game->windowed, 0);
  EXPECT_EQ(pc->countdown, 0.0f);
}

TEST_F(PcOptionTest, WindowedRefreshRowAndTheTitlesCancel) {
  auto* pc = OpenPc();
  ASSERT_NE(pc, nullptr);
  Frame();
  EXPECT_TRUE(pc->FindDlgObj(u"blackout1_0")->IsVisible()) << "windowed: the refresh row is covered";
  pc->cursor = pc->previousCursor = ZarnMenuDlgPcOption::kRefresh;
  links.sounds.clear();
  Frame({145});
  Frame({144});
  EXPECT_EQ(pc->rows[ZarnMenuDlgPcOption::kRefresh][ZarnMenuDlgPcOption::kCurrent], 0);
  EXPECT_TRUE(links.sounds.empty());
  // Full screen on: the refresh row steps through the entry's rates.
  pc->rows[ZarnMenuDlgPcOption::kFullScreen][ZarnMenuDlgPcOption::kCurrent] = 1;
  Frame({145});
  EXPECT_EQ(pc->rows[ZarnMenuDlgPcOption::kRefresh][ZarnMenuDlgPcOption::kCurrent], 1);
  EXPECT_FALSE(pc->FindDlgObj(u"blackout1_0")->IsVisible());
  // At the title cancel leaves with the result 0 and no countdown, whatever changed.
  PcOptionCallType = 1;
  pc = OpenPc();
  ASSERT_NE(pc, nullptr);
  EXPECT_EQ(pc->cursor, ZarnMenuDlgPcOption::kOkRow);
  pc->cursor = ZarnMenuDlgPcOption::kResolution;
  Frame({145});
  PcOptionResult = 7;
  Frame({151});
  EXPECT_EQ(menu->GetState(177), 5);
  EXPECT_EQ(PcOptionResult, 0);
  EXPECT_EQ(pc->countdown, 0.0f);
  // In game cancel without a change leaves with the result 1.
  PcOptionCallType = 0;
  pc = OpenPc();
  ASSERT_NE(pc, nullptr);
  Frame({151});
  EXPECT_EQ(menu->GetState(177), 5);
  EXPECT_EQ(PcOptionResult, 1);
  EXPECT_TRUE(IsPcOptionOpen());
  d.Close(u"Pc");
  EXPECT_FALSE(IsPcOptionOpen());
}

TEST_F(PcOptionTest, ASettingsFileOutOfRangeOpensOnValidValues) {
  // Every key far out of its range (the block clamps what it reads): the dialog opens on
  // list entries that exist, and its texts and the tear-down write only listed modes.
  for (int k = 0; k < 51; ++k) settings.cur[k] = k % 2 ? 0x7FFFFFFF : -0x7FFFFFFF;
  game->LoadFromSettings();
  auto* pc = OpenPc();
  ASSERT_NE(pc, nullptr);
  using P = ZarnMenuDlgPcOption;
  EXPECT_GE(pc->windowedRes[P::kCurrent], 0);
  EXPECT_LT(pc->windowedRes[P::kCurrent], static_cast<tl_int32>(pc->windowedList.size()));
  EXPECT_GE(pc->fullScreenRes[P::kCurrent], 0);
  EXPECT_LT(pc->fullScreenRes[P::kCurrent], static_cast<tl_int32>(pc->fullScreenList.size()));
  EXPECT_EQ(pc->rows[P::kRefresh][P::kCurrent], 0);
  for (int i = 0; i < 3; ++i) Frame({145});
  pc->SetProperty(1005, VaRerez::VaRerezValue(0));
  bool listed = false;
  for (const DisplayModeEntry& e : pc->windowedList) listed |= e.width == game->windowedWidth && e.height == game->windowedHeight;
  EXPECT_TRUE(listed) << game->windowedWidth << "x" << game->windowedHeight;
}

}  // namespace
}  // namespace NS_ZARN::menudriver
