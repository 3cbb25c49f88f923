#include <gtest/gtest.h>

#include <array>
#include <thread>

#include "ClassLibrary/Core/Graphics/TLGraphicsThreadLocalSystem.h"
#include "ClassLibrary/Core/Graphics/TLGraphicsThreadMemCopy.h"

namespace {

namespace G = TLGraphicsThreadLocalSystem;

// Copies 13 bytes into the middle of a filled buffer; the bytes around them
// stay as they were.
void ExpectCopy() {
  std::array<tl_uint8, 16> src, dest;
  for (int i = 0; i < 16; ++i) {
    src[i] = static_cast<tl_uint8>(0x40 + i);
    dest[i] = 0xEE;
  }
  EXPECT_EQ(dest.data() + 1, GraphicsThreadMemCopy(dest.data() + 1, src.data(), 13));
  EXPECT_EQ(0xEE, dest[0]);
  for (int i = 0; i < 13; ++i) EXPECT_EQ(src[i], dest[i + 1]) << i;
  EXPECT_EQ(0xEE, dest[14]);
  EXPECT_EQ(0xEE, dest[15]);

  // No bytes: nothing written, not even through a null source.
  std::array<tl_uint8, 4> untouched = {1, 2, 3, 4};
  EXPECT_EQ(untouched.data(), GraphicsThreadMemCopy(untouched.data(), nullptr, 0));
  EXPECT_EQ((std::array<tl_uint8, 4>{1, 2, 3, 4}), untouched);
}

TEST(GraphicsThreadMemCopy, CopiesInEveryCopyMode) {
  // A thread whose graphics thread-local system was never initialised: mode 0.
  std::thread([] {
    EXPECT_EQ(0, G::GetThreadState()->initialized);
    ExpectCopy();
  }).join();
  // After initialisation with mode 1.
  std::thread([] {
    ASSERT_TRUE(G::Initialize(1, true));
    EXPECT_EQ(1u, G::GetThreadState()->mode);
    ExpectCopy();
    G::Finalize();
  }).join();
  // A mode beyond the copy table still copies.
  std::thread([] {
    G::GetThreadState()->mode = 7;
    ExpectCopy();
  }).join();
}

}  // namespace
