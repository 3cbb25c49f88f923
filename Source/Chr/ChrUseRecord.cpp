// The start of a behaviour use: the magic, behaviour or goods row decides whether a
// bullet leaves a dummy polygon of the model or a special effect is applied to the
// character; when something was launched the request's costs are charged.
#include <cmath>

#include "Source/Chr/ChrActionLinks.h"
#include "Source/Chr/ChrActions.h"
#include "Source/Chr/WorldChrManDbgImp.h"
#include "Source/GameRule/SpecialEffect.h"
#include "Source/Res/Param/Solo/SoloParamMan.h"

namespace NS_ZARN {

// Makes the request launch from a fixed transform: a value of -1 tells ComputeLaunchMatrix to copy
// launchTransform and LaunchBullet to skip its dummy polygon test.
void BehaviorUseRequest::SetLaunchPoint(BehaviorUseRequest& request, const tl_float32 position[4],
                                        const tl_float32 angles[4]) {
  request.value = -1;
  ChrEulerMatrix(request.launchTransform, position, angles);
}

// The result is (m + d) * b: the bullet's own radius times a weapon multiplier with the effect
// list's sum added to it. With b = 2.0, a weapon field of 50 (m = 1.5) and d = 0.25 the radius is
// 3.5.
tl_float32 BehaviorUseRequest::ComputeLaunchRadius(const BehaviorUseRequest& request, const ChrIns& chr,
                                                   tl_int32 slot) {
  const SoloRow bullet = request.bulletId >= 0 ? SoloFindRow(kSoloBullet, request.bulletId) : SoloRow();
  const tl_float32 b = bullet ? bullet.F32(20, 0.0f) : 0.0f;
  const SpecialEffect* list = chr.GetSpecialEffect();
  const tl_float32 d = list ? list->SumPercent316() : 0.0f;
  const tl_int32 w = chr.GetEquipId(slot);
  // An id of 0 or less returns the bullet radius unscaled, so d counts only with a weapon id. A
  // positive id that has no row still adds d, to a multiplier of 1.0.
  if (w <= 0) return b;
  const SoloRow weapon = SoloFindRow(kSoloEquipParamWeapon, w);
  const tl_float32 m = weapon ? static_cast<tl_float32>((weapon.S16(222, 0) + 100) * 0.01) : 1.0f;
  return (m + d) * b;
}

void BehaviorUseRequest::ComputeLaunchMatrix(const BehaviorUseRequest& request, tl_float32 out[12], ChrIns& chr,
                                             tl_int32 slot) {
  // A negative value means there is no dummy polygon: the stored transform goes out as it is, and
  // neither the radius nor the bullet's angle is applied.
  if (request.value < 0) {
    for (int i = 0; i < 12; ++i) out[i] = request.launchTransform[i];
    return;
  }
  const SoloRow bullet = request.bulletId >= 0 ? SoloFindRow(kSoloBullet, request.bulletId) : SoloRow();
  const tl_float32 r = ComputeLaunchRadius(request, chr, slot);
  // The row holds whole degrees and the factor is pi / 180, so 90 becomes about 1.571 radians.
  const tl_float32 a = bullet ? static_cast<tl_float32>(bullet.U8(145, 0) * 0.01745329238474369) : 0.0f;
  chr.GetLaunchTransform(out, request.value, r, a, request.flagByte != 0);
}

// The rank selects a row next to refId: refId 1000 with rank 2 applies effect 1002. A negative
// refId is passed on without a rank, so that adding one cannot turn it into a real id. The result
// is true whatever became of the effect, so Start goes on to charge the costs.
bool ApplyMagicRefEffect(tl_int32 refId, tl_int32 rankKind, ChrIns& chr, const BehaviorUseRequest& request) {
  const tl_int32 id = refId >= 0 ? refId + chr.GetStatusRank(rankKind) : refId;
  chr.ApplySpecialEffect(id, &chr, 0, request.factorA, request.factorB, 1.0f, false);
  return true;
}

bool ApplyBehaviorRefEffect(tl_int32 refId, ChrIns& chr, const BehaviorUseRequest& request) {
  chr.ApplySpecialEffect(refId, &chr, 0, request.factorA, request.factorB, 1.0f, false);
  return true;
}

bool ApplyGoodsRefEffect(tl_int32 refId, tl_int32 rankKind, ChrIns& chr, const BehaviorUseRequest& request) {
  return ApplyMagicRefEffect(refId, rankKind, chr, request);
}

// Launches first and charges afterwards, so a refused launch costs nothing. The deltas are added,
// which makes a cost a negative number, and SetMp, SetStamina and AddHeroPoint do the clamping and
// apply their debug switches.
bool UseRecord::Start(ChrIns* chr, ChrUseRecord& record, const BehaviorUseRequest& request) {
  if (!chr) return false;
  if (!Launch(*chr, request, record)) return false;
  chr->SetMp(chr->mp + request.mpDelta);
  chr->SetStamina(chr->stamina + request.staminaDelta);
  chr->AddHeroPoint(request.heroPointDelta);
  if (chr->GetChrAsm()) chr->ChangeDurability(request.hand, request.durabilityDelta);
  if (PlayerGameData* data = chr->GetPlayerGameData()) {
    // The switch holds back only a falling count; a positive delta still goes through.
    if (!(request.magicUseDelta < 0 && GetChrDebugSwitches().allNoMagicQtyConsume))
      GetChrActionLinks().AddMagicUses(data, request.magicId, request.magicUseDelta);
  }
  return true;
}

// Tries the magic, then the behaviour, then the goods row. The first with kind 1 (bullet) or kind
// 2 (effect) decides; a missing row or another kind falls through to the next id.
bool UseRecord::Launch(ChrIns& chr, const BehaviorUseRequest& request, ChrUseRecord& record) {
  const SoloRow magic = request.magicId >= 0 ? SoloFindRow(kSoloMagic, request.magicId) : SoloRow();
  if (magic) {
    const tl_uint8 kind = magic.U8(35, 0);
    if (kind == 1) return LaunchBullet(request, record, chr);
    if (kind == 2) return ApplyMagicRefEffect(magic.S16(10, -1), magic.U8(40, 0), chr, request);
  }
  if (request.behaviorId >= 0) {
    BehaviorParamRef behavior(chr.GetBehaviorParamKind(), request.behaviorId);
    if (behavior.row) {
      const tl_uint8 kind = behavior.row.U8(9, 0);
      if (kind == 1) return LaunchBullet(request, record, chr);
      if (kind == 2) return ApplyBehaviorRefEffect(behavior.row.S32(12, -1), chr, request);
    }
  }
  const SoloRow goods = request.goodsId >= 0 ? SoloFindRow(kSoloEquipParamGoods, request.goodsId) : SoloRow();
  if (goods) {
    const tl_uint8 kind = goods.U8(59, 0);
    if (kind == 1) return LaunchBullet(request, record, chr);
    if (kind == 2) return ApplyGoodsRefEffect(goods.S32(0, -1), goods.U8(65, 0), chr, request);
  }
  // A request in which no row has kind 1 or 2 still succeeds, so its costs are charged.
  return true;
}

bool UseRecord::LaunchBullet(const BehaviorUseRequest& request, ChrUseRecord& record, ChrIns& chr) {
  // The matrix fetched here only proves that the model has the dummy polygon; the launch transform
  // itself is computed below. Failing at this point leaves the record untouched.
  if (request.value >= 0) {
    tl_float32 m[12];
    if (chr.GetDummyPolyMatrices(m, request.value, 1) < 1) return false;
  }
  DmyPolyAttachRecord launch;
  launch.ownerHandle = chr.GetHandle();
  launch.behaviorId = request.behaviorId;
  launch.magicId = request.magicId;
  launch.bulletId = request.bulletId;
  launch.goodsId = request.goodsId;
  launch.dummyPoly = request.value;
  launch.flagByte = request.flagByte;
  launch.extra = request.extra;
  launch.hand = request.hand;
  launch.secondHand = request.secondHand;
  launch.factorA = request.factorA;
  launch.factorB = request.factorB;
  launch.fromItem = request.fromItem;
  launch.secondByte = request.secondByte;
  // The weapon that scales the radius is taken from secondHand, not from hand.
  BehaviorUseRequest::ComputeLaunchMatrix(request, launch.launch, chr, request.secondHand);
  chr.GetRotationMatrix(launch.orientation);
  return CreateBullet(record, launch);
}

// A record tracks one bullet at a time: bulletEntry is -1 when it holds none, and a new launch is
// refused while one is held or while the record still carries the same magic id.
bool UseRecord::CreateBullet(ChrUseRecord& record, const DmyPolyAttachRecord& launch) {
  if (record.bulletEntry != -1) return false;
  if (launch.magicId != -1 && launch.magicId == record.magicId) return false;
  ReleaseBullet(record);
  if (!launch.fromItem) record.magicId = launch.magicId;
  ChrActionLinks& links = GetChrActionLinks();
  const tl_int32 entry = links.CreateBullet(launch);
  if (entry == -1) return false;
  // A launch from an item writes neither magicId nor bulletEntry, so ReleaseBullet will not end
  // that bullet through this record.
  if (!launch.fromItem) record.bulletEntry = entry;
  record.pending = 1;
  links.NotifyShot(launch.ownerHandle);
  return true;
}

// The entry may outlive its bullet, so HasBullet is asked before releasing. Both ids are reset
// either way, which lets the same magic launch again.
void UseRecord::ReleaseBullet(ChrUseRecord& record) {
  if (record.bulletEntry == -1) return;
  ChrActionLinks& links = GetChrActionLinks();
  if (links.HasBullet(record.bulletEntry)) links.ReleaseBullet(record.bulletEntry);
  record.bulletEntry = -1;
  record.magicId = -1;
}

// The last id holds for one frame: a cast of the same spell in a later frame starts a new
// use.
void UseRecord::PostUpdate(ChrUseRecord& record) {
  record.lastId = -1;
  // CreateBullet sets pending, so the first update after a launch keeps the bullet and clears the
  // mark; an update that finds the mark clear, or no owner, releases it.
  if (record.pending && record.owner) {
    ChrActionLinks& links = GetChrActionLinks();
    if (record.bulletEntry != -1 && links.HasBullet(record.bulletEntry)) links.SetBulletHitOnce(record.bulletEntry);
    record.pending = 0;
    return;
  }
  ReleaseBullet(record);
}

}  // namespace NS_ZARN
