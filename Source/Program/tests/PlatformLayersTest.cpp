// The program uses the Direct3D 9 and the DirectInput layers side by side: one source
// includes both, and the result codes they share come from the Win32 layer's base
// header, once.
#include <gtest/gtest.h>

#include "Platform/D3D9/D3D9.h"
#include "Platform/Input/DirectInput.h"

namespace {

TEST(PlatformLayers, TheDirect3DAndDirectInputLayersShareOneSuccessCode) {
  static_assert(S_OK == 0 && S_FALSE == 1, "the COM success codes");
  EXPECT_EQ(S_FALSE, DI_NOEFFECT);
  EXPECT_GE(S_FALSE, 0);  // a success
}

}  // namespace
