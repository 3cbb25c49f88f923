// What the action control asks of its character and of the neighbours that are not in
// this program yet (the character's event control and aim state, its equipment and
// player tests, the physics character's contact bytes, the throw node). An installed
// link; the base answers from the systems that exist (HP, stamina, the special-effect
// list, the walk animator, the throw table and the world's character lists) and gives
// the neutral answer for the rest: no action script, nothing event-driven, no throw
// node, no ladder record.
#pragma once

#include "ClassLibrary/Core/Kernel/TLTypes.h"
#include "Math/MathTypes.h"

namespace NS_ZARN {

class ActionCtrl;
class ChrCtrl;
class ChrIns;
class EsdResCap;

// The character's answers that the environment queries pass on as they are, by what
// they ask; `arg` is the query's argument where it has one. The neutral answer of each
// is given beside it.
enum class ActionChrFact : tl_int32 {
  ArmStyle,            // 207: 0
  ArmStyleWeapon,      // 225, the throw check: the weapon id of the arm-style record's entry 0..4: 0
  CounterA,            // 213: 0
  CounterB,            // 282: 0
  ChrTypeByte,         // 1002: 0
  DeathTest,           // 1101: the state bit (byte 511, bit 1) or the further death test: 0
  DataType,            // 247, 264: the data record's type byte: 0
  WeaponSwitchFails,   // 245 (switch n), players only: 0
  EquipmentTest,       // 262, players: 0
  EquipLoad,           // 263, players: 0
  WeaponChangeCode,    // 109, players: 0
  GoodsTest,           // 113, players: a goods use the menu accepted waits (Query104): 0
  SpellTest,           // 114, players: a spell use the menu accepted waits (Query111): 0
  PhantomWord,         // 115, 116, players: 0
  SpellClass,          // 227: -1 without a spell
  GoodsClass,          // 231: 0 without goods
  SpellCastTest,       // 232: 0
  GoodsUseTest,        // 233: 0
  MotionCategory,      // 278 (hand -1, 0, 1): 0
  HandValue,           // 311 (hand), players: the float value truncated: 0
  HandUsage,           // 312 (hand), players: 0
  SpEffect114Test,     // 314, players: 0
  ModelHeightAbove,    // 315 (threshold), with a model: 0
  ProbeUp,             // 291: a character above within the character's height: 0
  ProbeDown,           // 292 (height): 0
  LadderTest,          // 302 (k 0..2): 0 without a ladder record
  LadderRungAtOrBelowZero,  // 306: 0 without a ladder record
  LadderDummyUpper,    // 303: 0
  LadderDummyLower,    // 304: 0
  InputSourceState,    // 283 for a locally driven player: 0
  StatusBit5,          // 261: the character's state bit 5: 0
  EffectKind112,       // 288: 0
  EffectKind113,       // 289: 0
  // The physics character (kept by the physics integration).
  Landed,              // 201 and the fall test: 0 without a physics character
  SecondLanded,        // 248: 0
  GroundProbe,         // 248: 0
  Sliding,             // the fall test: the slide byte set while its value is below 1.0: 0
  FallDisplacement,    // 317: a fall displacement of non-zero length: 0
  // The throw node (the combat rules' throw record).
  ThrowNodeState,      // the node's state byte; -1 without a node
  ThrowPartnerHandle,  // the partner's handle; -1 none
  ThrowRoleAnim,       // 273 (role): -1 without a node
  ThrowNodeTest,       // 277: the node's own test: 0
  ThrowStateTestA,     // 279: 0
  ThrowStateTestB,     // 280: 0
  KnowsThrowRole5Anim, // 274: the animation control knows the node's role-5 animation: 0
};

// One side of a throw as the throw check reads it from a character (ThrowCheck.h).
struct ThrowParty;

class ActionCtrlLinks {
 public:
  virtual ~ActionCtrlLinks() {}
  // The character's action script: the capsule of its resource record, only while it
  // holds a loaded project. The action control gives each script it was handed back
  // through ReleaseActionScript (a source may hold the capsule for it until then).
  virtual EsdResCap* GetActionScript(ChrIns& chr) { return (void)chr, nullptr; }
  virtual void ReleaseActionScript(EsdResCap* script) { (void)script; }
  // The character's event-control bit: map events drive it.
  virtual bool IsEventDriven(const ChrIns& chr) { return (void)chr, false; }
  virtual bool IsPlayingEventAnimation(const ChrIns& chr) { return (void)chr, false; }
  virtual bool IsPlayer(const ChrIns& chr);
  virtual bool IsLocalPlayer(const ChrIns& chr);
  // The character reports itself ready (its resources are in place).
  virtual bool IsReady(const ChrIns& chr);
  // The aim bit (or special-effect state 15) and its setter.
  virtual bool IsAiming(const ChrIns& chr);
  virtual void SetAimBit(ChrIns& chr, bool on);
  // The character's second-hand counter is above 0.
  // Default: the characters' data records in this program keep no second-hand counter, so it never counts.
  virtual bool SecondHandCounterPositive(const ChrIns& chr) { return (void)chr, false; }
  // The first id of the character's data record (0 without one).
  // Default: the characters' data records in this program carry no first id; 0 names none.
  virtual tl_int32 GetDataId(const ChrIns& chr) { return (void)chr, 0; }
  // `SpecialEffect::HasActiveState` of the character's special-effect list.
  virtual bool HasEffectState(const ChrIns& chr, tl_int32 kind);
  // The answers of the table above.
  virtual tl_int32 AskChr(const ChrIns& chr, ActionChrFact fact, tl_int32 arg);
  // Query 294: a character found by the probe over the height (upward when `up`) whose
  // team relation to this one equals `team`.
  // Default: the probe over the height is not given a shape or filter; no character is found.
  virtual bool ProbeTeam(const ChrIns& chr, tl_float32 height, bool up, tl_int32 team) {
    return (void)chr, (void)height, (void)up, (void)team, false;
  }
  // Query 272: the player's stamina ratio (clamped by the caller).
  virtual tl_float32 GetStaminaRatio(const ChrIns& chr);
  // The global debug switches the queries read (by query id: 1101, 262) and the throw
  // switches below.
  static constexpr tl_int32 kSwitchIgnoreThrowObstruction = -1;
  // The throw debug switch that places a thrown character at its motion target.
  static constexpr tl_int32 kSwitchPlaceThrowTarget = -2;
  // Base: the throw manager's sphere-cast-off and warp switches for the two throw ids,
  // off for the rest.
  virtual bool DebugSwitch(tl_int32 which);
  // The walk animator's dash time and super-dash time (query 219); 0 without them.
  virtual tl_float32 GetDashTime(const ChrCtrl& ctrl, bool superDash);

  // ---- throws
  // Whether a row of the throw parameters names the character as thrower.
  virtual bool IsThrower(const ChrIns& chr);
  // A throw attempt of the role (3 attacker by the right hand, 4 by the left) against
  // every other character of the world: the started row id or -1.
  virtual tl_int32 TryThrows(ChrIns& chr, tl_int32 role);
  // The throw check's view of one character (its node, states, effects, body).
  virtual void FillThrowParty(const ChrIns& chr, ThrowParty* out);
  // A sphere cast through the physics world with the character filter: true when it
  // hits nothing nearer than `targetDistance`.
  // Default: the throw check's character filter is not given, so the cast finds nothing in the way.
  virtual bool SphereCastClear(const Vec4& from, const Vec4& to, tl_float32 radius, tl_float32 targetDistance) {
    return (void)from, (void)to, (void)radius, (void)targetDistance, true;
  }
  // The throw manager's start for the two nodes with the row id: the row id, or -1 when
  // it refuses (no throw manager or a node missing: refused).
  virtual tl_int32 StartThrow(ChrIns& thrower, ChrIns& target, tl_int32 rowId);

  // ---- map actions and damage
  // The wall the physics character touches: its hit attribute and contact normal; false
  // when it touches none.
  // Default: the physics character in this program keeps no wall contact attribute; it touches none.
  virtual bool GetWallContact(const ChrCtrl& ctrl, tl_int32* hitAttribute, Vec4* normal) {
    return (void)ctrl, (void)hitAttribute, (void)normal, false;
  }
  // The character's damage level of a hit from its attack value, the hit's level field
  // and the weak-point bit.
  // Default: no rule turns attack value and weak point into a level; the hit's own level is it.
  virtual tl_int32 GetDamageLevel(const ChrIns& chr, tl_int32 attackValue, tl_int32 levelField, bool weakPoint) {
    return (void)chr, (void)attackValue, (void)weakPoint, levelField;
  }
  // `ChrIns::ResolveWeaponAnimId`(hand, base id); the base id itself without weapons.
  virtual tl_int32 ResolveWeaponAnimId(const ChrIns& chr, tl_int32 hand, tl_int32 baseId);
  // The character's hand value for the hand bit 5 of `actionBits` selects (events 10 and
  // 11): the weight of the weighted animation.
  // Default: the hand value the weighted animation reads is not named; weight 0 plays none.
  virtual tl_float32 GetHandWeight(const ChrIns& chr, bool secondHand) { return (void)chr, (void)secondHand, 0.0f; }
  // The character's notice of a control-word bit (events 110-118) turning on or off.
  // Default: no character in this program reacts to these control bits.
  virtual void OnControlBitChanged(ChrIns& chr, tl_int32 bit, bool on) { (void)chr, (void)bit, (void)on; }
  // The physics character's matching byte of control bit 2 (event 107).
  // Default: the physics character in this program keeps no such byte.
  virtual void SetPhysicsMatchByte(ChrCtrl& ctrl, bool on) { (void)ctrl, (void)on; }
  // The controller's byte of event 101.
  // Default: the controller in this program keeps no such byte.
  virtual void SetCtrlEventByte(ChrCtrl& ctrl, bool on) { (void)ctrl, (void)on; }
  // The script's log of event 9000 (printed only while `vaRerezPrintLog`): its text when
  // the argument is a string (null otherwise, `length` its units), else the value.
  virtual void PrintScriptLog(const tl_wchar* text, tl_uint32 length, tl_int32 value);
};

ActionCtrlLinks& GetActionCtrlLinks();
void SetActionCtrlLinks(ActionCtrlLinks* links);  // null restores the base

}  // namespace NS_ZARN
