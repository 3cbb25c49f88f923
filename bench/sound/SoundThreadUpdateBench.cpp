// One sound-thread update with 400 live cues, 64 of them audible, beside the sound kit
// mixing those 64 voices alone. The manager (headless, no device) holds 400 cues of one
// looping tone at point emitters: 64 within StopDistance, 336 beyond it and virtualised;
// each update (1/30 s on a clock the benchmark moves) lets the kit mix the period, drains
// the messages and updates mixers, banks, panner and every cue. The reference is a bare
// kit with 64 started events of the same tone mixing the same 1600 frames. The "ratio"
// counter is update time over mix time; the target is at most 1.5. "own_mix_us" is the
// manager's graph mixing the same frames without an update (the routing's share).
#include <benchmark/benchmark.h>
#include <time.h>

#include <cstdint>
#include <string>
#include <vector>

#include "ApplicationLibrary/Vellacord_fmod/VCFmodCue.h"
#include "ApplicationLibrary/Vellacord_fmod/VCFmodSoundManager.h"
#include "ApplicationLibrary/Vellacord_fmod/VCRuntime.h"
#include "ClassLibrary/Core/Kernel/Memory/TLNew.h"
#include "ClassLibrary/Core/System/TLSystemProperties.h"
#include "Platform/Sound/SoundKit.h"
#include "Platform/Window/Win32Window.h"
#include "tools/soundwrite/SoundKitWriter.h"

namespace {

using namespace TLVC;

constexpr int kCues = 400;
constexpr int kAudible = 64;
constexpr double kPeriod = 1.0 / 30.0;
constexpr unsigned kFrames = 1600;  // 1/30 s at 48 kHz

double Now() {
  timespec ts;
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return ts.tv_sec * 1e9 + ts.tv_nsec;
}

double ManualClock(void* user) { return *static_cast<double*>(user); }

const char kProject[] =
    "project bench\nbank tones\ngroup g\nevent g/loop bank=tones loop\n"
    "property StopDistance float 100\nproperty returnType int 1\n";

FMOD::Sound* Tones(FMOD::System* sys, std::vector<uint8_t>* bank) {
  *bank = soundwrite::WriteSampleBank({soundwrite::MakeTone("tone", 440, 1.0)});
  FMOD_CREATESOUNDEXINFO info{};
  info.cbsize = sizeof info;
  info.length = static_cast<unsigned>(bank->size());
  FMOD::Sound* sound = nullptr;
  sys->createSound(reinterpret_cast<const char*>(bank->data()), FMOD_OPENMEMORY, &info, &sound);
  return sound;
}

// The bare kit: 64 started events; answers the time of one 1600-frame mix (ns).
struct BareKit {
  FMOD::EventSystem* es = nullptr;
  FMOD::System* sys = nullptr;
  FMOD::Sound* sound = nullptr;
  std::vector<uint8_t> bank, project;
  bool Start() {
    std::string error;
    soundwrite::WriteEventProjectFromText(kProject, &project, &error);
    FMOD_EventSystem_Create(&es);
    es->getSystemObject(&sys);
    sys->setOutput(FMOD_OUTPUTTYPE_NOSOUND);
    es->init(kAudible, 0, nullptr);
    sound = Tones(sys, &bank);
    es->preloadFSB("tones", 0, sound);
    FMOD_EVENT_LOADINFO load{};
    load.loadfrommemory_length = static_cast<unsigned>(project.size());
    if (es->load(reinterpret_cast<const char*>(project.data()), &load, nullptr) != FMOD_OK) return false;
    for (int i = 0; i < kAudible; ++i) {
      FMOD::Event* e = nullptr;
      if (es->getEvent("bench/g/loop", FMOD_EVENT_NONBLOCKING | FMOD_EVENT_USERDSP, &e) != FMOD_OK || e->start())
        return false;
    }
    return true;
  }
  ~BareKit() {
    if (!es) return;
    es->unloadFSB("tones", 0);
    if (sound) sound->release();
    es->release();
  }
};

void BM_UpdateFourHundredCues(benchmark::State& state) {
  VCRuntime* rt = VCRuntime::GetInstance();
  rt->GetSettings().Clear();
  rt->SetKitHeap(TLGetDefaultHeap());
  rt->SetObjectHeap(TLGetDefaultHeap());
  WindowLocalSetHeadless(true);
  const std::string settings = "CueMaxNum = 512\nEmitterMaxNum = 512\nMainThreadUpdateTime = 33333\n";
  rt->GetSettings().LoadFromMemory(settings.data(), settings.size(), kTLTextEncodingNative, true);
  VCFmodSoundManager::InstallFactory();
  VCFmodSoundManager* m = VCFmodSoundManager::GetInstance();
  m->ApplySettings();
  if (!m->Initialize()) {
    state.SkipWithError("the manager did not start");
    return;
  }
  double now = 100.0;
  m->GetKitSystem()->setMixClock(&ManualClock, &now);
  std::vector<uint8_t> bank, project;
  FMOD::Sound* sound = Tones(m->GetKitSystem(), &bank);
  m->GetEventSystem()->preloadFSB("tones", 0, sound);
  std::string error;
  soundwrite::WriteEventProjectFromText(kProject, &project, &error);
  m->LoadEventProject(false, "bench", project.data(), static_cast<tl_uint32>(project.size()), nullptr, 0);
  m->UpdateStep(0.0f);
  int audible = 0;
  for (int i = 0; i < kCues; ++i) {
    // The audible ones on a circle of radius 10, the others 500 away.
    const bool near = i < kAudible;
    const float r = near ? 10.0f : 500.0f;
    const float a = static_cast<float>(i) * 0.1f;
    const VCSoundHandle h = m->CreateCueWithEmitter(VCSoundID("bench/g/loop"),
                                                    Point3{r * __builtin_cosf(a), 0, r * __builtin_sinf(a)}, 0, 0);
    h.GetCue().Play();
  }
  now += kPeriod;
  m->UpdateStep(static_cast<tl_float32>(kPeriod));  // bind
  now += kPeriod;
  m->UpdateStep(static_cast<tl_float32>(kPeriod));  // start
  for (tl_uint32 i = 0; i < m->GetCueManager().GetHandleCount(); ++i)
    if (auto* cue = dynamic_cast<VCFmodCue*>(m->GetCueManager().Resolve(m->GetCueManager().GetHandleAt(i))))
      if (cue->GetEvent() && cue->HasStarted()) ++audible;
  if (m->GetCueManager().GetHandleCount() != kCues || audible != kAudible) {
    state.SkipWithError("the cues are not 400 with 64 audible");
  }
  BareKit bare;
  if (!bare.Start()) state.SkipWithError("the bare kit did not start");
  double updateNs = 0, mixNs = 0, ownMixNs = 0;
  for (auto _ : state) {
    now += kPeriod;
    const double t0 = Now();
    m->UpdateStep(static_cast<tl_float32>(kPeriod));
    const double t1 = Now();
    bare.sys->mixFrames(kFrames);
    const double t2 = Now();
    m->GetKitSystem()->mixFrames(kFrames);  // the manager's graph alone, for the split
    const double t3 = Now();
    updateNs += t1 - t0;
    mixNs += t2 - t1;
    ownMixNs += t3 - t2;
  }
  state.counters["own_mix_us"] = ownMixNs / 1e3 / static_cast<double>(state.iterations());
  state.counters["update_us"] = updateNs / 1e3 / static_cast<double>(state.iterations());
  state.counters["mix_us"] = mixNs / 1e3 / static_cast<double>(state.iterations());
  state.counters["ratio"] = mixNs > 0 ? updateNs / mixNs : 0;
  state.counters["audible"] = audible;
  m->GetCueManager().ReleaseAll();
  m->UpdateStep(0.0f);
  m->GetBankManager().ReleaseAll();
  m->GetEventSystem()->unloadFSB("tones", 0);
  sound->release();
  m->Finalize();
  VCFmodSoundManager::DestroyInstanceIfAny();
}
BENCHMARK(BM_UpdateFourHundredCues)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
