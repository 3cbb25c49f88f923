// A stand-in for the game's characters, map hits and objects behind ChrPhysicsLink:
// each is a Field with the answers the physics code asks for; the reactions are
// logged in order.
#pragma once

#include <string>
#include <vector>

#include "Source/Havok/ChrPhysicsLink.h"

namespace havoktest {

using NS_ZARN::ChrPhysicsLink;

// A stand-in for characters, map hits and objects: a name, a field kind and the
// answers the physics code asks for.
struct Field {
  // Goes into the log entries, so two fields in one test need different names to be told apart.
  std::string name;
  // Defaults to a character; a map hit or an object has to set its kind.
  tl_int32 kind = ChrPhysicsLink::kFieldCharacter;
  bool player = false;
  tl_int32 chrType = 0;
  // The answer CanTouchMapHit gives for this hit.
  bool hitKind11 = false;
  bool enabled = false;
  bool reacts = false;
  bool manipulatorYes = false;
  tl_int32 updateInterval = 0;
  bool ragdollDriven = false;
  // ClearPendingFloorRefresh lowers this flag, RunPendingFloorRefresh does not.
  bool floorRefreshPending = false;
  tl_int32 hitPartKind = 0;
  bool acceptsHitParts = false;
  // With the default of -1 the floor test expects material 0, the same as for a value of 0.
  tl_int16 objectHitMaterial = -1;
};

// Answers questions from the Field it is handed and appends reactions to calls. Two questions,
// PassThroughRule and CanTouchMapHit, are logged as well, so a test that compares the whole log
// clears it first.
class FakeLink : public ChrPhysicsLink {
 public:
  tl_int32 GetFieldKind(void* f) override { return F(f).kind; }
  bool IsPlayer(void* c) override { return F(c).player; }
  tl_int32 GetChrType(void* c) override { return F(c).chrType; }
  // Gives the same answer for whatever pair it is asked about; the log keeps the order in which
  // the two were passed.
  bool PassThroughRule(void* first, void* second) override {
    calls.push_back("rule " + F(first).name + "," + F(second).name);
    return ruleAnswer;
  }
  bool CanTouchMapHit(void* hit, void* chr) override {
    calls.push_back("can-touch " + F(hit).name + "," + F(chr).name);
    return F(hit).hitKind11;
  }
  void TouchMapHit(void* hit, void* chr) override { calls.push_back("touch-hit " + F(hit).name + "," + F(chr).name); }
  void TouchCharacter(void* c, void* t) override { calls.push_back("touch-chr " + F(c).name + "," + F(t).name); }
  bool ManipulatorAnswersYes(void* c) override { return F(c).manipulatorYes; }
  void SetPushedByManipulator(void* c) override { calls.push_back("pushed " + F(c).name); }
  void UpdateTouchedObjectRecord(void* c, void* o) override {
    calls.push_back("record " + F(c).name + "," + F(o).name);
  }
  bool IsObjectEnabled(void* o) override { return F(o).enabled; }
  bool ObjectReactsToTouch(void* o) override { return F(o).reacts; }
  void OnObjectTouched(void* o) override { calls.push_back("on-touched " + F(o).name); }
  tl_int32 GetUpdateInterval(void* c) override { return F(c).updateInterval; }
  bool IsRagdollDriven(void* c) override { return F(c).ragdollDriven; }
  bool HasPendingFloorRefresh(void* c) override { return F(c).floorRefreshPending; }
  void ClearPendingFloorRefresh(void* c) override {
    F(c).floorRefreshPending = false;
    calls.push_back("refresh-cleared " + F(c).name);
  }
  void RunPendingFloorRefresh(void* c) override { calls.push_back("refresh-run " + F(c).name); }
  void ClearContactFlags(void* c) override { calls.push_back("contact-flags " + F(c).name); }
  // The answer belongs to the hit, and the character is ignored.
  bool AcceptsHitPart(void*, void* hit) override { return F(hit).acceptsHitParts; }
  void AppendTouchedHit(void* c, void* hit) override { calls.push_back("touched-hit " + F(c).name + "," + F(hit).name); }
  bool WasPushingCharacterUpdated() override { return pushingUpdated; }
  tl_int32 GetHitPartKind(void* hit) override { return F(hit).hitPartKind; }
  tl_int16 GetObjectHitMaterial(void* o) override { return F(o).objectHitMaterial; }
  // One answer for the whole link, not one per character.
  bool pushingUpdated = false;

  // An unchecked cast: each pointer given to the link must be the address of a Field, and null
  // must not come here, since the result is a reference that gets read at once.
  static Field& F(void* p) { return *static_cast<Field*>(p); }
  bool ruleAnswer = true;
  // Grows through a whole test; nothing in the link empties it.
  std::vector<std::string> calls;
};

}  // namespace havoktest
