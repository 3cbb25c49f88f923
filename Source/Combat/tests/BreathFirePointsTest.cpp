// The breath's fire points from the map object's model: the dummy polygons of the ids in
// the range, id by id in ascending order, each as a placement (axes in its columns, the
// position in its last column) with its reference id.
#include <gtest/gtest.h>

#include <map>
#include <vector>

#include "Math/MathTypes.h"
#include "Source/Chr/ChrAttachLinks.h"
#include "Source/Combat/BreathAttackHooks.h"
#include "Source/Field/ObjLinks.h"

namespace {

using namespace NS_ZARN;

// A model's dummy polygons by id: each an x axis turned by the id and a position.
class PolyLinks : public ObjLinks {
 public:
  tl_int32 GetDmyPolyMatrices(void* model, tl_int32 id, Mtx44* out, tl_int32 capacity) override {
    asked.push_back(id);
    if (model != &token) return 0;
    auto it = polys.find(id);
    if (it == polys.end()) return 0;
    tl_int32 n = 0;
    for (const Mtx44& m : it->second) {
      if (n >= capacity) break;
      out[n++] = m;
    }
    return n;
  }
  static Mtx44 Poly(float x, float y, float z) {
    Mtx44 m = {};
    // Rows: x axis (0, 0, -1), y axis (0, 1, 0), z axis (1, 0, 0), then the position.
    m.m[0][2] = -1.0f;
    m.m[1][1] = 1.0f;
    m.m[2][0] = 1.0f;
    m.m[3][0] = x, m.m[3][1] = y, m.m[3][2] = z, m.m[3][3] = 1.0f;
    return m;
  }
  int token = 0;
  std::map<tl_int32, std::vector<Mtx44>> polys;
  std::vector<tl_int32> asked;
};

TEST(BreathFirePoints, DummyPolygonsOfTheRangeInIdOrder) {
  PolyLinks links;
  links.polys[205] = {PolyLinks::Poly(9, 9, 9)};  // outside 0..204
  links.polys[150] = {PolyLinks::Poly(3, 0, 1)};
  links.polys[10] = {PolyLinks::Poly(1, 2, 3), PolyLinks::Poly(4, 5, 6)};
  links.polys[0] = {PolyLinks::Poly(0, 0, 7)};
  links.polys[204] = {PolyLinks::Poly(-1, 0, 0)};
  ChrDmyPoly out[8];
  const tl_int32 n = CollectModelDmyPolys(links, &links.token, 0, 204, out, 8);
  ASSERT_EQ(n, 5);
  const tl_int16 ids[5] = {0, 10, 10, 150, 204};
  const float x[5] = {0, 1, 4, 3, -1};
  for (tl_int32 i = 0; i < n; ++i) {
    EXPECT_EQ(out[i].refId, ids[i]) << i;
    EXPECT_EQ(out[i].world.X(), x[i]) << i;
    // The z axis (third column) is the row's (1, 0, 0); the x axis (first column) (0, 0, -1).
    EXPECT_EQ(out[i].world.m[2], 1.0f) << i;
    EXPECT_EQ(out[i].world.m[6], 0.0f) << i;
    EXPECT_EQ(out[i].world.m[8], -1.0f) << i;
    EXPECT_EQ(out[i].world.m[15], 1.0f) << i;
  }
  EXPECT_EQ(out[1].world.Y(), 2.0f);
  EXPECT_EQ(out[2].world.Z(), 6.0f);
  // Every id of the range was asked, in order.
  ASSERT_EQ(links.asked.size(), 205u);
  for (tl_int32 id = 0; id <= 204; ++id) EXPECT_EQ(links.asked[static_cast<size_t>(id)], id);

  // A smaller output keeps the first ones and counts them all; one id alone; no model,
  // an empty range.
  links.asked.clear();
  ChrDmyPoly two[2];
  EXPECT_EQ(CollectModelDmyPolys(links, &links.token, 0, 204, two, 2), 5);
  EXPECT_EQ(two[1].refId, 10);
  EXPECT_EQ(two[1].world.X(), 1.0f);
  EXPECT_EQ(CollectModelDmyPolys(links, &links.token, 10, 10, out, 8), 2);
  EXPECT_EQ(CollectModelDmyPolys(links, nullptr, 0, 204, out, 8), 0);
  EXPECT_EQ(CollectModelDmyPolys(links, &links.token, 204, 0, out, 8), 0);
}

}  // namespace
