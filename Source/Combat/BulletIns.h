// Bullets: projectiles and area effects. A bullet is a field instance of kind 3 that the
// bullet manager (BulletManImpl) owns and steps once a frame. It lives through up to
// three stages, each driven by a row of the "Bullet" table: Wait (hovering near the
// shooter until a target is found), Fly (the projectile proper) and Explosion, which
// is realised by a follow-up bullet made from the third row. Each stage carries an
// attack of the damage manager, whose hits come back to the bullet's hit reactions.
//
// Bullet handle: bits 0-7 the pool slot (0xFE beyond the pool), bits 8-15 the firing
// emitter's reference (its pool slot 0..63, or 0x40 + its generation mod 0xBF for an
// emitter beyond the pool; 0xFF after release), bits 16-27 a generation, bits 28-29 the
// kind 3.
//
// Main thread only.
#pragma once

#include "ClassLibrary/Core/Kernel/TLTypes.h"
#include "Math/MathTypes.h"
#include "Source/Res/Param/Solo/AttackInfo.h"
#include "Source/Res/Param/Solo/SoloParamMan.h"
#include "Source/Chr/FieldInsBase.h"

namespace NS_ZARN {

class BulletIns;
class ChrIns;
class DbgMenuItem;
struct ActPnt;
struct AttackHitInfo;
struct DmgHitRecord;

// Byte offsets of the fields of a "Bullet" row that the bullet code reads.
namespace bulletrow {
enum : tl_uint32 {
  kAtkId = 0,
  kEffectId = 4,
  kHitEffectId = 8,        // map and object hits; also the stuck-in effect
  kChrHitEffectId = 12,
  kLife = 16,
  kRange = 20,
  kShotInterval = 24,
  kGravity = 28,
  kGravityBeyond = 32,
  kHomingStop = 36,
  kInitialSpeed = 40,
  kAccel = 44,
  kAccelBeyond = 48,
  kMaxSpeed = 52,
  kMinSpeed = 56,
  kAccelDelay = 60,
  kHomingStart = 64,
  kStartRadius = 68,
  kEndRadius = 72,
  kGrowthTime = 76,
  kSpread = 84,
  kHitRecordLife = 88,
  kDrift = 92,
  kShooterEffect = 96,
  kThinkId = 100,
  kNextId = 104,
  kSpEffects = 108,        // five int32
  kVolleySize = 128,
  kTurnRate = 130,
  kYaw = 132,
  kYawStep = 134,
  kPitchStep = 136,
  kRateDecay = 138,        // six int8, percent per second
  kPitch = 144,
  kDmyPolyAngle = 145,
  kIgnoresChr = 146,
  kSlideWeight = 147,
  kFollowUpCondition = 153,
  kTypeBits = 154,         // bits 0-2 movement, 3-5 launch type, 6 sticks, 7 hit value
  kFlags155 = 155,         // bit 0 ignores map, 1 accept flag, 2 shared record, 4-5 push kind, 7 kind-16 rule
  kFlags156 = 156,         // bit 0 through kind 16, bit 1 moved by kind-3 push fields
};
}  // namespace bulletrow

// Bits 0-2 of row byte 154; 0 without a row.
tl_int32 BulletRowGetMoveType(const BulletParamRef& ref);

// The point a bullet aims at: a target (character, object or bullet) with an offset in
// its local frame, optionally one of its lock-on sites (action points), or a world
// point. The site is counted: every copy holds a reference of its own.
struct BulletTargetPoint {
  tl_uint32 handle = 0xFFFFFFFFu;
  ActPnt* site = nullptr;
  Vec4 offset = {0, 0, 0, 1};
  Vec4 worldPoint = {0, 0, 0, 1};
  tl_uint8 noTarget = 1;

  BulletTargetPoint() = default;
  BulletTargetPoint(const BulletTargetPoint& other);
  BulletTargetPoint& operator=(const BulletTargetPoint& other);
  ~BulletTargetPoint();

  void SetNone();
  void SetWorldPoint(const Vec4& point);
  // A target with a local offset (its w gains 1) and a site (which gains a reference).
  void SetOnTarget(const Vec4& targetOffset, tl_uint32 target, ActPnt* targetSite);
  // The character with its aim offset and, with withSite, its lock-on site.
  void SetOnCharacter(tl_uint32 chrHandle, bool withSite);
  // While the lock is on, its current node when the node's point belongs to a character
  // (that character, its aim offset and the point as site); else none.
  void SetOnLockedTarget();
  // Drops the site and scatters the offset over s (x and z) by the game's random numbers.
  void Spread(tl_float32 s);
  // The site's position while it is valid and owned; else the target's transform applied
  // to the offset; else the world point.
  Vec4 GetWorldPosition() const;
  // A target handle, or a world point other than (0, 0, 0, 1).
  bool IsValid() const;
  // Lets go of the site (its reference with it).
  void DropSite();
};

// The aim offset of a character: (0, h, 0, 0) with h the height of its first dummy
// polygon 220-227 above its position, else 0.75 x its height value.
Vec4 GetChrAimOffset(ChrIns* chr);

// The bullet as the AI targeting system sees it (that system is not built yet; these are
// the answers it asks for). Launch gives it the launch owner and the Wait row's think
// parameter.
struct BulletTargetingSystemOwner {
  BulletIns* bullet = nullptr;
  tl_uint32 owner = 0xFFFFFFFFu;
  NpcThinkParamRef think;
  tl_int32 words[2] = {-1, -1};

  ChrIns* GetShooter() const;
  // The shooter's team type (15 under state kind 132); 0 without a shooter.
  tl_int32 GetTeamType() const;
  Vec4 GetPosition() const;
  // The shooter's facing (its controller's negated third column); +z without a shooter.
  Vec4 GetFacing() const;
  // The current stage row's start radius (both size answers).
  tl_float32 GetSize() const;
  // The shooter's init attribute or character type is 2.
  bool IsPlayerSide() const;
  // The shooter's special-effect list passes test 1 or 2; false without a shooter.
  bool PassesEffectTest(tl_int32 index) const;
};

// What every bullet and emitter carries from the shot. Copies share the hit record and
// count a reference each.
struct BulletLaunchRecord {
  tl_int32 behaviorId = -1;
  tl_int32 bulletId = -1;
  tl_int32 dmyPolyId = -1;
  tl_uint32 owner = 0xFFFFFFFFu;
  tl_int16 ownerValues[2] = {0, 0};  // the second selects BehaviorParam_PC when 1
  tl_int32 magicId = -1;
  tl_int32 goodsId = -1;
  AttackSource source;
  // Of the attack data (the request's two equipment ids and their resolved weapon ids
  // travel in the attack source): whether the shooter is a player (character type 2 or 3).
  tl_uint8 playerOwner = 0;
  BulletTargetPoint target;
  tl_uint8 dmyPolySelect = 0;
  tl_uint8 magicOrGoods = 0;
  tl_uint8 requestByte = 0;
  tl_uint8 applyEffectsOnEnter = 0;
  tl_float32 range = -1.0f;
  Mtx34 frameA;  // the shooter's emitting frame
  Mtx34 frameB;  // the shooter's own frame
  tl_float32 hitRecordLifetime = 0.0f;
  DmgHitRecord* hitRecord = nullptr;

  BulletLaunchRecord();
  BulletLaunchRecord(const BulletLaunchRecord& other);
  BulletLaunchRecord& operator=(const BulletLaunchRecord& other) { return Assign(other); }
  ~BulletLaunchRecord();
  // Copies the whole record; the new hit record gains a reference, the old one drops one.
  BulletLaunchRecord& Assign(const BulletLaunchRecord& other);
  // Takes the record with its own reference (the caller's is handed over).
  void TakeHitRecord(DmgHitRecord* record);
};

// One push field of a frame.
struct BulletAttachEffect {
  BulletAttachEffect* next = nullptr;
  tl_uint8 inUse = 0;
  tl_uint32 bullet = 0xFFFFFFFFu;
  Vec4 centre = {0, 0, 0, 1};
  tl_float32 strength = 0.0f;
  tl_float32 range = 0.0f;
  tl_uint8 stop = 0;
  tl_uint8 kind = 0;
  tl_float32 offset = 0.0f;
};

// The owner effect ring.
struct BulletAttachRecord {
  tl_uint32 target = 0xFFFFFFFFu;
  tl_int32 effects[16];
  tl_uint8 writeIndex = 0;
  tl_uint8 beyondPool = 0;
  BulletAttachRecord* next = nullptr;
  BulletAttachRecord() { Clear(); }
  void Clear() {
    for (tl_int32& e : effects) e = -1;
    writeIndex = 0;
  }
};

// The stages. One BulletNULLState serves the whole program for every kind other than
// 1, 2 and 3.
class BulletState {
 public:
  static constexpr tl_float32 kHitInterval = 0.16666667f;

  BulletState() = default;
  BulletState(const BulletState&) = delete;
  BulletState& operator=(const BulletState&) = delete;
  // 0
  virtual ~BulletState() {}
  // 1: looks up the row (none for a negative id or a missing row); the row's next id.
  virtual tl_int32 SetRow(tl_int32 id);
  // 2: true asks the bullet to advance to the next stage.
  virtual bool Update(BulletIns& bullet, tl_float32 dt) = 0;
  // 3, 4
  virtual void Enter(BulletIns& bullet) = 0;
  virtual void Leave(BulletIns& bullet) = 0;
  // 5
  virtual void OnHit(BulletIns& bullet, AttackHitInfo& hit) { (void)bullet, (void)hit; }
  // 6-8: which hits the damage manager hands to the bullet in this stage.
  virtual bool ReactsToMap() const = 0;
  virtual bool ReactsToChr() const = 0;
  virtual bool ReactsToObject() const = 0;
  // 9
  virtual const tl_wchar* GetName() const = 0;

  // The radius at fraction t of the growth time: start (offset 68) toward the end
  // (offset 72, or the start when that is negative); 0 when the end used is negative.
  static tl_float32 GetRadius(const SoloRow& row, tl_float32 t);
  // The stage's hit filter: false without a touched instance and for bullets; without a
  // row every map, character or object touch counts; map collision unless byte 155 bit
  // 0; characters unless byte 146; objects whose parameter row has flag 8 as map
  // collision, others as characters.
  static bool AcceptsHit(const AttackHitInfo& hit, const BulletState& stage);

  void ClearRow() {
    ref.id = -1;
    ref.row = SoloRow();
  }

  BulletParamRef ref;
  tl_float32 hitInterval = kHitInterval;
  tl_float32 stageTime = 0.0f;
};

class BulletNULLState : public BulletState {
 public:
  tl_int32 SetRow(tl_int32 id) override { return (void)id, -1; }
  bool Update(BulletIns&, tl_float32) override { return true; }
  void Enter(BulletIns&) override {}
  void Leave(BulletIns&) override {}
  bool ReactsToMap() const override { return false; }
  bool ReactsToChr() const override { return false; }
  bool ReactsToObject() const override { return false; }
  const tl_wchar* GetName() const override { return u"NULL"; }
  static BulletNULLState& Get();
};

class BulletWaitState : public BulletState {
 public:
  bool Update(BulletIns& bullet, tl_float32 dt) override;
  void Enter(BulletIns& bullet) override;
  void Leave(BulletIns& bullet) override;
  bool ReactsToMap() const override { return true; }
  bool ReactsToChr() const override { return true; }
  bool ReactsToObject() const override { return true; }
  const tl_wchar* GetName() const override { return u"Wait"; }

  tl_float32 waitTimer = 0.0f;
};

class BulletFlyState : public BulletState {
 public:
  bool Update(BulletIns& bullet, tl_float32 dt) override;
  void Enter(BulletIns& bullet) override;
  void Leave(BulletIns& bullet) override;
  void OnHit(BulletIns& bullet, AttackHitInfo& hit) override;
  bool ReactsToMap() const override { return true; }
  bool ReactsToChr() const override { return true; }
  bool ReactsToObject() const override { return true; }
  const tl_wchar* GetName() const override { return u"Fly"; }

  tl_uint8 setAccelDelayOnEnter = 1;
  tl_uint8 hasRun = 0;
  tl_uint8 applyEffectsOnEnter = 0;
};

// Its row is the follow-up bullet's; it never becomes current.
class BulletExplosionState : public BulletState {
 public:
  bool Update(BulletIns&, tl_float32) override { return false; }
  void Enter(BulletIns&) override {}
  void Leave(BulletIns&) override {}
  bool ReactsToMap() const override { return false; }
  bool ReactsToChr() const override { return true; }
  bool ReactsToObject() const override { return true; }
  const tl_wchar* GetName() const override { return u"Explosion"; }
};

class BulletIns : public FieldInsBase, public AttackFieldIns {
 public:
  enum Stage : tl_int32 { kNone = 0, kWait = 1, kFly = 2, kExplosion = 3, kFinished = 4 };
  enum Flag : tl_uint8 {
    kInUse = 0x01,
    kAdvance = 0x02,
    kEnd = 0x04,
    kHoming = 0x08,
    kStopEffect = 0x10,
    kHasRun = 0x20,
    kTouched16 = 0x40,
    kFollowUp = 0x80,
  };
  static constexpr tl_uint32 kNoHandle = 0xFFFFFFFFu;

  // The handle of an unused entry (the slot, emitter reference 0xFF, generation 0).
  explicit BulletIns(tl_uint32 handle);
  // Releases the attack, deletes the effect and drops the hit-record reference.
  ~BulletIns() override;

  // ---- FieldInsBase
  ::TLRF::TLRuntimeClass* GetRuntimeClass() const override;
  tl_int32 GetKind() const override { return kKindBullet; }
  void GetDebugName(TLTX::TLString& out) const override;
  // ---- AttackFieldIns (the attack builders' view)
  tl_int32 GetInsType() const override { return kBullet; }
  bool IsPlayer() const override { return launch.ownerValues[1] == 1; }
  tl_uint32 GetOwnerHandle() const override { return launch.owner; }

  // ---- stages
  void Launch(const BulletLaunchRecord& record, const BulletTargetPoint& target, const Mtx34& launchFrame);
  void ChangeStage(tl_int32 kind);
  BulletState& GetState(tl_int32 kind);
  BulletState& GetCurrentState() { return GetState(current); }
  const BulletState& GetCurrentState() const { return const_cast<BulletIns*>(this)->GetState(current); }
  // Bit 7 of the current row's byte 154 (the value the hit record gets).
  tl_int32 GetStageHitValue() const;
  // Bit 1 of the current row's byte 155 (the bullet flag of the target's acceptance).
  tl_int32 GetStageAcceptFlag() const;
  // The movement type of the current row (0 without one).
  tl_int32 GetMoveType() const;
  void MakeStageAttack(tl_int32 atkId, const tl_int32 (&spEffects)[8], tl_float32 radius, bool replace);
  // The special-effect list of a stage start: the five ids and three -1; with dropStimuli
  // the AI-stimulus ids become -1.
  void BuildSpEffectList(const SoloRow& row, bool dropStimuli, tl_int32 (&out)[8]) const;
  // The stage start common to Wait and Fly: the attack and the stage effect.
  void StartStage();
  // Common Leave: ends the attack and stops the effect.
  void LeaveStage();
  // Beyond range the attack's rates fall by the row's bytes, else they are 1.
  void DecayAttackRates(tl_float32 dt);
  // Inside the frame's update the attack changes wait for one lookup at its end.
  void FlushAttack();

  // ---- the frame
  bool Update(tl_float32 dt);

  // ---- motion
  void Follow(tl_float32 dt);
  void Integrate(tl_float32 speedSq, tl_float32 prevSpeedSq, tl_float32 dt);
  void Snap();
  void FlyIntegrate(tl_float32 dt);
  // The homing turn toward the target point: at most turnRate degrees a second, once the
  // bullet has moved beyond startDistance; within stopDistance of the target it ends for
  // the rest of the flight. A negative rate disables it.
  void Home(tl_float32 turnRate, tl_float32 startDistance, tl_float32 stopDistance, tl_float32 dt);
  // The velocity turned toward the target point, speed kept.
  void PointAt(const BulletTargetPoint& point);
  void RebuildOrientation(const Vec4& direction);
  // The effect and the attack follow the bullet.
  void MoveAttachments();
  Vec4 GetFlightAxis() const;
  void GetTransform(Mtx34* out) const;
  Vec4 GetHitDirection(const Vec4& hitPosition) const;
  Vec4 GetTargetWorldPosition() const;

  // ---- hits
  bool OnHitCharacter(FieldInsBase* target, AttackHitInfo& hit);
  // True when the hit passes through (the bullet keeps flying through the map).
  bool OnHitMap(AttackHitInfo& hit);
  void OnHitObject(FieldInsBase* object, AttackHitInfo& hit, bool handled);
  bool OnHit(AttackHitInfo& hit);
  void SpawnFollowUp(tl_int32 hitKind, const Vec4& position);

  bool IsInUse() const { return (flags & kInUse) != 0; }
  // Back to free: generation +1, emitter reference 0xFF, flags, attack, effect, rows.
  void ResetForRelease();
  void SetHandle(tl_uint32 handle) { handle_ = static_cast<tl_int32>(handle); }
  tl_uint32 GetUHandle() const { return static_cast<tl_uint32>(handle_); }

  Vec4 position = {0, 0, 0, 1};
  // The orientation, kept as its rotation (rows: the X, Y and Z axes) since the frame
  // reads it far more often than anything asks for the quaternion.
  Mtx44 rotation = {{{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}}};
  Quat GetOrientation() const;
  Vec4 velocity = {0, 0, 0, 0};
  Vec4 prevVelocity = {0, 0, 0, 0};
  tl_float32 slide = 0.0f;
  tl_uint32 attack = kNoHandle;
  tl_int32 effect = -1;
  tl_int32 current = kNone;
  tl_int32 previous = kNone;
  tl_float32 distance = 0.0f;
  tl_float32 life = -1.0f;
  tl_float32 accelDelay = -1.0f;
  tl_float32 hitCooldown = 0.0f;
  tl_int32 word = 0;
  tl_uint8 flags = kHoming;
  BulletTargetingSystemOwner targetOwner;
  BulletWaitState wait;
  BulletFlyState fly;
  BulletExplosionState explosion;
  BulletIns* next = nullptr;
  DbgMenuItem* debugItem = nullptr;
  // The launch record and the target point, read less often, after the fields the frame
  // steps.
  BulletLaunchRecord launch;
  BulletTargetPoint target;

 private:
  enum : tl_uint8 { kPendingRates = 1, kPendingMatrix = 2 };
  void ApplyRates(tl_float32 (&rates)[6], tl_float32 dt) const;
  bool deferAttack_ = false;
  tl_uint8 pendingAttack_ = 0;
  tl_float32 pendingDecayDt_ = 0.0f;
};

}  // namespace NS_ZARN
