// The program's command line: the runtime's own options ("--TLsysprop" path and
// "--TLsysprop_nooverwrite", which the runtime's start-up reads again), the harness
// options of the program and its tests, and the usage text `--help` prints.
//
// One table holds every option: its name, the names of the values it takes, the line
// of the usage and how it is applied. An option is added with one row of the table
// (ProgramOptions.cpp) and, when it keeps something, one field below.
#pragma once

#include <string>
#include <vector>

namespace NS_ZARN {

struct ProgramOptions;

// Whether the run goes by the fixed-step clock: the option's choice, else with an input
// script unless the script chose the wall clock (`scriptClock`, the script's clock line:
// 0 without one, 1 for "fixed-step", 2 for "wall").
bool UsesFixedStep(const ProgramOptions& options, int scriptClock);

struct ProgramOptions {
  bool headless = false;
  // The frame in which the window is closed; -1 runs until the window closes.
  long frames = -1;
  // Starts the debug selection instead of the title (also the system property
  // "Gloamward.DebugMenu").
  bool debugMenu = false;
  // "--map": the map the title chooses as soon as it is reached ("m10_00_00_00"; empty:
  // the title road as it stands).
  std::string map;
  bool help = false;
  // "--skip-logos": the start-up logos pass without their delay and showing time.
  bool skipLogos = false;
  // "--answer-dialogs": each general dialog that reads input is answered with its first
  // button once it shows.
  bool answerDialogs = false;
  // "--answer-dialogs-until N": as --answer-dialogs, up to frame N only (the dialogs after
  // it are left to the input script); -1 without a limit.
  long answerDialogsUntil = -1;
  // "--TLsysprop": the system-property file the program loads after the runtime's
  // start-up (empty when none is named), and whether its values give way to the
  // built-in ones.
  std::string systemPropertyFile;
  bool systemPropertyNoOverwrite = false;
  // "--input-script" (or GW_INPUT_SCRIPT): scripted keyboard and pad events.
  std::string inputScript;
  // The game's clock: "--fixed-step" (every frame one step of game time, the loads asked
  // for in a frame landed before the next; FrameClock.h), "--wall-clock" (the machine's
  // clock), or neither: the fixed step with an input script unless the script has the
  // line "clock wall", else the wall clock.
  enum class Clock { kDefault, kFixedStep, kWall };
  Clock clock = Clock::kDefault;
  // "--report": the end-of-run report written as JSON.
  std::string report;
  // "--screenshot-at N FILE", given once or more: the frames whose presented images are
  // written as PNG files, in the order given (no frame twice; GloamwardHarness.h).
  struct Screenshot {
    long frame;
    std::string file;
  };
  std::vector<Screenshot> screenshots;
  // "--draw-before-shots N": only the N frames up to each picture are drawn (0: every
  // frame; GloamwardHarness.h GloamwardDrawOnlyBeforeShots).
  long drawBeforeShots = 0;
  // "--frame-report-at N FILE", in the order given: after frame N, a JSON file of the run
  // time, the window and the engine heaps (GloamwardHarness.h).
  struct FrameReport {
    long frame;
    std::string file;
  };
  std::vector<FrameReport> frameReports;
  // "--fade-at N LAYER AARRGGBB SECONDS", in the order given: after frame N, the fade
  // layer fades towards the colour over the time (GloamwardHarness.h).
  struct FadeRequest {
    long frame;
    int layer;
    unsigned colour;
    float seconds;
  };
  std::vector<FadeRequest> fades;
  // "--menu-state-at N STATE VALUE", in the order given: after frame N, the menu
  // manager's state STATE is set to VALUE (GloamwardHarness.h).
  struct MenuStateRequest {
    long frame;
    int state;
    int value;
  };
  std::vector<MenuStateRequest> menuStates;
  // "--hit-at N NAME", in the order given: after frame N the local player hits the
  // character of the part NAME through the damage dispatch (GloamwardHarness.h);
  // "--player-hit-at N HP": the local player takes a hit of HP hit points (the name
  // holds the number).
  struct HitRequest {
    long frame;
    std::string name;
    bool onPlayer = false;
  };
  std::vector<HitRequest> hits;
  // "--hit-player-at N NAME EFFECT", in the order given: after frame N the character of
  // the part NAME strikes the local player, carrying special effect EFFECT (0 none).
  struct BlowRequest {
    long frame;
    std::string name;
    int effectId = 0;
  };
  std::vector<BlowRequest> blows;
  // "--load-slot N": the character slot the title loads whenever it stands at its menu
  // (-1: none).
  int loadSlot = -1;
  // "--verbose": the program's own figures are printed (ProgramConsole.h).
  bool verbose = false;
  // "--probe NAME", once or more: the probes that run (ProgramProbe bits; 0 none).
  unsigned probes = 0;
  // "--hide-characters": the characters' models are not put into the scenes (for the
  // checks of the world's own picture).
  bool hideCharacters = false;
};

struct ProgramOption {
  const char* name;   // "--frames"
  const char* alias;  // another spelling ("-h"), or null
  // The names of the values that follow the option, separated by spaces ("N FILE"); null
  // for an option without values.
  const char* values;
  const char* help;  // the usage line(s); "\n" starts another indented line
  // Applies the option with its values (as many as `values` names); false with a reason.
  bool (*apply)(ProgramOptions& options, const char* const* values, std::string* error);
};

// The options; the list ends with a row whose name is null.
const ProgramOption* GetProgramOptions();

enum class ProgramParse { kRun, kHelp, kError };

// Reads argv[1..argc-1]. kError sets `error` to the one line to print ("--frames needs a
// value", "unknown argument \"-x\""); kHelp when --help or -h was given. Values from the
// environment (GW_INPUT_SCRIPT) fill in what the command line left empty: `getenv` is the
// look-up (null: none).
ProgramParse ParseProgramOptions(int argc, const char* const* argv, ProgramOptions& options, std::string* error,
                                 const char* (*getenv)(const char*) = nullptr);

// The usage text: every option, the environment, where the settings and save files live,
// the keys of the keyboard.
std::string ProgramUsage();

}  // namespace NS_ZARN
