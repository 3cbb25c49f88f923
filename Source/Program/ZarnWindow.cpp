/*
 * Owns the game's single top-level window, from choosing its size through its message handling to
 * changes of display mode. The constructor fills file-level mode tables and publishes the object
 * through g_openWindow; Create then reads the settings, opens the window and passes its handle and
 * client size to the graphics configuration. PumpMessages dispatches queued messages to
 * WindowProcedure, a free function that works through other singletons and the file-level
 * g_procedureStarted flag rather than through the object. RequestClose takes the same route: the
 * posted message comes back through the pump, and the window's destruction sets the system's quit
 * flag.
 */
#include "Source/Program/ZarnWindow.h"


#include <algorithm>
#include <string>

#include "ApplicationLibrary/ViviDizorera/HGSystem.h"
#include "ClassLibrary/Core/Graphics/TLDrawDevice.h"
#include "Platform/D3D9/D3D9.h"
#include "Platform/Live/XLive.h"
#include "Platform/Win32/Win32HostPath.h"
#include "Platform/Win32/Win32Shell.h"
#include "Platform/Window/Win32Window.h"
#include "Source/Input/ZarnMouseManImp.h"
#include "Source/Menu/MenuMan.h"
#include "Source/Program/ZarnIniFile.h"
#include "Source/Program/ZarnSurfaceFormat.h"
#include "Source/Program/ZarnSystem.h"
#include "Source/Program/ZarnTitle.h"

namespace NS_ZARN {

namespace {

ZarnWindow* g_openWindow = nullptr;
ZarnDisplayMode g_fullScreenModes[ZarnWindow::kMaxFullScreenModes];
tl_int32 g_fullScreenModeCount = 0;
ZarnDisplayMode g_windowedModes[ZarnWindow::kWindowedSizeCount];
tl_int32 g_windowedModeCount = 0;

constexpr DWORD kWindowStyle = 0xCA0000;  // caption, system menu, minimise box
constexpr UINT_PTR kIdleTimerId = 1;
constexpr UINT kIdleTimerMilliseconds = 50000;
constexpr DWORD kOverlayNotification = 9;
constexpr tl_int32 kWindowedFormat = 7;
// Width ratio in the high 16 bits, height ratio in the low 16: 16 * 65536 + 9 = 1048585.
constexpr tl_int32 kAspect16By9 = 16 << 16 | 9;
constexpr tl_int32 kDefaultClientWidth = 1280;
constexpr tl_int32 kDefaultClientHeight = 720;
// The settings file's windowed width and height ("DisplaySettingWindow").
constexpr tl_int32 kSettingWindowWidth = 3;
constexpr tl_int32 kSettingWindowHeight = 4;

const D3DFORMAT kAdapterFormats[] = {D3DFMT_A1R5G5B5, D3DFMT_A2R10G10B10, D3DFMT_A8R8G8B8,
                                     D3DFMT_R5G6B5,   D3DFMT_X1R5G5B5,    D3DFMT_X8R8G8B8};

// Must stay in ascending order of both width and height: FitClientSize stops at the first entry
// that is too large and keeps the one before it.
const tl_int32 kWindowedSizes[ZarnWindow::kWindowedSizeCount][2] = {
    {800, 450},   {1024, 576},  {1152, 648},  {1280, 720},  {1440, 810},  {1600, 900},
    {1680, 945},  {1920, 1080}, {2048, 1152}, {2560, 1440}, {3200, 1800}, {3840, 2160},
};

// Cleared by the constructor so that each new window starts its own idle timer on its first
// message.
bool g_procedureStarted = false;

void GatherFullScreenModes() {
  g_fullScreenModeCount = 0;
  IDirect3D9* d3d = Direct3DCreate9(D3D_SDK_VERSION);
  if (!d3d) return;
  for (D3DFORMAT format : kAdapterFormats) {
    const UINT count = d3d->GetAdapterModeCount(D3DADAPTER_DEFAULT, format);
    // The limit is shared by all the formats, so modes of later formats are left out once 256 are
    // stored. The same resolution can appear several times, once for each format and refresh rate.
    for (UINT i = 0; i < count && g_fullScreenModeCount < ZarnWindow::kMaxFullScreenModes; ++i) {
      D3DDISPLAYMODE mode;
      if (d3d->EnumAdapterModes(D3DADAPTER_DEFAULT, format, i, &mode) < 0) continue;
      g_fullScreenModes[g_fullScreenModeCount++] = {
          static_cast<tl_int32>(mode.Width), static_cast<tl_int32>(mode.Height),
          static_cast<tl_int32>(mode.RefreshRate), static_cast<tl_int32>(ToEngineSurfaceFormat(mode.Format)), 0};
    }
  }
  d3d->Release();
  // Modes narrower than 800 or lower than 600 are dropped; the rest keep their order.
  tl_int32 kept = 0;
  // Compacts in place: kept never runs ahead of i, so no unread entry is overwritten.
  for (tl_int32 i = 0; i < g_fullScreenModeCount; ++i) {
    if (g_fullScreenModes[i].width < 800 || g_fullScreenModes[i].height < 600) continue;
    g_fullScreenModes[kept++] = g_fullScreenModes[i];
  }
  g_fullScreenModeCount = kept;
}

void GatherWindowedModes() {
  RECT desktop = {0, 0, 0, 0};
  GetWindowRect(GetDesktopWindow(), &desktop);
  g_windowedModeCount = 0;
  for (const auto& size : kWindowedSizes) {
    // Compares the bare client size, without the frame: a 1920 x 1080 desktop still lists 1920 x
    // 1080 here, while FitClientSize counts the frame too.
    if (desktop.right - desktop.left < size[0] || desktop.bottom - desktop.top < size[1]) continue;
    g_windowedModes[g_windowedModeCount++] = {size[0], size[1], 60, kWindowedFormat, kAspect16By9};
  }
}

// The outer size of a client area: the frame measured on a 320x240 client rectangle
// at (160, 120) is added around it.
void OuterSize(tl_int32 width, tl_int32 height, tl_int32* outerWidth, tl_int32* outerHeight) {
  // AdjustWindowRect moves each edge outward, and the differences from the probe are the border
  // widths. With borders of 3 at the sides and bottom and 25 at the top, the probe becomes (157,
  // 95, 483, 363), and a 1280 x 720 client gives 1286 x 748.
  RECT probe = {160, 120, 480, 360};
  AdjustWindowRect(&probe, kWindowStyle, FALSE);
  RECT r = {0, 0, width, height};
  r.left += probe.left - 160;
  r.top += probe.top - 120;
  r.right += probe.right - 480;
  r.bottom += probe.bottom - 360;
  *outerWidth = r.right - r.left;
  *outerHeight = r.bottom - r.top;
}

// The client size a window opens at: the asked-for size when the window with its frame
// fits the desktop, else the largest windowed size that does (the smallest when none
// does), so the window is never wider or higher than the screen.
void FitClientSize(tl_int32 width, tl_int32 height, tl_int32* fitWidth, tl_int32* fitHeight) {
  RECT desktop = {0, 0, 0, 0};
  GetWindowRect(GetDesktopWindow(), &desktop);
  const tl_int32 screenWidth = desktop.right - desktop.left, screenHeight = desktop.bottom - desktop.top;
  auto fits = [&](tl_int32 w, tl_int32 h) {
    tl_int32 outerWidth, outerHeight;
    OuterSize(w, h, &outerWidth, &outerHeight);
    return outerWidth <= screenWidth && outerHeight <= screenHeight;
  };
  // A size the settings cannot mean (none, or beyond any screen) asks for the default.
  if (width <= 0 || height <= 0 || width > 16384 || height > 16384) {
    width = kDefaultClientWidth;
    height = kDefaultClientHeight;
  }
  *fitWidth = kWindowedSizes[0][0];
  *fitHeight = kWindowedSizes[0][1];
  // A size that fits is taken exactly as asked, even when it is not in the table.
  if (fits(width, height)) {
    *fitWidth = width;
    *fitHeight = height;
    return;
  }
  // Climbs the table while entries are no larger than the request and still fit. With the borders
  // above, asking for 1920 x 1080 on a desktop of that size ends at 1680 x 945, whose outer size
  // is 1686 x 973.
  for (const auto& size : kWindowedSizes) {
    if (size[0] > width || size[1] > height) break;
    if (!fits(size[0], size[1])) break;
    *fitWidth = size[0];
    *fitHeight = size[1];
  }
}

LRESULT WindowProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  // Clearing these bits keeps the system from drawing its own input-method windows over the game.
  // This message returns before the timer start and the pad manager below.
  if (message == WM_IME_SETCONTEXT) return DefWindowProcW(window, message, wParam, lParam & ~ISC_SHOWUIALL);
  if (!g_procedureStarted) {
    g_procedureStarted = true;
    SetTimer(window, kIdleTimerId, kIdleTimerMilliseconds, nullptr);
  }
  PadMan::HandleWindowMessage(window, message, wParam, lParam);
  if (message == WM_MOUSEWHEEL) {
    // The high word is a signed wheel distance, so it must pass through a 16-bit signed type:
    // 0xFF88 becomes -120, one notch backwards.
    if (ZarnMouseManImp* mouse = ZarnMouseManImp::GetInstance())
      mouse->OnWheel(static_cast<std::int16_t>(static_cast<std::uint16_t>(wParam >> 16)));
  }
  switch (message) {
    case WM_SYSCOMMAND: {
      // The system uses the low four bits of the command itself, so they are masked off before
      // comparing.
      const WPARAM command = wParam & 0xFFF0;
      if (command == SC_SCREENSAVE || command == SC_MONITORPOWER) return 0;
      break;
    }
    case WM_TIMER:
      if (wParam == kIdleTimerId) {
        // A mouse input with no movement and no buttons counts as user activity, which restarts
        // the system's idle countdown without moving the pointer.
        INPUT input = {};
        input.type = INPUT_MOUSE;
        SendInput(1, &input, sizeof input);
      }
      break;
    case WM_DESTROY: ZarnSystem::SetQuitFlag(); return 0;
    case WM_SYSKEYDOWN:
    case WM_SYSKEYUP:
      // F4 goes on to DefWindowProcW, which turns Alt+F4 into a close command. Returning 0 for the
      // others also keeps Alt from activating the window menu.
      if (wParam != VK_F4) return 0;
      break;
    case WM_CHAR:
      // Receives one UTF-16 unit per message, so a character made of a surrogate pair arrives as
      // two calls and the second unit is the last one set.
      if (MenuMan* menu = MenuMan::GetInstance()) menu->SetLastChar(static_cast<tl_uint16>(wParam));
      return 0;
    default: break;
  }
  return DefWindowProcW(window, message, wParam, lParam);
}

// A folder the shell cannot name (no HOME, or a path of MAX_PATH characters or more) is
// told as one that cannot be made.
void RecordFolder(int folder, void (*set)(const tl_wchar*), ZarnTitle::KnownFolder kind) {
  tl_wchar path[260];
  if (SHGetFolderPathW(nullptr, folder, nullptr, SHGFP_TYPE_CURRENT, path) < 0) {
    // Read at once, before the calls below can replace the thread's error code.
    const DWORD error = GetLastError();
    path[0] = 0;
    const std::string host = Win32KnownFolderHostPath(folder);
    const std::u16string base = host.empty() ? std::u16string() : Win32FromHostPath(host);
    set(path);
    // Comes after the empty path is set, because setting a base ends the not-named state recorded
    // here.
    ZarnTitle::SetFolderNotNamed(kind, base.c_str(), error);
    return;
  }
  set(path);
}

}  // namespace

ZarnWindow::ZarnWindow(void* instance, tl_int32 showCommand) : instance_(instance), showCommand_(showCommand) {
  g_openWindow = this;
  g_procedureStarted = false;
  GatherFullScreenModes();
  GatherWindowedModes();
  // 1280 x 720 unless the desktop is smaller (the settings file, read when the window is
  // made, may ask for another size).
  tl_int32 width, height;
  FitClientSize(kDefaultClientWidth, kDefaultClientHeight, &width, &height);
  currentMode_ = {width, height, 60, kWindowedFormat, kAspect16By9};
  // Keeps the size chosen before the settings are read; Create may change currentMode_ but leaves
  // this one alone.
  initialMode_ = currentMode_;
  listener_ = XNotifyCreateListener(XNOTIFY_SYSTEM);
}

ZarnWindow::~ZarnWindow() {
  // DestroyWindow calls WindowProcedure with WM_DESTROY before it returns, so destroying an open
  // window also sets the quit flag. After a quit message the handle is already null and this is
  // skipped.
  if (window_) DestroyWindow(static_cast<HWND>(window_));
  if (listener_) XCloseHandle(listener_);
  // A window constructed later may have taken the pointer over, and it must stay published.
  if (g_openWindow == this) g_openWindow = nullptr;
}

void ZarnWindow::Create(TLHG::HGSystemConfig* config) {
  WNDCLASSEXW windowClass = {};
  windowClass.cbSize = sizeof windowClass;
  windowClass.style = CS_HREDRAW | CS_VREDRAW;
  windowClass.lpfnWndProc = WindowProcedure;
  windowClass.hInstance = instance_;
  windowClass.hIcon = LoadIconW(instance_, MAKEINTRESOURCEW(100));
  windowClass.hCursor = LoadCursorW(nullptr, IDC_ARROW);
  windowClass.hbrBackground = reinterpret_cast<HBRUSH>(static_cast<std::uintptr_t>(6));
  windowClass.lpszMenuName = u"GLOAMWARD";
  windowClass.lpszClassName = u"GLOAMWARD";
  // The settings file comes first: its windowed size (1280 x 720 by default) is the
  // window's, fitted to the desktop; the window is centred there.
  RecordFolder(CSIDL_PERSONAL, ZarnTitle::SetDocumentsFolder, ZarnTitle::KnownFolder::kSaves);
  RecordFolder(CSIDL_LOCAL_APPDATA, ZarnTitle::SetLocalAppDataFolder, ZarnTitle::KnownFolder::kSettings);
  // Made only after the folders are recorded, since the settings folder is built from the local
  // data folder.
  if (!ZarnIniFileImp::GetInstance()) ZarnIniFileImp::CreateInstance();
  if (const ZarnIniFileImp* settings = ZarnIniFileImp::GetInstance(); settings && windowed_) {
    FitClientSize(settings->GetValue(kSettingWindowWidth), settings->GetValue(kSettingWindowHeight),
                  &currentMode_.width, &currentMode_.height);
  }
  // If registration or creation fails, window_ stays null and the configuration below still
  // receives the null handle along with the size.
  if (RegisterClassExW(&windowClass)) {
    tl_int32 width, height;
    OuterSize(currentMode_.width, currentMode_.height, &width, &height);
    RECT desktop = {0, 0, 0, 0};
    GetWindowRect(GetDesktopWindow(), &desktop);
    // With a 1920-wide desktop at left 0 and an outer width of 1286, x is (1920 - 1286) / 2 = 317.
    // The lower bound of 0 keeps the left edge on screen when the window is wider than the
    // desktop.
    x_ = desktop.left + std::max<tl_int32>(0, (desktop.right - desktop.left - width) / 2);
    y_ = desktop.top + std::max<tl_int32>(0, (desktop.bottom - desktop.top - height) / 2);
    HWND window = CreateWindowExW(0, u"GLOAMWARD", u"GLOAMWARD", kWindowStyle, x_, y_, width, height, nullptr,
                                  nullptr, instance_, nullptr);
    if (window) {
      window_ = window;
      ShowWindow(window, SW_SHOWNORMAL);
      UpdateWindow(window);
    }
  }
  if (config) {
    config->drawDeviceParam.deviceWindow = static_cast<HWND>(window_);
    config->drawDeviceParam.focusWindow = static_cast<HWND>(window_);
    config->drawDeviceParam.windowed = windowed_;
    // The back buffer takes the client size the settings gave.
    TLGR::TLDrawDeviceParam& device = config->drawDeviceParam;
    device.width = device.outputWidthOverride = static_cast<tl_uint32>(currentMode_.width);
    device.height = device.outputHeightOverride = static_cast<tl_uint32>(currentMode_.height);
  }
}

bool ZarnWindow::PumpMessages() {
  MSG message;
  // GetMessageW blocks on an empty queue, so the queue is checked before each call and the frame
  // goes on when nothing waits.
  if (!PeekMessageW(&message, nullptr, 0, 0, PM_NOREMOVE)) return true;
  while (GetMessageW(&message, nullptr, 0, 0) > 0) {
    // The online platform's message filter sees each message first once it has one.
    TranslateMessage(&message);
    DispatchMessageW(&message);
    if (!PeekMessageW(&message, nullptr, 0, 0, PM_NOREMOVE)) return true;
  }
  // Reached when GetMessageW returns 0 for a quit message or -1 for an error; false tells the
  // caller that the window is finished.
  window_ = nullptr;
  return false;
}

void ZarnWindow::SetDisplayMode(const ZarnDisplayMode& mode, TLGR::TLDrawDevice* device, bool windowed) {
  if (!device) return;
  const tl_uint8 flag = windowed ? 1 : 0;
  // The aspect value is not compared, so a mode that differs only there counts as the current one.
  if (flag == windowed_ && mode.width == currentMode_.width && mode.height == currentMode_.height &&
      mode.refreshRate == currentMode_.refreshRate && mode.format == currentMode_.format) {
    return;
  }
  // Measured before the device changes, while the window still has its windowed bounds. If the
  // change fails, currentMode_ keeps this client size with its old refresh rate and format.
  if (windowed_ && window_) {
    RECT outer = {0, 0, 0, 0};
    RECT client = {0, 0, 0, 0};
    if (GetWindowRect(static_cast<HWND>(window_), &outer)) {
      x_ = outer.left;
      y_ = outer.top;
    }
    if (GetClientRect(static_cast<HWND>(window_), &client)) {
      currentMode_.width = client.right - client.left;
      currentMode_.height = client.bottom - client.top;
    }
  }
  const TLGR::TLDisplayMode requested = {static_cast<tl_uint32>(mode.width), static_cast<tl_uint32>(mode.height),
                                         static_cast<tl_uint32>(mode.refreshRate), static_cast<tl_uint32>(mode.format)};
  // The flag and mode are stored only on success, so they keep describing what the device really
  // shows.
  if (device->ChangeDisplayMode(&requested, windowed)) {
    windowed_ = flag;
    currentMode_ = mode;
  }
}

void ZarnWindow::PollNotifications() {
  if (!listener_) return;
  DWORD id = 0;
  ULONG_PTR parameter = 0;
  // Empties the queue of this notification, so the latest 0 or 1 wins; other parameters leave the
  // flag as it was.
  while (XNotifyGetNext(listener_, kOverlayNotification, &id, &parameter)) {
    if (parameter == 0 || parameter == 1) overlay_ = static_cast<tl_int32>(parameter);
  }
}

void ZarnWindow::RequestClose() {
  if (window_) PostMessageW(static_cast<HWND>(window_), WM_CLOSE, 0, 0);
}

ZarnWindow* ZarnWindow::GetInstance() { return g_openWindow; }
tl_int32 ZarnWindow::GetFullScreenModeCount() { return g_fullScreenModeCount; }
// Points to the file-level table, where only the first GetFullScreenModeCount() entries are valid;
// constructing another window refills it.
const ZarnDisplayMode* ZarnWindow::GetFullScreenModes() { return g_fullScreenModes; }
tl_int32 ZarnWindow::GetWindowedModeCount() { return g_windowedModeCount; }
const ZarnDisplayMode* ZarnWindow::GetWindowedModes() { return g_windowedModes; }

}  // namespace NS_ZARN
