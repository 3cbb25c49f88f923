// The controller's physics character over the character proxy (ChrHavokChara.h).
#include "Source/ChrMotion/ChrHavokChara.h"

#include "ClassLibrary/Core/Kernel/Memory/TLNew.h"
#include "Platform/Physics/hkpCharacterProxy.h"
#include "Source/Chr/EnemyIns.h"
#include "Source/Chr/PlayerIns.h"

namespace NS_ZARN {

namespace {

// Builds the creation records for players and enemies, then carries one HavokChara through its
// frames for the controller. Within a frame the order matters: motion weights are set first, Step
// uses them up and begins the proxy's frame, the proxy step runs it, and PostStep reads the result
// back. Calls that move or turn the character also mark the matrix dirty, so whoever caches it
// knows to fetch it again.
constexpr tl_uint32 ChkFilterBit24 = 0x1000000u;

Vec4 ChVec(const hkVector4& v) { return Vec4{v.x, v.y, v.z, v.w}; }
hkVector4 ChHk(const Vec4& v) { return hkVector4(v.x, v.y, v.z, v.w); }

}  // namespace

HavokCharaInitParam MakePlayerHavokCharaParam(const PlayerIns& player) {
  const PlayerPhysicsDesc& d = player.GetPhysicsDesc();
  HavokCharaInitParam p;
  p.position.set(d.position[0], d.position[1], d.position[2], d.position[3]);
  p.rotation.set(d.angles[0], d.angles[1], d.angles[2], d.angles[3]);
  p.characterMass = d.value60;
  p.height = d.capsuleHeight;
  p.radius = d.capsuleRadius;
  p.staticFriction = d.value0;
  p.dynamicFriction = d.value1;
  // Only the character's own filter word gets the extra bit: a groupA of 0x12 gives 0x1000012,
  // while groupB passes through unchanged.
  p.filterInfo = static_cast<tl_uint32>(d.groupA) | ChkFilterBit24;
  p.groundFilterInfo = static_cast<tl_uint32>(d.groupB);
  p.flags = d.flagByte;
  return p;
}

HavokCharaInitParam MakeEnemyHavokCharaParam(const EnemyIns& enemy) {
  const EnemyPhysicsSetup& s = enemy.physicsSetup;
  HavokCharaInitParam p;
  p.position.set(enemy.initialPosition[0], enemy.initialPosition[1], enemy.initialPosition[2],
                 enemy.initialPosition[3]);
  p.rotation.set(enemy.initialAngles[0], enemy.initialAngles[1], enemy.initialAngles[2], enemy.initialAngles[3]);
  // The record's capsule values come first (the row's floats at 16 and 20: height and
  // radius), then the mass (the row's whole number at 24).
  p.height = s.values[0];
  p.radius = s.values[1];
  p.characterMass = s.values[2];
  p.staticFriction = s.values[3];
  p.dynamicFriction = s.values[4];
  p.filterInfo = static_cast<tl_uint32>(s.collisionKind) | ChkFilterBit24;
  p.groundFilterInfo = static_cast<tl_uint32>(s.second);
  // Only the low eight bits survive the cast, so set-up flags of 0x180 arrive as 0x80.
  p.flags = static_cast<tl_uint8>(s.flags);
  return p;
}

// The fall reference starts at the creation height, so it holds a usable value before the first
// PostStep.
ChrHavokChara::ChrHavokChara(const HavokCharaInitParam& param, void* owner)
    : chara_(new (16, TLGetDefaultHeap()) HavokChara(param, owner)), groundHeight_(param.position.y) {}

ChrHavokChara::~ChrHavokChara() { TLDelete(chara_); }

// Suspension has two independent causes, joined by OR. Releasing the hold while noGravity_ is set
// leaves the character suspended.
void ChrHavokChara::SetGravitySuspended(bool on) {
  deadHold_ = on;
  chara_->physicsSuspended = noGravity_ || deadHold_;
}

void ChrHavokChara::SetNoGravityBytes(tl_uint8 first, tl_uint8 second) {
  noGravity_ = first != 0;
  // This byte is stored only in the HavokChara, so GetNoGravityBytes reads back its current value,
  // not necessarily the one written here.
  chara_->wasSuspended = second != 0;
  chara_->physicsSuspended = noGravity_ || deadHold_;
}

void ChrHavokChara::GetNoGravityBytes(tl_uint8 out[2]) const {
  // Reports the character's own byte rather than physicsSuspended, so a dead-body hold doesn't
  // show up as a no-gravity setting.
  out[0] = noGravity_ ? 1 : 0;
  out[1] = chara_->wasSuspended ? 1 : 0;
}

Vec4 ChrHavokChara::GetPosition() const { return ChVec(chara_->GetPosition()); }
Vec4 ChrHavokChara::GetPreviousPosition() const { return ChVec(chara_->GetPreviousPosition()); }
Vec4 ChrHavokChara::GetAngles() const { return ChVec(chara_->GetAngles()); }

void ChrHavokChara::GetCapsule(tl_float32* radius, tl_float32* height) const {
  if (radius) *radius = chara_->GetInitParam().radius;
  if (height) *height = chara_->GetInitParam().height;
}

// Adds to what is already waiting: x displacements of 2 and 3 leave 5. The w component is kept.
void ChrHavokChara::AddDisplacement(const Vec4& d) {
  hkVector4& v = chara_->extraVelocity;
  v.set(v.x + d.x, v.y + d.y, v.z + d.z, v.w);
}

void ChrHavokChara::SetPosition(const Vec4& position) {
  chara_->SetPosition(ChHk(position));
  matrixDirty_ = true;
}

void ChrHavokChara::WarpTo(const Vec4& position) {
  chara_->PlaceAt(ChHk(position));
  matrixDirty_ = true;
}

void ChrHavokChara::ResetPlacement() {
  chara_->Warp(chara_->GetPosition(), chara_->GetAngles());
  matrixDirty_ = true;
}

void ChrHavokChara::SetAngles(const Vec4& angles) {
  chara_->SetAngles(ChHk(angles));
  matrixDirty_ = true;
}

// Answers from the creation record; any selector other than 1 or 2 gives 0.
tl_uint32 ChrHavokChara::GetBaseFilterWord(tl_int32 which) const {
  const HavokCharaInitParam& p = chara_->GetInitParam();
  return which == 1 ? p.filterInfo : (which == 2 ? p.groundFilterInfo : 0u);
}

void ChrHavokChara::SetMotionWeights(tl_float32 rotation, tl_float32 displacement) {
  rotationWeight_ = rotation;
  displacementWeight_ = displacement;
}

void ChrHavokChara::Step(const Vec4* rootMotion, tl_float32 dt, bool integrate) {
  hkQsTransform motion;
  if (rootMotion) {
    const tl_float32 k = displacementWeight_;
    const Vec4& t = rootMotion[0];
    const Vec4& r = rootMotion[1];
    const Vec4& s = rootMotion[2];
    // Only the translation is scaled here: a weight of 0.5 turns 4 into 2. The rotation goes in
    // whole, and its weight travels separately as deltaRotationScale.
    motion.m_translation.set(t.x * k, t.y * k, t.z * k, t.w * k);
    motion.m_rotation.m_vec.set(r.x, r.y, r.z, r.w);
    motion.m_scale.set(s.x, s.y, s.z, s.w);
  }
  chara_->deltaRotationScale = rotationWeight_;
  // The weights last for one step. Resetting them before both have been read would discard what
  // SetMotionWeights asked for.
  rotationWeight_ = displacementWeight_ = 1.0f;
  chara_->BeginStep(motion, dt, integrate);
}

void ChrHavokChara::PostStep() {
  chara_->SyncAfterStep();
  // The ground left behind stays the reference of the fall until the landing frame has
  // been seen; from the frame after, the height on ground follows the character.
  const bool onGround = chara_->IsOnGround();
  // Leaving a ledge at y = 10 and landing at y = 4 keeps groundHeight_ at 10 during the landing
  // frame, so a drop of 6 can still be measured; the next grounded frame sets it to 4.
  if (onGround && wasOnGround_) groundHeight_ = chara_->GetPosition().y;
  // Must follow the test above, or the landing frame would already count as the second one on
  // ground.
  wasOnGround_ = onGround;
  matrixDirty_ = true;
}

Vec4 ChrHavokChara::GetVelocity() const { return ChVec(chara_->GetProxy()->getLinearVelocity()); }

// Passes the normal's w through, whereas GetGroundNormal forces it to 0.
Vec4 ChrHavokChara::GetGroundVector() const { return ChVec(chara_->GetGroundNormal()); }

}  // namespace NS_ZARN
