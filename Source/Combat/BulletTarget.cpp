// The bullet's target point: a target with an offset and a lock-on site, or a world
// point; the aim offset of a character; the bullet's answers to the AI targeting system.
#include <cmath>

#include "Source/Chr/ChrAttachLinks.h"
#include "Source/Chr/ChrIns.h"
#include "Source/Chr/WorldChrManImp.h"
#include "Source/Combat/ActPntManImp.h"
#include "Source/Combat/BulletIns.h"
#include "Source/Combat/BulletLinks.h"
#include "Source/Combat/BulletManImpl.h"
#include "Source/Combat/DmgLinks.h"
#include "Source/Combat/LockTgtManImp.h"
#include "Source/GameRule/SpecialEffect.h"
#include "Source/Sys/GameMan/GameMan.h"

namespace NS_ZARN {

namespace {

// Marks an absent handle, both for targets and for an emitter that could not be created.
constexpr tl_uint32 kTargetNone = 0xFFFFFFFFu;

Vec4 TargetVec(tl_float32 x, tl_float32 y, tl_float32 z, tl_float32 w) { return Vec4{x, y, z, w}; }

// A target point owns one reference on the site it stores; a change of site has to go through this
// pair to keep the count balanced.
void HoldSite(ActPnt* site) { ActPntManImp::AddRef(site); }
void LetSite(ActPnt* site) { ActPntManImp::Unref(site); }

ChrIns* FindTargetChr(tl_uint32 handle) {
  // The top four bits must be 1 for a character: 0x10000005 goes on to the lookup, 0x20000005 does
  // not. The kind check after it is what makes the downcast valid.
  if (handle == kTargetNone || (handle >> 28) != 1u) return nullptr;
  FieldInsBase* ins = GetDmgFieldLinks().FindByHandle(handle);
  return ins && ins->GetKind() == FieldInsBase::kKindChr ? static_cast<ChrIns*>(ins) : nullptr;
}

}  // namespace

// ---- links

namespace {
const BulletTargetingHooks* g_targetingHooks = nullptr;
}  // namespace

// Only the pointer is kept, so the hooks must outlive their use here. Null turns target
// acquisition off.
void SetBulletTargetingHooks(const BulletTargetingHooks* hooks) { g_targetingHooks = hooks; }
const BulletTargetingHooks* GetBulletTargetingHooks() { return g_targetingHooks; }

tl_uint32 BulletLinks::AcquireTargetChr(BulletIns& bullet, tl_float32 dt) {
  return g_targetingHooks && g_targetingHooks->acquire ? g_targetingHooks->acquire(bullet, dt) : kTargetNone;
}

// out is written in both cases, so a failed search also clears the previous target.
bool BulletLinks::AcquireTarget(BulletIns& bullet, tl_float32 dt, BulletTargetPoint* out) {
  const tl_uint32 chr = AcquireTargetChr(bullet, dt);
  if (chr == kTargetNone) {
    out->SetNone();
    return false;
  }
  out->SetOnCharacter(chr, true);
  return true;
}

// Measures how far the first dummy poly found in 220 to 227 lies above the character's position.
// On failure height is left unwritten, and the caller falls back to the body height.
bool BulletLinks::GetAimDmyPolyHeight(ChrIns* chr, tl_float32* height) {
  if (!chr) return false;
  ChrDmyPoly polys[kMaxAttachDmyPolys];
  const tl_int32 n = GetChrAttachLinks().CollectDmyPolys(*chr, 220, 227, polys, kMaxAttachDmyPolys);
  if (n <= 0) return false;
  tl_float32 p[4] = {0, 0, 0, 1};
  chr->GetPosition(p);
  *height = polys[0].world.Y() - p[1];
  return true;
}

tl_float32 BulletLinks::GetChrHeight(ChrIns* chr) { return chr ? chr->GetPhysicsHeightA() : 0.0f; }

// Returns the first lockable site in list order that belongs to the character. No reference is
// taken here; SetOnTarget takes one when it stores the site.
ActPnt* BulletLinks::GetChrLockSite(ChrIns* chr) {
  ActPntManImp* points = ActPntManImp::GetInstance();
  if (!chr || !points) return nullptr;
  for (ActPnt* p = points->GetHead(); p; p = p->next)
    if (p->owner == chr->GetHandle() && p->IsLockable()) return p;
  return nullptr;
}

tl_float32 BulletLinks::Random() {
  GameMan* man = GameMan::GetInstance();
  return man ? man->RandomFloat() : 0.0f;
}

tl_uint32 BulletLinks::CreateEmitterFromRecord(const BulletLaunchRecord& record) {
  BulletManImpl* man = BulletManImpl::GetInstance();
  return man ? man->CreateEmitterFromRecord(record) : kTargetNone;
}

Vec4 GetChrAimOffset(ChrIns* chr) {
  BulletLinks& links = GetBulletLinks();
  tl_float32 h = 0.0f;
  // Without an aim dummy poly the aim is three quarters of the way up: 1.35 for a height of 1.8. A
  // null character gives an offset of zero.
  if (!links.GetAimDmyPolyHeight(chr, &h)) h = 0.75f * links.GetChrHeight(chr);
  return TargetVec(0.0f, h, 0.0f, 0.0f);
}

// ---- target point

BulletTargetPoint::BulletTargetPoint(const BulletTargetPoint& other)
    : handle(other.handle), site(other.site), offset(other.offset), worldPoint(other.worldPoint),
      noTarget(other.noTarget) {
  HoldSite(site);
}

BulletTargetPoint& BulletTargetPoint::operator=(const BulletTargetPoint& other) {
  if (this == &other) return *this;
  // The new site is held before the old one is released, so a site shared by both points never
  // loses its last reference in between.
  HoldSite(other.site);
  LetSite(site);
  handle = other.handle;
  site = other.site;
  offset = other.offset;
  worldPoint = other.worldPoint;
  noTarget = other.noTarget;
  return *this;
}

BulletTargetPoint::~BulletTargetPoint() { DropSite(); }

void BulletTargetPoint::DropSite() {
  LetSite(site);
  site = nullptr;
}

// Leaves the world point at (0, 0, 0, 1), the value IsValid reads as unset.
void BulletTargetPoint::SetNone() {
  DropSite();
  handle = kTargetNone;
  offset = TargetVec(0, 0, 0, 1);
  worldPoint = TargetVec(0, 0, 0, 1);
  noTarget = 1;
}

void BulletTargetPoint::SetWorldPoint(const Vec4& point) {
  DropSite();
  handle = kTargetNone;
  offset = TargetVec(0, 0, 0, 1);
  worldPoint = point;
  noTarget = 0;
}

// Holds the new site before letting the old one go, as they may be the same. The site may be null,
// and positions then come from the handle and offset.
void BulletTargetPoint::SetOnTarget(const Vec4& targetOffset, tl_uint32 target, ActPnt* targetSite) {
  HoldSite(targetSite);
  LetSite(site);
  handle = target;
  site = targetSite;
  // The aim offset arrives with w = 0, a direction; adding 1 stores it as a point.
  offset = TargetVec(targetOffset.x, targetOffset.y, targetOffset.z, targetOffset.w + 1.0f);
  worldPoint = TargetVec(0, 0, 0, 1);
  noTarget = 0;
}

// A handle that finds no character is still stored, with a zero offset and no site, so the point
// then aims at the target's own origin if its transform can be found.
void BulletTargetPoint::SetOnCharacter(tl_uint32 chrHandle, bool withSite) {
  ChrIns* chr = FindTargetChr(chrHandle);
  const Vec4 aim = GetChrAimOffset(chr);
  ActPnt* chrSite = withSite && chr ? GetBulletLinks().GetChrLockSite(chr) : nullptr;
  SetOnTarget(aim, chrHandle, chrSite);
}

void BulletTargetPoint::SetOnLockedTarget() {
  LockTgtManImp* lock = LockTgtManImp::GetInstance();
  if (lock && lock->IsLockMode) {
    for (LockTgtNode* node = lock->GetHead(); node; node = node->next) {
      // Only the node marked as current counts. If it has no owning character, the search stops
      // and the point is cleared rather than taking another node.
      if (!(node->flags & LockTgtNode::kCurrent)) continue;
      ActPnt* point = node->point;
      ChrIns* chr = point ? point->GetOwnerChr() : nullptr;
      if (!chr) break;
      SetOnTarget(GetChrAimOffset(chr), static_cast<tl_uint32>(point->owner), point);
      return;
    }
  }
  SetNone();
}

// Shifts the offset sideways within a square of side s: a draw of 0.25 with s = 2 adds 0.5 - 1 =
// -0.5. The site has to go first, because GetWorldPosition would return its position and ignore
// the offset. A plain world point is not affected.
void BulletTargetPoint::Spread(tl_float32 s) {
  DropSite();
  BulletLinks& links = GetBulletLinks();
  const tl_float32 r1 = links.Random();
  const tl_float32 r2 = links.Random();
  offset.x += r1 * s - s / 2.0f;
  offset.z += r2 * s - s / 2.0f;
}

// Tries the lock site first, then the target's transform, then the stored world point. A site that
// has lost its owner or is no longer lockable is passed over without being released.
Vec4 BulletTargetPoint::GetWorldPosition() const {
  if (site && site->owner != -1 && (site->flags & ActPnt::kLockable)) return site->position;
  if (handle != kTargetNone) {
    Mtx34 m;
    if (GetBulletLinks().GetTargetTransform(handle, &m)) {
      const tl_float32 x = offset.x, y = offset.y, z = offset.z;
      // The offset turns with the target: (0, 1.5, 0) on an upright target at (10, 0, 5) gives
      // (10, 1.5, 5).
      return TargetVec(m.m[0][0] * x + m.m[0][1] * y + m.m[0][2] * z + m.m[0][3],
                m.m[1][0] * x + m.m[1][1] * y + m.m[1][2] * z + m.m[1][3],
                m.m[2][0] * x + m.m[2][1] * y + m.m[2][2] * z + m.m[2][3], 1.0f);
    }
  }
  return worldPoint;
}

// Judges by the stored values alone: a handle counts as valid without checking that its target
// still exists, and noTarget is not consulted.
bool BulletTargetPoint::IsValid() const {
  return handle != kTargetNone || worldPoint.x != 0.0f || worldPoint.y != 0.0f || worldPoint.z != 0.0f ||
         worldPoint.w != 1.0f;
}

// ---- the targeting system's owner

ChrIns* BulletTargetingSystemOwner::GetShooter() const { return bullet ? FindTargetChr(bullet->launch.owner) : nullptr; }

// The shooter is looked up anew on each call, so once it is gone the answer falls back to team 0.
tl_int32 BulletTargetingSystemOwner::GetTeamType() const {
  ChrIns* shooter = GetShooter();
  return shooter ? shooter->GetTeamType() : 0;
}

Vec4 BulletTargetingSystemOwner::GetPosition() const { return bullet ? bullet->position : TargetVec(0, 0, 0, 1); }

Vec4 BulletTargetingSystemOwner::GetFacing() const {
  ChrIns* shooter = GetShooter();
  if (!shooter) return TargetVec(0, 0, 1, 0);
  Vec4 f = TargetVec(0, 0, 1, 0);
  GetDmgChrLinks().GetForward(shooter, &f);
  // The facing is the reverse of the forward vector the character links report; without a shooter
  // it is plain +Z.
  return TargetVec(-f.x, -f.y, -f.z, 0.0f);
}

// Uses the start radius of the current stage, so the size can change when the bullet changes
// stage.
tl_float32 BulletTargetingSystemOwner::GetSize() const {
  return bullet ? bullet->GetCurrentState().ref.row.F32(bulletrow::kStartRadius, 0.0f) : 0.0f;
}

bool BulletTargetingSystemOwner::IsPlayerSide() const {
  ChrIns* shooter = GetShooter();
  return shooter && (shooter->IsChrType2OrInitAttribute2());
}

// False when the shooter is gone or has no special effects, so callers need no check of their own.
bool BulletTargetingSystemOwner::PassesEffectTest(tl_int32 index) const {
  ChrIns* shooter = GetShooter();
  const SpecialEffect* effects = shooter ? shooter->GetSpecialEffect() : nullptr;
  return effects && effects->AnyEntryPasses(index);
}

}  // namespace NS_ZARN
