#include "Platform/Input/InputScript.h"

#include <SDL.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "Platform/Input/XInput.h"

namespace {

std::vector<InputScriptEvent> Read(const std::string& text) {
  std::vector<InputScriptEvent> events;
  std::string error;
  EXPECT_TRUE(ParseInputScript(text, &events, &error)) << error;
  return events;
}

TEST(InputScriptTest, KeysPadButtonsAndAxesByFrameWithTapsReleasedTheFrameAfter) {
  const std::vector<InputScriptEvent> events = Read(
      "# the menu\n"
      "10 tap Down\n"
      "\n"
      "10 down return   # names as SDL reads them, any case\n"
      "20 up Return\r\n"
      "30 tap pad.a\n"
      "31 axis pad.lx -0.5\n"
      "31 axis pad.rt 1\n"
      "40 down Left_Alt  # a space in a name written as _\n"
      "40 down keypad_enter");
  ASSERT_EQ(10u, events.size());
  const struct {
    std::int32_t frame;
    InputScriptEvent::Kind kind;
    std::int32_t code;
  } expected[] = {
      {10, InputScriptEvent::kKeyDown, SDL_SCANCODE_DOWN}, {10, InputScriptEvent::kKeyDown, SDL_SCANCODE_RETURN},
      {11, InputScriptEvent::kKeyUp, SDL_SCANCODE_DOWN},   {20, InputScriptEvent::kKeyUp, SDL_SCANCODE_RETURN},
      {30, InputScriptEvent::kPadDown, XINPUT_GAMEPAD_A},  {31, InputScriptEvent::kPadUp, XINPUT_GAMEPAD_A},
      {31, InputScriptEvent::kPadAxis, 0},                 {31, InputScriptEvent::kPadAxis, 5},
      {40, InputScriptEvent::kKeyDown, SDL_SCANCODE_LALT}, {40, InputScriptEvent::kKeyDown, SDL_SCANCODE_KP_ENTER},
  };
  for (std::size_t i = 0; i < 10; ++i) {
    EXPECT_EQ(expected[i].frame, events[i].frame) << i;
    EXPECT_EQ(expected[i].kind, events[i].kind) << i;
    EXPECT_EQ(expected[i].code, events[i].code) << i;
  }
  EXPECT_FLOAT_EQ(-0.5f, events[6].value);
  EXPECT_FLOAT_EQ(1.0f, events[7].value);
  EXPECT_TRUE(Read("").empty());
  EXPECT_TRUE(Read("# nothing\n\n").empty());
}

TEST(InputScriptTest, AMalformedLineIsRefusedWithItsNumber) {
  const struct {
    const char* text;
    const char* error;
  } cases[] = {
      {"12 press Q", "input script line 1: unknown action \"press\" (down, up, tap, axis, char, wait, shot, when or end)"},
      {"5 end now", "input script line 1: needs \"<frame> end\" alone on its line"},
      {"5 shot", "input script line 1: needs \"<frame> down|up|tap <key>\" or \"<frame> axis pad.<axis> <value>\""},
      {"5 shot a.png b.png", "input script line 1: needs \"<frame> shot <path>\" with a path without spaces"},
      {"1 tap W\n# fine\n12 tap Sprocket", "input script line 3: unknown key \"Sprocket\" (SDL key names, \"_\" for a space)"},
      {"20 tap W\n10 tap W", "input script line 2: frame 10 comes before the previous line's frame 20"},
      {"x tap W", "input script line 1: \"x\" is not a frame number (1 to 2147483646)"},
      {"0 tap W", "input script line 1: \"0\" is not a frame number (1 to 2147483646)"},
      {"-3 tap W", "input script line 1: \"-3\" is not a frame number (1 to 2147483646)"},
      {"99999999999 tap W", "input script line 1: \"99999999999\" is not a frame number (1 to 2147483646)"},
      {"5 tap", "input script line 1: needs \"<frame> down|up|tap <key>\" or \"<frame> axis pad.<axis> <value>\""},
      {"5 tap W S", "input script line 1: needs \"<frame> tap <key>\" and nothing after the key"},
      {"5 tap pad.z",
       "input script line 1: unknown pad button \"pad.z\" (pad.a, b, x, y, start, back, up, down, left, right, lb, "
       "rb, ls, rs)"},
      {"5 axis pad.lx", "input script line 1: needs \"<frame> axis pad.<axis> <value>\""},
      {"5 axis W 1", "input script line 1: unknown pad axis \"W\" (pad.lx, ly, rx, ry, lt, rt)"},
      {"5 axis pad.ly 1.5", "input script line 1: the value of pad.ly must lie from -1 to 1"},
      {"5 axis pad.lt -0.1", "input script line 1: the value of pad.lt must lie from 0 to 1"},
      {"5 axis pad.lt nan", "input script line 1: \"nan\" is not a number"},
      {"5 axis pad.lt 0.5x", "input script line 1: \"0.5x\" is not a number"},
      {"5 char", "input script line 1: needs \"<frame> down|up|tap <key>\" or \"<frame> axis pad.<axis> <value>\""},
      {"5 char 0", "input script line 1: needs \"<frame> char <code>\" with a code from 1 to 65535"},
      {"5 char 65536", "input script line 1: needs \"<frame> char <code>\" with a code from 1 to 65535"},
      {"5 char 55296", "input script line 1: needs \"<frame> char <code>\" with a code from 1 to 65535"},
      {"5 char W", "input script line 1: needs \"<frame> char <code>\" with a code from 1 to 65535"},
      {"5 char 87 88", "input script line 1: needs \"<frame> char <code>\" with a code from 1 to 65535"},
  };
  for (const auto& c : cases) {
    std::vector<InputScriptEvent> events = {InputScriptEvent{}};
    std::string error;
    EXPECT_FALSE(ParseInputScript(c.text, &events, &error)) << c.text;
    EXPECT_EQ(c.error, error) << c.text;
    EXPECT_EQ(1u, events.size()) << "a refused script leaves the events as they were";
  }
  std::string error;
  EXPECT_FALSE(ParseInputScript(std::string("5 tap W\n6 tap \0W", 15), nullptr, &error));
  EXPECT_EQ("input script line 2: holds a zero byte", error);
}

// The player puts key events on SDL's queue as the window's events arrive, and the virtual
// pad into XInput pad 0, each at the start of its frame.
TEST(InputScriptTest, ThePlayerPutsEachEventInAtTheStartOfItsFrame) {
  // The key codes come from the keyboard's map, which the video part sets up (as the
  // program's window does).
  SDL_SetHint(SDL_HINT_VIDEODRIVER, "dummy");
  ASSERT_EQ(0, SDL_Init(SDL_INIT_VIDEO)) << SDL_GetError();
  XInputLocalSetHeadless(true);
  SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
  InputScriptPlayer player(Read("2 tap Down\n3 down pad.a\n3 axis pad.ly 1\n4 up pad.a\n5 char 87\n6 char 233\n"));
  XINPUT_STATE state = {};
  EXPECT_EQ(static_cast<DWORD>(ERROR_DEVICE_NOT_CONNECTED), XInputGetState(0, &state));
  player.PlayToWindowId(1, 7);
  SDL_Event e;
  EXPECT_EQ(0, SDL_PollEvent(&e));
  // The pad is there from the start, idle.
  ASSERT_EQ(static_cast<DWORD>(ERROR_SUCCESS), XInputGetState(0, &state));
  EXPECT_EQ(0, state.Gamepad.wButtons);
  player.PlayToWindowId(2, 7);
  ASSERT_EQ(1, SDL_PollEvent(&e));
  EXPECT_EQ(static_cast<Uint32>(SDL_KEYDOWN), e.type);
  EXPECT_EQ(7u, e.key.windowID);
  EXPECT_EQ(SDL_SCANCODE_DOWN, e.key.keysym.scancode);
  EXPECT_EQ(SDLK_DOWN, e.key.keysym.sym);
  EXPECT_EQ(0, SDL_PollEvent(&e));
  player.PlayToWindowId(3, 7);
  ASSERT_EQ(1, SDL_PollEvent(&e));
  EXPECT_EQ(static_cast<Uint32>(SDL_KEYUP), e.type);
  ASSERT_EQ(static_cast<DWORD>(ERROR_SUCCESS), XInputGetState(0, &state));
  EXPECT_EQ(XINPUT_GAMEPAD_A, state.Gamepad.wButtons);
  EXPECT_EQ(32767, state.Gamepad.sThumbLY);
  EXPECT_FALSE(player.IsDone());
  EXPECT_EQ(0, SDL_PollEvent(&e));
  player.PlayToWindowId(4, 7);
  // Typed characters come as text input, UTF-8.
  player.PlayToWindowId(5, 7);
  ASSERT_EQ(1, SDL_PollEvent(&e));
  EXPECT_EQ(static_cast<Uint32>(SDL_TEXTINPUT), e.type);
  EXPECT_EQ(7u, e.text.windowID);
  EXPECT_STREQ("W", e.text.text);
  EXPECT_EQ(0, SDL_PollEvent(&e));
  player.PlayToWindowId(6, 7);
  ASSERT_EQ(1, SDL_PollEvent(&e));
  EXPECT_STREQ("\xC3\xA9", e.text.text);
  player.PlayToWindowId(10, 7);
  ASSERT_EQ(static_cast<DWORD>(ERROR_SUCCESS), XInputGetState(0, &state));
  EXPECT_EQ(0, state.Gamepad.wButtons);
  EXPECT_EQ(32767, state.Gamepad.sThumbLY);
  EXPECT_TRUE(player.IsDone());
  XInputLocalClearPads();
  SDL_Quit();
}

// A wait holds the script at its frame until its file is there; the later lines then play
// as many frames later as the wait held.
TEST(InputScriptTest, AWaitHoldsTheLaterLinesUntilItsFileExists) {
  std::string error;
  EXPECT_FALSE(ParseInputScript("5 wait\n", nullptr, &error));
  EXPECT_EQ("input script line 1: needs \"<frame> down|up|tap <key>\" or \"<frame> axis pad.<axis> <value>\"", error);
  EXPECT_FALSE(ParseInputScript("1 tap pad.a\n5 wait /tmp/a b\n", nullptr, &error));
  EXPECT_EQ("input script line 2: needs \"<frame> wait <path>\" with a path without spaces", error);

  const std::filesystem::path gate =
      std::filesystem::temp_directory_path() / ("gw-input-script-gate-" + std::to_string(::getpid()));
  std::filesystem::remove(gate);
  XInputLocalSetHeadless(true);
  InputScriptPlayer player(Read("2 down pad.a\n3 wait " + gate.string() + "\n3 up pad.a\n5 down pad.b\n"));
  XINPUT_STATE state = {};
  auto buttons = [&] {
    EXPECT_EQ(static_cast<DWORD>(ERROR_SUCCESS), XInputGetState(0, &state));
    return state.Gamepad.wButtons;
  };
  player.PlayToWindowId(2, 0);
  EXPECT_EQ(XINPUT_GAMEPAD_A, buttons());
  for (std::int32_t frame = 3; frame <= 10; ++frame) {
    player.PlayToWindowId(frame, 0);
    EXPECT_TRUE(player.IsWaiting()) << frame;
    EXPECT_EQ(XINPUT_GAMEPAD_A, buttons()) << frame;
  }
  std::FILE* made = std::fopen(gate.string().c_str(), "w");
  ASSERT_NE(nullptr, made);
  std::fclose(made);
  // Let go at frame 11: the wait's own frame's next line plays there, the line of frame 5
  // eight frames late.
  player.PlayToWindowId(11, 0);
  EXPECT_FALSE(player.IsWaiting());
  EXPECT_EQ(0, buttons());
  player.PlayToWindowId(12, 0);
  EXPECT_EQ(0, buttons());
  EXPECT_FALSE(player.IsDone());
  player.PlayToWindowId(13, 0);
  EXPECT_EQ(XINPUT_GAMEPAD_B, buttons());
  EXPECT_TRUE(player.IsDone());
  std::filesystem::remove(gate);
  XInputLocalClearPads();
}

// A shot line hands its path to the shot taker in the frame it plays, held by a condition as
// every other line is, and its frame is known ahead once no condition stands before it; a
// script without pad lines (a condition, a shot) leaves the pad
// unplugged.
TEST(InputScriptTest, AShotIsTakenInTheFrameItPlaysAndNoPadLineLeavesThePadUnplugged) {
  struct Taken {
    std::string path;
    std::int32_t frame;
  };
  std::vector<Taken> taken;
  XInputLocalSetHeadless(true);
  XInputLocalClearPads();
  InputScriptPlayer player(Read("2 shot /tmp/one.png\nwhen menu.open = 1\n5 shot /tmp/two.png\n"));
  player.SetShotTaker([](const std::string& path, std::int32_t frame, void* context) {
    static_cast<std::vector<Taken>*>(context)->push_back({path, frame});
  }, &taken);
  bool open = false;
  player.SetConditionReader([](const InputScriptEvent&, void* context) {
    InputScriptConditionAnswer answer;
    answer.holds = *static_cast<bool*>(context);
    return answer;
  }, &open);
  // The next shot's frame is known while no condition stands before it.
  EXPECT_EQ(2, player.NextShotFrame());
  player.PlayToWindowId(1, 0);
  EXPECT_EQ(2, player.NextShotFrame());
  for (std::int32_t frame = 2; frame <= 8; ++frame) player.PlayToWindowId(frame, 0);
  EXPECT_EQ(-1, player.NextShotFrame()) << "the condition before the second shot holds";
  ASSERT_EQ(1u, taken.size());
  EXPECT_EQ("/tmp/one.png", taken[0].path);
  EXPECT_EQ(2, taken[0].frame);
  open = true;
  // The condition (frame 3) comes true at frame 9: the shot of frame 5 plays six frames late.
  for (std::int32_t frame = 9; frame <= 10; ++frame) player.PlayToWindowId(frame, 0);
  EXPECT_EQ(1u, taken.size());
  EXPECT_EQ(11, player.NextShotFrame());
  player.PlayToWindowId(11, 0);
  EXPECT_EQ(-1, player.NextShotFrame()) << "no shot left";
  ASSERT_EQ(2u, taken.size());
  EXPECT_EQ("/tmp/two.png", taken[1].path);
  EXPECT_EQ(11, taken[1].frame);
  EXPECT_TRUE(player.IsDone());
  XINPUT_STATE state = {};
  EXPECT_NE(static_cast<DWORD>(ERROR_SUCCESS), XInputGetState(0, &state)) << "no pad line, no pad";
  XInputLocalClearPads();
}

// A condition line: "[<frame>] when <path> <op> <value> [within <n>]"; a line without a
// frame stands one frame after the line before it.
TEST(InputScriptTest, ConditionLinesReadEveryOperatorAndValueKind) {
  const std::vector<InputScriptEvent> events = Read(
      "when session.members = 2\n"
      "4 tap pad.a\n"
      "when online.link_state != 0 within 30\n"
      "9 when a.b_c.0 < -1.5\n"
      "9 when x <= 3\n"
      "when x > 1e3 within 0\n"
      "when x >= 7\n"
      "when flag = true\n"
      "when flag != false\n"
      "when game = null\n"
      "when exit_reason = \"frame_limit\"\n"
      "when name != \"\"\n");
  const struct {
    std::int32_t frame;
    InputScriptEvent::Kind kind;
    const char* shown;  // as DescribeInputScriptCondition says it
    InputScriptEvent::Op op;
    InputScriptEvent::ValueKind value;
    std::int32_t line;
  } expected[] = {
      {1, InputScriptEvent::kWhen, "session.members = 2", InputScriptEvent::kEqual, InputScriptEvent::kNumber, 1},
      {4, InputScriptEvent::kPadDown, nullptr, InputScriptEvent::kEqual, InputScriptEvent::kNumber, 2},
      // After the tap's release (frame 5), not before it: the button is not held through.
      {5, InputScriptEvent::kPadUp, nullptr, InputScriptEvent::kEqual, InputScriptEvent::kNumber, 2},
      {5, InputScriptEvent::kWhen, "online.link_state != 0 within 30", InputScriptEvent::kNotEqual,
       InputScriptEvent::kNumber, 3},
      {9, InputScriptEvent::kWhen, "a.b_c.0 < -1.5", InputScriptEvent::kLess, InputScriptEvent::kNumber, 4},
      {9, InputScriptEvent::kWhen, "x <= 3", InputScriptEvent::kLessEqual, InputScriptEvent::kNumber, 5},
      {10, InputScriptEvent::kWhen, "x > 1000 within 0", InputScriptEvent::kGreater, InputScriptEvent::kNumber, 6},
      {11, InputScriptEvent::kWhen, "x >= 7", InputScriptEvent::kGreaterEqual, InputScriptEvent::kNumber, 7},
      {12, InputScriptEvent::kWhen, "flag = true", InputScriptEvent::kEqual, InputScriptEvent::kBoolean, 8},
      {13, InputScriptEvent::kWhen, "flag != false", InputScriptEvent::kNotEqual, InputScriptEvent::kBoolean, 9},
      {14, InputScriptEvent::kWhen, "game = null", InputScriptEvent::kEqual, InputScriptEvent::kNull, 10},
      {15, InputScriptEvent::kWhen, "exit_reason = \"frame_limit\"", InputScriptEvent::kEqual,
       InputScriptEvent::kTextValue, 11},
      {16, InputScriptEvent::kWhen, "name != \"\"", InputScriptEvent::kNotEqual, InputScriptEvent::kTextValue, 12},
  };
  ASSERT_EQ(std::size(expected), events.size());
  for (std::size_t i = 0; i < events.size(); ++i) {
    EXPECT_EQ(expected[i].frame, events[i].frame) << i;
    EXPECT_EQ(expected[i].kind, events[i].kind) << i;
    EXPECT_EQ(expected[i].line, events[i].line) << i;
    if (expected[i].kind != InputScriptEvent::kWhen) continue;
    EXPECT_EQ(expected[i].shown, DescribeInputScriptCondition(events[i])) << i;
    EXPECT_EQ(expected[i].op, events[i].op) << i;
    EXPECT_EQ(expected[i].value, events[i].valueKind) << i;
  }
  EXPECT_EQ(30, events[3].within);
  EXPECT_EQ(-1, events[4].within);
  EXPECT_EQ(0, events[6].within);
  EXPECT_DOUBLE_EQ(-1.5, events[4].number);
  EXPECT_DOUBLE_EQ(1.0, events[8].number);
  EXPECT_DOUBLE_EQ(0.0, events[9].number);
  EXPECT_EQ("frame_limit", events[11].text);
  EXPECT_EQ("", events[12].text);
}

TEST(InputScriptTest, AMalformedConditionIsRefusedWithItsLine) {
  const std::string usage = "needs \"[<frame>] when <path> <op> <value> [within <frames>]\"";
  const struct {
    const char* text;
    std::string error;
  } cases[] = {
      {"when", "input script line 1: " + usage},
      {"1 tap W\nwhen a.b =", "input script line 2: " + usage},
      {"when a = 1 within", "input script line 1: " + usage},
      {"when a = 1 inside 3", "input script line 1: " + usage},
      {"when a = 1 within 3 4", "input script line 1: " + usage},
      {"\n\nwhen a == 1", "input script line 3: unknown operator \"==\" (=, !=, <, <=, >, >=)"},
      {"when a =< 1", "input script line 1: unknown operator \"=<\" (=, !=, <, <=, >, >=)"},
      {"when a..b = 1", "input script line 1: \"a..b\" is not a report path (dotted names of letters, digits and _)"},
      {"when .a = 1", "input script line 1: \".a\" is not a report path (dotted names of letters, digits and _)"},
      {"when a. = 1", "input script line 1: \"a.\" is not a report path (dotted names of letters, digits and _)"},
      {"when a-b = 1", "input script line 1: \"a-b\" is not a report path (dotted names of letters, digits and _)"},
      {"when a = yes", "input script line 1: \"yes\" is not a value (a number, true, false, null or a \"text\")"},
      {"when a = 1x", "input script line 1: \"1x\" is not a value (a number, true, false, null or a \"text\")"},
      {"when a = nan", "input script line 1: \"nan\" is not a value (a number, true, false, null or a \"text\")"},
      {"when a = \"x\"y\"", "input script line 1: a text value holds no '\"' inside its quotes"},
      {"when a < true", "input script line 1: \"<\" compares numbers; \"true\" takes = or != only"},
      {"when a >= null", "input script line 1: \">=\" compares numbers; \"null\" takes = or != only"},
      {"when a > \"t\"", "input script line 1: \">\" compares numbers; \"\"t\"\" takes = or != only"},
      {"when a = 1 within -1", "input script line 1: \"-1\" is not a number of frames (0 to 2147483646)"},
      {"when a = 1 within x", "input script line 1: \"x\" is not a number of frames (0 to 2147483646)"},
      {"x when a = 1", "input script line 1: \"x\" is not a frame number (1 to 2147483646)"},
      {"20 tap W\n10 when a = 1", "input script line 2: frame 10 comes before the previous line's frame 20"},
      {"when a = 1\nwhen b = 1\n1 tap W", "input script line 3: frame 1 comes before the previous line's frame 2"},
  };
  for (const auto& c : cases) {
    std::vector<InputScriptEvent> events = {InputScriptEvent{}};
    std::string error;
    const bool read = ParseInputScript(c.text, &events, &error);
    EXPECT_FALSE(read) << c.text;
    EXPECT_EQ(c.error, error) << c.text;
    EXPECT_EQ(1u, events.size()) << c.text;
  }
}

// The player holds the lines after a condition until its reader says it holds; the later
// lines count on from the frame it came true. "within" fails the script when the condition
// has not come true on the frame it was reached or the n frames after.
struct FakeReport {
  std::int32_t membersFrom = 0;  // the frame from which the condition holds (0: never)
  std::int32_t now = 0;
  int reads = 0;
  std::string lastPath;
};

InputScriptConditionAnswer ReadFake(const InputScriptEvent& condition, void* context) {
  auto* report = static_cast<FakeReport*>(context);
  ++report->reads;
  report->lastPath = condition.path;
  InputScriptConditionAnswer answer;
  answer.holds = report->membersFrom > 0 && report->now >= report->membersFrom;
  answer.shown = answer.holds ? "2" : "1";
  return answer;
}

// An end line ends the scripted player in its frame, counted on from a condition like any
// later line: nothing after it goes in, and no shot after it is waited for.
TEST(InputScriptTest, AnEndLineEndsThePlayerInItsFrame) {
  XInputLocalSetHeadless(true);
  auto buttons = [] {
    XINPUT_STATE state = {};
    EXPECT_EQ(static_cast<DWORD>(ERROR_SUCCESS), XInputGetState(0, &state));
    return state.Gamepad.wButtons;
  };
  const std::vector<InputScriptEvent> events = Read("2 when x = 1\n4 end\n4 down pad.a\n6 shot a.png\n");
  ASSERT_EQ(4u, events.size());
  EXPECT_EQ(InputScriptEvent::kEnd, events[1].kind);
  EXPECT_EQ(4, events[1].frame);
  FakeReport report;
  report.membersFrom = 5;  // the condition comes true at frame 5: the end stands at 7
  InputScriptPlayer player(events);
  player.SetConditionReader(&ReadFake, &report);
  for (report.now = 1; report.now <= 6; ++report.now) {
    player.PlayToWindowId(report.now, 0);
    EXPECT_FALSE(player.Ended()) << report.now;
  }
  player.PlayToWindowId(7, 0);
  EXPECT_TRUE(player.Ended());
  EXPECT_FALSE(player.Failed());
  EXPECT_EQ(0, buttons()) << "the line after the end went in";
  EXPECT_EQ(-1, player.NextShotFrame());
  player.PlayToWindowId(8, 0);
  EXPECT_EQ(0, buttons());
  EXPECT_FALSE(player.IsDone());
}

TEST(InputScriptTest, AConditionHoldsTheLaterLinesAndWithinFailsTheScript) {
  XInputLocalSetHeadless(true);
  auto buttons = [] {
    XINPUT_STATE state = {};
    EXPECT_EQ(static_cast<DWORD>(ERROR_SUCCESS), XInputGetState(0, &state));
    return state.Gamepad.wButtons;
  };
  {
    FakeReport report;
    report.membersFrom = 9;
    InputScriptPlayer player(Read("2 down pad.a\nwhen session.members >= 2 within 10\n5 up pad.a\n"));
    player.SetConditionReader(&ReadFake, &report);
    for (report.now = 1; report.now <= 8; ++report.now) {
      player.PlayToWindowId(report.now, 0);
      EXPECT_EQ(report.now >= 3, player.IsWaiting()) << report.now;
      EXPECT_EQ(report.now >= 2 ? XINPUT_GAMEPAD_A : 0, buttons()) << report.now;
    }
    EXPECT_EQ(6, report.reads);  // frames 3 to 8
    EXPECT_EQ("session.members", report.lastPath);
    ASSERT_NE(nullptr, player.GetHeldCondition());
    EXPECT_EQ(2, player.GetHeldCondition()->line);
    EXPECT_EQ("1", player.GetHeldValue());
    // True at frame 9 (the condition stood at frame 3): the line of frame 5 plays at 11.
    player.PlayToWindowId(9, 0);
    EXPECT_FALSE(player.IsWaiting());
    EXPECT_FALSE(player.Failed());
    EXPECT_EQ(nullptr, player.GetHeldCondition());
    player.PlayToWindowId(10, 0);
    EXPECT_EQ(XINPUT_GAMEPAD_A, buttons());
    player.PlayToWindowId(11, 0);
    EXPECT_EQ(0, buttons());
    EXPECT_TRUE(player.IsDone());
    EXPECT_EQ(7, report.reads) << "a condition that came true is not read again";
  }
  for (const std::int32_t within : {0, 1, 6}) {
    FakeReport report;  // never true
    InputScriptPlayer player(Read("3 when session.members = 2 within " + std::to_string(within) + "\n4 tap pad.b\n"));
    player.SetConditionReader(&ReadFake, &report);
    std::int32_t failedAt = 0;
    for (report.now = 1; report.now <= 20 && !failedAt; ++report.now) {
      player.PlayToWindowId(report.now, 0);
      if (player.Failed()) failedAt = report.now;
    }
    // Read at frame 3 and the `within` frames after it: it fails on the last of them.
    EXPECT_EQ(3 + within, failedAt) << within;
    ASSERT_NE(nullptr, player.GetFailedCondition());
    EXPECT_EQ(1, player.GetFailedCondition()->line);
    EXPECT_EQ("1", player.GetFailedValue());
    const int reads = report.reads;
    player.PlayToWindowId(report.now, 0);
    EXPECT_EQ(reads, report.reads) << "a failed script plays nothing more";
    EXPECT_EQ(0, buttons());
    EXPECT_FALSE(player.IsDone());
  }
  {
    // True when first read, a frame past its own (a wait held it one frame): no frame lost.
    FakeReport report;
    report.membersFrom = 1;
    InputScriptPlayer player(Read("2 when x = 1 within 0\n2 down pad.x\n"));
    player.SetConditionReader(&ReadFake, &report);
    report.now = 1;
    player.PlayToWindowId(1, 0);
    report.now = 3;
    player.PlayToWindowId(3, 0);
    EXPECT_FALSE(player.Failed());
    EXPECT_EQ(XINPUT_GAMEPAD_X, buttons());
    EXPECT_TRUE(player.IsDone());
  }
  {
    // Without a reader a condition never holds.
    InputScriptPlayer player(Read("when x = 1 within 2\n"));
    for (std::int32_t frame = 1; frame <= 3; ++frame) player.PlayToWindowId(frame, 0);
    EXPECT_TRUE(player.Failed());
    EXPECT_EQ("no condition reader", player.GetFailedValue());
  }
  XInputLocalClearPads();
}

}  // namespace
