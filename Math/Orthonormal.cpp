#include "Math/Orthonormal.h"

#include "Math/MathInternal.h"
#include "Math/Vector.h"

using namespace MathDetail;

namespace {

// A row of up to four participating lanes.
struct Row {
  tl_float32 v[4];
};

tl_float32 Dot(const Row& a, const Row& b, int lanes) {
  double sum = 0.0;
  for (int i = 0; i < lanes; ++i) sum += D(a.v[i]) * D(b.v[i]);
  return Single(sum);
}

// Scales the participating lanes to unit length; a zero row stays zero and one
// whose squared length overflows becomes +infinity.
Row Normalise(const Row& a, int lanes) {
  const tl_float32 L = Dot(a, a, lanes);
  Vec4 in, r;
  Vec4Splat(&in, L);
  Vec4ReciprocalSqrt(&r, &in);
  const bool special = L == 0.0f || Bits(L) == 0x7F800000u;
  Row out{};
  for (int i = 0; i < lanes; ++i) out.v[i] = special ? L : Mul(a.v[i], r.x);
  return out;
}

// s minus the sum of its projections on the rows r[0..count-1], each projection
// taken with the input row s.
Row Corrected(const Row& s, const Row* r, int count, int lanes) {
  Row sum{};
  for (int k = 0; k < count; ++k) {
    const tl_float32 d = Dot(s, r[k], lanes);
    for (int i = 0; i < lanes; ++i) {
      const tl_float32 scaled = Mul(d, r[k].v[i]);
      sum.v[i] = k == 0 ? scaled : Single(D(sum.v[i]) + D(scaled));
    }
  }
  Row out{};
  for (int i = 0; i < lanes; ++i) out.v[i] = count == 0 ? s.v[i] : Single(D(s.v[i]) - D(sum.v[i]));
  return out;
}

// Orthonormalises `rows` rows of `lanes` lanes. read(k) gives input row k, and
// write(k, row) stores output row k; each input row is read before the output row
// at its place is written.
template <typename Read, typename Write>
void GramSchmidt(int rows, int lanes, Read read, Write write) {
  Row r[4];
  for (int k = 0; k < rows; ++k) {
    const Row s = read(k);
    r[k] = Normalise(Corrected(s, r, k, lanes), lanes);
    write(k, r[k]);
  }
}

Row FromVec4(const Vec4& v) { return Row{{v.x, v.y, v.z, v.w}}; }

void ToVec4(Vec4& out, const Row& r, int lanes) {
  out.x = r.v[0];
  out.y = r.v[1];
  out.z = r.v[2];
  out.w = lanes == 4 ? r.v[3] : 0.0f;
}

// a x b with each lane a difference of two products evaluated in double and
// rounded once.
void Cross(tl_float32* out, const tl_float32* a, const tl_float32* b) {
  const tl_float32 x = Single(D(a[1]) * D(b[2]) - D(a[2]) * D(b[1]));
  const tl_float32 y = Single(D(a[2]) * D(b[0]) - D(a[0]) * D(b[2]));
  const tl_float32 z = Single(D(a[0]) * D(b[1]) - D(a[1]) * D(b[0]));
  out[0] = x;
  out[1] = y;
  out[2] = z;
}

// The perpendicular of the pair built lane by lane: lanes 0, 2 and 3 take the
// first form where (y < 0) equals (z < 0).
Vec4 PairFirst(const Vec4& v) {
  const bool same = (v.y < 0.0f) == (v.z < 0.0f);
  Vec4 p;
  p.x = same ? Single(D(v.y) + D(v.z)) : Single(D(v.y) - D(v.z));
  p.y = -v.x;
  p.z = same ? -v.x : v.x;
  p.w = same ? -v.x : v.x;
  return p;
}

void CrossInto(Vec4* q, const Vec4& v, const Vec4& p) {
  const tl_float32 a[3] = {v.x, v.y, v.z}, b[3] = {p.x, p.y, p.z};
  tl_float32 c[3];
  Cross(c, a, b);
  q->x = c[0];
  q->y = c[1];
  q->z = c[2];
  q->w = 0.0f;
}

}  // namespace

void Orthonormalize3x3(float* out, const float* in) {
  GramSchmidt(
      3, 3,
      [&](int k) {
        return Row{{in[3 * k], in[3 * k + 1], in[3 * k + 2], 0.0f}};
      },
      [&](int k, const Row& r) {
        for (int i = 0; i < 3; ++i) out[3 * k + i] = r.v[i];
      });
}

void Orthonormalize3Vec4(Vec4* out, const Vec4* in) {
  GramSchmidt(
      3, 3, [&](int k) { return FromVec4(in[k]); }, [&](int k, const Row& r) { ToVec4(out[k], r, 3); });
}

void Orthonormalize3Stride32(Vec4* out, const Vec4* in) {
  GramSchmidt(
      3, 3, [&](int k) { return FromVec4(in[2 * k]); }, [&](int k, const Row& r) { ToVec4(out[2 * k], r, 3); });
}

void Orthonormalize4Vec4(Vec4* out, const Vec4* in) {
  GramSchmidt(
      4, 4, [&](int k) { return FromVec4(in[k]); }, [&](int k, const Row& r) { ToVec4(out[k], r, 4); });
}

void Vec3PerpendicularPair(float* p, float* q, const float* v) {
  const tl_float32 x = v[0], y = v[1], z = v[2];
  tl_float32 pp[3];
  if ((y < 0.0f && z < 0.0f) || (y >= 0.0f && z >= 0.0f)) {
    pp[0] = Single(D(y) + D(z));
    pp[1] = -x;
    pp[2] = -x;
  } else {
    pp[0] = Single(D(y) - D(z));
    pp[1] = -x;
    pp[2] = x;
  }
  const tl_float32 vv[3] = {x, y, z};
  tl_float32 qq[3];
  Cross(qq, vv, pp);
  for (int i = 0; i < 3; ++i) {
    p[i] = pp[i];
    q[i] = qq[i];
  }
}

void Vec4PerpendicularPair(Vec4* p, Vec4* q, const Vec4* v) {
  const Vec4 in = *v;
  const Vec4 pp = PairFirst(in);
  CrossInto(q, in, pp);
  *p = pp;
}

void Vec4PerpendicularPairUnit(Vec4* p, Vec4* q, const Vec4* v) {
  const Vec4 in = *v;
  Vec4 pp = PairFirst(in);
  pp.w = 0.0f;
  Vec4 n;
  Vec3Normalize(&n, &pp);
  n.w = 0.0f;
  CrossInto(q, in, n);
  *p = n;
}

void Vec4OrthogonalComplement(Vec4* u1, Vec4* u2, Vec4* u3, const Vec4* v) {
  const tl_float32 x = v->x, y = v->y, z = v->z, w = v->w;
  Vec4Set(u1, z, w, -x, -y);
  Vec4Set(u2, -w, z, -y, x);
  Vec4Set(u3, -y, x, w, -z);
}
