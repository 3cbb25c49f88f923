// Primitive records and the axis-aligned box routines.

#include <gtest/gtest.h>

#include "Math/tests/MathTestSupport.h"

#include <cmath>
#include <cstddef>
#include <cstring>
#include <set>
#include <utility>

#include "Math/Distance.h"
#include "Math/Primitives.h"

namespace {

// Sign of a box-relative coordinate: -1 at the minimum, +1 at the maximum.
int SignOf(float v, float lo, float hi) { return v == lo ? -1 : (v == hi ? 1 : 0); }

TEST(PrimitiveRecords, FieldOrderAndSharedPrefixes) {
  // Triangle: origin first; Rectangle: edges first, origin last.
  EXPECT_EQ(offsetof(Triangle, origin), 0u);
  EXPECT_EQ(offsetof(Triangle, edge0), 16u);
  EXPECT_EQ(offsetof(Triangle, edge1), 32u);
  EXPECT_EQ(offsetof(Rectangle, edge0), 0u);
  EXPECT_EQ(offsetof(Rectangle, edge1), 16u);
  EXPECT_EQ(offsetof(Rectangle, origin), 32u);
  EXPECT_EQ(offsetof(Segment, direction), 16u);
  EXPECT_EQ(offsetof(Obb, frame), 16u);
  EXPECT_EQ(offsetof(Aabb, maximum), 16u);
  EXPECT_EQ(sizeof(Plane), 16u);
  EXPECT_EQ(sizeof(Sphere), 16u);
  EXPECT_EQ(sizeof(Frustum), 96u);
  EXPECT_EQ(alignof(Segment), 16u);

  // A capsule is read as its segment and a swept rectangle as its
  // rectangle; the radius takes no part in those queries.
  Capsule capsule;
  capsule.origin = P(0, 0, 0);
  capsule.direction = P(2, 0, 0, 0);
  capsule.radius = NAN;
  const Vec4 point = P(1, 3, 0);
  float t = -1.0f;
  EXPECT_EQ(SqrDistPointSegment(&point, &capsule, &t), 9.0f);
  EXPECT_EQ(t, 0.5f);

  SweptRectangle swept;
  swept.edge0 = P(1, 0, 0, 0);
  swept.edge1 = P(0, 1, 0, 0);
  swept.origin = P(0, 0, 0);
  swept.radius = NAN;
  const Vec4 above = P(0.25f, 0.5f, 2);
  float s = -1.0f;
  EXPECT_EQ(SqrDistPointRectangle(&above, &swept, &s, &t), 4.0f);
  EXPECT_EQ(s, 0.25f);
  EXPECT_EQ(t, 0.5f);
}

TEST(AabbRoutines, CornersFollowTheNumberingAndTakeWFromTheMinimumButCorner6) {
  const Aabb box = {P(1, 2, 3, 5), P(4, 6, 9, 7)};
  Vec4 c[8];
  ASSERT_TRUE(box.AabbGetCorners(c));
  const int expected[8][3] = {{-1, -1, -1}, {1, -1, -1}, {1, 1, -1}, {-1, 1, -1},
                              {-1, -1, 1},  {1, -1, 1},  {1, 1, 1},  {-1, 1, 1}};
  for (int i = 0; i < 8; ++i) {
    EXPECT_EQ(SignOf(c[i].x, 1, 4), expected[i][0]) << i;
    EXPECT_EQ(SignOf(c[i].y, 2, 6), expected[i][1]) << i;
    EXPECT_EQ(SignOf(c[i].z, 3, 9), expected[i][2]) << i;
    EXPECT_EQ(c[i].w, i == 6 ? 7.0f : 5.0f) << i;
  }
  EXPECT_FALSE(box.AabbGetCorners(nullptr));
}

TEST(AabbRoutines, CornerDirectionsPointFromTheCentreToEachCorner) {
  const Vec4* dirs = Aabb::AabbCornerDirections();
  const Aabb unit = {P(-1, -1, -1), P(1, 1, 1)};
  Vec4 c[8];
  unit.AabbGetCorners(c);
  for (int i = 0; i < 8; ++i) {
    const float lanes[3] = {dirs[i].x, dirs[i].y, dirs[i].z};
    const float corner[3] = {c[i].x, c[i].y, c[i].z};
    for (int k = 0; k < 3; ++k) {
      EXPECT_EQ(Bits(std::fabs(lanes[k])), 0x3F13CD3Au) << i;  // 1/sqrt(3) in single precision
      EXPECT_EQ(lanes[k] > 0, corner[k] > 0) << i;
    }
    EXPECT_EQ(dirs[i].w, 1.0f);
  }
}

TEST(AabbRoutines, EdgeTableAndEdgeDirections) {
  const tl_int32(*edges)[2] = Aabb::AabbEdgeTable();
  const Aabb unit = {P(-1, -1, -1), P(1, 1, 1)};
  Vec4 c[8];
  unit.AabbGetCorners(c);
  const Vec4* dirs = Aabb::AabbEdgeDirections();
  std::set<std::pair<int, int>> seen;
  int uses[8] = {};
  for (int e = 0; e < 12; ++e) {
    ASSERT_TRUE(edges[e][0] >= 0 && edges[e][0] < 8 && edges[e][1] >= 0 && edges[e][1] < 8) << e;
    ++uses[edges[e][0]];
    ++uses[edges[e][1]];
    const Vec4& a = c[edges[e][0]];
    const Vec4& b = c[edges[e][1]];
    // Each entry is a box edge: its corners differ on exactly one axis.
    EXPECT_EQ((a.x != b.x) + (a.y != b.y) + (a.z != b.z), 1) << e;
    seen.insert({std::min(edges[e][0], edges[e][1]), std::max(edges[e][0], edges[e][1])});
    // First four on z = min, next four on z = max, then the joining edges.
    if (e < 4)
      EXPECT_TRUE(a.z < 0 && b.z < 0) << e;
    else if (e < 8)
      EXPECT_TRUE(a.z > 0 && b.z > 0) << e;
    else
      EXPECT_NE(a.z, b.z) << e;
    // The direction bisects the two face normals: the edge midpoint of the
    // unit box, scaled by sqrt(2)/2.
    const float mid[3] = {(a.x + b.x) / 2, (a.y + b.y) / 2, (a.z + b.z) / 2};
    const float dir[3] = {dirs[e].x, dirs[e].y, dirs[e].z};
    for (int k = 0; k < 3; ++k) {
      if (mid[k] == 0)
        EXPECT_EQ(dir[k], 0.0f) << e;
      else
        EXPECT_EQ(Bits(dir[k]), Bits(mid[k] > 0 ? 0.70710677f : -0.70710677f)) << e;
    }
    EXPECT_EQ(dirs[e].w, 1.0f);
  }
  EXPECT_EQ(seen.size(), 12u);
  for (int k = 0; k < 8; ++k) EXPECT_EQ(uses[k], 3) << "corner " << k;
  // The two face loops run head to tail, the z = max one (corner k + 4 above
  // corner k) in the opposite sense.
  for (int e = 0; e < 4; ++e) {
    EXPECT_EQ(edges[e][1], edges[(e + 1) % 4][0]) << e;
    EXPECT_EQ(edges[4 + e][1], edges[4 + (e + 1) % 4][0]) << 4 + e;
    const std::pair<int, int> below = {edges[4 + e][1] - 4, edges[4 + e][0] - 4};
    bool found = false;
    for (int f = 0; f < 4; ++f) found = found || (edges[f][0] == below.first && edges[f][1] == below.second);
    EXPECT_TRUE(found) << 4 + e;
  }
  EXPECT_EQ(Bits(0.70710677f), 0x3F3504F3u);
}

TEST(AabbRoutines, FaceRectanglesLieOnTheirFacesAndTurnInwards) {
  const Aabb box = {P(1, 2, 3, 5), P(4, 6, 9, 7)};
  Rectangle faces[6];
  ASSERT_TRUE(box.AabbGetFaceRectangles(faces));
  // Face order y = min, z = min, x = max, z = max, x = min, y = max: axis and value.
  const int axis[6] = {1, 2, 0, 2, 0, 1};
  const float value[6] = {2, 3, 4, 9, 1, 6};
  const float centre[3] = {2.5f, 4, 6};
  for (int f = 0; f < 6; ++f) {
    const Rectangle& r = faces[f];
    EXPECT_EQ(r.origin.w, 1.0f);
    EXPECT_EQ(r.edge0.w, 0.0f);
    EXPECT_EQ(r.edge1.w, 0.0f);
    const float o[3] = {r.origin.x, r.origin.y, r.origin.z};
    const float e0[3] = {r.edge0.x, r.edge0.y, r.edge0.z};
    const float e1[3] = {r.edge1.x, r.edge1.y, r.edge1.z};
    EXPECT_EQ(o[axis[f]], value[f]) << f;
    EXPECT_EQ(e0[axis[f]], 0.0f) << f;
    EXPECT_EQ(e1[axis[f]], 0.0f) << f;
    // The rectangle covers the whole face.
    double area = 0;
    const double n[3] = {double(e0[1]) * e1[2] - double(e0[2]) * e1[1], double(e0[2]) * e1[0] - double(e0[0]) * e1[2],
                         double(e0[0]) * e1[1] - double(e0[1]) * e1[0]};
    area = std::fabs(n[axis[f]]);
    const double sizes[3] = {3, 4, 6};
    EXPECT_EQ(area, sizes[(axis[f] + 1) % 3] * sizes[(axis[f] + 2) % 3]) << f;
    // edge0 x edge1 points into the box.
    const double inward = n[0] * (centre[0] - o[0]) + n[1] * (centre[1] - o[1]) + n[2] * (centre[2] - o[2]);
    EXPECT_GT(inward, 0.0) << f;
  }
  // The first face as the table gives it: origin c0, edges c4 - c0 and c1 - c0.
  EXPECT_EQ(faces[0].origin.x, 1.0f);
  EXPECT_EQ(faces[0].edge0.z, 6.0f);
  EXPECT_EQ(faces[0].edge1.x, 3.0f);
  EXPECT_FALSE(box.AabbGetFaceRectangles(nullptr));
}

TEST(AabbRoutines, FacePlanesPassThroughTheFaceCentres) {
  const Aabb box = {P(1, 2, 3), P(4, 6, 9)};
  Plane planes[6];
  const float normals[6][3] = {{1, 0, 0}, {-1, 0, 0}, {0, 1, 0}, {0, -1, 0}, {0, 0, 1}, {0, 0, -1}};
  for (int i = 0; i < 6; ++i) {
    planes[i].x = normals[i][0];
    planes[i].y = normals[i][1];
    planes[i].z = normals[i][2];
    planes[i].w = 123.0f;
  }
  ASSERT_TRUE(box.AabbSetFacePlanes(planes));
  // x = max, x = min, y = max, y = min, z = max, z = min.
  const float expectedD[6] = {-4, 1, -6, 2, -9, 3};
  for (int i = 0; i < 6; ++i) {
    EXPECT_EQ(planes[i].w, expectedD[i]) << i;
    EXPECT_EQ(planes[i].x, normals[i][0]);
    // The centre is inside every plane.
    EXPECT_LT(planes[i].x * 2.5f + planes[i].y * 4 + planes[i].z * 6 + planes[i].w, 0.0f);
  }
  // Normals that were never set are kept as they are; only d changes.
  Plane odd[6] = {};
  odd[0].x = 2.0f;
  ASSERT_TRUE(box.AabbSetFacePlanes(odd));
  EXPECT_EQ(odd[0].x, 2.0f);
  EXPECT_EQ(odd[0].w, -8.0f);
  EXPECT_EQ(odd[1].w, 0.0f);
  EXPECT_FALSE(box.AabbSetFacePlanes(nullptr));
}

// Which faces (x min, x max, y min, y max, z min, z max) a region code sees.
bool FaceVisible(int code, int face) { return (code >> face) & 1; }

// The faces that meet at the box edge between two corners of the unit box.
std::pair<int, int> FacesOfEdge(const Vec4& a, const Vec4& b) {
  int faces[2];
  int n = 0;
  const float pa[3] = {a.x, a.y, a.z};
  const float pb[3] = {b.x, b.y, b.z};
  for (int k = 0; k < 3; ++k)
    if (pa[k] == pb[k]) faces[n++] = 2 * k + (pa[k] > 0 ? 1 : 0);
  return {faces[0], faces[1]};
}

TEST(AabbRoutines, SilhouetteTableOutlinesTheVisibleFaces) {
  const Aabb unit = {P(-1, -1, -1), P(1, 1, 1)};
  Vec4 c[8];
  unit.AabbGetCorners(c);
  int withOutline = 0;
  for (int code = 0; code < 64; ++code) {
    // A view point in the region of this code (both bits of an axis cannot
    // be produced by a point; they are looked up through the table only).
    const bool impossible = (code & 3) == 3 || (code & 12) == 12 || (code & 48) == 48;
    if (impossible) continue;
    const float coord[3] = {float((code & 1)   ? -5
                                  : (code & 2) ? 5
                                               : 0),
                            float((code & 4)   ? -5
                                  : (code & 8) ? 5
                                               : 0),
                            float((code & 16)   ? -5
                                  : (code & 32) ? 5
                                                : 0)};
    const Vec4 eye = P(coord[0], coord[1], coord[2]);
    tl_int32 count = -99;
    const tl_int8* entry = unit.AabbGetSilhouette(&eye, &count);
    if (code == 0) {
      EXPECT_EQ(count, 0);
      EXPECT_EQ(entry, nullptr);
      continue;
    }
    ASSERT_NE(entry, nullptr) << code;
    ++withOutline;
    const int axes = ((code & 3) != 0) + ((code & 12) != 0) + ((code & 48) != 0);
    EXPECT_EQ(count, axes == 1 ? 4 : 6) << code;
    EXPECT_EQ(entry[7], count);
    EXPECT_EQ(entry[count], entry[0]) << code;
    for (int k = count + 1; k < 7; ++k) EXPECT_EQ(entry[k], -1) << code;
    // Every outline step is a box edge between a visible and a hidden face.
    std::set<int> corners;
    for (int k = 0; k < count; ++k) {
      corners.insert(entry[k]);
      const std::pair<int, int> f = FacesOfEdge(c[entry[k]], c[entry[k + 1]]);
      EXPECT_NE(FaceVisible(code, f.first), FaceVisible(code, f.second)) << "code " << code << " step " << k;
    }
    EXPECT_EQ(corners.size(), size_t(count)) << code;
  }
  EXPECT_EQ(withOutline, 26);

  // A point on a face plane counts as inside that slab.
  const Vec4 onFace = P(1, 5, 0);
  tl_int32 count = 0;
  const tl_int8* entry = unit.AabbGetSilhouette(&onFace, &count);
  ASSERT_NE(entry, nullptr);
  EXPECT_EQ(count, 4);
  const tl_int8 yAbove[8] = {2, 3, 7, 6, 2, -1, -1, 4};
  EXPECT_EQ(std::memcmp(entry, yAbove, 8), 0);

  const Vec4 inside = P(0.5f, 0, -1);
  EXPECT_EQ(unit.AabbGetSilhouette(&inside, &count), nullptr);
  EXPECT_EQ(count, 0);
}

TEST(AabbRoutines, ProjectedAreaOfTheOutline) {
  const Mtx44 identity = {{{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}}};
  const Aabb unit = {P(0, 0, 0), P(1, 1, 1)};
  // Screen x = x * 100 + 100 and y = y * 50 + 50: the unit face covers 100 x 50.
  const Vec4 front = P(0.5f, 0.5f, 5);
  EXPECT_EQ(unit.AabbProjectedArea(&front, &identity, 200, 100), 5000.0f);
  // Seen from the other side the outline winds the other way.
  const Vec4 back = P(0.5f, 0.5f, -5);
  EXPECT_EQ(unit.AabbProjectedArea(&back, &identity, 200, 100), -5000.0f);
  // Six outline corners; the orthographic projection along z still covers one face.
  const Vec4 corner = P(5, 0.5f, 5);
  EXPECT_EQ(unit.AabbProjectedArea(&corner, &identity, 200, 100), 5000.0f);
  const Vec4 inside = P(0.5f, 0.5f, 0.5f);
  EXPECT_EQ(unit.AabbProjectedArea(&inside, &identity, 200, 100), -1.0f);

  // Perspective: w = z divides; the near face at z = 2 spans [-0.5, 0.5]^2.
  const Mtx44 perspective = {{{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 1}, {0, 0, 0, 0}}};
  const Aabb far = {P(-1, -1, 2), P(1, 1, 4)};
  const Vec4 eye = P(0, 0, 0);
  EXPECT_EQ(far.AabbProjectedArea(&eye, &perspective, 2, 2), -1.0f);
  EXPECT_EQ(far.AabbProjectedArea(&eye, &perspective, 4, 2), -2.0f);
}

}  // namespace
