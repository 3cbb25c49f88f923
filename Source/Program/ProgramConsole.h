// What the program says on its console, and the harness's probes.
//
// A plain run prints only what a player needs: start-up errors (standard error, with the
// file and the reason), one line saying where the settings and the saves are kept, and
// the reason the run ended. Everything else the program can tell about itself (the
// engine's start-up figures, the subsystems' end-of-run counts, the session and sign
// lines the tests follow) goes through ProgramSay, which prints only with --verbose.
//
// A probe is harness code that measures a class of the engine on a running program: it
// runs only when --probe names it (ProgramProbeNames lists them for --help).
#pragma once

#include <cstdarg>

namespace NS_ZARN {

// --verbose: ProgramSay prints. Off by default.
void SetProgramVerbose(bool verbose);
bool IsProgramVerbose();

// One line (or part of one) of the program's own figures on standard output, only with
// --verbose; printf's format.
void ProgramSay(const char* format, ...) __attribute__((format(printf, 1, 2)));
void ProgramSayV(const char* format, va_list args);
// Writes out what ProgramSay printed so far (a check reads the lines as they come).
void ProgramSayFlush();

enum ProgramProbe : unsigned {
  // The effects manager's script: a manager of its own on the effects library, playing
  // fixed instance trees, the sample's billboard, cluster, spread, tracer, streak and
  // budget effects on a stand-in adapter, measured and printed at the end of the run.
  kProbeEffectsScript = 1u << 0,
  // The probe effect: the game's effects manager spawns effect 110 early in the run and
  // moves it along a path, measuring that it follows and ends.
  kProbeGameEffect = 1u << 1,
};

// The probe of a name ("effects-script", "game-effect"); "all" is every probe. 0 for an
// unknown name.
unsigned ProgramProbeOfName(const char* name);
// The names and what each measures, one "  NAME  what" line each, for --help.
const char* ProgramProbeNames();

void SetProgramProbes(unsigned probes);
bool IsProgramProbeOn(ProgramProbe probe);

}  // namespace NS_ZARN
