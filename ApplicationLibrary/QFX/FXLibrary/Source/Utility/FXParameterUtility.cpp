/*
 * Converts effect curves from degrees to radians in place, and serves constant vertex and index
 * tables for billboards with 4, 5 or 8 vertices. A curve's type decides how its words are read,
 * and the conversion and the random test share that numbering. The vertex and index getters take
 * the same shape number, so a caller pairs their results; the indices are positions in the
 * matching vertex table.
 */
#include "ApplicationLibrary/QFX/FXLibrary/Include/QFX/Utility/FXParameterUtility.h"

#include <bit>

#include "ClassLibrary/Core/System/TLPanic.h"

namespace QFX {

namespace {

constexpr const char* kUtilitySource = "ApplicationLibrary\\QFX\\FXLibrary\\Source\\Utility\\FXParameterUtility";
constexpr tl_float64 kDegreesToRadians = static_cast<tl_float64>(0.017453292f);
constexpr tl_float32 kK = 0.57735026f;
constexpr tl_float32 kH = 0.20710666f;

#define QFX_VERTEX(x, y, nx, ny, nz) \
  {{x, y, 0.0f}, {(x) + 0.5f, 0.5f - (y)}, {nx, ny, nz}, {0.0f, 1.0f, 0.0f}, {1.0f, 0.0f, 0.0f}, {1.0f, 1.0f, 1.0f, 1.0f}}

const BillboardShapeVertex kQuad[4] = {
    QFX_VERTEX(-0.5f, 0.5f, 0.0f, 0.0f, -1.0f),
    QFX_VERTEX(0.5f, 0.5f, 0.0f, 0.0f, -1.0f),
    QFX_VERTEX(0.5f, -0.5f, 0.0f, 0.0f, -1.0f),
    QFX_VERTEX(-0.5f, -0.5f, 0.0f, 0.0f, -1.0f),
};
// Corner normals lean outwards and stay unit length, since 3 * 0.57735^2 is 1.
const BillboardShapeVertex kCentredQuad[5] = {
    QFX_VERTEX(0.0f, 0.0f, 0.0f, 0.0f, -1.0f),  QFX_VERTEX(-0.5f, 0.5f, -kK, kK, -kK),
    QFX_VERTEX(0.5f, 0.5f, kK, kK, -kK),        QFX_VERTEX(0.5f, -0.5f, kK, -kK, -kK),
    QFX_VERTEX(-0.5f, -0.5f, -kK, -kK, -kK),
};
const BillboardShapeVertex kOctagon[8] = {
    QFX_VERTEX(-kH, 0.5f, 0.0f, 0.0f, -1.0f),  QFX_VERTEX(kH, 0.5f, 0.0f, 0.0f, -1.0f),
    QFX_VERTEX(-0.5f, kH, 0.0f, 0.0f, -1.0f),  QFX_VERTEX(0.5f, kH, 0.0f, 0.0f, -1.0f),
    QFX_VERTEX(-0.5f, -kH, 0.0f, 0.0f, -1.0f), QFX_VERTEX(0.5f, -kH, 0.0f, 0.0f, -1.0f),
    QFX_VERTEX(-kH, -0.5f, 0.0f, 0.0f, -1.0f), QFX_VERTEX(kH, -0.5f, 0.0f, 0.0f, -1.0f),
};
#undef QFX_VERTEX

const tl_uint16 kQuadIndices[6] = {0, 1, 3, 1, 2, 3};
const tl_uint16 kCentredQuadIndices[12] = {0, 1, 2, 0, 2, 3, 0, 3, 4, 0, 4, 1};
// Each triple is i, i+1, i+2 over vertices stored in left-right rows, so winding alternates
// between triangles.
const tl_uint16 kOctagonIndices[18] = {0, 1, 2, 1, 2, 3, 2, 3, 4, 3, 4, 5, 4, 5, 6, 5, 6, 7};

void Scale(tl_uint32* word) {
  *word = std::bit_cast<tl_uint32>(
      static_cast<tl_float32>(static_cast<tl_float64>(std::bit_cast<tl_float32>(*word)) * kDegreesToRadians));
}

}  // namespace

// Overwrites the words behind the record's data pointer, so a second call on the same record
// scales them again.
void ConvertCurveDegreesToRadians(FXCurveRecord* record) {
  if (!record) return;
  const tl_int32 type = record->type;
  if (type < 0 || type > kFXCurveZero) TLPanic(kUtilitySource, 44, "invalid value. ");
  if (type == kFXCurveZero || !record->data) return;
  tl_uint32* data = const_cast<tl_uint32*>(record->data);
  if (type >= kFXCurveConstant) {
    Scale(data);
    return;
  }
  // Word 0 is the count n, then come n words left alone, then the n values to scale. With n = 3,
  // words 4 to 6 change.
  const tl_int32 n = static_cast<tl_int32>(data[0]);
  tl_uint32* values = data + 1 + (n > 0 ? n : 0);
  for (tl_int32 i = 0; i < n; ++i) Scale(values + i);
}

// Odd types below kFXCurveZero are the random ones; a null record or a type out of range gives
// false.
bool CurveUsesRandom(const FXCurveRecord* record) {
  return record && record->type >= 0 && record->type < kFXCurveZero && (record->type & 1) != 0;
}

const BillboardShapeVertex* GetBillboardShapeVertices(tl_int32 shape) {
  switch (shape) {
    case 4:
      return kQuad;
    case 5:
      return kCentredQuad;
    case 8:
      return kOctagon;
    default:
      return nullptr;
  }
}

const tl_uint16* GetBillboardShapeIndices(tl_int32 shape, tl_int32* indexCount, tl_int32* primitiveKind) {
  const tl_uint16* table = nullptr;
  tl_int32 count = 0;
  switch (shape) {
    case 4:
      table = kQuadIndices;
      count = 6;
      break;
    case 5:
      table = kCentredQuadIndices;
      count = 12;
      break;
    case 8:
      table = kOctagonIndices;
      count = 18;
      break;
    default:
      // An unknown shape panics here, whereas GetBillboardShapeVertices returns null for it.
      if (indexCount) *indexCount = 0;
      if (primitiveKind) *primitiveKind = 2147483647;
      TLPanic(kUtilitySource, 118, "invalid type.");
  }
  if (indexCount) *indexCount = count;
  if (primitiveKind) *primitiveKind = 3;
  return table;
}

}  // namespace QFX
