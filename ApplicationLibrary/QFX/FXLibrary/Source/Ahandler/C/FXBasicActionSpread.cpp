// Spread emissions: one action creates several children of the context's effect, each
// at its own position and turned away from the instance's axis by a random tilt inside a
// cone. Members: at the instance (4), on a disc (8), on a square (9), on or in a sphere
// (10), on the faces of a box (18). A count above the children one outermost action may
// create (kFXMostCreationsInChain) is cut to it, so that no count from effect data loops
// for long.
#include <cmath>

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
constexpr tl_float64 kSpreadQuarter = 1.5707963705062866;

tl_float32 SpreadF(tl_float64 x) { return static_cast<tl_float32>(x); }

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
  const tl_float32 r = SpreadF(Fraction());
  if (b > 0.0f) return SpreadF(1.0 - static_cast<tl_float64>(std::pow(r, SpreadF(1.0 - static_cast<tl_float64>(b)))));
  return std::pow(r, SpreadF(static_cast<tl_float64>(b) + 1.0));
}

// The tilt of a child: polar angle t x the cone, azimuth a draw about the axis.
Quat Tilt(tl_float32 t, tl_float32 cone) {
  const tl_float32 polar =
      SpreadF(static_cast<tl_float64>(
                  SpreadF(static_cast<tl_float64>(SpreadF(static_cast<tl_float64>(t) * kSpreadQuarter)) * cone)) /
              90.0);
  tl_float32 azimuth = 0.0f;
  if (polar != 0.0f) {
    azimuth = SpreadF(static_cast<tl_float64>(Signed()) * kSpreadPi);
    if (azimuth >= SpreadF(kSpreadPi)) azimuth = SpreadF(static_cast<tl_float64>(azimuth) - 2.0 * kSpreadPi);
  }
  tl_float32 sx, cx, sz, cz;
  QfxSinCosPoly(&sx, &cx, SpreadF(static_cast<tl_float64>(polar) * 0.5));
  QfxSinCosPoly(&sz, &cz, SpreadF(static_cast<tl_float64>(azimuth) * 0.5));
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
    const tl_float32 angles[6][3] = {{h, 0.0f, 0.0f},    {-h, 0.0f, 0.0f}, {p, 0.0f, 0.0f},
                                     {0.0f, 0.0f, 0.0f}, {0.0f, -h, 0.0f}, {0.0f, h, 0.0f}};
    for (int i = 0; i < 6; ++i) QuatFromEuler(&table[i], angles[i][0], angles[i][1], angles[i][2]);
    made = true;
  }
  return table[k < 0 ? 0 : k > 5 ? 5 : k];
}

// The rotation and rotation-relative flag of modes 0-3 (above 3: the tilt, relative).
Quat ByMode(const Quat& tilt, tl_int32 mode, bool* relative) {
  *relative = mode == 0 || mode > 3;
  if (mode == 1) return QuatTimes(tilt, TurnX(false));
  if (mode == 2) return QuatTimes(tilt, TurnX(true));
  return tilt;
}

// The context's effect for the instance; 0 when it has none.
tl_int32 ContextEffect(FXBasicActionHandler* handler, FXInstance* instance, void* context, FXParamSet** list) {
  *list = nullptr;
  if (!context || handler->GetContextKind() != kFXContextParameter || !handler->IsEmissionEnabled(instance)) return 0;
  FXParam* p = static_cast<FXParam*>(context)->Resolve(instance);
  return Effect(p, instance, list);
}

tl_int32 Count(FXParamSet* params, tl_int32 i, FXInstance* instance) {
  const tl_int32 n = SpreadInt(params, i, instance);
  return n < 0 ? 0 : n > kFXMostCreationsInChain ? kFXMostCreationsInChain : n;
}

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
  const tl_float32 size = SpreadFloat(params, 1, instance), cone = SpreadFloat(params, 2, instance);
  const tl_float32 bias = SpreadFloat(params, 3, instance), distanceBias = SpreadFloat(params, 4, instance);
  const tl_int32 count = Count(params, 5, instance);
  const tl_int32 mode = SpreadInt(params, 6, instance);
  const bool linear = !disc || !params || params->count < 8 || SpreadInt(params, 7, instance) != 0;
  for (tl_int32 k = 0; k < count; ++k) {
    const Quat tilt = Tilt(Biased(bias), cone);
    Vec4 at{0.0f, 0.0f, 0.0f, 0.0f};
    if (disc) {
      tl_float32 f = Biased(distanceBias);
      if (!linear) f = std::pow(f, 0.5f);
      tl_float32 phi = SpreadF(static_cast<tl_float64>(Signed()) * kSpreadPi);
      if (phi >= SpreadF(kSpreadPi)) phi = SpreadF(static_cast<tl_float64>(phi) - 2.0 * kSpreadPi);
      const tl_float32 rf = SpreadF(static_cast<tl_float64>(size) * f);
      at = Vec4{SpreadF(static_cast<tl_float64>(rf) * std::cos(static_cast<tl_float64>(phi))),
                SpreadF(static_cast<tl_float64>(rf) * std::sin(static_cast<tl_float64>(phi))), 0.0f, 0.0f};
    } else {
      const tl_float32 half = SpreadF(static_cast<tl_float64>(size) / 2.0);
      tl_float32 fx = Biased(distanceBias);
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

tl_int32 FXBasicAction_SpreadEmissionB(FXBasicActionHandler* h, FXInstance* i, FXParamSet* p, void* c) {
  return Planar(h, i, p, c, true);
}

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
  const bool twoAngles = !params || params->count < 7 || SpreadInt(params, 6, instance) != 0;
  for (tl_int32 k = 0; k < count; ++k) {
    const tl_float32 t = Biased(bias);
    const tl_float32 fraction = SpreadF(Fraction());
    Mtx44 mx, second, m;
    Mtx44RotationX(&mx, SpreadF(static_cast<tl_float64>(fraction) * kSpreadPi));
    const tl_float32 b = SpreadF(static_cast<tl_float64>(Signed()) * kSpreadPi);
    tl_float32 f = 1.0f;
    if (twoAngles) {
      Mtx44RotationZ(&second, b);
      if (fill) f = fraction;
    } else {
      const tl_float32 c = SpreadF(static_cast<tl_float64>(Signed()) * kSpreadPi);
      const tl_float32 d = SpreadF(static_cast<tl_float64>(Signed()) * kSpreadPi);
      Mtx44FromEuler(&second, b, c, d);
      if (fill) f = std::pow(fraction, 0.33333331f);
    }
    mx.Mtx44MultiplyTo(&m, &second);
    Vec4 n;
    QfxTransformPoint3(&n, Vec4{0.0f, 0.0f, 1.0f, 0.0f}, m);
    n.w = 0.0f;
    const tl_float32 rf = SpreadF(static_cast<tl_float64>(radius) * f);
    const Vec4 p{SpreadF(static_cast<tl_float64>(n.x) * rf), SpreadF(static_cast<tl_float64>(n.y) * rf),
                 SpreadF(static_cast<tl_float64>(n.z) * rf), 0.0f};
    // A vector at right angles to n.
    Vec4 v;
    if (n.z != 0.0f) {
      v = Vec4{-n.x, -n.y, SpreadF(1.0 / static_cast<tl_float64>(n.z) - n.z), 0.0f};
    } else if (n.y != 0.0f) {
      v = Vec4{-n.x, SpreadF(1.0 / static_cast<tl_float64>(n.y) - n.y), -n.z, 0.0f};
    } else {
      v = Vec4{SpreadF(1.0 - static_cast<tl_float64>(n.x)), -n.y, -n.z, 0.0f};
    }
    const tl_float32 polar =
        SpreadF(static_cast<tl_float64>(
                    SpreadF(static_cast<tl_float64>(SpreadF(static_cast<tl_float64>(t) * kSpreadQuarter)) * cone)) /
                90.0);
    Mtx44 t1, t2, turn, whole;
    Mtx44RotationAxis(&t1, &v, polar);
    const tl_float32 azimuth = polar != 0.0f ? SpreadF(static_cast<tl_float64>(Signed()) * kSpreadPi) : 0.0f;
    Mtx44RotationAxis(&t2, &n, azimuth);
    t1.Mtx44MultiplyTo(&turn, &t2);
    m.Mtx44MultiplyTo(&whole, &turn);
    Quat rotation;
    QuatFromMtx44(&rotation, &whole);
    Emit(handler, instance, id, list, p, rotation, true);
  }
  return 0;
}

tl_int32 FXBasicAction_SpreadEmissionE(FXBasicActionHandler* handler, FXInstance* instance, FXParamSet* params,
                                       void* context) {
  FXParamSet* list = nullptr;
  const tl_int32 id = ContextEffect(handler, instance, context, &list);
  if (id == 0) return 0;
  const tl_float32 hx = SpreadF(static_cast<tl_float64>(SpreadFloat(params, 1, instance)) / 2.0);
  const tl_float32 hy = SpreadF(static_cast<tl_float64>(SpreadFloat(params, 2, instance)) / 2.0);
  const tl_float32 hz = SpreadF(static_cast<tl_float64>(SpreadFloat(params, 3, instance)) / 2.0);
  const tl_float32 cone = SpreadFloat(params, 4, instance), bias = SpreadFloat(params, 5, instance);
  const tl_int32 count = Count(params, 6, instance);
  const bool depth = SpreadInt(params, 7, instance) != 0;
  const tl_int32 mode = params && params->count > 8 ? SpreadInt(params, 8, instance) : 0;
  for (tl_int32 k = 0; k < count; ++k) {
    const tl_float32 t = Biased(bias);
    const tl_int32 face = QfxRand() % 6;
    const Quat tilt = Tilt(t, cone);
    static const tl_int32 kModeFace[7] = {-1, 1, 0, 3, 1, 0, 3};
    const tl_int32 f = mode >= 1 && mode <= 6 ? kModeFace[mode] : face;
    const bool relative = !(mode >= 1 && mode <= 3);
    const tl_float32 u1 = Signed(), u2 = Signed();
    const tl_float32 d = depth ? SpreadF(Fraction()) : 1.0f;
    auto mul = [](tl_float32 a, tl_float32 b) { return SpreadF(static_cast<tl_float64>(a) * b); };
    Vec4 at;
    switch (face) {
      case 0:
        at = Vec4{mul(u1, hx), -mul(d, hy), mul(u2, hz), 0.0f};
        break;
      case 1:
        at = Vec4{mul(u1, hx), mul(d, hy), mul(u2, hz), 0.0f};
        break;
      case 2:
        at = Vec4{mul(u1, hx), mul(u2, hy), -mul(d, hz), 0.0f};
        break;
      case 3:
        at = Vec4{mul(u1, hx), mul(u2, hy), mul(d, hz), 0.0f};
        break;
      case 4:
        at = Vec4{-mul(d, hx), mul(u1, hy), mul(u2, hz), 0.0f};
        break;
      default:
        at = Vec4{mul(d, hx), mul(u1, hy), mul(u2, hz), 0.0f};
        break;
    }
    Emit(handler, instance, id, list, at, QuatTimes(tilt, Face(f)), relative);
  }
  return 0;
}

}  // namespace QFX
