// Arithmetic shared by the sources of OverlapTest.h (not part of the public
// interface): the distance queries' double-then-round helpers plus the cross
// product and the box quantities the yes-or-no tests form.
#pragma once

#include "Math/DistanceDetail.h"
#include "Math/OverlapFloat.h"

namespace OverlapTestDetail {

using DistanceDetail::Abs;
using DistanceDetail::Dot;
using DistanceDetail::PlaneValue;
using MathDetail::D;
using MathDetail::Single;

// Usable determinants: |det| >= 2^-23; a NaN is not usable.
constexpr tl_float32 kUsable = 0x1p-23f;

inline bool Usable(tl_float32 det) { return Abs(det) >= kUsable; }

// a x b over x, y and z, each lane one rounding; w = 0.
inline Vec4 Cross(const Vec4& a, const Vec4& b) {
  return {Single(D(a.y) * b.z - D(a.z) * b.y), Single(D(a.z) * b.x - D(a.x) * b.z), Single(D(a.x) * b.y - D(a.y) * b.x),
          0.0f};
}

// The three coordinates of v in a frame whose rows 0..2 are the axes.
inline Vec4 InFrame(const Vec4& v, const Mtx44& frame) {
  return {Dot(v, frame.Row(0)), Dot(v, frame.Row(1)), Dot(v, frame.Row(2)), 0.0f};
}

// Centre (minimum + maximum) / 2 and half extents (maximum - minimum) / 2 of
// an axis-aligned box, each component one rounding.
struct BoxFrame {
  Vec4 centre;
  Vec4 half;
};

inline BoxFrame AabbFrame(const Aabb& box) {
  BoxFrame f;
  for (int i = 0; i < 3; ++i) {
    f.centre.Lane(i) = Single((D(box.minimum.Lane(i)) + box.maximum.Lane(i)) * 0.5);
    f.half.Lane(i) = Single((D(box.maximum.Lane(i)) - box.minimum.Lane(i)) * 0.5);
  }
  f.centre.w = 1.0f;
  f.half.w = 0.0f;
  return f;
}

// A rectangle's four edges in the order the flat-figure tests use: from the
// origin along edge0 and edge1, then from the far ends of edge1 and edge0.
inline void RectangleEdges(const Rectangle& r, Segment edges[4]) {
  using OverlapFloat::AsDirection;
  using OverlapFloat::AsPoint;
  using OverlapFloat::PointPlus;
  edges[0] = {AsPoint(r.origin), AsDirection(r.edge0)};
  edges[1] = {AsPoint(r.origin), AsDirection(r.edge1)};
  edges[2] = {PointPlus(r.origin, r.edge1), AsDirection(r.edge0)};
  edges[3] = {PointPlus(r.origin, r.edge0), AsDirection(r.edge1)};
}

// Box edge i of the box edge table from the eight corners: the first corner
// of the pair (w = 1) and the way to the second (w = 0).
inline Segment BoxEdge(const Vec4 corners[8], int i) {
  const tl_int32(*table)[2] = Aabb::AabbEdgeTable();
  const Vec4& from = corners[table[i][0]];
  return {OverlapFloat::AsPoint(from), OverlapFloat::DirectionBetween(corners[table[i][1]], from)};
}

}  // namespace OverlapTestDetail
