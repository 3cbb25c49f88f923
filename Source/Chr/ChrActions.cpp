// What a character does to the world: attack instances opened by time-act events, throw
// attacks and throw hits, goods, spells and behaviour uses handed to the use record,
// special effects with the peer rules of a session, and the noises the AI hears.
#include "Source/Chr/ChrActions.h"

#include "ClassLibrary/Core/System/TLDateTime.h"
#include "ClassLibrary/Core/System/TLTrace.h"
#include "Source/Chr/ChrActionLinks.h"
#include "Source/Chr/ChrWorldLinks.h"
#include "Source/Chr/ComManipulator.h"
#include "Source/Chr/PlayerIns.h"
#include "Source/Chr/ThrowNode.h"
#include "Source/Chr/WorldChrManDbgImp.h"
#include "Source/Chr/WorldChrManImp.h"
#include "Source/GameRule/SpecialEffect.h"
#include "Source/Res/Param/Solo/SoloParamMan.h"

namespace NS_ZARN {

namespace {
// Carries a character's actions out into the world. Attacks take one of the character's slots and
// are opened through the action links, while goods, spells and behaviours each turn a parameter
// row into a BehaviorUseRequest that UseRecord::Start receives with the character's useRecord.
// Costs travel in the request as negative deltas. Special effects first pass an ownership test for
// the session, and the ones added may then be sent to the peers. Noises and notices for the AI
// leave through two poster callbacks, which do nothing until they are set.
ChrActionLinks g_defaultActionLinks;
ChrActionLinks* g_chrActionLinks = nullptr;

// Writes the low byte first whatever the byte order of the machine: 0x12345678 becomes 78 56 34
// 12.
void PutU32(tl_uint8* p, tl_uint32 v) {
  for (int i = 0; i < 4; ++i) p[i] = static_cast<tl_uint8>(v >> (8 * i));
}

// The magic-use charge of a cast: 2 with state 194 alone, 6 with 203 alone, else 3.
tl_int32 MagicUseCharge(const SpecialEffect* list) {
  // A null list counts as neither state. With both states active neither test below passes, so the
  // two cancel out and the charge is 3 again.
  const bool a = list && list->HasActiveState(194);
  const bool b = list && list->HasActiveState(203);
  if (a && !b) return 2;
  if (b && !a) return 6;
  return 3;
}
}  // namespace

ChrActionLinks& GetChrActionLinks() { return g_chrActionLinks ? *g_chrActionLinks : g_defaultActionLinks; }
// The pointer is kept, not copied, so the links object must outlive its use here. Passing null
// goes back to the default object.
void SetChrActionLinks(ChrActionLinks* links) { g_chrActionLinks = links; }

namespace {
AiNoticePoster g_aiNoticePoster = nullptr;
AiSoundPoster g_aiSoundPoster = nullptr;
}  // namespace

void SetAiNoticePoster(AiNoticePoster poster) { g_aiNoticePoster = poster; }
void SetAiSoundPoster(AiSoundPoster poster) { g_aiSoundPoster = poster; }

void ChrActionLinks::PostAiSound(tl_int32 kind, tl_int32 handle, const tl_float32 position[4], tl_float32 loudness,
                                 tl_float32 rangeFactor, tl_float32 secondFactor) {
  if (g_aiSoundPoster) g_aiSoundPoster(kind, handle, position, loudness, rangeFactor, secondFactor);
}

// The poster's answer is handed back to the caller; with no poster set the notice counts as not
// taken.
bool ChrActionLinks::OfferAiNotice(tl_int32 type, tl_int32 handle) {
  return g_aiNoticePoster ? g_aiNoticePoster(type, handle) : false;
}

// Posts notice type 4 for the owner of the shot and drops the poster's answer, unlike
// OfferAiNotice.
void ChrActionLinks::NotifyShot(tl_int32 ownerHandle) {
  if (g_aiNoticePoster) g_aiNoticePoster(4, ownerHandle);
}

tl_uint64 ChrActionLinks::GetDateTimeMs() {
  return TLDateTime::GetLocalNow().GetTicks() / static_cast<tl_uint64>(TLDateTime::TicksPerMillisecond);
}

// Null also when the world character manager does not exist yet, so callers test the result, as
// StartThrowAttack does.
ChrIns* ChrActionLinks::FindChrByHandle(tl_int32 handle) {
  WorldChrManImp* man = WorldChrManImp::GetInstance();
  return man ? man->GetChrInsByHandle(handle) : nullptr;
}

// The masks fix the width of each field: 17 bits for the target and the effect id, 30 bits for the
// time. The time counts steps of 16 ms, so 1600 ms is sent as 100, and it wraps after 2^30 steps,
// about 199 days.
void WriteSpecialEffectPacket(tl_uint8 out[12], tl_uint32 target, tl_int32 effectId, tl_uint64 dateTimeMs) {
  PutU32(out, target & 0x1FFFFu);
  PutU32(out + 4, static_cast<tl_uint32>(effectId) & 0x1FFFFu);
  PutU32(out + 8, static_cast<tl_uint32>(dateTimeMs / 16) & 0x3FFFFFFFu);
}

// ---- attacks

bool ChrIns::StartAttack(tl_int32 behaviorId, tl_int32 attackKind, tl_int32 slot, tl_int32 flags) {
  // The slot indexes attackSlots directly, so this range test must stay ahead of the first access.
  if (slot < 0 || slot >= kAttackSlots) return false;
  ChrActionLinks& links = GetChrActionLinks();
  ChrAttackSlot& s = attackSlots[slot];
  // A time-act event can ask for the same attack again while it is open. If the slot's attack is
  // still alive for this behaviour, the slot is just marked active, and the early return means no
  // second attack and no second stamina charge.
  if (s.handle != -1 && links.IsAttackAlive(s.handle, behaviorId)) {
    ActivateAttackSlot(static_cast<tl_uint32>(slot));
    return true;
  }
  // Whatever else the slot held is ended before its handle is forgotten. Clearing to -1 at once
  // leaves the slot empty if CreateAttack fails below.
  if (s.handle != -1) links.EndAttack(s.handle);
  s.handle = -1;

  ChrAttackRequest request;
  request.behaviorId = behaviorId;
  request.kind = attackKind;
  request.flags = flags;
  request.hand = GetAttackHand();
  // With bit 5 or 6 of the flags set, the fixed id 900000 stands in for the weapon in the
  // attacking hand.
  request.weaponId = (flags & 0x60) ? 900000 : GetEquipId(request.hand);
  request.twoHanded = animTable && (animTable->holdMode == 2 || animTable->holdMode == 3) ? 1 : 0;
  request.lifeTime = 10000.0f;
  // For kind 64 the weapon row gives the life in frames of 1/30 second: 45 frames become 1.5. A
  // value of 0 or less keeps the 10000 set above.
  if (attackKind == 64 && request.weaponId >= 0) {
    const SoloRow row = SoloFindRow(kSoloEquipParamWeapon, request.weaponId);
    const tl_int16 frames = static_cast<tl_int16>(row.U16(194, 0));
    if (frames > 0) request.lifeTime = static_cast<tl_float32>(frames) * 0.033333335f;
  }
  const tl_int32 handle = links.CreateAttack(*this, request);
  if (handle == -1) return false;
  s.handle = handle;
  ActivateAttackSlot(static_cast<tl_uint32>(slot));
  // Paid after the attack exists, so a failed creation costs nothing. The cast drops any fraction
  // of the cost before it is subtracted.
  SetStamina(stamina - static_cast<tl_int32>(GetBehaviorStaminaCost(behaviorId)));
  return true;
}

bool ChrIns::StartThrowAttack(tl_int32 behaviorId, tl_uint8 dummyPoly) {
  if (!throwNode) return false;
  ChrActionLinks& links = GetChrActionLinks();
  // The partner is looked up from its handle at each call rather than held as a pointer, so a
  // partner that is gone gives null and the throw attack is refused.
  ChrIns* partner = throwNode->pairHandle != -1 ? links.FindChrByHandle(throwNode->pairHandle) : nullptr;
  if (!partner) return false;
  tl_float32 offset[4] = {};
  tl_float32 m[12];
  // The offset runs from the partner's physics position to its dummy polygon: a polygon at height
  // 1.4 on a partner at 0.2 gives 1.2 for y. It stays zero when dummyPoly is 0 or the model has no
  // such polygon.
  if (dummyPoly != 0 && partner->FindDummyPoly(dummyPoly, m)) {
    tl_float32 p[4];
    partner->GetPhysicsPosition(p);
    offset[0] = m[3] - p[0];
    offset[1] = m[7] - p[1];
    offset[2] = m[11] - p[2];
    offset[3] = 1.0f - p[3];
  }
  links.ThrowAttack(behaviorId, *this, *partner, offset);
  SetStamina(stamina - static_cast<tl_int32>(GetBehaviorStaminaCost(behaviorId)));
  return true;
}

bool ChrIns::ApplyThrowHit(tl_int32 throwId, bool hasParam, ChrIns* thrower, ChrIns* victim, tl_uint8 network) {
  // The victim may be null, but the thrower may not: the position, the directions and the noise
  // are all taken from it.
  if (!thrower || !hasParam) return false;
  ChrThrowHitRecord record;
  record.throwId = throwId;
  record.network = record.network2 = network;
  record.attacker = thrower;
  record.victim = victim;
  record.attackerHandle = thrower->GetHandle();
  tl_float32 m[12];
  // The hit is placed at the thrower's dummy polygon 1, or at its physics position if the model
  // lacks that polygon.
  if (thrower->FindDummyPoly(1, m)) {
    record.hitPosition[0] = m[3], record.hitPosition[1] = m[7], record.hitPosition[2] = m[11];
    record.hitPosition[3] = 1.0f;
  } else {
    thrower->GetPhysicsPosition(record.hitPosition);
  }
  thrower->GetFrontDirection(record.direction);
  thrower->GetFrontDirection(record.direction2);
  // The order matters here. The victim's OnHitRecord gets the record by pointer and can write its
  // results into it; the weapon wear and the noise below read flagGroup, weaponSlot, guardHeld and
  // hitEffectKind afterwards. Without a victim they read the record's initial values.
  if (victim) victim->OnHitRecord(thrower, &record);
  if (thrower->IsLocalPlayer() && record.flagGroup[0] == 0) thrower->WearWeapon(record.weaponSlot, record.guardHeld);
  thrower->EmitAiSoundAt(8, record.hitEffectKind != 0 ? 5.0f : 10.0f, record.hitPosition);
  return true;
}

// ---- goods, spells and behaviours

bool ChrIns::UseGoods(tl_int32 goodsId, tl_int32 value) {
  // An id without a row is refused before the use record is touched.
  const SoloRow row = SoloFindRow(kSoloEquipParamGoods, goodsId);
  if (!row) return false;
  const tl_int32 base = row.U8(59, 0) == 1 ? row.S32(0, -1) : -1;
  const tl_int32 rank = GetStatusRank(row.U8(65, 0));
  BehaviorUseRequest request;
  request.goodsId = goodsId;
  request.extra = value;
  request.bulletId = base + rank;
  request.fromItem = 1;
  // The row holds the cost as a positive byte and the request wants a change, so a cost of 3 is
  // passed as -3.
  request.heroPointDelta = -static_cast<tl_int32>(row.U8(56, 0));
  return UseRecord::Start(this, useRecord, request);
}

bool ChrIns::CastMagic(tl_int32 magicId, tl_int32 value, tl_uint8 begin, tl_uint8 fromItem) {
  const SoloRow row = SoloFindRow(kSoloMagic, magicId);
  if (!row) return false;
  // Starts nothing when begin is 0 or when this spell is already the record's lastId: it marks the
  // record pending and reports true. A repeated call for the same spell therefore does not build a
  // second request or charge the costs again.
  if (begin == 0 || magicId == useRecord.lastId) {
    useRecord.lastId = magicId;
    useRecord.pending = 1;
    return true;
  }
  BehaviorUseRequest request;
  request.magicId = magicId;
  request.extra = value;
  // The status rank picks a bullet from a run of consecutive ids: a row value of 100 at rank 2
  // gives 102. If byte 35 is not 1 or the value is negative, bulletId keeps its -1.
  if (row.U8(35, 0) == 1 && row.S16(10, -1) >= 0) request.bulletId = row.S16(10, -1) + GetStatusRank(row.U8(40, 0));
  const tl_int32 h = GetAttackHand();
  const tl_int32 w = GetEquipId(h);
  // Stays -1 unless the weapon in the attacking hand has byte 226 equal to 8 and carries a flag
  // matching the spell's kind. Only then do the hands go into the request and the weapon into both
  // spell factors.
  tl_int32 factorEquip = -1;
  if (w >= 0) {
    const SoloRow weapon = SoloFindRow(kSoloEquipParamWeapon, w);
    if (weapon && weapon.U8(226, 0) == 8) {
      const tl_uint8 kind = row.U8(36, 0);
      const tl_uint8 b256 = weapon.U8(256, 0), b257 = weapon.U8(257, 0);
      if ((kind == 4 && (b257 & 0x06)) || (kind == 3 && ((b256 & 0x80) || (b257 & 0x01)))) {
        request.hand = request.secondHand = h;
        factorEquip = w;
      }
    }
  }
  request.fromItem = fromItem;
  request.magicUseDelta = -MagicUseCharge(specialEffect);
  request.staminaDelta = -static_cast<tl_int32>(row.S16(14, 0));
  request.heroPointDelta = -static_cast<tl_int32>(row.U8(26, 0));
  request.factorA = GetSpellFactorA(factorEquip);
  request.factorB = GetSpellFactorB(factorEquip);
  // The report depends on the row's flag and on this being the local player. It is made ahead of
  // Start, so it does not depend on whether the use begins.
  if ((row.U8(44, 0) & 0x02) && IsLocalPlayer()) {
    tl_float32 p[4];
    GetPhysicsPosition(p);
    GetChrActionLinks().ReportSpell(*this, p, GetVowType(), static_cast<tl_int32>(partRef.GetMapId()), p[1]);
  }
  const bool started = UseRecord::Start(this, useRecord, request);
  // Written after Start, which thus still sees the previous lastId, and written whatever Start
  // returned. The next call with this id takes the early return above.
  useRecord.lastId = magicId;
  useRecord.pending = 1;
  return started;
}

// Launches from a given position and angles instead of a dummy polygon. The bullet comes from the
// magic row and the stamina and HeroPoint costs from the behaviour row; a behaviour without a row
// is refused.
bool ChrIns::ShootBehaviorAt(tl_int32 behaviorId, const tl_float32 position[4], const tl_float32 angles[4],
                             tl_int32 value, tl_int32 magicId) {
  BehaviorParamRef behavior(GetBehaviorParamKind(), behaviorId);
  if (!behavior.row) return false;
  const tl_uint8 kind = behavior.row.U8(28, 0);
  // A spell needs one use of the magic and its MP; a kind-3 spell is also refused while
  // the special-effect list blocks spells.
  if ((kind == 3 || kind == 4) &&
      (!HasMagicUses(magicId, 1) || mp < behavior.row.S32(24, 0) ||
       (kind == 3 && specialEffect && specialEffect->IsState24Unflagged())))
    return false;
  const SoloRow magic = SoloFindRow(kSoloMagic, magicId);
  BehaviorUseRequest request;
  request.magicId = magicId;
  request.behaviorId = behaviorId;
  // The row's bullet id is used as it is, with no status rank added as in CastMagic. A missing
  // magic row gives -1.
  request.bulletId = magic && magic.U8(35, 0) == 1 ? magic.S16(10, -1) : -1;
  request.extra = value;
  BehaviorUseRequest::SetLaunchPoint(request, position, angles);
  request.magicUseDelta = -MagicUseCharge(specialEffect);
  request.staminaDelta = -behavior.row.S32(20, 0);
  request.heroPointDelta = -static_cast<tl_int32>(behavior.row.U8(29, 0));
  request.fromItem = 1;
  request.secondByte = 1;
  return UseRecord::Start(this, useRecord, request);
}

// The behaviour row must exist even on calls with begin 0, which merely keep the record pending. A
// full request is built and started when begin is nonzero.
bool ChrIns::UseBehavior(tl_int32 behaviorId, tl_int32 value, tl_uint8 flag, tl_int32 hand, tl_int32 secondHand,
                         tl_uint8 begin, tl_uint8 fromItem) {
  BehaviorParamRef behavior(GetBehaviorParamKind(), behaviorId);
  if (!behavior.row) {
    // A time-act naming a behaviour the tables lack launches nothing (said once, at the
    // event's first frame).
    if (begin) TLTrace("character: behaviour %d has no row; its use launches nothing", static_cast<int>(behaviorId));
    return false;
  }
  if (begin == 0) {
    useRecord.pending = 1;
    return true;
  }
  BehaviorUseRequest request;
  request.behaviorId = behaviorId;
  request.value = value;
  request.flagByte = flag;
  request.hand = hand;
  request.secondHand = secondHand;
  request.fromItem = fromItem;
  request.staminaDelta = -behavior.row.S32(20, 0);
  request.heroPointDelta = -static_cast<tl_int32>(behavior.row.U8(29, 0));
  request.durabilityDelta = -behavior.row.S32(24, 0);
  // Both factors come from whatever the given hand holds, with no test of the weapon's type as
  // CastMagic makes.
  request.factorA = GetSpellFactorA(GetEquipId(hand));
  request.factorB = GetSpellFactorB(GetEquipId(hand));
  const bool started = UseRecord::Start(this, useRecord, request);
  useRecord.pending = 1;
  return started;
}

// ---- special effects

bool ChrIns::ApplySpecialEffect(tl_int32 effectId, ChrIns* source, tl_int32 buildupSource, tl_float32 rateA,
                                tl_float32 rateB, tl_float32 scale, bool localOnly) {
  // Decides whether this machine may add the effect. The three branches below cover characters
  // with a net sync id, remote players and the local player; a character that fits none of them is
  // refused, because accepted starts false.
  if (effectId < 0) return false;
  ChrActionLinks& links = GetChrActionLinks();
  const bool client = links.GetSessionState() == 6;
  bool accepted = false;
  if (netSyncId != -1) {
    if (localOnly) accepted = true;
    else if (!source) accepted = !client;
    else if (source->IsLocalPlayer()) accepted = true;
    else if (source->IsRemotePlayer()) accepted = false;
    else accepted = !client || (source == this && GetChrWorldLinks().HasNetSyncEntry(netSyncId));
  } else if (IsRemotePlayer()) {
    // A remote player's effects are not added here unless the call is localOnly. An effect caused
    // by the local player goes to OnRemoteEffectFromLocal instead, and the method still returns
    // false.
    if (localOnly) {
      accepted = true;
    } else if (source && source->IsLocalPlayer()) {
      OnRemoteEffectFromLocal(effectId);
    }
  } else if (IsLocalPlayer()) {
    // The local player refuses just one case: an effect from a remote player that is not
    // localOnly. Effects without a source are accepted.
    accepted = !(source && !localOnly && source->IsRemotePlayer());
  }
  if (!accepted) return false;
  const bool added = AddSpecialEffectEntry(effectId, 0, this, source, buildupSource, rateA, rateB, scale);
  // Sent after the entry was really added, so peers do not hear of a refused effect. Calls marked
  // localOnly stay on this machine.
  if (added && !localOnly) SendSpecialEffectPacket(effectId);
  return added;
}

// Bit 16 of the target tells the two id spaces apart: net sync id 5 is sent as 5, session slot 2
// as 0x10002. The net sync id wins if present. A character with neither keeps 0x1FFFF and no
// packet goes out.
void ChrIns::SendSpecialEffectPacket(tl_int32 effectId) {
  ChrActionLinks& links = GetChrActionLinks();
  tl_uint32 target = 0x1FFFFu;
  if (netSyncId != -1) {
    target = static_cast<tl_uint32>(netSyncId) & 0xFFFFu;
  } else if (IsPlayerIns()) {
    const tl_int32 slot = links.GetSessionSlot(*this);
    if (slot >= 0) target = 0x10000u + (static_cast<tl_uint32>(slot) & 0xFFFFu);
  }
  if (target == 0x1FFFFu) return;
  tl_uint8 packet[kSpecialEffectPacketSize];
  WriteSpecialEffectPacket(packet, target, effectId, links.GetDateTimeMs());
  links.SendPacketToAll(kPacketSpecialEffect, packet, kSpecialEffectPacketSize);
}

// ---- what the AI hears

void ChrIns::EmitAiSound(tl_int32 kind) {
  tl_float32 p[4];
  GetPhysicsPosition(p);
  EmitAiSoundAt(kind, 1.0f, p);
}

void ChrIns::EmitAiSoundAt(tl_int32 kind, tl_float32 loudness, const tl_float32 position[4]) {
  if (IsSpecialChrType()) return;
  ChrActionLinks& links = GetChrActionLinks();
  tl_float32 r = 1.0f, s = 1.0f;
  links.GetAiSoundFactors(*this, r, s);
  // The floor material scales the loudness; a material without a row leaves it unchanged.
  const SoloRow floor = SoloFindRow(kSoloHitMtrlParam, floorMaterial);
  loudness *= floor ? floor.F32(0, 1.0f) : 1.0f;
  if (IsLocalPlayer() && GetChrDebugSwitches().playerSilence) return;
  // The first factor takes part in this test but is not multiplied into the loudness posted.
  // Loudness 5 on a floor of 0.5 with r = 0.4 tests 1.0 and posts 2.5 and 0.4 separately, so a
  // poster that wants the product must form it itself.
  if (loudness * r <= 0.0f) return;
  links.PostAiSound(kind, GetHandle(), position, loudness, r, s);
}

void ChrIns::ResetRoutePoint() {
  // The cast yields null for a missing manipulator or one of another type, and the think may not
  // be made yet; in either case there is nothing to reset.
  ComManipulator* ai = dynamic_cast<ComManipulator*>(GetAiManipulator());
  if (ai && ai->think) ai->think->ResetRoutePoint();
}

bool ChrIns::PostAiNotice7() { return GetChrActionLinks().OfferAiNotice(7, GetHandle()); }
bool ChrIns::PostAiNotice1() { return GetChrActionLinks().OfferAiNotice(1, GetHandle()); }

}  // namespace NS_ZARN
