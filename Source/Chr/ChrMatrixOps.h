// The matrix and vector operations the character controller uses on its 3x4 matrices
// (three rows of four floats, the fourth column the translation).
#pragma once

#include <vector>

#include "Math/MathTypes.h"

namespace NS_ZARN {

void SetTranslation(Mtx34* m, const Vec4& t);
inline Vec4 UpVector() { return Vec4{0.0f, 1.0f, 0.0f, 0.0f}; }
inline Vec4 MakeVector(tl_float32 x, tl_float32 y, tl_float32 z, tl_float32 w) { return Vec4{x, y, z, w}; }
// The negated third column, w 0.
Vec4 NegatedThirdColumn(const Mtx34& m);
// The translation as a point (w 1).
Vec4 TranslationAsPoint(const Mtx34& m);
// The rotation part turned about its own second axis by angles.y, then about its own
// first axis by angles.x; the translation stays.
void RotateMatrixByAngles(Mtx34* m, const Vec4& angles);
// An orthonormal rotation whose third axis is the negated normalised direction and
// whose second axis is the reference with its part along the third axis removed
// (Gram-Schmidt); the first completes the right-handed basis. The translation is zero.
// A reference parallel to the direction takes the world's x or z axis instead.
void MakeLookMatrix(const Vec4& direction, Mtx34* out, const Vec4& reference);

// The keys of a record of the object code that FindRecordById searches.
struct FieldRecordKey {
  tl_int32 id = -1;
  tl_int32 subId = -1;
  tl_int32 thirdKey = -1;
};
// A search: the keys (-1 sub-id or third key: any), whether every match is collected,
// and the last match found.
struct FieldRecordQuery {
  FieldRecordKey key;
  bool collect = false;
  const FieldRecordKey* match = nullptr;
};
// A record matches when its id is the query's and the query's sub-id is -1, or equals
// the record's and the query's third key is -1 or equal too. With sub-id -1 the first
// match is taken (collecting: every match is appended and the search goes on); with a
// sub-id the first full match ends the search (appended when collecting). Whether any
// record matched.
bool FindRecordById(FieldRecordQuery* query, const FieldRecordKey* records, tl_int32 count,
                    std::vector<const FieldRecordKey*>* list);

}  // namespace NS_ZARN
