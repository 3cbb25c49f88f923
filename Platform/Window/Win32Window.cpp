#include "Platform/Window/Win32Window.h"

#include <SDL2/SDL.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "Platform/Win32/Win32Utf8.h"
#include "Platform/Window/X11DisplayWatch.h"

struct HWND__ {
  WNDPROC procedure = nullptr;
  SDL_Window* sdl = nullptr;
  std::u16string title;
  DWORD style = 0;
  RECT outer = {0, 0, 0, 0};
  int clientWidth = 0;
  int clientHeight = 0;
  bool guardsScreenSaver = false;
};

struct WindowLocalGlContext {
  SDL_Window* sdl;
  SDL_GLContext gl;
};

namespace {

struct WindowClass {
  WNDPROC procedure;
  UINT style;
};

struct Timer {
  DWORD interval;
  std::uint64_t due;
};

// Frame widths of a captioned window: a 3-pixel border, a 20-pixel caption.
constexpr LONG kBorder = 3;
constexpr LONG kCaption = 20;

struct State {
  std::map<std::u16string, WindowClass> classes;
  std::vector<std::unique_ptr<HWND__>> windows;
  std::deque<MSG> posted;
  std::map<std::pair<HWND, UINT_PTR>, Timer> timers;
  bool quitPosted = false;
  std::string createFailure;  // why the last CreateWindowExW made no window
  int quitCode = 0;
  bool headless = false;
  bool videoStarted = false;
  int desktopWidth = 0;
  int desktopHeight = 0;
  std::uint64_t clockOffset = 0;
  int injectedInputs = 0;
  int defaultSystemKeys = 0;
  bool screenSaverAsked = false;  // the default procedure saw SC_SCREENSAVE or SC_MONITORPOWER
  HWND foreground = nullptr;
  bool cursorSet = false;
  POINT cursor = {0, 0};
  bool lossClosed = false;  // the windows were asked to close for a lost display
  HWND__ desktop;
};

State& S() {
  static State* state = new State;
  return *state;
}

// SDL's calls that speak to the X server go one thread at a time: when the server goes,
// Xlib lets the thread that found it gone out, but one waiting inside Xlib beside it may
// wait for ever. Each call checks for a lost display once it holds the lock.
std::recursive_mutex& XLock() {
  static std::recursive_mutex* lock = new std::recursive_mutex;
  return *lock;
}

std::uint64_t Now() {
  using namespace std::chrono;
  const auto ms = duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
  return static_cast<std::uint64_t>(ms) + S().clockOffset;
}

std::u16string FoldName(LPCWSTR name) {
  std::u16string s;
  for (; name && *name; ++name) s.push_back((*name >= u'A' && *name <= u'Z') ? *name + 32 : *name);
  return s;
}

HWND__* Live(HWND window) {
  if (!window) return nullptr;
  for (auto& w : S().windows) {
    if (w.get() == window) return w.get();
  }
  return nullptr;
}

void ApplyScreenSaver() {
  bool guarded = false;
  for (auto& w : S().windows) guarded = guarded || w->guardsScreenSaver;
  std::lock_guard<std::recursive_mutex> x(XLock());
  if (!S().videoStarted || WindowLocalIsDisplayLost()) return;
  if (guarded) {
    SDL_DisableScreenSaver();
  } else {
    SDL_EnableScreenSaver();
  }
}

WPARAM VirtualKey(SDL_Keycode key) {
  if (key >= SDLK_a && key <= SDLK_z) return 'A' + (key - SDLK_a);
  if (key >= SDLK_0 && key <= SDLK_9) return '0' + (key - SDLK_0);
  if (key >= SDLK_F1 && key <= SDLK_F12) return 0x70 + (key - SDLK_F1);
  switch (key) {
    case SDLK_RETURN:
    case SDLK_KP_ENTER: return VK_RETURN;
    case SDLK_ESCAPE: return VK_ESCAPE;
    case SDLK_BACKSPACE: return VK_BACK;
    case SDLK_TAB: return VK_TAB;
    case SDLK_SPACE: return VK_SPACE;
    case SDLK_LALT:
    case SDLK_RALT: return VK_MENU;
    case SDLK_LSHIFT:
    case SDLK_RSHIFT: return 0x10;
    case SDLK_LCTRL:
    case SDLK_RCTRL: return 0x11;
    case SDLK_PAGEUP: return 0x21;
    case SDLK_PAGEDOWN: return 0x22;
    case SDLK_END: return 0x23;
    case SDLK_HOME: return 0x24;
    case SDLK_LEFT: return 0x25;
    case SDLK_UP: return 0x26;
    case SDLK_RIGHT: return 0x27;
    case SDLK_DOWN: return 0x28;
    case SDLK_INSERT: return 0x2D;
    case SDLK_DELETE: return 0x2E;
    default: return 0;
  }
}

HWND WindowOf(Uint32 id) {
  SDL_Window* sdl = SDL_GetWindowFromID(id);
  for (auto& w : S().windows) {
    if (sdl && w->sdl == sdl) return w.get();
  }
  return nullptr;
}

void Post(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  MSG m = {};
  m.hwnd = window;
  m.message = message;
  m.wParam = wParam;
  m.lParam = lParam;
  m.time = static_cast<DWORD>(Now());
  S().posted.push_back(m);
}

// SDL's pending events become messages. Once the display is lost, every window is asked
// to close, as the desktop would ask when it goes, and SDL is left alone: its windows and
// events were on the lost connection.
void TakeEvents() {
  if (!S().videoStarted) return;
  if (WindowX11DisplayLost()) {
    if (!S().lossClosed) {
      S().lossClosed = true;
      for (auto& w : S().windows) Post(w.get(), WM_CLOSE, 0, 0);
    }
    return;
  }
  SDL_Event e;
  auto poll = [&e] {
    std::lock_guard<std::recursive_mutex> x(XLock());
    return !WindowLocalIsDisplayLost() && SDL_PollEvent(&e);
  };
  while (poll()) {
    switch (e.type) {
      case SDL_WINDOWEVENT:
        if (e.window.event == SDL_WINDOWEVENT_CLOSE) {
          if (HWND w = WindowOf(e.window.windowID)) Post(w, WM_CLOSE, 0, 0);
        } else if (e.window.event == SDL_WINDOWEVENT_FOCUS_GAINED) {
          if (HWND w = WindowOf(e.window.windowID)) S().foreground = w;
        } else if (e.window.event == SDL_WINDOWEVENT_FOCUS_LOST) {
          if (WindowOf(e.window.windowID) == S().foreground) S().foreground = nullptr;
        }
        break;
      case SDL_JOYDEVICEADDED:
      case SDL_JOYDEVICEREMOVED:
        // Every top-level window hears of a device change.
        for (auto& w : S().windows) Post(w.get(), WM_DEVICECHANGE, DBT_DEVNODES_CHANGED, 0);
        break;
      case SDL_KEYDOWN:
      case SDL_KEYUP: {
        HWND w = WindowOf(e.key.windowID);
        const WPARAM vk = VirtualKey(e.key.keysym.sym);
        if (!w || !vk) break;
        const bool alt = (e.key.keysym.mod & KMOD_ALT) != 0 || vk == VK_MENU;
        const bool system = alt || vk == VK_F10;
        const bool down = e.type == SDL_KEYDOWN;
        Win32SetKeyHeld(static_cast<int>(vk), down);
        LPARAM lParam = 1 | (static_cast<LPARAM>(e.key.keysym.scancode & 0xFF) << 16);
        if (alt) lParam |= kAltContextBit;
        if (!down) lParam |= LPARAM(3) << 30;
        Post(w, system ? (down ? WM_SYSKEYDOWN : WM_SYSKEYUP) : (down ? WM_KEYDOWN : WM_KEYUP), vk, lParam);
        break;
      }
      case SDL_TEXTINPUT: {
        HWND w = WindowOf(e.text.windowID);
        if (!w) break;
        for (char16_t c : Win32Utf8ToUtf16(e.text.text)) Post(w, WM_CHAR, c, 1);
        break;
      }
      case SDL_MOUSEBUTTONDOWN:
      case SDL_MOUSEBUTTONUP: {
        // The buttons are keys of the key state: left 1, right 2, middle 4.
        const int vk = e.button.button == SDL_BUTTON_LEFT    ? 1
                       : e.button.button == SDL_BUTTON_RIGHT ? 2
                       : e.button.button == SDL_BUTTON_MIDDLE ? 4
                                                              : 0;
        if (vk) Win32SetKeyHeld(vk, e.type == SDL_MOUSEBUTTONDOWN);
        break;
      }
      case SDL_MOUSEWHEEL: {
        HWND w = WindowOf(e.wheel.windowID);
        if (!w) break;
        const std::int16_t delta = static_cast<std::int16_t>(e.wheel.y * 120);
        Post(w, WM_MOUSEWHEEL, static_cast<WPARAM>(static_cast<std::uint16_t>(delta)) << 16, 0);
        break;
      }
      default: break;
    }
  }
}

// Queues the first due timer when nothing else is waiting.
void TakeTimers() {
  if (!S().posted.empty() || S().quitPosted) return;
  const std::uint64_t now = Now();
  for (auto& [key, timer] : S().timers) {
    if (timer.due <= now) {
      timer.due = now + timer.interval;
      Post(key.first, WM_TIMER, key.second, 0);
      return;
    }
  }
}

// The SDL windows that OpenGL contexts draw into. A context may be used and deleted on
// another thread than the one that makes windows, hence the lock.
struct GlWindows {
  std::mutex mutex;
  std::map<SDL_Window*, int> contexts;  // live contexts per SDL window
  std::vector<SDL_Window*> orphans;      // of destroyed windows, kept hidden for their contexts
};

GlWindows& TheGlWindows() {
  static GlWindows* g = new GlWindows;
  return *g;
}

bool GlContextsLive() {
  GlWindows& g = TheGlWindows();
  std::lock_guard<std::mutex> lock(g.mutex);
  return !g.contexts.empty();
}

// Destroys a window's SDL window, or hides it while a context draws into it. On a lost
// display SDL's window is left as it is: any call of SDL on it would wait for a reply of
// the lost X server, for ever.
void ReleaseSdlWindow(SDL_Window* sdl) {
  GlWindows& g = TheGlWindows();
  std::lock_guard<std::mutex> lock(g.mutex);
  std::lock_guard<std::recursive_mutex> x(XLock());
  if (!sdl || WindowLocalIsDisplayLost()) return;
  if (g.contexts.count(sdl)) {
    SDL_HideWindow(sdl);
    g.orphans.push_back(sdl);
    return;
  }
  SDL_DestroyWindow(sdl);
}

// The pixel format of OpenGL windows and the context made on them: 8 bits a colour
// channel, double-buffered, no depth or stencil (the device draws into images of its
// own and copies the frame into the window), OpenGL 3.3 core.
void SetGlAttributes() {
  SDL_GL_SetAttribute(SDL_GL_RED_SIZE, 8);
  SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, 8);
  SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, 8);
  SDL_GL_SetAttribute(SDL_GL_ALPHA_SIZE, 0);
  SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 0);
  SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 0);
  SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
  // The context passes between threads call by call: releasing it need not flush.
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_RELEASE_BEHAVIOR, SDL_GL_CONTEXT_RELEASE_BEHAVIOR_NONE);
}

void FrameSize(DWORD style, LONG* left, LONG* top, LONG* right, LONG* bottom) {
  *left = *top = *right = *bottom = 0;
  if ((style & WS_CAPTION) == WS_CAPTION) {
    *left = *right = *bottom = kBorder;
    *top = kBorder + kCaption;
  }
}

}  // namespace

bool WindowLocalStartVideo() {
  State& s = S();
  if (s.videoStarted) return true;
  if (s.headless) SDL_SetHint(SDL_HINT_VIDEODRIVER, "dummy");
  // A window's surface is written by SDL itself (no GL renderer of its own behind it, which
  // shows nothing on some X servers, Xvfb among them); the environment's
  // SDL_FRAMEBUFFER_ACCELERATION still decides where it is set. Set here, once, before any
  // other thread speaks to SDL.
  SDL_SetHintWithPriority(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0", SDL_HINT_DEFAULT);
  if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
    SDL_SetHint(SDL_HINT_VIDEODRIVER, "dummy");
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) return false;
  }
  s.videoStarted = true;
  return true;
}

void WindowLocalSetHeadless(bool headless) { S().headless = headless; }

bool WindowLocalIsHeadless() {
  const State& s = S();
  if (s.headless) return true;
  const char* driver = s.videoStarted ? SDL_GetCurrentVideoDriver() : nullptr;
  return driver && std::strcmp(driver, "dummy") == 0;
}

void WindowLocalReleaseThreadState() { SDL_TLSCleanup(); }

void WindowLocalSetDesktopSize(int width, int height) {
  S().desktopWidth = width;
  S().desktopHeight = height;
}

void WindowLocalAdvanceClock(DWORD milliseconds) { S().clockOffset += milliseconds; }

bool WindowLocalIsScreenSaverAllowed() { return !S().videoStarted || SDL_IsScreenSaverEnabled() == SDL_TRUE; }

int WindowLocalCountInjectedInputs() { return S().injectedInputs; }

int WindowLocalCountDefaultSystemKeys() { return S().defaultSystemKeys; }

void* WindowLocalGetSdlWindow(HWND window) {
  HWND__* w = Live(window);
  return w && !WindowLocalIsDisplayLost() ? w->sdl : nullptr;
}

bool WindowLocalIsDisplayLost() { return WindowX11DisplayLost(); }

void WindowLocalSetDisplayLossDeadline(int seconds) { WindowX11SetLossDeadline(seconds); }

std::string WindowLocalLostDisplayName() { return WindowX11LostDisplayName(); }

std::string WindowLocalCreateFailure() { return S().createFailure; }

void WindowLocalReset() {
  State& s = S();
  for (auto& w : s.windows) ReleaseSdlWindow(w->sdl);
  s.windows.clear();
  s.classes.clear();
  s.posted.clear();
  s.timers.clear();
  s.quitPosted = false;
  s.quitCode = 0;
  s.createFailure.clear();
  s.desktopWidth = s.desktopHeight = 0;
  s.clockOffset = 0;
  s.injectedInputs = 0;
  s.defaultSystemKeys = 0;
  s.foreground = nullptr;
  s.cursorSet = false;
  s.cursor = {0, 0};
  Win32ReleaseAllKeys();
  // A context's window lives as long as the context, and SDL's windows as long as video.
  // After a lost display video stays as it is: closing it would speak to the lost server.
  if (s.videoStarted && !GlContextsLive() && !WindowLocalIsDisplayLost()) {
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    s.videoStarted = false;
  }
  s.headless = false;
}

ATOM RegisterClassExW(const WNDCLASSEXW* windowClass) {
  if (!windowClass || !windowClass->lpszClassName || !windowClass->lpszClassName[0] || !windowClass->lpfnWndProc) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  auto& classes = S().classes;
  const std::u16string name = FoldName(windowClass->lpszClassName);
  if (classes.count(name)) {
    SetLastError(1410);  // class already exists
    return 0;
  }
  classes[name] = WindowClass{windowClass->lpfnWndProc, windowClass->style};
  return static_cast<ATOM>(0xC000 + classes.size());
}

BOOL UnregisterClassW(LPCWSTR className, HINSTANCE) { return S().classes.erase(FoldName(className)) ? TRUE : FALSE; }

HICON LoadIconW(HINSTANCE, LPCWSTR) { return nullptr; }

HCURSOR LoadCursorW(HINSTANCE, LPCWSTR) { return nullptr; }

HWND CreateWindowExW(DWORD, LPCWSTR className, LPCWSTR title, DWORD style, int x, int y, int width, int height,
                     HWND, HMENU, HINSTANCE, void*) {
  State& s = S();
  auto found = s.classes.find(FoldName(className));
  s.createFailure.clear();
  if (found == s.classes.end()) {
    s.createFailure = "no window class of that name";
    return nullptr;
  }
  if (WindowLocalIsDisplayLost()) {
    s.createFailure = "the display is lost";
    return nullptr;
  }
  if (!WindowLocalStartVideo()) {
    s.createFailure = std::string("the video subsystem did not start: ") + SDL_GetError();
    return nullptr;
  }
  auto window = std::make_unique<HWND__>();
  window->procedure = found->second.procedure;
  window->title = title ? title : u"";
  window->style = style;
  LONG l, t, r, b;
  FrameSize(style, &l, &t, &r, &b);
  window->outer = {x, y, x + width, y + height};
  window->clientWidth = std::max<LONG>(1, width - l - r);
  window->clientHeight = std::max<LONG>(1, height - t - b);
  const std::string utf8 = Win32Utf16ToUtf8(window->title.c_str());
  std::unique_lock<std::recursive_mutex> xlock(XLock());
  if (WindowLocalIsDisplayLost()) {
    s.createFailure = "the display is lost";
    return nullptr;
  }
  // On a display, an OpenGL window where the display's GL library loads.
  if (!WindowLocalIsHeadless()) {
    SetGlAttributes();
    window->sdl = SDL_CreateWindow(utf8.c_str(), x + l, y + t, window->clientWidth, window->clientHeight,
                                   SDL_WINDOW_HIDDEN | SDL_WINDOW_OPENGL);
  }
  if (!window->sdl) {
    window->sdl = SDL_CreateWindow(utf8.c_str(), x + l, y + t, window->clientWidth, window->clientHeight,
                                   SDL_WINDOW_HIDDEN);
  }
  if (!window->sdl) {
    s.createFailure = std::string("SDL made no window: ") + SDL_GetError();
    return nullptr;
  }
  if (!WindowLocalIsHeadless()) WindowX11WatchDisplay(window->sdl);
  xlock.unlock();
  HWND handle = window.get();
  s.windows.push_back(std::move(window));
  s.foreground = handle;
  SendMessageW(handle, WM_CREATE, 0, 0);
  if (!Live(handle)) {
    s.createFailure = "the window was destroyed while it was being created";
    return nullptr;
  }
  // Whether the window keeps the screen saver away: it swallows the system's request.
  s.screenSaverAsked = false;
  SendMessageW(handle, WM_SYSCOMMAND, SC_SCREENSAVE, 0);
  SendMessageW(handle, WM_SYSCOMMAND, SC_MONITORPOWER, 1);
  if (HWND__* w = Live(handle)) w->guardsScreenSaver = !s.screenSaverAsked;
  ApplyScreenSaver();
  return handle;
}

BOOL DestroyWindow(HWND window) {
  HWND__* w = Live(window);
  if (!w) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  SendMessageW(window, WM_DESTROY, 0, 0);
  State& s = S();
  for (auto it = s.timers.begin(); it != s.timers.end();) {
    it = it->first.first == window ? s.timers.erase(it) : std::next(it);
  }
  if (s.foreground == window) s.foreground = nullptr;
  for (auto it = s.windows.begin(); it != s.windows.end(); ++it) {
    if (it->get() == window) {
      ReleaseSdlWindow((*it)->sdl);
      s.windows.erase(it);
      break;
    }
  }
  ApplyScreenSaver();
  return TRUE;
}

BOOL IsWindow(HWND window) { return Live(window) ? TRUE : FALSE; }

BOOL ShowWindow(HWND window, int command) {
  HWND__* w = Live(window);
  std::lock_guard<std::recursive_mutex> x(XLock());
  if (!w || WindowLocalIsDisplayLost()) return FALSE;
  const bool wasVisible = (SDL_GetWindowFlags(w->sdl) & SDL_WINDOW_SHOWN) != 0;
  if (command == 0) {
    SDL_HideWindow(w->sdl);
    if (S().foreground == window) S().foreground = nullptr;
  } else {
    SDL_ShowWindow(w->sdl);
    S().foreground = window;
  }
  return wasVisible ? TRUE : FALSE;
}

BOOL UpdateWindow(HWND window) { return Live(window) ? TRUE : FALSE; }

int GetWindowTextW(HWND window, LPWSTR text, int capacity) {
  HWND__* w = Live(window);
  if (!w || !text || capacity <= 0) return 0;
  const int n = std::min<int>(capacity - 1, static_cast<int>(w->title.size()));
  w->title.copy(text, static_cast<std::size_t>(n));
  text[n] = 0;
  return n;
}

HWND GetDesktopWindow() { return &S().desktop; }

namespace {
constexpr int kHeadlessDesktopWidth = 1920;
constexpr int kHeadlessDesktopHeight = 1080;
}  // namespace

BOOL GetWindowRect(HWND window, RECT* rect) {
  if (!rect) return FALSE;
  State& s = S();
  if (window == &s.desktop) {
    int width = s.desktopWidth, height = s.desktopHeight;
    SDL_DisplayMode mode;
    if ((width <= 0 || height <= 0) && WindowLocalStartVideo()) {
      if (WindowLocalIsHeadless()) {
        // No screen anyone sees: a full-HD one, not the dummy driver's 1024 x 768.
        width = kHeadlessDesktopWidth;
        height = kHeadlessDesktopHeight;
      } else if (SDL_GetDesktopDisplayMode(0, &mode) == 0) {
        width = mode.w;
        height = mode.h;
      }
    }
    *rect = {0, 0, std::max(width, 0), std::max(height, 0)};
    return TRUE;
  }
  HWND__* w = Live(window);
  if (!w) return FALSE;
  *rect = w->outer;
  return TRUE;
}

BOOL GetClientRect(HWND window, RECT* rect) {
  HWND__* w = Live(window);
  if (!w || !rect) return FALSE;
  *rect = {0, 0, w->clientWidth, w->clientHeight};
  return TRUE;
}

HWND GetForegroundWindow() { return Live(S().foreground) ? S().foreground : nullptr; }

BOOL GetCursorPos(POINT* point) {
  if (!point) return FALSE;
  State& s = S();
  std::unique_lock<std::recursive_mutex> x(XLock());
  if (!s.cursorSet && s.videoStarted && !s.headless && !WindowLocalIsDisplayLost()) {
    int x = 0, y = 0;
    SDL_GetGlobalMouseState(&x, &y);
    *point = {x, y};
    return TRUE;
  }
  *point = s.cursor;
  return TRUE;
}

BOOL ScreenToClient(HWND window, POINT* point) {
  HWND__* w = Live(window);
  if (!w || !point) return FALSE;
  LONG l, t, r, b;
  FrameSize(w->style, &l, &t, &r, &b);
  point->x -= w->outer.left + l;
  point->y -= w->outer.top + t;
  return TRUE;
}

void WindowLocalSetForeground(HWND window) { S().foreground = window; }

void WindowLocalSetCursorPos(int x, int y) {
  S().cursorSet = true;
  S().cursor = {x, y};
}

void WindowLocalSetClientSize(HWND window, int width, int height) {
  if (HWND__* w = Live(window)) {
    w->clientWidth = std::max(width, 0);
    w->clientHeight = std::max(height, 0);
  }
}

BOOL AdjustWindowRect(RECT* rect, DWORD style, BOOL) {
  if (!rect) return FALSE;
  LONG l, t, r, b;
  FrameSize(style, &l, &t, &r, &b);
  rect->left -= l;
  rect->top -= t;
  rect->right += r;
  rect->bottom += b;
  return TRUE;
}

LRESULT DefWindowProcW(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_CLOSE: DestroyWindow(window); return 0;
    case WM_SYSKEYDOWN:
    case WM_SYSKEYUP:
      ++S().defaultSystemKeys;
      if (message == WM_SYSKEYDOWN && wParam == VK_F4 && (lParam & kAltContextBit)) {
        SendMessageW(window, WM_SYSCOMMAND, SC_CLOSE, 0);
      }
      return 0;
    case WM_SYSCOMMAND:
      switch (wParam & 0xFFF0) {
        case SC_CLOSE: SendMessageW(window, WM_CLOSE, 0, 0); return 0;
        case SC_SCREENSAVE:
        case SC_MONITORPOWER: S().screenSaverAsked = true; return 0;
        default: return 0;
      }
    default: return 0;
  }
}

LRESULT SendMessageW(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  HWND__* w = Live(window);
  if (!w) return 0;
  return w->procedure(window, message, wParam, lParam);
}

BOOL PostMessageW(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (window && !Live(window)) {
    SetLastError(1400);  // invalid window handle
    return FALSE;
  }
  Post(window, message, wParam, lParam);
  return TRUE;
}

void PostQuitMessage(int exitCode) {
  S().quitPosted = true;
  S().quitCode = exitCode;
}

BOOL PeekMessageW(MSG* message, HWND, UINT, UINT, UINT remove) {
  State& s = S();
  TakeEvents();
  TakeTimers();
  if (!s.posted.empty()) {
    if (message) *message = s.posted.front();
    if (remove & PM_REMOVE) s.posted.pop_front();
    return TRUE;
  }
  if (s.quitPosted) {
    if (message) {
      *message = MSG{};
      message->message = WM_QUIT;
      message->wParam = static_cast<WPARAM>(s.quitCode);
    }
    if (remove & PM_REMOVE) s.quitPosted = false;
    return TRUE;
  }
  return FALSE;
}

BOOL GetMessageW(MSG* message, HWND window, UINT filterMin, UINT filterMax) {
  MSG m = {};
  if (!PeekMessageW(&m, window, filterMin, filterMax, PM_REMOVE)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return -1;
  }
  if (message) *message = m;
  return m.message == WM_QUIT ? FALSE : TRUE;
}

// Printable text arrives as SDL's text input; the four keys that type a control character
// (Backspace 8, Tab 9, Return and keypad Enter 13, Escape 27) have it queued here, next
// after the key, as the desktop does for a key message that is translated.
BOOL TranslateMessage(const MSG* message) {
  if (!message || (message->message != WM_KEYDOWN && message->message != WM_SYSKEYDOWN)) return FALSE;
  if (message->message == WM_KEYDOWN && Live(message->hwnd)) {
    switch (message->wParam) {
      case VK_BACK:
      case VK_TAB:
      case VK_RETURN:
      case VK_ESCAPE: {
        // The character is the next message, before anything queued after its key.
        MSG c = *message;
        c.message = WM_CHAR;
        S().posted.push_front(c);
        break;
      }
      default: break;
    }
  }
  return TRUE;
}

LRESULT DispatchMessageW(const MSG* message) {
  if (!message || !Live(message->hwnd)) return 0;
  return SendMessageW(message->hwnd, message->message, message->wParam, message->lParam);
}

UINT_PTR SetTimer(HWND window, UINT_PTR id, UINT milliseconds, TIMERPROC) {
  if (!Live(window)) return 0;
  const DWORD interval = std::max<UINT>(milliseconds, 10);
  S().timers[{window, id}] = Timer{interval, Now() + interval};
  return id;
}

BOOL KillTimer(HWND window, UINT_PTR id) { return S().timers.erase({window, id}) ? TRUE : FALSE; }

UINT SendInput(UINT count, INPUT* inputs, int size) {
  if (!inputs || size != static_cast<int>(sizeof(INPUT))) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  UINT taken = 0;
  for (UINT i = 0; i < count; ++i) {
    if (inputs[i].type != INPUT_MOUSE) continue;
    ++S().injectedInputs;
    ++taken;
  }
  return taken;
}

WindowLocalGlContext* WindowLocalCreateGlContext(HWND window, std::string* failure) {
  auto fail = [&](const std::string& why) -> WindowLocalGlContext* {
    if (failure) *failure = why;
    return nullptr;
  };
  HWND__* w = Live(window);
  if (!w || !w->sdl) return fail("no such window");
  if (WindowLocalIsDisplayLost()) return fail("the display was lost");
  if (WindowLocalIsHeadless()) return fail("the window is headless");
  if (!(SDL_GetWindowFlags(w->sdl) & SDL_WINDOW_OPENGL)) return fail("the window is not an OpenGL window");
  std::unique_lock<std::recursive_mutex> x(XLock());
  if (WindowLocalIsDisplayLost()) return fail("the display was lost");
  SetGlAttributes();
  SDL_GLContext gl = SDL_GL_CreateContext(w->sdl);
  if (!gl) return fail(std::string("the display makes no OpenGL 3.3 core context (") + SDL_GetError() + ")");
  // Frames are shown as soon as they are presented: the game paces its own frames.
  SDL_GL_SetSwapInterval(0);
  SDL_GL_MakeCurrent(w->sdl, nullptr);
  x.unlock();
  GlWindows& g = TheGlWindows();
  std::lock_guard<std::mutex> lock(g.mutex);
  ++g.contexts[w->sdl];
  return new WindowLocalGlContext{w->sdl, gl};
}

void WindowLocalShowPixels(HWND window, const void* bytes, int width, int height, int pitch, bool alpha,
                           const RECT* source, const RECT* dest) {
  if (!bytes || WindowLocalIsHeadless()) return;
  std::lock_guard<std::recursive_mutex> x(XLock());
  HWND__* w = Live(window);
  if (!w || !w->sdl || WindowLocalIsDisplayLost()) return;
  SDL_Surface* target = SDL_GetWindowSurface(w->sdl);
  if (!target) return;
  SDL_Surface* from = SDL_CreateRGBSurfaceWithFormatFrom(const_cast<void*>(bytes), width, height, 32, pitch,
                                                         alpha ? SDL_PIXELFORMAT_ARGB8888 : SDL_PIXELFORMAT_RGB888);
  if (!from) return;
  const auto rect = [](const RECT* r) {
    return SDL_Rect{static_cast<int>(r->left), static_cast<int>(r->top), static_cast<int>(r->right - r->left),
                    static_cast<int>(r->bottom - r->top)};
  };
  SDL_Rect sourceRect{}, destRect{};
  if (source) sourceRect = rect(source);
  if (dest) destRect = rect(dest);
  SDL_BlitScaled(from, source ? &sourceRect : nullptr, target, dest ? &destRect : nullptr);
  SDL_FreeSurface(from);
  SDL_UpdateWindowSurface(w->sdl);
}

bool WindowLocalMakeGlCurrent(WindowLocalGlContext* context, bool current) {
  // On a lost display SDL would wait for the X server's answer for ever: the context stays
  // where it is (current on a thread that had it, nowhere otherwise).
  std::lock_guard<std::recursive_mutex> x(XLock());
  if (!context || WindowLocalIsDisplayLost()) return false;
  return SDL_GL_MakeCurrent(current ? context->sdl : nullptr, current ? context->gl : nullptr) == 0;
}

void WindowLocalSwapGlWindow(WindowLocalGlContext* context) {
  // Nothing is shown on a lost display.
  std::lock_guard<std::recursive_mutex> x(XLock());
  if (context && !WindowLocalIsDisplayLost()) SDL_GL_SwapWindow(context->sdl);
}

void WindowLocalGlDrawableSize(WindowLocalGlContext* context, int* width, int* height) {
  *width = *height = 0;
  if (context) SDL_GL_GetDrawableSize(context->sdl, width, height);
}

void WindowLocalDeleteGlContext(WindowLocalGlContext* context) {
  if (!context) return;
  {
    std::lock_guard<std::recursive_mutex> x(XLock());
    // On a lost display the context's memory goes with the process.
    if (WindowLocalIsDisplayLost()) {
      delete context;
      return;
    }
    SDL_GL_DeleteContext(context->gl);
  }
  GlWindows& g = TheGlWindows();
  {
    std::lock_guard<std::mutex> lock(g.mutex);
    auto it = g.contexts.find(context->sdl);
    if (it != g.contexts.end() && --it->second == 0) {
      g.contexts.erase(it);
      auto orphan = std::find(g.orphans.begin(), g.orphans.end(), context->sdl);
      if (orphan != g.orphans.end()) {
        g.orphans.erase(orphan);
        std::lock_guard<std::recursive_mutex> x(XLock());
        if (!WindowLocalIsDisplayLost()) SDL_DestroyWindow(context->sdl);
      }
    }
  }
  delete context;
}
