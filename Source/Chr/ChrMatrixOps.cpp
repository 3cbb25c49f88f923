/*
 * Reads, turns and builds the axes of 3x4 matrices, and searches arrays of three-key records. Each
 * matrix column is an axis, so the functions copy columns into small vectors, work on those and
 * write them back.
 */
#include "Source/Chr/ChrMatrixOps.h"

#include <cmath>

#include "Math/Matrix.h"

namespace NS_ZARN {

namespace {

struct V3 {
  tl_float32 x, y, z;
};
V3 Cross(const V3& a, const V3& b) { return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x}; }
tl_float32 Dot(const V3& a, const V3& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
// The negated test also rejects a NaN length. On failure the vector is left unchanged, so callers
// must check the result before using it as a unit axis.
bool Normalise(V3& v) {
  const tl_float32 l = std::sqrt(Dot(v, v));
  if (!(l > 1e-6f)) return false;
  v = {v.x / l, v.y / l, v.z / l};
  return true;
}
V3 Column(const Mtx34& m, int c) { return {m.m[0][c], m.m[1][c], m.m[2][c]}; }
void SetColumn(Mtx34* m, int c, const V3& v) {
  m->m[0][c] = v.x;
  m->m[1][c] = v.y;
  m->m[2][c] = v.z;
}
// Rotation by `angle` about the unit axis, applied to v (Rodrigues).
V3 Turn(const V3& v, const V3& axis, tl_float32 angle) {
  // Turning (0,0,1) by a quarter turn about (0,1,0) gives k = (1,0,0) and d = 0, so the result is
  // (1,0,0).
  const tl_float32 c = std::cos(angle), s = std::sin(angle);
  const V3 k = Cross(axis, v);
  const tl_float32 d = Dot(axis, v) * (1.0f - c);
  return {v.x * c + k.x * s + axis.x * d, v.y * c + k.y * s + axis.y * d, v.z * c + k.z * s + axis.z * d};
}

}  // namespace

void SetTranslation(Mtx34* m, const Vec4& t) {
  m->m[0][3] = t.x;
  m->m[1][3] = t.y;
  m->m[2][3] = t.z;
}

Vec4 NegatedThirdColumn(const Mtx34& m) { return Vec4{-m.m[0][2], -m.m[1][2], -m.m[2][2], 0.0f}; }

Vec4 TranslationAsPoint(const Mtx34& m) { return Vec4{m.m[0][3], m.m[1][3], m.m[2][3], 1.0f}; }

void RotateMatrixByAngles(Mtx34* m, const Vec4& angles) {
  // About the matrix's own second axis, then about its (turned) first axis.
  V3 x = Column(*m, 0), y = Column(*m, 1), z = Column(*m, 2);
  // Only this copy is normalised, so a scaled matrix keeps the lengths of its columns.
  V3 axis = y;
  if (Normalise(axis) && angles.y != 0.0f) {
    x = Turn(x, axis, angles.y);
    z = Turn(z, axis, angles.y);
  }
  // Uses x after the first turn, so the order matters: from identity with angles.y a quarter turn,
  // x is now (0,0,-1) and the second turn runs about that.
  axis = x;
  if (Normalise(axis) && angles.x != 0.0f) {
    y = Turn(y, axis, angles.x);
    z = Turn(z, axis, angles.x);
  }
  SetColumn(m, 0, x);
  SetColumn(m, 1, y);
  SetColumn(m, 2, z);
}

void MakeLookMatrix(const Vec4& direction, Mtx34* out, const Vec4& reference) {
  // Written first so that a direction of nearly zero length returns identity.
  Mtx34SetIdentity(out);
  V3 z = {-direction.x, -direction.y, -direction.z};
  if (!Normalise(z)) return;
  auto orthogonal = [&z](V3 r) {
    const tl_float32 d = Dot(r, z);
    r = {r.x - d * z.x, r.y - d * z.y, r.z - d * z.z};
    return r;
  };
  V3 y = orthogonal({reference.x, reference.y, reference.z});
  if (!Normalise(y)) {
    // Reached when the reference is zero or parallel to z. If z is also parallel to the world's x
    // axis, the world's z axis cannot be, so the last attempt needs no check.
    y = orthogonal({1.0f, 0.0f, 0.0f});
    if (!Normalise(y)) {
      y = orthogonal({0.0f, 0.0f, 1.0f});
      Normalise(y);
    }
  }
  const V3 x = Cross(y, z);
  SetColumn(out, 0, x);
  SetColumn(out, 1, y);
  SetColumn(out, 2, z);
}

bool FindRecordById(FieldRecordQuery* query, const FieldRecordKey* records, tl_int32 count,
                    std::vector<const FieldRecordKey*>* list) {
  if (!query || !records) return false;
  const FieldRecordKey& q = query->key;
  bool found = false;
  for (tl_int32 i = 0; i < count; ++i) {
    const FieldRecordKey& r = records[i];
    if (r.id != q.id) continue;
    // The third key counts only beside a sub-id: a query of id 5, sub-id -1, third key 7 matches
    // every record with id 5.
    if (q.subId != -1 && (q.subId != r.subId || (q.thirdKey != -1 && q.thirdKey != r.thirdKey))) continue;
    found = true;
    // Points into the caller's array, which must outlive the query. Without a match the old value
    // stays, so test the return value first.
    query->match = &r;
    if (query->collect && list) list->push_back(&r);
    if (q.subId != -1 || !query->collect) break;
  }
  return found;
}

}  // namespace NS_ZARN
