/*
 * Checks the allocation entry points, the heap strategies and the allocator for standard
 * containers against real heaps. Small holders of 2048 or 4096 bytes make exhaustion and block
 * addresses predictable, while the shared system heap is checked by comparing its free bytes
 * before and after. PanicText hands back the message of an expected panic so that the test can go
 * on; the death tests run in child processes instead, where the panic ends the process.
 */
#include <gtest/gtest.h>

#include <csignal>
#include <cstdint>
#include <cstring>
#include <vector>

#include "ClassLibrary/Core/Kernel/Memory/TLAllocationTransaction.h"
#include "ClassLibrary/Core/Kernel/Memory/TLBackAllocator.h"
#include "ClassLibrary/Core/Kernel/Heap/TLBiHeap.h"
#include "ClassLibrary/Core/Kernel/Memory/TLHeapManager.h"
#include "ClassLibrary/Core/Kernel/Memory/TLNew.h"
#include "ClassLibrary/Core/Kernel/Heap/TLRegularHeap.h"
#include "ClassLibrary/Core/Kernel/Heap/TLRuntimeHeap.h"
#include "ClassLibrary/Core/Kernel/Memory/TLStdAllocator.h"
#include "ClassLibrary/Core/Kernel/tests/HeapFixtures.h"
#include "ClassLibrary/Core/tests/TestSupport.h"

using gwtest::PanicText;

namespace {

typedef TLKR::TLDefaultHeapStrategy<TLKR::TLRegularHeap, TLKR::TLMultiThreadingPolicy> RegularStrategy;
typedef TLKR::TLBiHeapStrategy<TLKR::TLBiHeap, TLKR::TLMultiThreadingPolicy> BiStrategy;
typedef testheap::Holder<RegularStrategy> RegularHolder;
typedef testheap::Holder<BiStrategy> BiHolder;
// The extra argument 0x11 makes this the heap that TLStdAllocator must refuse; RegularHolder
// leaves it at its default and is accepted.
typedef testheap::Holder<RegularStrategy, 0x11> IncompatibleHolder;

std::uintptr_t Address(const void* p) { return reinterpret_cast<std::uintptr_t>(p); }

// The count of live objects shows whether a constructor or destructor really ran, which the heap's
// own counters cannot tell.
struct Counted {
  explicit Counted(int v = 0) : value(v) { ++alive; }
  virtual ~Counted() { --alive; }
  int value;
  static int alive;
};
int Counted::alive = 0;

}  // namespace

TEST(AllocationEntryPoints, AllocateAndReleaseByHeapOrByAddress) {
  TLKR::TLAllocator* sys = TLGetSystemHeap();
  // Equal free bytes at the end prove that both blocks went back, the one freed by address alone
  // as well as the one freed to a named heap.
  const tl_uint32 before = sys->GetFreeBytes();
  void* a = TLAllocate(100, 64, sys);
  void* b = TLAllocateUnaligned(10, sys);
  ASSERT_TRUE(a && b);
  EXPECT_EQ(0u, Address(a) % 64);
  TLDeallocate(a);  // found through the heap manager
  TLDeallocateToHeap(b, 8, sys);
  EXPECT_EQ(before, sys->GetFreeBytes());

  // Outside every area: the run-time heap takes it back.
  void* r = TLAllocate(48, 16, TLGetRuntimeHeap());
  ASSERT_TRUE(r);
  TLDeallocate(r);

  // A null pointer is accepted before the heap matters: even a null heap raises no panic here,
  // whereas the address of x with a null heap does.
  TLDeallocate(nullptr);
  TLDeallocateToHeap(nullptr, nullptr);
  TLDeallocateToHeap(nullptr, 4, nullptr);
  int x = 0;
  EXPECT_EQ("Heap not found for releasing buffer.", PanicText([&] { TLDeallocateToHeap(&x, nullptr); }));
  EXPECT_EQ(nullptr, TLAllocate(16, 16, nullptr));
  EXPECT_EQ(TLGetRuntimeHeap(), TLGetDefaultHeap());
}

TEST(AllocationEntryPoints, ObjectsAreCreatedOnAHeapAndDeletedByAddress) {
  RegularHolder heap(4096, 4500);
  ASSERT_TRUE(heap.ok);
  TLKR::TLAllocator* sys = TLGetSystemHeap();
  // Taken before the object is made, so that TLDelete has to run the destructor and also return
  // the storage for the later comparison to hold.
  const tl_uint32 before = sys->GetFreeBytes();
  Counted* c = new (8, sys) Counted(7);
  ASSERT_TRUE(c);
  EXPECT_EQ(7, c->value);
  EXPECT_EQ(1, Counted::alive);
  TLDelete(c);
  EXPECT_EQ(0, Counted::alive);
  EXPECT_EQ(before, sys->GetFreeBytes());
  // A heap that cannot serve the request gives null and constructs nothing.
  EXPECT_EQ(nullptr, new (&heap.allocator) Counted[1000]);
  // Even at 8 bytes an object, 1000 of them need 8000 bytes, which the 4096-byte heap cannot give;
  // a constructor run on the null result would show up in this count.
  EXPECT_EQ(0, Counted::alive);
  Counted* d = new (&heap.allocator) Counted(3);
  ASSERT_TRUE(d);
  TLDeleteToHeap(d, &heap.allocator);
  EXPECT_EQ(0u, heap.allocator.CountBlocksInUse());
}

TEST(HeapStrategies, OneEndedReallocationMovesTwoEndedKeeps) {
  // Through the system heap a smaller size still gives a new block with the first bytes.
  TLKR::TLAllocator* sys = TLGetSystemHeap();
  char* p = static_cast<char*>(sys->Allocate(64));
  ASSERT_TRUE(p);
  std::memcpy(p, "0123456789", 10);
  char* q = static_cast<char*>(sys->Reallocate(p, 8));
  ASSERT_TRUE(q);
  EXPECT_NE(p, q);
  EXPECT_EQ(0, std::memcmp(q, "01234567", 8));
  // Null is the normal result for size 0 and says nothing about failure; q must not be used after
  // this.
  EXPECT_EQ(nullptr, sys->Reallocate(q, 0)) << "size 0 releases the block";
  EXPECT_EQ(nullptr, sys->Reallocate(nullptr, 0));

  BiHolder bi(4096, 4501);
  ASSERT_TRUE(bi.ok);
  TLKR::TLAllocator& a = bi.allocator;
  char* r = static_cast<char*>(a.Allocate(64));
  // The block already holds 64 bytes, so a request for 16 returns the same address, unlike the
  // system heap above.
  EXPECT_EQ(r, a.Reallocate(r, 16)) << "large enough: kept";
  std::memcpy(r, "abcdef", 6);
  // 200 bytes no longer fit the 64-byte block, so the data must be carried to a new address.
  char* grown = static_cast<char*>(a.Reallocate(r, 200));
  ASSERT_TRUE(grown);
  EXPECT_NE(r, grown);
  EXPECT_EQ(0, std::memcmp(grown, "abcdef", 6));
  EXPECT_EQ(nullptr, a.Reallocate(nullptr, 0));
  // Here null means failure, since 1048576 bytes exceed the 4096-byte heap. Unlike with size 0,
  // the caller still owns the old block and has to free it, as happens below.
  EXPECT_EQ(nullptr, a.Reallocate(grown, 1u << 20)) << "no room: null, the block stays";
  EXPECT_EQ(0, std::memcmp(grown, "abcdef", 6));
  // Back-end reallocation stays at the back end.
  void* top = a.BackAllocate(32);
  void* moved = a.BackReallocate(top, 300);
  ASSERT_TRUE(moved);
  EXPECT_GT(Address(moved), Address(grown));
  // The old block was still held while the new one was taken: the new one sits right below it.
  EXPECT_EQ(static_cast<unsigned char*>(top) - 16, static_cast<unsigned char*>(moved) + 304);
  a.Free(grown);
  a.BackFree(moved);
  EXPECT_EQ(0u, a.CountBlocksInUse());
  // The size 1 << 33 has its low 32 bits all zero, so cutting it to 32 bits would turn it into a
  // request for 0 bytes instead of a refusal.
  EXPECT_EQ(nullptr, a.Allocate(tl_size(1) << 33)) << "requests above 0xFFFFFFFF fail";
}

TEST(HeapStrategies, FreeAllRefusedAndBackAllocatorServesTheBackEnd) {
  RegularHolder regular(4096, 4502);
  BiHolder bi(4096, 4503);
  EXPECT_EQ("Operation unsupported", PanicText([&] { regular.allocator.FreeAll(); }));
  EXPECT_EQ("Operation unsupported", PanicText([&] { bi.allocator.FreeAll(); }));

  // The adapter owns no memory of its own: it reports the id of the heap under it and turns plain
  // calls into back-end ones.
  TLKR::TLBackAllocator back(&bi.allocator);
  EXPECT_EQ(4503, back.GetHeapId());
  EXPECT_EQ(-1, back.GetReservedId());
  void* p = back.Allocate(100);
  ASSERT_TRUE(p);
  // 100 bytes are rounded up to 112 and the terminator takes the last 16 of the 4096, so p is
  // expected at buffer + 3968.
  EXPECT_EQ(static_cast<unsigned char*>(bi.Buffer()) + 4096 - 16, static_cast<unsigned char*>(p) + 112)
      << "served from the top of the two-ended heap";
  EXPECT_EQ(112u, back.GetBlockSize(p));
  back.Free(p);
  EXPECT_EQ(0u, back.CountBlocksInUse());
  EXPECT_EQ("Operation not supported", PanicText([&] { back.FreeAll(); }));
  EXPECT_EQ("Operation not supported", PanicText([&] { back.BackAllocate(16); }));
  // The block at p was already freed above; the panic expected here is about the operation, not
  // about the block.
  EXPECT_EQ("Operation not supported", PanicText([&] { back.BackFree(p); }));
  // On a one-ended strategy the back end is the front end.
  void* f = regular.allocator.BackAllocate(32);
  void* g = regular.allocator.Allocate(32);
  // f was taken first and lies lower, so BackAllocate served it from the front like any other
  // request.
  EXPECT_LT(Address(f), Address(g));
  regular.allocator.BackFree(f);
  regular.allocator.Free(g);
}

TEST(StdAllocator, RefusesIncompatibleHeapsAndComparesByHeapId) {
  IncompatibleHolder scratch(4096, 4600);
  // The check sits in the constructor, so a container can't even be given such a heap.
  EXPECT_EQ("Tried to create container with incompatible heap.",
            PanicText([&] { TLKR::TLStdAllocator<int> a(&scratch.allocator); }));
  TLKR::TLStdAllocator<int> sys(TLGetSystemHeap());
  TLKR::TLStdAllocator<char> sys2(TLGetSystemHeap());
  TLKR::TLStdAllocator<int> def;
  EXPECT_EQ(TLGetRuntimeHeap(), def.GetHeap());
  // The element types differ, int against char; equality depends on the heap alone.
  EXPECT_TRUE(sys == sys2);
  EXPECT_FALSE(sys == def);
  std::vector<tl_uint16, TLKR::TLStdAllocator<tl_uint16>> v(sys);
  v.assign(100, 7);
  // The vector was built from an allocator of another element type, and its storage must still
  // come from that allocator's heap.
  EXPECT_EQ(TLGetSystemHeap(), TLFindHeapOfBuffer(v.data()));
}

TEST(StdAllocator, FailedGrowthReturnsToTheTransactionOpener) {
  RegularHolder small(2048, 4601);
  ASSERT_TRUE(small.ok);
  typedef std::vector<tl_uint64, TLKR::TLStdAllocator<tl_uint64>> Vec;
  Vec v{TLKR::TLStdAllocator<tl_uint64>(&small.allocator)};
  // Eight elements fill 64 bytes, so the push_back that follows grows the storage within the
  // 2048-byte heap and succeeds.
  v.assign(8, 5);
  EXPECT_TRUE(TLKR::TLAllocationTransaction::Run([&] { v.push_back(9); }));
  int reached = 0;
  const bool ok = TLKR::TLAllocationTransaction::Run([&] {
    // 100000 elements of 8 bytes need 800000 bytes. Control goes back to Run from inside this
    // call, so the next statement never executes.
    v.resize(100000);
    reached = 1;
  });
  EXPECT_FALSE(ok);
  EXPECT_EQ(0, reached);
  EXPECT_EQ(0, *TLKR::TLAllocationTransaction::GetFlag()) << "the opener clears the flag";
  ASSERT_EQ(9u, v.size()) << "the container keeps its old storage";
  EXPECT_EQ(5u, v[0]);
  EXPECT_EQ(9u, v[8]);
  // The same failure with no transaction open has nobody to return to and becomes a panic.
  EXPECT_EQ("Transaction failed. See above message for detail.", PanicText([&] { v.resize(100000); }));
  // A panic inside a transaction is no allocation failure: it passes through.
  EXPECT_EQ("Heap not found for releasing buffer.", PanicText([&] {
              TLKR::TLAllocationTransaction::Run([&] { TLDeallocateToHeap(&v, nullptr); });
            }));
  EXPECT_EQ(0, *TLKR::TLAllocationTransaction::GetFlag());
}

// A core-dump panic names the source unit and line that the engine's fatal messages
// are known by; the child processes set the mode, the test process keeps its own.
TEST(AllocationEntryDeathTest, FatalMessagesNameTheirSourceAndLine) {
  // The mode is set inside the statement, which runs in the child, so the test process goes on
  // throwing. The pattern is a regular expression, hence the escaped brackets and full stops.
  EXPECT_EXIT(
      {
        TLSetPanicMode(kTLPanicCoreDump);
        int x = 0;
        TLDeallocateToHeap(&x, nullptr);
      },
      testing::KilledBySignal(SIGABRT),
      "ClassLibrary/Core/Kernel/Source/TLNew\\(79\\)\nHeap not found for releasing buffer\\.\n");
  EXPECT_EXIT(
      {
        RegularHolder heap(4096, 4510);
        TLSetPanicMode(kTLPanicCoreDump);
        heap.allocator.FreeAll();
      },
      testing::KilledBySignal(SIGABRT),
      "Core/Kernel/TLDefaultHeapStrategy\\(458\\)\nOperation unsupported\n");
  EXPECT_EXIT(
      {
        BiHolder heap(4096, 4511);
        TLSetPanicMode(kTLPanicCoreDump);
        heap.allocator.FreeAll();
      },
      testing::KilledBySignal(SIGABRT), "Core/Kernel/TLBiHeapStrategy\\(463\\)\nOperation unsupported\n");
  // Confirms that none of the children's mode changes reached this process.
  EXPECT_EQ(kTLPanicThrowException, TLGetPanicMode());
}
