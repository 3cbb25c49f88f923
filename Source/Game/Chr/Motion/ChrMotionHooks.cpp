// The physics side of the controllers' motion links (ChrMotionHooks.h).
#include "Source/Game/Chr/Motion/ChrMotionHooks.h"

#include "ClassLibrary/Core/Kernel/Memory/TLNew.h"
#include "Source/Anim/AnimCtrl.h"
#include "Source/Game/Chr/ChrCtrl.h"
#include "Source/Game/Chr/ChrIns.h"
#include "Source/Game/Chr/EnemyIns.h"
#include "Source/Game/Chr/Motion/ChrHavokChara.h"
#include "Source/Game/Chr/Motion/ChrZarnFootIk.h"
#include "Source/Game/Chr/Motion/ChrZarnRagdoll.h"
#include "Source/Game/Chr/PlayerIns.h"
#include "Source/Havok/HkxResCap.h"
#include "Source/Havok/ZarnHavokManImp.h"
#include "Source/Havok/ZarnPhysWorld.h"
#include "Source/Res/Model/HkxPwvResCap.h"

namespace NS_ZARN {

namespace {

// Null while no physics manager instance exists, so RayBlocked tests it before casting.
ZarnPhysWorld* CmhWorld() {
  ZarnHavokManImp* man = ZarnHavokManImp::GetInstance();
  return man ? man->GetWorld() : nullptr;
}

// The pointer belongs to the character's own modelName string and is good only while that string
// stays unchanged. An empty name counts as none.
const tl_wchar* CmhModelName(const ChrCtrl& ctrl) {
  return ctrl.chrIns && !ctrl.chrIns->modelName.empty() ? ctrl.chrIns->modelName.c_str() : nullptr;
}

const HkxPwvResCap* CmhBoneTable(const ChrCtrl& ctrl) {
  const HkxPwvMan* man = HkxPwvMan::GetInstance();
  const tl_wchar* name = CmhModelName(ctrl);
  return man && name ? man->FindHkxPwv(name) : nullptr;
}

ChrPhysicsMotionLinks Cmhg_links;
// Runs at static initialisation: the comma expression installs the links and then yields true.
// Cmhg_links is defined first, so it is already constructed here.
[[maybe_unused]] const bool Cmhg_installed = (SetChrMotionLinks(&Cmhg_links), true);

}  // namespace

// The answer is -1 when the bone table can't be found, be it for want of a name, a manager or a
// resource.
tl_int32 ChrPhysicsMotionLinks::GetPartialDamageAnim(ChrCtrl& ctrl, tl_int32 part) {
  const HkxPwvResCap* table = CmhBoneTable(ctrl);
  return table ? table->GetRigidParamId(part) : -1;
}

// bones_ belongs to the one shared links object, so a later call for another character works on
// the same storage.
bool ChrPhysicsMotionLinks::GetRagdollParams(ChrCtrl& ctrl, ChrRagdollParamView* out) {
  const HkxPwvResCap* table = CmhBoneTable(ctrl);
  return table && ReadRagdollParamView(*table, &bones_, out);
}

// The ray takes a start and a displacement, not an end point: from x 1 to x 4 passes 3. Without a
// world nothing blocks.
bool ChrPhysicsMotionLinks::RayBlocked(const Vec4& from, const Vec4& to, tl_uint32 filter) {
  const ZarnPhysWorld* world = CmhWorld();
  return world && world->RayCastAnyHit(hkVector4(from.x, from.y, from.z, 0.0f),
                                       hkVector4(to.x - from.x, to.y - from.y, to.z - from.z, 0.0f), filter);
}

// The model must have a physics resource with a ragdoll in it, otherwise the answer is null. The
// bone table is optional here and may be passed as null.
ChrRagdoll* ChrPhysicsMotionLinks::CreateRagdoll(ChrCtrl& ctrl) {
  const HkxMan* man = HkxMan::GetInstance();
  const tl_wchar* name = CmhModelName(ctrl);
  const HkxResCap* physics = man && name ? man->FindHkx(name) : nullptr;
  if (!physics || !physics->GetRagdoll()) return nullptr;
  return ChrZarnRagdoll::Create(ctrl, *physics, CmhBoneTable(ctrl), CmhWorld(), ctrl.GetPhysicsPosition());
}

ChrPhysicsChara* ChrPhysicsMotionLinks::CreatePhysicsChara(ChrCtrl& ctrl) {
  ChrIns* chr = ctrl.chrIns;
  if (!chr) return nullptr;
  // The cast also accepts classes derived from PlayerIns, such as ReplayGhostIns. A character that
  // is neither player nor enemy gets no physics body.
  if (const PlayerIns* player = dynamic_cast<const PlayerIns*>(chr))
    return new (16, TLGetDefaultHeap()) ChrHavokChara(MakePlayerHavokCharaParam(*player), chr);
  if (const EnemyIns* enemy = dynamic_cast<const EnemyIns*>(chr))
    return new (16, TLGetDefaultHeap()) ChrHavokChara(MakeEnemyHavokCharaParam(*enemy), chr);
  return nullptr;
}

ChrFootIk* ChrPhysicsMotionLinks::CreateFootIk(ChrCtrl& ctrl) {
  return new (16, TLGetDefaultHeap()) ChrZarnFootIk(ctrl.animCtrl ? ctrl.animCtrl->GetAnimatedSkeleton() : nullptr);
}

ChrPhysicsMotionLinks& GetChrPhysicsMotionLinks() { return Cmhg_links; }

}  // namespace NS_ZARN
