// Reference answers for the crossing tests, from CGAL in one separate unit
// (IntersectOracle.cpp). Plain types only: tests that include this header never see
// CGAL's own headers.
#pragma once

// A segment (origin to origin + direction), a ray or a line, in double precision.
struct OracleLinear {
  enum Kind { kSegment, kRay, kLine };
  Kind kind;
  double origin[3];
  double direction[3];
};

// Whether the component meets the closed box [lo, hi]. When it does, the part of the
// component inside the box, as the parameters of its two ends along the component
// (equal when it touches the box in one point), first <= second.
bool OracleLinearBox(const OracleLinear& c, const double lo[3], const double hi[3], double* first, double* second);

// Whether the component meets the closed triangle. When it meets it in a single point,
// *isPoint is set and *param is that point's parameter along the component.
bool OracleLinearTriangle(const OracleLinear& c, const double v0[3], const double v1[3], const double v2[3],
                          bool* isPoint, double* param);

// The points shared by two closed triangles, as the two ends of the shared part (equal
// for a single point); false when they share nothing or the shared part is not a point or
// a segment.
bool OracleTriangleTriangle(const double a[3][3], const double b[3][3], double first[3], double second[3]);
