#include "Source/Program/ProgramOptions.h"

#include "Source/Program/ProgramConsole.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace NS_ZARN {
namespace {

// One parser call's outcome. The error text travels with the options so that a failed ASSERT on
// the result can print why the line was refused.
struct Parsed {
  ProgramParse result;
  ProgramOptions options;
  std::string error;
};

// What FakeEnvironment answers for GW_INPUT_SCRIPT; null stands for a variable that is not set. It
// outlives a single test, so a test that sets it has to put null back, or later parses without
// --input-script would pick up its value.
const char* g_environmentScript = nullptr;
// Replaces the real environment lookup, so that a GW_INPUT_SCRIPT set on the machine running the
// tests cannot change a result. A name other than that one is answered as not set.
const char* FakeEnvironment(const char* name) {
  return std::strcmp(name, "GW_INPUT_SCRIPT") == 0 ? g_environmentScript : nullptr;
}

// Takes the vector by value, because the program name is inserted at the front and the caller's
// list must stay as it was; the screenshot test parses one list, shortens it and parses it again.
// Parse({}) therefore passes a count of 1, not 0. The array has no null entry after its last
// argument, so the parser has to stop by the count.
Parsed Parse(std::vector<const char*> args) {
  args.insert(args.begin(), "gloamward");
  Parsed p;
  p.result = ParseProgramOptions(static_cast<int>(args.size()), args.data(), p.options, &p.error, &FakeEnvironment);
  return p;
}

TEST(ProgramOptionsTest, EveryOptionTakesItsValues) {
  const Parsed p = Parse({"--headless", "--frames", "60", "--debug-menu", "--input-script", "a.txt", "--report",
                          "r.json", "--screenshot-at", "30", "shot.png", "--TLsysprop", "system:/x.properties",
                          "--TLsysprop_nooverwrite", "--frame-report-at", "300", "a.json", "--frame-report-at", "9",
                          "b.json", "--hide-characters", "--draw-before-shots", "45"});
  // ASSERT rather than EXPECT: the lines below index into the option lists, which would be out of
  // range had the parse stopped at an error.
  ASSERT_EQ(ProgramParse::kRun, p.result) << p.error;
  EXPECT_EQ(45, p.options.drawBeforeShots);
  // A second parse starts from fresh options, so this reads the default and not the 45 given
  // above.
  EXPECT_EQ(0, Parse({"--headless"}).options.drawBeforeShots) << "every frame drawn unless asked";
  EXPECT_TRUE(p.options.headless);
  EXPECT_TRUE(p.options.hideCharacters);
  EXPECT_FALSE(Parse({"--headless"}).options.hideCharacters);
  EXPECT_EQ(60, p.options.frames);
  EXPECT_TRUE(p.options.debugMenu);
  EXPECT_EQ("a.txt", p.options.inputScript);
  EXPECT_EQ("r.json", p.options.report);
  ASSERT_EQ(1u, p.options.screenshots.size());
  EXPECT_EQ(30, p.options.screenshots[0].frame);
  EXPECT_EQ("shot.png", p.options.screenshots[0].file);
  EXPECT_EQ("system:/x.properties", p.options.systemPropertyFile);
  EXPECT_TRUE(p.options.systemPropertyNoOverwrite);
  // The option adds an entry each time it is given. Frame 300 stays ahead of frame 9, so the list
  // follows the command line and is not sorted by frame.
  ASSERT_EQ(2u, p.options.frameReports.size());
  EXPECT_EQ(300, p.options.frameReports[0].frame);
  EXPECT_EQ("a.json", p.options.frameReports[0].file);
  EXPECT_EQ(9, p.options.frameReports[1].frame);
  EXPECT_FALSE(p.options.help);
}

// The frames are given as 900, 40, 41, so sorting them up or down would break the expected order.
// Code that uses the list cannot take its first entry for the earliest frame.
TEST(ProgramOptionsTest, ScreenshotsAreKeptInTheirOrder) {
  const Parsed p = Parse({"--screenshot-at", "900", "c.png", "--screenshot-at", "40", "a.png", "--screenshot-at",
                          "41", "b.png"});
  ASSERT_EQ(ProgramParse::kRun, p.result) << p.error;
  ASSERT_EQ(3u, p.options.screenshots.size());
  EXPECT_EQ(900, p.options.screenshots[0].frame);
  EXPECT_EQ("c.png", p.options.screenshots[0].file);
  EXPECT_EQ(40, p.options.screenshots[1].frame);
  EXPECT_EQ("a.png", p.options.screenshots[1].file);
  EXPECT_EQ(41, p.options.screenshots[2].frame);
  EXPECT_EQ("b.png", p.options.screenshots[2].file);
  // One run keeps up to 32 pictures.
  std::vector<std::string> frames;
  // The numbers differ because a repeated frame is refused with an error of its own, which would
  // hide the limit tested here. The strings are all made before a c_str() is taken: growing the
  // vector afterwards could move short strings and leave the pointers dangling.
  for (int i = 1; i <= 33; ++i) frames.push_back(std::to_string(i));
  std::vector<const char*> args;
  // Three arguments go in for each picture, so 33 pictures make 99 arguments.
  for (const std::string& frame : frames) args.insert(args.end(), {"--screenshot-at", frame.c_str(), "x.png"});
  const Parsed many = Parse(args);
  EXPECT_EQ(ProgramParse::kError, many.result);
  EXPECT_EQ("--screenshot-at is given more than 32 times", many.error);
  // Dropping the last three arguments removes one whole picture and leaves 32, the largest number
  // accepted. Together with the 33 above, this pins the limit from both sides.
  args.resize(args.size() - 3);
  EXPECT_EQ(32u, Parse(args).options.screenshots.size());
}

// Each fade takes four values: frame, layer, colour and seconds. The second one sits on the edges
// of the ranges, with the highest layer 6 and the shortest time 0, and its lower-case digits show
// that 80ffffff reads as 0x80FFFFFF.
TEST(ProgramOptionsTest, FadesAreKeptInTheirOrder) {
  const Parsed p = Parse({"--fade-at", "40", "0", "FF000000", "0.5", "--fade-at", "3", "6", "80ffffff", "0"});
  ASSERT_EQ(ProgramParse::kRun, p.result) << p.error;
  ASSERT_EQ(2u, p.options.fades.size());
  EXPECT_EQ(40, p.options.fades[0].frame);
  EXPECT_EQ(0, p.options.fades[0].layer);
  EXPECT_EQ(0xFF000000u, p.options.fades[0].colour);
  EXPECT_FLOAT_EQ(0.5f, p.options.fades[0].seconds);
  EXPECT_EQ(3, p.options.fades[1].frame);
  EXPECT_EQ(6, p.options.fades[1].layer);
  EXPECT_EQ(0x80FFFFFFu, p.options.fades[1].colour);
  EXPECT_FLOAT_EQ(0.0f, p.options.fades[1].seconds);
}

TEST(ProgramOptionsTest, MenuStatesAreKeptInTheirOrderAndTheLoadSlotIsKept) {
  // -1 means that no slot was asked for. It cannot be mistaken for a given one, since the option
  // takes only 0 to 9.
  EXPECT_EQ(-1, Parse({}).options.loadSlot);
  // State 499 and slot 9 are the highest values accepted; 500 and 10 are refused in the table of
  // wrong lines. The -7 shows that an argument with a leading minus is taken as the value and not
  // as the next option.
  const Parsed p = Parse({"--menu-state-at", "600", "139", "1", "--menu-state-at", "2", "499", "-7", "--load-slot", "9"});
  ASSERT_EQ(ProgramParse::kRun, p.result) << p.error;
  ASSERT_EQ(2u, p.options.menuStates.size());
  EXPECT_EQ(600, p.options.menuStates[0].frame);
  EXPECT_EQ(139, p.options.menuStates[0].state);
  EXPECT_EQ(1, p.options.menuStates[0].value);
  EXPECT_EQ(2, p.options.menuStates[1].frame);
  EXPECT_EQ(499, p.options.menuStates[1].state);
  EXPECT_EQ(-7, p.options.menuStates[1].value);
  EXPECT_EQ(9, p.options.loadSlot);
  const Parsed hits = Parse({"--hit-at", "650", "c2230_0000", "--hit-at", "1", "c2230_0010"});
  ASSERT_EQ(ProgramParse::kRun, hits.result) << hits.error;
  ASSERT_EQ(2u, hits.options.hits.size());
  EXPECT_EQ(650, hits.options.hits[0].frame);
  EXPECT_EQ("c2230_0000", hits.options.hits[0].name);
  EXPECT_EQ(1, hits.options.hits[1].frame);
  EXPECT_EQ("c2230_0010", hits.options.hits[1].name);
  // Unlike --hit-at, this option takes a third value, the effect id, after the frame and the part
  // name.
  const Parsed blows = Parse({"--hit-player-at", "700", "c2230_0000", "223300"});
  ASSERT_EQ(ProgramParse::kRun, blows.result) << blows.error;
  ASSERT_EQ(1u, blows.options.blows.size());
  EXPECT_EQ(700, blows.options.blows[0].frame);
  EXPECT_EQ("c2230_0000", blows.options.blows[0].name);
  EXPECT_EQ(223300, blows.options.blows[0].effectId);
}

// The texts are compared whole, so a change of wording in the parser has to be made here too.
// Several rows lie one step outside a range: 2147483648 is one more than a 32-bit signed int can
// hold, layer 7 follows the last layer 6, and nine frame reports exceed the limit of eight. State
// 135 is within 0 to 499 but is refused by a rule of its own.
TEST(ProgramOptionsTest, WrongCommandLinesSayWhatIsWrong) {
  struct Case {
    std::vector<const char*> args;
    const char* error;
  };
  const Case cases[] = {
      {{"--frames"}, "--frames needs a value (--frames N)"},
      {{"--TLsysprop"}, "--TLsysprop needs a value (--TLsysprop FILE)"},
      {{"--headless", "--report"}, "--report needs a value (--report FILE)"},
      {{"--screenshot-at", "30"}, "--screenshot-at needs a value (--screenshot-at N FILE)"},
      {{"--frames", "ten"}, "--frames needs a count from 0 to 2147483647, not \"ten\""},
      {{"--frames", "-1"}, "--frames needs a count from 0 to 2147483647, not \"-1\""},
      {{"--frames", "2147483648"}, "--frames needs a count from 0 to 2147483647, not \"2147483648\""},
      {{"--frames", ""}, "--frames needs a count from 0 to 2147483647, not \"\""},
      {{"--input-script", ""}, "--input-script needs a file name, not an empty one"},
      {{"--screenshot-at", "0", "x.png"}, "--screenshot-at needs a frame number from 1 to 2147483647, not \"0\""},
      {{"--draw-before-shots", "0"}, "--draw-before-shots needs a count of frames from 1 to 2147483647, not \"0\""},
      {{"--draw-before-shots"}, "--draw-before-shots needs a value (--draw-before-shots N)"},
      {{"--screenshot-at", "30", "a.png", "--screenshot-at", "30", "b.png"},
       "--screenshot-at is given twice for frame 30"},
      {{"--frame-report-at", "x", "r.json"}, "--frame-report-at needs a frame number from 1 to 2147483647, not \"x\""},
      {{"--frame-report-at", "5", ""}, "--frame-report-at needs a file name, not an empty one"},
      {{"--frame-report-at", "1", "a", "--frame-report-at", "2", "a", "--frame-report-at", "3", "a",
        "--frame-report-at", "4", "a", "--frame-report-at", "5", "a", "--frame-report-at", "6", "a",
        "--frame-report-at", "7", "a", "--frame-report-at", "8", "a", "--frame-report-at", "9", "a"},
       "--frame-report-at is given more than 8 times"},
      {{"--fade-at", "0", "0", "FF000000", "0.5"}, "--fade-at needs a frame number from 1 to 2147483647, not \"0\""},
      {{"--fade-at", "5", "7", "FF000000", "0.5"}, "--fade-at needs a layer from 0 to 6, not \"7\""},
      {{"--fade-at", "5", "0", "FF0000", "0.5"},
       "--fade-at needs a colour of eight hexadecimal digits (AARRGGBB), not \"FF0000\""},
      {{"--fade-at", "5", "0", "FF00000G", "0.5"},
       "--fade-at needs a colour of eight hexadecimal digits (AARRGGBB), not \"FF00000G\""},
      {{"--fade-at", "5", "0", "FF000000", "-1"}, "--fade-at needs a time from 0 to 3600 seconds, not \"-1\""},
      {{"--fade-at", "5", "0", "FF000000", "nan"}, "--fade-at needs a time from 0 to 3600 seconds, not \"nan\""},
      {{"--fade-at", "5", "0", "FF000000", "0.5s"}, "--fade-at needs a time from 0 to 3600 seconds, not \"0.5s\""},
      {{"--menu-state-at", "0", "135", "1"}, "--menu-state-at needs a frame number from 1 to 2147483647, not \"0\""},
      {{"--menu-state-at", "5", "500", "1"}, "--menu-state-at needs a state from 0 to 499, not \"500\""},
      {{"--menu-state-at", "5", "135", "1"},
       "--menu-state-at does not quit to the title (state 135): the system menu's quit does, by its keys"},
      {{"--menu-state-at", "5", "139", "one"},
       "--menu-state-at needs a value from -2147483647 to 2147483647, not \"one\""},
      {{"--menu-state-at", "5", "139", "-"}, "--menu-state-at needs a value from -2147483647 to 2147483647, not \"-\""},
      {{"--hit-at", "0", "c2230_0000"}, "--hit-at needs a frame number from 1 to 2147483647, not \"0\""},
      {{"--hit-at", "5", ""}, "--hit-at needs a part name, not an empty one"},
      {{"--hit-player-at", "5", "", "0"}, "--hit-player-at needs a part name, not an empty one"},
      {{"--hit-player-at", "5", "c2230_0000", "-3"},
       "--hit-player-at needs a special effect id from 0 to 2147483647, not \"-3\""},
      {{"--load-slot", "10"}, "--load-slot needs a slot from 0 to 9, not \"10\""},
      {{"--load-slot", "-1"}, "--load-slot needs a slot from 0 to 9, not \"-1\""},
      {{"--probe", "effects"}, "--probe needs a probe's name (--help lists them), not \"effects\""},
      {{"--probe", ""}, "--probe needs a probe's name (--help lists them), not \"\""},
      {{"--windowed"}, "unknown argument \"--windowed\" (--help lists the options)"},
  };
  for (const Case& c : cases) {
    const Parsed p = Parse(c.args);
    // EXPECT keeps the loop going after a failure, so one run reports all the rows that differ;
    // the expected text names the row.
    EXPECT_EQ(ProgramParse::kError, p.result) << c.error;
    EXPECT_EQ(c.error, p.error);
  }
}

TEST(ProgramOptionsTest, APlainRunIsQuietAndRunsNoProbe) {
  const Parsed plain = Parse({"--headless"});
  ASSERT_EQ(ProgramParse::kRun, plain.result) << plain.error;
  EXPECT_FALSE(plain.options.verbose);
  // The probes are a set of bits, and 0 means none was asked for.
  EXPECT_EQ(0u, plain.options.probes);
  struct Case {
    std::vector<const char*> args;
    unsigned probes;
  };
  const Case cases[] = {
      {{"--verbose", "--probe", "effects-script"}, kProbeEffectsScript},
      {{"--verbose", "--probe", "game-effect"}, kProbeGameEffect},
      {{"--verbose", "--probe", "game-effect", "--probe", "effects-script"}, kProbeGameEffect | kProbeEffectsScript},
      {{"--verbose", "--probe", "all"}, kProbeGameEffect | kProbeEffectsScript},
  };
  // Repeated --probe options add their bits together, in whichever order they come: game-effect
  // followed by effects-script gives the same mask as all. A probe added to all also needs its bit
  // in the last row.
  for (const Case& c : cases) {
    const Parsed p = Parse(c.args);
    ASSERT_EQ(ProgramParse::kRun, p.result) << p.error;
    EXPECT_TRUE(p.options.verbose);
    EXPECT_EQ(c.probes, p.options.probes) << c.args.back();
  }
  // Every probe is listed for --help under its name.
  const std::string usage = ProgramUsage();
  for (const char* name : {"effects-script", "game-effect", "all"}) {
    EXPECT_NE(0u, ProgramProbeOfName(name)) << name;
    // The two spaces before the name and the one after it make this match a whole name in the
    // list; a bare search for "all" could be satisfied by part of another word.
    EXPECT_NE(std::string::npos, usage.find(std::string("  ") + name + " ")) << name;
  }
}

TEST(ProgramOptionsTest, HelpWinsOverTheRunAndTheUsageListsEveryOption) {
  // The help option comes after a valid --headless here, and the result is still kHelp instead of
  // kRun.
  for (const char* spelling : {"--help", "-h"}) {
    EXPECT_EQ(ProgramParse::kHelp, Parse({"--headless", spelling}).result) << spelling;
  }
  const std::string usage = ProgramUsage();
  // Walks the parser's own table up to the entry whose name is null, so a new option is checked
  // without a change here. The alias and the values may be null and are then left out of the
  // expected heading, which must end its line in the usage text.
  for (const ProgramOption* o = GetProgramOptions(); o->name; ++o) {
    std::string head = "  " + std::string(o->name);
    if (o->alias) head += ", " + std::string(o->alias);
    if (o->values) head += " " + std::string(o->values);
    EXPECT_NE(std::string::npos, usage.find(head + "\n")) << o->name;
  }
  EXPECT_NE(std::string::npos, usage.find("not paced")) << usage;
}

TEST(ProgramOptionsTest, TheEnvironmentNamesTheInputScriptTheCommandLineLeftOpen) {
  g_environmentScript = "env.txt";
  EXPECT_EQ("env.txt", Parse({}).options.inputScript);
  // The variable is still set to env.txt at this point, so this shows the command line winning
  // over it.
  EXPECT_EQ("line.txt", Parse({"--input-script", "line.txt"}).options.inputScript);
  g_environmentScript = "";
  EXPECT_EQ("", Parse({}).options.inputScript);
  g_environmentScript = nullptr;
}

// The second column is the clock the script asks for: 0 for no wish, 1 for the fixed step, 2 for
// the wall clock. An option on the command line decides first, then the script's wish, and a
// script without one gets the fixed step. So a script with clock 2 runs on the wall clock, but
// adding --fixed-step turns that back to the fixed step.
TEST(ProgramOptionsTest, TheClockIsTheFixedStepWithAScriptUnlessTheLineOrTheScriptSaysOtherwise) {
  struct Case {
    std::vector<const char*> args;
    int scriptClock;
    bool fixedStep;
  };
  const Case cases[] = {
      {{}, 0, false},
      {{"--input-script", "s.txt"}, 0, true},
      {{"--input-script", "s.txt"}, 1, true},
      {{"--input-script", "s.txt"}, 2, false},
      {{"--fixed-step"}, 0, true},
      {{"--fixed-step", "--input-script", "s.txt"}, 2, true},
      {{"--wall-clock", "--input-script", "s.txt"}, 0, false},
      {{"--wall-clock", "--input-script", "s.txt"}, 1, false},
      // The last of the two options holds.
      {{"--wall-clock", "--fixed-step"}, 0, true},
      {{"--fixed-step", "--wall-clock"}, 0, false},
  };
  for (const Case& c : cases) {
    const Parsed p = Parse(c.args);
    ASSERT_EQ(ProgramParse::kRun, p.result) << p.error;
    // The trace prints the number of arguments and the script's clock, which help to find the
    // failing row.
    EXPECT_EQ(c.fixedStep, UsesFixedStep(p.options, c.scriptClock)) << c.args.size() << " " << c.scriptClock;
  }
}

}  // namespace
}  // namespace NS_ZARN
