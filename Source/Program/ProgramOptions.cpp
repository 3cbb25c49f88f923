/*
 * Turns the command line into a ProgramOptions record and builds the --help text, both from the
 * one table kOptions. ParseProgramOptions looks each argument up in the table, counts the values
 * it takes from its help placeholder and calls the entry's `apply`, which checks the values and
 * stores them or fills the error text. The first failure ends the parse. An environment variable
 * can supply the input script afterwards, so UsesFixedStep gives its final answer only on options
 * that have been through the parse.
 */
#include "Source/Program/ProgramOptions.h"

#include <cerrno>
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <string_view>

#include "Source/Program/ProgramConsole.h"

namespace NS_ZARN {

namespace {

// A count from 0 to 2^31 - 1, written in decimal digits only.
bool ParseCount(const char* text, long* out) {
  if (!text || !*text) return false;
  // The digits are scanned first because strtol alone would take leading blanks and a plus sign: "
  // 5" and "+5" are refused here. A minus sign is refused too, so a caller that wants negative
  // numbers strips it beforehand.
  for (const char* p = text; *p; ++p) {
    if (*p < '0' || *p > '9') return false;
  }
  // strtol sets errno on overflow but does not clear it on success, so a value left by earlier
  // code would look like a failure.
  errno = 0;
  char* end = nullptr;
  const long value = std::strtol(text, &end, 10);
  // Both range tests are needed: where long has 64 bits, 2147483648 converts without an error and
  // only the comparison refuses it; where it has 32 bits, errno does. `*out` is written only after
  // this, so a refused text leaves the caller's value as it was.
  if (errno != 0 || *end != 0 || value < 0 || value > 0x7FFFFFFFL) return false;
  *out = value;
  return true;
}

// A map name "mAA_BB_CC_DD": "m", then four pairs of digits joined by "_".
bool IsMapName(const char* text) {
  // The length test makes the indexes 1 to 11 below valid. Only the shape of the name is judged
  // here, not whether such a map exists.
  if (!text || std::strlen(text) != 12 || text[0] != 'm') return false;
  for (int i = 1; i < 12; ++i) {
    // The multiples of three, 3, 6 and 9, must hold "_": in "m10_00_00_00" the digits stand at
    // 1-2, 4-5, 7-8 and 10-11.
    const bool separator = i % 3 == 0;
    if (separator ? text[i] != '_' : (text[i] < '0' || text[i] > '9')) return false;
  }
  return true;
}

// The menu state the system menu's quit sets: a run reaches it through the menu itself.
constexpr long kQuitToTitleState = 135;

// The pictures one run may take (GloamwardHarness.cpp keeps as many).
constexpr std::size_t kMaxScreenshots = 32;

// Tests for an empty text only; whether the file can be opened is not tried here, so a wrong path
// passes the parse.
bool NonEmpty(const char* option, const char* value, std::string* error) {
  if (value && *value) return true;
  *error = std::string(option) + " needs a file name, not an empty one";
  return false;
}

// Each row gives the name, an alias or null, the value placeholder or null, the help text and the
// function that applies it. The placeholder is more than help: ValueCount takes the number of
// arguments from it, so a function may read only as many `v` entries as its placeholder has words.
// A function that returns false must have filled `error`. Plain switches store and report success
// in one go, since `o.headless = true` is itself true. The row of nulls at the end stops the loops
// over the table.
const ProgramOption kOptions[] = {
    {"--headless", nullptr, nullptr,
     "run without a display and without sound output; the frames are not paced\n"
     "(they run as fast as they can), so a run of N frames takes less than N/30 s",
     [](ProgramOptions& o, const char* const*, std::string*) { return o.headless = true; }},
    {"--frames", nullptr, "N", "close the window in frame N (0: no frame runs) and shut down",
     [](ProgramOptions& o, const char* const* v, std::string* error) {
       // Parsed straight into the option, which works because ParseCount leaves its target alone
       // on failure. Unlike the frame numbers of the "-at" options, 0 is accepted here.
       if (ParseCount(v[0], &o.frames)) return true;
       *error = std::string("--frames needs a count from 0 to 2147483647, not \"") + v[0] + "\"";
       return false;
     }},
    {"--debug-menu", nullptr, nullptr,
     "start the debug selection (model viewer, walk-through map list, music test,\n"
     "provisional title) instead of the title; the system property\n"
     "\"Gloamward.DebugMenu=true\" in a --TLsysprop file does the same",
     [](ProgramOptions& o, const char* const*, std::string*) { return o.debugMenu = true; }},
    {"--map", nullptr, "NAME",
     "at the title, visit the map NAME (such as m10_00_00_00, the sample area's first\n"
     "block) as the walk-through list of the debug selection would; the title's notices\n"
     "and network dialog on the way are answered as --answer-dialogs answers them, up to\n"
     "the visit's start. A map the game archives do not hold ends the run before its\n"
     "first frame with exit code 2",
     [](ProgramOptions& o, const char* const* v, std::string* error) {
       if (IsMapName(v[0])) {
         o.map = v[0];
         return true;
       }
       *error = std::string("--map needs a map name such as m10_00_00_00, not \"") + v[0] + "\"";
       return false;
     }},
    {"--skip-logos", nullptr, nullptr,
     "pass the start-up logos without their start delay and their two seconds each, as\n"
     "the logo screen's debug settings can (for the tests)",
     [](ProgramOptions& o, const char* const*, std::string*) { return o.skipLogos = true; }},
    {"--answer-dialogs", nullptr, nullptr,
     "answer every general message dialog that reads input with its first button as soon\n"
     "as it shows, as a player pressing the decide button would (for the tests)",
     [](ProgramOptions& o, const char* const*, std::string*) { return o.answerDialogs = true; }},
    {"--answer-dialogs-until", nullptr, "N",
     "as --answer-dialogs, up to frame N only: later dialogs are left to the input script\n"
     "(for the tests)",
     [](ProgramOptions& o, const char* const* v, std::string* error) {
       // Also switches the answering on, so --answer-dialogs is not needed beside it. The limit is
       // stored first; a refused value changes neither field.
       if (ParseCount(v[0], &o.answerDialogsUntil)) return o.answerDialogs = true;
       *error = std::string("--answer-dialogs-until needs a frame from 0 to 2147483647, not \"") + v[0] + "\"";
       return false;
     }},
    {"--input-script", nullptr, "FILE",
     "play the keyboard and pad events of FILE, one a line: \"<frame> down|up|tap <key>\"\n"
     "with SDL key names (W, Return, Down, Space, ...), \"<frame> down|up|tap pad.<button>\"\n"
     "(a, b, x, y, start, back, up, down, left, right, lb, rb, ls, rs) and\n"
     "\"<frame> axis pad.<axis> <value>\" (lx, ly, rx, ry from -1 to 1, lt, rt from 0 to 1);\n"
     "\"<frame> char <code>\" types the character of that code (a text entry takes one a frame);\n"
     "\"<frame> wait <path>\" holds the script until a file exists at <path>;\n"
     "\"[<frame>] when <field> <op> <value> [within <n>]\" holds it until the report's field\n"
     "(dotted, \"menu.states.30\") compares so (= != < <= > >= with a number, true, false,\n"
     "null or a \"text\"), failing the script when n frames pass first; the later lines count\n"
     "on from the frame a wait or a condition let the script go on;\n"
     "\"<frame> shot <file>\" keeps the next frame's picture in <file> (PNG) and the report\n"
     "as it stands in <file>.json;\n"
     "\"<frame> end\" ends the run in that frame, as the frame limit would;\n"
     "\"#\" starts a comment; the environment variable GW_INPUT_SCRIPT names one as well",
     [](ProgramOptions& o, const char* const* v, std::string* error) {
       if (!NonEmpty("--input-script", v[0], error)) return false;
       o.inputScript = v[0];
       return true;
     }},
    {"--fixed-step", nullptr, nullptr,
     "advance the game's clock by exactly one frame's step (1/30 s) every frame, whatever\n"
     "the machine's clock did, and end no frame while a file load, a resource transfer\n"
     "or the save thread's work asked for in it is still in flight: a frame number then\n"
     "means the same game state on any machine (for the tests; --input-script implies\n"
     "it unless the script has the line \"clock wall\")",
     [](ProgramOptions& o, const char* const*, std::string*) {
       // Shares one field with --wall-clock, so when both are given the later one on the command
       // line wins. Either one overrides what an input script would imply.
       o.clock = ProgramOptions::Clock::kFixedStep;
       return true;
     }},
    {"--wall-clock", nullptr, nullptr,
     "let the game's clock follow the machine's clock, with the loads landing when they\n"
     "land, even with an input script",
     [](ProgramOptions& o, const char* const*, std::string*) {
       o.clock = ProgramOptions::Clock::kWall;
       return true;
     }},
    {"--report", nullptr, "FILE",
     "write a JSON report of the run to FILE after the last frame (frames run, exit\n"
     "reason, running steps, game mode, map, player); also after SIGINT and SIGTERM",
     [](ProgramOptions& o, const char* const* v, std::string* error) {
       if (!NonEmpty("--report", v[0], error)) return false;
       o.report = v[0];
       return true;
     }},
    {"--screenshot-at", nullptr, "N FILE",
     "write the image presented in frame N as a PNG file (read from the device's back\n"
     "buffer as it is presented; headless too); given again for other frames, up to 32\n"
     "pictures of one run; a run that ends before a frame asked for exits with 1",
     [](ProgramOptions& o, const char* const* v, std::string* error) {
       // Parsed into a local, because the entry goes into the list only when the number, the file
       // name, the duplicate test and the limit have all passed.
       long frame = 0;
       if (!ParseCount(v[0], &frame) || frame < 1) {
         *error = std::string("--screenshot-at needs a frame number from 1 to 2147483647, not \"") + v[0] + "\"";
         return false;
       }
       if (!NonEmpty("--screenshot-at", v[1], error)) return false;
       // Frames are compared as numbers, so "5" and "05" count as the same frame. Only the
       // screenshot list refuses a repeated frame; the other lists in this table accept several
       // entries for one.
       for (const ProgramOptions::Screenshot& shot : o.screenshots) {
         if (shot.frame != frame) continue;
         *error = std::string("--screenshot-at is given twice for frame ") + v[0];
         return false;
       }
       // Tested before the push, so the list holds 32 at most and the 33rd is refused. The
       // duplicate test runs earlier, so a 33rd picture for a frame already listed is reported as
       // a duplicate. The message spells the limit out and has to change with kMaxScreenshots.
       if (o.screenshots.size() >= kMaxScreenshots) {
         *error = "--screenshot-at is given more than 32 times";
         return false;
       }
       o.screenshots.push_back({frame, v[1]});
       return true;
     }},
    {"--draw-before-shots", nullptr, "N",
     "draw only the N frames up to each picture the run takes (--screenshot-at, the input\n"
     "script's shot lines, once no wait or condition stands before them) and none after\n"
     "the last; the game's logic runs every frame as ever, the frames between keep their\n"
     "draws out of the picture and, on the fixed-step clock, are not paced in a window\n"
     "(for the tests that read pictures only)",
     [](ProgramOptions& o, const char* const* v, std::string* error) {
       long frames = 0;
       if (!ParseCount(v[0], &frames) || frames < 1) {
         *error = std::string("--draw-before-shots needs a count of frames from 1 to 2147483647, not \"") + v[0] + "\"";
         return false;
       }
       // A single value, not a list: when the option is given again, the last count replaces the
       // earlier one.
       o.drawBeforeShots = frames;
       return true;
     }},
    {"--frame-report-at", nullptr, "N FILE",
     "after frame N write a JSON file of the run time, the window's and the screen's\n"
     "rectangles and the engine heaps' figures (up to 8 of them; for the tests)",
     [](ProgramOptions& o, const char* const* v, std::string* error) {
       long frame = 0;
       if (!ParseCount(v[0], &frame) || frame < 1) {
         *error = std::string("--frame-report-at needs a frame number from 1 to 2147483647, not \"") + v[0] + "\"";
         return false;
       }
       if (!NonEmpty("--frame-report-at", v[1], error)) return false;
       // The eighth entry goes in while the size is 7; the ninth finds a size of 8 and is refused.
       // The other limits of 8 in this table count the same way.
       if (o.frameReports.size() >= 8) {
         *error = "--frame-report-at is given more than 8 times";
         return false;
       }
       o.frameReports.push_back({frame, v[1]});
       return true;
     }},
    {"--fade-at", nullptr, "N LAYER AARRGGBB SECONDS",
     "after frame N fade the screen-fade layer LAYER (0 to 6) towards the colour AARRGGBB\n"
     "(hexadecimal) over SECONDS (0 or more; 0 at once); up to 8 of them (for the tests)",
     [](ProgramOptions& o, const char* const* v, std::string* error) {
       long frame = 0, layer = 0;
       if (!ParseCount(v[0], &frame) || frame < 1) {
         *error = std::string("--fade-at needs a frame number from 1 to 2147483647, not \"") + v[0] + "\"";
         return false;
       }
       // ParseCount has already refused negative numbers, so only the upper bound is left to test.
       if (!ParseCount(v[1], &layer) || layer > 6) {
         *error = std::string("--fade-at needs a layer from 0 to 6, not \"") + v[1] + "\"";
         return false;
       }
       char* end = nullptr;
       // The text must be exactly eight hexadecimal digits before it is converted. This refuses
       // the "0x" prefix that strtoul would accept: "0xFF0000" is eight characters long, but "x"
       // is not in the set. Eight digits reach FFFFFFFF at most, which fits an unsigned long on
       // any platform, so the conversion needs no overflow test.
       const bool hex = std::strlen(v[2]) == 8 && std::strspn(v[2], "0123456789abcdefABCDEF") == 8;
       const unsigned long colour = hex ? std::strtoul(v[2], &end, 16) : 0;
       if (!hex) {
         *error = std::string("--fade-at needs a colour of eight hexadecimal digits (AARRGGBB), not \"") + v[2] + "\"";
         return false;
       }
       // Cleared because strtof, like strtol, reports a range error through errno and leaves an
       // older value standing on success.
       errno = 0;
       const float seconds = std::strtof(v[3], &end);
       // An empty text and trailing characters are refused, so "1.5s" fails at the "s". The lower
       // bound is written as !(seconds >= 0) because strtof also reads "nan": comparisons with NaN
       // are false, so this form refuses it where `seconds < 0` would let it through. "inf" falls
       // to the upper bound.
       if (!*v[3] || *end != 0 || errno != 0 || !(seconds >= 0.0f) || seconds > 3600.0f) {
         *error = std::string("--fade-at needs a time from 0 to 3600 seconds, not \"") + v[3] + "\"";
         return false;
       }
       if (o.fades.size() >= 8) {
         *error = "--fade-at is given more than 8 times";
         return false;
       }
       o.fades.push_back({frame, static_cast<int>(layer), static_cast<unsigned>(colour), seconds});
       return true;
     }},
    {"--menu-state-at", nullptr, "N STATE VALUE",
     "after frame N set the menu manager's state STATE (0 to 499) to VALUE, as the game\n"
     "event, talk or item use that opens an in-game menu would (a bonfire's talk, an item\n"
     "use); up to 8 of them. The quit to the title (135) is the system menu's: an input\n"
     "script drives it",
     [](ProgramOptions& o, const char* const* v, std::string* error) {
       long frame = 0, state = 0;
       if (!ParseCount(v[0], &frame) || frame < 1) {
         *error = std::string("--menu-state-at needs a frame number from 1 to 2147483647, not \"") + v[0] + "\"";
         return false;
       }
       if (!ParseCount(v[1], &state) || state > 499) {
         *error = std::string("--menu-state-at needs a state from 0 to 499, not \"") + v[1] + "\"";
         return false;
       }
       // 135 lies inside the accepted range of 0 to 499, so it needs a refusal of its own, with a
       // message that says how a run reaches it.
       if (state == kQuitToTitleState) {
         *error = "--menu-state-at does not quit to the title (state 135): the system menu's quit does, by its keys";
         return false;
       }
       // ParseCount takes digits only, so the sign is peeled off here and put back at the push:
       // "-3" is parsed as "3" and stored as -3. A lone "-" leaves an empty text and "--3" leaves
       // "-3"; both are refused. The range is the same on both sides of zero, so the negation
       // cannot overflow an int, and -2147483648 is not accepted.
       const bool negative = v[2][0] == '-';
       long value = 0;
       if (!ParseCount(v[2] + (negative ? 1 : 0), &value)) {
         *error = std::string("--menu-state-at needs a value from -2147483647 to 2147483647, not \"") + v[2] + "\"";
         return false;
       }
       if (o.menuStates.size() >= 8) {
         *error = "--menu-state-at is given more than 8 times";
         return false;
       }
       o.menuStates.push_back({frame, static_cast<int>(state), static_cast<int>(negative ? -value : value)});
       return true;
     }},
    {"--hit-at", nullptr, "N NAME",
     "after frame N the local player hits the character of the map part NAME (its attack\n"
     "noise, its hit of physical power 100) through the damage dispatch, or, when no\n"
     "character has that name, strikes the map object of the part with a blow of 100000;\n"
     "up to 8 of them (for the tests)",
     [](ProgramOptions& o, const char* const* v, std::string* error) {
       long frame = 0;
       if (!ParseCount(v[0], &frame) || frame < 1) {
         *error = std::string("--hit-at needs a frame number from 1 to 2147483647, not \"") + v[0] + "\"";
         return false;
       }
       // The name is only tested for being empty; whether a map part carries it cannot be known
       // while the command line is read.
       if (!v[1][0]) {
         *error = "--hit-at needs a part name, not an empty one";
         return false;
       }
       if (o.hits.size() >= 8) {
         *error = "--hit-at is given more than 8 times";
         return false;
       }
       o.hits.push_back({frame, v[1]});
       return true;
     }},
    {"--player-hit-at", nullptr, "N HP",
     "after frame N the local player takes a hit of HP hit points (through its own HP\n"
     "rule: No Damage and the no-death rules hold); up to 8 hits of either kind (for the tests)",
     [](ProgramOptions& o, const char* const* v, std::string* error) {
       long frame = 0, amount = 0;
       if (!ParseCount(v[0], &frame) || frame < 1) {
         *error = std::string("--player-hit-at needs a frame number from 1 to 2147483647, not \"") + v[0] + "\"";
         return false;
       }
       if (!ParseCount(v[1], &amount) || amount < 1) {
         *error = std::string("--player-hit-at needs hit points from 1 to 2147483647, not \"") + v[1] + "\"";
         return false;
       }
       // Both kinds of hit go into `hits` and share its limit: after five --hit-at and three
       // --player-hit-at, one more of either is refused.
       if (o.hits.size() >= 8) {
         *error = "--player-hit-at and --hit-at are given more than 8 times";
         return false;
       }
       // The third member tells this kind from a --hit-at entry, and the second then holds hit
       // points instead of a part name. `amount` served only for the range test; the entry keeps
       // the text as typed, so whoever reads it has to convert it again.
       o.hits.push_back({frame, v[1], true});
       return true;
     }},
    {"--hit-player-at", nullptr, "N NAME EFFECT",
     "after frame N the character of the map part NAME strikes the local player (a hit of\n"
     "physical power 100 at the player's place) through the damage dispatch, carrying the\n"
     "special effect EFFECT (0: none); up to 8 of them (for the tests)",
     [](ProgramOptions& o, const char* const* v, std::string* error) {
       long frame = 0, effect = 0;
       if (!ParseCount(v[0], &frame) || frame < 1) {
         *error = std::string("--hit-player-at needs a frame number from 1 to 2147483647, not \"") + v[0] + "\"";
         return false;
       }
       if (!v[1][0]) {
         *error = "--hit-player-at needs a part name, not an empty one";
         return false;
       }
       // 0 passes, as the help gives it the meaning of no effect. The id is checked for its range
       // only.
       if (!ParseCount(v[2], &effect)) {
         *error = std::string("--hit-player-at needs a special effect id from 0 to 2147483647, not \"") + v[2] + "\"";
         return false;
       }
       // `blows` is a list apart from `hits`, so these eight do not count against the hits of the
       // two options above.
       if (o.blows.size() >= 8) {
         *error = "--hit-player-at is given more than 8 times";
         return false;
       }
       o.blows.push_back({frame, v[1], static_cast<int>(effect)});
       return true;
     }},
    {"--load-slot", nullptr, "N",
     "whenever the title stands at its menu (after the --map visit, if any), choose\n"
     "\"load game\" and the saved character of slot N (0 to 9) in the profile list, as\n"
     "the title and the profile list would (after a --map visit's quit the title's dialog\n"
     "does not open again; a plain start's title takes its keys)",
     [](ProgramOptions& o, const char* const* v, std::string* error) {
       long slot = 0;
       // Slots count from 0, so "0" is a valid first slot and "9" the last. Given twice, the
       // option keeps the later slot.
       if (!ParseCount(v[0], &slot) || slot > 9) {
         *error = std::string("--load-slot needs a slot from 0 to 9, not \"") + v[0] + "\"";
         return false;
       }
       o.loadSlot = static_cast<int>(slot);
       return true;
     }},
    {"--hide-characters", nullptr, nullptr,
     "draw no character's model: the world's own picture (for the tests)",
     [](ProgramOptions& o, const char* const*, std::string*) { return o.hideCharacters = true; }},
    {"--TLsysprop", nullptr, "FILE",
     "load the system properties of FILE (an engine path such as system:/my.properties;\n"
     "system: is the program's folder); a file that cannot be read stops the program",
     [](ProgramOptions& o, const char* const* v, std::string* error) {
       if (!NonEmpty("--TLsysprop", v[0], error)) return false;
       o.systemPropertyFile = v[0];
       return true;
     }},
    {"--TLsysprop_nooverwrite", nullptr, nullptr, "keep the built-in system properties the --TLsysprop file names too",
     [](ProgramOptions& o, const char* const*, std::string*) { return o.systemPropertyNoOverwrite = true; }},
    {"--verbose", nullptr, nullptr,
     "print the program's own figures as well: the engine's start-up, each subsystem's\n"
     "end-of-run counts, the lines the tests follow (without it the console holds only\n"
     "start-up errors, where the settings and saves are kept, and why the run ended;\n"
     "--report writes the run's figures to a file either way)",
     [](ProgramOptions& o, const char* const*, std::string*) { return o.verbose = true; }},
    {"--probe", nullptr, "NAME",
     "run the harness probe NAME (listed under \"probes\" below) beside the game, to\n"
     "measure an engine class on the running program; given again for another probe\n"
     "(for the tests)",
     [](ProgramOptions& o, const char* const* v, std::string* error) {
       const unsigned probe = ProgramProbeOfName(v[0]);
       // 0 is ProgramProbeOfName's answer for an unknown name, so no probe may have an empty mask.
       if (probe) {
         // The bits are added up, so "--probe effects-script --probe game-effect" gives 1 | 2 = 3,
         // the same as "--probe all". This only records the mask in the options; IsProgramProbeOn
         // sees it once it has been handed to SetProgramProbes.
         o.probes |= probe;
         return true;
       }
       *error = std::string("--probe needs a probe's name (--help lists them), not \"") + v[0] + "\"";
       return false;
     }},
    {"--help", "-h", nullptr, "print this text and exit",
     [](ProgramOptions& o, const char* const*, std::string*) { return o.help = true; }},
    {nullptr, nullptr, nullptr, nullptr, nullptr},
};

// Counts the words of a placeholder as one more than its spaces: "N LAYER AARRGGBB SECONDS" has
// three spaces and so takes four values, and a null placeholder takes none. The table must keep to
// single spaces between words, because a double one would claim an extra argument.
int ValueCount(const char* values) {
  if (!values || !*values) return 0;
  int count = 1;
  for (const char* p = values; *p; ++p) count += *p == ' ';
  return count;
}

// The options for the tests, listed under their own heading of the usage.
bool IsHarnessOption(const char* name) {
  // Decides only under which heading --help lists an option; parsing treats both groups alike. The
  // spelling must match the table's name exactly, and an option that is not named here is listed
  // under the plain heading.
  static const char* const kHarness[] = {"--skip-logos",   "--answer-dialogs", "--answer-dialogs-until",
                                         "--input-script", "--report",         "--screenshot-at",
                                         "--draw-before-shots",
                                         "--frame-report-at", "--fade-at",     "--menu-state-at",
                                         "--hit-at",       "--player-hit-at",  "--hit-player-at",
                                         "--load-slot",    "--probe"};
  for (const char* h : kHarness) {
    if (std::strcmp(h, name) == 0) return true;
  }
  return false;
}

// Compares the whole argument, so "--frames=5" finds nothing and is reported as unknown; a value
// has to be an argument of its own. The answer points into the static table and needs no release.
const ProgramOption* Find(const char* arg) {
  for (const ProgramOption* o = kOptions; o->name; ++o) {
    if (std::strcmp(arg, o->name) == 0 || (o->alias && std::strcmp(arg, o->alias) == 0)) return o;
  }
  return nullptr;
}

}  // namespace

const ProgramOption* GetProgramOptions() { return kOptions; }

// Fills `options` as it goes, so after an error the settings of the earlier arguments are already
// in it and the record should not be used for a run. The `getenv` parameter hides the library
// function of that name inside the body; passing null leaves the environment out of the parse.
ProgramParse ParseProgramOptions(int argc, const char* const* argv, ProgramOptions& options, std::string* error,
                                 const char* (*getenv)(const char*)) {
  std::string scratch;
  // From here on `error` can be written without a test, also by the table's functions, which never
  // check it for null.
  if (!error) error = &scratch;
  for (int i = 1; i < argc; ++i) {
    const ProgramOption* option = Find(argv[i]);
    if (!option) {
      *error = std::string("unknown argument \"") + argv[i] + "\" (--help lists the options)";
      return ProgramParse::kError;
    }
    const int count = ValueCount(option->values);
    // The last value would sit at i + count, which must be below argc. With "gloamward --frames
    // 100", argc is 3 and 1 + 1 = 2 passes; without the 100, argc is 2 and the test fails. A
    // switch has a count of 0 and cannot fail it, so `values` is not null in the message. Values
    // are taken as they stand: "--report --headless" makes "--headless" the file name.
    if (i + count >= argc) {
      *error = std::string(argv[i]) + " needs a value (" + argv[i] + " " + option->values + ")";
      return ProgramParse::kError;
    }
    // The function gets a pointer to its first value. For a switch at the end of the line this
    // points just past the last argument, which is why the switches leave their value parameter
    // unnamed and unread.
    if (!option->apply(options, argv + i + 1, error)) return ProgramParse::kError;
    // Skips the values, and the loop's own step moves past the option: --screenshot-at at 1 with
    // two values goes to 3 and then to 4.
    i += count;
  }
  // Decided after the whole line has been read, so a wrong argument after --help is still an
  // error, and the order of the options does not matter.
  if (options.help) return ProgramParse::kHelp;
  // The command line has priority: the variable is looked up only when no --input-script was
  // given. An unset or empty variable leaves the script off without an error.
  if (getenv && options.inputScript.empty()) {
    if (const char* script = getenv("GW_INPUT_SCRIPT"); script && *script) options.inputScript = script;
  }
  return ProgramParse::kRun;
}

// An explicit clock option settles it in the switch; `scriptClock` counts only when the command
// line left the choice open.
bool UsesFixedStep(const ProgramOptions& options, int scriptClock) {
  switch (options.clock) {
    case ProgramOptions::Clock::kFixedStep: return true;
    case ProgramOptions::Clock::kWall: return false;
    case ProgramOptions::Clock::kDefault: break;
  }
  // With no script the answer is false whatever `scriptClock` says. A script named by the
  // environment variable counts as well, since the parse stores it in the same field.
  return !options.inputScript.empty() && scriptClock != 2;
}

std::string ProgramUsage() {
  std::string text =
      "usage: gloamward [options]\n"
      "\n"
      "Runs the game in a window of 1280 x 720 (the settings file may give another size),\n"
      "paced at 30 frames a second, until the window is closed.\n"
      "\n"
      "options:\n";
  // Appends one group of options to `text`, which it holds by reference. It walks the whole table
  // each time and skips the other group, so each option is listed once, in table order.
  auto list = [&text](bool harness) {
    for (const ProgramOption* o = kOptions; o->name; ++o) {
      if (IsHarnessOption(o->name) != harness) continue;
      // Built by appending: g++ at -O3 takes "..." + a temporary for an impossible copy.
      std::string head = "  ";
      head += o->name;
      if (o->alias) {
        head += ", ";
        head += o->alias;
      }
      if (o->values) {
        head += " ";
        head += o->values;
      }
      text += head;
      text += "\n";
      std::string help = o->help;
      // Cuts the help text at its line breaks and indents each piece by six spaces. For "ab\ncd",
      // five characters long, the pieces are 0 to 2 and 3 to 5; `start` then becomes 6 and the
      // loop ends. The last piece has no line break after it, so the missing position is replaced
      // by the text's size. A help text that ended in a line break would add a line of blanks
      // only.
      for (std::size_t start = 0; start <= help.size();) {
        std::size_t end = help.find('\n', start);
        if (end == std::string::npos) end = help.size();
        text += "      ";
        text.append(help, start, end - start);
        text += "\n";
        start = end + 1;
      }
    }
  };
  list(false);
  text +=
      "\n"
      "harness options and variables (for the tests: each stands in for a player, a peer or\n"
      "a screen that a test run has not, as it says):\n";
  list(true);
  text += "\n  probes (--probe NAME):\n";
  // These lines bring their own indentation and line breaks, so they are appended as they are and
  // not passed through the lambda.
  text += ProgramProbeNames();
  // Plain text, not built from a table: ParseProgramOptions reads none of the variables listed
  // here, so a change to one of them where it is read has to be carried over by hand.
  text +=
      "\n"
      "  GLOAMWARD_LIVE_BROKER=127.0.0.1:PORT\n"
      "      the online service: the local broker this instance signs in to and meets its\n"
      "      peers through (loopback only)\n"
      "  GLOAMWARD_LIVE_USER=XUID,NAME\n"
      "      the user signed in to the online service (else the system user)\n"
      "  GLOAMWARD_LIVE_ADDRESS=N\n"
      "      this instance's address on the local online service (2 to 254)\n"
      "  GLOAMWARD_LOOPBACK_NETWORK=127.B.C\n"
      "      the loopback addresses 127.0.0.N of this instance lie at 127.B.C.N, so that\n"
      "      the instances of one test run keep apart from another run's\n"
      "  GLOAMWARD_TITLE_SIGNATURE=TEXT\n"
      "      the title signature the online service issues (no ranking without one)\n"
      "  GLOAMWARD_PEER=connect:NAME | lobby\n"
      "      a peer's ghost data: the connection the node database asks for the player\n"
      "      NAME, or the lobby search, once signed in\n"
      "  GLOAMWARD_SESSION=host | join\n"
      "      the session a summon hosts or joins\n"
      "  GLOAMWARD_BLOODSTAIN=die\n"
      "      the player dying once a peer link is accepted (its bloodstain, with the replay\n"
      "      its recorder kept), as a blow that a test cannot time with the link would\n"
      "  GLOAMWARD_RANKING=bounty:POINTS\n"
      "      the save data's bounty score uploaded, and the bounty board's ranks 1 to 10 read\n"
      "  GLOAMWARD_VAGRANTS=W[,W...]\n"
      "      peers' items that wandered W times, arriving as vagrant packets\n"
      "  GW_MESSAGEBOX_ANSWER=ok|cancel|yes|no|retry|abort|ignore\n"
      "      the player's answer to a system message box (else its default button)\n"
      "  GW_HEADLESS_FRAME_MS=N\n"
      "      with --headless, each frame lasts at least N ms (0 to 100)\n"
      "  GW_D3D9_RENDERER=memory\n"
      "      draw into memory only (no OpenGL context)\n"
      "\n"
      "SIGINT (Ctrl-C) or SIGTERM closes the window at the next frame and shuts the game\n"
      "down in order (exit code 128 + the signal's number); a second signal ends it at once.\n"
      "Exit codes: 0 a good run, 1 a start-up error (a file named on the line before),\n"
      "2 a wrong command line or input script.\n"
      "\n"

      "files:\n"
      "  the game archives dvdbnd0..3.bhd5/.bdt  beside the program (the sample data the\n"
      "                                          build writes)\n"
      "  settings  $XDG_DATA_HOME/OSTR/Gloamward/Gloamward.ini\n"
      "            (XDG_DATA_HOME defaults to ~/.local/share)\n"
      "  saves     $XDG_DOCUMENTS_DIR/OSTR/Gloamward/<online name>/ (XDG_DOCUMENTS_DIR\n"
      "            defaults to ~/Documents; the online name is the signed-in user's, at\n"
      "            most 15 characters: the system user's name, or GLOAMWARD_LIVE_USER's)\n"
      "\n"
      "keyboard (the key configuration's defaults in Gloamward.ini):\n"
      "  menus     Up Down Left Right arrows, Return confirm, Backspace back,\n"
      "            Insert / Delete function 1 / 2, Page Up / Page Down next / previous menu\n"
      "  move      W A S D (walk: Left Ctrl + W A S D); camera I J K L, lock-on O\n"
      "  actions   H right hand, U right hand strong, Left Shift left hand, Tab left hand strong,\n"
      "            E use item, Space roll / back step, Q action,\n"
      "            Left Alt two-handed (switch between actions where two are offered)\n"
      "  equipment V right weapon, C left weapon, F item, R spell\n"
      "  other     End menu, G gesture, Home online\n";
  return text;
}

}  // namespace NS_ZARN
