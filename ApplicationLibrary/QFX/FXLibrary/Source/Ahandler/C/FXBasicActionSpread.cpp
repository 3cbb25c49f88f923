// Spread emissions: one action creates several children of the context's effect, each
// at its own position and turned away from the instance's axis by a random tilt inside a
// cone. Members: at the instance (4), on a disc (8), on a square (9), on or in a sphere
// (10), on the faces of a box (18) and along the path the instance travelled since the
// last run (116, which keeps that path in the instance's value entries). A count above the children one outermost
// action may create (kFXMostCreationsInChain) is cut to it, so that no count from effect data loops for long.
#include <cmath>
#include <cstring>

#include "ApplicationLibrary/QFX/FXLibrary/Include/QFX/Utility/QfxHelpers.h"
#include "ApplicationLibrary/QFX/FXLibrary/Source/Ahandler/C/FXActionVectors.h"
#include "ApplicationLibrary/QFX/FXLibrary/Source/Ahandler/C/FXBasicActionFamilies.h"
#include "ApplicationLibrary/QFX/FXLibrary/source/manager/FXCreatableEffect.h"
#include "ApplicationLibrary/QFX/FXLibrary/source/manager/FXInstance.h"
#include "Math/Matrix.h"
#include "Math/Orientation.h"
#include "Math/Quaternion.h"

namespace QFX {

using namespace FXActionArgs;

namespace {

constexpr tl_float64 kSpreadPi = 3.14159265358979323846;
// This is π/2 rounded to single precision and widened again. It differs from kSpreadPi / 2 in the
// eighth decimal, so swapping the two could change the last bit of a tilt.
constexpr tl_float64 kSpreadQuarter = 1.5707963705062866;

// Marks each place where a double result is rounded to single. The formulas work in double and
// round after each step, so merging two steps can change the last bits of a result.
tl_float32 SpreadF(tl_float64 x) { return static_cast<tl_float32>(x); }

// Reads entry i as a float. An entry of an integer type goes through Int and is converted
// afterwards; the rest, a missing entry included, go to Time.
tl_float32 SpreadFloat(FXParamSet* params, tl_int32 i, FXInstance* instance) {
  FXParam* p = Entry(params, i);
  if (p && (p->GetDataType() == kFXDataInt || p->GetDataType() == kFXDataIntSequence)) {
    return static_cast<tl_float32>(Int(p, instance));
  }
  return Time(p, instance);
}
tl_int32 SpreadInt(FXParamSet* params, tl_int32 i, FXInstance* instance) { return Int(Entry(params, i), instance); }

// rand / 32767 in [0, 1]; u = rand x 2 / 32767 - 1 in [-1, 1].
tl_float64 Fraction() { return static_cast<tl_float64>(QfxRand()) / 32767.0; }
tl_float32 Signed() { return SpreadF(static_cast<tl_float64>(QfxRand()) * 2.0 / 32767.0 - 1.0); }

// 1 - r^(1 - b) for b > 0, else r^(b + 1), in single precision.
tl_float32 Biased(tl_float32 b) {
  // b = 0 keeps the draw as it is, a positive b pulls results towards 0 and a negative b towards
  // 1. With r = 0.81, b = 0.5 gives 1 - 0.9 = 0.1 and b = -0.5 gives 0.9. At b = 1 the result is 0
  // for every draw, at b = -1 it is 1.
  const tl_float32 r = SpreadF(Fraction());
  if (b > 0.0f) return SpreadF(1.0 - static_cast<tl_float64>(std::pow(r, SpreadF(1.0 - static_cast<tl_float64>(b)))));
  return std::pow(r, SpreadF(static_cast<tl_float64>(b) + 1.0));
}

// The tilt of a child: polar angle t x the cone, azimuth a draw about the axis.
Quat Tilt(tl_float32 t, tl_float32 cone) {
  // The cone is in degrees: t x π/2 x cone / 90 equals t x cone turned into radians. For t = 1 and
  // a cone of 45 this gives π/4.
  const tl_float32 polar =
      SpreadF(static_cast<tl_float64>(
                  SpreadF(static_cast<tl_float64>(SpreadF(static_cast<tl_float64>(t) * kSpreadQuarter)) * cone)) /
              90.0);
  tl_float32 azimuth = 0.0f;
  // An untilted child takes no azimuth draw, so a cone of 0 uses fewer random numbers per child
  // than an open one.
  if (polar != 0.0f) {
    azimuth = SpreadF(static_cast<tl_float64>(Signed()) * kSpreadPi);
    // Keeps the azimuth in [-π, π): a draw of exactly 1 gives +π, which is moved to -π.
    if (azimuth >= SpreadF(kSpreadPi)) azimuth = SpreadF(static_cast<tl_float64>(azimuth) - 2.0 * kSpreadPi);
  }
  tl_float32 sx, cx, sz, cz;
  // Quaternions hold the sine and cosine of half the angle, hence the factors of 0.5 here and for
  // the azimuth.
  QfxSinCosPoly(&sx, &cx, SpreadF(static_cast<tl_float64>(polar) * 0.5));
  QfxSinCosPoly(&sz, &cz, SpreadF(static_cast<tl_float64>(azimuth) * 0.5));
  // One turn about X by the polar angle and one about Z by the azimuth. Quaternion products do not
  // commute, so the order of the two factors below is part of the result.
  const Quat qx{sx, 0.0f, 0.0f, cx}, qz{0.0f, 0.0f, sz, cz};
  Quat tilt;
  QuatMultiply(&tilt, &qx, &qz);
  return tilt;
}

Quat QuatTimes(const Quat& a, const Quat& b) {
  Quat r;
  QuatMultiply(&r, &a, &b);
  return r;
}

// The turns about X of the modes 1 and 2.
const Quat& TurnX(bool positive) {
  // Both turns are built once, on the first call, and handed out by reference from then on.
  static const Quat minus = [] {
    Quat q;
    QfxQuaternionFromAxisAngle(&q, Vec4{1.0f, 0.0f, 0.0f, 0.0f}, SpreadF(-kSpreadPi / 2.0));
    return q;
  }();
  static const Quat plus = [] {
    Quat q;
    QfxQuaternionFromAxisAngle(&q, Vec4{1.0f, 0.0f, 0.0f, 0.0f}, SpreadF(kSpreadPi / 2.0));
    return q;
  }();
  return positive ? plus : minus;
}

// The face rotations F0-F5 of the box.
const Quat& Face(tl_int32 k) {
  static Quat table[6];
  static bool made = false;
  if (!made) {
    const tl_float32 h = SpreadF(kSpreadPi / 2.0), p = SpreadF(kSpreadPi);
    // One row of Euler angles per face. Row 3 is all zero, so a child of face 3, the +Z side in
    // DrawBoxChild, gets no turn beyond its tilt.
    const tl_float32 angles[6][3] = {{h, 0.0f, 0.0f},    {-h, 0.0f, 0.0f}, {p, 0.0f, 0.0f},
                                     {0.0f, 0.0f, 0.0f}, {0.0f, -h, 0.0f}, {0.0f, h, 0.0f}};
    for (int i = 0; i < 6; ++i) QuatFromEuler(&table[i], angles[i][0], angles[i][1], angles[i][2]);
    made = true;
  }
  // An index outside the table is clamped to its ends: -1 reads face 0 and 7 reads face 5.
  return table[k < 0 ? 0 : k > 5 ? 5 : k];
}

// The rotation and rotation-relative flag of modes 0-3 (above 3: the tilt, relative).
Quat ByMode(const Quat& tilt, tl_int32 mode, bool* relative) {
  *relative = mode == 0 || mode > 3;
  // Modes 1 and 2 add a quarter turn about X, in opposite directions. Mode 3 keeps the plain tilt
  // and differs from mode 0 in the relative flag alone; a negative mode acts like 3.
  if (mode == 1) return QuatTimes(tilt, TurnX(false));
  if (mode == 2) return QuatTimes(tilt, TurnX(true));
  return tilt;
}

// The context's effect for the instance; 0 when it has none.
tl_int32 ContextEffect(FXBasicActionHandler* handler, FXInstance* instance, void* context, FXParamSet** list) {
  *list = nullptr;
  // The context may be cast to a parameter only after its kind has been checked, so these tests
  // must stay ahead of the cast. The callers take an id of 0 as "create nothing" and return before
  // they read any parameter.
  if (!context || handler->GetContextKind() != kFXContextParameter || !handler->IsEmissionEnabled(instance)) return 0;
  FXParam* p = static_cast<FXParam*>(context)->Resolve(instance);
  return Effect(p, instance, list);
}

// Limits a count to 0 up to kFXMostCreationsInChain. A negative count becomes 0, and the caller's
// loop then does not run.
tl_int32 Count(FXParamSet* params, tl_int32 i, FXInstance* instance) {
  const tl_int32 n = SpreadInt(params, i, instance);
  return n < 0 ? 0 : n > kFXMostCreationsInChain ? kFXMostCreationsInChain : n;
}

// Creates one child at an offset from the instance. The flag passed as true goes with such
// offsets; member 116 works out world positions itself, so it calls FXCreateChildEffectAt directly
// and passes false there.
void Emit(FXBasicActionHandler* handler, FXInstance* instance, tl_int32 id, FXParamSet* list, const Vec4& position,
          const Quat& rotation, bool relativeRotation) {
  FXPosDir placement;
  placement.position = FXVector4{position.x, position.y, position.z, 1.0f};
  placement.unused = FXVector4{0.0f, 0.0f, 0.0f, 0.0f};
  placement.rotation = FXVector4{rotation.x, rotation.y, rotation.z, rotation.w};
  FXCreateChildEffectAt(handler, instance, id, list, &placement, true, relativeRotation);
}

// Members 8 and 9 place by a fraction with its own bias.
tl_int32 Planar(FXBasicActionHandler* handler, FXInstance* instance, FXParamSet* params, void* context, bool disc) {
  FXParamSet* list = nullptr;
  const tl_int32 id = ContextEffect(handler, instance, context, &list);
  if (id == 0) return 0;
  // Entries 1 to 6 are size, cone, tilt bias, distance bias, count and mode. They are read once,
  // before the loop, so all children of one run share the same values.
  const tl_float32 size = SpreadFloat(params, 1, instance), cone = SpreadFloat(params, 2, instance);
  const tl_float32 bias = SpreadFloat(params, 3, instance), distanceBias = SpreadFloat(params, 4, instance);
  const tl_int32 count = Count(params, 5, instance);
  const tl_int32 mode = SpreadInt(params, 6, instance);
  // Entry 7 matters for the disc alone. A list too short to hold it counts as linear, and the
  // order of the tests keeps the entry from being read in that case.
  const bool linear = !disc || !params || params->count < 8 || SpreadInt(params, 7, instance) != 0;
  for (tl_int32 k = 0; k < count; ++k) {
    // The tilt is drawn before the position. All draws come from the one QfxRand sequence, so
    // reordering them changes which child gets which values.
    const Quat tilt = Tilt(Biased(bias), cone);
    Vec4 at{0.0f, 0.0f, 0.0f, 0.0f};
    if (disc) {
      tl_float32 f = Biased(distanceBias);
      // The square root spreads children evenly over the area when the distance bias is 0: a
      // quarter of the draws lie below 0.25, and they map to the inner half of the radius, which
      // covers a quarter of the disc. Linear placement puts half of the children there.
      if (!linear) f = std::pow(f, 0.5f);
      tl_float32 phi = SpreadF(static_cast<tl_float64>(Signed()) * kSpreadPi);
      if (phi >= SpreadF(kSpreadPi)) phi = SpreadF(static_cast<tl_float64>(phi) - 2.0 * kSpreadPi);
      const tl_float32 rf = SpreadF(static_cast<tl_float64>(size) * f);
      at = Vec4{SpreadF(static_cast<tl_float64>(rf) * std::cos(static_cast<tl_float64>(phi))),
                SpreadF(static_cast<tl_float64>(rf) * std::sin(static_cast<tl_float64>(phi))), 0.0f, 0.0f};
    } else {
      // For the square, size is the full side; for the disc it is the radius. A size of 4 gives x
      // and y from -2 to 2 here, but a disc 8 across.
      const tl_float32 half = SpreadF(static_cast<tl_float64>(size) / 2.0);
      tl_float32 fx = Biased(distanceBias);
      // Biased returns no negative values, so the side is a draw of its own, taken from the lowest
      // bit. The bias thus works outwards from the centre in both directions.
      if ((QfxRand() & 1) != 0) fx = -fx;
      tl_float32 fy = Biased(distanceBias);
      if ((QfxRand() & 1) != 0) fy = -fy;
      at = Vec4{SpreadF(static_cast<tl_float64>(fx) * half), SpreadF(static_cast<tl_float64>(fy) * half), 0.0f, 0.0f};
    }
    bool relative = true;
    const Quat rotation = ByMode(tilt, mode, &relative);
    Emit(handler, instance, id, list, at, rotation, relative);
  }
  return 0;
}

}  // namespace

tl_int32 FXBasicAction_SpreadEmission(FXBasicActionHandler* handler, FXInstance* instance, FXParamSet* params,
                                      void* context) {
  FXParamSet* list = nullptr;
  const tl_int32 id = ContextEffect(handler, instance, context, &list);
  if (id == 0) return 0;
  // Entries 1 to 4 are cone, tilt bias, count and mode. There is no size, since all children start
  // at the instance and differ in rotation alone.
  const tl_float32 cone = SpreadFloat(params, 1, instance), bias = SpreadFloat(params, 2, instance);
  const tl_int32 count = Count(params, 3, instance);
  const tl_int32 mode = SpreadInt(params, 4, instance);
  for (tl_int32 k = 0; k < count; ++k) {
    bool relative = true;
    const Quat rotation = ByMode(Tilt(Biased(bias), cone), mode, &relative);
    Emit(handler, instance, id, list, Vec4{0.0f, 0.0f, 0.0f, 0.0f}, rotation, relative);
  }
  return 0;
}

// Member 8, the disc, with the optional entry 7 for the distance law.
tl_int32 FXBasicAction_SpreadEmissionB(FXBasicActionHandler* h, FXInstance* i, FXParamSet* p, void* c) {
  return Planar(h, i, p, c, true);
}

// Member 9, the square; it takes the same entries 1 to 6 as the disc.
tl_int32 FXBasicAction_SpreadEmissionC(FXBasicActionHandler* h, FXInstance* i, FXParamSet* p, void* c) {
  return Planar(h, i, p, c, false);
}

tl_int32 FXBasicAction_SpreadEmissionD(FXBasicActionHandler* handler, FXInstance* instance, FXParamSet* params,
                                       void* context) {
  FXParamSet* list = nullptr;
  const tl_int32 id = ContextEffect(handler, instance, context, &list);
  if (id == 0) return 0;
  const tl_float32 radius = SpreadFloat(params, 1, instance), cone = SpreadFloat(params, 2, instance);
  const tl_float32 bias = SpreadFloat(params, 3, instance);
  const tl_int32 count = Count(params, 4, instance);
  const bool fill = SpreadInt(params, 5, instance) != 0;
  // A list without entry 6 uses the two-angle form.
  const bool twoAngles = !params || params->count < 7 || SpreadInt(params, 6, instance) != 0;
  for (tl_int32 k = 0; k < count; ++k) {
    const tl_float32 t = Biased(bias);
    // This one draw sets the turn about X and, when the sphere is filled, the distance too. With
    // two angles a fraction of 0.5 means a quarter turn and half the radius.
    const tl_float32 fraction = SpreadF(Fraction());
    Mtx44 mx, second, m;
    Mtx44RotationX(&mx, SpreadF(static_cast<tl_float64>(fraction) * kSpreadPi));
    const tl_float32 b = SpreadF(static_cast<tl_float64>(Signed()) * kSpreadPi);
    tl_float32 f = 1.0f;
    if (twoAngles) {
      Mtx44RotationZ(&second, b);
      if (fill) f = fraction;
    } else {
      // The Euler form takes two more draws per child than the two-angle form.
      const tl_float32 c = SpreadF(static_cast<tl_float64>(Signed()) * kSpreadPi);
      const tl_float32 d = SpreadF(static_cast<tl_float64>(Signed()) * kSpreadPi);
      Mtx44FromEuler(&second, b, c, d);
      // The cube root matches the volume of a ball: an eighth of the draws lie below 0.125 and map
      // to the inner half of the radius, which holds an eighth of the volume.
      if (fill) f = std::pow(fraction, 0.33333331f);
    }
    mx.Mtx44MultiplyTo(&m, &second);
    Vec4 n;
    // n is where m takes the +Z axis: the direction from the centre to the child. Clearing w below
    // makes it a pure direction.
    QfxTransformPoint3(&n, Vec4{0.0f, 0.0f, 1.0f, 0.0f}, m);
    n.w = 0.0f;
    const tl_float32 rf = SpreadF(static_cast<tl_float64>(radius) * f);
    const Vec4 p{SpreadF(static_cast<tl_float64>(n.x) * rf), SpreadF(static_cast<tl_float64>(n.y) * rf),
                 SpreadF(static_cast<tl_float64>(n.z) * rf), 0.0f};
    // A vector at right angles to n.
    Vec4 v;
    // For a unit n the dot product of v and n is -x² - y² + 1 - z², which is 0. For n = (0.6, 0,
    // 0.8), v is (-0.6, 0, 0.45). The test on z comes first because the formula divides by it.
    if (n.z != 0.0f) {
      v = Vec4{-n.x, -n.y, SpreadF(1.0 / static_cast<tl_float64>(n.z) - n.z), 0.0f};
    } else if (n.y != 0.0f) {
      v = Vec4{-n.x, SpreadF(1.0 / static_cast<tl_float64>(n.y) - n.y), -n.z, 0.0f};
    } else {
      v = Vec4{SpreadF(1.0 - static_cast<tl_float64>(n.x)), -n.y, -n.z, 0.0f};
    }
    // The same angle as in Tilt, but applied as a turn about v, because the cone here is centred
    // on n, which differs from child to child.
    const tl_float32 polar =
        SpreadF(static_cast<tl_float64>(
                    SpreadF(static_cast<tl_float64>(SpreadF(static_cast<tl_float64>(t) * kSpreadQuarter)) * cone)) /
                90.0);
    Mtx44 t1, t2, turn, whole;
    Mtx44RotationAxis(&t1, &v, polar);
    const tl_float32 azimuth = polar != 0.0f ? SpreadF(static_cast<tl_float64>(Signed()) * kSpreadPi) : 0.0f;
    Mtx44RotationAxis(&t2, &n, azimuth);
    t1.Mtx44MultiplyTo(&turn, &t2);
    // The tilt is combined with m, so the child faces along n, away from the centre, before it is
    // turned aside.
    m.Mtx44MultiplyTo(&whole, &turn);
    Quat rotation;
    QuatFromMtx44(&rotation, &whole);
    Emit(handler, instance, id, list, p, rotation, true);
  }
  return 0;
}

namespace {

// One child of the box faces (members 18 and 116): its position on (or, with depth, in)
// the box of half sizes h, its rotation and its rotation-relative flag.
struct BoxChild {
  // An offset in the instance's frame. Member 18 passes it on as it is, while member 116 turns it
  // into the world first.
  Vec4 at;
  Quat rotation;
  bool relative;
};

BoxChild DrawBoxChild(const tl_float32 h[3], tl_float32 cone, tl_float32 bias, bool depth, tl_int32 mode) {
  const tl_float32 t = Biased(bias);
  // The face is drawn even when the mode fixes the rotation, because it still decides the
  // position. Its draw ignores the face areas, so small faces get as many children as large ones.
  const tl_int32 face = QfxRand() % 6;
  const Quat tilt = Tilt(t, cone);
  // Modes 1 to 3 and 4 to 6 name the same three face rotations; the first three are not relative
  // to the instance, the others are. Mode 5, for example, uses face 0 and is relative. Slot 0 is a
  // filler that the range test skips.
  static const tl_int32 kModeFace[7] = {-1, 1, 0, 3, 1, 0, 3};
  const tl_int32 f = mode >= 1 && mode <= 6 ? kModeFace[mode] : face;
  const bool relative = !(mode >= 1 && mode <= 3);
  const tl_float32 u1 = Signed(), u2 = Signed();
  // With depth the child moves from its face towards the middle of the box: a half size of 2 and a
  // draw of 0.25 place it at 0.5. Without depth it stays on the face and no number is drawn.
  const tl_float32 d = depth ? SpreadF(Fraction()) : 1.0f;
  auto mul = [](tl_float32 a, tl_float32 b) { return SpreadF(static_cast<tl_float64>(a) * b); };
  Vec4 at;
  switch (face) {
    case 0:
      at = Vec4{mul(u1, h[0]), -mul(d, h[1]), mul(u2, h[2]), 0.0f};
      break;
    case 1:
      at = Vec4{mul(u1, h[0]), mul(d, h[1]), mul(u2, h[2]), 0.0f};
      break;
    case 2:
      at = Vec4{mul(u1, h[0]), mul(u2, h[1]), -mul(d, h[2]), 0.0f};
      break;
    case 3:
      at = Vec4{mul(u1, h[0]), mul(u2, h[1]), mul(d, h[2]), 0.0f};
      break;
    case 4:
      at = Vec4{-mul(d, h[0]), mul(u1, h[1]), mul(u2, h[2]), 0.0f};
      break;
    default:
      at = Vec4{mul(d, h[0]), mul(u1, h[1]), mul(u2, h[2]), 0.0f};
      break;
  }
  return BoxChild{at, QuatTimes(tilt, Face(f)), relative};
}

// Entries 1 to 3 hold the full box sizes, while the draws run from -1 to 1 and so need halves.
void HalfSizes(FXParamSet* params, FXInstance* instance, tl_float32 h[3]) {
  for (tl_int32 k = 0; k < 3; ++k) h[k] = SpreadF(static_cast<tl_float64>(SpreadFloat(params, k + 1, instance)) / 2.0);
}

// Member 116's value entries: the last three world positions (two entries each, newest
// at entry 3) and the path distance left over (entry 9).
constexpr tl_int32 kPathHistory = 3;
constexpr tl_int32 kPathLeftOver = 9;
constexpr tl_int32 kPathEntries = kPathLeftOver + 1;
// The most children one run of member 116 creates, plus one.
constexpr tl_int32 kPathMostSteps = 5000;

}  // namespace

tl_int32 FXBasicAction_SpreadEmissionE(FXBasicActionHandler* handler, FXInstance* instance, FXParamSet* params,
                                       void* context) {
  FXParamSet* list = nullptr;
  const tl_int32 id = ContextEffect(handler, instance, context, &list);
  if (id == 0) return 0;
  tl_float32 h[3];
  HalfSizes(params, instance, h);
  const tl_float32 cone = SpreadFloat(params, 4, instance), bias = SpreadFloat(params, 5, instance);
  const tl_int32 count = Count(params, 6, instance);
  const bool depth = SpreadInt(params, 7, instance) != 0;
  // The mode is optional: a list that ends before entry 8 reads as mode 0, where each child takes
  // the rotation of its own face.
  const tl_int32 mode = params && params->count > 8 ? SpreadInt(params, 8, instance) : 0;
  for (tl_int32 k = 0; k < count; ++k) {
    const BoxChild c = DrawBoxChild(h, cone, bias, depth, mode);
    Emit(handler, instance, id, list, c.at, c.rotation, c.relative);
  }
  return 0;
}

tl_int32 FXBasicAction_SpreadEmissionF(FXBasicActionHandler* handler, FXInstance* instance, FXParamSet* params,
                                       void* context) {
  FXParamSet* list = nullptr;
  const tl_int32 id = ContextEffect(handler, instance, context, &list);
  if (id == 0) return 0;
  // The history lives in value entries 3 to 9: an instance with fewer keeps no path.
  tl_uint8* entries = instance->GetValueEntries();
  if (!entries || instance->GetValueEntryCount() < kPathEntries) return 0;
  auto entry = [entries](tl_int32 k) { return entries + static_cast<tl_size>(k) * FXInstance::kValueEntryBytes; };
  const Mtx34& w = instance->GetWorldMatrix();
  // The fourth column of the world matrix is the instance's position.
  const tl_float32 cur[4] = {w.m[0][3], w.m[1][3], w.m[2][3], 1.0f};
  tl_float32 last[4];
  std::memcpy(last, entry(kPathHistory), sizeof(last));
  const tl_float32 dx = SpreadF(static_cast<tl_float64>(cur[0]) - last[0]);
  const tl_float32 dy = SpreadF(static_cast<tl_float64>(cur[1]) - last[1]);
  const tl_float32 dz = SpreadF(static_cast<tl_float64>(cur[2]) - last[2]);
  auto mul = [](tl_float32 a, tl_float32 b) { return SpreadF(static_cast<tl_float64>(a) * b); };
  auto add = [](tl_float32 a, tl_float32 b) { return SpreadF(static_cast<tl_float64>(a) + b); };
  const tl_float32 squared = add(add(mul(dx, dx), mul(dy, dy)), mul(dz, dz));
  // The test below is written as a negated "greater than", so a length that is not a number also
  // leaves here, before it can reach the stored path.
  const tl_float32 len = SpreadF(std::sqrt(static_cast<tl_float64>(squared)));
  // An instance that has not moved changes nothing (its history stays).
  if (!(std::fabs(len) > 1.1920929e-07f)) return 0;
  tl_float32 left;
  std::memcpy(&left, entry(kPathLeftOver), sizeof(left));
  // left is the distance still to go before the next child is due. With left = 3 and a move of 2,
  // no child is made and 1 remains; the history below is still updated.
  if (left > len) {
    left = SpreadF(static_cast<tl_float64>(left) - len);
  } else {
    tl_float32 h[3];
    HalfSizes(params, instance, h);
    const tl_float32 cone = SpreadFloat(params, 4, instance), bias = SpreadFloat(params, 5, instance);
    const tl_float32 spacing = SpreadFloat(params, 6, instance);
    const bool depth = SpreadInt(params, 7, instance) != 0;
    const tl_int32 mode = SpreadInt(params, 8, instance);
    // r is the part of the move that lies beyond the next child. For a move of 10, left = 1 and a
    // spacing of 4, r runs 9, 5, 1, so children sit at 1, 5 and 9. It ends at -3, and left = 3
    // keeps the spacing across runs.
    tl_float32 r = SpreadF(static_cast<tl_float64>(len) - left);
    // The step limit also ends the loop when the spacing is 0, which would leave r unchanged.
    for (tl_int32 k = 1; r >= 0.0f && k < kPathMostSteps; ++k) {
      const BoxChild c = DrawBoxChild(h, cone, bias, depth, mode);
      // The point of the path at f, and the box position turned by the instance's world
      // rotation about it.
      const tl_float32 f = SpreadF(static_cast<tl_float64>(add(len, -r)) / len);
      const tl_float32 g = SpreadF(1.0 - static_cast<tl_float64>(f));
      const tl_float32 local[3] = {c.at.x, c.at.y, c.at.z};
      Vec4 world{0.0f, 0.0f, 0.0f, 0.0f};
      tl_float32* out[3] = {&world.x, &world.y, &world.z};
      // Each coordinate blends the old and new position by g and f, then adds the box offset
      // turned by the current matrix. The position is interpolated along the move, the rotation is
      // not.
      for (tl_int32 row = 0; row < 3; ++row) {
        tl_float32 sum = add(mul(last[row], g), mul(cur[row], f));
        for (tl_int32 col = 0; col < 3; ++col) sum = add(sum, mul(w.m[row][col], local[col]));
        *out[row] = sum;
      }
      FXPosDir placement;
      placement.position = FXVector4{world.x, world.y, world.z, 1.0f};
      placement.unused = FXVector4{0.0f, 0.0f, 0.0f, 0.0f};
      placement.rotation = FXVector4{c.rotation.x, c.rotation.y, c.rotation.z, c.rotation.w};
      FXCreateChildEffectAt(handler, instance, id, list, &placement, false, c.relative);
      r = SpreadF(static_cast<tl_float64>(r) - spacing);
    }
    left = -r;
  }
  std::memcpy(entry(kPathLeftOver), &left, sizeof(left));
  // The history moves back one place; the current position is the newest.
  std::memmove(entry(kPathHistory + 4), entry(kPathHistory + 2), 2 * FXInstance::kValueEntryBytes);
  // This must follow the move of entries 5 and 6 to 7 and 8; done first, it would overwrite the
  // middle position before it is saved. The current position goes in last for the same reason.
  std::memmove(entry(kPathHistory + 2), entry(kPathHistory), 2 * FXInstance::kValueEntryBytes);
  std::memcpy(entry(kPathHistory), cur, sizeof(cur));
  return 0;
}

}  // namespace QFX
