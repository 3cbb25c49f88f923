// The physics side of the controllers' motion links (ChrMotionHooks.h).
#include "Source/ChrMotion/ChrMotionHooks.h"

#include "ClassLibrary/Core/Kernel/Memory/TLNew.h"
#include "Source/Ai/AiThink.h"
#include "Source/Ai/WorldAiManImpl.h"
#include "Source/Anim/AnimCtrl.h"
#include "Source/Chr/ActionCtrl.h"
#include "Source/Chr/ChrCtrl.h"
#include "Source/Chr/ChrHitRecord.h"
#include "Source/Chr/ChrIns.h"
#include "Source/Chr/EnemyIns.h"
#include "Source/ChrMotion/ChrHavokChara.h"
#include "Source/ChrMotion/ChrZarnFootIk.h"
#include "Source/ChrMotion/ChrZarnRagdoll.h"
#include "Source/Event/TalkLinks.h"
#include "Source/Chr/PlayerIns.h"
#include "Source/Chr/WorldChrManDbgImp.h"
#include "Source/Chr/WorldChrEntry.h"
#include "Source/Chr/WorldChrManImp.h"
#include "Source/Havok/HkxResCap.h"
#include "Source/Havok/ZarnHavokManImp.h"
#include "Source/Havok/ZarnPhysWorld.h"
#include "Source/Res/Model/HkxPwvResCap.h"

namespace NS_ZARN {

namespace {

// Answers the motion code's questions about a character and its surroundings, and creates the
// physics character, ragdoll and foot IK that a controller uses. Most calls go on to the
// character, its action controller or a manager singleton. Where a manager, resource or controller
// may be absent, the methods check for it and fall back to null, false, 0 or -1, or drop the
// request. A single links object serves all controllers and registers itself during static
// initialization.
ZarnPhysWorld* CmhWorld() {
  ZarnHavokManImp* man = ZarnHavokManImp::GetInstance();
  return man ? man->GetWorld() : nullptr;
}

// The name the character's binders are filed under (the whole model's of its NPC row).
const tl_wchar* CmhModelName(const ChrCtrl& ctrl, tl_wchar (&buffer)[16]) {
  // The name may lie in the caller's buffer, so the buffer has to stay alive for as long as the
  // name is used.
  return ctrl.chrIns ? ctrl.chrIns->GetBinderModelName(buffer) : nullptr;
}

const HkxPwvResCap* CmhBoneTable(const ChrCtrl& ctrl) {
  const HkxPwvMan* man = HkxPwvMan::GetInstance();
  tl_wchar buffer[16];
  const tl_wchar* name = CmhModelName(ctrl, buffer);
  return man && name ? man->FindHkxPwv(name) : nullptr;
}

ChrPhysicsMotionLinks Cmhg_links;
// The comma expression runs the registration and then yields true to initialize the constant.
// Cmhg_links is defined first, because objects in one source file are initialized in order of
// definition.
[[maybe_unused]] const bool Cmhg_installed = (SetChrMotionLinks(&Cmhg_links), true);

}  // namespace

// A null hit returns false and leaves the output untouched. The pointer is untyped and the cast
// unchecked, so it must point to a ChrHitRecord.
bool ChrPhysicsMotionLinks::ReadHitRecord(void* hit, ChrHitFacts* out) {
  if (!hit) return false;
  const ChrHitRecord& h = *static_cast<const ChrHitRecord*>(hit);
  out->direction = Vec4{h.direction[0], h.direction[1], h.direction[2], 0.0f};
  out->throwFlag = h.isThrow != 0;
  out->guardBreak = h.guardBroken != 0;
  out->guardBreak2 = h.guardBreakReaction != 0;
  // These two facts aren't taken from the record; fixed values keep leftovers in the caller's
  // structure from being read as real.
  out->distant = false;
  out->specialCode = 0;
  out->attackCategory = h.attackType;
  out->partIndex = h.hitPart;
  for (int i = 0; i < 4; ++i) out->damage[i] = h.attackValues[i];
  return true;
}

// Repacks the hit record for the action controller; without a controller or a hit the request is
// dropped. The kind and direction code are passed on as given, apart from the direction vector
// taken from the record.
void ChrPhysicsMotionLinks::RequestDamage(ChrCtrl& ctrl, void* hit, tl_int32 kind, tl_int32 direction) {
  if (!ctrl.actionCtrl || !hit) return;
  const ChrHitRecord& h = *static_cast<const ChrHitRecord*>(hit);
  ActionDamageHit d;
  d.attackValue = h.hpDamage;
  d.levelField = h.damageLevel;
  d.flags = h.flagByte;
  // Each call describes a single hit.
  d.damageCount = 1;
  for (int i = 0; i < 4; ++i) d.damage[i] = h.attackValues[i];
  d.guardLevel = h.guardValue;
  d.atkAttr = h.attributeBytes[0];
  d.spAttr = h.attributeBytes[1];
  d.direction = Vec4{h.direction[0], h.direction[1], h.direction[2], 0.0f};
  ctrl.actionCtrl->RequestDamage(d, kind, direction);
}

// The weight is the share of the maximum HP the hit took.
void ChrPhysicsMotionLinks::PlayPartialDamageAnim(ChrCtrl& ctrl, tl_int32 animId) {
  if (ctrl.actionCtrl) ctrl.actionCtrl->PlayPartialDamageAnim(animId, ctrl.chrIns ? ctrl.chrIns->damageRatio : 0.0f);
}

bool ChrPhysicsMotionLinks::NewKnockBackMode() { return GetWorldChrManDbg().newKnockBackMode != 0; }

ChrCtrl* ChrPhysicsMotionLinks::ResolveCharacterCtrl(tl_int32 handle) {
  const WorldChrManImp* man = WorldChrManImp::GetInstance();
  // A handle of -1 means no character and skips the lookup.
  ChrIns* chr = man && handle != -1 ? man->GetChrInsByHandle(handle) : nullptr;
  return chr ? chr->GetCtrl() : nullptr;
}

tl_int32 ChrPhysicsMotionLinks::GetActiveUpdateInterval(const ChrIns& chr) { return chr.GetEffectiveSkipLevel(); }

void ChrPhysicsMotionLinks::SwitchToAltLowerAnim(ChrCtrl& ctrl) {
  if (ctrl.actionCtrl) ctrl.actionCtrl->SwitchToAltLowerAnim();
}

bool ChrPhysicsMotionLinks::IsTalkRunning() {
  const TalkManagerLink* talk = TalkLinks::GetTalkManager();
  return talk && talk->IsTalking();
}

tl_uint8 ChrPhysicsMotionLinks::GetLadderStateByte(const ChrIns& chr) {
  const ChrEventCommand* record = chr.GetEventCommand();
  // A missing record and a mode of 0 both give 0, so callers can't tell them apart. Larger modes
  // keep only their low byte.
  return record ? static_cast<tl_uint8>(record->mode) : 0;
}

// Only enemies have this set-up record; for other characters the cast yields null and the result
// is 0. Unlike the creation record, which keeps one byte, this returns the flags unnarrowed.
tl_uint32 ChrPhysicsMotionLinks::GetDataRecordFlags(const ChrIns& chr) {
  const EnemyIns* enemy = dynamic_cast<const EnemyIns*>(&chr);
  return enemy ? enemy->physicsSetup.flags : 0u;
}

bool ChrPhysicsMotionLinks::HasEnteredDeathState(const ChrIns& chr) {
  const WorldChrEntry* entry = chr.GetEntry();
  // Only the lowest bit counts: flags of 3 give true, flags of 2 give false. A missing entry or
  // flag record reads as not entered.
  return entry && entry->actionFlags && (entry->actionFlags->flags & 1u) != 0;
}

void ChrPhysicsMotionLinks::SendAiEvent(ChrIns& chr, tl_int32 event) {
  WorldAiManImpl* ai = WorldAiManImpl::GetInstance();
  if (!ai) return;
  AiEvent e;
  // Type and restriction are the same for every event sent here; only the subject and value vary.
  e.type = 1;
  e.restriction = 1;
  e.subject = &chr;
  e.value = event;
  ai->SendAiEvent(e);
}

tl_int32 ChrPhysicsMotionLinks::ResolveWeaponAnimId(ChrIns& chr, tl_int32 id, tl_int32 category) {
  // The argument order is reversed between the two methods. Both values are tl_int32 here, so a
  // mix-up could compile unnoticed.
  return chr.ResolveWeaponAnimId(category, id);
}

bool ChrPhysicsMotionLinks::PlayerIdInRange(const ChrIns& chr) {
  // Despite the method's name, no id is compared here. The static_cast is valid only because
  // IsPlayerIns is tested first.
  return chr.IsPlayerIns() && static_cast<const PlayerIns&>(chr).IsNpcPlayer();
}

tl_int32 ChrPhysicsMotionLinks::GetPartialDamageAnim(ChrCtrl& ctrl, tl_int32 part) {
  const HkxPwvResCap* table = CmhBoneTable(ctrl);
  return table ? table->GetRigidParamId(part) : -1;
}

bool ChrPhysicsMotionLinks::GetRagdollParams(ChrCtrl& ctrl, ChrRagdollParamView* out) {
  const HkxPwvResCap* table = CmhBoneTable(ctrl);
  // The reader works with bones_, which belongs to the shared links object and not to the
  // controller, so calls for different characters use the same member.
  return table && ReadRagdollParamView(*table, &bones_, out);
}

bool ChrPhysicsMotionLinks::RayBlocked(const Vec4& from, const Vec4& to, tl_uint32 filter) {
  const ZarnPhysWorld* world = CmhWorld();
  // The ray is given as a start and an offset, not two end points: from x = 1 to x = 4 passes an
  // offset of 3. Without a world nothing counts as blocked.
  return world && world->RayCastAnyHit(hkVector4(from.x, from.y, from.z, 0.0f),
                                       hkVector4(to.x - from.x, to.y - from.y, to.z - from.z, 0.0f), filter);
}

ChrRagdoll* ChrPhysicsMotionLinks::CreateRagdoll(ChrCtrl& ctrl) {
  const HkxMan* man = HkxMan::GetInstance();
  tl_wchar buffer[16];
  const tl_wchar* name = CmhModelName(ctrl, buffer);
  const HkxResCap* physics = man && name ? man->FindHkx(name) : nullptr;
  // A ragdoll requires a physics resource that contains one. The bone table and the world aren't
  // checked here and may reach Create as null.
  if (!physics || !physics->GetRagdoll()) return nullptr;
  return ChrZarnRagdoll::Create(ctrl, *physics, CmhBoneTable(ctrl), CmhWorld(), ctrl.GetPhysicsPosition());
}

// The character's dynamic type picks the creation record, with player tried before enemy; anything
// else gets no physics character. The character itself goes along as owner of the phantoms.
ChrPhysicsChara* ChrPhysicsMotionLinks::CreatePhysicsChara(ChrCtrl& ctrl) {
  ChrIns* chr = ctrl.chrIns;
  if (!chr) return nullptr;
  if (const PlayerIns* player = dynamic_cast<const PlayerIns*>(chr))
    return new (16, TLGetDefaultHeap()) ChrHavokChara(MakePlayerHavokCharaParam(*player), chr);
  if (const EnemyIns* enemy = dynamic_cast<const EnemyIns*>(chr))
    return new (16, TLGetDefaultHeap()) ChrHavokChara(MakeEnemyHavokCharaParam(*enemy), chr);
  return nullptr;
}

ChrFootIk* ChrPhysicsMotionLinks::CreateFootIk(ChrCtrl& ctrl) {
  // Unlike the other two creators, this one has no early exit: without an animation controller the
  // object is still built, with a null skeleton.
  return new (16, TLGetDefaultHeap()) ChrZarnFootIk(ctrl.animCtrl ? ctrl.animCtrl->GetAnimatedSkeleton() : nullptr);
}

// Hands out the same object that was registered at start-up.
ChrPhysicsMotionLinks& GetChrPhysicsMotionLinks() { return Cmhg_links; }

}  // namespace NS_ZARN
