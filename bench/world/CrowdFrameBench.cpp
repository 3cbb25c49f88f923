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

#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

extern char** environ;

namespace {

constexpr int kFrom = 4000;
constexpr int kTo = 4300;
constexpr int kAddedEnemies = 99;

// What a frame report gives: the run's time, the process's CPU time and the CPU time of
// each live thread by id. `seconds` is -1 when the report is missing or malformed.
struct Report {
  double seconds = -1;
  double cpu = -1;
  struct Thread {
    long id = 0;
    std::string name;
    double cpu = 0;
  };
  std::vector<Thread> threads;
};

// The number after `"key": ` from `at`; -1 (and `at` left) when it is not there.
double NumberAfter(const std::string& text, const char* key, std::size_t& at) {
  const std::string quoted = std::string("\"") + key + "\": ";
  const std::size_t found = text.find(quoted, at);
  if (found == std::string::npos) return -1;
  at = found + quoted.size();
  return std::atof(text.c_str() + at);
}

Report ReadReport(const std::string& path) {
  Report report;
  std::ifstream in(path);
  if (!in) return report;
  const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  std::size_t at = 0;
  const double seconds = NumberAfter(text, "seconds", at);
  report.cpu = NumberAfter(text, "cpu", at);
  const std::size_t list = text.find("\"threads\": [", at);
  const std::size_t end = text.find(']', list);
  if (seconds < 0 || report.cpu < 0 || list == std::string::npos || end == std::string::npos) return report;
  at = list;
  for (;;) {
    std::size_t next = at;
    const double id = NumberAfter(text, "id", next);
    if (id < 0 || next > end) break;
    Report::Thread thread;
    thread.id = static_cast<long>(id);
    const std::size_t open = text.find("\"name\": \"", next);
    const std::size_t close = open == std::string::npos ? open : text.find('"', open + 9);
    if (close == std::string::npos || close > end) return report;
    thread.name = text.substr(open + 9, close - open - 9);
    next = close;
    thread.cpu = NumberAfter(text, "cpu", next);
    if (thread.cpu < 0 || next > end) return report;
    report.threads.push_back(thread);
    at = next;
  }
  report.seconds = seconds;
  return report;
}

// The frame the program's output says the player landed in the world; -1 when it says
// nothing of it.
long LandingFrame(const std::string& path) {
  std::ifstream in(path);
  const std::string key = "player landed at frame ";
  for (std::string line; std::getline(in, line);) {
    const std::size_t at = line.find(key);
    if (at != std::string::npos) return std::atol(line.c_str() + at + key.size());
  }
  return -1;
}

struct Run {
  bool landedLate = false;
  double frames = 0;
  double wall = -1;
  double logic = 0;  // CPU seconds of the game thread
};

// One run of the program (a hard link of it with the archives of `archives` beside it).
Run RunProgram(const std::string& archives) {
  char folder[] = "/tmp/gw-crowd-frame-XXXXXX";
  Run run;
  if (!mkdtemp(folder)) return run;
  const std::string base = folder;
  const std::string from = base + "/from.json", to = base + "/to.json", out = base + "/out.txt";
  mkdir((base + "/data").c_str(), 0700);
  mkdir((base + "/docs").c_str(), 0700);
  mkdir((base + "/program").c_str(), 0700);
  const std::string program = base + "/program/gloamward";
  std::string copy = "ln '" GW_PROGRAM "' '" + program + "' 2>/dev/null || cp '" GW_PROGRAM "' '" + program +
                     "'; cp '" + archives + "'/dvdbnd* '" + base + "/program/'";
  if (std::system(copy.c_str()) != 0) return run;
  std::vector<std::string> args = {program, "--skip-logos", "--answer-dialogs", "--headless", "--map", "m10_00_00_00",
                                   "--frames", std::to_string(kTo + 1), "--frame-report-at", std::to_string(kFrom),
                                   from, "--frame-report-at", std::to_string(kTo), to};
  std::vector<std::string> env;
  for (char** e = environ; *e; ++e) {
    if (std::strncmp(*e, "GW_D3D9_RENDERER=", 17) && std::strncmp(*e, "XDG_DATA_HOME=", 14) &&
        std::strncmp(*e, "XDG_DOCUMENTS_DIR=", 18)) {
      env.emplace_back(*e);
    }
  }
  env.push_back("GW_D3D9_RENDERER=memory");
  env.push_back("XDG_DATA_HOME=" + base + "/data");
  env.push_back("XDG_DOCUMENTS_DIR=" + base + "/docs");
  std::vector<char*> argv, envp;
  for (std::string& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  for (std::string& e : env) envp.push_back(e.data());
  envp.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  pid_t pid = 0;
  const int spawned = posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), envp.data());
  posix_spawn_file_actions_destroy(&actions);
  int status = 0;
  const bool ended = spawned == 0 && waitpid(pid, &status, 0) == pid;
  const Report a = ReadReport(from), b = ReadReport(to);
  const long landed = LandingFrame(out);
  run.landedLate = landed < 0 || landed >= kFrom;
  if (ended && !run.landedLate && WIFEXITED(status) && WEXITSTATUS(status) == 0 && a.seconds >= 0 &&
      b.seconds > a.seconds) {
    run.frames = kTo - kFrom;
    run.wall = b.seconds - a.seconds;
    for (const Report::Thread& t : b.threads) {
      if (t.name != "gloamward") continue;
      double before = 0;
      for (const Report::Thread& s : a.threads) {
        if (s.id == t.id) before = s.cpu;
      }
      run.logic += t.cpu - before;
    }
  }
  std::string remove = "rm -rf '" + base + "'";
  if (std::system(remove.c_str()) != 0) std::fprintf(stderr, "could not remove %s\n", base.c_str());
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
