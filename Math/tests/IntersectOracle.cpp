// Oracle unit: CGAL, the crossing tests' independent reference (exact predicates).
#include "Math/tests/IntersectOracle.h"

#include <CGAL/Exact_predicates_inexact_constructions_kernel.h>
#include <CGAL/intersections.h>

#include <variant>
#include <vector>

namespace {

using Kernel = CGAL::Exact_predicates_inexact_constructions_kernel;
using Point = Kernel::Point_3;
using Vector = Kernel::Vector_3;

Point ToPoint(const double p[3]) { return Point(p[0], p[1], p[2]); }

// The parameter of a point on the component.
double ParamOf(const OracleLinear& c, const Point& p) {
  const Vector d(c.direction[0], c.direction[1], c.direction[2]);
  const Vector w = p - ToPoint(c.origin);
  return CGAL::to_double(w * d) / CGAL::to_double(d * d);
}

template <typename Figure, typename Visit>
bool WithComponent(const OracleLinear& c, const Figure& figure, Visit visit) {
  const Point o = ToPoint(c.origin);
  const Vector d(c.direction[0], c.direction[1], c.direction[2]);
  switch (c.kind) {
    case OracleLinear::kSegment: {
      const Kernel::Segment_3 s(o, o + d);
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

}  // namespace

bool OracleLinearBox(const OracleLinear& c, const double lo[3], const double hi[3], double* first, double* second) {
  const Kernel::Iso_cuboid_3 box(ToPoint(lo), ToPoint(hi));
  return WithComponent(c, box, [&](const auto& result) {
    *first = *second = 0.0;
    if (!result) return;
    if (const Point* p = boost::get<Point>(&*result)) {
      *first = *second = ParamOf(c, *p);
    } else if (const Kernel::Segment_3* s = boost::get<Kernel::Segment_3>(&*result)) {
      const double a = ParamOf(c, s->source());
      const double b = ParamOf(c, s->target());
      *first = a < b ? a : b;
      *second = a < b ? b : a;
    }
  });
}

bool OracleLinearTriangle(const OracleLinear& c, const double v0[3], const double v1[3], const double v2[3],
                          bool* isPoint, double* param) {
  const Kernel::Triangle_3 triangle(ToPoint(v0), ToPoint(v1), ToPoint(v2));
  *isPoint = false;
  return WithComponent(c, triangle, [&](const auto& result) {
    if (!result) return;
    if (const Point* p = boost::get<Point>(&*result)) {
      *isPoint = true;
      *param = ParamOf(c, *p);
    }
  });
}

bool OracleTriangleTriangle(const double a[3][3], const double b[3][3], double first[3], double second[3]) {
  const Kernel::Triangle_3 ta(ToPoint(a[0]), ToPoint(a[1]), ToPoint(a[2]));
  const Kernel::Triangle_3 tb(ToPoint(b[0]), ToPoint(b[1]), ToPoint(b[2]));
  if (!CGAL::do_intersect(ta, tb)) return false;
  const auto result = CGAL::intersection(ta, tb);
  if (!result) return false;
  Point p, q;
  if (const Point* pt = boost::get<Point>(&*result)) {
    p = q = *pt;
  } else if (const Kernel::Segment_3* s = boost::get<Kernel::Segment_3>(&*result)) {
    p = s->source();
    q = s->target();
  } else {
    return false;
  }
  for (int i = 0; i < 3; ++i) {
    first[i] = CGAL::to_double(p[i]);
    second[i] = CGAL::to_double(q[i]);
  }
  return true;
}
