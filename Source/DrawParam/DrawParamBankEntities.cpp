/*
 * Decodes the rows of the draw-parameter banks (LOD, fog, light, lens flare, light scattering,
 * point light) into values ready for drawing. A read finds its row through DrawParamBankRow, which
 * checks the size where fixed offsets are used, then converts percentages, colours and angles with
 * the shared helpers; a missing row gives a fixed default. The fog, light and scattering blends
 * first ask OneSide whether one bank can answer alone, and mix the fields of two rows when it
 * can't. The seeds at the end of each section build the bank entities around an image.
 */
#include "Source/DrawParam/DrawParamBankEntities.h"

#include <cstring>

#include "ApplicationLibrary/ViviDizorera/HGEntityManager.h"
#include "ApplicationLibrary/ViviDizorera/HGSystem.h"
#include "ClassLibrary/Core/Text/TLFormat.h"
#include "Math/Scalar.h"
#include "Source/Res/Param/ParamTable.h"
#include "Source/Res/Tex/TexMan.h"

namespace NS_ZARN {

// Each class takes two lines, one for its name and one for its base link. The banks link straight
// to HGEntity, although LightBankEntity and LightScatteringBankEntity have DrawParamBankEntity
// between them and it in C++, so a walk over runtime classes doesn't meet that class.
TL_IMPLEMENT_RUNTIME_CLASS(LodBankEntity, "LodBankEntity");
TL_RUNTIME_BASE_CLASS(LodBankEntity, TLHG::HGEntity);
TL_IMPLEMENT_RUNTIME_CLASS(LodBankEntitySeed, "LodBankEntitySeed");
TL_RUNTIME_BASE_CLASS(LodBankEntitySeed, TLHG::HGEntitySeed);
TL_IMPLEMENT_RUNTIME_CLASS(FogBankEntity, "FogBankEntity");
TL_RUNTIME_BASE_CLASS(FogBankEntity, TLHG::HGEntity);
TL_IMPLEMENT_RUNTIME_CLASS(FogBankEntitySeed, "FogBankEntitySeed");
TL_RUNTIME_BASE_CLASS(FogBankEntitySeed, TLHG::HGEntitySeed);
TL_IMPLEMENT_RUNTIME_CLASS(LightBankEntity, "LightBankEntity");
TL_RUNTIME_BASE_CLASS(LightBankEntity, TLHG::HGEntity);
TL_IMPLEMENT_RUNTIME_CLASS(LightBankEntitySeed, "LightBankEntitySeed");
TL_RUNTIME_BASE_CLASS(LightBankEntitySeed, TLHG::HGEntitySeed);
TL_IMPLEMENT_RUNTIME_CLASS(LensFlareBankEntity, "LensFlareBankEntity");
TL_RUNTIME_BASE_CLASS(LensFlareBankEntity, TLHG::HGEntity);
TL_IMPLEMENT_RUNTIME_CLASS(LensFlareBankEntitySeed, "LensFlareBankEntitySeed");
TL_RUNTIME_BASE_CLASS(LensFlareBankEntitySeed, TLHG::HGEntitySeed);
TL_IMPLEMENT_RUNTIME_CLASS(LightScatteringBankEntity, "LightScatteringBankEntity");
TL_RUNTIME_BASE_CLASS(LightScatteringBankEntity, TLHG::HGEntity);
TL_IMPLEMENT_RUNTIME_CLASS(LightScatteringBankEntitySeed, "LightScatteringBankEntitySeed");
TL_RUNTIME_BASE_CLASS(LightScatteringBankEntitySeed, TLHG::HGEntitySeed);
TL_IMPLEMENT_RUNTIME_CLASS(PointLightBankEntity, "PointLightBankEntity");
TL_RUNTIME_BASE_CLASS(PointLightBankEntity, TLHG::HGEntity);
TL_IMPLEMENT_RUNTIME_CLASS(PointLightBankEntitySeed, "PointLightBankEntitySeed");
TL_RUNTIME_BASE_CLASS(PointLightBankEntitySeed, TLHG::HGEntitySeed);

// ---- rows and fields

const tl_uint8* DrawParamBankRow(const tl_uint8* image, tl_int32 index, tl_uint32 size) {
  if (!image || index < 0) return nullptr;
  const tl_uint8* row = ParamGetRowAt(image, index);
  if (!row || ParamGetRowSpan(image, row) < size) return nullptr;
  return row;
}

// Copies the bytes because a row is raw memory: reading through a cast pointer would need an
// aligned offset and break the aliasing rules.
tl_int16 DrawParamRowS16(const tl_uint8* row, tl_uint32 offset) {
  tl_int16 v;
  std::memcpy(&v, row + offset, 2);
  return v;
}

tl_float32 DrawParamRowF32(const tl_uint8* row, tl_uint32 offset) {
  tl_float32 v;
  std::memcpy(&v, row + offset, 4);
  return v;
}

namespace {

constexpr tl_float32 kDegree = 0.017453292f;

// Turns a whole percentage into a factor: 50 gives 0.5.
tl_float32 Percent(double v) { return static_cast<tl_float32>(v * 0.01); }
tl_float32 Mix(tl_float32 a, tl_float32 b, tl_float32 x) { return a + (b - a) * x; }
Vec4 Mix(const Vec4& a, const Vec4& b, tl_float32 x) {
  return {Mix(a.x, b.x, x), Mix(a.y, b.y, x), Mix(a.z, b.z, x), Mix(a.w, b.w, x)};
}
// Angles in radians. Pitch 0 and yaw 0 point along +z, a positive pitch tilts towards -y, and yaw
// 90 degrees turns to +x. The w lane is 0 and free for the caller.
Vec4 Direction(tl_float32 pitch, tl_float32 yaw) {
  tl_float32 sp, cp, sy, cy;
  FastSinCos(&sp, &cp, pitch);
  FastSinCos(&sy, &cy, yaw);
  return {sy * cp, -sp, cp * cy, 0.0f};
}
// The row index of a 32-bit value: its low byte, none for a negative value.
tl_int32 RowIndex(tl_int32 row) { return row < 0 ? -1 : (row & 0xFF); }

// The blend rule shared by every kind: which side answers alone, or both.
enum class Side { kFrom, kTo, kBoth, kDefault };
// The rows are compared whole, before masking, so 0x0105 and 0x0205 count as different although
// both read row 5. At x <= 0 or with equal rows a null from hands over to to. At x >= 1 a null to
// means the default, even if from exists. In between both banks are needed.
Side Choose(const void* from, tl_int32 fromRow, const void* to, tl_int32 toRow, tl_float32 x) {
  if (fromRow == toRow || x <= 0.0f) {
    if (from) return Side::kFrom;
    return to ? Side::kTo : Side::kDefault;
  }
  if (x >= 1.0f) return to ? Side::kTo : Side::kDefault;
  return from && to ? Side::kBoth : Side::kDefault;
}

// The blends that one side answers alone (or the defaults): true when done.
template <class E, class V>
bool OneSide(const E* from, tl_int32 fromRow, const E* to, tl_int32 toRow, tl_float32 x, V* out,
             void (E::*get)(tl_int32, V*) const, void (*defaults)(V*)) {
  // The pair of bank and row that answers alone; get then reads it just as a direct query would,
  // so a blend that has reached its end equals the plain value.
  const E* only = nullptr;
  tl_int32 row = -1;
  switch (Choose(from, fromRow, to, toRow, x)) {
    case Side::kFrom:
      only = from;
      row = fromRow;
      break;
    case Side::kTo:
      only = to;
      row = toRow;
      break;
    case Side::kDefault:
      defaults(out);
      return true;
    case Side::kBoth:
      // Leaves out untouched; Choose gives this answer with both banks non-null, so the caller may
      // read through both pointers.
      return false;
  }
  if (only) {
    (only->*get)(row, out);
  } else {
    defaults(out);
  }
  return true;
}

// Start 0, a range of 1, percent 0 and black.
void DefaultFog(FogBankValue* out) { *out = {{0.0f, 1.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f}}; }

}  // namespace

// Reads four 16-bit fields, so the row must reach offset + 8: red, green, blue and an intensity in
// percent. 255, 128, 0 at 50 percent gives 0.5, about 0.251 and 0. Nothing is clamped, so 255 at
// 200 percent gives 2.
Vec4 DrawParamRowColour(const tl_uint8* row, tl_uint32 offset, tl_float32 w) {
  const double k = DrawParamRowS16(row, offset + 6) * 0.01;
  return {static_cast<tl_float32>(DrawParamRowS16(row, offset) * k / 255.0),
          static_cast<tl_float32>(DrawParamRowS16(row, offset + 2) * k / 255.0),
          static_cast<tl_float32>(DrawParamRowS16(row, offset + 4) * k / 255.0), w};
}

Vec4 DrawParamDirection(tl_float32 pitchDegrees, tl_float32 yawDegrees) {
  return Direction(pitchDegrees * kDegree, yawDegrees * kDegree);
}

// Blends pitch and yaw separately, each the short way round. From 350 to 10 degrees the difference
// of -340 wraps to 20, so x = 0.5 gives 360, which wraps to 0; a plain mix would pass through 180.
Vec4 DrawParamBlendDirection(tl_float32 p0, tl_float32 y0, tl_float32 p1, tl_float32 y1, tl_float32 x) {
  auto arc = [x](tl_float32 a, tl_float32 b) {
    // Radians first, as the wrap works around pi.
    a *= kDegree;
    b *= kDegree;
    return TLWrapAnglePi(a + TLWrapAnglePi(b - a) * x);
  };
  return Direction(arc(p0, p1), arc(y0, y1));
}

tl_int32 DrawParamBankEntity::GetRowCount() const { return ParamGetRowCount(image_); }

// ---- LOD

void LodBankEntity::GetParam(tl_int32 row, LodBankParam* out) const {
  // The row number is used unmasked here, unlike in the fog, light and scattering banks: 0x0102
  // asks for row 258. A negative row gets the defaults below.
  if (const tl_uint8* r = DrawParamBankRow(image_, row, 16)) {
    for (tl_uint32 i = 0; i < 4; ++i) out->v[i] = DrawParamRowF32(r, i * 4);
    return;
  }
  *out = {{5.0f, 1.0f, 20.0f, 2.0f}};
}

TLHG::HGEntity* LodBankEntitySeed::CreateEntity(TLHG::HGSystem* system, tl_uint32 handle) {
  return MakeEntity<LodBankEntity>(system, handle, image);
}

// ---- fog

void FogBankEntity::GetValue(tl_int32 row, FogBankValue* out) const {
  const tl_uint8* r = DrawParamBankRow(image_, RowIndex(row), 16);
  if (!r) return DefaultFog(out);
  const tl_float32 start = DrawParamRowS16(r, 0);
  const tl_float32 end = DrawParamRowS16(r, 2);
  const tl_float32 percent = Percent(DrawParamRowS16(r, 6));
  const Vec4 c = DrawParamRowColour(r, 8, 0.0f);
  *out = {{start, end - start, 0.0f, percent, c.x, c.y, c.z, percent}};
}

void FogBankEntity::LerpValue(const FogBankEntity* from, tl_int32 fromRow, const FogBankEntity* to, tl_int32 toRow,
                              tl_float32 x, FogBankValue* out) {
  if (OneSide(from, fromRow, to, toRow, x, out, &FogBankEntity::GetValue, &DefaultFog)) return;
  const tl_uint8* a = DrawParamBankRow(from->image_, RowIndex(fromRow), 16);
  const tl_uint8* b = DrawParamBankRow(to->image_, RowIndex(toRow), 16);
  // Both banks exist here, but either row may not. One missing row gives the defaults, not the row
  // that is present.
  if (!a || !b) return DefaultFog(out);
  // Start and end are mixed first and the range is taken from the results: 0 to 100 mixed halfway
  // with 100 to 300 gives start 50, end 200 and range 150.
  const tl_float32 start = Mix(DrawParamRowS16(a, 0), DrawParamRowS16(b, 0), x);
  const tl_float32 end = Mix(DrawParamRowS16(a, 2), DrawParamRowS16(b, 2), x);
  const tl_float32 percent = Mix(Percent(DrawParamRowS16(a, 6)), Percent(DrawParamRowS16(b, 6)), x);
  const Vec4 c = Mix(DrawParamRowColour(a, 8, 0.0f), DrawParamRowColour(b, 8, 0.0f), x);
  *out = {{start, end - start, 0.0f, percent, c.x, c.y, c.z, percent}};
}

TLHG::HGEntity* FogBankEntitySeed::CreateEntity(TLHG::HGSystem* system, tl_uint32 handle) {
  return MakeEntity<FogBankEntity>(system, handle, image);
}

// ---- light

namespace {

// The byte offsets of the value's ten vectors in a light row: directions (two angles)
// at 0, 12, 24 and 52; colours at 4, 16, 28, 36, 44 and 56.
struct LightSlot {
  bool direction;
  tl_uint32 offset;
};
// A direction takes 4 bytes and a colour 8, so these ten fields fill bytes 0 to 63 without a gap.
// The order is that of the output vectors, not of the row: the direction at 52 is vector 8.
constexpr LightSlot kLightSlots[10] = {{true, 0},   {true, 12},  {true, 24},  {false, 4},  {false, 16},
                                       {false, 28}, {false, 36}, {false, 44}, {true, 52},  {false, 56}};
// The two colours of the pair follow directly, up to byte 80, where the texture ids begin.
constexpr tl_uint32 kColour6 = 64, kColour7 = 72;

// Directions get +z, the same as pitch 0 and yaw 0. Colours get pure red with w 1, where a row's
// colour has w 0.
void DefaultLight(LightBankValue* out) {
  for (tl_uint32 i = 0; i < 10; ++i) {
    out->v[i] = kLightSlots[i].direction ? Vec4{0.0f, 0.0f, 1.0f, 0.0f} : Vec4{1.0f, 0.0f, 0.0f, 1.0f};
  }
}
void DefaultPair(LightBankColorPairValue* out) {
  for (Vec4& v : out->v) v = {1.0f, 0.0f, 0.0f, 0.0f};
}

}  // namespace

LightBankEntity::LightBankEntity(TLHG::HGSystem* owner, tl_uint32 handle, const tl_uint8* image,
                                 const tl_wchar prefix[3], const LightBankTexRecord* records)
    : DrawParamBankEntity(owner, handle, image), prefix_{prefix[0], prefix[1], prefix[2], 0}, records_(records) {}

// The single way to a light row in this class. The offsets belong to data version 4, so an image
// of another version counts as having no rows, and its readers fall back to their defaults.
const tl_uint8* LightBankEntity::Row(tl_int32 row) const {
  if (ParamGetDataVersion(image_) != 4) return nullptr;
  return DrawParamBankRow(image_, RowIndex(row), kRowSize);
}

void LightBankEntity::GetValue(tl_int32 row, LightBankValue* out) const {
  const tl_uint8* r = Row(row);
  if (!r) return DefaultLight(out);
  for (tl_uint32 i = 0; i < 10; ++i) {
    const LightSlot& s = kLightSlots[i];
    // The two angles of a direction are whole degrees, pitch first and yaw 2 bytes later.
    out->v[i] = s.direction ? DrawParamDirection(DrawParamRowS16(r, s.offset), DrawParamRowS16(r, s.offset + 2))
                            : DrawParamRowColour(r, s.offset, 0.0f);
  }
}

void LightBankEntity::LerpValue(const LightBankEntity* from, tl_int32 fromRow, const LightBankEntity* to,
                                tl_int32 toRow, tl_float32 x, LightBankValue* out) {
  if (OneSide(from, fromRow, to, toRow, x, out, &LightBankEntity::GetValue, &DefaultLight)) return;
  const tl_uint8* a = from->Row(fromRow);
  const tl_uint8* b = to->Row(toRow);
  if (!a || !b) return DefaultLight(out);
  for (tl_uint32 i = 0; i < 10; ++i) {
    const tl_uint32 o = kLightSlots[i].offset;
    // Directions are blended by angle and not by vector, so the result keeps unit length; colours
    // mix lane by lane.
    out->v[i] = kLightSlots[i].direction
                    ? DrawParamBlendDirection(DrawParamRowS16(a, o), DrawParamRowS16(a, o + 2), DrawParamRowS16(b, o),
                                              DrawParamRowS16(b, o + 2), x)
                    : Mix(DrawParamRowColour(a, o, 0.0f), DrawParamRowColour(b, o, 0.0f), x);
  }
}

// Writes the same two colours as both ends with factor 0 in w, so the layout matches that of
// LerpColorPair.
void LightBankEntity::GetColorPair(tl_int32 row, LightBankColorPairValue* out) const {
  const tl_uint8* r = Row(row);
  if (!r) return DefaultPair(out);
  out->v[0] = out->v[2] = DrawParamRowColour(r, kColour6, 0.0f);
  out->v[1] = out->v[3] = DrawParamRowColour(r, kColour7, 0.0f);
}

// Doesn't mix the colours: v[0] and v[1] hold the from row, v[2] and v[3] the to row, and the
// factor travels in the w of the last two. The mixing is left to whoever reads the value.
void LightBankEntity::LerpColorPair(const LightBankEntity* from, tl_int32 fromRow, const LightBankEntity* to,
                                    tl_int32 toRow, tl_float32 x, LightBankColorPairValue* out) {
  if (OneSide(from, fromRow, to, toRow, x, out, &LightBankEntity::GetColorPair, &DefaultPair)) return;
  const tl_uint8* a = from->Row(fromRow);
  const tl_uint8* b = to->Row(toRow);
  if (!a || !b) return DefaultPair(out);
  out->v[0] = DrawParamRowColour(a, kColour6, 0.0f);
  out->v[1] = DrawParamRowColour(a, kColour7, 0.0f);
  out->v[2] = DrawParamRowColour(b, kColour6, x);
  out->v[3] = DrawParamRowColour(b, kColour7, x);
}

// Field 0 is the diffuse texture, 1 to 4 the specular ones, with their ids from byte 80 on, 2
// bytes each: field 2 is read at 84.
TLHG::HGEntity* LightBankEntity::TextureOf(tl_int32 row, tl_int32 field) const {
  const tl_uint8* r = Row(row);
  if (!r || !records_) return nullptr;
  // The index can't be negative, since Row has already refused such rows. The record array needs
  // an entry for each row the image can return.
  const LightBankTexRecord& record = records_[RowIndex(row)];
  const tl_int32 id = DrawParamRowS16(r, 80 + static_cast<tl_uint32>(field) * 2);
  const tl_int32 recorded = field == 0 ? record.diffuseId : record.specularIds[field - 1];
  const TexHdlResCap* capsule = field == 0 ? record.diffuse : record.specular[field - 1];
  // The recorded texture counts only while its id equals the one in the row; after the row's id
  // changes, the old capsule is ignored and the answer is null.
  if (id != recorded || !capsule || !capsule->GetEntity()) return nullptr;
  return GetOwner()->GetEntityManager()->FindLiveEntity(capsule->GetEntity());
}

TLHG::HGEntity* LightBankEntity::GetDiffuseTexture(tl_int32 row) const { return TextureOf(row, 0); }

TLHG::HGEntity* LightBankEntity::GetSpecularTexture(tl_int32 row, tl_int32 index) const {
  // Shifts the index past the diffuse field, so 0 to 3 become fields 1 to 4.
  return index >= 0 && index < 4 ? TextureOf(row, index + 1) : nullptr;
}

// Builds the name from the id in the row, without asking whether that texture is loaded: prefix
// abc and id 7 give EnvDif_abc_007. Without a row the fixed name is used. A null or zero-length
// buffer is left alone.
void LightBankEntity::GetDiffuseName(tl_int32 row, tl_wchar* out, tl_int32 capacity) const {
  if (!out || capacity <= 0) return;
  if (const tl_uint8* r = Row(row)) {
    TLFormatW(out, capacity - 1, u"EnvDif_%s_%03d", prefix_, static_cast<tl_int32>(DrawParamRowS16(r, 80)));
  } else {
    TLFormatW(out, capacity - 1, u"%s", u"envLight");
  }
}

// An index outside 0 to 3 gets the fixed name, just as a missing row does.
void LightBankEntity::GetSpecularName(tl_int32 row, tl_int32 index, tl_wchar* out, tl_int32 capacity) const {
  if (!out || capacity <= 0) return;
  const tl_uint8* r = Row(row);
  if (r && index >= 0 && index < 4) {
    TLFormatW(out, capacity - 1, u"EnvSpc_%s_%03d", prefix_,
              static_cast<tl_int32>(DrawParamRowS16(r, 82 + static_cast<tl_uint32>(index) * 2)));
  } else {
    TLFormatW(out, capacity - 1, u"%s", u"envLightSpc");
  }
}

// Reads no row; the number alone is split in two: 120034 gives GI_EnvDif_abc_12_0034.
void LightBankEntity::GetGiDiffuseName(tl_int32 number, tl_wchar* out, tl_int32 capacity) const {
  if (out && capacity > 0) TLFormatW(out, capacity - 1, u"GI_EnvDif_%s_%02d_%04d", prefix_, number / 10000, number % 10000);
}

// Splits the number in the same way and appends the index without padding: 120034 with index 2
// gives GI_EnvSpc_abc_12_0034_2.
void LightBankEntity::GetGiSpecularName(tl_int32 number, tl_int32 index, tl_wchar* out, tl_int32 capacity) const {
  if (out && capacity > 0) {
    TLFormatW(out, capacity - 1, u"GI_EnvSpc_%s_%02d_%04d_%d", prefix_, number / 10000, number % 10000, index);
  }
}

TLHG::HGEntity* LightBankEntitySeed::CreateEntity(TLHG::HGSystem* system, tl_uint32 handle) {
  return MakeEntity<LightBankEntity>(system, handle, image, prefix, records);
}

// ---- lens flare

const tl_uint8* LensFlareBankEntity::GetRow(tl_uint32 row) const {
  if (row >= static_cast<tl_uint32>(GetRowCount())) return nullptr;
  return ParamGetRowAt(image_, static_cast<tl_int32>(row));
}

TLHG::HGEntity* LensFlareBankEntitySeed::CreateEntity(TLHG::HGSystem* system, tl_uint32 handle) {
  return MakeEntity<LensFlareBankEntity>(system, handle, image);
}

// ---- light scattering

LightScatteringBankEntity::LightScatteringBankEntity(TLHG::HGSystem* owner, tl_uint32 handle, const tl_uint8* image)
    : DrawParamBankEntity(owner, handle, image),
      k_{{0.00069715281f, 0.00117891375f, 0.00244459556f, 0.0f},
         {0.0000416082403f, 0.0000703612313f, 0.000145901038f, 0.0f},
         {0.00574059784f, 0.00739968708f, 0.0105143124f, 0.0f},
         {0.00133378757f, 0.00173445756f, 0.00249761902f, 0.0f}} {}

namespace {

// No row gives unit factors and black colours. The last vector points along +y with strength 1, as
// a row with pitch -90 and 100 percent would.
void DefaultScatteringValue(LightScatteringBankValue* out) {
  const Vec4 one = {1.0f, 1.0f, 1.0f, 1.0f}, zero = {0.0f, 0.0f, 0.0f, 0.0f};
  *out = {{one, zero, one, one, one, one, zero, {0.0f, 1.0f, 0.0f, 1.0f}}};
}

}  // namespace

// Fills v[0] and v[2] to v[5]; the callers add v[1], v[6] and v[7] from the row. m1 scales k_[0]
// and k_[1], m2 scales k_[2] and k_[3], and v[0] is the sum of the scaled k_[0] and k_[2].
void LightScatteringBankEntity::Compose(tl_float32 g, tl_float32 m1, tl_float32 m2,
                                        LightScatteringBankValue* out) const {
  const Vec4 s = {k_[0].x * m1 + k_[2].x * m2, k_[0].y * m1 + k_[2].y * m2, k_[0].z * m1 + k_[2].z * m2, 0.0f};
  out->v[0] = s;
  out->v[2] = {1.0f / s.x, 1.0f / s.y, 1.0f / s.z, 0.0f};
  out->v[3] = {1.0f - g * g, 1.0f + g, 2.0f * g, 0.0f};
  out->v[4] = {k_[1].x * m1, k_[1].y * m1, k_[1].z * m1, 0.0f};
  out->v[5] = {k_[3].x * m2, k_[3].y * m2, k_[3].z * m2, 0.0f};
}

void LightScatteringBankEntity::GetValue(tl_int32 row, LightScatteringBankValue* out) const {
  const tl_uint8* r = DrawParamBankRow(image_, RowIndex(row), kRowSize);
  if (!r) return DefaultScatteringValue(out);
  Compose(DrawParamRowF32(r, 16), DrawParamRowF32(r, 20), DrawParamRowF32(r, 24), out);
  out->v[1] = DrawParamRowColour(r, 30, 1.0f);
  // The w lane takes its own percentage at 28, apart from the colour's intensity at 12.
  out->v[6] = DrawParamRowColour(r, 6, Percent(DrawParamRowS16(r, 28)));
  Vec4 sun = DrawParamDirection(DrawParamRowS16(r, 0), DrawParamRowS16(r, 2));
  // The direction leaves w at 0, so the strength is set after it.
  sun.w = Percent(DrawParamRowS16(r, 4));
  out->v[7] = sun;
}

void LightScatteringBankEntity::LerpValue(const LightScatteringBankEntity* from, tl_int32 fromRow,
                                          const LightScatteringBankEntity* to, tl_int32 toRow, tl_float32 x,
                                          LightScatteringBankValue* out) {
  if (OneSide(from, fromRow, to, toRow, x, out, &LightScatteringBankEntity::GetValue, &DefaultScatteringValue)) return;
  const tl_uint8* a = DrawParamBankRow(from->image_, RowIndex(fromRow), kRowSize);
  const tl_uint8* b = DrawParamBankRow(to->image_, RowIndex(toRow), kRowSize);
  if (!a || !b) return DefaultScatteringValue(out);
  // Blends a float field; p below does the same for a percentage.
  auto f = [a, b, x](tl_uint32 o) { return Mix(DrawParamRowF32(a, o), DrawParamRowF32(b, o), x); };
  auto p = [a, b, x](tl_uint32 o) {
    return Mix(Percent(DrawParamRowS16(a, o)), Percent(DrawParamRowS16(b, o)), x);
  };
  // The three inputs are blended before Compose, because its reciprocals don't mix linearly: sums
  // of 1 and 3 meet at 2, whose reciprocal is 0.5, while averaging 1 and 1/3 would give about
  // 0.667. The from bank's k_ serves both rows.
  from->Compose(f(16), f(20), f(24), out);
  out->v[1] = Mix(DrawParamRowColour(a, 30, 1.0f), DrawParamRowColour(b, 30, 1.0f), x);
  Vec4 c0 = Mix(DrawParamRowColour(a, 6, 0.0f), DrawParamRowColour(b, 6, 0.0f), x);
  c0.w = p(28);
  out->v[6] = c0;
  Vec4 sun = DrawParamBlendDirection(DrawParamRowS16(a, 0), DrawParamRowS16(a, 2), DrawParamRowS16(b, 0),
                                     DrawParamRowS16(b, 2), x);
  sun.w = p(4);
  out->v[7] = sun;
}

// Goes through GetValue, so the low byte picks the row and a missing one gives the defaults. A row
// above 0x7FFFFFFF turns negative in the cast and gets them too.
void LightScatteringBankEntity::ConvertScatteringRow(tl_uint32 row, ScatteringValues* out) const {
  LightScatteringBankValue v;
  GetValue(static_cast<tl_int32>(row), &v);
  for (tl_uint32 i = 0; i < 8; ++i) out->v[i] = v.v[i];
}

TLHG::HGEntity* LightScatteringBankEntitySeed::CreateEntity(TLHG::HGSystem* system, tl_uint32 handle) {
  return MakeEntity<LightScatteringBankEntity>(system, handle, image);
}

// ---- point lights

tl_float32 PointLightBankEntity::GetFarRange(tl_int32 row) const {
  const tl_uint8* r = DrawParamBankRow(image_, RowIndex(row), kRowSize);
  return r ? DrawParamRowF32(r, 4) : 0.0f;
}

TLHG::HGEntity* PointLightBankEntitySeed::CreateEntity(TLHG::HGSystem* system, tl_uint32 handle) {
  return MakeEntity<PointLightBankEntity>(system, handle, image);
}

}  // namespace NS_ZARN
