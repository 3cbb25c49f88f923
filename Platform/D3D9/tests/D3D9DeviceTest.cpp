/*
 * Checks the memory-backed Direct3D 9 device through its ordinary interface, looking at the
 * results by reading surface pixels, the recorded calls and draws, and the counters of the
 * D3D9Local functions. A device test builds a DeviceFixture, drives the device and compares; the
 * fixture's destructor then expects the last release of the device to return 0, so tests release
 * what they made and unbind what they bound. The recording switch and the adapter table belong to
 * the process, not to a device, so a test that changes one puts it back for the tests after it.
 * The call lock is tested by itself with plain threads.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <functional>
#include <fstream>
#include <iterator>
#include <thread>
#include <vector>

#include "Platform/D3D9/D3D9.h"
#include "Platform/D3D9/D3D9Device.h"
#include "Platform/D3D9/D3D9Image.h"
#include "Platform/D3D9/D3D9Local.h"
#include "Platform/D3D9/D3D9TestSupport.h"
#include "Platform/Window/Win32Window.h"

namespace d3d9_device_test {

// A windowed device of the given size with an automatic D24S8 depth buffer.
struct DeviceFixture {
  IDirect3D9* d3d = nullptr;
  IDirect3DDevice9* device = nullptr;
  // Kept after creation because Reset takes it again; DeviceLossAndReset changes the width in it
  // first.
  D3DPRESENT_PARAMETERS pp = {};
  explicit DeviceFixture(UINT w = 8, UINT h = 4, DWORD behaviour = D3DCREATE_HARDWARE_VERTEXPROCESSING) {
    // The window layer is made headless before anything is created, as the device gets no window:
    // the focus window is null and pp names none.
    WindowLocalSetHeadless(true);
    d3d = Direct3DCreate9(D3D_SDK_VERSION);
    pp.BackBufferWidth = w;
    pp.BackBufferHeight = h;
    pp.BackBufferFormat = D3DFMT_X8R8G8B8;
    pp.SwapEffect = D3DSWAPEFFECT_DISCARD;
    pp.Windowed = TRUE;
    pp.EnableAutoDepthStencil = TRUE;
    pp.AutoDepthStencilFormat = D3DFMT_D24S8;
    // An EXPECT, because the ASSERT macros return and cannot stand in a constructor. After a
    // failure device stays null, which the destructor allows for.
    EXPECT_EQ(S_OK, d3d->CreateDevice(0, D3DDEVTYPE_HAL, nullptr, behaviour, &pp, &device));
  }
  ~DeviceFixture() {
    if (device) {
      // This is the leak check of every test that uses the fixture: a reference to the device
      // still held somewhere makes the count differ from 0.
      EXPECT_EQ(0u, device->Release());
    }
    d3d->Release();
    WindowLocalReset();
  }
  // The pointer is borrowed: callers do not release it, and they ask for it again after a Reset,
  // which may give a back buffer of another size.
  IDirect3DSurface9* BackBuffer() {
    IDirect3DSurface9* s = nullptr;
    device->GetBackBuffer(0, 0, 0, &s);
    s->Release();  // the swap chain keeps it
    return s;
  }
};

// Rectangles limit a colour clear and are cut at the surface's edge; depth and stencil clears
// touch their own bits of the shared 32-bit pixel.
TEST(D3D9MemoryDevice, ClearsTargetDepthAndStencilInRects) {
  DeviceFixture f;
  IDirect3DSurface9* bb = f.BackBuffer();
  // A new back buffer is all zero bytes, which the comparison after the rectangle clear relies on
  // for the pixels outside.
  EXPECT_TRUE(gwtest::SurfacePixelsAre(bb, "fresh", [](UINT, UINT) { return 0u; }));
  // Right and bottom are exclusive: the first rectangle covers x 1 and 2 of row 1 alone. On the 8
  // wide target the second is cut to x 6 and 7 of row 0.
  const RECT rects[] = {{1, 1, 3, 2}, {6, 0, 20, 1}};  // the second reaches past the edge
  ASSERT_EQ(S_OK, f.device->Clear(2, rects, D3DCLEAR_TARGET, 0xFF102030u, 1.0f, 0));
  EXPECT_TRUE(gwtest::SurfacePixelsAre(bb, "rects", [](UINT x, UINT y) {
    const bool in = (y == 1 && x >= 1 && x < 3) || (y == 0 && x >= 6);
    return in ? 0xFF102030u : 0u;
  }));
  // A count of one without a rectangle array is refused.
  EXPECT_EQ(D3DERR_INVALIDCALL, f.device->Clear(1, nullptr, D3DCLEAR_TARGET, 0, 1, 0));

  ASSERT_EQ(S_OK, f.device->Clear(0, nullptr, D3DCLEAR_ZBUFFER | D3DCLEAR_STENCIL, 0, 0.5f, 0x1A));
  IDirect3DSurface9* ds = nullptr;
  ASSERT_EQ(S_OK, f.device->GetDepthStencilSurface(&ds));
  // The depth takes the upper 24 bits: 0.5 of 0xFFFFFF is 8388607.5, which rounds to 0x800000, and
  // with the stencil below it the pixel is 0x8000001A.
  EXPECT_EQ((0x800000u << 8) | 0x1A, gwtest::Pixel32(ds, 7, 3));
  // The depth argument of 0.0 must be ignored, since the depth flag is not given.
  ASSERT_EQ(S_OK, f.device->Clear(0, nullptr, D3DCLEAR_STENCIL, 0, 0.0f, 0x02));
  EXPECT_EQ((0x800000u << 8) | 0x02, gwtest::Pixel32(ds, 0, 0)) << "a stencil clear keeps the depth";
  // The automatic depth buffer cannot be locked, which is why its pixels are read through the test
  // helper.
  EXPECT_EQ(D3DERR_INVALIDCALL, ds->LockRect(nullptr, nullptr, 0));
  ds->Release();
}

// Checks the level count, row pitch and locking rules a caller meets when it fills textures
// through LockRect.
TEST(D3D9MemoryDevice, TextureLevelsUseDirect3DsLayout) {
  DeviceFixture f;
  IDirect3DTexture9* dxt = nullptr;
  // A level count of 0 asks for the full chain: each side halves and stops at 1 until both are 1.
  ASSERT_EQ(S_OK, f.device->CreateTexture(8, 2, 0, 0, D3DFMT_DXT1, D3DPOOL_MANAGED, &dxt, nullptr));
  EXPECT_EQ(4u, dxt->GetLevelCount());  // 8x2, 4x1, 2x1, 1x1
  D3DLOCKED_RECT lr;
  ASSERT_EQ(S_OK, dxt->LockRect(0, &lr, nullptr, 0));
  EXPECT_EQ(16, lr.Pitch);  // two 8-byte blocks across
  EXPECT_EQ(D3DERR_INVALIDCALL, dxt->LockRect(0, &lr, nullptr, 0)) << "already locked";
  // The refused second lock leaves the first in force, so one unlock still succeeds.
  EXPECT_EQ(S_OK, dxt->UnlockRect(0));
  ASSERT_EQ(S_OK, dxt->LockRect(3, &lr, nullptr, 0));
  EXPECT_EQ(8, lr.Pitch);  // a 1x1 level still takes a whole block
  dxt->UnlockRect(3);
  dxt->Release();

  IDirect3DTexture9* plain = nullptr;
  ASSERT_EQ(S_OK, f.device->CreateTexture(5, 3, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &plain, nullptr));
  // With a rectangle, pBits points at the rectangle's corner, while the pitch stays that of the
  // whole level, 5 pixels of 4 bytes.
  const RECT r = {2, 1, 4, 3};
  ASSERT_EQ(S_OK, plain->LockRect(0, &lr, &r, 0));
  EXPECT_EQ(20, lr.Pitch);  // row bytes, no padding
  static_cast<std::uint32_t*>(lr.pBits)[0] = 0xAABBCCDDu;
  plain->UnlockRect(0);
  IDirect3DSurface9* level = nullptr;
  ASSERT_EQ(S_OK, plain->GetSurfaceLevel(0, &level));
  // Element 0 of the lock lands at (2, 1), the rectangle's top left, and shows through the level's
  // surface.
  EXPECT_EQ(0xAABBCCDDu, gwtest::Pixel32(level, 2, 1));
  level->Release();
  plain->Release();

  IDirect3DTexture9* target = nullptr;
  ASSERT_EQ(S_OK, f.device->CreateTexture(4, 4, 1, D3DUSAGE_RENDERTARGET, D3DFMT_A8R8G8B8, D3DPOOL_DEFAULT, &target,
                                          nullptr));
  EXPECT_EQ(D3DERR_INVALIDCALL, target->LockRect(0, &lr, nullptr, 0)) << "render targets are not lockable";
  target->Release();
  // Dynamic usage and the managed pool exclude each other in Direct3D 9.
  EXPECT_EQ(D3DERR_INVALIDCALL,
            f.device->CreateTexture(4, 4, 1, D3DUSAGE_DYNAMIC, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &target, nullptr));
}

// Every depth format: a depth clear sets the depth bits (and on D24X8 keeps the low byte),
// a stencil clear keeps the depth; formats without stencil keep their value on a stencil
// clear.
std::uint32_t DepthPixel(IDirect3DSurface9* surface, int x, int y, int bytesPerPixel) {
  std::vector<unsigned char> bytes;
  int pitch = 0;
  if (!D3D9LocalPixels(surface, &bytes, &pitch)) return 0xDEADBEEFu;
  // Starting from zero leaves the upper half clear when a 2-byte format fills just the low half.
  std::uint32_t v = 0;
  std::memcpy(&v, bytes.data() + static_cast<size_t>(y) * pitch + static_cast<size_t>(x) * bytesPerPixel, bytesPerPixel);
  return v;
}

// Runs the same three clears over each depth format: depth with stencil, stencil alone in a
// rectangle, then depth alone.
TEST(D3D9MemoryDevice, DepthClearsOfEveryDepthFormat) {
  struct Case {
    D3DFORMAT format;
    std::uint32_t afterDepth;    // Clear(Z | S, depth 0.5, stencil 0x1A) over zeroed bytes
    std::uint32_t afterStencil;  // then Clear(S, stencil 0x02)
    std::uint32_t mask;          // the bytes the format has
  };
  // Half depth rounds up in each width: 0.5 of 0xFFFF is 32767.5, giving 0x8000, and 32 bits give
  // 0x80000000 in the same way. The 24-bit formats hold 0x800000 above their low byte, which is
  // stencil in D24S8 and stays zero in D24X8.
  const Case cases[] = {
      {D3DFMT_D16, 0x8000u, 0x8000u, 0xFFFFu},
      {D3DFMT_D32, 0x80000000u, 0x80000000u, 0xFFFFFFFFu},
      {D3DFMT_D24X8, 0x800000u << 8, 0x800000u << 8, 0xFFFFFFFFu},
      {D3DFMT_D24S8, (0x800000u << 8) | 0x1A, (0x800000u << 8) | 0x02, 0xFFFFFFFFu},
  };
  for (const Case& c : cases) {
    const int bpp = c.format == D3DFMT_D16 ? 2 : 4;
    auto at = [&](IDirect3DSurface9* ds, int x, int y) { return DepthPixel(ds, x, y, bpp); };
    // Each case gets a new device whose target has the depth surface's size, so a clear without
    // rectangles reaches all 15 pixels.
    DeviceFixture f(5, 3);
    IDirect3DSurface9* ds = nullptr;
    ASSERT_EQ(S_OK, f.device->CreateDepthStencilSurface(5, 3, c.format, D3DMULTISAMPLE_NONE, 0, FALSE, &ds, nullptr));
    ASSERT_EQ(S_OK, f.device->SetDepthStencilSurface(ds));
    ASSERT_EQ(S_OK, f.device->Clear(0, nullptr, D3DCLEAR_ZBUFFER | D3DCLEAR_STENCIL, 0, 0.5f, 0x1A));
    for (int y = 0; y < 3; ++y) {
      for (int x = 0; x < 5; ++x) EXPECT_EQ(c.afterDepth, at(ds, x, y) & c.mask) << c.format << " " << x;
    }
    // The rectangle starts at x 2, so (1, 2) must keep the first stencil value while (4, 2) takes
    // the second.
    const RECT right = {2, 0, 5, 3};
    ASSERT_EQ(S_OK, f.device->Clear(1, &right, D3DCLEAR_STENCIL, 0, 0.0f, 0x02));
    EXPECT_EQ(c.afterDepth, at(ds, 1, 2) & c.mask) << c.format << ": outside the rect";
    EXPECT_EQ(c.afterStencil, at(ds, 4, 2) & c.mask) << c.format;
    ASSERT_EQ(S_OK, f.device->Clear(0, nullptr, D3DCLEAR_ZBUFFER, 0, 1.0f, 0));
    // Depth 1.0 sets every depth bit. In the 24-bit formats the low byte is not depth, so D24S8
    // still shows the 0x02 of the rectangle clear at (4, 0).
    const std::uint32_t full = c.format == D3DFMT_D16 ? 0xFFFFu : c.format == D3DFMT_D32 ? 0xFFFFFFFFu : 0xFFFFFF00u;
    EXPECT_EQ(full | (c.format == D3DFMT_D24S8 ? 0x02u : 0u), at(ds, 4, 0) & c.mask) << c.format;
    // Unbound before the release, so that the device no longer holds the surface when it is given
    // back.
    f.device->SetDepthStencilSurface(nullptr);
    ds->Release();
  }
}

// A stretch in both directions picks, for every destination pixel, the source pixel under
// its centre (point) or blends the four around it (linear), as a direct evaluation does.
TEST(D3D9MemoryDevice, StretchInBothDirectionsMatchesTheDirectFormula) {
  DeviceFixture f;
  IDirect3DSurface9* src = nullptr;
  IDirect3DSurface9* dst = nullptr;
  IDirect3DSurface9* sys = nullptr;
  ASSERT_EQ(S_OK, f.device->CreateRenderTarget(3, 2, D3DFMT_A8R8G8B8, D3DMULTISAMPLE_NONE, 0, FALSE, &src, nullptr));
  ASSERT_EQ(S_OK, f.device->CreateRenderTarget(7, 5, D3DFMT_A8R8G8B8, D3DMULTISAMPLE_NONE, 0, FALSE, &dst, nullptr));
  ASSERT_EQ(S_OK, f.device->CreateOffscreenPlainSurface(3, 2, D3DFMT_A8R8G8B8, D3DPOOL_SYSTEMMEM, &sys, nullptr));
  // A copy of what is written to the source, from which the expected pixels are computed without
  // asking the device.
  std::uint32_t source[2][3];
  D3DLOCKED_RECT lr;
  ASSERT_EQ(S_OK, sys->LockRect(&lr, nullptr, 0));
  for (int y = 0; y < 2; ++y) {
    for (int x = 0; x < 3; ++x) {
      // Each channel gets its own pattern, so swapped channels or axes would show. At (2, 1) alpha
      // is 187, red 80, green 90 and blue 34; no channel leaves its byte.
      source[y][x] = 0x01000000u * (40 * x + 100 * y + 7) + 0x00010000u * (200 - 60 * x) + 0x100u * (90 * y) + 17u * x;
      reinterpret_cast<std::uint32_t*>(static_cast<unsigned char*>(lr.pBits) + y * lr.Pitch)[x] = source[y][x];
    }
  }
  sys->UnlockRect();
  // The targets are created unlockable, so the pixels travel through a system memory surface.
  ASSERT_EQ(S_OK, f.device->UpdateSurface(sys, nullptr, src, nullptr));
  const RECT part = {1, 1, 6, 4};  // 5 x 3 inside the 7 x 5 target
  ASSERT_EQ(S_OK, f.device->StretchRect(src, nullptr, dst, &part, D3DTEXF_POINT));
  for (int y = 0; y < 3; ++y) {
    for (int x = 0; x < 5; ++x) {
      // Scaling the pixel centre back gives the source column: for x 0 to 4 it is 0.3, 0.9, 1.5,
      // 2.1 and 2.7, so columns 0, 0, 1, 2, 2. The three rows take source rows 0, 1, 1.
      const int sx = std::min(2, static_cast<int>((x + 0.5) * 3 / 5)), sy = std::min(1, static_cast<int>((y + 0.5) * 2 / 3));
      EXPECT_EQ(source[sy][sx], gwtest::Pixel32(dst, 1 + x, 1 + y)) << x << "," << y;
    }
  }
  EXPECT_EQ(0u, gwtest::Pixel32(dst, 0, 0)) << "outside the destination rect";
  ASSERT_EQ(S_OK, f.device->StretchRect(src, nullptr, dst, &part, D3DTEXF_LINEAR));
  for (int y = 0; y < 3; ++y) {
    for (int x = 0; x < 5; ++x) {
      // The extra half moves from pixel edges to pixel centres, where a source pixel has its full
      // weight. For x 0 to 4 this gives -0.2, 0.4, 1.0, 1.6 and 2.2, and the clamp turns the ends
      // into 0 and 2, so edge pixels are not blended with anything outside.
      const double cx = std::clamp((x + 0.5) * 3 / 5 - 0.5, 0.0, 2.0), cy = std::clamp((y + 0.5) * 2 / 3 - 0.5, 0.0, 1.0);
      // At the last column or row the second neighbour is the pixel itself, which keeps the index
      // inside the array.
      const int x0 = static_cast<int>(cx), y0 = static_cast<int>(cy), x1 = std::min(x0 + 1, 2), y1 = std::min(y0 + 1, 1);
      std::uint32_t expected = 0;
      for (int c = 0; c < 4; ++c) {
        // One 8-bit channel of a source pixel; the channels are blended apart so that none carries
        // into the next.
        auto at = [&](int px, int py) { return static_cast<double>((source[py][px] >> (8 * c)) & 0xFF); };
        const double top = at(x0, y0) + (at(x1, y0) - at(x0, y0)) * (cx - x0);
        const double bottom = at(x0, y1) + (at(x1, y1) - at(x0, y1)) * (cx - x0);
        // Rounded once, after both directions are blended; rounding each row first could differ by
        // one.
        expected |= static_cast<std::uint32_t>(std::lround(top + (bottom - top) * (cy - y0))) << (8 * c);
      }
      EXPECT_EQ(expected, gwtest::Pixel32(dst, 1 + x, 1 + y)) << x << "," << y;
    }
  }
  sys->Release();
  dst->Release();
  src->Release();
}

// Pins exact pixels for a one-row stretch by two, then checks which surfaces may be the source or
// the target of a copy.
TEST(D3D9MemoryDevice, StretchReadBackAndUpdate) {
  DeviceFixture f;
  IDirect3DSurface9* src = nullptr;
  IDirect3DSurface9* dst = nullptr;
  IDirect3DSurface9* sys = nullptr;
  ASSERT_EQ(S_OK, f.device->CreateRenderTarget(2, 1, D3DFMT_A8R8G8B8, D3DMULTISAMPLE_NONE, 0, FALSE, &src, nullptr));
  ASSERT_EQ(S_OK, f.device->CreateRenderTarget(4, 1, D3DFMT_A8R8G8B8, D3DMULTISAMPLE_NONE, 0, FALSE, &dst, nullptr));
  ASSERT_EQ(S_OK, f.device->CreateOffscreenPlainSurface(2, 1, D3DFMT_A8R8G8B8, D3DPOOL_SYSTEMMEM, &sys, nullptr));
  D3DLOCKED_RECT lr;
  ASSERT_EQ(S_OK, sys->LockRect(&lr, nullptr, 0));
  static_cast<std::uint32_t*>(lr.pBits)[0] = 0x00000000u;
  static_cast<std::uint32_t*>(lr.pBits)[1] = 0x80FF4000u;
  sys->UnlockRect();
  ASSERT_EQ(S_OK, f.device->UpdateSurface(sys, nullptr, src, nullptr));

  ASSERT_EQ(S_OK, f.device->StretchRect(src, nullptr, dst, nullptr, D3DTEXF_POINT));
  // Point sampling doubles each source pixel: the centres fall at 0.25, 0.75, 1.25 and 1.75, so
  // columns 0, 0, 1, 1.
  EXPECT_TRUE(gwtest::SurfacePixelsAre(dst, "point", [](UINT x, UINT) { return x < 2 ? 0u : 0x80FF4000u; }));
  ASSERT_EQ(S_OK, f.device->StretchRect(src, nullptr, dst, nullptr, D3DTEXF_LINEAR));
  // Destination centres 0.5, 1.5, 2.5, 3.5 fall at source -0.25, 0.25, 0.75, 1.25.
  const std::uint32_t linear[] = {0u, 0x20401000u, 0x60BF3000u, 0x80FF4000u};
  // The outer two clamp to the end pixels, and the inner two take 0.25 and 0.75 of the second. For
  // red, 255 gives 63.75 and 191.25, rounded to 0x40 and 0xBF; for alpha, 0x80 gives 0x20 and
  // 0x60.
  EXPECT_TRUE(gwtest::SurfacePixelsAre(dst, "linear", [&](UINT x, UINT) { return linear[x]; }));
  // StretchRect does not take a system memory surface as its source.
  EXPECT_EQ(D3DERR_INVALIDCALL, f.device->StretchRect(sys, nullptr, dst, nullptr, D3DTEXF_POINT));

  // Back from the target into system memory.
  ASSERT_EQ(S_OK, f.device->Clear(0, nullptr, D3DCLEAR_TARGET, 0x01020304u, 1, 0));
  IDirect3DSurface9* small = nullptr;
  ASSERT_EQ(S_OK, f.device->CreateOffscreenPlainSurface(8, 4, D3DFMT_X8R8G8B8, D3DPOOL_SYSTEMMEM, &small, nullptr));
  ASSERT_EQ(S_OK, f.device->GetRenderTargetData(f.BackBuffer(), small));
  // The byte X8R8G8B8 leaves unused is carried along too, so the 0x01 of the clear colour arrives.
  EXPECT_EQ(0x01020304u, gwtest::Pixel32(small, 7, 3));
  EXPECT_EQ(D3DERR_INVALIDCALL, f.device->GetRenderTargetData(src, small)) << "another size";
  for (IDirect3DSurface9* s : {src, dst, sys, small}) s->Release();
}

// A whole-surface clear is written when the pixels are next looked at: every way of
// looking (the pixel view, a lock, a partial clear over it, a stretch out of it, a
// stencil clear keeping the depth) sees the cleared value, and a later clear wins.
TEST(D3D9MemoryDevice, WholeClearsSeenByEveryLaterReader) {
  DeviceFixture f;
  IDirect3DSurface9* bb = f.BackBuffer();
  ASSERT_EQ(S_OK, f.device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF0000FFu, 1.0f, 0));
  // Both clears cover the whole target, and just the second colour may be seen.
  ASSERT_EQ(S_OK, f.device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF102030u, 1.0f, 0));
  EXPECT_TRUE(gwtest::SurfacePixelsAre(bb, "whole", [](UINT, UINT) { return 0xFF102030u; }));
  // A rectangle past every edge covers the surface too; a partial clear over a whole one.
  const RECT all = {-2, -2, 40, 40};
  ASSERT_EQ(S_OK, f.device->Clear(1, &all, D3DCLEAR_TARGET, 0xFF405060u, 1.0f, 0));
  const RECT corner = {0, 0, 2, 1};
  ASSERT_EQ(S_OK, f.device->Clear(1, &corner, D3DCLEAR_TARGET, 0xFF000001u, 1.0f, 0));
  // The earlier whole clear must be in the pixels before the corner is written over it; otherwise
  // the rest would show an older colour.
  EXPECT_TRUE(gwtest::SurfacePixelsAre(bb, "corner over whole", [](UINT x, UINT y) {
    return y == 0 && x < 2 ? 0xFF000001u : 0xFF405060u;
  }));

  // Out of a cleared target into another, whole (any size, point or linear) and in part.
  IDirect3DSurface9* src = nullptr;
  IDirect3DSurface9* dst = nullptr;
  ASSERT_EQ(S_OK, f.device->CreateRenderTarget(4, 2, D3DFMT_A8R8G8B8, D3DMULTISAMPLE_NONE, 0, FALSE, &src, nullptr));
  ASSERT_EQ(S_OK, f.device->CreateRenderTarget(8, 4, D3DFMT_X8R8G8B8, D3DMULTISAMPLE_NONE, 0, FALSE, &dst, nullptr));
  ASSERT_EQ(S_OK, f.device->SetRenderTarget(0, src));
  // One colour throughout, so point and linear must give the same result at any size.
  ASSERT_EQ(S_OK, f.device->Clear(0, nullptr, D3DCLEAR_TARGET, 0x80C0FF10u, 1.0f, 0));
  for (D3DTEXTUREFILTERTYPE filter : {D3DTEXF_POINT, D3DTEXF_LINEAR}) {
    // Zeroed before each stretch, so the result of the previous filter cannot pass for this one's.
    ASSERT_EQ(S_OK, f.device->ColorFill(dst, nullptr, 0u));
    ASSERT_EQ(S_OK, f.device->StretchRect(src, nullptr, dst, nullptr, filter));
    EXPECT_TRUE(gwtest::SurfacePixelsAre(dst, "stretched whole", [](UINT, UINT) { return 0x80C0FF10u; }));
  }
  // A quarter of the 8x4 destination; the other pixels must keep the fill.
  const RECT left = {0, 0, 4, 2};
  ASSERT_EQ(S_OK, f.device->ColorFill(dst, nullptr, 0u));
  ASSERT_EQ(S_OK, f.device->StretchRect(src, nullptr, dst, &left, D3DTEXF_POINT));
  EXPECT_TRUE(gwtest::SurfacePixelsAre(dst, "stretched in part", [](UINT x, UINT y) {
    return x < 4 && y < 2 ? 0x80C0FF10u : 0u;
  }));
  // Puts the back buffer back, as the clears below are meant for it and src must be unbound before
  // it is released.
  ASSERT_EQ(S_OK, f.device->SetRenderTarget(0, bb));

  // A lockable surface's lock after a clear of the depth buffer's bytes: the lock sees
  // the clear; a depth clear keeps a whole stencil clear's bits.
  ASSERT_EQ(S_OK, f.device->Clear(0, nullptr, D3DCLEAR_ZBUFFER | D3DCLEAR_STENCIL, 0, 0.25f, 0x33));
  // Depth 1.0 replaces the 0.25 but not the 0x33 set along with it, so the pixel becomes
  // 0xFFFFFF33.
  ASSERT_EQ(S_OK, f.device->Clear(0, nullptr, D3DCLEAR_ZBUFFER, 0, 1.0f, 0));
  IDirect3DSurface9* ds = nullptr;
  ASSERT_EQ(S_OK, f.device->GetDepthStencilSurface(&ds));
  EXPECT_EQ((0xFFFFFFu << 8) | 0x33, gwtest::Pixel32(ds, 5, 2)) << "the depth clear keeps the stencil";
  ds->Release();
  IDirect3DSurface9* sys = nullptr;
  ASSERT_EQ(S_OK, f.device->CreateOffscreenPlainSurface(8, 4, D3DFMT_X8R8G8B8, D3DPOOL_SYSTEMMEM, &sys, nullptr));
  ASSERT_EQ(S_OK, f.device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF0A0B0Cu, 1.0f, 0));
  ASSERT_EQ(S_OK, f.device->GetRenderTargetData(bb, sys));
  D3DLOCKED_RECT lr;
  ASSERT_EQ(S_OK, sys->LockRect(&lr, nullptr, D3DLOCK_READONLY));
  // The pitch is in bytes and the index in pixels: with a pitch of 32, 3 * 32 / 4 + 7 is 31, the
  // last pixel of the 8x4 surface.
  EXPECT_EQ(0xFF0A0B0Cu, static_cast<const std::uint32_t*>(lr.pBits)[3 * lr.Pitch / 4 + 7]);
  sys->UnlockRect();
  for (IDirect3DSurface9* s : {src, dst, sys}) s->Release();
}

// A copy over a whole target that already holds the same source's last whole copy is
// not made again; whatever changed on either side in between (the source cleared in part
// or locked and written, the destination cleared whole or filled in part, another source
// rectangle, another filter) shows in the next copy's pixels.
TEST(D3D9MemoryDevice, RepeatedWholeCopiesShowEveryChange) {
  DeviceFixture f;
  IDirect3DSurface9* bb = f.BackBuffer();
  IDirect3DSurface9* src = nullptr;
  IDirect3DSurface9* dst = nullptr;
  // Created lockable, unlike the other targets here, because one case writes the source through a
  // lock.
  ASSERT_EQ(S_OK, f.device->CreateRenderTarget(4, 2, D3DFMT_A8R8G8B8, D3DMULTISAMPLE_NONE, 0, TRUE, &src, nullptr));
  ASSERT_EQ(S_OK, f.device->CreateRenderTarget(4, 2, D3DFMT_X8R8G8B8, D3DMULTISAMPLE_NONE, 0, FALSE, &dst, nullptr));
  // The source: two colours, so that no copy of it is one fill.
  const RECT leftHalf = {0, 0, 2, 2};
  // Leaves the source bound as the first target, so a case that clears another surface has to bind
  // that one itself.
  auto paintSource = [&](std::uint32_t whole, std::uint32_t left) {
    ASSERT_EQ(S_OK, f.device->SetRenderTarget(0, src));
    ASSERT_EQ(S_OK, f.device->Clear(0, nullptr, D3DCLEAR_TARGET, whole, 1.0f, 0));
    ASSERT_EQ(S_OK, f.device->Clear(1, &leftHalf, D3DCLEAR_TARGET, left, 1.0f, 0));
  };
  auto halves = [](std::uint32_t left, std::uint32_t right) {
    // Captures by value, since the returned function is kept in the case table after the
    // parameters are gone.
    return [=](UINT x, UINT) { return x < 2 ? left : right; };
  };
  paintSource(0xFF0000AAu, 0xFF00AA00u);
  const RECT rightColumn = {3, 0, 4, 2};
  // One change made between two copies, and the pixels the second copy must show.
  struct Case {
    const char* name;
    std::function<void()> between;  // after the first copy, before the second
    // Null takes the whole source; the first copy always does, so a rectangle here makes the
    // second copy a different one.
    const RECT* sourceRect;
    D3DTEXTUREFILTERTYPE filter;
    std::function<std::uint32_t(UINT, UINT)> want;
  };
  const RECT rightHalf = {2, 0, 4, 2};
  const Case cases[] = {
      {"unchanged", [] {}, nullptr, D3DTEXF_POINT, halves(0xFF00AA00u, 0xFF0000AAu)},
      {"destination cleared whole",
       [&] {
         ASSERT_EQ(S_OK, f.device->SetRenderTarget(0, dst));
         ASSERT_EQ(S_OK, f.device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF777777u, 1.0f, 0));
       },
       nullptr, D3DTEXF_POINT, halves(0xFF00AA00u, 0xFF0000AAu)},
      {"destination filled in part", [&] { ASSERT_EQ(S_OK, f.device->ColorFill(dst, &rightColumn, 0xFF123456u)); },
       nullptr, D3DTEXF_POINT, halves(0xFF00AA00u, 0xFF0000AAu)},
      {"source cleared in part",
       [&] {
         ASSERT_EQ(S_OK, f.device->SetRenderTarget(0, src));
         ASSERT_EQ(S_OK, f.device->Clear(1, &leftHalf, D3DCLEAR_TARGET, 0xFFCC0000u, 1.0f, 0));
       },
       nullptr, D3DTEXF_POINT, halves(0xFFCC0000u, 0xFF0000AAu)},
      {"source locked and written",
       [&] {
         D3DLOCKED_RECT lr;
         ASSERT_EQ(S_OK, src->LockRect(&lr, &rightColumn, 0));
         for (int y = 0; y < 2; ++y) {
           const std::uint32_t v = 0xFF00FFFFu;
           // The lock covers column 3 alone and pBits starts there, so one pixel is written in
           // each row and column 2 keeps its colour.
           std::memcpy(static_cast<unsigned char*>(lr.pBits) + y * lr.Pitch, &v, 4);
         }
         ASSERT_EQ(S_OK, src->UnlockRect());
       },
       nullptr, D3DTEXF_POINT,
       [](UINT x, UINT) { return x < 2 ? 0xFF00AA00u : x == 2 ? 0xFF0000AAu : 0xFF00FFFFu; }},
      {"another source rectangle", [] {}, &rightHalf, D3DTEXF_POINT, halves(0xFF0000AAu, 0xFF0000AAu)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Repainting undoes what the previous case did to the source, so each case starts from the
    // same two colours.
    paintSource(0xFF0000AAu, 0xFF00AA00u);
    ASSERT_EQ(S_OK, f.device->StretchRect(src, nullptr, dst, nullptr, D3DTEXF_POINT));
    c.between();
    ASSERT_EQ(S_OK, f.device->StretchRect(src, c.sourceRect, dst, nullptr, c.filter));
    // Had the second copy been skipped wrongly, the destination would still hold the first copy or
    // the change made to it.
    EXPECT_TRUE(gwtest::SurfacePixelsAre(dst, c.name, c.want));
    // Copied again with nothing between, the pixels stay.
    ASSERT_EQ(S_OK, f.device->StretchRect(src, c.sourceRect, dst, nullptr, c.filter));
    EXPECT_TRUE(gwtest::SurfacePixelsAre(dst, c.name, c.want));
  }
  // A stretch out of the same source into the same destination by another filter.
  paintSource(0xFF000000u, 0xFFFFFFFFu);
  IDirect3DSurface9* wide = nullptr;
  ASSERT_EQ(S_OK, f.device->CreateRenderTarget(8, 1, D3DFMT_A8R8G8B8, D3DMULTISAMPLE_NONE, 0, FALSE, &wide, nullptr));
  // Point sampling makes pixel 3 plain white: its centre falls at 1.75, in source column 1.
  ASSERT_EQ(S_OK, f.device->StretchRect(src, nullptr, wide, nullptr, D3DTEXF_POINT));
  ASSERT_EQ(S_OK, f.device->StretchRect(src, nullptr, wide, nullptr, D3DTEXF_LINEAR));
  // In the linear stretch pixel 3 lies at 3.5 / 2 - 0.5 = 1.25, between the white column 1 and the
  // black column 2, so it is a grey. Plain white would mean the point copy was still there.
  const std::uint32_t middle = gwtest::Pixel32(wide, 3, 0);
  EXPECT_NE(0xFFFFFFFFu, middle) << "the linear stretch blends the two halves at their border";
  EXPECT_NE(0xFF000000u, middle);
  ASSERT_EQ(S_OK, f.device->SetRenderTarget(0, bb));
  for (IDirect3DSurface9* s : {src, dst, wide}) s->Release();
}

// Walks the device through its states: working, lost, waiting for a reset and working again, and
// shows which objects stand in the way of the reset.
TEST(D3D9MemoryDevice, DeviceLossAndReset) {
  DeviceFixture f;
  EXPECT_EQ(S_OK, f.device->TestCooperativeLevel());
  D3D9LocalLoseDevice(f.device);
  EXPECT_EQ(D3DERR_DEVICELOST, f.device->TestCooperativeLevel());
  EXPECT_EQ(D3DERR_DEVICELOST, f.device->Present(nullptr, nullptr, nullptr, nullptr));
  // While the device is lost even the reset is refused; it can succeed once the loss has ended.
  EXPECT_EQ(D3DERR_DEVICELOST, f.device->Reset(&f.pp));
  D3D9LocalEndDeviceLoss(f.device);
  EXPECT_EQ(D3DERR_DEVICENOTRESET, f.device->TestCooperativeLevel());

  // The managed texture is held through the whole reset and must not block it.
  IDirect3DTexture9* managed = nullptr;
  IDirect3DSurface9* target = nullptr;
  ASSERT_EQ(S_OK, f.device->CreateTexture(2, 2, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &managed, nullptr));
  ASSERT_EQ(S_OK, f.device->CreateRenderTarget(2, 2, D3DFMT_A8R8G8B8, D3DMULTISAMPLE_NONE, 0, 0, &target, nullptr));
  // The render target counts; the managed texture does not.
  EXPECT_EQ(1u, D3D9LocalLiveDefaultPoolObjects(f.device));
  EXPECT_EQ(D3DERR_INVALIDCALL, f.device->Reset(&f.pp)) << "a default-pool object lives";
  IDirect3DSurface9* bb = nullptr;
  // Called directly and not through the fixture's helper, because here the reference has to be
  // kept.
  f.device->GetBackBuffer(0, 0, 0, &bb);
  target->Release();
  EXPECT_EQ(D3DERR_INVALIDCALL, f.device->Reset(&f.pp)) << "the back buffer is still held";
  bb->Release();

  f.pp.BackBufferWidth = 16;
  ASSERT_EQ(S_OK, f.device->Reset(&f.pp));
  EXPECT_EQ(S_OK, f.device->TestCooperativeLevel());
  D3DSURFACE_DESC d;
  f.BackBuffer()->GetDesc(&d);
  EXPECT_EQ(16u, d.Width);
  EXPECT_EQ(S_OK, f.device->Present(nullptr, nullptr, nullptr, nullptr));
  // The present refused during the loss is not counted.
  EXPECT_EQ(1u, D3D9LocalPresentCount(f.device));
  managed->Release();
}

// The log shows a rectangle as left, top, right and bottom, and a missing argument as null.
TEST(D3D9MemoryDevice, PresentLogsItsRectanglesAndWindow) {
  DeviceFixture f;
  // Drops the calls made so far, so the log can be compared as a whole.
  D3D9LocalClearCalls(f.device);
  const RECT source = {0, 2, 8, 4};
  ASSERT_EQ(S_OK, f.device->Present(nullptr, nullptr, nullptr, nullptr));
  ASSERT_EQ(S_OK, f.device->Present(&source, nullptr, nullptr, nullptr));
  char window[64];
  // What %p prints for null differs between C libraries, so the expected text is built with the
  // same format.
  std::snprintf(window, sizeof window, "%p", static_cast<void*>(nullptr));
  EXPECT_EQ((std::vector<std::string>{std::string("Present(null,null,") + window + ")",
                                      std::string("Present([0 2 8 4],null,") + window + ")"}),
            D3D9LocalCalls(f.device));
  EXPECT_EQ(2u, D3D9LocalPresentCount(f.device));
}

// With recording off a device keeps neither calls nor draws (a running program's device
// would grow by every call of every frame); on again, both are kept again.
TEST(D3D9MemoryDevice, RecordingOffKeepsNoCallsOrDraws) {
  DeviceFixture f;
  IDirect3DVertexBuffer9* vb = nullptr;
  IDirect3DVertexDeclaration9* decl = nullptr;
  // One position of three floats, 12 bytes as in the stride below, then the closing element with
  // stream 0xFF.
  const D3DVERTEXELEMENT9 elements[] = {{0, 0, 2, 0, 0, 0}, {0xFF, 0, D3DDECLTYPE_UNUSED, 0, 0, 0}};
  ASSERT_EQ(S_OK, f.device->CreateVertexBuffer(64, 0, 0, D3DPOOL_MANAGED, &vb, nullptr));
  ASSERT_EQ(S_OK, f.device->CreateVertexDeclaration(elements, &decl));
  f.device->SetVertexDeclaration(decl);
  f.device->SetStreamSource(0, vb, 0, 12);
  auto frame = [&] {
    f.device->Clear(0, nullptr, D3DCLEAR_TARGET, 0, 1.0f, 0);
    f.device->BeginScene();
    f.device->DrawPrimitive(D3DPT_TRIANGLELIST, 0, 1);
    f.device->EndScene();
    f.device->Present(nullptr, nullptr, nullptr, nullptr);
  };
  D3D9LocalClearCalls(f.device);
  EXPECT_TRUE(D3D9LocalIsRecording());
  // The switch takes no device and so holds for the whole process; it is turned on again below, as
  // later tests read the logs.
  D3D9LocalSetRecording(false);
  EXPECT_FALSE(D3D9LocalIsRecording());
  for (int i = 0; i < 100; ++i) frame();
  EXPECT_TRUE(D3D9LocalCalls(f.device).empty());
  EXPECT_TRUE(D3D9LocalDraws(f.device).empty());
  EXPECT_EQ(100u, D3D9LocalPresentCount(f.device)) << "the device works as before";
  D3D9LocalSetRecording(true);
  frame();
  // One frame makes five calls: Clear, BeginScene, DrawPrimitive, EndScene and Present. The draw
  // is therefore at index 2.
  EXPECT_EQ(5u, D3D9LocalCalls(f.device).size());
  ASSERT_EQ(1u, D3D9LocalDraws(f.device).size());
  // The draw's text is in the log and in its record as before the device stopped keeping them.
  EXPECT_EQ("DrawPrimitive(4,0,1)", D3D9LocalDraws(f.device)[0].call);
  EXPECT_EQ("DrawPrimitive(4,0,1)", D3D9LocalCalls(f.device)[2]);
  f.device->SetStreamSource(0, nullptr, 0, 0);
  f.device->SetVertexDeclaration(nullptr);
  vb->Release();
  decl->Release();
}

// Binding the object a slot already holds, again and again, leaves the slot holding it
// once: it outlives the caller's last reference while bound and goes when unbound (a
// hold lost or kept too many shows here as a freed object read or a leak), and each call
// is logged as before.
TEST(D3D9MemoryDevice, BindingTheBoundObjectAgainKeepsOneHold) {
  DeviceFixture f;
  IDirect3DTexture9* texture = nullptr;
  IDirect3DSurface9* target = nullptr;
  IDirect3DVertexBuffer9* vb = nullptr;
  ASSERT_EQ(S_OK, f.device->CreateTexture(2, 2, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &texture, nullptr));
  ASSERT_EQ(S_OK, f.device->CreateRenderTarget(2, 2, D3DFMT_A8R8G8B8, D3DMULTISAMPLE_NONE, 0, 0, &target, nullptr));
  ASSERT_EQ(S_OK, f.device->CreateVertexBuffer(64, 0, 0, D3DPOOL_MANAGED, &vb, nullptr));
  D3D9LocalClearCalls(f.device);
  for (int i = 0; i < 3; ++i) {
    ASSERT_EQ(S_OK, f.device->SetTexture(0, texture));
    ASSERT_EQ(S_OK, f.device->SetRenderTarget(1, target));
    ASSERT_EQ(S_OK, f.device->SetStreamSource(0, vb, 0, 16));
  }
  EXPECT_EQ(9u, D3D9LocalCalls(f.device).size()) << "every call is logged, a repeated one too";
  // The count returned is that of the caller's references alone; the slots' holds are kept apart,
  // so 0 does not mean that the object is gone.
  EXPECT_EQ(0u, texture->Release());
  EXPECT_EQ(0u, target->Release());
  EXPECT_EQ(0u, vb->Release());

  IDirect3DBaseTexture9* bound = nullptr;
  ASSERT_EQ(S_OK, f.device->GetTexture(0, &bound));
  ASSERT_EQ(static_cast<IDirect3DBaseTexture9*>(texture), bound);
  EXPECT_EQ(1u, bound->GetLevelCount()) << "the bound texture lives on";
  // GetTexture gave the caller a new reference, which has to be returned.
  bound->Release();
  IDirect3DSurface9* boundTarget = nullptr;
  ASSERT_EQ(S_OK, f.device->GetRenderTarget(1, &boundTarget));
  D3DSURFACE_DESC desc = {};
  ASSERT_EQ(S_OK, boundTarget->GetDesc(&desc));
  EXPECT_EQ(2u, desc.Width) << "the bound target lives on";
  boundTarget->Release();
  // The target is still bound to slot 1, yet it is not counted, since just the device holds it.
  EXPECT_EQ(0u, D3D9LocalLiveDefaultPoolObjects(f.device)) << "the caller holds none of them";

  // Unbinding drops the last holds, so the three objects end here.
  f.device->SetTexture(0, nullptr);
  f.device->SetRenderTarget(1, nullptr);
  f.device->SetStreamSource(0, nullptr, 0, 0);
}

// A screenshot is the back buffer of the next present only, as it was presented; a file
// that cannot be written is reported, not a crash.
TEST(D3D9MemoryDevice, CaptureNextPresentWritesThatPresentsBackBuffer) {
  DeviceFixture f(16, 8);
  const std::string path = ::testing::TempDir() + "d3d9_capture.png";
  // Removes a picture left by an earlier run, so the file read below must come from this one.
  std::remove(path.c_str());
  // The result is -1 until a requested capture has been tried, then 1 for a written file and 0 for
  // a failed one.
  EXPECT_EQ(-1, D3D9LocalPresentCaptureResult());
  D3D9LocalCaptureNextPresent(path.c_str());
  EXPECT_EQ(-1, D3D9LocalPresentCaptureResult()) << "waiting for the present";
  ASSERT_EQ(S_OK, f.device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF3366CCu, 1.0f, 0));
  ASSERT_EQ(S_OK, f.device->Present(nullptr, nullptr, nullptr, nullptr));
  EXPECT_EQ(1, D3D9LocalPresentCaptureResult());
  // A second colour is presented afterwards; if the request outlived its present, the file would
  // be black.
  ASSERT_EQ(S_OK, f.device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF000000u, 1.0f, 0));
  ASSERT_EQ(S_OK, f.device->Present(nullptr, nullptr, nullptr, nullptr));  // not captured
  std::ifstream in(path, std::ios::binary);
  const std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  d3d9img::Image image;
  ASSERT_EQ(S_OK, d3d9img::ReadPng(bytes.data(), bytes.size(), &image));
  EXPECT_EQ(16u, image.width);
  EXPECT_EQ(8u, image.height);
  // Brings the picture to four bytes per pixel, which the copies of the first and last pixel below
  // depend on.
  ASSERT_TRUE(d3d9img::ConvertTo(&image, D3DFMT_A8R8G8B8));
  std::uint32_t first = 0, last = 0;
  std::memcpy(&first, image.Level(0, 0).data(), 4);
  std::memcpy(&last, image.Level(0, 0).data() + image.Level(0, 0).size() - 4, 4);
  EXPECT_EQ(0xFF3366CCu, first);
  EXPECT_EQ(0xFF3366CCu, last);
  std::remove(path.c_str());

  D3D9LocalCaptureNextPresent((::testing::TempDir() + "no-such-folder/shot.png").c_str());
  // The present itself succeeds; the failed write shows in the capture result alone.
  ASSERT_EQ(S_OK, f.device->Present(nullptr, nullptr, nullptr, nullptr));
  EXPECT_EQ(0, D3D9LocalPresentCaptureResult());
}

// A recorded draw keeps the states and bindings in force when it was made, so it can be checked
// after the scene has ended.
TEST(D3D9MemoryDevice, DrawsAreRecordedWithTheirState) {
  DeviceFixture f;
  IDirect3DVertexBuffer9* vb = nullptr;
  IDirect3DVertexDeclaration9* decl = nullptr;
  const D3DVERTEXELEMENT9 elements[] = {{0, 0, 2, 0, 0, 0}, {0xFF, 0, D3DDECLTYPE_UNUSED, 0, 0, 0}};
  ASSERT_EQ(S_OK, f.device->CreateVertexBuffer(64, 0, 0, D3DPOOL_MANAGED, &vb, nullptr));
  ASSERT_EQ(S_OK, f.device->CreateVertexDeclaration(elements, &decl));
  UINT count = 0;
  decl->GetDeclaration(nullptr, &count);
  // The count includes the closing element.
  EXPECT_EQ(2u, count);
  f.device->SetStreamSource(0, vb, 12, 16);
  f.device->SetVertexDeclaration(decl);
  f.device->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
  // Refused before BeginScene and not recorded either, which is why one draw is found below.
  EXPECT_EQ(D3DERR_INVALIDCALL, f.device->DrawPrimitive(D3DPT_TRIANGLELIST, 0, 2)) << "outside a scene";
  ASSERT_EQ(S_OK, f.device->BeginScene());
  ASSERT_EQ(S_OK, f.device->DrawPrimitive(D3DPT_TRIANGLELIST, 0, 2));
  ASSERT_EQ(S_OK, f.device->EndScene());
  vb->Release();  // the binding keeps the buffer
  decl->Release();
  const std::vector<D3D9LocalDraw> draws = D3D9LocalDraws(f.device);
  ASSERT_EQ(1u, draws.size());
  EXPECT_EQ("DrawPrimitive(4,0,2)", draws[0].call);
  EXPECT_EQ(D3DCULL_NONE, draws[0].renderStates[D3DRS_CULLMODE]);
  // Only the addresses are compared; the buffer lives on through its binding.
  EXPECT_EQ(vb, draws[0].streams[0]);
  EXPECT_EQ(12u, draws[0].offsets[0]);
  EXPECT_EQ(16u, draws[0].strides[0]);
  EXPECT_EQ(decl, draws[0].declaration);
  const std::vector<std::string> calls = D3D9LocalCalls(f.device);
  // The log writes states and values as numbers: 22 is D3DRS_CULLMODE and 1 is D3DCULL_NONE.
  EXPECT_NE(std::find(calls.begin(), calls.end(), "SetRenderState(22,1)"), calls.end());
  f.device->SetStreamSource(0, nullptr, 0, 0);  // lets the buffer go
  f.device->SetVertexDeclaration(nullptr);
}

// Unrecorded, a set of the value a state already holds takes a shorter way; whatever way a
// set takes, the device holds the last value set, from any thread, before and after a
// reset, and the next recorded draw shows it.
TEST(D3D9MemoryDevice, UnrecordedStateSetsKeepTheLastValueFromEveryThread) {
  // Created as multithreaded, because two threads set states on it at once below.
  DeviceFixture f(8, 4, D3DCREATE_HARDWARE_VERTEXPROCESSING | D3DCREATE_MULTITHREADED);
  D3D9LocalSetRecording(false);
  struct RenderSet {
    D3DRENDERSTATETYPE state;
    DWORD value;
    HRESULT result;
  };
  const RenderSet renderSets[] = {
      {D3DRS_CULLMODE, D3DCULL_CCW, S_OK},    // the default again
      {D3DRS_CULLMODE, D3DCULL_NONE, S_OK},   // a change
      {D3DRS_CULLMODE, D3DCULL_NONE, S_OK},   // the same again
      {D3DRS_ZENABLE, 1, S_OK},               // the default with a depth buffer
      {D3DRS_ZENABLE, 0, S_OK},
      {static_cast<D3DRENDERSTATETYPE>(kD3DRenderStateCount), 0, D3DERR_INVALIDCALL},
  };
  // The rows run in order, as repeats and changes depend on the value before them. The last row
  // uses the first number past the valid states and must be refused.
  for (const RenderSet& set : renderSets) EXPECT_EQ(set.result, f.device->SetRenderState(set.state, set.value));
  // Not a value expected below, so a getter that wrote nothing would be noticed.
  DWORD value = 7;
  EXPECT_EQ(S_OK, f.device->GetRenderState(D3DRS_CULLMODE, &value));
  EXPECT_EQ(DWORD{D3DCULL_NONE}, value);
  EXPECT_EQ(S_OK, f.device->GetRenderState(D3DRS_ZENABLE, &value));
  EXPECT_EQ(0u, value);
  EXPECT_EQ(S_OK, f.device->SetSamplerState(3, D3DSAMP_MAGFILTER, D3DTEXF_POINT)) << "the default";
  EXPECT_EQ(S_OK, f.device->SetSamplerState(3, D3DSAMP_MINFILTER, D3DTEXF_LINEAR));
  EXPECT_EQ(S_OK, f.device->SetSamplerState(3, D3DSAMP_MINFILTER, D3DTEXF_LINEAR));
  EXPECT_EQ(D3DERR_INVALIDCALL, f.device->SetSamplerState(16 + 300, D3DSAMP_MINFILTER, 0)) << "no such sampler";
  EXPECT_EQ(D3DERR_INVALIDCALL,
            f.device->SetSamplerState(3, static_cast<D3DSAMPLERSTATETYPE>(kD3DSamplerStateCount), 0));
  EXPECT_EQ(S_OK, f.device->GetSamplerState(3, D3DSAMP_MINFILTER, &value));
  EXPECT_EQ(DWORD{D3DTEXF_LINEAR}, value);

  // Two threads set a state of their own and a shared one, back and forth, ending on a
  // value of their own and on the same shared value.
  auto flip = [&](D3DRENDERSTATETYPE state, DWORD last) {
    for (DWORD i = 0; i < 20000; ++i) {
      // Each thread's own state runs through last, 1, 0, last, 0, 1 and so on, so its value keeps
      // changing while the shared mask is set from both sides.
      f.device->SetRenderState(state, i % 3 == 0 ? last : i & 1);
      f.device->SetRenderState(D3DRS_STENCILMASK, i % 5 == 0 ? 0x99u : i & 3);
    }
    // The loop does not end on the wanted values: at i = 19999 it sets 1 and 3. These two sets
    // make the result certain, and as both threads finish with the same mask, it does not matter
    // which is last.
    f.device->SetRenderState(state, last);
    f.device->SetRenderState(D3DRS_STENCILMASK, 0x99u);
  };
  std::thread other([&] { flip(D3DRS_STENCILREF, 5); });
  flip(D3DRS_ALPHAREF, 9);
  // The values are read after both threads are done, when no set can still be under way.
  other.join();
  EXPECT_EQ(S_OK, f.device->GetRenderState(D3DRS_STENCILREF, &value));
  EXPECT_EQ(5u, value);
  EXPECT_EQ(S_OK, f.device->GetRenderState(D3DRS_ALPHAREF, &value));
  EXPECT_EQ(9u, value);
  EXPECT_EQ(S_OK, f.device->GetRenderState(D3DRS_STENCILMASK, &value));
  EXPECT_EQ(0x99u, value);

  // A reset brings the defaults back; setting one of them again leaves it.
  ASSERT_EQ(S_OK, f.device->Reset(&f.pp));
  EXPECT_EQ(S_OK, f.device->SetRenderState(D3DRS_CULLMODE, D3DCULL_CCW));
  EXPECT_EQ(S_OK, f.device->GetRenderState(D3DRS_CULLMODE, &value));
  EXPECT_EQ(DWORD{D3DCULL_CCW}, value);
  EXPECT_EQ(S_OK, f.device->GetSamplerState(3, D3DSAMP_MINFILTER, &value));
  // It was LINEAR before the reset and nothing has set it since, so POINT can come from the reset
  // alone.
  EXPECT_EQ(DWORD{D3DTEXF_POINT}, value);
  // Set while recording is off; the draw recorded below has to show this value.
  EXPECT_EQ(S_OK, f.device->SetRenderState(D3DRS_ALPHAREF, 9));
  EXPECT_EQ(S_OK, f.device->SetRenderState(D3DRS_ALPHAREF, 9));

  // Recorded again, the next draw carries what was set unrecorded.
  D3D9LocalSetRecording(true);
  IDirect3DVertexBuffer9* vb = nullptr;
  IDirect3DVertexDeclaration9* decl = nullptr;
  const D3DVERTEXELEMENT9 elements[] = {{0, 0, 2, 0, 0, 0}, {0xFF, 0, D3DDECLTYPE_UNUSED, 0, 0, 0}};
  ASSERT_EQ(S_OK, f.device->CreateVertexBuffer(64, 0, 0, D3DPOOL_MANAGED, &vb, nullptr));
  ASSERT_EQ(S_OK, f.device->CreateVertexDeclaration(elements, &decl));
  f.device->SetStreamSource(0, vb, 0, 12);
  f.device->SetVertexDeclaration(decl);
  // Empties the log so that the next set is its first entry.
  D3D9LocalClearCalls(f.device);
  f.device->SetRenderState(D3DRS_ALPHAREF, 9);
  ASSERT_EQ(S_OK, f.device->BeginScene());
  ASSERT_EQ(S_OK, f.device->DrawPrimitive(D3DPT_TRIANGLELIST, 0, 1));
  ASSERT_EQ(S_OK, f.device->EndScene());
  const std::vector<D3D9LocalDraw> draws = D3D9LocalDraws(f.device);
  ASSERT_EQ(1u, draws.size());
  EXPECT_EQ(9u, draws[0].renderStates[D3DRS_ALPHAREF]);
  EXPECT_EQ(DWORD{D3DCULL_CCW}, draws[0].renderStates[D3DRS_CULLMODE]);
  const std::vector<std::string> calls = D3D9LocalCalls(f.device);
  // 24 is D3DRS_ALPHAREF; the value is the one already held.
  EXPECT_EQ("SetRenderState(24,9)", calls.at(0)) << "recorded, the same value is a logged call again";
  f.device->SetStreamSource(0, nullptr, 0, 0);
  f.device->SetVertexDeclaration(nullptr);
  vb->Release();
  decl->Release();
}

// Covers the range checks and separate banks of shader constants, the viewport's default and
// reset, and an indexed draw straight from the caller's memory.
TEST(D3D9MemoryDevice, ShaderConstantsViewportAndIndexedUserPointerDraws) {
  DeviceFixture f(16, 8);
  const float values[2][4] = {{1, 2, 3, 4}, {5, 6, 7, 8}};
  EXPECT_EQ(S_OK, f.device->SetVertexShaderConstantF(254, &values[0][0], 2));
  // There are 256 vertex registers, 0 to 255: two from 254 just fit, two from 255 do not.
  EXPECT_EQ(D3DERR_INVALIDCALL, f.device->SetVertexShaderConstantF(255, &values[0][0], 2));
  EXPECT_EQ(S_OK, f.device->SetPixelShaderConstantF(0, &values[1][0], 1));
  float got[2][4] = {};
  EXPECT_EQ(S_OK, f.device->GetVertexShaderConstantF(254, &got[0][0], 2));
  // Register 255 still holds the second row, so the refused call wrote nothing, not even the
  // register that was in range.
  EXPECT_EQ(0, std::memcmp(values, got, sizeof got));
  EXPECT_EQ(S_OK, f.device->GetPixelShaderConstantF(0, &got[0][0], 1));
  EXPECT_EQ(5.0f, got[0][0]);
  EXPECT_EQ(S_OK, f.device->GetVertexShaderConstantF(0, &got[0][0], 1));
  // The element held 8 from the pixel bank a moment ago, so the 0 was really read from the vertex
  // bank.
  EXPECT_EQ(0.0f, got[0][3]);  // the banks start at zero, and the two are apart

  // The viewport covers the first target; a new first target resets it.
  D3DVIEWPORT9 v = {};
  EXPECT_EQ(S_OK, f.device->GetViewport(&v));
  EXPECT_EQ(16u, v.Width);
  EXPECT_EQ(8u, v.Height);
  const D3DVIEWPORT9 part = {2, 1, 4, 3, 0.5f, 1.0f};
  EXPECT_EQ(S_OK, f.device->SetViewport(&part));
  EXPECT_EQ(S_OK, f.device->GetViewport(&v));
  EXPECT_EQ(2u, v.X);
  EXPECT_EQ(0.5f, v.MinZ);
  // Binding the target that is already bound resets the viewport too.
  f.device->SetRenderTarget(0, f.BackBuffer());
  EXPECT_EQ(S_OK, f.device->GetViewport(&v));
  EXPECT_EQ(0u, v.X);
  EXPECT_EQ(16u, v.Width);

  IDirect3DVertexDeclaration9* decl = nullptr;
  const D3DVERTEXELEMENT9 elements[] = {{0, 0, 2, 0, 0, 0}, {0xFF, 0, D3DDECLTYPE_UNUSED, 0, 0, 0}};
  ASSERT_EQ(S_OK, f.device->CreateVertexDeclaration(elements, &decl));
  f.device->SetVertexDeclaration(decl);
  // Vertices and indices are passed by pointer, so no stream or index buffer is bound.
  const float vertices[3][3] = {};
  const WORD indices[3] = {0, 1, 2};
  ASSERT_EQ(S_OK, f.device->BeginScene());
  EXPECT_EQ(S_OK, f.device->DrawIndexedPrimitiveUP(D3DPT_TRIANGLELIST, 0, 3, 1, indices, D3DFMT_INDEX16, vertices, 12));
  // A8 is not an index format; the refused draw does not appear among the recorded ones.
  EXPECT_EQ(D3DERR_INVALIDCALL,
            f.device->DrawIndexedPrimitiveUP(D3DPT_TRIANGLELIST, 0, 3, 1, indices, D3DFMT_A8, vertices, 12));
  f.device->EndScene();
  const std::vector<D3D9LocalDraw> draws = D3D9LocalDraws(f.device);
  ASSERT_EQ(1u, draws.size());
  // Triangle list, lowest index 0, 3 vertices, 1 triangle, 101 for D3DFMT_INDEX16 and a stride of
  // 12.
  EXPECT_EQ("DrawIndexedPrimitiveUP(4,0,3,1,101,12)", draws[0].call);
  const std::vector<std::string> calls = D3D9LocalCalls(f.device);
  EXPECT_NE(std::find(calls.begin(), calls.end(), "SetVertexShaderConstantF(254,2)"), calls.end());
  f.device->SetVertexDeclaration(nullptr);
  decl->Release();
}

// The call lock of a multithreaded device: one holder at a time, the holder enters
// again, a contended taker sleeps until it is given back, and a lock given back as often
// as taken is free for any thread.
TEST(D3D9CallLock, OneHolderAtATimeAndTheHolderEntersAgain) {
  d3d9mem::CallLock lock;
  // Plain and not atomic on purpose: two holders at once would lose an addition, and the sum would
  // fall short of 80000.
  long counter = 0;  // guarded by the lock alone
  constexpr int kThreads = 4;
  constexpr int kRounds = 20000;
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([&] {
      for (int i = 0; i < kRounds; ++i) {
        lock.lock();
        // A lock that did not let its holder in again would stop here for good. Both unlocks are
        // needed before another thread can enter.
        lock.lock();
        const long seen = counter;
        // Giving up the processor between the read and the write leaves the most room for another
        // thread to slip in, if the lock let it.
        if (i % 512 == 0) std::this_thread::yield();  // the others contend meanwhile
        counter = seen + 1;
        lock.unlock();
        lock.unlock();
      }
    });
  }
  for (std::thread& t : threads) t.join();
  EXPECT_EQ(static_cast<long>(kThreads) * kRounds, counter);

  lock.lock();
  std::atomic<bool> taken{false};
  std::thread other([&] {
    lock.lock();
    taken = true;
    lock.unlock();
  });
  // Gives the other thread time to try. A working lock passes however late that thread starts, so
  // the wait cannot cause a false failure.
  std::this_thread::sleep_for(std::chrono::milliseconds(20));
  EXPECT_FALSE(taken.load()) << "taken while held";
  // Must come before the join, since the other thread cannot finish while the lock is held here.
  lock.unlock();
  other.join();
  EXPECT_TRUE(taken.load());
}

// Replaces the adapter table for one device, then lets two threads create, bind and drop textures
// on it.
TEST(D3D9MemoryDevice, AdapterTableAndMultithreadedCreation) {
  const D3DDISPLAYMODE modes[] = {{1280, 720, 75, D3DFMT_X8R8G8B8}};
  const D3D9LocalAdapter adapters[] = {{"Card A", "\\\\.\\DISPLAY1", nullptr, 0},
                                       {"Card B", "\\\\.\\DISPLAY2", modes, 1}};
  // Set before the fixture creates its Direct3D object. Card A lists no modes of its own, Card B a
  // single one.
  D3D9LocalSetAdapters(adapters, 2);
  {
    DeviceFixture f(8, 4, D3DCREATE_HARDWARE_VERTEXPROCESSING | D3DCREATE_MULTITHREADED);
    EXPECT_EQ(2u, f.d3d->GetAdapterCount());
    D3DADAPTER_IDENTIFIER9 id;
    ASSERT_EQ(S_OK, f.d3d->GetAdapterIdentifier(1, 0, &id));
    EXPECT_STREQ("Card B", id.Description);
    EXPECT_STREQ("\\\\.\\DISPLAY2", id.DeviceName);
    D3DDISPLAYMODE m;
    ASSERT_EQ(S_OK, f.d3d->EnumAdapterModes(1, D3DFMT_X8R8G8B8, 0, &m));
    EXPECT_EQ(75u, m.RefreshRate);
    // Adapters are numbered from 0, so 2 is the first past the end.
    EXPECT_EQ(D3DERR_INVALIDCALL, f.d3d->GetAdapterIdentifier(2, 0, &id));

    // Two threads make and drop textures on one device at once.
    auto work = [&] {
      for (int i = 0; i < 50; ++i) {
        IDirect3DTexture9* t = nullptr;
        ASSERT_EQ(S_OK, f.device->CreateTexture(4, 4, 0, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &t, nullptr));
        // Both threads use the same 16 slots, so one may replace or unbind the other's texture at
        // any moment.
        f.device->SetTexture(i % 16, t);
        // The caller's reference goes while the slot may still hold the texture; unbinding lets it
        // end.
        t->Release();
        f.device->SetTexture(i % 16, nullptr);
      }
    };
    std::thread a(work), b(work);
    a.join();
    b.join();
    // Two threads, 50 rounds and three logged calls a round make 300: CreateTexture and two
    // SetTexture. Release is not logged.
    EXPECT_EQ(2u * 50 * 3, D3D9LocalCalls(f.device).size()) << "every call is logged once";
  }
  // Comes after the inner block, when the fixture is gone, and takes the table away so that later
  // tests do not see these cards.
  D3D9LocalSetAdapters(nullptr, 0);
}

}  // namespace d3d9_device_test
