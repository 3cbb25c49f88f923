// The report record and its entity, the GPU query pair and the small graphics-thread
// entities.
#include <gtest/gtest.h>

#include "ApplicationLibrary/ViviDizorera/HGDrawContext.h"
#include "ClassLibrary/Core/Graphics/TLGPUResource.h"
#include "ClassLibrary/Core/Kernel/Thread/TLThread.h"
#include "Platform/D3D9/D3D9.h"
#include "Source/Draw/DrawEnvMan.h"
#include "Source/Draw/ZarnGraphicsEntities.h"
#include "Source/Draw/ZarnHgInfo.h"
#include "Source/Draw/tests/DrawTestSupport.h"

namespace zarn_report_test {

using namespace NS_ZARN;
using drawtest::DrawFixture;

TEST(ZarnHgInfo, GpuTimesWrapAroundAndOnlyTwoIndicesExist) {
  ZarnHgInfo info;
  EXPECT_EQ(info.perfGroups.count, 31);
  info.SetGpuTime(0, 100, 250);
  EXPECT_EQ(info.GetGpuTime(0), 150u);
  // 16 ticks lead up to the wrap and 16 follow it, a distance of 32, and 31 is stored.
  info.SetGpuTime(1, 4294967280u, 16);  // the counter wrapped; one less is kept
  EXPECT_EQ(info.GetGpuTime(1), 31u);
  // An index past 1 is ignored on writing, leaving the two real times as they were, and reads as
  // 0, as does a negative one.
  info.SetGpuTime(2, 0, 5);
  EXPECT_EQ(info.GetGpuTime(0), 150u);
  EXPECT_EQ(info.GetGpuTime(1), 31u);
  EXPECT_EQ(info.GetGpuTime(5), 0u);
  EXPECT_EQ(info.GetGpuTime(-1), 0u);
  // Reset clears the timing records, up to the last one at index 31, and the GPU times, but leaves
  // the performance counters: the 7 set below survives.
  info.timingRecords[31][4] = 9;
  info.perfGroups.counters[3] = 7;
  info.Reset();
  EXPECT_EQ(info.timingRecords[31][4], 0u);
  EXPECT_EQ(info.GetGpuTime(0), 0u);
  EXPECT_EQ(info.perfGroups.counters[3], 7);
}

class ZarnHgInfoEntityTest : public DrawFixture {};

TEST_F(ZarnHgInfoEntityTest, SetCurrentResetsTheRecordItNames) {
  const tl_uint32 env = Make<DrawEnvManEntitySeed>();
  const tl_uint32 infoHandle = Make<ZarnHgInfoEntitySeed>(env);
  ZarnHgInfoEntity* entity = Get<ZarnHgInfoEntity>(infoHandle);
  ASSERT_NE(entity, nullptr);
  EXPECT_EQ(entity->GetDrawEnv(), Get(env));
  EXPECT_EQ(entity->GetCurrent(), nullptr);
  // GetCurrentHgInfo starts from the draw environment and finds the report entity through this
  // slot, so the slot must be filled before the lookups below.
  HGCommandWriter::DrawEnvSetSlot(W(), env, infoHandle, 4);
  Replay();

  ZarnHgInfo ring[3];
  // A leftover time from an earlier use of the record, which becoming current must wipe.
  ring[1].SetGpuTime(0, 0, 40);
  HGCommandWriter::HgInfoBeginFrame(W(), infoHandle);
  HGCommandWriter::HgInfoSetCurrent(W(), infoHandle, &ring[1]);
  // Ending the frame does not clear the current record; it is still set after the replay.
  HGCommandWriter::HgInfoEndFrame(W(), infoHandle);
  Replay();
  EXPECT_EQ(entity->GetCurrent(), &ring[1]);
  EXPECT_EQ(ring[1].GetGpuTime(0), 0u);
  EXPECT_EQ(GetCurrentHgInfo(Get<DrawEnvManEntity>(env)), &ring[1]);

  // A null record sets current to null and resets nothing.
  ring[1].SetGpuTime(1, 0, 12);
  HGCommandWriter::HgInfoSetCurrent(W(), infoHandle, nullptr);
  Replay();
  EXPECT_EQ(entity->GetCurrent(), nullptr);
  EXPECT_EQ(ring[1].GetGpuTime(1), 12u);
  EXPECT_EQ(GetCurrentHgInfo(Get<DrawEnvManEntity>(env)), nullptr);

  for (tl_uint32 kind : {0x8064u, 0x8065u}) {
    const auto r = Dispatch(entity, kind, [](TLHG::HGCommandWriter* w) { w->PutU32(0); });
    EXPECT_TRUE(r.handled);
    // The handler must read exactly the one word that was written, no more and no less.
    EXPECT_EQ(r.consumed, 4u);
  }
  EXPECT_FALSE(Dispatch(entity, 0x8066, nullptr).handled);
}

// A device query whose answers the test sets.
class ScriptedQuery final : public IDirect3DQuery9 {
 public:
  // The count starts at 1 for whoever made the object, and the object deletes itself when it
  // reaches 0. It must therefore be made with new and let go through Release, never deleted
  // directly.
  ULONG AddRef() override { return ++references; }
  ULONG Release() override {
    const ULONG left = --references;
    if (left == 0) delete this;
    return left;
  }
  D3DQUERYTYPE GetType() override { return D3DQUERYTYPE_OCCLUSION; }
  HRESULT Issue(DWORD flags) override {
    issues.push_back(flags);
    return 0;
  }
  // Each attempt is noted, even a failing one, so tests can count retries. The value is written
  // only when the answer is 0, so after S_FALSE or a lost device the caller's variable keeps what
  // it had.
  HRESULT GetData(void* data, DWORD, DWORD flags) override {
    reads.push_back(flags);
    if (answer == 0) *static_cast<DWORD*>(data) = value;
    return answer;
  }
  ULONG references = 1;
  HRESULT answer = 0;
  DWORD value = 0;
  std::vector<DWORD> issues;
  std::vector<DWORD> reads;
};

class GwTimeStampQueryTest : public DrawFixture {
 protected:
  void SetUp() override {
    DrawFixture::SetUp();
    for (int i = 0; i < 2; ++i) {
      d3d_[i] = new ScriptedQuery;
      // This hold keeps the script readable whatever the pair does with its queries; TearDown
      // gives it back.
      d3d_[i]->AddRef();  // the test's own hold
      TLGR::TLQuery* q = TLGR::TLQuery::Create(device_);
      q->SetD3DQuery(d3d_[i]);
      queries_[i] = q;
    }
    pair_ = new GwTimeStampQuery(queries_[0], queries_[1]);
  }
  void TearDown() override {
    // Only the pair is deleted here, not the entries of queries_, and it goes while the fixture's
    // device still exists.
    delete pair_;
    for (ScriptedQuery* q : d3d_) q->Release();
    DrawFixture::TearDown();
  }
  ScriptedQuery* d3d_[2] = {};
  TLGR::TLQuery* queries_[2] = {};
  GwTimeStampQuery* pair_ = nullptr;
};

TEST_F(GwTimeStampQueryTest, IssuesBeginAndEndOnceAndReadsBothValues) {
  // Starting values other than 0, so that an early return which leaves them alone can be told from
  // a result of 0.
  tl_uint32 a = 1, b = 1;
  pair_->IssueFirst();
  pair_->IssueFirst();  // out of order: ignored
  // The state runs 0 for idle, 1 once the first query is issued, 2 once both are, and back to 0
  // after a successful read.
  EXPECT_EQ(pair_->GetState(), 1);
  // Begin and end are issued together, and the repeated call added no second pair of flags.
  EXPECT_EQ(d3d_[0]->issues, (std::vector<DWORD>{D3DISSUE_BEGIN, D3DISSUE_END}));
  // The query is closed but still owes a flush; the read below passes the flush flag and so
  // settles it.
  EXPECT_TRUE(queries_[0]->IsFlushPending());
  EXPECT_FALSE(queries_[0]->IsOpen());
  // Before the second query was issued nothing is read.
  EXPECT_FALSE(pair_->ReadResults(&a, &b));
  EXPECT_TRUE(d3d_[0]->reads.empty());
  EXPECT_EQ(a, 1u);
  pair_->IssueSecond();
  EXPECT_EQ(pair_->GetState(), 2);
  EXPECT_EQ(d3d_[1]->issues.size(), 2u);
  d3d_[0]->value = 100;
  d3d_[1]->value = 250;
  EXPECT_TRUE(pair_->ReadResults(&a, &b));
  EXPECT_EQ(a, 100u);
  EXPECT_EQ(b, 250u);
  EXPECT_EQ(pair_->GetState(), 0);
  EXPECT_EQ(d3d_[0]->reads, std::vector<DWORD>{D3DGETDATA_FLUSH});
  EXPECT_FALSE(queries_[0]->IsFlushPending());
}

TEST_F(GwTimeStampQueryTest, AFirstQueryNotReadyLeavesTheSecondUntouched) {
  tl_uint32 a = 7, b = 7;
  pair_->IssueFirst();
  pair_->IssueSecond();
  d3d_[0]->answer = S_FALSE;
  // The first query is asked first, and a "not ready" ends the attempt there. The state stays 2
  // and both flushes stay pending, so the same call can simply be repeated later.
  EXPECT_FALSE(pair_->ReadResults(&a, &b));
  EXPECT_EQ(pair_->GetState(), 2);
  EXPECT_TRUE(d3d_[1]->reads.empty());
  EXPECT_TRUE(queries_[0]->IsFlushPending());
  EXPECT_TRUE(queries_[1]->IsFlushPending());
  // The retry flushes again.
  d3d_[0]->answer = 0;
  EXPECT_TRUE(pair_->ReadResults(&a, &b));
  // Two reads for two attempts, both with the flush flag, because the failed one did not clear the
  // pending mark.
  EXPECT_EQ(d3d_[0]->reads, (std::vector<DWORD>{D3DGETDATA_FLUSH, D3DGETDATA_FLUSH}));
}

TEST_F(GwTimeStampQueryTest, ALostDeviceGivesZeroAndFreesThePair) {
  tl_uint32 a = 7, b = 7;
  pair_->IssueFirst();
  pair_->IssueSecond();
  // Unlike S_FALSE, a lost device counts as an answer, with the value 0. Were it treated as "not
  // ready", the pair could stay in state 2 and never measure again.
  d3d_[0]->answer = D3DERR_DEVICELOST;
  d3d_[1]->value = 40;
  // The second query is still read after the first one is lost, so its 40 arrives.
  EXPECT_TRUE(pair_->ReadResults(&a, &b));
  EXPECT_EQ(a, 0u);
  EXPECT_EQ(b, 40u);
  EXPECT_EQ(pair_->GetState(), 0);
  EXPECT_FALSE(queries_[0]->IsFlushPending());
  // Back at 0, the pair accepts a new measurement.
  pair_->IssueFirst();
  EXPECT_EQ(pair_->GetState(), 1);
}

class SmallEntitiesTest : public DrawFixture {};

TEST_F(SmallEntitiesTest, SceneEntitiesTakeTheirStagesAndStartingValues) {
  const tl_uint32 env = Make<DrawEnvManEntitySeed>();
  auto* gamma = Get<SetGammaRampSceneEntity>(Make<SetGammaRampSceneEntitySeed>(0u, 0xFFFFFFFFu, env));
  ASSERT_NE(gamma, nullptr);
  // Entry 255 is 255 * 256.
  EXPECT_EQ(gamma->GetRamp().green[255], 0xFF00);
  EXPECT_EQ(gamma->GetOwningScene(), Get(env));
  auto* marker = Get<ZarnGPUTimeMarkerEntity>(Make<ZarnGPUTimeMarkerEntitySeed>(0u, 0xFFFFFFFFu, env, 1));
  ASSERT_NE(marker, nullptr);
  // The mask joins 0x100 and 0x1000000, because the marker is drawn twice a frame, in the begin
  // plan and in the end plan.
  EXPECT_EQ(marker->GetStageMask(), 0x1000100u);
  EXPECT_EQ(marker->GetIndex(), 1);
  ASSERT_NE(marker->GetQueryPair(0)->GetFirst(), nullptr);
  // Both pairs have their device queries from creation on, so the first frame can measure without
  // making any.
  EXPECT_NE(marker->GetQueryPair(1)->GetSecond()->GetD3DQuery(), nullptr);
  auto* flip = Get<DbgDisableFlipWaitSceneEntity>(Make<DbgDisableFlipWaitSceneEntitySeed>(0u, 0xFFFFFFFFu, env));
  ASSERT_NE(flip, nullptr);
  EXPECT_EQ(flip->GetStageMask(), 0x1000000u);
  EXPECT_EQ(flip->GetFlipWaitDisabled(), 0);
  drawtest::FakeWindow window;
  auto* util = Get<ZarnWin32UtilEntity>(Make<ZarnWin32UtilEntitySeed>(env, &window));
  ASSERT_NE(util, nullptr);
  EXPECT_EQ(util->GetDrawEnv(), Get(env));
  EXPECT_EQ(util->GetWindow(), &window);
  EXPECT_EQ(util->GetCurrent(), nullptr);
}

TEST_F(SmallEntitiesTest, TheDispatcherHookIsInstalledWithAReference) {
  const tl_uint32 h = Make<ZarnCommandDispatcherCustomEntitySeed>();
  auto* hook = Get<ZarnCommandDispatcherCustomEntity>(h);
  ASSERT_NE(hook, nullptr);
  // Made with flip mode 0, the hook registers itself: the registration holds a reference.
  EXPECT_EQ(system_.GetCustomEntity(), hook);
  EXPECT_EQ(hook->GetReferenceCount(), 2);
  // Installing the hook that is already there has to take the new reference before releasing the
  // old one; with the registration as the only holder, the other order would free the entity in
  // between.
  SetCustomDispatcherEntity(&system_, hook);
  EXPECT_EQ(system_.GetCustomEntity(), hook);
  EXPECT_EQ(hook->GetReferenceCount(), 2);
  SetCustomDispatcherEntity(&system_, hook);  // the same again: one added, one released
  EXPECT_EQ(hook->GetReferenceCount(), 2);
  SetCustomDispatcherEntity(&system_, nullptr);
  EXPECT_EQ(system_.GetCustomEntity(), nullptr);
  EXPECT_EQ(hook->GetReferenceCount(), 1);
  // Installed and then released by its maker, the field's reference keeps it alive.
  SetCustomDispatcherEntity(&system_, hook);
  HGCommandWriter::ReleaseEntity(W(), h);
  Replay();
  ASSERT_EQ(Get(h), hook);
  EXPECT_EQ(hook->GetReferenceCount(), 1);
  SetCustomDispatcherEntity(&system_, nullptr);
  // The registration was the last holder, so clearing it frees the entity and its handle no longer
  // resolves.
  EXPECT_EQ(Get(h), nullptr);
}

// The marker entity on the graphics thread: each frame its begin plan (stage 0x100)
// reads the pair the previous frame ended and begins the other; its end plan ends it.
class GpuTimeMarkerTest : public DrawFixture {
 protected:
  void SetUp() override {
    DrawFixture::SetUp();
    env_ = Make<DrawEnvManEntitySeed>();
    info_ = Make<ZarnHgInfoEntitySeed>(env_);
    // The marker gets the frame's record through this slot of the environment; without it the
    // times would have nowhere to go.
    HGCommandWriter::DrawEnvSetSlot(W(), env_, info_, 4);
    Replay();
    context_ = new TLHG::HGDrawContext(device_, &system_);
  }
  void TearDown() override {
    delete context_;
    for (ScriptedQuery* q : scripted_) {
      // The entries stay null in tests that keep the device's own queries.
      if (q) q->Release();
    }
    DrawFixture::TearDown();
  }
  // With scriptedQueries set, the marker's four device queries are replaced by scripts, stored at
  // pair * 2 + q, so pair 1's second query is scripted_[3]. The array has room for one marker, so
  // a test should make just one this way.
  ZarnGPUTimeMarkerEntity* MakeMarker(tl_int32 index, bool scriptedQueries) {
    auto* marker = Get<ZarnGPUTimeMarkerEntity>(Make<ZarnGPUTimeMarkerEntitySeed>(0u, 0xFFFFFFFFu, env_, index));
    if (scriptedQueries) {
      for (int pair = 0; pair < 2; ++pair) {
        for (int q = 0; q < 2; ++q) {
          ScriptedQuery* s = new ScriptedQuery;
          s->AddRef();
          scripted_[pair * 2 + q] = s;
          GwTimeStampQuery* p = marker->GetQueryPair(pair);
          (q == 0 ? p->GetFirst() : p->GetSecond())->SetD3DQuery(s);
        }
      }
    }
    return marker;
  }
  // One frame: the record of the frame becomes current, the begin plan and the end
  // plan run.
  void Frame(ZarnGPUTimeMarkerEntity* marker, ZarnHgInfo* record, void (*between)() = nullptr) {
    // The record must be current before the begin plan draws, since that is when the previous
    // frame's pair is read and stored. Becoming current also resets the record, so a time found in
    // it afterwards comes from this frame.
    HGCommandWriter::HgInfoSetCurrent(W(), info_, record);
    Replay();
    context_->stageMask = 0x100;
    marker->Draw(context_, 0);
    // Runs after the first stamp and before the second, so the time it takes is part of what is
    // measured.
    if (between) between();
    context_->stageMask = 0x1000000;
    marker->Draw(context_, 0);
  }
  void SetPairValues(int pair, DWORD first, DWORD second) {
    scripted_[pair * 2]->value = first;
    scripted_[pair * 2 + 1]->value = second;
  }

  tl_uint32 env_ = 0;
  tl_uint32 info_ = 0;
  TLHG::HGDrawContext* context_ = nullptr;
  ScriptedQuery* scripted_[4] = {};
};

TEST_F(GpuTimeMarkerTest, AValueArrivesOneFrameLateInTheRecordOfItsIndex) {
  ZarnGPUTimeMarkerEntity* marker = MakeMarker(1, true);
  ZarnHgInfo ring[3];
  SetPairValues(0, 1000, 1600);
  SetPairValues(1, 5000, 5250);
  Frame(marker, &ring[0]);  // begins and ends pair 0; nothing to read yet
  EXPECT_EQ(ring[0].GetGpuTime(1), 0u);
  // The pairs take turns: 0 was used in this frame and 1 is next. After three frames it is 1
  // again.
  EXPECT_EQ(marker->GetActivePair(), 1);
  Frame(marker, &ring[1]);  // reads pair 0 into this frame's record, measures pair 1
  // Pair 0 holds 1000 and 1600, so 600 is stored, under the marker's index 1 and not under index
  // 0.
  EXPECT_EQ(ring[1].GetGpuTime(1), 600u);
  EXPECT_EQ(ring[1].GetGpuTime(0), 0u);
  Frame(marker, &ring[2]);
  // Pair 1's 5250 - 5000, measured during the second frame.
  EXPECT_EQ(ring[2].GetGpuTime(1), 250u);
  EXPECT_EQ(marker->GetActivePair(), 1);
}

TEST_F(GpuTimeMarkerTest, AnIndexOfTwoMeasuresButStoresNothing) {
  ZarnGPUTimeMarkerEntity* marker = MakeMarker(2, true);
  ZarnHgInfo ring[2];
  SetPairValues(0, 10, 20);
  Frame(marker, &ring[0]);
  Frame(marker, &ring[1]);
  // Both fields are read directly, to show that the out-of-range index did not land in either of
  // them.
  EXPECT_EQ(ring[1].gpuTime[0], 0u);
  EXPECT_EQ(ring[1].gpuTime[1], 0u);
  // The pair was read all the same: it is idle again.
  EXPECT_EQ(marker->GetQueryPair(0)->GetState(), 0);
}

TEST_F(GpuTimeMarkerTest, ALostDeviceReadsZeroAndALateResultStoresNothing) {
  ZarnGPUTimeMarkerEntity* marker = MakeMarker(0, true);
  ZarnHgInfo ring[3];
  SetPairValues(0, 300, 900);
  scripted_[0]->answer = S_FALSE;  // pair 0's first query is not ready
  Frame(marker, &ring[0]);
  Frame(marker, &ring[1]);
  // The attempt failed, so nothing was stored; the 0 is what the reset left behind.
  EXPECT_EQ(ring[1].GetGpuTime(0), 0u);
  EXPECT_EQ(marker->GetQueryPair(0)->GetState(), 2);  // still ended, waiting
  // Lost: the first value counts as 0, so the whole second value is stored.
  scripted_[0]->answer = D3DERR_DEVICELOST;
  // Pair 0's turn to measure comes round again here while its old result is still waiting, and
  // that result is read one frame later.
  Frame(marker, &ring[2]);  // reads pair 1 (values 0, 0)
  Frame(marker, &ring[0]);  // reads pair 0: 0 and 900
  // 900 - 0: the 300 scripted for the first query is never delivered, because the lost device puts
  // 0 in its place.
  EXPECT_EQ(ring[0].GetGpuTime(0), 900u);
  EXPECT_EQ(marker->GetQueryPair(0)->GetState(), 0);  // read: idle again
}

namespace {
void SleepTwoMilliseconds() { TLKR::TLThreadTraits::Sleep(2000); }  // microseconds
}  // namespace

TEST_F(GpuTimeMarkerTest, TheDeviceStampsNanosecondsBetweenTheTwoPlans) {
  // Uses the device's own queries, so real time passes between the stamps.
  ZarnGPUTimeMarkerEntity* marker = MakeMarker(0, false);
  ASSERT_NE(marker->GetQueryPair(0)->GetFirst()->GetD3DQuery(), nullptr);
  EXPECT_EQ(marker->GetQueryPair(0)->GetFirst()->GetD3DQuery()->GetType(), D3DQUERYTYPE_TIMESTAMP);
  ZarnHgInfo ring[2];
  Frame(marker, &ring[0], &SleepTwoMilliseconds);
  // A second frame is needed because the first frame's time is read only when the next one begins.
  Frame(marker, &ring[1]);
  // Two milliseconds are 2,000,000 ns, the least the sleep can take. The upper bound of two
  // seconds is loose, to allow for a busy machine, yet it still fits in 32 bits, which hold about
  // 4.29 seconds of nanoseconds.
  EXPECT_GE(ring[1].GetGpuTime(0), 2000000u);
  EXPECT_LT(ring[1].GetGpuTime(0), 2000000000u);
}

}  // namespace zarn_report_test
