#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "ApplicationLibrary/ViviDizorera/HGEntityManager.h"
#include "ClassLibrary/Core/Kernel/Heap/TLRuntimeHeap.h"
#include "ClassLibrary/Core/tests/TestSupport.h"

namespace hg_entity_manager_test {

using TLHG::HGEntityManager;

TEST(HGEntityManager, HandsOutIndicesInOrderWithGenerationZero) {
  HGEntityManager manager(8, nullptr, TLGetRuntimeHeap());
  EXPECT_EQ(0x80000000u, manager.AllocHandle());
  EXPECT_EQ(0x80000001u, manager.AllocHandle());
  EXPECT_EQ(2u, manager.GetSlotWord(0));  // reserved, generation 0
  EXPECT_EQ(1u, manager.GetSlotWord(2));  // still free
}

TEST(HGEntityManager, AFreedIndexComesBackFirstWithTheNextGeneration) {
  HGEntityManager manager(8, nullptr, TLGetRuntimeHeap());
  const tl_uint32 a = manager.AllocHandle();
  const tl_uint32 b = manager.AllocHandle();
  manager.FreeHandle(a);
  EXPECT_EQ(0x01000001u, manager.GetSlotWord(0));
  EXPECT_EQ(0x81000000u, manager.AllocHandle());
  manager.FreeHandle(b);
  EXPECT_EQ(0x81000001u, manager.AllocHandle());
  EXPECT_EQ(0x80000002u, manager.AllocHandle());
}

TEST(HGEntityManager, AHandleFreedTwiceIsPutBackOnce) {
  HGEntityManager manager(2, nullptr, TLGetRuntimeHeap());
  const tl_uint32 h = manager.AllocHandle();
  manager.FreeHandle(h);
  manager.FreeHandle(h);  // nothing is written below the stack
  EXPECT_EQ(0u, manager.GetHandedOutCount());
  EXPECT_EQ(0x81000000u, manager.AllocHandle());
  EXPECT_EQ(0x80000001u, manager.AllocHandle());
  EXPECT_EQ(2u, manager.GetHandedOutCount());
}

TEST(HGEntityManager, OneHundredTwentyEightFreesBringASlotBackToGenerationZero) {
  HGEntityManager manager(4, nullptr, TLGetRuntimeHeap());
  tl_uint32 handle = manager.AllocHandle();
  for (int i = 1; i <= 128; ++i) {
    manager.FreeHandle(handle);
    handle = manager.AllocHandle();
    EXPECT_EQ(0x80000000u | (static_cast<tl_uint32>(i % 128) << 24), handle) << i;
  }
  EXPECT_EQ(0x80000000u, handle);
}

TEST(HGEntityManager, OneHandleBeyondTheCapacityStopsWithTheMessage) {
  HGEntityManager manager(3, nullptr, TLGetRuntimeHeap());
  for (int i = 0; i < 3; ++i) manager.AllocHandle();
  EXPECT_EQ(
      "The maximum number of Entity was exceeded. Please increase the number of management by "
      "HGSystemConfig::SetEntityManageNum() or decrease a simultaneous number of use.",
      gwtest::PanicText([&] { manager.AllocHandle(); }));
  // The lock was left: a free and an allocation still work.
  manager.FreeHandle(0x80000001u);
  EXPECT_EQ(0x81000001u, manager.AllocHandle());
}

TEST(HGEntityManager, LookupsOfReservedFreeAndForeignHandlesGiveNoEntity) {
  HGEntityManager manager(4, nullptr, TLGetRuntimeHeap());
  const tl_uint32 h = manager.AllocHandle();
  EXPECT_EQ(nullptr, manager.GetEntity(h));           // reserved
  EXPECT_EQ(nullptr, manager.GetEntity(0x80000003u)); // free
  EXPECT_EQ(nullptr, manager.GetEntity(0x00000000u)); // no bit 31
  EXPECT_EQ(nullptr, manager.GetEntity(0x80000004u)); // beyond the capacity
}

// The graphics thread looks slots up while the game thread reserves and frees them: it
// always sees a whole free or reserved word (the ThreadSanitizer run checks the accesses).
TEST(HGEntityManager, SlotsReadOnAnotherThreadWhileReservedAndFreedAreWholeWords) {
  HGEntityManager manager(1, nullptr, TLGetRuntimeHeap());
  std::atomic<bool> stop{false};
  std::atomic<int> torn{0};
  std::thread graphics([&] {
    while (!stop.load(std::memory_order_relaxed)) {
      const tl_uint64 word = manager.GetSlotWord(0);
      if ((word & 0x00FFFFFFu) != 1 && (word & 0x00FFFFFFu) != 2) torn.fetch_add(1);
      if (manager.GetEntity(0x80000000u | (static_cast<tl_uint32>(word) & 0x7F000000u)) != nullptr) torn.fetch_add(1);
    }
  });
  for (int i = 0; i < 20000; ++i) manager.FreeHandle(manager.AllocHandle());
  stop = true;
  graphics.join();
  EXPECT_EQ(0, torn.load());
  EXPECT_EQ(1u, manager.GetSlotWord(0) & 0x00FFFFFFu);
}

// Frees on another thread (the graphics thread releasing entities) wait apart until the
// owning thread reserves or frees again; the order stays the stack's: the index freed
// last comes back first, whichever thread freed it.
TEST(HGEntityManager, FreesOnAnotherThreadComeBackLastFreedFirstAndCountAsFree) {
  HGEntityManager manager(8, nullptr, TLGetRuntimeHeap());
  tl_uint32 h[4];
  for (tl_uint32& handle : h) handle = manager.AllocHandle();
  manager.FreeHandle(h[0]);
  std::thread([&] {
    manager.FreeHandle(h[2]);
    manager.FreeHandle(h[1]);
  }).join();
  EXPECT_EQ(1u, manager.GetHandedOutCount());
  EXPECT_EQ(0x01000001u, manager.GetSlotWord(2));
  manager.FreeHandle(h[3]);
  EXPECT_EQ(0u, manager.GetHandedOutCount());
  for (tl_uint32 index : {3u, 1u, 2u, 0u}) EXPECT_EQ(0x81000000u | index, manager.AllocHandle());
  // A thread other than the owner reserves too, from the same stack.
  tl_uint32 other = 0;
  std::thread([&] { other = manager.AllocHandle(); }).join();
  EXPECT_EQ(0x80000004u, other);
  EXPECT_EQ(5u, manager.GetHandedOutCount());
}

// Reservations and frees race on four threads, the manager's owner among them: an index
// is never held by two threads at once, none is lost, and every slot ends free.
TEST(HGEntityManager, ThreadsReservingAndFreeingAtOnceNeverShareAnIndexAndLoseNone) {
  constexpr tl_uint32 kSlots = 16;
  HGEntityManager manager(kSlots, nullptr, TLGetRuntimeHeap());
  std::atomic<int> holders[kSlots] = {};
  std::atomic<int> shared{0};
  auto work = [&](int rounds) {
    tl_uint32 held[3];
    for (int round = 0; round < rounds; ++round) {
      for (tl_uint32& h : held) {
        h = manager.AllocHandle();
        if (holders[h & 0xFFFFFFu].fetch_add(1) != 0) shared.fetch_add(1);
      }
      for (tl_uint32 h : held) {
        holders[h & 0xFFFFFFu].fetch_sub(1);
        manager.FreeHandle(h);
      }
    }
  };
  std::vector<std::thread> threads;
  for (int t = 0; t < 3; ++t) threads.emplace_back(work, 1000);
  work(20000);
  for (std::thread& t : threads) t.join();
  EXPECT_EQ(0, shared.load());
  EXPECT_EQ(0u, manager.GetHandedOutCount());
  // Every index is on the stack once: the whole capacity can be handed out again.
  bool seen[kSlots] = {};
  for (tl_uint32 i = 0; i < kSlots; ++i) {
    const tl_uint32 index = manager.AllocHandle() & 0xFFFFFFu;
    ASSERT_LT(index, kSlots);
    EXPECT_FALSE(seen[index]) << index;
    seen[index] = true;
  }
  EXPECT_EQ(kSlots, manager.GetHandedOutCount());
}

}  // namespace hg_entity_manager_test
