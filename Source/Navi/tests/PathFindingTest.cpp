/*
 * Runs the plain and the pooled A* search over small hand-made graphs and checks their paths,
 * costs and states. A search is begun with a request and then stepped: 0 means still running, 1
 * found and -1 ended without a path. The parameterised tests put both searches through the same
 * cases, and the rest cover the node pool, the priority queue and the use count of a graph.
 * FakeGraph counts its queries, so a test can prove that a finished search does no more work. A
 * search that borrows from a pool must be gone before the pool is destroyed.
 */
#include "Source/Navi/PathFinding.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <vector>

namespace NS_ZARN {
namespace {

using PathFinding::IGraphStructure;
using PathFinding::IPathFindingAlgorithm;

// A directed graph of weighted edges with a heuristic table; counts every query.
class FakeGraph : public IGraphStructure {
 public:
  // One direction only. Neighbours come back in the order the edges were added, which the
  // tie-breaking tests depend on.
  void Edge(tl_int32 a, tl_int32 b, tl_float32 cost) { out[a].push_back({b, cost}); }
  void Both(tl_int32 a, tl_int32 b, tl_float32 cost) { Edge(a, b, cost), Edge(b, a, cost); }
  // Asking for an unknown node creates an empty list, so it has no neighbours rather than failing.
  tl_uint32 GetNeighborNum(tl_int32 node) override {
    ++calls;
    return static_cast<tl_uint32>(out[node].size());
  }
  tl_int32 GetNeighbor(tl_int32 node, tl_int32 i) override {
    ++calls;
    return out[node][static_cast<std::size_t>(i)].first;
  }
  bool IsValidNode(tl_int32 node, const PathSearchFilter*) override {
    ++calls;
    return blocked.count(node) == 0;
  }
  tl_float32 GetCost(tl_int32 from, tl_int32 to, const PathSearchFilter*) override {
    ++calls;
    for (auto& e : out[from]) {
      if (e.first == to) return e.second;
    }
    return PathFinding::kNoCost;
  }
  // A node missing from the table gets 0, so a graph without h entries is searched by cost alone.
  tl_float32 GetHeuristicCost(tl_int32 node, tl_int32, const PathSearchFilter*) override {
    ++calls;
    auto it = h.find(node);
    return it == h.end() ? 0.0f : it->second;
  }
  std::map<tl_int32, std::vector<std::pair<tl_int32, tl_float32>>> out;
  std::map<tl_int32, tl_float32> h;
  std::map<tl_int32, bool> blocked;
  int calls = 0;
};

PathSearchRequest Request(IGraphStructure* g, tl_int32 start, tl_int32 goal) {
  PathSearchRequest r;
  r.graph = g;
  r.start = start;
  r.goal = goal;
  return r;
}

// The step limit turns a search that never ends into a failed expectation, since 0 is then
// returned.
tl_int32 RunToEnd(IPathFindingAlgorithm& a) {
  tl_int32 state = 0;
  for (int i = 0; i < 100000 && (state = a.Step()) == 0; ++i) {
  }
  return state;
}

// Both searches must agree on every case here.
class AStarBoth : public ::testing::TestWithParam<bool> {
 protected:
  // The pool is made for both searches, so TearDown can check it without asking which one ran.
  void SetUp() override {
    pool_ = PathFinding::SPTNodePool::Create();
    if (GetParam()) {
      search_ = std::make_unique<PathFinding::PathFindingAlgorithm_ZarnAStar>(pool_);
    } else {
      search_ = std::make_unique<PathFinding::PathFindingAlgorithm_AStar>();
    }
  }
  void TearDown() override {
    // The search goes first: the records it still holds must be back before the pool is counted
    // and destroyed.
    search_.reset();
    // Every pooled record came back.
    EXPECT_EQ(pool_->CountFree(), PathFinding::SPTNodePool::kCapacity);
    PathFinding::SPTNodePool::Destroy(pool_);
  }
  PathFinding::SPTNodePool* pool_ = nullptr;
  std::unique_ptr<IPathFindingAlgorithm> search_;
};

TEST_P(AStarBoth, StartAtTheGoalAndTheFinalStatesHold) {
  FakeGraph g;
  g.Both(0, 1, 1.0f);
  g.h[4] = 2.5f;
  EXPECT_EQ(search_->Step(), -1);  // never begun
  ASSERT_TRUE(search_->Begin(Request(&g, 4, 4)));
  EXPECT_EQ(search_->Step(), 1);
  EXPECT_EQ(search_->GetPath(), std::vector<tl_int32>({4}));
  // No edge is walked, so the cost is just the heuristic of the start, 2.5.
  EXPECT_FLOAT_EQ(search_->GetPathCost(), 2.5f);
  const int calls = g.calls;
  EXPECT_EQ(search_->Step(), 1);
  EXPECT_EQ(g.calls, calls);
  // No path: -1, and -1 again without work.
  ASSERT_TRUE(search_->Begin(Request(&g, 0, 7)));
  EXPECT_EQ(RunToEnd(*search_), -1);
  EXPECT_TRUE(search_->GetPath().empty());
  EXPECT_EQ(search_->GetPathCost(), PathFinding::kNoCost);
  const int after = g.calls;
  EXPECT_EQ(search_->Step(), -1);
  EXPECT_EQ(g.calls, after);
  // No graph: Begin refuses and leaves the state.
  EXPECT_FALSE(search_->Begin(Request(nullptr, 0, 1)));
  // The -1 is left from the search before.
  EXPECT_EQ(search_->GetState(), -1);
}

TEST_P(AStarBoth, CheapestPathGoalFirstIgnoringMissingNeighbours) {
  FakeGraph g;
  // A neighbour of -1 stands for a missing one and must be passed over.
  g.Edge(0, -1, 1.0f);
  g.Both(0, 1, 1.0f);
  g.Both(1, 2, 1.0f);
  g.Both(0, 2, 5.0f);
  g.Both(2, 3, 1.0f);
  ASSERT_TRUE(search_->Begin(Request(&g, 0, 3)));
  EXPECT_EQ(RunToEnd(*search_), 1);
  // Three edges of 1 cost 3, while the direct edge to 2 would make it 5 + 1 = 6.
  EXPECT_EQ(search_->GetPath(), std::vector<tl_int32>({3, 2, 1, 0}));
  EXPECT_FLOAT_EQ(search_->GetPathCost(), 3.0f);
}

TEST_P(AStarBoth, ACheaperRouteReopensAClosedNode) {
  // The overestimate on 1 lets 2 close over the dear edge before 1 offers the cheap one.
  FakeGraph g;
  g.Edge(0, 1, 1.0f);
  g.Edge(0, 2, 4.0f);
  g.Edge(1, 2, 1.0f);
  g.Edge(2, 3, 1.0f);
  g.h[1] = 10.0f;
  // Node 2 is expanded first with f 4 and offers the goal at 5 + 20 = 25. Node 1 waits at 1 + 10 =
  // 11, so it still comes before the goal. Without this 20 the goal would have f 5 and the search
  // would end on the dear route.
  g.h[3] = 20.0f;
  ASSERT_TRUE(search_->Begin(Request(&g, 0, 3)));
  EXPECT_EQ(RunToEnd(*search_), 1);
  EXPECT_EQ(search_->GetPath(), std::vector<tl_int32>({3, 2, 1, 0}));
  // The reported cost is the goal's f: 3 for the edges plus its heuristic of 20.
  EXPECT_FLOAT_EQ(search_->GetPathCost(), 23.0f);
}

TEST_P(AStarBoth, AnEquallyCheapRouteKeepsTheOlderParent) {
  FakeGraph g;
  g.Edge(0, 1, 1.0f);
  g.Edge(0, 2, 1.0f);
  g.Edge(1, 3, 1.0f);
  g.Edge(2, 3, 1.0f);
  ASSERT_TRUE(search_->Begin(Request(&g, 0, 3)));
  EXPECT_EQ(RunToEnd(*search_), 1);
  // Node 3 is reached at cost 2 through 1 and then again through 2. A tie does not replace the
  // parent.
  EXPECT_EQ(search_->GetPath(), std::vector<tl_int32>({3, 1, 0}));
}

TEST_P(AStarBoth, InvalidNodesAreNotEntered) {
  FakeGraph g;
  g.Both(0, 1, 1.0f);
  g.Both(1, 3, 1.0f);
  g.Both(0, 2, 3.0f);
  g.Both(2, 3, 3.0f);
  // The route through 1 would cost 2, so the blocked node is what forces the one costing 6.
  g.blocked[1] = true;
  ASSERT_TRUE(search_->Begin(Request(&g, 0, 3)));
  EXPECT_EQ(RunToEnd(*search_), 1);
  EXPECT_EQ(search_->GetPath(), std::vector<tl_int32>({3, 2, 0}));
}

TEST_P(AStarBoth, ResetDuringASearchEndsItAtTheNextStep) {
  FakeGraph g;
  for (int i = 0; i < 10; ++i) g.Both(i, i + 1, 1.0f);
  ASSERT_TRUE(search_->Begin(Request(&g, 0, 10)));
  EXPECT_EQ(search_->Step(), 0);
  search_->Reset();
  // Reset leaves the state at running; the next step finds nothing left to expand and turns it
  // into -1.
  EXPECT_EQ(search_->GetState(), 0);
  EXPECT_EQ(search_->Step(), -1);
}

INSTANTIATE_TEST_SUITE_P(Searches, AStarBoth, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? "Pooled" : "Heap"; });

TEST(PathFindingTest, EqualFLeaveThePooledListFirstInFirstOut) {
  // Four neighbours of equal f: the pooled search expands them in insertion order, which
  // the order of the goal's parent shows when every one of them leads to the goal.
  FakeGraph g;
  for (int n = 1; n <= 4; ++n) {
    g.Edge(0, n, 1.0f);
    g.Edge(n, 9, 1.0f);
  }
  PathFinding::SPTNodePool* pool = PathFinding::SPTNodePool::Create();
  {
    // The inner scope destroys the search before its pool.
    PathFinding::PathFindingAlgorithm_ZarnAStar search(pool);
    ASSERT_TRUE(search.Begin(Request(&g, 0, 9)));
    EXPECT_EQ(RunToEnd(search), 1);
    EXPECT_EQ(search.GetPath(), std::vector<tl_int32>({9, 1, 0}));
  }
  PathFinding::SPTNodePool::Destroy(pool);
}

TEST(PathFindingTest, MoreLiveRecordsThanThePoolHoldsComeFromTheHeap) {
  FakeGraph g;
  for (int i = 0; i < 40; ++i) g.Both(i, i + 1, 1.0f);
  PathFinding::SPTNodePool* pool = PathFinding::SPTNodePool::Create(8);
  {
    PathFinding::PathFindingAlgorithm_ZarnAStar a(pool), b(pool);
    ASSERT_TRUE(a.Begin(Request(&g, 0, 40)));
    // Twenty steps along the chain keep more than eight records alive, so the pool runs dry and
    // the search has to go on with heap records.
    for (int i = 0; i < 20; ++i) a.Step();
    EXPECT_EQ(pool->CountFree(), 0);
    // b starts while a holds the whole pool, and neither may disturb the other.
    ASSERT_TRUE(b.Begin(Request(&g, 40, 0)));
    EXPECT_EQ(RunToEnd(b), 1);
    EXPECT_EQ(b.GetPath().size(), 41u);
    EXPECT_EQ(RunToEnd(a), 1);
    EXPECT_EQ(a.GetPath().front(), 40);
    EXPECT_EQ(a.GetPath().back(), 0);
  }
  // The count is back at exactly 8, so heap records were not added to the pool.
  EXPECT_EQ(pool->CountFree(), 8);
  PathFinding::SPTNodePool::Destroy(pool);
}

TEST(PathFindingTest, TheHeapPopsInKeyOrderTheRightChildOnEqualKeys) {
  PathFinding::SPTNode n[4];
  const tl_float32 f[4] = {5, 3, 4, 3};
  for (int i = 0; i < 4; ++i) n[i].id = i, n[i].f = f[i];
  TPriorityQueue<PathFinding::SPTNode*, PathFinding::SPTNodeIsGreater> q;
  for (int i = 0; i < 4; ++i) q.Push(&n[i]);
  std::vector<tl_float32> popped;
  while (!q.Empty()) {
    popped.push_back(q.Top()->f);
    q.Pop();
  }
  EXPECT_EQ(popped, std::vector<tl_float32>({3, 3, 4, 5}));
  // Equal keys: a new one stays below its equal parent; of two equal children the
  // right one rises when the top leaves.
  PathFinding::SPTNode e[4];
  const tl_float32 ef[4] = {1, 2, 2, 9};
  for (int i = 0; i < 4; ++i) e[i].id = 10 + i, e[i].f = ef[i], q.Push(&e[i]);
  // The array is 10, 11, 12, 13, with 11 and 12 as the equal children of the top.
  EXPECT_EQ(q.Items()[1]->id, 11);
  q.Pop();
  EXPECT_EQ(q.Top()->id, 12);
  // Decrease-key: an entry moved up after its key fell.
  e[3].f = 0.5f;
  // The queue holds pointers and does not notice a changed key. UpdateAt takes a position, so the
  // entry has to be looked for first.
  for (std::size_t at = 0; at < q.Items().size(); ++at) {
    if (q.Items()[at] == &e[3]) q.UpdateAt(at);
  }
  EXPECT_EQ(q.Top()->id, 13);
}

TEST(PathFindingTest, UseCountsNeverGoBelowZero) {
  FakeGraph g;
  IGraphStructure::AddUse(&g);
  IGraphStructure::AddUse(&g);
  // True is returned just once, by the release that brings the count to 0. A further release gives
  // false and leaves the count at 0.
  EXPECT_FALSE(IGraphStructure::ReleaseUse(&g));
  EXPECT_TRUE(IGraphStructure::ReleaseUse(&g));
  EXPECT_FALSE(IGraphStructure::ReleaseUse(&g));
  EXPECT_EQ(g.GetUseCount(), 0u);
}

}  // namespace
}  // namespace NS_ZARN
