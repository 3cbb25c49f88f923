// The blends of the five kinds without a graphics-side entity (tone map, tone
// correction, depth of field, shadow, extra lens flare), each described by a table of
// its row's fields.
#include "Math/Scalar.h"
#include "Source/DrawParam/DrawParamBankEntities.h"
#include "Source/DrawParam/DrawParamManImp.h"
#include "Source/Res/Param/ParamTable.h"

namespace NS_ZARN {

namespace {

enum class FieldType : tl_uint8 { kS8, kU8, kS16, kF32 };

// One column of a row layout: how the bytes at offset are stored, what stands in for them when
// there is no row, and which float of the output record receives the blend.
struct Field {
  FieldType type;
  tl_uint32 offset;
  tl_float32 fallback;  // the default row's value
  tl_uint32 slot;       // where the blend goes in the value record
};

// Widens the stored value to double, which holds all four types exactly. A null row answers with
// the fallback, so a missing row blends like a real one.
double Read(const tl_uint8* row, const Field& f) {
  if (!row) return f.fallback;
  switch (f.type) {
    case FieldType::kS8: return static_cast<tl_int8>(row[f.offset]);
    case FieldType::kU8: return row[f.offset];
    case FieldType::kS16: return DrawParamRowS16(row, f.offset);
    case FieldType::kF32: return DrawParamRowF32(row, f.offset);
  }
  return f.fallback;
}

tl_float32 Blend(double a, double b, tl_float32 x) { return static_cast<tl_float32>(a + (b - a) * x); }

template <tl_uint32 N>
void BlendFields(const Field (&fields)[N], const tl_uint8* a, const tl_uint8* b, tl_float32 x, tl_float32* out) {
  // With no from row, a to row holding 100 in the first tone map field and x = 0.25, slot 0
  // becomes 50 + (100 - 50) x 0.25 = 62.5.
  for (const Field& f : fields) out[f.slot] = Blend(Read(a, f), Read(b, f), x);
}

// Both tables there and of the kind; then the two rows (null: the default row).
bool Rows(const ParamResCap* from, tl_int32 fromRow, const ParamResCap* to, tl_int32 toRow, tl_int32 typeCode,
          tl_uint32 size, const tl_uint8** a, const tl_uint8** b) {
  // On failure a and b stay unset, so a caller has to return before touching them; its output
  // record then keeps its old contents.
  if (!from || !to || from->GetKind() != typeCode || to->GetKind() != typeCode) return false;
  *a = DrawParamBankRow(from->GetData(), fromRow, size);
  *b = DrawParamBankRow(to->GetData(), toRow, size);
  // Success covers the two tables alone: either row pointer may still be null.
  return true;
}

// The direction of the pitch and yaw fields at offsets 0 and 2 (0, 0 for the default
// row), blended between the two rows into slots 0-3.
void BlendDirection(const tl_uint8* a, const tl_uint8* b, tl_float32 x, tl_float32* out) {
  // Each row's angles become a vector first and the components are blended, without renormalising.
  // Halfway between yaw 0 and yaw 90 at pitch 0 the result is about (0.5, 0, 0.5), of length 0.71.
  const Vec4 da = a ? DrawParamDirection(DrawParamRowS16(a, 0), DrawParamRowS16(a, 2)) : DrawParamDirection(0, 0);
  const Vec4 db = b ? DrawParamDirection(DrawParamRowS16(b, 0), DrawParamRowS16(b, 2)) : DrawParamDirection(0, 0);
  out[0] = Blend(da.x, db.x, x);
  out[1] = Blend(da.y, db.y, x);
  out[2] = Blend(da.z, db.z, x);
  out[3] = 0.0f;
}

using F = FieldType;

// Columns are type, byte offset, fallback and slot. The last field ends at byte 40, the row size
// the blend asks for; a new field past that needs the size raised too.
const Field kToneMap[] = {
    {F::kS8, 0, 50, 0},        {F::kS8, 1, 0, 1},        {F::kS8, 2, 50, 2},        {F::kS8, 3, 0, 3},
    {F::kF32, 4, 20.0f, 4},    {F::kF32, 8, 60.0f, 5},   {F::kF32, 12, 0.18f, 6},   {F::kF32, 16, 0.1f, 7},
    {F::kF32, 20, 0.2f, 8},    {F::kF32, 24, 1.0f, 9},   {F::kS8, 28, 50, 10},      {F::kF32, 32, 0.0f, 11},
    {F::kF32, 36, 0.95f, 12},
};
// The float at offset 28 is left out because it is an angle and needs wrapping; the blend handles
// it apart and fills slot 7.
const Field kToneCorrect[] = {
    {F::kF32, 0, 1.0f, 0},  {F::kF32, 4, 1.0f, 1},  {F::kF32, 8, 1.0f, 2},  {F::kF32, 12, 1.0f, 3},
    {F::kF32, 16, 1.0f, 4}, {F::kF32, 20, 1.0f, 5}, {F::kF32, 24, 1.0f, 6},
};
// The two byte fields blend as numbers like the rest, so their slots can hold fractions.
const Field kDof[] = {
    {F::kF32, 0, 60.0f, 0}, {F::kF32, 4, 360.0f, 1}, {F::kU8, 8, 0, 2},        {F::kF32, 12, 1.0f, 3},
    {F::kF32, 16, 0.0f, 4}, {F::kU8, 20, 0, 5},      {F::kF32, 24, 5.0f, 6},
};
// Starts at offset 4 and slot 4 because the direction takes bytes 0-3 and slots 0-3. Slot 13 has
// no source field.
const Field kShadow[] = {
    {F::kS16, 4, 0, 4},           {F::kS16, 6, 0, 5},           {F::kS16, 8, 0, 6},       {F::kS16, 10, 0, 7},
    {F::kF32, 12, 0.0f, 8},       {F::kF32, 16, 300.0f, 9},     {F::kF32, 20, 0.0f, 10},  {F::kF32, 24, 9999.0f, 11},
    {F::kF32, 28, -1.0f, 12},     {F::kF32, 32, -0.0001f, 14},  {F::kF32, 36, 0.0f, 15},  {F::kF32, 40, 10.0f, 16},
};
const Field kLensFlareEx[] = {
    {F::kS16, 4, 255, 4}, {F::kS16, 6, 255, 5}, {F::kS16, 8, 255, 6}, {F::kS16, 10, 0, 7}, {F::kF32, 12, 300.0f, 8},
};

}  // namespace

void ToneMapBankMan::Lerp(const ParamResCap* from, tl_int32 fromRow, const ParamResCap* to, tl_int32 toRow,
                          tl_float32 x, ToneMapBankValue* out) {
  const tl_uint8 *a, *b;
  if (!Rows(from, fromRow, to, toRow, kParamToneMapBank, 40, &a, &b)) return;
  // A table of another version is read as the default row instead of stopping the blend, so the
  // other side still contributes.
  if (ParamGetDataVersion(from->GetData()) != 3) a = nullptr;
  if (ParamGetDataVersion(to->GetData()) != 3) b = nullptr;
  BlendFields(kToneMap, a, b, x, out->v);
}

void ToneCorrectBankMan::Lerp(const ParamResCap* from, tl_int32 fromRow, const ParamResCap* to, tl_int32 toRow,
                              tl_float32 x, ToneCorrectBankValue* out) {
  const tl_uint8 *a, *b;
  if (!Rows(from, fromRow, to, toRow, kParamToneCorrectBank, 32, &a, &b)) return;
  BlendFields(kToneCorrect, a, b, x, out->v);
  constexpr tl_float32 kDegree = 0.017453292f;
  const tl_float32 ha = TLWrapAnglePi((a ? DrawParamRowF32(a, 28) : 0.0f) * kDegree);
  const tl_float32 hb = TLWrapAnglePi((b ? DrawParamRowF32(b, 28) : 0.0f) * kDegree);
  // Wrapping the difference picks the shorter way round: 350 to 20 degrees at x = 0.5 is -10 + 0.5
  // x 30 = 5, not 185.
  tl_float32 hue = TLWrapAnglePi(ha + x * TLWrapAnglePi(hb - ha));
  if (hue < 0.0f) hue += 6.2831855f;
  hue *= 57.29578f;
  // An angle a rounding step below 0 lands on 360 itself: that is 0.
  out->v[7] = hue >= 360.0f ? 0.0f : hue;
}

void DofBankMan::Lerp(const ParamResCap* from, tl_int32 fromRow, const ParamResCap* to, tl_int32 toRow, tl_float32 x,
                      DofBankValue* out) {
  const tl_uint8 *a, *b;
  if (!Rows(from, fromRow, to, toRow, kParamDofBank, 28, &a, &b)) return;
  BlendFields(kDof, a, b, x, out->v);
}

void ShadowBankMan::Lerp(const ParamResCap* from, tl_int32 fromRow, const ParamResCap* to, tl_int32 toRow,
                         tl_float32 x, ShadowBankValue* out) {
  const tl_uint8 *a, *b;
  if (!Rows(from, fromRow, to, toRow, kParamShadowBank, 44, &a, &b)) return;
  BlendDirection(a, b, x, out->v);
  BlendFields(kShadow, a, b, x, out->v);
  // The field table skips this slot, so it is written here to keep the record fully set.
  out->v[13] = 0.0f;
}

void LensFlareExBankMan::Lerp(const ParamResCap* from, tl_int32 fromRow, const ParamResCap* to, tl_int32 toRow,
                              tl_float32 x, LensFlareExBankValue* out) {
  const tl_uint8 *a, *b;
  if (!Rows(from, fromRow, to, toRow, kParamLensFlareExBank, 16, &a, &b)) return;
  BlendDirection(a, b, x, out->v);
  BlendFields(kLensFlareEx, a, b, x, out->v);
}

}  // namespace NS_ZARN
