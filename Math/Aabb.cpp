// Axis-aligned box routines: corners, edges, faces, silhouette and the
// projected area of the silhouette.

#include "Math/Primitives.h"

#include "Math/MathInternal.h"

using MathDetail::D;
using MathDetail::Single;

namespace {

constexpr tl_float32 kCorner = 0x1.279a74p-1f;  // 1/sqrt(3) in single precision (0x3F13CD3A)
constexpr tl_float32 kEdge = 0x1.6a09e6p-1f;    // sqrt(2)/2 in single precision (0x3F3504F3)

// Unit vectors from the box centre towards each corner, in the numbering that Corner uses: 0 is
// all minimum, 6 is all maximum. A change to one order must be made in the other, and in the edge,
// face and silhouette tables as well.
const Vec4 kCornerDirections[8] = {
    {-kCorner, -kCorner, -kCorner, 1.0f}, {kCorner, -kCorner, -kCorner, 1.0f}, {kCorner, kCorner, -kCorner, 1.0f},
    {-kCorner, kCorner, -kCorner, 1.0f},  {-kCorner, -kCorner, kCorner, 1.0f}, {kCorner, -kCorner, kCorner, 1.0f},
    {kCorner, kCorner, kCorner, 1.0f},    {-kCorner, kCorner, kCorner, 1.0f},
};

const tl_int32 kEdgeTable[12][2] = {
    {0, 1}, {1, 2}, {2, 3}, {3, 0},  // around z = min
    {7, 6}, {6, 5}, {5, 4}, {4, 7},  // around z = max, the other way
    {1, 5}, {6, 2}, {3, 7}, {4, 0},  // joining the two faces
};

// Row i belongs to row i of kEdgeTable and points from the centre to the middle of that edge. The
// zero component is the axis the edge runs along: edge 0 joins corners 0 and 1 along x at minimum
// y and z, giving (0, -, -).
const Vec4 kEdgeDirections[12] = {
    {0.0f, -kEdge, -kEdge, 1.0f}, {kEdge, 0.0f, -kEdge, 1.0f}, {0.0f, kEdge, -kEdge, 1.0f},
    {-kEdge, 0.0f, -kEdge, 1.0f}, {0.0f, kEdge, kEdge, 1.0f},  {kEdge, 0.0f, kEdge, 1.0f},
    {0.0f, -kEdge, kEdge, 1.0f},  {-kEdge, 0.0f, kEdge, 1.0f}, {kEdge, -kEdge, 0.0f, 1.0f},
    {kEdge, kEdge, 0.0f, 1.0f},   {-kEdge, kEdge, 0.0f, 1.0f}, {-kEdge, -kEdge, 0.0f, 1.0f},
};

// Outline corners by region code: 1 x < min.x, 2 x > max.x, 4 y < min.y,
// 8 y > max.y, 16 z < min.z, 32 z > max.z. Each entry lists the outline and
// repeats its first corner; byte 7 is the count.
struct SilhouetteEntry {
  tl_int8 bytes[8];
};

// Repeating the first corner lets a reader walk count edges as pairs (i, i + 1) without wrapping
// round. The unused bytes are -1 and must not be used as corner indices.
constexpr SilhouetteEntry Outline4(int a, int b, int c, int d) {
  return {{tl_int8(a), tl_int8(b), tl_int8(c), tl_int8(d), tl_int8(a), -1, -1, 4}};
}

constexpr SilhouetteEntry Outline6(int a, int b, int c, int d, int e, int f) {
  return {{tl_int8(a), tl_int8(b), tl_int8(c), tl_int8(d), tl_int8(e), tl_int8(f), tl_int8(a), 6}};
}

struct SilhouetteTable {
  SilhouetteEntry entry[64];

  // Fills 26 of the 64 codes, one for each region outside the box. Code 0 (inside) and codes with
  // opposite bits, such as 3 for both below and above in x, keep a count of 0, which
  // AabbGetSilhouette turns into null.
  constexpr SilhouetteTable() : entry() {
    for (SilhouetteEntry& e : entry) e = {{-1, -1, -1, -1, -1, -1, -1, 0}};
    entry[1] = Outline4(0, 4, 7, 3);
    entry[2] = Outline4(1, 2, 6, 5);
    entry[4] = Outline4(0, 1, 5, 4);
    // Code 5 is 1 + 4, so the faces x = min (0, 4, 7, 3) and y = min (0, 1, 5, 4) are seen. Their
    // shared edge 0-4 lies inside the outline and drops out, which leaves six corners.
    entry[5] = Outline6(0, 1, 5, 4, 7, 3);
    entry[6] = Outline6(0, 1, 2, 6, 5, 4);
    entry[8] = Outline4(2, 3, 7, 6);
    entry[9] = Outline6(0, 4, 7, 6, 2, 3);
    entry[10] = Outline6(1, 2, 3, 7, 6, 5);
    entry[16] = Outline4(0, 3, 2, 1);
    entry[17] = Outline6(0, 4, 7, 3, 2, 1);
    entry[18] = Outline6(0, 3, 2, 6, 5, 1);
    entry[20] = Outline6(0, 3, 2, 1, 5, 4);
    // With three faces in view, the nearest corner (0) and the farthest (6) are both left out of
    // the outline.
    entry[21] = Outline6(1, 5, 4, 7, 3, 2);
    entry[22] = Outline6(0, 3, 2, 6, 5, 4);
    entry[24] = Outline6(0, 3, 7, 6, 2, 1);
    entry[25] = Outline6(0, 4, 7, 6, 2, 1);
    entry[26] = Outline6(0, 3, 7, 6, 5, 1);
    entry[32] = Outline4(4, 5, 6, 7);
    entry[33] = Outline6(0, 4, 5, 6, 7, 3);
    entry[34] = Outline6(1, 2, 6, 7, 4, 5);
    entry[36] = Outline6(0, 1, 5, 6, 7, 4);
    entry[37] = Outline6(0, 1, 5, 6, 7, 3);
    entry[38] = Outline6(0, 1, 2, 6, 7, 4);
    entry[40] = Outline6(2, 3, 7, 4, 5, 6);
    entry[41] = Outline6(0, 4, 5, 6, 2, 3);
    entry[42] = Outline6(1, 2, 3, 7, 4, 5);
  }
};

constexpr SilhouetteTable kSilhouettes;

Vec4 Corner(const Aabb& box, int i) {
  const Vec4& lo = box.minimum;
  const Vec4& hi = box.maximum;
  const bool maxX = i == 1 || i == 2 || i == 5 || i == 6;
  const bool maxY = i == 2 || i == 3 || i == 6 || i == 7;
  const bool maxZ = i >= 4;
  // Only corner 6 takes w from the maximum, so corners 0 and 6 reproduce the two stored points
  // exactly.
  return {maxX ? hi.x : lo.x, maxY ? hi.y : lo.y, maxZ ? hi.z : lo.z, i == 6 ? hi.w : lo.w};
}

Vec4 Edge(const Vec4& to, const Vec4& from) {
  return {Single(D(to.x) - from.x), Single(D(to.y) - from.y), Single(D(to.z) - from.z), 0.0f};
}

// Forces w to 1, whatever w the box stores, while Edge sets it to 0 for a direction.
Vec4 Origin(const Vec4& corner) { return {corner.x, corner.y, corner.z, 1.0f}; }

}  // namespace

const Vec4* Aabb::AabbCornerDirections() { return kCornerDirections; }

const tl_int32 (*Aabb::AabbEdgeTable())[2] { return kEdgeTable; }

const Vec4* Aabb::AabbEdgeDirections() { return kEdgeDirections; }

bool Aabb::AabbGetCorners(Vec4* corners) const {
  if (!corners) return false;
  for (int i = 0; i < 8; ++i) corners[i] = Corner(*this, i);
  return true;
}

bool Aabb::AabbGetFaceRectangles(Rectangle* faces) const {
  if (!faces) return false;
  Vec4 c[8];
  AabbGetCorners(c);
  // origin, edge0 end, edge1 end for each face.
  static const int kFaces[6][3] = {
      {0, 4, 1},  // y = min
      {0, 1, 3},  // z = min
      {1, 5, 2},  // x = max
      {5, 4, 6},  // z = max
      {4, 0, 7},  // x = min
      {3, 2, 7},  // y = max
  };
  // In each row edge0 x edge1 points into the box: for y = min, +z x +x gives +y. Swapping two
  // entries of a row would turn that face round.
  for (int f = 0; f < 6; ++f) {
    const Vec4& origin = c[kFaces[f][0]];
    faces[f].edge0 = Edge(c[kFaces[f][1]], origin);
    faces[f].edge1 = Edge(c[kFaces[f][2]], origin);
    faces[f].origin = Origin(origin);
  }
  return true;
}

// Fills in only w. The caller must already have stored the normals in x, y and z, in the order +x,
// -x, +y, -y, +z, -z, which differs from the order of AabbGetFaceRectangles.
bool Aabb::AabbSetFacePlanes(Plane* planes) const {
  if (!planes) return false;
  const tl_float32 centre[3] = {Single((D(minimum.x) + maximum.x) * 0.5), Single((D(minimum.y) + maximum.y) * 0.5),
                                Single((D(minimum.z) + maximum.z) * 0.5)};
  const tl_float32 half[3] = {Single(D(maximum.x) - centre[0]), Single(D(maximum.y) - centre[1]),
                              Single(D(maximum.z) - centre[2])};
  for (int i = 0; i < 6; ++i) {
    const int axis = i / 2;
    const double sign = (i % 2 == 0) ? 1.0 : -1.0;
    tl_float32 p[3] = {centre[0], centre[1], centre[2]};
    // Moves the centre onto the face, and w is then chosen so that the plane value is 0 there. For
    // x from 2 to 6 the centre is 4 and the half size 2: normal (1, 0, 0) gives w = -6, and (-1,
    // 0, 0) gives w = 2.
    p[axis] = Single(D(centre[axis]) + sign * half[axis]);
    Plane& plane = planes[i];
    plane.w = Single(-(D(plane.x) * p[0] + D(plane.y) * p[1] + D(plane.z) * p[2]));
  }
  return true;
}

// The result points into the static table, so the caller must not free it. Both arguments are
// dereferenced and must not be null.
const tl_int8* Aabb::AabbGetSilhouette(const Vec4* viewPoint, tl_int32* count) const {
  const Vec4& p = *viewPoint;
  int code = 0;
  // The comparisons are strict, so a point level with a face counts as within the box on that
  // axis. A point below min.x and above max.z gets 1 + 32 = 33.
  if (p.x < minimum.x) code += 1;
  if (p.x > maximum.x) code += 2;
  if (p.y < minimum.y) code += 4;
  if (p.y > maximum.y) code += 8;
  if (p.z < minimum.z) code += 16;
  if (p.z > maximum.z) code += 32;
  const SilhouetteEntry& entry = kSilhouettes.entry[code];
  *count = entry.bytes[7];
  return entry.bytes[7] != 0 ? entry.bytes : nullptr;
}

tl_float32 Aabb::AabbProjectedArea(const Vec4* viewPoint, const Mtx44* viewProjection, tl_float32 width,
                                   tl_float32 height) const {
  tl_int32 count;
  const tl_int8* entry = AabbGetSilhouette(viewPoint, &count);
  // A viewpoint inside the box or on its surface has no outline, and -1 reports that.
  if (!entry) return -1.0f;
  Vec4 corners[8];
  AabbGetCorners(corners);
  const tl_float32 halfW = Single(D(width) * 0.5);
  const tl_float32 halfH = Single(D(height) * 0.5);
  const Mtx44& m = *viewProjection;

  tl_float32 x[6] = {};
  tl_float32 y[6] = {};
  for (int i = 0; i < count; ++i) {
    // Corners are row vectors here, so their w scales the matrix's last row; the box's stored w
    // therefore affects the projection.
    const Vec4& v = corners[entry[i]];
    tl_float32 projected[4];
    for (int c = 0; c < 4; ++c)
      projected[c] = Single(D(v.x) * m.m[0][c] + D(v.y) * m.m[1][c] + D(v.z) * m.m[2][c] + D(v.w) * m.m[3][c]);
    const tl_float32 k = Single(1.0 / D(projected[3]));
    // Maps -1..1 to 0..width; y is mapped to 0..height in the same way, without a flip.
    x[i] = Single(D(projected[0]) * k * halfW + halfW);
    y[i] = Single(D(projected[1]) * k * halfH + halfH);
  }
  // The closing term first, then the others in order.
  auto term = [&](int i, int j) { return (D(x[i]) - x[j]) * (D(y[i]) + y[j]); };
  // Sums trapezoids under the outline, and half the sum is the signed area. The square (0,0),
  // (2,0), (2,2), (0,2) gives only (2 - 0) * (2 + 2) = 8, so 4; the reverse order gives -4. Each
  // step is rounded, so the order of the terms can change the last bits.
  tl_float32 sum = Single(term(count - 1, 0));
  for (int i = 0; i + 1 < count; ++i) sum = Single(D(sum) + term(i, i + 1));
  return Single(0.5 * D(sum));
}
