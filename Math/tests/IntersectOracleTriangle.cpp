// Oracle unit: CGAL, the crossing tests' independent reference (exact predicates): a component against a triangle.
#include <CGAL/Exact_predicates_inexact_constructions_kernel.h>
#include <CGAL/Intersections_3/Segment_3_Triangle_3.h>
#include <CGAL/Intersections_3/Ray_3_Triangle_3.h>
#include <CGAL/Intersections_3/Line_3_Triangle_3.h>

#include "Math/tests/IntersectOracleCgal.h"

using namespace intersect_oracle;

// Takes three vertices, not a vertex and two edges. True with *isPoint false means the component
// was found to meet the triangle but no single point came out, as when it runs along the
// triangle's plane; *param is then left unwritten.
bool OracleLinearTriangle(const OracleLinear& c, const double v0[3], const double v1[3], const double v2[3],
                          bool* isPoint, double* param) {
  const Kernel::Triangle_3 triangle(ToPoint(v0), ToPoint(v1), ToPoint(v2));
  *isPoint = false;
  return WithComponent(c, triangle, [&](const auto& result) {
    if (!result) return;
    // The pointer form of boost::get gives null when the result holds a segment instead.
    if (const Point* p = boost::get<Point>(&*result)) {
      *isPoint = true;
      *param = ParamOf(c, *p);
    }
  });
}
