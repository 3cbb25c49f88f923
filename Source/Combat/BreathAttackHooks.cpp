// Linking the combat family gives the dragon's breath slot the damage manager: its
// attacks are made from the breath kind's attack parameter row (no dummy polygons: the
// slot places them) with the dragon as owner, and the slot moves them along their paths.
// The fire points are the dummy polygons of the map object's model, through the object
// links.
#include "Source/Combat/BreathAttackHooks.h"

#include "Math/MathTypes.h"
#include "Source/Chr/ChrAttachLinks.h"
#include "Source/Chr/ChrBreathSlot.h"
#include "Source/Chr/ChrIns.h"
#include "Source/Combat/DmgManImpl.h"
#include "Source/Field/ObjLinks.h"
#include "Source/Field/WorldObjects.h"

namespace NS_ZARN {

tl_int32 CollectModelDmyPolys(ObjLinks& links, void* model, tl_int32 lo, tl_int32 hi, ChrDmyPoly* out, tl_int32 max) {
  static constexpr tl_int32 kPerId = 64;
  if (!model || lo > hi) return 0;
  if (lo < -32768) lo = -32768;
  if (hi > 32767) hi = 32767;
  tl_int32 total = 0;
  Mtx44 found[kPerId];
  for (tl_int32 id = lo; id <= hi; ++id) {
    const tl_int32 n = links.GetDmyPolyMatrices(model, id, found, kPerId);
    for (tl_int32 i = 0; i < n && i < kPerId; ++i, ++total) {
      if (!out || total >= max) continue;
      // The object links' rows are the axes, then the position; the placement keeps the
      // axes in its columns and the position in its last one.
      const Mtx44& m = found[i];
      AttachMatrix& w = out[total].world;
      w = AttachMatrix();
      for (int row = 0; row < 3; ++row) {
        for (int axis = 0; axis < 3; ++axis) w.m[row * 4 + axis] = m.m[axis][row];
        w.m[row * 4 + 3] = m.m[3][row];
      }
      out[total].refId = static_cast<tl_int16>(id);
      out[total].value = 0.0f;
    }
  }
  return total;
}

namespace {

class DamageManBreath : public ChrBreathLinks {
 public:
  // The map object's model's dummy polygons (none without a model).
  tl_int32 CollectObjectDmyPolys(void* object, tl_int32 lo, tl_int32 hi, ChrDmyPoly* out, tl_int32 max) override {
    const ObjIns* obj = static_cast<const ObjIns*>(object);
    return obj ? CollectModelDmyPolys(GetObjLinks(), obj->GetInstances().model, lo, hi, out, max) : 0;
  }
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
