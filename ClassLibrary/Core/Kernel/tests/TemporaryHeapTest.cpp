/*
 * These tests check the per-thread temporary heap, which takes one block from a shared parent heap
 * and hands memory out from a front end and a back end. The parent hook supplies that block, so
 * the parent's count of blocks in use shows when a thread's heap is created and when it is given
 * back. Most cases run on a short-lived thread and therefore start without a heap. Front blocks
 * are released by scope objects that return to a mark, while container storage is freed block by
 * block at the back.
 */
#include <gtest/gtest.h>

#include <new>

#include <cstring>
#include <thread>
#include <vector>

#include "ClassLibrary/Core/Kernel/Memory/TLBackAllocator.h"
#include "ClassLibrary/Core/Kernel/Heap/TLBiHeap.h"
#include "ClassLibrary/Core/Kernel/Memory/TLHeapHooks.h"
#include "ClassLibrary/Core/Kernel/Memory/TLHeapManager.h"
#include "ClassLibrary/Core/Kernel/Heap/TLRuntimeHeap.h"
#include "ClassLibrary/Core/Kernel/Memory/TLStdAllocator.h"
#include "ClassLibrary/Core/Kernel/Heap/TLTemporaryHeap.h"
#include "ClassLibrary/Core/Kernel/Thread/TLThread.h"
#include "ClassLibrary/Core/Kernel/tests/HeapFixtures.h"
#include "ClassLibrary/Core/tests/TestSupport.h"

using TLKR::TLTemporaryHeap;
using gwtest::PanicText;

namespace {
typedef testheap::Holder<TLKR::TLBiHeapStrategy<TLKR::TLBiHeap, TLKR::TLMultiThreadingPolicy>> BiHolder;

// Built on first use and shared by the whole test program, so tests compare block counts taken
// before and after rather than absolute numbers.
BiHolder& ParentHeap() {
  static BiHolder holder(1u << 20, 4998);
  return holder;
}

// Runs f on a thread of its own that cleans up as a foreign thread does.
template <class F>
void OnThread(F f) {
  // The cleanup has to run on the thread itself, after f, because it concerns that thread's own
  // heap. Joining before the return lets f capture the caller's locals by reference and makes its
  // results readable afterwards.
  std::thread t([&] {
    f();
    TLThreadExitCleanup();
  });
  t.join();
}
}  // namespace

// The test program's answer to the game hook: the back end of a two-ended heap.
TLKR::TLAllocator* TLTemporaryHeapParentHook() {
  // The parent holder is complete before this static is, so it is destroyed after it and the
  // reference to its allocator stays valid.
  static TLKR::TLBackAllocator back(&ParentHeap().allocator);
  return &back;
}

TEST(TemporaryHeap, OneHeapPerThreadWithTheSameId) {
  // Allocating first ensures this thread's heap exists, so the parent's block for it is already
  // part of the count taken next.
  void* mine = TLTemporaryHeap::Allocate(16);
  ASSERT_TRUE(mine);
  const tl_uint32 before = ParentHeap().allocator.CountBlocksInUse();
  EXPECT_EQ(1026, TLGetTemporaryHeap()->GetHeapId());
  void* theirs = nullptr;
  tl_uint32 whileRunning = 0;
  OnThread([&] {
    EXPECT_EQ(1026, TLGetTemporaryHeap()->GetHeapId());
    theirs = TLTemporaryHeap::Allocate(16);
    EXPECT_FALSE(TLTemporaryHeap::IsInThreadHeap(mine)) << "each thread sees its own heap only";
    EXPECT_EQ(TLGetRuntimeHeap(), TLFindHeapOfBuffer(mine));
    // Read while the thread still runs, since OnThread returns only after the thread's heap has
    // gone back.
    whileRunning = ParentHeap().allocator.CountBlocksInUse();
  });
  EXPECT_NE(mine, theirs);
  EXPECT_EQ(before + 1, whileRunning) << "the thread took a block of its own from the parent";
  EXPECT_EQ(before, ParentHeap().allocator.CountBlocksInUse()) << "the thread's heap went back at its end";
  // With no size set, a heap takes 65536 bytes and loses 28 to its own bookkeeping, which leaves
  // 65508.
  EXPECT_EQ(65536u - 28, TLGetTemporaryHeap()->GetSize());
  // The owner of a temporary block is the front end of this thread's heap.
  EXPECT_EQ(TLTemporaryHeap::GetFrontAllocator(), TLFindHeapOfBuffer(mine));
}

TEST(TemporaryHeap, SizeSettingsAtTheLimit) {
  OnThread([] {
    // One byte less than the 28 of bookkeeping panics at the first allocation. The size is set
    // before the thread has allocated anything.
    TLTemporaryHeap::SetThreadSize(27);
    EXPECT_EQ("Temporary heap setting is too small.", PanicText([] { TLTemporaryHeap::Allocate(1); }));
  });
  OnThread([] {
    // 28 - 28 leaves a heap of 0 bytes: it is accepted, but even a request for 1 byte gives null,
    // and a scope on it must still open and close.
    TLTemporaryHeap::SetThreadSize(28);
    EXPECT_EQ(nullptr, TLTemporaryHeap::Allocate(1));
    EXPECT_EQ(nullptr, TLGetTemporaryHeap()->Allocate(1));
    EXPECT_EQ(0u, TLGetTemporaryHeap()->GetSize());
    { TLTemporaryHeap scope; }
    int local = 0;
    EXPECT_FALSE(TLGetTemporaryHeap()->IsValidBlock(&local)) << "no address belongs to it";
  });
}

TEST(TemporaryHeap, NestedScopesReleaseToTheirMarks) {
  OnThread([] {
    TLTemporaryHeap outer;
    void* a = TLTemporaryHeap::Allocate(100);
    void* afterA = TLTemporaryHeap::GetMark();
    {
      TLTemporaryHeap inner;
      TLTemporaryHeap::Allocate(200);
      TLTemporaryHeap::Allocate(300);
    }
    EXPECT_EQ(afterA, TLTemporaryHeap::GetMark()) << "the inner scope released only its own blocks";
    EXPECT_EQ(static_cast<char*>(a) + 100, TLTemporaryHeap::GetMark());
    // Out of order: the outer scope ends first, the inner one cannot raise the top again.
    alignas(TLTemporaryHeap) unsigned char firstStorage[sizeof(TLTemporaryHeap)];
    // Raw storage and placement new let the test choose the order of destruction, which ordinary
    // block scopes would fix as last in, first out.
    alignas(TLTemporaryHeap) unsigned char secondStorage[sizeof(TLTemporaryHeap)];
    auto* first = new (firstStorage) TLTemporaryHeap;
    TLTemporaryHeap::Allocate(50);
    auto* second = new (secondStorage) TLTemporaryHeap;
    TLTemporaryHeap::Allocate(50);
    // Nothing was allocated between the end of the inner scope and the construction of first, so
    // its mark is still afterA.
    void* firstMark = static_cast<char*>(afterA);
    first->~TLTemporaryHeap();
    second->~TLTemporaryHeap();
    EXPECT_EQ(firstMark, TLTemporaryHeap::GetMark());
  });
}

TEST(TemporaryHeap, ChecksDoNotCreateTheHeap) {
  const tl_uint32 before = ParentHeap().allocator.CountBlocksInUse();
  OnThread([&] {
    // Fetching the front end and asking it questions must cost the parent nothing. This thread
    // never allocates, so the count stays at before.
    TLKR::TLAllocator* front = TLTemporaryHeap::GetFrontAllocator();
    int local = 0;
    EXPECT_TRUE(front->CheckHeap());
    EXPECT_FALSE(front->IsValidBlock(&local));
    TLKR::TLHeapBlockInfo info;
    EXPECT_FALSE(front->WalkBlocks(&info));
    EXPECT_EQ(nullptr, front->VerifyBlock(&local));
    EXPECT_EQ(before, ParentHeap().allocator.CountBlocksInUse());
  });
}

TEST(TemporaryHeap, ContainersUseTheBackEnd) {
  OnThread([] {
    EXPECT_EQ("Tried to create container with incompatible heap.", PanicText([] {
                TLKR::TLStdAllocator<char> a(TLTemporaryHeap::GetFrontAllocator());
              }));
    typedef TLKR::TLStdAllocator<tl_uint32, TLUT::TLTemporaryMemoryTraits> TempAlloc;
    TLTemporaryHeap scope;
    void* frontMark = TLTemporaryHeap::GetMark();
    {
      std::vector<tl_uint32, TempAlloc> v;
      // Growing to 1000 elements makes the vector move repeatedly, taking new storage before it
      // frees the old, so back blocks are also freed out of order.
      for (tl_uint32 i = 0; i < 1000; ++i) v.push_back(i);
      EXPECT_EQ(999u, v.back());
      EXPECT_TRUE(TLTemporaryHeap::IsInThreadHeap(v.data()));
      EXPECT_EQ(frontMark, TLTemporaryHeap::GetMark()) << "back-end storage leaves the front alone";
    }
    EXPECT_EQ(65536u - 28, TLGetTemporaryHeap()->GetFreeBytes()) << "every back block was freed";
    // A front block reallocated to 0 gives null and stays reserved until the mark goes below it.
    void* p = TLTemporaryHeap::Allocate(64);
    EXPECT_EQ(nullptr, TLTemporaryHeap::GetFrontAllocator()->Reallocate(p, 0));
    EXPECT_EQ(static_cast<char*>(p) + 64, TLTemporaryHeap::GetMark());
    // The text is 9 letters and a terminator, so 10 bytes. Shrinking to 10 must keep all of them,
    // wherever the block ends up.
    std::memcpy(p, "temporary", 10);
    char* q = static_cast<char*>(TLTemporaryHeap::GetFrontAllocator()->Reallocate(p, 10));
    EXPECT_STREQ("temporary", q);
  });
}

TEST(TemporaryHeap, EngineThreadsSizeTheirHeapAndGiveItBackAtTheEnd) {
  struct Body : TLKR::TLRunnable {
    // Runs on the engine thread, so size, block and used describe that thread's heap while it is
    // alive. The test reads them only after Wait.
    void Run(TLKR::TLThreadMessageQueue*) override {
      size = TLGetTemporaryHeap()->GetSize();
      block = TLGetTemporaryHeap()->Allocate(100);
      used = ParentHeap().allocator.CountBlocksInUse();
    }
    tl_uint32 size = 0, used = 0;
    void* block = nullptr;
  } body;
  const tl_uint32 before = ParentHeap().allocator.CountBlocksInUse();
  {
    // The inner scope destroys the thread object before the last count is taken. With 4096
    // configured, the body sees 4096 - 28 = 4068 bytes.
    TLKR::TLThread thread(&body, 0, "scratch", 4096);
    thread.Start();
    EXPECT_TRUE(thread.Wait(-1));
  }
  EXPECT_EQ(4096u - 28, body.size) << "the thread's configured size";
  EXPECT_NE(nullptr, body.block);
  EXPECT_EQ(before + 1, body.used);
  EXPECT_EQ(before, ParentHeap().allocator.CountBlocksInUse());
}
