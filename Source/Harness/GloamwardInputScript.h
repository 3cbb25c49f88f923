// The program's scripted input (--input-script): the script read before the run, its
// events put in frame by frame where the window's own events enter, and its "when"
// conditions read from the end-of-run report's fields. Inert without a script: every call
// then does nothing and answers true.
#pragma once

#include <string>

namespace NS_ZARN {

// Takes the script's clock line out of the text (it becomes an empty line, so the other
// lines keep their numbers): "clock wall" or "clock fixed-step", alone on its line (a
// comment after it allowed). Answers 0 without one, 1 for "fixed-step", 2 for "wall".
int TakeScriptClockLine(std::string* text);
// Reads the whole script at `path` and keeps it for the run; `clock` answers its clock
// line (TakeScriptClockLine: 0 without one). False, with the line to print, when the
// file cannot be opened or read or a line of it is malformed.
bool GloamwardLoadInputScript(const std::string& path, int* clock, std::string* error);
// Whether a script was loaded.
bool GloamwardHasInputScript();
// At the first frame, before anything else reads the report: a script's conditions name
// fields of the report's form as it stands then. False, said on stderr, when one names a
// path the report has no field for (a script without conditions does not read the report).
bool GloamwardCheckInputScriptPaths();
// Every frame: puts in the script's events up to `frame`, keys to the SDL window
// `sdlWindow` (null: none), and says on the console when a wait of the script holds or
// lets go and once when the last event has gone in. False, said on stderr, when a
// condition did not come true within its frames (the script puts nothing in after that).
bool GloamwardPlayInputScript(long frame, void* sdlWindow);
// Whether the script's "end" line has played: the run ends in that frame, as at its frame
// limit (a check that waited for what it looks at ends there, not at a frame guessed ahead).
bool GloamwardInputScriptEnded();
// After the run: says which condition still held the script when the run ended, if one
// did and none had failed.
void GloamwardTellHeldInputScriptCondition();

}  // namespace NS_ZARN
