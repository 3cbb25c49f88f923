// The player's turn animators (TurnAnim.h).
#include "Source/Chr/TurnAnim.h"

#include <cmath>

#include "ClassLibrary/Core/Kernel/Memory/TLNew.h"
#include "Math/Scalar.h"
#include "Source/Anim/AnimCtrl.h"
#include "Source/Anim/SpinJoint.h"
#include "Source/DbgMenu/DbgMenuItem.h"
#include "Source/DbgMenu/DbgMenuTweaker.h"
#include "Source/Chr/ActionCtrl.h"
#include "Source/Chr/ChrCtrl.h"
#include "Source/Chr/ChrIns.h"
#include "Source/Chr/ChrMotion.h"
#include "Source/Chr/WalkAnim.h"

namespace NS_ZARN {

namespace {
constexpr tl_float32 TakDegToRad = 0.017453292f;
constexpr Vec4 TakZero4 = {0.0f, 0.0f, 0.0f, 0.0f};

tl_float32 TaWrap(tl_float32 a) { return WrapAngleTruncPi(a); }

Vec4 TaAdd(const Vec4& a, const Vec4& b) { return Vec4{a.x + b.x, a.y + b.y, a.z + b.z, a.w + b.w}; }

SpinJoint* TaMakeJoint(AnimCtrl* anims, const char* bone) {
  // The joint takes hkVector4 axes, and Havok vectors need 16-byte alignment, hence the aligned
  // allocation. The null answer for a missing AnimCtrl is not checked by the Setup methods, which
  // return before this point when they have none.
  return anims ? new (16, TLGetDefaultHeap()) SpinJoint(anims, bone) : nullptr;
}

// The pointer comes in by reference so that the member itself ends up null and a second release
// finds nothing to do. The debug menu must be released while the joint still exists.
void TaDropJoint(SpinJoint*& j) {
  if (j) j->ReleaseDebugMenu();
  TLDelete(j);
  j = nullptr;
}
}  // namespace

tl_float32 TurnAnim::idleTurnBackAngle = 135.0f;
tl_float32 TurnAnim::runTurnBackAngle = 105.0f;
tl_float32 TurnAnim::superDashTurnBackAngle = 105.0f;

TurnAnim::TurnAnim(ChrCtrl* ctrl) : owner(ctrl) {}

TurnAnim::~TurnAnim() { ReleaseParts(); }

void TurnAnim::ReleaseParts() {
  // The chain first (it hands its joints' pages back), then the joints, then the page.
  TLDelete(lookChain);
  lookChain = nullptr;
  // The list holds the addresses of the members, not copies of the pointers, so TaDropJoint clears
  // the members themselves.
  for (SpinJoint** j : {&upperRootJoint, &lowerRootJoint, &headJoint, &spine1Joint, &spineJoint}) TaDropJoint(*j);
  DbgMenuRemoveOwned(debugPage);
}

Vec4 TurnAnim::R() const { return owner ? owner->GetAngles() : TakZero4; }

// Null when the owner's walkAnim is of another type as well as when it is missing, so callers test
// the result before asking for the gait.
WalkAnim* TurnAnim::Walk() const { return owner ? dynamic_cast<WalkAnim*>(owner->walkAnim) : nullptr; }

bool TurnAnim::HasMoveInput() const { return owner && owner->HasMoveInput(); }

// Old parts are released first, so a second call rebuilds instead of leaking. Without an AnimCtrl
// every joint and the chain stay null, which is why the per-frame methods test each of them before
// use.
void TurnAnim::Setup() {
  ReleaseParts();
  AnimCtrl* anims = owner ? owner->animCtrl : nullptr;
  if (!anims) return;
  upperRootJoint = TaMakeJoint(anims, "Upper_Root");
  lowerRootJoint = TaMakeJoint(anims, "Lower_Root");
  // The two root joints turn about the y axis, the same axis as the yaw errors that SetRootTargets
  // gives them.
  for (SpinJoint* j : {upperRootJoint, lowerRootJoint}) j->fixedAxis = hkVector4(0.0f, 1.0f, 0.0f, 0.0f);
  headJoint = TaMakeJoint(anims, "Head");
  spine1Joint = TaMakeJoint(anims, "Spine1");
  spineJoint = TaMakeJoint(anims, "Spine");
  for (SpinJoint* j : {headJoint, spine1Joint, spineJoint}) {
    j->referenceDir = hkVector4(0.0f, 1.0f, 0.0f, 0.0f);
    j->useReferenceDir = true;
    j->gain = j == headJoint ? 0.2f : 0.1f;
  }
  lookChain = new (16, TLGetDefaultHeap()) ComboSpinJoint(3);
  const bool player = owner->chrIns && owner->chrIns->IsPlayerIns();
  // A player's head has by far the largest share, 65 of 85 in all, while other characters spread
  // 45, 25 and 20 over head and spine. A missing chrIns counts as not a player.
  lookChain->Add(headJoint, player ? 65.0f : 45.0f);
  lookChain->Add(spine1Joint, player ? 15.0f : 25.0f);
  lookChain->Add(spineJoint, player ? 5.0f : 20.0f);
}

// Entries 0 and 2 serve negative angles, 1 and 3 positive ones; the first pair is for 90 up to 150
// degrees, the second from 150 on. A negative id means there is no such animation, and the callers
// then rotate the character instead.
void TurnAnim::SetTurnIds(const tl_int32 ids[4], tl_int32 turnBack) {
  for (int i = 0; i < 4; ++i) turnIds[i] = ids[i];
  turnBackId = turnBack;
}

// The same animation goes to slots 4 and 21, but the handle returned is slot 21's, so turnHandle
// follows that slot alone. An id of -1 is how the slots are emptied.
MediatorHandle TurnAnim::RequestTurn(tl_int32 id, tl_float32 blendTime) {
  AnimMediator* m = owner ? owner->animMediator : nullptr;
  if (!m) return kInvalidMediatorHandle;
  m->Request(4, id, blendTime, 0.0f, 0, 0);
  return m->Request(21, id, blendTime, 0.0f, 0, 0);
}

void TurnAnim::StopSlots() {
  RequestTurn(-1, 0.0f);
  if (owner && owner->animMediator && owner->animMediator->IsHandleValid(turnHandle)) owner->OnActionAnimStarted();
  turnHandle = kInvalidMediatorHandle;
}

void TurnAnim::SetRootTargets(tl_float32 e) {
  if (upperRootJoint) upperRootJoint->targetAngle = e;
  if (lowerRootJoint) lowerRootJoint->targetAngle = e;
}

// Answers radians for one frame. A negative turnSpeed means the action sets none and
// rotationVelocity applies: 720 degrees per second at a dt of 1/60 gives 12 degrees, about 0.209.
// A turnSpeed of 0 is a real value and stops the yaw.
tl_float32 TurnAnim::MaxStep(tl_float32 dt) const {
  // The action flags' turn speed goes through both conversions.
  const ActionFlags* f = owner ? owner->GetActionFlags() : nullptr;
  const tl_float32 v = f && f->turnSpeed >= 0.0f ? f->turnSpeed * 3.14159265f / 180.0f : rotationVelocity;
  return v * dt * 3.14159265f / 180.0f;
}

tl_float32 TurnAnim::StepYaw(const Vec4& target, tl_float32 maxStep) {
  tl_float32 d = TaWrap(target.y - currentRotation.y);
  if (std::fabs(d) > maxStep) d = d > 0.0f ? maxStep : -maxStep;
  currentRotation.y += d;
  currentRotation = Vec4{WrapAngleRound(currentRotation.x), WrapAngleRound(currentRotation.y),
                         WrapAngleRound(currentRotation.z), WrapAngleRound(currentRotation.w)};
  return TaWrap(currentRotation.y - target.y);
}

tl_float32 TurnAnim::LookFactor() const {
  const ActionFlags* f = owner ? owner->GetActionFlags() : nullptr;
  if (!f || !(f->actionFlags2 & (1u << 30))) return 1.0f;
  // With bit 30 set and no talk running the factor is 0, so the look angle is suppressed
  // altogether.
  return GetChrMotionLinks().IsTalkRunning() ? f->talkLookFactor : 0.0f;
}

// The sign picks the side and the size picks the pair: 100 degrees gives turnIds[1], -160 degrees
// gives turnIds[2]. An unset entry also answers -1, so a caller that must tell "small angle" from
// "no animation" has to test the angle itself, as FreeMode does.
tl_int32 TurnAnim::ChooseTurnAnim(tl_float32 angle) const {
  const tl_float32 a = std::fabs(angle);
  if (a < 90.0f * TakDegToRad) return -1;
  const bool big = a >= 150.0f * TakDegToRad;
  if (angle > 0.0f) return big ? turnIds[3] : turnIds[1];
  return big ? turnIds[2] : turnIds[0];
}

void TurnAnim::Reset(bool keepLook, bool soft) {
  RequestTurn(-1, 0.0f);
  if (owner && owner->animMediator && owner->animMediator->IsHandleValid(turnHandle)) owner->OnActionAnimStarted();
  turnHandle = kInvalidMediatorHandle;
  standing = turnAnimActive = 0;
  const Vec4 r = R();
  currentRotation = r;
  // A soft reset outside the locked mode clears just the joints' targets and leaves the angles
  // they have reached; any other reset sets both to 0 at once.
  const bool onlyTargets = soft && owner && !owner->turnEnabled;
  for (SpinJoint* j : {upperRootJoint, lowerRootJoint}) {
    if (!j) continue;
    j->targetAngle = 0.0f;
    if (!onlyTargets) j->angle = 0.0f;
  }
  if (lookChain) {
    if (keepLook) lookChain->angle = 0.0f;
    else lookChain->Reset();
  }
  // Both rings are filled with the present yaw, so FindTurnBack sees no swing left over from
  // before the reset.
  for (tl_int32 i = 0; i < kRingCapacity; ++i) requestedRing[i] = resultRing[i] = r.y;
}

// Lighter than Reset: the mediator slots, turnHandle and the yaw rings stay as they are.
void TurnAnim::Stop(tl_float32 dt) {
  (void)dt;
  standing = turnAnimActive = 0;
  currentRotation = R();
  SetRootTargets(0.0f);
  if (lookChain) lookChain->angle = 0.0f;
}

void TurnAnim::SetLookAngle(const Vec4& turnTarget) {
  standing = turnAnimActive = 0;
  // currentRotation has to be brought up to date first, since the look angle is measured from it.
  currentRotation = R();
  if (lookChain) lookChain->angle = TaWrap(turnTarget.y - currentRotation.y) * LookFactor();
}

void TurnAnim::ApplyPose(tl_float32 dt, void* pose) {
  (void)dt;
  hkaPose* p = static_cast<hkaPose*>(pose);
  // A negative gainOverride means none is set. It serves for one call and is cleared at the end,
  // so the 0.6 from FreeMode must be set again each frame it is wanted.
  const tl_float32 gain = gainOverride >= 0.0f ? gainOverride : masterRotationGain;
  for (SpinJoint* j : {upperRootJoint, lowerRootJoint}) {
    if (!j) continue;
    j->gain = gain;
    if (p) j->Apply(p);
  }
  if (lookChain && p) lookChain->Apply(p);
  gainOverride = -1.0f;
}

Vec4 TurnAnim::Update(tl_float32 dt, const Vec4& rotationDelta, const Vec4& turnDelta, const Vec4& turnTarget,
                      bool special) {
  Vec4 out;
  // The special request wins over turnEnabled. It also makes LockedMode measure a standing turn by
  // turnDelta and set the turn weight to 0.
  if (special) out = LockedMode(dt, rotationDelta, turnDelta, true);
  else if (owner && owner->turnEnabled) out = LockedMode(dt, rotationDelta, turnDelta, false);
  else out = FreeMode(dt, rotationDelta, turnTarget);
  // The rings, with R read again.
  ringIndex = ringLength > 0 ? (ringIndex + 1) % ringLength : 0;
  // The index has already moved on, so ringIndex names the newest frame. Just the first ringLength
  // entries are in use; with the default of 2, entries 0 and 1 alternate.
  resultRing[ringIndex] = TaWrap(out.y);
  // The request is stored without the rate limit, so a sharp reversal shows in full in the frame
  // it is asked for.
  requestedRing[ringIndex] = TaWrap(R().y + rotationDelta.y);
  return out;
}

// The full delta is applied to the character at once; what the rate limit holds back is
// currentRotation, and the gap between them becomes the root joints' target.
Vec4 TurnAnim::LockedMode(tl_float32 dt, const Vec4& rotationDelta, const Vec4& turnDelta, bool modeA) {
  if (lookChain) lookChain->angle = 0.0f;
  const Vec4 r = R();
  if (!enabled) {
    Reset(false, false);
    return TaAdd(r, rotationDelta);
  }
  const Vec4 s = TaAdd(r, rotationDelta);
  turnAnimActive = 0;
  Vec4 out = s;
  tl_float32 e = 0.0f;
  AnimMediator* m = owner ? owner->animMediator : nullptr;
  // While the turn animation plays, the yaw is held so that the turn is not made twice. Move input
  // breaks it off by falling into the other branch, where StopSlots empties the slots. turnWeight
  // is not assigned here and keeps its last value.
  if (m && m->IsHandleActive(turnHandle) && !HasMoveInput()) {
    currentRotation = r;
    turnAnimActive = 1;
    out = r;
  } else {
    StopSlots();
    turnWeight = modeA ? 0.0f : 1.0f;
    const tl_float32 maxStep = MaxStep(dt);
    bool started = false;
    if (owner && owner->moveAllowedDefault) {
      WalkAnim* walk = Walk();
      // Standing must have lasted more than 0.2 of idleTime, so a brief pause between two moves
      // does not start a turn-back.
      const bool stood = walk && walk->GetGait() == -1 && walk->idleTime > 0.2f && !HasMoveInput();
      const tl_float32 inPlace = modeA ? turnDelta.y : rotationDelta.y;
      // With the default of 135 degrees, a request of 140 plays the turn-back and one of 130 just
      // steps the yaw. Without a turnBackId it steps as well.
      if (stood && std::fabs(inPlace) > idleTurnBackAngle * TakDegToRad && turnBackId >= 0) {
        e = 0.0f;
        turnHandle = RequestTurn(turnBackId, 0.0f);
        if (m) m->SetKeepTime(true);
        out = r;
        currentRotation = r;
        turnAnimActive = 1;
        started = true;
      } else {
        e = StepYaw(s, maxStep);
      }
    } else {
      e = StepYaw(s, maxStep);
      const ActionFlags* f = owner ? owner->GetActionFlags() : nullptr;
      // With movement not allowed no turn is started here; bit 1 of actionBits is raised instead,
      // which the action script reads through query 259.
      if (f && std::fabs(rotationDelta.y) > idleTurnBackAngle * TakDegToRad && turnBackId >= 0)
        owner->actionCtrl->flags.actionBits |= 0x2u;
    }
    if (!started) out = s;
  }
  if (owner && owner->havokChara) owner->havokChara->SetMotionWeights(turnWeight, turnWeight);
  SetRootTargets(e);
  return out;
}

Vec4 TurnAnim::FreeMode(tl_float32 dt, const Vec4& rotationDelta, const Vec4& turnTarget) {
  const tl_float32 maxStep = MaxStep(dt);
  Vec4 d = rotationDelta;
  // The limited delta is for the branches that rotate; the standing test further down still uses
  // the full request, or a large turn would never reach 90 degrees.
  if (std::fabs(d.y) > maxStep) {
    d.y = d.y > 0.0f ? maxStep : -maxStep;
    d.w = 0.0f;
  }
  const Vec4 r = R();
  if (!enabled) {
    Reset(false, false);
    return TaAdd(r, d);
  }
  turnAnimActive = 0;
  Vec4 out = r;
  AnimMediator* m = owner ? owner->animMediator : nullptr;
  WalkAnim* walk = Walk();
  const bool moveFlag = owner && owner->moveAllowedDefault;
  if (moveFlag && walk && walk->GetGait() == -1) {
    if (m && m->IsHandleActive(turnHandle) && !HasMoveInput()) {
      currentRotation = r;
      SetRootTargets(0.0f);
      if (lookChain) lookChain->angle = 0.0f;
      standing = 0;
      turnAnimActive = 1;
      out = r;
    } else {
      // On the first standing frame the reference yaw is taken from where the upper root joint
      // points: a yaw of 0.5 with a joint angle of -0.1 gives 0.4. It then stays put, so small
      // requests add up against it until they reach 90 degrees.
      if (!standing) {
        standing = 1;
        const tl_float32 upper = upperRootJoint ? upperRootJoint->angle : 0.0f;
        currentRotation = Vec4{TaWrap(r.x), TaWrap(r.y + upper), TaWrap(r.z), TaWrap(r.w)};
      }
      // A handle that is still valid here belongs to a turn that has ended or was broken off by
      // move input, so its slots are emptied before a new choice.
      if (m && m->IsHandleValid(turnHandle)) StopSlots();
      const tl_float32 b = TaWrap(r.y + rotationDelta.y - currentRotation.y);
      const tl_int32 id = ChooseTurnAnim(b);
      if (std::fabs(b) < 90.0f * TakDegToRad) {
        out = r;
        if (lookChain) lookChain->angle = TaWrap(turnTarget.y - currentRotation.y) * LookFactor();
      } else if (id >= 0) {
        turnHandle = RequestTurn(id, -1.0f);
        if (m) m->SetKeepTime(true);
        turnAnimActive = 1;
        out = r;
      } else {
        // The angle calls for a turn but no animation is set for it: the character rotates by the
        // limited delta and the reference follows, so the next frame measures from the new yaw.
        SetRootTargets(0.0f);
        out = TaAdd(r, d);
        currentRotation = out;
      }
    }
  } else if (moveFlag) {
    SetRootTargets(0.0f);
    out = TaAdd(r, d);
    if (lookChain) lookChain->angle = TaWrap(turnTarget.y - out.y);
    currentRotation = out;
    // Leaving the standing state makes the next stop take a fresh reference yaw.
    standing = 0;
  } else {
    out = TaAdd(r, d);
    SetRootTargets(0.0f);
    currentRotation = out;
    const ActionFlags* f = owner ? owner->GetActionFlags() : nullptr;
    const bool bit11 = f && (f->controlFlags & (1u << 11));
    // With movement not allowed, head and spine follow the target just while control bit 11 is
    // set, the bit that script event 122 writes.
    if (lookChain) lookChain->angle = bit11 ? TaWrap(turnTarget.y - currentRotation.y) * LookFactor() : 0.0f;
    standing = 0;
    if (f && ChooseTurnAnim(rotationDelta.y) >= 0) owner->actionCtrl->flags.actionBits |= 0x2u;
    gainOverride = 0.6f;
  }
  return out;
}

// Measures the swing of each recorded request from the oldest one and picks the largest. For
// requests of 10, 20, 170 and 60 degrees, oldest first, the third wins with 160, and outYaw gets
// the resulting yaw of the second, the frame before the swing. outYaw is untouched when the answer
// is false.
bool TurnAnim::FindTurnBack(tl_float32 thresholdDegrees, tl_float32* outYaw) const {
  // A ringLength outside 1 to kRingCapacity falls back to one entry; oldest and newest are then
  // the same and the swing is 0.
  const tl_int32 n = ringLength > 0 && ringLength <= kRingCapacity ? ringLength : 1;
  const tl_int32 i = ringIndex % n;
  const tl_int32 o = (i + 1) % n;
  const tl_float32 base = requestedRing[o];
  tl_int32 candidate = i;
  tl_float32 m = std::fabs(TaWrap(requestedRing[i] - base));
  for (tl_int32 step = 0; step < n; ++step) {
    const tl_int32 k = (o + step) % n;
    if (k == i) continue;
    const tl_float32 swing = std::fabs(TaWrap(requestedRing[k] - base));
    if (swing > m) m = swing, candidate = k;
  }
  if (!(m > thresholdDegrees * TakDegToRad)) return false;
  // The oldest entry has a swing of 0 and cannot win over another, so the frame before the
  // candidate is still within the window.
  if (outYaw) *outYaw = resultRing[(n + candidate - 1) % n];
  return true;
}

void TurnAnim::AddDebugPage(DbgMenuNode* parent) {
  // A second call does nothing while a page exists. Setup should come first: joints that are still
  // null are left out, and it also removes the page.
  if (!parent || debugPage) return;
  debugPage = AddDbgMenuStaticLabelNode(parent, u"TurnAnim");
  DbgMenuNode* p = debugPage;
  if (!p) return;
  DbgMenuAddOwned(p, new DbgMenuTweaker<tl_float32>(&rotationVelocity, u"Rotation Vellocity[deg/sec] %f", 0.0f,
                                                    10000.0f, 1.0f, 0, 1.0f));
  DbgMenuAddOwned(p, new DbgMenuTweaker<tl_float32>(&masterRotationGain, u"Master Rotation Gain %f", 0.0f, 1.0f,
                                                    0.01f, 0, 1.0f));
  // The upper bound of 29 keeps the index below kRingCapacity.
  DbgMenuAddOwned(p, new DbgMenuTweaker<tl_int32>(&ringLength, u"旋回アニメ用参照フレーム数 %d", 1, 29, 1, 0, 1.0f));
  DbgMenuAddOwned(p, new DbgMenuTweaker<tl_float32>(&idleTurnBackAngle, u"待機から切り返しになる角度 %f", 0.0f,
                                                    180.0f, 1.0f, 0, 1.0f));
  DbgMenuAddOwned(p, new DbgMenuTweaker<tl_float32>(&runTurnBackAngle, u"走りから切り返しになる角度 %f", 0.0f,
                                                    180.0f, 1.0f, 0, 1.0f));
  DbgMenuAddOwned(p, new DbgMenuTweaker<tl_float32>(&superDashTurnBackAngle, u"超ダッシュから切り返しになる角度 %f",
                                                    0.0f, 180.0f, 1.0f, 0, 1.0f));
  DbgMenuAddOwned(p, NewDbgMenuTweaker_Bool<15>(u"Draw Direction: 【%s】", &drawDirection, 1));
  for (SpinJoint* j : {upperRootJoint, lowerRootJoint})
    if (j) j->BuildDebugMenu(p);
  if (lookChain) lookChain->BuildDebugMenu(p);
}

// ---- the bow

bool ArrowTurnAnim::forceSwitch = false;
tl_int32 ArrowTurnAnim::debugLimits[4] = {-1, -1, 0, 0};

ArrowTurnAnim::~ArrowTurnAnim() {
  // The chains go before the joints they hold; the page goes last, with the base.
  TLDelete(lookChain);
  // Must be null before the base destructor runs, whose ReleaseParts deletes lookChain too.
  lookChain = nullptr;
  TLDelete(pitchChain);
  pitchChain = nullptr;
  for (SpinJoint** j : {&spinePitchJoint, &spine1PitchJoint, &masterLookJoint}) TaDropJoint(*j);
}

void ArrowTurnAnim::Setup() {
  ReleaseParts();
  AnimCtrl* anims = owner ? owner->animCtrl : nullptr;
  if (!anims) return;
  upperRootJoint = TaMakeJoint(anims, "Upper_Root");
  lowerRootJoint = TaMakeJoint(anims, "Lower_Root");
  for (SpinJoint* j : {upperRootJoint, lowerRootJoint}) j->fixedAxis = hkVector4(0.0f, 1.0f, 0.0f, 0.0f);
  spine1Joint = TaMakeJoint(anims, "Spine1");
  spineJoint = TaMakeJoint(anims, "Spine");
  masterLookJoint = TaMakeJoint(anims, "Master");
  const struct {
    SpinJoint* joint;
    tl_float32 gain;
  } look[3] = {{spine1Joint, 0.2f}, {spineJoint, 0.1f}, {masterLookJoint, 0.1f}};
  for (const auto& l : look) {
    l.joint->SetAxisBone("Head");
    l.joint->gain = l.gain;
  }
  lookChain = new (16, TLGetDefaultHeap()) ComboSpinJoint(3);
  lookChain->Add(spine1Joint, 45.0f);
  lookChain->Add(spineJoint, 55.0f);
  lookChain->Add(masterLookJoint, 65.0f);
  // A second pair of joints on the same two bones, because one joint carries one angle and these
  // bend in pitch while the look joints follow the yaw.
  spinePitchJoint = TaMakeJoint(anims, "Spine");
  spine1PitchJoint = TaMakeJoint(anims, "Spine1");
  for (SpinJoint* j : {spinePitchJoint, spine1PitchJoint}) {
    j->referenceDir = hkVector4(-1.0f, 0.0f, 0.0f, 0.0f);
    j->useReferenceDir = true;
    j->gain = 0.1f;
  }
  pitchChain = new (16, TLGetDefaultHeap()) ComboSpinJoint(2);
  pitchChain->Add(spinePitchJoint, 20.0f);
  pitchChain->Add(spine1PitchJoint, 70.0f);
}

void ArrowTurnAnim::SetLimits(tl_int8 upper, tl_int8 lower, tl_int8 upperDead, tl_int8 lowerDead) {
  limits[0] = upper, limits[1] = lower, limits[2] = upperDead, limits[3] = lowerDead;
}

// Never rotates the character: it answers the owner's angles and only sets the pitch chain. With
// -r.x at 40 degrees and an upper limit of 30, the chain's angle becomes -30 degrees in radians.
// The yaw rings are not fed here.
Vec4 ArrowTurnAnim::Update(tl_float32 dt, const Vec4& rotationDelta, const Vec4& turnDelta, const Vec4& turnTarget,
                           bool special) {
  (void)dt, (void)rotationDelta, (void)turnDelta, (void)turnTarget, (void)special;
  const Vec4 r = R();
  tl_int32 l[4];
  for (int i = 0; i < 4; ++i) l[i] = forceSwitch ? debugLimits[i] : limits[i];
  tl_float32 p = -r.x;
  // A negative limit means none, so the default of -1 leaves the pitch free on that side.
  if (l[0] >= 0 && p > static_cast<tl_float32>(l[0]) * TakDegToRad) p = static_cast<tl_float32>(l[0]) * TakDegToRad;
  if (l[1] >= 0 && p < -static_cast<tl_float32>(l[1]) * TakDegToRad) p = -static_cast<tl_float32>(l[1]) * TakDegToRad;
  // Both comparisons are strict, so the default dead zones of 0 and 0 cover nothing. With 5 and 5,
  // a pitch of 3 degrees becomes 0 while 5 stays 5.
  if (static_cast<tl_float32>(l[2]) * TakDegToRad > p && p > -static_cast<tl_float32>(l[3]) * TakDegToRad) p = 0.0f;
  if (pitchChain) pitchChain->angle = -p;
  return r;
}

void ArrowTurnAnim::Stop(tl_float32 dt) {
  TurnAnim::Stop(dt);
  if (pitchChain) pitchChain->angle = 0.0f;
}

void ArrowTurnAnim::ResetArrow() {
  Reset(false, false);
  if (pitchChain) pitchChain->angle = 0.0f;
}

void ArrowTurnAnim::ApplyPose(tl_float32 dt, void* pose) {
  (void)dt;
  // Just the pitch chain bends the pose; the base's root joints and look chain are not applied.
  if (pitchChain && pose) pitchChain->Apply(static_cast<hkaPose*>(pose));
}

void ArrowTurnAnim::AddDebugPage(DbgMenuNode* parent) {
  TurnAnim::AddDebugPage(parent);
  DbgMenuNode* p = debugPage;
  if (!p) return;
  DbgMenuAddOwned(p, NewDbgMenuTweaker_Bool<15>(u"強制的に上下旋回させるか 【%s】", &forceSwitch, 1));
  // The labels stand in the order of debugLimits. The values take effect while forceSwitch is on,
  // and then for every bow animator, since both are static.
  static const tl_wchar* const kLabels[4] = {u"上下旋回 上限角度[deg] %d", u"上下旋回 下限角度[deg] %d",
                                             u"上下旋回 上閾値[deg] %d", u"上下旋回 下閾値[deg] %d"};
  for (int i = 0; i < 4; ++i)
    DbgMenuAddOwned(p, new DbgMenuTweaker<tl_int32>(&debugLimits[i], kLabels[i], -1, 90, 1, 0, 1.0f));
}

}  // namespace NS_ZARN
