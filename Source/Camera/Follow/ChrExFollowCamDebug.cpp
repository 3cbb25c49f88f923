// The follow camera's debug-menu node (its tuning values and live state, editable in
// place) and its debug drawing (tracked points, frame, frustum and wall wings).
#include "Math/Primitives.h"
#include "Source/Camera/Follow/ChrExFollowCam.h"
#include "Source/DbgMenu/DbgMenuItem.h"
#include "Source/DbgMenu/DbgMenuTweaker.h"

namespace NS_ZARN {

namespace {

// Exposes the camera's tuning values and live state as debug-menu rows and draws its working
// points and wall wings. SetupDbgMenu replaces an earlier node and fills the new one through
// Builder, handing out addresses of the camera's own members, so an edit acts on the values the
// update methods read. DrawDebug changes no camera state: it reads the positions and hit fractions
// left by the last update and lays out the wings again with GetWings.
constexpr tl_float32 kShowDeg = 57.29578f;
constexpr tl_float32 kDeg = ChrExFollowCam::kDegree;

class Builder {
 public:
  explicit Builder(DbgMenuNode* node) : node_(node) {}
  void Text(const tl_wchar* text) { AddDbgMenuStaticLabel(node_, text); }
  // Limits and step are in the unit of the field itself. Angles are stored in radians, so their
  // rows pass limits times kDeg and kShowDeg as the scale: 0.75 stands for about 42.97 degrees.
  void Float(const tl_wchar* label, tl_float32* v, tl_float32 lo, tl_float32 hi, tl_float32 step,
             tl_float32 scale = 1.0f) {
    AddDbgMenuTweaker<tl_float32>(node_, v, label, lo, hi, step, 0, scale);
  }
  // The range starts at -1 because UpdateLockCamParam takes an id only when it is 0 or more; 0 is
  // a real row, not "none".
  void Int(const tl_wchar* label, tl_int32* v) { AddDbgMenuTweaker<tl_int32>(node_, v, label, -1, 19999, 1, 0, 1.0f); }
  // The Show rows are for values the camera computes itself; their labels use 《》.
  void ShowFloat(const tl_wchar* label, tl_float32* v) { DbgMenuItem::AddStaticValLabelFloat(node_, label, v); }
  void ShowInt(const tl_wchar* label, tl_int32* v) { DbgMenuItem::AddStaticValLabelInt(node_, label, v); }
  void ShowByte(const tl_wchar* label, bool* v) { DbgMenuAddOwned(node_, new DbgMenuStaticValLabel<bool>(label, v)); }
  void Switch15(const tl_wchar* label, bool* v) { DbgMenuAddOwned(node_, NewDbgMenuTweaker_Bool<15>(label, v, 1)); }
  void Switch3(const tl_wchar* label, bool* v) { DbgMenuAddOwned(node_, NewDbgMenuTweaker_Bool<3>(label, v, 1)); }
  DbgMenuNode* Node() const { return node_; }

 private:
  DbgMenuNode* node_;
};

}  // namespace

void ChrExFollowCam::SetupDbgMenu(DbgMenuNode* parent) {
  if (!parent) return;
  // A second call must not leave two nodes under the menu. The pointer is cleared first, so it
  // stays null if the new node cannot be made.
  if (dbgNode_) {
    if (dbgNode_->GetParent()) dbgNode_->GetParent()->RemoveChild(dbgNode_);
    dbgNode_ = nullptr;
  }
  DbgMenuNode* node = AddDbgMenuLabelNode(parent, u"ChrFollowCam");
  if (!node) return;
  dbgNode_ = node;
  Builder b(node);

  // UpdateLockCamParam blends this toward the lock-camera row on each update that finds one, so an
  // edit drifts back unless LockCamParamLerpRate is 0. The same holds for ChrOrgOffset.y,
  // CamDistTarget, RotRange.MinX and LockRotXShiftRatio.
  b.Float(u"FovY【%0.3f】", &fov_, 10 * kDeg, 80 * kDeg, kDeg, kShowDeg);

  b.Text(u"---");
  AddDbgMenuTweaker_Vec4AL_X(0, u"X【%0.3f】<ChrOrgOffset", &ChrOrgOffset, node, -4.0f, 4.0f, 0.01f, 1.0f);
  AddDbgMenuTweaker_Vec4AL_Y(0, u"Y【%0.3f】<ChrOrgOffset", &ChrOrgOffset, node, 0.0f, 4.0f, 0.01f, 1.0f);
  AddDbgMenuTweaker_Vec4AL_Z(0, u"Z【%0.3f】<ChrOrgOffset", &ChrOrgOffset, node, -4.0f, 4.0f, 0.01f, 1.0f);

  b.Text(u"---");
  b.Float(u"【%0.3f】<FulcrumDistRateByLrMoveMaxDist", &FulcrumDistRateByLrMoveMaxDist, 0.0f, 4.0f, 0.01f);
  b.Float(u"【%0.3f】<FulcrumDistRateMinByLrMove", &FulcrumDistRateMinByLrMove, 0.01f, 0.99f, 0.01f);
  b.Float(u"【%0.3f】<FulcrumDistRateMaxByLrMove", &FulcrumDistRateMaxByLrMove, 0.01f, 0.99f, 0.01f);
  b.Float(u"【%0.3f】<FulcrumDistRate", &FulcrumDistRate, 0.0f, 4.0f, 0.01f);
  // EscapeWall puts the fulcrum this far from LookAtPos after a turn.
  b.Float(u"【%0.3f】<FulcrumDist", &FulcrumDist, 0.1f, 16.0f, 0.01f);
  b.Float(u"【%0.3f】<CamDist", &CamDist, 0.1f, 32.0f, 0.01f);
  b.Float(u"【%0.3f】<CamDistTarget", &CamDistTarget, 0.1f, 32.0f, 0.01f);
  // Used by PullIn; the wing casts have their own radius further down.
  b.Float(u"【%0.3f】<CamCastSphereRadius", &CamCastSphereRadius, 0.01f, 0.2f, 0.01f);

  // Shown, not edited, because EscapeWall rewrites it from the two rates below: a wing hit takes
  // the escape rate at once, otherwise it eases back to the normal one. TargetChaseRateXZ works
  // the same way.
  b.ShowFloat(u"《%0.3f》<ChrTransChaseRate", &ChrTransChaseRate);
  b.Float(u"【%0.3f】<ChrTransChaseRateForNormal", &ChrTransChaseRateForNormal, 0.001f, 1.0f, 0.001f);
  b.Float(u"【%0.3f】<ChrTransChaseRateForEscapeWall", &ChrTransChaseRateForEscapeWall, 0.001f, 1.0f, 0.001f);
  b.Float(u"【%0.3f】<TargetTransChaseRate", &TargetTransChaseRate, 0.0f, 1.0f, 0.001f);
  // The share of the pitch offset that ReturnPitch keeps in each update, so a lower value returns
  // faster and 1 never returns.
  b.Float(u"【%0.3f】<TargetRotXChaseRate", &TargetRotXChaseRate, 0.001f, 1.0f, 0.001f);
  b.ShowFloat(u"《%0.3f》<TargetChaseRateXZ", &TargetChaseRateXZ);
  b.Float(u"【%0.3f】<TargetChaseRateXZForNormal", &TargetChaseRateXZForNormal, 0.001f, 1.0f, 0.001f);
  b.Float(u"【%0.3f】<TargetChaseRateXZForEscapeWall", &TargetChaseRateXZForEscapeWall, 0.001f, 1.0f, 0.001f);
  b.Float(u"【%0.3f】<TargetChaseRateY", &TargetChaseRateY, 0.001f, 1.0f, 0.001f);
  b.Float(u"【%0.3f】[deg]<TargetChaseRateMinAng", &TargetChaseRateMinAng, 0.0f, 90 * kDeg, 0.01f * kDeg, kShowDeg);
  b.Float(u"【%0.3f】[deg]<TargetChaseRateMaxAng", &TargetChaseRateMaxAng, 0.0f, 90 * kDeg, 0.01f * kDeg, kShowDeg);
  b.Float(u"【%0.3f】<TargetChaseDistRate", &TargetChaseDistRate, 0.001f, 1.0f, 0.001f);
  b.Float(u"【%0.3f】<TargetChaseRateAtLockXZ", &TargetChaseRateAtLockXZ, 0.001f, 1.0f, 0.001f);
  b.Float(u"【%0.3f】<TargetChaseRateAtLockY", &TargetChaseRateAtLockY, 0.001f, 1.0f, 0.001f);
  b.Float(u"【%0.3f】[deg]<TargetChaseRateMinAngAtLock", &TargetChaseRateMinAngAtLock, 0.0f, 90 * kDeg, 0.1f * kDeg,
          kShowDeg);
  b.Float(u"【%0.3f】[deg]<TtargetChaseRateMaxAngAtLock", &TtargetChaseRateMaxAngAtLock, 0.0f, 90 * kDeg,
          0.1f * kDeg, kShowDeg);

  b.Text(u"---");
  // Wait times may be 0, but the release and ramp times start at 0.01 because dt is divided by
  // them. A release time of 0.5 at dt 0.05 lowers the rate by 0.1 per update.
  b.Float(u"【%0.3f】[sec]<TransChaseByControlEndWaitTime", &TransChaseByControlEndWaitTime, 0.0f, 10.0f, 0.01f);
  b.Float(u"【%0.3f】[sec]<TransChaseByControlEndReleaseTime", &TransChaseByControlEndReleaseTime, 0.01f, 10.0f,
          0.01f);
  b.Float(u"【%0.3f】[sec]<RotCtrlEndWaitTime", &RotCtrlEndWaitTime, 0.0f, 10.0f, 0.01f);
  b.Float(u"【%0.3f】[sec]<RotCtrlEndReleaseTime", &RotCtrlEndReleaseTime, 0.01f, 10.0f, 0.01f);
  b.Float(u"【%0.3f】[sec]<RotHiSpeedRateIncTime", &RotHiSpeedRateIncTime, 0.01f, 10.0f, 0.01f);

  b.Text(u"---");
  b.Float(u"MaxX【%0.3f】[deg]<RotRange", &RotRange.MaxX, -80 * kDeg, 80 * kDeg, 0.1f * kDeg, kShowDeg);
  b.Float(u"MinX【%0.3f】[deg]<RotRange", &RotRange.MinX, -80 * kDeg, 80 * kDeg, 0.1f * kDeg, kShowDeg);
  // FrameLockOn uses these limits for a target near the camera's rotation centre in height and
  // moves to RotRange as the difference grows.
  b.Float(u"MaxX【%0.3f】[deg]<RotRangeAtLock", &RotRangeAtLock.MaxX, -80 * kDeg, 80 * kDeg, 0.1f * kDeg, kShowDeg);
  b.Float(u"MinX【%0.3f】[deg]<RotRangeAtLock", &RotRangeAtLock.MinX, -80 * kDeg, 80 * kDeg, 0.1f * kDeg, kShowDeg);
  // Begin and End are compared with the height difference to the target, so they take no angle
  // scale. With 1 and 3, a difference of 2 mixes the two ranges half and half.
  b.Float(u"Begin【%0.3f】[deg]<RotRangeLerpHeight", &RotRangeLerpHeight.Begin, 0.0f, 5.0f, 0.1f);
  b.Float(u"End【%0.3f】[deg]<RotRangeLerpHeight", &RotRangeLerpHeight.End, 0.0f, 5.0f, 0.1f);

  b.Text(u"---");
  // RotateByStick turns at these speeds, multiplied by stick tilt and dt, while the high-speed
  // ramp is at 0.
  b.Float(u"X《%0.3f》[deg/sec]<RotSpeed", &RotSpeed.X, 0.0f, 180 * kDeg, kDeg, kShowDeg);
  b.Float(u"Y《%0.3f》[deg/sec]<RotSpeed", &RotSpeed.Y, 0.0f, 180 * kDeg, kDeg, kShowDeg);
  b.Float(u"X【%0.3f】[deg/sec]<RotSpeedMin", &RotSpeedMin.X, 0.0f, 360 * kDeg, kDeg, kShowDeg);
  b.Float(u"Y【%0.3f】[deg/sec]<RotSpeedMin", &RotSpeedMin.Y, 0.0f, 360 * kDeg, kDeg, kShowDeg);
  b.Float(u"X【%0.3f】[deg/sec]<RotSpeedMax", &RotSpeedMax.X, 0.0f, 360 * kDeg, kDeg, kShowDeg);
  b.Float(u"Y【%0.3f】[deg/sec]<RotSpeedMax", &RotSpeedMax.Y, 0.0f, 360 * kDeg, kDeg, kShowDeg);
  b.Float(u"X《%0.3f》[deg/sec]<RotHiSpeed", &RotHiSpeed.X, 0.0f, 720 * kDeg, kDeg, kShowDeg);
  // The yaw speed at the full end of the ramp; between the ends it is mixed with RotSpeed.Y.
  b.Float(u"Y《%0.3f》[deg/sec]<RotHiSpeed", &RotHiSpeed.Y, 0.0f, 720 * kDeg, kDeg, kShowDeg);
  b.Float(u"X【%0.3f】[deg/sec]<RotHiSpeedMin", &RotHiSpeedMin.X, 0.0f, 720 * kDeg, kDeg, kShowDeg);
  b.Float(u"Y【%0.3f】[deg/sec]<RotHiSpeedMin", &RotHiSpeedMin.Y, 0.0f, 720 * kDeg, kDeg, kShowDeg);
  b.Float(u"X【%0.3f】[deg/sec]<RotHiSpeedMax", &RotHiSpeedMax.X, 0.0f, 720 * kDeg, kDeg, kShowDeg);
  b.Float(u"Y【%0.3f】[deg/sec]<RotHiSpeedMax", &RotHiSpeedMax.Y, 0.0f, 720 * kDeg, kDeg, kShowDeg);
  b.ShowFloat(u"《%0.3f》<OptionRotSpeedRate", &OptionRotSpeedRate);

  b.Text(u"---");
  // The limits keep the sine well away from zero, since RotateByStick divides by it; the cosine of
  // the same angle decides how sideways a tilt must be for high speed.
  b.Float(u"【%0.3f】[deg]<DirectPitchAng", &DirectPitchAng, 10 * kDeg, 80 * kDeg, kDeg, kShowDeg);
  b.Float(u"【%0.3f】<DirectPitchRate", &DirectPitchRate, 0.01f, 1.0f, 0.01f);

  b.Text(u"---");
  // Also sets how fast UpdateFrontTurn closes in on its goal.
  b.Float(u"【%0.3f】<LockRotChaseRate", &LockRotChaseRate, 0.01f, 1.0f, 0.01f);
  // A dead zone for lock-on: while the goal is within this combined angle, the view keeps the
  // direction from the fulcrum. At 0 there is no dead zone.
  b.Float(u"【%0.3f】<LockRotChasePlayAng", &LockRotChasePlayAng, 0.0f, 50 * kDeg, 0.1f * kDeg, kShowDeg);
  b.Float(u"【%0.3f】<LockRotXShiftRatio", &LockRotXShiftRatio, 0.0f, 1.0f, 0.01f);
  b.ShowFloat(u"《%0.3f》<ForceFrontLockRemainTime", &ForceFrontLockRemainTime);
  // How long a turn to front resists the stick; once it has run out, stick input ends the turn.
  b.Float(u"【%0.3f】<ForceFrontLockTime", &ForceFrontLockTime, 0.0f, 1.0f, 0.01f);
  b.Switch15(u"【%s】<UpdateTargetRotXByLock", &UpdateTargetRotXByLock);
  b.Switch15(u"【%s】<UpdateTargetRotXByFrontLock", &UpdateTargetRotXByFrontLock);
  // When off, stick input during lock-on is dropped by UpdateHandControl and the nudge is not
  // applied.
  b.Switch15(u"【%s】<ロックカメラ調整が有効か", &EnableLockCamAdjust);
  // The nudge eases toward this maximum times the stick, so a centred stick eases it back toward
  // zero.
  b.Float(u"【%0.3f】[rad]<ロックカメラ調整X軸回転最大値", &LockCamAdjustRotXMax, 0.0f, 50 * kDeg, 0.1f * kDeg, kShowDeg);
  b.Float(u"【%0.3f】[rad]<ロックカメラ調整Y軸回転最大値", &LockCamAdjustRotYMax, 0.0f, 50 * kDeg, 0.1f * kDeg, kShowDeg);
  b.Float(u"【%0.3f】<ロックカメラ調整回転追尾率", &LockCamAdjustRotChaseRate, 0.0f, 1.0f, 0.01f);

  b.Text(u"---");
  // Edits newCameraFlag, which EscapeWall tests first; when off, the wings are not cast and the
  // mode is cleared.
  b.Switch15(u"【%s】<UseEscapeWall", &newCameraFlag);
  b.ShowByte(u"《%d》<IsEscapeWallMode", &IsEscapeWallMode);
  b.ShowFloat(u"《%0.3f》<EscapeWallRotX", &EscapeWallRotX);
  b.ShowFloat(u"《%0.3f》<EscapeWallRotY", &EscapeWallRotY);
  b.Float(u"【%0.3f】[deg/sec]<EscapeWallRotAddX", &EscapeWallRotAddX, 0.0f, 720 * kDeg, kDeg, kShowDeg);
  b.Float(u"【%0.3f】[deg/sec]<EscapeWallRotAddY", &EscapeWallRotAddY, 0.0f, 720 * kDeg, kDeg, kShowDeg);
  b.Float(u"【%0.3f】[deg/sec]<EscapeWallRotMaxX", &EscapeWallRotMaxX, 0.0f, 720 * kDeg, kDeg, kShowDeg);
  // Multiplied by dt to cap one update's turn: 360 degrees per second at dt 1/30 allows 12
  // degrees.
  b.Float(u"【%0.3f】[deg/sec]<EscapeWallRotMaxY", &EscapeWallRotMaxY, 0.0f, 720 * kDeg, kDeg, kShowDeg);
  // The factor on the turn step while no single wing is hit: at 0.5, a step of 8 degrees becomes
  // 4, then 2.
  b.Float(u"【%0.3f】<EscapeWallRotDampRatio", &EscapeWallRotDampRatio, 0.01f, 1.0f, 0.01f);
  // The menu allows 0 and 90, but WingAngle holds the angle in use to 1..89 degrees.
  b.Float(u"【%0.3f】[deg]<EscapeWallWingAngY", &EscapeWallWingAngY, 0.0f, 90 * kDeg, kDeg, kShowDeg);
  b.Float(u"【%0.3f】[m]<EscapeWallWingLen", &EscapeWallWingLen, 0.01f, 10.0f, 0.01f);
  b.Float(u"【%0.3f】[m]<EscapeWallWingRadius", &EscapeWallWingRadius, 0.01f, 1.0f, 0.01f);
  b.Float(u"【%0.3f】[m]<EscapeWallWingSeparate", &EscapeWallWingSeparate, 0.01f, 1.0f, 0.01f);
  // 0 stands for no hit; otherwise a smaller fraction means a nearer wall.
  b.ShowFloat(u"《%0.3f》<EscapeWallWingHitFractionPlus", &EscapeWallWingHitFractionPlus);
  b.ShowFloat(u"《%0.3f》<EscapeWallWingHitFractionMinus", &EscapeWallWingHitFractionMinus);
  b.Switch3(u"【%s】<テリトリ回避を使用するか", &UseTerritoryAvoid);
  // Has no effect while UseTerritoryAvoid is off, because AvoidTerritory returns before it draws.
  b.Switch3(u"【%s】<テリトリ回避範囲を表示するか", &DispTerritoryAvoid);

  b.Text(u"---");
  // Ids from strongest to weakest: this one, the boss id during a boss lock, the event id, the map
  // id. For boss and event, the id set here beats the one requested through GameMan.
  b.Int(u"【%d】<ロックカメラパラムID(-1:デフォルト)", &LockCamParamId);
  b.Int(u"【%d】<イベント指定ロックカメラパラムID(-1:デフォルト)", &EventLockCamParamId);
  b.Int(u"【%d】<ボスロック用ロックカメラパラムID(-1:デフォルト)", &BossLockCamParamId);
  b.ShowInt(u"《%d》<マップ指定ロックカメラパラムID(-1:デフォルト)", &MapLockCamParamId);
  // 0 freezes the blended fields and 1 takes the row's values in one update.
  b.Float(u"【%0.3f】<ロックカメラパラム補間率(0.0～1.0)", &LockCamParamLerpRate, 0.0f, 1.0f, 0.01f);

  b.Text(u"---");
  b.ShowFloat(u"《%0.3f》<RotCtrlRate", &RotCtrlRate);
  b.ShowFloat(u"《%0.3f》<RotCtrlEndWaitRemainTime", &RotCtrlEndWaitRemainTime);
  b.ShowFloat(u"《%0.3f》<RotHiSpeedRate", &RotHiSpeedRate);
  b.ShowByte(u"《%d》<ResetRequest", &ResetRequest);
  // SelectAngles clears this once it has used ResetCamRotX and ResetCamRotY.
  b.ShowByte(u"《%d》<ResetCamRot", &ResetCamRot);
  b.ShowFloat(u"《%0.3f》<CamRotX", &CamRotX);
  b.ShowFloat(u"《%0.3f》<ResetCamRotX", &ResetCamRotX);
  b.ShowFloat(u"《%0.3f》<ResetCamRotY", &ResetCamRotY);
  b.ShowFloat(u"《%0.3f》<TargetRotX", &TargetRotX);
  b.ShowFloat(u"《%0.3f》<TransChaseByControlEndRate", &TransChaseByControlEndRate);
  b.ShowFloat(u"《%0.3f》<TransChaseByControlEndWaitRemainTime", &TransChaseByControlEndWaitRemainTime);
  b.ShowByte(u"《%d》<IsHandControl", &IsHandControl);

  b.Text(u"---");
  b.Switch15(u"EnableDbgDisp:【%s】", &EnableDbgDisp);
  b.Switch15(u"EnableChrFollowCam:【%s】", &EnableChrFollowCam);
  b.Switch15(u"EnableDbgDispForEscapeWallWing:【%s】", &EnableDbgDispForEscapeWallWing);
  b.Switch15(u"【%s】<マップ指定のカメラモードパラムが有効か", &EnableMapCamModeParam);
  b.Switch15(u"【%s】<カメラ高自動調整が有効か", &EnableCamHeightAutoAdjust);
}

// The two switches are independent, so the wings can be drawn without the rest.
void ChrExFollowCam::DrawDebug() {
  FollowCamLinks& links = GetFollowCamLinks();
  const Vec4 yellow = {0.5f, 0.5f, 0.0f, 0.2f};
  const Vec4 purple = {0.5f, 0.0f, 0.5f, 0.2f};
  const auto colours = [&links](const Vec4& primary, const Vec4& secondary) {
    links.DrawSetPrimaryColor(primary);
    links.DrawSetSecondaryColor(secondary);
  };
  if (EnableDbgDisp) {
    links.DrawReset();
    links.DrawAxes(ChrMtx);
    colours(yellow, purple);
    links.DrawSphere(PivotPos, 0.025f);
    colours(yellow, purple);
    links.DrawSphere(FulcrumPos, 0.05f);
    colours({0.0f, 0.5f, 0.5f, 0.2f}, yellow);
    links.DrawSphere(CamPosTarget, 0.05f);
    colours(yellow, purple);
    Plane planes[6];
    ZarnPersCam::GetViewFrustumPlanes(planes, this);
    links.DrawFrustum(planes, world_);
    links.DrawAxes(world_);
  }
  if (EnableDbgDispForEscapeWallWing) {
    links.DrawReset();
    Vec4 oPlus, vPlus, oMinus, vMinus;
    // Laid out from the present CamPosTarget, which EscapeWall may have turned after its casts, so
    // a drawn wing can differ slightly from the one that was cast.
    GetWings(&oPlus, &vPlus, &oMinus, &vMinus);
    // Blue while the mode is off, whatever was hit. Otherwise red for a free wing, yellow when
    // this wing alone is hit and grey when both are.
    const auto wingColour = [this](tl_float32 own, tl_float32 other) -> Vec4 {
      if (!IsEscapeWallMode) return {0.0f, 0.0f, 0.5f, 0.2f};
      if (own == 0.0f) return {0.5f, 0.0f, 0.0f, 0.2f};
      return other != 0.0f ? Vec4{0.5f, 0.5f, 0.5f, 0.2f} : Vec4{0.5f, 0.5f, 0.0f, 0.2f};
    };
    const auto wing = [&](const Vec4& o, const Vec4& v, const Vec4& colour) {
      colours(colour, colour);
      // Drawn at full length even when the cast stopped early.
      links.DrawCylinder(o, {o.x + v.x, o.y + v.y, o.z + v.z, 1.0f}, EscapeWallWingRadius);
    };
    wing(oPlus, vPlus, wingColour(EscapeWallWingHitFractionPlus, EscapeWallWingHitFractionMinus));
    wing(oMinus, vMinus, wingColour(EscapeWallWingHitFractionMinus, EscapeWallWingHitFractionPlus));
  }
}

}  // namespace NS_ZARN
