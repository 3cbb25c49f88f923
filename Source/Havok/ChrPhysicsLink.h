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

  // ---- map objects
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
