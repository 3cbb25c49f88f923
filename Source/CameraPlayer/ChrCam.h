// The camera the player sees while playing in the world: a perspective camera whose
// matrix and projection come from a small state machine over its sub-cameras.
//
//   mode 0  follow           the follow camera (ChrExFollowCam)
//   mode 1  blend to aim     follow (weight w) blended with the aim camera (1 - w)
//   mode 2  aim              the aim camera (ChrAimCam)
//   mode 3  blend to follow  aim (weight w) blended with the follow camera (1 - w)
//   mode 4  fall             its own fall placement: the height kept, a tenth of the
//                            horizontal gap to the character closed per update
//
// Blends run from w = 1 to 0 over the blend time (w falls by dt / blend time per
// update); turning aim on or off during a blend reverses it with 1 - w. The fall mode
// holds while the world's fall flag is set and is left straight into follow or aim.
//
// Once a frame the in-world step stores the map's lock-camera id, updates the
// controller with the focus character, writes the aim-view ring values, copies the
// controller into the camera manager's view camera and runs the look-point check and the
// follow camera's debug drawing. The controller writes back the manipulator's camera
// angles, the aim-camera matrix on the character and the menu manager's aim-view flags.
// The lock-on manager hands it the locked target, a turn to the front and resets. The
// controller itself never has an HG entity. Main thread only.
//
// The ballista view: while the program-wide ballista request is set for a frame the
// ballista camera's zoom view is shown (nothing in the game sets the request yet).
#pragma once

#include "Math/MathTypes.h"
#include "Source/Camera/ZarnHgCam.h"

namespace NS_ZARN {

class BallistaAimCam;
class ChrAimCam;
class ChrCamChr;
class ChrExFollowCam;
class ChrIns;
class DbgMenuNode;
class FallDieCam;
class ZarnPhysWorld;
struct ChrCamRendFields;

class ChrCam : public DebugNodeCam {
  TL_DECLARE_RUNTIME_CLASS();

 public:
  enum Mode : tl_int32 { kFollow = 0, kBlendToAim = 1, kAim = 2, kBlendToFollow = 3, kFall = 4 };

  // The program-wide ballista request (cleared at construction and at the end of every
  // update) and the ballista base matrix (identity at construction).
  static bool ballistaRequest;
  static Mtx44 ballistaBaseMatrix;

  // Makes the four sub-cameras (16-byte aligned, from the default heap).
  ChrCam();
  // Destroys the ballista, fall, aim and follow cameras, detaches the debug node.
  ~ChrCam() override;

  // The node "ChrCam" offered to the parent; kept only when the parent takes it. Built
  // once (nothing while a node exists).
  void SetupDbgMenu(DbgMenuNode* parent);

  // The per-frame update. chr may be null: nothing of the character is read or written
  // and the mode stays.
  void UpdateCamera(tl_float32 dt, ChrCamChr* chr, ZarnPhysWorld* world, bool cameraInput);
  // The same for a character instance (served through ChrInsCamChr).
  void UpdateCamera(tl_float32 dt, ChrIns* chr, ZarnPhysWorld* world, bool cameraInput);
  void WriteAimBlurParams(ChrCamRendFields* rend) const;
  void UpdateLookPoint(ChrCamRendFields* rend);
  void PostUpdateFollowCam();
  void GetLookPoint(Vec4* out) const { *out = lookPoint_; }
  bool IsLookPointValid() const { return lookPointValid_; }
  void SetFollowLockParamId(tl_int32 id);
  // The manipulator's camera angles from the controller's forward row; nothing without
  // a character.
  void WriteControllerAngles(ChrCamChr* chr) const;

  // ---- requests from the in-world step and the lock-on manager, taken by the next update
  void RequestReset() { resetRequest_ = true; }
  void SetLockOnTarget(const Vec4& position, bool boss) {
    lockOnTarget_ = position;
    lockOn_ = true;
    bossLock_ = boss;
  }
  void RequestFrontTurn() { frontTurnRequest_ = true; }

  // ---- state
  tl_int32 GetMode() const { return mode_; }
  void SetMode(tl_int32 mode) { mode_ = mode; }
  tl_float32 GetBlendWeight() const { return blendWeight_; }
  void SetBlendWeight(tl_float32 w) { blendWeight_ = w; }
  tl_float32 GetBlendTime() const { return blendTime_; }
  void SetBlendTime(tl_float32 t) { blendTime_ = t; }
  bool IsResetRequested() const { return resetRequest_; }
  bool IsBallistaActive() const { return ballistaActive_; }
  ChrExFollowCam* GetFollowCam() const { return followCam_; }
  ChrAimCam* GetAimCam() const { return aimCam_; }
  FallDieCam* GetFallCam() const { return fallCam_; }
  BallistaAimCam* GetBallistaCam() const { return ballistaCam_; }

 private:
  void HandFollowAnglesToAim();
  void HandAimAnglesToFollow();
  void HandFollowItsOwnAngles();
  void ChooseMode(bool fall, bool aiming);
  void UpdateFall(ChrCamChr* chr);
  void UpdateBallista();
  void WriteMenuFlags(ChrCamChr* chr, bool aimView);

  ChrExFollowCam* followCam_ = nullptr;
  ChrAimCam* aimCam_ = nullptr;
  FallDieCam* fallCam_ = nullptr;
  BallistaAimCam* ballistaCam_ = nullptr;
  bool resetRequest_ = true;
  tl_int32 mode_ = kFollow;
  tl_float32 blendWeight_ = 0.0f;
  tl_float32 blendTime_ = 0.2f;
  Vec4 lockOnTarget_ = {0.0f, 0.0f, 0.0f, 1.0f};
  bool lockOn_ = false;
  bool bossLock_ = false;
  bool frontTurnRequest_ = false;
  bool ballistaActive_ = false;
  Vec4 lookPoint_ = {0.0f, 0.0f, 0.0f, 0.0f};
  bool lookPointValid_ = false;
};

}  // namespace NS_ZARN
