// The AI manipulator: every frame it lets the character's think run and turns what it
// decided (a point to move to, a run wish, wanted angles, one or two action codes) into
// the request record. The movement reaches the record one frame after the decision.
// The think itself is an AI module's; the manipulator sees it through `ComThink`.
#pragma once

#include "Source/Game/Chr/ChrManipulator.h"

namespace NS_ZARN {

// What the manipulator reads of the character's think.
class ComThink {
 public:
  virtual ~ComThink() {}
  virtual void Update(tl_float32 dt) { (void)dt; }
  virtual tl_int32 GetMoveMode() const { return 0; }   // 0 none, 1 walk, else run
  virtual tl_int32 GetMoveState() const { return 0; }  // 0 standing
  virtual Vec4 GetTargetPoint() const { return Vec4{0.0f, 0.0f, 0.0f, 1.0f}; }
  virtual bool WantsRun() const { return false; }
  virtual Vec4 GetWantedAngles() const { return Vec4{0.0f, 0.0f, 0.0f, 0.0f}; }
  virtual tl_int32 GetPrimaryCode() const { return -1; }
  virtual tl_int32 GetSecondaryCode() const { return -1; }
};

// What the manipulator asks of its character.
class ComManipulatorLinks {
 public:
  virtual ~ComManipulatorLinks() {}
  // A player character driven by AI (player numbers 10000000..10000039).
  virtual bool IsAiPlayer(const ChrIns& chr) { return (void)chr, false; }
  virtual bool IsLocalPlayer(const ChrIns& chr) { return (void)chr, false; }
  virtual bool NoAttack(const ChrIns& chr) { return (void)chr, false; }
  virtual tl_int32 GetArmStyle(const ChrIns& chr) { return (void)chr, 0; }
  virtual tl_int32 GetArmStyleThirdValue(const ChrIns& chr) { return (void)chr, 0; }
  // The position 0..6 of the current right-hand weapon in the loadout row; -1 none.
  virtual tl_int32 GetWeaponIndex(const ChrIns& chr) { return (void)chr, -1; }
  virtual void AdvanceWeapon(ChrIns& chr) { (void)chr; }
};
ComManipulatorLinks& GetComManipulatorLinks();
void SetComManipulatorLinks(ComManipulatorLinks* links);  // null restores the base

class ComManipulator : public ChrManipulator {
  TL_DECLARE_RUNTIME_CLASS();

 public:
  ComManipulator() {}
  void Update(tl_float32 dt, ChrCtrl* ctrl) override;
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

  ComThink* think = nullptr;  // not owned here (the AI module's)
  tl_int32 ownerHandle = -1;
  tl_int32 lookTargetId = -1;
  Vec4 nextMoveDir = {0.0f, 0.0f, 0.0f, 0.0f};

 private:
  void MapCodes(tl_float32 dt, ChrCtrl* ctrl);
  void RaiseCode(tl_int32 code);
};

}  // namespace NS_ZARN
