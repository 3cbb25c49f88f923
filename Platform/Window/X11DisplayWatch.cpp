// Not in a unity build: Xlib's headers define macros (None, Bool, Status) other sources' names clash with.
#include "Platform/Window/X11DisplayWatch.h"

#include <SDL2/SDL.h>
#include <SDL2/SDL_syswm.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <chrono>
#include <mutex>
#include <thread>
#include <vector>

#if defined(SDL_VIDEO_DRIVER_X11)
#include <X11/Xlib.h>
#endif

namespace {

struct Watch {
  std::mutex mutex;
  std::vector<void*> displays;  // the watched connections
  std::string lostName;
};

Watch& TheWatch() {
  static Watch* watch = new Watch;
  return *watch;
}

std::atomic<bool> g_lost{false};
std::atomic<int> g_deadlineSeconds{0};

// A thread that was inside Xlib on another thread's lost connection may wait in it for
// ever: past the deadline the process ends without the stop it could not finish.
void StartDeadline() {
  const int seconds = g_deadlineSeconds.load();
  if (seconds <= 0) return;
  std::thread([seconds] {
    std::this_thread::sleep_for(std::chrono::seconds(seconds));
    std::fprintf(stderr, "Window: the program did not stop within %d s of losing its display; it ends at once\n",
                 seconds);
    std::fflush(nullptr);
    _exit(1);
  }).detach();
}

#if defined(SDL_VIDEO_DRIVER_X11)

// Called by Xlib, on the thread whose call found the connection gone, before it ends the
// process; for a watched connection the exit handler below lets Xlib carry on instead.
int OnConnectionLost(Display* display) {
  Watch& w = TheWatch();
  const char* name = DisplayString(display);
  bool watched = false;
  bool first = false;
  {
    std::lock_guard<std::mutex> lock(w.mutex);
    for (void* d : w.displays) watched = watched || d == display;
    first = !g_lost.exchange(true);
    if (first) w.lostName = name ? name : "";
  }
  if (first || !watched) {
    std::fprintf(stderr, "Window: the X connection to %s was lost (the X server ended or closed it); %s\n",
                 name ? name : "the display",
                 watched ? "the windows close and the program stops" : "the program ends at once");
    std::fflush(stderr);
  }
  if (!watched) {
    // A connection the layer did not make: Xlib ends the process as soon as this returns,
    // and exit() would run the destructors of what the game's threads still use. The
    // process ends here without them (a save being written is only ever a temporary file
    // until it is renamed into its slot).
    std::fflush(stdout);
    _exit(1);
  }
  if (first) StartDeadline();
  return 0;
}

// Xlib's last word on a lost watched connection: returning leaves the process running,
// the connection marked dead.
void KeepRunning(Display*, void*) {}

#endif

}  // namespace

void WindowX11WatchDisplay(SDL_Window* window) {
#if defined(SDL_VIDEO_DRIVER_X11)
  if (!window) return;
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (SDL_GetWindowWMInfo(window, &info) != SDL_TRUE || info.subsystem != SDL_SYSWM_X11 || !info.info.x11.display) {
    return;
  }
  Display* display = info.info.x11.display;
  Watch& w = TheWatch();
  {
    std::lock_guard<std::mutex> lock(w.mutex);
    for (void* d : w.displays) {
      if (d == display) return;
    }
    w.displays.push_back(display);
  }
  // The handler of lost connections is one for the process; the last word is a
  // connection's own. Xlib takes its own locks here, so the watch's lock is not held: Xlib
  // calls OnConnectionLost with its lock held, and that takes the watch's.
  XSetIOErrorHandler(OnConnectionLost);
  XSetIOErrorExitHandler(display, KeepRunning, nullptr);
#else
  (void)window;
#endif
}

bool WindowX11DisplayLost() { return g_lost.load(); }

void WindowX11SetLossDeadline(int seconds) { g_deadlineSeconds.store(seconds); }

std::string WindowX11LostDisplayName() {
  Watch& w = TheWatch();
  std::lock_guard<std::mutex> lock(w.mutex);
  return w.lostName;
}
