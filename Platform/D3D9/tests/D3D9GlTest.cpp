#include <gtest/gtest.h>

#include "Platform/D3D9/D3D9TestSupport.h"
#include "Platform/D3D9/tests/D3D9GlTestSupport.h"

namespace d3d9_gl_test {

using gwtest::GlDevice;

TEST(D3D9GlDevice, ClearReadsBackTheClearColourExactly) {
  GlDevice f(8, 4);
  GW_REQUIRE_GL(f);
  IDirect3DSurface9* bb = f.BackBuffer();
  EXPECT_EQ(S_OK, f.device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER | D3DCLEAR_STENCIL, 0x80402010u,
                                  0.25f, 7));
  const RECT r = {2, 1, 5, 3};
  EXPECT_EQ(S_OK, f.device->Clear(1, &r, D3DCLEAR_TARGET, 0xFF00FF7Fu, 0, 0));
  EXPECT_TRUE(gwtest::SurfacePixelsAre(bb, "gl_clear", [&](UINT x, UINT y) {
    return x >= 2 && x < 5 && y >= 1 && y < 3 ? 0xFF00FF7Fu : 0x80402010u;
  }));
  IDirect3DSurface9* depth = nullptr;
  ASSERT_EQ(S_OK, f.device->GetDepthStencilSurface(&depth));
  std::vector<unsigned char> bytes;
  int pitch = 0;
  ASSERT_TRUE(D3D9LocalPixels(depth, &bytes, &pitch));
  std::uint32_t v;
  std::memcpy(&v, bytes.data(), 4);
  EXPECT_EQ(v, (static_cast<std::uint32_t>(0.25 * 0xFFFFFF + 0.5) << 8) | 7u);
  depth->Release();
}

}  // namespace d3d9_gl_test
