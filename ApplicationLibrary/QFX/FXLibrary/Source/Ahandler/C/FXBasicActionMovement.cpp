// The movement actions (requests handed to the adapter, which constructs the movement in
// the instance's movement storage) and the transform actions (offsets of the instance's
// local transform through the adapter).
#include <cmath>

#include "ApplicationLibrary/QFX/FXLibrary/Include/QFX/Utility/QfxHelpers.h"
#include "ApplicationLibrary/QFX/FXLibrary/Source/Ahandler/C/FXActionVectors.h"
#include "ApplicationLibrary/QFX/FXLibrary/Source/Ahandler/C/FXBasicActionFamilies.h"
#include "ApplicationLibrary/QFX/FXLibrary/source/manager/FXAdapter.h"
#include "ApplicationLibrary/QFX/FXLibrary/source/manager/FXCreatableEffect.h"
#include "ApplicationLibrary/QFX/FXLibrary/source/manager/FXInstance.h"
#include "Math/Quaternion.h"

namespace QFX {

using namespace FXActionArgs;

namespace {

// Degrees to radians, rounded to float before widening, so products use the float's value and not
// the closer double.
constexpr tl_float64 kMoveRadians = static_cast<tl_float64>(0.017453292f);

// Sums and products below are computed in double and rounded to float here; rounding at other
// places can change the last bits of a result.
tl_float32 MoveF(tl_float64 x) { return static_cast<tl_float32>(x); }
tl_float32 MoveClock(FXInstance* instance) { return instance ? instance->GetTotalTime() : 0.0f; }
void* MoveHost(FXInstance* instance) { return instance ? instance->GetHost() : nullptr; }

// Integer kinds take their own path because Time gives 0 for them: an integer entry of 3 becomes
// 3.0. This lets a list hold either kind where a number is expected.
tl_float32 MoveFloat(FXParamSet* params, tl_int32 i, FXInstance* instance) {
  FXParam* p = Entry(params, i);
  if (p && (p->GetDataType() == kFXDataInt || p->GetDataType() == kFXDataIntSequence)) {
    return static_cast<tl_float32>(Int(p, instance));
  }
  return Time(p, instance);
}
tl_int32 MoveInt(FXParamSet* params, tl_int32 i, FXInstance* instance) { return Int(Entry(params, i), instance); }
// Gives the parameter itself, not a sampled value, so that a request can carry a whole curve for
// evaluation later.
FXParam* MoveObject(FXParamSet* params, tl_int32 i, FXInstance* instance) { return Resolved(params, i, instance); }

bool IsFloatSequence(FXParam* p) { return p && p->GetDataType() == kFXDataFloatSequence; }

// An optional curve: the entry when it is a float sequence, else the handler's default.
FXParam* OptionalCurve(FXBasicActionHandler* handler, FXParamSet* params, tl_int32 i, FXInstance* instance) {
  // A plain float does not count as a constant curve; it is replaced by the default too. The
  // result is never null, but the default belongs to the handler, so a request that uses it points
  // into the handler.
  FXParam* p = MoveObject(params, i, instance);
  return IsFloatSequence(p) ? p : handler->GetDefaultCurve();
}

Vec4 Scaled(const Vec4& v, tl_float32 s) {
  return Vec4{MoveF(static_cast<tl_float64>(v.x) * s), MoveF(static_cast<tl_float64>(v.y) * s),
              MoveF(static_cast<tl_float64>(v.z) * s), MoveF(static_cast<tl_float64>(v.w) * s)};
}

// u = rand x 2 / 32767 - 1.
tl_float32 MoveSpread() { return MoveF(static_cast<tl_float64>(QfxRand()) * 2.0 / 32767.0 - 1.0); }

// The request every axis movement starts from: along the instance's axis at the speed
// of entry 0, created now.
FXMovementRequest AxisRequest(FXInstance* instance, FXParamSet* params) {
  FXMovementRequest r;
  r.list = params;
  QfxInstanceForwardAxis(instance, &r.direction);
  // Must follow the axis call, which fills the direction. The direction stays unscaled: with axis
  // (0, 0, 1) and speed 5 the velocity is (0, 0, 5).
  r.velocity = Scaled(r.direction, MoveFloat(params, 0, instance));
  r.creationTime = MoveClock(instance);
  return r;
}

// An id of 0 or below leaves the request's force fields as they were constructed. An entry that is
// not an integer reads as 0 and so adds no force.
void ForceId(FXMovementRequest* r, tl_int32 id) {
  if (id > 0) {
    r->forceIds[0] = id;
    r->forceIdCount = 1;
  }
}

// The request lives on the caller's stack, so the pointer is valid only during the call. Without
// an adapter nothing starts, and the action still ends normally.
void Start(FXBasicActionHandler* handler, FXInstance* instance, const FXMovementRequest& r) {
  if (handler->GetAdapter()) handler->GetAdapter()->StartMovement(MoveHost(instance), &r);
}

// Shared body of the two offset movements. Entries 0 to 7 mean the same in both; follow adds entry
// 8.
tl_int32 MoveWithOffsetImpl(FXBasicActionHandler* handler, FXInstance* instance, FXParamSet* params, bool follow) {
  FXMovementRequest r = AxisRequest(instance, params);
  r.speedCurve = OptionalCurve(handler, params, 1, instance);
  r.speedScaleCurve = MoveObject(params, 2, instance);
  r.gravityCurve = OptionalCurve(handler, params, 3, instance);
  // Only the value 1 switches this on; 2 counts as off. MoveFromInstance and MoveAlongVector
  // accept any value other than 0.
  r.orient = MoveInt(params, 4, instance) == 1 ? 1 : 0;
  r.wind = MoveFloat(params, 5, instance);
  // A turn curve that is constant 0 means no turning.
  FXParam* turn = MoveObject(params, 6, instance);
  // Starts true for a missing entry. A kind tested by neither branch below keeps false and is
  // passed on as it is.
  bool none = !turn;
  if (IsFloatSequence(turn)) {
    auto* s = static_cast<FXFloatSequenceParam*>(turn);
    // Both tests are needed: a curve going from 0 at time 0 to 90 at time 1 also evaluates to 0
    // here, and without the constancy test its turn would be lost.
    none = s->IsConstant(instance) && s->Evaluate(instance, 0.0f) == 0.0f;
  } else if (turn && turn->GetDataType() == kFXDataFloat) {
    none = static_cast<FXFloatParam*>(turn)->GetValue(instance) == 0.0f;
  }
  r.turnCurve = none ? nullptr : turn;
  r.turnInterval = MoveInt(params, 7, instance);
  if (follow) {
    // The entry may be a curve or a plain number; just one of the two request fields is set, and
    // the other keeps its initial value.
    FXParam* ratio = MoveObject(params, 8, instance);
    if (IsFloatSequence(ratio)) {
      r.followCurve = ratio;
    } else {
      r.followRatio = MoveFloat(params, 8, instance);
    }
  }
  Start(handler, instance, r);
  return 0;
}

// A rotation request from three (curve entry, scale entry) pairs: A, B, C.
FXRotationRequest Rotation(FXInstance* instance, FXParamSet* params, tl_int32 a, tl_int32 b, tl_int32 c) {
  // Each index names a curve entry, and the entry right after it is that curve's scale. The order
  // in the request is A, B, C, whatever order the pairs have in the list.
  return FXRotationRequest{params,
                           MoveObject(params, a, instance),
                           MoveObject(params, b, instance),
                           MoveObject(params, c, instance),
                           MoveFloat(params, a + 1, instance),
                           MoveFloat(params, b + 1, instance),
                           MoveFloat(params, c + 1, instance)};
}

// The instance's local transform through the adapter: position, then rotation.
struct Transform {
  Vec4 position;
  Quat rotation;
};

// False without an adapter, and the transform is then left unset. Callers must stop in that case,
// since WriteTransform uses the adapter without testing it.
bool ReadTransform(FXBasicActionHandler* handler, FXInstance* instance, Transform* t) {
  FXAdapter* adapter = handler->GetAdapter();
  if (!adapter) return false;
  // Words 0 to 3 are the position and 4 to 7 the rotation as x, y, z, w. The starting values are a
  // zero position and the identity rotation, which stand for whatever the adapter does not write.
  tl_float32 words[8] = {0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 1.0f};
  adapter->GetInstanceTransform(words, MoveHost(instance));
  t->position = Vec4{words[0], words[1], words[2], words[3]};
  t->rotation = Quat{words[4], words[5], words[6], words[7]};
  return true;
}

// Call only after ReadTransform has returned true. The word layout must match the one read there.
void WriteTransform(FXBasicActionHandler* handler, FXInstance* instance, const Transform& t) {
  const tl_float32 words[8] = {t.position.x, t.position.y, t.position.z, t.position.w,
                               t.rotation.x, t.rotation.y, t.rotation.z, t.rotation.w};
  handler->GetAdapter()->SetInstanceTransform(MoveHost(instance), words);
}

// The offset turned by the current rotation (w as 0) and added to the position.
void AddTurned(Transform* t, const Vec4& offset) {
  Mtx44 m;
  Mtx44FromQuat(&m, &t->rotation);
  // Clears the translation row so that the point transform turns the offset and does not shift it.
  m.m[3][0] = m.m[3][1] = m.m[3][2] = 0.0f;
  Vec4 turned;
  QfxTransformPoint3(&turned, offset, m);
  // With the identity rotation, offset (1, 2, 3) moves position (10, 0, 0) to (11, 2, 3). The
  // position's own w is kept.
  t->position = Vec4{MoveF(static_cast<tl_float64>(t->position.x) + turned.x),
                     MoveF(static_cast<tl_float64>(t->position.y) + turned.y),
                     MoveF(static_cast<tl_float64>(t->position.z) + turned.z), t->position.w};
}

tl_float32 MoveRadiansOf(tl_float32 degrees) { return MoveF(static_cast<tl_float64>(degrees) * kMoveRadians); }

// Takes degrees. The new rotation is the left operand and the current one the right; quaternion
// products do not commute, so swapping them gives another orientation. The separate result keeps
// the multiplication from overwriting an operand it still reads.
void Turn(Transform* t, tl_float32 a, tl_float32 b, tl_float32 c) {
  Quat q, result;
  QuatFromEuler(&q, MoveRadiansOf(a), MoveRadiansOf(b), MoveRadiansOf(c));
  QuatMultiply(&result, &q, &t->rotation);
  t->rotation = result;
}

}  // namespace

// Reads entries 0 to 6: speed, three curves, force id, orient switch and wind. Curves 1 and 3 fall
// back to the default, while entry 2 is passed on as resolved, null included.
tl_int32 FXBasicAction_MoveAlongAxis(FXBasicActionHandler* handler, FXInstance* instance, FXParamSet* params, void*) {
  FXMovementRequest r = AxisRequest(instance, params);
  r.speedCurve = OptionalCurve(handler, params, 1, instance);
  r.speedScaleCurve = MoveObject(params, 2, instance);
  r.gravityCurve = OptionalCurve(handler, params, 3, instance);
  ForceId(&r, MoveInt(params, 4, instance));
  r.orient = MoveInt(params, 5, instance) == 1 ? 1 : 0;
  r.wind = MoveFloat(params, 6, instance);
  Start(handler, instance, r);
  return 0;
}

tl_int32 FXBasicAction_MoveFromInstance(FXBasicActionHandler* handler, FXInstance* instance, FXParamSet* params,
                                        void*) {
  FXMovementRequest r = AxisRequest(instance, params);
  // This short form has no curve entries, so both curves are the default; entry 0 gives the speed
  // and entry 1 the orient switch.
  r.speedCurve = handler->GetDefaultCurve();
  r.gravityCurve = handler->GetDefaultCurve();
  r.orient = MoveInt(params, 1, instance) != 0 ? 1 : 0;
  Start(handler, instance, r);
  return 0;
}

tl_int32 FXBasicAction_MoveWithOffset(FXBasicActionHandler* h, FXInstance* i, FXParamSet* p, void*) {
  return MoveWithOffsetImpl(h, i, p, false);
}
tl_int32 FXBasicAction_MoveWithOffsetB(FXBasicActionHandler* h, FXInstance* i, FXParamSet* p, void*) {
  return MoveWithOffsetImpl(h, i, p, true);
}

// The velocity is the vector times entry 1, plus its unit direction times entry 2 times a random
// factor from -1 to 1. For vector (0, 0, 2), scale 3, spread 1 and factor -0.5, z is 6 - 0.5 =
// 5.5. The spread therefore changes the speed along the direction and never tilts it.
tl_int32 FXBasicAction_MoveAlongVector(FXBasicActionHandler* handler, FXInstance* instance, FXParamSet* params, void*) {
  Vec4 d{0.0f, 0.0f, 0.0f, 0.0f};
  FXParam* entry = Entry(params, 0);
  if (entry && entry->GetDataType() == kFXDataPos) {
    const FXVector4 v = static_cast<FXPosParam*>(entry)->GetValue(instance);
    d = Vec4{v.x, v.y, v.z, v.w};
  } else if (entry && entry->GetDataType() == kFXDataPosSequence) {
    const FXVector4 v = static_cast<FXPosSequenceParam*>(entry)->Evaluate(instance, MoveClock(instance));
    d = Vec4{v.x, v.y, v.z, v.w};
  }
  const tl_float32 s = MoveFloat(params, 1, instance);
  const tl_float32 spread = MoveFloat(params, 2, instance);
  FXMovementRequest r;
  r.list = params;
  ForceId(&r, MoveInt(params, 6, instance));
  r.orient = MoveInt(params, 7, instance) != 0 ? 1 : 0;
  r.wind = MoveFloat(params, 8, instance);
  // Normalised into a separate vector because the length of d still counts in the velocity below.
  Vec4 n;
  Vec4Normalize(&n, &d);
  r.direction = n;
  r.speedCurve = OptionalCurve(handler, params, 3, instance);
  r.speedScaleCurve = MoveObject(params, 4, instance);
  r.gravityCurve = OptionalCurve(handler, params, 5, instance);
  // Drawn even when the spread is 0, so each call advances the random sequence by one.
  const tl_float32 u = MoveSpread();
  const Vec4 along = Scaled(d, s), across = Scaled(Scaled(n, spread), u);
  r.velocity =
      Vec4{MoveF(static_cast<tl_float64>(along.x) + across.x), MoveF(static_cast<tl_float64>(along.y) + across.y),
           MoveF(static_cast<tl_float64>(along.z) + across.z), MoveF(static_cast<tl_float64>(along.w) + across.w)};
  r.creationTime = MoveClock(instance);
  Start(handler, instance, r);
  return 0;
}

// Entries 0 to 5 describe the movement and 6 to 11 the rotation. No entry sets orient, which keeps
// the request's initial value.
tl_int32 FXBasicAction_MoveComposite(FXBasicActionHandler* handler, FXInstance* instance, FXParamSet* params, void*) {
  FXMovementRequest r = AxisRequest(instance, params);
  r.speedCurve = OptionalCurve(handler, params, 1, instance);
  r.speedScaleCurve = MoveObject(params, 2, instance);
  r.gravityCurve = OptionalCurve(handler, params, 3, instance);
  ForceId(&r, MoveInt(params, 4, instance));
  r.wind = MoveFloat(params, 5, instance);
  // Curve A comes from entry 10 with its scale at 11, B from 6 and 7, C from 8 and 9.
  const FXRotationRequest rotation = Rotation(instance, params, 10, 6, 8);
  if (handler->GetAdapter()) handler->GetAdapter()->StartCompositeMovement(MoveHost(instance), &r, &rotation);
  return 0;
}

tl_int32 FXBasicAction_MoveAlongCurve(FXBasicActionHandler* handler, FXInstance* instance, FXParamSet* params, void*) {
  // No default curve is put in here: entry 0 reaches the adapter as resolved, whatever its kind.
  const FXCurvePathRequest r{params, MoveObject(params, 0, instance), MoveClock(instance)};
  if (handler->GetAdapter()) handler->GetAdapter()->StartCurvePathMovement(MoveHost(instance), &r);
  return 0;
}

tl_int32 FXBasicAction_StartInertMovement(FXBasicActionHandler* handler, FXInstance* instance, FXParamSet* params,
                                          void*) {
  // The velocity starts at zero as a placeholder in the initialiser and is filled in below, once
  // the speed has been drawn.
  FXInertRequest r{params,
                   MoveObject(params, 0, instance),
                   {0.0f, 0.0f, 0.0f},
                   MoveInt(params, 3, instance),
                   MoveFloat(params, 4, instance),
                   MoveClock(instance),
                   static_cast<tl_uint8>(MoveInt(params, 5, instance) != 0 ? 1 : 0)};
  const tl_float32 base = MoveFloat(params, 1, instance), spread = MoveFloat(params, 2, instance);
  // Base 10 with spread 2 gives a speed between 8 and 12; a draw of 0.5 gives 11. The product is
  // rounded to float before the base is added, and the sum is rounded again.
  const tl_float32 speed = MoveF(static_cast<tl_float64>(MoveF(static_cast<tl_float64>(MoveSpread()) * spread)) + base);
  Vec4 axis;
  QfxInstanceForwardAxis(instance, &axis);
  const Vec4 v = Scaled(axis, speed);
  r.velocity[0] = v.x;
  r.velocity[1] = v.y;
  r.velocity[2] = v.z;
  if (handler->GetAdapter()) handler->GetAdapter()->StartInertMovement(MoveHost(instance), &r);
  return 0;
}

tl_int32 FXBasicAction_StopMovement(FXBasicActionHandler* handler, FXInstance* instance, FXParamSet*, void*) {
  if (handler->GetAdapter()) handler->GetAdapter()->StopMovement(MoveHost(instance));
  return 0;
}

tl_int32 FXBasicAction_StartRotation(FXBasicActionHandler* handler, FXInstance* instance, FXParamSet* params, void*) {
  // The same pairing as in MoveComposite at other places: A from entries 4 and 5, B from 0 and 1,
  // C from 2 and 3.
  const FXRotationRequest r = Rotation(instance, params, 4, 0, 2);
  if (handler->GetAdapter()) handler->GetAdapter()->StartRotationMovement(MoveHost(instance), &r);
  return 0;
}

tl_int32 FXBasicAction_StartAttachment(FXBasicActionHandler* handler, FXInstance* instance, FXParamSet* params, void*) {
  const bool first = MoveInt(params, 0, instance) != 0;
  // The count is tested first, so a list with a single entry is valid and leaves the second switch
  // off.
  const bool second = params && params->count > 1 && MoveInt(params, 1, instance) != 0;
  if (handler->GetAdapter()) handler->GetAdapter()->StartAttachMovementWith(MoveHost(instance), first, second, params);
  return 0;
}

// Reads the transform, changes it and writes it back. Entries 0 to 2 are an offset in the
// instance's own axes and 3 to 5 angles in degrees; the first of each group is negated, so an
// offset of (1, 2, 3) is applied as (-1, 2, 3).
tl_int32 FXBasicAction_OffsetTransform(FXBasicActionHandler* handler, FXInstance* instance, FXParamSet* params, void*) {
  Transform t;
  if (!ReadTransform(handler, instance, &t)) return 0;
  tl_float32 v[6];
  for (tl_int32 i = 0; i < 6; ++i) v[i] = MoveFloat(params, i, instance);
  // The offset comes before the turn so that it follows the old rotation; in the other order the
  // new angles would also bend the offset.
  if (v[0] != 0.0f || v[1] != 0.0f || v[2] != 0.0f) AddTurned(&t, Vec4{-v[0], v[1], v[2], 0.0f});
  if (v[3] != 0.0f || v[4] != 0.0f || v[5] != 0.0f) Turn(&t, -v[3], v[4], v[5]);
  WriteTransform(handler, instance, t);
  return 0;
}

// Entries 0 to 5 are base values and 6 to 11 their ranges, paired six apart: entry 1 goes with
// entry 7.
tl_int32 FXBasicAction_RandomOffsetTransform(FXBasicActionHandler* handler, FXInstance* instance, FXParamSet* params,
                                             void*) {
  tl_float32 e[12];
  for (tl_int32 i = 0; i < 12; ++i) e[i] = MoveFloat(params, i, instance);
  // The draws in order: z, y, x, then the third, second and first angle.
  const tl_float32 uz = MoveSpread(), uy = MoveSpread(), ux = MoveSpread();
  // Separate declarators fix the order of the draws, which function arguments would not. All six
  // are taken before the transform is read, so the random sequence advances equally with or
  // without an adapter.
  const tl_float32 u3 = MoveSpread(), u2 = MoveSpread(), u1 = MoveSpread();
  // Base 1 and range 0.5 give 0.5 to 1.5 as u goes from -1 to 1. A range of 0 gives the base
  // exactly.
  auto plus = [](tl_float32 base, tl_float32 range, tl_float32 u) {
    return MoveF(static_cast<tl_float64>(base) + static_cast<tl_float64>(MoveF(static_cast<tl_float64>(range) * u)));
  };
  Transform t;
  if (!ReadTransform(handler, instance, &t)) return 0;
  // The minus covers the whole sum, base and random part together. As in OffsetTransform, the
  // offset is turned by the rotation held before Turn changes it.
  AddTurned(&t, Vec4{-plus(e[0], e[6], ux), plus(e[1], e[7], uy), plus(e[2], e[8], uz), 0.0f});
  Turn(&t, plus(e[3], e[9], u1), plus(e[4], e[10], u2), plus(e[5], e[11], u3));
  WriteTransform(handler, instance, t);
  return 0;
}

}  // namespace QFX
