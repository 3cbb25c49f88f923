/*
 * Prints the program's own figures on standard output while a verbose flag is set, and holds the
 * bit mask of the harness probes that are on. The flag and the mask are process-wide atomics that
 * start off: the setters store them, and the printing calls and IsProgramProbeOn read them at each
 * call, so a change counts from the next call on.
 */
#include "Source/Program/ProgramConsole.h"

#include <atomic>
#include <cstdio>
#include <cstring>

namespace NS_ZARN {

namespace {

std::atomic<bool> g_verbose{false};
std::atomic<unsigned> g_probes{0};

struct ProbeName {
  const char* name;
  unsigned probe;
};
// A new probe needs its own row here and its bit in "all", which is now 1 | 2 = 3.
constexpr ProbeName kProbeNames[] = {
    {"effects-script", kProbeEffectsScript},
    {"game-effect", kProbeGameEffect},
    {"all", kProbeEffectsScript | kProbeGameEffect},
};

}  // namespace

void SetProgramVerbose(bool verbose) { g_verbose = verbose; }
bool IsProgramVerbose() { return g_verbose; }

void ProgramSay(const char* format, ...) {
  va_list args;
  va_start(args, format);
  // The variadic form hands over to ProgramSayV, so both forms share one verbose test.
  ProgramSayV(format, args);
  va_end(args);
}

void ProgramSayV(const char* format, va_list args) {
  if (g_verbose) std::vfprintf(stdout, format, args);
}

void ProgramSayFlush() {
  if (g_verbose) std::fflush(stdout);
}

unsigned ProgramProbeOfName(const char* name) {
  if (!name) return 0;
  for (const ProbeName& p : kProbeNames) {
    if (std::strcmp(p.name, name) == 0) return p.probe;
  }
  return 0;
}

const char* ProgramProbeNames() {
  return "  effects-script  the effects manager's script: a manager of its own plays fixed instance\n"
         "                  trees and the sample's billboard, cluster, spread, tracer, streak and\n"
         "                  budget effects, and prints their figures at the end (with --verbose)\n"
         "  game-effect     the game's effects manager spawns effect 110 at frame 20 and moves it\n"
         "                  along a path; the \"game effects\" line tells how it followed and ended\n"
         "  all             every probe\n";
}

void SetProgramProbes(unsigned probes) { g_probes = probes; }
bool IsProgramProbeOn(ProgramProbe probe) { return (g_probes.load() & probe) != 0; }

}  // namespace NS_ZARN
