#include <gtest/gtest.h>

#include <cstdint>

#include "ClassLibrary/Core/Kernel/Heap/TLLinearHeap.h"
#include "ClassLibrary/Core/Kernel/tests/HeapFixtures.h"
#include "ClassLibrary/Core/tests/TestSupport.h"

using TLKR::TLLinearHeap;
using gwtest::PanicText;

namespace {
struct Buffer {
  alignas(64) unsigned char bytes[1024];
};
}  // namespace

TEST(LinearHeap, FrontBlocksBumpAndReturnToMarks) {
  Buffer b;
  TLLinearHeap heap;
  EXPECT_FALSE(heap.IsAttached());
  EXPECT_EQ(nullptr, heap.Allocate(1));
  heap.Attach(b.bytes, 0);
  EXPECT_FALSE(heap.IsAttached()) << "a size of 0 is ignored";
  heap.Attach(b.bytes, 1024);
  EXPECT_EQ(1024u, heap.GetCapacity());
  EXPECT_EQ(b.bytes, heap.Allocate(0));
  EXPECT_EQ(1024u, heap.GetFreeBytes());
  void* mark = heap.GetMark();
  EXPECT_EQ(b.bytes, heap.Allocate(10));
  EXPECT_EQ(b.bytes + 16, heap.AllocateAligned(4, 16)) << "padded to the next 16-byte boundary";
  EXPECT_EQ(nullptr, heap.AllocateAligned(4, 12));
  EXPECT_EQ(1024u - 20, heap.GetFreeBytes());
  EXPECT_EQ(heap.GetFreeBytes(), heap.GetLargestFreeBlock());
  heap.FreeUntil(b.bytes + 500);  // above the top: nothing
  EXPECT_EQ(b.bytes + 20, heap.GetMark());
  heap.FreeUntil(mark);
  EXPECT_EQ(1024u, heap.GetFreeBytes());
  int foreign = 0;
  EXPECT_EQ("TLLinearHeap::FreeUntil() got mark that doesn't belong to its heap.",
            PanicText([&] { heap.FreeUntil(&foreign); }));
  EXPECT_EQ(nullptr, heap.Allocate(1025));
}

TEST(LinearHeap, BackBlocksAreReclaimedWhenTheLowestGoes) {
  Buffer b;
  TLLinearHeap heap;
  heap.Attach(b.bytes, 1024);
  void* top = heap.BackAllocate(30);
  void* middle = heap.BackAllocate(30);
  void* low = heap.BackAllocateAligned(30, 64);
  ASSERT_TRUE(top && middle && low);
  EXPECT_EQ(b.bytes + 992, top) << "end - 30 rounded down to 4; its header 8 bytes below";
  EXPECT_EQ(0u, reinterpret_cast<std::uintptr_t>(low) % 64);
  EXPECT_EQ(32u, heap.GetBackBlockSize(top));
  const tl_uint32 freeWithAll = heap.GetFreeBytes();
  heap.BackFree(middle);
  heap.BackFree(top);
  EXPECT_EQ(freeWithAll, heap.GetFreeBytes()) << "the lowest block still holds the bottom";
  EXPECT_EQ(nullptr, heap.VerifyBlock(low));
  heap.BackFree(low);
  EXPECT_EQ(1024u, heap.GetFreeBytes()) << "all three reclaimed at once";
  int foreign = 0;
  EXPECT_EQ("given memory block does not seem to belong here.", PanicText([&] { heap.BackFree(&foreign); }));
  heap.BackFree(nullptr);
  // Front and back meet: the header must stay above the top.
  heap.Allocate(1000);
  EXPECT_EQ(nullptr, heap.BackAllocate(20));
  EXPECT_NE(nullptr, heap.BackAllocate(16));
}

TEST(LinearHeap, WalkReportsFrontGapAndBackBlocks) {
  Buffer b;
  TLLinearHeap heap;
  heap.Attach(b.bytes, 1024);
  heap.Allocate(100);
  void* high = heap.BackAllocate(40);
  void* low = heap.BackAllocate(40);
  heap.BackFree(high);
  TLKR::TLHeapBlockInfo info;
  ASSERT_TRUE(heap.WalkBlocks(&info));
  EXPECT_EQ(b.bytes, info.blockAddress);
  EXPECT_EQ(100u, info.size);
  EXPECT_EQ(0u, info.isFree);
  ASSERT_TRUE(heap.WalkBlocks(&info));
  EXPECT_EQ(1u, info.isFree);
  EXPECT_EQ(heap.GetFreeBytes(), info.size);
  ASSERT_TRUE(heap.WalkBlocks(&info));
  EXPECT_EQ(low, info.dataAddress);
  EXPECT_EQ(0u, info.isFree);
  ASSERT_TRUE(heap.WalkBlocks(&info));
  EXPECT_EQ(high, info.dataAddress);
  EXPECT_EQ(1u, info.isFree);
  EXPECT_FALSE(heap.WalkBlocks(&info));
  // A damaged flag is reported.
  reinterpret_cast<tl_uint32*>(low)[-1] = 7;
  EXPECT_EQ(reinterpret_cast<tl_uint32*>(low) - 1, heap.VerifyBlock(low));
  heap.Terminate();
  EXPECT_FALSE(heap.IsAttached());
}
