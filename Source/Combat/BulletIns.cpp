// The bullet's records, its stages and its frame: launch, stage changes, the attacks of
// the stages and the update skeleton. Movement and hit reactions: BulletMotion.cpp.
#include "Source/Combat/BulletIns.h"

#include "ClassLibrary/Core/Reflection/TLReflection.h"
#include "Math/Orientation.h"
#include "Math/Quaternion.h"
#include "Source/Chr/ChrCtrl.h"
#include "Source/Chr/ChrIns.h"
#include "Source/Combat/BulletLinks.h"
#include "Source/Combat/BulletManImpl.h"
#include "Source/Combat/BulletVec.h"
#include "Source/Combat/DmgLinks.h"
#include "Source/Combat/DmgManImpl.h"
#include "Source/Field/DmgHitRecordMan.h"
#include "Source/Field/ObjAttachSys.h"
#include "Source/Field/WorldObjects.h"

namespace NS_ZARN {

using namespace bulletvec;

namespace {

const TLRF::TLClassRegistration<BulletIns> g_bulletClass("BulletIns", u"BulletIns");

BulletLinks g_linksBase;
BulletLinks* g_links = nullptr;

// The Fly stage posts effects of these kinds as AI stimuli and BuildSpEffectList masks them out of
// attack lists. Both rely on this one test, so a new kind belongs here.
bool IsAiStimulusKind(tl_uint8 kind) { return kind == 38 || kind == 39 || kind == 176 || kind == 177; }

tl_uint8 StimulusKind(tl_int32 spEffectId) {
  // A negative id marks an unused slot. It gives 0, which is no stimulus kind, so callers need no
  // test of their own.
  if (spEffectId < 0) return 0;
  SpEffectParamRef effect(spEffectId);
  return effect.row.U8(342, 0);
}

void SetIdentity34(Mtx34& m) {
  for (int r = 0; r < 3; ++r)
    for (int c = 0; c < 4; ++c) m.m[r][c] = r == c ? 1.0f : 0.0f;
}

DmgManImpl* Dmg() { return DmgManImpl::GetInstance(); }

}  // namespace

// With no links set, or after SetBulletLinks(nullptr), calls go to the base object. The pointer is
// not owned here, so whoever sets it keeps the object alive.
BulletLinks& GetBulletLinks() { return g_links ? *g_links : g_linksBase; }
void SetBulletLinks(BulletLinks* links) { g_links = links; }

void BulletLinks::StickToCharacter(FieldInsBase* target, tl_int32 effectId, const Mtx34& frame, tl_int32 part) {
  if (!target || effectId < 0 || target->GetKind() != FieldInsBase::kKindChr) return;
  static_cast<ChrIns*>(target)->SpawnHitEffect(effectId, part, &frame.m[0][0], false);
}

void BulletLinks::StickToObject(FieldInsBase* target, tl_int32 effectId, const Mtx34& frame, tl_int32 part) {
  if (!target || effectId < 0 || target->GetKind() != FieldInsBase::kKindObject) return;
  ObjIns& object = *static_cast<ObjIns*>(target);
  // The frame in the object's placement (a rigid transform): R^T F and R^T (p - t).
  const Mtx34& placement = object.GetPosRot();
  tl_float32 local[12];
  // placement.m[k][r] reads the placement transposed, which equals its inverse only while it holds
  // no scale. For an unrotated object at x = 10 and a frame at x = 12 the stored x offset is 2.
  for (int r = 0; r < 3; ++r) {
    for (int c = 0; c < 4; ++c) {
      tl_float32 v = 0.0f;
      for (int k = 0; k < 3; ++k) {
        v += placement.m[k][r] * (c < 3 ? frame.m[k][c] : frame.m[k][3] - placement.m[k][3]);
      }
      local[r * 4 + c] = v;
    }
  }
  object.GetAttachSys().RequestRigidOffsetSfx(effectId, part, local);
}

namespace {
AiStimulusPoster g_stimulusPoster = nullptr;
}  // namespace

void SetAiStimulusPoster(AiStimulusPoster poster) { g_stimulusPoster = poster; }

void BulletLinks::AddAiStimulus(tl_int32 kind, const Vec4& position, tl_uint32 owner) {
  const tl_float32 p[4] = {position.x, position.y, position.z, 1.0f};
  if (g_stimulusPoster) g_stimulusPoster(kind, p, static_cast<tl_int32>(owner));
}

void BulletLinks::GetTargetWorldPosition(const BulletTargetPoint& point, Vec4* out) { *out = point.GetWorldPosition(); }

// Gives false and leaves out untouched when the handle finds nothing or finds another kind of
// instance. A character without a controller still succeeds, with its position and world axes.
bool BulletLinks::GetTargetTransform(tl_uint32 handle, Mtx34* out) {
  FieldInsBase* ins = GetDmgFieldLinks().FindByHandle(handle);
  if (!ins) return false;
  if (ins->GetKind() == FieldInsBase::kKindChr) {
    ChrIns* chr = static_cast<ChrIns*>(ins);
    if (const ChrCtrl* ctrl = chr->GetCtrl()) {
      *out = ctrl->modelMatrix;
      return true;
    }
    Vec4 p = V(0, 0, 0, 1);
    GetDmgChrLinks().GetPosition(chr, &p);
    SetIdentity34(*out);
    out->m[0][3] = p.x, out->m[1][3] = p.y, out->m[2][3] = p.z;
    return true;
  }
  if (ins->GetKind() == FieldInsBase::kKindBullet) {
    // A bullet is no character or object: its offset is taken in world axes.
    const Vec4& p = static_cast<BulletIns*>(ins)->position;
    SetIdentity34(*out);
    out->m[0][3] = p.x, out->m[1][3] = p.y, out->m[2][3] = p.z;
    return true;
  }
  return false;
}

tl_int32 BulletRowGetMoveType(const BulletParamRef& ref) { return ref.row.U8(bulletrow::kTypeBits, 0) & 7; }

// ---- launch record

BulletLaunchRecord::BulletLaunchRecord() {
  for (float& m : source.multipliers) m = 1.0f;
  for (float& r : source.rates) r = 1.0f;
  source.factors[0] = source.factors[1] = 1.0f;
  SetIdentity34(frameA);
  SetIdentity34(frameB);
}

// Assign reads the old hitRecord, so this constructor depends on the member's default of null.
BulletLaunchRecord::BulletLaunchRecord(const BulletLaunchRecord& other) { Assign(other); }

BulletLaunchRecord::~BulletLaunchRecord() { hitRecord = ReleaseSharedHitRecord(hitRecord); }

BulletLaunchRecord& BulletLaunchRecord::Assign(const BulletLaunchRecord& other) {
  if (this == &other) return *this;
  DmgHitRecord* incoming = other.hitRecord;
  // The incoming reference is taken before the old one is dropped. If both sides already share the
  // record and nothing else holds it, the count goes 2, 3, 2 and does not reach zero on the way.
  if (incoming) ++incoming->control;
  DmgHitRecord* old = hitRecord;
  behaviorId = other.behaviorId;
  bulletId = other.bulletId;
  dmyPolyId = other.dmyPolyId;
  owner = other.owner;
  ownerValues[0] = other.ownerValues[0];
  ownerValues[1] = other.ownerValues[1];
  magicId = other.magicId;
  goodsId = other.goodsId;
  source = other.source;
  playerOwner = other.playerOwner;
  target = other.target;
  dmyPolySelect = other.dmyPolySelect;
  magicOrGoods = other.magicOrGoods;
  requestByte = other.requestByte;
  applyEffectsOnEnter = other.applyEffectsOnEnter;
  range = other.range;
  frameA = other.frameA;
  frameB = other.frameB;
  hitRecordLifetime = other.hitRecordLifetime;
  hitRecord = incoming;
  ReleaseSharedHitRecord(old);
  return *this;
}

// Adds no reference, since the caller's moves in. Null just drops the current record, as
// ResetForRelease does.
void BulletLaunchRecord::TakeHitRecord(DmgHitRecord* record) {
  DmgHitRecord* old = hitRecord;
  hitRecord = record;
  ReleaseSharedHitRecord(old);
}

// ---- stages

tl_int32 BulletState::SetRow(tl_int32 id) {
  if (id < 0) {
    ClearRow();
    return -1;
  }
  ref.Set(id);
  return ref.row ? ref.row.S32(bulletrow::kNextId, -1) : -1;
}

// With start 1 and end 3, t = 0.25 gives 1.5. With end -1 the start is used for both, so the
// radius stays 1. t is not clamped here, the callers do that.
tl_float32 BulletState::GetRadius(const SoloRow& row, tl_float32 t) {
  const tl_float32 start = row.F32(bulletrow::kStartRadius, 0.0f);
  const tl_float32 endRow = row.F32(bulletrow::kEndRadius, 0.0f);
  const tl_float32 end = endRow >= 0.0f ? endRow : start;
  if (end < 0.0f) return 0.0f;
  return start + (end - start) * t;
}

bool BulletState::AcceptsHit(const AttackHitInfo& hit, const BulletState& stage) {
  const FieldInsBase* target = hit.target;
  if (!target) return false;
  bool asMap;
  switch (target->GetKind()) {
    case FieldInsBase::kKindHit:
      asMap = true;
      break;
    case FieldInsBase::kKindChr:
      asMap = false;
      break;
    case FieldInsBase::kKindObject:
      asMap = GetDmgFieldLinks().ObjHasParamFlag8(const_cast<FieldInsBase*>(target));
      break;
    default:
      return false;
  }
  const SoloRow& row = stage.ref.row;
  if (!row) return true;
  if (asMap) return !row.Bit(bulletrow::kFlags155, 0, false);
  return row.U8(bulletrow::kIgnoresChr, 0) == 0;
}

// GetState hands this out for kNone and kFinished, so callers need no null test. All bullets share
// it, and its SetRow ignores the id to keep the row empty.
BulletNULLState& BulletNULLState::Get() {
  static BulletNULLState state;
  return state;
}

void BulletWaitState::Enter(BulletIns& bullet) {
  waitTimer = 2.0f;
  // A bullet launched into Wait has setAccelDelayOnEnter cleared, so Fly does not overwrite this
  // value with the one of its own row.
  bullet.accelDelay = ref.row.F32(bulletrow::kAccelDelay, 0.0f);
  stageTime = 0.0f;
  bullet.StartStage();
}

void BulletWaitState::Leave(BulletIns& bullet) { bullet.LeaveStage(); }

bool BulletWaitState::Update(BulletIns& bullet, tl_float32 dt) {
  bullet.Follow(dt);
  if (waitTimer > 0.0f) waitTimer -= dt;
  // The search starts once the two seconds have run out, and needs a think id above 0. Without one
  // the stage ends by its life or by something outside this function.
  if (waitTimer <= 0.0f && ref.row.S32(bulletrow::kThinkId, -1) > 0) {
    BulletTargetPoint point;
    if (GetBulletLinks().AcquireTarget(bullet, dt, &point) && point.IsValid()) {
      bullet.target = point;
      bullet.PointAt(point);
      // The caller turns this into kAdvance, so the change to Fly happens at the start of the next
      // update, with the velocity already turned to the target.
      return true;
    }
  }
  // A life of -1 or less means no limit. Update has already subtracted dt, so 0.01 at a step of
  // 0.05 arrives as -0.04 and sets kEnd. That finishes the bullet in this same frame, before an
  // expired life could advance it to Fly.
  if (bullet.life > -1.0f && bullet.life <= 0.0f) bullet.flags |= BulletIns::kEnd;
  stageTime += dt;
  return false;
}

void BulletFlyState::Enter(BulletIns& bullet) {
  stageTime = 0.0f;
  if (applyEffectsOnEnter) {
    for (tl_int32 i = 0; i < 5; ++i) {
      // Stimuli are posted once, here. StartStage below leaves them out of the attack's list, so
      // they do not reach it as ordinary effects as well.
      const tl_int32 id = ref.row.S32(bulletrow::kSpEffects + 4 * static_cast<tl_uint32>(i), -1);
      const tl_uint8 kind = StimulusKind(id);
      if (IsAiStimulusKind(kind)) GetBulletLinks().AddAiStimulus(kind, bullet.position, bullet.launch.owner);
    }
  }
  hitInterval = kHitInterval;
  if (setAccelDelayOnEnter) bullet.accelDelay = ref.row.F32(bulletrow::kAccelDelay, 0.0f);
  bullet.StartStage();
}

void BulletFlyState::Leave(BulletIns& bullet) { bullet.LeaveStage(); }

bool BulletFlyState::Update(BulletIns& bullet, tl_float32 dt) {
  // The first Fly update neither steers nor moves the bullet. Launch clears the flag, so this also
  // holds for the first Fly update after a Wait stage.
  if (!hasRun) {
    hasRun = 1;
  } else {
    const tl_int32 type = BulletRowGetMoveType(ref);
    // Movement types 0 and 4 steer and fly by themselves. The others go through Follow, which
    // means no homing and no rate decay in this function.
    if (type == 0 || type == 4) {
      bullet.Home(static_cast<tl_float32>(ref.row.S16(bulletrow::kTurnRate, 0)),
                  ref.row.F32(bulletrow::kHomingStart, 0.0f), ref.row.F32(bulletrow::kHomingStop, 0.0f), dt);
      bullet.FlyIntegrate(dt);
      bullet.DecayAttackRates(dt);
    } else {
      bullet.Follow(dt);
    }
  }
  const tl_float32 growth = ref.row.F32(bulletrow::kGrowthTime, 0.0f);
  // While the radius grows, the attack is made anew about every sixth of a second. With dt 0.05
  // the interval runs out after four updates, so the fifth sees stageTime 0.2. At a growth time of
  // 0.4 that is t = 0.5, and a radius going from 1 to 3 is then 2.
  if (hitInterval <= 0.0f && stageTime <= growth) {
    tl_int32 list[8];
    bullet.BuildSpEffectList(ref.row, applyEffectsOnEnter != 0, list);
    tl_float32 t = 1.0f;
    if (growth > 0.0f) {
      t = stageTime / growth;
      t = t < 0.0f ? 0.0f : t > 1.0f ? 1.0f : t;
    }
    // At t = 0 the radius is still that of the stage start, so the running attack is kept and not
    // named as replaced. Later attacks end the old one first and pass its handle on.
    const bool replace = t > 0.0f;
    if (replace && Dmg()) Dmg()->EndAttackByHandle(bullet.attack);
    bullet.MakeStageAttack(ref.row.S32(bulletrow::kAtkId, -1), list, GetRadius(ref.row, t), replace);
    hitInterval = kHitInterval;
  } else {
    hitInterval -= dt;
  }
  stageTime += dt;
  return false;
}

void BulletFlyState::OnHit(BulletIns& bullet, AttackHitInfo& hit) {
  FieldInsBase* shooter = GetDmgFieldLinks().FindByHandle(bullet.launch.owner);
  // The shooter may be gone by the time the bullet hits. The kind test is also what makes the cast
  // below valid.
  if (!shooter || shooter->GetKind() != FieldInsBase::kKindChr) return;
  GetDmgChrLinks().EmitNoise(static_cast<ChrIns*>(shooter), 7, hit.info.byte78 != 0 ? 5.0f : 10.0f, bullet.position);
}

// ---- the instance

BulletIns::BulletIns(tl_uint32 handle) : FieldInsBase(static_cast<tl_int32>(handle)) { targetOwner.bullet = this; }

// The shared hit record is not touched in this body. The destructor of launch drops that reference
// afterwards.
BulletIns::~BulletIns() {
  if (const BulletTargetingHooks* hooks = GetBulletTargetingHooks(); hooks && hooks->release) hooks->release(*this);
  if (DmgManImpl* man = Dmg()) man->ReleaseAttackByHandle(attack);
  attack = kNoHandle;
  if (effect != -1) GetBulletLinks().DeleteEffect(effect);
  effect = -1;
  target.SetNone();
}

::TLRF::TLRuntimeClass* BulletIns::GetRuntimeClass() const { return TLRF::TLGetRuntimeClassOf<BulletIns>(); }

void BulletIns::GetDebugName(TLTX::TLString& out) const { out = u"BULLET:"; }

BulletState& BulletIns::GetState(tl_int32 kind) {
  switch (kind) {
    case kWait:
      return wait;
    case kFly:
      return fly;
    case kExplosion:
      return explosion;
    default:
      return BulletNULLState::Get();
  }
}

tl_int32 BulletIns::GetStageHitValue() const {
  return (GetCurrentState().ref.row.U8(bulletrow::kTypeBits, 0) >> 7) & 1;
}

tl_int32 BulletIns::GetStageAcceptFlag() const {
  return (GetCurrentState().ref.row.U8(bulletrow::kFlags155, 0) >> 1) & 1;
}

tl_int32 BulletIns::GetMoveType() const { return BulletRowGetMoveType(GetCurrentState().ref); }

void BulletIns::Launch(const BulletLaunchRecord& record, const BulletTargetPoint& point, const Mtx34& frame) {
  // 1
  flags = static_cast<tl_uint8>((flags | kInUse) & 0x1F);
  launch = record;
  distance = 0.0f;
  hitCooldown = 0.0f;
  target = point;
  fly.applyEffectsOnEnter = record.applyEffectsOnEnter;
  fly.hasRun = 0;
  // 2
  BulletParamRef first(record.bulletId);
  const tl_int32 type = BulletRowGetMoveType(first);
  const bool waits = first.row && (type == 1 || type == 2);
  fly.setAccelDelayOnEnter = waits ? 0 : 1;
  // Both are set alike, so the first Update sees no stage change and does not call Enter. Launch
  // therefore calls it itself at the end.
  current = previous = waits ? kWait : kFly;
  // 3
  wait.ClearRow();
  fly.ClearRow();
  explosion.ClearRow();
  tl_int32 id = record.bulletId;
  // Each row names the next one. If row 100 leads to 101 and that to 102, a waiting bullet gets
  // 100, 101 and 102 for Wait, Fly and Explosion. One that starts in Fly gets 100 and 101 for Fly
  // and Explosion, and its Wait row stays empty.
  for (tl_int32 kind = current; kind <= kExplosion; ++kind) {
    id = GetState(kind).SetRow(id);
    if (id < 0) break;
  }
  // 4
  targetOwner.owner = record.owner;
  {
    const tl_int32 think = current == kWait ? wait.ref.row.S32(bulletrow::kThinkId, -1) : -1;
    targetOwner.think = NpcThinkParamRef();
    if (think >= 0) targetOwner.think.Set(think);
    targetOwner.words[0] = targetOwner.words[1] = -1;
  }
  // 5
  position = V(frame.m[0][3], frame.m[1][3], frame.m[2][3], 1.0f);
  // The frame holds its axes in columns while rotation keeps them in rows, hence the transposed
  // copy.
  Mtx44 frameRotation{};
  for (int axis = 0; axis < 3; ++axis)
    frameRotation.Row(axis) = V(frame.m[0][axis], frame.m[1][axis], frame.m[2][axis], 0.0f);
  frameRotation.Row(3) = V(0, 0, 0, 1);
  Quat q;
  QuatFromMtx44(&q, &frameRotation);
  Mtx44FromQuat(&rotation, &q);
  const Vec4 axisZ = Unit3(V(frame.m[0][2], frame.m[1][2], frame.m[2][2], 0.0f));
  // Needs the row from step 3. The bullet flies along the frame's Z axis, made unit length so that
  // the row's value alone sets the speed.
  velocity = Scale(axisZ, GetCurrentState().ref.row.F32(bulletrow::kInitialSpeed, 0.0f));
  velocity.w = 0.0f;
  prevVelocity = velocity;
  // 6
  GetCurrentState().Enter(*this);
  life = GetCurrentState().ref.row.F32(bulletrow::kLife, 0.0f);
}

void BulletIns::ChangeStage(tl_int32 k) {
  if (k == current) return;
  // A stage whose life lies above -1 and up to 0 is passed over in the same call. If Wait ends and
  // the Fly row is missing, life reads 0, k becomes 3, the follow-up is spawned and the bullet is
  // finished. A skipped stage gets Leave without Enter. Enter for the stage reached is left to
  // Update, which compares current with previous.
  for (;;) {
    GetCurrentState().Leave(*this);
    current = k;
    if (k >= kFinished) return;
    if (k == kExplosion) {
      // The explosion is a separate bullet made at this position, so this one goes straight to
      // kFinished.
      SpawnFollowUp(-1, position);
      current = kFinished;
      return;
    }
    life = GetState(k).ref.row.F32(bulletrow::kLife, 0.0f);
    if (life <= -1.0f || life > 0.0f) return;
    ++k;
  }
}

void BulletIns::BuildSpEffectList(const SoloRow& row, bool dropStimuli, tl_int32 (&out)[8]) const {
  for (tl_int32 i = 0; i < 5; ++i) {
    const tl_int32 id = row.S32(bulletrow::kSpEffects + 4 * static_cast<tl_uint32>(i), -1);
    out[i] = dropStimuli && IsAiStimulusKind(StimulusKind(id)) ? -1 : id;
  }
  out[5] = out[6] = out[7] = -1;
}

void BulletIns::StartStage() {
  BulletState& stage = GetCurrentState();
  tl_int32 list[8];
  BuildSpEffectList(stage.ref.row, true, list);
  MakeStageAttack(stage.ref.row.S32(bulletrow::kAtkId, -1), list, stage.ref.row.F32(bulletrow::kStartRadius, 0.0f),
                  false);
  const tl_int32 effectId = stage.ref.row.S32(bulletrow::kEffectId, -1);
  if (effectId < 0) return;
  FieldInsBase* shooter = GetDmgFieldLinks().FindByHandle(launch.owner);
  // The attack above is made even when the shooter can no longer be found, only the visible effect
  // is left out.
  if (!shooter) return;
  effect = GetBulletLinks().SpawnStageEffect(*this, effectId, shooter);
}

void BulletIns::LeaveStage() {
  if (DmgManImpl* man = Dmg()) man->EndAttackByHandle(attack);
  // The effect is not deleted here. Update does it in step 2, before Enter stores the new stage's
  // effect in the same member. After the last stage ResetForRelease does it.
  if (effect != -1 && GetBulletLinks().IsEffectLive(effect)) flags |= kStopEffect;
}

void BulletIns::MakeStageAttack(tl_int32 atkId, const tl_int32 (&spEffects)[8], tl_float32 radius, bool replace) {
  // A negative radius means that no attack is made, and the current handle stays as it is.
  if (radius < 0.0f) return;
  DmgManImpl* man = Dmg();
  if (!man) return;
  // What the frame did to the old attack goes to the old attack.
  FlushAttack();
  // A copy, so the stage's values do not leak into the launch record that later stages and attacks
  // start from.
  AttackSource source = launch.source;
  source.attackId = atkId;
  source.attacker = this;
  source.tagWord = launch.ownerValues[0];
  source.noWeaponIds = launch.magicOrGoods;
  source.attackKind = launch.ownerValues[1] == 1 ? 1 : 0;
  const tl_int32 ids[5] = {spEffects[0], spEffects[1], spEffects[2], spEffects[3], spEffects[4]};
  const tl_uint32 old = attack;
  attack = man->CreateBulletAttack(source, this, launch.behaviorId, ids, GetCurrentState().ref.id, 0,
                                   replace ? old : kNoHandle, radius);
  if (attack == kNoHandle) return;
  DmgHitRecord* fresh = nullptr;
  if (launch.hitRecordLifetime > 0.0f && man->GetHitRecordMan())
    fresh = man->GetHitRecordMan()->GetRecord(launch.hitRecordLifetime);
  // Two records can be attached: one private to this attack, made when the row gave a lifetime,
  // and the one shared through the launch record. fresh is still null when the lifetime is 0 or
  // less.
  if (fresh || launch.hitRecord) man->AttachHitRecords(attack, fresh, launch.hitRecord);
  ReleaseSharedHitRecord(fresh);
  Mtx34 m;
  GetTransform(&m);
  // Sets the place at once, so that the new attack does not depend on a later movement for its
  // first matrix.
  man->SetAttackMatrix(attack, m);
}

void BulletIns::ApplyRates(tl_float32 (&rates)[6], tl_float32 dt) const {
  if (distance > launch.range) {
    const SoloRow& row = GetCurrentState().ref.row;
    for (tl_uint32 i = 0; i < 6; ++i) {
      const tl_float32 b = static_cast<tl_float32>(row.S8(bulletrow::kRateDecay + i, 0));
      // The byte is a signed percentage per second. A value of 50 with dt 0.1 takes 0.05 off, so
      // 1.0 becomes 0.95. The floor is 0. There is no upper limit, so a negative byte raises the
      // rate.
      const tl_float32 r = rates[i] - b * 0.01f * dt;
      rates[i] = r > 0.0f ? r : 0.0f;
    }
  } else {
    // Within range the rates are set back to 1 on each call, so other changes to them do not last
    // while the bullet is near.
    for (tl_float32& r : rates) r = 1.0f;
  }
}

void BulletIns::DecayAttackRates(tl_float32 dt) {
  // During Update this just notes the work and its dt, and FlushAttack does it with a single
  // lookup. A second call before the flush would replace the dt, not add to it.
  if (deferAttack_) {
    pendingAttack_ |= kPendingRates;
    pendingDecayDt_ = dt;
    return;
  }
  DmgManImpl* man = Dmg();
  DmgIns* ins = man ? man->FindAttackByHandle(attack) : nullptr;
  if (ins && ins->IsActive()) ApplyRates(ins->rates_, dt);
}

void BulletIns::FlushAttack() {
  if (!pendingAttack_) return;
  const tl_uint8 pending = pendingAttack_;
  // Cleared before the lookup, so work for an attack that is gone or inactive is dropped and
  // cannot land on the next attack.
  pendingAttack_ = 0;
  DmgManImpl* man = Dmg();
  DmgIns* ins = man ? man->FindAttackByHandle(attack) : nullptr;
  if (!ins || !ins->IsActive()) return;
  if (pending & kPendingRates) ApplyRates(ins->rates_, pendingDecayDt_);
  if (pending & kPendingMatrix) {
    Mtx34 m;
    GetTransform(&m);
    DmgManImpl::SetInsMatrix(*ins, m);
  }
}

// The steps depend on their order: change stage, delete the old effect, enter the new stage, run
// it, move, then write the attack. False means the bullet is finished. An advance asked for by the
// stage waits until the next call.
bool BulletIns::Update(tl_float32 dt) {
  // 1
  if ((life > -1.0f && life <= 0.0f) || (flags & kAdvance)) ChangeStage(current + 1);
  // 2
  if (flags & kStopEffect) {
    GetBulletLinks().DeleteEffect(effect);
    effect = -1;
    flags = static_cast<tl_uint8>(flags & ~kStopEffect);
  }
  // 3
  if (current != previous) {
    // For kFinished this reaches the null state and does nothing. The return below then ends the
    // update.
    GetCurrentState().Enter(*this);
    hitCooldown = 0.0f;
  }
  // 4
  flags = static_cast<tl_uint8>(flags & ~kAdvance);
  previous = current;
  if (current >= kFinished) return false;
  // 5
  if (life > 0.0f) life -= dt;
  if (hitCooldown > 0.0f) hitCooldown -= dt;
  // 6, 7 (the attack's rates and matrix are written once, at the end)
  deferAttack_ = true;
  // Kept before the stage can turn or accelerate the bullet, since Integrate needs the speeds from
  // before and after.
  prevVelocity = velocity;
  const bool advance = GetCurrentState().Update(*this, dt);
  if (advance) flags |= kAdvance;
  // 8
  if (flags & kEnd) {
    // The pending changes are written before Leave ends the attack, because FlushAttack skips an
    // inactive one.
    deferAttack_ = false;
    FlushAttack();
    if (current != kFinished) GetCurrentState().Leave(*this);
    current = kFinished;
    flags = static_cast<tl_uint8>(flags & ~kEnd);
    return false;
  }
  // 9
  const bool moves = (flags & kHasRun) != 0;
  // The flag is read before it is set, so the first update after a launch leaves the bullet at its
  // launch position.
  flags |= kHasRun;
  if (moves) {
    switch (GetMoveType()) {
      case 2:
        Snap();
        break;
      case 5:
      case 6:
      case 7:
        break;
      default:
        Integrate(Dot3(velocity, velocity), Dot3(prevVelocity, prevVelocity), dt);
        break;
    }
  }
  deferAttack_ = false;
  // Comes after the movement, so the matrix written to the attack is that of the final position of
  // this frame.
  FlushAttack();
  // 10
  const SoloRow& row = GetCurrentState().ref.row;
  const tl_int32 push = (row.U8(bulletrow::kFlags155, 0) >> 4) & 3;
  if (push != 0) {
    if (BulletManImpl* man = BulletManImpl::GetInstance()) {
      const tl_float32 growth = row.F32(bulletrow::kGrowthTime, 0.0f);
      tl_float32 t = 0.0f;
      // Without a growth time t stays 0 and the push field uses the start radius, whereas the Fly
      // stage takes t = 1 in that case.
      if (growth > 0.0f) {
        t = GetCurrentState().stageTime / growth;
        t = t < 0.0f ? 0.0f : t > 1.0f ? 1.0f : t;
      }
      const tl_float32 range = BulletState::GetRadius(row, t);
      if (push == 1) {
        man->AddAttachEffect(position, GetUHandle(), 50.0f, -0.5f, range, 1, 1);
      } else {
        man->AddAttachEffect(position, GetUHandle(), 3.0f, 4.5f, range, 0, static_cast<tl_uint8>(push));
      }
    }
  }
  return true;
}

void BulletIns::ResetForRelease() {
  const tl_uint32 h = GetUHandle();
  // The generation wraps at 12 bits, so 0xFFF is followed by 0. Handle 0x30050203 becomes
  // 0x3006FF03: the slot and kind stay, the generation rises and the emitter byte turns to 0xFF. A
  // handle kept from the earlier flight no longer equals this one.
  const tl_uint32 generation = (((h >> 16) & 0xFFF) + 1) & 0xFFF;
  SetHandle((h & 0xF00000FFu) | generation << 16 | 0xFF00u);
  // Drops kInUse, kAdvance, kEnd and kStopEffect, and turns homing on again for the next flight.
  // The three high bits stay until Launch clears them.
  flags = static_cast<tl_uint8>((flags & 0xE8) | kHoming);
  if (DmgManImpl* man = Dmg()) man->EndAttackByHandle(attack);
  attack = kNoHandle;
  if (effect != -1) {
    if (GetBulletLinks().IsEffectLive(effect)) GetBulletLinks().DeleteEffect(effect);
    effect = -1;
  }
  wait.ClearRow();
  fly.ClearRow();
  explosion.ClearRow();
  // The object outlives its flight, so the shared record is let go here and not left to the
  // destructor of launch.
  launch.TakeHitRecord(nullptr);
  // A free bullet holds no lock-on site.
  launch.target.DropSite();
  target.DropSite();
}

}  // namespace NS_ZARN
