// Linking the combat family gives the dragon's breath slot the damage manager: its
// attacks are made from the breath kind's attack parameter row (no dummy polygons: the
// slot places them) with the dragon as owner, and the slot moves them along their paths.
#include "Source/Chr/ChrBreathSlot.h"
#include "Source/Chr/ChrIns.h"
#include "Source/Combat/DmgManImpl.h"

namespace NS_ZARN {

namespace {

class DamageManBreath : public ChrBreathLinks {
 public:
  tl_int32 CreateAttack(ChrIns& owner, tl_int32 attackId, tl_int32 parent, tl_float32 timeValue) override {
    DmgManImpl* man = DmgManImpl::GetInstance();
    if (!man) return -1;
    AttackSource source;
    source.attackId = attackId;
    source.attackKind = owner.IsPlayerIns() ? 1 : 0;
    const tl_uint32 link = parent == -1 ? kNoAttack : static_cast<tl_uint32>(parent);
    const tl_uint32 handle = man->CreateAttackFromSource(source, &owner, -1, true, link, 0, timeValue);
    return handle == kNoAttack ? -1 : static_cast<tl_int32>(handle);
  }
  bool GetAttackPosition(tl_int32 handle, tl_float32 out[3]) override {
    const DmgIns* ins = Find(handle);
    if (!ins) return false;
    out[0] = ins->matrix_.m[3][0], out[1] = ins->matrix_.m[3][1], out[2] = ins->matrix_.m[3][2];
    return true;
  }
  void SetAttackPosition(tl_int32 handle, const tl_float32 position[3]) override {
    if (DmgIns* ins = Find(handle)) {
      ins->matrix_.m[3][0] = position[0], ins->matrix_.m[3][1] = position[1], ins->matrix_.m[3][2] = position[2];
    }
  }
  void EndAttack(tl_int32 handle) override {
    if (DmgManImpl* man = DmgManImpl::GetInstance(); man && handle != -1) {
      man->EndAttackByHandle(static_cast<tl_uint32>(handle));
    }
  }

 private:
  static DmgIns* Find(tl_int32 handle) {
    const DmgManImpl* man = DmgManImpl::GetInstance();
    if (!man || handle == -1) return nullptr;
    DmgIns* ins = man->FindAttackByHandle(static_cast<tl_uint32>(handle));
    return ins && ins->IsRunning() ? ins : nullptr;
  }
};

DamageManBreath g_breath;
[[maybe_unused]] const bool g_breathHooked = (SetChrBreathLinks(&g_breath), true);

}  // namespace

}  // namespace NS_ZARN
