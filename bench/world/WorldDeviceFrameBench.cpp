// In-world frames of the sample map on the memory-only device, in the real program: the
// program runs headless on the sample archives beside it (the block m10_00_00_00 chosen
// at the title, the way the program checks start it) and writes frame reports after
// frames 3000 and 3300. The title opens once the start's loads are done, which takes
// more frames the fewer cores the program has (pinned to one core the player lands near
// frame 1650, unpinned near 700), so the window lies well after the landing, and a run
// whose player had not landed by frame 3000 (the program says in which frame it did)
// fails the bench rather than measure loading frames. Each report holds the
// run's time, the process's CPU time and each live thread's CPU time, taken by the game
// thread as it writes the report. Between the two, per frame:
//   frame_ms     the wall time of a frame (game logic, the command stream's recording, its
//                execution on the memory-only device by the graphics thread, the save
//                thread's slot saves and whatever else the program runs);
//   logic_ms     the CPU time of the game's own thread "gloamward" (game logic and the
//                recording; its waits for the graphics thread cost it no CPU; what it pays
//                at the device's locks stays in);
//   graphics_ms  the CPU time of the graphics thread "ViviDizorera" (the command stream's
//                execution, the plan runs and the memory-only device's draws and presents)
//                and of its watchdog "HG_Watchdog" (its re-presents);
//   save_ms      the CPU time of the save thread "SLSession" (the slot saves the game asks
//                for whenever it is idle: game logic, not the device's);
//   others_ms    the rest of the process's CPU time (the other threads, and threads that
//                ended between the reports);
//   cpu_ms       the process's CPU time (the sum of the four above);
//   idle_ms      frame_ms - cpu_ms (time in which no thread of the program ran);
//   ratio        frame_ms / logic_ms (the whole frame beside the game thread alone);
//   device_ratio cpu_ms / (cpu_ms - graphics_ms): the frame's CPU beside the same frame's
//                CPU without the graphics thread, i.e. what the memory-only device's
//                execution adds to the game's logic and recording (its target: at most 1.5).
// Pinned to one core (taskset -c N) the wall time is the CPU time of all threads plus idle.
// A process runs per iteration; the iteration's time is frame_ms, the counters are the
// sums over the iterations' frames.
#include <benchmark/benchmark.h>

#include <string>

#include "bench/world/ProgramRun.h"

namespace {

using gw_bench::FrameReport;

constexpr int kFrom = 3000;
constexpr int kTo = 3300;

// The thread groups the CPU time is told in; anything else counts with the others.
enum Group { kGame, kGraphics, kSave, kOthers, kGroups };
Group GroupOf(const std::string& name) {
  if (name == "gloamward") return kGame;
  if (name == "ViviDizorera" || name == "HG_Watchdog") return kGraphics;
  if (name == "SLSession") return kSave;
  return kOthers;
}

struct Run {
  bool landedLate = false;  // the player was not in the world by frame kFrom
  double frames = 0;       // frames between the reports
  double wall = -1;        // their wall seconds
  double cpu = 0;          // the process's CPU seconds
  double group[kGroups] = {};  // CPU seconds by group (others: the rest of cpu)
};

Run RunProgram() {
  Run run;
  const gw_bench::Scratch scratch("gw-world-device");
  const bool ran = gw_bench::RunProgramIn(scratch, gw_bench::WorldRunArguments(GW_PROGRAM, kTo, {kFrom, kTo}), "memory");
  const FrameReport a = gw_bench::ReportOf(scratch, kFrom), b = gw_bench::ReportOf(scratch, kTo);
  const long landed = gw_bench::LandingFrame(scratch.base + "/out.txt");
  run.landedLate = landed < 0 || landed >= kFrom;
  if (ran && !run.landedLate && a.seconds >= 0 && b.seconds > a.seconds && b.cpu > a.cpu) {
    run.frames = kTo - kFrom;
    run.wall = b.seconds - a.seconds;
    run.cpu = b.cpu - a.cpu;
    double named = 0;
    for (const FrameReport::Thread& t : b.threads) {
      const Group g = GroupOf(t.name);
      if (g == kOthers) continue;
      double before = 0;  // a thread that started between the reports ran from nothing
      for (const FrameReport::Thread& s : a.threads) {
        if (s.id == t.id) before = s.cpu;
      }
      run.group[g] += t.cpu - before;
      named += t.cpu - before;
    }
    run.group[kOthers] = run.cpu - named;
  }
  return run;
}

void BM_WorldFramesOnTheMemoryDevice(benchmark::State& state) {
  Run sum;
  sum.wall = 0;
  for (auto _ : state) {
    const Run run = RunProgram();
    if (run.landedLate) {
      state.SkipWithError("the player had not landed in the world by the first report's frame");
      return;
    }
    if (run.wall < 0) {
      state.SkipWithError("the program's run failed or wrote no frame reports");
      return;
    }
    state.SetIterationTime(run.wall / run.frames);
    sum.frames += run.frames;
    sum.wall += run.wall;
    sum.cpu += run.cpu;
    for (int g = 0; g < kGroups; ++g) sum.group[g] += run.group[g];
  }
  if (sum.frames == 0) return;
  const double perFrame = 1000 / sum.frames;
  state.counters["frame_ms"] = sum.wall * perFrame;
  state.counters["logic_ms"] = sum.group[kGame] * perFrame;
  state.counters["graphics_ms"] = sum.group[kGraphics] * perFrame;
  state.counters["save_ms"] = sum.group[kSave] * perFrame;
  state.counters["others_ms"] = sum.group[kOthers] * perFrame;
  state.counters["cpu_ms"] = sum.cpu * perFrame;
  state.counters["idle_ms"] = (sum.wall - sum.cpu) * perFrame;
  state.counters["ratio"] = sum.group[kGame] > 0 ? sum.wall / sum.group[kGame] : 0;
  const double withoutGraphics = sum.cpu - sum.group[kGraphics];
  state.counters["device_ratio"] = withoutGraphics > 0 ? sum.cpu / withoutGraphics : 0;
}
BENCHMARK(BM_WorldFramesOnTheMemoryDevice)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);

}  // namespace
