// The enemies' turn animators (EnemyTurnAnim.h).
#include "Source/Chr/EnemyTurnAnim.h"

#include <cmath>

#include "ClassLibrary/Core/Kernel/Memory/TLNew.h"
#include "Source/Anim/AnimCtrl.h"
#include "Source/Anim/SpinJoint.h"
#include "Source/DbgMenu/DbgMenuItem.h"
#include "Source/DbgMenu/DbgMenuTweaker.h"
#include "Source/Chr/ChrCtrl.h"
#include "Source/Chr/ChrCtrlInline.h"
#include "Source/Chr/ChrMotion.h"
#include "Source/Chr/WalkAnim.h"
#include "Source/Res/Param/Solo/SoloParamMan.h"

namespace NS_ZARN {

namespace {
// Turns an enemy toward its target either by playing a turn animation or by adding a limited
// rotation step to its angles. Each update measures the remaining yaw, keeps a running turn, or
// lets Choose pick an animation by angle and side, and returns the angles the body should take.
// The mediator handle of the current turn carries the state from one update to the next. A chain
// of head joints, built once by SetupHeadLook, is given the yaw still left to the target and bends
// the pose in ApplyPose.
constexpr tl_float32 EtakDegToRad = 0.017453292f;
constexpr tl_float32 EtakRadToDeg = 57.29578f;
constexpr Vec4 EtakZero4 = {0.0f, 0.0f, 0.0f, 0.0f};
constexpr tl_int32 EtakDashTurnId = 606;

tl_float32 EtaWrap(tl_float32 a) { return WrapAngleTruncPi(a); }
Vec4 EtaAdd(const Vec4& a, const Vec4& b) { return Vec4{a.x + b.x, a.y + b.y, a.z + b.z, a.w + b.w}; }
}  // namespace

tl_float32 EnemyTurnAnimBase::angle90 = 90.0f;
tl_float32 EnemyTurnAnimBase::dashTurnTime = 0.5f;
tl_float32 EnemyTurnAnimBase::smallBankFactor = 1.25f;
tl_float32 EnemyTurnAnimBase::largeBankFactor = 1.75f;
tl_float32 BossTurnAnim::standingThreshold = 45.0f;

EnemyTurnAnimBase::~EnemyTurnAnimBase() {
  // The chain was given the same joint pointers that `headJoints` holds, so it is destroyed first;
  // the joints themselves are deleted through the array.
  TLDelete(lookChain);
  lookChain = nullptr;
  for (tl_int32 i = 0; i < jointCount; ++i) {
    if (headJoints[i]) headJoints[i]->ReleaseDebugMenu();
    TLDelete(headJoints[i]);
  }
  TLDeallocate(headJoints);
  headJoints = nullptr;
  jointCount = 0;
  DbgMenuRemoveOwned(debugPage);
}

Vec4 EnemyTurnAnimBase::R() const { return owner ? owner->GetAngles() : EtakZero4; }
WalkAnim* EnemyTurnAnimBase::Walk() const { return owner ? dynamic_cast<WalkAnim*>(owner->walkAnim) : nullptr; }
bool EnemyTurnAnimBase::HasAnim(tl_int32 id) const {
  return owner && owner->animCtrl && id >= 0 && owner->animCtrl->HasAnim(id);
}

MediatorHandle EnemyTurnAnimBase::RequestTurn(tl_int32 id, tl_float32 blendTime) {
  AnimMediator* m = owner ? owner->animMediator : nullptr;
  if (!m) return kInvalidMediatorHandle;
  m->Request(4, id, blendTime, 0.0f, 0, 0);
  // Both requests carry the same animation, but only this second handle is returned, so later
  // active and valid checks follow this request alone. An id of -1 is how the callers clear the
  // turn.
  return m->Request(21, id, blendTime, 0.0f, 0, 0);
}

void EnemyTurnAnimBase::ClearSlots() {
  RequestTurn(-1, 0.0f);
  // The handle is tested after the clearing request here, whereas Stop tests it before; keep each
  // order when changing either.
  if (owner && owner->animMediator && owner->animMediator->IsHandleValid(turnHandle)) owner->OnActionAnimStarted();
  turnHandle = kInvalidMediatorHandle;
}

void EnemyTurnAnimBase::SetMotionWeights(tl_float32 w) {
  if (owner && owner->havokChara) owner->havokChara->SetMotionWeights(w, w);
}

Vec4 EnemyTurnAnimBase::LimitedDelta(const Vec4& rotationDelta, tl_float32 y, tl_float32 dt, tl_float32 maxRate,
                                     tl_float32 bank) const {
  Vec4 d = rotationDelta;
  d.y *= bank;
  const tl_float32 limit = dt * maxRate;
  const tl_float32 ay = std::fabs(y);
  // The limit is tested on `y`, not on the banked step. With `dt` 0.1 and `maxRate` 2 the limit is
  // 0.2: a `y` of -0.5 gives a step of -0.2 and drops the bank, while 0.1 with bank 1.25 gives
  // 0.125 when the delta is also 0.1. The test for a positive `ay` avoids dividing zero by zero
  // when the limit is 0.
  if (ay >= limit && ay > 0.0f) {
    d.y = (y / ay) * limit;
    d.w = 0.0f;
  }
  return d;
}

void EnemyTurnAnimBase::LoadTurnSet(tl_int32 setId) {
  FootIkParamRef ref;
  ref.Set(setId);
  FootIkParamRef::CopyGroupC(ref, turnIds);
  dashTurnId = EtakDashTurnId;
}

void EnemyTurnAnimBase::Stop() {
  if (owner && owner->animMediator && owner->animMediator->IsHandleValid(turnHandle)) owner->OnActionAnimStarted();
  RequestTurn(-1, 0.0f);
  turnHandle = kInvalidMediatorHandle;
  if (lookChain) lookChain->angle = 0.0f;
}

void EnemyTurnAnimBase::SetLookAngle(tl_float32 targetYaw) {
  // The angle is relative to the body's current yaw and wrapped, so the head takes the short way
  // round.
  if (lookChain) lookChain->angle = EtaWrap(targetYaw - R().y);
}

void EnemyTurnAnimBase::ApplyPose(void* pose) {
  if (lookChain && pose) lookChain->Apply(static_cast<hkaPose*>(pose));
}

void EnemyTurnAnimBase::SetupHeadLook(const ChrRagdollParamView& bones) {
  AnimCtrl* anims = owner ? owner->animCtrl : nullptr;
  const hkaSkeleton* skeleton = anims ? anims->GetSkeleton() : nullptr;
  // An existing chain ends the call, so the joints are built once and never leaked by a repeat.
  if (!skeleton || lookChain || !bones.bones) return;
  // The smaller count keeps the index within both the skeleton and the parameter view.
  const tl_int32 n = skeleton->m_numBones < bones.count ? skeleton->m_numBones : bones.count;
  struct Pick {
    tl_int32 bone;
    tl_int32 order;
    tl_float32 gain;
    tl_float32 maxAngle;
  };
  Pick* picks = static_cast<Pick*>(TLAllocate(sizeof(Pick) * static_cast<size_t>(n > 0 ? n : 1), 4, TLGetDefaultHeap()));
  tl_int32 count = 0;
  for (tl_int32 i = 0; i < n; ++i) {
    const SoloRow row = SoloFindRow(kSoloSkeletonParam, bones.bones[i].id);
    if (!row) continue;
    // Read as signed, the default 0xFF becomes -1, so only bytes 0 to 127 put a bone into the
    // chain.
    const tl_int8 order = static_cast<tl_int8>(row.U8(44, 0xFF));
    if (order < 0) continue;
    picks[count++] = Pick{i, order, row.F32(0, 0.0f), static_cast<tl_float32>(row.U8(45, 0))};
  }
  // Ascending order byte; equal orders keep bone order.
  for (tl_int32 i = 1; i < count; ++i)
    for (tl_int32 j = i; j > 0 && picks[j - 1].order > picks[j].order; --j) {
      const Pick t = picks[j];
      picks[j] = picks[j - 1];
      picks[j - 1] = t;
    }
  // With no bone picked the chain stays null, which the other methods take as no head look.
  if (count > 0) {
    headJoints = static_cast<SpinJoint**>(TLAllocate(sizeof(SpinJoint*) * static_cast<size_t>(count), 8, TLGetDefaultHeap()));
    lookChain = new (16, TLGetDefaultHeap()) ComboSpinJoint(count);
    for (tl_int32 k = 0; k < count; ++k) {
      SpinJoint* j = new (16, TLGetDefaultHeap()) SpinJoint(anims, picks[k].bone);
      j->SetAxisBone("HeadNub");
      j->gain = picks[k].gain;
      headJoints[k] = j;
      // Joints are added in sorted order, so the order byte decides their sequence in the chain.
      lookChain->Add(j, picks[k].maxAngle);
    }
    jointCount = count;
  }
  TLDeallocate(picks);
}

void EnemyTurnAnimBase::AddCommonItems(DbgMenuNode* p) {
  DbgMenuAddOwned(p, new DbgMenuTweaker<tl_float32>(&stopAngle, u"アニメ停止角度 %f", 0.0f, 180.0f, 1.0f, 0, 1.0f));
  // `angle90` is static, so this item changes the threshold for every animator at once.
  DbgMenuAddOwned(p, new DbgMenuTweaker<tl_float32>(&angle90, u"アニメ90度角度 %f", 0.0f, 180.0f, 1.0f, 0, 1.0f));
  DbgMenuAddOwned(p, new DbgMenuTweaker<tl_float32>(&turnWeight, u"旋回アニメのモーション移動量の補正率:%.2f", 0.0f,
                                                    10.0f, 0.01f, 0, 1.0f));
}

// ---- every enemy

tl_int32 EnemyTurnAnim::Choose(tl_float32 y, tl_float32* ratio) const {
  // `y` is in radians, the thresholds in degrees. With `angle90` at 90, a `y` of -2.0 is about
  // 114.6 degrees: the ratio is 0.64 and the result `turnIds[2]`, unless the dash turn takes over.
  // A `y` of 60 degrees above `stopAngle` gives 0.67 and `turnIds[1]`.
  const tl_float32 a = std::fabs(y) * EtakRadToDeg;
  const bool positive = y > 0.0f;
  *ratio = 1.0f;
  if (a > angle90) {
    *ratio = a / 180.0f;
    // The dash turn serves both directions; when its animation is absent the ordinary large turn
    // is used.
    if (dashTime > dashTurnTime && HasAnim(dashTurnId)) return dashTurnId;
    return positive ? turnIds[3] : turnIds[2];
  }
  if (a > stopAngle) {
    *ratio = a / 90.0f;
    return positive ? turnIds[1] : turnIds[0];
  }
  return -1;
}

Vec4 EnemyTurnAnim::Update(tl_float32 dt, const Vec4& rotationDelta, const Vec4& turnDelta, tl_float32 maxRate,
                           tl_float32 targetYaw, bool special) {
  const Vec4 r = R();
  // In the special case `turnDelta` decides the animation and the limit test, but the unclamped
  // step still comes from `rotationDelta`.
  const tl_float32 y = special ? turnDelta.y : rotationDelta.y;
  tl_float32 bank = 1.0f;
  if (bankHint == 1 || bankHint == 2) bank = smallBankFactor;
  else if (bankHint == 3 || bankHint == 4) bank = largeBankFactor;
  // The hint is used up by each update and must be set again to bank the next one.
  bankHint = 0;
  const Vec4 d = LimitedDelta(rotationDelta, y, dt, maxRate, bank);

  WalkAnim* walk = Walk();
  AnimMediator* m = owner ? owner->animMediator : nullptr;
  const bool active = m && m->IsHandleActive(turnHandle);
  bool mayStart = (owner && owner->moveAllowedDefault && walk && walk->GetGait() == -1) || (turnWhileMoving && active);
  bool over = false;
  if (stopAndGo) {
    if (walk && (walk->IsMidIdleCycle() || walk->IsMidWalkCycle())) mayStart = false;
    const tl_float32 duration = owner && owner->animCtrl ? owner->animCtrl->GetAnimDuration(turnHandle.animId) : -1.0f;
    // A turn counts as finished at nine tenths of its length, so a duration of 2.0 ends at 1.8. An
    // unknown duration never ends it this way.
    over = active && duration > 0.0f && m->GetLocalTime(turnHandle) >= 0.9f * duration;
  }
  enum { kStop, kKeep, kStart } state = kStop;
  tl_float32 ratio = 1.0f;
  tl_int32 id = -1;
  // The order matters: a finished turn stops although its handle is still active, and a running
  // one is kept even if the angle has changed. Choose runs only when neither holds and a start is
  // allowed.
  if (over) state = kStop;
  else if (active) state = kKeep;
  else if (mayStart && (id = Choose(y, &ratio)) >= 0 && HasAnim(id)) state = kStart;

  tl_float32 look = 0.0f;
  if (state == kKeep) {
    SetMotionWeights(turnWeight);
    look = EtaWrap(targetYaw - r.y);
  } else if (state == kStart) {
    if (m && m->IsHandleValid(turnHandle)) owner->OnActionAnimStarted();
    turnHandle = RequestTurn(id, -1.0f);
    // A special turn has its rotation added below, so the animation's own movement is weighted to
    // 0. The weight is first applied on the next update, in the keep branch.
    turnWeight = special ? 0.0f : ratio;
    look = EtaWrap(targetYaw - r.y);
  } else {
    ClearSlots();
  }
  Vec4 out = r;
  // An ordinary turn returns the current angles unchanged; the step is added only when no
  // animation is turning the body or the case is special.
  if (special || state == kStop) out = EtaAdd(r, d);
  if (lookChain) lookChain->angle = look;
  return out;
}

void EnemyTurnAnim::AddDebugPage(DbgMenuNode* parent) {
  // One page per animator: a repeat call does nothing while the page exists.
  if (!parent || debugPage) return;
  debugPage = AddDbgMenuStaticLabelNode(parent, u"EnemyTurnAnim");
  if (!debugPage) return;
  AddCommonItems(debugPage);
  DbgMenuAddOwned(debugPage, NewDbgMenuTweaker_Bool<15>(u"移動中に旋回アニメを実行できるか？:%s", &turnWhileMoving, 1));
  DbgMenuAddOwned(debugPage, new DbgMenuTweaker<tl_float32>(&smallBankFactor, u"傾き小具合による追加補正率:%.2f", 0.0f,
                                                            10.0f, 0.01f, 0, 1.0f));
  DbgMenuAddOwned(debugPage, new DbgMenuTweaker<tl_float32>(&largeBankFactor, u"傾き大具合による追加補正率:%.2f", 0.0f,
                                                            10.0f, 0.01f, 0, 1.0f));
  DbgMenuAddOwned(debugPage, new DbgMenuTweaker<tl_float32>(&dashTurnTime, u"ダッシュ旋回アニメの再生閾値時間:%.2f",
                                                            0.0f, 10.0f, 0.01f, 0, 1.0f));
}

// ---- walk kind 9

tl_int32 BossTurnAnim::Choose(tl_float32 y, tl_float32* ratio) const {
  const tl_float32 a = std::fabs(y) * EtakRadToDeg;
  const bool positive = y > 0.0f;
  *ratio = 1.0f;
  // The bands here are fixed, not taken from `angle90`: 120 degrees picks a large turn with ratio
  // 0.67, 80 degrees a small one with ratio 0.89.
  if (a > 110.0f) {
    *ratio = a / 180.0f;
    return positive ? turnIds[3] : turnIds[2];
  }
  if (a > 65.0f) {
    *ratio = a / 90.0f;
    return positive ? turnIds[1] : turnIds[0];
  }
  WalkAnim* walk = Walk();
  // Mid walk cycle the limit is `stopAngle`; otherwise it is the standing threshold, 45 degrees by
  // default.
  const tl_float32 threshold = walk && walk->IsMidWalkCycle() ? stopAngle : standingThreshold;
  if (a > threshold) {
    *ratio = a / 90.0f;
    const tl_int32 id = positive ? turnIds[1] : turnIds[0];
    // The smallest turns have ids two below the listed ones, so 703 leads to 701. Update still
    // checks that the animation exists before playing it.
    return id >= 0 ? id - 2 : -1;
  }
  return -1;
}

Vec4 BossTurnAnim::Update(tl_float32 dt, const Vec4& rotationDelta, const Vec4& turnDelta, tl_float32 maxRate,
                          tl_float32 targetYaw, bool special) {
  const Vec4 r = R();
  const tl_float32 y = special ? turnDelta.y : rotationDelta.y;
  const Vec4 d = LimitedDelta(rotationDelta, y, dt, maxRate, 1.0f);
  AnimMediator* m = owner ? owner->animMediator : nullptr;
  // When movement is not allowed, any turn is cleared, the head is straightened and the body turns
  // by the limited step alone.
  if (!(owner && owner->moveAllowedDefault)) {
    ClearSlots();
    if (lookChain) lookChain->angle = 0.0f;
    return EtaAdd(r, d);
  }
  Vec4 out = r;
  if (m && m->IsHandleActive(turnHandle)) {
    SetMotionWeights(special ? 0.0f : turnWeight);
  } else {
    if (m && m->IsHandleValid(turnHandle)) owner->OnActionAnimStarted();
    turnHandle = kInvalidMediatorHandle;
    tl_float32 ratio = 1.0f;
    const tl_int32 id = Choose(y, &ratio);
    // A special update leaves the previous weight in place for later ordinary ones.
    if (!special) turnWeight = ratio;
    if (id >= 0 && HasAnim(id)) {
      turnHandle = RequestTurn(id, -1.0f);
      // HasAnim does not prove there is a mediator, so it is tested again here.
      if (m) m->SetKeepTime(true);
    } else {
      RequestTurn(-1, 0.0f);
      // With no playable turn, the limited step rotates the body directly.
      out = EtaAdd(r, d);
    }
  }
  // The sum starts again from `r`, so the step is not added twice when the branch above already
  // added it.
  if (special) out = EtaAdd(r, d);
  // In the special case the look angle is measured from the yaw after the full, unlimited delta,
  // not from the returned angles.
  const Vec4 lookFrom = special ? EtaAdd(r, rotationDelta) : out;
  if (lookChain) lookChain->angle = EtaWrap(targetYaw - lookFrom.y);
  return out;
}

void BossTurnAnim::AddDebugPage(DbgMenuNode* parent) {
  if (!parent || debugPage) return;
  debugPage = AddDbgMenuStaticLabelNode(parent, u"EnemyTurnAnim");
  if (!debugPage) return;
  AddCommonItems(debugPage);
  // This threshold is static too, so a change reaches every animator of this class.
  DbgMenuAddOwned(debugPage, new DbgMenuTweaker<tl_float32>(&standingThreshold, u"停止して旋回する閾値 角度:%.1f",
                                                            0.0f, 180.0f, 0.1f, 0, 1.0f));
  DbgMenuAddOwned(debugPage, NewDbgMenuTweaker_Bool<15>(u"移動中に旋回アニメを実行できるか？:%s", &turnWhileMoving, 1));
}

}  // namespace NS_ZARN
