// Oracle unit: CGAL, exact intersection predicates for the overlap tests.
#include "Math/tests/OverlapOracle.h"

#include <CGAL/Exact_predicates_inexact_constructions_kernel.h>
#include <CGAL/intersections.h>
#include <CGAL/squared_distance_3.h>

namespace {

using Kernel = CGAL::Exact_predicates_inexact_constructions_kernel;
using Point = Kernel::Point_3;

// Only three lanes are read, so the fourth never affects an answer. The kernel stores doubles, so
// the coordinates reach the predicates unrounded.
Point ToPoint(const OracleVec4& v) { return Point(v.v[0], v.v[1], v.v[2]); }

Kernel::Triangle_3 ToTriangle(const OracleVec4& a, const OracleVec4& b, const OracleVec4& c) {
  return Kernel::Triangle_3(ToPoint(a), ToPoint(b), ToPoint(c));
}

Kernel::Triangle_3 ToTriangle(const OracleVec4 t[3]) { return ToTriangle(t[0], t[1], t[2]); }

// Bbox_3 takes the three minima first, then the three maxima; lo must not exceed hi in any lane.
CGAL::Bbox_3 ToBbox(const OracleBox& box) {
  return CGAL::Bbox_3(box.lo.v[0], box.lo.v[1], box.lo.v[2], box.hi.v[0], box.hi.v[1], box.hi.v[2]);
}

}  // namespace

// Both ends belong to the segment and a mere touch counts, whereas TestSegmentTriangle leaves out
// t = 1, so a comparison must avoid such contacts.
bool OracleSegmentMeetsTriangle(const OracleVec4& p, const OracleVec4& q, const OracleVec4& a, const OracleVec4& b,
                                const OracleVec4& c) {
  return CGAL::do_intersect(Kernel::Segment_3(ToPoint(p), ToPoint(q)), ToTriangle(a, b, c));
}

// q is a second point, not a direction. It must differ from p, and swapping the two reverses the
// ray.
bool OracleRayMeetsTriangle(const OracleVec4& p, const OracleVec4& q, const OracleVec4& a, const OracleVec4& b,
                            const OracleVec4& c) {
  return CGAL::do_intersect(Kernel::Ray_3(ToPoint(p), ToPoint(q)), ToTriangle(a, b, c));
}

bool OracleLineMeetsTriangle(const OracleVec4& p, const OracleVec4& q, const OracleVec4& a, const OracleVec4& b,
                             const OracleVec4& c) {
  return CGAL::do_intersect(Kernel::Line_3(ToPoint(p), ToPoint(q)), ToTriangle(a, b, c));
}

bool OracleTrianglesMeet(const OracleVec4 t[3], const OracleVec4 u[3]) {
  return CGAL::do_intersect(ToTriangle(t), ToTriangle(u));
}

// The plane's fourth lane is read here, as its offset. A single vertex on the plane already counts
// as a meeting.
bool OraclePlaneMeetsTriangle(const OracleVec4& plane, const OracleVec4 t[3]) {
  return CGAL::do_intersect(Kernel::Plane_3(plane.v[0], plane.v[1], plane.v[2], plane.v[3]), ToTriangle(t));
}

// The box is solid, so a segment wholly inside it meets it without reaching a face.
bool OracleSegmentMeetsBox(const OracleVec4& p, const OracleVec4& q, const OracleBox& box) {
  return CGAL::do_intersect(Kernel::Segment_3(ToPoint(p), ToPoint(q)), ToBbox(box));
}

bool OracleRayMeetsBox(const OracleVec4& p, const OracleVec4& q, const OracleBox& box) {
  return CGAL::do_intersect(Kernel::Ray_3(ToPoint(p), ToPoint(q)), ToBbox(box));
}

bool OracleLineMeetsBox(const OracleVec4& p, const OracleVec4& q, const OracleBox& box) {
  return CGAL::do_intersect(Kernel::Line_3(ToPoint(p), ToPoint(q)), ToBbox(box));
}

bool OracleTriangleMeetsBox(const OracleVec4 t[3], const OracleBox& box) {
  return CGAL::do_intersect(ToTriangle(t), ToBbox(box));
}

// This is a computed value, not an exact predicate, so it carries double rounding and needs a
// tolerance when compared.
double OracleSqDistPointTriangle(const OracleVec4& p, const OracleVec4 t[3]) {
  return CGAL::to_double(CGAL::squared_distance(ToPoint(p), ToTriangle(t)));
}
