/*
 * Moves effect instances over time: a movement object is built from a request, and its Update then
 * rewrites the instance's local transform. The construct functions pick a class and place it in
 * the caller's storage; the composite pairs a translation with a rotation and owns two heap blocks
 * for them. The accelerating movements share one integrator with an exchangeable source of
 * acceleration and wind. The wandering one adds random turns after it, and the following one
 * applies the parent's motion before it. Their velocity lives in the space of the frame given to
 * Update, and steps are measured from the previous Update.
 */
#include "ApplicationLibrary/QFX/FXLibrary/Include/QFX/Movement/FXMovement.h"

#include <cmath>
#include <cstring>
#include <new>

#include "ApplicationLibrary/QFX/FXLibrary/Include/QFX/Utility/FXForceManager.h"
#include "ApplicationLibrary/QFX/FXLibrary/Include/QFX/Utility/FXParamClasses.h"
#include "ApplicationLibrary/QFX/FXLibrary/Include/QFX/Utility/FXParamSequences.h"
#include "ApplicationLibrary/QFX/FXLibrary/Include/QFX/Utility/QfxHelpers.h"
#include "ApplicationLibrary/QFX/FXLibrary/Source/Ahandler/C/FXBasicActionFamilies.h"
#include "ApplicationLibrary/QFX/FXLibrary/source/manager/FXInstance.h"
#include "ApplicationLibrary/QFX/FXLibrary/source/manager/FXSystem.h"
#include "ClassLibrary/Core/Kernel/Memory/TLAllocator.h"
#include "ClassLibrary/Core/Kernel/Memory/TLNew.h"
#include "ClassLibrary/Core/System/TLPanic.h"
#include "Math/Matrix.h"
#include "Math/MatrixInverse.h"
#include "Math/Quaternion.h"

namespace QFX {

namespace {

constexpr char kAccelerationSource[] = "Include/QFX/Movement/FXMovementAcceleration";
constexpr tl_float32 kPMoveFltEpsilon = 1.1920929e-7f;

// Products and sums are formed in double and rounded to float here. Nested calls round at
// intermediate steps on purpose of the arithmetic, so merging or dropping one can change the last
// bits of a result.
tl_float32 PMoveF(tl_float64 v) { return static_cast<tl_float32>(v); }

// Direction (w 0) through the 3x3 part of a column-vector matrix.
Vec4 PTurnBy(const Mtx34& m, const Vec4& v) {
  Vec4 out;
  for (int r = 0; r < 3; ++r) {
    out.Lane(r) = PMoveF(static_cast<tl_float64>(m.m[r][0]) * v.x + static_cast<tl_float64>(m.m[r][1]) * v.y +
                        static_cast<tl_float64>(m.m[r][2]) * v.z);
  }
  out.w = 0.0f;
  return out;
}

// Carries a point: the turned vector plus the translation in column 3, with w set to 1. Velocities
// and accelerations go through PTurnBy instead, since a translation must not change them.
Vec4 PCarryBy(const Mtx34& m, const Vec4& p) {
  Vec4 out = PTurnBy(m, p);
  for (int r = 0; r < 3; ++r) out.Lane(r) = PMoveF(static_cast<tl_float64>(out.Lane(r)) + m.m[r][3]);
  out.w = 1.0f;
  return out;
}

Vec4 PPosition(const FXInstance* instance) {
  const FXVector4& p = instance->GetLocalTransform().position;
  return Vec4{p.x, p.y, p.z, p.w};
}

// Reads the whole local transform, replaces x, y and z and writes it back, so position.w survives.
// A null rotation keeps the instance's present orientation.
void PWritePosition(FXInstance* instance, const Vec4& p, const Quat* rotation) {
  FXPosDir local = instance->GetLocalTransform();
  local.position.x = p.x;
  local.position.y = p.y;
  local.position.z = p.z;
  if (rotation) local.rotation = FXVector4{rotation->x, rotation->y, rotation->z, rotation->w};
  instance->SetLocalTransform(local);
}

// The squares are summed in double, so large float components do not overflow and small ones do
// not vanish before the root is taken.
tl_float32 PLength3(const Vec4& v) {
  return PMoveF(std::sqrt(static_cast<tl_float64>(v.x) * v.x + static_cast<tl_float64>(v.y) * v.y +
                         static_cast<tl_float64>(v.z) * v.z));
}

}  // namespace

// Shared by the gravity and the force field policy; a change affects their next Update. It is used
// as it stands, without normalising, so its length scales gravity.
Vec4 QfxParticleGravityDirection = {0.0f, -1.0f, 0.0f, 0.0f};

// Reads a parameter of several types as one float. The data type tag decides the cast, so tag and
// class must agree. Plain values ignore time, sequences are evaluated at it, and a missing,
// unresolved or unsupported parameter gives 0.
tl_float32 QfxEvaluateCurve(FXParam* curve, FXInstance* instance, tl_float32 time) {
  FXParam* p = curve ? curve->Resolve(instance) : nullptr;
  if (!p) return 0.0f;
  switch (p->GetDataType()) {
    case kFXDataFloat:
      return static_cast<FXFloatParam*>(p)->GetValue(instance);
    case kFXDataFloatSequence:
      return static_cast<FXFloatSequenceParam*>(p)->Evaluate(instance, time);
    case kFXDataInt:
      return static_cast<tl_float32>(static_cast<FXIntParam*>(p)->GetValue(instance));
    case kFXDataIntSequence:
      return static_cast<tl_float32>(static_cast<FXIntSequenceParam*>(p)->Evaluate(instance, time));
    case kFXDataTick:
      return static_cast<FXTickParam*>(p)->GetValue(instance);
    case kFXDataTickSequence:
      return static_cast<FXTickSequenceParam*>(p)->Evaluate(instance, time);
    default:
      return 0.0f;
  }
}

// Tells whether a curve can be left out altogether. A missing curve counts as zero. A float
// sequence must be constant as well as 0 at time 0, because one that merely starts at 0 may rise
// later. Int and tick sequences are reported as not constant, which only costs the shortcut.
bool QfxIsConstantZero(FXParam* curve, FXInstance* instance) {
  FXParam* p = curve ? curve->Resolve(instance) : nullptr;
  if (!p) return true;
  if (p->GetDataType() == kFXDataFloatSequence) {
    auto* s = static_cast<FXFloatSequenceParam*>(p);
    return s->IsConstant(instance) && s->Evaluate(instance, 0.0f) == 0.0f;
  }
  if (p->GetDataType() == kFXDataFloat || p->GetDataType() == kFXDataInt || p->GetDataType() == kFXDataTick) {
    return QfxEvaluateCurve(p, instance, 0.0f) == 0.0f;
  }
  return false;
}

// Builds the orientation whose z axis points along d, which must have unit length: y is formed as
// d cross x and is not normalised itself. For d = (0, 0, 1), up is (0, 1, 0), x becomes (1, 0, 0)
// and y (0, 1, 0), which is the identity.
Quat* FXLookRotationFromDirection(Quat* out, const Vec4& d) {
  // Near the vertical the usual up vector is almost parallel to d and the cross product would
  // shrink to nothing, so another up is taken beyond 0.99. For d = (0, 1, 0), up is (0, 0, -1) and
  // x comes out as (1, 0, 0).
  const Vec4 up = d.y > 0.99f ? Vec4{0.0f, 0.0f, -1.0f, 0.0f} : d.y < -0.99f ? Vec4{0.0f, 0.0f, 1.0f, 0.0f}
                                                                               : Vec4{0.0f, 1.0f, 0.0f, 0.0f};
  // Rows: the x, y and z axes of the orientation (row vectors), z along d.
  Vec4 x{PMoveF(static_cast<tl_float64>(up.y) * d.z - static_cast<tl_float64>(up.z) * d.y),
         PMoveF(static_cast<tl_float64>(up.z) * d.x - static_cast<tl_float64>(up.x) * d.z),
         PMoveF(static_cast<tl_float64>(up.x) * d.y - static_cast<tl_float64>(up.y) * d.x), 0.0f};
  const tl_float32 lx = PLength3(x);
  // The cross product has the length of the sine between up and d, so it needs scaling to 1. The
  // test avoids a division by zero.
  if (lx > 0.0f) x = Vec4{PMoveF(x.x / static_cast<tl_float64>(lx)), PMoveF(x.y / static_cast<tl_float64>(lx)),
                          PMoveF(x.z / static_cast<tl_float64>(lx)), 0.0f};
  const Vec4 y{PMoveF(static_cast<tl_float64>(d.y) * x.z - static_cast<tl_float64>(d.z) * x.y),
               PMoveF(static_cast<tl_float64>(d.z) * x.x - static_cast<tl_float64>(d.x) * x.z),
               PMoveF(static_cast<tl_float64>(d.x) * x.y - static_cast<tl_float64>(d.y) * x.x), 0.0f};
  Mtx44 m = Mtx44Identity;
  for (int c = 0; c < 3; ++c) {
    m.m[0][c] = x.Lane(c);
    m.m[1][c] = y.Lane(c);
    m.m[2][c] = d.Lane(c);
  }
  return QuatFromMtx44(out, &m);
}

FXMovement::~FXMovement() {}
// The default ignores the matrix, for movements that keep no velocity to turn.
void FXMovement::TransformVelocity(const Mtx44&) {}

FXMovementInert::FXMovementInert(const FXInertRequest& r)
    : kind(r.kind),
      velocity{r.velocity[0], r.velocity[1], r.velocity[2], 0.0f},
      value(r.value),
      extra(r.extra),
      lastTime(r.creationTime),
      creationTime(r.creationTime),
      flag(r.flag) {}

// Places the instance on the curve at the time since start_. The position is replaced, not added
// to, so nothing accumulates between calls and skipped updates do no harm. A parameter that is
// neither a position nor a position sequence leaves the instance untouched.
void FXMovementCurvePath::Update(FXInstance* instance, const Mtx34&) {
  FXParam* p = curve_ ? curve_->Resolve(instance) : nullptr;
  if (!p || !instance) return;
  const tl_float32 t = PMoveF(static_cast<tl_float64>(instance->GetTotalTime()) - start_);
  FXVector4 v{0.0f, 0.0f, 0.0f, 0.0f};
  if (p->GetDataType() == kFXDataPosSequence) {
    v = static_cast<FXPosSequenceParam*>(p)->Evaluate(instance, t);
  } else if (p->GetDataType() == kFXDataPos) {
    v = static_cast<FXPosParam*>(p)->GetValue(instance);
  } else {
    return;
  }
  PWritePosition(instance, Vec4{v.x, v.y, v.z, 1.0f}, nullptr);
}

// Scales the gravity direction by the curve's value at the given age. With the default direction a
// value of 9.8 gives (0, -9.8, 0), and a negative value pushes upwards.
void FXGravityAcceleration::Acceleration(Vec4* out, FXInstance* instance, tl_float32 age) const {
  if (!gravity) {
    *out = Vec4{0.0f, 0.0f, 0.0f, 0.0f};
    return;
  }
  const tl_float32 g = QfxEvaluateCurve(gravity, instance, age);
  *out = Vec4{PMoveF(static_cast<tl_float64>(QfxParticleGravityDirection.x) * g),
              PMoveF(static_cast<tl_float64>(QfxParticleGravityDirection.y) * g),
              PMoveF(static_cast<tl_float64>(QfxParticleGravityDirection.z) * g), 0.0f};
}

// Takes its own copy of the ids, so the caller's array need not outlive the constructor. The count
// is set only once the block exists, because the destructor hands it back as the block's size.
FXForceFieldAcceleration::FXForceFieldAcceleration(const tl_int32* ids, tl_int32 count, FXParam* g, tl_float32 w)
    : gravity(g), wind(w) {
  if (ids && count > 0) {
    forceIds = static_cast<tl_int32*>(QfxAlloc(sizeof(tl_int32) * static_cast<tl_size>(count), 4));
    if (forceIds) {
      std::memcpy(forceIds, ids, sizeof(tl_int32) * static_cast<tl_size>(count));
      forceIdCount = count;
    }
  }
}

FXForceFieldAcceleration::~FXForceFieldAcceleration() {
  if (forceIds) QfxFree(forceIds, sizeof(tl_int32) * static_cast<tl_size>(forceIdCount), 4);
  forceIds = nullptr;
}

// Sums the force fields at the instance's world position and adds gravity. The result is in world
// space. The force manager must be set even when the id list is empty.
void FXForceFieldAcceleration::Acceleration(Vec4* out, FXInstance* instance, tl_float32 age) const {
  FXForceManager* manager = FXGetForceManager();
  if (!manager) TLPanic(kAccelerationSource, 234, "pForceManagerは設定されていない(移動クラスのstatic初期化した?)");
  const Mtx34& world = instance->GetWorldMatrix();
  // The matrix acts on column vectors, so its translation stands in column 3.
  const tl_float32 at[3] = {world.m[0][3], world.m[1][3], world.m[2][3]};
  tl_float32 a[3] = {0.0f, 0.0f, 0.0f};
  manager->AccumulateForce(a, at, FXForceFieldList{forceIds, forceIdCount});
  // A temporary gravity policy does the gravity part, which keeps both policies on the same
  // formula.
  FXGravityAcceleration g(nullptr, 0, gravity, 0.0f);
  Vec4 down;
  g.Acceleration(&down, instance, age);
  *out = Vec4{PMoveF(static_cast<tl_float64>(a[0]) + down.x), PMoveF(static_cast<tl_float64>(a[1]) + down.y),
              PMoveF(static_cast<tl_float64>(a[2]) + down.z), 0.0f};
}

// Scales the manager's wind by this movement's factor. Unlike Acceleration, it accepts a missing
// manager and then reports no wind.
void FXForceFieldAcceleration::Wind(Vec4* out, FXInstance*) const {
  FXForceManager* manager = FXGetForceManager();
  const tl_float32* w = manager ? manager->GetWind() : nullptr;
  if (!w) {
    *out = Vec4{0.0f, 0.0f, 0.0f, 0.0f};
    return;
  }
  *out = Vec4{PMoveF(static_cast<tl_float64>(w[0]) * wind), PMoveF(static_cast<tl_float64>(w[1]) * wind),
              PMoveF(static_cast<tl_float64>(w[2]) * wind), 0.0f};
}

template <class P>
FXMovementAcceleration<P>::FXMovementAcceleration(const Vec4& velocity, FXParam* speedCurve, FXParam* speedScaleCurve,
                                                  FXParam* gravityCurve, tl_float32 creationTime, tl_float32 windFactor,
                                                  const tl_int32* forceIds, tl_int32 forceIdCount, bool orient,
                                                  FXInstance* instance)
    : speedScale_(speedScaleCurve ? QfxEvaluateCurve(speedScaleCurve, instance, creationTime) : 1.0f),
      speedCurve_(speedCurve),
      lastTime_(creationTime),
      creationTime_(creationTime),
      policy_(forceIds, forceIdCount, gravityCurve, windFactor),
      orient_(orient ? 1 : 0),
      velocity_{velocity.x, velocity.y, velocity.z, 0.0f} {}

template <class P>
void FXMovementAcceleration<P>::Update(FXInstance* instance, const Mtx34& frame) {
  // The order below matters: velocity takes the acceleration, then the speed curve, and only then
  // moves the instance. From rest, an acceleration of 10 over a step of 0.1 gives a velocity of 1
  // and a move of 0.1 within the same update.
  if (!instance) return;
  Mtx34 inverse;
  InvertRigidTransform34(&inverse, &frame);
  const tl_float32 now = instance->GetTotalTime();
  const tl_float32 dt = PMoveF(static_cast<tl_float64>(now) - lastTime_);
  const tl_float32 age = PMoveF(static_cast<tl_float64>(now) - creationTime_);
  // Stored at once, so a second call at the same time sees a step of 0 and neither accelerates nor
  // moves the instance.
  lastTime_ = now;
  Vec4 worldA, worldWind;
  policy_.Acceleration(&worldA, instance, age);
  // The policy answers in world space, while velocity and position are relative to the frame. If
  // the frame turns x into y, world down (0, -1, 0) becomes (-1, 0, 0) here.
  const Vec4 a = PTurnBy(inverse, worldA);
  for (int k = 0; k < 3; ++k) velocity_.Lane(k) = PMoveF(velocity_.Lane(k) + static_cast<tl_float64>(a.Lane(k)) * dt);
  policy_.Wind(&worldWind, instance);
  // Wind is kept apart from velocity_ and enters only the displacement below. Adding it to
  // velocity_ would make it build up from update to update and count towards the speed.
  const Vec4 wind = PTurnBy(inverse, worldWind);
  if (speedCurve_) {
    const tl_float32 speed = PLength3(velocity_);
    // The curve gives a change of speed per unit of time, read at the movement's age; the scale
    // was sampled once in the constructor.
    const tl_float32 s =
        PMoveF(static_cast<tl_float64>(PMoveF(static_cast<tl_float64>(QfxEvaluateCurve(speedCurve_, instance, age)) * dt)) *
              speedScale_);
    // A braking step larger than the present speed stops the movement instead of reversing it.
    // With a curve value of -10, a step of 0.1 and a scale of 1, s is -1: a speed of 3 drops to 2,
    // while a speed of 0.5 becomes 0.
    if (speed < -s) {
      velocity_ = Vec4{0.0f, 0.0f, 0.0f, 0.0f};
    } else if (s != 0.0f) {
      Vec4 dir;
      // A velocity this short has no usable direction, so the instance's own z axis, row 2 of its
      // rotation matrix, gives the way to start off.
      if (std::fabs(speed) <= 0.00001f) {
        const FXVector4& q = instance->GetLocalTransform().rotation;
        const Quat quat{q.x, q.y, q.z, q.w};
        Mtx44 r;
        Mtx44FromQuat(&r, &quat);
        dir = Vec4{r.m[2][0], r.m[2][1], r.m[2][2], 0.0f};
      } else {
        dir = Vec4{PMoveF(velocity_.x / static_cast<tl_float64>(speed)), PMoveF(velocity_.y / static_cast<tl_float64>(speed)),
                   PMoveF(velocity_.z / static_cast<tl_float64>(speed)), 0.0f};
      }
      for (int k = 0; k < 3; ++k) velocity_.Lane(k) = PMoveF(velocity_.Lane(k) + static_cast<tl_float64>(dir.Lane(k)) * s);
    }
  }
  const Vec4 old = PPosition(instance);
  Vec4 moved = old;
  for (int k = 0; k < 3; ++k) {
    moved.Lane(k) =
        PMoveF(old.Lane(k) + static_cast<tl_float64>(PMoveF(static_cast<tl_float64>(velocity_.Lane(k)) + wind.Lane(k))) * dt);
  }
  Quat rotation;
  const Quat* turned = nullptr;
  if (orient_) {
    // The facing comes from the real displacement, so wind turns the instance too.
    const Vec4 d{PMoveF(static_cast<tl_float64>(moved.x) - old.x), PMoveF(static_cast<tl_float64>(moved.y) - old.y),
                 PMoveF(static_cast<tl_float64>(moved.z) - old.z), 0.0f};
    // A step this small would give a division by nearly zero and a random heading, so the old
    // rotation stays.
    if (std::fabs(d.x) > kPMoveFltEpsilon || std::fabs(d.y) > kPMoveFltEpsilon || std::fabs(d.z) > kPMoveFltEpsilon) {
      const tl_float32 l = PLength3(d);
      const Vec4 unit{PMoveF(d.x / static_cast<tl_float64>(l)), PMoveF(d.y / static_cast<tl_float64>(l)),
                      PMoveF(d.z / static_cast<tl_float64>(l)), 0.0f};
      turned = FXLookRotationFromDirection(&rotation, unit);
    }
  }
  PWritePosition(instance, moved, turned);
}

template <class P>
void FXMovementAcceleration<P>::TransformVelocity(const Mtx44& m) {
  // With w at 0 the matrix's translation has no effect. The copy keeps input and output apart
  // while velocity_ is overwritten.
  const Vec4 v{velocity_.x, velocity_.y, velocity_.z, 0.0f};
  TransformVector4(&velocity_, &v, &m);
}

// The template bodies live in this source file, so other sources can link only to the instances
// listed here; a new policy needs its own line.
template class FXMovementAcceleration<FXNoAcceleration>;
template class FXMovementAcceleration<FXGravityAcceleration>;
template class FXMovementAcceleration<FXForceFieldAcceleration>;

// The base is built without force ids, so only gravity and wind act from the force field policy.
// It still asks for the force manager, which must therefore be set.
FXMovementWander::FXMovementWander(const Vec4& velocity, FXParam* speedCurve, FXParam* speedScaleCurve,
                                   FXParam* gravityCurve, tl_float32 creationTime, tl_float32 windFactor, bool orient,
                                   FXInstance* instance, FXParam* turnCurve, tl_uint32 turnInterval)
    : FXMovementAcceleration<FXForceFieldAcceleration>(velocity, speedCurve, speedScaleCurve, gravityCurve,
                                                       creationTime, windFactor, nullptr, 0, orient, instance),
      turnCurve_(turnCurve),
      turnInterval_(turnInterval) {}

// Moves first and turns the velocity afterwards, so a turn shows from the next update on. The
// counter is in updates, not in time: after a reset, an interval of 3 turns on the third call, and
// intervals of 0 and 1 turn on every call.
void FXMovementWander::Update(FXInstance* instance, const Mtx34& frame) {
  FXMovementAcceleration<FXForceFieldAcceleration>::Update(instance, frame);
  ++steps_;
  if (steps_ < turnInterval_) return;
  if (turnCurve_ && instance) {
    const tl_float32 g = QfxEvaluateCurve(turnCurve_, instance, instance->GetTotalTime());
    // Maps a random number to -1..1, then from degrees to radians, scaled by the curve. A draw of
    // 0 gives -1 and 32767 gives +1, so a curve value of 30 allows about 0.52 radians to either
    // side.
    auto angle = [g]() {
      const tl_float64 r = static_cast<tl_float64>(QfxRand());
      return PMoveF(static_cast<tl_float64>(PMoveF(static_cast<tl_float64>(PMoveF(2.0 * r / 32767.0 - 1.0)) * 0.017453292)) * g);
    };
    // Pitch must draw before yaw, or the same random sequence would give another path.
    const tl_float32 pitch = angle();
    const tl_float32 yaw = angle();
    Mtx44 turn;
    Mtx44FromEuler(&turn, pitch, yaw, 0.0f);
    const Vec4 v{velocity_.x, velocity_.y, velocity_.z, 0.0f};
    TransformVector4(&velocity_, &v, &turn);
  }
  // Also reset when there was no curve to turn by, so the interval starts afresh.
  steps_ = 0;
}

FXMovementFollow::FXMovementFollow(const Vec4& velocity, FXParam* speedCurve, FXParam* speedScaleCurve,
                                   FXParam* gravityCurve, tl_float32 creationTime, tl_float32 windFactor, bool orient,
                                   FXInstance* instance, FXParam* turnCurve, tl_uint32 turnInterval,
                                   const Mtx34& parentMatrix, tl_float32 followRatio, FXParam* followCurve)
    : FXMovementWander(velocity, speedCurve, speedScaleCurve, gravityCurve, creationTime, windFactor, orient, instance,
                       turnCurve, turnInterval),
      ratio_(followRatio),
      ratioCurve_(followCurve),
      parent_(parentMatrix) {}

// Applies part of the parent's motion since the last update, then lets the wandering movement
// advance from there. The base must run last, since it integrates from the position and velocity
// written here.
void FXMovementFollow::Update(FXInstance* instance, const Mtx34& frame) {
  FXInstance* parent = instance ? instance->GetParent() : nullptr;
  if (parent) {
    const Mtx34 current = parent->GetWorldMatrix();
    Mtx34 previousInverse, delta;
    InvertRigidTransform34(&previousInverse, &parent_);
    Mtx34Multiply(&delta, &previousInverse, &current);
    // Remembered only after the inverse was taken, so the next update sees just the motion that is
    // new by then.
    parent_ = current;
    // A curve, when given, replaces the fixed ratio and is read at the movement's age.
    const tl_float32 ratio =
        ratioCurve_ ? QfxEvaluateCurve(ratioCurve_, instance,
                                       PMoveF(static_cast<tl_float64>(instance->GetTotalTime()) - creationTime_))
                    : ratio_;
    const Vec4 p = PPosition(instance);
    const Vec4 carried = PCarryBy(delta, p);
    // The velocity is turned along with the position; otherwise the instance would keep its old
    // heading while the parent rotates.
    const Vec4 turned = PTurnBy(delta, velocity_);
    Vec4 np = p;
    for (int k = 0; k < 3; ++k) {
      // A ratio of 0 ignores the parent and 1 follows it fully. With a ratio of 0.25, a position
      // of 10 that the parent would carry to 14 becomes 11.
      np.Lane(k) = PMoveF((1.0 - static_cast<tl_float64>(ratio)) * p.Lane(k) + static_cast<tl_float64>(ratio) * carried.Lane(k));
      velocity_.Lane(k) =
          PMoveF((1.0 - static_cast<tl_float64>(ratio)) * velocity_.Lane(k) + static_cast<tl_float64>(ratio) * turned.Lane(k));
    }
    PWritePosition(instance, np, nullptr);
  }
  FXMovementWander::Update(instance, frame);
}

namespace {

// Asks only whether the value can change over time, not whether it is zero. A missing curve counts
// as constant and later evaluates to 0.
bool PIsConstant(FXParam* curve, FXInstance* instance) {
  FXParam* p = curve ? curve->Resolve(instance) : nullptr;
  if (!p) return true;
  if (p->GetDataType() == kFXDataFloatSequence) return static_cast<FXFloatSequenceParam*>(p)->IsConstant(instance);
  return p->GetDataType() == kFXDataFloat || p->GetDataType() == kFXDataInt || p->GetDataType() == kFXDataTick;
}

}  // namespace

// Members are initialised in the order of their declaration, so lastTime_ must stay declared ahead
// of creationTime_, which copies it.
FXMovementRotation::FXMovementRotation(FXInstance* instance, const FXRotationRequest& r)
    : lastTime_(instance ? instance->GetTotalTime() : 0.0f), creationTime_(lastTime_) {
  FXParam* curves[3] = {r.curveA, r.curveB, r.curveC};
  const tl_float32 scales[3] = {r.scaleA, r.scaleB, r.scaleC};
  const bool constant = PIsConstant(curves[0], instance) && PIsConstant(curves[1], instance) &&
                        PIsConstant(curves[2], instance);
  for (int k = 0; k < 3; ++k) {
    // One varying curve keeps the curves of all three entries. In the constant form values_ holds
    // the finished rate, in the other form only the scale: a constant curve of 90 with a scale of
    // 2 stores 180, and a step of 0.5 then turns by 90.
    curves_[k] = constant ? nullptr : curves[k];
    values_[k] = constant ? PMoveF(static_cast<tl_float64>(QfxEvaluateCurve(curves[k], instance, 0.0f)) * scales[k])
                          : scales[k];
  }
}

// Turns the present rotation by the angles gained in this step, so the spin accumulates on
// whatever orientation the instance has when the call comes.
void FXMovementRotation::Update(FXInstance* instance, const Mtx34&) {
  if (!instance) return;
  const tl_float32 now = instance->GetTotalTime();
  const tl_float32 age = PMoveF(static_cast<tl_float64>(now) - creationTime_);
  const tl_float32 dt = PMoveF(static_cast<tl_float64>(now) - lastTime_);
  lastTime_ = now;
  // Entries B drive the first angle, C the second, A the third.
  auto rate = [&](int k) {
    if (IsConstantForm()) return PMoveF(static_cast<tl_float64>(values_[k]) * dt);
    return PMoveF(static_cast<tl_float64>(PMoveF(static_cast<tl_float64>(QfxEvaluateCurve(curves_[k], instance, age)) *
                                                 values_[k])) *
                  dt);
  };
  const tl_float32 a = rate(1), b = rate(2), c = rate(0);
  Quat q, turned;
  QuatFromEuler(&q, a, b, c);
  FXPosDir local = instance->GetLocalTransform();
  const Quat current{local.rotation.x, local.rotation.y, local.rotation.z, local.rotation.w};
  QuatMultiply(&turned, &q, &current);
  local.rotation = FXVector4{turned.x, turned.y, turned.z, turned.w};
  instance->SetLocalTransform(local);
}

FXMovementAttach::FXMovementAttach(const Mtx44* referenceA, const Mtx44* referenceB, bool fullTransform, bool useA,
                                   const Mtx44& relative)
    : a_(referenceA), b_(referenceB), full_(fullTransform ? 1 : 0), useA_(useA ? 1 : 0), relative_(relative) {}

// Ties the instance to one of two reference matrices and does nothing while the chosen one is
// null. The references are held as pointers and read on each update, so they must outlive the
// movement.
void FXMovementAttach::Update(FXInstance* instance, const Mtx34& frame) {
  if (!instance) return;
  const Mtx44* reference = useA_ ? a_ : b_;
  if (!reference) return;
  Mtx34 inverse34;
  InvertRigidTransform34(&inverse34, &frame);
  Mtx44 f;
  f.AssignFromMatrix34(&inverse34);
  const FXPosDir& local = instance->GetLocalTransform();
  const Quat q{local.rotation.x, local.rotation.y, local.rotation.z, local.rotation.w};
  Mtx44 l;
  Mtx44FromQuat(&l, &q);
  // The 4x4 matrices here act on row vectors, so the translation goes into row 3.
  l.m[3][0] = local.position.x;
  l.m[3][1] = local.position.y;
  l.m[3][2] = local.position.z;
  Mtx44 r, t;
  // Moves only the translation row through the reference, with w at 1 so that its translation
  // counts. The rotation rows keep their values, which lets the instance travel with the reference
  // without turning with it.
  auto translateRow = [&](Mtx44* m, const Mtx44& by) {
    const Vec4 p{m->m[3][0], m->m[3][1], m->m[3][2], 1.0f};
    Vec4 out;
    TransformVector4(&out, &p, &by);
    m->m[3][0] = out.x;
    m->m[3][1] = out.y;
    m->m[3][2] = out.z;
  };
  // The A form starts from the fixed relative_ matrix, so nothing carries over from the last
  // update. The B form starts from the instance's present local transform and builds on it.
  if (useA_) {
    if (full_) {
      Mtx44Multiply(&r, &relative_, reference);
    } else {
      r = relative_;
      translateRow(&r, *reference);
    }
  } else {
    if (full_) {
      Mtx44Multiply(&t, &l, reference);
    } else {
      t = l;
      translateRow(&t, *reference);
    }
    // Takes the B form's result back through the inverse of the frame before it is stored as a
    // local transform.
    Mtx44Multiply(&r, &t, &f);
  }
  Quat rotation;
  QuatFromMtx44(&rotation, &r);
  FXPosDir out = local;
  out.position = FXVector4{r.m[3][0], r.m[3][1], r.m[3][2], local.position.w};
  out.rotation = FXVector4{rotation.x, rotation.y, rotation.z, rotation.w};
  instance->SetLocalTransform(out);
}

// Without a heap the parts are deleted as ordinary objects. With one they were constructed in
// place, so the destructor has to be called by hand before the block is freed, and the heap must
// outlive the composite.
FXMovementComposite::~FXMovementComposite() {
  if (!heap_) {
    TLDelete(first_);
    TLDelete(second_);
    return;
  }
  // The parts sit at the start of their blocks (constructed in place there).
  for (FXMovement* part : {first_, second_}) {
    if (!part) continue;
    part->~FXMovement();
    heap_->Free(part);
  }
}

// The first part runs before the second, which then works on the transform just written. As built
// below, a movement that orients the instance sets its rotation first and the spin is added on
// top; the other way round the spin could be overwritten.
void FXMovementComposite::Update(FXInstance* instance, const Mtx34& frame) {
  if (first_) first_->Update(instance, frame);
  if (second_) second_->Update(instance, frame);
}

void FXMovementComposite::TransformVelocity(const Mtx44& m) {
  if (first_) first_->TransformVelocity(m);
  if (second_) second_->TransformVelocity(m);
}

FXMovement* FXConstructRotationMovement(FXMovementStorage* storage, const FXRotationRequest& r, FXInstance* instance) {
  return storage ? new (storage->bytes) FXMovementRotation(instance, r) : nullptr;
}

// Builds both parts in heap blocks and the composite in the caller's storage. The composite takes
// over the blocks and returns them to the same heap in its destructor.
FXMovement* FXConstructCompositeMovement(FXMovementStorage* storage, const FXMovementRequest& movement,
                                         const FXRotationRequest& rotation, FXInstance* instance,
                                         TLKR::TLAllocator* heap) {
  if (!storage || !heap) return nullptr;
  // The class of the first part is chosen only later, so its block has the size and alignment that
  // fit whichever is picked.
  void* firstMemory = heap->AllocateAligned(sizeof(FXMovementStorage), kFXMovementStorageAlign);
  void* secondMemory = heap->AllocateAligned(sizeof(FXMovementRotation), alignof(FXMovementRotation));
  // Either allocation may fail alone, so the one that succeeded is given back before null is
  // returned.
  if (!firstMemory || !secondMemory) {
    if (firstMemory) heap->Free(firstMemory);
    if (secondMemory) heap->Free(secondMemory);
    return nullptr;
  }
  FXMovement* first = FXConstructMovement(static_cast<FXMovementStorage*>(firstMemory), movement, instance);
  FXMovement* second = new (secondMemory) FXMovementRotation(instance, rotation);
  return new (storage->bytes) FXMovementComposite(first, second, heap);
}

// The storage holds every class.
static_assert(sizeof(FXMovementInert) <= kFXMovementStorageSize && alignof(FXMovementInert) <= kFXMovementStorageAlign);
// Placement new does not check the room it is given, so a class added to the construct functions
// needs its own assertion here.
static_assert(sizeof(FXMovementCurvePath) <= kFXMovementStorageSize);
static_assert(sizeof(FXMovementAcceleration<FXNoAcceleration>) <= kFXMovementStorageSize);
static_assert(sizeof(FXMovementAcceleration<FXGravityAcceleration>) <= kFXMovementStorageSize);
static_assert(sizeof(FXMovementAcceleration<FXForceFieldAcceleration>) <= kFXMovementStorageSize);
static_assert(sizeof(FXMovementWander) <= kFXMovementStorageSize);
static_assert(sizeof(FXMovementRotation) <= kFXMovementStorageSize);
static_assert(sizeof(FXMovementAttach) <= kFXMovementStorageSize && alignof(FXMovementAttach) <= kFXMovementStorageAlign);
static_assert(sizeof(FXMovementComposite) <= kFXMovementStorageSize);
static_assert(sizeof(FXMovementFollow) <= kFXMovementStorageSize &&
              alignof(FXMovementFollow) <= kFXMovementStorageAlign);

// Chooses the class from the request, testing the most specific first: following, then wandering,
// then plain acceleration with the lightest policy that suffices. The object lies inside the
// storage, so it must be ended by a destructor call and not by delete.
FXMovement* FXConstructMovement(FXMovementStorage* storage, const FXMovementRequest& r, FXInstance* instance) {
  if (!storage) return nullptr;
  void* at = storage->bytes;
  // Only the low byte counts: 0x100 means no orientation, 0x101 means orientation.
  const bool orient = (r.orient & 0xFFu) != 0;
  if (r.followRatio != 0.0f || (r.followCurve && !QfxIsConstantZero(r.followCurve, instance))) {
    FXInstance* parent = instance ? instance->GetParent() : nullptr;
    // The parent's matrix at this moment becomes the starting point for the first measured motion.
    // Without a parent the identity stands in, and Update leaves it unread as long as there is
    // none.
    return new (at) FXMovementFollow(r.velocity, r.speedCurve, r.speedScaleCurve, r.gravityCurve, r.creationTime,
                                     r.wind, orient, instance, r.turnCurve, static_cast<tl_uint32>(r.turnInterval),
                                     parent ? parent->GetWorldMatrix() : Mtx34Identity, r.followRatio, r.followCurve);
  }
  if (r.turnCurve) {
    return new (at) FXMovementWander(r.velocity, r.speedCurve, r.speedScaleCurve, r.gravityCurve, r.creationTime,
                                     r.wind, orient, instance, r.turnCurve, static_cast<tl_uint32>(r.turnInterval));
  }
  // Without force ids and wind the force manager is not needed, so these two forms also work
  // before it is set. A gravity curve that is constantly zero drops the gravity evaluation as
  // well.
  if (r.forceIdCount <= 0 && r.wind == 0.0f) {
    if (QfxIsConstantZero(r.gravityCurve, instance)) {
      return new (at) FXMovementAcceleration<FXNoAcceleration>(r.velocity, r.speedCurve, r.speedScaleCurve, nullptr,
                                                               r.creationTime, r.wind, nullptr, 0, orient, instance);
    }
    return new (at) FXMovementAcceleration<FXGravityAcceleration>(r.velocity, r.speedCurve, r.speedScaleCurve,
                                                                  r.gravityCurve, r.creationTime, r.wind, nullptr, 0,
                                                                  orient, instance);
  }
  const tl_int32 count = r.forceIdCount < 1 ? r.forceIdCount : 1;
  return new (at) FXMovementAcceleration<FXForceFieldAcceleration>(r.velocity, r.speedCurve, r.speedScaleCurve,
                                                                   r.gravityCurve, r.creationTime, r.wind, r.forceIds,
                                                                   count, orient, instance);
}

FXMovement* FXConstructCurvePathMovement(FXMovementStorage* storage, const FXCurvePathRequest& r) {
  return storage ? new (storage->bytes) FXMovementCurvePath(r.positionCurve, r.startTime) : nullptr;
}

FXMovement* FXConstructInertMovement(FXMovementStorage* storage, const FXInertRequest& r) {
  return storage ? new (storage->bytes) FXMovementInert(r) : nullptr;
}

}  // namespace QFX
