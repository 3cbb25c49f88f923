// The controller's damage test (ChrCtrlDamageTest.h).
#include "Source/Chr/ChrCtrlDamageTest.h"

#include "ClassLibrary/Core/Text/TLFormat.h"
#include "Source/Chr/ActionCtrl.h"
#include "Source/Chr/ChrMotion.h"

namespace NS_ZARN {

namespace {

// Requests sent for one combination of settings before the next is chosen; `repeat` therefore
// reaches 4 and is cleared on the following step.
constexpr tl_int32 CdtkRepeats = 4;
constexpr tl_int32 CdtkPhase1Kinds[4] = {5, 1000, 1001, 1002};

// The test's direction indices as the hit direction classes name them.
const tl_wchar* CdtDirectionName(tl_int32 direction) {
  static const tl_wchar* const kNames[4] = {u"側面(0)", u"側面(1)", u"背後", u"正面"};
  return direction >= 0 && direction < 4 ? kNames[direction] : u"";
}

// The phase's end: counters reset, the next phase starts at once.
bool CdtNextPhase(ChrCtrl::DamageTest& t, tl_int32 phase) {
  // The reset must come first: it sets the timer to -1, which means stopped, and the 0 written
  // below re-arms it. The false result means no request this step; the new phase sends its first
  // on the next one.
  ResetChrDamageTestCounters(t);
  t.phase = phase;
  t.timer = 0.0f;
  return false;
}

bool CdtAdvance(ChrCtrl::DamageTest& t, ChrDamageTestRequest* out) {
  ChrDamageTestRequest r;
  switch (t.phase) {
    case 0:
      t.timer = 0.5f;
      if (t.level < 1) t.level = 1;
      // Counts like an odometer: direction 0..2 turns fastest, then level 1..5, then guard 0..4.
      // That makes 4 x 3 x 5 x 5 = 300 requests without fire, then 300 with it.
      if (t.repeat >= CdtkRepeats) {
        t.repeat = 0;
        if (++t.direction > 2) {
          t.direction = 0;
          if (++t.level > 5) {
            t.level = 1;
            if (++t.guard > 4) {
              t.guard = 0;
              if (t.runFire) return CdtNextPhase(t, 1);
              t.runFire = true;
            }
          }
        }
      }
      break;
    case 1:
      t.timer = 2.5f;
      r.resetActions = true;
      if (t.repeat >= CdtkRepeats) {
        t.repeat = 0;
        // Index 4 leaves before the table is read, and the phase change resets it to 0.
        if (++t.kindIndex > 3) return CdtNextPhase(t, 2);
      }
      r.kind = CdtkPhase1Kinds[t.kindIndex];
      break;
    case 2:
      t.timer = 2.5f;
      r.resetActions = true;
      if (t.repeat >= CdtkRepeats) {
        t.repeat = 0;
        if (t.runFire) return CdtNextPhase(t, 3);
        t.runFire = true;
      }
      r.kind = 2;
      break;
    default:
      // Phase 3 ends the run, since the reset leaves the timer negative.
      ResetChrDamageTestCounters(t);
      return false;
  }
  // Counted before the copy, so the reported step runs from 1 to 4.
  ++t.repeat;
  r.direction = t.direction;
  r.damageLevel = t.level;
  r.guardLevel = t.guard;
  r.fire = t.runFire;
  r.step = t.repeat;
  *out = r;
  return true;
}

}  // namespace

void ResetChrDamageTestCounters(ChrCtrl::DamageTest& t) {
  t.timer = -1.0f;
  t.repeat = t.direction = t.guard = t.kindIndex = 0;
  t.level = 1;
  t.runFire = false;
}

bool StepChrDamageTest(ChrCtrl::DamageTest& t, tl_float32 dt, ChrDamageTestRequest* out) {
  // A negative timer means the test is idle, while 0 fires on the next step. `out` is written only
  // when the answer is true, at most once per call.
  if (t.timer < 0.0f) return false;
  t.timer -= dt;
  if (t.timer > 0.0f) return false;
  return CdtAdvance(t, out);
}

const tl_wchar* ChrDamageKindName(tl_int32 kind) {
  switch (kind) {
    case 0: return u"通常";
    case 2: return u"死亡";
    case 5: return u"パリィ";
    case 1000: return u"ガードされてはじかれる";
    case 1001: return u"ガードブレイク";
    case 1002: return u"背後攻撃";
    default: return u"";
  }
}

void FormatChrDamageTestLine(const ChrDamageTestRequest& r, tl_wchar* buffer, tl_int32 size) {
  if (!buffer || size <= 0) return;
  TLFormatW(buffer, size - 1, u"[%d] %s %s ダメージレベル %d, ガードレベル %d, %s", r.step, ChrDamageKindName(r.kind),
            r.fire ? u"炎" : u"通常", r.damageLevel, r.guardLevel, CdtDirectionName(r.direction));
}

void ChrMotionSteps::StepDamageTest(ChrCtrl& c, tl_float32 dt) {
  if (!c.actionCtrl || !c.animCtrl) return;
  ChrDamageTestRequest r;
  if (!StepChrDamageTest(c.damageTest, dt, &r)) return;
  if (r.resetActions) c.ResetActions();
  // Tested again because the virtual reset above runs between the first test and the use below.
  if (!c.actionCtrl) return;
  ActionDamageHit hit;
  hit.levelField = r.damageLevel;
  hit.guardLevel = r.guardLevel;
  c.actionCtrl->RequestDamage(hit, r.kind, r.direction);
  FormatChrDamageTestLine(r, c.damageTest.line, static_cast<tl_int32>(sizeof c.damageTest.line / sizeof(tl_wchar)));
}

}  // namespace NS_ZARN
