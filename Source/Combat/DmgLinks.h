// The damage manager's gates to what it hits and to neighbours not built yet. Each
// base answers as the program does while the neighbour is absent; tests install
// recorders. Installed gates are not owned.
//
//   DmgChrLinks    the hit reactions and queries of characters and their controllers
//                  that the character classes do not offer yet (only OnHitRecord and
//                  the dummy-polygon query exist there, and the base uses them)
//   DmgFieldLinks  handle lookup; map objects, bullets and map collision parts; the
//                  event system's hit records; the global "All No Hit" switch
//   DmgDebugDraw   the debug shapes and texts (the program draws them with EzDraw)
#pragma once

#include "ClassLibrary/Core/Kernel/TLTypes.h"
#include "Math/MathTypes.h"

namespace NS_ZARN {

class ChrIns;
class FieldInsBase;
struct AttackHitInfo;

class DmgChrLinks {
 public:
  virtual ~DmgChrLinks() {}
  // Up to maxCount world matrices of the dummy polygons with the id (rows: X, Y, Z axes,
  // then the position); the count written. The base asks the character's model.
  virtual tl_int32 GetDmyPolyMatrices(ChrIns* chr, Mtx44* out, tl_int32 id, tl_int32 reference, bool bodyFlag,
                                      tl_int32 maxCount);
  virtual bool IsPlayer(ChrIns* chr);
  virtual bool IsLocalPlayer(ChrIns* chr);
  // The character's "No Hit" flag (bit 7 of its debug flag byte).
  virtual bool IsNoHit(ChrIns* chr);
  // Bit 0 of the character's part-flag entry of the part; false without a table. The
  // base is the character's own answer (ChrIns::IsFlaggedPart).
  virtual bool IsFlaggedPart(ChrIns* chr, tl_int32 part);
  // The world position (w 1).
  virtual void GetPosition(ChrIns* chr, Vec4* out);
  // The forward (Z) axis of the controller's world matrix; (0, 0, 1, 0) without one.
  virtual void GetForward(ChrIns* chr, Vec4* out);

  // ---- reactions
  // The base is the character's acceptance (ChrIns::AcceptsHitFrom; the bullet's flag
  // skips the team relation, bit 0 of the second flag byte is the event bit).
  virtual bool AcceptsHit(ChrIns* target, ChrIns* attacker, AttackHitInfo& hit, bool bulletFlag);
  // Default: false: the refusal by kind bit is not specified.
  virtual bool RefusesHit(ChrIns* target, bool kindBit) { return (void)target, (void)kindBit, false; }
  // The base hands the record to the character's own OnHitRecord.
  virtual void OnHitRecord(ChrIns* target, ChrIns* attacker, AttackHitInfo& hit);
  // Default: nothing: the anchored hit's reaction is named, not specified.
  virtual void OnDirectHit(ChrIns* target, AttackHitInfo& hit) { (void)target, (void)hit; }
  // Default: nothing: the attacker's reaction to a landed hit is named, not specified.
  virtual void OnAttackLanded(ChrIns* attacker, ChrIns* target, AttackHitInfo& hit) {
    (void)attacker, (void)target, (void)hit;
  }
  // Whether the category-64 hit succeeds on the target.
  // Default: false: a plain character takes no category-64 hit; only a character class of
  // its own answers otherwise, and none is given one.
  virtual bool OnSpecialHit(ChrIns* target, ChrIns* attacker, AttackHitInfo& hit) {
    return (void)target, (void)attacker, (void)hit, false;
  }
  // Default: 0: the rule's threshold of a plain character (no character class has one of its own).
  virtual tl_float32 GetSpecialHitThreshold(ChrIns* target) { return (void)target, 0.0f; }
  // The attacker's control learns that its special hit landed (when it carries flag 0x80).
  // Default: nothing: no rule names the control word of flag 0x80 nor a writer of it, so no control carries it.
  virtual void OnSpecialHitLanded(ChrIns* attacker) { (void)attacker; }
  // Default: true: a plain character's answer (the hit goes on).
  virtual bool OnHitFlaggedPart(ChrIns* attacker, AttackHitInfo& hit) { return (void)attacker, (void)hit, true; }
  // The bases ask the attacker's own reactions (positions 143 and 144 of a character).
  virtual bool OnMapHit(ChrIns* attacker, FieldInsBase* part, AttackHitInfo& hit, bool attribute16);
  virtual bool OnObjectHit(ChrIns* attacker, FieldInsBase* object, AttackHitInfo& hit, bool allowed);
  virtual void WearAttackEquipment(ChrIns* attacker, tl_int32 reference, tl_uint8 flag) {
    (void)attacker, (void)reference, (void)flag;
  }
  // The AI noise of the character (kind, radius in metres, position): the character's AI
  // sound there with the radius as its loudness.
  virtual void EmitNoise(ChrIns* chr, tl_int32 kind, tl_float32 radius, const Vec4& position);

  // ---- the controller
  // The action-state value of the character's action control: the kind of its latest
  // damage request (99999 while none is under way: a category-64 attack comes only from an
  // attacker that is not reacting to a hit); 0 without an action control.
  virtual tl_int32 GetActionStateValue(ChrIns* chr);
  // Flag 4 of the target's control, which a category-64 hit needs.
  // Default: false: no rule names the control word of flag 4 nor a writer of it, so no target carries it.
  virtual bool HasSpecialHitCtrlFlag(ChrIns* chr) { return (void)chr, false; }
  // The hit bit (0x1000) of the control flags word.
  // Default: nothing: the control flags' hit bit 0x1000 has no reader in any rule.
  virtual void SetCtrlHitBit(ChrIns* chr) { (void)chr; }
  // The flag of an attacker whose category-64 hit was repelled.
  // Default: nothing: the repelled byte has no reader in any rule.
  virtual void SetRepelledFlag(ChrIns* attacker) { (void)attacker; }
  // The controller's hit reaction of the id with the mode (a repelled category-64 hit:
  // 1000, mode 2): the target's action control takes it as its damage request of that
  // kind, the mode its direction class, with the hit's attack values and direction.
  virtual void StartHitReaction(ChrIns* target, AttackHitInfo& hit, tl_int32 reaction, tl_int32 mode);
};

class DmgFieldLinks {
 public:
  virtual ~DmgFieldLinks() {}
  // The field instance of a handle; the base is GetFieldInsByHandle.
  virtual FieldInsBase* FindByHandle(tl_uint32 handle);
  // Default: false: the debug switch "All No Hit" is off.
  virtual bool IsAllNoHit() { return false; }

  // ---- map objects
  virtual tl_int32 GetObjDmyPolyMatrices(FieldInsBase* object, Mtx44* out, tl_int32 id, tl_int32 maxCount) {
    return (void)object, (void)out, (void)id, (void)maxCount, 0;
  }
  // The object's damage handling; true when the object took damage.
  virtual bool ObjOnHit(FieldInsBase* object, AttackHitInfo& hit, bool attackerIsNpc) {
    return (void)object, (void)hit, (void)attackerIsNpc, false;
  }
  // Whether a character's hit may affect the object: false when its flag bit 1 is set,
  // it has no object parameter row or that row carries flag 0x20.
  virtual bool ObjAllowsChrHit(FieldInsBase* object) { return (void)object, true; }
  // Whether the object's parameter row carries flag 8.
  virtual bool ObjHasParamFlag8(FieldInsBase* object) { return (void)object, false; }

  // ---- map collision parts
  // Whether the part's hit-part record has the attribute 16 (false out of range).
  // Default: false: the hit-part record lays out no attribute 16.
  virtual bool MapPartHasAttribute16(FieldInsBase* part) { return (void)part, false; }
  // The spark and hit-sound reaction (sets the record's contact distance to 0 when it
  // sparks).
  virtual void MapPartSpark(FieldInsBase* part, AttackHitInfo& hit) { (void)part, (void)hit; }

  // ---- bullets (the base answers for BulletIns and as absent for other instances)
  // The current stage reacts to the target's kind and its hit filter takes the touch.
  virtual bool BulletAcceptsHit(FieldInsBase* bullet, AttackHitInfo& hit);
  // The flight axis while the bullet moves, else from the bullet to the hit position.
  virtual void GetBulletDirection(FieldInsBase* bullet, const Vec4& hitPosition, Vec4* out);
  virtual tl_uint32 GetBulletOwner(FieldInsBase* bullet);
  virtual tl_int32 GetBulletValue(FieldInsBase* bullet);
  virtual bool GetBulletHitFlag(FieldInsBase* bullet);
  // The map-hit reaction; true when the bullet keeps flying through the map.
  virtual bool BulletOnMapHit(FieldInsBase* bullet, AttackHitInfo& hit);
  // The hit-character reaction; its answer is the dispatch's.
  virtual bool BulletOnChrHit(FieldInsBase* bullet, ChrIns* target, AttackHitInfo& hit);
  // handled: the object's own hit reaction took the hit.
  virtual void BulletOnObjHit(FieldInsBase* bullet, FieldInsBase* object, AttackHitInfo& hit, bool handled);

  // ---- the event system's hit records
  virtual void AddEventMapHit(FieldInsBase* part, ChrIns* attacker) { (void)part, (void)attacker; }
  virtual void AddEventObjectHit(ChrIns* attacker, FieldInsBase* object, AttackHitInfo& hit) {
    (void)attacker, (void)object, (void)hit;
  }

  static constexpr tl_uint32 kNoOwner = 0xFFFFFFFFu;
};

class DmgDebugDraw {
 public:
  virtual ~DmgDebugDraw() {}
  virtual void Sphere(const Vec4& position, tl_float32 radius, const Vec4& colour) {
    (void)position, (void)radius, (void)colour;
  }
  virtual void Cylinder(const Vec4& from, const Vec4& to, tl_float32 radius, const Vec4& colour) {
    (void)from, (void)to, (void)radius, (void)colour;
  }
  // A text at a 3D position with a screen offset.
  virtual void Text(const Vec4& position, tl_float32 offsetX, tl_float32 offsetY, const tl_wchar* text,
                    const Vec4& colour) {
    (void)position, (void)offsetX, (void)offsetY, (void)text, (void)colour;
  }
};

// Where the event system takes the frame's hit records: a character's hit on a map
// collision part (the part's event entity id) and on an object (the object's entity id,
// with the attack row's id). Installed by the program; null leaves them unheard.
struct DmgEventHitSink {
  void (*mapHit)(ChrIns& attacker, tl_int32 partEntityId);
  void (*objectHit)(ChrIns& attacker, tl_int32 objEntityId, tl_int32 attackId);
};
const DmgEventHitSink* GetDmgEventHitSink();
void SetDmgEventHitSink(const DmgEventHitSink* sink);

DmgChrLinks& GetDmgChrLinks();
void SetDmgChrLinks(DmgChrLinks* links);
DmgFieldLinks& GetDmgFieldLinks();
void SetDmgFieldLinks(DmgFieldLinks* links);
DmgDebugDraw& GetDmgDebugDraw();
void SetDmgDebugDraw(DmgDebugDraw* draw);

}  // namespace NS_ZARN
