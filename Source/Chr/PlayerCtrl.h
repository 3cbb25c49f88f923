// The controller of player characters, the local player and the others: twenty fixed
// MoveParam ids feed the humanoid walk animator and the body and bow turn animators;
// it turns and moves the player, performs the turn-backs, applies the automatic timed
// turn the player instance asks for, and keeps both feet on the ground with two foot
// solvers over the named leg bones.
#pragma once

#include "Source/Chr/ChrCtrl.h"

namespace NS_ZARN {

class ArrowTurnAnim;
class ChrFootIk;
class TurnAnim;
class WalkAnim_Twist;

class PlayerCtrl : public ChrCtrl {
  TL_DECLARE_RUNTIME_CLASS();

 public:
  PlayerCtrl();
  ~PlayerCtrl() override;

  // Made for a player instance with its manipulator and set-up value, named "c0000".
  static PlayerCtrl* Create(ChrIns* player, ChrManipulator* manipulator, tl_int32 setupValue);

  void Setup() override;
  void Release() override;
  void ResetPosition() override;
  void ReloadMoveParam() override;
  void SetMoveParamIndex(tl_int32 index, tl_float32 blendRate) override;
  Vec4 GetAutoTurn(tl_float32 dt, bool turnAllowed) override;
  bool IsTurnAnimActive() const override;
  ChrWalkAnim* CreateWalkAnim() override;
  void UpdateMoveAndTurn(tl_float32 dt, const Vec4& move, const Vec4& look, const Vec4& lookTarget,
                         const Vec4& targetAngles, bool moveAllowed, bool turnAllowed, bool networkDriven) override;
  void ApplyWalkRotation(Vec4* v) override;
  tl_float32 UpdateFoot(tl_float32 dt, void* pose, const Vec4& angles) override;
  void OnWarpDown() override;
  void BuildDebugMenu(DbgMenuNode* node) override;
  void RefreshDebugMenu() override;
  void DrawDebug() override;
  bool IsRecording() const override { return recording; }
  tl_int32 GetRecordFileNumber() const override { return recordFileNumber; }
  void SetManipulatorDefault(const tl_wchar* ctrlName, ChrManipulator* m, tl_int32 value);

  // Hands one MoveParam row (and its linked row) to the walk and turn animators.
  void ApplyMoveParams(tl_int32 id);
  WalkAnim_Twist* GetWalk() const;
  // While the bow is aimed.
  bool IsAiming() const;
  // The foot-placement blend sync of the drawing step.
  void SyncFootBlend();

  // ---- members, in declared order
  tl_int32 setupValue = 0;
  TurnAnim* bodyTurnAnim = nullptr;
  ArrowTurnAnim* aimTurnAnim = nullptr;
  ChrFootIk* rightFootIk = nullptr;
  ChrFootIk* leftFootIk = nullptr;
  tl_float32 footCorrection = 0.0f;
  tl_int16 rightFootBone = -1;
  tl_int16 leftFootBone = -1;
  bool recording = false;
  tl_int32 recordFileNumber = 0;
  bool footIkUseProxy = true;
  tl_float32 footIkNoHitDamping = 0.6f;
  tl_int32 footIkBlendType = 0;

 private:
  void CleanupPlayerParts();
  DbgMenuStaticLabelNode* recordPage_ = nullptr;
  DbgMenuStaticLabelNode* footPage_ = nullptr;
};

}  // namespace NS_ZARN
