// The physics side of the controllers' motion links: linking this object library gives
// every character controller its physics character (HavokChara), its ragdoll
// (ZarnRagdollIns from the physics data named like the character's model, with the
// ragdoll bone table of that name), its foot solvers (ZarnFootIk), the ragdoll
// parameter view of its bone table, the partial-damage animation of a hit body part and
// the physics world's line test. What the links ask of systems not joined here keeps
// the base answers.
#pragma once

#include <vector>

#include "Source/Chr/ChrMotion.h"

namespace NS_ZARN {

class HkxPwvResCap;

// The ragdoll parameter view of a bone table: the header's flag word (bit 0 breakable,
// bit 1 leg chains, bit 2 no ragdoll follow) and bone count, and per entry inside the
// table its signed 16-bit id and the signed low four bits of its sixth byte as the leg
// slot. Entries the header counts beyond the table are not listed. False without a
// table or without entries.
bool ReadRagdollParamView(const HkxPwvResCap& table, std::vector<ChrRagdollBoneInfo>* bones,
                          ChrRagdollParamView* out);

class ChrPhysicsMotionLinks : public ChrMotionLinks {
 public:
  // The hit record is the character's own (ChrHitRecord): its direction, throw and
  // guard-break flags, part and attack values; the damage request and the partial-damage
  // play go to the controller's action control.
  bool ReadHitRecord(void* hit, ChrHitFacts* out) override;
  void RequestDamage(ChrCtrl& ctrl, void* hit, tl_int32 kind, tl_int32 direction) override;
  void PlayPartialDamageAnim(ChrCtrl& ctrl, tl_int32 animId) override;
  // The manager's "New KnockBackMode" switch, the character of a handle's controller,
  // the update interval (-1 while the entry is inactive) and the action control's
  // alternative lower-body animation.
  bool NewKnockBackMode() override;
  ChrCtrl* ResolveCharacterCtrl(tl_int32 handle) override;
  tl_int32 GetActiveUpdateInterval(const ChrIns& chr) override;
  void SwitchToAltLowerAnim(ChrCtrl& ctrl) override;
  // The talk manager's talking flag.
  bool IsTalkRunning() override;
  // The ladder state byte is the mode of the character's event command record (1 on a
  // ladder, 2 moving to a point; 0 without a record).
  tl_uint8 GetLadderStateByte(const ChrIns& chr) override;
  // The enemy's physics set-up record's flag word (0 for other characters).
  tl_uint32 GetDataRecordFlags(const ChrIns& chr) override;
  // The action controller's dead flag (bit 0 of the entry's action-flag block).
  bool HasEnteredDeathState(const ChrIns& chr) override;
  // The AI manager's character event: type 1 with the event's value, for the thinks
  // related to the character.
  void SendAiEvent(ChrIns& chr, tl_int32 event) override;
  // ChrIns::ResolveWeaponAnimId with the category as the hand.
  tl_int32 ResolveWeaponAnimId(ChrIns& chr, tl_int32 id, tl_int32 category) override;
  // A player whose id minus 10000000 is below 40: an AI-driven player (never another
  // character).
  bool PlayerIdInRange(const ChrIns& chr) override;
  tl_int32 GetPartialDamageAnim(ChrCtrl& ctrl, tl_int32 part) override;
  // The view stays valid until the next call.
  bool GetRagdollParams(ChrCtrl& ctrl, ChrRagdollParamView* out) override;
  bool RayBlocked(const Vec4& from, const Vec4& to, tl_uint32 filter) override;
  ChrRagdoll* CreateRagdoll(ChrCtrl& ctrl) override;
  // Players from their physics description, enemies from their physics set-up record;
  // none for other characters.
  ChrPhysicsChara* CreatePhysicsChara(ChrCtrl& ctrl) override;
  ChrFootIk* CreateFootIk(ChrCtrl& ctrl) override;

 private:
  std::vector<ChrRagdollBoneInfo> bones_;
};

// The installed links of the program.
ChrPhysicsMotionLinks& GetChrPhysicsMotionLinks();

// What the program's controllers ask of their characters: the skeleton of the animation
// binder loaded under the character's model name (the controller's set-up builds its
// animation control, mediator, ragdoll, walk animation and foot solvers only with one),
// the special-effect states, the "No Move" bit and switch and the landing damage (the
// ride on a moving object is the base's). The other questions keep the base answers.
class ChrCtrlGameLinks : public ChrCtrlChrLinks {
 public:
  bool HasSpecialEffectState(const ChrIns& chr, tl_int32 state) override;
  bool NoMoveBit(const ChrIns& chr) override;
  bool AllNoMove() override;
  void OnLanded(ChrIns& chr, tl_float32 fallHeight) override;
  AnimPackageCapsule* GetSkeletonResource(ChrIns& chr) override;
  // The body model's map for that skeleton (ChrModelLinks).
  const AniSklToMdlMtx* GetSkeletonToModelMap(ChrIns& chr) override;
};
ChrCtrlGameLinks& GetChrCtrlGameLinks();

}  // namespace NS_ZARN
