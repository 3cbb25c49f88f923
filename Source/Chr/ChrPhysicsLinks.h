// The characters' side of the physics code's questions (ChrPhysicsLink): the proxy
// listener's kinds, players, CHR_TYPE, the pass-through pair rule, the map hit touches,
// the character contacts and the touched-hit list, answered by the real characters.
// What no character service keeps yet answers as if it were absent: no manipulator
// push query, no touched-object record or map object reactions, no pending floor
// refresh, no ragdoll-driven mode, no pushing character.
#pragma once

#include "Source/Havok/ChrPhysicsLink.h"

namespace NS_ZARN {

class ChrInsPhysicsLink : public ChrPhysicsLink {
 public:
  tl_int32 GetFieldKind(void* field) override;
  bool IsPlayer(void* chr) override;
  tl_int32 GetChrType(void* chr) override;
  // True unless the second is a player and the first is not; then the player's contact
  // entry of the first decides (no entry yet: true).
  bool PassThroughRule(void* first, void* second) override;
  bool CanTouchMapHit(void* hit, void* chr) override;
  void TouchMapHit(void* hit, void* chr) override;
  void TouchCharacter(void* chr, void* touched) override;
  bool ManipulatorAnswersYes(void* chr) override;
  void SetPushedByManipulator(void* chr) override;
  void UpdateTouchedObjectRecord(void* chr, void* obj) override;
  tl_int32 GetUpdateInterval(void* chr) override;
  bool IsRagdollDriven(void* chr) override;
  bool HasPendingFloorRefresh(void* chr) override;
  void ClearPendingFloorRefresh(void* chr) override;
  void RunPendingFloorRefresh(void* chr) override;
  void ClearContactFlags(void* chr) override;
  bool AcceptsHitPart(void* chr, void* hit) override;
  void AppendTouchedHit(void* chr, void* hit) override;
  bool WasPushingCharacterUpdated() override;
  tl_int32 GetHitPartKind(void* hit) override;
  tl_int16 GetObjectHitMaterial(void* obj) override;
  bool IsObjectEnabled(void* obj) override;
  bool ObjectReactsToTouch(void* obj) override;
  void OnObjectTouched(void* obj) override;
};

// The program's link (installed by InstallChrProgramLinks).
ChrInsPhysicsLink& GetChrInsPhysicsLink();

}  // namespace NS_ZARN
