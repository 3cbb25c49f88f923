/*
 * Turns one particle into a textured quad facing a chosen way, or into a five-point lit fan. Two
 * builders map parameter lists of different layouts onto the same block, which the other methods
 * read by field offset. Init sets the starting angle, Update advances it and widens the bounds,
 * and BuildVertices reads it, so they are to run in that order. Random values are drawn from
 * copies of the particle's seed, which lets repeated evaluations at one age agree.
 */
#include "ApplicationLibrary/QFX/FXLibrary/Source/Particle/Impl/FXParticleAppearance_Billboard.h"

#include <cmath>

#include "ApplicationLibrary/QFX/FXLibrary/Include/QFX/Utility/FXParamBlockWriter.h"
#include "ApplicationLibrary/QFX/FXLibrary/Include/QFX/Utility/FXParamClasses.h"
#include "ApplicationLibrary/QFX/FXLibrary/Source/Particle/FXParticleRecords.h"
#include "ClassLibrary/Core/System/TLPanic.h"

namespace QFX {

namespace {

constexpr char kBillboardSource[] = "Source/Particle/Impl/FXParticleAppearance_Billboard";
// Degrees to radians, rounded to float before it is widened, so products carry the float's value
// and not the closer double.
constexpr tl_float64 kRadians = static_cast<tl_float64>(0.017453292f);
constexpr tl_float64 kPi = 3.14159265358979323846;

typedef FXBillboardBlock BillboardFields;

// Double-then-float arithmetic: each operation in double, rounded to float once.
tl_float32 Mul(tl_float32 a, tl_float32 b) { return static_cast<tl_float32>(static_cast<tl_float64>(a) * b); }
tl_float32 Add(tl_float32 a, tl_float32 b) { return static_cast<tl_float32>(static_cast<tl_float64>(a) + b); }
tl_float32 Sub(tl_float32 a, tl_float32 b) { return static_cast<tl_float32>(static_cast<tl_float64>(a) - b); }
tl_float32 Div(tl_float32 a, tl_float32 b) { return static_cast<tl_float32>(static_cast<tl_float64>(a) / b); }
tl_float32 Clamp01(tl_float32 x) { return x < 0.0f ? 0.0f : x > 1.0f ? 1.0f : x; }

// The four helpers here work on w as well, while Dot3, Normalise3 and Cross3 leave it out.
Vec4 Scale(const Vec4& v, tl_float32 s) { return Vec4{Mul(v.x, s), Mul(v.y, s), Mul(v.z, s), Mul(v.w, s)}; }
Vec4 Plus(const Vec4& a, const Vec4& b) { return Vec4{Add(a.x, b.x), Add(a.y, b.y), Add(a.z, b.z), Add(a.w, b.w)}; }
Vec4 Minus(const Vec4& a, const Vec4& b) { return Vec4{Sub(a.x, b.x), Sub(a.y, b.y), Sub(a.z, b.z), Sub(a.w, b.w)}; }
Vec4 Times(const Vec4& a, const Vec4& b) { return Vec4{Mul(a.x, b.x), Mul(a.y, b.y), Mul(a.z, b.z), Mul(a.w, b.w)}; }
tl_float32 Dot3(const Vec4& a, const Vec4& b) { return Add(Add(Mul(a.x, b.x), Mul(a.y, b.y)), Mul(a.z, b.z)); }
// x, y and z over their length, w cleared; a zero vector stays zero.
Vec4 Normalise3(const Vec4& v) {
  const tl_float32 length = static_cast<tl_float32>(std::sqrt(static_cast<tl_float64>(Dot3(v, v))));
  if (length == 0.0f) return Vec4{0.0f, 0.0f, 0.0f, 0.0f};
  return Vec4{Div(v.x, length), Div(v.y, length), Div(v.z, length), 0.0f};
}
// The usual order of terms: X cross Y gives Z, so swapping the arguments flips the result.
Vec4 Cross3(const Vec4& a, const Vec4& b) {
  return Vec4{Sub(Mul(a.y, b.z), Mul(a.z, b.y)), Sub(Mul(a.z, b.x), Mul(a.x, b.z)), Sub(Mul(a.x, b.y), Mul(a.y, b.x)),
              0.0f};
}

// The angle kept in -pi to pi: x - trunc((x + pi sign(x)) / 2pi) x 2pi.
tl_float32 WrapAngle(tl_float32 x) {
  const tl_float64 sign = x > 0.0f ? 1.0 : x < 0.0f ? -1.0 : 0.0;
  const tl_float32 shifted = static_cast<tl_float32>(static_cast<tl_float64>(x) + kPi * sign);
  const tl_float32 turns = static_cast<tl_float32>(static_cast<tl_float64>(shifted) / (2.0 * kPi));
  // For x = 4 the shifted value is 7.14, or 1.14 turns, so one turn is removed and -2.28 is left.
  // For x = 1 it is 0.66 turns, which truncates to 0 and leaves x unchanged.
  const tl_float32 whole = std::trunc(turns);
  return static_cast<tl_float32>(static_cast<tl_float64>(x) -
                                 static_cast<tl_float64>(static_cast<tl_float32>(whole * (2.0 * kPi))));
}

tl_float32 Radians(tl_float32 degrees) { return static_cast<tl_float32>(static_cast<tl_float64>(degrees) * kRadians); }

// A slot at a time with a copy of the particle's seed (the particle's seed is never
// advanced by a draw).
tl_float32 SlotAt(const FXParamBlockView& view, tl_uint32 offset, tl_float32 time, const FXExternalValues* context,
                  tl_uint32 seed) {
  return QfxEvaluateParamSlot(view.Slot(offset), time, context, &seed);
}

// Both builders refuse a type outside this range, which keeps such blocks away from the panic in
// BuildVertices. The test relies on the enum values between the two ends being valid too.
bool ValidOrientation(tl_int32 type) { return type >= kFXOrientWorld && type <= kFXOrientCameraFirstZ; }

tl_int32 AtLeastOne(tl_int32 v) { return v < 1 ? 1 : v; }

// Shared end of both builders: size the block, allocate it, fill in the scalars, then finish. The
// first two steps can fail, and null is then returned before a scalar is written.
FXClusterPart* WriteBillboard(FXParamBlockWriter& writer, const FXParamSlotSpec* slots, tl_int32 slotCount,
                              TLKR::TLAllocator* heap, const BillboardFields& scalars) {
  if (!writer.Measure(sizeof(BillboardFields), slots, slotCount)) return nullptr;
  if (!writer.Write(FXParticleAppearance_Billboard::kTypeCode, heap)) return nullptr;
  writer.PutFloat(offsetof(BillboardFields, headerFloat1), scalars.headerFloat1);
  writer.PutFloat(offsetof(BillboardFields, headerFloat2), scalars.headerFloat2);
  writer.PutInt(offsetof(BillboardFields, texture), scalars.texture);
  writer.PutInt(offsetof(BillboardFields, secondTexture), scalars.secondTexture);
  writer.PutInt(offsetof(BillboardFields, orientationType), scalars.orientationType);
  writer.PutInt(offsetof(BillboardFields, blendMode), scalars.blendMode);
  // Raised to at least 1, as TextureRectangle divides by the columns and takes a remainder by the
  // frame count.
  writer.PutInt(offsetof(BillboardFields, columns), AtLeastOne(scalars.columns));
  writer.PutInt(offsetof(BillboardFields, frameCount), AtLeastOne(scalars.frameCount));
  writer.PutInt(offsetof(BillboardFields, drawSetting), scalars.drawSetting);
  writer.PutInt(offsetof(BillboardFields, lightingSet), scalars.lightingSet);
  writer.PutFloat(offsetof(BillboardFields, extraFloat), scalars.extraFloat);
  writer.PutInt(offsetof(BillboardFields, shaderVariant), scalars.shaderVariant);
  writer.PutFloat(offsetof(BillboardFields, translucent), scalars.translucent);
  writer.PutInt(offsetof(BillboardFields, heightFollowsWidth), scalars.heightFollowsWidth);
  return writer.Finish();
}

}  // namespace

// Read as a fan around vertex 0, the centre: 0-1-2, 0-2-4, 0-4-3 and 0-3-1. The order 1, 2, 4, 3
// walks round the rim because BuildVertices stores the corners row by row.
const tl_uint16 FXParticleAppearance_Billboard::kLitIndices[6] = {0, 1, 2, 4, 3, 1};

// Reads the longer list layout. Optional entries are checked for count, kind or both, and a
// missing one is replaced by an empty parameter or a default. A null or short list, or an unknown
// orientation, gives null.
FXClusterPart* FXParticleAppearance_Billboard::CreateParameterBlock(FXParamSet* list, TLKR::TLAllocator* heap) {
  if (!list || list->count < kMinimumEntries) return nullptr;
  const tl_int32 n = list->count;
  // Cleared first, so a field not set below, such as headerFloat2, is written as 0.
  BillboardFields s = {};
  s.headerFloat1 = FXBlockArgs::Float(list, 17);
  s.texture = FXBlockArgs::Int(list, 0);
  s.secondTexture = FXBlockArgs::Int(list, 12);
  s.orientationType = FXBlockArgs::Int(list, 6);
  s.blendMode = FXBlockArgs::Int(list, 7);
  s.heightFollowsWidth = FXBlockArgs::Int(list, 5);
  if (!ValidOrientation(s.orientationType)) return nullptr;
  const tl_float32 rx = FXBlockArgs::Float(list, 3);
  // When the height follows the width, the height entries of the list are ignored and the slot
  // gets an empty parameter; BuildVertices then reuses the width.
  FXParam* heightValue = s.heightFollowsWidth != 0 ? FXGetEmptyFloatParam() : FXBlockArgs::Entry(list, 2);
  const tl_float32 ry = s.heightFollowsWidth != 0 ? 0.0f : FXBlockArgs::Float(list, 4);
  s.columns = FXBlockArgs::Int(list, 9);
  s.frameCount = FXBlockArgs::Int(list, 10);
  FXParam* startFrame = FXBlockArgs::Kind(list, 20) == kFXDataIntSequence ? FXBlockArgs::Entry(list, 20) : FXGetEmptyIntParam();
  // Unlike its neighbours this falls back to null and not to an empty parameter; it is attached to
  // the rotation speed slot below.
  FXParam* companion = FXBlockArgs::Kind(list, 22) == kFXDataFloatSequence ? FXBlockArgs::Entry(list, 22) : nullptr;
  FXParam* rotationSpeed = n > 23 ? FXBlockArgs::Entry(list, 23) : FXGetEmptyFloatParam();
  FXParam* initialRotation = FXBlockArgs::Kind(list, 21) == kFXDataFloatSequence ? FXBlockArgs::Entry(list, 21) : FXGetEmptyFloatParam();
  FXParam* uOffset = n > 25 && FXBlockArgs::Kind(list, 25) == kFXDataFloatSequence ? FXBlockArgs::Entry(list, 25) : FXGetEmptyFloatParam();
  FXParam* vOffset = n > 26 && FXBlockArgs::Kind(list, 26) == kFXDataFloatSequence ? FXBlockArgs::Entry(list, 26) : FXGetEmptyFloatParam();
  FXParam* colour = FXBlockArgs::Entry(list, 8);
  s.drawSetting = FXBlockArgs::Int(list, 13);
  s.lightingSet = FXBlockArgs::Int(list, 14);
  s.extraFloat = FXBlockArgs::Float(list, 27, 0.0f);
  s.shaderVariant = FXBlockArgs::Int(list, 15);
  // -1 marks the block as unlit, because IsLit asks for 0 or more. Only a plain float in entry 24
  // can turn lighting on.
  s.translucent = n >= 25 && FXBlockArgs::Kind(list, 24) == kFXDataFloat ? FXBlockArgs::Float(list, 24) : -1.0f;
  // The width and height pairs are put in low, high order around 1: an rx of 0.5 gives 0.5 to 1,
  // and an rx of 2 gives 1 to 2. The four colour slots share one parameter, take channels 0 to 3
  // and lie 8 bytes apart, an offset BuildVertices repeats when it reads them.
  const FXParamSlotSpec slots[] = {
      {offsetof(BillboardFields, width), FXBlockArgs::Entry(list, 1), 0, true, rx < 1.0f ? rx : 1.0f, rx > 1.0f ? rx : 1.0f},
      {offsetof(BillboardFields, height), heightValue, 0, true, ry < 1.0f ? ry : 1.0f, ry > 1.0f ? ry : 1.0f},
      {offsetof(BillboardFields, startFrame), startFrame},
      {offsetof(BillboardFields, frame), FXBlockArgs::Entry(list, 11)},
      {offsetof(BillboardFields, depthOffset), FXBlockArgs::Entry(list, 16)},
      {offsetof(BillboardFields, initialRotation), initialRotation},
      {offsetof(BillboardFields, rotationSpeed), rotationSpeed, 0, false, 1.0f, 1.0f, companion},
      {offsetof(BillboardFields, uOffset), uOffset},
      {offsetof(BillboardFields, vOffset), vOffset},
      {offsetof(BillboardFields, colour), colour, 0},
      {offsetof(BillboardFields, colour) + 8, colour, 1},
      {offsetof(BillboardFields, colour) + 16, colour, 2},
      {offsetof(BillboardFields, colour) + 24, colour, 3},
  };
  FXParamBlockWriter writer;
  return WriteBillboard(writer, slots, sizeof(slots) / sizeof(slots[0]), heap, s);
}

// Reads the shorter layout, where the same settings sit at other indices: orientation is entry 3
// here and 6 in the longer one. Settings this layout lacks become null slots or zeros, so the rest
// of the class needs no special case.
FXClusterPart* FXParticleAppearance_Billboard::CreateLegacyParameterBlock(FXParamSet* list, TLKR::TLAllocator* heap) {
  if (!list || list->count < kLegacyEntries) return nullptr;
  BillboardFields s = {};
  s.headerFloat1 = FXBlockArgs::Float(list, 14);
  s.texture = FXBlockArgs::Int(list, 0);
  s.secondTexture = FXBlockArgs::Int(list, 9);
  s.orientationType = FXBlockArgs::Int(list, 3);
  s.blendMode = FXBlockArgs::Int(list, 4);
  if (!ValidOrientation(s.orientationType)) return nullptr;
  s.columns = FXBlockArgs::Int(list, 6);
  s.frameCount = FXBlockArgs::Int(list, 7);
  s.drawSetting = FXBlockArgs::Int(list, 10);
  s.lightingSet = FXBlockArgs::Int(list, 11);
  s.shaderVariant = FXBlockArgs::Int(list, 12);
  // Keeps blocks from this layout on the unlit path; a cleared 0 would pass the test in IsLit.
  s.translucent = -1.0f;
  FXParam* colour = FXBlockArgs::Entry(list, 5);
  const FXParamSlotSpec slots[] = {
      {offsetof(BillboardFields, width), FXBlockArgs::Entry(list, 1)},
      {offsetof(BillboardFields, height), FXBlockArgs::Entry(list, 2)},
      {offsetof(BillboardFields, startFrame), nullptr},
      {offsetof(BillboardFields, frame), FXBlockArgs::Entry(list, 8)},
      {offsetof(BillboardFields, depthOffset), FXBlockArgs::Entry(list, 13)},
      {offsetof(BillboardFields, initialRotation), nullptr},
      {offsetof(BillboardFields, rotationSpeed), nullptr},
      {offsetof(BillboardFields, uOffset), nullptr},
      {offsetof(BillboardFields, vOffset), nullptr},
      {offsetof(BillboardFields, colour), colour, 0},
      {offsetof(BillboardFields, colour) + 8, colour, 1},
      {offsetof(BillboardFields, colour) + 16, colour, 2},
      {offsetof(BillboardFields, colour) + 24, colour, 3},
  };
  FXParamBlockWriter writer;
  return WriteBillboard(writer, slots, sizeof(slots) / sizeof(slots[0]), heap, s);
}

// Takes the starting angle at time 0 and without external values, so it depends on the block and
// the particle's seed alone. Slots hold degrees, angle_ holds radians.
bool FXParticleAppearance_Billboard::Init(const FXParticle& particle, TLKR::TLAllocator*) {
  const FXParamBlockView view(block_);
  angle_ = Radians(SlotAt(view, offsetof(BillboardFields, initialRotation), 0.0f, nullptr, particle.seed));
  return true;
}

void FXParticleAppearance_Billboard::Update(FXBounds* box, const FXParticle& particle,
                                            const FXExternalValues* context) {
  const FXParamBlockView view(block_);
  const tl_float32 t = particle.currentAge;
  // Rotation follows the age gained since the last step, so the speed is in degrees per unit of
  // age.
  const tl_float32 dt = Sub(particle.currentAge, particle.previousAge);
  const tl_float32 speed = Radians(SlotAt(view, offsetof(BillboardFields, rotationSpeed), t, context, particle.seed));
  // A speed of 90 over an age step of 2 adds pi. Wrapping at each step keeps the angle small, so
  // float precision does not fade over a long life.
  angle_ = WrapAngle(Add(angle_, Mul(speed, dt)));
  const tl_float32 w = Mul(QfxEvaluateParamSlotBound(view.Slot(offsetof(BillboardFields, width)), context), particle.scaleX);
  const tl_float32 h = Mul(QfxEvaluateParamSlotBound(view.Slot(offsetof(BillboardFields, height)), context), particle.scaleY);
  // Half the diagonal of a w by h quad, the distance from its centre to a corner, which turning
  // the quad does not change: 3 by 4 gives 2.5. The slot bounds are used in place of the values at
  // this age.
  const tl_float32 r = Div(static_cast<tl_float32>(std::sqrt(static_cast<tl_float64>(Add(Mul(w, w), Mul(h, h))))), 2.0f);
  if (box) QfxWidenBounds(box, particle, r);
}

// Decides the vertex layout as well as the shading: BuildVertices writes five vertices when this
// is true and four when it is false. A second texture rules lighting out.
bool FXParticleAppearance_Billboard::IsLit() const {
  const FXParamBlockView view(block_);
  return view.Int(offsetof(BillboardFields, secondTexture)) == 0 && view.Float(offsetof(BillboardFields, translucent)) >= 0.0f;
}

// Returns the rectangle as uMin, uMax, vMin, vMax in x, y, z, w, which BuildVertices unpacks in
// that order.
Vec4 FXParticleAppearance_Billboard::TextureRectangle(tl_float32 age, const FXExternalValues* context,
                                                      tl_uint32 seed) const {
  const FXParamBlockView view(block_);
  // One offset slot is enough to choose scrolling, and the frame grid is then ignored. The window
  // stays one full texture wide and high, so an offset of 0.25 gives 0.25 to 1.25.
  if (!view.IsAbsent(offsetof(BillboardFields, uOffset)) || !view.IsAbsent(offsetof(BillboardFields, vOffset))) {
    const tl_float32 u = SlotAt(view, offsetof(BillboardFields, uOffset), age, context, seed);
    const tl_float32 v = SlotAt(view, offsetof(BillboardFields, vOffset), age, context, seed);
    return Vec4{u, Add(u, 1.0f), v, Add(v, 1.0f)};
  }
  const tl_int32 n = view.Int(offsetof(BillboardFields, frameCount));
  if (n < 2) return Vec4{0.0f, 1.0f, 0.0f, 1.0f};
  // Columns and frames are stored as 1 or more, so neither division below is by 0.
  const tl_int32 cols = AtLeastOne(view.Int(offsetof(BillboardFields, columns)));
  // Rounded up so that a part-filled last row counts: 10 frames in 4 columns make 3 rows.
  const tl_int32 rows = n / cols + (n % cols != 0 ? 1 : 0);
  const tl_float32 du = Div(1.0f, static_cast<tl_float32>(cols));
  const tl_float32 dv = Div(1.0f, static_cast<tl_float32>(rows));
  // The start frame is evaluated at time 0, not at the current age, so it stays a fixed offset
  // through the particle's life while the frame slot animates.
  const tl_float32 raw = Add(SlotAt(view, offsetof(BillboardFields, frame), age, context, seed),
                             SlotAt(view, offsetof(BillboardFields, startFrame), 0.0f, context, seed));
  const tl_float32 rounded = static_cast<tl_float32>(std::round(static_cast<tl_float64>(raw)));
  // Wraps the frame so the animation loops. With 10 frames in 4 columns, a raw value of 16.6
  // rounds to 17 and wraps to 7, which is row 1, column 3: u runs from 0.75 to 1 and v from 1/3 to
  // 2/3.
  const tl_float32 f = static_cast<tl_float32>(std::fmod(static_cast<tl_float64>(rounded), static_cast<tl_float64>(n)));
  const tl_float32 row = static_cast<tl_float32>(std::floor(static_cast<tl_float64>(Div(f, static_cast<tl_float32>(cols)))));
  const tl_float32 col = Sub(f, Mul(row, static_cast<tl_float32>(cols)));
  const tl_float32 uMin = Mul(du, col), vMin = Mul(dv, row);
  return Vec4{uMin, Add(uMin, du), vMin, Add(vMin, dv)};
}

// Writes the vertices in world space and returns their number, 4 or 5, so out needs room for five
// when IsLit holds. Changes no state; the angle is the one the last Init or Update left.
tl_int32 FXParticleAppearance_Billboard::BuildVertices(FXBillboardVertex* out, const FXParticle& particle,
                                                       const FXExternalValues* context, const Mtx44& camera,
                                                       const Vec4& lightDir0, const Vec4& lightColor0,
                                                       const Vec4& lightColor1, const Vec4& lightColor2) const {
  const FXParamBlockView view(block_);
  const tl_float32 t = particle.currentAge;
  const tl_uint32 seed = particle.seed;
  // 1. The matrix whose first two rows span the quad.
  Mtx44 m = camera;
  // Clears the camera's position and keeps its axes. The position is still needed in step 7 and is
  // read there from camera itself.
  m.Row(3) = Vec4{0.0f, 0.0f, 0.0f, 1.0f};
  switch (view.Int(offsetof(BillboardFields, orientationType))) {
    case kFXOrientWorld:
      m = Mtx44Identity;
      break;
    case kFXOrientCamera:
      break;
    case kFXOrientParticle:
      for (int r = 0; r < 3; ++r) {
        // Rows and columns are swapped because the 3x4 matrix keeps its axes in columns and its
        // translation in column 3, while the 4x4 ones here use rows.
        for (int c = 0; c < 3; ++c) m.m[r][c] = particle.particleToWorldMat.m[c][r];
        m.m[r][3] = 0.0f;
      }
      break;
    case kFXOrientCameraFirstX:
      // Just this row is pinned to a world axis; the others stay the camera's and are not made
      // perpendicular again. The two cases below work the same way.
      m.Row(0) = Vec4{1.0f, 0.0f, 0.0f, 0.0f};
      break;
    case kFXOrientCameraSecondY:
      m.Row(1) = Vec4{0.0f, 1.0f, 0.0f, 0.0f};
      break;
    case kFXOrientCameraFirstZ:
      m.Row(0) = Vec4{0.0f, 0.0f, 1.0f, 0.0f};
      break;
    default:
      // Blocks from effect data never get here: their builders refuse other types.
      TLPanic(kBillboardSource, __LINE__, "invalid orientationType.");
  }
  // 2. The particle colour.
  const tl_uint32 pc = particle.packedColor;
  // The bytes run alpha, red, green, blue from the top: 0x80FF4000 gives red 1, green 0.25, blue 0
  // and alpha 0.5.
  const Vec4 base{Div(static_cast<tl_float32>((pc >> 16) & 0xFF), 255.0f),
                  Div(static_cast<tl_float32>((pc >> 8) & 0xFF), 255.0f), Div(static_cast<tl_float32>(pc & 0xFF), 255.0f),
                  Div(static_cast<tl_float32>(pc >> 24), 255.0f)};
  // 3. Sizes and depth offset.
  const tl_float32 width = Mul(SlotAt(view, offsetof(BillboardFields, width), t, context, seed), particle.scaleX);
  // A height that follows the width takes over scaleX with it, and scaleY has no effect.
  const tl_float32 height = view.Int(offsetof(BillboardFields, heightFollowsWidth)) != 0
                                ? width
                                : Mul(SlotAt(view, offsetof(BillboardFields, height), t, context, seed), particle.scaleY);
  const tl_float32 z = SlotAt(view, offsetof(BillboardFields, depthOffset), t, context, seed);
  // 4. R = Rz(angle) x M.
  const tl_float32 c = static_cast<tl_float32>(std::cos(static_cast<tl_float64>(angle_)));
  const tl_float32 s = static_cast<tl_float32>(std::sin(static_cast<tl_float64>(angle_)));
  // Turns the first two axes within their own plane, so the third stays as it is. At 90 degrees r0
  // becomes the old second row and r1 the negated first.
  Vec4 r0 = Plus(Scale(m.Row(0), c), Scale(m.Row(1), s));
  Vec4 r1 = Plus(Scale(m.Row(0), -s), Scale(m.Row(1), c));
  Vec4 r2 = m.Row(2);
  // 5. The texture rectangle.
  const Vec4 uv = TextureRectangle(t, context, seed);
  const tl_float32 uMin = uv.x, uMax = uv.y, vMin = uv.z, vMax = uv.w;
  // 6. Colour, translucent factor, mean size.
  const Vec4 colour{Mul(SlotAt(view, offsetof(BillboardFields, colour), t, context, seed), base.x),
                    Mul(SlotAt(view, offsetof(BillboardFields, colour) + 8, t, context, seed), base.y),
                    Mul(SlotAt(view, offsetof(BillboardFields, colour) + 16, t, context, seed), base.z),
                    Mul(SlotAt(view, offsetof(BillboardFields, colour) + 24, t, context, seed), base.w)};
  const tl_float32 translucent = view.Float(offsetof(BillboardFields, translucent));
  const tl_float32 meanSize = Mul(Add(width, height), 0.5f);
  // 7. The position, moved toward the camera by the depth offset.
  const Mtx34& w = particle.particleToWorldMat;
  Vec4 p{w.m[0][3], w.m[1][3], w.m[2][3], 1.0f};
  // Zero or negative offsets leave the particle in place. The step is z long whatever the
  // distance, so a z larger than the distance to the eye carries the quad past it.
  if (z > 0.0f) {
    const Vec4 eye{camera.m[3][0], camera.m[3][1], camera.m[3][2], 0.0f};
    // The w values differ, 0 against 1, but Normalise3 ignores w. A particle exactly at the eye
    // yields a zero vector and does not move.
    const Vec4 pivot = Normalise3(Minus(eye, p));
    p = Vec4{Add(p.x, Mul(pivot.x, z)), Add(p.y, Mul(pivot.y, z)), Add(p.z, Mul(pivot.z, z)), p.w};
  }
  // 8. The corners.
  const Vec4 a = Scale(r0, Div(width, 2.0f));
  const Vec4 b = Scale(r1, Div(height, 2.0f));
  // The order is left and right at +b, then left and right at -b, as a triangle strip needs. With
  // identity axes, width 2 and height 4 it gives (-1, 2), (1, 2), (-1, -2) and (1, -2). The us, vs
  // and lit normals below follow the same order.
  const Vec4 corners[4] = {Plus(Minus(p, a), b), Plus(Plus(p, a), b), Minus(Minus(p, a), b), Minus(Plus(p, a), b)};
  const tl_float32 us[4] = {uMin, uMax, uMin, uMax};
  const tl_float32 vs[4] = {vMin, vMin, vMax, vMax};
  // Clears the three direction fields, so the second-texture branch must fill them after this has
  // run.
  auto put = [&](FXBillboardVertex& v, const Vec4& at, tl_float32 u, tl_float32 vv, tl_uint32 packed) {
    v.x = at.x;
    v.y = at.y;
    v.z = at.z;
    v.normal = v.tangent = v.binormal = 0;
    v.colour = packed;
    v.u = u;
    v.v = vv;
    v.translucent = translucent;
    v.meanSize = meanSize;
  };
  if (!IsLit()) {
    // 10. The plain strip.
    const tl_uint32 packed = QfxPackColour(colour);
    for (int i = 0; i < 4; ++i) put(out[i], corners[i], us[i], vs[i], packed);
    if (view.Int(offsetof(BillboardFields, secondTexture)) != 0) {
      const Vec4 binormal = r0, tangent = r1;
      // With perpendicular unit axes this is -r2, the same side the lit fan uses for its centre
      // normal.
      const Vec4 normal = Cross3(tangent, binormal);
      for (int i = 0; i < 4; ++i) {
        out[i].normal = QfxPackDirection(normal);
        out[i].tangent = QfxPackDirection(tangent);
        out[i].binormal = QfxPackDirection(binormal);
      }
    }
    return 4;
  }
  // 11. The lit fan: the centre first, each vertex lit by its own normal.
  const Vec4 biNormal = Normalise3(r0), tangent = Normalise3(r1);
  const Vec4 normal0 = Normalise3(Vec4{-r2.x, -r2.y, -r2.z, -r2.w});
  // The corner normals lean outwards along the quad's diagonals, so the flat quad shades like a
  // rounded one. With normal0 (0, 0, -1) and X and Y as the other axes, the first corner gets
  // (-0.58, 0.58, -0.58).
  const Vec4 normals[5] = {normal0, Normalise3(Plus(Minus(normal0, biNormal), tangent)),
                           Normalise3(Plus(Plus(normal0, biNormal), tangent)),
                           Normalise3(Minus(Minus(normal0, biNormal), tangent)),
                           Normalise3(Minus(Plus(normal0, biNormal), tangent))};
  const Vec4& A = lightColor0;
  const Vec4& Bc = lightColor1;
  const Vec4& D = lightColor2;
  auto lit = [&](const Vec4& n) {
    // Runs from 0 for a normal pointing down to 2 for one pointing up, so lightColor0 is weighted
    // by height and lightColor1 is a constant floor. Alpha skips this weight.
    const tl_float32 up = Add(n.y, 1.0f);
    const Vec4 ambient{Add(Mul(up, A.x), Bc.x), Add(Mul(up, A.y), Bc.y), Add(Mul(up, A.z), Bc.z), Add(A.w, Bc.w)};
    // Lifts the unlit side by the translucent factor: 0 gives the plain dot product, 1 gives full
    // light everywhere, and 0.5 with a dot product of -0.5 gives 0.25. The clamp removes what is
    // still negative.
    const tl_float32 d = Clamp01(Add(Mul(Dot3(n, lightDir0), Sub(1.0f, translucent)), translucent));
    return QfxPackColour(Times(Plus(Scale(D, d), ambient), colour));
  };
  put(out[0], p, Div(Add(uMin, uMax), 2.0f), Div(Add(vMin, vMax), 2.0f), lit(normals[0]));
  // Corners move up one place because the centre takes index 0; kLitIndices counts on this.
  for (int i = 0; i < 4; ++i) put(out[i + 1], corners[i], us[i], vs[i], lit(normals[i + 1]));
  return 5;
}

}  // namespace QFX
