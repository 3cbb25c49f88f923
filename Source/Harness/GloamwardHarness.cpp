#include "Source/Harness/GloamwardHarness.h"

#include <dirent.h>
#include <malloc.h>
#include <sys/resource.h>
#include <time.h>
#include <cstddef>
#if defined(__SANITIZE_ADDRESS__)
// The sanitizer runtime's figure of the bytes its allocator holds for live blocks.
extern "C" std::size_t __sanitizer_get_current_allocated_bytes();
#endif

#include <atomic>
#include <cstdio>
#include <mutex>
#include <string>

#include "ClassLibrary/Core/Graphics/TLResolution.h"
#include "ClassLibrary/Core/Kernel/Thread/TLThread.h"
#include "ClassLibrary/Core/System/TLTimer.h"
#include "Platform/D3D9/D3D9Local.h"
#include "Platform/Window/Win32Window.h"
#include "Source/Gfx/HgManImp.h"
#include "Source/Sys/MemMan.h"
#include "Source/Harness/ProgramFigures.h"
#include "Source/Task/GameFlowLinks.h"

namespace NS_ZARN {

double GloamwardMonotonicSeconds() {
  timespec now;
  clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<double>(now.tv_sec) + now.tv_nsec / 1e9;
}

namespace {

struct FrameReport {
  long frame = 0;
  std::string path;
  bool written = false;
};

constexpr int kMaxFrameReports = 8;
FrameReport g_frameReports[kMaxFrameReports];
int g_frameReportCount = 0;

// The pictures asked for, in the order of their frames. The graphics thread arms them one
// after the other; the main thread reads them once it has ended.
struct Screenshot {
  long frame = 0;
  std::string path;
  bool armed = false;
  int result = -1;  // the capture's result (D3D9LocalPresentCaptureResult) once taken
};
constexpr int kMaxScreenshots = 64;
// The list is the graphics thread's and the main thread's, which adds the input script's
// shots as they play: both hold the lock.
std::mutex g_screenshotLock;
Screenshot g_screenshots[kMaxScreenshots];
int g_screenshotCount = 0;
int g_screenshotNext = 0;       // the next one to arm (graphics thread)
int g_screenshotInFlight = -1;  // the one armed and not yet presented (graphics thread)
bool g_screenshotsDuringRun = false;  // shots may be added while the game runs
// GloamwardDrawOnlyBeforeShots: the frames drawn up to each picture (0: every frame), and
// the picture frame of the script's next shot line (-1: none known yet).
long g_drawBeforeShots = 0;
bool g_heldFramesUnpaced = false;
std::atomic<long> g_scriptShotAhead{-1};

double g_loopStart = 0;

// The bytes the C library's allocator holds for the program's live blocks (what the
// run-time heap, which keeps no books of its own, takes from the platform): the
// sanitizer's figure where it serves the allocations.
unsigned long long CHeapUsed() {
#if defined(__SANITIZE_ADDRESS__)
  return __sanitizer_get_current_allocated_bytes();
#else
  const struct mallinfo2 info = mallinfo2();
  return info.uordblks + info.hblkhd;
#endif
}

std::string Ascii(const tl_wchar* text) {
  std::string out;
  for (; text && *text; ++text) out.push_back(*text >= 0x20 && *text < 0x7F && *text != '"' && *text != '\\'
                                                  ? static_cast<char>(*text)
                                                  : '?');
  return out;
}

// The CPU seconds of the whole process (threads that have ended included) and of each of
// its live threads by name, as the report's "cpu" and "threads" figures.
std::string ThreadFigures() {
  rusage usage = {};
  getrusage(RUSAGE_SELF, &usage);
  const double total = static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
                       static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
  char line[160];
  std::snprintf(line, sizeof line, "  \"cpu\": %.6f,\n  \"threads\": [", total);
  std::string out = line;
  DIR* tasks = opendir("/proc/self/task");
  bool first = true;
  while (dirent* entry = tasks ? readdir(tasks) : nullptr) {
    if (entry->d_name[0] == '.') continue;
    const std::string dir = std::string("/proc/self/task/") + entry->d_name;
    char name[64] = {};
    unsigned long long ns = 0;
    std::FILE* comm = std::fopen((dir + "/comm").c_str(), "r");
    if (!comm) continue;
    const bool named = std::fgets(name, sizeof name, comm) != nullptr;
    std::fclose(comm);
    std::FILE* stat = std::fopen((dir + "/schedstat").c_str(), "r");
    if (!stat) continue;
    const bool timed = std::fscanf(stat, "%llu", &ns) == 1;
    std::fclose(stat);
    if (!named || !timed) continue;
    std::string clean;
    for (const char* c = name; *c && *c != '\n'; ++c)
      clean.push_back(*c >= 0x20 && *c < 0x7F && *c != '"' && *c != '\\' ? *c : '?');
    char cpu[40];
    std::snprintf(cpu, sizeof cpu, "%.9f", static_cast<double>(ns) / 1e9);
    out += std::string(first ? "" : ",") + "\n    {\"id\": " + entry->d_name + ", \"name\": \"" + clean +
           "\", \"cpu\": " + cpu + "}";
    first = false;
  }
  if (tasks) closedir(tasks);
  return out + "\n  ],\n";
}

// The last frame GL presented, pass by pass ("gl": null when no frame was measured: the
// memory-only device, or no frame presented yet).
std::string GlPassFigures() {
  const D3D9LocalGlFramePasses last = D3D9LocalGlLastFramePasses();
  if (last.frame == 0) return "  \"gl\": null,\n";
  std::uint64_t ns = 0, fragments = 0;
  std::string list;
  char line[256];
  for (size_t i = 0; i < last.passes.size(); ++i) {
    const D3D9LocalGlPass& p = last.passes[i];
    ns += p.nanoseconds;
    fragments += p.fragments;
    std::snprintf(line, sizeof line,
                  "%s\n      {\"target\": %u, \"width\": %u, \"height\": %u, \"format\": %u, \"draws\": %u, "
                  "\"taps\": %u, \"ms\": %.4f, \"fragments\": %llu}",
                  i ? "," : "", p.target, p.width, p.height, p.format, p.draws, p.taps, static_cast<double>(p.nanoseconds) / 1e6,
                  static_cast<unsigned long long>(p.fragments));
    list += line;
  }
  std::snprintf(line, sizeof line,
                "  \"gl\": {\n    \"present\": %llu,\n    \"ms\": %.4f,\n    \"fragments\": %s,\n    \"passes\": [",
                static_cast<unsigned long long>(last.frame), static_cast<double>(ns) / 1e6,
                last.fragmentsCounted ? std::to_string(fragments).c_str() : "null");
  return line + list + "\n    ]\n  },\n";
}

// The whole report goes to a temporary file beside the target, renamed over it.
bool WriteFrameReport(const FrameReport& report, long frame) {
  const double seconds = GloamwardMonotonicSeconds() - g_loopStart;
  const std::string threads = ThreadFigures();
  MemMan* memMan = MemMan::GetInstance();
  if (!memMan) return false;
  MemManHeapFigures figures[32];
  const tl_int32 count = memMan->GetHeapFigures(figures, 32);
  unsigned long long used = 0;
  std::string heaps;
  char line[256];
  for (tl_int32 i = 0; i < count; ++i) {
    const MemManHeapFigures& f = figures[i];
    const unsigned long long heapUsed = f.size >= f.freeBytes ? f.size - f.freeBytes : 0;
    used += heapUsed;
    std::snprintf(line, sizeof line,
                  "%s\n    {\"kind\": %d, \"name\": \"%s\", \"size\": %u, \"free\": %u, \"used\": %llu, \"blocks\": %u}",
                  i ? "," : "", static_cast<int>(f.kind), Ascii(f.name).c_str(), f.size, f.freeBytes, heapUsed,
                  f.blocksInUse);
    heaps += line;
  }
  // The game window's outer rectangle and the desktop's (none before the window exists).
  RECT outer = {0, 0, 0, 0};
  RECT desktop = {0, 0, 0, 0};
  if (void* window = GetProgramFigures().windowHandle()) GetWindowRect(static_cast<HWND>(window), &outer);
  GetWindowRect(GetDesktopWindow(), &desktop);
  char rectangles[160];
  std::snprintf(rectangles, sizeof rectangles, "  \"window\": [%ld, %ld, %ld, %ld],\n  \"screen\": [%ld, %ld, %ld, %ld],\n",
                static_cast<long>(outer.left), static_cast<long>(outer.top), static_cast<long>(outer.right),
                static_cast<long>(outer.bottom), static_cast<long>(desktop.left), static_cast<long>(desktop.top),
                static_cast<long>(desktop.right), static_cast<long>(desktop.bottom));
  const std::string passes = GlPassFigures();
  const std::string temporary = report.path + ".tmp";
  std::FILE* file = std::fopen(temporary.c_str(), "w");
  if (!file) return false;
  bool ok = std::fprintf(file,
                         "{\n  \"frame\": %ld,\n  \"seconds\": %.6f,\n%s%s%s  \"used\": %llu,\n  \"runtimeUsed\": %llu,\n"
                         "  \"heaps\": [%s\n  ]\n}\n",
                         frame, seconds, threads.c_str(), rectangles, passes.c_str(), used, CHeapUsed(),
                         heaps.c_str()) > 0;
  ok = std::fclose(file) == 0 && ok;
  if (ok) ok = std::rename(temporary.c_str(), report.path.c_str()) == 0;
  if (!ok) std::remove(temporary.c_str());
  return ok;
}


// On the graphics thread, first in its frame: the picture armed last is written by now
// unless no frame was presented since; the next one due is armed, and the present of this
// frame writes its file.
void ArmScreenshots(tl_uint32 frame) {
  if (g_screenshotInFlight >= 0) {
    const int result = D3D9LocalPresentCaptureResult();
    if (result == -1) return;
    g_screenshots[g_screenshotInFlight].result = result;
    g_screenshotInFlight = -1;
  }
  if (g_screenshotNext >= g_screenshotCount || static_cast<long>(frame) < g_screenshots[g_screenshotNext].frame) return;
  Screenshot& shot = g_screenshots[g_screenshotNext++];
  shot.armed = true;
  g_screenshotInFlight = static_cast<int>(&shot - g_screenshots);
  D3D9LocalCaptureNextPresent(shot.path.c_str());
}

// With GloamwardDrawOnlyBeforeShots: whether this frame's draws are left out. A picture
// armed or still being written keeps the draws on; so does a picture due within the
// frames drawn before it.
void HoldDrawsUnlessAPictureIsNear(tl_uint32 frame) {
  if (g_drawBeforeShots <= 0) return;
  long next = g_screenshotInFlight >= 0 ? static_cast<long>(frame) : -1;
  if (next < 0 && g_screenshotNext < g_screenshotCount) next = g_screenshots[g_screenshotNext].frame;
  const long script = g_scriptShotAhead.load(std::memory_order_relaxed);
  if (script >= 0 && (next < 0 || script < next)) next = script;
  D3D9LocalHoldDraws(!GloamwardDrawsFrameBeforePicture(static_cast<long>(frame), next, g_drawBeforeShots));
}

void OnGraphicsFrame(tl_uint32 frame, void*) {
  std::lock_guard<std::mutex> hold(g_screenshotLock);
  ArmScreenshots(frame);
  HoldDrawsUnlessAPictureIsNear(frame);
}

}  // namespace

bool GloamwardAddFrameReport(long frame, const char* path) {
  if (frame < 1 || !path || g_frameReportCount == kMaxFrameReports) return false;
  g_frameReports[g_frameReportCount++] = FrameReport{frame, path, false};
  return true;
}

bool GloamwardAddScreenshot(long frame, const char* path) {
  std::lock_guard<std::mutex> hold(g_screenshotLock);
  if (frame < 1 || !path || g_screenshotCount == kMaxScreenshots) return false;
  int at = g_screenshotCount;
  // (Never before the ones already armed: a frame gone by is taken at the next present.)
  for (; at > g_screenshotNext && g_screenshots[at - 1].frame >= frame; --at) {
    if (g_screenshots[at - 1].frame == frame) return false;
  }
  for (int i = g_screenshotCount; i > at; --i) g_screenshots[i] = g_screenshots[i - 1];
  g_screenshots[at] = Screenshot{frame, path, false, -1};
  ++g_screenshotCount;
  return true;
}

void GloamwardTakeScreenshotsDuringRun() { g_screenshotsDuringRun = true; }

void GloamwardDrawOnlyBeforeShots(long frames, bool unpaced) {
  g_drawBeforeShots = frames > 0 ? frames : 0;
  g_heldFramesUnpaced = unpaced;
}

void GloamwardSetScriptShotAhead(long frame) { g_scriptShotAhead.store(frame, std::memory_order_relaxed); }

namespace {

// With GloamwardDrawOnlyBeforeShots, the resolution controller's clock: the runtime's
// timer and the engine's thread sleep, except on a frame whose draws are held, whose
// present is not paced: the time its wait would take is added to the counter at once.
class HeldFramesClock final : public TLGR::TLResolutionClock {
 public:
  tl_int64 GetFrequency() override { return TLSY::TLGetWallTimer()->GetFrequency(); }
  tl_int64 GetCounter() override {
    return TLSY::TLGetWallTimer()->GetCounter() + skipped_.load(std::memory_order_relaxed);
  }
  void SleepMicroseconds(tl_int32 microseconds) override {
    if (!D3D9LocalDrawsHeld()) return TLKR::TLThreadTraits::Sleep(microseconds);
    skipped_.fetch_add(static_cast<tl_int64>(microseconds) * GetFrequency() / 1000000, std::memory_order_relaxed);
  }
  void Yield() override {
    if (!D3D9LocalDrawsHeld()) return TLKR::TLThreadTraits::Yield();
    skipped_.fetch_add(GetFrequency() / 1000, std::memory_order_relaxed);  // a millisecond
  }

 private:
  std::atomic<tl_int64> skipped_{0};
};

}  // namespace

void GloamwardInstallHarness() {
  g_loopStart = GloamwardMonotonicSeconds();
  if (g_screenshotCount || g_screenshotsDuringRun || g_drawBeforeShots > 0) {
    HgManImp::SetGraphicsFrameHook(&OnGraphicsFrame, nullptr);
  }
  if (g_drawBeforeShots > 0 && g_heldFramesUnpaced) {
    static HeldFramesClock clock;
    TLGR::TLResolution::GetInstance()->SetClock(&clock);
  }
}

namespace {
struct FadeRequest {
  long frame;
  int layer;
  unsigned colour;
  float seconds;
};
constexpr int kMaxFades = 8;
FadeRequest g_fades[kMaxFades];
int g_fadeCount = 0;

struct MenuStateRequest {
  long frame;
  int state;
  int value;
};
constexpr int kMaxMenuStates = 8;
MenuStateRequest g_menuStates[kMaxMenuStates];
int g_menuStateCount = 0;
struct HitRequest {
  long frame;
  std::string name;
  bool onPlayer;
};
constexpr int kMaxHits = 8;
HitRequest g_hits[kMaxHits];
int g_hitCount = 0;
// The harness's blow on a map object: far above the sample objects' hit points.
constexpr float kObjectBlow = 100000.0f;
}  // namespace

bool GloamwardAddHit(long frame, const char* name, bool onPlayer) {
  if (frame < 1 || !name || g_hitCount >= kMaxHits) return false;
  g_hits[g_hitCount++] = {frame, name, onPlayer};
  return true;
}

namespace {
struct BlowRequest {
  long frame;
  std::string name;
  int effectId;
};
BlowRequest g_blows[kMaxHits];
int g_blowCount = 0;
}  // namespace

bool GloamwardAddBlowOnPlayer(long frame, const char* name, int effectId) {
  if (frame < 1 || !name || !name[0] || g_blowCount >= kMaxHits) return false;
  g_blows[g_blowCount++] = {frame, name, effectId};
  return true;
}

bool GloamwardAddMenuState(long frame, int state, int value) {
  if (frame < 1 || state < 0 || state > 499 || g_menuStateCount >= kMaxMenuStates) return false;
  g_menuStates[g_menuStateCount++] = {frame, state, value};
  return true;
}

bool GloamwardAddFade(long frame, int layer, unsigned colour, float seconds) {
  if (frame < 1 || layer < 0 || layer > 6 || g_fadeCount >= kMaxFades) return false;
  g_fades[g_fadeCount++] = {frame, layer, colour, seconds};
  return true;
}

namespace {
bool g_flipGammasSet = false;
float g_flipGammas[6] = {};
}  // namespace

void GloamwardSetFlipGammas(const float gammas[6]) {
  for (int i = 0; i < 6; ++i) g_flipGammas[i] = gammas[i];
  g_flipGammasSet = true;
}

void GloamwardHarnessFrameEnd(long frame) {
  if (g_flipGammasSet) {
    if (HgManImp* graphics = HgManImp::GetInstance()) graphics->SetFlipGammas(g_flipGammas);
  }
  for (int i = 0; i < g_fadeCount; ++i) {
    const FadeRequest& f = g_fades[i];
    if (f.frame != frame) continue;
    const FlowColour colour = {static_cast<tl_uint8>(f.colour >> 16), static_cast<tl_uint8>(f.colour >> 8),
                               static_cast<tl_uint8>(f.colour), static_cast<tl_uint8>(f.colour >> 24)};
    FlowLinks().RequestFade(f.layer, colour, f.seconds);
  }
  for (int i = 0; i < g_menuStateCount; ++i) {
    if (g_menuStates[i].frame == frame) FlowLinks().SetMenuState(g_menuStates[i].state, g_menuStates[i].value);
  }
  for (int i = 0; i < g_hitCount; ++i) {
    if (g_hits[i].frame != frame) continue;
    const char* name = g_hits[i].name.c_str();
    const bool taken = g_hits[i].onPlayer ? GloamwardHitPlayer(name)
                                          : GloamwardHitCharacter(name) || GloamwardHitObject(name, kObjectBlow);
    if (!taken)
      std::fprintf(stderr, "gloamward: the hit on \"%s\" after frame %ld was not taken\n", g_hits[i].name.c_str(), frame);
  }
  for (int i = 0; i < g_blowCount; ++i) {
    if (g_blows[i].frame != frame) continue;
    if (!GloamwardHitPlayerBy(g_blows[i].name.c_str(), g_blows[i].effectId))
      std::fprintf(stderr, "gloamward: the blow of \"%s\" on the player after frame %ld was not taken\n",
                   g_blows[i].name.c_str(), frame);
  }
  // The GL passes are measured over the few frames before a report's (measuring waits
  // for each frame's GL work at its present).
  bool measure = false;
  for (int i = 0; i < g_frameReportCount; ++i) {
    FrameReport& report = g_frameReports[i];
    if (!report.written && report.frame == frame) report.written = WriteFrameReport(report, frame);
    if (!report.written && report.frame > frame && report.frame - frame <= 8) measure = true;
  }
  D3D9LocalGlMeasurePasses(measure);
}

bool GloamwardFinishHarness() {
  bool ok = true;
  for (int i = 0; i < g_frameReportCount; ++i) {
    const FrameReport& report = g_frameReports[i];
    if (report.written) continue;
    std::fprintf(stderr, "gloamward: frame report after frame %ld not written to \"%s\"\n", report.frame,
                 report.path.c_str());
    ok = false;
  }
  // The picture armed last has its result in the device's capture (the graphics thread
  // has ended).
  std::lock_guard<std::mutex> hold(g_screenshotLock);
  if (g_screenshotInFlight >= 0) g_screenshots[g_screenshotInFlight].result = D3D9LocalPresentCaptureResult();
  for (int i = 0; i < g_screenshotCount; ++i) {
    const Screenshot& shot = g_screenshots[i];
    if (shot.result == 1) continue;
    std::fprintf(stderr, "gloamward: screenshot of frame %ld not written to \"%s\" (%s)\n", shot.frame,
                 shot.path.c_str(),
                 !shot.armed        ? "the run ended before that frame"
                 : shot.result == 0 ? "the back buffer or the file refused it"
                                    : "no frame was presented after it");
    ok = false;
  }
  return ok;
}

}  // namespace NS_ZARN
