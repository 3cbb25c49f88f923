/*
 * Lighting, fog and scattering values are kept as float copies of shader registers and reach them
 * either through direct setters or from parameter banks. A bank update splits an id into a slot
 * and a row, falls back to slot 11 when needed, converts one row or blends two, and passes the
 * result through the same setters. For a single id the light, fog and scattering blocks remember
 * where their values came from and skip a repeated load. Setters that change such values drop that
 * memory, so an update must record its source after calling them.
 */
#include "Source/Shader/ShaderConstantLight.h"

#include "ApplicationLibrary/ViviDizorera/HGEntityManager.h"
#include "ApplicationLibrary/ViviDizorera/HGSystem.h"
#include "ClassLibrary/Core/System/TLTrace.h"
#include "Source/Draw/ZarnEntityFactory.h"
#include "Source/Shader/ShaderConstantTable.h"

namespace NS_ZARN {

using namespace constant_table;

GW_IMPLEMENT_CONSTANT(ShaderConstant_DirLightEntity)
GW_IMPLEMENT_CONSTANT(ShaderConstant_PointLightEntity)
GW_IMPLEMENT_CONSTANT(ShaderConstant_FogEntity)
GW_IMPLEMENT_CONSTANT(ShaderConstant_LightScatteringEntity)
GW_IMPLEMENT_CONSTANT(ShaderConstant_SfxEntity)
GW_IMPLEMENT_CONSTANT_OPERATION(DirLight)
GW_IMPLEMENT_CONSTANT_OPERATION(PointLight)
GW_IMPLEMENT_CONSTANT_OPERATION(Fog)
GW_IMPLEMENT_CONSTANT_OPERATION(LightScattering)
GW_IMPLEMENT_CONSTANT_OPERATION(Sfx)

namespace {


using Dir = ShaderConstant_DirLightEntity;
// The order must match the rows of kDir, as the setters pass these names as row numbers.
enum DirValue : tl_uint32 {
  kDirections, kColours, kPair, kFourthDirection, kFourthColour, kExtra0, kExtra1, kExtra2, kExtra3, kMaterial,
  kColourMultiplier, kTexScroll, kShadowMatrix, kCascades, kCascadeParams, kShadowVector, kSecondShadowVector, kC122,
  kSplits, kC156, kC174, kC182,
};
// The extra colours are not in register order: extra 2 and 3 go to c84 and c85, 0 and 1 to c86 and
// c87. The cascades take sixteen registers from c140, four for each of four matrices, and end
// right before c156.
const ConstantValue kDir[] = {
    GW_VALUE(Dir, directions, kVectors, 3, -1, 92),      GW_VALUE(Dir, colours, kVectors, 3, -1, 95),
    GW_VALUE(Dir, pair, kVectors, 2, -1, 98),            GW_VALUE(Dir, fourthDirection, kVectors, 1, -1, 88),
    GW_VALUE(Dir, fourthColour, kVectors, 1, -1, 89),    GW_VALUE(Dir, extra[0], kVectors, 1, -1, 86),
    GW_VALUE(Dir, extra[1], kVectors, 1, -1, 87),        GW_VALUE(Dir, extra[2], kVectors, 1, -1, 84),
    GW_VALUE(Dir, extra[3], kVectors, 1, -1, 85),        GW_VALUE(Dir, material, kVectors, 3, -1, 100),
    GW_VALUE(Dir, colourMultiplier, kVectors, 1, -1, 139), GW_VALUE(Dir, texScroll, kVectors, 3, 246, -1),
    GW_VALUE(Dir, shadowMatrix, kMatrix44, 4, 137, -1),  GW_VALUE(Dir, cascades, kMatrix44, 16, -1, 140),
    GW_VALUE(Dir, cascadeParams, kVectors, 4, -1, 157),  GW_VALUE(Dir, shadowVector, kVectors, 1, -1, 121),
    GW_VALUE(Dir, secondShadowVector, kVectors, 1, -1, 175), GW_VALUE(Dir, c122, kVectors, 1, -1, 122),
    GW_VALUE(Dir, splits, kVectors, 1, -1, 123),         GW_VALUE(Dir, c156, kVectors, 1, -1, 156),
    GW_VALUE(Dir, c174, kVectors, 1, -1, 174),           GW_VALUE(Dir, c182, kVectors, 1, -1, 182),
};

using Point = ShaderConstant_PointLightEntity;
// Light i is split over two ranges: its first vector goes to c112 + i and its second to c116 + i.
const ConstantValue kPoint[] = {GW_VALUE(Point, first, kVectors, 4, -1, 112),
                                GW_VALUE(Point, second, kVectors, 4, -1, 116)};

using Fog = ShaderConstant_FogEntity;
const ConstantValue kFog[] = {GW_VALUE(Fog, range, kFogRange, 1, 128, -1), GW_VALUE(Fog, colour, kVectors, 1, -1, 103)};

using Scattering = ShaderConstant_LightScatteringEntity;
const ConstantValue kScattering[] = {GW_VALUE(Scattering, vectors, kVectors, 8, 129, 104)};

using Sfx = ShaderConstant_SfxEntity;
// The scattering row names vertex c129 to c136, the same registers as kScattering, but has no
// pixel registers. The two blocks therefore stand for the same vertex values while holding
// separate copies.
const ConstantValue kSfx[] = {GW_VALUE(Sfx, effect0, kVectors, 1, 158, -1), GW_VALUE(Sfx, effect1, kVectors, 1, 159, -1),
                              GW_VALUE(Sfx, scattering, kVectors, 8, 129, -1)};


// Fills 32 floats, eight vectors of four lanes, from DefaultScattering, so a new block starts with
// exactly what a later reset to the defaults would write.
void SetDefaultScattering(tl_float32* v) {
  ScatteringValues d;
  DefaultScattering(&d);
  for (tl_uint32 i = 0; i < 8; ++i) {
    for (int c = 0; c < 4; ++c) v[i * 4 + c] = d.v[i].Lane(c);
  }
}

// Brightness scaling leaves w alone, so whatever a colour carries there is not dimmed.
Vec4 Scaled(const Vec4& colour, tl_float32 s) { return {colour.x * s, colour.y * s, colour.z * s, colour.w}; }

// The low byte of an id is its row: 0x0305 means row 5. A negative id keeps its low byte too, so
// -1 gives row 255.
tl_uint32 RowOf(tl_int16 id) { return static_cast<tl_uint32>(id) & 0xFFu; }

}  // namespace

// The shared default set: both constructors, ClearScattering and the Sfx block's fallback take it
// from here, so clearing a new Sfx block finds no difference and stores nothing.
void DefaultScattering(ScatteringValues* out) {
  const Vec4 one = {1, 1, 1, 1}, zero = {0, 0, 0, 0};
  out->v[0] = one;
  out->v[1] = zero;
  for (int i = 2; i <= 5; ++i) out->v[i] = one;
  out->v[6] = zero;
  out->v[7] = {0, 1, 0, 1};
}

// Finds the bank for the id's high byte, while RowOf takes the low byte on its own. The row is not
// adjusted on a fallback: if slot 3 has no bank of this kind, id 0x0305 reads row 5 of slot 11.
// Null comes back when slot 11 has nothing suitable either.
const void* FindParamBank(const ShaderParamBankTable& banks, tl_int16 id, DrawParamBankKind kind) {
  // Bits 8 to 14 hold the slot, so it can reach 127 although slots end at 11. Id 0x0C02 gives slot
  // 12, skips the first lookup and goes on to slot 11, where negative ids start.
  const tl_uint32 slot = id < 0 ? 11u : (static_cast<tl_uint32>(id) >> 8) & 0x7Fu;
  if (slot <= 11) {
    if (const void* b = banks.GetBank(slot, kind)) return b;
  }
  if (const void* b = banks.GetBank(11, kind)) return b;
  // A second-light request ends at the ordinary light bank of slot 11; the light bank in the id's
  // own slot is not tried.
  if (kind == DrawParamBankKind::kSecondLight) return banks.GetBank(11, DrawParamBankKind::kLight);
  return nullptr;
}

// Directional lights.

ShaderConstant_DirLightEntity::ShaderConstant_DirLightEntity(TLHG::HGSystem* owner, tl_uint32 handle)
    : ZarnShaderConstantEntity(owner, handle, kDir, Count(kDir), Base(&v_)) {
  // Clearing the struct as one run of floats needs Values to hold only floats. What must not start
  // at zero is set afterwards: directions along z, white material vectors and multiplier, and
  // identity matrices.
  tl_float32* all = Base(&v_);
  for (tl_uint32 i = 0; i < sizeof v_ / sizeof(tl_float32); ++i) all[i] = 0.0f;
  for (tl_uint32 i = 0; i < 3; ++i) ConstantSet4(v_.directions + i * 4, 0, 0, 1, 0);
  ConstantSet4(v_.fourthDirection, 0, 0, 1, 0);
  for (tl_uint32 i = 0; i < 3; ++i) ConstantSet4(v_.material + i * 4, 1, 1, 1, 1);
  ConstantSet4(v_.colourMultiplier, 1, 1, 1, 1);
  ConstantSetIdentity44(v_.shadowMatrix);
  for (tl_uint32 k = 0; k < 4; ++k) ConstantSetIdentity44(v_.cascades + k * 16);
  ConstantSet4(v_.secondShadowVector, 1, 0, 0, 0);
}

// An index past 2 is dropped without a trace, unlike in the cascade setters.
void ShaderConstant_DirLightEntity::SetLight(tl_uint32 index, const Vec4& direction, const Vec4& colour) {
  if (index >= 3) return;
  // Direction and colour travel together: if either differs, both are stored, so one light's two
  // halves are written in the same call.
  if (!Differs(kDirections, index * 4, F(direction), 4) && !Differs(kColours, index * 4, F(colour), 4)) return;
  Store(kDirections, index * 4, F(direction), 4);
  Store(kColours, index * 4, F(colour), 4);
  // After a direct change the values no longer belong to the bank row Update remembers, so its
  // shortcut must not skip the next load.
  Forget();
}

void ShaderConstant_DirLightEntity::SetColorPair(const Vec4& a, const Vec4& b) {
  if (!Differs(kPair, 0, F(a), 4) && !Differs(kPair, 4, F(b), 4)) return;
  Store(kPair, 0, F(a), 4);
  Store(kPair, 4, F(b), 4);
  Forget();
}

void ShaderConstant_DirLightEntity::SetFourthLight(const Vec4& direction, const Vec4& colour) {
  if (!Differs(kFourthDirection, 0, F(direction), 4) && !Differs(kFourthColour, 0, F(colour), 4)) return;
  Store(kFourthDirection, 0, F(direction), 4);
  Store(kFourthColour, 0, F(colour), 4);
  Forget();
}

void ShaderConstant_DirLightEntity::SetExtraColor0(const Vec4& v) { Change(kExtra0, 0, F(v), 4); }
void ShaderConstant_DirLightEntity::SetExtraColor1(const Vec4& v) { Change(kExtra1, 0, F(v), 4); }
void ShaderConstant_DirLightEntity::SetExtraColor2(const Vec4& v) { Change(kExtra2, 0, F(v), 4); }
void ShaderConstant_DirLightEntity::SetExtraColor3(const Vec4& v) { Change(kExtra3, 0, F(v), 4); }
void ShaderConstant_DirLightEntity::SetMaterialVector0(const Vec4& v) { Change(kMaterial, 0, F(v), 4); }
void ShaderConstant_DirLightEntity::SetMaterialVector1(const Vec4& v) { Change(kMaterial, 4, F(v), 4); }

// The third material vector starts as (1, 1, 1, 1) and is written here as (s, s, s, 1). Its first
// float therefore stands for the whole vector, and comparing that one is enough.
void ShaderConstant_DirLightEntity::SetMaterialVector2(tl_float32 s) {
  if (!Differs(kMaterial, 8, &s, 1)) return;
  const tl_float32 v[4] = {s, s, s, 1.0f};
  Store(kMaterial, 8, v, 4);
}

void ShaderConstant_DirLightEntity::SetColorMultiplier(const Vec4& v) { Change(kColourMultiplier, 0, F(v), 4); }

void ShaderConstant_DirLightEntity::SetTexScroll(tl_uint32 index, const Vec4& v) {
  if (index >= 3) return;
  Change(kTexScroll, index * 4, F(v), 4);
}

void ShaderConstant_DirLightEntity::SetShadowMatrix(const Mtx44& m) { Change(kShadowMatrix, 0, F(m), 16); }

// A matrix takes 16 floats or four registers: index 2 starts at float 32, which is pixel c148.
void ShaderConstant_DirLightEntity::SetCascadeShadowMatrix(tl_uint32 index, const Mtx44& m) {
  if (!IndexInRange("ShaderConstant_DirLightEntity::SetCascadeShadowMatrix", index, 4)) return;
  Change(kCascades, index * 16, F(m), 16);
}

// Both vectors are stored when either differs. Update writes no shadow values, so there is no
// remembered source to drop here.
void ShaderConstant_DirLightEntity::SetShadowVectors(const Vec4& c121, const Vec4& c175) {
  if (!Differs(kShadowVector, 0, F(c121), 4) && !Differs(kSecondShadowVector, 0, F(c175), 4)) return;
  Store(kShadowVector, 0, F(c121), 4);
  Store(kSecondShadowVector, 0, F(c175), 4);
}

void ShaderConstant_DirLightEntity::SetShadowSplits(const Vec4& v) { Change(kSplits, 0, F(v), 4); }

void ShaderConstant_DirLightEntity::SetCascadeParam(tl_uint32 index, const Vec4& v) {
  if (!IndexInRange("ShaderConstant_DirLightEntity::SetCascadeParam", index, 4)) return;
  Change(kCascadeParams, index * 4, F(v), 4);
}

void ShaderConstant_DirLightEntity::SetVectorC122(const Vec4& v) { Change(kC122, 0, F(v), 4); }
void ShaderConstant_DirLightEntity::SetVectorC156(const Vec4& v) { Change(kC156, 0, F(v), 4); }
void ShaderConstant_DirLightEntity::SetVectorC174(const Vec4& v) { Change(kC174, 0, F(v), 4); }
void ShaderConstant_DirLightEntity::SetVectorC182(const Vec4& v) { Change(kC182, 0, F(v), 4); }

void ShaderConstant_DirLightEntity::UpdateFromLightBank(const ShaderParamBankTable& banks,
                                                        const ShaderParamBlend& blend, tl_float32 scale) {
  Update(banks, blend, scale, kSourceLightBank);
}

void ShaderConstant_DirLightEntity::UpdateFromSecondLightBank(const ShaderParamBankTable& banks,
                                                              const ShaderParamBlend& blend, tl_float32 scale) {
  Update(banks, blend, scale, kSourceSecondLightBank);
}

// Both light banks share this path and write the same registers, so the bank kind is part of the
// remembered source: the same id from the other bank must be loaded again.
void ShaderConstant_DirLightEntity::Update(const ShaderParamBankTable& banks, const ShaderParamBlend& blend,
                                           tl_float32 scale, tl_int32 kind) {
  const DrawParamBankKind bankKind =
      kind == kSourceLightBank ? DrawParamBankKind::kLight : DrawParamBankKind::kSecondLight;
  const tl_int16 f = blend.from, t = blend.to;
  LightSetValues v;
  if (f == t) {
    // The shortcut needs the kind, the id and the scale to match. Without the scale, a fade on an
    // unchanged id would have no effect.
    if (sourceKind_ == kind && sourceId_ == f && sourceScale_ == scale) return;
    banks.ConvertLight(FindParamBank(banks, f, bankKind), RowOf(f), &v);
  } else {
    banks.BlendLight(FindParamBank(banks, f, bankKind), RowOf(f), FindParamBank(banks, t, bankKind), RowOf(t),
                     blend.factor, &v);
  }
  // Scaling applies to the three light colours, the fourth colour and the extras. Directions and
  // the colour pair pass through as converted.
  if (!(scale == 1.0f)) {
    for (Vec4& c : v.colour) c = Scaled(c, scale);
    v.fourthColour = Scaled(v.fourthColour, scale);
    for (Vec4& c : v.extra) c = Scaled(c, scale);
  }
  // Going through the setters keeps their comparisons, so a reload that yields equal light values
  // does not store them again.
  for (tl_uint32 i = 0; i < 3; ++i) SetLight(i, v.direction[i], v.colour[i]);
  SetColorPair(v.pair[0], v.pair[1]);
  SetFourthLight(v.fourthDirection, v.fourthColour);
  SetExtraColor0(v.extra[0]);
  SetExtraColor1(v.extra[1]);
  SetExtraColor2(v.extra[2]);
  SetExtraColor3(v.extra[3]);
  // Recorded only now, because the light setters above call Forget when they change something. A
  // blend is not recorded as a source: its factor can move while both ids stay the same, so it is
  // computed on every call.
  if (f == t) {
    sourceKind_ = kind;
    sourceId_ = f;
  }
  sourceScale_ = scale;
}

// A frame starts without a remembered source, so the first Update converts its row again even for
// an id used in the frame before. The float copy is not cleared.
void ShaderConstant_DirLightEntity::OnFrameReset() { Forget(); }

// Point lights.

ShaderConstant_PointLightEntity::ShaderConstant_PointLightEntity(TLHG::HGSystem* owner, tl_uint32 handle)
    : ZarnShaderConstantEntity(owner, handle, kPoint, Count(kPoint), Base(&v_)) {
  for (tl_float32& f : v_.first) f = 0.0f;
  for (tl_float32& f : v_.second) f = 0.0f;
}

// The two vectors of a light are compared together and stored together, so a change to one sends
// both.
void ShaderConstant_PointLightEntity::SetLight(tl_uint32 index, const Vec4& first, const Vec4& second) {
  if (!IndexInRange("ShaderConstant_PointLightEntity::SetLight", index, 4)) return;
  if (!Differs(0, index * 4, F(first), 4) && !Differs(1, index * 4, F(second), 4)) return;
  Store(0, index * 4, F(first), 4);
  Store(1, index * 4, F(second), 4);
}

// Fog.

ShaderConstant_FogEntity::ShaderConstant_FogEntity(TLHG::HGSystem* owner, tl_uint32 handle)
    : ZarnShaderConstantEntity(owner, handle, kFog, Count(kFog), Base(&v_)) {
  for (tl_float32& f : v_.range) f = 0.0f;
  for (tl_float32& f : v_.colour) f = 0.0f;
}

// A direct change means the block no longer shows the row named by cachedId_, so that is cleared
// and the next UpdateFromBank loads it again. An equal range leaves the memory valid.
void ShaderConstant_FogEntity::SetRange(const Vec4& range) {
  if (Change(0, 0, F(range), 4)) cachedId_ = -1;
}

void ShaderConstant_FogEntity::SetColor(const Vec4& colour) {
  if (Change(1, 0, F(colour), 4)) cachedId_ = -1;
}

// Works without a fog block and remembers nothing. Each id finds its own bank, so a blend can
// cross slots: from 0x0102 to 0x0305 mixes row 2 of slot 1 with row 5 of slot 3.
void ComputeFogFromBank(const ShaderParamBankTable& banks, const ShaderParamBlend& blend, FogValues* out) {
  const tl_int16 f = blend.from, t = blend.to;
  if (f == t) {
    banks.ConvertFog(FindParamBank(banks, f, DrawParamBankKind::kFog), RowOf(f), out);
  } else {
    banks.BlendFog(FindParamBank(banks, f, DrawParamBankKind::kFog), RowOf(f),
                   FindParamBank(banks, t, DrawParamBankKind::kFog), RowOf(t), blend.factor, out);
  }
}

void ShaderConstant_FogEntity::UpdateFromBank(const ShaderParamBlend& blend, const ShaderParamBankTable& banks) {
  const tl_int16 f = blend.from, t = blend.to;
  // Only a single id can be skipped. With two different ids the factor may have moved since the
  // last call, so the blend is always computed.
  if (f == t && f == cachedId_) return;
  FogValues v;
  ComputeFogFromBank(banks, blend, &v);
  SetRange(v.range);
  SetColor(v.colour);
  // This has to follow SetRange and SetColor, which reset cachedId_ to -1 on a change; set
  // earlier, it would be lost. After a blend that changed nothing, the old id still describes the
  // values.
  if (f == t) cachedId_ = f;
}

// Light scattering.

ShaderConstant_LightScatteringEntity::ShaderConstant_LightScatteringEntity(TLHG::HGSystem* owner, tl_uint32 handle)
    : ZarnShaderConstantEntity(owner, handle, kScattering, Count(kScattering), Base(&v_)) {
  SetDefaultScattering(v_.vectors);
}

// The eight vectors act as one unit: the search stops at the first difference and then all eight
// are stored, even if just the last one changed.
void ShaderConstant_LightScatteringEntity::SetParams(const Vec4 v[8]) {
  bool differs = false;
  for (tl_uint32 i = 0; i < 8 && !differs; ++i) differs = Differs(0, i * 4, F(v[i]), 4);
  if (!differs) return;
  for (tl_uint32 i = 0; i < 8; ++i) Store(0, i * 4, F(v[i]), 4);
  cachedId_ = -1;
}

void ShaderConstant_LightScatteringEntity::UpdateFromBank(const ShaderParamBlend& blend,
                                                          const ShaderParamBankTable& banks) {
  const tl_int16 f = blend.from, t = blend.to;
  ScatteringValues v;
  if (f == t) {
    if (f == cachedId_) return;
    banks.ConvertScattering(FindParamBank(banks, f, DrawParamBankKind::kLightScattering), RowOf(f), &v);
  } else {
    banks.BlendScattering(FindParamBank(banks, f, DrawParamBankKind::kLightScattering), RowOf(f),
                          FindParamBank(banks, t, DrawParamBankKind::kLightScattering), RowOf(t), blend.factor, &v);
  }
  SetParams(v.v);
  // Set after SetParams for the same reason as in the fog block: a change there clears it.
  if (f == t) cachedId_ = f;
}

// The effects' scattering copy.

ShaderConstant_SfxEntity::ShaderConstant_SfxEntity(TLHG::HGSystem* owner, tl_uint32 handle)
    : ZarnShaderConstantEntity(owner, handle, kSfx, Count(kSfx), Base(&v_)) {
  for (tl_float32& f : v_.effect0) f = 0.0f;
  for (tl_float32& f : v_.effect1) f = 0.0f;
  SetDefaultScattering(v_.scattering);
}

// Same all-or-nothing rule as SetParams, on row 2 of kSfx. A change clears cachedRow_, so a caller
// that loads from a bank must set it afterwards.
void ShaderConstant_SfxEntity::SetScattering(const Vec4 v[8]) {
  bool differs = false;
  for (tl_uint32 i = 0; i < 8 && !differs; ++i) differs = Differs(2, i * 4, F(v[i]), 4);
  if (!differs) return;
  for (tl_uint32 i = 0; i < 8; ++i) Store(2, i * 4, F(v[i]), 4);
  cachedRow_ = -1;
}

void ShaderConstant_SfxEntity::SetScatteringFromBank(tl_uint32 bankHandle, tl_int32 row) {
  // Row numbers mean something only within one bank, so a new handle invalidates the remembered
  // row.
  if (bankHandle != bankHandle_) {
    cachedRow_ = -1;
    bankHandle_ = bankHandle;
  }
  // Resolved on every call: a bank entity that went away is never read.
  bank_ = dynamic_cast<const ShaderScatteringBank*>(GetOwner()->GetEntityManager()->FindLiveEntity(bankHandle));
  ScatteringValues v;
  // An entity of another type makes the cast yield null; the default set is then written, so
  // scattering from an earlier bank does not linger.
  if (bank_) {
    bank_->ConvertScatteringRow(static_cast<tl_uint32>(row), &v);
  } else {
    TLTrace("ShaderConstant_SfxEntity: entity %08x is no light-scattering bank; default scattering written",
            bankHandle);
    DefaultScattering(&v);
  }
  SetScattering(v.v);
  cachedRow_ = row;
}

// Changes just the vectors; bankHandle_ and bank_ stay until another handle arrives or the frame
// is reset.
void ShaderConstant_SfxEntity::ClearScattering() {
  ScatteringValues v;
  DefaultScattering(&v);
  SetScattering(v.v);
}

void ShaderConstant_SfxEntity::SetEffectVector0(const Vec4& v) { Change(0, 0, F(v), 4); }
void ShaderConstant_SfxEntity::SetEffectVector1(const Vec4& v) { Change(1, 0, F(v), 4); }

// The effect vectors are zeroed directly in the float copy, so the next setter call compares with
// zeros. The bank pointer and its handle are dropped rather than carried into the next frame,
// while the scattering vectors keep their last values.
void ShaderConstant_SfxEntity::OnFrameReset() {
  for (tl_float32& f : v_.effect0) f = 0.0f;
  for (tl_float32& f : v_.effect1) f = 0.0f;
  bankHandle_ = 0;
  bank_ = nullptr;
  cachedRow_ = -1;
}

}  // namespace NS_ZARN
