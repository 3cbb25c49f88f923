// What the physics code asks of the game's characters, map hit parts and map objects,
// and the touch reactions it triggers: one narrow interface that the character code
// installs once (tests install fakes). Field instances are passed as their owner
// pointers, as physics instances keep them: a map hit part (HitIns), a character
// (ChrIns) or a map object (ObjIns).
//
// Without an installed link the physics code touches nothing: every query answers no.
#pragma once

#include "ClassLibrary/Core/Kernel/TLTypes.h"

namespace NS_ZARN {

class ChrPhysicsLink {
 public:
  // Kinds of field instances.
  static constexpr tl_int32 kFieldMapHit = 0;
  static constexpr tl_int32 kFieldCharacter = 1;
  static constexpr tl_int32 kFieldMapObject = 2;

  virtual ~ChrPhysicsLink() {}

  // The field instance's own kind (kFieldMapHit, kFieldCharacter, kFieldMapObject).
  virtual tl_int32 GetFieldKind(void* field) = 0;

  // ---- characters
  virtual bool IsPlayer(void* chr) = 0;
  // CHR_TYPE.
  virtual tl_int32 GetChrType(void* chr) = 0;
  // The pair rule of two present characters (the physics code answers true itself when
  // either is missing).
  virtual bool PassThroughRule(void* first, void* second) = 0;
  // Queues a touch event; true when the hit's parameter kind is 11.
  virtual bool CanTouchMapHit(void* hit, void* chr) = 0;
  // Queues a touch event; for parameter kind 11 the active manipulator hears of it.
  virtual void TouchMapHit(void* hit, void* chr) = 0;
  // The character contact reaction of chr touching `touched`.
  virtual void TouchCharacter(void* chr, void* touched) = 0;
  // The yes/no query of the character's active manipulator (false without one).
  virtual bool ManipulatorAnswersYes(void* chr) = 0;
  // Sets the flag of the character's controller state that records a push by a
  // manipulator.
  virtual void SetPushedByManipulator(void* chr) = 0;
  // Stores the object's enabled state and world position in the character's
  // touched-object record.
  virtual void UpdateTouchedObjectRecord(void* chr, void* obj) = 0;

  // The interval query: 0 for a character stepped every frame, its update interval, or
  // -1 for one not driven locally.
  virtual tl_int32 GetUpdateInterval(void* chr) = 0;
  // Whether the character's controller runs in its ragdoll-driven mode.
  virtual bool IsRagdollDriven(void* chr) = 0;
  // The pending floor refresh: whether one is pending, clearing it, and letting the
  // character run it (it calls HavokChara::RefreshFloor).
  virtual bool HasPendingFloorRefresh(void* chr) = 0;
  virtual void ClearPendingFloorRefresh(void* chr) = 0;
  virtual void RunPendingFloorRefresh(void* chr) = 0;
  // Clears the per-frame contact flags before a detection sweep.
  virtual void ClearContactFlags(void* chr) = 0;
  // The character's own conditions for touched hit parts of kinds 13, 14 and 15 (its
  // debug placement, its state and its queries); kinds 17, 20, 21 and 23 are always
  // taken and the others never, without asking.
  virtual bool AcceptsHitPart(void* chr, void* hit) = 0;
  // Appends the part to the character's touched-hit list.
  virtual void AppendTouchedHit(void* chr, void* hit) = 0;

  // ---- the world character manager
  // A pushing character (creation flags bit 0) was updated this frame.
  virtual bool WasPushingCharacterUpdated() = 0;

  // ---- map hit parts
  // The part's kind number (kind 12 is a wall contact).
  virtual tl_int32 GetHitPartKind(void* hit) = 0;

  // ---- map objects
  // The hit material of the object's parameter row (signed 16-bit; -1 without a row).
  virtual tl_int16 GetObjectHitMaterial(void* obj) = 0;
  // Flag bit 0 set and bit 1 clear.
  virtual bool IsObjectEnabled(void* obj) = 0;
  // Flag bit 3, or bit 6 of the second flag byte.
  virtual bool ObjectReactsToTouch(void* obj) = 0;
  // The object's touch reaction (ObjIns::OnTouched).
  virtual void OnObjectTouched(void* obj) = 0;
};

// The installed link (null: none). Installed before characters are made, removed after
// the last is gone.
void SetChrPhysicsLink(ChrPhysicsLink* link);
ChrPhysicsLink* GetChrPhysicsLink();

}  // namespace NS_ZARN
