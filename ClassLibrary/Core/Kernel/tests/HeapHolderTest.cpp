/*
 * Exercises heaps that come into being on first use and heaps that are set up by hand over a
 * parent's or an owner's memory. In both cases the heap's area is registered, so that an address
 * can be traced back to its allocator, and that lookup falls back to the runtime heap once the
 * area is gone. The static heaps are shared by the whole process, so what one test creates is
 * still there for the next unless it calls Exit; the checks that a heap does not exist yet depend
 * on this.
 */
#include <gtest/gtest.h>

#include "ClassLibrary/Core/Kernel/Heap/TLDynamicHeap.h"
#include "ClassLibrary/Core/Kernel/Heap/TLRuntimeHeap.h"
#include "ClassLibrary/Core/Kernel/Heap/TLStaticHeap.h"
#include "ClassLibrary/Core/Kernel/tests/HeapFixtures.h"
#include "ClassLibrary/Core/System/TLRuntimeImpl.h"
#include "ClassLibrary/Core/tests/TestSupport.h"

using gwtest::PanicText;

namespace {
// The first two types differ only in their threading policy, which shows in the capabilities: 0x73
// with the multi-threading one, 0x63 with the single-threading one. The third is two-ended and
// serves BackAllocate.
typedef TLKR::TLDynamicHeap<TLKR::TLDefaultHeapStrategy<TLKR::TLRegularHeap, TLKR::TLMultiThreadingPolicy>> RegularDynamic;
typedef TLKR::TLDynamicHeap<TLKR::TLDefaultHeapStrategy<TLKR::TLRegularHeap, TLKR::TLSingleThreadingPolicy>> PlainDynamic;
typedef TLKR::TLDynamicHeap<TLKR::TLBiHeapStrategy<TLKR::TLRobustHeap, TLKR::TLMultiThreadingPolicy>> RobustDynamic;
}  // namespace

TEST(StaticHeaps, IdsWithoutCreationAndTheTableOfInstances) {
  EXPECT_FALSE(TLKR::TLGameHeap0::Exists());
  EXPECT_EQ(0, TLKR::TLGameHeap0::GetAllocator()->GetHeapId());
  EXPECT_EQ(-1, TLKR::TLGameHeap0::GetAllocator()->GetReservedId());
  EXPECT_FALSE(TLKR::TLGameHeap0::Exists()) << "the id needs no heap";
  struct Row {
    TLKR::TLAllocator* allocator;
    tl_int32 id;
    tl_uint32 size;
  };
  const Row rows[] = {
      {TLKR::TLGameHeap0::GetAllocator(), 0, 134217728},  {TLKR::TLGameHeap1::GetAllocator(), 1, 1179648},
      {TLKR::TLGameHeap2::GetAllocator(), 2, 15728640},   {TLKR::TLGameHeap3::GetAllocator(), 3, 33554432},
      {TLKR::TLGameHeap4::GetAllocator(), 4, 2686976},    {TLKR::TLGameHeap5::GetAllocator(), 5, 10616832},
      {TLKR::TLGameHeap6::GetAllocator(), 6, 2097152},    {TLKR::TLGameHeap7::GetAllocator(), 7, 4194304},
      {TLKR::TLGameHeap11::GetAllocator(), 11, 2621440},  {TLKR::TLGameHeap12::GetAllocator(), 12, 9961472},
      {TLKR::TLGameHeap13::GetAllocator(), 13, 917504},   {TLKR::TLGameHeap14::GetAllocator(), 14, 2097152},
  };
  EXPECT_EQ(134217728u, TLKR::TLGameHeap0::kSize);
  for (const Row& r : rows) EXPECT_EQ(r.id, r.allocator->GetHeapId());
  // The smaller ones are created here: sizes close to the buffer, 0x73, registered.
  for (const Row& r : rows) {
    // The limit is 16777216 bytes, which leaves out heaps 0 and 3. Heap 3 must stay uncreated
    // here, because the next test starts by asserting that it does not exist.
    if (r.size > 16u << 20) continue;
    EXPECT_EQ(0x73u, r.allocator->GetCapabilities(0)) << r.id;
    EXPECT_EQ(0x73u, r.allocator->GetCapabilities(1)) << r.id;
    EXPECT_LE(r.allocator->GetSize(), r.size) << r.id;
    // The heap may lose less than an eighth of its buffer to its own needs: for heap 13, 917504 -
    // 114688 = 802816 bytes must be exceeded.
    EXPECT_GT(r.allocator->GetSize(), r.size - r.size / 8) << r.id;
    void* p = r.allocator->Allocate(100);
    ASSERT_TRUE(p) << r.id;
    EXPECT_EQ(r.allocator, TLFindHeapOfBuffer(p)) << r.id;
    r.allocator->Free(p);
  }
  EXPECT_EQ("Operation unsupported", PanicText([] { TLKR::TLGameHeap13::GetAllocator()->FreeAll(); }));
}

TEST(StaticHeaps, AnySlotButTheIdCreatesTheHeap) {
  TLKR::TLAllocator* a = TLKR::TLGameHeap3::GetAllocator();
  ASSERT_FALSE(TLKR::TLGameHeap3::Exists());
  EXPECT_EQ(3, a->GetHeapId());
  EXPECT_FALSE(TLKR::TLGameHeap3::Exists());
  EXPECT_EQ(0x73u, a->GetCapabilities(1));
  ASSERT_TRUE(TLKR::TLGameHeap3::Exists());
  // The lookup goes by area, not by block: nothing has been allocated yet, and an address 1000
  // bytes into the buffer already leads to the heap.
  EXPECT_EQ(a, TLFindHeapOfBuffer(static_cast<char*>(TLGetGameHeapG()->GetBuffer()) + 1000));
  // Two-ended: a back block comes from the top, and Free releases either end.
  void* front = a->Allocate(64);
  void* back = a->BackAllocate(64);
  EXPECT_LT(front, back);
  a->Free(back);
  a->Free(front);
  EXPECT_EQ(0u, a->CountBlocksInUse());
  TLKR::TLGameHeap3::Exit();
  EXPECT_FALSE(TLKR::TLGameHeap3::Exists());
}

// Heap 12: heap 14 holds the global small-object allocator's chunks from before main.
TEST(StaticHeaps, ExitEndsTheHeapAndALaterUseCreatesItAgain) {
  TLKR::TLAllocator* a = TLKR::TLGameHeap12::GetAllocator();
  void* p = a->Allocate(64);
  ASSERT_TRUE(TLKR::TLGameHeap12::Exists());
  EXPECT_EQ(128u, TLGetGameHeapL()->GetAreaValue());
  EXPECT_EQ(a, TLFindHeapOfBuffer(p));
  TLKR::TLGameHeap12::Exit();
  EXPECT_FALSE(TLKR::TLGameHeap12::Exists());
  // After Exit, p serves only as an address to look up; its block went with the heap. The
  // allocator pointer stays usable and brings the heap back at the next Allocate.
  EXPECT_EQ(TLGetRuntimeHeap(), TLFindHeapOfBuffer(p)) << "its area is gone";
  TLKR::TLGameHeap12::Exit();  // once only
  void* q = a->Allocate(64);
  EXPECT_TRUE(TLKR::TLGameHeap12::Exists());
  EXPECT_EQ(a, TLFindHeapOfBuffer(q));
  a->Free(q);
}

// Static heaps put their exit on the runtime's list 2, which finalisation never runs:
// heap 14 outlives the global small-object allocator that returns its chunks to it.
TEST(StaticHeaps, CreationRegistersTheExitOnTheListThatIsNeverRun) {
  auto* runtime = static_cast<TLSY::TLRuntimeImpl*>(TLSY::TLGetRuntime());
  EXPECT_TRUE(runtime->HasExitFunction(&TLKR::TLGameHeap14::Exit, 2)) << "made for the global small-object allocator";
  // Makes sure heap 5 exists, so this test also holds when it runs alone.
  TLGetGameHeapH();
  EXPECT_TRUE(runtime->HasExitFunction(&TLKR::TLGameHeap5::Exit, 2));
  EXPECT_FALSE(runtime->HasExitFunction(&TLKR::TLGameHeap5::Exit, 0));
  EXPECT_FALSE(runtime->HasExitFunction(&TLKR::TLGameHeap5::Exit, 1));
}

TEST(DynamicHeaps, SetupShutdownAndLookup) {
  RegularDynamic heap;
  EXPECT_GE(heap.GetHeapId(), 4096);
  EXPECT_EQ(heap.GetHeapId(), heap.GetAllocator()->GetHeapId());
  EXPECT_FALSE(heap.IsSetUp());
  EXPECT_FALSE(heap.Setup(nullptr, 4096));
  TLKR::TLAllocator* parent = TLKR::TLGameHeap13::GetAllocator();
  // Compared again after Shutdown, so whatever is taken directly from the parent in between has to
  // be freed first. The block p is left allocated on purpose: Shutdown must succeed and return the
  // whole buffer regardless.
  const tl_uint32 parentFree = parent->GetFreeBytes();
  ASSERT_TRUE(heap.Setup(parent, 8192, 5));
  EXPECT_EQ(5u, heap.GetAreaValue());
  EXPECT_EQ(0x73u, heap.GetAllocator()->GetCapabilities(0));
  void* p = heap.GetAllocator()->Allocate(100);
  ASSERT_TRUE(p);
  EXPECT_EQ(heap.GetAllocator(), TLFindHeapOfBuffer(p)) << "nested in the static heap's area, found first";
  void* outside = parent->Allocate(32);
  EXPECT_EQ(parent, TLFindHeapOfBuffer(outside));
  parent->Free(outside);
  EXPECT_TRUE(heap.Shutdown());
  EXPECT_EQ(parentFree, parent->GetFreeBytes()) << "the buffer went back to the parent";
  // Asks for 1073741824 bytes from a parent of 917504; the result is false, not a panic.
  EXPECT_FALSE(heap.Setup(parent, 1u << 30)) << "a parent without room";
}

TEST(DynamicHeaps, OwnerSuppliedMemoryStaysWithTheOwner) {
  // Declared outside the inner scope because the heap is still set up over this memory when its
  // destructor runs.
  std::vector<unsigned char> memory(1 << 16);
  {
    RobustDynamic heap;
    ASSERT_TRUE(heap.SetupInBuffer(memory.data(), memory.size()));
    void* front = heap.GetAllocator()->Allocate(64);
    void* back = heap.GetAllocator()->BackAllocate(64);
    ASSERT_TRUE(front && back);
    EXPECT_LT(front, back);
    EXPECT_EQ(heap.GetAllocator(), TLFindHeapOfBuffer(back));
    heap.GetAllocator()->Free(back);  // either end through Free
    heap.GetAllocator()->Free(front);
    EXPECT_TRUE(heap.Shutdown());
    EXPECT_EQ(TLGetRuntimeHeap(), TLFindHeapOfBuffer(memory.data() + 1000)) << "registered nowhere";
    EXPECT_FALSE(heap.SetupInBuffer(nullptr, 100));
    EXPECT_TRUE(heap.SetupInBuffer(memory.data(), memory.size())) << "the owner's memory serves again";
  }
  PlainDynamic plain;
  EXPECT_EQ(0x63u, plain.GetAllocator()->GetCapabilities(1));
  // Ids are distinct across heap types too; the temporary gets its id without any Setup, while
  // plain still holds its own.
  EXPECT_NE(plain.GetHeapId(), RegularDynamic().GetHeapId());
}
