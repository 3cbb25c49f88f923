// The debug-system entity and the frame profile's one-shot requests, on a running HG
// system: the frame's plan run dumps its walk and reports its parse tree once.
#include <gtest/gtest.h>

#include <string>

#include "ApplicationLibrary/ViviDizorera/HGDebugSystemEntity.h"
#include "ApplicationLibrary/ViviDizorera/HGDrawPlanEntity.h"
#include "ApplicationLibrary/ViviDizorera/HGEntityManager.h"
#include "ApplicationLibrary/ViviDizorera/HGSystem.h"
#include "ApplicationLibrary/ViviDizorera/tests/HGDrawTestSupport.h"
#include "ClassLibrary/Core/Kernel/Memory/TLGlobalAllocatorSlots.h"
#include "ClassLibrary/Core/tests/CountingHeap.h"
#include "Platform/Window/Win32Window.h"

namespace hg_debug_system_entity_test {

using namespace TLHG;

// Runs a whole system on a counting heap. Tests queue packets through W() and read the results
// after Frame(), because what they write takes effect once the graphics thread has replayed it.
class DebugSystemFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    WindowLocalSetHeadless(true);
    config_.heap = &heap_;
    config_.entityCapacity = 64;
    config_.commandBufferSize = 0x4000;
    handle_ = HGSystem::New(&config_);
    ASSERT_NE(nullptr, handle_);
    system_ = handle_->GetSystem();
    system_->GetDispatcher()->Sync();
    profile_ = system_->GetFrameProfile();
    ASSERT_NE(nullptr, profile_);
  }
  // The system goes first because it still gives memory back to heap_. The block count comes last,
  // so an entity or buffer that a test leaves behind shows up as a nonzero count.
  void TearDown() override {
    if (handle_) HGSystemHandle::Delete(handle_);
    TLGlobalAllocatorSlots::SetAllocator(nullptr);
    WindowLocalReset();
    EXPECT_EQ(0u, heap_.CountBlocksInUse());
  }

  HGCommandWriter* W() { return system_->GetWriter(); }
  template <class Seed>
  tl_uint32 Create() {
    // The handle is known at once, while the entity is made from the seed when the stream runs.
    // Packets for the handle may follow in the same frame because the stream keeps their order.
    const tl_uint32 handle = system_->GetEntityManager()->AllocHandle();
    W()->CreateSeed<Seed>(handle);
    return handle;
  }
  void Words(tl_uint32 handle, tl_uint32 code, tl_uint32 a, tl_uint32 b) {
    W()->BeginPacket(code, handle);
    W()->PutU32(a);
    W()->PutU32(b);
    W()->EndPacket();
  }
  // Submits a frame and waits until the graphics thread has run it.
  void Frame(tl_uint32 plan) {
    system_->Submit(plan);
    system_->GetDispatcher()->Sync();
  }
  // Frame() waits for the graphics thread, so what that thread prints is complete before the
  // capture ends.
  std::string TracedFrame(tl_uint32 plan) {
    testing::internal::CaptureStderr();
    Frame(plan);
    return testing::internal::GetCapturedStderr();
  }

  CountingHeap heap_;
  HGSystemConfig config_;
  HGSystemHandle* handle_ = nullptr;
  HGSystem* system_ = nullptr;
  HGFrameProfile* profile_ = nullptr;
};

TEST_F(DebugSystemFixture, Code71SetsARequestAndOtherIndicesChangeNothing) {
  const tl_uint32 debug = Create<HGDebugSystemEntitySeed>();
  Words(debug, 71, 1, 1);
  // Plan 0 runs no plan, so the request is set but not used up and can still be read afterwards.
  Frame(0);
  EXPECT_EQ(0, profile_->oneShot[0]);
  EXPECT_EQ(1, profile_->oneShot[1]);
  const std::string trace = [&] {
    Words(debug, 71, 2, 1);  // would lie past the two requests
    // As a signed index this would be -1, so a check against the upper bound alone would let it
    // through.
    Words(debug, 71, 0xFFFFFFFFu, 1);
    Words(debug, 72, 5, 6);
    // Value 0 takes back the request that the first frame set. It comes after the bad packets, so
    // it also shows that they did not stop the stream.
    Words(debug, 71, 1, 0);
    return TracedFrame(0);
  }();
  EXPECT_EQ(0, profile_->oneShot[0]);
  EXPECT_EQ(0, profile_->oneShot[1]);
  EXPECT_NE(std::string::npos, trace.find("debug request 2 ignored")) << trace;
  HGCommandWriter::ReleaseEntity(W(), debug);
  Frame(0);
}

// The outer plan holds the inner plan and then its own mask, so the inner mask 0x11 must be
// printed before the outer 0x30.
TEST_F(DebugSystemFixture, TheNextFramesPlanRunDumpsItsWalkAndReportsItsTreeOnce) {
  const tl_uint32 debug = Create<HGDebugSystemEntitySeed>();
  const tl_uint32 plan = Create<HGDrawPlanEntitySeed>();
  const tl_uint32 inner = Create<HGDrawPlanEntitySeed>();
  HGCommandWriter::BeginDrawPlan(W(), plan);
  HGCommandWriter::AddDrawPlan(W(), plan, inner);
  HGCommandWriter::AddDrawStageMask(W(), plan, 0x30);
  HGCommandWriter::EndDrawPlan(W(), plan);
  HGCommandWriter::AddDrawStageMask(W(), inner, 0x11);
  Words(debug, 71, 0, 1);
  Words(debug, 71, 1, 1);
  // Creation and both requests run here without a plan. The requests stay pending, and the traced
  // frame then holds little besides the plan run.
  Frame(0);
  const std::string first = TracedFrame(plan);
  EXPECT_EQ(0, profile_->oneShot[0]);
  EXPECT_EQ(0, profile_->oneShot[1]);
  const std::string walk[] = {"Begin_DrawPlan\n",    "Add_DrawPlan\n",
                              "Add_DrawStageMask\n", "m_drawStageMask = 0x00000011",
                              "Add_DrawStageMask\n", "m_drawStageMask = 0x00000030",
                              "End_DrawPlan\n"};
  // The search position moves past each match. That checks the order and makes the two identical
  // Add_DrawStageMask lines match two separate places.
  size_t at = 0;
  for (const std::string& line : walk) {
    const size_t found = first.find(line, at);
    ASSERT_NE(std::string::npos, found) << "walk line missing in order: " << line << "\n" << first;
    at = found + line.size();
  }
  EXPECT_NE(std::string::npos, first.find("DBGFUNC_DebugReportForPrevDraw")) << first;
  // The node reports the bits that both masks share: 0x30 & 0x11 = 0x10.
  EXPECT_NE(std::string::npos, first.find("m_drawStageMask = 0x00000010")) << first;  // the DrawPlan node

  const std::string second = TracedFrame(plan);
  EXPECT_EQ(std::string::npos, second.find("Begin_DrawPlan")) << second;
  EXPECT_EQ(std::string::npos, second.find("DBGFUNC_DebugReportForPrevDraw")) << second;
  // The releases are packets too, so one more frame has to run before TearDown counts the blocks.
  for (tl_uint32 h : {inner, plan, debug}) HGCommandWriter::ReleaseEntity(W(), h);
  Frame(0);
}

class DebugWithoutProfile : public hgdrawtest::HGDrawFixture {};

TEST_F(DebugWithoutProfile, Code71ChangesNothingAndTheStreamGoesOn) {
  ASSERT_EQ(nullptr, system_.GetFrameProfile());
  const tl_uint32 debug = Make<HGDebugSystemEntitySeed>();
  W()->BeginPacket(71, debug);
  W()->PutU32(0);
  W()->PutU32(1);
  W()->EndPacket();
  // The added reference is the probe: a count of 2 shows that the reader passed over the whole
  // packet 71 and found the next command.
  HGCommandWriter::AddRefEntity(W(), debug);
  Replay();
  EXPECT_EQ(2, Get(debug)->GetReferenceCount());
  HGCommandWriter::ReleaseEntity(W(), debug);
  Replay();
}

}  // namespace hg_debug_system_entity_test
