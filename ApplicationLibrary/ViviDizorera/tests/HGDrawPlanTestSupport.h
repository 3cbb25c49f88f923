// Shared by the draw-plan tests: an HG system without threads on a heap that can refuse
// a chosen allocation, writers into its buffer and a replay on the test's thread.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ApplicationLibrary/ViviDizorera/HGCommandStream.h"
#include "ApplicationLibrary/ViviDizorera/HGDrawPlan.h"
#include "ApplicationLibrary/ViviDizorera/HGDrawPlanCommandEntity.h"
#include "ApplicationLibrary/ViviDizorera/HGDrawPlanEntity.h"
#include "ApplicationLibrary/ViviDizorera/HGEntityManager.h"
#include "ApplicationLibrary/ViviDizorera/HGSystem.h"
#include "ClassLibrary/Core/Kernel/Memory/TLGlobalAllocatorSlots.h"
#include "ClassLibrary/Core/System/TLTrace.h"
#include "ClassLibrary/Core/tests/CountingHeap.h"

namespace hg_draw_plan_support {

// Refuses the allocation attempt with index refuseAt (counted from 0), or every one
// while refuseAll is set; without containers it lacks the container capability.
class DrawPlanTestHeap : public CountingHeap {
 public:
  int attempts = 0;
  int refuseAt = -1;
  bool refuseAll = false;
  bool containers = true;

  TLKR::TLAllocatorCapabilities GetCapabilities(tl_uint32 backEnd) override {
    const TLKR::TLAllocatorCapabilities all = CountingHeap::GetCapabilities(backEnd);
    return containers ? all : (all & ~TLKR::kContainerCompatible);
  }
  void* AllocateAligned(tl_size size, tl_size alignment) override {
    const int attempt = attempts++;
    if (refuseAll || attempt == refuseAt) return nullptr;
    return CountingHeap::AllocateAligned(size, alignment);
  }
  // Refuses the n-th attempt from now (1 = the next one).
  void RefuseNext(int n) { refuseAt = attempts + n - 1; }
};

class DrawPlanFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    TLTraceSetEnabled(true);
    savedAllocator_ = TLGlobalAllocatorSlots::GetAllocator();
    TLHG::HGSystemConfig config;
    config.heap = &heap_;
    config.entityCapacity = 64;
    config.commandBufferSize = 0x4000;
    ASSERT_TRUE(system_.CreateCore(config));
  }
  void TearDown() override {
    for (tl_uint32 h : handles_) {
      if (TLHG::HGEntity* e = M()->FindLiveEntity(h)) e->Release();
    }
    system_.DestroyCore();
    // The system named this heap the graphics allocator; the heap dies with the test.
    TLGlobalAllocatorSlots::SetAllocator(savedAllocator_);
    EXPECT_EQ(heap_.allocations, heap_.frees) << "memory left on the system's heap";
  }

  TLHG::HGCommandWriter* W() { return system_.GetWriter(); }
  TLHG::HGEntityManager* M() { return system_.GetEntityManager(); }

  template <class Seed>
  tl_uint32 Create() {
    const tl_uint32 handle = M()->AllocHandle();
    W()->CreateSeed<Seed>(handle);
    handles_.push_back(handle);
    return handle;
  }
  tl_uint32 CreatePlan() { return Create<TLHG::HGDrawPlanEntitySeed>(); }

  // Closes the stream, executes it on this thread and starts a new one in the buffer.
  TLHG::HGStreamCounts Replay() {
    W()->WriteEndPacket();
    TLHG::HGCommandReader reader;
    reader.Reset(W()->GetBase(), W()->GetSize());
    const TLHG::HGStreamCounts counts = TLHG::HGExecuteCommandStream(&system_, M(), &reader);
    W()->Reset(W()->GetBase(), W()->GetSize());
    return counts;
  }
  // Replays with the standard error captured and returns what was written there.
  std::string ReplayTraced() {
    testing::internal::CaptureStderr();
    Replay();
    return testing::internal::GetCapturedStderr();
  }

  template <class E>
  E* Get(tl_uint32 handle) {
    return static_cast<E*>(M()->FindLiveEntity(handle));
  }
  TLHG::HGDrawPlanEntity* Plan(tl_uint32 handle) { return Get<TLHG::HGDrawPlanEntity>(handle); }

  // The codes a container hands out, up to the first null.
  std::vector<tl_uint32> Codes(tl_uint32 handle) {
    std::vector<tl_uint32> codes;
    auto* container = Get<TLHG::HGDrawPlanContainerEntity>(handle);
    for (tl_uint32 i = 0; container && i < 64; ++i) {
      TLHG::HGDrawPlan* object = container->GetPlan(i);
      if (!object) break;
      codes.push_back(object->m_code);
    }
    return codes;
  }
  template <class T>
  T* Object(tl_uint32 handle, tl_uint32 index) {
    TLHG::HGDrawPlan* object = Get<TLHG::HGDrawPlanContainerEntity>(handle)->GetPlan(index);
    return static_cast<T*>(object);
  }

  DrawPlanTestHeap heap_;
  TLHG::HGSystem system_;
  std::vector<tl_uint32> handles_;
  TLKR::TLAllocator* savedAllocator_ = nullptr;
};

}  // namespace hg_draw_plan_support
