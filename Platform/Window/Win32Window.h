// Windows, their classes and the message queue, as the game expects them of the
// Windows platform, over SDL2 (its video subsystem), on the main thread only.
//
// A window is an SDL window of the client size; the frame that the style asks for is
// counted around it (AdjustWindowRect) but drawn by the desktop. The video subsystem
// starts with the first window or display query; with WindowLocalSetHeadless(true),
// or when no display can be opened, SDL's dummy video driver serves.
//
// SDL's events become the messages of the queue when it is peeked: closing the window
// posts WM_CLOSE; keys become WM_KEYDOWN/UP, or WM_SYSKEYDOWN/UP while Alt is held
// and for F10 and Alt themselves (bit 29 of the parameter set while Alt is held);
// the key state (GetKeyState) follows the keys; text becomes WM_CHAR, and TranslateMessage
// posts WM_CHAR 8, 9, 13 and 27 for Backspace, Tab, Return (keypad Enter too) and Escape; the wheel WM_MOUSEWHEEL (120 a notch); a joystick
// added or removed posts WM_DEVICECHANGE (DBT_DEVNODES_CHANGED) to every window. Timers post WM_TIMER
// when the queue holds nothing else; WM_QUIT comes last.
//
// The foreground window is the window last created or shown, or the one that last
// gained the keyboard focus; losing the focus leaves no foreground window. Headless, the
// window stays in the foreground unless a test says otherwise. The cursor is the
// desktop's mouse position, or the position a test set.
//
// The default procedure closes a window on WM_CLOSE (WM_DESTROY follows), turns
// Alt+F4 into SC_CLOSE and SC_CLOSE into WM_CLOSE. The screen saver stays away while
// a window exists whose procedure swallows SC_SCREENSAVE (the window is asked when it
// is created).
#pragma once

#include <cstdint>
#include <string>

#include "Platform/Win32/Win32Base.h"
#include "Platform/Win32/Win32KeyState.h"

typedef struct HWND__* HWND;
typedef void* HINSTANCE;
typedef void* HICON;
typedef void* HCURSOR;
typedef void* HBRUSH;
typedef void* HMENU;
typedef unsigned int UINT;
typedef std::uint16_t ATOM;
typedef std::uintptr_t WPARAM;
typedef std::intptr_t LPARAM;
typedef std::intptr_t LRESULT;
typedef std::uintptr_t UINT_PTR;
typedef LRESULT (*WNDPROC)(HWND, UINT, WPARAM, LPARAM);
typedef WCHAR* LPWSTR;
typedef void (*TIMERPROC)(HWND, UINT, UINT_PTR, DWORD);

struct POINT {
  LONG x;
  LONG y;
};

struct RECT {
  LONG left;
  LONG top;
  LONG right;
  LONG bottom;
};

struct MSG {
  HWND hwnd;
  UINT message;
  WPARAM wParam;
  LPARAM lParam;
  DWORD time;
  POINT pt;
};

struct WNDCLASSEXW {
  UINT cbSize;
  UINT style;
  WNDPROC lpfnWndProc;
  int cbClsExtra;
  int cbWndExtra;
  HINSTANCE hInstance;
  HICON hIcon;
  HCURSOR hCursor;
  HBRUSH hbrBackground;
  LPCWSTR lpszMenuName;
  LPCWSTR lpszClassName;
  HICON hIconSm;
};

constexpr UINT WM_CREATE = 0x0001;
constexpr UINT WM_DESTROY = 0x0002;
constexpr UINT WM_CLOSE = 0x0010;
constexpr UINT WM_QUIT = 0x0012;
constexpr UINT WM_KEYDOWN = 0x0100;
constexpr UINT WM_KEYUP = 0x0101;
constexpr UINT WM_CHAR = 0x0102;
constexpr UINT WM_SYSKEYDOWN = 0x0104;
constexpr UINT WM_SYSKEYUP = 0x0105;
constexpr UINT WM_SYSCOMMAND = 0x0112;
constexpr UINT WM_TIMER = 0x0113;
constexpr UINT WM_MOUSEWHEEL = 0x020A;
constexpr UINT WM_DEVICECHANGE = 0x0219;
constexpr WPARAM DBT_DEVNODES_CHANGED = 0x0007;
constexpr UINT WM_IME_SETCONTEXT = 0x0281;
constexpr UINT WM_USER = 0x0400;

constexpr WPARAM SC_CLOSE = 0xF060;
constexpr WPARAM SC_KEYMENU = 0xF100;
constexpr WPARAM SC_SCREENSAVE = 0xF140;
constexpr WPARAM SC_MONITORPOWER = 0xF170;
constexpr LPARAM ISC_SHOWUIALL = static_cast<LPARAM>(0xC000000F);
constexpr LPARAM kAltContextBit = LPARAM(1) << 29;

constexpr WPARAM VK_BACK = 0x08;
constexpr WPARAM VK_TAB = 0x09;
constexpr WPARAM VK_RETURN = 0x0D;
constexpr WPARAM VK_MENU = 0x12;
constexpr WPARAM VK_ESCAPE = 0x1B;
constexpr WPARAM VK_SPACE = 0x20;
constexpr WPARAM VK_F10 = 0x79;

constexpr DWORD WS_CAPTION = 0x00C00000;
constexpr DWORD WS_SYSMENU = 0x00080000;
constexpr DWORD WS_MINIMIZEBOX = 0x00020000;
constexpr DWORD WS_OVERLAPPEDWINDOW = 0x00CF0000;
constexpr UINT CS_VREDRAW = 0x1;
constexpr UINT CS_HREDRAW = 0x2;
constexpr int SW_SHOWNORMAL = 1;
constexpr UINT PM_NOREMOVE = 0;
constexpr UINT PM_REMOVE = 1;
#define IDC_ARROW (reinterpret_cast<LPCWSTR>(static_cast<std::uintptr_t>(32512)))
#define MAKEINTRESOURCEW(id) (reinterpret_cast<LPCWSTR>(static_cast<std::uintptr_t>(id)))

// Input injection.
constexpr DWORD INPUT_MOUSE = 0;
constexpr DWORD MOUSEEVENTF_MOVE = 0x0001;
struct MOUSEINPUT {
  LONG dx;
  LONG dy;
  DWORD mouseData;
  DWORD dwFlags;
  DWORD time;
  std::uintptr_t dwExtraInfo;
};
struct INPUT {
  DWORD type;
  MOUSEINPUT mi;
};

// ---- classes and windows ----
// 0 when the class name is missing or already registered.
ATOM RegisterClassExW(const WNDCLASSEXW* windowClass);
BOOL UnregisterClassW(LPCWSTR className, HINSTANCE instance);
HICON LoadIconW(HINSTANCE instance, LPCWSTR name);
HCURSOR LoadCursorW(HINSTANCE instance, LPCWSTR name);
// x, y, width and height are the outer rectangle; the procedure receives WM_CREATE.
// Null when the class is unknown or the window cannot be made.
HWND CreateWindowExW(DWORD exStyle, LPCWSTR className, LPCWSTR title, DWORD style, int x, int y, int width,
                     int height, HWND parent, HMENU menu, HINSTANCE instance, void* param);
// The procedure receives WM_DESTROY; the handle is then no longer a window.
BOOL DestroyWindow(HWND window);
BOOL IsWindow(HWND window);
BOOL ShowWindow(HWND window, int command);
BOOL UpdateWindow(HWND window);
int GetWindowTextW(HWND window, LPWSTR text, int capacity);
// The desktop: a window whose rectangle is the desktop's size.
HWND GetDesktopWindow();
BOOL GetWindowRect(HWND window, RECT* rect);
BOOL GetClientRect(HWND window, RECT* rect);
// The window in the foreground, null when none of ours is.
HWND GetForegroundWindow();
// The cursor in screen pixels.
BOOL GetCursorPos(POINT* point);
// Screen pixels to the window's client pixels (the client area starts inside the frame).
BOOL ScreenToClient(HWND window, POINT* point);
// Grows the client rectangle to the outer one of the style (the menu flag is ignored).
BOOL AdjustWindowRect(RECT* rect, DWORD style, BOOL menu);

// ---- messages ----
LRESULT DefWindowProcW(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
LRESULT SendMessageW(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
BOOL PostMessageW(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
void PostQuitMessage(int exitCode);
// Filters other than 0, 0 are not supported.
BOOL PeekMessageW(MSG* message, HWND window, UINT filterMin, UINT filterMax, UINT remove);
// FALSE for WM_QUIT; the queue must not be empty (nothing waits here).
BOOL GetMessageW(MSG* message, HWND window, UINT filterMin, UINT filterMax);
BOOL TranslateMessage(const MSG* message);
LRESULT DispatchMessageW(const MSG* message);
UINT_PTR SetTimer(HWND window, UINT_PTR id, UINT milliseconds, TIMERPROC callback);
BOOL KillTimer(HWND window, UINT_PTR id);
// Injected input resets the desktop's idle time; the count of inputs taken.
UINT SendInput(UINT count, INPUT* inputs, int size);

// ---- the layer's own controls ----
// Whether the dummy video driver serves (set before the first window).
void WindowLocalSetHeadless(bool headless);
// True when asked to run headless or when the dummy video driver serves (no display).
bool WindowLocalIsHeadless();
// Starts the video subsystem (falling back to the dummy driver); false when even that fails.
bool WindowLocalStartVideo();
// Frees the calling thread's own state of the layer (SDL keeps per-thread storage, such
// as its error text, that is not freed when a thread it did not create ends). A thread
// other than the main thread that used the layer calls it before it ends.
void WindowLocalReleaseThreadState();
// The desktop size that the desktop window reports from now on; 0, 0 returns to the
// display's own (headless, 1920 x 1080: the dummy driver's 1024 x 768 is no screen).
void WindowLocalSetDesktopSize(int width, int height);
// Moves the timers' clock forward (tests).
void WindowLocalAdvanceClock(DWORD milliseconds);
// Whether the screen saver may start now.
bool WindowLocalIsScreenSaverAllowed();
// System-key messages that reached the default procedure.
int WindowLocalCountDefaultSystemKeys();
// Mouse inputs taken by SendInput since the start.
int WindowLocalCountInjectedInputs();
// The SDL window behind a window (null for none, and for every window once the display
// is lost).
void* WindowLocalGetSdlWindow(HWND window);
// Shows 32-bit pixels (ARGB, or XRGB when !alpha) on the window's own surface, the source
// rectangle of them scaled to the destination rectangle of the window (either null: the
// whole). SDL writes the window's pixels itself, one thread at a time with the window's
// other X calls; nothing is shown headless or once the display is lost.
void WindowLocalShowPixels(HWND window, const void* bytes, int width, int height, int pitch, bool alpha,
                           const RECT* source, const RECT* dest);
// Whether the connection to the display the windows live on was lost (the X server ended
// or closed it): the loss is told once on stderr ("the X connection to :1 was lost"), the
// next peek of the queue posts WM_CLOSE to every window, no window can be made any more,
// nothing is shown and the video subsystem stays up to the end of the process. The
// program goes on to its own stop.
bool WindowLocalIsDisplayLost();
// The name of the lost display (":1"), empty while none is lost.
std::string WindowLocalLostDisplayName();
// Why the last CreateWindowExW made no window ("the display is lost", the video
// subsystem's or SDL's error); empty after one that made its window.
std::string WindowLocalCreateFailure();
// The seconds the process has to stop once the display is lost (0, the default: no
// limit). A thread inside Xlib when another one found the connection gone may wait there
// for ever; past the deadline the process ends at once ("did not stop within N s of
// losing its display"), with the exit code 1 and without its exit-time destructors.
void WindowLocalSetDisplayLossDeadline(int seconds);
// Makes the window (null: none) the foreground window (tests).
void WindowLocalSetForeground(HWND window);
// Sets the cursor position GetCursorPos reports from now on (tests).
void WindowLocalSetCursorPos(int x, int y);
// Sets a window's client size (tests; 0 stands for a minimised window).
void WindowLocalSetClientSize(HWND window, int width, int height);
// Destroys every window and class and empties the queue, timers and settings (the video
// subsystem stays up while an OpenGL context of a window lives, and after a lost display).
void WindowLocalReset();

// ---- OpenGL on a window ----
// Windows made while a display serves are OpenGL windows (when the display's GL library
// loads): an OpenGL 3.3 core context made on one draws into the window's own pixels.
struct WindowLocalGlContext;
// Makes a context on the window, from the thread that makes windows, and leaves none
// current on it; null with the reason (when `failure` is given) when the window is
// headless, not an OpenGL window, or the display makes no such context.
WindowLocalGlContext* WindowLocalCreateGlContext(HWND window, std::string* failure);
// Makes the context current on the calling thread, with its window's pixels as the
// default framebuffer (current false: no context current). One thread at a time. False,
// with nothing done, once the display is lost.
bool WindowLocalMakeGlCurrent(WindowLocalGlContext* context, bool current);
// Shows what the current context drew into its window's default framebuffer.
void WindowLocalSwapGlWindow(WindowLocalGlContext* context);
// The size of the window's default framebuffer in pixels.
void WindowLocalGlDrawableSize(WindowLocalGlContext* context, int* width, int* height);
// Deletes the context (current nowhere). A window destroyed while a context of it lived
// keeps its desktop window, hidden, until the context goes.
void WindowLocalDeleteGlContext(WindowLocalGlContext* context);
