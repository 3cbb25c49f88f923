// The AI manipulator: every frame it lets the character's think run and turns what it
// decided (a point to move to, a run wish, wanted angles, one or two action codes) into
// the request record. The movement reaches the record one frame after the decision.
// The think itself is an AI module's; the manipulator sees it through `ComThink`.
#pragma once

#include "Source/Chr/ChrManipulator.h"

namespace NS_ZARN {

class ComManipulator;
class ComThinkOwner;
class DbgMenuItemNode;
struct ChrHitRecord;
struct ChrNavPosition;

// What the manipulator reads of the character's think and tells it. The think belongs
// to the AI module; without one nothing of this is asked.
class ComThink {
 public:
  virtual ~ComThink() {}
  // The think is bound to its owner; `reset` clears its per-character state.
  virtual void BindOwner(ComThinkOwner* owner, bool reset) { (void)owner, (void)reset; }
  virtual void Update(tl_float32 dt) { (void)dt; }
  virtual tl_int32 GetMoveMode() const { return 0; }   // 0 none, 1 walk, else run
  virtual tl_int32 GetMoveState() const { return 0; }  // 0 standing
  virtual Vec4 GetTargetPoint() const { return Vec4{0.0f, 0.0f, 0.0f, 1.0f}; }
  virtual bool WantsRun() const { return false; }
  virtual Vec4 GetWantedAngles() const { return Vec4{0.0f, 0.0f, 0.0f, 0.0f}; }
  virtual tl_int32 GetPrimaryCode() const { return -1; }
  virtual tl_int32 GetSecondaryCode() const { return -1; }
  // Targeting: its reset, its battle state, its look flag (false without a targeting
  // record), its first target (false without one) and the nearest character within a
  // distance (false when none).
  virtual void ResetTargeting() {}
  virtual bool IsBattleState() const { return false; }
  virtual bool IsLookFlagSet() const { return false; }
  virtual bool GetFirstTargetPosition(Vec4* out) const { return (void)out, false; }
  virtual bool FindNearestCharacter(tl_float32 within, Vec4* position) const {
    return (void)within, (void)position, false;
  }
  virtual void GetTarget(ManipulatorTarget* out) const { *out = ManipulatorTarget(); }
  // What the character's hits and landings tell it: a hit with its attacker (null when
  // the record names none that exists) and the record.
  virtual void OnDamage(ChrIns* attacker, const ChrHitRecord* hit) { (void)attacker, (void)hit; }
  virtual void SetWasHit() {}
  virtual void SetLanded() {}
  virtual void SetActionCancel() {}
  virtual void SetThinkEvent() {}
  virtual void SetSpecialHit() {}
  // Clears its route-point override (selection, target accessor, requested and current
  // route point) and chooses its route point again.
  virtual void ResetRoutePoint() {}
  // Its debug menu page under the character's debug node (nothing without one).
  virtual void RegisterDebugMenu(DbgMenuItemNode* parent) { (void)parent; }
  // Its own debug display, and whether it asks for the manipulator's marker.
  virtual void DrawDebug() {}
  virtual bool IsDebugDisplayOn() const { return false; }
};

// What the manipulator asks of its character.
class ComManipulatorLinks {
 public:
  virtual ~ComManipulatorLinks() {}
  // A player character driven by AI (player numbers 10000000..10000039).
  virtual bool IsAiPlayer(const ChrIns& chr);
  virtual bool IsLocalPlayer(const ChrIns& chr);
  // The character's "No Attack" bit (bit 0 of its second debug flag byte).
  virtual bool NoAttack(const ChrIns& chr);
  // The arm style of the character's equipment assembly (0 without one).
  virtual tl_int32 GetArmStyle(const ChrIns& chr);
  // Default: 0: no character rule lays out the values of an arm-style record, so no
  // weapon marks itself two-handed only (42) and the toggle always offers both grips.
  virtual tl_int32 GetArmStyleThirdValue(const ChrIns& chr) { return (void)chr, 0; }
  // The position 0..6 of the current right-hand weapon in the loadout row; -1 none.
  // Default: -1: no rule gives the offsets of the seven weapon ids of a loadout row (the
  // row the game reads holds four, CharaInitSetup.h), so no position is ever found.
  virtual tl_int32 GetWeaponIndex(const ChrIns& chr) { return (void)chr, -1; }
  // Default: nothing: SelectWeapon advances only toward a position GetWeaponIndex finds,
  // and it finds none, so advancing would only turn the weapon over without an end.
  virtual void AdvanceWeapon(ChrIns& chr) { (void)chr; }
  // The position 0..9 of the current magic among the loadout row's ten; -1 none.
  // Default: -1: no rule gives the offsets of the ten magic ids of a loadout row (the
  // row the game reads holds seven spells, CharaInitSetup.h), so no position is found.
  virtual tl_int32 GetMagicIndex(const ChrIns& chr) { return (void)chr, -1; }
  // Default: nothing: SelectMagic advances only toward a position GetMagicIndex finds.
  virtual void AdvanceMagic(ChrIns& chr) { (void)chr; }
  // The think owner's other answers: the flying bit (bit 5 of the character's state
  // flags, set for the flying movement kinds), the movement-kind byte of the NPC
  // parameter row (7 and 8 test bit 10 of the control word), the equipment selection of
  // a group 0..5, the character's id and the world AI manager's area value.
  virtual bool IsStatusBit5Set(const ChrIns& chr);
  virtual tl_int32 GetParamKindByte(const ChrIns& chr);
  virtual tl_int32 GetEquipSlotValue(const ChrIns& chr, tl_int32 group);
  virtual tl_int32 GetChrId(const ChrIns& chr);
  virtual tl_int32 GetAreaValue(const ChrIns& chr) { return (void)chr, -1; }
  // The world AI manager: a think for the character (configured with the second think
  // parameter id and the placement's AI block), and its return. No AI: none.
  virtual ComThink* CreateThink(ComManipulator& m, ChrIns& chr, tl_int32 argument) {
    return (void)m, (void)chr, (void)argument, nullptr;
  }
  virtual void ReleaseThink(ComThink* think) { (void)think; }
  // The debug switches "All No Update Ai【%s】" and "All No Attack 【%s】".
  virtual bool AllNoUpdateAi();
  virtual bool AllNoAttack();
  // The character's placement value; the characters with a publication-suppress flag.
  // Default: 0: no character rule lays out a placement value, so every AI character
  // faces its think's target (the facing rule of a value below 1).
  virtual tl_int32 GetPlacementValue(const ChrIns& chr) { return (void)chr, 0; }
  // Default: false: no enemy rule names the flag that keeps a character out of the
  // network AI table, so every AI character publishes its state to its peers.
  virtual bool SuppressesPublication(const ChrIns& chr) { return (void)chr, false; }
  // The attacking character of a hit (source kind 1 itself, 3 the attacking object's
  // owner); null for others. The base: the record's attacker by its handle through the
  // world character manager's bounded lookup.
  virtual ChrIns* GetAttacker(const void* hit);
  // Default: false: asked only by OnHitFromCharacter, which nothing in the running game
  // calls (no damage rule hands the manipulator that notice), so no record reaches it.
  virtual bool IsCharacterHit(const void* hit) { return (void)hit, false; }
  // The debug sphere of the think's marker.
  // Default: a debug hook; the running game draws no think markers.
  virtual void DrawDebugSphere(const Vec4& at, tl_float32 radius, const Vec4& colour) {
    (void)at, (void)radius, (void)colour;
  }
};
ComManipulatorLinks& GetComManipulatorLinks();
void SetComManipulatorLinks(ComManipulatorLinks* links);  // null restores the base

// The think's view of its character (the AI's owner interface), carried by the AI
// manipulator: each answer is its default without a controller or character.
class ComThinkOwner {
 public:
  explicit ComThinkOwner(ComManipulator* m) : manipulator(m) {}
  virtual ~ComThinkOwner() {}
  ChrCtrl* GetCtrl() const { return ctrl; }
  ChrIns* GetChrIns() const;
  // The physics character's position ((0, 0, 0, 1) without one) and angles (zero).
  void GetPosition(Vec4* out) const;
  void GetAngles(Vec4* out) const;
  bool IsStatusBitSet() const;
  // Standing on ground; for parameter kinds 7 and 8 also not while bit 10 of the
  // control word is set; false without a controller.
  bool IsStable() const;
  tl_int32 GetEquipSlotValue(tl_int32 group) const;
  tl_int32 GetWeaponIndex() const;
  tl_int32 GetMagicIndex() const;
  tl_int32 GetHandle() const;
  tl_int32 GetChrId() const;
  tl_int32 GetAreaValue() const;
  bool SetEquipSlotRequest(tl_int32 group, tl_int32 value);
  bool SelectWeapon(tl_int32 index);
  // Advances the magic selection, at most ten times, until its position is `index`.
  void SelectMagic(tl_int32 index);
  bool IsActionNeutral() const;

  ComManipulator* manipulator;
  ChrCtrl* ctrl = nullptr;  // set by Setup and Init
};

class ComManipulator : public ChrManipulator {
  TL_DECLARE_RUNTIME_CLASS();

 public:
  ComManipulator(tl_int32 thinkParamIdA = -1, tl_int32 thinkParamIdB = -1, tl_int32 aiKindValue = 0,
                 tl_int32 areaId = -1, tl_int32 placementThinkValue = -1, tl_int32 handle = -1)
      : aiKindValue(aiKindValue),
        areaId(areaId),
        placementThinkValue(placementThinkValue),
        thinkParamIdA(thinkParamIdA),
        thinkParamIdB(thinkParamIdB),
        handle_(handle) {}
  // Gives its think back when it still holds one.
  ~ComManipulator() override { Release(0); }
  // Gets the think from the world AI manager; Release gives it back.
  // The think's page goes under the character's debug node when that exists already,
  // else when the character builds it (BuildDebugMenu).
  void Setup(ChrIns* owner, tl_int32 argument) override;
  void Release(tl_int32 argument) override;
  void BuildDebugMenu(void* parent) override;
  void Init(const Vec4& position, const Vec4& angles, ChrCtrl* ctrl) override;
  void OnActivated(const Vec4& position, const Vec4& angles) override;
  void Update(tl_float32 dt, ChrCtrl* ctrl) override;
  // Publishes the position, angles and encoded machine states into the network AI
  // table for the peers that follow the character.
  void PostUpdate(ChrCtrl* ctrl) override;
  void OnDamaged(const void* hit) override;
  void OnHitFromCharacter(const void* hit) override;
  void OnLanded() override;
  void NotifyActionCancel() override;
  void NotifyThinkEvent() override;
  void OnSpecialHit(const void* hit) override;
  void GetTarget(ManipulatorTarget* out) const override;
  bool IsBattleState() const override { return think && think->IsBattleState(); }
  void DrawDebug() override;
  tl_int32 GetKind() const override { return kKindCom; }
  void SetOwnerHandle(tl_int32 handle) override { ownerHandle = handle; }
  void SetLookTargetId(const void* record) override {
    lookTargetId = record ? *static_cast<const tl_int32*>(record) : -1;
  }

  // The think owner's operations the manipulator carries out itself.
  bool SetEquipSlotRequest(tl_int32 group, tl_int32 value);
  // Advances the right-hand weapon until its loadout position is `index`, at most seven
  // times; false when it never comes up or for a negative index.
  bool SelectWeapon(ChrCtrl* ctrl, tl_int32 index);
  // Both action machines in state 0; true without a character or action control.
  bool IsActionNeutral(const ChrCtrl* ctrl) const;
  // A request record's turn request (C) or the angles it turns from (D) set outright.
  static void SetVectorC(const Vec4& vector, ChrManipulator& record) { record.lookAngles = vector; }
  static void SetVectorD(const Vec4& vector, ChrManipulator& record) { record.targetAngles = vector; }

  ComThink* think = nullptr;  // from the world AI manager, returned by Release
  ComThinkOwner thinkOwner{this};
  tl_int32 ownerHandle = -1;
  tl_int32 lookTargetId = -1;
  Vec4 nextMoveDir = {0.0f, 0.0f, 0.0f, 0.0f};
  tl_int32 aiKindValue;
  tl_int32 areaId;
  tl_int32 placementThinkValue;
  tl_int32 thinkParamIdA, thinkParamIdB;
  // The character's navigation record, handed on with the think (not owned).
  ChrNavPosition* navPosition = nullptr;

 private:
  void MapCodes(tl_float32 dt, ChrCtrl* ctrl);
  void RaiseCode(tl_int32 code);
  void Face(ChrCtrl* ctrl, bool canAct);
  tl_int32 handle_;
};

}  // namespace NS_ZARN
