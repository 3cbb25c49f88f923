/*
 * Keeps one leg's ankle at the ground's height by bending the knee and then turning the hip. Each
 * solve casts a ray through the reference ankle, turns the hit into a wanted height change, and
 * smooths that change and an on/off weight into two values kept between calls. Their product
 * shifts the ankle along the model up direction, and the two-joint solver does the turning. That
 * solver keeps no state and can be called on its own. The pose is changed through local
 * transforms, so a bone has to be read again once one above it has turned.
 */
#include "Platform/Physics/hkaFootPlacementIkSolver.h"

#include <cmath>
#include <initializer_list>

namespace {

hkVector4 Sub(const hkVector4& a, const hkVector4& b) { return hkVector4(a.x - b.x, a.y - b.y, a.z - b.z, 0); }
hkReal Dot(const hkVector4& a, const hkVector4& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
hkVector4 Cross(const hkVector4& a, const hkVector4& b) {
  return hkVector4(a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x, 0);
}
hkReal Length(const hkVector4& a) { return std::sqrt(Dot(a, a)); }
// Gives the default vector for zero length instead of dividing by zero; the knee axis test in
// hkaSolveTwoJoints relies on this.
hkVector4 Unit(const hkVector4& a) {
  const hkReal l = Length(a);
  return l > 0 ? hkVector4(a.x / l, a.y / l, a.z / l, 0) : hkVector4();
}
hkReal Clamp(hkReal v, hkReal lo, hkReal hi) { return v < lo ? lo : v > hi ? hi : v; }

// The shortest rotation taking the direction u onto v.
hkQuaternion Between(const hkVector4& from, const hkVector4& to) {
  const hkVector4 u = Unit(from), v = Unit(to);
  hkQuaternion q;
  const hkReal d = Dot(u, v);
  if (d > 0.999999f) return q;
  // Near opposite directions the cross product and 1 + d both go to 0, so a half turn about some
  // perpendicular axis is used. The second axis is for u lying along x.
  if (d < -0.999999f) {
    hkVector4 axis = Cross(u, hkVector4(1, 0, 0));
    if (Length(axis) < 1e-6f) axis = Cross(u, hkVector4(0, 1, 0));
    axis = Unit(axis);
    q.m_vec.set(axis.x, axis.y, axis.z, 0);
    return q;
  }
  const hkVector4 c = Cross(u, v);
  // The cross product with 1 + cosine, once normalized, is the half-angle quaternion. At 90
  // degrees the cross has length 1 and w is 1, so w becomes 0.707, the cosine of 45 degrees.
  const hkReal w = 1 + d;
  const hkReal len = std::sqrt(c.x * c.x + c.y * c.y + c.z * c.z + w * w);
  q.m_vec.set(c.x / len, c.y / len, c.z / len, w / len);
  return q;
}

// Turns a bone's model transform about its own position and writes it back as a local
// transform, so that the bones below it follow.
void TurnBone(hkaPose& pose, int bone, const hkQuaternion& turn) {
  hkQsTransform model = pose.getBoneModelSpace(bone);
  model.m_rotation = hkQuatMul(turn, model.m_rotation);
  const int parent = pose.getSkeleton()->m_parentIndices ? pose.getSkeleton()->m_parentIndices[bone] : -1;
  hkQsTransform local = model;
  // Only the rotation of the model transform was changed, so the bone stays in place. A root's
  // local transform is its model transform.
  if (parent >= 0) local.setMulInverseMul(pose.getBoneModelSpace(parent), model);
  pose.setBoneLocalSpace(bone, local);
}

// Cosine of the angle between the two leg bones at the knee: -1 for a straight leg, 1 for a fully
// folded one.
hkReal KneeCosine(const hkVector4& hip, const hkVector4& knee, const hkVector4& ankle) {
  const hkVector4 a = Sub(hip, knee), b = Sub(ankle, knee);
  const hkReal l = Length(a) * Length(b);
  return l > 0 ? Clamp(Dot(a, b) / l, -1, 1) : 1;
}

// Strict: a bone is not its own ancestor. Bones in between are allowed, and the walk ends at the
// first negative parent.
bool IsAncestor(const hkaSkeleton* s, int ancestor, int bone) {
  for (int p = s->m_parentIndices[bone]; p >= 0; p = s->m_parentIndices[p])
    if (p == ancestor) return true;
  return false;
}

// Moves `value` toward `target` by the gain (0..1).
hkReal Approach(hkReal value, hkReal target, hkReal gain) { return value + (target - value) * Clamp(gain, 0, 1); }

}  // namespace

bool hkaSolveTwoJoints(hkaPose& pose, int hip, int knee, int ankle, const hkVector4& kneeAxisLS,
                       const hkVector4& targetMS, hkReal cosineMaxKneeAngle, hkReal cosineMinKneeAngle) {
  // Every false return comes before the first change to the pose. True means the leg was turned,
  // not that the ankle got to the target, which may be out of reach.
  const hkaSkeleton* s = pose.getSkeleton();
  if (!s || !s->m_parentIndices || hip < 0 || knee < 0 || ankle < 0 || hip >= s->m_numBones ||
      knee >= s->m_numBones || ankle >= s->m_numBones || !IsAncestor(s, hip, knee) || !IsAncestor(s, knee, ankle))
    return false;
  const hkVector4 h = pose.getBoneModelSpace(hip).m_translation;
  const hkVector4 k = pose.getBoneModelSpace(knee).m_translation;
  const hkVector4 a = pose.getBoneModelSpace(ankle).m_translation;
  const hkReal upper = Length(Sub(k, h)), lower = Length(Sub(a, k));
  if (!(upper > 0) || !(lower > 0)) return false;
  // The knee: bend to the length the target asks for, within the knee's limits.
  const hkReal reach = Length(Sub(targetMS, h));
  // Law of cosines. With both bones 1 long, a reach of 1 gives 0.5, or 60 degrees; a reach of 3
  // gives -3.5, clamped to -1, so the leg goes straight and falls short.
  hkReal wanted = Clamp((upper * upper + lower * lower - reach * reach) / (2 * upper * lower), -1, 1);
  // The cosine falls as the angle grows, so the maximum angle supplies the lower bound.
  wanted = Clamp(wanted, cosineMaxKneeAngle, cosineMinKneeAngle);
  const hkReal now = KneeCosine(h, k, a);
  const hkReal delta = std::acos(wanted) - std::acos(now);
  if (std::fabs(delta) > 1e-6f) {
    const hkVector4 axis = Unit(hkQuatRotate(pose.getBoneModelSpace(knee).m_rotation, kneeAxisLS));
    if (Length(axis) > 0) {
      // The sign that opens the knee toward the wanted angle.
      hkReal best = 0, bestMiss = 4;
      // Which way about the axis opens the knee depends on the rig, so both turns are tried on the
      // ankle position and the one nearer the wanted cosine wins. Cosines differ by at most 2, so
      // the starting miss of 4 always loses.
      for (hkReal sign : {1.0f, -1.0f}) {
        const hkQuaternion q = hkQuatAxisAngle(axis.x, axis.y, axis.z, sign * delta);
        const hkVector4 moved = hkQuatRotate(q, Sub(a, k));
        const hkVector4 at(k.x + moved.x, k.y + moved.y, k.z + moved.z, 0);
        const hkReal miss = std::fabs(KneeCosine(h, k, at) - wanted);
        if (miss < bestMiss) bestMiss = miss, best = sign;
      }
      TurnBone(pose, knee, hkQuatAxisAngle(axis.x, axis.y, axis.z, best * delta));
    }
  }
  // The hip: turn the leg toward the target.
  const hkVector4 ankleNow = pose.getBoneModelSpace(ankle).m_translation;
  // The knee goes first because turning the hip keeps the hip-to-ankle distance it has just set.
  // The ankle was read again after the knee turn, while h still holds.
  TurnBone(pose, hip, Between(Sub(ankleNow, h), Sub(targetMS, h)));
  return true;
}

// The setup is copied, but its skeleton stays a plain pointer and has to outlive the solver's use
// of it.
hkaFootPlacementIkSolver::hkaFootPlacementIkSolver(const Setup& setup) : setup_(setup) {}

void hkaFootPlacementIkSolver::doFootPlacement(const Input& input, Output& output, hkaPose& pose) {
  output.m_hitSomething = false;
  // Set before the checks, so an early return reports the smoothed error of the last solve.
  output.m_verticalError = error_;
  const hkaSkeleton* s = setup_.m_skeleton;
  if (!s || pose.getSkeleton() != s) return;
  const int bones = s->m_numBones;
  if (setup_.m_hipIndex < 0 || setup_.m_kneeIndex < 0 || setup_.m_ankleIndex < 0 || setup_.m_hipIndex >= bones ||
      setup_.m_kneeIndex >= bones || setup_.m_ankleIndex >= bones)
    return;
  const hkVector4 up = Unit(setup_.m_worldUpDirectionWS);
  const hkVector4 modelUp = Unit(setup_.m_modelUpDirectionMS);
  hkQsTransform ankleWorld;
  ankleWorld.setMul(input.m_worldFromModel, input.m_originalAnkleTransformMS);
  const hkVector4& w = ankleWorld.m_translation;
  const hkVector4 from(w.x + up.x * setup_.m_raycastDistanceUp, w.y + up.y * setup_.m_raycastDistanceUp,
                       w.z + up.z * setup_.m_raycastDistanceUp, 0);
  const hkVector4 to(w.x - up.x * setup_.m_raycastDistanceDown, w.y - up.y * setup_.m_raycastDistanceDown,
                     w.z - up.z * setup_.m_raycastDistanceDown, 0);
  hkReal wantedError = 0;
  hkReal fraction = 1;
  hkVector4 normal;
  if (input.m_raycastInterface && input.m_raycastInterface->castRay(from, to, fraction, normal)) {
    output.m_hitSomething = true;
    hkQsTransform ground;
    ground.m_translation.set(from.x + (to.x - from.x) * fraction, from.y + (to.y - from.y) * fraction,
                             from.z + (to.z - from.z) * fraction, 0);
    hkQsTransform groundMS;
    groundMS.setMulInverseMul(input.m_worldFromModel, ground);
    const hkReal groundHeight = Dot(groundMS.m_translation, modelUp);
    const hkReal ankleHeight = Dot(input.m_originalAnkleTransformMS.m_translation, modelUp);
    // With the ankle at 0.1, the ground at 0.2 and an original ground of 0, the wanted height is
    // 0.3 and the change 0.2. Ground at 0.9 would ask for 1.0, which a maximum of 0.7 cuts to a
    // change of 0.6.
    const hkReal wanted = Clamp(ankleHeight + groundHeight - setup_.m_originalGroundHeightMS, setup_.m_minAnkleHeightMS,
                                setup_.m_maxAnkleHeightMS);
    if (input.m_footPlacementOn) wantedError = wanted - ankleHeight;
  }
  // The comparison is signed, so coming back from -0.2 to 0 uses the ascending gain. Gains apply
  // per call and are not scaled by time: at 0.5, an error of 0 moves toward 0.2 as 0.1, then 0.15.
  error_ = Approach(error_, wantedError,
                    wantedError > error_ ? input.m_groundAscendingGain : input.m_groundDescendingGain);
  onOff_ = Approach(onOff_, input.m_footPlacementOn ? 1.0f : 0.0f, input.m_onOffGain);
  output.m_verticalError = error_;
  const hkReal move = error_ * onOff_;
  if (move == 0) return;
  // The move is added to the ankle of the pose passed in, so that pose must be freshly animated;
  // one already solved would be shifted a second time.
  const hkVector4 ankle = pose.getBoneModelSpace(setup_.m_ankleIndex).m_translation;
  const hkVector4 target(ankle.x + modelUp.x * move, ankle.y + modelUp.y * move, ankle.z + modelUp.z * move, 0);
  hkaSolveTwoJoints(pose, setup_.m_hipIndex, setup_.m_kneeIndex, setup_.m_ankleIndex, setup_.m_kneeAxisLS, target,
                    setup_.m_cosineMaxKneeAngle, setup_.m_cosineMinKneeAngle);
}
