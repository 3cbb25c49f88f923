// Oracle unit: CGAL, the crossing tests' independent reference (exact predicates): two triangles.
#include <CGAL/Exact_predicates_inexact_constructions_kernel.h>
#include <CGAL/Intersections_3/Triangle_3_Triangle_3.h>

#include "Math/tests/IntersectOracleCgal.h"

using namespace intersect_oracle;

// True only when the triangles share a point or a segment; both outputs stay unwritten otherwise.
// The order of a segment's two ends is CGAL's, so a caller should not rely on it.
bool OracleTriangleTriangle(const double a[3][3], const double b[3][3], double first[3], double second[3]) {
  const Kernel::Triangle_3 ta(ToPoint(a[0]), ToPoint(a[1]), ToPoint(a[2]));
  const Kernel::Triangle_3 tb(ToPoint(b[0]), ToPoint(b[1]), ToPoint(b[2]));
  if (!CGAL::do_intersect(ta, tb)) return false;
  const auto result = CGAL::intersection(ta, tb);
  if (!result) return false;
  Point p, q;
  if (const Point* pt = boost::get<Point>(&*result)) {
    // A single shared point is reported as two equal ends.
    p = q = *pt;
  } else if (const Kernel::Segment_3* s = boost::get<Kernel::Segment_3>(&*result)) {
    p = s->source();
    q = s->target();
  } else {
    // An overlap with area, possible only for coplanar triangles, has no two end points to report
    // and counts as false.
    return false;
  }
  for (int i = 0; i < 3; ++i) {
    first[i] = CGAL::to_double(p[i]);
    second[i] = CGAL::to_double(q[i]);
  }
  return true;
}
