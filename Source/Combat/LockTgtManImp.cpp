// The lock-on manager: requests, the outer range's parameter blending, the node list
// and the score.
#include "Source/Combat/LockTgtManImp.h"

#include <cmath>
#include <new>

#include "ClassLibrary/Core/Kernel/Memory/TLNew.h"
#include "Math/Scalar.h"
#include "Source/Chr/WorldChrManImp.h"
#include "Source/Chr/ChrIns.h"
#include "Source/Combat/ActPntManImp.h"
#include "Source/GameRule/TeamRelation.h"
#include "Source/Havok/ZarnHavokManImp.h"
#include "Source/Sys/GameMan/GameMan.h"
#include "Source/DbgMenu/DbgMenuItem.h"
#include "Source/Input/PadDevice.h"
#include "Source/Input/PadMan.h"
#include "Source/Menu/MenuMan.h"
#include "Source/Havok/ZarnPhysWorld.h"
#include "Source/Res/Param/Solo/SoloParamMan.h"

namespace NS_ZARN {

namespace {

LockTgtCamLinks g_baseCamLinks;
LockTgtCamLinks* g_camLinks = &g_baseCamLinks;

// The LockCamParam row of the id, row 0 when there is none; empty without either.
SoloRow LockCamRow(tl_int32 id) {
  SoloParamMan* params = SoloParamMan::GetInstance();
  // Callers test the returned row with Holds before reading it, so a missing manager, table or row
  // ends in their own fallback value.
  if (!params || !params->GetSlotTable(kSoloLockCamParam)) return SoloRow();
  SoloRow row = SoloFindRow(kSoloLockCamParam, id);
  if (!row) row = SoloFindRow(kSoloLockCamParam, 0);
  return row;
}

constexpr tl_uint32 kLockRangeAt = 16;
// Layer 37 with the 2-bit group field 1.
constexpr tl_uint32 kLockRayFilter = 0x65;

}  // namespace

void LockTgtCamLinks::GetBody(ChrIns* chr, Vec4* position, tl_float32* height, Vec4* facing) {
  // A null character leaves the origin here, so the outputs are filled in either way.
  tl_float32 p[4] = {0.0f, 0.0f, 0.0f, 1.0f};
  if (chr) chr->GetPosition(p);
  *position = Vec4{p[0], p[1], p[2], 1.0f};
  *height = 0.0f;
  *facing = Vec4{0.0f, 0.0f, 1.0f, 0.0f};
}

void LockTgtCamLinks::GetCameraStick(tl_float32* x, tl_float32* y) {
  // Stays zero without a pad device, which the switch code reads as a released stick.
  tl_float32 stick[2] = {0.0f, 0.0f};
  if (PadDevice* pad = PadMan::GetDevice(PadMan::GetUserSlot())) pad->GetStickWithDeadZone(18, stick, 19);
  *x = stick[0];
  *y = stick[1];
}

void LockTgtCamLinks::ShowEnemyGauge(tl_int32 handle) {
  if (MenuMan* menu = MenuMan::GetInstance()) menu->ShowEnemyGauge(handle);
}

ChrIns* LockTgtCamLinks::FindChr(tl_int32 handle) {
  WorldChrManImp* chrs = WorldChrManImp::GetInstance();
  return chrs ? chrs->GetChrInsByHandle(handle) : nullptr;
}

tl_int32 LockTgtCamLinks::GetTeamType(ChrIns* chr) { return chr->GetTeamType(); }

LockTgtCamLinks& GetLockTgtCamLinks() { return *g_camLinks; }
// Null puts the base links back, so g_camLinks never becomes null and the getter can dereference
// it unchecked. The pointer is only stored; the caller keeps the object alive.
void SetLockTgtCamLinks(LockTgtCamLinks* links) { g_camLinks = links ? links : &g_baseCamLinks; }

LockTgtManImp* LockTgtManImp::instance_ = nullptr;

namespace {
ChrCam* g_gameCamera = nullptr;
}  // namespace

void LockTgtManImp::SetGameCamera(ChrCam* camera) {
  // Remembered even without an instance, because Create copies it into chrCam.
  g_gameCamera = camera;
  if (instance_) instance_->chrCam = camera;
}

void LockTgtManImp::ForgetGameCamera(ChrCam* camera) {
  if (!camera) return;
  // The two holders are compared separately, since chrCam can be written from outside and may
  // differ from the remembered camera.
  if (g_gameCamera == camera) g_gameCamera = nullptr;
  if (instance_ && instance_->chrCam == camera) instance_->chrCam = nullptr;
}

LockTgtManImp::LockTgtManImp(DbgMenuItemNode* debugRoot) {
  // Chains the whole pool into the free list in index order; the last entry ends it with null.
  for (tl_int32 i = 0; i < kPoolSize; ++i) {
    pool_[i].flags = LockTgtNode::kFree;
    pool_[i].next = i + 1 < kPoolSize ? &pool_[i + 1] : nullptr;
  }
  free_ = &pool_[0];
  if (debugRoot) BuildDebugMenu(debugRoot);
}

// Removing the nodes one by one gives back the reference each holds on its point and releases
// those that came from the heap.
LockTgtManImp::~LockTgtManImp() {
  DbgMenuRemoveOwned(debugPage_);
  while (head_) RemoveNode(head_);
  if (instance_ == this) instance_ = nullptr;
}

LockTgtManImp* LockTgtManImp::Create() {
  if (instance_) return instance_;
  GameMan* game = GameMan::GetInstance();
  instance_ = new (16, TLGetDefaultHeap()) LockTgtManImp(game ? game->GetDebugParent(0) : nullptr);
  if (instance_) instance_->chrCam = g_gameCamera;
  return instance_;
}

void LockTgtManImp::Destroy() {
  // The instance pointer is cleared before the delete, so GetInstance already answers null while
  // the destructor runs.
  if (LockTgtManImp* man = instance_) {
    instance_ = nullptr;
    TLDelete(man);
  }
}

// ---- nodes

LockTgtNode* LockTgtManImp::AppendNode(ActPnt* point) {
  // The pool serves first and the heap only when it is used up; kHeap records the origin so that
  // FreeNode returns the memory to the right place.
  LockTgtNode* node = free_;
  if (node) {
    free_ = node->next;
    node->flags = 0;
  } else {
    void* block = TLAllocate(sizeof(LockTgtNode), 16, TLGetDefaultHeap());
    if (!block) return nullptr;
    node = new (block) LockTgtNode();
    node->flags = LockTgtNode::kHeap;
  }
  // A pool node still carries the values of its last use, so every field is set again here.
  node->position = Vec4{};
  node->chrDistance = node->chrCosine = node->camDistance = node->camCosine = 0.0f;
  node->score = 0.0f;
  // Zero makes the first in-range update with a positive dt cast the sight ray at once: with dt
  // 0.016 the timer falls to -0.016, the ray is cast and 0.5 is added.
  node->visibilityTimer = 0.0f;
  node->invisibleTimer = InvisibleLockTimeout;
  node->point = point;
  node->next = nullptr;
  // Paired with the Unref in RemoveNode and in the drop step of UpdateTargets; the node's point
  // must stay alive while it is listed.
  ActPntManImp::AddRef(point);
  if (tail_) tail_->next = node;
  else head_ = node;
  tail_ = node;
  return node;
}

void LockTgtManImp::RemoveNode(LockTgtNode* node) {
  if (!node) return;
  LockTgtNode* prev = nullptr;
  for (LockTgtNode* n = head_; n && n != node; n = n->next) prev = n;
  if (prev) prev->next = node->next;
  else if (head_ == node) head_ = node->next;
  else return;  // not listed
  // Removing the last node moves the tail back, to null when the list empties; AppendNode relies
  // on that to choose between tail and head.
  if (tail_ == node) tail_ = prev;
  ActPntManImp::Unref(node->point);
  FreeNode(node);
}

void LockTgtManImp::FreeNode(LockTgtNode* node) {
  // Heap nodes were built by placement new, so they are destroyed and deallocated by hand.
  if (node->flags & LockTgtNode::kHeap) {
    node->~LockTgtNode();
    TLDeallocate(node);
    return;
  }
  node->point = nullptr;
  node->flags = LockTgtNode::kFree;
  // This overwrites the link of the node, so a caller walking a list must read next before
  // freeing.
  node->next = free_;
  free_ = node;
}

tl_int32 LockTgtManImp::CountNodes() const {
  tl_int32 n = 0;
  for (LockTgtNode* node = head_; node; node = node->next) ++n;
  return n;
}

LockTgtNode* LockTgtManImp::GetLockTarget() const {
  // The flag alone is not enough: UpdateTargets also marks the best candidate while the lock is
  // off.
  if (!IsLockMode) return nullptr;
  for (LockTgtNode* node = head_; node; node = node->next)
    if (node->flags & LockTgtNode::kCurrent) return node;
  return nullptr;
}

// ---- rules

tl_float32 LockTgtManImp::CalcLockScore(tl_float32 distance, tl_float32 cosine) const {
  // Nearer scores higher, and facing the candidate adds a bonus. With the defaults, distance 5
  // gives 10; straight ahead t is clamped to 1 and the score is 20, while at cosine 0 t is about
  // 0.54 and the score about 15.4. At or beyond the outer radius there is no bonus.
  tl_float32 s = ChrLockRangeMaxRadius - (distance > 0.0f ? distance : 0.0f);
  if (s > 0.0f) {
    tl_float32 t = (cosine + 1.0f) / (frontBonusCos + 1.0f);
    if (t < 0.0f) t = 0.0f;
    if (t > 1.0f) t = 1.0f;
    s += ChrFrontScoreAddBonusMax * t;
  }
  return s;
}

tl_float32 LockTgtManImp::GetCamParamLockRange(tl_int32 id) const {
  const SoloRow row = LockCamRow(id);
  if (!row.Holds(kLockRangeAt, 4)) return ChrLockRangeMaxRadius;
  return row.F32(kLockRangeAt, ChrLockRangeMaxRadius);
}

// ---- the step

void LockTgtManImp::Update(tl_float32 dt, const Mtx44* camera) {
  (void)dt, (void)camera;
  // Recomputed each step because the angle is a tunable; CalcLockScore divides by this cosine plus
  // one.
  frontBonusCos = FastCos(ChrFrontScoreAddBonusMaxEndHalfAng);

  // LockCamParamId wins over the map's id, and a negative value passes the choice on. With both
  // negative, -1 normally finds no row and LockCamRow falls back to row 0.
  const tl_int32 id = LockCamParamId >= 0 ? LockCamParamId : MapLockCamParamId >= 0 ? MapLockCamParamId : -1;
  const SoloRow row = LockCamRow(id);
  if (row.Holds(kLockRangeAt, 4)) {
    const tl_float32 range = row.F32(kLockRangeAt, ChrLockRangeMaxRadius);
    // Moves a fixed fraction of the remaining gap per call, regardless of dt. From 15 towards 25
    // at rate 0.1 the radius becomes 16, then 16.9.
    ChrLockRangeMaxRadius += (range - ChrLockRangeMaxRadius) * LockCamParamBlendRate;
  }

  // Handled before the request, so a cancel beats a lock request made in the same step.
  if (cancelRequest) {
    IsLockMode = false;
    lockRequest = cancelRequest = 0;
  }
  // Must be read before IsLockMode is overwritten below, or a fresh request would look like a lock
  // already held. UpdateTargets uses it to report a missing target only once.
  const bool newRequest = lockRequest == 1 && !IsLockMode;
  IsLockMode = lockRequest != 0;
  if (!LockModeEnabled) {
    if (lockRequest && chrCam) GetLockTgtCamLinks().NotifyLockRefused(chrCam);
    IsLockMode = false;
    lockRequest = 0;
  }

  WorldChrManImp* chrs = WorldChrManImp::GetInstance();
  ChrIns* locker = chrs ? chrs->GetFocusChr() : nullptr;
  if (!locker) return;

  // Targets come first, because the switches below choose by the range and sight flags set here. A
  // switch only moves the current flag; the character and camera hear of it in the next update.
  UpdateTargets(dt, camera, locker, newRequest);
  if (ManualChangeEnabled) {
    if (FlickSwitchEnabled) UpdateFlickSwitch();
    else UpdateStickSwitch(dt);
  }
  DrawDebug(camera);
  // IsLockMode is derived from lockRequest at every step, so writing it back carries a held lock
  // over and lets a lost one end.
  lockRequest = IsLockMode ? 1 : 0;
}

void LockTgtManImp::UpdateStickSwitch(tl_float32 dt) {
  if (!IsLockMode) {
    switchCoolDown = 0.0f;
    return;
  }
  tl_float32 x = 0.0f, y = 0.0f;
  GetLockTgtCamLinks().GetCameraStick(&x, &y);
  // The flipped sign is matched by the minus before dy in the score of SwitchTargetByDirection.
  y = -y;
  const tl_float32 length = std::sqrt(x * x + y * y);
  // Letting the stick fall below half clears the wait, so a new push can switch at once. Between
  // 0.5 and 0.95 the wait runs down without switching, and held beyond 0.95 the stick switches
  // about every 0.5 seconds.
  if (length < 0.5f) {
    switchCoolDown = 0.0f;
  } else {
    switchCoolDown -= dt;
    if (switchCoolDown < 0.0f) switchCoolDown = 0.0f;
  }
  if (switchCoolDown <= 0.0f && length > 0.95f) SwitchTargetByDirection(x / length, y / length);
}

void LockTgtManImp::UpdateFlickSwitch() {
  if (!IsLockMode) {
    // Clearing the history outside the lock keeps a movement begun before it from counting as a
    // flick.
    for (auto& entry : stickHistory) entry[0] = entry[1] = entry[2] = 0.0f;
    return;
  }
  tl_float32 x = 0.0f, y = 0.0f;
  GetLockTgtCamLinks().GetCameraStick(&x, &y);
  y = -y;
  const tl_float32 length = std::sqrt(x * x + y * y);
  // Shifts from the oldest entry down so that none is overwritten before it is copied; entry 0 is
  // the newest sample.
  for (tl_int32 i = 15; i > 0; --i)
    for (tl_int32 k = 0; k < 3; ++k) stickHistory[i][k] = stickHistory[i - 1][k];
  stickHistory[0][0] = x;
  stickHistory[0][1] = y;
  stickHistory[0][2] = length;
  // A flick is judged only on release, when the stick reads exactly zero, which depends on the
  // links applying a dead zone.
  if (length != 0.0f) return;
  tl_int32 n = 0;
  while (n < 15 && stickHistory[n + 1][2] > 0.0f) ++n;
  // n counts the deflected samples just before the release; more than FlickFrames is a hold, not a
  // flick. Lengths 0.4, 0.9, 0.6, 0 give n = 3 and a peak of 0.9 at entry 2, which passes the
  // default strength 0.8.
  if (n <= 0 || n > FlickFrames) return;
  tl_int32 peak = -1;
  tl_float32 peakLength = 0.0f;
  for (tl_int32 i = 1; i <= n; ++i) {
    if (stickHistory[i][2] > peakLength) {
      peakLength = stickHistory[i][2];
      peak = i;
    }
  }
  if (peak < 0 || peakLength < FlickStrength) return;
  SwitchTargetByDirection(stickHistory[peak][0] / peakLength, stickHistory[peak][1] / peakLength);
}

void LockTgtManImp::SwitchTargetByDirection(tl_float32 sx, tl_float32 sy) {
  LockTgtNode* current = nullptr;
  for (LockTgtNode* node = head_; node; node = node->next)
    if (node->flags & LockTgtNode::kCurrent) current = node;
  if (!current || !chrCam) return;
  Mtx44 view, projection;
  tl_float32 nearDistance = 0.0f;
  // The base links answer false here, so no switch happens until links with camera matrices are
  // set.
  if (!GetLockTgtCamLinks().GetCamMatrices(chrCam, &view, &projection, &nearDistance)) return;
  // The screen point of a position in front of the camera.
  const auto screen = [&](const Vec4& p, tl_float32* sxOut, tl_float32* syOut) {
    tl_float32 v[4];
    for (int c = 0; c < 4; ++c)
      v[c] = p.x * view.m[0][c] + p.y * view.m[1][c] + p.z * view.m[2][c] + view.m[3][c];
    // Points nearer than the near distance, or behind the camera, have no usable screen position;
    // dividing by their w could mirror them.
    if (v[2] < nearDistance) return false;
    tl_float32 q[4];
    for (int c = 0; c < 4; ++c)
      q[c] = v[0] * projection.m[0][c] + v[1] * projection.m[1][c] + v[2] * projection.m[2][c] +
             v[3] * projection.m[3][c];
    if (q[3] == 0.0f) return false;
    *sxOut = q[0] / q[3];
    *syOut = q[1] / q[3];
    return true;
  };
  tl_float32 cx = 0.0f, cy = 0.0f;
  if (!screen(current->position, &cx, &cy)) return;
  const tl_float32 threshold = FastCos(FlickRange);
  tl_float32 bestS = 0.0f;
  LockTgtNode* choice = nullptr;
  for (LockTgtNode* node = head_; node; node = node->next) {
    if (node == current || !(node->flags & LockTgtNode::kInRange)) continue;
    if (node->flags & (LockTgtNode::kCurrent | LockTgtNode::kOccluded)) continue;
    tl_float32 px = 0.0f, py = 0.0f;
    if (!screen(node->position, &px, &py)) continue;
    const tl_float32 dx = px - cx, dy = py - cy;
    const tl_float32 q = dx * dx + dy * dy;
    // A node at practically the same screen point has no direction, and the division below would
    // blow up.
    if (q <= 1e-7f) continue;
    // Dividing by the squared distance gives the cosine to the stick direction over the screen
    // distance, so closeness counts along with alignment. For a stick to the right, an offset of
    // (0.5, 0) scores 2 but (0.1, 0.1) scores 5.
    const tl_float32 score = (dx * sx - dy * sy) / q;
    if (score > threshold && score > bestS) {
      bestS = score;
      choice = node;
    }
  }
  if (!choice) return;
  // Moving the flag is enough to move the lock, since the next selection gives the flagged node a
  // top score. The wait set below is read only by UpdateStickSwitch.
  current->flags &= static_cast<tl_uint8>(~LockTgtNode::kCurrent);
  choice->flags |= LockTgtNode::kCurrent;
  switchCoolDown = 0.5f;
}

LockTgtManImp::View LockTgtManImp::MakeView(ChrIns* locker, const Mtx44* camera) const {
  View v;
  Vec4 body{0.0f, 0.0f, 0.0f, 1.0f};
  Vec4 facing{0.0f, 0.0f, 1.0f, 0.0f};
  tl_float32 height = 0.0f;
  GetLockTgtCamLinks().GetBody(locker, &body, &height, &facing);
  v.eye[0] = body.x;
  // The height is capped before scaling: with the defaults a height of 2 puts the eye 1.6 above
  // the body position, and 20 puts it 8 above.
  v.eye[1] = body.y + TgtHeightRate * (height < TgtHeightMax ? height : TgtHeightMax);
  v.eye[2] = body.z;
  v.chrDir[0] = facing.x;
  v.chrDir[1] = facing.y;
  v.chrDir[2] = facing.z;
  // Without a camera the View defaults remain: position at the origin, looking along +z.
  if (camera) {
    for (int i = 0; i < 3; ++i) {
      v.camPos[i] = camera->m[3][i];
      v.camDir[i] = camera->m[2][i];
    }
  }
  for (tl_float32* dir : {v.chrDir, v.camDir}) {
    const tl_float32 length = std::sqrt(dir[0] * dir[0] + dir[1] * dir[1] + dir[2] * dir[2]);
    // A zero direction stays zero instead of dividing by zero.
    for (int i = 0; i < 3; ++i) dir[i] = length > 0.0f ? dir[i] / length : 0.0f;
  }
  v.cosChrFront = FastCos(ChrFrontRangeLockHalfAng);
  v.cosCamFront = FastCos(camFrontRangeLockHalfAng);
  v.cosStart = FastCos(BonusDecayStartAng);
  // The end angle never lies below the start. When they are equal, the bonus drops straight to 0
  // past the start, and the division in Measure is not reached.
  v.cosEnd = FastCos(BonusDecayEndAng > BonusDecayStartAng ? BonusDecayEndAng : BonusDecayStartAng);
  return v;
}

bool LockTgtManImp::Measure(const View& v, LockTgtNode* node, tl_float32 b, tl_float32 outer) const {
  const auto cosineTo = [](const tl_float32* from, const Vec4& to, const tl_float32* dir, tl_float32* distance) {
    const tl_float32 d[3] = {to.x - from[0], to.y - from[1], to.z - from[2]};
    const tl_float32 len = std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);
    *distance = len;
    // The directions are unit length or zero (a zero direction gives cosine 0).
    if (len <= 0.0f) return 0.0f;
    return (d[0] * dir[0] + d[1] * dir[1] + d[2] * dir[2]) / len;
  };
  tl_float32 chrDistance = 0.0f, camDistance = 0.0f;
  const tl_float32 chrCosine = cosineTo(v.eye, node->position, v.chrDir, &chrDistance);
  const tl_float32 camCosine = cosineTo(v.camPos, node->position, v.camDir, &camDistance);
  // Fades the bonus as the node leaves the camera's centre. With the default angles the cosines
  // are 1 and about 0.766, so a bonus of 1 at cosine 0.9 shrinks to about 0.57.
  if (BonusDecayEnabled && camCosine < v.cosStart)
    b = camCosine >= v.cosEnd ? (camCosine - v.cosEnd) * b / (v.cosStart - v.cosEnd) : 0.0f;
  bool inRange = false;
  if (!(chrDistance > static_cast<tl_float32>(outer + b))) {
    // Inside the outer radius, one matching range is enough: all round the character, its front
    // cone, all round the camera, or the camera's front cone. By default the cones have half
    // angles of 30 and 60 degrees.
    inRange = chrDistance <= static_cast<tl_float32>(ChrAllRangeLockRadius + b) ||
              (chrCosine >= v.cosChrFront && chrDistance <= static_cast<tl_float32>(ChrFrontRangeLockRadius + b)) ||
              camDistance <= static_cast<tl_float32>(CamAllRangeLockRadius + b) ||
              (camCosine >= v.cosCamFront && camDistance <= static_cast<tl_float32>(CamFrontRangeLockRadius + b));
  }
  // Written for rejected nodes as well, so the values are current whatever the result.
  node->chrDistance = chrDistance;
  node->chrCosine = chrCosine;
  node->camDistance = camDistance;
  node->camCosine = camCosine;
  return inRange;
}

LockTgtNode* LockTgtManImp::FindBulletTarget(tl_int32 lockCamParamId, const Mtx44* camera) {
  // This range replaces only the outer limit in Measure; the score still uses
  // ChrLockRangeMaxRadius. Only nodes gathered by the last update are searched, so a wider row
  // adds no new points.
  const tl_float32 range = GetCamParamLockRange(lockCamParamId);
  WorldChrManImp* chrs = WorldChrManImp::GetInstance();
  ChrIns* locker = chrs ? chrs->GetFocusChr() : nullptr;
  if (!locker) return nullptr;
  const View v = MakeView(locker, camera);
  // Starts at the lowest float because scores turn negative beyond the outer radius and such nodes
  // may still win.
  tl_float32 bestScore = -3.4028235e38f;
  LockTgtNode* best = nullptr;
  for (LockTgtNode* node = head_; node; node = node->next) {
    // Measured on a copy: the node keeps the values of the last update.
    LockTgtNode probe;
    probe.position = node->position;
    const tl_float32 b = static_cast<tl_float32>(node->point->lockRadius) + LockRangeRadiusBonus;
    if (!Measure(v, &probe, b, range)) continue;
    const tl_float32 score = CalcLockScore(probe.chrDistance, probe.chrCosine);
    if (score > bestScore) {
      bestScore = score;
      best = node;
    }
  }
  return best;
}

void LockTgtManImp::UpdateTargets(tl_float32 dt, const Mtx44* camera, ChrIns* locker, bool newRequest) {
  LockTgtCamLinks& links = GetLockTgtCamLinks();
  const View v = MakeView(locker, camera);
  const tl_float32* eye = v.eye;
  const tl_float32* camPos = v.camPos;

  // Gather: the action-point list is in creation order, the order the nodes keep.
  ActPntManImp* points = ActPntManImp::GetInstance();
  const tl_int32 lockerTeam = links.GetTeamType(locker);
  bool targetLost = false;
  LockTgtNode* old = head_;
  // The old list is detached and a new one built from it, so that keep and AppendNode both add at
  // the end and the order holds.
  head_ = tail_ = nullptr;
  const auto keep = [this](LockTgtNode* node) {
    node->next = nullptr;
    if (tail_) tail_->next = node;
    else head_ = node;
    tail_ = node;
  };
  const auto drop = [this, &targetLost](LockTgtNode* node) {
    // Must be read before FreeNode, which overwrites the flags.
    if ((node->flags & LockTgtNode::kCurrent) && IsLockMode) targetLost = true;
    ActPntManImp::Unref(node->point);
    FreeNode(node);
  };
  for (ActPnt* p = points ? points->GetHead() : nullptr; p; p = p->next) {
    if (!p->IsLockable()) continue;
    // Only handles whose top four bits are 1, such as 0x10000005, are looked up as characters;
    // negative ones are refused before the shift.
    if (p->owner < 0 || (static_cast<tl_uint32>(p->owner) >> 28) != 1u) continue;
    ChrIns* owner = links.FindChr(p->owner);
    if (!owner || owner == locker) continue;
    if (LookupTeamEnemyRelation(lockerTeam, links.GetTeamType(owner)) != 1) continue;
    const tl_float32 dx = p->position.x - eye[0], dy = p->position.y - eye[1], dz = p->position.z - eye[2];
    // A coarse sphere test with the full bonus, compared squared to save the root; Measure later
    // applies the decayed bonus and the separate ranges.
    const tl_float32 reach = ChrLockRangeMaxRadius + LockRangeRadiusBonus + static_cast<tl_float32>(p->lockRadius);
    if (!(dx * dx + dy * dy + dz * dz < reach * reach)) continue;
    // Merge: nodes of points before this one are no longer gathered.
    while (old && old->point->serial < p->serial) {
      LockTgtNode* next = old->next;
      drop(old);
      old = next;
    }
    const bool fading = (p->flags & ActPnt::kFading) != 0;
    // Both lists ascend by serial, so one pass pairs them. With old nodes 3, 5, 8 and gathered
    // points 5, 8, 9, node 3 is dropped, 5 and 8 keep their timers and flags, and 9 is appended.
    if (old && old->point == p) {
      LockTgtNode* next = old->next;
      // A fading point gets no new node and loses an existing one, unless it is the current one.
      if (fading && !(old->flags & LockTgtNode::kCurrent)) drop(old);
      else keep(old);
      old = next;
    } else if (!fading) {
      AppendNode(p);
    }
  }
  while (old) {
    LockTgtNode* next = old->next;
    drop(old);
    old = next;
  }
  // With automatic change off, losing the target ends the lock; otherwise the selection below
  // picks a successor.
  if (targetLost && !AutoChangeEnabled) IsLockMode = false;

  // Rate.
  ZarnHavokManImp* physics = ZarnHavokManImp::GetInstance();
  ZarnPhysWorld* world = physics ? physics->GetWorld() : nullptr;
  for (LockTgtNode* node = head_; node; node = node->next) {
    // In the step that loses the target, the limit takes the radius bonus from every node, so a
    // successor must lie within the plain ranges.
    const tl_float32 b = AutoChangeLimitEnabled && targetLost
                             ? 0.0f
                             : static_cast<tl_float32>(node->point->lockRadius) + LockRangeRadiusBonus;
    // kOccluded is left alone: it holds the last ray's answer until the next test.
    node->flags &= static_cast<tl_uint8>(~(LockTgtNode::kInRange | LockTgtNode::kTested));
    node->position = node->point->position;
    node->position.w = 1.0f;
    const bool inRange = Measure(v, node, b, ChrLockRangeMaxRadius);
    if (inRange && world) {
      node->visibilityTimer -= dt;
      if (node->visibilityTimer < 0.0f) {
        // Adding the interval rather than setting it keeps the overshoot, so -0.01 becomes 0.49
        // and the average rate holds.
        node->visibilityTimer += VisibleCheckIntervalTime;
        node->flags |= LockTgtNode::kTested;
        const hkVector4 from(camPos[0], camPos[1], camPos[2]);
        const hkVector4 dir(node->position.x - camPos[0], node->position.y - camPos[1], node->position.z - camPos[2]);
        const bool hit = CamNonHitTestEnabled ? world->RayCastAnyHitForLock(from, dir, kLockRayFilter)
                                              : world->RayCastAnyHit(from, dir, kLockRayFilter);
        if (hit) node->flags |= LockTgtNode::kOccluded;
        else node->flags &= static_cast<tl_uint8>(~LockTgtNode::kOccluded);
      }
    }
    const bool current = (node->flags & LockTgtNode::kCurrent) != 0;
    // The timer runs only for the locked target while it is hidden, and refills otherwise. With
    // the timeout disabled it stays full, so at the default of 2 seconds a hidden target remains
    // selectable.
    if (InvisibleTimeoutEnabled && IsLockMode && current && (node->flags & LockTgtNode::kOccluded)) {
      node->invisibleTimer -= dt;
      if (node->invisibleTimer < 0.0f) node->invisibleTimer = 0.0f;
    } else {
      node->invisibleTimer = InvisibleLockTimeout;
    }
    if (inRange) node->flags |= LockTgtNode::kInRange;
  }

  // Select.
  constexpr tl_float32 kLowest = -3.4028235e38f;
  tl_float32 bestScore = kLowest;
  LockTgtNode* best = nullptr;
  for (LockTgtNode* node = head_; node; node = node->next) {
    const bool current = IsLockMode && (node->flags & LockTgtNode::kCurrent);
    tl_float32 score = kLowest;
    if (node->flags & LockTgtNode::kInRange) {
      score = CalcLockScore(node->chrDistance, node->chrCosine);
      // Close to the largest float, so the held target beats every ordinary score while in range
      // and the lock does not jump to a nearer enemy.
      if (current) score = 3.3687953e38f;
    }
    node->score = score;
    const bool selectable = !(node->flags & LockTgtNode::kOccluded) || (current && node->invisibleTimer > 0.0f);
    // The strict comparison keeps out-of-range nodes from being chosen, as their score equals the
    // starting value; on a tie the earlier node stays.
    if (score > bestScore && selectable) {
      bestScore = score;
      best = node;
    }
  }
  // Cleared on all nodes before one is set, so at most one is current.
  for (LockTgtNode* node = head_; node; node = node->next) node->flags &= static_cast<tl_uint8>(~LockTgtNode::kCurrent);
  if (best) best->flags |= LockTgtNode::kCurrent;

  // Apply.
  if (IsLockMode && best) {
    ChrIns* owner = best->point->owner >= 0 && (static_cast<tl_uint32>(best->point->owner) >> 28) == 1u
                        ? links.FindChr(best->point->owner)
                        : nullptr;
    if (PlayerLockEnabled) {
      links.SetLockOnState(locker, true, &best->position);
      if (owner && !links.HasNoGauge(owner)) links.ShowEnemyGauge(owner->GetHandle());
    } else {
      links.SetLockOnState(locker, false, nullptr);
    }
    if (CamLockEnabled && chrCam) links.SetCamLockTarget(chrCam, best->position, owner && links.IsChrTypeSeven(owner));
  } else if (IsLockMode) {
    links.SetLockOnState(locker, false, nullptr);
    // Reported only for a fresh request; a held lock that runs out of targets ends without this
    // call.
    if (CamLockEnabled && chrCam && newRequest) links.NotifyNoLockTarget(chrCam);
    IsLockMode = false;
  } else {
    links.SetLockOnState(locker, false, nullptr);
  }
}

}  // namespace NS_ZARN
