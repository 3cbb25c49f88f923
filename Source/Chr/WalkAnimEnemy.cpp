// The enemy, bird and dragon walk animators (WalkAnim.h).
#include <cmath>

#include "Math/Scalar.h"
#include "Source/Anim/AnimCtrl.h"
#include "Source/DbgMenu/DbgMenuItem.h"
#include "Source/DbgMenu/DbgMenuTweaker.h"
#include "Source/Chr/ChrCtrl.h"
#include "Source/Chr/WalkAnim.h"

namespace NS_ZARN {

namespace {
constexpr Vec4 WaekZero4 = {0.0f, 0.0f, 0.0f, 0.0f};
constexpr tl_float32 WaekEnemyGaitThreshold = 0.97f;
constexpr tl_float32 WaekEnemyLimitAngle = 45.0f;

// Whether a handle is active and below 90 percent of its animation.
bool WaeBelowNinetyPercent(const WalkAnim& w, const MediatorHandle& h) {
  if (!w.IsActive(h)) return false;
  const tl_float32 duration = w.Duration(h.animId);
  // A zero or negative duration counts as not below. With a 2 s animation the result is true until
  // 1.8 s of local time.
  return duration > 0.0f && w.LocalTime(h) < 0.9f * duration;
}
}  // namespace

// ---- walking creatures

bool WalkAnim_Enemy::IsMidWalkCycle() const { return stopAndGo && WaeBelowNinetyPercent(*this, walkHandle); }

bool WalkAnim_Enemy::IsMidIdleCycle() const {
  if (!stopAndGo) return false;
  // The first idle handle wins while it is active. If neither is active, the helper's own activity
  // check makes the answer false.
  const MediatorHandle& h = IsActive(idleHandles[0]) ? idleHandles[0] : idleHandles[1];
  return WaeBelowNinetyPercent(*this, h);
}

tl_int32 WalkAnim_Enemy::GetLocomotionAnimId() const {
  if (IsActive(walkHandle)) return walkHandle.animId;
  if (IsActive(idleHandles[1])) return idleHandles[1].animId;
  return -1;
}

void WalkAnim_Enemy::Update(tl_float32 dt, const Vec4& moveVector, const Vec4& aux, bool noDash) {
  (void)aux;
  // No mediator slot is touched while disabled. Clearing the gait makes GaitOf start without a
  // previous gait once the animator is enabled again.
  if (!enabled) {
    direction = gait = -1;
    lastMove = WaekZero4;
    return;
  }
  const Vec4 v{moveVector.x, 0.0f, moveVector.z, 0.0f};
  const tl_float32 length = std::sqrt(v.x * v.x + v.z * v.z);
  const tl_int32 g = GaitOf(length, WaekEnemyGaitThreshold, gait, noDash);
  const tl_int32 dir = g != -1 ? DirectionOf(v.x, v.z, WaekEnemyLimitAngle, WaekEnemyLimitAngle) : -1;
  bool ordinary = true;
  if (stopAndGo) {
    const tl_float32 duration = Duration(walkHandle.animId);
    const tl_float32 local = LocalTime(walkHandle);
    const tl_float32 phase = duration > 0.0f && walkHandle.animId >= 0 ? local / duration : 0.0f;
    // A stop-and-go creature drops to the idle near the end of a walk cycle even if movement is
    // still requested: 1.9 s into a 2 s walk gives phase 0.95.
    if (phase >= 0.9f) {
      IdleStep(altMode ? altIdleId : idleId, true, &walkHandle);
      direction = -1;
      ordinary = false;
    } else if (IsActive(walkHandle) || IsMidIdleCycle()) {
      if (IsMidIdleCycle()) {
        Request(3, -1, -1.0f);
        Request(20, -1, -1.0f);
      }
      // A walk cycle or idle still under way is left to play on, so new input takes effect only
      // after it.
      ordinary = false;
    }
  }
  if (ordinary) OrdinaryStep(g, dir, dt, true, &walkHandle);
  // Stored last because GaitOf above needs the previous frame's gait.
  gait = g;
  lastMove = v;
}

// ---- flying creatures

tl_float32 WalkAnim_Bird::lowBankRate = 30.0f;
tl_float32 WalkAnim_Bird::highBankRate = 75.0f;
tl_float32 WalkAnim_Bird::dashThreshold = 0.679f;
tl_float32 WalkAnim_Bird::forwardKeyAngle = 87.0f;
tl_float32 WalkAnim_Bird::backKeyAngle = 87.0f;

void WalkAnim_Bird::Reset() {
  WalkAnim::Reset();
  bankState = gait = -1;
  lastMove = WaekZero4;
}

// Picks one animation from the turn rate, gait and direction, or falls back to the idle `extraId`.
// The bird and the airborne dragon share it with different limits.
void WalkAnim_Bird::BankStep(tl_float32 dt, const Vec4& v, const Vec4& aux, bool noDash, tl_float32 threshold,
                             tl_float32 fwd, tl_float32 back, tl_float32 high, tl_float32 low, bool dashTimer,
                             bool writeHint) {
  if (!enabled) {
    bankState = gait = -1;
    lastMove = WaekZero4;
    return;
  }
  if (dashTimer) {
    // Time accumulates only while the unbanked dash plays; a banked or directional animation with
    // another id resets it.
    if (IsActive(walkHandle) && walkHandle.animId == extraTable[0][1]) dashTime += dt;
    else dashTime = 0.0f;
  }
  const tl_float32 y = aux.y;
  const tl_float32 ay = std::fabs(y);
  tl_int32 bank = 0;
  // `aux.y` is a per-frame angle in radians, so the limits are scaled by dt. With 75 and 30
  // degrees per second at dt 1/30 they are 2.5 and 1 degrees: a change of -2 degrees gives bank 1,
  // +3 degrees gives bank 4.
  if (ay > DegToRad(high) * dt) bank = 3 + (y > 0.0f ? 1 : 0);
  else if (ay > DegToRad(low) * dt) bank = 1 + (y > 0.0f ? 1 : 0);
  if (writeHint) bankHint = static_cast<tl_uint8>(bank);

  // All four components count, so a bird's vertical request can raise its gait although the
  // direction uses only x and z.
  const tl_float32 length = std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z + v.w * v.w);
  const tl_int32 g = GaitOf(length, threshold, gait, noDash);
  gait = g;
  lastMove = v;
  if (g == -1) {
    IdleStep(extraId, true, &walkHandle);
    bankState = -1;
    return;
  }
  tl_int32 dir = DirectionOf(v.x, v.z, fwd, back);
  // Forward has no directional override, which leaves the banking animation in place.
  if (dir == 0) dir = -1;
  tl_int32 anim = extraTable[bank][g];
  if (dir >= 0) {
    // A directional animation replaces the banked one only if it exists and differs from the
    // unbanked animation of this gait; otherwise a shared id would cancel the banking.
    const tl_int32 directional = directionTable[dir][g];
    if (directional >= 0 && HasAnim(directional) && directional != extraTable[0][g]) anim = directional;
  }
  if (!HasAnim(anim)) {
    IdleStep(extraId, true, &walkHandle);
    bankState = -1;
    return;
  }
  StartIfNew(anim, dt, &walkHandle);
  bankState = bank;
}

void WalkAnim_Bird::Update(tl_float32 dt, const Vec4& moveVector, const Vec4& aux, bool noDash) {
  BankStep(dt, moveVector, aux, noDash, dashThreshold, forwardKeyAngle, backKeyAngle, highBankRate, lowBankRate, true,
           true);
}

void WalkAnim_Bird::AddDebugPage(DbgMenuNode* parent) {
  WalkAnim::AddDebugPage(parent);
  DbgMenuNode* p = debugPage;
  // The tweakers need the page made by the base call, so without one nothing is added.
  if (!p) return;
  const struct {
    const tl_wchar* label;
    tl_float32* value;
  } items[] = {{u"ローリング低開始旋回角度[deg]:%.1f", &lowBankRate},
               {u"ローリング高開始旋回角度[deg]:%.1f", &highBankRate},
               {u"歩き→ダッシュの閾値:%.2f", &dashThreshold},
               {u"方向キーの前方向角度:%.1f", &forwardKeyAngle},
               {u"方向キーの後方向角度:%.1f", &backKeyAngle}};
  // Each tweaker points at a static, so an edit reaches every bird on its next update.
  for (const auto& item : items)
    DbgMenuAddOwned(p, new DbgMenuTweaker<tl_float32>(item.value, item.label, 0.0f, 180.0f, 0.1f, 0, 1.0f));
}

// ---- the dragon

void WalkAnim_Dragon::Reset() {
  WalkAnim::Reset();
  bankState = direction = gait = -1;
  lastMove = WaekZero4;
}

void WalkAnim_Dragon::Update(tl_float32 dt, const Vec4& moveVector, const Vec4& aux, bool noDash) {
  const Vec4 v{moveVector.x, 0.0f, moveVector.z, 0.0f};
  // A missing owner or `havokChara` counts as airborne.
  const bool grounded = owner && owner->havokChara && owner->havokChara->GetGroundContact();
  if (!grounded) {
    // The dragon uses fixed limits instead of the bird's tunable ones, and leaves `dashTime` and
    // `bankHint` untouched.
    BankStep(dt, v, aux, noDash, WaekEnemyGaitThreshold, WaekEnemyLimitAngle, WaekEnemyLimitAngle, 60.0f, 30.0f, false, false);
    return;
  }
  if (!enabled) {
    direction = gait = -1;
    lastMove = WaekZero4;
    return;
  }
  const tl_float32 length = std::sqrt(v.x * v.x + v.z * v.z);
  // `gait` is shared with the airborne branch, so the previous gait carries over on landing and
  // take-off.
  const tl_int32 g = GaitOf(length, WaekEnemyGaitThreshold, gait, noDash);
  const tl_int32 dir = g != -1 ? DirectionOf(v.x, v.z, WaekEnemyLimitAngle, WaekEnemyLimitAngle) : -1;
  OrdinaryStep(g, dir, dt, true, &walkHandle);
  gait = g;
  lastMove = v;
}

}  // namespace NS_ZARN
