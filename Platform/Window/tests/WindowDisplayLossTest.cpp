// The X server ending under the layer's windows: an X server in memory (Xvfb), a child run
// of this program that opens an OpenGL window there and draws into it from a thread of its
// own, and the server killed under it. The child must live on: its window asked to close,
// nothing more asked of the lost server, its drawing thread able to stop.
#include <gtest/gtest.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "Platform/TestSupport/PrivateXServer.h"
#include "Platform/Window/Win32Window.h"

namespace window_loss_test {

std::vector<UINT> g_messages;

LRESULT Procedure(HWND w, UINT m, WPARAM wp, LPARAM lp) {
  g_messages.push_back(m);
  return DefWindowProcW(w, m, wp, lp);
}

bool Seen(UINT message) {
  for (UINT m : g_messages) {
    if (m == message) return true;
  }
  return false;
}

// Run by the test below in a child process on the Xvfb display: a window with an OpenGL
// context (where the display makes one) presented from a drawing thread, and the queue
// pumped, until the window is destroyed. GW_WINDOW_LOSS_READY names the file written once
// the drawing runs; the parent then kills the server.
TEST(WindowDisplayLoss, DISABLED_WindowOnTheXvfbChild) {
  const char* ready = getenv("GW_WINDOW_LOSS_READY");
  const char* display = getenv("DISPLAY");
  ASSERT_NE(ready, nullptr);
  ASSERT_NE(display, nullptr);
  // GW_WINDOW_LOSS_STUCK: the stop after the loss never ends, as when a thread is held in
  // Xlib; the deadline of 3 s ends the process.
  const bool stuck = getenv("GW_WINDOW_LOSS_STUCK") != nullptr;
  if (stuck) WindowLocalSetDisplayLossDeadline(3);
  WindowLocalSetHeadless(false);
  WNDCLASSEXW wc = {};
  wc.cbSize = sizeof wc;
  wc.lpfnWndProc = Procedure;
  wc.lpszClassName = u"GwWindowLossTest";
  ASSERT_NE(RegisterClassExW(&wc), 0);
  HWND window = CreateWindowExW(0, u"GwWindowLossTest", u"loss", WS_CAPTION, 0, 0, 96, 96, nullptr, nullptr, nullptr,
                                nullptr);
  ASSERT_NE(window, nullptr);
  ASSERT_FALSE(WindowLocalIsHeadless()) << "no X11 window on " << display;
  ShowWindow(window, SW_SHOWNORMAL);
  EXPECT_FALSE(WindowLocalIsDisplayLost());
  EXPECT_EQ(WindowLocalLostDisplayName(), "");
  std::string why;
  WindowLocalGlContext* gl = WindowLocalCreateGlContext(window, &why);
  if (!gl) std::printf("no OpenGL context on the window (%s): the window alone is watched\n", why.c_str());
  // The drawing thread takes the context, shows a frame and lets it go, again and again,
  // as the device's thread does; a call that waited for the lost server would never let
  // the thread see its stop.
  std::atomic<bool> stop{false};
  std::atomic<int> frames{0};
  std::thread drawer([&] {
    while (!stop.load()) {
      if (gl && WindowLocalMakeGlCurrent(gl, true)) {
        WindowLocalSwapGlWindow(gl);
        WindowLocalMakeGlCurrent(gl, false);
      }
      ++frames;
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    WindowLocalReleaseThreadState();
  });
  bool written = false;
  const auto start = std::chrono::steady_clock::now();
  while (IsWindow(window) && std::chrono::steady_clock::now() - start < std::chrono::seconds(40)) {
    MSG m;
    while (PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&m);
    if (!written && frames.load() > 5) {
      std::ofstream(ready) << "drawing";
      written = true;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  if (stuck && WindowLocalIsDisplayLost()) std::this_thread::sleep_for(std::chrono::seconds(40));
  stop.store(true);
  drawer.join();
  // The close came from the layer, as when the desktop closes the window.
  EXPECT_TRUE(written);
  EXPECT_TRUE(WindowLocalIsDisplayLost());
  EXPECT_EQ(WindowLocalLostDisplayName(), display);
  EXPECT_TRUE(Seen(WM_CLOSE));
  EXPECT_TRUE(Seen(WM_DESTROY));
  EXPECT_FALSE(IsWindow(window));
  // No window is made on the lost display, nothing is shown, no context is taken.
  EXPECT_EQ(CreateWindowExW(0, u"GwWindowLossTest", u"again", WS_CAPTION, 0, 0, 96, 96, nullptr, nullptr, nullptr,
                            nullptr),
            nullptr);
  if (gl) {
    EXPECT_FALSE(WindowLocalMakeGlCurrent(gl, true));
    WindowLocalSwapGlWindow(gl);
    WindowLocalDeleteGlContext(gl);
  }
  std::fflush(nullptr);
  // The libraries over the lost connection would speak to the server at exit.
  _exit(::testing::Test::HasFailure() ? 1 : 0);
}

std::string ReadAll(const std::string& path) {
  std::ifstream in(path);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

struct ChildRun {
  bool ready = false;  // the child drew before the server was killed
  bool ended = false;  // within a minute of the kill
  int status = 0;
  std::string output;
};

// Runs the child on a new Xvfb (`stuck`: with GW_WINDOW_LOSS_STUCK) and kills the server
// once the child draws.
void RunChildOnXvfb(bool stuck, ChildRun* run, std::string* display) {
  const std::string dir = ::testing::TempDir() + "gw_window_loss_" + std::to_string(getpid());
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir);
  const gwtest::PrivateXServer x = gwtest::StartPrivateXServer();
  if (x.pid <= 0) FAIL() << "Xvfb did not start";
  const pid_t server = x.pid;
  *display = x.display;
  const std::string ready = dir + "/ready";
  const std::string log = dir + "/child.log";

  char self[4096] = {};
  ASSERT_GT(readlink("/proc/self/exe", self, sizeof self - 1), 0);
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    setenv("DISPLAY", display->c_str(), 1);
    if (stuck) setenv("GW_WINDOW_LOSS_STUCK", "1", 1);
    setenv("SDL_VIDEODRIVER", "x11", 1);
    // The X11 video driver's D-Bus library keeps a buffer to the end; leaks are not this
    // child's question.
    setenv("ASAN_OPTIONS", "detect_leaks=0", 1);
    setenv("GW_WINDOW_LOSS_READY", ready.c_str(), 1);
    if (FILE* out = std::freopen(log.c_str(), "w", stderr)) dup2(fileno(out), 1);
    execl(self, self, "--gtest_also_run_disabled_tests", "--gtest_filter=WindowDisplayLoss.DISABLED_WindowOnTheXvfbChild",
          static_cast<char*>(nullptr));
    _exit(127);
  }
  // Wait (at most a while) for the child to draw, then end the server under it.
  auto finished = [&](int* status, std::chrono::seconds limit) {
    const auto start = std::chrono::steady_clock::now();
    while (std::chrono::steady_clock::now() - start < limit) {
      if (waitpid(child, status, WNOHANG) == child) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return false;
  };
  int status = 0;
  bool ended = false;
  const auto start = std::chrono::steady_clock::now();
  while (!std::filesystem::exists(ready) && std::chrono::steady_clock::now() - start < std::chrono::seconds(60)) {
    if ((ended = finished(&status, std::chrono::seconds(0)))) break;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  const bool wasReady = std::filesystem::exists(ready);
  kill(server, SIGKILL);
  waitpid(server, nullptr, 0);
  if (!ended) ended = finished(&status, std::chrono::seconds(60));
  if (!ended) {
    kill(child, SIGKILL);
    waitpid(child, &status, 0);
  }
  run->output = ReadAll(log);
  std::filesystem::remove_all(dir);
  run->ready = wasReady;
  run->ended = ended;
  run->status = status;
}

TEST(WindowDisplayLoss, TheXServerEndingUnderAWindowClosesItAndTheProcessLivesOn) {
  if (access("/usr/bin/Xvfb", X_OK) != 0) GTEST_SKIP() << "Xvfb is not installed (scripts/packages.txt lists xvfb)";
  ChildRun run;
  std::string display;
  ASSERT_NO_FATAL_FAILURE(RunChildOnXvfb(false, &run, &display));
  ASSERT_TRUE(run.ready) << "the child never drew on its window:\n" << run.output;
  EXPECT_TRUE(run.ended) << "the child still ran a minute after its X server ended:\n" << run.output;
  EXPECT_TRUE(WIFEXITED(run.status) && WEXITSTATUS(run.status) == 0) << "the child failed:\n" << run.output;
  EXPECT_NE(run.output.find("Window: the X connection to " + display + " was lost"), std::string::npos) << run.output;
  EXPECT_EQ(run.output.find("ends at once"), std::string::npos) << run.output;
}

TEST(WindowDisplayLoss, AStopThatNeverEndsAfterTheLossIsCutShortAtTheDeadline) {
  if (access("/usr/bin/Xvfb", X_OK) != 0) GTEST_SKIP() << "Xvfb is not installed (scripts/packages.txt lists xvfb)";
  ChildRun run;
  std::string display;
  ASSERT_NO_FATAL_FAILURE(RunChildOnXvfb(true, &run, &display));
  ASSERT_TRUE(run.ready) << "the child never drew on its window:\n" << run.output;
  EXPECT_TRUE(run.ended) << "the deadline did not end the child:\n" << run.output;
  EXPECT_TRUE(WIFEXITED(run.status) && WEXITSTATUS(run.status) == 1) << run.output;
  EXPECT_NE(run.output.find("the program did not stop within 3 s of losing its display"), std::string::npos)
      << run.output;
}

}  // namespace window_loss_test
