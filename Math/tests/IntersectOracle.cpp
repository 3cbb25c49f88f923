// Oracle unit: CGAL, the crossing tests' independent reference (exact predicates): a component against a box.
#include <CGAL/Exact_predicates_inexact_constructions_kernel.h>
#include <CGAL/Intersections_3/Iso_cuboid_3_Segment_3.h>
#include <CGAL/Intersections_3/Iso_cuboid_3_Ray_3.h>
#include <CGAL/Intersections_3/Iso_cuboid_3_Line_3.h>

#include "Math/tests/IntersectOracleCgal.h"

using namespace intersect_oracle;

bool OracleLinearBox(const OracleLinear& c, const double lo[3], const double hi[3], double* first, double* second) {
  const Kernel::Iso_cuboid_3 box(ToPoint(lo), ToPoint(hi));
  return WithComponent(c, box, [&](const auto& result) {
    *first = *second = 0.0;
    // An empty result means nothing is shared; both outputs then keep the 0 set above.
    if (!result) return;
    // A single shared point gives both ends the same parameter.
    if (const Point* p = boost::get<Point>(&*result)) {
      *first = *second = ParamOf(c, *p);
    } else if (const Kernel::Segment_3* s = boost::get<Kernel::Segment_3>(&*result)) {
      // The ends of the shared segment are not assumed to follow the component's direction, so
      // their parameters are sorted: 0.75 and 0.25 come out as 0.25 and 0.75.
      const double a = ParamOf(c, s->source());
      const double b = ParamOf(c, s->target());
      *first = a < b ? a : b;
      *second = a < b ? b : a;
    }
  });
}
