/*
 * Runs aligned blocks through allocation, growth and release at several alignments, then probes
 * the arguments that must be refused.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>

#include "Platform/Win32/Win32AlignedMemory.h"

namespace {

TEST(Win32AlignedMemory, AlignsKeepsContentsAndReleases) {
  for (std::size_t alignment : {1u, 2u, 16u, 128u, 8192u}) {
    void* block = _aligned_malloc(5, alignment);
    ASSERT_NE(nullptr, block);
    EXPECT_EQ(0u, reinterpret_cast<std::uintptr_t>(block) % alignment) << alignment;
    std::memcpy(block, "12345", 5);
    void* moved = _aligned_realloc(block, 1000, alignment);
    ASSERT_NE(nullptr, moved);
    EXPECT_EQ(0u, reinterpret_cast<std::uintptr_t>(moved) % alignment);
    EXPECT_EQ(0, std::memcmp(moved, "12345", 5));
    _aligned_free(moved);
  }
  EXPECT_EQ(nullptr, _aligned_malloc(8, 0));
  EXPECT_EQ(nullptr, _aligned_malloc(8, 24));
  // Room for padding on top of SIZE_MAX - 4 would wrap past zero, so this has to fail instead of
  // returning a tiny block.
  EXPECT_EQ(nullptr, _aligned_malloc(SIZE_MAX - 4, 16));
  void* block = _aligned_realloc(nullptr, 4, 16);
  ASSERT_NE(nullptr, block);
  // Resizing to zero releases the block, so nothing is left to free.
  EXPECT_EQ(nullptr, _aligned_realloc(block, 0, 16));
  _aligned_free(nullptr);
}

}  // namespace
