// The crowd's frame on the memory-only device, in the real program: the program runs
// headless on the sample archives (the block m10_00_00_00 chosen at the title) and on the
// crowd variant's (the same block with 100 enemies of the sample kind instead of one), a
// process per run, and writes frame reports after frames kFrom and kTo, well after the
// landing (a run whose player had not landed by kFrom fails the bench). Between the two,
// per frame:
//   sample_logic_ms  the CPU time of the game's own thread "gloamward" on the sample;
//   crowd_logic_ms   the same on the crowd;
//   per_enemy_us     (crowd_logic_ms - sample_logic_ms) / 99: what each added enemy
//                    costs the game thread (its target: at most 40 us, the 100 within 5 ms);
//   crowd_frame_ms   the crowd frame's wall time.
// The iteration's time is the crowd frame's game-thread time.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <string>

#include "bench/world/ProgramRun.h"

namespace {

using gw_bench::FrameReport;

constexpr int kFrom = 4000;
constexpr int kTo = 4300;
constexpr int kAddedEnemies = 99;

struct Run {
  bool landedLate = false;
  double frames = 0;
  double wall = -1;
  double logic = 0;  // CPU seconds of the game thread
};

// One run of the program (a hard link of it with the archives of `archives` beside it).
Run RunProgram(const std::string& archives) {
  Run run;
  const gw_bench::Scratch scratch("gw-crowd-frame");
  if (scratch.base.empty()) return run;
  mkdir((scratch.base + "/program").c_str(), 0700);
  const std::string program = scratch.base + "/program/gloamward";
  std::string copy = "ln '" GW_PROGRAM "' '" + program + "' 2>/dev/null || cp '" GW_PROGRAM "' '" + program +
                     "'; cp '" + archives + "'/dvdbnd* '" + scratch.base + "/program/'";
  if (std::system(copy.c_str()) != 0) return run;
  const bool ran = gw_bench::RunProgramIn(scratch, gw_bench::WorldRunArguments(program, kTo, {kFrom, kTo}), "memory");
  const FrameReport a = gw_bench::ReportOf(scratch, kFrom), b = gw_bench::ReportOf(scratch, kTo);
  const long landed = gw_bench::LandingFrame(scratch.base + "/out.txt");
  run.landedLate = landed < 0 || landed >= kFrom;
  if (ran && !run.landedLate && a.seconds >= 0 && b.seconds > a.seconds) {
    run.frames = kTo - kFrom;
    run.wall = b.seconds - a.seconds;
    run.logic = gw_bench::ThreadCpuBetween(a, b, "gloamward");
  }
  return run;
}

void BM_CrowdFrameOnTheMemoryDevice(benchmark::State& state) {
  const std::string folder = GW_PROGRAM_DIR;
  double frames = 0, sample = 0, crowd = 0, crowdWall = 0;
  for (auto _ : state) {
    // Side by side in one iteration: the sample, then the crowd.
    const Run one = RunProgram(folder);
    const Run many = RunProgram(folder + "/sample-crowd");
    if (one.landedLate || many.landedLate) {
      state.SkipWithError("the player had not landed in the world by the first report's frame");
      return;
    }
    if (one.wall < 0 || many.wall < 0) {
      state.SkipWithError("the program's run failed or wrote no frame reports");
      return;
    }
    state.SetIterationTime(many.logic / many.frames);
    frames += many.frames;
    sample += one.logic;
    crowd += many.logic;
    crowdWall += many.wall;
  }
  if (frames == 0) return;
  state.counters["sample_logic_ms"] = sample * 1000 / frames;
  state.counters["crowd_logic_ms"] = crowd * 1000 / frames;
  state.counters["crowd_frame_ms"] = crowdWall * 1000 / frames;
  state.counters["per_enemy_us"] = (crowd - sample) * 1e6 / frames / kAddedEnemies;
}
BENCHMARK(BM_CrowdFrameOnTheMemoryDevice)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);

}  // namespace
