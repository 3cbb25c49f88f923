/*
 * Drives a headless Win32-style window layer on top of SDL and checks the messages and state it
 * produces. Input enters as SDL events or direct API calls, the message pump delivers it, and
 * CALLBACK_Record stores what arrives in g_seen for the tests to compare. The fixture resets the
 * layer around each test, because the recorded messages, the saver flag and the layer's own state
 * are global.
 */
#include <SDL2/SDL.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Platform/Window/Win32Window.h"

namespace window_test {

// Holds messages in arrival order, including those sent during a call such as CreateWindowExW.
// Drain empties it first, so read earlier messages before pumping again.
std::vector<MSG> g_seen;
bool g_swallowSaver = false;

LRESULT CALLBACK_Record(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  MSG m = {};
  m.hwnd = window;
  m.message = message;
  m.wParam = wParam;
  m.lParam = lParam;
  g_seen.push_back(m);
  // The low four bits of a WM_SYSCOMMAND wParam are reserved, so they are masked off: 0xF142 still
  // matches SC_SCREENSAVE (0xF140). Returning 0 keeps the request from the default procedure, but
  // it has already been recorded.
  if (message == WM_SYSCOMMAND && g_swallowSaver && ((wParam & 0xFFF0) == SC_SCREENSAVE)) return 0;
  if (message == WM_SYSCOMMAND && g_swallowSaver && ((wParam & 0xFFF0) == SC_MONITORPOWER)) return 0;
  return DefWindowProcW(window, message, wParam, lParam);
}

class Win32WindowLayer : public ::testing::Test {
 protected:
  void SetUp() override {
    g_seen.clear();
    g_swallowSaver = false;
    WindowLocalReset();
    WindowLocalSetHeadless(true);
    WNDCLASSEXW c = {};
    c.cbSize = sizeof c;
    c.lpfnWndProc = CALLBACK_Record;
    c.lpszClassName = u"TestClass";
    ASSERT_NE(RegisterClassExW(&c), 0);
  }
  void TearDown() override { WindowLocalReset(); }

  HWND Make() {
    // The class was registered as "TestClass", so this spelling also checks that class lookup
    // ignores case. The outer size 646 x 506 leaves a 640 x 480 client area: 3 pixels of frame on
    // each side and a 20-pixel caption.
    return CreateWindowExW(0, u"testclass", u"Title", WS_CAPTION | WS_SYSMENU, 10, 20, 646, 506, nullptr, nullptr,
                           nullptr, nullptr);
  }
  void PushKey(HWND window, SDL_Keycode key, Uint16 mod, bool down = true) {
    SDL_Event e = {};
    e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
    // The SDL window id is what ties the event to this HWND.
    e.key.windowID = SDL_GetWindowID(static_cast<SDL_Window*>(WindowLocalGetSdlWindow(window)));
    e.key.keysym.sym = key;
    e.key.keysym.mod = mod;
    // ASSERT_EQ needs a function returning void, and a failure leaves only PushKey, not the
    // calling test.
    ASSERT_EQ(SDL_PushEvent(&e), 1);
  }
  // Dispatches everything queued; the messages the procedure received.
  std::vector<UINT> Drain() {
    g_seen.clear();
    MSG m;
    while (PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE)) {
      // PeekMessageW returns TRUE for WM_QUIT as well, so the loop has to look for it itself.
      if (m.message == WM_QUIT) break;
      // Translation comes before dispatch, as it is what produces the WM_CHAR of a key; without it
      // the typed characters would be missing.
      TranslateMessage(&m);
      DispatchMessageW(&m);
    }
    // Only the message numbers are returned; g_seen keeps the full messages, so callers can still
    // check wParam, lParam and hwnd until the next Drain.
    std::vector<UINT> out;
    for (const MSG& s : g_seen) out.push_back(s.message);
    return out;
  }
};

TEST_F(Win32WindowLayer, CreatesTitledWindowsWithTheirFrame) {
  HWND w = Make();
  ASSERT_NE(w, nullptr);
  ASSERT_FALSE(g_seen.empty());
  // Nothing has been pumped yet: WM_CREATE reaches the procedure while CreateWindowExW is still
  // running.
  EXPECT_EQ(g_seen[0].message, WM_CREATE);
  char16_t title[32];
  // The returned length leaves out the terminator.
  EXPECT_EQ(GetWindowTextW(w, title, 32), 5);
  EXPECT_EQ(std::u16string(title), u"Title");
  EXPECT_STREQ(SDL_GetWindowTitle(static_cast<SDL_Window*>(WindowLocalGetSdlWindow(w))), "Title");
  RECT client, outer;
  ASSERT_TRUE(GetClientRect(w, &client));
  ASSERT_TRUE(GetWindowRect(w, &outer));
  EXPECT_EQ(client.right, 640);
  EXPECT_EQ(client.bottom, 480);
  EXPECT_EQ(outer.left, 10);
  // Top 20 plus outer height 506.
  EXPECT_EQ(outer.bottom, 526);
  RECT r = {0, 0, 640, 480};
  AdjustWindowRect(&r, WS_CAPTION, FALSE);
  // The reverse of the client calculation: 640 + 2 * 3 wide, and below 480 + 20 + 2 * 3 high.
  EXPECT_EQ(r.right - r.left, 646);
  EXPECT_EQ(r.bottom - r.top, 506);
  EXPECT_EQ(WindowLocalCreateFailure(), "");
  // A window that is not made says why.
  EXPECT_EQ(CreateWindowExW(0, u"Unknown", u"", 0, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr), nullptr);
  EXPECT_EQ(WindowLocalCreateFailure(), "no window class of that name");
  // A successful creation clears the reason left by the failed one.
  ASSERT_NE(Make(), nullptr);
  EXPECT_EQ(WindowLocalCreateFailure(), "");
}

TEST_F(Win32WindowLayer, DesktopSizeCanBeSet) {
  RECT r;
  WindowLocalSetDesktopSize(1366, 768);
  ASSERT_TRUE(GetWindowRect(GetDesktopWindow(), &r));
  EXPECT_EQ(r.right, 1366);
  EXPECT_EQ(r.bottom, 768);
  // Zero by zero drops the size set above instead of making an empty desktop.
  WindowLocalSetDesktopSize(0, 0);
  ASSERT_TRUE(GetWindowRect(GetDesktopWindow(), &r));
  EXPECT_GT(r.right, 0);  // the dummy display's own
}

TEST_F(Win32WindowLayer, KeysBecomeKeyOrSystemKeyMessages) {
  HWND w = Make();
  // A translated key that types a control character is followed by its WM_CHAR (0: none).
  struct Case {
    SDL_Keycode key;
    Uint16 mod;
    UINT message;
    WPARAM vk;
    bool alt;
    WPARAM typed;
  };
  // Letters arrive as their uppercase key code, and both Enter keys share VK_RETURN. Alt turns
  // Return into a system key that types nothing. F10 is a system key even without Alt, so its
  // context bit stays clear.
  const Case cases[] = {
      {SDLK_w, KMOD_NONE, WM_KEYDOWN, 'W', false, 0},
      {SDLK_RETURN, KMOD_NONE, WM_KEYDOWN, VK_RETURN, false, 13},
      {SDLK_KP_ENTER, KMOD_NONE, WM_KEYDOWN, VK_RETURN, false, 13},
      {SDLK_BACKSPACE, KMOD_NONE, WM_KEYDOWN, VK_BACK, false, 8},
      {SDLK_ESCAPE, KMOD_NONE, WM_KEYDOWN, VK_ESCAPE, false, 27},
      {SDLK_TAB, KMOD_NONE, WM_KEYDOWN, VK_TAB, false, 9},
      {SDLK_RETURN, KMOD_LALT, WM_SYSKEYDOWN, VK_RETURN, true, 0},
      {SDLK_F10, KMOD_NONE, WM_SYSKEYDOWN, VK_F10, false, 0},
      {SDLK_LALT, KMOD_LALT, WM_SYSKEYDOWN, VK_MENU, true, 0},
  };
  for (const Case& c : cases) {
    PushKey(w, c.key, c.mod);
    const std::vector<UINT> got = Drain();
    ASSERT_EQ(got.size(), c.typed ? 2u : 1u) << c.key;
    EXPECT_EQ(g_seen[0].message, c.message) << c.key;
    EXPECT_EQ(g_seen[0].wParam, c.vk) << c.key;
    EXPECT_EQ((g_seen[0].lParam & kAltContextBit) != 0, c.alt) << c.key;
    if (c.typed) {
      EXPECT_EQ(g_seen[1].message, WM_CHAR) << c.key;
      EXPECT_EQ(g_seen[1].wParam, c.typed) << c.key;
    }
  }
  // The character comes straight after its key, before a release queued with it.
  PushKey(w, SDLK_RETURN, KMOD_NONE);
  // Both events are queued before the pump runs, so a WM_CHAR merely appended to the queue would
  // arrive after WM_KEYUP.
  PushKey(w, SDLK_RETURN, KMOD_NONE, false);
  EXPECT_EQ(Drain(), (std::vector<UINT>{WM_KEYDOWN, WM_CHAR, WM_KEYUP}));
  EXPECT_TRUE(IsWindow(w));
}

TEST_F(Win32WindowLayer, AltF4AndTheCloseButtonDestroyTheWindow) {
  HWND w = Make();
  PushKey(w, SDLK_F4, KMOD_LALT);
  // Each message leads to the next through DefWindowProcW, so a procedure that swallows one of
  // them would stop the chain and keep the window.
  EXPECT_EQ(Drain(), (std::vector<UINT>{WM_SYSKEYDOWN, WM_SYSCOMMAND, WM_CLOSE, WM_DESTROY}));
  EXPECT_FALSE(IsWindow(w));

  HWND v = Make();
  SDL_Event e = {};
  e.type = SDL_WINDOWEVENT;
  e.window.event = SDL_WINDOWEVENT_CLOSE;
  e.window.windowID = SDL_GetWindowID(static_cast<SDL_Window*>(WindowLocalGetSdlWindow(v)));
  SDL_PushEvent(&e);
  // The close button enters the chain at WM_CLOSE, with no key or system command before it.
  EXPECT_EQ(Drain(), (std::vector<UINT>{WM_CLOSE, WM_DESTROY}));
  EXPECT_FALSE(IsWindow(v));
}

TEST_F(Win32WindowLayer, QuitComesAfterPostedMessagesAndTimersWhenIdle) {
  HWND w = Make();
  EXPECT_EQ(SetTimer(w, 1, 50000, nullptr), 1u);
  MSG m;
  // The timer runs on the layer's own clock, which this test moves by hand, so nothing is due
  // until the advance below.
  EXPECT_FALSE(PeekMessageW(&m, nullptr, 0, 0, PM_NOREMOVE));
  WindowLocalAdvanceClock(50000);
  ASSERT_TRUE(PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE));
  EXPECT_EQ(m.message, WM_TIMER);
  EXPECT_EQ(m.wParam, 1u);
  // The next tick needs another 50000 on the clock.
  EXPECT_FALSE(PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE));  // not due again yet

  PostMessageW(w, WM_USER, 7, 0);
  PostQuitMessage(3);
  ASSERT_EQ(GetMessageW(&m, nullptr, 0, 0), TRUE);
  EXPECT_EQ(m.message, WM_USER);
  // Peeking with PM_NOREMOVE sees the quit message but leaves it for GetMessageW.
  ASSERT_TRUE(PeekMessageW(&m, nullptr, 0, 0, PM_NOREMOVE));
  // GetMessageW returns FALSE for WM_QUIT, and wParam carries the exit code given to
  // PostQuitMessage.
  EXPECT_EQ(GetMessageW(&m, nullptr, 0, 0), FALSE);
  EXPECT_EQ(m.message, WM_QUIT);
  EXPECT_EQ(m.wParam, 3u);
  // The quit is delivered once; after its removal the queue is empty.
  EXPECT_FALSE(PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE));
}

TEST_F(Win32WindowLayer, ScreenSaverStaysAwayWhileAWindowSwallowsItsRequest) {
  HWND open = Make();
  EXPECT_TRUE(WindowLocalIsScreenSaverAllowed());
  // Both windows share one procedure, so the flag applies to open as well. It stays true after
  // guard is destroyed, yet the saver is allowed again: open alone does not hold it off.
  g_swallowSaver = true;
  HWND guard = Make();
  EXPECT_FALSE(WindowLocalIsScreenSaverAllowed());
  DestroyWindow(guard);
  EXPECT_TRUE(WindowLocalIsScreenSaverAllowed());
  DestroyWindow(open);
  INPUT input = {};
  input.type = INPUT_MOUSE;
  EXPECT_EQ(SendInput(1, &input, sizeof input), 1u);
  EXPECT_EQ(WindowLocalCountInjectedInputs(), 1);
}

}  // namespace window_test

namespace window_test {

TEST_F(Win32WindowLayer, JoystickArrivalAndRemovalPostADeviceChangeToEveryWindow) {
  HWND first = Make();
  HWND second = Make();
  ASSERT_NE(first, nullptr);
  ASSERT_NE(second, nullptr);
  for (Uint32 type : {Uint32(SDL_JOYDEVICEADDED), Uint32(SDL_JOYDEVICEREMOVED)}) {
    SDL_Event e = {};
    e.type = type;
    ASSERT_EQ(SDL_PushEvent(&e), 1);
    // The returned numbers are not enough here, as the test needs each message's hwnd from g_seen.
    // Drain's clearing also drops the creation messages and those of the previous pass.
    Drain();
    std::vector<HWND> told;
    for (const MSG& m : g_seen) {
      if (m.message != WM_DEVICECHANGE) continue;
      EXPECT_EQ(m.wParam, DBT_DEVNODES_CHANGED);
      told.push_back(m.hwnd);
    }
    // An exact list: one message per window, in creation order.
    EXPECT_EQ(told, (std::vector<HWND>{first, second})) << type;
  }
}

TEST_F(Win32WindowLayer, ForegroundFollowsCreationShowingAndDestruction) {
  EXPECT_EQ(GetForegroundWindow(), nullptr);
  HWND first = Make();
  EXPECT_EQ(GetForegroundWindow(), first);
  HWND second = Make();
  EXPECT_EQ(GetForegroundWindow(), second);
  ShowWindow(first, SW_SHOWNORMAL);
  EXPECT_EQ(GetForegroundWindow(), first);
  WindowLocalSetForeground(nullptr);  // another program's window came forward
  EXPECT_EQ(GetForegroundWindow(), nullptr);
  WindowLocalSetForeground(second);
  DestroyWindow(second);
  // Destroying the foreground window leaves none; first still exists but is not promoted.
  EXPECT_EQ(GetForegroundWindow(), nullptr);
}

TEST_F(Win32WindowLayer, CursorMapsIntoTheClientArea) {
  HWND w = Make();  // outer (10, 20), frame 3 wide with a 20-pixel caption
  WindowLocalSetCursorPos(100, 200);
  POINT p = {};
  ASSERT_TRUE(GetCursorPos(&p));
  EXPECT_EQ(p.x, 100);
  EXPECT_EQ(p.y, 200);
  ASSERT_TRUE(ScreenToClient(w, &p));
  // The client origin lies at x = 10 + 3 = 13 and y = 20 + 3 + 20 = 43, so the point becomes (87,
  // 157).
  EXPECT_EQ(p.x, 100 - 13);
  EXPECT_EQ(p.y, 200 - 43);
  EXPECT_FALSE(ScreenToClient(nullptr, &p));
  // This sets the client area itself, so no frame is taken off the numbers read back.
  WindowLocalSetClientSize(w, 1920, 1200);
  RECT client;
  ASSERT_TRUE(GetClientRect(w, &client));
  EXPECT_EQ(client.right, 1920);
  EXPECT_EQ(client.bottom, 1200);
}

// Headless windows are not OpenGL windows: no context is made on them, and the reason says
// why; a window that is gone has none either.
TEST_F(Win32WindowLayer, NoOpenGlContextOnAHeadlessWindow) {
  HWND w = Make();
  ASSERT_NE(w, nullptr);
  EXPECT_FALSE(SDL_GetWindowFlags(static_cast<SDL_Window*>(WindowLocalGetSdlWindow(w))) & SDL_WINDOW_OPENGL);
  std::string why;
  EXPECT_EQ(WindowLocalCreateGlContext(w, &why), nullptr);
  EXPECT_EQ(why, "the window is headless");
  ASSERT_TRUE(DestroyWindow(w));
  EXPECT_EQ(WindowLocalCreateGlContext(w, &why), nullptr);
  EXPECT_EQ(why, "no such window");
  EXPECT_FALSE(WindowLocalMakeGlCurrent(nullptr, true));
}

}  // namespace window_test
