/*
 * Drives one character's capsule through the physics world, one frame at a time. BeginStep latches
 * the frame's motion and flags, Update turns them into a proxy velocity and either steps the proxy
 * or leaves a resting character alone, and SyncAfterStep then copies the proxy's place back into
 * position_. Two positions therefore exist during a frame: position_, which the game reads, and
 * the proxy's own, which the physics moves. The floor found by one step (material class, normal,
 * slope flag) decides the sliding and the step height of the next, so the order in which these
 * fields are reset and read matters.
 */
#include "Source/Havok/HavokChara.h"

#include <cmath>

#include "Math/MathTypes.h"
#include "Math/Matrix.h"
#include "Math/Quaternion.h"
#include "Math/Scalar.h"
#include "Platform/Physics/hkpCharacterProxy.h"
#include "Platform/Physics/hkpWorld.h"
#include "Source/Havok/ChrInsProxyListener.h"
#include "Source/Havok/ChrPhysicsLink.h"
#include "Source/Havok/QVHKPlusGraphics.h"
#include "Source/DbgMenu/DbgMenuDraw.h"
#include "Source/DbgMenu/DbgMenuItem.h"
#include "Source/DbgMenu/DbgMenuTweaker.h"
#include "ClassLibrary/Core/Text/TLFormat.h"
#include "Source/Havok/ZarnHavokManImp.h"
#include "Source/Havok/ZarnPhysPhantomIns.h"
#include "Source/Havok/ZarnPhysQuery.h"
#include "Source/Havok/ZarnPhysWorld.h"

namespace NS_ZARN {

namespace {

constexpr float kTwoPi = 6.2831855f;
constexpr float kDegToRad = 0.017453292f;
constexpr float kRadToDeg = 57.29578f;

// One set shared by every controller; the debug menu of any character edits it for all of them.
HavokCharaTunables g_tunables;

// The w components take no part, so points and directions can be mixed freely.
float Dot3(const hkVector4& a, const hkVector4& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
hkVector4 Cross(const hkVector4& a, const hkVector4& b) {
  return hkVector4(a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x, 0);
}
float Clamp(float v, float lo, float hi) { return v < lo ? lo : v > hi ? hi : v; }
// Subtracts the nearest whole number of turns, leaving an angle between about -pi and pi. For 3.5,
// 3.5 / 6.283 rounds to 1 and the result is -2.783.
float WrapAngle(float a) { return a - std::round(a / kTwoPi) * kTwoPi; }

// q applied to v: 2 ((w^2 - 0.5) v + (q.xyz . v) q.xyz + w (q.xyz x v)).
hkVector4 Rotate(const hkVector4& q, const hkVector4& v) {
  // Holds for unit quaternions. A quarter turn about y, q = (0, 0.7071, 0, 0.7071), applied to (0,
  // 0, 1) gives a = 0, d = 0, c = (0.7071, 0, 0) and so (1, 0, 0).
  const hkVector4 axis(q.x, q.y, q.z, 0);
  const float a = q.w * q.w - 0.5f;
  const float d = Dot3(axis, v);
  const hkVector4 c = Cross(axis, v);
  return hkVector4(2 * (a * v.x + d * q.x + q.w * c.x), 2 * (a * v.y + d * q.y + q.w * c.y),
                   2 * (a * v.z + d * q.z + q.w * c.z), 0);
}

hkVector4 QuatOf(const Mtx44& m) {
  Quat q;
  QuatFromMtx44(&q, &m);
  return hkVector4(q.x, q.y, q.z, q.w);
}

hkVector4 YawRotation(float yaw) {
  Mtx44 m;
  Mtx44RotationY(&m, yaw);
  return QuatOf(m);
}

// The kit's rotation columns of a unit quaternion.
void RotationColumns(const hkVector4& q, hkVector4* col) {
  // Column i is where the rotation sends axis i; a quaternion that is not of unit length would
  // give scaled or skewed columns.
  const float x = q.x, y = q.y, z = q.z, w = q.w;
  col[0].set(1 - 2 * (y * y + z * z), 2 * (x * y + w * z), 2 * (x * z - w * y), 0);
  col[1].set(2 * (x * y - w * z), 1 - 2 * (x * x + z * z), 2 * (y * z + w * x), 0);
  col[2].set(2 * (x * z + w * y), 2 * (y * z - w * x), 1 - 2 * (x * x + y * y), 0);
}

// The signed angle of a root-motion rotation: 2 acos(|w|), negative when y is.
float SignedAngle(const hkVector4& q) {
  // Taking |w| keeps the angle within half a turn, and the test against 1 keeps rounding from
  // pushing the arc cosine out of its domain. With y = -0.7071 and w = 0.7071 the result is
  // -1.571.
  const float w = std::fabs(q.w);
  float angle = w >= 1.0f ? 0.0f : 2.0f * std::acos(w);
  if (q.y < 0) angle = -angle;
  return angle;
}

// Degrees of a normal's slope; the cosine is kept inside the arc cosine's domain.
float SlopeDegrees(float normalY) { return FastAcos(Clamp(normalY, -1.0f, 1.0f)) * kRadToDeg; }

// Null until the manager exists and has a world, so each caller tests the result before using it.
ZarnPhysWorld* GameWorld() {
  ZarnHavokManImp* manager = ZarnHavokManImp::GetInstance();
  return manager ? manager->GetWorld() : nullptr;
}

// The cast is unchecked: the instance must have been created around a shape phantom, as both of
// this controller's are.
hkpSimpleShapePhantom* KitPhantom(const ZarnPhysShapePhantomIns* ins) {
  return ins ? static_cast<hkpSimpleShapePhantom*>(ins->GetKitPhantom()) : nullptr;
}

// The instance of a map hit (0) or map object (1) with an owner that the collidable's
// world object leads to, or null.
const ZarnPhysIns* MapInstanceOf(const hkpCollidable* collidable) {
  // An instance without an owner counts as no instance, so callers can use the owner of a non-null
  // result directly.
  const ZarnPhysIns* ins = GetCollidableInstance(collidable);
  if (!ins || !ins->GetOwner()) return nullptr;
  const tl_int16 kind = ins->GetOwnerKind();
  return kind == ZarnPhysIns::kOwnerMapHit || kind == ZarnPhysIns::kOwnerMapObject ? ins : nullptr;
}

// Hit parts of kinds 17, 20, 21 and 23 are always taken, 13, 14 and 15 under the
// character's own conditions, the others never.
bool AcceptsHitPartKind(ChrPhysicsLink* link, void* chr, void* hit, tl_int32 kind) {
  switch (kind) {
    case 17:
    case 20:
    case 21:
    case 23:
      return true;
    case 13:
    case 14:
    case 15:
      return link->AcceptsHitPart(chr, hit);
    default:
      return false;
  }
}

// The shape is filled in just for rigid bodies, because the cast to hkpRigidBody would be invalid
// for a phantom. Callers test m_shape before reading a material through the result.
hkpCdBody RootBodyOf(const hkpCollidable* collidable) {
  hkpCdBody root;
  root.m_rootCollidable = collidable;
  const hkpWorldObject* owner = GetCollidableWorldObject(collidable);
  if (owner && collidable->getType() == BROAD_PHASE_ENTITY) root.m_shape = static_cast<const hkpRigidBody*>(owner)->getShape();
  return root;
}

}  // namespace

HavokCharaTunables& GetHavokCharaTunables() { return g_tunables; }

HavokChara::HavokChara(const HavokCharaInitParam& param, void* owner)
    : angles_(param.rotation),
      position_(param.position),
      groundFilterInfo_(param.groundFilterInfo),
      requestedPosition_(param.position),
      filterInfo_(param.filterInfo),
      secondFilterInfo_(param.filterInfo),
      wantedFilterInfo_(param.filterInfo),
      appliedFilterInfo_(param.filterInfo),
      param_(param),
      owner_(owner) {
  // These two flags are starting values; the debug menu can switch both later.
  appearanceYOnly = (param.flags & 0x04) != 0;
  movementYOnly = (param.flags & 0x08) != 0;

  // The capsule stands on the origin: bottom at 0, top at max(height, 2 radius).
  const float r = param.radius;
  // Half the length of the capsule's inner segment. Radius 0.4 and height 1.8 give 0.9 - 0.4 =
  // 0.5, so the end points lie at y 1.4 and 0.4 and the top at 1.8. A height of 0.5 is raised to
  // 0.8 and gives 0, which the next line replaces with a tiny length so that the two end points
  // stay distinct.
  float half = (param.height > 2 * r ? param.height : 2 * r) * 0.5f - r;
  if (half == 0) half = 0.00001f;
  const hkVector4 a(0, 2 * half + r, 0), b(0, r, 0);
  vertexA_ = a;
  vertexB_ = b;
  capsule_ = new hkpCapsuleShape(a, b, r);
  mainPhantom_ = ZarnPhysShapePhantomIns::Create(capsule_, ZarnPhysIns::kOwnerCharacter, owner);
  if (mainPhantom_) mainPhantom_->SetCollisionFilterInfo(param.filterInfo);
  // Same segment but 0.05 wider, so this phantom reaches surfaces that the main capsule is merely
  // close to.
  hkpCapsuleShape* detection = new hkpCapsuleShape(a, b, r + 0.05f);
  detectionPhantom_ = ZarnPhysShapePhantomIns::Create(detection, ZarnPhysIns::kOwnerCharacter, owner);
  if (detectionPhantom_) detectionPhantom_->SetCollisionFilterInfo(kDetectionFilterInfo);
  // Drops the reference that came with new, as the pointer is not kept here. capsule_ keeps its
  // reference until the destructor because Update still tests that shape against the world.
  detection->removeReference();

  hkpCharacterProxyCinfo info;
  info.m_position.set(param.position.x, param.position.y, param.position.z, 0);
  info.m_dynamicFriction = param.dynamicFriction;
  info.m_staticFriction = param.staticFriction;
  const hkVector4 g = Gravity();
  const float length = std::sqrt(Dot3(g, g));
  // Up is the unit vector against gravity. Without a world, or with zero gravity, the length is 0
  // and the division is skipped.
  info.m_up = length > 0 ? hkVector4(-g.x / length, -g.y / length, -g.z / length, 0) : hkVector4(-g.x, -g.y, -g.z, 0);
  if (param.flags & 0x10) info.m_extraDownStaticFriction = 1.0f;
  // The proxy moves the main phantom, so filter changes made on that phantom affect the proxy's
  // collisions. The detection phantom is moved separately in SweepDetectionPhantom.
  info.m_shapePhantom = KitPhantom(mainPhantom_);
  info.m_userPlanes = 4;
  info.m_characterMass = param.characterMass;
  info.m_maxSlope = 1.0471976f;
  // Flag 0x10 also forces kit friction mode in every BeginStep, so this lower iteration count goes
  // together with the kit's own support analysis.
  info.m_maxCastIterations = (param.flags & 0x10) ? 2 : 10;
  proxy_ = new hkpCharacterProxy(info);
  SetAngles(hkVector4(0, 0, 0, 0));

  // Stays null without flag 0x20, which is why SweepSmallCapsule tests it.
  if (param.flags & 0x20) innerCapsule_ = new hkpCapsuleShape(a, b, r * 0.5f);
}

HavokChara::~HavokChara() {
  // The page's items point into this controller.
  if (debugPage_) {
    if (DbgMenuNode* parent = debugPage_->GetParent()) parent->RemoveChild(debugPage_);
    debugPage_ = nullptr;
  }
  // The phantoms leave the world before their instances are released, and the listener is taken
  // off while proxy_ is still alive to be called.
  RemoveFromWorld();
  DetachListener();
  if (innerCapsule_) innerCapsule_->removeReference();
  if (detectionPhantom_) detectionPhantom_->Release();
  if (mainPhantom_) mainPhantom_->Release();
  proxy_->removeReference();
  capsule_->removeReference();
}

// Read from the world on every call, so a change of the world's gravity is picked up at the next
// step.
hkVector4 HavokChara::Gravity() const {
  ZarnPhysWorld* world = GameWorld();
  if (!world || !world->GetWorld()) return hkVector4();
  hkpWorldCinfo info;
  world->GetWorld()->getCinfo(info);
  return info.m_gravity;
}

// ---- world membership and listeners

void HavokChara::AddToWorld() {
  ZarnPhysWorld* world = GameWorld();
  if (world) {
    world->AddInstance(mainPhantom_);
    world->AddInstance(detectionPhantom_);
  }
  // Gives the first BeginStep a ground state to work from; otherwise a character placed on a floor
  // would start by counting fall time.
  onGround_ = CastGround();
}

void HavokChara::RemoveFromWorld() {
  // Comes before the world test so that the pointer to the floor's owner is dropped even when no
  // world is left.
  ClearFloorPart();
  ZarnPhysWorld* world = GameWorld();
  if (!world) return;
  // The GetWorld tests let the destructor call this for a character that was not added.
  if (mainPhantom_ && mainPhantom_->GetWorld()) world->RemoveInstance(mainPhantom_);
  if (detectionPhantom_ && detectionPhantom_->GetWorld()) world->RemoveInstance(detectionPhantom_);
}

// The proxy and listener_ must agree: DetachListener takes off the one remembered here, so detach
// the current listener before attaching another.
void HavokChara::AttachListener(ChrInsProxyListener* listener) {
  if (!listener) return;
  proxy_->addCharacterProxyListener(listener);
  listener_ = listener;
}

void HavokChara::DetachListener() {
  if (!listener_) return;
  proxy_->removeCharacterProxyListener(listener_);
  listener_ = nullptr;
}

void HavokChara::FlushListenerContacts() {
  if (listener_) listener_->FlushTouched();
}

// ---- position and orientation

void HavokChara::RequestPosition(const hkVector4& position) {
  // The proxy itself is not moved. positionPending_ tells a later step to place it, and
  // positionSet_ makes Update run a full step even for a character at rest.
  position_ = requestedPosition_ = position;
  moved_ = positionPending_ = positionSet_ = true;
}

// Moves the proxy at once, yet leaves the pending flags set, so the next Update still probes the
// floor at the new place.
void HavokChara::SetPosition(const hkVector4& position) {
  RequestPosition(position);
  proxy_->setPosition(hkVector4(position.x, position.y, position.z, 0));
}

// Makes the previous position equal to the new one, so the jump does not read as movement.
void HavokChara::PlaceAt(const hkVector4& position) {
  SetPosition(position);
  previousPosition_ = position_;
}

// Does nothing unless a request is waiting, so it can be called on each path that does not
// integrate from position_.
void HavokChara::ApplyPendingPosition() {
  if (!positionPending_) return;
  proxy_->setPosition(position_);
  positionPending_ = false;
}

void HavokChara::Warp(const hkVector4& position, const hkVector4& angles) {
  // The proxy follows at the next Update. The anchors and the fall time are reset with the
  // position so that a fall is not measured from the place the character left.
  RequestPosition(position);
  SetAngles(angles);
  groundAnchor_ = lastStableGroundPosition_ = position_;
  fallTime_ = 0;
}

void HavokChara::SetAngles(const hkVector4& angles) {
  // Every stored angle passes through here, which keeps repeated AddYaw calls from growing without
  // limit; w is kept as given.
  angles_.set(WrapAngle(angles.x), WrapAngle(angles.y), WrapAngle(angles.z), angles.w);
}

void HavokChara::AddYaw(float yaw) {
  hkVector4 a = angles_;
  a.y += yaw;
  SetAngles(a);
}

// Pitch goes in as a full turn minus x, the same rotation as -x, followed by yaw. angles_.z has no
// effect on the result.
hkVector4 HavokChara::GetEulerRotation() const {
  Mtx44 rx, ry, m;
  Mtx44RotationX(&rx, kTwoPi - angles_.x);
  Mtx44RotationY(&ry, angles_.y);
  Mtx44Multiply(&m, &rx, &ry);
  return QuatOf(m);
}

hkVector4 HavokChara::GetAppearanceRotation() const {
  return appearanceYOnly ? YawRotation(angles_.y) : GetEulerRotation();
}

// Uses position_ and not the proxy's position, so during a step it still gives the place from the
// last SyncAfterStep or position request.
void HavokChara::GetWorldMatrix(Mtx34* out) const {
  hkVector4 col[3];
  RotationColumns(GetAppearanceRotation(), col);
  const float t[3] = {position_.x, position_.y, position_.z};
  for (int i = 0; i < 3; ++i) {
    out->m[i][0] = col[0](i);
    out->m[i][1] = col[1](i);
    out->m[i][2] = col[2](i);
    out->m[i][3] = t[i];
  }
}

// The exact comparison with 0 works because ComputeVelocity clears a slide once it has faded below
// a speed of 0.1.
bool HavokChara::HasSlideVelocity() const { return Dot3(slideVelocity_, slideVelocity_) > 0; }

// Either position is enough, since the proxy may have fallen past the limit before position_ has
// followed.
bool HavokChara::IsBelowKillHeight() const {
  return position_.y < kKillHeight || proxy_->getPosition().y < kKillHeight;
}

// ---- the frame

void HavokChara::BeginStep(const hkQsTransform& deltaMotion, float dt, bool kitFriction) {
  // Must run before Update in each frame: it sets phantomsInWorld_, deltaMotion_ and the friction
  // mode that Update works with. The counter spaces out Update's overlap tests.
  ++stepCounter_;
  // Any one of the three causes selects IntegrateWithKitSupport; otherwise StepProxy uses the
  // sphere cast of ProbeGround. The proxy's extra friction is rewritten each frame to match.
  kitFrictionMode_ = kitFriction || g_tunables.raycastFloorSystemOff || (param_.flags & 0x10);
  proxy_->m_extraDownStaticFriction = kitFrictionMode_ ? 1.0f : 0.0f;
  turnSpeed_ = 0;
  // A negative angle marks that no ground has been measured in this frame; real slopes lie between
  // 0 and 180.
  slopeAngle_ = -1.0f;
  moved_ = true;
  deltaMotion_ = deltaMotion;
  // A sliding character counts as falling even while it touches ground: its anchor stays where the
  // slide began and fallTime_ keeps growing.
  if (onGround_ && !HasSlideVelocity()) {
    groundAnchor_ = position_;
    fallTime_ = 0;
  } else {
    fallTime_ += dt;
  }
  // onSlope_ still holds the last step's answer here; ComputeVelocity clears it later in the
  // frame.
  if (onGround_ && !onSlope_) lastStableGroundPosition_ = position_;
  // Latched once for the frame; Update does nothing at all while either phantom is outside the
  // world.
  phantomsInWorld_ = KitPhantom(mainPhantom_) && KitPhantom(mainPhantom_)->getWorld() &&
                     KitPhantom(detectionPhantom_) && KitPhantom(detectionPhantom_)->getWorld();
  // The ridden body's motion carries the character before its own motion is integrated;
  // the displacement is taken once.
  if (rideDisplacement.x != 0 || rideDisplacement.y != 0 || rideDisplacement.z != 0) {
    // Going through SetPosition moves the proxy too and sets positionSet_, so a character standing
    // still on a moving body still gets a full step and a new floor probe.
    SetPosition(hkVector4(position_.x + rideDisplacement.x, position_.y + rideDisplacement.y,
                          position_.z + rideDisplacement.z, position_.w));
  }
  rideDisplacement = hkVector4();
}

void* HavokChara::OwnerCharacter() const {
  return detectionPhantom_ && detectionPhantom_->GetOwnerKind() == ZarnPhysIns::kOwnerCharacter
             ? detectionPhantom_->GetOwner()
             : nullptr;
}

void HavokChara::Update(float dt) {
  if (!phantomsInWorld_) return;
  if (wantedFilterInfo_ != appliedFilterInfo_) ApplyFilterInfo();
  // SyncAfterStep clears skipStep and leaves position_ alone in that frame, so the skip lasts for
  // one frame.
  if (skipStep) {
    ApplyPendingPosition();
    return;
  }
  // Below the kill height the character is frozen, so it does not go on accelerating downwards.
  if (position_.y < kKillHeight || proxy_->getPosition().y < kKillHeight) {
    proxy_->setLinearVelocity(hkVector4());
    return;
  }
  hkStepInfo step;
  step.m_deltaTime = dt;
  step.m_invDeltaTime = dt > 0 ? 1.0f / dt : 0.0f;
  // Velocity is worked out before the turn, so this frame's root motion follows the heading the
  // frame began with.
  const hkVector4 velocity = ComputeVelocity(step);
  ApplyTurn(step);

  // The squared threshold equals a speed of about 0.0001: 0.001 gives 1e-6 and steps, 0.00005
  // gives 2.5e-9 and does not. CastGround comes last, so a moving character does not pay for the
  // cast.
  bool needStep = positionSet_;
  if (!needStep)
    needStep = Dot3(velocity, velocity) + Dot3(externalOffset, externalOffset) > 9.999999e-9f || !CastGround();
  void* owner = OwnerCharacter();
  ChrPhysicsLink* link = GetChrPhysicsLink();
  // A character that is at rest may still need a step if it overlaps something. This is asked just
  // for update interval 0 and without flag 0x01.
  if (link && owner && link->WasPushingCharacterUpdated() && !needStep) {
    if (!(param_.flags & 0x01) && link->GetUpdateInterval(owner) == 0) {
      hkpSimpleShapePhantom* phantom = KitPhantom(mainPhantom_);
      ZarnPhysWorld* world = GameWorld();
      // With flag 0x20 the overlap is tested each time this point is reached, otherwise on frames
      // whose counter is a multiple of 10.
      if (world && phantom && ((param_.flags & 0x20) || stepCounter_ % 10 == 0))
        needStep = world->ShapeTouchesWorld(capsule_, phantom->getTransform());
    }
  }
  if (needStep) {
    StepProxy(dt);
    positionSet_ = false;
    // The full step takes the place of a pending floor refresh. Without a step the refresh is run
    // below instead, as nothing else reads the floor in that frame.
    if (link && owner && link->HasPendingFloorRefresh(owner)) link->ClearPendingFloorRefresh(owner);
    return;
  }
  if (link && owner && link->HasPendingFloorRefresh(owner)) link->RunPendingFloorRefresh(owner);
  // With no step, onGround_ otherwise keeps the last step's answer. Suspended physics or reduced
  // gravity counts as standing.
  if (physicsSuspended || gravityFactor < 1) onGround_ = true;
}

void HavokChara::StepProxy(float dt) {
  hkVector4 gravity = Gravity();
  if (physicsSuspended || gravityFactor < 1) gravity = hkVector4();
  hkpSimpleShapePhantom* phantom = KitPhantom(mainPhantom_);
  if (phantom && phantom->getWorld()) {
    // The floor state is emptied before the probe, so if no floor is found the fields read as
    // "none" and not as the last floor.
    onGround_ = groundedThisStep_ = false;
    snapDisplacement_ = hkVector4();
    // Must come before SetFloorMaterial(0, ...), which clears floorClass3_. This carries the last
    // floor's class over, so that GetStepHeight can use it during this step.
    alternateStepHeight_ = floorClass3_;
    SetFloorMaterial(0, -1.0f);
    floorPart_ = nullptr;
    floorPartIndex_ = -1;
    floorPartKind_ = -1;
    detectionMaterial_ = 0;
    hkStepInfo step;
    step.m_deltaTime = dt;
    step.m_invDeltaTime = dt > 0 ? 1.0f / dt : 0.0f;
    if (kitFrictionMode_)
      IntegrateWithKitSupport(step, gravity);
    else
      Integrate(step, gravity);
    // Comes after the integration because both integrators write onGround_; airTime_ then follows
    // the final answer.
    if (physicsSuspended || gravityFactor < 1) onGround_ = true;
    airTime_ = onGround_ ? 0 : airTime_ + dt;
  }
  SweepDetectionPhantom();
}

hkVector4 HavokChara::ComputeVelocity(const hkStepInfo& step) {
  // Root motion is a displacement in the character's own frame: it is rotated by the heading and
  // divided by the step time. A move of 0.1 in a step of 1/30 becomes a speed of 3.
  const hkVector4 q = movementYOnly ? YawRotation(angles_.y) : GetEulerRotation();
  const hkVector4 moved = Rotate(q, deltaMotion_.m_translation);
  const float inv = step.m_invDeltaTime;
  hkVector4 velocity(extraVelocity.x + moved.x * inv, extraVelocity.y + moved.y * inv, extraVelocity.z + moved.z * inv, 0);
  if (!physicsSuspended) {
    // The flags are those left by the last floor read. Off a slope, or on a class 1 or 3 floor,
    // the slide fades by slopeSlideDamping per call and is cut to exactly 0 below a speed of 0.1.
    if (!onSlope_ || floorClass1_ || floorClass3_) {
      const float d = g_tunables.slopeSlideDamping;
      slideVelocity_.set(slideVelocity_.x * d, slideVelocity_.y * d, slideVelocity_.z * d, slideVelocity_.w * d);
      if (Dot3(slideVelocity_, slideVelocity_) < 0.01f) slideVelocity_.setZero4();
    } else {
      // Adds the part of the downward pull that lies in the slope's plane, g - (g . n) n, which
      // needs a unit normal. With slopeFallSpeed 1 and n = (0.6, 0.8, 0), g . n is -0.8 and the
      // push is (0.48, -0.36, 0). It builds up from call to call until the clamps stop it.
      const hkVector4 g(0, -g_tunables.slopeFallSpeed, 0, 0);
      const hkVector4& n = groundNormal_;
      const float gn = Dot3(g, n);
      slideVelocity_.x = Clamp(slideVelocity_.x + (g.x - gn * n.x), -35.0f, 35.0f);
      slideVelocity_.y = Clamp(slideVelocity_.y + (g.y - gn * n.y), -60.0f, 60.0f);
      slideVelocity_.z = Clamp(slideVelocity_.z + (g.z - gn * n.z), -35.0f, 35.0f);
    }
    velocity.x += slideVelocity_.x, velocity.y += slideVelocity_.y, velocity.z += slideVelocity_.z;
  }
  // Cleared after the slide has used it; the ground probe of this step sets it again, so a frame
  // without a step ends with it false.
  onSlope_ = false;
  // The change in the proxy's velocity since the last call, per second. previousProxyVelocity_
  // must keep its old value until the end of the method, since the branches below still read it.
  const hkVector4 p = proxy_->getLinearVelocity();
  fallAcceleration_.set((p.x - previousProxyVelocity_.x) * inv, (p.y - previousProxyVelocity_.y) * inv,
                        (p.z - previousProxyVelocity_.z) * inv, (p.w - previousProxyVelocity_.w) * inv);
  // Two velocities from here on: result is returned without this step's gravity, toProxy includes
  // it. Gravity alone therefore does not make Update step a resting character.
  hkVector4 result = velocity;
  hkVector4 toProxy = result;
  if (!physicsSuspended) {
    const float dt = step.m_deltaTime;
    // In the air the root motion is dropped and the proxy's momentum is carried on. For a non-zero
    // step the sum of old velocity and acceleration x dt is the proxy's present velocity, which is
    // clamped and loses 5 percent horizontally: 10 becomes 9.5.
    if (inAir) {
      const hkVector4& pv = previousProxyVelocity_;
      const float limit = g_tunables.fallSpeedLimitXZ;
      const float vx = Clamp(pv.x + fallAcceleration_.x * dt, -limit, limit);
      const float vy =
          Clamp(pv.y + fallAcceleration_.y * dt, -g_tunables.fallSpeedLimitDown, g_tunables.fallSpeedLimitUp);
      const float vz = Clamp(pv.z + fallAcceleration_.z * dt, -limit, limit);
      result.set(0.95f * vx, vy, 0.95f * vz, 0);
    } else if ((kitFrictionMode_ && !onGround_) || wasSuspended) {
      result = previousProxyVelocity_;
    }
    const hkVector4 g = Gravity();
    // gravityFactor scales the vertical part alone.
    toProxy.set(result.x + g.x * dt, result.y + gravityFactor * g.y * dt, result.z + g.z * dt, result.w + g.w * dt);
  }
  // p was read before the proxy gets its new velocity, so the next call measures what the step
  // itself did to it.
  previousProxyVelocity_ = p;
  proxy_->setLinearVelocity(toProxy);
  return result;
}

void HavokChara::ApplyTurn(const hkStepInfo& step) {
  // Adds the requested turn rate x dt to the angle of the root motion. A rate of 2 over 1/30
  // second with no root rotation turns 0.067 radians.
  const hkVector4& r = deltaMotion_.m_rotation.m_vec;
  float d = 0;
  if (r.x != 0 || r.y != 0 || r.z != 0) d = deltaRotationScale * SignedAngle(r);
  const float t = turnVector.y * step.m_deltaTime + d;
  if (t != 0) {
    // The speed is left at BeginStep's 0 when the step time is 0, which avoids the division.
    if (step.m_deltaTime != 0) turnSpeed_ = t / step.m_deltaTime;
    AddYaw(t);
  }
  // The scale serves one call; a caller wanting another value sets it again each frame.
  deltaRotationScale = 1.0f;
}

void HavokChara::Integrate(const hkStepInfo& step, const hkVector4& gravity) {
  hkVector4 p;
  // The proxy stays where it is, but the ground below it is still probed so that floor state
  // remains current.
  if (noIntegrate) {
    ApplyPendingPosition();
    p = proxy_->getPosition();
  } else {
    // Raises the character by the step height before moving it, so low ledges pass beneath the
    // capsule. ProbeGround is then given the raised position and its drop takes the lift back.
    p = position_;
    float lift = GetStepHeight();
    if ((param_.flags & 0x20) && !debugPlaced && g_tunables.liftCollisionOn) lift = ProbeHeadroom(p, lift);
    if (lift > 0) {
      p.y += lift;
      proxy_->setPosition(p);
    }
    positionPending_ = false;
    // Taken after the lift, so that the small capsule is swept along the raised path the proxy
    // travelled.
    const hkVector4 start = p;
    proxy_->integrate(step, gravity);
    p = proxy_->getPosition();
    // Recorded before the ground snap, so the debug drawing shows where the integration alone left
    // the proxy.
    if (drawProxyPosition) proxyPositionSnapshot_.set(p.x, p.y, p.z, 1.0f);
    if (param_.flags & 0x20) p = SweepSmallCapsule(start, p);
  }
  onGround_ = ProbeGround(p);
  if (noIntegrate) return;
  // snapDisplacement_.y is negative or zero on level ground and undoes the lift. Of
  // externalOffset, the vertical part is what gets added here.
  proxy_->setPosition(hkVector4(p.x, p.y + snapDisplacement_.y + externalOffset.y, p.z, p.w));
}

float HavokChara::ProbeHeadroom(const hkVector4& p, float lift) const {
  // Limits the lift to the room overhead by casting a sphere upwards over the character's height.
  // With height 1.8 and a hit centre 1.9 above p, 0.1 is left; a negative remainder becomes 0.
  // Without a hit or a world the lift is unchanged.
  ZarnPhysWorld* world = GameWorld();
  if (!world) return lift;
  const float height = param_.height;
  hkVector4 centre;
  if (world->SphereCastClosest(hkVector4(p.x, p.y + lift, p.z, p.w), hkVector4(0, height, 0, 0), param_.radius,
                               groundFilterInfo_, nullptr, nullptr, nullptr, nullptr, nullptr, &centre)) {
    const float room = (centre.y - p.y) - height;
    lift = room > 0 ? room : 0;
  }
  return lift;
}

hkVector4 HavokChara::SweepSmallCapsule(const hkVector4& from, const hkVector4& to) const {
  // Pulls the move back to the first thing the half-radius capsule meets between the two points.
  // With f = 0.25 and a move of 0.4 along x, the result is 0.1 from the start. Fractions outside 0
  // to 1 are ignored and the target stands.
  ZarnPhysWorld* world = GameWorld();
  const hkVector4 along(to.x - from.x, to.y - from.y, to.z - from.z, to.w - from.w);
  float f = 0;
  if (world && innerCapsule_ && world->ShapeCastSimple(innerCapsule_, from, along, groundFilterInfo_, false, nullptr, &f) &&
      f >= 0 && f <= 1)
    return hkVector4(from.x + along.x * f, from.y + along.y * f, from.z + along.z * f, from.w + along.w * f);
  return to;
}

// Compares cosines, so a smaller normalY means steeper ground. With slopeFallAngle 45 the limit is
// 0.707: a normal y of 0.6 is a slope, 0.8 is not. With slideOnSlopes off nothing is a slope by
// angle.
bool HavokChara::IsSlopeNormal(float normalY) const {
  return slideOnSlopes && std::cos(g_tunables.slopeFallAngle * kDegToRad) > normalY;
}

bool HavokChara::ProbeGround(const hkVector4& p) {
  // Finds the floor under p, sets the normal, material, part and slope state, and leaves in
  // snapDisplacement_ how far to lower the character. It returns true when the character is
  // snapped to the floor.
  const float radius = param_.radius;
  // Narrower than the capsule, so a wall the capsule leans against is not taken for floor.
  const float r = 0.8f * radius;
  const float step = GetStepHeight();
  const float fall = noIntegrate ? 2 * fallHeight : fallHeight;
  groundNormal_.set(0, 1, 0, 0);
  ZarnPhysWorld* world = GameWorld();
  hkpShapeKey key = 0;
  hkVector4 centre, normal;
  // The sphere's lowest point starts 0.01 above p and ends fall + step + 2r below it. With p.y
  // 0.3, r 0.32, fall 0.5 and step 0.3 it travels 1.45, from 0.31 down to -1.14.
  const hkpCollidable* hit =
      world ? world->SphereCastClosest(hkVector4(p.x, p.y + r + 0.01f, p.z, 1.0f),
                                       hkVector4(0, -(fall + step + 2 * r + 0.01f), 0, 0), r, groundFilterInfo_, nullptr,
                                       nullptr, nullptr, &key, nullptr, &centre, &normal)
            : nullptr;
  // Nothing below: the lift is taken back in full and the normal stays straight up.
  if (!hit) {
    snapDisplacement_.set(0, -step, 0, 0);
    return false;
  }
  const float length = std::sqrt(Dot3(normal, normal));
  groundNormal_ = length > 0 ? hkVector4(normal.x / length, normal.y / length, normal.z / length, 0) : normal;
  // The height of p above the floor. For p.y 0.3 and a hit centre at 0.32 with r 0.32, d is 0.3,
  // which is the lift alone on flat ground.
  const float d = (p.y - centre.y) + r;
  // How far down the character sticks to a floor. With step 0.3 and radius 0.4 a walking character
  // has range 0.7, so a floor 0.2 below its feet (d = 0.5) is followed. In the air, or just after
  // suspension, the range is 0.3 and the same floor is not reached yet.
  const float range = wasSuspended ? step : inAir ? step : radius + step;
  float drop;
  bool snapped = false;
  if (debugPlaced) {
    drop = (physicsSuspended || gravityFactor < 1) ? (d < step ? d : step) : step;
  } else if (physicsSuspended) {
    drop = d < step ? d : step;
  } else if (gravityFactor >= 1 && d < range) {
    drop = d;
    snapped = true;
  } else {
    // Without a snap the drop stops at the smaller of d and step under reduced gravity. Under full
    // gravity d is at least step here, so taking back the whole step does not pass through the
    // floor.
    drop = gravityFactor < 1 ? (d < step ? d : step) : step;
  }
  const hkpWorldObject* object = GetCollidableWorldObject(hit);
  bool answer = false;
  if (snapped) {
    ReadFloorMaterial(centre, hit, key);
    SetFloorPart(object);
    answer = true;
    wasSuspended = false;
    groundedThisStep_ = true;
  } else {
    // A floor too far away to snap to still supplies its material and part when it is near enough.
    if (debugPlaced || d < radius + step || debugPlaced != noIntegrate) {
      ReadFloorMaterial(centre, hit, key);
      SetFloorPart(object);
    }
    // Weaker than the return value: an airborne character with d = 0.5 and radius + step = 0.7
    // sets this flag while the method returns false.
    if (radius + step > d) groundedThisStep_ = true;
  }
  snapDisplacement_.set(0, -drop, 0, 0);
  // Needs the material read above. Classes 4 and 5 slide at any angle; classes 1 and 3 have the
  // last word and do not slide, however steep the floor.
  onSlope_ = floorClass45_ || IsSlopeNormal(groundNormal_.y);
  slopeAngle_ = SlopeDegrees(groundNormal_.y);
  if (floorClass1_ || floorClass3_) onSlope_ = false;
  return answer;
}

void HavokChara::IntegrateWithKitSupport(const hkStepInfo& step, const hkVector4& gravity) {
  ApplyPendingPosition();
  void* owner = OwnerCharacter();
  ChrPhysicsLink* link = GetChrPhysicsLink();
  // A character driven by its ragdoll is not integrated here and counts as off the ground.
  if (owner && link && link->IsRagdollDriven(owner)) {
    onGround_ = false;
    return;
  }
  hkpAllCdPointCollector castPoints, startPoints;
  proxy_->integrateWithCollectors(step, gravity, castPoints, startPoints);
  if (drawProxyPosition) {
    const hkVector4& p = proxy_->getPosition();
    proxyPositionSnapshot_.set(p.x, p.y, p.z, 1.0f);
  }
  // Support is judged from the contacts at the start of the cast; castPoints is collected because
  // the call asks for it.
  onGround_ = AnalyseSupportPoints(startPoints);
}

bool HavokChara::AnalyseSupportPoints(hkpAllCdPointCollector& collector) {
  // Support comes from the kit's verdict, while the normal and material come from the nearest
  // contact with a map hit or map object. The two can differ: standing on something else is
  // support, but leaves the floor fields as StepProxy reset them.
  hkpSurfaceInfo surface;
  proxy_->checkSupportWithCollector(hkVector4(0, -1, 0, 0), surface, collector);
  const bool supported = surface.m_supportedState != hkpSurfaceInfo::UNSUPPORTED;
  const hkpCollidable* own = KitPhantom(mainPhantom_) ? KitPhantom(mainPhantom_)->getCollidable() : nullptr;
  int nearest = -1;
  float best = 3.40282347e38f;
  const hkpCollidable* nearestOther = nullptr;
  hkpShapeKey nearestKey = HK_INVALID_SHAPE_KEY;
  for (int i = 0; i < collector.getNumHits(); ++i) {
    const hkpRootCdPoint& point = collector.getHit(i);
    // The character's own collidable can be on either side of a contact; the other body and its
    // shape key must be taken from the same side.
    const bool aIsOwn = point.m_rootCollidableA == own;
    const hkpCollidable* other = aIsOwn ? point.m_rootCollidableB : point.m_rootCollidableA;
    if (!other || other == own || !MapInstanceOf(other)) continue;
    // Strictly smaller, so the first of several equally near contacts is kept.
    if (point.m_contact.getDistance() < best) {
      best = point.m_contact.getDistance();
      nearest = i;
      nearestOther = other;
      nearestKey = aIsOwn ? point.m_shapeKeyB : point.m_shapeKeyA;
    }
  }
  if (nearest >= 0) {
    const hkpContactPoint& c = collector.getHit(nearest).m_contact;
    groundNormal_.set(c.m_separatingNormal.x, c.m_separatingNormal.y, c.m_separatingNormal.z, 0);
    onSlope_ = IsSlopeNormal(groundNormal_.y);
    slopeAngle_ = SlopeDegrees(groundNormal_.y);
    ReadFloorMaterial(c.m_position, nearestOther, nearestKey);
    SetFloorPart(GetCollidableWorldObject(nearestOther));
    groundedThisStep_ = true;
    // The material was read just above, so classes 1 and 3 can cancel a slope found by angle, as
    // in ProbeGround.
    if (floorClass1_ || floorClass3_) onSlope_ = false;
  }
  if (supported) wasSuspended = false;
  return supported;
}

void HavokChara::SweepDetectionPhantom() {
  hkpSimpleShapePhantom* phantom = KitPhantom(detectionPhantom_);
  if (!phantom || !phantom->getWorld() || noIntegrate) return;
  void* owner = OwnerCharacter();
  ChrPhysicsLink* link = GetChrPhysicsLink();
  // The flags are emptied before the loop below reports this frame's touched parts.
  if (owner && link) link->ClearContactFlags(owner);
  hkTransform at = phantom->getTransform();
  at.m_translation.set(position_.x, position_.y, position_.z, 0);
  phantom->setTransform(at);
  hkpAllCdPointCollector castPoints, startPoints;
  hkpLinearCastInput input;
  // SyncAfterStep stores the position from before its move in requestedPosition_, so the cast runs
  // back over the last frame's path. After a position request both points are equal and it tests
  // the spot alone.
  input.m_to = requestedPosition_;
  input.m_startPointTolerance = input.m_maxExtraPenetration = 1.1920929e-7f;
  phantom->getWorld()->linearCast(phantom->getShape(), at, phantom->getCollidable()->getCollisionFilterInfo(), input,
                                  castPoints, &startPoints);
  const hkpAllCdPointCollector* collectors[2] = {&castPoints, &startPoints};
  for (const hkpAllCdPointCollector* collector : collectors) {
    for (int i = 0; i < collector->getNumHits(); ++i) {
      const hkpRootCdPoint& point = collector->getHit(i);
      const hkpCollidable* other = point.m_rootCollidableB;
      const hkpShapeKey key = point.m_shapeKeyB;
      if (!other || other == phantom->getCollidable()) continue;
      const hkpCdBody root = RootBodyOf(other);
      // Material lookup and hit parts are handled for tree-based mesh shapes; phantoms have no
      // shape in root and drop out here as well.
      if (!root.m_shape || root.m_shape->getType() != HK_SHAPE_BV_TREE) continue;
      const ZarnPhysIns* ins = GetCollidableInstance(other);
      if (!ins || ins->GetOwnerKind() != ZarnPhysIns::kOwnerMapHit || !ins->GetOwner() || !owner || !link) continue;
      void* hit = ins->GetOwner();
      const tl_int32 kind = link->GetHitPartKind(hit);
      // Kind 12 records a wall contact, the others are reported as touched parts if accepted. When
      // several kind 12 contacts occur, the last one in the loop stays.
      if (kind != 12) {
        if (AcceptsHitPartKind(link, owner, hit, kind)) link->AppendTouchedHit(owner, hit);
        continue;
      }
      const hkpContactPoint& c = point.m_contact;
      wallContactPosition_.set(c.m_position.x, c.m_position.y, c.m_position.z, 1.0f);
      const float length = std::sqrt(Dot3(c.m_separatingNormal, c.m_separatingNormal));
      wallContactNormal_ = length > 0 ? hkVector4(c.m_separatingNormal.x / length, c.m_separatingNormal.y / length,
                                                  c.m_separatingNormal.z / length, 0)
                                      : hkVector4();
      tl_uint32 material = 0;
      if (GetHitMaterial(&root, key, &material)) detectionMaterial_ = material;
    }
  }
  Mtx34 m;
  GetWorldMatrix(&m);
  hkTransform placed;
  // Mtx34 is indexed by row, then column, while the kit's transform takes whole columns, hence the
  // swapped indices. The phantom ends the sweep at position_ with the visible rotation.
  for (int c = 0; c < 3; ++c) placed.m_col[c].set(m.m[0][c], m.m[1][c], m.m[2][c], 0);
  placed.m_translation.set(m.m[0][3], m.m[1][3], m.m[2][3], 0);
  phantom->setTransform(placed);
}

void HavokChara::SyncAfterStep() {
  // Runs after Update. Both saved positions take the old position_ before it changes; the next
  // detection sweep depends on that.
  const hkVector4 p = proxy_->getPosition();
  previousPosition_ = position_;
  requestedPosition_ = position_;
  // At 1 position_ takes over the proxy's place; at 0.5, with position_ at 1.0 and the proxy at
  // 2.0, it becomes 1.5. The blend, extraVelocity and turnVector are inputs for one frame and are
  // reset here.
  const float b = positionBlend;
  if (!skipStep)
    position_.set(position_.x + (p.x - position_.x) * b, position_.y + (p.y - position_.y) * b,
                  position_.z + (p.z - position_.z) * b, 1.0f);
  positionBlend = 1.0f;
  extraVelocity.setZero4();
  turnVector.setZero4();
  skipStep = false;
}

// ---- floor and ground

bool HavokChara::CastGround() const {
  // Suspended physics or reduced gravity counts as standing without any cast; a missing world
  // counts as no ground. With radius 0.4 the small sphere moves 0.32 down.
  if (physicsSuspended || gravityFactor < 1) return true;
  ZarnPhysWorld* world = GameWorld();
  return world && world->SphereCastSimple(hkVector4(position_.x, position_.y + 0.01f, position_.z, position_.w),
                                          hkVector4(0, -0.8f * param_.radius, 0, 0), 0.1f, groundFilterInfo_);
}

void* HavokChara::FindFloorHitPart() const {
  ZarnPhysWorld* world = GameWorld();
  if (!world) return nullptr;
  // The same cast as CastGround, but asking what was hit; a map object or any other owner gives
  // null.
  const hkpCollidable* hit =
      world->SphereCastClosest(hkVector4(position_.x, position_.y + 0.01f, position_.z, position_.w),
                               hkVector4(0, -0.8f * param_.radius, 0, 0), 0.1f, groundFilterInfo_);
  const ZarnPhysIns* ins = hit ? GetCollidableInstance(hit) : nullptr;
  return ins && ins->GetOwnerKind() == ZarnPhysIns::kOwnerMapHit ? ins->GetOwner() : nullptr;
}

bool HavokChara::RefreshFloor(bool useLayer3) {
  ZarnPhysWorld* world = GameWorld();
  if (!world) return false;
  // Updates the floor's material and part without moving the character or touching onGround_. If
  // nothing is hit, the earlier floor is kept and the result is false.
  const float r = param_.radius;
  hkpShapeKey key = 0;
  hkVector4 point;
  const hkpCollidable* hit =
      world->SphereCastClosest(hkVector4(position_.x, position_.y + r, position_.z, position_.w), hkVector4(0, -2 * r, 0, 0),
                               r, useLayer3 ? 3u : groundFilterInfo_, nullptr, nullptr, nullptr, &key, nullptr, &point);
  if (!hit) return false;
  ReadFloorMaterial(point, hit, key);
  SetFloorPart(GetCollidableWorldObject(hit));
  return true;
}

bool HavokChara::SetFloorMaterial(tl_uint32 material, float alpha) {
  floorMaterial_ = material;
  // The hundreds select the class: 350 gives 3, 412 gives 4. One material sets at most one of the
  // three flags, and an alpha of -1 means that none was read.
  const tl_uint32 cls = material / 100;
  floorClass1_ = cls == 1;
  floorClass3_ = cls == 3;
  floorClass45_ = cls == 4 || cls == 5;
  floorAlpha_ = alpha;
  return floorClass45_;
}

void HavokChara::ReadFloorMaterial(const hkVector4& hitPosition, const hkpCollidable* collidable, hkpShapeKey key) {
  if (!collidable) return;
  tl_uint32 material = 0;
  float alpha = -1.0f;
  const hkpCdBody root = RootBodyOf(collidable);
  // The mesh's own material wins, as it can differ from triangle to triangle. A map object's
  // single material is the fallback, and if that is negative too the current floor material stays.
  if (root.m_shape && GetHitMaterial(&root, key, &material, &hitPosition, &alpha)) {
    SetFloorMaterial(material, alpha);
    return;
  }
  const ZarnPhysIns* ins = GetCollidableInstance(collidable);
  ChrPhysicsLink* link = GetChrPhysicsLink();
  if (!ins || ins->GetOwnerKind() != ZarnPhysIns::kOwnerMapObject || !ins->GetOwner() || !link) return;
  const tl_int16 objectMaterial = link->GetObjectHitMaterial(ins->GetOwner());
  if (objectMaterial >= 0) SetFloorMaterial(static_cast<tl_uint32>(objectMaterial), -1.0f);
}

void HavokChara::SetFloorPart(const hkpWorldObject* object) {
  const ZarnPhysIns* ins = object ? GetPhysUserDataInstance(object) : nullptr;
  // An object without an instance leaves the earlier floor part in place. An instance of another
  // owner kind clears the part and sets its kind to -1, but still stores the index.
  if (!ins) return;
  const tl_int16 kind = ins->GetOwnerKind();
  floorPart_ = kind == ZarnPhysIns::kOwnerMapHit || kind == ZarnPhysIns::kOwnerMapObject ? ins->GetOwner() : nullptr;
  floorPartIndex_ = static_cast<tl_int16>(GetPhysUserDataIndex(object));
  floorPartKind_ = floorPart_ ? kind : static_cast<tl_int16>(-1);
}

void HavokChara::ApplyFilterInfo() {
  // Changes the main phantom alone; the detection phantom keeps the filter it got in the
  // constructor.
  if (mainPhantom_) mainPhantom_->SetCollisionFilterInfo(wantedFilterInfo_);
  appliedFilterInfo_ = wantedFilterInfo_;
}

void HavokChara::SetFilterInfos(tl_uint32 wanted, tl_uint32 ground) {
  // The wanted filter waits for the next Update, while the ground filter is used by the very next
  // cast.
  wantedFilterInfo_ = wanted;
  groundFilterInfo_ = ground;
}

// alternateStepHeight_ is set once per step from the previous floor, so all calls within one step
// agree.
float HavokChara::GetStepHeight() const { return alternateStepHeight_ ? noSlopeStepHeight : stepHeight; }

void HavokChara::ClearFloorPart() {
  floorPart_ = nullptr;
  floorPartIndex_ = -1;
  floorPartKind_ = -1;
}

// ---- debugging

tl_int32 HavokChara::FormatDebugLabel(tl_int32 kind, tl_wchar* buffer, tl_int32 size) const {
  if (!buffer || size < 1) return 0;
  // The buffer holds an empty string even for an unknown kind. One element is held back from the
  // formatter, and a size of 1 yields just the empty string.
  buffer[0] = 0;
  const tl_int32 capacity = size - 1;
  switch (kind) {
    case 0:
      return TLFormatW(buffer, capacity, u"Delta Motion Angle : %.2f",
                       static_cast<double>(SignedAngle(deltaMotion_.m_rotation.m_vec)));
    case 1:
      return TLFormatW(buffer, capacity, u"落下移動量 %.3f, %.3f, %.3f [%s] 秒:[%.2f]",
                       static_cast<double>(snapDisplacement_.x), static_cast<double>(snapDisplacement_.y),
                       static_cast<double>(snapDisplacement_.z), onGround_ ? u"接地中" : u"空中",
                       static_cast<double>(fallTime_));
    case 2:
      return TLFormatW(buffer, capacity, u"落下加速度 %.3f, %.3f, %.3f", static_cast<double>(fallAcceleration_.x),
                       static_cast<double>(fallAcceleration_.y), static_cast<double>(fallAcceleration_.z));
    case 3:
      return TLFormatW(buffer, capacity, u"斜面 角度:%.3f, [%s] [速度 %.3f %.3f %.3f](%.3f)",
                       static_cast<double>(slopeAngle_), onSlope_ ? u"斜面" : u"通常",
                       static_cast<double>(slideVelocity_.x), static_cast<double>(slideVelocity_.y),
                       static_cast<double>(slideVelocity_.z),
                       static_cast<double>(position_.y - lastStableGroundPosition_.y));
    case 4:
      return TLFormatW(buffer, capacity, u"床マテリアル:%d, 床α:%.3f", static_cast<tl_int32>(floorMaterial_),
                       static_cast<double>(floorAlpha_));
    default:
      return 0;
  }
}

namespace {

// A number item; every label has one format record, built on first use and kept.
template <int Label>
void AddFloatItem(DbgMenuNode* node, const tl_wchar* label, tl_float32* value, tl_float32 lo, tl_float32 hi,
                  tl_float32 step) {
  // One static per Label number: the first call fixes the text and limits for all controllers, so
  // each label needs a number of its own. The value pointer belongs to the item and differs per
  // character.
  static const DbgMenuTweakerTemplate<tl_float32>* settings =
      new DbgMenuTweakerTemplate<tl_float32>(label, lo, hi, step, 1, 1.0f);
  DbgMenuAddOwned(node, new DbgMenuTemplateTweaker<tl_float32>(settings, value));
}

void AddSwitch(DbgMenuNode* node, const tl_wchar* label, bool* value) {
  DbgMenuAddOwned(node, NewDbgMenuTweaker_Bool<15>(label, value, 1));
}

void DrawLabel(HavokChara* owner, DbgMenuDraw& draw, tl_int32 kind) { owner->GetDebugLabel(draw, kind); }

}  // namespace

void HavokChara::BuildDebugMenu(DbgMenuNode* parent) {
  // Builds the page once per controller. The items point straight at this object's fields and at
  // the shared tunables, so the page must not outlive the controller; the destructor removes it.
  if (!parent || debugPage_) return;
  DbgMenuStaticLabelNode* page = AddDbgMenuStaticLabelNode(parent, u"HavokChara");
  if (!page) return;
  debugPage_ = page;
  HavokCharaTunables& t = g_tunables;
  AddSwitch(page, u"レイキャストを使った床当たり判定システムを無効にする : [%s]", &t.raycastFloorSystemOff);
  AddFloatItem<0>(page, u"Fall Height : %f", &fallHeight, 0, 10, 0.01f);
  AddFloatItem<1>(page, u"Attach Height : %f", &stepHeight, 0, 10, 0.01f);
  if (param_.flags & 0x20) {
    AddFloatItem<2>(page, u"Attach Height No Slope Material : %f", &noSlopeStepHeight, 0, 10, 0.01f);
    AddSwitch(page, u"プロキシ位置描画 : [%s]", &drawProxyPosition);
  }
  AddFloatItem<3>(page, u"スロープ落下速度 : %f", &t.slopeFallSpeed, 0, 100, 0.1f);
  AddFloatItem<4>(page, u"スロープ落下角度 : %f", &t.slopeFallAngle, 0, 90, 1.0f);
  AddFloatItem<5>(page, u"スロープ落下現水力 : %f", &t.slopeSlideDamping, 0, 1, 0.01f);
  AddSwitch(page, u"見た目をY軸中心に回転するか : [%s]", &appearanceYOnly);
  AddSwitch(page, u"移動方向をY軸中心に回転するか : [%s]", &movementYOnly);
  AddSwitch(page, u"Debug Draw Normal : [%s]", &drawGroundNormal);
  AddSwitch(page, u"斜面で滑らせるか？ : [%s]", &slideOnSlopes);
  // The five kinds match the cases of FormatDebugLabel; a new case there needs a higher limit
  // here.
  for (tl_int32 kind = 0; kind < 5; ++kind) AddDbgMenuCallbackItem<HavokChara>(page, this, nullptr, DrawLabel, kind);
  AddFloatItem<6>(page, u"落下速度上限XZ方向 : %.3f", &t.fallSpeedLimitXZ, 0, 1000, 0.1f);
  AddFloatItem<7>(page, u"落下速度上限Y上方向 : %.3f", &t.fallSpeedLimitUp, 0, 1000, 0.1f);
  AddFloatItem<8>(page, u"落下速度上限Y下方向 : %.3f", &t.fallSpeedLimitDown, 0, 1000, 0.1f);
  AddSwitch(page, u"Integrateの持ち上げであたりをとるか？ [%s]", &t.liftCollisionOn);
}

void HavokChara::GetDebugLabel(DbgMenuDraw& draw, tl_int32 kind) const {
  tl_wchar line[256];
  FormatDebugLabel(kind, line, 256);
  draw.PrintLine(line);
}

void HavokChara::DebugDraw(DbgDrawCapsuleSink* sink) const {
  if (!sink) return;
  if (drawGroundNormal) {
    static const tl_float32 kGround[4] = {0.101f, 0.894f, 0.211f, 1.0f};
    static const tl_float32 kSlope[4] = {0.101f, 0.211f, 0.894f, 1.0f};
    // The colour tells sliding ground from walkable ground, using the state left by the last step.
    const tl_float32* colour = onSlope_ ? kSlope : kGround;
    sink->SetPrimaryColor(colour);
    sink->SetSecondaryColor(colour);
    const hkVector4 tip(position_.x + 2 * groundNormal_.x, position_.y + 2 * groundNormal_.y,
                        position_.z + 2 * groundNormal_.z, position_.w + 2 * groundNormal_.w);
    DbgDrawShapeBetweenPoints(tip, position_, sink, 0.1f);
  }
  if (drawProxyPosition) {
    static const tl_float32 kProxy[4] = {0.945f, 0.1f, 0.1f, 1.0f};
    sink->SetPrimaryColor(kProxy);
    sink->SetSecondaryColor(kProxy);
    // Uses the recorded position because the proxy has been lowered onto the floor since then.
    const hkVector4& p = proxyPositionSnapshot_;
    DbgDrawShapeBetweenPoints(hkVector4(p.x, p.y + param_.height, p.z, p.w), p, sink, param_.radius);
  }
}

}  // namespace NS_ZARN
