// Emitters: the shoot request made into a launch record, the emitter's keep-alive and
// shot timer, the volleys with their magic cost, and where each bullet is launched and
// what it aims at.
#include "Source/Combat/BulletEmitter.h"

#include <cmath>

#include "Source/Havok/ZarnHavokManImp.h"
#include "Source/Havok/ZarnPhysWorld.h"
#include "Math/Scalar.h"
#include "Source/Chr/ChrCtrl.h"
#include "Source/Chr/ChrFrameLinks.h"
#include "Source/Chr/ChrIns.h"
#include "Source/Chr/PlayerIns.h"
#include "Source/GameData/PlayerGameData.h"
#include "Source/Combat/BulletLinks.h"
#include "Source/Combat/BulletManImpl.h"
#include "Source/Combat/DmgLinks.h"
#include "Source/Combat/LockTgtManImp.h"
#include "Source/Combat/NearEnemyFinder.h"
#include "Source/Field/DmgHitRecordMan.h"
#include "Source/GameRule/SpecialEffect.h"

namespace NS_ZARN {

namespace {

// Turns a shoot request into a launch record, allocates an emitter for it and lets the emitter
// fire volleys on a timer. ConvertShootRequest settles the parameter rows, weapons, range and
// target once; after that Update drives Fire, which asks for a launch frame and a target point for
// each bullet it tries to make. Questions about characters and the world go through one
// replaceable links object, whose base versions come first below. The emitter keeps its owner as a
// handle and looks it up again at each use, so the paths below handle a shooter that is no longer
// found.
constexpr tl_uint32 kEmitNone = 0xFFFFFFFFu;
constexpr tl_int32 kEmitGroundTries = 10;
constexpr tl_uint32 kEmitRayFilterKind = 40;

BulletEmitterLinks g_emitterLinksBase;
BulletEmitterLinks* g_emitterLinks = nullptr;

Vec4 EmitVec(tl_float32 x, tl_float32 y, tl_float32 z, tl_float32 w) { return Vec4{x, y, z, w}; }

void EmitIdentity(Mtx34* m) {
  for (int r = 0; r < 3; ++r)
    for (int c = 0; c < 4; ++c) m->m[r][c] = r == c ? 1.0f : 0.0f;
}

// Axes stay those of the world; the position goes into the fourth column, as in the other Mtx34
// frames here.
void EmitTranslation(const Vec4& p, Mtx34* m) {
  EmitIdentity(m);
  m->m[0][3] = p.x, m->m[1][3] = p.y, m->m[2][3] = p.z;
}

// The launch type is bits 3 to 5 of the byte: 0x1A shifted right by three is 3, and the mask keeps
// it within 0 to 7.
tl_int32 EmitLaunchType(const SoloRow& row) { return (row.U8(bulletrow::kTypeBits, 0) >> 3) & 7; }

constexpr double kEmitDegToRad = 3.14159265358979323846 / 180.0;

}  // namespace

BulletEmitterLinks& GetBulletEmitterLinks() { return g_emitterLinks ? *g_emitterLinks : g_emitterLinksBase; }
// Only the pointer is stored, so the object must live as long as it is installed; null brings the
// base answers back.
void SetBulletEmitterLinks(BulletEmitterLinks* links) { g_emitterLinks = links; }

// The two frames have no default values in the struct, so they are set here; a request that never
// fills them launches from the origin, unrotated.
BulletShootRequest::BulletShootRequest() {
  EmitIdentity(&frameA);
  EmitIdentity(&frameB);
}

// ---- the links' bases

FieldInsBase* BulletEmitterLinks::FindOwner(tl_uint32 handle) {
  return handle == kEmitNone ? nullptr : GetDmgFieldLinks().FindByHandle(handle);
}

// The kind is checked before the cast, so a handle of some other field object gives null, just as
// an unknown handle does.
ChrIns* BulletEmitterLinks::FindChr(tl_uint32 handle) {
  FieldInsBase* ins = FindOwner(handle);
  return ins && ins->GetKind() == FieldInsBase::kKindChr ? static_cast<ChrIns*>(ins) : nullptr;
}

// The second value becomes 1 for a player instance. ConvertShootRequest then uses it to pick the
// behaviour table, so an override of this method changes which row is read.
void BulletEmitterLinks::GetOwnerValues(FieldInsBase* owner, tl_int16 out[2]) {
  out[0] = out[1] = 0;
  if (owner && owner->GetKind() == FieldInsBase::kKindChr && static_cast<ChrIns*>(owner)->IsPlayerIns()) out[1] = 1;
}

void BulletEmitterLinks::GetPosition(ChrIns* chr, Vec4* out) { GetDmgChrLinks().GetPosition(chr, out); }

tl_float32 BulletEmitterLinks::GetHeight(ChrIns* chr) { return GetBulletLinks().GetChrHeight(chr); }

// Without a controller the frame is the position with world axes, so the facing is lost but the
// place is kept.
void BulletEmitterLinks::GetWorldFrame(ChrIns* chr, Mtx34* out) {
  if (chr && chr->GetCtrl()) {
    *out = chr->GetCtrl()->modelMatrix;
    return;
  }
  Vec4 p = EmitVec(0, 0, 0, 1);
  GetPosition(chr, &p);
  EmitTranslation(p, out);
}

Vec4 BulletEmitterLinks::GetCtrlZAxis(ChrIns* chr) {
  Vec4 z = EmitVec(0, 0, 1, 0);
  GetDmgChrLinks().GetForward(chr, &z);
  return z;
}

tl_int32 BulletEmitterLinks::GetTeamType(ChrIns* chr) { return chr ? chr->GetTeamType() : 0; }
tl_int32 BulletEmitterLinks::GetChrType(ChrIns* chr) { return chr ? chr->GetChrType() : 0; }

// The base asks for one matrix of the id and ignores range, angle and selection. When it returns
// false, out is untouched and the caller keeps its own frame.
bool BulletEmitterLinks::GetDmyPolyFrame(ChrIns* chr, tl_int32 id, tl_float32 range, tl_float32 angle,
                                         tl_uint8 select, Mtx34* out) {
  (void)range, (void)angle, (void)select;
  Mtx44 m;
  if (GetDmgChrLinks().GetDmyPolyMatrices(chr, &m, id, 0, false, 1) < 1) return false;
  // Rows X, Y, Z and the position into axes in the columns.
  for (int r = 0; r < 3; ++r) {
    for (int c = 0; c < 3; ++c) out->m[r][c] = m.m[c][r];
    out->m[r][3] = m.m[3][r];
  }
  return true;
}

tl_int32 BulletEmitterLinks::ResolveWeaponId(ChrIns* chr, tl_int32 equipId) { return chr ? chr->GetEquipId(equipId) : -1; }

// False leaves *magic as it was and makes GetVolleySize fall back to the row's count; characters
// that are not players, NPC players and those without game data end there.
bool BulletEmitterLinks::GetMagicStat(ChrIns* chr, tl_int32* magic) {
  if (!chr || !magic || !chr->IsPlayerIns() || static_cast<const PlayerIns*>(chr)->IsNpcPlayer()) return false;
  const PlayerGameData* data = chr->GetPlayerGameData();
  if (!data) return false;
  *magic = data->param.magic;
  return true;
}

tl_float32 BulletEmitterLinks::GetMp(ChrIns* chr) { return chr ? static_cast<tl_float32>(chr->mp) : 0.0f; }

tl_float32 BulletEmitterLinks::GetRangeBonus(ChrIns* chr) {
  const SpecialEffect* effects = chr ? chr->GetSpecialEffect() : nullptr;
  return effects ? effects->SumPercent316() : 0.0f;
}

bool BulletEmitterLinks::HasActiveState(ChrIns* chr, tl_int32 kind) {
  const SpecialEffect* effects = chr ? chr->GetSpecialEffect() : nullptr;
  return effects && effects->HasActiveState(kind);
}

void BulletEmitterLinks::ApplySelfEffect(ChrIns* chr, tl_int32 effectId) {
  if (chr && effectId >= 0) chr->ApplySpecialEffectFromSelf(effectId);
}

bool BulletEmitterLinks::IsRemotePlayer(ChrIns* chr) { return chr && chr->IsRemotePlayer(); }

bool BulletEmitterLinks::CanPayMagicUses(ChrIns* chr, tl_int32 magicId, tl_int32 uses) {
  const PlayerGameData* data = chr ? chr->GetPlayerGameData() : nullptr;
  return !data || GetChrFrameLinks().HasMagicUses(data, magicId, uses);
}

// Spending is an addition of a negative number, so three uses add -3; a character without game
// data is left alone.
void BulletEmitterLinks::ConsumeMagicUses(ChrIns* chr, tl_int32 magicId, tl_int32 uses) {
  if (PlayerGameData* data = chr ? chr->GetPlayerGameData() : nullptr) GetChrFrameLinks().AddMagicUses(data, magicId, -uses);
}

// The world takes a start and a displacement, not two points, so the end is turned into to minus
// from and its length limits the ray. No physics world counts as no hit, and the outputs are
// written only on a hit.
bool BulletEmitterLinks::RayCast(const Vec4& from, const Vec4& to, Vec4* point, Vec4* normal) {
  ZarnHavokManImp* havok = ZarnHavokManImp::GetInstance();
  ZarnPhysWorld* world = havok ? havok->GetWorld() : nullptr;
  if (!world) return false;
  const hkVector4 a(from.x, from.y, from.z, 1.0f);
  const hkVector4 d(to.x - from.x, to.y - from.y, to.z - from.z, 0.0f);
  hkVector4 p, n;
  if (!world->RayCastClosest(a, d, kEmitRayFilterKind, &p, &n)) return false;
  *point = EmitVec(p(0), p(1), p(2), 1.0f);
  *normal = EmitVec(n(0), n(1), n(2), 0.0f);
  return true;
}

ChrIns* BulletEmitterLinks::FindNearEnemy(const Vec4& centre, tl_int32 team) {
  NearEnemyFinder finder(centre, team);
  return finder.Find();
}

// ---- the manager's side

bool BulletManImpl::ConvertShootRequest(const BulletShootRequest& request, BulletLaunchRecord* out) const {
  BulletEmitterLinks& links = GetBulletEmitterLinks();
  BulletLaunchRecord& r = *out;
  // 1
  FieldInsBase* owner = links.FindOwner(request.owner);
  ChrIns* chr = owner && owner->GetKind() == FieldInsBase::kKindChr ? static_cast<ChrIns*>(owner) : nullptr;
  r.behaviorId = request.behaviorId;
  r.magicId = request.magicId;
  r.goodsId = request.goodsId;
  r.dmyPolySelect = request.dmyPolySelect;
  r.owner = owner ? static_cast<tl_uint32>(owner->GetHandle()) : kEmitNone;
  links.GetOwnerValues(owner, r.ownerValues);
  r.dmyPolyId = request.dmyPolyId;
  r.requestByte = request.fixedVolley;
  r.frameA = request.frameA;
  r.frameB = request.frameB;
  r.magicOrGoods = request.magicId >= 0 || request.goodsId >= 0 || request.flag ? 1 : 0;
  // 2
  if (request.bulletId == -1) {
    // The owner values must already be set here, because the second one selects the player table
    // when it is 1.
    BehaviorParamRef behavior(r.ownerValues[1] == 1 ? 1 : 0, request.behaviorId);
    if (!behavior.row) return false;
    r.source.category = behavior.row.U8(28, 0);
    r.bulletId = behavior.row.U8(9, 0) == 1 ? behavior.row.S32(12, -1) : -1;
  } else {
    // Goods are tested before magic, so a request carrying both takes its category from the goods
    // row.
    if (request.goodsId >= 0) {
      GoodsParamRef goods(request.goodsId);
      if (!goods.row) return false;
      r.source.category = goods.row.U8(60, 0);
    } else if (request.magicId >= 0) {
      MagicParamRef magic(request.magicId);
      if (!magic.row) return false;
      r.source.category = magic.row.U8(36, 0);
    } else {
      return false;
    }
    r.bulletId = request.bulletId;
  }
  // 3
  for (int i = 0; i < 2; ++i) {
    r.source.equipIds[i] = request.equipIds[i];
    // Goods do not use the character's weapons, so both weapon ids stay -1, which also keeps the
    // weapon's range rate out of the range below.
    r.source.weaponIds[i] = chr && request.goodsId < 0 ? links.ResolveWeaponId(chr, request.equipIds[i]) : -1;
  }
  r.source.factors[0] = request.damageScales[0];
  r.source.factors[1] = request.damageScales[1];
  if (chr && request.goodsId < 0) {
    const tl_int32 type = links.GetChrType(chr);
    r.playerOwner = type == 2 || type == 3 ? 1 : 0;
  }
  // 4
  const BulletParamRef bulletRow(r.bulletId);
  const tl_float32 base = bulletRow.row.F32(bulletrow::kRange, 0.0f);
  r.range = base;
  if (r.source.weaponIds[1] > 0) {
    WeaponParamRef weapon;
    weapon.Set(r.source.weaponIds[1]);
    const double bonus = chr ? links.GetRangeBonus(chr) : 0.0;
    // The field is a percentage on top of 100. With a base of 20, a field of 50 and a bonus of
    // 0.1, the rate is 1.5 + 0.1 = 1.6 and the range 32.
    const double rate = (weapon.row.S16(222, 0) + 100) * 0.01 + bonus;
    r.range = static_cast<tl_float32>(base * rate);
  }
  // 6
  if (request.target != kEmitNone) {
    r.target.SetOnTarget(GetChrAimOffset(links.FindChr(request.target)), request.target, nullptr);
  } else if (chr) {
    BulletTargetPoint offered;
    if (links.GetCtrlTargetPoint(chr, &offered) && offered.IsValid()) {
      r.target = offered;
    } else {
      const Vec4 z = links.GetCtrlZAxis(chr);
      // The distance is the bullet row's own range, without the weapon's rate. From (0, 1, 0) with
      // an axis of (0, 0, 1) and a base of 10 the point is (0, 1, -10).
      const tl_float32 d = base;
      r.target.SetWorldPoint(EmitVec(request.frameA.m[0][3] + d * -z.x, request.frameA.m[1][3] + d * z.y,
                                request.frameA.m[2][3] + d * -z.z, 1.0f));
    }
  } else {
    r.target.SetNone();
  }
  return true;
}

tl_uint32 BulletManImpl::CreateEmitter(const BulletShootRequest& request) {
  BulletLaunchRecord record;
  if (!ConvertShootRequest(request, &record)) return kEmitNone;
  return CreateEmitterFromRecord(record);
}

// The path shared by requests and ready-made records. The emitter works on its own launch record
// from here on, so the lifetime and hit record filled in below do not change the caller's.
tl_uint32 BulletManImpl::CreateEmitterFromRecord(const BulletLaunchRecord& record) {
  BulletEmitter* e = AllocateEmitter(record);
  if (!e) return kEmitNone;
  e->row = BulletParamRef(record.bulletId);
  const SoloRow& row = e->row.row;
  if (row) {
    // A positive lifetime in the record takes precedence over the row's. This has to be settled
    // before GetRecord below, which is given the result.
    if (e->launch.hitRecordLifetime <= 0.0f) e->launch.hitRecordLifetime = row.F32(bulletrow::kHitRecordLife, 0.0f);
    const tl_uint8 flags = row.U8(bulletrow::kFlags155, 0);
    // Bit 2 or either of bits 4 and 5 asks for a shared hit record: 0x10 does, 0x08 does not. A
    // record the launch already carries is kept.
    const bool shared = (flags & 0x04) != 0 || ((flags >> 4) & 3) != 0;
    if (shared && !e->launch.hitRecord) {
      if (DmgHitRecordManImp* records = DmgHitRecordManImp::GetInstance())
        e->launch.TakeHitRecord(records->GetRecord(e->launch.hitRecordLifetime));
    }
  }
  return e->handle;
}

// A bullet holds two target points, its current one and the one in its launch record, and both
// must let go of the site; an emitter has just the launch record's.
void BulletManImpl::DropTargetSites() {
  for (BulletIns* b = activeBullets_; b; b = b->next) {
    b->target.DropSite();
    b->launch.target.DropSite();
  }
  for (BulletEmitter* e = activeEmitters_; e; e = e->next) e->launch.target.DropSite();
}

// ---- the emitter

bool BulletEmitter::Update(tl_float32 dt) {
  if (!kept) return count > 0;
  // A timer of -1 is idle, one above -1 and up to 0 fires now, and a positive one counts down.
  // After a shot with interval 0.5 and steps of 0.2 it goes 0.3, 0.1, -0.1, and the fourth update
  // fires.
  if (shotTimer > -1.0f && shotTimer <= 0.0f) {
    const tl_int32 n = Fire();
    if (n >= 1) {
      BulletEmitterLinks& links = GetBulletEmitterLinks();
      if (ChrIns* shooter = links.FindChr(launch.owner))
        links.ApplySelfEffect(shooter, row.row.S32(bulletrow::kShooterEffect, -1));
    }
    // The timer is set again even when Fire made nothing, so a failed volley waits out the
    // interval like any other; an interval of 0 or less stops at one volley.
    const tl_float32 interval = row.row.F32(bulletrow::kShotInterval, 0.0f);
    shotTimer = interval > 0.0f ? interval : -1.0f;
  } else if (shotTimer > 0.0f) {
    shotTimer -= dt;
  }
  kept = 0;
  return true;
}

tl_int32 BulletEmitter::Fire() {
  BulletEmitterLinks& links = GetBulletEmitterLinks();
  BulletManImpl* man = BulletManImpl::GetInstance();
  if (!man) return 0;
  ChrIns* shooter = links.FindChr(launch.owner);
  // 1
  if (fired && launch.magicId >= 0 && !(shooter && links.IsRemotePlayer(shooter))) {
    MagicParamRef magic(launch.magicId);
    if (magic.row) {
      if (!shooter) return 0;
      const bool has194 = links.HasActiveState(shooter, 194);
      const bool has203 = links.HasActiveState(shooter, 203);
      // State 194 alone costs 2 uses and state 203 alone costs 6; neither or both together cost 3.
      const tl_int32 k = has194 && !has203 ? 2 : has203 && !has194 ? 6 : 3;
      if (links.GetMp(shooter) < 0.0f) return 0;
      // The use count is the 16-bit field at 24: byte 26 is the row's humanity cost.
      if (magic.row.S16(24, -1) != -1 && !links.CanPayMagicUses(shooter, launch.magicId, k)) return 0;
      links.ConsumeMagicUses(shooter, launch.magicId, k);
    }
  }
  // 2
  const tl_int32 n = GetVolleySize();
  if (n <= 0) return 0;
  // 3
  if (row.row.S32(bulletrow::kThinkId, -1) > 0 && count < kMaxBullets - 1) man->ReleaseBulletsOfOwner(launch.owner);
  // 4: a bullet that could not be made takes no place in the list (it would keep the
  // emitter alive for ever).
  tl_int32 fired_n = 0;
  for (tl_int32 i = 0; count + 1 < kMaxBullets && i < n; ++i) {
    Mtx34 frame;
    GetLaunchFrame(i, &frame);
    BulletTargetPoint point;
    GetLaunchTargetPoint(count, n, &point);
    BulletIns* b = man->CreateBullet(this);
    if (!b) continue;
    b->Launch(launch, point, frame);
    ++fired_n;
  }
  // 5
  if (fired_n > 0) fired = 1;
  return fired_n;
}

// A request with a fixed volley takes the row's count. Otherwise a row with a think id scales with
// the Magic statistic when there is one: 14 gives 1 bullet, 20 gives 3, and 31 or more gives 5.
tl_int32 BulletEmitter::GetVolleySize() const {
  const SoloRow& r = row.row;
  if (!r) return 0;
  const tl_int32 rowCount = r.S16(bulletrow::kVolleySize, 0);
  if (launch.requestByte) return rowCount;
  if (r.S32(bulletrow::kThinkId, -1) > 0) {
    BulletEmitterLinks& links = GetBulletEmitterLinks();
    tl_int32 m = 0;
    if (links.GetMagicStat(links.FindChr(launch.owner), &m)) return m <= 14 ? 1 : m <= 18 ? 2 : m <= 24 ? 3 : m <= 30 ? 4 : 5;
  }
  return rowCount;
}

void BulletEmitter::GetLaunchTargetPoint(tl_int32 i, tl_int32 n, BulletTargetPoint* out) const {
  const tl_int32 type = BulletRowGetMoveType(row);
  // Move types 1 and 2 aim at the shooter itself, type 1 at points above it and type 2 with no
  // offset. Other types take the launch target, spread when the row asks for it.
  if (type == 1 || type == 2) {
    BulletEmitterLinks& links = GetBulletEmitterLinks();
    ChrIns* shooter = links.FindChr(launch.owner);
    if (!shooter) {
      out->SetNone();
      return;
    }
    Vec4 offset = EmitVec(0, 0, 0, 0);
    if (type == 1) {
      const tl_float32 h = links.GetHeight(shooter);
      const tl_float32 d = 0.5f * h;
      // The volley fans evenly from -80 to +80 degrees: five bullets stand at -80, -40, 0, 40 and
      // 80. For a height of 2, the middle one hovers at 1 + 1.5 = 2.5. A single bullet takes that
      // middle place, which also avoids dividing by n - 1 = 0.
      if (n >= 2) {
        const tl_float32 f = static_cast<tl_float32>((i * 160.0 / (n - 1) - 80.0) * kEmitDegToRad);
        offset = EmitVec(FastSin(f) * d, FastCos(f) * d + 0.75f * h, 0.0f, 0.0f);
      } else {
        offset = EmitVec(0.0f, d + 0.75f * h, 0.0f, 0.0f);
      }
    }
    out->SetOnTarget(offset, launch.owner, nullptr);
    return;
  }
  *out = launch.target;
  const tl_float32 spread = row.row.F32(bulletrow::kSpread, 0.0f);
  if (spread > 0.0f) out->Spread(spread);
}

void BulletEmitter::GetDmyPolyFrame(tl_int32 i, tl_float32 offset, Mtx34* out) const {
  const SoloRow& r = row.row;
  // Each bullet of the volley turns one step further: a yaw of -10 with a step of 10 gives -10, 0
  // and 10 degrees. The pitch byte is signed, so 250 means -6.
  const double yaw = (i * r.S16(bulletrow::kYawStep, 0) + r.S16(bulletrow::kYaw, 0)) * kEmitDegToRad;
  const double pitch = (i * r.S16(bulletrow::kPitchStep, 0) + static_cast<tl_int8>(r.U8(bulletrow::kPitch, 0))) * kEmitDegToRad;
  BulletEmitterLinks& links = GetBulletEmitterLinks();
  // The request's frame is the fallback when no dummy polygon is named, the shooter is gone or the
  // polygon is not found.
  Mtx34 base = launch.frameA;
  if (launch.dmyPolyId >= 0) {
    if (ChrIns* shooter = links.FindChr(launch.owner)) {
      Mtx34 found;
      const tl_float32 angle = static_cast<tl_float32>(r.U8(bulletrow::kDmyPolyAngle, 0) * kEmitDegToRad);
      if (links.GetDmyPolyFrame(shooter, launch.dmyPolyId, launch.range, angle, launch.dmyPolySelect, &found))
        base = found;
    }
  }
  // RotationY(yaw + 180) . RotationX(-pitch), applied in the base's frame.
  const double cy = std::cos(yaw + 3.14159265358979323846), sy = std::sin(yaw + 3.14159265358979323846);
  const double cp = std::cos(-pitch), sp = std::sin(-pitch);
  const double rot[3][3] = {{cy, sy * sp, sy * cp}, {0.0, cp, -sp}, {-sy, cy * sp, cy * cp}};
  for (int row3 = 0; row3 < 3; ++row3) {
    for (int c = 0; c < 3; ++c) {
      double v = 0.0;
      for (int k = 0; k < 3; ++k) v += static_cast<double>(base.m[row3][k]) * rot[k][c];
      out->m[row3][c] = static_cast<tl_float32>(v);
    }
    out->m[row3][3] = base.m[row3][3];
  }
  // Added after the rotation and straight to the world height, so the offset lifts the launch
  // point upwards however the frame is tilted.
  out->m[1][3] += offset;
}

void BulletEmitter::GetShooterFrame(Mtx34* out) const {
  BulletEmitterLinks& links = GetBulletEmitterLinks();
  if (ChrIns* shooter = links.FindChr(launch.owner)) {
    links.GetWorldFrame(shooter, out);
  } else {
    *out = launch.frameB;
  }
}

// Looks for ground near the centre with rays from h above it to random points on a square of side
// r, lowered by the drop. It gives up after kEmitGroundTries rays and then leaves out unwritten,
// so callers need a fallback.
bool BulletEmitter::FindGroundFrame(const Vec4& centre, tl_float32 h, tl_float32 r, Mtx34* out) const {
  BulletEmitterLinks& links = GetBulletEmitterLinks();
  BulletLinks& random = GetBulletLinks();
  BulletManImpl* man = BulletManImpl::GetInstance();
  const tl_float32 drop = man ? man->raycastOffset : 3.0f;
  const Vec4 start = EmitVec(centre.x, centre.y + h, centre.z, 1.0f);
  for (tl_int32 k = 0; k < kEmitGroundTries; ++k) {
    const tl_float32 r1 = random.Random();
    const tl_float32 r2 = random.Random();
    // A draw of 0.9 with r = 30 aims 27 - 15 = 12 off centre. The ray slants, so the hit falls
    // short of that: with h = 2, a drop of 3 and level ground at the centre's height it lands 0.4
    // x 12 = 4.8 away.
    const tl_float32 x = r1 * r - r / 2.0f;
    const tl_float32 z = r2 * r - r / 2.0f;
    Vec4 point, normal;
    // For a unit normal, y above 0.5 means a slope of less than 60 degrees; walls and steeper
    // faces cost a try.
    if (links.RayCast(start, EmitVec(centre.x + x, centre.y - drop, centre.z + z, 1.0f), &point, &normal) &&
        normal.y > 0.5f) {
      EmitTranslation(point, out);
      return true;
    }
  }
  return false;
}

// Places the launch on an enemy found through the camera's lock target. Any missing step, from the
// camera to the enemy, returns false and GetLaunchFrame uses the dummy polygon instead.
bool BulletEmitter::GetLockOnFrame(Mtx34* out) const {
  BulletEmitterLinks& links = GetBulletEmitterLinks();
  ChrIns* shooter = links.FindChr(launch.owner);
  LockTgtManImp* lock = LockTgtManImp::GetInstance();
  if (!camera || !shooter || !lock) return false;
  Mtx44 view;
  if (!GetLockTgtCamLinks().GetCamWorldMatrix(const_cast<ChrCam*>(camera), &view)) return false;
  const LockTgtNode* node = lock->FindBulletTarget(1, &view);
  if (!node) return false;
  const tl_float32 range = lock->GetCamParamLockRange(1);
  // The enemy is searched for around the lock node, while the range below is measured from the
  // shooter, so a find near the node can still be refused.
  ChrIns* enemy = links.FindNearEnemy(node->position, links.GetTeamType(shooter));
  if (!enemy) return false;
  Vec4 s, e;
  links.GetPosition(shooter, &s);
  links.GetPosition(enemy, &e);
  const tl_float32 dx = e.x - s.x, dy = e.y - s.y, dz = e.z - s.z;
  if (std::sqrt(dx * dx + dy * dy + dz * dz) > range) return false;
  const Vec4 from = EmitVec(s.x, s.y + links.GetHeight(shooter), s.z, 1.0f);
  const Vec4 to = EmitVec(e.x, e.y + links.GetHeight(enemy), e.z, 1.0f);
  Vec4 hit, normal;
  // A clear line between the two raised points is enough. The navigation path is asked for only
  // when something blocks the ray, and then it must fit within the same range.
  if (links.RayCast(from, to, &hit, &normal) && !links.HasNavPath(shooter, enemy, range)) return false;
  EmitTranslation(e, out);
  return true;
}

// Each branch ends with a written frame: the searches of types 1, 3 and 4 may fail and then fall
// back to the shooter's or the dummy polygon's frame. The constants stand in for the tweakable
// values when there is no manager.
void BulletEmitter::GetLaunchFrame(tl_int32 i, Mtx34* out) const {
  BulletManImpl* man = BulletManImpl::GetInstance();
  BulletEmitterLinks& links = GetBulletEmitterLinks();
  switch (EmitLaunchType(row.row)) {
    case 1: {
      if (ChrIns* shooter = links.FindChr(launch.owner)) {
        Vec4 p;
        links.GetPosition(shooter, &p);
        if (FindGroundFrame(p, links.GetHeight(shooter), man ? man->meteorPlaneRange : 30.0f, out)) return;
      }
      GetShooterFrame(out);
      return;
    }
    case 2:
      GetDmyPolyFrame(i, man ? man->launchOffset : 1.0f, out);
      return;
    case 3:
      if (!GetLockOnFrame(out)) GetDmyPolyFrame(i, 0.0f, out);
      return;
    case 4: {
      if (ChrIns* shooter = links.FindChr(launch.owner)) {
        Vec4 p;
        links.GetPosition(shooter, &p);
        // Type 4 searches the ground around the nearest enemy, where type 1 searches around the
        // shooter; without an enemy or a usable hit the shooter's own frame is used.
        if (ChrIns* enemy = links.FindNearEnemy(p, links.GetTeamType(shooter))) {
          Vec4 e;
          links.GetPosition(enemy, &e);
          if (FindGroundFrame(e, links.GetHeight(enemy), man ? man->breathPlaneRange : 60.0f, out)) return;
        }
      }
      GetShooterFrame(out);
      return;
    }
    // Types 0 and 5 to 7 launch from the dummy polygon without the height offset that type 2 adds.
    default:
      GetDmyPolyFrame(i, 0.0f, out);
      return;
  }
}

}  // namespace NS_ZARN
