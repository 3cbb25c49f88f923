// Plain records of the geometric primitives that the distance queries and the
// overlap tests work on, and the box routines that walk an axis-aligned box's
// corners, edges and faces.
//
// Lane rules shared by every record:
// - Positions are Vec4 with x, y, z the coordinates. Producers here store
//   w = 1 in positions and w = 0 in directions and edges.
// - Dot products and squared lengths use x, y and z only; a point's w never
//   enters a distance. A plane is evaluated with the point's w taken as 1.
// - Parameters along segments, rays, lines and edges are in units of the
//   record's direction or edge vector (a segment parameter is a fraction of
//   the segment, not a length).
//
// Records that share a prefix derive from it, so a Capsule can be passed where
// a Segment is read and a SweptRectangle where a Rectangle is read.
#pragma once

#include "ClassLibrary/Core/Kernel/TLTypes.h"
#include "Math/MathTypes.h"

// origin + t * direction, 0 <= t <= 1. The direction runs from the first end
// point to the second (not a unit vector).
struct alignas(16) Segment {
  Vec4 origin;
  Vec4 direction;
};

// origin + t * direction, t >= 0.
struct alignas(16) Ray {
  Vec4 origin;
  Vec4 direction;
};

// origin + t * direction for every real t.
struct alignas(16) Line {
  Vec4 origin;
  Vec4 direction;
};

// (a, b, c, d) in lanes x, y, z, w. The value at a point p is
// a p.x + b p.y + c p.z + d; (a, b, c) is the normal. Bounding planes have
// outward normals: inside is where the value is <= 0.
struct alignas(16) Plane : Vec4 {};

// Centre in x, y, z; radius in w.
struct alignas(16) Sphere : Vec4 {};

// The points within radius of the segment.
struct alignas(16) Capsule : Segment {
  tl_float32 radius;
};

// origin + s * edge0 + t * edge1 with s >= 0, t >= 0, s + t <= 1.
// origin is vertex 0, edge0 = vertex 1 - vertex 0, edge1 = vertex 2 - vertex 0.
struct alignas(16) Triangle {
  Vec4 origin;
  Vec4 edge0;
  Vec4 edge1;
};

// origin + s * edge0 + t * edge1 with 0 <= s, t <= 1. The edges come first and
// the origin (one corner) last. edge0 and edge1 are perpendicular: the queries
// rely on it and never form their dot product.
struct alignas(16) Rectangle {
  Vec4 edge0;
  Vec4 edge1;
  Vec4 origin;
};

// The points within radius of the rectangle.
struct alignas(16) SweptRectangle : Rectangle {
  tl_float32 radius;
};

// Axis-aligned box, minimum <= maximum on x, y and z (the setters store w = 1
// in both). Corners are numbered
//   0 (min, min, min)  1 (max, min, min)  2 (max, max, min)  3 (min, max, min)
//   4 (min, min, max)  5 (max, min, max)  6 (max, max, max)  7 (min, max, max)
// so 0..3 run around the face z = min and 4..7 around z = max in the same
// sense, corner 4 above corner 0. Every corner takes its w from the minimum
// except corner 6, which takes it from the maximum.
struct alignas(16) Aabb {
  Vec4 minimum;
  Vec4 maximum;

  // Constant tables of the unit box (the receiver is not read).
  // Eight unit directions from the centre towards the corners, in corner
  // order, w = 1.
  static const Vec4* AabbCornerDirections();
  // Twelve pairs of corner indices: the four edges around z = min, the four
  // around z = max (in the opposite sense), then the four joining them.
  static const tl_int32 (*AabbEdgeTable())[2];
  // Twelve unit outward directions at the edges, in edge-table order, w = 1.
  static const Vec4* AabbEdgeDirections();

  // Writes the eight corners; false (writing nothing) for a null array.
  bool AabbGetCorners(Vec4* corners) const;
  // Writes the six face rectangles (y = min, z = min, x = max, z = max,
  // x = min, y = max); edge0 x edge1 points into the box. False (writing
  // nothing) for a null array.
  bool AabbGetFaceRectangles(Rectangle* faces) const;
  // Keeps the normals the caller stored and sets each d so that plane i
  // passes through the centre of face i, faces in the order x = max,
  // x = min, y = max, y = min, z = max, z = min. False for a null array.
  bool AabbSetFacePlanes(Plane* planes) const;
  // The outline of the box seen from a view point: an entry of 8 signed
  // bytes, corner indices around the outline followed by the first again
  // (unused bytes -1), byte 7 the corner count. Writes the count (0 inside
  // the box) to *count and returns the entry, or null when the count is 0.
  const tl_int8* AabbGetSilhouette(const Vec4* viewPoint, tl_int32* count) const;
  // Signed screen area of the outline seen from the view point, projected by
  // viewProjection (row vectors) into a viewport of width x height; -1 when
  // the view point is inside the box.
  tl_float32 AabbProjectedArea(const Vec4* viewPoint, const Mtx44* viewProjection, tl_float32 width,
                               tl_float32 height) const;

  // The smallest axis-aligned box around the box carried by m (row vectors): from the
  // carried minimum corner, each axis's edge (max - min) x its row of m adds its negative
  // parts to the minimum and its positive parts to the maximum; w = 1 in both. out may
  // be box.
  static void Transformed(const Aabb* box, const Mtx44* m, Aabb* out);
  // The same for a 3x4 matrix (column vectors, translation in column 3).
  static void TransformedByMatrix34(const Aabb* box, const Mtx34* m, Aabb* out);
};

// Oriented box: half sizes along its axes, then a frame whose rows 0..2 are
// the unit axes and row 3 the centre (w = 1). The half extents' w takes part in
// the point test: a negative w contains no point; boxes built here carry 1.
//
// Corner k is centre -+ hx axis0 -+ hy axis1 -+ hz axis2 with the signs
//   0 (- - -)  1 (+ - -)  2 (+ + -)  3 (- + -)
//   4 (- - +)  5 (+ - +)  6 (+ + +)  7 (- + +)
// the numbering of the Aabb corners, whose edge table (Aabb::AabbEdgeTable)
// serves boxes of both kinds. The box operations round every product and sum
// to a float as it is formed and read x, y and z unless they say otherwise.
struct alignas(16) Obb {
  Vec4 halfExtents;
  Mtx44 frame;

  // Writes the eight corners, every lane computed (a corner's w is the
  // centre's w -+ the scaled axes' w). False (writing nothing) for a null
  // array.
  bool ObbCorners(Vec4* corners) const;
  bool ObbGetCorners(Vec4* corners) const { return ObbCorners(corners); }
  // Writes the six face rectangles (edges w = 0, origin w = 1), in the order
  // -axis1, -axis2, +axis0, +axis2, -axis0, +axis1 faces; for a right-handed
  // frame edge0 x edge1 points into the box. False (writing nothing) for a
  // null array.
  bool ObbFaceRectangles(Rectangle* faces) const;
  // PointInObb with this box: bounds inclusive, a NaN gives false.
  bool ObbContainsPoint(const Vec4* point) const;
  // True when this box lies wholly inside outer; touching outer's faces
  // counts as inside. Reads half extents x, y and z of both boxes.
  bool ObbInsideObb(const Obb* outer) const;
  // Writes the face planes +axis0, -axis0, +axis1, -axis1, +axis2, -axis2
  // (outward normals = the axes as they are, not normalised). False
  // (writing nothing) for a null array.
  bool ObbFacePlanes(Plane* planes) const;
  // Writes the eight directions from the centre towards the corners of a
  // cube in the box's orientation (corner order, w = 0). False (writing
  // nothing) for a null array.
  bool ObbCornerDirections(Vec4* directions) const;
  // Writes the direction from the centre towards the middle of edge index
  // (0..11, edge-table order) of a cube in the box's orientation, w = 1. An
  // index outside 0..11 gives the zero direction (0, 0, 0, 1). Returns out.
  Vec4* ObbEdgeDirection(Vec4* out, tl_int32 index) const;
  // Overwrites the box with the one that encloses the points, its axes the
  // principal axes of the set (ascending spread), half extents w = 1 and the
  // centre's w the mean of the points' w. A count of 0 leaves the box as it
  // is. Returns the receiver.
  Obb* ObbFromPointSet(const Vec4* points, tl_uint32 count);
  // The same for packed three-float points; the centre's w is 1.
  void ObbFromPointSet3(const Point3* points, tl_uint32 count);
};

// View frustum: planes left, right, bottom, top, near, far, with outward
// normals (not normalised); inside is where all six values are <= 0.
//
// Corner k (0..7) is the common point of plane 1 if bit 0 of k is set, else
// plane 0; plane 2 if bit 1 is set, else plane 3; plane 5 if bit 2 is set,
// else plane 4. With the builder's plane roles: 0 left-top-near, 1
// right-top-near, 2 left-bottom-near, 3 right-bottom-near, 4..7 the same on
// the far plane.
struct alignas(16) Frustum {
  Plane planes[6];

  // Twelve pairs of corner indices: the four edges around the near face,
  // the four around the far face, then the four joining them.
  static const tl_int32 (*FrustumEdgeTable())[2];
  // Writes each corner whose three planes meet in one point (|determinant
  // of the normals| >= 2^-23), w = 1; a corner whose planes do not meet
  // keeps what the caller left in its slot. False (writing nothing) for a
  // null array.
  bool FrustumGetCorners(Vec4* corners) const;
  bool FrustumCorners(Vec4* corners) const { return FrustumGetCorners(corners); }
  // Writes twelve face triangles, two per face (near, right, far, left,
  // top, bottom), from the corners; a corner whose planes do not meet
  // counts as the origin. False (writing nothing) for a null array.
  bool FrustumGetFaceTriangles(Triangle* triangles) const;
  bool FrustumFaceTriangles(Triangle* triangles) const { return FrustumGetFaceTriangles(triangles); }

  // out[k] = planes[k] times m as a row vector (TransformVector4), k = 0..5.
  // out may be the receiver's planes. Returns out.
  Plane* TransformPlanes6(Plane* out, const Mtx44* m) const;
  Frustum* FrustumTransform(Frustum* out, const Mtx44* m) const {
    TransformPlanes6(out->planes, m);
    return out;
  }
};
