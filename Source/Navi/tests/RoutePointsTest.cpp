#include <gtest/gtest.h>

#include <vector>

#include "Source/Navi/RoutePoints.h"

namespace NS_ZARN {
namespace {

// A character whose route names the given layout points (-1 none); layout point k stands
// at (k, 0, 10 k).
struct Walker : RoutePointSource {
  std::vector<tl_int16> route;
  tl_int32 points = 8;
  bool layout = true;
  Vec4 position = {0, 0, 0, 1}, home = {0, 0, 0, 1}, homeTurn = {0, 0, 0, 1};
  bool HasLayout() const override { return layout; }
  tl_int32 GetRouteIndex() const override { return 0; }
  tl_int32 GetRouteListCount() const override { return 2; }
  bool HasRoutePoints() const override { return true; }
  tl_int16 GetRoutePointWord(tl_int32 i) const override {
    return i < static_cast<tl_int32>(route.size()) ? route[static_cast<std::size_t>(i)] : -1;
  }
  tl_int32 GetPointListCount() const override { return points + 1; }
  bool GetMapPoint(tl_int32 k, Vec4* p, Vec4* r) const override {
    *p = {static_cast<float>(k), 0.0f, 10.0f * static_cast<float>(k), 1.0f};
    *r = {0.0f, static_cast<float>(k), 0.0f, 1.0f};
    return true;
  }
  Vec4 GetPosition() const override { return position; }
  void SetHome(const Vec4& p, const Vec4& r) override { home = p, homeTurn = r; }
};

std::vector<tl_int32> Walk(MapStudioRoutePointAccessor& a, tl_int32 type, tl_int32 from, int steps) {
  std::vector<tl_int32> out;
  for (int i = 0; i < steps; ++i) out.push_back(from = a.GetNextPointIndex(type, from, nullptr));
  return out;
}

TEST(RoutePointsTest, TheOrdersOfTheMovePointTypes) {
  Walker w;
  w.route = {0, 1, 2, 3, 4, 5, 6, 7};
  RoutePointSet set;
  set.Bind(&w, nullptr);
  // Back and forth over four run-time points.
  for (tl_int32 k : {0, 1, 2, 3}) set.AddPoint(k);
  EXPECT_EQ(Walk(set.Selected(), 1, 0, 7), (std::vector<tl_int32>{1, 2, 3, 2, 1, 0, 1}));
  // The route's eight points: a loop from the last gives the first; the first half loops.
  EXPECT_EQ(set.defaults.GetNextPointIndex(0, 7, nullptr), 0);
  EXPECT_EQ(Walk(set.defaults, 3, 0, 4), (std::vector<tl_int32>{1, 2, 3, 0}));
  // Nearest of the second half (entries 4 .. 7) to a position near point 6.
  const Vec4 near6 = {6.0f, 0.0f, 59.0f, 1.0f};
  EXPECT_EQ(set.defaults.GetNextPointIndex(4, 0, &near6), 6);
  EXPECT_EQ(set.defaults.GetNextPointIndex(4, 6, &near6), -1);  // the nearest is the current one
  // An unknown type keeps the entry, which is no next point.
  EXPECT_EQ(set.defaults.GetNextPointIndex(9, 2, nullptr), -1);
}

TEST(RoutePointsTest, AOneWayRouteEndsAtItsLastPointAndMovesTheHomeThere) {
  Walker w;
  w.route = {3, 4, 5, -1, -1, -1, -1, -1};
  DefaultRoutePointAccessor a;
  a.source = &w;
  EXPECT_EQ(Walk(a, 5, 0, 2), (std::vector<tl_int32>{1, 2}));
  // Entries 3 .. 7 name no point: from 2 there is no next one.
  EXPECT_EQ(a.GetNextPointIndex(5, 2, nullptr), -1);
  a.OnArrivedAtPoint(5, 1);  // not the last point
  EXPECT_EQ(a.finished, 0);
  a.OnArrivedAtPoint(5, 2);
  EXPECT_EQ(a.finished, 1);
  EXPECT_FLOAT_EQ(w.home.x, 5.0f);
  EXPECT_FLOAT_EQ(w.home.z, 50.0f);
  EXPECT_FLOAT_EQ(w.homeTurn.y, 5.0f);
  EXPECT_EQ(a.GetNextPointIndex(0, 0, nullptr), -1);  // finished
  // Eight points: from entry 7 the one-way order stays at 7.
  Walker full;
  full.route = {0, 1, 2, 3, 4, 5, 6, 7};
  DefaultRoutePointAccessor b;
  b.source = &full;
  EXPECT_EQ(b.GetNextPointIndex(5, 7, nullptr), -1);
}

TEST(RoutePointsTest, MissingPointsAreSkippedAndBadIndicesNameNone) {
  Walker w;
  w.route = {0, -1, 2, 40, 4, -7, 6, 7};  // 40 lies past the layout's 8 points
  DefaultRoutePointAccessor a;
  a.source = &w;
  EXPECT_EQ(Walk(a, 0, 0, 5), (std::vector<tl_int32>{2, 4, 6, 7, 0}));
  EXPECT_FALSE(a.HasMapPoint(8));
  EXPECT_FALSE(a.HasMapPoint(-1));
  EXPECT_EQ(a.GetPointIndex(8), -1);
  w.layout = false;
  EXPECT_EQ(a.GetNextPointIndex(0, 0, nullptr), -1);
  DefaultRoutePointAccessor none;
  EXPECT_EQ(none.GetNextPointIndex(0, 0, nullptr), -1);
  EXPECT_EQ(none.GetPointIndex(0), -1);
}

TEST(RoutePointsTest, RunTimePointsHoldSixteenAndClearingReturnsToTheRoute) {
  Walker w;
  w.route = {0, 1, 2, 3, 4, 5, 6, 7};
  RoutePointSet set;
  set.Bind(&w, nullptr);
  EXPECT_EQ(set.useDynamic, 0);
  for (tl_int32 k = 0; k < 17; ++k) set.AddPoint(k % 8);
  EXPECT_EQ(set.dynamic.GetPointNum(), DynamicRoutePointAccessor::kCapacity);
  EXPECT_EQ(set.useDynamic, 1);
  EXPECT_TRUE(set.HasPoint(15));
  EXPECT_FALSE(set.HasPoint(16));
  set.ClearPoints();
  EXPECT_EQ(set.useDynamic, 0);
  EXPECT_EQ(set.dynamic.GetPointNum(), 0);
  EXPECT_TRUE(set.HasPoint(7));
}

tl_uint32 g_draws[] = {3, 3, 1, 2};
int g_draw = 0;
tl_uint32 Draw() { return g_draws[g_draw++ % 4]; }

TEST(RoutePointsTest, TheRandomOrderDrawsAnotherEntry) {
  Walker w;
  w.route = {0, 1, 2, 3};
  RoutePointSet set;
  set.Bind(&w, &Draw);
  for (tl_int32 k : {0, 1, 2, 3}) set.AddPoint(k);
  g_draw = 0;
  EXPECT_EQ(set.GetNextPointIndex(2, 3, nullptr), 1);  // 3 is drawn twice and drawn again
  // A single entry has nothing else to draw: no next point.
  set.ClearPoints();
  set.AddPoint(0);
  EXPECT_EQ(set.GetNextPointIndex(2, 0, nullptr), -1);
}

}  // namespace
}  // namespace NS_ZARN
