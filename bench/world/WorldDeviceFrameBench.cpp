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

constexpr int kFrom = 3000;
constexpr int kTo = 3300;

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
  char folder[] = "/tmp/gw-world-device-XXXXXX";
  Run run;
  if (!mkdtemp(folder)) return run;
  const std::string base = folder;
  const std::string from = base + "/from.json", to = base + "/to.json", out = base + "/out.txt";
  mkdir((base + "/data").c_str(), 0700);
  mkdir((base + "/docs").c_str(), 0700);
  const std::string program = GW_PROGRAM;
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
  // The program takes its own figures; this process only waits (it costs the core nothing).
  const bool ended = spawned == 0 && waitpid(pid, &status, 0) == pid;
  const Report a = ReadReport(from), b = ReadReport(to);
  const long landed = LandingFrame(out);
  run.landedLate = landed < 0 || landed >= kFrom;
  if (ended && !run.landedLate && WIFEXITED(status) && WEXITSTATUS(status) == 0 && a.seconds >= 0 &&
      b.seconds > a.seconds && b.cpu > a.cpu) {
    run.frames = kTo - kFrom;
    run.wall = b.seconds - a.seconds;
    run.cpu = b.cpu - a.cpu;
    double named = 0;
    for (const Report::Thread& t : b.threads) {
      const Group g = GroupOf(t.name);
      if (g == kOthers) continue;
      double before = 0;  // a thread that started between the reports ran from nothing
      for (const Report::Thread& s : a.threads) {
        if (s.id == t.id) before = s.cpu;
      }
      run.group[g] += t.cpu - before;
      named += t.cpu - before;
    }
    run.group[kOthers] = run.cpu - named;
  }
  std::string remove = "rm -rf '" + base + "'";
  if (std::system(remove.c_str()) != 0) std::fprintf(stderr, "could not remove %s\n", base.c_str());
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
