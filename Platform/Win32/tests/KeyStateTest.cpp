#include <gtest/gtest.h>

#include "Platform/Win32/Win32KeyState.h"

namespace {

TEST(KeyStateTest, HeldKeysReadTheHighBitOnly) {
  Win32ReleaseAllKeys();
  EXPECT_EQ(0, GetKeyState(VK_DELETE));
  Win32SetKeyHeld(VK_DELETE, true);
  EXPECT_EQ(static_cast<SHORT>(0x8000), GetKeyState(VK_DELETE));
  EXPECT_EQ(static_cast<SHORT>(0x8000), GetAsyncKeyState(VK_DELETE));
  EXPECT_EQ(0, GetKeyState(VK_F4));
  EXPECT_EQ(0, GetAsyncKeyState(VK_F4));
  Win32SetKeyHeld(VK_DELETE, false);
  EXPECT_EQ(0, GetKeyState(VK_DELETE));  // no toggle state is left behind

  // Numbers outside the key range are ignored and read as up.
  Win32SetKeyHeld(256, true);
  Win32SetKeyHeld(-1, true);
  EXPECT_EQ(0, GetKeyState(256));
  EXPECT_EQ(0, GetKeyState(-1));
  EXPECT_EQ(0, GetAsyncKeyState(300));
  Win32SetKeyHeld(VK_F4, true);
  Win32ReleaseAllKeys();
  EXPECT_EQ(0, GetKeyState(VK_F4));
}

}  // namespace
