// For test programs: pixel comparisons on the memory device's surfaces that leave a
// PNG picture of the surface beside the failure (in the test's temporary folder) when
// they fail.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "Platform/D3D9/D3D9Local.h"

namespace gwtest {

// The 32-bit pixel at (x, y) of a surface of a 4-byte format.
inline std::uint32_t Pixel32(IDirect3DSurface9* surface, int x, int y) {
  std::vector<unsigned char> bytes;
  int pitch = 0;
  if (!D3D9LocalPixels(surface, &bytes, &pitch)) return 0xDEADBEEFu;
  std::uint32_t v = 0;
  std::memcpy(&v, bytes.data() + static_cast<size_t>(y) * pitch + static_cast<size_t>(x) * 4, 4);
  return v;
}

// Every pixel of the 32-bit surface is f(x, y); on the first difference the surface is
// written to <temp>/<name>.png and the failure names the pixel.
template <class F>
::testing::AssertionResult SurfacePixelsAre(IDirect3DSurface9* surface, const char* name, F&& f) {
  D3DSURFACE_DESC d;
  if (!surface || surface->GetDesc(&d) < 0) return ::testing::AssertionFailure() << "no surface";
  std::vector<unsigned char> bytes;
  int pitch = 0;
  D3D9LocalPixels(surface, &bytes, &pitch);
  for (UINT y = 0; y < d.Height; ++y) {
    for (UINT x = 0; x < d.Width; ++x) {
      std::uint32_t v;
      std::memcpy(&v, bytes.data() + static_cast<size_t>(y) * pitch + x * 4, 4);
      const std::uint32_t want = f(x, y);
      if (v == want) continue;
      const std::string png = ::testing::TempDir() + name + ".png";
      D3D9LocalWritePng(surface, png.c_str());
      char text[160];
      std::snprintf(text, sizeof text, "pixel (%u, %u) is 0x%08X, not 0x%08X; picture: ", x, y, v, want);
      return ::testing::AssertionFailure() << text << png;
    }
  }
  return ::testing::AssertionSuccess();
}

}  // namespace gwtest
