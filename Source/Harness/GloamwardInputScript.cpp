// The program's scripted input: reading the script, feeding it frame by frame and the
// glue between its conditions and the report.
#include "Source/Harness/GloamwardInputScript.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <optional>
#include <utility>
#include <vector>

#include "Platform/Input/InputScript.h"
#include "Source/Harness/GloamwardHarness.h"
#include "Source/Harness/ProgramReport.h"
#include "Source/Harness/ProgramFigures.h"

namespace NS_ZARN {
namespace {

// The run's script (empty without --input-script).
std::optional<InputScriptPlayer> g_player;

// Reads the whole file; false with the line to print.
bool ReadScriptFile(const std::string& path, std::string* text, std::string* error) {
  std::FILE* file = std::fopen(path.c_str(), "rb");
  if (!file) {
    *error = "input script " + path + ": " + std::strerror(errno);
    return false;
  }
  char buffer[4096];
  for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, file)) > 0;) text->append(buffer, n);
  const bool failed = std::ferror(file) != 0;
  std::fclose(file);
  if (failed) {
    *error = "input script " + path + ": cannot be read";
    return false;
  }
  return true;
}

// A "shot" line: the report as it stands now at <path>.json (a live read: what only the
// end of a run may change to report it is null there), and the picture of the next frame
// at <path>.
void TakeShot(const std::string& path, std::int32_t frame, void*) {
  std::string why;
  if (!WriteProgramReport(path + ".json", &why, true)) {
    std::fprintf(stderr, "gloamward: input script shot at frame %d: report %s\n", static_cast<int>(frame),
                 why.c_str());
  }
  if (!GloamwardAddScreenshot(frame + 1L, path.c_str())) {
    std::fprintf(stderr, "gloamward: input script shot at frame %d: no picture to \"%s\" (one of that frame is "
                 "asked for already, or 64 are)\n", static_cast<int>(frame), path.c_str());
  }
}

bool HasShot(const std::vector<InputScriptEvent>& events) {
  for (const InputScriptEvent& e : events) {
    if (e.kind == InputScriptEvent::kShot) return true;
  }
  return false;
}

bool HasCondition(const std::vector<InputScriptEvent>& events) {
  for (const InputScriptEvent& e : events) {
    if (e.kind == InputScriptEvent::kWhen) return true;
  }
  return false;
}

}  // namespace

bool GloamwardLoadInputScript(const std::string& path, int* clock, std::string* error) {
  std::string text;
  if (!ReadScriptFile(path, &text, error)) return false;
  *clock = TakeScriptClockLine(&text);
  std::vector<InputScriptEvent> events;
  if (!ParseInputScript(text, &events, error)) return false;
  const bool shots = HasShot(events);
  g_player.emplace(std::move(events));
  g_player->SetConditionReader(&ReadReportCondition, nullptr);
  if (shots) {
    g_player->SetShotTaker(&TakeShot, nullptr);
    GloamwardTakeScreenshotsDuringRun();
  }
  return true;
}

bool GloamwardHasInputScript() { return g_player.has_value(); }

bool GloamwardCheckInputScriptPaths() {
  if (!g_player || !HasCondition(g_player->GetEvents())) return true;
  std::string why;
  LearnReportForm();
  if (!CheckReportConditionPaths(g_player->GetEvents(), &why)) {
    std::fprintf(stderr, "gloamward: %s\n", why.c_str());
    return false;
  }
  return true;
}

bool GloamwardPlayInputScript(long frame, void* sdlWindow) {
  if (!g_player) return true;
  const bool waited = g_player->IsWaiting();
  g_player->Play(static_cast<std::int32_t>(frame), sdlWindow);
  // The picture of the next shot line (the frame after it), once its frame is known.
  const std::int32_t shot = g_player->NextShotFrame();
  GloamwardSetScriptShotAhead(shot >= 0 ? shot + 1L : -1L);
  if (const InputScriptEvent* failed = g_player->GetFailedCondition()) {
    std::fprintf(stderr, "gloamward: input script line %d: when %s: not true at frame %d (%s is %s)\n",
                 static_cast<int>(failed->line), DescribeInputScriptCondition(*failed).c_str(),
                 static_cast<int>(frame), failed->path.c_str(), g_player->GetFailedValue().c_str());
    return false;
  }
  // A wait of the script holds or lets go: a check can tell what the scripted player has
  // done and from when the later lines count.
  if (waited != g_player->IsWaiting()) {
    HarnessSay("gloamward: input script %s at frame %d\n", waited ? "went on" : "waits", static_cast<int>(frame));
    HarnessSayFlush();
  }
  // Once, when the last scripted event has gone in: a check driving several programs can
  // wait for it before it changes what the scripted player meets.
  static bool s_playedOut = false;
  if (!s_playedOut && g_player->IsDone()) {
    s_playedOut = true;
    HarnessSay("gloamward: input script played out at frame %d\n", static_cast<int>(frame));
    HarnessSayFlush();
  }
  return true;
}

bool GloamwardInputScriptEnded() { return g_player && g_player->Ended(); }

void GloamwardTellHeldInputScriptCondition() {
  // A check that waited in vain can tell what for.
  if (!g_player || g_player->Failed()) return;
  if (const InputScriptEvent* held = g_player->GetHeldCondition()) {
    std::printf("gloamward: input script line %d: when %s: still not true when the run ended (%s is %s)\n",
                static_cast<int>(held->line), DescribeInputScriptCondition(*held).c_str(), held->path.c_str(),
                g_player->GetHeldValue().c_str());
  }
}

}  // namespace NS_ZARN
