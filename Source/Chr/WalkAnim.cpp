// The walk animator base and the humanoid kind (WalkAnim.h).
#include "Source/Chr/WalkAnim.h"

#include <cmath>

#include "ClassLibrary/Core/Kernel/Memory/TLNew.h"
#include "Math/Scalar.h"
#include "Source/Anim/AnimCtrl.h"
#include "Source/Anim/SpinJoint.h"
#include "Source/DbgMenu/DbgMenuItem.h"
#include "Source/DbgMenu/DbgMenuTweaker.h"
#include "Source/Chr/ActionCtrl.h"
#include "Source/Chr/ChrCtrl.h"
#include "Source/Chr/ChrCtrlInline.h"
#include "Source/Chr/ChrIns.h"
#include "Source/Chr/ChrMotion.h"
#include "Source/Res/Param/Solo/SoloParamMan.h"

namespace NS_ZARN {

namespace {
constexpr tl_float32 WakPi = 3.14159265f;
constexpr tl_float32 WakHalfPi = 1.57079633f;
constexpr Vec4 WakZero4 = {0.0f, 0.0f, 0.0f, 0.0f};

// -1 stands for "no animation" in these tables. The callers pass the address of a table's first
// cell and its total cell count, so the rows are filled as one flat run and the count must match
// the table's size.
void WaFillMinusOne(tl_int32* p, int n) {
  for (int i = 0; i < n; ++i) p[i] = -1;
}

template <class T>
void WaAddNumber(DbgMenuNode* node, const tl_wchar* label, T* value, T lo, T hi, T step) {
  // The menu node owns the new tweaker, which edits the value through its pointer, so the value
  // must outlive the page.
  DbgMenuAddOwned(node, new DbgMenuTweaker<T>(value, label, lo, hi, step, 0, 1.0f));
}
}  // namespace

// ---- the base

WalkAnim::WalkAnim() {
  WaFillMinusOne(&directionTable[0][0], 16);
  WaFillMinusOne(&partnerTable[0][0], 16);
  WaFillMinusOne(&extraTable[0][0], 36);
  // Entry 1 is a quaternion and starts as the identity, so RotateByRootOffset leaves a vector
  // unchanged until a pose step writes a turn.
  rootOffset[0] = WakZero4;
  rootOffset[1] = Vec4{0.0f, 0.0f, 0.0f, 1.0f};
  rootOffset[2] = Vec4{1.0f, 1.0f, 1.0f, 1.0f};
}

WalkAnim::~WalkAnim() { RemoveDebugPage(); }

AnimMediator* WalkAnim::Mediator() const { return owner ? owner->animMediator : nullptr; }
AnimCtrl* WalkAnim::Anims() const { return owner ? owner->animCtrl : nullptr; }
// A negative id is rejected before the lookup, so a table cell holding -1 can be tested directly
// and counts as missing.
bool WalkAnim::HasAnim(tl_int32 id) const { return Anims() && id >= 0 && Anims()->HasAnim(id); }
tl_float32 WalkAnim::Duration(tl_int32 id) const { return Anims() ? Anims()->GetAnimDuration(id) : -1.0f; }

MediatorHandle WalkAnim::Request(tl_int32 slot, tl_int32 animId, tl_float32 blendTime) const {
  AnimMediator* m = Mediator();
  return m ? m->Request(slot, animId, blendTime, 0.0f, 1, 0) : kInvalidMediatorHandle;
}

bool WalkAnim::IsActive(const MediatorHandle& h) const { return Mediator() && Mediator()->IsHandleActive(h); }

// Returns -1 without a mediator. Code that carries time over tests for a value above 0, so this
// result simply means starting without a carried time.
tl_float32 WalkAnim::LocalTime(const MediatorHandle& h) const { return Mediator() ? Mediator()->GetLocalTime(h) : -1.0f; }

// Requests id -1 on four slots with a short blend. Slots 0 and 14, which hold the idle, are left
// alone, so the idle is still there underneath.
void WalkAnim::Reset() {
  for (tl_int32 slot : {2, 19, 3, 20}) Request(slot, -1, 0.1f);
}

void WalkAnim::SetEnabled(bool flag) {
  // The qualified call runs the base Reset even on a derived object. The twist state is therefore
  // not cleared here; when the flag is false, the next WalkAnim_Twist::Update clears it.
  WalkAnim::Reset();
  enabled = flag ? 1 : 0;
}

void WalkAnim::AddDebugPage(DbgMenuNode* parent) {
  if (!parent || debugPage) return;
  debugPage = AddDbgMenuStaticLabelNode(parent, u"WalkAnim");
}

void WalkAnim::RemoveDebugPage() { DbgMenuRemoveOwned(debugPage); }

void WalkAnim::PlayIdle(tl_int32 id) {
  idleId = id;
  idleHandles[0] = Request(0, id, 0.1f);
  idleHandles[1] = Request(14, id, 0.1f);
}

void WalkAnim::LoadMoveParam(tl_int32 setId) {
  // A negative set id means the set already stored in moveSetId.
  const tl_int32 id = setId < 0 ? moveSetId : setId;
  FootIkParamRef ref;
  ref.Set(id);
  TurnParamRef bank;
  bank.Set(id);
  PlayIdle(ref.row ? ref.row.S32(0, -1) : -1);
  tl_int32 walk[4], dash[4], extra0[5], extra1[5];
  FootIkParamRef::CopyGroupA(ref, walk);
  FootIkParamRef::CopyGroupB(ref, dash);
  // The walk ids must go in before the dash ids, because SetDashIds copies the walk column
  // wherever a dash animation is missing. In the other order it would copy the previous set's walk
  // ids.
  SetWalkIds(walk);
  SetDashIds(dash);
  superDashId = ref.row ? ref.row.S32(36, -1) : -1;
  if (!HasAnim(superDashId)) superDashId = -1;
  extraId = ref.row ? ref.row.S32(76, -1) : -1;
  TurnParamRef::CopyGroupA(bank, extra0);
  TurnParamRef::CopyGroupB(bank, extra1);
  for (int r = 0; r < 5; ++r) {
    extraTable[r][0] = extra0[r];
    // Column 1 falls back to column 0 when its animation does not exist, as the dash column does.
    extraTable[r][1] = HasAnim(extra1[r]) ? extra1[r] : extra0[r];
  }
}

void WalkAnim::SetWalkIds(const tl_int32 ids[4]) {
  for (int r = 0; r < 4; ++r) directionTable[r][0] = ids[r];
}

void WalkAnim::SetDashIds(const tl_int32 ids[4]) {
  // With walk id 100 and no dash animation for that row, both columns hold 100. Passing from walk
  // to dash then selects the same id and the running animation is not restarted.
  for (int r = 0; r < 4; ++r) directionTable[r][1] = HasAnim(ids[r]) ? ids[r] : directionTable[r][0];
}

void WalkAnim::SetPartnerWalkIds(const tl_int32 ids[4]) {
  for (int r = 0; r < 4; ++r) partnerTable[r][0] = ids[r];
}

void WalkAnim::SetPartnerDashIds(const tl_int32 ids[4]) {
  // Falls back to the partner walk column, so SetPartnerWalkIds has to be called first.
  for (int r = 0; r < 4; ++r) partnerTable[r][1] = HasAnim(ids[r]) ? ids[r] : partnerTable[r][0];
}

void WalkAnim::SetSuperDashIds(tl_int32 id, tl_int32 partnerId) {
  // Missing animations are stored as -1. For the first id that switches the super dash off; for
  // the partner it only rules out blending during the super dash.
  superDashId = HasAnim(id) ? id : -1;
  superDashPartnerId = HasAnim(partnerId) ? partnerId : -1;
}

void WalkAnim::IdleStep(tl_int32 idle, bool checkOffset, MediatorHandle* walkHandle) {
  Request(3, -1, -1.0f);
  Request(20, -1, -1.0f);
  AnimMediator* m = Mediator();
  const tl_int32 offset = Anims() ? Anims()->GetAnimIdOffset(3) : 0;
  // The idle is kept when its id is unchanged and its handle is still valid. With checkOffset, a
  // changed id offset also counts as a new idle although the id itself is the same.
  const bool same = idleHandles[0].animId == idle && m && m->IsHandleValid(idleHandles[0]) &&
                    (!checkOffset || offset == seenIdOffset);
  if (same) {
    const tl_float32 blend = Anims() ? Anims()->GetAnimInterpolateTime(idleId) : -1.0f;
    for (const MediatorHandle& h : idleHandles)
      if (m->IsHandleValid(h)) m->SetBlendTime(h, blend);
  } else {
    idleHandles[0] = Request(0, idle, -1.0f);
    idleHandles[1] = Request(14, idle, -1.0f);
  }
  if (checkOffset) seenIdOffset = offset;
  // Dropping the handle makes the next locomotion start see nothing active, so it takes over no
  // time from the walk that ended here.
  if (walkHandle) *walkHandle = kInvalidMediatorHandle;
}

void WalkAnim::StartLocomotion(tl_int32 a, tl_float32 dt, MediatorHandle* walkHandle) {
  tl_float32 prevTime = 0.0f, prevDuration = 1.0f;
  // The old time and length must be read before the requests below, since the second one
  // overwrites the handle they are read from.
  if (IsActive(*walkHandle)) {
    prevTime = LocalTime(*walkHandle);
    prevDuration = Duration(walkHandle->animId);
  }
  const MediatorHandle upper = Request(3, a, -1.0f);
  *walkHandle = Request(20, a, -1.0f);
  if (prevTime > 0.0f && prevDuration > 0.0f && Mediator()) {
    // Keeps the place in the step cycle across animations of different length. At 0.4 s of a 1.0 s
    // walk with dt 0.1, a 0.6 s dash starts at 0.6 * 0.5 / 1.0 = 0.3 s.
    const tl_float32 start = Duration(a) * (prevTime + dt) / prevDuration;
    Mediator()->SetStartTime(upper, start);
    Mediator()->SetStartTime(*walkHandle, start);
  }
}

bool WalkAnim::StartIfNew(tl_int32 a, tl_float32 dt, MediatorHandle* walkHandle) {
  const tl_int32 offset = Anims() ? Anims()->GetAnimIdOffset(3) : 0;
  const bool playing = IsActive(*walkHandle) && walkHandle->animId == a && offset == seenIdOffset;
  // Stored even when nothing is restarted, so one change of the offset causes one restart and not
  // a restart on each later step.
  seenIdOffset = offset;
  if (playing) return false;
  StartLocomotion(a, dt, walkHandle);
  return true;
}

void WalkAnim::OrdinaryStep(tl_int32 gaitNow, tl_int32 dir, tl_float32 dt, bool keepTime, MediatorHandle* walkHandle) {
  // The table row is the direction and the column is the gait. A negative value in either means no
  // movement and must not reach the index.
  const tl_int32 a = gaitNow >= 0 && dir >= 0 ? directionTable[dir][gaitNow] : -1;
  if (a >= 0 && HasAnim(a)) {
    if (StartIfNew(a, dt, walkHandle) && keepTime && Mediator()) Mediator()->SetKeepTime(true);
    direction = dir;
    return;
  }
  IdleStep(altMode ? altIdleId : idleId, true, walkHandle);
  direction = -1;
}

tl_int32 WalkAnim::GaitOf(tl_float32 length, tl_float32 t, tl_int32 previous, bool noDash) {
  tl_int32 g;
  if (length <= 0.0f) return -1;
  // A length exactly equal to t keeps the previous gait: a dash stays a dash and a walk stays a
  // walk.
  if (previous == 1) g = length < t ? 0 : 1;
  else g = length > t ? 1 : 0;
  if (noDash && g == 1) g = 0;
  return g;
}

tl_int32 WalkAnim::DirectionOf(tl_float32 x, tl_float32 z, tl_float32 forwardDeg, tl_float32 backDeg) {
  const tl_float32 len = std::sqrt(x * x + z * z);
  if (len > 0.0f) x /= len, z /= len;
  // Forward is -z, so d is the cosine of the angle away from forward. With a 45 degree limit
  // (cosine 0.707), (0.6, -0.8) gives d = 0.8 and row 0, while (0.8, -0.6) gives 0.6 and falls
  // through to row 2.
  const tl_float32 d = -z;
  if (d > FastCos(DegToRad(forwardDeg))) return 0;
  if (-FastCos(DegToRad(backDeg)) > d) return 1;
  return x < 0.0f ? 3 : 2;
}

void RotateByRootOffset(const WalkAnim& walk, Vec4* v) {
  if (!v) return;
  const Vec4& q = walk.rootOffset[1];
  const tl_float32 w = q.w;
  // The input is copied because the components of v are overwritten one by one while the later
  // ones still need the old values.
  const Vec4 in = *v;
  const tl_float32 dot = q.x * in.x + q.y * in.y + q.z * in.z;
  // This is the unit quaternion rotation 2((w*w - 0.5)v + (q.v)q + w(q x v)). A quarter turn about
  // y, q = (0, 0.707, 0, 0.707), takes (0, 0, -1) to (-1, 0, 0). A quaternion that is not of unit
  // length would also scale the vector.
  const tl_float32 k = w * w - 0.5f;
  const tl_float32 cx = q.y * in.z - q.z * in.y;
  const tl_float32 cy = q.z * in.x - q.x * in.z;
  const tl_float32 cz = q.x * in.y - q.y * in.x;
  v->x = 2.0f * (k * in.x + dot * q.x + w * cx);
  v->y = 2.0f * (k * in.y + dot * q.y + w * cy);
  v->z = 2.0f * (k * in.z + dot * q.z + w * cz);
  v->w = 2.0f * (w * dot + k * in.w);
}

// ---- the humanoid kind

tl_float32 WalkAnim_Twist::correctionTime = 0.0f;

WalkAnim_Twist::WalkAnim_Twist(bool lowerBody) : turnLowerBody(lowerBody) {}

WalkAnim_Twist::~WalkAnim_Twist() { ReleaseJoints(); }

void WalkAnim_Twist::ReleaseJoints() {
  // Loops over the addresses of the members so that each one is nulled after its delete, which
  // lets SetupTwistJoints call this again. A joint's menu is released first, while the joint still
  // exists.
  for (SpinJoint** j : {&upperRootJoint, &masterJoint, &neckJoint}) {
    if (*j) (*j)->ReleaseDebugMenu();
    TLDelete(*j);
    *j = nullptr;
  }
}

void WalkAnim_Twist::SetupTwistJoints(ChrCtrl* ctrl) {
  // The owner has to be set before Anims() is called, because that reads the controller through
  // it. Without a controller the joints stay null, and their users check for that.
  owner = ctrl;
  ReleaseJoints();
  AnimCtrl* anims = Anims();
  if (anims) {
    // The joints hold Havok vectors, which need 16-byte alignment, hence the explicit alignment in
    // the allocation.
    upperRootJoint = new (16, TLGetDefaultHeap()) SpinJoint(anims, "Upper_Root");
    upperRootJoint->SetAxisBone("Spine1");
    masterJoint = new (16, TLGetDefaultHeap()) SpinJoint(anims, "Master");
    masterJoint->fixedAxis = hkVector4(0.0f, 1.0f, 0.0f, 0.0f);
    neckJoint = new (16, TLGetDefaultHeap()) SpinJoint(anims, "Neck");
    neckJoint->SetAxisBone("Head");
  }
  rootOffset[0] = WakZero4;
  rootOffset[1] = Vec4{0.0f, 0.0f, 0.0f, 1.0f};
  rootOffset[2] = Vec4{1.0f, 1.0f, 1.0f, 1.0f};
}

void WalkAnim_Twist::SetTwistAngle(tl_float32 angle) {
  const tl_float32 a = WrapAngleTruncPi(angle);
  if (turnLowerBody) {
    if (masterJoint) masterJoint->targetAngle = a;
    // The two upper joints share the opposite of the lower turn. With a = 1.0 and a rate of 0.6,
    // Master gets 1.0, Upper_Root -0.6 and Neck -0.4; the sum is 0, so the head keeps its facing
    // while the legs turn.
    if (upperRootJoint) upperRootJoint->targetAngle = WrapAngleTruncPi(-a * upperBodyRotationRate);
    if (neckJoint) neckJoint->targetAngle = WrapAngleTruncPi(-a * (1.0f - upperBodyRotationRate));
  } else {
    // Here the whole turn goes into the root rotation that ApplyPose builds, and the joints are
    // sent back to 0 so that a turn left from the other mode does not add to it.
    rootTwistAngle = a;
    for (SpinJoint* j : {upperRootJoint, masterJoint, neckJoint})
      if (j) j->targetAngle = 0.0f;
  }
}

void WalkAnim_Twist::ResetState() {
  direction = gait = -1;
  superDashCounter = dashHoldTimer = 0.0f;
  lastMove = WakZero4;
  SetTwistAngle(0.0f);
  inputRamp = 0.0f;
  idleTime = dashTime = 0.0f;
  // Lets the next enabled Update start a locomotion at once instead of waiting the one frame it
  // normally does after standing.
  firstFrame = 1;
}

void WalkAnim_Twist::Reset() {
  WalkAnim::Reset();
  ResetState();
}

void WalkAnim_Twist::SetEnabled(bool flag) {
  superDashCounter = 0.0f;
  WalkAnim::SetEnabled(flag);
}

bool WalkAnim_Twist::IsSuperDashing() const {
  // The superDashId test matters when no super dash is set: an id of -1 could otherwise equal the
  // id in an empty handle.
  return walkHandle.animId == superDashId && superDashId >= 0 && IsActive(walkHandle);
}

tl_float32 WalkAnim_Twist::GetLocomotionDuration() const {
  AnimCtrl* a = Anims();
  if (!a || walkHandle.animId < 0) return -1.0f;
  return a->GetAnimDuration(walkHandle.animId);
}

tl_float32 WalkAnim_Twist::GetLocomotionLocalTime() const { return LocalTime(walkHandle); }

tl_int32 WalkAnim_Twist::GetLocomotionLoopCount() const {
  AnimMediator* m = Mediator();
  if (!m || !Anims()) return 0;
  // The locomotion handle is asked first and the idle on slot 14 second, the same order as in
  // GetLocomotionAnimId, so both answers describe the same animation.
  if (m->IsHandleActive(walkHandle)) return static_cast<tl_int32>(Anims()->GetSlotLoopCount(m->GetPlayHandle(walkHandle)));
  if (m->IsHandleActive(idleHandles[1]))
    return static_cast<tl_int32>(Anims()->GetSlotLoopCount(m->GetPlayHandle(idleHandles[1])));
  return 0;
}

tl_int32 WalkAnim_Twist::GetLocomotionAnimId() const {
  if (IsActive(walkHandle)) return walkHandle.animId;
  if (IsActive(idleHandles[1])) return idleHandles[1].animId;
  return -1;
}

void WalkAnim_Twist::Update(tl_float32 dt, const Vec4& moveVector, const Vec4& aux, bool noDash) {
  (void)aux;
  // 1. Disabled: only the state resets.
  if (!enabled) {
    ResetState();
    return;
  }
  // 2. The input ramp after a reset.
  if (inputRamp < 1.0f) {
    // A time of 0 or less means no ramp. Otherwise 0.5 s with dt 0.1 adds 0.2 per frame. The ramp
    // scales only the length, since the direction is normalized later, so it can hold back a dash
    // but does not bend the movement.
    if (correctionTime <= 0.0f) inputRamp = 1.0f;
    else inputRamp += dt / correctionTime;
  }
  Vec4 v{moveVector.x * inputRamp, 0.0f, moveVector.z * inputRamp, 0.0f};
  const tl_float32 length = std::sqrt(v.x * v.x + v.z * v.z);
  const tl_int32 previousGait = gait;

  // 3. Gait with the dash threshold and its margin.
  tl_int32 g;
  // The margin stops flicker at the threshold. With 0.6 and 0.1, a walk becomes a dash above 0.7
  // and the dash ends only below 0.5.
  if (length <= 0.0f) g = -1;
  else if (previousGait == 1) g = length < dashThreshold - dashThresholdMargin ? 0 : 1;
  else g = length > dashThreshold + dashThresholdMargin ? 1 : 0;

  // 4. Dash suppression.
  if (g == 1 && owner && owner->chrIns) {
    ChrMotionLinks& links = GetChrMotionLinks();
    if (links.DashForbidden(*owner->chrIns) || GetChrCtrlChrLinks().HasSpecialEffectState(*owner->chrIns, 15)) g = 0;
  }
  if (g == 1 && noDash) g = 0;

  // 5. Dash hold.
  if (g == 0 && previousGait == 1 && dashHoldTimer <= dashToWalkLimitTime) {
    v = lastMove;
    g = 1;
    dashHoldTimer += dt;
  } else {
    dashHoldTimer = 0.0f;
  }

  // 6. The alternative mode's columns.
  if (altMode && (g == 0 || g == 1)) g += 2;

  // 7. Direction.
  tl_int32 dir = direction;
  tl_float32 nx = 0.0f, nz = 0.0f;
  if (g != -1) {
    const tl_float32 len = std::sqrt(v.x * v.x + v.z * v.z);
    if (len > 0.0f) nx = v.x / len, nz = v.z / len;
    v = Vec4{nx, 0.0f, nz, 0.0f};
    const tl_float32 d = -nz;
    // The row in use gets a wider range than a row being entered. With a limit of 45 and a margin
    // of 5, forward is entered within 40 degrees and left beyond 50; the back row works alike.
    const tl_float32 fwd = forwardLimitAngle + (direction == 0 ? forwardMarginAngle : -forwardMarginAngle);
    const tl_float32 back = backLimitAngle + (direction == 1 ? backMarginAngle : -backMarginAngle);
    if (d > FastCos(DegToRad(fwd))) dir = 0;
    else if (-FastCos(DegToRad(back)) > d) dir = 1;
    else dir = nx < 0.0f ? 3 : 2;
  }

  // 8. The twist toward the movement.
  const tl_int32 current = Mediator() ? Mediator()->GetCurrentAnimId(walkHandle) : -1;
  // Reads the handle left by the previous frame, so the body is not twisted until a locomotion
  // animation is really on the slot.
  if (g == -1 || current == -1 || current == idleId) {
    SetTwistAngle(0.0f);
  } else {
    tl_float32 a = FastAcos(-nz);
    if (nx > 0.0f) a = -a;
    // Removes the direction the row's animation already covers, leaving only the remainder to
    // twist. Straight right gives -pi/2 + pi/2 = 0 in row 2; 30 degrees right of forward gives
    // -0.52 in row 0. Straight back gives 2 pi, which SetTwistAngle wraps.
    static const tl_float32 kRowTurn[4] = {0.0f, WakPi, WakHalfPi, -WakHalfPi};
    SetTwistAngle(a + kRowTurn[dir]);
  }

  // 9. The action flags' movement restriction.
  if (g != -1 && owner) {
    if (const ActionFlags* f = owner->GetActionFlags()) {
      // Runs after the twist, so a restriction changes the gait but the body still turns toward
      // the input. Clearing the dash time means a super dash has to be built up again.
      switch (f->moveRestriction) {
        case 1:
          dashTime = 0.0f;
          break;
        case 2:
          g = 0, dashTime = 0.0f;
          break;
        case 3:
          g = -1, dashTime = 0.0f;
          break;
        default:
          break;
      }
    }
  }

  // 10. Super dash.
  const bool superOn = dir == 0 && g == 1 && dashTime > 0.3f && dashRequested && superDashId >= 0;
  if (superOn) {
    if (superDashCounter < limitSuperDashCounter + superDashHeadroom) superDashCounter += dt;
  } else if (superDashCounter > 0.0f) {
    superDashCounter -= dt;
  }

  // 11. The animations and their weights.
  tl_int32 main = -1, partner = -1;
  if (g != -1) {
    main = superOn ? superDashId : directionTable[dir][g];
    partner = superOn ? superDashPartnerId : partnerTable[dir][g];
  }
  // The two weights add up to 1: a blendRate of 0.25 gives 0.75 and 0.25. Values outside 0..1
  // leave one side at full weight.
  const tl_float32 mainWeight = blendRate < 0.0f ? 1.0f : (blendRate > 1.0f ? 0.0f : 1.0f - blendRate);
  const tl_float32 partnerWeight = blendRate < 0.0f ? 0.0f : (blendRate > 1.0f ? 1.0f : blendRate);
  const bool blending = partner != -1 && mainWeight != 0.0f && partnerWeight != 0.0f;
  // At a rate of 1 or more the partner plays alone in the main role. If there is no partner, main
  // becomes -1 and step 13 falls back to the idle.
  if (mainWeight == 0.0f) main = partner;

  // 12. Dash and idle time.
  if (g == 1) {
    // The cap keeps a long dash from storing up time. Outside a dash the time drains at double
    // speed, so 1 s of dashing is gone after 0.5 s.
    if (dashTime < runToTurnTime + 0.2f) dashTime += dt;
  } else if (dashTime > 0.0f) {
    dashTime -= 2.0f * dt;
  } else {
    dashTime = 0.0f;
  }
  if (g == -1) {
    idleTime += dt;
    IdleStep(altMode ? altIdleId : idleId, false, &walkHandle);
    direction = -1;
  } else {
    idleTime = 0.0f;
    // 13. The locomotion step.
    AnimMediator* m = Mediator();
    if (dir == -1 || !HasAnim(main)) {
      // The idle stands in for a missing animation, but the gait is still stored as moving and
      // idleTime stays at 0.
      IdleStep(altMode ? altIdleId : idleId, false, &walkHandle);
      direction = -1;
    } else if (IsActive(walkHandle) && walkHandle.animId == main) {
      // Already playing: nothing new.
    } else if (previousGait == -1 && !firstFrame) {
      // The gait stored at the end of this step is no longer -1, so the next frame passes this
      // branch and starts. Storing the direction already gives step 7 its margin for that row.
      direction = dir;  // starts on the next frame
    } else if (m) {
      tl_float32 prevTime = 0.0f, prevDuration = 1.0f;
      if (IsActive(walkHandle)) {
        prevTime = LocalTime(walkHandle);
        prevDuration = Duration(walkHandle.animId);
      }
      const MediatorHandle upper = Request(3, main, -1.0f);
      walkHandle = Request(20, main, -1.0f);
      MediatorHandle sub = kInvalidMediatorHandle;
      if (blending) {
        m->SetMasterWeight(walkHandle, mainWeight);
        sub = m->SetSubAnim(0, 20, partner, 1, partnerWeight, false);
      } else {
        // Clears the sub animation, so that a partner from an earlier blend does not go on playing
        // under the new one.
        m->SetSubAnim(0, 20, -1, 1, -1.0f, false);
      }
      if (prevTime > 0.0f && prevDuration > 0.0f) {
        // One phase serves all the animations so that the feet stay in step. At 0.4 s of 1.0 s
        // with dt 0.1 the phase is 0.5: a main of 0.8 s starts at 0.4 s and a partner of 1.2 s at
        // 0.6 s.
        const tl_float32 phase = (prevTime + dt) / prevDuration;
        m->SetStartTime(upper, Duration(main) * phase);
        m->SetStartTime(walkHandle, Duration(main) * phase);
        if (blending) m->SetSubAnimStartTime(sub, Duration(partner) * phase);
      }
      m->SetKeepTime(true);
      if (blending) {
        const tl_float32 dm = Duration(main), dp = Duration(partner);
        // Both are played at the blended length. With dm = 1.0, dp = 0.6 and a rate of 0.25, db is
        // 0.9; the speeds 1.11 and 0.67 make each cycle last 0.9 s, so the phases do not drift
        // apart.
        const tl_float32 db = (dp - dm) * blendRate + dm;
        if (db != 0.0f) {
          m->SetPlaybackSpeed(walkHandle, dm / db);
          m->SetSubAnimPlaybackSpeed(sub, dp / db);
        }
      }
      direction = dir;
    }
  }
  // 15. The end of the step.
  lastMove = v;
  // Stores the gait after holds and restrictions, so the next frame's margins and hold start from
  // what was really played.
  gait = g;
  firstFrame = 0;
}

void WalkAnim_Twist::ApplyPose(tl_float32 dt, void* pose) {
  (void)dt;
  if (!pose) return;
  hkaPose* p = static_cast<hkaPose*>(pose);
  // The gain is copied on each pose, so a change made in the debug page takes effect on the next
  // one.
  for (SpinJoint* j : {upperRootJoint, masterJoint, neckJoint})
    if (j) j->gain = turnGain;
  if (upperRootJoint) upperRootJoint->Apply(p);
  if (neckJoint) neckJoint->Apply(p);
  hkQuaternion q;
  if (masterJoint) q = masterJoint->Apply(p);
  if (turnLowerBody) {
    rootOffset[1] = Vec4{q.m_vec.x, q.m_vec.y, q.m_vec.z, q.m_vec.w};
  } else {
    const tl_float32 half = rootTwistAngle * 0.5f;
    // A quaternion takes half the angle: a turn of pi/2 gives (0, 0.707, 0, 0.707). The full angle
    // is applied at once here, as turnGain acts only on the joints.
    rootOffset[1] = Vec4{0.0f, std::sin(half), 0.0f, std::cos(half)};
  }
  rootOffset[0] = WakZero4;
  rootOffset[2] = Vec4{1.0f, 1.0f, 1.0f, 1.0f};
}

void WalkAnim_Twist::AddDebugPage(DbgMenuNode* parent) {
  WalkAnim::AddDebugPage(parent);
  DbgMenuNode* p = debugPage;
  if (!p) return;
  DbgMenuAddOwned(p, NewDbgMenuTweaker_Bool<15>(u"Turn Lower Body? %s", &turnLowerBody, 1));
  WaAddNumber<tl_float32>(p, u"UpperBody Rotation Rate %f", &upperBodyRotationRate, 0.0f, 1.0f, 0.01f);
  WaAddNumber<tl_float32>(p, u"Turn Gain %f", &turnGain, 0.0f, 1.0f, 0.01f);
  WaAddNumber<tl_float32>(p, u"Forward Limit Angle %f", &forwardLimitAngle, 0.0f, 90.0f, 0.1f);
  WaAddNumber<tl_float32>(p, u"Forward Margin Angle %f", &forwardMarginAngle, 0.0f, 90.0f, 0.1f);
  WaAddNumber<tl_float32>(p, u"Back Limit Angle %f", &backLimitAngle, 0.0f, 90.0f, 0.1f);
  WaAddNumber<tl_float32>(p, u"Back Margin Angle %f", &backMarginAngle, 0.0f, 90.0f, 0.1f);
  WaAddNumber<tl_float32>(p, u"Dash To Walk Limit Time %f", &dashToWalkLimitTime, 0.0f, 10.0f, 1.0f / 30.0f);
  WaAddNumber<tl_float32>(p, u"Super Dash Counter %f", &superDashCounter, 0.0f, 100.0f, 0.1f);
  WaAddNumber<tl_float32>(p, u"Limit Super Dash Counter %f", &limitSuperDashCounter, 0.0f, 100.0f, 0.1f);
  WaAddNumber<tl_float32>(p, u"Dash Threshold %f", &dashThreshold, 0.0f, 1.0f, 0.01f);
  WaAddNumber<tl_float32>(p, u"Dash Threshold Margin%f", &dashThresholdMargin, 0.0f, 1.0f, 0.01f);
  // This value is static, so changing it here affects every WalkAnim_Twist, unlike the members
  // around it.
  WaAddNumber<tl_float32>(p, u"移動方向補正時間[sec] %f", &correctionTime, 0.0f, 10.0f, 1.0f / 30.0f);
  WaAddNumber<tl_float32>(p, u"走り→旋回になる時間[sec] %f", &runToTurnTime, 0.0f, 100.0f, 0.01f);
  // Only joints that exist at this moment get their entries, so SetupTwistJoints has to run before
  // the page is built.
  for (SpinJoint* j : {upperRootJoint, masterJoint, neckJoint})
    if (j) j->BuildDebugMenu(p);
}

}  // namespace NS_ZARN
