// The controller of non-player characters: the walk and turn animators chosen by the
// enemy's NPC parameters, turning by the turn animator, moving by the walk animator,
// and one foot solver per leg chain of the ragdoll parameter data.
#pragma once

#include "Source/Chr/ChrCtrl.h"

namespace NS_ZARN {

class ChrFootIk;
class EnemyTurnAnimBase;
struct NpcParamRef;

class EnemyCtrl : public ChrCtrl {
  TL_DECLARE_RUNTIME_CLASS();

 public:
  EnemyCtrl() = default;
  ~EnemyCtrl() override;

  // Made for an enemy of map kind 2 or 7 (null for other kinds).
  static EnemyCtrl* Create(ChrIns* enemy, tl_int32 mapKind, const tl_wchar* ctrlName, ChrManipulator* manipulator);

  void Setup() override;
  void Release() override;
  void SetMoveParamIndex(tl_int32 index, tl_float32 blendRate) override;
  Vec4 GetFaceDirection() const override;
  bool IsTurnAnimActive() const override { return false; }
  ChrWalkAnim* CreateWalkAnim() override;
  void UpdateMoveAndTurn(tl_float32 dt, const Vec4& move, const Vec4& look, const Vec4& lookTarget,
                         const Vec4& targetAngles, bool moveAllowed, bool turnAllowed, bool networkDriven) override;
  void ApplyWalkRotation(Vec4* v) override;
  tl_float32 UpdateFoot(tl_float32 dt, void* pose, const Vec4& angles) override;
  void OnWarpDown() override {}
  tl_float32 GetNetTurnFactor() const override;
  void SetManipulatorDefault(const tl_wchar* ctrlName, ChrManipulator* m) { SetManipulator(ctrlName, m, 12, 1); }

  // ---- members, in declared order
  const NpcParamRef* npcParamRef = nullptr;
  EnemyTurnAnimBase* turnAnim = nullptr;
  void* lookAtCtrl = nullptr;  // made outside the controller; not built yet
  ChrFootIk** footSolvers = nullptr;
  tl_float32* footErrors = nullptr;
  tl_uint8* footHits = nullptr;
  tl_uint8 legCount = 0;
  tl_float32 footCorrection = 0.0f;

 private:
  void CleanupEnemyParts();
};

}  // namespace NS_ZARN
