// Shared pieces of the effects library tests: an engine heap of its own and a fixture
// that starts the library on it and shuts it down afterwards.
#pragma once

#include <gtest/gtest.h>

#include "ApplicationLibrary/QFX/FXLibrary/source/manager/FXSystem.h"
#include "ClassLibrary/Core/Kernel/Heap/TLRegularHeap.h"
#include "ClassLibrary/Core/Kernel/Memory/TLHeapManager.h"
#include "ClassLibrary/Core/Kernel/Memory/TLNew.h"
#include "ClassLibrary/Core/Kernel/tests/HeapFixtures.h"

namespace qfxtest {

typedef testheap::Holder<TLKR::TLDefaultHeapStrategy<TLKR::TLRegularHeap, TLKR::TLMultiThreadingPolicy>> EngineHeap;

// A registered 4 MiB heap.
class TestHeap {
 public:
  static constexpr tl_uint32 kBytes = 4u << 20;
  TestHeap() : holder(kBytes, TLKR::TLHeapManager::AllocateHeapId()) {
    TLKR::TLHeapManager::RegisterHeapArea(&holder.allocator, holder.Buffer(), kBytes);
  }
  ~TestHeap() { TLKR::TLHeapManager::UnregisterHeapArea(&holder.allocator); }
  TLKR::TLAllocator* Get() { return &holder.allocator; }
  tl_uint32 InUse() { return holder.allocator.CountBlocksInUse(); }

  EngineHeap holder;
};

// The library started on a heap of its own for each test; shut down after it.
class StartedLibrary : public ::testing::Test {
 protected:
  void SetUp() override {
    QFX::FXSystemShutdown();
    ASSERT_TRUE(QFX::FXSystemStartup(heap.Get(), 10240, nullptr, nullptr));
  }
  void TearDown() override { QFX::FXSystemShutdown(); }

  TestHeap heap;
};

}  // namespace qfxtest
