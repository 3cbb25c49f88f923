// The CGAL kernel and the component helpers the crossing tests' oracle units share.
#pragma once

#include <CGAL/Exact_predicates_inexact_constructions_kernel.h>

#include "Math/tests/IntersectOracle.h"

namespace intersect_oracle {

using Kernel = CGAL::Exact_predicates_inexact_constructions_kernel;
using Point = Kernel::Point_3;
using Vector = Kernel::Vector_3;

inline Point ToPoint(const double p[3]) { return Point(p[0], p[1], p[2]); }

// The parameter of a point on the component.
inline double ParamOf(const OracleLinear& c, const Point& p) {
  // The direction is used at its full length, so a parameter of 1 lands on origin + direction.
  const Vector d(c.direction[0], c.direction[1], c.direction[2]);
  const Vector w = p - ToPoint(c.origin);
  // Projects w onto d and divides by the squared length, so d must not be zero. Origin (0, 0, -1),
  // direction (0, 0, 2) and point (0, 0, 0) give 2 / 4 = 0.5.
  return CGAL::to_double(w * d) / CGAL::to_double(d * d);
}

// Calls visit at most once, and not at all on a miss. The switch instantiates visit for each kind,
// so it has to accept each result type.
template <typename Figure, typename Visit>
bool WithComponent(const OracleLinear& c, const Figure& figure, Visit visit) {
  const Point o = ToPoint(c.origin);
  const Vector d(c.direction[0], c.direction[1], c.direction[2]);
  switch (c.kind) {
    case OracleLinear::kSegment: {
      const Kernel::Segment_3 s(o, o + d);
      // The exact predicate decides the answer. The intersection is then constructed in rounded
      // arithmetic and can come back empty, so visit must test it before use.
      if (!CGAL::do_intersect(s, figure)) return false;
      visit(CGAL::intersection(s, figure));
      return true;
    }
    case OracleLinear::kRay: {
      const Kernel::Ray_3 r(o, d);
      if (!CGAL::do_intersect(r, figure)) return false;
      visit(CGAL::intersection(r, figure));
      return true;
    }
    case OracleLinear::kLine: {
      const Kernel::Line_3 l(o, d);
      if (!CGAL::do_intersect(l, figure)) return false;
      visit(CGAL::intersection(l, figure));
      return true;
    }
  }
  return false;
}


}  // namespace intersect_oracle
