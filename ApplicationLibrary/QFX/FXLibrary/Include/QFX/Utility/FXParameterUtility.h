// Free functions the appearance and drawing code uses beside the evaluator records:
// degree-to-radian conversion of a record, whether a record draws random numbers, and
// the fixed meshes of the polygonal billboard shapes (4, 5 and 8 corners).
#pragma once

#include "ApplicationLibrary/QFX/FXLibrary/Include/QFX/Utility/FXCurveRecord.h"

namespace QFX {

// One billboard vertex: position, texture, normal, up (0, 1, 0), side (1, 0, 0), colour.
struct BillboardShapeVertex {
  tl_float32 position[3];
  tl_float32 texture[2];
  tl_float32 normal[3];
  tl_float32 up[3];
  tl_float32 side[3];
  tl_float32 colour[4];
};

// Multiplies the record's key values (or its constant) in place by pi/180; the record's
// data must be writable. A type outside 0-28 panics "invalid value. ".
void ConvertCurveDegreesToRadians(FXCurveRecord* record);
// True for the odd types 1-27 (a random factor).
bool CurveUsesRandom(const FXCurveRecord* record);
// Null for a shape other than 4, 5 and 8.
const BillboardShapeVertex* GetBillboardShapeVertices(tl_int32 shape);
// The triangle list of the shape (primitive kind 3); another shape panics
// "invalid type." after setting the count to 0 and the kind to 2147483647.
const tl_uint16* GetBillboardShapeIndices(tl_int32 shape, tl_int32* indexCount, tl_int32* primitiveKind);

// The same two under the names the appearances call them by.
namespace FXParameterUtility {
inline const BillboardShapeVertex* GetShapeTemplate(tl_int32 shape) { return GetBillboardShapeVertices(shape); }
inline const tl_uint16* GetShapeIndexTemplate(tl_int32 vertexCount, tl_int32* indexCount, tl_int32* primitiveKind) {
  return GetBillboardShapeIndices(vertexCount, indexCount, primitiveKind);
}
}  // namespace FXParameterUtility

}  // namespace QFX
