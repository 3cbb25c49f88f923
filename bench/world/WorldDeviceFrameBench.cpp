// In-world frames of the sample map on the memory-only device, in the real program: the
// program runs headless on the sample archives beside it (the block m10_00_00_00 chosen
// at the title, the way the program checks start it) and writes frame reports after
// frames 600 and 900, when the player has long stood in the world. Between the two:
//   frame_ms  the wall time of a frame (game logic, the command stream's recording and
//             its execution on the memory-only device by the graphics thread);
//   logic_ms  the CPU time of the game's own thread in a frame (game logic and recording;
//             its waits for the graphics thread cost it no CPU);
//   ratio     frame_ms / logic_ms (the memory-only device's target: at most 1.5).
// A process runs per iteration; the iteration's time is frame_ms.
#include <benchmark/benchmark.h>

#include <dirent.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

extern char** environ;

namespace {

constexpr int kFrom = 600;
constexpr int kTo = 900;

// The CPU seconds of the process's threads named `name` (utime + stime).
double ThreadSeconds(pid_t pid, const char* name) {
  const std::string dir = "/proc/" + std::to_string(pid) + "/task";
  DIR* d = opendir(dir.c_str());
  if (!d) return -1;
  double ticks = 0;
  while (dirent* e = readdir(d)) {
    if (e->d_name[0] == '.') continue;
    std::ifstream in(dir + "/" + e->d_name + "/stat");
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const std::size_t open = text.find('('), close = text.rfind(')');
    if (open == std::string::npos || close == std::string::npos) continue;
    if (text.compare(open + 1, close - open - 1, name) != 0) continue;
    std::istringstream rest(text.substr(close + 2));
    std::string field;
    // After the name: state (3) ... utime (14), stime (15).
    for (int i = 3; i <= 13 && rest >> field; ++i) {
    }
    unsigned long long utime = 0, stime = 0;
    rest >> utime >> stime;
    ticks += static_cast<double>(utime + stime);
  }
  closedir(d);
  return ticks / static_cast<double>(sysconf(_SC_CLK_TCK));
}

// The "seconds" of a frame report; -1 before it is written.
double ReportSeconds(const std::string& path) {
  std::ifstream in(path);
  if (!in) return -1;
  std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  const std::size_t at = text.find("\"seconds\":");
  return at == std::string::npos ? -1 : std::atof(text.c_str() + at + 10);
}

struct Run {
  double frameSeconds = -1;
  double logicSeconds = -1;
};

Run RunProgram() {
  char folder[] = "/tmp/gw-world-device-XXXXXX";
  Run run;
  if (!mkdtemp(folder)) return run;
  const std::string base = folder;
  const std::string from = base + "/from.json", to = base + "/to.json";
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
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  pid_t pid = 0;
  const int spawned = posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), envp.data());
  posix_spawn_file_actions_destroy(&actions);
  if (spawned != 0) return run;
  // The game thread's CPU time when each report appears.
  double cpuFrom = -1, cpuTo = -1;
  int status = 0;
  for (;;) {
    if (cpuFrom < 0 && ReportSeconds(from) >= 0) cpuFrom = ThreadSeconds(pid, "gloamward");
    if (cpuTo < 0 && ReportSeconds(to) >= 0) cpuTo = ThreadSeconds(pid, "gloamward");
    if (waitpid(pid, &status, WNOHANG) == pid) break;
    usleep(1000);
  }
  const double a = ReportSeconds(from), b = ReportSeconds(to);
  if (WIFEXITED(status) && WEXITSTATUS(status) == 0 && a >= 0 && b > a && cpuFrom >= 0 && cpuTo > cpuFrom) {
    run.frameSeconds = (b - a) / (kTo - kFrom);
    run.logicSeconds = (cpuTo - cpuFrom) / (kTo - kFrom);
  }
  std::string remove = "rm -rf '" + base + "'";
  if (std::system(remove.c_str()) != 0) std::fprintf(stderr, "could not remove %s\n", base.c_str());
  return run;
}

void BM_WorldFramesOnTheMemoryDevice(benchmark::State& state) {
  double frames = 0, logic = 0;
  int runs = 0;
  for (auto _ : state) {
    const Run run = RunProgram();
    if (run.frameSeconds < 0) {
      state.SkipWithError("the program's run failed or wrote no frame reports");
      return;
    }
    state.SetIterationTime(run.frameSeconds);
    frames += run.frameSeconds;
    logic += run.logicSeconds;
    ++runs;
  }
  if (runs == 0) return;
  state.counters["frame_ms"] = frames / runs * 1000;
  state.counters["logic_ms"] = logic / runs * 1000;
  state.counters["ratio"] = logic > 0 ? frames / logic : 0;
}
BENCHMARK(BM_WorldFramesOnTheMemoryDevice)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);

}  // namespace
