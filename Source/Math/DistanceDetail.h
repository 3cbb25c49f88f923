// Arithmetic shared by the distance queries (not part of the public interface).
// Every stored value is rounded to single precision from a formula evaluated
// in double precision; dot products use x, y and z only.
#pragma once

#include "ClassLibrary/Core/Kernel/TLTypes.h"
#include "Source/Math/MathTypes.h"
#include "Source/Math/Primitives.h"

namespace DistanceDetail
{

// Parallel or degenerate configurations: an absolute determinant below 2^-23.
constexpr tl_float32 kParallelEpsilon = 0x1p-23f;

inline tl_float32 F(double v) { return static_cast<tl_float32>(v); }
inline double D(tl_float32 v) { return v; }
inline tl_float32 Abs(tl_float32 v) { return v < 0.0f ? -v : (v == 0.0f ? 0.0f : v); }
inline bool IsNaN(tl_float32 v) { return v != v; }
inline bool IsInfinite(tl_float32 v) { return v - v != v - v && v == v; }

inline tl_float32 Dot(const Vec4& a, const Vec4& b)
{
    return F(D(a.x) * b.x + D(a.y) * b.y + D(a.z) * b.z);
}

// Plane value at p with p's w taken as 1.
inline tl_float32 PlaneValue(const Vec4& plane, const Vec4& p)
{
    return F(D(plane.x) * p.x + D(plane.y) * p.y + D(plane.z) * p.z + plane.w);
}

inline Vec4 Add(const Vec4& a, const Vec4& b)
{
    return {F(D(a.x) + b.x), F(D(a.y) + b.y), F(D(a.z) + b.z), F(D(a.w) + b.w)};
}

inline Vec4 Sub(const Vec4& a, const Vec4& b)
{
    return {F(D(a.x) - b.x), F(D(a.y) - b.y), F(D(a.z) - b.z), F(D(a.w) - b.w)};
}

// a + k v on all four lanes, one rounding per lane.
inline Vec4 AddScaled(const Vec4& a, tl_float32 k, const Vec4& v)
{
    return {F(D(a.x) + D(k) * v.x), F(D(a.y) + D(k) * v.y), F(D(a.z) + D(k) * v.z), F(D(a.w) + D(k) * v.w)};
}

// a - k v on all four lanes, one rounding per lane.
inline Vec4 SubScaled(const Vec4& a, tl_float32 k, const Vec4& v)
{
    return {F(D(a.x) - D(k) * v.x), F(D(a.y) - D(k) * v.y), F(D(a.z) - D(k) * v.z), F(D(a.w) - D(k) * v.w)};
}

// A temporary edge segment: start with w = 1, direction with w = 0.
inline Segment EdgeSegment(const Vec4& start, const Vec4& direction)
{
    return {{start.x, start.y, start.z, 1.0f}, {direction.x, direction.y, direction.z, 0.0f}};
}

inline void Put(tl_float32* out, tl_float32 v)
{
    if (out)
        *out = v;
}

// The best of several candidates: the first is taken, a later one only when
// strictly smaller (so a NaN never replaces a kept value).
struct Best
{
    tl_float32 dist = 0.0f;
    tl_float32 r = 0.0f;
    tl_float32 s = 0.0f;
    tl_float32 t = 0.0f;
    bool set = false;

    void Offer(tl_float32 d, tl_float32 nr, tl_float32 ns, tl_float32 nt)
    {
        if (!set || d < dist)
        {
            dist = d;
            r = nr;
            s = ns;
            t = nt;
            set = true;
        }
    }
};

}  // namespace DistanceDetail
