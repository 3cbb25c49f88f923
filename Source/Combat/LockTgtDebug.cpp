// The lock-on's debug page "LOCK_TGT_MAN" (its tunables and switches) and its debug view:
// the nodes as coloured spheres with their score and measures, the current target and
// the best target for bullets.
#include "ClassLibrary/Core/Text/TLFormat.h"
#include "Source/DbgMenu/DbgMenuDraw.h"
#include "Source/DbgMenu/DbgMenuItem.h"
#include "Source/DbgMenu/DbgMenuTweaker.h"
#include "Source/Combat/DmgLinks.h"
#include "Source/Combat/LockTgtManImp.h"

namespace NS_ZARN {

namespace {

// The angle tunables take their limits and step in radians, with kLockToDeg passed as the scale.
// FlickRange, for example, runs from 0.01745 to 1.5708, which is 1 to 90 degrees.
constexpr tl_float32 kLockDeg = 0.017453292f;
constexpr tl_float32 kLockToDeg = 57.29578f;
// Format calls are given one less than the buffer size, so 63 for these 64-character buffers.
constexpr tl_int32 kLockTextCapacity = 64;
// BuildDebugMenu registers the counter row with this id and DrawLockListNum compares against it;
// if the two differed, the row would read "unknown".
constexpr tl_int32 kLockListNumId = 100;

// The nodes are counted on every call, so the row follows the list as it grows and shrinks.
void DrawLockListNum(LockTgtManImp* man, DbgMenuDraw& draw, tl_int32 id) {
  tl_wchar text[kLockTextCapacity];
  if (id == kLockListNumId) {
    TLFormatW(text, kLockTextCapacity - 1, u"LockTgtListNum:《%d》", man->CountNodes());
    draw.PrintLine(text);
  } else {
    draw.PrintLine(u"unknown");
  }
}

void LockSeparator(DbgMenuItemNode* page) { AddDbgMenuStaticLabel(page, u"---"); }

// lo, hi and step are in the field's own unit, before scale. The field's address is passed, so the
// row works on the manager's value and not on a copy.
void LockFloat(DbgMenuItemNode* page, tl_float32* value, const tl_wchar* label, tl_float32 lo, tl_float32 hi,
           tl_float32 step = 0.01f, tl_float32 scale = 1.0f) {
  AddDbgMenuTweaker<tl_float32>(page, value, label, lo, hi, step, 0, scale);
}

// Each label passed here carries one %s, the place for the switch's state.
void LockSwitch(DbgMenuItemNode* page, bool* value, const tl_wchar* label) {
  DbgMenuAddOwned(page, NewDbgMenuTweaker_Bool<15>(label, value, 1));
}

Vec4 LockColour(tl_float32 r, tl_float32 g, tl_float32 b) { return Vec4{r, g, b, 1.0f}; }

}  // namespace

void LockTgtManImp::BuildDebugMenu(DbgMenuItemNode* root) {
  // debugPage_ doubles as the mark that the page is built: a second call adds no duplicate rows.
  // When the node could not be made it stays null, so a later call tries again.
  if (!root || debugPage_) return;
  debugPage_ = AddDbgMenuStaticLabelNode(root, u"LOCK_TGT_MAN");
  if (!debugPage_) return;
  DbgMenuItemNode* p = debugPage_;
  DbgMenuAddOwned(p, NewDbgMenuTweaker_Bool<15>(u"IsLockMode:【%s】", &IsLockMode, 1));
  LockSeparator(p);
  AddDbgMenuTweaker<tl_int32>(p, &FlickFrames, u"【%d】<スティック弾きフレーム", 1, 10, 1, 0, 1.0f);
  LockFloat(p, &FlickStrength, u"【%0.3f】<スティック弾き強度", 0.5f, 1.0f);
  LockFloat(p, &FlickRange, u"【%0.3f】[deg]<スティック弾き範囲", kLockDeg, 90.0f * kLockDeg, kLockDeg, kLockToDeg);
  LockSeparator(p);
  LockFloat(p, &TgtHeightMax, u"【%0.3f】<TgtHeightMax", 0.0f, 100.0f);
  LockFloat(p, &TgtHeightRate, u"【%0.3f】<TgtHeightRate", 0.0f, 1.0f);
  // The lower limit of 0.3 keeps the page from setting the interval to zero.
  LockFloat(p, &VisibleCheckIntervalTime, u"【%0.3f】<VisibleCheckIntervalTime", 0.3f, 10.0f);
  LockFloat(p, &InvisibleLockTimeout, u"【%0.3f】[sec]<不可視ロックタイムアウト時間", 0.0f, 10.0f);
  LockSeparator(p);
  LockFloat(p, &LockRangeRadiusBonus, u"【%0.3f】<LockRangeRadiusBonus", 0.0f, 99.0f);
  LockFloat(p, &BonusDecayStartAng, u"【%0.3f】[rad]<ロック範囲半径ボーナス減衰開始角度", 0.0f, 3.1415927f, kLockDeg, kLockToDeg);
  LockFloat(p, &BonusDecayEndAng, u"【%0.3f】[rad]<ロック範囲半径ボーナス減衰終了角度", 0.0f, 3.1415927f, kLockDeg, kLockToDeg);
  LockFloat(p, &ChrLockRangeMaxRadius, u"【%0.3f】<ChrLockRangeMaxRadius", 0.0f, 30.0f);
  LockFloat(p, &ChrAllRangeLockRadius, u"【%0.3f】<ChrAllRangeLockRadius", 0.0f, 20.0f);
  // The limit is a half angle of 90 degrees (1.5707964), and one step is a tenth of a degree,
  // about 0.001745.
  LockFloat(p, &ChrFrontRangeLockHalfAng, u"【%0.3f】[deg]<ChrFrontRangeLockHalfAng", 0.0f, 1.5707964f, 0.1f * kLockDeg,
        kLockToDeg);
  LockFloat(p, &ChrFrontRangeLockRadius, u"【%0.3f】<ChrFrontRangeLockRadius", 0.0f, 30.0f);
  LockFloat(p, &ChrFrontScoreAddBonusMax, u"【%0.3f】<ChrFrontScoreAddBonusMax", 0.0f, 30.0f);
  LockFloat(p, &ChrFrontScoreAddBonusMaxEndHalfAng, u"【%0.3f】<ChrFrontScoreAddBonusMaxEndHalfAng", 0.0f, 1.5707964f,
        0.1f * kLockDeg);
  LockFloat(p, &CamAllRangeLockRadius, u"【%0.3f】<CamAllRangeLockRadius", 0.0f, 20.0f);
  LockFloat(p, &camFrontRangeLockHalfAng, u"【%0.3f】[deg]<camFrontRangeLockHalfAng", 0.0f, 1.5707964f, 0.1f * kLockDeg,
        kLockToDeg);
  LockFloat(p, &CamFrontRangeLockRadius, u"【%0.3f】<CamFrontRangeLockRadius", 0.0f, 30.0f);
  LockSeparator(p);
  AddDbgMenuTweaker<tl_int32>(p, &LockCamParamId, u"【%d】<ロックカメラパラムID(-1:デフォルト)", -1, 19999, 1, 0, 1.0f);
  DbgMenuItem::AddStaticValLabelInt(p, u"《%d》<マップ指定ロックカメラパラムID(-1:デフォルト)", &MapLockCamParamId);
  LockFloat(p, &LockCamParamBlendRate, u"【%0.3f】<ロックカメラパラム補間率(0.0～1.0)", 0.0f, 1.0f);
  LockSeparator(p);
  // The manager passes itself along with the id, and the callback receives it as man.
  AddDbgMenuCallbackItem<LockTgtManImp>(p, this, nullptr, &DrawLockListNum, kLockListNumId);
  LockSeparator(p);
  // Some switches depend on others: this one shows something only while IsLockMode is also set,
  // and DebugDrawVisibility only recolours spheres that DebugDraw draws.
  LockSwitch(p, &DebugDrawTarget, u"ロックターゲットデバッグ表示が有効か:【%s】");
  LockSwitch(p, &DebugDrawVisibility, u"可視判定をしたかデバッグ表示が有効か:【%s】");
  LockSwitch(p, &DebugDraw, u"デバッグ表示が有効か:【%s】");
  LockSwitch(p, &LockModeEnabled, u"ロックモードが有効か:【%s】");
  LockSwitch(p, &PlayerLockEnabled, u"プレイヤロックが有効か:【%s】");
  LockSwitch(p, &CamLockEnabled, u"カメラロックが有効か:【%s】");
  LockSwitch(p, &ForceLockTalkChr, u"会話キャラを強制ロックが有効か:【%s】");
  LockSwitch(p, &ManualChangeEnabled, u"手動ロック変更が有効か:【%s】");
  LockSwitch(p, &FlickSwitchEnabled, u"弾きターゲット切替を使うか:【%s】");
  LockSwitch(p, &AutoChangeEnabled, u"オートロック変更が有効か:【%s】");
  LockSwitch(p, &AutoChangeLimitEnabled, u"オートロック変更制限が有効か:【%s】");
  LockSwitch(p, &BonusDecayEnabled, u"ロック範囲半径ボーナス減衰が有効か:【%s】");
  LockSwitch(p, &InvisibleTimeoutEnabled, u"ロック中ターゲットの可視判定でのタイムアウトが有効か:【%s】");
  LockSwitch(p, &CamNonHitTestEnabled, u"カメラの当たらないヒットにロックも当たらないテストが有効か:【%s】");
  LockSwitch(p, &DebugDrawBulletTarget, u"召喚魔法用ロックターゲットデバッグ表示が有効か:【%s】");
}

// Scores at the extremes of the float range become words, as their digits would fill the line.
// FLT_MAX (about 3.4e38) gives "sc:MAX", -FLT_MAX gives "sc:min" and 12.5 gives "sc:12.50".
// capacity is the full buffer size; the one is subtracted here.
void LockTgtManImp::FormatScore(tl_float32 score, tl_wchar* out, tl_int32 capacity) {
  constexpr tl_float32 kHuge = 1.7014118e38f;  // 2^127
  if (score >= kHuge) {
    TLFormatW(out, capacity - 1, u"sc:MAX");
  } else if (score < -kHuge) {
    TLFormatW(out, capacity - 1, u"sc:min");
  } else {
    TLFormatW(out, capacity - 1, u"sc:%0.2f", static_cast<double>(score));
  }
}

// The three parts have separate switches and can be shown in any combination. camera is used only
// by the bullet target search.
void LockTgtManImp::DrawDebug(const Mtx44* camera) {
  DmgDebugDraw& draw = GetDmgDebugDraw();
  const Vec4 white = LockColour(1.0f, 1.0f, 1.0f);
  if (DebugDraw) {
    for (const LockTgtNode* n = head_; n; n = n->next) {
      const bool inRange = (n->flags & LockTgtNode::kInRange) != 0;
      const bool current = (n->flags & LockTgtNode::kCurrent) != 0;
      const bool occluded = (n->flags & LockTgtNode::kOccluded) != 0;
      Vec4 c;
      // The order of the tests is the priority: out of range beats tested, and tested beats
      // current. With DebugDrawVisibility on, a tested current target is therefore grey. Otherwise
      // green marks the current target and red the others, and 0.5 of blue is added when the node
      // is not occluded: a visible current target is (0, 0.5, 0.5), an occluded one (0, 0.5, 0).
      if (!inRange) {
        c = LockColour(0.0f, 0.0f, 0.5f);
      } else if (DebugDrawVisibility && (n->flags & LockTgtNode::kTested)) {
        c = LockColour(0.5f, 0.5f, 0.5f);
      } else if (current) {
        c = occluded ? LockColour(0.0f, 0.5f, 0.0f) : LockColour(0.0f, 0.5f, 0.5f);
      } else {
        c = occluded ? LockColour(0.5f, 0.0f, 0.0f) : LockColour(0.5f, 0.0f, 0.5f);
      }
      draw.Sphere(n->position, 0.09f, c);
      // Nodes out of range keep their dark blue sphere but get no text.
      if (!inRange) continue;
      tl_wchar text[kLockTextCapacity];
      FormatScore(n->score, text, kLockTextCapacity);
      // The three lines share one buffer, so each is drawn before the next is formatted. Their
      // vertical offsets -46, -30 and -14 stack them 16 apart.
      draw.Text(n->position, 14.0f, -46.0f, text, white);
      // The pt line holds the distance and cosine measured from the character, the ct line those
      // from the camera, as in "pt:4.2m/0.87".
      TLFormatW(text, kLockTextCapacity - 1, u"pt:%0.1fm/%0.2f", static_cast<double>(n->chrDistance),
                static_cast<double>(n->chrCosine));
      draw.Text(n->position, 14.0f, -30.0f, text, white);
      TLFormatW(text, kLockTextCapacity - 1, u"ct:%0.1fm/%0.2f", static_cast<double>(n->camDistance),
                static_cast<double>(n->camCosine));
      draw.Text(n->position, 14.0f, -14.0f, text, white);
    }
  }
  if (DebugDrawTarget && IsLockMode) {
    // The radius of 0.1 is slightly larger than the 0.09 of the node spheres, so this marker
    // encloses the one already drawn at the same position.
    if (const LockTgtNode* target = GetLockTarget()) draw.Sphere(target->position, 0.1f, LockColour(0.5f, 0.5f, 0.0f));
  }
  if (DebugDrawBulletTarget) {
    // The search runs anew on each call while the switch is on; when it finds no target, nothing
    // is drawn.
    if (const LockTgtNode* best = FindBulletTarget(0, camera)) draw.Sphere(best->position, 0.1f, LockColour(1.0f, 5.0f, 0.0f));
  }
}

}  // namespace NS_ZARN
