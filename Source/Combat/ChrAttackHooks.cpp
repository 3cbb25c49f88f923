// Linking the combat family gives the characters' attack slots the damage manager: a
// slot's handle is live while the manager still runs its attack, and a slot the
// time-act events no longer renew ends its attack.
#include "Source/Chr/ChrIns.h"
#include "Source/Chr/ChrUpdateLinks.h"
#include "Source/Combat/DmgManImpl.h"

namespace NS_ZARN {

namespace {

class DamageManAttacks : public ChrAttackLinks {
 public:
  bool IsAttackLive(tl_int32 handle) override {
    const DmgManImpl* man = DmgManImpl::GetInstance();
    if (!man || handle == -1) return false;
    const DmgIns* ins = man->FindAttackByHandle(static_cast<tl_uint32>(handle));
    return ins && ins->IsRunning();
  }
  void EndAttack(tl_int32 handle) override {
    if (DmgManImpl* man = DmgManImpl::GetInstance(); man && handle != -1) {
      man->EndAttackByHandle(static_cast<tl_uint32>(handle));
    }
  }
  // The attack bits and the special-effect rate they select are not handed on yet.
  // An attack of the behaviour owned by the attacker, anchored on the target at the
  // offset, which hits its anchor at once and ends.
  void DirectAttack(tl_int32 behaviorId, ChrIns& attacker, ChrIns& target, const tl_float32 offset[4]) override {
    DmgManImpl* man = DmgManImpl::GetInstance();
    if (!man) return;
    const tl_uint32 handle = man->CreateAnchoredAttack(&attacker, behaviorId, static_cast<tl_uint32>(target.GetHandle()),
                                                       MakeVec4(offset[0], offset[1], offset[2], offset[3]));
    if (DmgIns* ins = man->FindAttackByHandle(handle)) ins->HitAnchor();
  }
};

DamageManAttacks g_attacks;
[[maybe_unused]] const bool g_attacksHooked = (SetChrAttackLinks(&g_attacks), true);

}  // namespace

}  // namespace NS_ZARN
