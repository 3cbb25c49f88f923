// Every distance query against an independent minimiser in double precision on
// random inputs in general position.
//
// The reference treats each pair of primitives as a convex quadratic over the
// polytope of their parameters and takes the least value among the
// stationary points of every face of that polytope (every subset of active
// constraints, solved as a small equality-constrained least-squares system).
// Every point it evaluates is feasible, so its minimum is exact up to double
// rounding and independent of the region tables of the queries.

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <random>
#include <vector>

#include "Math/Distance.h"
#include "Math/Primitives.h"

namespace {

// Reference arithmetic is done in this double triple, so its rounding stays far below the single
// precision error of the queries under test.
struct V3 {
  double x, y, z;
};

// Drops the w lane, which keeps the noise that the generator puts there out of the reference.
V3 ToV3(const Vec4& v) { return {v.x, v.y, v.z}; }
V3 operator+(V3 a, V3 b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
V3 operator-(V3 a, V3 b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
V3 operator*(double k, V3 a) { return {k * a.x, k * a.y, k * a.z}; }
double Dot(V3 a, V3 b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
V3 Cross(V3 a, V3 b) { return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x}; }
double Len(V3 a) { return std::sqrt(Dot(a, a)); }

// A linear constraint a . x <= b over the parameters.
struct Constraint {
  // One coefficient per parameter. A shorter or longer vector would be matched against the wrong
  // number of variables in the loops that walk it.
  std::vector<double> a;
  double b;
};

// A primitive as base + sum x_i dir_i over a parameter polytope.
struct Shape {
  V3 base;
  // One direction per parameter: none for a point, one for a linear component, two for a triangle
  // or rectangle. The parameter vector given to At must be at least this long, since its elements
  // are read unchecked.
  std::vector<V3> dirs;
  std::vector<Constraint> cons;

  V3 At(const std::vector<double>& x, size_t first = 0) const {
    V3 p = base;
    for (size_t i = 0; i < dirs.size(); ++i) p = p + x[first + i] * dirs[i];
    return p;
  }
  // The tolerance is an absolute amount added to the right-hand side. With s + t <= 1 and a
  // tolerance of 1e-6, a sum of 1.0000005 is accepted and 1.00001 is not.
  bool Contains(const std::vector<double>& x, double tol) const {
    for (const Constraint& c : cons) {
      double v = 0.0;
      for (size_t i = 0; i < c.a.size(); ++i) v += c.a[i] * x[i];
      if (v > c.b + tol) return false;
    }
    return true;
  }
};

// Builds sign * x_i <= b over n parameters. A lower bound has to be negated to fit this form: x_i
// >= 0 becomes sign -1 with b 0, while x_i <= 1 is sign 1 with b 1.
Constraint Bound(size_t n, size_t i, double sign, double b) {
  Constraint c{std::vector<double>(n, 0.0), b};
  c.a[i] = sign;
  return c;
}

// No directions and no constraints, so At returns the base and Contains accepts an empty parameter
// vector.
Shape PointShape(const Vec4& p) { return {ToV3(p), {}, {}}; }

// kind: 0 segment, 1 ray, 2 line.
Shape LinearShape(const Vec4& origin, const Vec4& direction, int kind) {
  Shape s{ToV3(origin), {ToV3(direction)}, {}};
  // The kinds are ordered from most to least bounded: a segment gets t >= 0 and t <= 1, a ray only
  // t >= 0, a line neither. The full direction vector therefore spans the segment, and t is a
  // fraction of it, not a length.
  if (kind <= 1) s.cons.push_back(Bound(1, 0, -1.0, 0.0));
  if (kind == 0) s.cons.push_back(Bound(1, 0, 1.0, 1.0));
  return s;
}

Shape TriangleShape(const Triangle& t) {
  Shape s{ToV3(t.origin), {ToV3(t.edge0), ToV3(t.edge1)}, {}};
  s.cons.push_back(Bound(2, 0, -1.0, 0.0));
  s.cons.push_back(Bound(2, 1, -1.0, 0.0));
  // The slanted edge s + t <= 1. Together with the two lower bounds it limits both parameters to
  // [0, 1], so separate upper bounds are not needed.
  s.cons.push_back({{1.0, 1.0}, 1.0});
  return s;
}

Shape RectangleShape(const Rectangle& r) {
  Shape s{ToV3(r.origin), {ToV3(r.edge0), ToV3(r.edge1)}, {}};
  for (size_t i = 0; i < 2; ++i) {
    // The lower and upper bound of one parameter have exactly negated coefficients, which is how
    // MinimiseQuadratic recognises that they exclude each other.
    s.cons.push_back(Bound(2, i, -1.0, 0.0));
    s.cons.push_back(Bound(2, i, 1.0, 1.0));
  }
  return s;
}

// Two polygons with two parameters apiece give the largest problem, four variables.
constexpr int kMaxVars = 4;
// A system holds the variables plus at most as many active constraints, so 4 + 4 = 8 rows. The
// same number limits the constraints of a pair, because the list of active indices has this size;
// two rectangles reach it with 4 + 4. A shape with more parameters or constraints needs both
// constants checked.
constexpr int kMaxSystem = 8;

// Solves m x = rhs in place (Gaussian elimination, partial pivoting); false
// when the system is singular.
bool Solve(double (&m)[kMaxSystem][kMaxSystem], double (&rhs)[kMaxSystem], int n) {
  // The largest entry sets the scale of the singularity test, so the outcome does not change when
  // the whole matrix is multiplied by a constant.
  double scale = 0.0;
  for (int r = 0; r < n; ++r)
    for (int c = 0; c < n; ++c) scale = std::max(scale, std::fabs(m[r][c]));
  for (int c = 0; c < n; ++c) {
    int pivot = c;
    for (int r = c + 1; r < n; ++r)
      if (std::fabs(m[r][c]) > std::fabs(m[pivot][c])) pivot = r;
    // The comparison includes equality so that an all-zero matrix, with scale 0, is reported as
    // singular and not divided by zero. On this early return m and rhs are left partly reduced, so
    // the caller must discard them.
    if (std::fabs(m[pivot][c]) <= 1e-11 * scale) return false;
    // Swapping the right-hand side along with the row keeps the equations intact. The unknowns
    // keep their order because columns are never exchanged.
    for (int k = 0; k < n; ++k) std::swap(m[c][k], m[pivot][k]);
    std::swap(rhs[c], rhs[pivot]);
    for (int r = c + 1; r < n; ++r) {
      const double f = m[r][c] / m[c][c];
      for (int k = c; k < n; ++k) m[r][k] -= f * m[c][k];
      rhs[r] -= f * rhs[c];
    }
  }
  // Back substitution runs from the last row up, so rhs[k] for k > c already holds a solved
  // unknown. On success rhs contains the solution.
  for (int c = n; c-- > 0;) {
    double v = rhs[c];
    for (int k = c + 1; k < n; ++k) v -= m[c][k] * rhs[k];
    rhs[c] = v / m[c][c];
  }
  return true;
}

// Least value of |p0 + sum x_i v_i|^2 (vectors of one or three components)
// subject to the constraints.
double MinimiseQuadratic(const std::vector<double>& p0, const std::vector<std::vector<double>>& v,
                         const std::vector<Constraint>& cons) {
  const int n = static_cast<int>(v.size());
  const int m = static_cast<int>(cons.size());
  const int dim = static_cast<int>(p0.size());
  double gram[kMaxVars][kMaxVars];
  double grad[kMaxVars];
  for (int i = 0; i < n; ++i) {
    grad[i] = 0.0;
    // Setting the derivative of |p0 + sum x_i v_i|^2 to zero gives gram * x = -v . p0. The minus
    // sign is already included here, so grad is the right-hand side of the system and not the
    // gradient itself.
    for (int c = 0; c < dim; ++c) grad[i] -= v[i][c] * p0[c];
    for (int k = 0; k < n; ++k) {
      gram[i][k] = 0.0;
      for (int c = 0; c < dim; ++c) gram[i][k] += v[i][c] * v[k][c];
    }
  }
  // Pairs of constraints on opposite bounds of one variable cannot both be
  // active (the system would be singular): skip those subsets early.
  unsigned opposite[kMaxSystem * 2] = {};
  // Bit k of opposite[j] is set when constraint k has the negated coefficients of constraint j.
  // For one rectangle the lower and upper bound of the same edge parameter are paired; the three
  // triangle constraints have no such partner.
  for (int j = 0; j < m; ++j)
    for (int k = 0; k < m; ++k) {
      bool negated = true;
      for (int i = 0; i < n; ++i) negated = negated && cons[j].a[i] == -cons[k].a[i];
      if (negated) opposite[j] |= 1u << k;
    }
  // Stays infinite if no subset gives a feasible solution, as for two exactly parallel lines,
  // whose only system is singular. The makers for linear pairs reject such directions.
  double best = INFINITY;
  // Bit j of the mask makes constraint j an equality; mask 0 is the unconstrained minimum. Take
  // the point (3,0,0) and a segment from the origin along (2,0,0): the unconstrained solution t =
  // 1.5 breaks t <= 1, the lower bound gives t = 0 with value 9, the upper bound gives t = 1 with
  // value 1, and 1 is the result.
  for (unsigned mask = 0; mask < (1u << m); ++mask) {
    bool contradictory = false;
    for (int j = 0; j < m; ++j) contradictory = contradictory || ((mask >> j & 1u) && (mask & opposite[j]));
    if (contradictory) continue;
    int active[kMaxSystem];
    int count = 0;
    for (int j = 0; j < m; ++j)
      if (mask & (1u << j)) active[count++] = j;
    // More equalities than variables are linearly dependent, so no solvable system is lost. The
    // check also keeps size at or below 2n, which must hold before sys is filled.
    if (count > n) continue;
    const int size = n + count;
    // Lagrange system for the chosen face: the Gram matrix at top left, the active coefficients as
    // extra rows and mirrored columns, zeros in the remaining corner. The first n unknowns are the
    // parameters, the rest are multipliers. Multiplier signs need no test, because the least value
    // over the feasible stationary points is taken anyway.
    double sys[kMaxSystem][kMaxSystem] = {};
    double x[kMaxSystem] = {};
    for (int i = 0; i < n; ++i) {
      for (int k = 0; k < n; ++k) sys[i][k] = gram[i][k];
      x[i] = grad[i];
    }
    for (int j = 0; j < count; ++j) {
      for (int i = 0; i < n; ++i) {
        sys[n + j][i] = cons[active[j]].a[i];
        sys[i][n + j] = cons[active[j]].a[i];
      }
      x[n + j] = cons[active[j]].b;
    }
    // Singular systems are skipped, and for bounded shapes this loses nothing: the value is then
    // constant along some direction, and following it leads to a smaller face with the same value.
    // Two polygons, for example, have four directions in three dimensions, so mask 0 is singular
    // and the minimum comes from a face with active constraints. Three active triangle constraints
    // are dropped here as well, since their coefficients add up to zero.
    if (n > 0 && !Solve(sys, x, size)) continue;
    bool feasible = true;
    for (const Constraint& c : cons) {
      double value = 0.0;
      for (int i = 0; i < n; ++i) value += c.a[i] * x[i];
      // The small slack keeps solutions that lie on an active constraint but miss it by rounding.
      // Without it a corner or edge point could be lost and the reference would come out too
      // large.
      feasible = feasible && value <= c.b + 1e-9;
    }
    if (!feasible) continue;
    // The value is summed from the components of the vector, not expanded through gram and grad,
    // which avoids cancellation when the distance is close to zero and keeps f from going
    // negative.
    double f = 0.0;
    for (int c = 0; c < dim; ++c) {
      double comp = p0[c];
      for (int i = 0; i < n; ++i) comp += x[i] * v[i][c];
      f += comp * comp;
    }
    best = std::min(best, f);
  }
  return best;
}

// Least squared distance between two shapes.
double BruteSqrDist(const Shape& a, const Shape& b) {
  // The difference of the two points is p + sum x_i v_i once the directions of b are negated, so
  // the distance between two shapes becomes one quadratic over the joined parameters, those of a
  // first and those of b after them.
  const V3 p = a.base - b.base;
  std::vector<std::vector<double>> v;
  for (const V3& d : a.dirs) v.push_back({d.x, d.y, d.z});
  for (const V3& d : b.dirs) v.push_back({-d.x, -d.y, -d.z});
  const size_t n = v.size();
  std::vector<Constraint> cons;
  for (const Constraint& c : a.cons) {
    // Constraints are widened to all n parameters with zeros for the other shape. For a segment
    // and a triangle n is 3: the segment's t >= 0 becomes (-1, 0, 0) and the triangle's s + t <= 1
    // becomes (0, 1, 1).
    Constraint w{std::vector<double>(n, 0.0), c.b};
    for (size_t i = 0; i < c.a.size(); ++i) w.a[i] = c.a[i];
    cons.push_back(w);
  }
  for (const Constraint& c : b.cons) {
    Constraint w{std::vector<double>(n, 0.0), c.b};
    // The offset must match the order in which the directions were appended; otherwise the bounds
    // of b would restrict the parameters of a.
    for (size_t i = 0; i < c.a.size(); ++i) w.a[a.dirs.size() + i] = c.a[i];
    cons.push_back(w);
  }
  return MinimiseQuadratic({p.x, p.y, p.z}, v, cons);
}

// Least |plane value| over a shape.
double BrutePlaneDist(const Shape& s, const Plane& plane) {
  const V3 n = ToV3(plane);
  std::vector<std::vector<double>> v;
  // The plane value is linear in the parameters, so each direction shrinks to the single number n
  // . d and the base to n . base + w. Minimising the square of that scalar and taking the root
  // gives the least absolute value, which is 0 when the shape crosses the plane.
  for (const V3& d : s.dirs) v.push_back({Dot(n, d)});
  return std::sqrt(MinimiseQuadratic({Dot(n, s.base) + plane.w}, v, s.cons));
}

// Random inputs.
struct Gen {
  // All draws advance this one engine, rejected ones included. Adding, removing or reordering a
  // draw changes the inputs that follow it for the same seed.
  std::mt19937 rng;
  explicit Gen(unsigned seed) : rng(seed) {}

  float U(float lo, float hi) { return std::uniform_real_distribution<float>(lo, hi)(rng); }
  // The w lanes hold noise: no distance may depend on them.
  Vec4 Point() { return {U(-4, 4), U(-4, 4), U(-4, 4), U(-9, 9)}; }
  Vec4 Direction() {
    for (;;) {
      Vec4 d = {U(-3, 3), U(-3, 3), U(-3, 3), U(-9, 9)};
      const double len = Len(ToV3(d));
      // Redraws until the xyz length lies strictly between 0.5 and 3, which excludes degenerate
      // directions and the corners of the sampling cube, whose length can reach about 5.2.
      if (len > 0.5 && len < 3.0) return d;
    }
  }
  Triangle Tri() {
    for (;;) {
      Triangle t = {Point(), Direction(), Direction()};
      const V3 e0 = ToV3(t.edge0);
      const V3 e1 = ToV3(t.edge1);
      // The cross product divided by both lengths is the sine of the angle, so the edges meet at
      // roughly 17.5 to 162.5 degrees and the triangle is never a sliver.
      if (Len(Cross(e0, e1)) > 0.3 * Len(e0) * Len(e1)) return t;
    }
  }
  Rectangle Rect() {
    const Vec4 e0 = Direction();
    for (;;) {
      const Vec4 any = Direction();
      V3 c = Cross(ToV3(e0), ToV3(any));
      // A nearly parallel helper vector would leave a short cross product with a poorly determined
      // direction, so only the helper is drawn again and e0 is kept.
      if (Len(c) < 0.3 * Len(ToV3(e0)) * Len(ToV3(any))) continue;
      // The cross product is perpendicular to e0, which makes the edges orthogonal up to float
      // rounding. Its length is replaced by a random one between 0.5 and 3.
      c = (U(0.5, 3) / Len(c)) * c;
      // The initialiser lists the edges first and the origin last, whereas Tri starts with the
      // origin.
      return {e0, {float(c.x), float(c.y), float(c.z), U(-9, 9)}, Point()};
    }
  }
  Plane UnitPlane() {
    V3 n = ToV3(Direction());
    n = (1.0 / Len(n)) * n;
    Plane p;
    p.x = float(n.x);
    p.y = float(n.y);
    p.z = float(n.z);
    // Unlike the w lane of points and directions, this one is part of the input: it is the offset
    // in the plane value n . p + w.
    p.w = U(-3, 3);
    return p;
  }
};

// Sine of the angle between two directions, and between a direction and a plane.
double SinBetween(const Vec4& a, const Vec4& b) { return Len(Cross(ToV3(a), ToV3(b))) / (Len(ToV3(a)) * Len(ToV3(b))); }
double SinToPlane(const Vec4& d, const Vec4& e0, const Vec4& e1) {
  const V3 n = Cross(ToV3(e0), ToV3(e1));
  // The cosine of the angle to the normal equals the sine of the angle to the plane: 0 for a
  // parallel direction, 1 for a perpendicular one.
  return std::fabs(Dot(ToV3(d), n)) / (Len(ToV3(d)) * Len(n));
}

// Parameters of a shape with a small tolerance for float rounding.
bool OnShape(const Shape& s, const std::vector<double>& x) { return s.Contains(x, 1e-6); }

using Params = std::vector<double>;
using PairQuery = std::function<double(Params&, Params&)>;

struct QueryCase {
  const char* name;
  // Draws one input, describes it twice, as two reference shapes and as a bound query, and returns
  // true. A false result means the input was rejected, and the shapes and query must then not be
  // used.
  std::function<bool(Gen&, Shape&, Shape&, PairQuery&)> make;
};

// Linear component kinds for the generic makers.
template <typename Rec>
Rec MakeLinear(Gen& g) {
  return {g.Point(), g.Direction()};
}

std::vector<QueryCase> PairCases() {
  std::vector<QueryCase> cases;
  cases.push_back({"SqrDistPointSegment", [](Gen& g, Shape& a, Shape& b, PairQuery& q) {
                     const Vec4 p = g.Point();
                     const Segment s = MakeLinear<Segment>(g);
                     a = PointShape(p);
                     b = LinearShape(s.origin, s.direction, 0);
                     // The inputs are captured by value because the query runs after this maker
                     // has returned. The first parameter vector stays empty, as a point has no
                     // parameters.
                     q = [p, s](Params&, Params& pb) {
                       float t;
                       const float d = SqrDistPointSegment(&p, &s, &t);
                       pb = {t};
                       return d;
                     };
                     return true;
                   }});
  cases.push_back({"SqrDistPointRay", [](Gen& g, Shape& a, Shape& b, PairQuery& q) {
                     const Vec4 p = g.Point();
                     const Ray s = MakeLinear<Ray>(g);
                     a = PointShape(p);
                     b = LinearShape(s.origin, s.direction, 1);
                     q = [p, s](Params&, Params& pb) {
                       float t;
                       const float d = SqrDistPointRay(&p, &s, &t);
                       pb = {t};
                       return d;
                     };
                     return true;
                   }});
  cases.push_back({"SqrDistPointLine", [](Gen& g, Shape& a, Shape& b, PairQuery& q) {
                     const Vec4 p = g.Point();
                     const Line s = MakeLinear<Line>(g);
                     a = PointShape(p);
                     b = LinearShape(s.origin, s.direction, 2);
                     q = [p, s](Params&, Params& pb) {
                       float t;
                       const float d = SqrDistPointLine(&p, &s, &t);
                       pb = {t};
                       return d;
                     };
                     return true;
                   }});
  cases.push_back({"SqrDistPointRectangle", [](Gen& g, Shape& a, Shape& b, PairQuery& q) {
                     const Vec4 p = g.Point();
                     const Rectangle r = g.Rect();
                     a = PointShape(p);
                     b = RectangleShape(r);
                     q = [p, r](Params&, Params& pb) {
                       float s, t;
                       const float d = SqrDistPointRectangle(&p, &r, &s, &t);
                       pb = {s, t};
                       return d;
                     };
                     return true;
                   }});
  cases.push_back({"SqrDistPointTriangle", [](Gen& g, Shape& a, Shape& b, PairQuery& q) {
                     const Vec4 p = g.Point();
                     const Triangle r = g.Tri();
                     a = PointShape(p);
                     b = TriangleShape(r);
                     q = [p, r](Params&, Params& pb) {
                       float s, t;
                       const float d = SqrDistPointTriangle(&p, &r, &s, &t);
                       pb = {s, t};
                       return d;
                     };
                     return true;
                   }});

  // Linear pairs: kinds of the two components and the query.
  struct LinearPairEntry {
    const char* name;
    int kindA;
    int kindB;
    // One signature for the six linear pairs, with origins and directions passed separately; the
    // wrappers below rebuild the concrete types. They capture nothing, so they convert to plain
    // function pointers.
    float (*query)(const Vec4&, const Vec4&, const Vec4&, const Vec4&, float*, float*);
  };
  static const LinearPairEntry linear[] = {
      {"SqrDistSegmentSegment", 0, 0,
       [](const Vec4& oa, const Vec4& da, const Vec4& ob, const Vec4& db, float* s, float* t) {
         const Segment a = {oa, da}, b = {ob, db};
         return SqrDistSegmentSegment(&a, &b, s, t);
       }},
      {"SqrDistSegmentRay", 0, 1,
       [](const Vec4& oa, const Vec4& da, const Vec4& ob, const Vec4& db, float* s, float* t) {
         const Segment a = {oa, da};
         const Ray b = {ob, db};
         return SqrDistSegmentRay(&a, &b, s, t);
       }},
      {"SqrDistSegmentLine", 0, 2,
       [](const Vec4& oa, const Vec4& da, const Vec4& ob, const Vec4& db, float* s, float* t) {
         const Segment a = {oa, da};
         const Line b = {ob, db};
         return SqrDistSegmentLine(&a, &b, s, t);
       }},
      {"SqrDistRayRay", 1, 1,
       [](const Vec4& oa, const Vec4& da, const Vec4& ob, const Vec4& db, float* s, float* t) {
         const Ray a = {oa, da}, b = {ob, db};
         return SqrDistRayRay(&a, &b, s, t);
       }},
      {"SqrDistRayLine", 1, 2,
       [](const Vec4& oa, const Vec4& da, const Vec4& ob, const Vec4& db, float* s, float* t) {
         const Ray a = {oa, da};
         const Line b = {ob, db};
         return SqrDistRayLine(&a, &b, s, t);
       }},
      {"SqrDistLineLine", 2, 2,
       [](const Vec4& oa, const Vec4& da, const Vec4& ob, const Vec4& db, float* s, float* t) {
         const Line a = {oa, da}, b = {ob, db};
         return SqrDistLineLine(&a, &b, s, t);
       }},
  };
  for (const LinearPairEntry& entry : linear) {
    cases.push_back({entry.name, [entry](Gen& g, Shape& a, Shape& b, PairQuery& q) {
                       const Vec4 oa = g.Point(), da = g.Direction(), ob = g.Point(), db = g.Direction();
                       // Directions closer than about 5.7 degrees to parallel are rejected. There
                       // the closest parameters are poorly determined, and for two parallel lines
                       // the reference has no solvable system.
                       if (SinBetween(da, db) < 0.1) return false;
                       a = LinearShape(oa, da, entry.kindA);
                       b = LinearShape(ob, db, entry.kindB);
                       q = [entry, oa, da, ob, db](Params& pa, Params& pb) {
                         float s, t;
                         const float d = entry.query(oa, da, ob, db, &s, &t);
                         pa = {s};
                         pb = {t};
                         return d;
                       };
                       return true;
                     }});
  }

  // Linear components against polygons.
  struct PolygonEntry {
    const char* name;
    int kind;
    bool rectangle;
    // Both polygons are passed to every entry and the wrapper ignores the one it does not need, so
    // a single table can serve rectangles and triangles.
    float (*query)(const Vec4&, const Vec4&, const Rectangle&, const Triangle&, float*, float*, float*);
  };
  static const PolygonEntry polygon[] = {
      {"SqrDistSegmentRectangle", 0, true,
       [](const Vec4& o, const Vec4& d, const Rectangle& r, const Triangle&, float* a, float* b, float* c) {
         const Segment s = {o, d};
         return SqrDistSegmentRectangle(&s, &r, a, b, c);
       }},
      {"SqrDistSegmentTriangle", 0, false,
       [](const Vec4& o, const Vec4& d, const Rectangle&, const Triangle& t, float* a, float* b, float* c) {
         const Segment s = {o, d};
         return SqrDistSegmentTriangle(&s, &t, a, b, c);
       }},
      {"SqrDistRayRectangle", 1, true,
       [](const Vec4& o, const Vec4& d, const Rectangle& r, const Triangle&, float* a, float* b, float* c) {
         const Ray s = {o, d};
         return SqrDistRayRectangle(&s, &r, a, b, c);
       }},
      {"SqrDistRayTriangle", 1, false,
       [](const Vec4& o, const Vec4& d, const Rectangle&, const Triangle& t, float* a, float* b, float* c) {
         const Ray s = {o, d};
         return SqrDistRayTriangle(&s, &t, a, b, c);
       }},
      {"SqrDistLineRectangle", 2, true,
       [](const Vec4& o, const Vec4& d, const Rectangle& r, const Triangle&, float* a, float* b, float* c) {
         const Line s = {o, d};
         return SqrDistLineRectangle(&s, &r, a, b, c);
       }},
      {"SqrDistLineTriangle", 2, false,
       [](const Vec4& o, const Vec4& d, const Rectangle&, const Triangle& t, float* a, float* b, float* c) {
         const Line s = {o, d};
         return SqrDistLineTriangle(&s, &t, a, b, c);
       }},
  };
  for (const PolygonEntry& entry : polygon) {
    cases.push_back({entry.name, [entry](Gen& g, Shape& a, Shape& b, PairQuery& q) {
                       const Vec4 o = g.Point(), d = g.Direction();
                       // Both polygons are drawn whichever one the entry uses, so the number of
                       // draws does not depend on the rectangle flag by itself.
                       const Rectangle rect = g.Rect();
                       const Triangle tri = g.Tri();
                       const Vec4& e0 = entry.rectangle ? rect.edge0 : tri.edge0;
                       const Vec4& e1 = entry.rectangle ? rect.edge1 : tri.edge1;
                       // Keeps the direction at least about 5.7 degrees away from the polygon's
                       // plane, where the closest point would otherwise become poorly determined.
                       if (SinToPlane(d, e0, e1) < 0.1) return false;
                       a = LinearShape(o, d, entry.kind);
                       b = entry.rectangle ? RectangleShape(rect) : TriangleShape(tri);
                       q = [entry, o, d, rect, tri](Params& pa, Params& pb) {
                         float r, s, t;
                         const float dist = entry.query(o, d, rect, tri, &r, &s, &t);
                         pa = {r};
                         pb = {s, t};
                         return dist;
                       };
                       return true;
                     }});
  }

  cases.push_back({"SqrDistRectangleRectangle", [](Gen& g, Shape& a, Shape& b, PairQuery& q) {
                     // Polygon pairs need no rejection for parallel planes: their parameter ranges
                     // are bounded, so the reference still finds the minimum on an edge or corner.
                     const Rectangle ra = g.Rect(), rb = g.Rect();
                     a = RectangleShape(ra);
                     b = RectangleShape(rb);
                     q = [ra, rb](Params& pa, Params& pb) {
                       float s0, s1, t0, t1;
                       const float d = SqrDistRectangleRectangle(&ra, &rb, &s0, &s1, &t0, &t1);
                       pa = {s0, s1};
                       pb = {t0, t1};
                       return d;
                     };
                     return true;
                   }});
  cases.push_back({"SqrDistRectangleTriangle", [](Gen& g, Shape& a, Shape& b, PairQuery& q) {
                     const Rectangle ra = g.Rect();
                     const Triangle tb = g.Tri();
                     a = RectangleShape(ra);
                     b = TriangleShape(tb);
                     q = [ra, tb](Params& pa, Params& pb) {
                       float s0, s1, t0, t1;
                       const float d = SqrDistRectangleTriangle(&ra, &tb, &s0, &s1, &t0, &t1);
                       pa = {s0, s1};
                       pb = {t0, t1};
                       return d;
                     };
                     return true;
                   }});
  cases.push_back({"SqrDistTriangleTriangle", [](Gen& g, Shape& a, Shape& b, PairQuery& q) {
                     const Triangle ta = g.Tri(), tb = g.Tri();
                     a = TriangleShape(ta);
                     b = TriangleShape(tb);
                     q = [ta, tb](Params& pa, Params& pb) {
                       float s0, s1, t0, t1;
                       const float d = SqrDistTriangleTriangle(&ta, &tb, &s0, &s1, &t0, &t1);
                       pa = {s0, s1};
                       pb = {t0, t1};
                       return d;
                     };
                     return true;
                   }});
  return cases;
}

constexpr int kCasesPerQuery = 3000;

// Relative agreement. The queries sum terms of the size of the squared
// distances between the origins and the closest points in single precision,
// so their rounding error is relative to that scale, not to the result.
bool Agrees(double got, double reference, double scale) {
  // With a reference of 4 and a scale of 50 the allowance is 4e-4 + 1e-4 = 5e-4. For intersecting
  // primitives the reference is about 0 and only the scale term remains, which a purely relative
  // test would not provide.
  return std::fabs(got - reference) <= 1e-4 * reference + 2e-6 * scale;
}

TEST(DistanceRandom, SquaredDistancesMatchBruteForceAndParametersLieOnPrimitives) {
  unsigned seed = 1234;
  for (const QueryCase& qc : PairCases()) {
    // A fresh generator per query keeps the draws of one query from shifting the inputs of the
    // next. The seed follows the position in the list, so inserting a case changes the seeds after
    // it.
    Gen g(seed++);
    int checked = 0;
    int failures = 0;
    while (checked < kCasesPerQuery) {
      Shape a;
      Shape b;
      PairQuery q;
      // Rejected inputs do not count, so the loop runs until the full number of accepted cases has
      // been checked.
      if (!qc.make(g, a, b, q)) continue;
      ++checked;
      Params pa;
      Params pb;
      const double got = q(pa, pb);
      const double reference = BruteSqrDist(a, b);
      pa.resize(a.dirs.size());
      // Evaluating the shapes at the returned parameters, and not comparing parameters with a
      // reference, allows for ties: two intersecting polygons share many points at distance zero,
      // and any of them is a correct answer.
      const V3 d = a.At(pa) - b.At(pb);
      const double atParams = Dot(d, d);
      const bool on = OnShape(a, pa) && OnShape(b, pb);
      const V3 baseDiff = a.base - b.base;
      const V3 alongA = a.At(pa) - a.base;
      const V3 alongB = b.At(pb) - b.base;
      // Squared distance between the bases plus the squared distances from each base to its
      // closest point, the size of the terms the single precision sums work with.
      const double scale = Dot(baseDiff, baseDiff) + Dot(alongA, alongA) + Dot(alongB, alongB);
      // A failure is counted whenever the bracket is false, but only the first three per query are
      // printed. Writing the test as a negated conjunction also catches NaN, since comparisons
      // with NaN are false.
      if (!(Agrees(got, reference, scale) && Agrees(atParams, reference, scale) && on) && failures++ < 3) {
        ADD_FAILURE() << qc.name << " case " << checked << ": got " << got << ", reference " << reference
                      << ", at the returned parameters " << atParams << (on ? "" : ", off the primitive");
      }
    }
    EXPECT_EQ(failures, 0) << qc.name;
  }
}

// The plane queries report the least absolute plane value (a distance for a
// unit normal) and a closest point on the plane.
TEST(DistanceRandom, PlaneDistancesMatchBruteForce) {
  // One generator serves all entries in turn, so the inputs of an entry depend on those listed
  // before it.
  Gen g(99);
  struct PlaneEntry {
    const char* name;
    std::function<double(Gen&, const Plane&, Shape&, V3&, Params&)> run;
  };
  const PlaneEntry entries[] = {
      {"DistSegmentPlane",
       [](Gen& gen, const Plane& plane, Shape& shape, V3& closest, Params& x) {
         const Segment s = {gen.Point(), gen.Direction()};
         shape = LinearShape(s.origin, s.direction, 0);
         float t;
         Vec4 c;
         const float d = DistSegmentPlane(&s, &plane, &t, &c);
         closest = ToV3(c);
         x = {t};
         return d;
       }},
      {"DistRayPlane",
       [](Gen& gen, const Plane& plane, Shape& shape, V3& closest, Params& x) {
         // No direction is rejected for being parallel to the plane: the ray's origin is always
         // among the reference candidates, so a finite minimum exists.
         const Ray s = {gen.Point(), gen.Direction()};
         shape = LinearShape(s.origin, s.direction, 1);
         float t;
         Vec4 c;
         const float d = DistRayPlane(&s, &plane, &t, &c);
         closest = ToV3(c);
         x = {t};
         return d;
       }},
      {"DistRectanglePlane",
       [](Gen& gen, const Plane& plane, Shape& shape, V3& closest, Params& x) {
         const Rectangle r = gen.Rect();
         shape = RectangleShape(r);
         float s, t;
         Vec4 c;
         const float d = DistRectanglePlane(&r, &plane, &s, &t, &c);
         closest = ToV3(c);
         x = {s, t};
         return d;
       }},
      {"DistPlaneTriangle",
       [](Gen& gen, const Plane& plane, Shape& shape, V3& closest, Params& x) {
         const Triangle tri = gen.Tri();
         shape = TriangleShape(tri);
         float s, t;
         Vec4 c;
         // This query takes the plane first and returns the closest point before the parameters,
         // unlike the three above.
         const float d = DistPlaneTriangle(&plane, &tri, &c, &s, &t);
         closest = ToV3(c);
         x = {s, t};
         return d;
       }},
  };
  for (const PlaneEntry& entry : entries) {
    int failures = 0;
    for (int i = 0; i < kCasesPerQuery; ++i) {
      const Plane plane = g.UnitPlane();
      Shape shape;
      V3 closest;
      Params x;
      const double got = entry.run(g, plane, shape, closest, x);
      const double reference = BrutePlaneDist(shape, plane);
      const V3 n = ToV3(plane);
      // The shape point at the returned parameters must have the reported height, which catches a
      // correct distance paired with wrong parameters.
      const double atParams = std::fabs(Dot(n, shape.At(x)) + plane.w);
      const double closestHeight = std::fabs(Dot(n, closest) + plane.w);
      // The allowance is absolute below 1 and relative above it: 1e-5 for a reference of 0.2, 5e-5
      // for a reference of 5. The height of the closest point is allowed to grow with its distance
      // from the origin, as the rounding of its coordinates does.
      const bool ok = std::fabs(got - reference) <= 1e-5 * std::max(reference, 1.0) &&
                      std::fabs(atParams - reference) <= 1e-5 * std::max(reference, 1.0) &&
                      closestHeight <= 1e-6 * (1.0 + Len(closest)) && OnShape(shape, x);
      if (!ok && failures++ < 3)
        ADD_FAILURE() << entry.name << " case " << i << ": got " << got << ", reference " << reference
                      << ", at the parameters " << atParams << ", closest point height " << closestHeight;
    }
    EXPECT_EQ(failures, 0) << entry.name;
  }
}

}  // namespace
