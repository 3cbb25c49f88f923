#include "Source/Navi/PathSearch.h"

#include <gtest/gtest.h>

#include <vector>

namespace NS_ZARN {
namespace {

// Nodes 0..n-1 on a line, each step costing 1; an edge can be cut.
class LineGraph : public PathFinding::IGraphStructure {
 public:
  explicit LineGraph(tl_int32 n) : n_(n) {}
  tl_uint32 GetNeighborNum(tl_int32) override { return 2; }
  tl_int32 GetNeighbor(tl_int32 node, tl_int32 i) override {
    const tl_int32 m = i == 0 ? node - 1 : node + 1;
    return m >= 0 && m < n_ ? m : -1;
  }
  bool IsValidEdge(tl_int32 to, tl_int32 from, const PathSearchFilter*) override {
    return !(to == cut + 1 && from == cut) && !(to == cut && from == cut + 1);
  }
  tl_float32 GetCost(tl_int32, tl_int32, const PathSearchFilter*) override { return 1.0f; }
  tl_int32 cut = -10;

 private:
  tl_int32 n_;
};

class PathSearchTest : public ::testing::Test {
 protected:
  void SetUp() override {
    PathSearchEnv::Create();
    PathSearchEnv::CreateScheduler();
  }
  void TearDown() override { PathSearchEnv::Destroy(); }
  PathSearchScheduler& Scheduler() { return *PathSearchEnv::GetInstance()->GetScheduler(); }
  static PathSearchRequest Request(PathFinding::IGraphStructure* g, tl_int32 start, tl_int32 goal, tl_uint32 incremental) {
    PathSearchRequest r;
    r.graph = g;
    r.start = start;
    r.goal = goal;
    r.incremental = incremental;
    return r;
  }
};

TEST_F(PathSearchTest, ASynchronousRequestIsDoneAtOnceAndFreesItsSlot) {
  LineGraph g(10);
  PathSearchResult* r = RequestPathSearch(Request(&g, 2, 6, 0));
  ASSERT_NE(r, nullptr);
  EXPECT_EQ(r->done, 1);
  EXPECT_EQ(r->code, 1);
  EXPECT_EQ(r->path, std::vector<tl_int32>({6, 5, 4, 3, 2}));
  EXPECT_FLOAT_EQ(r->cost, 4.0f);
  EXPECT_EQ(r->refs, 1);
  EXPECT_EQ(Scheduler().CountBusySlots(), 0);
  EXPECT_EQ(g.GetUseCount(), 1u);
  // Taking the path twice gives the same answer; the done flag is cleared.
  std::vector<tl_int32> a, b;
  EXPECT_EQ(r->TakePath(a), 1);
  EXPECT_EQ(r->done, 0);
  EXPECT_EQ(r->TakePath(b), 1);
  EXPECT_EQ(a, b);
  EXPECT_EQ(a.front(), 6);
  // A cut edge breaks the path; a one-element path never is.
  EXPECT_FALSE(r->IsPathBroken(&g));
  g.cut = 4;
  EXPECT_TRUE(r->IsPathBroken(&g));
  r->Release();
  PathSearchResult* one = RequestPathSearch(Request(&g, 3, 3, 0));
  ASSERT_NE(one, nullptr);
  EXPECT_EQ(one->code, 1);
  EXPECT_EQ(one->path, std::vector<tl_int32>({3}));
  EXPECT_FALSE(one->IsPathBroken(&g));
  one->Release();
  // No path: done with -1, an empty path and the largest cost.
  PathSearchResult* none = RequestPathSearch(Request(&g, 0, 9, 0));
  ASSERT_NE(none, nullptr);
  EXPECT_EQ(none->done, 1);
  EXPECT_EQ(none->code, -1);
  EXPECT_TRUE(none->path.empty());
  EXPECT_EQ(none->cost, PathFinding::kNoCost);
  none->Release();
}

TEST_F(PathSearchTest, RefusedRequestsLeaveNoSlotTaken) {
  LineGraph g(4);
  PathSearchRequest refused = Request(&g, 0, 3, 1);
  refused.refused = 1;
  EXPECT_EQ(RequestPathSearch(refused), nullptr);
  EXPECT_EQ(RequestPathSearch(Request(nullptr, 0, 3, 1)), nullptr);
  EXPECT_EQ(RequestPathSearch(Request(&g, -1, 3, 1)), nullptr);
  EXPECT_EQ(RequestPathSearch(Request(&g, 0, -1, 1)), nullptr);
  EXPECT_EQ(Scheduler().CountBusySlots(), 0);
  PathSearchEnv::Destroy();
  EXPECT_EQ(RequestPathSearch(Request(&g, 0, 3, 0)), nullptr);
}

TEST_F(PathSearchTest, ANinthIncrementalRequestFindsNoSlot) {
  LineGraph g(100);
  std::vector<PathSearchResult*> held;
  for (int i = 0; i < 8; ++i) {
    PathSearchResult* r = RequestPathSearch(Request(&g, 0, 99, 1));
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r->done, 0);
    EXPECT_EQ(r->refs, 2);
    held.push_back(r);
  }
  EXPECT_EQ(RequestPathSearch(Request(&g, 0, 99, 1)), nullptr);
  Scheduler().Update();
  for (PathSearchResult* r : held) {
    EXPECT_EQ(r->done, 1);
    EXPECT_EQ(r->code, 1);
    EXPECT_EQ(r->path.size(), 100u);
    r->Release();
  }
}

TEST_F(PathSearchTest, IdleSlotsPassTheirBudgetOn) {
  // A search of 2500 steps: in the first slot with the others idle it finishes in
  // one frame; in the last slot it gets exactly 1000 steps a frame.
  LineGraph g(2500);
  PathSearchResult* first = RequestPathSearch(Request(&g, 0, 2499, 1));
  ASSERT_NE(first, nullptr);
  Scheduler().Update();
  EXPECT_EQ(first->done, 1);
  EXPECT_EQ(first->code, 1);
  EXPECT_EQ(Scheduler().GetLastUpdateSteps(), 2500);
  first->Release();

  // Seven searches that end at their first step take slots 0-6, then the long one slot 7.
  std::vector<PathSearchResult*> quick;
  for (int i = 0; i < 7; ++i) quick.push_back(RequestPathSearch(Request(&g, 5, 5, 1)));
  PathSearchResult* last = RequestPathSearch(Request(&g, 0, 2499, 1));
  ASSERT_NE(last, nullptr);
  Scheduler().Update();  // the quick ones finish, one step each
  for (PathSearchResult* r : quick) {
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r->done, 1);
    r->Release();
  }
  EXPECT_EQ(Scheduler().GetLastUpdateSteps(), 1000);
  Scheduler().Update();
  EXPECT_EQ(Scheduler().GetLastUpdateSteps(), 1000);
  EXPECT_EQ(last->done, 0);
  EXPECT_EQ(Scheduler().GetSlot(7)->result, last);
  Scheduler().Update();
  EXPECT_EQ(last->done, 1);
  last->Release();
}

TEST_F(PathSearchTest, ResultsOutliveTheirHoldersOrTheEnvironment) {
  LineGraph g(50);
  // The caller lets go before completion: the slot's reference keeps the record until the
  // search completes, which frees it (the sanitizer run sees any leak or double free).
  PathSearchResult* dropped = RequestPathSearch(Request(&g, 0, 49, 1));
  ASSERT_NE(dropped, nullptr);
  dropped->Release();
  EXPECT_EQ(dropped->refs, 1);
  Scheduler().Update();
  EXPECT_EQ(Scheduler().CountBusySlots(), 0);
  // The environment goes while a search runs: the holder's result stays, not done.
  PathSearchResult* held = RequestPathSearch(Request(&g, 0, 49, 1));
  ASSERT_NE(held, nullptr);
  PathSearchEnv::Destroy();
  EXPECT_EQ(held->done, 0);
  EXPECT_EQ(held->code, -1);
  EXPECT_EQ(held->refs, 1);
  held->Release();
}

}  // namespace
}  // namespace NS_ZARN
