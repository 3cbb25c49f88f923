/*
 * Runs the segregated heap as the strategy of a TLDynamicHeap, reached through the TLAllocator
 * interface. The fixture sets up a new heap over an 8192-byte member array before each test and
 * shuts it down afterwards. The tests cover placement, release by address alone, reallocation at
 * either end, and the operation this strategy refuses.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>

#include "ClassLibrary/Core/Kernel/Heap/TLDynamicHeap.h"
#include "ClassLibrary/Core/Kernel/Memory/TLNew.h"
#include "ClassLibrary/Core/Kernel/Heap/TLRuntimeHeap.h"
#include "ClassLibrary/Core/System/TLPanic.h"
#include "ClassLibrary/Core/tests/TestSupport.h"

namespace {

typedef TLKR::TLDynamicHeap<TLKR::TLSegregatedBiHeapStrategy<TLKR::TLMultiThreadingPolicy>> SegregatedDynamic;

// The mask works for powers of two only: for 16 it tests the low four bits.
bool AlignedTo(const void* p, std::uintptr_t a) { return (reinterpret_cast<std::uintptr_t>(p) & (a - 1)) == 0; }

class SegregatedStrategy : public ::testing::Test {
 protected:
  void SetUp() override {
    // The runtime heap is passed as the parent; the range itself holds only the blocks.
    ASSERT_TRUE(heap.SetupRange(TLGetRuntimeHeap(), range, sizeof(range), 16));
    a = heap.GetAllocator();
  }
  void TearDown() override { EXPECT_TRUE(heap.Shutdown()); }

  // Declared before the heap, so it is destroyed after it. The array starts on a 64-byte boundary,
  // so no bytes are lost to alignment and all 8192 count as free.
  alignas(64) unsigned char range[8192];
  SegregatedDynamic heap;
  TLKR::TLAllocator* a = nullptr;
};

TEST_F(SegregatedStrategy, DynamicHeapOverADescribedRange) {
  EXPECT_EQ(0x33u, a->GetCapabilities(0));
  EXPECT_EQ(0x33u, a->GetCapabilities(1));
  EXPECT_GE(a->GetHeapId(), TLKR::kFirstDynamicHeapId);
  EXPECT_EQ(8192u, a->GetSize());

  // Front allocations are raised to the heap's default alignment; back ones lie above.
  void* front = a->AllocateAligned(10, 4);
  void* wide = a->AllocateAligned(10, 64);
  void* back = a->BackAllocate(100);
  ASSERT_TRUE(front && wide && back);
  EXPECT_TRUE(AlignedTo(front, 16));
  EXPECT_TRUE(AlignedTo(wide, 64));
  EXPECT_GT(back, wide);
  EXPECT_EQ(3u, a->CountBlocksInUse());

  // The range is a registered area: a release by address finds this heap.
  EXPECT_EQ(a, TLFindHeapOfBuffer(front));
  // No heap is named here; the count of 0 further down shows that the block came back to this one.
  TLDeallocate(front);
  a->Free(wide);
  a->BackFree(back);
  EXPECT_EQ(0u, a->CountBlocksInUse());
  EXPECT_EQ(8192u, a->GetFreeBytes());
}

TEST_F(SegregatedStrategy, ReallocationKeepsABlockLargeEnoughAndMovesAtItsOwnEnd) {
  char* p = static_cast<char*>(a->Allocate(64));
  ASSERT_TRUE(p);
  std::memcpy(p, "front contents", 15);
  EXPECT_EQ(p, a->Reallocate(p, 32)) << "a block already large enough stays";
  // 1000 bytes do not fit in the 64-byte block, so the contents move. The 15 bytes copied in
  // include the terminating zero, which EXPECT_STREQ needs.
  char* q = static_cast<char*>(a->Reallocate(p, 1000));
  ASSERT_TRUE(q);
  EXPECT_NE(p, q);
  EXPECT_STREQ("front contents", q);

  char* b = static_cast<char*>(a->BackAllocate(64));
  ASSERT_TRUE(b);
  std::memcpy(b, "back contents", 14);
  char* c = static_cast<char*>(a->BackReallocate(b, 2000));
  ASSERT_TRUE(c);
  EXPECT_GT(c, q) << "moved at the back end";
  EXPECT_STREQ("back contents", c);
  // Size 0 frees the block and returns null, as the count of 0 below confirms.
  EXPECT_EQ(nullptr, a->BackReallocate(c, 0));
  EXPECT_EQ(nullptr, a->Reallocate(q, 0));
  EXPECT_EQ(nullptr, a->Reallocate(nullptr, 0));
  EXPECT_EQ(0u, a->CountBlocksInUse());

  // No room: null, and the old block stays as it was.
  char* r = static_cast<char*>(a->Allocate(16));
  ASSERT_TRUE(r);
  std::memcpy(r, "kept", 5);
  // 1048576 bytes can never fit in 8192. The caller still owns r after the null and must free it.
  EXPECT_EQ(nullptr, a->Reallocate(r, 1 << 20));
  EXPECT_STREQ("kept", r);
  a->Free(r);
}

TEST_F(SegregatedStrategy, FreeAllIsUnsupported) {
  EXPECT_EQ("Operation unsupported", gwtest::PanicText([&] { a->FreeAll(); }));
}

}  // namespace
