// The device presenting into a real window: an X server in memory (Xvfb) with its screen
// in a file, a child run of this program that opens a window there and presents, and a
// screenshot read from the server's screen file. With OpenGL the device draws on the
// window's own context; in the memory-only mode its back buffer is copied into the window.
#include <gtest/gtest.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "Platform/D3D9/D3D9.h"
#include "Platform/D3D9/D3D9Local.h"
#include "Platform/D3D9/tests/D3D9GlTestSupport.h"
#include "Platform/TestSupport/PrivateXServer.h"
#include "Platform/Window/Win32Window.h"

namespace d3d9_window_test {

constexpr std::uint32_t kClear = 0xFF3366CCu;
constexpr std::uint32_t kQuad = 0xFFE01020u;
constexpr int kWidth = 64, kHeight = 48;

LRESULT Procedure(HWND w, UINT m, WPARAM wp, LPARAM lp) { return DefWindowProcW(w, m, wp, lp); }

// Run by the tests below in a child process on the Xvfb display, in the mode that
// GW_D3D9_WINDOW_RENDERER names ("gl" or "memory"): a window at (0, 0) whose back buffer
// is cleared and gets a quad at (8, 8)-(24, 20) (drawn with OpenGL, filled in memory),
// presented whole until the parent has its first screenshot, then its top-left quarter
// stretched over the window (source and destination rectangles) until the parent has
// the second. Then the window goes before the device, which presents once more.
TEST(D3D9Window, DISABLED_PresentInTheXvfbChild) {
  const char* done = getenv("GW_D3D9_SCREENSHOT_DONE");
  const char* mode = getenv("GW_D3D9_WINDOW_RENDERER");
  ASSERT_NE(done, nullptr);
  ASSERT_NE(mode, nullptr);
  const bool gl = std::strcmp(mode, "gl") == 0;
  const std::string first = std::string(done) + ".whole";
  // GW_D3D9_DRAWING: the file written once frames are presented; the parent then ends the
  // X server under the device, which must go on taking calls to its release.
  const char* drawing = getenv("GW_D3D9_DRAWING");
  int presents = 0;
  WindowLocalSetHeadless(false);
  D3D9LocalSetRenderer(gl ? D3D9LocalRenderer::kOpenGl : D3D9LocalRenderer::kMemoryOnly);
  WNDCLASSEXW wc = {};
  wc.cbSize = sizeof wc;
  wc.lpfnWndProc = Procedure;
  wc.lpszClassName = u"GwD3D9WindowTest";
  ASSERT_NE(RegisterClassExW(&wc), 0);
  HWND window = CreateWindowExW(0, u"GwD3D9WindowTest", u"present", 0, 0, 0, kWidth, kHeight, nullptr, nullptr,
                                nullptr, nullptr);
  ASSERT_NE(window, nullptr);
  ShowWindow(window, SW_SHOWNORMAL);
  IDirect3D9* d3d = Direct3DCreate9(D3D_SDK_VERSION);
  ASSERT_NE(d3d, nullptr);
  D3DPRESENT_PARAMETERS pp = {};
  pp.BackBufferWidth = kWidth;
  pp.BackBufferHeight = kHeight;
  pp.BackBufferFormat = D3DFMT_X8R8G8B8;
  pp.SwapEffect = D3DSWAPEFFECT_DISCARD;
  pp.hDeviceWindow = window;
  pp.Windowed = TRUE;
  IDirect3DDevice9* device = nullptr;
  ASSERT_EQ(S_OK, d3d->CreateDevice(0, D3DDEVTYPE_HAL, window, D3DCREATE_HARDWARE_VERTEXPROCESSING, &pp, &device));
  if (gl) {
    ASSERT_TRUE(D3D9LocalUsesGl(device)) << D3D9LocalGlUnavailableReason();
    ASSERT_TRUE(D3D9LocalDrawsOnWindow(device)) << "the device draws with OpenGL, but not on the window";
  } else {
    ASSERT_FALSE(D3D9LocalUsesGl(device));
  }
  IDirect3DVertexShader9* vs = gwtest::VertexShader(device, gwtest::kPassVertexShader);
  IDirect3DPixelShader9* ps = gwtest::PixelShader(device, gwtest::kConstantPixelShader);
  IDirect3DVertexDeclaration9* declaration = gwtest::QuadDeclaration(device);
  device->SetVertexShader(vs);
  device->SetPixelShader(ps);
  device->SetVertexDeclaration(declaration);
  const float red[4] = {0xE0 / 255.0f, 0x10 / 255.0f, 0x20 / 255.0f, 1};
  device->SetPixelShaderConstantF(0, red, 1);
  IDirect3DSurface9* backBuffer = nullptr;
  ASSERT_EQ(S_OK, device->GetBackBuffer(0, 0, 0, &backBuffer));
  const auto start = std::chrono::steady_clock::now();
  while (!std::filesystem::exists(done) && std::chrono::steady_clock::now() - start < std::chrono::seconds(30)) {
    ASSERT_EQ(S_OK, device->Clear(0, nullptr, D3DCLEAR_TARGET, kClear, 1, 0));
    ASSERT_EQ(S_OK, device->BeginScene());
    if (gl) {
      gwtest::DrawQuad(device, kWidth, kHeight, 8, 8, 24, 20, 0);
    } else {
      const RECT quad = {8, 8, 24, 20};
      ASSERT_EQ(S_OK, device->ColorFill(backBuffer, &quad, kQuad));
    }
    ASSERT_EQ(S_OK, device->EndScene());
    const RECT quarter = {0, 0, kWidth / 2, kHeight / 2}, whole = {0, 0, kWidth, kHeight};
    if (std::filesystem::exists(first)) {
      ASSERT_EQ(S_OK, device->Present(&quarter, &whole, nullptr, nullptr));
    } else {
      ASSERT_EQ(S_OK, device->Present(nullptr, nullptr, nullptr, nullptr));
    }
    MSG msg;
    while (PeekMessageW(&msg, nullptr, 0, 0, 1)) DispatchMessageW(&msg);
    if (drawing && ++presents == 5) std::ofstream(drawing) << "drawing";
    if (drawing && WindowLocalIsDisplayLost()) break;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  if (drawing) {
    ASSERT_TRUE(WindowLocalIsDisplayLost()) << "the display was never lost";
    // Calls after the loss: a shader made, a scene drawn under an occlusion query (GL
    // calls the child never made before) and presented.
    IDirect3DPixelShader9* late = gwtest::PixelShader(device, gwtest::kConstantPixelShader);
    EXPECT_NE(late, nullptr);
    if (late) late->Release();
    IDirect3DQuery9* query = nullptr;
    ASSERT_EQ(S_OK, device->CreateQuery(D3DQUERYTYPE_OCCLUSION, &query));
    ASSERT_EQ(S_OK, device->Clear(0, nullptr, D3DCLEAR_TARGET, kClear, 1, 0));
    ASSERT_EQ(S_OK, device->BeginScene());
    ASSERT_EQ(S_OK, query->Issue(D3DISSUE_BEGIN));
    gwtest::DrawQuad(device, kWidth, kHeight, 8, 8, 24, 20, 0);
    ASSERT_EQ(S_OK, query->Issue(D3DISSUE_END));
    ASSERT_EQ(S_OK, device->EndScene());
    DWORD samples = 1;
    EXPECT_EQ(S_OK, query->GetData(&samples, sizeof samples, 0));
    query->Release();
    ASSERT_EQ(S_OK, device->Present(nullptr, nullptr, nullptr, nullptr));
  }
  backBuffer->Release();
  // The window goes first: the device still draws and presents, and is released cleanly.
  // The lost display's window has gone already, closed by the window layer.
  if (drawing) {
    EXPECT_FALSE(IsWindow(window));
  } else {
    ASSERT_TRUE(DestroyWindow(window));
  }
  ASSERT_EQ(S_OK, device->Clear(0, nullptr, D3DCLEAR_TARGET, kClear, 1, 0));
  ASSERT_EQ(S_OK, device->Present(nullptr, nullptr, nullptr, nullptr));
  EXPECT_EQ(0u, D3D9LocalGlErrors(device));
  device->SetVertexShader(nullptr);
  device->SetPixelShader(nullptr);
  device->SetVertexDeclaration(nullptr);
  vs->Release();
  ps->Release();
  declaration->Release();
  EXPECT_EQ(0u, device->Release());
  d3d->Release();
  D3D9LocalClearRendererSetting();
  WindowLocalReset();
  if (drawing) {
    // The libraries over the lost connection would speak to the server at exit.
    std::fflush(nullptr);
    _exit(::testing::Test::HasFailure() ? 1 : 0);
  }
}

std::uint32_t BigEndian(const std::vector<unsigned char>& b, size_t at) {
  return static_cast<std::uint32_t>(b[at]) << 24 | static_cast<std::uint32_t>(b[at + 1]) << 16 |
         static_cast<std::uint32_t>(b[at + 2]) << 8 | b[at + 3];
}

// The screen of the Xvfb screen file (XWD, 32 bits a pixel) as 0xRRGGBB words; empty
// when the file is not (yet) of that shape.
std::vector<std::uint32_t> Screen(const std::string& path, int* width, int* height) {
  std::ifstream in(path, std::ios::binary);
  std::vector<unsigned char> b((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (b.size() < 100) return {};
  const std::uint32_t headerSize = BigEndian(b, 0), bpp = BigEndian(b, 11 * 4), line = BigEndian(b, 12 * 4);
  const std::uint32_t w = BigEndian(b, 4 * 4), h = BigEndian(b, 5 * 4), colours = BigEndian(b, 19 * 4);
  const bool msbFirst = BigEndian(b, 7 * 4) != 0;
  const size_t pixels = headerSize + static_cast<size_t>(colours) * 12;
  if (bpp != 32 || w == 0 || h == 0 || pixels + static_cast<size_t>(line) * h > b.size()) return {};
  std::vector<std::uint32_t> out(static_cast<size_t>(w) * h);
  for (std::uint32_t y = 0; y < h; ++y) {
    for (std::uint32_t x = 0; x < w; ++x) {
      const size_t at = pixels + static_cast<size_t>(y) * line + x * 4;
      const std::uint32_t v = msbFirst ? BigEndian(b, at)
                                       : (b[at] | b[at + 1] << 8 | b[at + 2] << 16 | static_cast<std::uint32_t>(b[at + 3]) << 24);
      out[static_cast<size_t>(y) * w + x] = v & 0xFFFFFFu;
    }
  }
  *width = static_cast<int>(w);
  *height = static_cast<int>(h);
  return out;
}

// Runs the child in the mode on a new Xvfb and checks two screenshots of its window.
void PresentOnXvfb(const char* mode) {
  const char* xvfb = "/usr/bin/Xvfb";
  ASSERT_EQ(access(xvfb, X_OK), 0) << "Xvfb is not installed (scripts/packages.txt lists xvfb)";
  const std::string dir = ::testing::TempDir() + "gw_d3d9_xvfb_" + mode + "_" + std::to_string(getpid());
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir);
  const gwtest::PrivateXServer x = gwtest::StartPrivateXServer(dir);
  ASSERT_GT(x.pid, 0) << "Xvfb did not start";
  const pid_t server = x.pid;
  const std::string display = x.display;
  const std::string done = dir + "/done";

  char self[4096] = {};
  ASSERT_GT(readlink("/proc/self/exe", self, sizeof self - 1), 0);
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    setenv("DISPLAY", display.c_str(), 1);
    unsetenv("SDL_VIDEODRIVER");
    // The X11 video driver's D-Bus library keeps a buffer to the end; leaks are not this
    // child's question.
    setenv("ASAN_OPTIONS", "detect_leaks=0", 1);
    setenv("GW_D3D9_SCREENSHOT_DONE", done.c_str(), 1);
    setenv("GW_D3D9_WINDOW_RENDERER", mode, 1);
    execl(self, self, "--gtest_also_run_disabled_tests", "--gtest_filter=D3D9Window.DISABLED_PresentInTheXvfbChild",
          static_cast<char*>(nullptr));
    _exit(127);
  }
  // Screenshots until the window's pixels show: its top-left pixel is the clear colour
  // and the quad sits at (x0, y0)-(x1, y1) within it.
  auto waitFor = [&](int x0, int y0, int x1, int y1) {
    bool seen = false;
    int width = 0, height = 0;
    const auto start = std::chrono::steady_clock::now();
    while (!seen && std::chrono::steady_clock::now() - start < std::chrono::seconds(25)) {
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
      const std::vector<std::uint32_t> screen = Screen(dir + "/Xvfb_screen0", &width, &height);
      for (int y = 0; y + kHeight <= height && !seen; ++y) {
        for (int x = 0; x + kWidth <= width && !seen; ++x) {
          auto at = [&](int px, int py) { return screen[static_cast<size_t>(py + y) * width + px + x]; };
          seen = at(0, 0) == (kClear & 0xFFFFFFu) && at(x0, y0) == (kQuad & 0xFFFFFFu) &&
                 at(x1 - 1, y1 - 1) == (kQuad & 0xFFFFFFu) && at(x1, y1 - 1) == (kClear & 0xFFFFFFu) &&
                 at(x0 - 1, y0) == (kClear & 0xFFFFFFu) && at(kWidth - 1, kHeight - 1) == (kClear & 0xFFFFFFu);
        }
      }
    }
    return seen;
  };
  const bool whole = waitFor(8, 8, 24, 20);
  std::ofstream(done + ".whole") << "done";
  // The quarter (0, 0)-(32, 24) stretched twice over: the quad at (16, 16)-(48, 40).
  const bool stretched = whole && waitFor(16, 16, 48, 40);
  std::ofstream(done) << "done";
  int status = 0;
  waitpid(child, &status, 0);
  kill(server, SIGTERM);
  waitpid(server, nullptr, 0);
  std::filesystem::remove_all(dir);
  EXPECT_TRUE(whole) << "the presented frame never showed on the Xvfb screen";
  EXPECT_TRUE(stretched) << "the frame presented with rectangles never showed on the Xvfb screen";
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the presenting child failed";
}

// Runs the child with OpenGL on a new Xvfb and kills the server once the child presents:
// the child goes on drawing, presenting and releasing without the server, and ends well.
TEST(D3D9Window, ADeviceOnAWindowGoesOnWhenTheXServerEndsUnderIt) {
  const std::string noGl = D3D9LocalGlUnavailableReason();
  if (!noGl.empty()) GTEST_SKIP() << "no OpenGL context can be made: " << noGl;
  const char* xvfb = "/usr/bin/Xvfb";
  ASSERT_EQ(access(xvfb, X_OK), 0) << "Xvfb is not installed (scripts/packages.txt lists xvfb)";
  const std::string dir = ::testing::TempDir() + "gw_d3d9_xvfb_lost_" + std::to_string(getpid());
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir);
  const gwtest::PrivateXServer x = gwtest::StartPrivateXServer();
  ASSERT_GT(x.pid, 0) << "Xvfb did not start";
  const pid_t server = x.pid;
  const std::string display = x.display;
  const std::string drawing = dir + "/drawing";
  char self[4096] = {};
  ASSERT_GT(readlink("/proc/self/exe", self, sizeof self - 1), 0);
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    setenv("DISPLAY", display.c_str(), 1);
    setenv("SDL_VIDEODRIVER", "x11", 1);
    setenv("ASAN_OPTIONS", "detect_leaks=0", 1);
    setenv("GW_D3D9_SCREENSHOT_DONE", (dir + "/never").c_str(), 1);
    setenv("GW_D3D9_WINDOW_RENDERER", "gl", 1);
    setenv("GW_D3D9_DRAWING", drawing.c_str(), 1);
    execl(self, self, "--gtest_also_run_disabled_tests", "--gtest_filter=D3D9Window.DISABLED_PresentInTheXvfbChild",
          static_cast<char*>(nullptr));
    _exit(127);
  }
  int status = 0;
  bool ended = false;
  auto start = std::chrono::steady_clock::now();
  while (!std::filesystem::exists(drawing) && std::chrono::steady_clock::now() - start < std::chrono::seconds(60)) {
    if ((ended = waitpid(child, &status, WNOHANG) == child)) break;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  const bool drew = std::filesystem::exists(drawing);
  kill(server, SIGKILL);
  waitpid(server, nullptr, 0);
  start = std::chrono::steady_clock::now();
  while (!ended && std::chrono::steady_clock::now() - start < std::chrono::seconds(60)) {
    ended = waitpid(child, &status, WNOHANG) == child;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  if (!ended) {
    kill(child, SIGKILL);
    waitpid(child, &status, 0);
  }
  std::filesystem::remove_all(dir);
  EXPECT_TRUE(drew) << "the child never presented on its window";
  EXPECT_TRUE(ended) << "the child still ran a minute after its X server ended";
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the child failed after the loss";
}

TEST(D3D9Window, FramesDrawnWithOpenGlShowInAScreenshotOfTheWindow) {
  const std::string noGl = D3D9LocalGlUnavailableReason();
  if (!noGl.empty()) GTEST_SKIP() << "no OpenGL context can be made: " << noGl;
  PresentOnXvfb("gl");
}

TEST(D3D9Window, FramesOfTheMemoryOnlyModeShowInAScreenshotOfTheWindow) { PresentOnXvfb("memory"); }

}  // namespace d3d9_window_test
