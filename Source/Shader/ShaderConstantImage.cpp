/*
 * These constant blocks hold a float copy of their shader registers and skip a setter's values
 * when the compared part already matches that copy. A constructor hands the base class a row table
 * and the address of its Values struct; setters then name a value by row number plus a float
 * offset inside it, so table order and the row numbers used in the setters must stay in step. The
 * image-filter block also derives a colour matrix from gain and contrast, and remembers both
 * inputs to skip the work when they repeat. Constructors write start values straight into the
 * copy, so the first setter calls are compared with those.
 */
#include "Source/Shader/ShaderConstantImage.h"

#include <cmath>

#include "ClassLibrary/Core/System/TLTrace.h"
#include "Math/Matrix.h"
#include "Source/Draw/ZarnEntityFactory.h"
#include "Source/Shader/ShaderConstantTable.h"

namespace NS_ZARN {

using namespace constant_table;

GW_IMPLEMENT_CONSTANT(ShaderConstant_ToneMapEntity)
GW_IMPLEMENT_CONSTANT(ShaderConstant_Normal2AlphaParamEntity)
GW_IMPLEMENT_CONSTANT(ShaderConstant_DofParamEntity)
GW_IMPLEMENT_CONSTANT(ShaderConstant_WaterEntity)
GW_IMPLEMENT_CONSTANT_OPERATION(ToneMap)
GW_IMPLEMENT_CONSTANT_OPERATION(Normal2AlphaParam)
GW_IMPLEMENT_CONSTANT_OPERATION(DofParam)
GW_IMPLEMENT_CONSTANT_OPERATION(Water)

namespace {

using Tone = ShaderConstant_ToneMapEntity;
// A row names the member of Values, its kind, its length in registers, then the first vertex and
// the first pixel register; -1 means that stage does not receive the value.
const ConstantValue kTone[] = {GW_VALUE(Tone, tone, kVectors, 1, -1, 135)};

using Normal = ShaderConstant_Normal2AlphaParamEntity;
const ConstantValue kNormal[] = {GW_VALUE(Normal, params, kVectors, 1, -1, 176)};

using Dof = ShaderConstant_DofParamEntity;
// Each name is the index of its row in kDof, so a row added or moved there must be added or moved
// here as well. kC1 comes last although c1 sits next to c0 in Values: rows find their data by
// member name, so just these two lists have to agree.
enum DofValue : tl_uint32 { kA, kB, kC0, kD, kE, kF, kG, kH, kI, kJ, kColour, kK0, kK1, kL0, kL1, kC1 };
// The pixel ranges join without a gap: g takes sixteen registers from c22 and ends at c37, and h
// starts at c38. Lengthening an array would run into the registers of the next value.
const ConstantValue kDof[] = {
    GW_VALUE(Dof, a, kVectors, 4, -1, 7),    GW_VALUE(Dof, b, kVectors, 2, -1, 66),
    GW_VALUE(Dof, c0, kVectors, 1, -1, 11),  GW_VALUE(Dof, d, kVectors, 1, 12, 12),
    GW_VALUE(Dof, e, kVectors, 8, -1, 13),   GW_VALUE(Dof, f, kVectors, 1, -1, 21),
    GW_VALUE(Dof, g, kVectors, 16, -1, 22),  GW_VALUE(Dof, h, kVectors, 16, -1, 38),
    GW_VALUE(Dof, i, kVectors, 4, -1, 54),   GW_VALUE(Dof, j, kMatrix44, 4, -1, 58),
    GW_VALUE(Dof, colourMatrix, kMatrix44, 4, -1, 62), GW_VALUE(Dof, k0, kVectors, 1, 68, -1),
    GW_VALUE(Dof, k1, kVectors, 1, -1, 68),  GW_VALUE(Dof, l0, kVectors, 1, -1, 69),
    GW_VALUE(Dof, l1, kVectors, 1, -1, 70),  GW_VALUE(Dof, c1, kVectors, 1, -1, 71),
};

using Water = ShaderConstant_WaterEntity;
// W1..W21 in order: (vertex, pixel).
const ConstantValue kWater[] = {
    GW_VALUE(Water, w[0], kVectors, 1, -1, 124),  GW_VALUE(Water, w[1], kVectors, 1, -1, 125),
    GW_VALUE(Water, w[2], kVectors, 1, -1, 126),  GW_VALUE(Water, w[3], kVectors, 1, -1, 127),
    GW_VALUE(Water, w[4], kVectors, 1, -1, 128),  GW_VALUE(Water, w[5], kVectors, 1, -1, 129),
    GW_VALUE(Water, w[6], kVectors, 1, -1, 130),  GW_VALUE(Water, w[7], kVectors, 1, -1, 131),
    GW_VALUE(Water, w[8], kVectors, 1, -1, 132),  GW_VALUE(Water, w[9], kVectors, 1, 141, -1),
    GW_VALUE(Water, w[10], kVectors, 1, -1, 134), GW_VALUE(Water, w[11], kVectors, 1, 142, 163),
    GW_VALUE(Water, w[12], kVectors, 1, -1, 164), GW_VALUE(Water, w[13], kVectors, 1, -1, 169),
    GW_VALUE(Water, w[14], kVectors, 1, -1, 170), GW_VALUE(Water, w[15], kVectors, 1, 143, -1),
    GW_VALUE(Water, w[16], kVectors, 1, -1, 171), GW_VALUE(Water, w[17], kVectors, 1, 144, -1),
    GW_VALUE(Water, w[18], kVectors, 1, 145, -1), GW_VALUE(Water, w[19], kVectors, 1, -1, 172),
    GW_VALUE(Water, w[20], kVectors, 1, -1, 173),
};
// The count is written with its class name because the bare kVectors in the rows is the kind of
// value, not this 21.
static_assert(sizeof kWater / sizeof kWater[0] == ShaderConstant_WaterEntity::kVectors, "one row per vector");

// Rotation about a unit axis (row vectors), as the 4x4 axis rotation of the math library
// would give it.
void RotationAxis(Mtx44* out, tl_float32 x, tl_float32 y, tl_float32 z, tl_float32 angle) {
  // The axis may have any length except zero, since it is divided by its length here. The angle is
  // in radians.
  const tl_float32 length = std::sqrt(x * x + y * y + z * z);
  x /= length;
  y /= length;
  z /= length;
  // About (1, 1, 1) by 120 degrees, c is -0.5, s about 0.866 and t 1.5, so the first row comes out
  // as (0, 1, 0): with row vectors, pure red turns into pure green.
  const tl_float32 c = std::cos(angle), s = std::sin(angle), t = 1.0f - c;
  Mtx44SetIdentity(out);
  out->m[0][0] = t * x * x + c;
  out->m[0][1] = t * x * y + s * z;
  out->m[0][2] = t * x * z - s * y;
  out->m[1][0] = t * x * y - s * z;
  out->m[1][1] = t * y * y + c;
  out->m[1][2] = t * y * z + s * x;
  out->m[2][0] = t * x * z + s * y;
  out->m[2][1] = t * y * z - s * x;
  out->m[2][2] = t * z * z + c;
}

}  // namespace

void ComputeColorCorrection(const Vec4& gain, const Vec4& contrast, Mtx44* out) {
  Mtx44 s, q, t, h, a, b;
  Mtx44Scale(&s, gain.x, gain.y, gain.z);
  // Contrast scales around mid grey: shift by -0.5, scale, shift back. With a contrast of 2, 0.75
  // becomes 0.25 * 2 + 0.5 = 1.0, while 0.5 stays put. The shift sits in the matrix's translation,
  // so the colour needs a fourth component of 1.
  Mtx44Translation(&a, -0.5f, -0.5f, -0.5f);
  Mtx44Scale(&b, contrast.x, contrast.y, contrast.z);
  Mtx44Multiply(&q, &a, &b);
  Mtx44Translation(&a, 0.5f, 0.5f, 0.5f);
  Mtx44Multiply(&q, &q, &a);
  // Saturation mixes a colour with its weighted brightness. At 1 the matrix is the identity; at 0
  // pure red becomes 0.3086 in all three channels. The weights add up to 1, so greys keep their
  // value at any saturation.
  const double sat = gain.w, u = 1.0 - sat;
  const double weights[3] = {0.3086f, 0.6094f, 0.0820f};
  Mtx44SetIdentity(&t);
  for (int r = 0; r < 3; ++r) {
    for (int c = 0; c < 3; ++c) {
      const double product = weights[r] * u;
      t.m[r][c] = static_cast<tl_float32>(r == c ? sat + product : product);
    }
  }
  // Hue turns the colour about the grey diagonal, which leaves equal red, green and blue
  // unchanged. The factor converts degrees to radians.
  RotationAxis(&h, 1.0f, 1.0f, 1.0f, contrast.w * 0.017453292f);
  // With row vectors the leftmost matrix acts first: gain, then contrast, saturation and hue.
  // Swapping factors changes the result, since contrast moves its pivot away from zero and gain
  // does not.
  Mtx44Multiply(out, &s, &q);
  Mtx44Multiply(out, out, &t);
  Mtx44Multiply(out, out, &h);
}

ShaderConstant_ToneMapEntity::ShaderConstant_ToneMapEntity(TLHG::HGSystem* owner, tl_uint32 handle)
    : ZarnShaderConstantEntity(owner, handle, kTone, Count(kTone), Base(&v_)) {
  // The start value has the form (a, b, a, 1) for a = b = 0. It must, because SetToneMap(0, 0) on
  // a new block finds no difference and stores nothing.
  ConstantSet4(v_.tone, 0, 0, 0, 1);
}

void ShaderConstant_ToneMapEntity::SetToneMap(tl_float32 a, tl_float32 b) {
  const tl_float32 v[4] = {a, b, a, 1.0f};
  // Comparing two floats is enough: the third repeats a and the fourth is constant.
  if (!Differs(0, 0, v, 2)) return;
  Store(0, 0, v, 4);
}

ShaderConstant_Normal2AlphaParamEntity::ShaderConstant_Normal2AlphaParamEntity(TLHG::HGSystem* owner,
                                                                               tl_uint32 handle)
    : ZarnShaderConstantEntity(owner, handle, kNormal, Count(kNormal), Base(&v_)) {
  ConstantSet4(v_.params, 0, 0, 0, 0);
}

void ShaderConstant_Normal2AlphaParamEntity::SetParams(tl_float32 a, tl_float32 b) {
  const tl_float32 v[4] = {a, b, 0.0f, 0.0f};
  if (!Differs(0, 0, v, 2)) return;
  Store(0, 0, v, 4);
}

ShaderConstant_DofParamEntity::ShaderConstant_DofParamEntity(TLHG::HGSystem* owner, tl_uint32 handle)
    : ZarnShaderConstantEntity(owner, handle, kDof, Count(kDof), Base(&v_)) {
  // Values is cleared as one flat run of floats, which works as long as it holds nothing but float
  // arrays. Offset 12 below is the fourth A vector.
  tl_float32* all = Base(&v_);
  for (tl_uint32 i = 0; i < sizeof v_ / sizeof(tl_float32); ++i) all[i] = 0.0f;
  ConstantSet4(v_.a + 12, 0, 1, 0, 0);
  ConstantSetIdentity44(v_.j);
  Mtx44 m;
  // The matrix has to be built from the same zero gain_ and contrast_ that SetColorCorrection
  // compares with; otherwise its early return would leave a matrix that does not belong to them.
  ComputeColorCorrection(gain_, contrast_, &m);
  for (int i = 0; i < 16; ++i) v_.colourMatrix[i] = F(m)[i];
}

void ShaderConstant_DofParamEntity::SetVectorA(tl_uint32 index, const Vec4& v) {
  if (!IndexInRange("ShaderConstant_DofParamEntity::SetVectorA", index, 4)) return;
  Change(kA, index * 4, F(v), 4);
}

void ShaderConstant_DofParamEntity::SetVectorB(tl_uint32 index, const Vec4& v) {
  if (!IndexInRange("ShaderConstant_DofParamEntity::SetVectorB", index, 2)) return;
  Change(kB, index * 4, F(v), 4);
}

void ShaderConstant_DofParamEntity::SetVectorD(const Vec4& v) { Change(kD, 0, F(v), 4); }
void ShaderConstant_DofParamEntity::SetVectorF(const Vec4& v) { Change(kF, 0, F(v), 4); }

void ShaderConstant_DofParamEntity::SetVectorI(tl_uint32 index, const Vec4& v) {
  if (!IndexInRange("ShaderConstant_DofParamEntity::SetVectorI", index, 4)) return;
  Change(kI, index * 4, F(v), 4);
}

// The arguments are row numbers, so the two registers need not be neighbours: c0 is row 2 and c1
// row 15.
void ShaderConstant_DofParamEntity::SetPair(tl_uint32 first, tl_uint32 second, const Vec4& a, const Vec4& b) {
  if (!Differs(first, 0, F(a), 4) && !Differs(second, 0, F(b), 4)) return;
  Store(first, 0, F(a), 4);
  Store(second, 0, F(b), 4);
}

void ShaderConstant_DofParamEntity::SetPairC(const Vec4& c0, const Vec4& c1) { SetPair(kC0, kC1, c0, c1); }
void ShaderConstant_DofParamEntity::SetPairK(const Vec4& k0, const Vec4& k1) { SetPair(kK0, kK1, k0, k1); }
void ShaderConstant_DofParamEntity::SetPairL(const Vec4& l0, const Vec4& l1) { SetPair(kL0, kL1, l0, l1); }

// Unlike SetPair, an element that differs does not cause its equal neighbours to be stored.
void ShaderConstant_DofParamEntity::SetArray(tl_uint32 value, const Vec4* v, tl_uint32 count) {
  for (tl_uint32 i = 0; i < count; ++i) Change(value, i * 4, F(v[i]), 4);
}

void ShaderConstant_DofParamEntity::SetArrayE(const Vec4 v[8]) { SetArray(kE, v, 8); }
void ShaderConstant_DofParamEntity::SetArrayG(const Vec4 v[16]) { SetArray(kG, v, 16); }

void ShaderConstant_DofParamEntity::SetArrayH(const Vec4* v, tl_uint32 count) {
  // h has room for sixteen vectors, so a larger count would write past it. With a smaller count
  // the remaining vectors keep their earlier values.
  if (count > 16) {
    TLTrace("ShaderConstant_DofParamEntity::SetArrayH: %u vectors; the first 16 are taken", count);
    count = 16;
  }
  SetArray(kH, v, count);
}

void ShaderConstant_DofParamEntity::SetMatrixJ(const Mtx44& m) { Change(kJ, 0, F(m), 16); }

void ShaderConstant_DofParamEntity::SetColorCorrection(const Vec4& gain, const Vec4& contrast) {
  // This test saves building the matrix; Change then compares the result too. Different inputs can
  // give the same matrix: with all three contrasts at 0, the colour gains drop out.
  if (gain_.Vec4Equal(&gain) && contrast_.Vec4Equal(&contrast)) return;
  gain_ = gain;
  contrast_ = contrast;
  Mtx44 m;
  ComputeColorCorrection(gain, contrast, &m);
  Change(kColour, 0, F(m), 16);
}

ShaderConstant_WaterEntity::ShaderConstant_WaterEntity(TLHG::HGSystem* owner, tl_uint32 handle)
    : ZarnShaderConstantEntity(owner, handle, kWater, Count(kWater), Base(&v_)) {
  for (auto& w : v_.w) ConstantSet4(w, 0, 0, 0, 0);
}

// Numbers start at 1 and rows at 0. Number 0 wraps to the largest unsigned value and so fails the
// same range check as 22 does.
void ShaderConstant_WaterEntity::SetVector(tl_uint32 number, const Vec4& v) {
  if (!IndexInRange("ShaderConstant_WaterEntity::SetVector", number - 1, kVectors)) return;
  Change(number - 1, 0, F(v), 4);
}

void ShaderConstant_WaterEntity::SetVectorByFirst(tl_uint32 number, const Vec4& v) {
  if (!IndexInRange("ShaderConstant_WaterEntity::SetVectorByFirst", number - 1, kVectors)) return;
  // With (1, 2, 3, 4) held, passing (1, 9, 9, 9) stores nothing, while (2, 2, 3, 4) stores all
  // four components. Callers must not rely on a change in y, z or w alone getting through.
  if (Differs(number - 1, 0, F(v), 1)) Store(number - 1, 0, F(v), 4);
}

// The rows are the vector numbers less one. Row 11 names both a vertex and a pixel register, so
// one change serves both stages. The two vectors are compared separately.
void ShaderConstant_WaterEntity::SetSceneColors(const Vec4& w12, const Vec4& w13) {
  Change(11, 0, F(w12), 4);
  Change(12, 0, F(w13), 4);
}

void ShaderConstant_WaterEntity::SetVectors6To8(const Vec4& w6, const Vec4& w7, const Vec4& w8) {
  Change(5, 0, F(w6), 4);
  Change(6, 0, F(w7), 4);
  Change(7, 0, F(w8), 4);
}

void ShaderConstant_WaterEntity::SetVectors18And19(const Vec4& w18, const Vec4& w19) {
  Change(17, 0, F(w18), 4);
  Change(18, 0, F(w19), 4);
}

}  // namespace NS_ZARN
