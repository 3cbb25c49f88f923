// The over-the-shoulder camera of the aiming posture (ChrAimCam) and the ballista's zoom
// camera (BallistaAimCam). The player camera controller owns both.
//
// The aim camera turns with the manipulator's camera input at speeds set by the camera
// speed option, zooms between two fields of view with the pad's two zoom buttons, sits at
// a zoom-dependent offset from the character (right, up, ahead, back), smooths its
// position per camera axis and hands the character the direction to a target point far
// along its view axis. Rates are fractions per update (tied to the fixed 1/30 s step).
// Main thread only; neither camera records HG commands here.
#pragma once

#include "Math/MathTypes.h"
#include "Source/Camera/Follow/ChrExFollowCam.h"
#include "Source/Camera/ZarnHgCam.h"

namespace NS_ZARN {

class ChrCamChr;
class DbgMenuNode;
struct ChrCamRendFields;

class ChrAimCam : public DebugNodeCam {
  TL_DECLARE_RUNTIME_CLASS();

 public:
  ChrAimCam();

  // The per-frame update (Algorithms of the aim camera); without a character only the
  // turning speeds are recomputed.
  void UpdateAim(tl_float32 dt, ChrCamChr* chr);
  // The node "ChrAimCam" under the parent (a node built before is removed first);
  // nothing without a parent.
  void SetupDbgMenu(DbgMenuNode* parent);

  // The pitch and yaw from the pivot (aim matrix row 3) to the target point.
  tl_float32 GetTargetPitch() const;
  tl_float32 GetTargetYaw() const;
  // The camera origin for the aim matrix, pivot and zoom rate given (the current ones
  // by default).
  void GetOrigin(Vec4* out) const;
  void GetOriginFor(const Mtx44& aim, const Vec4& offset, Vec4* out) const;
  // The fixed aim matrix for (pitch, yaw) at a position: the default zoomed-in origin
  // with no ahead component. The character aims with it when no aim-camera matrix is
  // valid. The float argument has no effect.
  static void MakeAimMatrix(const Vec4& angles, const Vec4& position, Mtx44* out, tl_float32 unused = 0.0f);

  // The three turning speeds from OptionRotSpeedRate.
  void UpdateRotSpeed();

  Mtx44 AimMtx;  // rotation rows 0-2, row 3 the pivot
  Vec4 TargetPos;
  Vec4 ZoomInOrg;   // x right, y up, z ahead, w back
  Vec4 ZoomOutOrg;
  Vec4 BlendRateP;  // per camera axis: an error on the axis' positive side
  Vec4 BlendRateM;  // negative side
  tl_float32 RotRageMaxX;  // degrees
  tl_float32 RotRageMinX;
  tl_float32 ChrTargetDist;
  FollowCamPairXY RotSpeed;  // rad/s
  FollowCamPairXY RotSpeedMin;
  FollowCamPairXY RotSpeedMax;
  FollowCamPairXY RotHiSpeed;
  FollowCamPairXY RotHiSpeedMin;
  FollowCamPairXY RotHiSpeedMax;
  tl_float32 OptionRotSpeedRate;
  tl_float32 ZoomInFovY;
  tl_float32 ZoomOutFovY;
  tl_float32 ZoomRate;  // 0 zoomed in, 1 zoomed out
  tl_float32 ZoomRateNormalMin;
  tl_float32 ZoomSpeed;
  bool ResetRequest;
  tl_float32 RotX;  // pitch, positive looks down
  tl_float32 RotY;  // yaw
  bool UseHandedAngles;
  tl_float32 HandedRotX;
  tl_float32 HandedRotY;
  // Shown and tweakable; no operation reads them.
  tl_float32 DirectPitchAng;
  tl_float32 DirectPitchRate;
  tl_float32 CamTurnBaseRotY;
  tl_float32 CamTurnRate;
  tl_float32 CamTurnRateIncTime;
  tl_float32 InBloomBegin;
  tl_float32 InBloomEnd;
  tl_float32 InBloomPow;
  tl_float32 OutBloomBegin;
  tl_float32 OutBloomEnd;
  tl_float32 OutBloomPow;
  bool IsPadControl;  // the camera-input flag
  Vec4 TmpTgtAng;
  Vec4 TmpChrAng;
  Vec4 TmpCamAng;
};

class BallistaAimCam : public DebugNodeCam {
  TL_DECLARE_RUNTIME_CLASS();

 public:
  BallistaAimCam();

  // Zoom by the zoom input, clamped to [0, 1]; the field of view follows; a pending reset
  // is cleared and zooms out from the next update.
  void UpdateZoom();
  void WriteBloomParams(ChrCamRendFields* out) const;
  void SetupDbgMenu(DbgMenuNode* parent);

  tl_float32 ZoomInFovY;
  tl_float32 ZoomOutFovY;
  tl_float32 ZoomRate;
  tl_float32 ZoomSpeed;
  bool ResetRequest;
  tl_float32 InBloomBegin;
  tl_float32 InBloomEnd;
  tl_float32 InBloomPow;
  tl_float32 OutBloomBegin;
  tl_float32 OutBloomEnd;
  tl_float32 OutBloomPow;
};

// The fall camera: perspective defaults and an enable byte. Made and destroyed with the
// controller; nothing updates or applies it.
class FallDieCam : public DebugNodeCam {
  TL_DECLARE_RUNTIME_CLASS();

 public:
  FallDieCam() {}
  bool Enable = true;
};

}  // namespace NS_ZARN
