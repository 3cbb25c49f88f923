// What the benches of the real program share: a run of the program in a scratch folder of
// its own (its saves and settings there, its output in a file, its errors dropped) and the
// reading of the frame reports it writes.
#pragma once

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

namespace gw_bench {

// What a frame report gives: the run's time, the process's CPU time, the CPU time of each
// live thread by id and the GL frame's time and fragment-shader invocations. `seconds` is
// -1 when the report is missing or malformed; `glMs` is -1 when it measured no GL frame
// (the memory-only device), `glFragments` -1 when the driver counted none.
struct FrameReport {
  double seconds = -1;
  double cpu = -1;
  struct Thread {
    long id = 0;
    std::string name;
    double cpu = 0;
  };
  std::vector<Thread> threads;
  double glMs = -1;
  double glFragments = -1;
  int glPasses = 0;
  // The GL frame's passes in order: the first colour target's size and format, the draws,
  // the most texture fetches of a pixel program drawn, the GL time and the invocations.
  struct Pass {
    unsigned width = 0, height = 0, format = 0, draws = 0, taps = 0;
    double ms = 0, fragments = 0;
  };
  std::vector<Pass> glPassList;
};

// The number after `"key": ` from `at`; -1 (and `at` left) when it is not there.
inline double NumberAfter(const std::string& text, const char* key, std::size_t& at) {
  const std::string quoted = std::string("\"") + key + "\": ";
  const std::size_t found = text.find(quoted, at);
  if (found == std::string::npos) return -1;
  at = found + quoted.size();
  return std::atof(text.c_str() + at);
}

// The GL frame of the report's text: "gl": {"present": ..., "ms": ..., "fragments": ...,
// "passes": [...]}, or "gl": null.
inline void ReadGlFrame(const std::string& text, FrameReport& report) {
  const std::size_t gl = text.find("\"gl\": {");
  if (gl == std::string::npos) return;
  std::size_t at = gl;
  const double ms = NumberAfter(text, "ms", at);
  const std::size_t fragments = text.find("\"fragments\": ", at);
  const std::size_t passes = text.find("\"passes\": [", at);
  const std::size_t end = passes == std::string::npos ? passes : text.find(']', passes);
  if (ms < 0 || fragments == std::string::npos || end == std::string::npos || fragments > passes) return;
  report.glMs = ms;
  at = fragments;
  report.glFragments = text.compare(fragments + 13, 4, "null") == 0 ? -1 : NumberAfter(text, "fragments", at);
  for (std::size_t p = text.find("\"target\": ", passes); p < end; p = text.find("\"target\": ", p + 1)) {
    ++report.glPasses;
    const std::size_t close = text.find('}', p);
    if (close == std::string::npos || close > end) continue;
    const std::string record = text.substr(p, close - p);
    FrameReport::Pass pass;
    std::size_t at = 0;
    const double width = NumberAfter(record, "width", at), height = NumberAfter(record, "height", at);
    const double format = NumberAfter(record, "format", at), draws = NumberAfter(record, "draws", at);
    const double taps = NumberAfter(record, "taps", at), ms = NumberAfter(record, "ms", at);
    const double counted = NumberAfter(record, "fragments", at);
    if (width < 0 || height < 0 || format < 0 || draws < 0 || taps < 0 || ms < 0 || counted < 0) continue;
    pass.width = static_cast<unsigned>(width);
    pass.height = static_cast<unsigned>(height);
    pass.format = static_cast<unsigned>(format);
    pass.draws = static_cast<unsigned>(draws);
    pass.taps = static_cast<unsigned>(taps);
    pass.ms = ms;
    pass.fragments = counted;
    report.glPassList.push_back(pass);
  }
}

inline FrameReport ReadFrameReport(const std::string& path) {
  FrameReport report;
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
    FrameReport::Thread thread;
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
  ReadGlFrame(text, report);
  report.seconds = seconds;
  return report;
}

// The CPU seconds the threads named `name` ran between two reports (a thread that started
// between them ran from nothing).
inline double ThreadCpuBetween(const FrameReport& a, const FrameReport& b, const std::string& name) {
  double sum = 0;
  for (const FrameReport::Thread& t : b.threads) {
    if (t.name != name) continue;
    double before = 0;
    for (const FrameReport::Thread& s : a.threads) {
      if (s.id == t.id) before = s.cpu;
    }
    sum += t.cpu - before;
  }
  return sum;
}

// The frame the program's output says the player landed in the world; -1 when it says
// nothing of it.
inline long LandingFrame(const std::string& path) {
  std::ifstream in(path);
  const std::string key = "player landed at frame ";
  for (std::string line; std::getline(in, line);) {
    const std::size_t at = line.find(key);
    if (at != std::string::npos) return std::atol(line.c_str() + at + key.size());
  }
  return -1;
}

// A scratch folder for one run of the program, with the run's saves (data) and settings
// (docs) folders in it; removed with everything in it when the scratch goes. `base` is
// empty when no folder could be made.
class Scratch {
 public:
  explicit Scratch(const char* prefix) {
    std::string folder = std::string("/tmp/") + prefix + "-XXXXXX";
    if (!mkdtemp(folder.data())) return;
    base = folder;
    mkdir((base + "/data").c_str(), 0700);
    mkdir((base + "/docs").c_str(), 0700);
  }
  ~Scratch() {
    if (base.empty()) return;
    const std::string remove = "rm -rf '" + base + "'";
    if (std::system(remove.c_str()) != 0) std::fprintf(stderr, "could not remove %s\n", base.c_str());
  }
  Scratch(const Scratch&) = delete;
  Scratch& operator=(const Scratch&) = delete;
  std::string base;
};

// The arguments of a headless run into the sample world's block m10_00_00_00, chosen at
// the title the way the program checks start it, that ends after frame `to` and writes
// frame reports after the frames `reports`; with the program's own lines (--verbose),
// which say in which frame the player landed.
inline std::vector<std::string> WorldRunArguments(const std::string& program, int to, const std::vector<int>& reports) {
  std::vector<std::string> args = {program, "--skip-logos", "--answer-dialogs", "--verbose",           "--headless",
                                   "--map", "m10_00_00_00", "--frames",         std::to_string(to + 1)};
  for (int frame : reports) {
    args.push_back("--frame-report-at");
    args.push_back(std::to_string(frame));
    args.push_back("report-" + std::to_string(frame) + ".json");
  }
  return args;
}

// Runs the program (args[0]) in the scratch folder, its output into `out` there, its
// errors dropped, with the process's environment but for the renderer ("gl" or
// "memory") and the saves and settings folders, which are the scratch's; `extraEnv`
// entries ("NAME=value") are added. Relative paths among the arguments are the scratch's.
// Whether it ran and exited with 0.
inline bool RunProgramIn(const Scratch& scratch, const std::vector<std::string>& arguments, const char* renderer,
                         const std::vector<std::string>& extraEnv = {}, const char* out = "out.txt") {
  if (scratch.base.empty() || arguments.empty()) return false;
  std::vector<std::string> args = arguments, env;
  for (char** e = environ; *e; ++e) {
    if (std::strncmp(*e, "GW_D3D9_RENDERER=", 17) && std::strncmp(*e, "XDG_DATA_HOME=", 14) &&
        std::strncmp(*e, "XDG_DOCUMENTS_DIR=", 18)) {
      env.emplace_back(*e);
    }
  }
  env.push_back(std::string("GW_D3D9_RENDERER=") + renderer);
  env.push_back("XDG_DATA_HOME=" + scratch.base + "/data");
  env.push_back("XDG_DOCUMENTS_DIR=" + scratch.base + "/docs");
  for (const std::string& e : extraEnv) env.push_back(e);
  for (std::size_t i = 1; i < args.size(); ++i) {
    if (args[i].size() > 5 && args[i].compare(args[i].size() - 5, 5, ".json") == 0 && args[i][0] != '/') {
      args[i] = scratch.base + "/" + args[i];
    }
  }
  std::vector<char*> argv, envp;
  for (std::string& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  for (std::string& e : env) envp.push_back(e.data());
  envp.push_back(nullptr);
  const std::string output = scratch.base + "/" + out;
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  pid_t pid = 0;
  const int spawned = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), envp.data());
  posix_spawn_file_actions_destroy(&actions);
  int status = 0;
  // The program takes its own figures; this process only waits (it costs the core nothing).
  const bool ended = spawned == 0 && waitpid(pid, &status, 0) == pid;
  return ended && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// The report the run wrote after `frame`, read.
inline FrameReport ReportOf(const Scratch& scratch, int frame) {
  return ReadFrameReport(scratch.base + "/report-" + std::to_string(frame) + ".json");
}

}  // namespace gw_bench
