// Linking the combat family gives a character's actions the damage manager: the attack
// slots of time-act attack events open attack instances built from the character's
// behaviour and attack rows (the character answers the builders' questions through its
// attack view), a running instance made for the same behaviour keeps its slot, and a
// throw attack sits on the partner at the given offset; a use record's bullet entry is a
// bullet-manager emitter. A bullet's attack reaches its shooter through the character
// finder. A time-act sound plays through the field's sound points, the time-act rumbles
// start in the rumble manager and the event flags are the event flag store's. The local
// player's resonance casts go to the online manager's resonance database. The other
// action services keep the base's answers (ChrActionLinks.h).
#include "Source/Event/TalkLinks.h"
#include "Source/Event/ZarnEventFlagManImp.h"
#include "Source/Chr/ChrActionLinks.h"
#include "Source/Chr/ChrAttackView.h"
#include "Source/Chr/ChrActions.h"
#include "Source/Chr/ChrIns.h"
#include "Source/Chr/ChrRumble.h"
#include "Source/Field/WorldObjUtil.h"
#include "Source/Combat/BulletManImpl.h"
#include "Source/Combat/DmgManImpl.h"
#include "Source/Net/ZarnNetManImp.h"
#include "Source/Net/ZarnNetResonanceMagicDb.h"

namespace NS_ZARN {

namespace {

class DamageManActionLinks : public ChrActionLinks {
  // The resonance database's place in the online manager's table.
  static constexpr tl_int32 kResonanceDbIndex = 10;

 public:
  // While a talk shows its messages, goods and equipment wait.
  bool IsTalkBusy() override {
    const TalkManagerLink* talk = TalkLinks::GetTalkManager();
    return talk && talk->IsTalking();
  }
  bool IsAttackAlive(tl_int32 handle, tl_int32 behaviorId) override {
    const DmgManImpl* man = DmgManImpl::GetInstance();
    if (!man || handle == -1) return false;
    const DmgIns* ins = man->FindAttackByHandle(static_cast<tl_uint32>(handle));
    return ins && ins->IsRunning() && ins->info_.behaviorId == behaviorId;
  }
  void EndAttack(tl_int32 handle) override {
    if (DmgManImpl* man = DmgManImpl::GetInstance(); man && handle != -1) {
      man->EndAttackByHandle(static_cast<tl_uint32>(handle));
    }
  }
  tl_int32 CreateAttack(ChrIns& owner, const ChrAttackRequest& request) override {
    DmgManImpl* man = DmgManImpl::GetInstance();
    if (!man) return -1;
    ChrAttackView view;
    AttackSource source;
    if (!FillChrAttackSource(owner, request, view, source)) return -1;
    const tl_uint32 handle = man->CreateAttackFromSource(source, &owner, request.behaviorId, false, kNoAttack,
                                                         request.kind, request.lifeTime);
    return handle == kNoAttack ? -1 : static_cast<tl_int32>(handle);
  }
  void ThrowAttack(tl_int32 behaviorId, ChrIns& thrower, ChrIns& partner, const tl_float32 offset[4]) override {
    if (DmgManImpl* man = DmgManImpl::GetInstance()) {
      man->CreateAnchoredAttack(&thrower, behaviorId, static_cast<tl_uint32>(partner.GetHandle()),
                                MakeVec4(offset[0], offset[1], offset[2], offset[3]));
    }
  }
  // The use record's bullet entry is a bullet-manager emitter made from the launch
  // record, field by field; the hit-once byte is the emitter's kept byte.
  tl_int32 CreateBullet(const DmyPolyAttachRecord& record) override {
    BulletManImpl* man = BulletManImpl::GetInstance();
    if (!man) return -1;
    BulletShootRequest request;
    request.owner = static_cast<tl_uint32>(record.ownerHandle);
    request.behaviorId = record.behaviorId;
    request.magicId = record.magicId;
    request.bulletId = record.bulletId;
    request.goodsId = record.goodsId;
    request.dmyPolyId = record.dummyPoly;
    request.dmyPolySelect = record.flagByte;
    request.target = static_cast<tl_uint32>(record.extra);
    request.equipIds[0] = record.hand;
    request.equipIds[1] = record.secondHand;
    request.damageScales[0] = record.factorA;
    request.damageScales[1] = record.factorB;
    request.oneShot = record.fromItem;
    request.fixedVolley = record.secondByte;
    request.flag = record.thirdByte;
    for (tl_int32 r = 0; r < 3; ++r) {
      for (tl_int32 c = 0; c < 4; ++c) {
        request.frameA.m[r][c] = record.launch[4 * r + c];
        request.frameB.m[r][c] = record.orientation[4 * r + c];
      }
    }
    const tl_uint32 handle = man->CreateEmitter(request);
    return handle == 0xFFFFFFFFu ? -1 : static_cast<tl_int32>(handle);
  }
  bool HasBullet(tl_int32 entryId) override {
    const BulletManImpl* man = BulletManImpl::GetInstance();
    return man && man->FindEmitter(static_cast<tl_uint32>(entryId)) != nullptr;
  }
  void ReleaseBullet(tl_int32 entryId) override {
    if (BulletManImpl* man = BulletManImpl::GetInstance()) man->ReleaseEmitter(static_cast<tl_uint32>(entryId));
  }
  void SetBulletHitOnce(tl_int32 entryId) override {
    if (BulletManImpl* man = BulletManImpl::GetInstance()) man->KeepEmitter(static_cast<tl_uint32>(entryId));
  }
  // A resonance cast of the local player becomes an item of the resonance database: the
  // cast position, the vow type, the map id of the block the caster stands in and the
  // caster's facing angle. A player has no placed part, so its block is the one the world
  // publishes for the local player to the online manager (-1 when none). The height the
  // report carries is not what the record keeps as its angle.
  void ReportSpell(ChrIns& caster, const tl_float32 position[4], tl_int32 vowType, tl_int32 mapId,
                   tl_float32 height) override {
    (void)height;
    ZarnNetManImp* man = ZarnNetManImp::GetInstance();
    auto* resonance = man ? dynamic_cast<ZarnNetResonanceMagicDb*>(man->GetDbAt(kResonanceDbIndex)) : nullptr;
    if (!resonance || !position) return;
    tl_float32 angles[4];
    caster.GetPhysicsAngles(angles);
    const tl_float32 at[3] = {position[0], position[1], position[2]};
    resonance->RegisterCast(at, vowType, mapId != -1 ? mapId : man->GetMapUid(), angles[1]);
  }
  void PlaySoundById(tl_int32 type, tl_int32 number, const tl_float32 position[4]) override {
    if (position) NS_ZARN::PlaySoundById(type, number, MakeVec4(position[0], position[1], position[2], 1.0f), nullptr);
  }
  // A positional rumble scaled by the event's radii; the local player's pad rumble.
  void Rumble(const tl_float32 position[4], tl_int32 kind, tl_float32 a, tl_float32 b) override {
    StartRumbleScaled(kind, position, a, b);
  }
  void RumbleById(tl_int32 id) override { StartRumbleAtOrigin(id, 1); }
  // The time-act events' event flags go to the event flag store (nothing while it is not
  // ready); a value's bits are written highest first, flag firstFlag + i taking bit
  // bitCount - 1 - i.
  void SetEventFlag(tl_int32 flag) override { ZarnEventFlagManImp::SetEventFlagOfStore(flag, true); }
  void SetEventFlagBits(tl_int32 firstFlag, tl_int32 bitCount, tl_uint32 value) override {
    for (tl_int32 i = 0; i < bitCount && i < 32; ++i) {
      const tl_int32 shift = bitCount - 1 - i;
      ZarnEventFlagManImp::SetEventFlagOfStore(firstFlag + i, shift < 32 && ((value >> shift) & 1u) != 0);
    }
  }
};

// The shooter of a bullet's attack, viewed for the builders; the view holds for the
// build that asked.
class ChrAttackFinder : public AttackChrFinder {
 public:
  AttackChrIns* GetChrInsByHandle(tl_uint32 handle) override {
    ChrIns* chr = GetChrActionLinks().FindChrByHandle(static_cast<tl_int32>(handle));
    if (!chr) return nullptr;
    view_.Bind(chr);
    return &view_;
  }

 private:
  ChrAttackView view_;
};

DamageManActionLinks g_dmgActionLinks;
ChrAttackFinder g_finder;
[[maybe_unused]] const bool g_actionLinksHooked = (SetChrActionLinks(&g_dmgActionLinks), SetAttackChrFinder(&g_finder), true);

}  // namespace

}  // namespace NS_ZARN
