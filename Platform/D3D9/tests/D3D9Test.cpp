/*
 * Checks how the Direct3D 9 interface reports display modes, using a list set by the test and then
 * the dummy display's own, and how it counts references. It runs headless, creates no device and
 * resets the window state at the end.
 */
#include <gtest/gtest.h>

#include "Platform/D3D9/D3D9.h"
#include "Platform/Window/Win32Window.h"

namespace d3d9_test {

TEST(Direct3D9Adapter, ListsModesByFormatInTheAdaptersOrder) {
  WindowLocalSetHeadless(true);
  EXPECT_EQ(Direct3DCreate9(31), nullptr);
  IDirect3D9* d3d = Direct3DCreate9(D3D_SDK_VERSION);
  ASSERT_NE(d3d, nullptr);
  const D3DDISPLAYMODE modes[] = {{640, 480, 60, D3DFMT_X8R8G8B8},
                                  {1920, 1080, 60, D3DFMT_X8R8G8B8},
                                  {1280, 720, 75, D3DFMT_R5G6B5},
                                  {1280, 720, 60, D3DFMT_X8R8G8B8}};
  D3D9LocalSetAdapterModes(modes, 4);
  EXPECT_EQ(d3d->GetAdapterCount(), 1u);
  ASSERT_EQ(d3d->GetAdapterModeCount(D3DADAPTER_DEFAULT, D3DFMT_X8R8G8B8), 3u);
  EXPECT_EQ(d3d->GetAdapterModeCount(D3DADAPTER_DEFAULT, D3DFMT_R5G6B5), 1u);
  EXPECT_EQ(d3d->GetAdapterModeCount(D3DADAPTER_DEFAULT, D3DFMT_A2R10G10B10), 0u);
  EXPECT_EQ(d3d->GetAdapterModeCount(1, D3DFMT_X8R8G8B8), 0u);
  D3DDISPLAYMODE m;
  // The index counts within the requested format: the R5G6B5 entry is passed over, so index 2 is
  // the fourth mode in the list and index 3 is out of range.
  ASSERT_EQ(d3d->EnumAdapterModes(D3DADAPTER_DEFAULT, D3DFMT_X8R8G8B8, 2, &m), S_OK);
  EXPECT_EQ(m.Width, 1280u);
  EXPECT_EQ(m.RefreshRate, 60u);
  EXPECT_EQ(d3d->EnumAdapterModes(D3DADAPTER_DEFAULT, D3DFMT_X8R8G8B8, 3, &m), D3DERR_INVALIDCALL);

  D3D9LocalSetAdapterModes(nullptr, 0);  // the dummy display's own modes
  UINT total = 0;
  for (D3DFORMAT f : {D3DFMT_X8R8G8B8, D3DFMT_A8R8G8B8, D3DFMT_R5G6B5}) total += d3d->GetAdapterModeCount(0, f);
  EXPECT_GE(total, 1u);
  WindowLocalSetDesktopSize(1366, 768);
  ASSERT_EQ(d3d->GetAdapterDisplayMode(0, &m), S_OK);
  EXPECT_EQ(m.Width, 1366u);
  // Creation gave one reference, so AddRef returns 2 and the second Release reaches 0.
  EXPECT_EQ(d3d->AddRef(), 2u);
  EXPECT_EQ(d3d->Release(), 1u);
  EXPECT_EQ(d3d->Release(), 0u);
  WindowLocalReset();
}

}  // namespace d3d9_test
