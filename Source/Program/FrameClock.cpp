#include "Source/Program/FrameClock.h"

#include <time.h>

#include <atomic>
#include <cstdio>

#include "ClassLibrary/Core/Resource/TLResourceManagerImpl.h"
#include "ClassLibrary/Core/System/TLRuntime.h"
#include "ClassLibrary/Core/System/TLTimer.h"
#include "ApplicationLibrary/ViviDizorera/HGSystem.h"
#include "ApplicationLibrary/Vellacord_fmod/VCFmodFrontEnd.h"
#include "Source/Gfx/HgManImp.h"
#include "Source/Res/File/FileMan.h"
#include "Source/Sound/ZarnSoundSystem.h"
#include "Source/SaveLoad/SLSystem.h"
#include "Source/Task/GameFlowLinks.h"
#include "Source/Program/ZarnSystem.h"

namespace NS_ZARN {

namespace {

// The clock's counter starts one second in: some readers take a stamp of 0 for "none".
constexpr double kBaseSeconds = 1.0;

alignas(TLSY::TLFixedStepTimer) unsigned char g_timerStorage[sizeof(TLSY::TLFixedStepTimer)];
TLSY::TLFixedStepTimer* g_timer = nullptr;
double g_step = 0.0;
long g_framesWaited = 0;
double g_waited = 0.0;
double g_longest = 0.0;
long g_timeOuts = 0;
// The fixed-step clock's seconds, for the sound mixer's thread: without an output device
// the mixer counts this clock, so that a sound lasts its length in the game's frames.
std::atomic<double> g_mixSeconds{kBaseSeconds};

double MixSeconds(void*) { return g_mixSeconds.load(std::memory_order_relaxed); }
// The sound thread's finished steps the settle waits for.
tl_uint64 g_soundStepsWanted = 0;

double WallSeconds() {
  timespec now;
  clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<double>(now.tv_sec) + now.tv_nsec / 1e9;
}

void Pause(long nanoseconds) {
  timespec wait;
  wait.tv_sec = 0;
  wait.tv_nsec = nanoseconds;
  nanosleep(&wait, nullptr);
}

bool FileLoadsBusy() {
  FileMan* files = FileMan::GetInstance();
  if (!files) return false;
  // The answers that came are taken now, as the next update would take them first.
  files->ProcessLoadEvents(false);
  return files->HasLoadsInFlight();
}

bool ResourceTransfersBusy() {
  TLResourceManagerImpl* manager = TLResourceManagerImpl::PeekInstance();
  return manager && manager->IsSetUp() && manager->HasFileTasks();
}

bool SaveThreadBusy() { return SaveLoad2::IsSessionWorking(); }

// An event project the file manager handed to the sound library is loaded on the sound
// thread; its file capsule waits for it.
bool SoundProjectsBusy() { return HasPendingSoundProjectLoads(); }

// While the game waits on a cue's end (a talk page's voice), the settle lets the sound
// thread catch up, so that the cue starts and ends in the same frames of every run: first
// what the frame asked of it (the cue's start) is taken at the clock it began with (two
// steps: one may have been under way), then the mixer counts up to the frame's clock and
// hands the end back (three steps: one under way, one mixes and ends the cue, one takes
// the ended cue out of the table).
bool SoundThreadBehind() {
  if (!ZarnSoundSystem::IsAwaitedCueLive()) return false;
  return GetSoundThreadSteps() < g_soundStepsWanted;
}

const FrameClock::Probe kSoundProbe = {"the sound thread's steps", &SoundThreadBehind};

// A face the face generation's worker makes (character creation's previews).
bool FacePassesBusy() {
  const FaceGenFlowHooks* faceGen = GetFaceGenFlowHooks();
  return faceGen && faceGen->passesQueued && faceGen->passesQueued();
}

bool ProgramStopping() {
  TLSY::TLRuntime* runtime = TLSY::TLGetRuntime();
  return ZarnSystem::GetQuitSignal() != 0 || (runtime && runtime->IsExitRequested());
}

// The graphics thread's frame: the sync mark the settle posted is not passed yet.
TLHG::HGCommandDispatcher* g_markDispatcher = nullptr;
tl_uint64 g_markTicket = 0;

bool GraphicsFrameBusy() { return g_markDispatcher && !g_markDispatcher->HasPassedSyncMark(g_markTicket); }

const FrameClock::Probe kGraphicsProbe = {"the graphics thread's frame", &GraphicsFrameBusy};

void TellTimeOut(const FrameClock::Probe& probe) {
  std::fprintf(stderr, "gloamward: fixed step: %s still busy after %.0f s; the frame goes on\n", probe.name,
               FrameClock::kSettleLimitSeconds);
}

const FrameClock::Probe kGameProbes[] = {
    {"the file manager's loads", &FileLoadsBusy},
    {"the resource manager's file transfers", &ResourceTransfersBusy},
    {"the save thread", &SaveThreadBusy},
    {"the sound thread's event-project loads", &SoundProjectsBusy},
    {"the sound thread's steps on the frame's clock", &SoundThreadBehind},
    {"the face generation's passes", &FacePassesBusy},
};

}  // namespace

bool FrameClock::Start(double stepSeconds) {
  if (g_timer) return false;
  if (!(stepSeconds > 0.0)) stepSeconds = 1.0 / 30.0;
  const tl_int64 frequency = TLSY::TLGetWallTimer()->GetFrequency();
  const tl_int64 base = static_cast<tl_int64>(static_cast<double>(frequency > 0 ? frequency : 1000000000) * kBaseSeconds);
  g_timer = new (g_timerStorage) TLSY::TLFixedStepTimer(stepSeconds, base);
  g_step = stepSeconds;
  g_framesWaited = 0;
  g_waited = g_longest = 0.0;
  g_timeOuts = 0;
  g_mixSeconds.store(kBaseSeconds, std::memory_order_relaxed);
  TLSY::TLSetFixedStepTimer(g_timer);
  return true;
}

void FrameClock::Stop() {
  if (!g_timer) return;
  TLSY::TLSetFixedStepTimer(nullptr);
  // The mixer counts the wall clock again.
  SetSoundMixClock(nullptr, nullptr);
  // The storage stays: a reader that took the pointer before may still read it.
  g_timer = nullptr;
  g_step = 0.0;
}

bool FrameClock::IsOn() { return g_timer != nullptr; }

double FrameClock::GetStep() { return g_step; }

void FrameClock::BeginFrame() {
  if (!g_timer) return;
  g_timer->Advance();
  // Once the sound library runs, its mixer counts the fixed step (when it has no device).
  SetSoundMixClock(&MixSeconds, nullptr);
}

FrameClock::Settled FrameClock::Settle(const Probe* probes, int count, bool (*stopping)(), double limitSeconds) {
  const double start = WallSeconds();
  long pause = 200000;
  bool waited = false;
  Settled result = Settled::kIdle;
  for (;;) {
    const Probe* busy = nullptr;
    for (int i = 0; i < count && !busy; ++i) {
      if (probes[i].busy && probes[i].busy()) busy = &probes[i];
    }
    if (!busy) break;
    if (stopping && stopping()) {
      result = Settled::kStopping;
      break;
    }
    if (WallSeconds() - start >= limitSeconds) {
      result = Settled::kTimedOut;
      break;
    }
    waited = true;
    Pause(pause);
    if (pause < 1000000) pause += 200000;
  }
  if (waited) {
    const double took = WallSeconds() - start;
    ++g_framesWaited;
    g_waited += took;
    if (took > g_longest) g_longest = took;
  }
  if (result == Settled::kTimedOut) ++g_timeOuts;
  return result;
}

FrameClock::Settled FrameClock::SettleGraphics(TLHG::HGCommandDispatcher* dispatcher, bool (*stopping)(),
                                               double limitSeconds) {
  if (!dispatcher) return Settled::kIdle;
  // A new mark unless one this dispatcher was given is still in flight.
  if (dispatcher != g_markDispatcher || g_markTicket > dispatcher->GetSyncMarksPosted() ||
      dispatcher->HasPassedSyncMark(g_markTicket)) {
    g_markDispatcher = dispatcher;
    g_markTicket = dispatcher->PostSyncMark();
  }
  return Settle(&kGraphicsProbe, 1, stopping, limitSeconds);
}

FrameClock::Settled FrameClock::SettleFrame() {
  // The graphics thread finishes the frame first: what it does in a frame (the movie's
  // samples, the effects' and post-effects' steps it reports) then lands in that frame.
  // Its wait is bounded and ends on a quit signal like the others: a frame the thread
  // never finishes leaves the main loop free to see the signal.
  HgManImp* graphics = HgManImp::GetInstance();
  TLHG::HGSystem* system = graphics ? graphics->GetHGSystem() : nullptr;
  Settled result = SettleGraphics(system ? system->GetDispatcher() : nullptr, &ProgramStopping, kSettleLimitSeconds);
  if (result == Settled::kTimedOut && g_timeOuts == 1) TellTimeOut(kGraphicsProbe);
  if (result == Settled::kStopping) return result;
  // The mixer may count up to the frame's clock from now on (not while the frame's game
  // step reads its cues).
  if (g_timer) {
    g_soundStepsWanted = GetSoundThreadSteps() + 2;
    result = Settle(&kSoundProbe, 1, &ProgramStopping, kSettleLimitSeconds);
    if (result == Settled::kTimedOut && g_timeOuts == 1) TellTimeOut(kSoundProbe);
    if (result == Settled::kStopping) return result;
    g_mixSeconds.store(g_mixSeconds.load(std::memory_order_relaxed) + g_step, std::memory_order_relaxed);
    g_soundStepsWanted = GetSoundThreadSteps() + 3;
  }
  const long timeOutsBefore = g_timeOuts;
  const int count = static_cast<int>(sizeof kGameProbes / sizeof kGameProbes[0]);
  result = Settle(kGameProbes, count, &ProgramStopping, kSettleLimitSeconds);
  if (result == Settled::kTimedOut && timeOutsBefore == 0) {
    for (const Probe& probe : kGameProbes) {
      if (probe.busy()) TellTimeOut(probe);
    }
  }
  return result;
}

long FrameClock::GetFramesWaited() { return g_framesWaited; }
double FrameClock::GetWaitedSeconds() { return g_waited; }
double FrameClock::GetLongestWaitSeconds() { return g_longest; }
long FrameClock::GetTimeOuts() { return g_timeOuts; }

}  // namespace NS_ZARN
