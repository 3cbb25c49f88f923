// Reference answers for the overlap tests, from CGAL's exact predicates in one
// separate unit (OverlapOracle.cpp). Points are the first three lanes of an
// OracleVec4 (MathOracle.h); tests that include this header never see CGAL's
// own headers.
#pragma once

#include "Math/tests/MathOracle.h"

// An axis-aligned box by its minimum and maximum corners.
struct OracleBox {
  OracleVec4 lo;
  OracleVec4 hi;
};

// The segment p-q, the ray from p through q and the line through p and q
// against the closed triangle abc.
bool OracleSegmentMeetsTriangle(const OracleVec4& p, const OracleVec4& q, const OracleVec4& a, const OracleVec4& b,
                                const OracleVec4& c);
bool OracleRayMeetsTriangle(const OracleVec4& p, const OracleVec4& q, const OracleVec4& a, const OracleVec4& b,
                            const OracleVec4& c);
bool OracleLineMeetsTriangle(const OracleVec4& p, const OracleVec4& q, const OracleVec4& a, const OracleVec4& b,
                             const OracleVec4& c);
bool OracleTrianglesMeet(const OracleVec4 t[3], const OracleVec4 u[3]);
// The plane a x + b y + c z + d = 0 (the first four lanes of plane) against a
// closed triangle.
bool OraclePlaneMeetsTriangle(const OracleVec4& plane, const OracleVec4 t[3]);

// The same components and triangles against a closed axis-aligned box.
bool OracleSegmentMeetsBox(const OracleVec4& p, const OracleVec4& q, const OracleBox& box);
bool OracleRayMeetsBox(const OracleVec4& p, const OracleVec4& q, const OracleBox& box);
bool OracleLineMeetsBox(const OracleVec4& p, const OracleVec4& q, const OracleBox& box);
bool OracleTriangleMeetsBox(const OracleVec4 t[3], const OracleBox& box);

// Squared distance from a point to a closed triangle.
double OracleSqDistPointTriangle(const OracleVec4& p, const OracleVec4 t[3]);
