#include <gtest/gtest.h>

#include <memory>
#include <thread>
#include <vector>

#include "ClassLibrary/Core/Kernel/Heap/TLBiHeap.h"
#include "ClassLibrary/Core/Kernel/Memory/TLHeapManager.h"
#include "ClassLibrary/Core/Kernel/Heap/TLRegularHeap.h"
#include "ClassLibrary/Core/Kernel/Heap/TLRuntimeHeap.h"
#include "ClassLibrary/Core/Kernel/tests/HeapFixtures.h"
#include "ClassLibrary/Core/tests/TestSupport.h"

using TLKR::TLHeapManager;
using gwtest::PanicText;

namespace {

typedef testheap::Holder<TLKR::TLDefaultHeapStrategy<TLKR::TLRegularHeap, TLKR::TLMultiThreadingPolicy>> RegularHolder;

// A manager of its own over a 64 KiB system heap buffer.
struct LocalManager {
  LocalManager() : buffer(65536) { EXPECT_TRUE(manager.Initialize(buffer.data(), 65536)); }
  std::vector<unsigned char> buffer;
  TLHeapManager manager;
};

}  // namespace

TEST(HeapManager, DynamicHeapIdsStartAt4097AndWrapTo4096) {
  LocalManager local;
  TLHeapManager& m = local.manager;
  EXPECT_EQ(4097, m.NextHeapId());
  // A heap that holds a registered area keeps its id out of the sequence.
  RegularHolder holder(4096, 4098);
  ASSERT_TRUE(holder.ok);
  ASSERT_TRUE(m.RegisterArea(&holder.allocator, holder.Buffer(), 4096));
  EXPECT_EQ(4099, m.NextHeapId());
  tl_int32 last = 0;
  for (tl_int32 id = 4100; id <= 65535; ++id) last = m.NextHeapId();
  EXPECT_EQ(65535, last);
  EXPECT_EQ(4096, m.NextHeapId()) << "after 65535 the sequence goes on at 4096";
  EXPECT_EQ(4097, m.NextHeapId());
  EXPECT_EQ(4099, m.NextHeapId());
}

TEST(HeapManager, OwnerOfAddressesOutsideEveryAreaIsTheRuntimeHeap) {
  LocalManager local;
  int onStack = 0;
  EXPECT_EQ(TLGetRuntimeHeap(), local.manager.FindOwner(&onStack));
  EXPECT_EQ(TLGetRuntimeHeap(), local.manager.FindOwner(nullptr));
  EXPECT_EQ(TLGetRuntimeHeap(), TLFindHeapOfBuffer(&onStack));
  // The system heap's own buffer is registered.
  void* block = local.manager.GetSystemHeapAllocator()->Allocate(40);
  ASSERT_TRUE(block);
  EXPECT_EQ(local.manager.GetSystemHeapAllocator(), local.manager.FindOwner(block));
  local.manager.GetSystemHeapAllocator()->Free(block);
}

TEST(HeapManager, NestedAreaWinsForItsOwnAddresses) {
  LocalManager local;
  TLHeapManager& m = local.manager;
  RegularHolder outer(65536, 12);
  ASSERT_TRUE(outer.ok);
  ASSERT_TRUE(m.RegisterArea(&outer.allocator, outer.Buffer(), 65536));
  // A heap set up in a buffer taken from the outer heap.
  void* innerBuffer = outer.allocator.Allocate(8192);
  ASSERT_TRUE(innerBuffer);
  RegularHolder inner(innerBuffer, 8192, 4200);
  ASSERT_TRUE(inner.ok);
  ASSERT_TRUE(m.RegisterArea(&inner.allocator, innerBuffer, 8192));
  void* innerBlock = inner.allocator.Allocate(100);
  void* outerBlock = outer.allocator.Allocate(100);
  EXPECT_EQ(&inner.allocator, m.FindOwner(innerBlock));
  EXPECT_EQ(&outer.allocator, m.FindOwner(outerBlock));
  EXPECT_EQ(&outer.allocator, m.FindOwner(static_cast<unsigned char*>(innerBuffer) + 8192));
  // Gone with its registration: the enclosing heap owns the addresses again.
  m.UnregisterArea(&inner.allocator);
  EXPECT_EQ(&outer.allocator, m.FindOwner(innerBlock));
  m.UnregisterArea(nullptr);
  m.UnregisterArea(&inner.allocator);  // no entry left: nothing changes
  EXPECT_EQ(&outer.allocator, m.FindOwner(outerBlock));
}

// A thread's lookups follow changes made by other threads and never answer from
// another manager's table; a table of more areas than a thread keeps a copy of is
// still searched whole.
TEST(HeapManager, LookupsFollowChangesOfOtherThreadsAndManagers) {
  LocalManager one;
  LocalManager two;
  RegularHolder a(4096, 4300);
  ASSERT_TRUE(a.ok);
  void* block = a.allocator.Allocate(64);
  ASSERT_TRUE(block);
  EXPECT_EQ(TLGetRuntimeHeap(), one.manager.FindOwner(block));
  std::thread([&] { EXPECT_TRUE(one.manager.RegisterArea(&a.allocator, a.Buffer(), 4096)); }).join();
  EXPECT_EQ(&a.allocator, one.manager.FindOwner(block));
  EXPECT_EQ(TLGetRuntimeHeap(), two.manager.FindOwner(block));
  EXPECT_EQ(&a.allocator, one.manager.FindOwner(block));
  std::thread([&] { one.manager.UnregisterArea(&a.allocator); }).join();
  EXPECT_EQ(TLGetRuntimeHeap(), one.manager.FindOwner(block));

  std::vector<std::unique_ptr<RegularHolder>> many;
  for (tl_int32 i = 0; i < 40; ++i) {
    many.push_back(std::make_unique<RegularHolder>(256, 4400 + i));
    ASSERT_TRUE(two.manager.RegisterArea(&many.back()->allocator, many.back()->Buffer(), 256));
  }
  for (auto& holder : many) {
    EXPECT_EQ(&holder->allocator, two.manager.FindOwner(static_cast<unsigned char*>(holder->Buffer()) + 255));
  }
  two.manager.UnregisterArea(&many[39]->allocator);
  EXPECT_EQ(TLGetRuntimeHeap(), two.manager.FindOwner(many[39]->Buffer()));
  a.allocator.Free(block);
}

TEST(HeapManager, RegistrationRules) {
  LocalManager local;
  TLHeapManager& m = local.manager;
  RegularHolder a(4096, 4300), b(4096, 4301);
  unsigned char* base = static_cast<unsigned char*>(a.Buffer());
  EXPECT_FALSE(m.RegisterArea(nullptr, base, 100));
  ASSERT_TRUE(m.RegisterArea(&a.allocator, base + 1000, 1000));
  EXPECT_FALSE(m.RegisterArea(&a.allocator, base + 1000, 1000)) << "same allocator again";
  EXPECT_EQ("Heap area contradiction.", PanicText([&] { m.RegisterArea(&b.allocator, base + 1500, 1000); }));
  // The lock was released on both ways out: registrations and lookups go on.
  EXPECT_TRUE(m.RegisterArea(&b.allocator, base + 1200, 300));
  EXPECT_EQ(&b.allocator, m.FindOwner(base + 1300));
  // An area that begins below every entry is compared with nothing and goes first.
  RegularHolder c(4096, 4302);
  EXPECT_TRUE(m.RegisterArea(&c.allocator, base + 500, 3000));
  EXPECT_EQ(&c.allocator, m.FindOwner(base + 600));
  EXPECT_EQ(&b.allocator, m.FindOwner(base + 1300)) << "later entries win for nested addresses";
}

TEST(HeapManager, SystemHeapSetUpChecksTheHookResult) {
  TLHeapManager m;
  EXPECT_EQ(
      "Given system heap buffer address is NULL.Maybe an invalid parameter is given to TL_SET_SYSTEM_HEAP_SIZE()?",
      PanicText([&] { m.Initialize(nullptr, 100); }));
  int buffer[4];
  EXPECT_EQ("Given system heap size is 0.Maybe an invalid parameter is given to TL_SET_SYSTEM_HEAP_SIZE()?",
            PanicText([&] { m.Initialize(buffer, 0); }));
}

TEST(HeapManager, ProcessWideSystemHeap) {
  TLKR::TLAllocator* sys = TLGetSystemHeap();
  ASSERT_NE(nullptr, sys);
  EXPECT_EQ(sys, TLGetSystemHeap());
  EXPECT_EQ(2048, sys->GetHeapId());
  EXPECT_EQ(-1, sys->GetReservedId());
  EXPECT_EQ(0x73u, sys->GetCapabilities(0));
  EXPECT_EQ(0x73u, sys->GetCapabilities(1));
  // The kernel's default buffer of 262144 bytes, less the list table and the terminator.
  EXPECT_GT(sys->GetSize(), 262144u - 256);
  EXPECT_LE(sys->GetSize(), 262144u);
  EXPECT_EQ(sys->GetSize(), TLHeapManager::GetSystemHeapSize());
  void* block = sys->Allocate(64);
  ASSERT_TRUE(block);
  EXPECT_EQ(sys, TLFindHeapOfBuffer(block));
  EXPECT_TRUE(TLHeapManager::IsValidSystemHeapBlock(block));
  EXPECT_EQ(64u, TLHeapManager::GetSystemHeapBlockSize(block));
  sys->Free(block);
  EXPECT_EQ("Operation unsupported", PanicText([&] { sys->FreeAll(); }));
}
