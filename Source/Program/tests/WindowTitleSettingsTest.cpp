/*
 * Checks the game window, the settings file and the title's language, folder and name rules on a
 * headless platform whose desktop size, display modes, locale and clock are set from here. The
 * classes under test keep process-wide state, so the main fixture clears it before and after its
 * cases and points the user folders at a scratch directory. A case sets the platform first, then
 * makes the window or settings object, and compares what comes back, and often the bytes on disk,
 * with literal values. A second fixture adds a draw device in memory and counts its Reset calls,
 * which shows when a mode switch really reaches the device.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "ApplicationLibrary/ViviDizorera/HGSystem.h"
#include "ClassLibrary/Core/Graphics/TLDrawDevice.h"
#include "ClassLibrary/Core/Kernel/Heap/TLRuntimeHeap.h"
#include "ClassLibrary/Core/Kernel/Memory/TLGlobalAllocatorSlots.h"
#include "ClassLibrary/Core/Text/TLString.h"
#include "Platform/D3D9/D3D9Local.h"
#include "Platform/D3D9/D3D9.h"
#include "Platform/Live/XLive.h"
#include "Platform/Stats/SteamStats.h"
#include "Platform/TestSupport/PlatformTestSupport.h"
#include "Platform/Win32/Win32HostPath.h"
#include "Platform/Win32/Win32UserName.h"
#include "Platform/Window/Win32Window.h"
#include "Source/Program/ZarnIniFile.h"
#include "Source/Program/ZarnSurfaceFormat.h"
#include "Source/Program/ZarnSystem.h"
#include "Source/Program/ZarnTitle.h"
#include "Source/Program/ZarnWindow.h"

namespace window_title_settings_test {

using namespace NS_ZARN;

// A null pointer becomes the text "(null)", because building a std::u16string from null is
// undefined. An unexpected null then fails the comparison with a readable message and does not
// stop the whole run.
std::u16string Text(const tl_wchar* s) { return s ? std::u16string(s) : std::u16string(u"(null)"); }

class GameWindowTest : public ::testing::Test {
 protected:
  void SetUp() override { Clear(); }
  void TearDown() override { Clear(); }
  // Static and free of the scratch folder, so a loop inside one case can also call it between
  // rounds. Headless mode is set again after WindowLocalReset, so the reset cannot undo it. Files
  // on disk are left alone; a case that needs an empty data folder must remove it itself.
  static void Clear() {
    ZarnIniFileImp::DestroyForTesting();
    ZarnTitle::ResetForTesting();
    ZarnSystem::DeleteForTesting();
    D3D9LocalSetAdapterModes(nullptr, 0);
    WindowLocalReset();
    WindowLocalSetHeadless(true);
    Win32SetUserLocaleOverride(nullptr);
    SteamLocalReset();
  }
  // The same file is reached by two roads: through XDG_DATA_HOME when a window makes the settings,
  // and through SetLocalAppDataFolder in MakeSettings. Both must lead to "data", or the cases
  // would read a file that the program never wrote.
  std::string IniPath() { return scratch_.Path("data/OSTR/Gloamward/Gloamward.ini"); }
  // The folder must be set before CreateInstance, since creation already reads the file and writes
  // it back. A case therefore puts its own file in place before calling this. The object is not
  // the caller's to delete: Clear destroys it.
  ZarnIniFileImp* MakeSettings() {
    ZarnTitle::SetLocalAppDataFolder(scratch_.Z("data").c_str());
    return ZarnIniFileImp::CreateInstance();
  }

  // Must stay the first member: the two environment overrides below call scratch_.Path in their
  // initialisers, and members are built in the order of declaration. Destruction runs the other
  // way, so the variables are restored before the folder object goes.
  gwtest::ScratchFolder scratch_{"gw-game-window"};
  gwtest::ScopedEnvironment data_{"XDG_DATA_HOME", scratch_.Path("data")};
  gwtest::ScopedEnvironment docs_{"XDG_DOCUMENTS_DIR", scratch_.Path("docs")};
};

// Six adapter modes go in and four full-screen modes come out: 640 x 480 and 1024 x 576 are
// dropped, while 800 x 600 stays. The windowed list does not come from the adapter's sizes but
// from the desktop: at 1366 x 768 it has four entries and ends at 1280 x 720.
TEST_F(GameWindowTest, ModesFitTheDesktopAndDropSmallFullScreenModes) {
  WindowLocalSetDesktopSize(1366, 768);
  const D3DDISPLAYMODE modes[] = {{1920, 1080, 60, D3DFMT_X8R8G8B8}, {640, 480, 60, D3DFMT_X8R8G8B8},
                                  {1024, 768, 60, D3DFMT_R5G6B5},    {800, 600, 75, D3DFMT_X8R8G8B8},
                                  {1024, 576, 60, D3DFMT_X8R8G8B8},  {1280, 1024, 60, D3DFMT_A2R10G10B10}};
  D3D9LocalSetAdapterModes(modes, 6);
  // The desktop size and adapter modes are set before this, because the static mode lists are read
  // straight after construction, without a call to Create.
  ZarnWindow window(nullptr, 1);
  ASSERT_EQ(ZarnWindow::GetWindowedModeCount(), 4);
  const ZarnDisplayMode* windowed = ZarnWindow::GetWindowedModes();
  EXPECT_EQ(windowed[3].width, 1280);
  EXPECT_EQ(windowed[3].height, 720);
  EXPECT_EQ(windowed[0].refreshRate, 60);
  EXPECT_EQ(windowed[0].format, 7);
  // The aspect packs the width part into the high 16 bits and the height part into the low ones:
  // 16 << 16 | 9 is 1048585. Full-screen modes carry 0 here, as checked further down.
  EXPECT_EQ(windowed[0].aspect, 16 << 16 | 9);
  EXPECT_EQ(window.GetCurrentMode().width, 1280);
  EXPECT_EQ(window.GetInitialMode().height, 720);
  // Formats in the order 25, 35, 21, 23, 24, 22; the adapter's order within each.
  struct Want {
    tl_int32 width, height, refresh, format;
  };
  // The adapter named 1280 x 1024 last, yet it leads here because its format, 35, comes before 23
  // and 22 in the sort order. The two modes of format 22 keep the adapter's order, 1920 x 1080
  // before 800 x 600. The last column holds engine numbers: 35 becomes 8, 23 becomes 0 and 22
  // becomes 7.
  const Want want[] = {{1280, 1024, 60, 8}, {1024, 768, 60, 0}, {1920, 1080, 60, 7}, {800, 600, 75, 7}};
  ASSERT_EQ(ZarnWindow::GetFullScreenModeCount(), 4);
  for (int i = 0; i < 4; ++i) {
    const ZarnDisplayMode& m = ZarnWindow::GetFullScreenModes()[i];
    EXPECT_EQ(m.width, want[i].width) << i;
    EXPECT_EQ(m.height, want[i].height) << i;
    EXPECT_EQ(m.refreshRate, want[i].refresh) << i;
    EXPECT_EQ(m.format, want[i].format) << i;
    EXPECT_EQ(m.aspect, 0) << i;
  }
}

TEST(EngineSurfaceFormat, MapsDirect3DFormats) {
  // Numbers without a mapping give 0x7FFFFFFF, and that includes 20, a real Direct3D format
  // (R8G8B8), as well as 999, which is none. Zero is no such miss: it has a result of its own, 22.
  const tl_uint32 table[][2] = {{21, 6},  {22, 7},   {23, 0},   {25, 1},   {35, 8},  {71, 20},
                                {83, 18}, {116, 16}, {0, 22},   {20, 0x7FFFFFFF}, {999, 0x7FFFFFFF}};
  for (const auto& row : table) EXPECT_EQ(ToEngineSurfaceFormat(row[0]), row[1]) << row[0];
}

TEST_F(GameWindowTest, WindowIsTitledAndItsProcedureGuardsTheGame) {
  WindowLocalSetDesktopSize(1920, 1080);
  ZarnWindow window(nullptr, 1);
  window.Create(nullptr);
  HWND handle = static_cast<HWND>(window.GetWindowHandle());
  ASSERT_NE(handle, nullptr);
  char16_t title[16];
  GetWindowTextW(handle, title, 16);
  EXPECT_EQ(std::u16string(title), u"GLOAMWARD");
  RECT client;
  GetClientRect(handle, &client);
  EXPECT_EQ(client.right, 1280) << "the settings' default, not the largest size that fits";
  EXPECT_EQ(client.bottom, 720);
  EXPECT_FALSE(WindowLocalIsScreenSaverAllowed());

  // Alt alone, Alt+Enter and F10 are swallowed: the default procedure never sees them.
  const int before = WindowLocalCountDefaultSystemKeys();
  // Posted messages wait in the queue, so the counter is compared after the pump has run. An
  // unchanged count means that the window procedure answered all six messages, a press and a
  // release for three keys, by itself.
  for (WPARAM key : {VK_MENU, VK_RETURN, VK_F10}) {
    PostMessageW(handle, WM_SYSKEYDOWN, key, kAltContextBit);
    PostMessageW(handle, WM_SYSKEYUP, key, kAltContextBit);
  }
  EXPECT_TRUE(window.PumpMessages());
  EXPECT_EQ(WindowLocalCountDefaultSystemKeys(), before);
  EXPECT_FALSE(ZarnSystem::IsQuitFlagSet());

  // The idle timer injects a zero mouse movement.
  WindowLocalAdvanceClock(50000);
  EXPECT_TRUE(window.PumpMessages());
  // A jump of 50000 in the clock brings exactly one injected input in one pump, not a series that
  // makes up for the time passed.
  EXPECT_EQ(WindowLocalCountInjectedInputs(), 1);

  // Alt+F4 closes the window; its destruction sets the quit flag.
  PostMessageW(handle, WM_SYSKEYDOWN, VK_F4, kAltContextBit);
  EXPECT_TRUE(window.PumpMessages());
  EXPECT_FALSE(IsWindow(handle));
  EXPECT_TRUE(ZarnSystem::IsQuitFlagSet());
  // The handle outlives the window here: IsWindow is already false and the pump has still returned
  // true. A non-null handle is therefore no proof of a live window, and a loop must look at the
  // quit flag as well.
  EXPECT_NE(window.GetWindowHandle(), nullptr);

  // The quit message clears the handle and ends the pump.
  PostQuitMessage(0);
  EXPECT_FALSE(window.PumpMessages());
  EXPECT_EQ(window.GetWindowHandle(), nullptr);
}

// The window opens at the settings' windowed size (1280 x 720 without one), centred on the
// desktop; a size that would not fit with the window's frame gives way to the largest
// 16:9 windowed size that does. The device's back buffer takes the client size.
TEST_F(GameWindowTest, WindowOpensAtTheSettingsSizeCentredOnTheScreen) {
  struct Case {
    int screenWidth, screenHeight;
    const char* settings;  // the "DisplaySettingWindow" section, or null for no file
    tl_int32 width, height;
  };
  // The last two rows hold sizes outside the usable range and fall back to the default. On the
  // 1920 x 1080 desktop a windowed size of 1440 x 810 would fit too, yet 2147483647 gives 1280 x
  // 720, so such a value counts as absent, not as merely too large. Adding a window frame to that
  // number would also overflow a 32-bit integer.
  const Case cases[] = {
      {1600, 1000, nullptr, 1280, 720},
      {1920, 1080, "Width = 1000\nHeight = 600\n", 1000, 600},
      {1600, 1000, "Width = 1600\nHeight = 900\n", 1440, 810},  // 1600 wide with its frame is too wide
      {1366, 768, "Width = 3840\nHeight = 2160\n", 1280, 720},
      {1024, 768, nullptr, 800, 450},  // 1024 x 576 with its frame is wider than the screen
      {1920, 1080, "Width = -5\nHeight = 0\n", 1280, 720},
      {1920, 1080, "Width = 2147483647\nHeight = 2147483647\n", 1280, 720},
  };
  for (const Case& c : cases) {
    // Both steps are needed between rounds. Clear destroys the settings object of the round
    // before, and removing the folder deletes the file that Create wrote in it; otherwise a row
    // with null settings would read the earlier row's size. The desktop size is set after Clear,
    // which resets the window layer.
    Clear();
    std::filesystem::remove_all(scratch_.Path("data"));
    if (c.settings) {
      std::filesystem::create_directories(scratch_.Path("data/OSTR/Gloamward"));
      gwtest::WriteFile(IniPath(), std::string("[DisplaySettingWindow]\n") + c.settings);
    }
    WindowLocalSetDesktopSize(c.screenWidth, c.screenHeight);
    const std::string label = std::to_string(c.screenWidth) + "x" + std::to_string(c.screenHeight) + " " +
                              (c.settings ? c.settings : "(no file)");
    ZarnWindow window(nullptr, 1);
    TLHG::HGSystemConfig config;
    window.Create(&config);
    HWND handle = static_cast<HWND>(window.GetWindowHandle());
    ASSERT_NE(handle, nullptr) << label;
    RECT client, outer;
    GetClientRect(handle, &client);
    GetWindowRect(handle, &outer);
    EXPECT_EQ(client.right, c.width) << label;
    EXPECT_EQ(client.bottom, c.height) << label;
    EXPECT_EQ(window.GetCurrentMode().width, c.width) << label;
    EXPECT_GE(outer.left, 0) << label;
    EXPECT_GE(outer.top, 0) << label;
    EXPECT_LE(outer.right, c.screenWidth) << label;
    EXPECT_LE(outer.bottom, c.screenHeight) << label;
    // The sum of left and right is twice the window's middle, so it should equal the screen width.
    // One unit of slack covers an odd remainder: on a 1366 wide screen an outer width of 1287
    // leaves 79, so left is 39, right is 1326 and the sum is 1365.
    EXPECT_LE(std::abs((outer.left + outer.right) - c.screenWidth), 1) << label << ": centred across";
    EXPECT_LE(std::abs((outer.top + outer.bottom) - c.screenHeight), 1) << label << ": centred down";
    // Create writes the client size into the caller's configuration, so a device made from it
    // afterwards gets a back buffer that matches the window. The height goes into
    // outputHeightOverride, a field whose name does not show this.
    EXPECT_EQ(config.drawDeviceParam.width, static_cast<tl_uint32>(c.width)) << label;
    EXPECT_EQ(config.drawDeviceParam.outputHeightOverride, static_cast<tl_uint32>(c.height)) << label;
    DestroyWindow(handle);
  }
}

TEST_F(GameWindowTest, OverlayFlagKeepsOnlyZeroOrOne) {
  ZarnWindow window(nullptr, 1);
  for (ULONG_PTR value : {ULONG_PTR(1), ULONG_PTR(7)}) XLiveLocalNotify(9, value);
  // Had this been taken, its 0 would have cleared the flag that the value 1 set. The 7 queued
  // before it is dropped as well, not stored and not an error.
  XLiveLocalNotify(10, 0);  // another id is not taken
  window.PollNotifications();
  EXPECT_EQ(window.GetOverlayFlag(), 1);
  XLiveLocalNotify(9, 0);
  // Shows that a value above 1 is ignored and not rounded to 1: the flag stays at the 0 that came
  // just before. One poll takes the whole queue, so both notifications have been seen when the
  // flag is read.
  XLiveLocalNotify(9, 2);
  window.PollNotifications();
  EXPECT_EQ(window.GetOverlayFlag(), 0);
}

TEST_F(GameWindowTest, HeadlessStartWritesTheWholeSettingsFile) {
  ZarnWindow window(nullptr, 1);
  window.Create(nullptr);
  // No settings object was made by the test, so Create made it, and the file below was written
  // with no call to Write.
  ASSERT_NE(ZarnIniFileImp::GetInstance(), nullptr);
  const std::string text = gwtest::ReadFile(IniPath());
  int sections = 0, keys = 0;
  size_t start = 0;
  // Splits on CR LF and requires it after the last line too. A blank line would be counted as a
  // key and then fail the " = " check, so the file must consist of section heads and "name =
  // value" lines alone.
  while (start < text.size()) {
    size_t end = text.find("\r\n", start);
    ASSERT_NE(end, std::string::npos);
    const std::string line = text.substr(start, end - start);
    start = end + 2;
    if (line[0] == '[') {
      ++sections;
      continue;
    }
    ++keys;
    EXPECT_NE(line.find(" = "), std::string::npos) << line;
  }
  EXPECT_EQ(sections, 10);
  // The 51 keys match the valid indices of GetValue and SetValue, 0 to 50. A new setting changes
  // this count and the first invalid index, 51, used in a later case.
  EXPECT_EQ(keys, 51);
  EXPECT_NE(text.find("[DisplaySettingWindow]\r\nLeft = 0\r\nTop = 0\r\nWidth = 1280\r\nHeight = 720\r\n"),
            std::string::npos);  // the window's default size on the headless 1920x1080 desktop
  // 262231 is 262144 + 87: bit 18 set above the key code 87, which is also the default of Forward.
  EXPECT_NE(text.find("WalkForward = 262231\r\n"), std::string::npos);
  EXPECT_NE(text.find("[KeyConfigMenuCtrl]\r\nUp = 38\r\n"), std::string::npos);
}

TEST_F(GameWindowTest, SettingsFileRestoresKeysDropsStrangersAndKeepsOtherSections) {
  std::filesystem::create_directories(scratch_.Path("data/OSTR/Gloamward"));
  // The input has bare line feeds, and keys named "Left" in four sections, so a lookup by key name
  // alone would mix them up. An unknown key inside a known section is dropped when the file is
  // rewritten, while a whole unknown section survives.
  gwtest::WriteFile(IniPath(),
                    "[KeyConfigMove]\nForward = 90\nLeft = 11\nHandWritten = 5\n"
                    "[DisplaySettingWindow]\nLeft = 22\n[KeyConfigCamera]\nLeft = 33\n"
                    "[KeyConfigMenuCtrl]\nLeft = 44\n[MyOwn]\nx = 1\n");
  ZarnIniFileImp* ini = MakeSettings();
  EXPECT_EQ(ini->GetValue(13), 90);   // Forward, read
  EXPECT_EQ(ini->GetValue(14), 83);   // Back, missing: its default
  EXPECT_EQ(ini->GetValue(1), 22);    // the four "Left" keys are independent
  EXPECT_EQ(ini->GetValue(16), 11);
  EXPECT_EQ(ini->GetValue(24), 33);
  EXPECT_EQ(ini->GetValue(43), 44);
  // Nothing has called Write yet, so the default of Back and the CR LF line ends found here come
  // from creating the object.
  const std::string text = gwtest::ReadFile(IniPath());
  EXPECT_EQ(text.find("HandWritten"), std::string::npos);
  EXPECT_NE(text.find("[MyOwn]\r\nx = 1\r\n"), std::string::npos);
  EXPECT_NE(text.find("Back = 83\r\n"), std::string::npos);
  ini->SetValue(14, 40);
  ini->Write();
  // SetValue changes memory and leaves the file alone. The 1 set here is lost when Read brings
  // back the 40 that Write had stored; if SetValue also saved, the last check would see 1.
  ini->SetValue(14, 1);
  ini->Read();
  EXPECT_EQ(ini->GetValue(14), 40);
}

// The PC option block over the settings file: the file's values, ranged, and stored back.
TEST_F(GameWindowTest, PcOptionsMirrorTheSettingsFile) {
  std::filesystem::create_directories(scratch_.Path("data/OSTR/Gloamward"));
  // 393281 is 0x60041: key code 0x41 with bits 17 and 18 set. The modifiers come out as 0x21, so
  // the option block numbers its modifier bits differently from the file, and the two forms must
  // not be mixed.
  gwtest::WriteFile(IniPath(),
                    "[DisplaySetting]\nWindowMode = 7\n[DisplaySettingWindow]\nWidth = 99999999\n"
                    "[KeyConfigMove]\nForward = 393281\nBack = -1\n");
  // The returned pointer is dropped because ZarnIniPcOptionSettings takes none. The settings
  // object has to exist before the options are loaded through it.
  MakeSettings();
  ZarnIniPcOptionSettings settings;
  PcOptionData options(&settings);
  options.LoadFromSettings();
  EXPECT_EQ(1, options.windowed);
  EXPECT_EQ(16384, options.windowedWidth);
  EXPECT_EQ(0x41, options.bindings[0].virtualKey);
  EXPECT_EQ(0x21, options.bindings[0].modifiers);
  EXPECT_EQ(0x3FFFFFu, KeyBindingToWord(options.bindings[1]));  // bits above 21 dropped
  options.windowedWidth = 1024;
  // Storing also saves the file, as the reads just below see the new width without a Write. The
  // whole block goes back, not just the changed field: Back was -1 in the file and returns as
  // 4194303, which is 2 to the 22nd less 1, the 22 bits that a binding keeps.
  options.StoreToSettings();
  EXPECT_NE(gwtest::ReadFile(IniPath()).find("Width = 1024\r\n"), std::string::npos);
  EXPECT_NE(gwtest::ReadFile(IniPath()).find("Back = 4194303\r\n"), std::string::npos);
}

TEST_F(GameWindowTest, SettingsAreReadAndChangedByIndex) {
  EXPECT_FALSE(ZarnIniFileImp::IsForceDisableAA());  // no settings object yet
  std::filesystem::create_directories(scratch_.Path("data/OSTR/Gloamward"));
  gwtest::WriteFile(IniPath(), "[KeyConfigMove]\nForward = 90\n");
  ZarnIniFileImp* ini = MakeSettings();
  // 51 is the first index past the end. A bad index reads as 0 whichever value is asked for, so a
  // caller cannot tell it from a setting that is really 0.
  for (tl_int32 index : {51, -1, 1000}) {
    EXPECT_EQ(0, ini->GetValue(index, false)) << index;
    EXPECT_EQ(0, ini->GetValue(index, true)) << index;
    ini->SetValue(index, 7);  // ignored
  }
  EXPECT_EQ(90, ini->GetValue(13, false));
  // The second argument chooses between the current value, 90 from the file, and the built-in
  // default, 87. SetValue does not touch the default, as index 12 shows below.
  EXPECT_EQ(87, ini->GetValue(13, true));
  EXPECT_FALSE(ZarnIniFileImp::IsForceDisableAA());
  ini->SetValue(12, 1);
  EXPECT_TRUE(ZarnIniFileImp::IsForceDisableAA());
  EXPECT_EQ(0, ini->GetValue(12, true));
  EXPECT_EQ(1, ini->GetValue(12, false));
  EXPECT_EQ(90, ini->ReadInt(u"KeyConfigMove", u"Forward", 5));
  // A missing key or section gives the fallback passed by the caller, not the built-in default of
  // the setting.
  EXPECT_EQ(5, ini->ReadInt(u"KeyConfigMove", u"Nothing", 5));
  EXPECT_EQ(-3, ini->ReadInt(u"NoSection", u"Forward", -3));
}

TEST_F(GameWindowTest, DamagedSettingsFileReadsAsDefaultsAndIsRewrittenWhole) {
  std::filesystem::create_directories(scratch_.Path("data/OSTR/Gloamward"));
  // The length is passed because a string built from the literal alone would end at the first zero
  // byte, and the file would then be a sound one.
  gwtest::WriteFile(IniPath(), std::string("[KeyConfigMove]\nForward = 90\n\0\0\xFF", 30));
  ZarnIniFileImp* ini = MakeSettings();
  // The damage comes after the line for Forward, which is intact, yet its 90 is not used: a file
  // that fails the check is rejected as a whole.
  EXPECT_EQ(ini->GetValue(13), 87);
  const std::string text = gwtest::ReadFile(IniPath());
  EXPECT_EQ(text.find('\0'), std::string::npos);
  EXPECT_NE(text.find("Forward = 87\r\n"), std::string::npos);
}

// A file that is no settings text is renamed aside, byte for byte, under a name that no
// other file holds (an earlier one of the same second included); one line names both.
TEST_F(GameWindowTest, ADamagedSettingsFileIsKeptAsideAndToldInOneLine) {
  std::filesystem::create_directories(scratch_.Path("data/OSTR/Gloamward"));
  const std::string damaged("[KeyConfigMove]\nForward = 90\n\0\0\xFF", 30);
  // The second round normally falls within the same second as the first, so a name built from the
  // time alone would clash and overwrite the copy kept earlier.
  for (int round = 0; round < 2; ++round) {
    gwtest::WriteFile(IniPath(), damaged);
    ::testing::internal::CaptureStderr();
    ZarnIniFileImp* ini = MakeSettings();
    const std::string told = ::testing::internal::GetCapturedStderr();
    // Damaged bytes still count as readable: the file could be opened and moved aside, so a fresh
    // one may take its place. The next case, where the read itself fails, gives false.
    EXPECT_TRUE(ini->IsReadable());
    EXPECT_EQ(ini->GetValue(13), 87);
    const std::string kept = ini->GetKeptAside();
    ASSERT_EQ(0u, kept.find(IniPath() + ".unreadable-")) << kept;
    EXPECT_EQ(damaged, gwtest::ReadFile(kept));
    EXPECT_EQ("gloamward: settings file " + IniPath() + " cannot be read as settings; it is kept as " + kept +
                  " and the defaults are used\n",
              told);
    EXPECT_NE(gwtest::ReadFile(IniPath()).find("Forward = 87\r\n"), std::string::npos);
    // Without this the next round would not start from a new object, and the damaged file written
    // for it has to be read by a creation of its own.
    ZarnIniFileImp::DestroyForTesting();
  }
  int keptFiles = 0;
  for (const auto& e : std::filesystem::directory_iterator(scratch_.Path("data/OSTR/Gloamward"))) {
    if (e.path().filename().string().find("Gloamward.ini.unreadable-") == 0) {
      ++keptFiles;
      EXPECT_EQ(damaged, gwtest::ReadFile(e.path().string()));
    }
  }
  EXPECT_EQ(2, keptFiles);
}

// A settings file that is there but cannot be read (here a folder of that name) is named
// on the standard error with the reason; the defaults stand and nothing is written over it.
TEST_F(GameWindowTest, UnreadableSettingsFileIsToldAndLeftAsItStands) {
  std::filesystem::create_directories(IniPath());
  ::testing::internal::CaptureStderr();
  ZarnIniFileImp* ini = MakeSettings();
  const std::string told = ::testing::internal::GetCapturedStderr();
  EXPECT_FALSE(ini->IsReadable());
  EXPECT_EQ(ini->GetValue(13), 87);
  EXPECT_NE(told.find("gloamward: settings file "), std::string::npos) << told;
  EXPECT_NE(told.find("Gloamward.ini: cannot be read (access denied); the defaults are used\n"), std::string::npos)
      << told;
  // The path as the player knows it: the host's, without a drive letter or backslashes.
  EXPECT_NE(told.find("gloamward: settings file " + IniPath() + ": cannot be read"), std::string::npos) << told;
  EXPECT_EQ(told.find('\\'), std::string::npos) << told;
  // After a failed read even an explicit Write must do nothing. The folder must also stay empty,
  // so no temporary file may be left inside it.
  ini->Write();
  EXPECT_TRUE(std::filesystem::is_directory(IniPath()));
  EXPECT_TRUE(std::filesystem::is_empty(IniPath()));
}

TEST_F(GameWindowTest, LanguageFollowsTheUsersLanguageOnce) {
  struct Case {
    const char* locale;
    tl_int32 system, language, localeId;
    const char16_t* menuMsg;
    const char16_t* font;
  };
  // The system language and the game language are numbered separately, and many system languages
  // share one result. Japanese (1) and Brazilian Portuguese (17) both end at 4 with English paths,
  // and both Chinese locales end at 14. French has its own messages but takes the talk font from
  // the English folder.
  const Case cases[] = {
      {"ja_JP.UTF-8", 1, 4, 1033, u"msg:/ENGLISH/menu.msgbnd", u"font:/ENGLISH/TalkFont24.ccm"},
      {"pt_BR.UTF-8", 17, 4, 1033, u"msg:/ENGLISH/menu.msgbnd", u"font:/ENGLISH/TalkFont24.ccm"},
      {"fr_FR.UTF-8", 3, 5, 1036, u"msg:/FRENCH/menu.msgbnd", u"font:/ENGLISH/TalkFont24.ccm"},
      {"zh_TW.UTF-8", 7, 14, 1033, u"msg:/TCHINESE/menu.msgbnd", u"font:/TCHINESE/TalkFont24.ccm"},
      {"zh_CN.UTF-8", 8, 14, 1033, u"msg:/TCHINESE/menu.msgbnd", u"font:/TCHINESE/TalkFont24.ccm"},
      {"pl_PL.UTF-8", 10, 9, 1045, u"msg:/POLISH/menu.msgbnd", u"font:/POLISH/TalkFont24.ccm"},
      {"en_GB.UTF-8", 18, 4, 1033, u"msg:/ENGLISH/menu.msgbnd", u"font:/ENGLISH/TalkFont24.ccm"},
  };
  for (const Case& c : cases) {
    // The language is worked out once and then kept, so without a reset every row after the first
    // would see the first row's answer.
    ZarnTitle::ResetForTesting();
    Win32SetUserLocaleOverride(c.locale);
    EXPECT_EQ(ZarnTitle::GetSystemLanguage(), c.system) << c.locale;
    EXPECT_EQ(ZarnTitle::GetLanguage(), c.language) << c.locale;
    EXPECT_EQ(ZarnTitle::GetLocaleId(), c.localeId) << c.locale;
    EXPECT_EQ(Text(ZarnTitle::GetMenuMsgPath()), c.menuMsg) << c.locale;
    EXPECT_EQ(Text(ZarnTitle::GetTalkFontCcmPath()), c.font) << c.locale;
  }
  Win32SetUserLocaleOverride("de_DE.UTF-8");  // computed once: no effect until restart
  EXPECT_EQ(ZarnTitle::GetLanguage(), ZarnTitle::kEuEnglish);
  // An explicit language argument is used in place of the detected one, which is English at this
  // point. The folder is in lower case for menu textures and in upper case for messages and fonts.
  EXPECT_EQ(Text(ZarnTitle::GetMenuLocalTexturePath(ZarnTitle::kKorean)), u"menutexture:/korean/menu_local.tpf");
  EXPECT_EQ(Text(ZarnTitle::GetItemMsgPath(ZarnTitle::kKorean)), u"msg:/KOREAN/item.msgbnd");
  EXPECT_EQ(Text(ZarnTitle::GetGameFontTpfPath(ZarnTitle::kPolish)), u"font:/POLISH/GWFont24.tpf");
  // The path getters return null for a language without a path and for numbers such as 15 and -1,
  // so callers must be ready for it. GetLanguageName differs: it gives the text "unknown".
  EXPECT_EQ(ZarnTitle::GetMenuLocalTexturePath(ZarnTitle::kJapanese), nullptr);
  EXPECT_EQ(ZarnTitle::GetMenuMsgPath(15), nullptr);
  EXPECT_EQ(ZarnTitle::GetTalkFontTpfPath(-1), nullptr);
  EXPECT_STREQ(ZarnTitle::GetLanguageName(15), "unknown");
}

TEST_F(GameWindowTest, BootAndBuildTexts) {
  Win32SetUserLocaleOverride("ja_JP.UTF-8");
  // The locale is Japanese, but the text names the game language, and Japanese falls back to
  // English.
  EXPECT_STREQ(ZarnTitle::GetBootText(), "BOOT:REGION_EU LANG_EU_ENGLISH PLAge.18 ver.01.09");
  EXPECT_STREQ(ZarnTitle::GetBuildText(), "BUILD:PLAT_W32 REGION_EU FORPATCH109_2013_05_05(000)");
  EXPECT_EQ(Text(ZarnTitle::GetMenuOtherText()), u"?MenuOther?");
}

TEST(TitleDownloadableContent, MapsSoundBanksAndPathRewrites) {
  // Packs a map number as the checks expect it, the area in the top byte and the block in the
  // next: m12_01 is 0x0C010000.
  auto id = [](tl_uint32 aa, tl_uint32 bb) { return aa << 24 | bb << 16; };
  // Neither check can go by area alone. In area 12 block 1 belongs to A and block 0 to B, while in
  // area 15 it is the other way round.
  EXPECT_TRUE(ZarnTitle::IsDlcMapA(id(12, 1)));
  EXPECT_FALSE(ZarnTitle::IsDlcMapA(id(12, 0)));
  EXPECT_TRUE(ZarnTitle::IsDlcMapA(id(15, 0)));
  EXPECT_TRUE(ZarnTitle::IsDlcMapA(id(18, 0)));
  EXPECT_FALSE(ZarnTitle::IsDlcMapA(id(16, 1)));
  EXPECT_TRUE(ZarnTitle::IsDlcMapB(id(13, 2)));
  EXPECT_FALSE(ZarnTitle::IsDlcMapB(id(13, 3)));
  EXPECT_TRUE(ZarnTitle::IsDlcMapB(id(12, 0)));
  EXPECT_FALSE(ZarnTitle::IsDlcMapB(id(15, 0)));
  EXPECT_TRUE(ZarnTitle::IsDlcMapB(id(15, 1)));
  EXPECT_FALSE(ZarnTitle::IsDlcMapB(id(17, 0)));
  EXPECT_TRUE(ZarnTitle::IsDlcAreaSoundBank(120140));
  EXPECT_FALSE(ZarnTitle::IsDlcAreaSoundBank(120001));
  EXPECT_TRUE(ZarnTitle::IsDlcCharacterSoundBank(3471));
  EXPECT_TRUE(ZarnTitle::IsDlcCharacterSoundBank(4531));
  EXPECT_FALSE(ZarnTitle::IsDlcCharacterSoundBank(4532));

  struct Rewrite {
    void (*rewrite)(TLString&);
    const char16_t* in;
    const char16_t* out;
  };
  // Map m12_00_00_00 is renamed to m12_00_00_01, in the folder part as well as the file name,
  // while m12_01_00_00 keeps its number and changes just the root. The path is rebuilt from the
  // map id, not patched: the folder "x" in the row with backslashes is gone from the result.
  const Rewrite rewrites[] = {
      {ZarnTitle::GetDlcBreakObjPath, u"breakobj:/m12_01_00_00.breakobj", u"breakobj_dlc:/m12_01_00_00.breakobj"},
      {ZarnTitle::GetDlcNvmPath, u"map:/m12_00_00_00/m12_00_00_00.nvmbnd",
       u"map_dlc:/m12_00_00_01/m12_00_00_01.nvmbnd"},
      {ZarnTitle::GetDlcMcpPath, u"map:/m12_01_00_00/m12_01_00_00.mcp", u"map_dlc:/m12_01_00_00/m12_01_00_00.mcp"},
      {ZarnTitle::GetDlcMcgPath, u"map:\\x\\m12_00_00_00.mcg", u"map_dlc:/m12_00_00_01/m12_00_00_01.mcg"},
      {ZarnTitle::GetDlcMsbPath, u"msb:/m12_00_00_00.msb", u"map_dlc:/MapStudio/m12_00_00_01.msb"},
      {ZarnTitle::GetDlcMsbPath, u"msb:/m10_01_00_00.msb", u"msb:/m10_01_00_00.msb"},  // other areas stay
      {ZarnTitle::GetDlcMsbPath, u"msb:/m12_02_00_00.msb", u"msb:/m12_02_00_00.msb"},  // other blocks stay
      {ZarnTitle::GetDlcMsbPath, u"msb:/m12_01.msb", u"msb:/m12_01.msb"},              // too short for a map id
      {ZarnTitle::GetDlcNvmPath, u"", u""},
  };
  for (const Rewrite& r : rewrites) {
    TLString path;
    path = r.in;
    // The string is input and output at once. A path that does not qualify, the empty one
    // included, is left exactly as it was.
    r.rewrite(path);
    EXPECT_EQ(Text(path.c_str()), r.out) << gwtest::Narrow(r.in);
  }
}

TEST_F(GameWindowTest, SettingsAndSaveFoldersStayInsideTheirFolders) {
  const std::u16string data = scratch_.Z("data"), docs = scratch_.Z("docs");
  ZarnTitle::SetLocalAppDataFolder(data.c_str());
  ZarnTitle::SetDocumentsFolder(docs.c_str());
  TLString folder;
  ZarnTitle::GetSettingsFolder(folder);
  // The getter also makes the folder, as the next check shows, and the returned path ends in a
  // slash so that a file name can be appended directly.
  EXPECT_EQ(Text(folder.c_str()), data + u"/OSTR/Gloamward/");
  EXPECT_TRUE(std::filesystem::is_directory(scratch_.Path("data/OSTR/Gloamward")));
  ZarnTitle::GetSaveFolder(folder);
  EXPECT_EQ(Text(folder.c_str()), docs + u"/OSTR/Gloamward/");
  struct Case {
    const char16_t* name;
    const char16_t* level;
  };
  // The online name becomes one folder level. Slashes, backslashes, colons and control characters
  // turn into underscores, so "../../etc" is the single name ".._.._etc". A name made of nothing
  // but dots gives no level at all, and the saves then go into the base folder, as they do for an
  // empty name.
  const Case cases[] = {{u"Ashen One", u"Ashen One/"}, {u"../../etc", u".._.._etc/"}, {u"..", u""},
                        {u"...", u""},                {u"a\\b:c\x01", u"a_b_c_/"},   {u"", u""}};
  for (const Case& c : cases) {
    ZarnTitle::SetOnlineName(c.name);
    ZarnTitle::GetSaveFolder(folder);
    EXPECT_EQ(Text(folder.c_str()), docs + u"/OSTR/Gloamward/" + c.level) << gwtest::Narrow(c.name);
  }
  EXPECT_TRUE(std::filesystem::is_directory(scratch_.Path("docs/OSTR/Gloamward/Ashen One")));
  EXPECT_TRUE(std::filesystem::is_directory(scratch_.Path("docs/OSTR/Gloamward/.._.._etc")));
  int levels = 0;
  for (const auto& e : std::filesystem::directory_iterator(scratch_.Path("docs/OSTR/Gloamward"))) levels += e.is_directory();
  // Three of the six names give a level: "Ashen One", ".._.._etc" and "a_b_c_".
  EXPECT_EQ(levels, 3);
  EXPECT_FALSE(std::filesystem::exists(scratch_.Path("etc")));
}

// A level that cannot be made is kept with the reason until the folder is made again: a
// file in the way of the saves folder, a folder above the settings folder that is a file.
TEST_F(GameWindowTest, AFolderThatCannotBeMadeIsToldWithTheLevelAndWhy) {
  gwtest::WriteFile(scratch_.Path("docs"), "x");
  std::filesystem::create_directories(scratch_.Path("data"));
  gwtest::WriteFile(scratch_.Path("data/OSTR"), "x");
  ZarnTitle::SetDocumentsFolder(scratch_.Z("docs/inner").c_str());
  ZarnTitle::SetLocalAppDataFolder(scratch_.Z("data").c_str());
  TLString folder, level;
  // Both folders are asked for before either failure is read, and the same string receives both
  // paths. The failures are kept per folder, so the second call does not overwrite the first
  // one's.
  ZarnTitle::GetSaveFolder(folder);
  ZarnTitle::GetSettingsFolder(folder);
  tl_uint32 error = 0;
  ASSERT_TRUE(ZarnTitle::GetFolderFailure(ZarnTitle::KnownFolder::kSaves, &folder, &level, &error));
  EXPECT_EQ(Text(folder.c_str()), scratch_.Z("docs/inner") + u"/OSTR/Gloamward/");
  // The level named is the first that could not be made, not the full path: "docs" is a file, so
  // "inner" below it fails. In the settings case the file itself has the name of the wanted level,
  // which gives a different reason.
  EXPECT_EQ(Text(level.c_str()), scratch_.Z("docs/inner"));
  EXPECT_STREQ(ZarnTitle::DescribeFolderError(error), "a folder above it is missing or is a file");
  ASSERT_TRUE(ZarnTitle::GetFolderFailure(ZarnTitle::KnownFolder::kSettings, &folder, &level, &error));
  EXPECT_EQ(Text(level.c_str()), scratch_.Z("data") + u"/OSTR");
  EXPECT_STREQ(ZarnTitle::DescribeFolderError(error), "a file of that name is in the way");
  // Once the way is clear the folder is made and nothing is told.
  std::filesystem::remove(scratch_.Path("data/OSTR"));
  ZarnTitle::GetSettingsFolder(folder);
  // Null may be passed for the outputs when only the answer matters. The successful call above
  // cleared the stored failure.
  EXPECT_FALSE(ZarnTitle::GetFolderFailure(ZarnTitle::KnownFolder::kSettings, nullptr, nullptr, nullptr));
  EXPECT_TRUE(std::filesystem::is_directory(scratch_.Path("data/OSTR/Gloamward")));
}

// A saves folder whose save file's temporary copy (the longest path the saves use) would
// reach the system's 260 units is told as one that cannot be made, the name too long, with
// that path as the level, and none of its levels is made; one unit shorter, it is made.
TEST_F(GameWindowTest, ASavesFolderWhoseSaveFilesPathIsTooLongIsTold) {
  const std::u16string tail = u"GLOAM0005.sl2.tmp";
  // The limit of 260 units includes the closing zero of the string, so 259 is the longest path
  // that works. The rows sit on both sides of it, with and without a level for the online name.
  const struct {
    const char16_t* name;
    size_t units;  // the temporary copy's path in drive form
  } cases[] = {{u"root", 258}, {u"root", 259}, {u"root", 260}, {u"root", 261},
               {u"Ashen One", 259}, {u"Ashen One", 260}, {u"", 259}, {u"", 260}};
  int n = 0;
  for (const auto& c : cases) {
    const std::u16string level = c.name[0] ? std::u16string(c.name) + u"\\" : std::u16string();
    const std::u16string base = scratch_.Z("d" + std::to_string(n++));
    // Counts everything in the path but the filler; the two single units are the separators on
    // either side of it. With a base of 40 units and the name "root" this is 40 + 1 + 15 + 1 + 5 +
    // 17 = 79, so a path of 259 units needs 180 filler characters.
    const size_t fixed = base.size() + 1 + std::u16string(u"OSTR\\Gloamward\\").size() + 1 + level.size() + tail.size();
    // Keeps the subtraction below from wrapping round, as size_t has no sign, and leaves at least
    // one filler character.
    ASSERT_LT(fixed, c.units);
    const std::u16string docs = base + u"\\" + std::u16string(c.units - fixed, u'e');
    const std::u16string file = docs + u"\\OSTR\\Gloamward\\" + level + tail;
    ASSERT_EQ(file.size(), c.units);
    std::string host;
    ASSERT_TRUE(Win32ToHostPath(docs.c_str(), &host));
    // The documents folder itself exists beforehand, so the levels from OSTR down are all that is
    // left to make, and a missing OSTR afterwards proves that the length was checked before the
    // first level was made.
    std::filesystem::create_directories(host);
    ZarnTitle::SetDocumentsFolder(docs.c_str());
    ZarnTitle::SetOnlineName(c.name);
    TLString folder, failed, at;
    ZarnTitle::GetSaveFolder(folder);
    tl_uint32 error = 0;
    const bool told = ZarnTitle::GetFolderFailure(ZarnTitle::KnownFolder::kSaves, &failed, &at, &error);
    EXPECT_EQ(told, c.units >= 260) << gwtest::Narrow(c.name) << " " << c.units;
    if (told) {
      EXPECT_STREQ(ZarnTitle::DescribeFolderError(error), "the name is too long");
      EXPECT_EQ(Text(at.c_str()), file);
      EXPECT_FALSE(std::filesystem::exists(host + "/OSTR"));
    } else {
      EXPECT_TRUE(std::filesystem::is_directory(host + "/OSTR/Gloamward")) << c.units;
    }
  }
}

TEST_F(GameWindowTest, OnlineNameImportsItsHashWithTheStatsPlatformUp) {
  ZarnTitle::SetOnlineName(u"Player");
  EXPECT_FALSE(ZarnTitle::IsImportedFromOnlineName());  // the platform has not started
  ZarnSystem::StartPlatform();
  ASSERT_TRUE(ZarnSystem::IsSteamAvailable());
  ZarnTitle::SetOnlineName(u"");
  EXPECT_FALSE(ZarnTitle::IsImportedFromOnlineName());  // hash 0: nothing imported
  ZarnTitle::SetOnlineName(u"player");
  EXPECT_TRUE(ZarnTitle::IsImportedFromOnlineName());
  int32 value = 0;
  ASSERT_TRUE(SteamUserStats()->GetStat("importedGfWL", &value));
  tl_uint32 h = 0;
  // The hash is taken over the upper-case name, so names that differ in case share it: "player" is
  // hashed as "PLAYER", which gives 2362543841. That is above the range of a signed 32-bit
  // statistic, which holds it as -1932423455, so the value is cast back before comparing. The
  // remainder by 4294967295 changes one value alone, 4294967295 itself, to 0.
  for (const char16_t* p = u"PLAYER"; *p; ++p) h = h * 31u + *p;
  EXPECT_EQ(static_cast<tl_uint32>(value), h % 4294967295u);
  EXPECT_EQ(Text(ZarnTitle::GetOnlineName()), u"player");
  // A name longer than 15 characters is stored, and hashed, as its first 15.
  ZarnTitle::SetOnlineName(u"abcdefghijklmnopqrst");
  // The stored name keeps its own case; the upper-case form serves the hash alone.
  EXPECT_EQ(Text(ZarnTitle::GetOnlineName()), u"abcdefghijklmno");
  ASSERT_TRUE(SteamUserStats()->GetStat("importedGfWL", &value));
  h = 0;
  for (const char16_t* p = u"ABCDEFGHIJKLMNO"; *p; ++p) h = h * 31u + *p;
  EXPECT_EQ(static_cast<tl_uint32>(value), h == 0xFFFFFFFFu ? 0u : h);
  ZarnTitle::SetOnlineName(u"fifteen-chars-x");
  // Exactly 15 characters are kept whole, so the cut begins with the sixteenth.
  EXPECT_EQ(Text(ZarnTitle::GetOnlineName()), u"fifteen-chars-x");
  ZarnTitle::SetOnlineName(nullptr);
  EXPECT_EQ(Text(ZarnTitle::GetOnlineName()), u"");
}

}  // namespace window_title_settings_test

namespace window_display_mode_test {

using namespace NS_ZARN;

// The window's switch of display mode through a headless memory device.
class DisplayModeTest : public ::testing::Test {
 protected:
  void SetUp() override {
    WindowLocalReset();
    WindowLocalSetHeadless(true);
    WindowLocalSetDesktopSize(1366, 768);
    // The allocator is set before the factory and the device are made, and TearDown takes it away
    // after both are released, so that neither outlives it.
    TLGlobalAllocatorSlots::SetAllocator(TLGetRuntimeHeap());
    factory_ = TLGR::TLSDObjectFactory::Make(nullptr);
    device_ = TLGR::TLGfxMake<TLGR::TLDrawDevice>(nullptr, factory_);
  }
  void TearDown() override {
    // Released in the reverse order of creation: the device was made with the factory.
    device_->ReleaseReference();
    factory_->ReleaseReference();
    TLGlobalAllocatorSlots::SetAllocator(nullptr);
    WindowLocalReset();
  }
  // Counts over the whole life of the device, so callers compare running totals. The bracket in
  // "Reset(" keeps longer call names that start with the same word out of the count.
  int Resets() {
    int n = 0;
    for (const std::string& c : D3D9LocalCalls(device_->GetD3DDevice())) n += c.compare(0, 6, "Reset(") == 0;
    return n;
  }
  TLGR::TLSDObjectFactory* factory_ = nullptr;
  TLGR::TLDrawDevice* device_ = nullptr;
};

TEST_F(DisplayModeTest, TheDeviceIsResetOnlyWhenTheModeDiffers) {
  ZarnWindow window(nullptr, 1);
  TLHG::HGSystemConfig config;
  window.Create(&config);
  ASSERT_NE(window.GetWindowHandle(), nullptr);
  // The window wrote its handle and its windowed flag into the configuration.
  EXPECT_EQ(config.drawDeviceParam.deviceWindow, static_cast<HWND>(window.GetWindowHandle()));
  EXPECT_EQ(config.drawDeviceParam.focusWindow, static_cast<HWND>(window.GetWindowHandle()));
  EXPECT_EQ(config.drawDeviceParam.windowed, 1);
  // The device is made from a copy of the configuration that Create filled in, at the size of the
  // window's current mode. The first SetDisplayMode below then has no difference to act on.
  TLGR::TLDrawDeviceParam p = config.drawDeviceParam;
  p.width = 1280;
  p.height = 720;
  ASSERT_TRUE(device_->Create(p));
  const ZarnDisplayMode current = window.GetCurrentMode();
  ASSERT_EQ(current.width, 1280);

  window.SetDisplayMode(current, device_, true);  // the same: nothing
  EXPECT_EQ(Resets(), 0);
  // The flag passed here is false, yet the window stays windowed: without a device the call
  // changes neither the device nor the window's own record.
  window.SetDisplayMode(current, nullptr, false);  // no device: nothing
  EXPECT_TRUE(window.IsWindowed());

  const ZarnDisplayMode smaller = {1024, 576, 60, 7, 16 << 16 | 9};
  window.SetDisplayMode(smaller, device_, true);
  EXPECT_EQ(Resets(), 1);
  EXPECT_EQ(window.GetCurrentMode().width, 1024);
  EXPECT_EQ(window.GetCurrentMode().aspect, 16 << 16 | 9);
  EXPECT_EQ(device_->GetPresentParameters().BackBufferWidth, 1024u);
  // The window remembers the mode it has just set, so the same request a second time adds no Reset
  // and the total stays at 1.
  window.SetDisplayMode(smaller, device_, true);
  EXPECT_EQ(Resets(), 1);
}

}  // namespace window_display_mode_test
