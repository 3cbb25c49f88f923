/*
 * Checks thread-local slots: each thread sees its own zeroed value, and the blocks behind the
 * values come from the system heap. The slots are shared by the tests, while values belong to a
 * thread, so most checks run in a new thread that starts with no blocks. Joining that thread comes
 * before any check on what its end released.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <thread>

#include "ClassLibrary/Core/Kernel/Memory/TLSystemHeap.h"
#include "ClassLibrary/Core/Kernel/Thread/TLTls.h"
#include "ClassLibrary/Core/tests/TestSupport.h"


namespace {

struct Wide {
  tl_uint8 bytes[64];
};

constinit TLTls::Slot<tl_int32> g_word;
constinit TLTls::Slot<tl_int64> g_long;
constinit TLTls::Slot<Wide> g_wide;

using gwtest::PanicText;

TEST(Tls, EachThreadGetsItsOwnZeroedValue) {
  tl_int32* mine = g_word.Get();
  EXPECT_EQ(0, *mine);
  *mine = 41;
  // A second Get must find the existing block, not make another.
  EXPECT_EQ(mine, g_word.Get());
  EXPECT_NE(0u, g_word.GetIndex());  // index 0 is never a slot's index
  std::thread([&] {
    tl_int32* theirs = g_word.Get();
    EXPECT_NE(mine, theirs);
    EXPECT_EQ(0, *theirs);
    EXPECT_EQ(theirs, g_word.Set(7));
    EXPECT_EQ(7, *g_word.Get());
    Wide* wide = g_wide.Get();
    EXPECT_EQ(0u, reinterpret_cast<std::uintptr_t>(wide) % 16);
    for (tl_uint8 b : wide->bytes) EXPECT_EQ(0, b);
  }).join();
  EXPECT_EQ(41, *g_word.Get());
}

TEST(Tls, FreeingTheThreadsBlocksStartsItAgainAtZero) {
  std::thread([] {
    EXPECT_EQ(nullptr, TLTls::GetValue(g_word.GetIndex()));  // never touched here
    *g_word.Get() = 5;
    *g_long.Get() = 6;
    // The chain holds this thread's two blocks, the newest first.
    TLTls::BlockHeader* first = TLTls::GetThreadBlocks();
    // ASSERT leaves only this lambda, before a null block would be read.
    ASSERT_NE(nullptr, first);
    EXPECT_EQ(g_long.GetIndex(), first->index);
    ASSERT_NE(nullptr, first->next);
    EXPECT_EQ(g_word.GetIndex(), first->next->index);
    EXPECT_EQ(nullptr, first->next->next);
    TLTls::FreeThreadBlocks();
    EXPECT_EQ(nullptr, TLTls::GetThreadBlocks());
    EXPECT_EQ(nullptr, TLTls::GetValue(g_word.GetIndex()));
    // Zero instead of the earlier 5 shows that Get made a new block after the free.
    EXPECT_EQ(0, *g_word.Get());
    EXPECT_EQ(0, *g_long.Get());
    TLTls::FreeThreadBlocks();
  }).join();
}

TEST(Tls, BlocksComeFromTheSystemHeapAndAreFreedWhenTheThreadEnds) {
  TLKR::TLAllocator* systemHeap = TLGetSystemHeap();
  // The main thread touches both slots first, so its own blocks are already part of the count
  // taken below.
  g_long.Get();
  g_wide.Get();
  const tl_uint32 before = systemHeap->CountBlocksInUse();
  std::thread([&] {
    g_long.Get();
    g_wide.Get();
    // One block for each of the two slots this thread touched.
    EXPECT_EQ(before + 2, systemHeap->CountBlocksInUse());
  }).join();
  EXPECT_EQ(before, systemHeap->CountBlocksInUse());
  // A thread that frees its own blocks leaves nothing for the thread end to do.
  std::thread([] {
    g_long.Get();
    TLTls::FreeThreadBlocks();
  }).join();
  EXPECT_EQ(before, systemHeap->CountBlocksInUse());
}

TEST(Tls, IndexZeroIsRefusedAndAFreedIndexIsMadeAgain) {
  EXPECT_EQ("Invalid TLS status.", PanicText([] { TLTls::GetValue(0); }));
  EXPECT_EQ("Invalid TLS status.", PanicText([] { TLTls::CreateValue(0, 24); }));
  std::thread([] {
    // A slot of its own, so that freeing the index leaves the shared slots alone.
    static constinit TLTls::Slot<tl_int32> slot;
    *slot.Get() = 3;
    // The blocks go before the index, so none is left filed under a freed index.
    TLTls::FreeThreadBlocks();
    slot.FreeIndex();
    EXPECT_EQ(0u, slot.GetIndex());
    slot.FreeIndex();  // nothing left to free
    EXPECT_EQ(0, *slot.Get());
    EXPECT_NE(0u, slot.GetIndex());
  }).join();
  EXPECT_TRUE(TLTls::GetLock().IsCreated());
}

}  // namespace
