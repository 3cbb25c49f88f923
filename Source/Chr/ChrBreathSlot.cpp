/*
 * Plays a breath wave that runs from a dragon across a map object. Start measures the object's
 * dummy polygons against the dragon, turns those in range into timed fire points, and then lays
 * moving attacks over these points, so the fire points have to be built first. From then on Update
 * works from the two lists alone: it counts delays down, spawns effects and moves the attacks
 * along their waypoints, and it ends the slot when both lists are empty. Outside lookups and
 * attack calls go through one replaceable links object shared by all breath slots.
 */
#include "Source/Chr/ChrBreathSlot.h"

#include <algorithm>
#include <cmath>

#include "Source/Chr/ChrAttachLinks.h"
#include "Source/Chr/ChrIns.h"
#include "Source/Chr/WorldChrManImp.h"
#include "Source/Field/WorldObjMan.h"

namespace NS_ZARN {

namespace {

ChrBreathLinks g_breathDefaults;
// Null selects the default links. The pointer is not owned, so the object must outlive its use
// here or be replaced first.
ChrBreathLinks* g_breathLinks = nullptr;

// Every eruption lasts at most this long (seconds below 0).
constexpr tl_float32 kEruptionTime = 7.0f;
constexpr tl_float32 kOriginHeight = 9.54f;
constexpr tl_float32 kMainTimeValue = 0.01f;
constexpr tl_float32 kMovingTimeValue = 10000.0f;

struct BreathKindRow {
  tl_int32 kind;
  tl_float32 front, rear;
  tl_int32 attackId;
};
// A kind takes points closer than front ahead of the dragon and closer than rear behind it. Kind
// 3002 reaches 40 ahead and 5 behind; a rear of 0 takes nothing behind, since no distance is below
// 0.
constexpr BreathKindRow kBreathRows[] = {
    {3000, 25, 0, 5130},  {3001, 40, 0, 5140},  {3002, 40, 5, 5150},  {3009, 30, 0, 5160},
    {3010, 20, 20, 5170}, {7004, 40, 0, 5190},  {7005, 40, 10, 5200}, {7008, 55, 0, 5210},
    {7009, 75, 20, 5220}, {7011, 100, 15, 5230},
};
constexpr tl_int32 kStrafeKind = 3010;
// The id and the range below repeat values of the 3010 row, so a change to one should be checked
// against the other.
constexpr tl_int32 kStrafeAttackId = 5170;
constexpr tl_float32 kStrafeRange = 20.0f;

// Seconds the wave takes to travel a distance (25 units a second).
tl_float32 BreathTravelTime(tl_float32 distance) { return distance / 5.0f * 0.2f; }

// The horizontal offset from the origin to a point, its length and the front test.
struct BreathHorizontal {
  tl_float32 d[3];
  tl_float32 distance;
  bool front;
};
// Height is ignored for both the distance and the front test. A point exactly beside the origin,
// or on it, gives a product of 0 and counts as behind.
BreathHorizontal BreathMeasure(const AttachMatrix& origin, const tl_float32 facing[4], const AttachMatrix& p) {
  BreathHorizontal h;
  h.d[0] = p.X() - origin.X(), h.d[1] = 0.0f, h.d[2] = p.Z() - origin.Z();
  const tl_float32 sq = h.d[0] * h.d[0] + h.d[2] * h.d[2];
  h.distance = sq > 0.0f ? std::sqrt(sq) : 0.0f;
  h.front = facing[0] * h.d[0] + facing[2] * h.d[2] > 0.0f;
  return h;
}

// The matrix turned by 180 degrees about Y, the turn applied first: X and Z axes negated.
AttachMatrix BreathTurnedAboutY(const AttachMatrix& m) {
  AttachMatrix r = m;
  for (int row = 0; row < 3; ++row) r.m[row * 4 + 0] = -m.m[row * 4 + 0], r.m[row * 4 + 2] = -m.m[row * 4 + 2];
  return r;
}

void BreathNormalize3(tl_float32 v[3]) {
  const tl_float32 sq = v[0] * v[0] + v[1] * v[1] + v[2] * v[2];
  // Written as a negated test so that a NaN length also ends in the zero vector. Callers check for
  // zero to detect a direction that cannot be used.
  if (!(sq > 0.0f)) {
    v[0] = v[1] = v[2] = 0.0f;
    return;
  }
  const tl_float32 inv = 1.0f / std::sqrt(sq);
  v[0] *= inv, v[1] *= inv, v[2] *= inv;
}

void BreathCross3(const tl_float32 a[3], const tl_float32 b[3], tl_float32 out[3]) {
  out[0] = a[1] * b[2] - a[2] * b[1];
  out[1] = a[2] * b[0] - a[0] * b[2];
  out[2] = a[0] * b[1] - a[1] * b[0];
}

// The point's position with axes rebuilt from its own up axis so that its Z axis runs
// along the horizontal direction from the origin to the point; a point at the origin's
// horizontal position keeps its axes.
AttachMatrix BreathFacingAway(const AttachMatrix& m, const BreathHorizontal& h) {
  tl_float32 z[3] = {h.d[0], 0.0f, h.d[2]};
  BreathNormalize3(z);
  if (z[0] == 0.0f && z[2] == 0.0f) return m;
  tl_float32 y[3] = {m.m[1], m.m[5], m.m[9]};
  BreathNormalize3(y);
  tl_float32 x[3];
  // X is taken from the old up axis and the new Z, and Y is then recomputed from Z and X, so the
  // axes come out perpendicular and of unit length even if the old up was tilted. An up of (0,
  // 0.8, 0.6) with Z along (0, 0, 1) gives X = (1, 0, 0) and Y = (0, 1, 0).
  BreathCross3(y, z, x);
  BreathNormalize3(x);
  if (x[0] == 0.0f && x[1] == 0.0f && x[2] == 0.0f) {
    // An up axis along the direction: the world's up instead.
    const tl_float32 up[3] = {0.0f, 1.0f, 0.0f};
    BreathCross3(up, z, x);
    BreathNormalize3(x);
  }
  BreathCross3(z, x, y);
  AttachMatrix r = m;
  for (int row = 0; row < 3; ++row) r.m[row * 4 + 0] = x[row], r.m[row * 4 + 1] = y[row], r.m[row * 4 + 2] = z[row];
  return r;
}

// The matrix shifted by a local translation (applied before the matrix).
AttachMatrix BreathShiftedLocal(const AttachMatrix& m, tl_float32 x, tl_float32 y, tl_float32 z) {
  AttachMatrix r = m;
  // The shift is weighed by the matrix's own axes, so x, y and z are measured in the point's frame
  // and not in the world's.
  for (int row = 0; row < 3; ++row) r.m[row * 4 + 3] += m.m[row * 4 + 0] * x + m.m[row * 4 + 1] * y + m.m[row * 4 + 2] * z;
  return r;
}

void BreathTranslation3(const AttachMatrix& m, tl_float32 out[3]) { out[0] = m.X(), out[1] = m.Y(), out[2] = m.Z(); }

constexpr tl_int32 kBreathMaxObjectDmyPolys = 512;

}  // namespace

ChrBreathLinks& GetChrBreathLinks() { return g_breathLinks ? *g_breathLinks : g_breathDefaults; }
void SetChrBreathLinks(ChrBreathLinks* links) { g_breathLinks = links; }

// Null covers a manager that does not exist yet as well as an id without a handle, so Start can
// treat both alike.
ChrIns* ChrBreathLinks::FindCharacter(tl_int32 entityId) {
  const WorldChrManImp* man = WorldChrManImp::GetInstance();
  if (!man) return nullptr;
  const tl_int32 handle = man->FindChrHandleByEventEntityId(entityId);
  return handle == -1 ? nullptr : man->GetChrInsByHandleInBlocks(handle);
}

void* ChrBreathLinks::FindMapObject(tl_int32 entityId) {
  WorldObjManImp* man = WorldObjManImp::GetInstance();
  if (!man) return nullptr;
  const tl_int32 handle = man->FindObjHandleByEntityId(entityId);
  return handle == -1 ? nullptr : man->GetObjInsByHandle(handle);
}

// ---- the system's operations

ChrHellkiteBreathSlot* ChrAttachSys::AddHellkiteBreathSlot() { return AddKindSlot<ChrHellkiteBreathSlot>(4); }

void ChrAttachSys::StartHellkiteBreath(tl_int32 kind, tl_int32 dragonEntity, tl_int32 targetEntity) {
  if (ChrHellkiteBreathSlot* slot = AddHellkiteBreathSlot()) slot->Start(dragonEntity, kind, targetEntity);
}

// ---- the slot

void ChrHellkiteBreathSlot::Start(tl_int32 dragonEntity, tl_int32 kind, tl_int32 targetEntity) {
  // A slot carries a single wave; a further Start on it changes nothing.
  if (IsReused()) return;
  dragonEntityId = dragonEntity, breathKind = kind, targetEntityId = targetEntity;
  ChrBreathLinks& links = GetChrBreathLinks();
  dragon_ = links.FindCharacter(dragonEntity);
  object_ = links.FindMapObject(targetEntity);
  // If either lookup fails both lists stay empty, and so they do for a kind that is not in the
  // table. The next Update then ends the slot.
  if (!dragon_ || !object_) return;
  for (const BreathKindRow& row : kBreathRows) {
    if (row.kind != kind) continue;
    // The order matters: BuildAttacks reads the fire points, and the strafe attacks take the main
    // attack it creates as their parent.
    BuildFirePoints(row.front, row.rear);
    BuildAttacks(row.attackId);
    if (kind == kStrafeKind) BuildStrafeAttacks(kStrafeRange);
    break;
  }
  // The dragon and the object are looked at only while the wave is built.
  dragon_ = nullptr, object_ = nullptr;
}

// Fails without a dragon or without its dummy polygon 10, and the callers then build nothing. The
// origin's height is replaced by a fixed one, so the attacks start at the same height wherever the
// dragon's polygon is.
bool ChrHellkiteBreathSlot::Frame(AttachMatrix& origin, tl_float32 facing[4]) const {
  if (!dragon_ || !GetChrAttachLinks().GetDummyPolyTransform(*dragon_, 10, origin)) return false;
  origin.m[7] = kOriginHeight;
  dragon_->GetFrontDirection(facing);
  facing[3] = 0.0f;
  return true;
}

void ChrHellkiteBreathSlot::BuildFirePoints(tl_float32 frontRange, tl_float32 rearRange) {
  AttachMatrix origin;
  tl_float32 facing[4];
  if (!Frame(origin, facing) || !object_) return;
  std::vector<ChrDmyPoly, TLKR::TLStdAllocator<ChrDmyPoly>> polys(kBreathMaxObjectDmyPolys);
  tl_int32 n = GetChrBreathLinks().CollectObjectDmyPolys(object_, 0, 204, polys.data(), kBreathMaxObjectDmyPolys);
  // The returned count is limited to the buffer before it is used as a loop bound.
  n = std::clamp(n, 0, kBreathMaxObjectDmyPolys);
  for (tl_int32 i = 0; i < n; ++i) {
    const ChrDmyPoly& p = polys[i];
    const BreathHorizontal h = BreathMeasure(origin, facing, p.world);
    if (h.front ? !(h.distance < frontRange) : !(h.distance < rearRange)) continue;
    // The sign tells whether the polygon's Z axis points along the dragon's facing or against it.
    const tl_float32 e = facing[0] * p.world.m[2] + facing[1] * p.world.m[6] + facing[2] * p.world.m[10];
    FirePoint point;
    const tl_int32 id = p.refId;
    if (id < 150) {
      point.effectId = 14000 + id;
      // Turns the effect where needed so that its Z axis leads away from the dragon. Ahead of it
      // the axis should run with the facing and behind it against, so a point behind with e = 0.8
      // is turned and one ahead is not.
      const bool turn = h.front ? !(e > 0.0f) : e > 0.0f;
      point.transform = turn ? BreathTurnedAboutY(p.world) : p.world;
    } else if (id < 200) {
      // Ids 150 to 199 are dropped unless they point along the facing, and the rest are realigned
      // to the direction from the origin.
      if (!(e > 0.0f)) continue;
      point.effectId = 14000 + id;
      point.transform = BreathFacingAway(p.world, h);
    } else if (id == 200) {
      // Id 200 gives no fire point; BuildStrafeAttacks collects it separately.
      continue;
    } else {
      // Ids 201 to 204 show no effect. They are kept for their place and arrival time, from which
      // BuildAttacks makes the paths.
      point.effectId = -1;
      point.transform = e > 0.0f ? BreathTurnedAboutY(p.world) : p.world;
    }
    // A point 50 units away gets a delay of 50 / 5 * 0.2 = 2 seconds.
    point.delay = BreathTravelTime(h.distance);
    point.pointId = static_cast<tl_int16>(id);
    firePoints.push_back(point);
  }
}

// The dragon must be set, which callers make sure of by calling Frame first. The returned
// reference holds until the next attack is added, so the waypoints have to be filled in before
// that. An attack with handle -1 is stored too and dropped by Update.
ChrHellkiteBreathSlot::MovingAttack& ChrHellkiteBreathSlot::NewAttack(tl_int32 attackId, const AttachMatrix& origin) {
  ChrBreathLinks& links = GetChrBreathLinks();
  MovingAttack attack;
  attack.attackHandle = links.CreateAttack(*dragon_, attackId, mainAttack, kMovingTimeValue);
  tl_float32 at[3];
  BreathTranslation3(origin, at);
  if (attack.attackHandle != -1) links.SetAttackPosition(attack.attackHandle, at);
  attacks.push_back(std::move(attack));
  return attacks.back();
}

void ChrHellkiteBreathSlot::BuildAttacks(tl_int32 attackId) {
  AttachMatrix origin;
  tl_float32 facing[4];
  if (!Frame(origin, facing)) return;
  // These lists point into firePoints, which must not grow or shrink while they are in use.
  std::vector<const FirePoint*> front, rear, path, side;
  for (const FirePoint& p : firePoints) {
    if (p.pointId == 10 || p.pointId == 11) {
      (BreathMeasure(origin, facing, p.transform).front ? front : rear).push_back(&p);
    } else if (p.pointId >= 201 && p.pointId <= 204) {
      path.push_back(&p);
    } else if (p.pointId >= 151 && p.pointId <= 162) {
      side.push_back(&p);
    }
  }
  // Sorting by delay makes each attack visit the nearest points first. The stable sort keeps the
  // collected order among equal delays.
  auto byDelay = [](const FirePoint* a, const FirePoint* b) { return a->delay < b->delay; };
  for (auto* set : {&front, &rear, &path, &side}) std::stable_sort(set->begin(), set->end(), byDelay);

  ChrBreathLinks& links = GetChrBreathLinks();
  // Created before the others because NewAttack passes its handle as their parent. It is placed at
  // the origin and gets no waypoints.
  mainAttack = links.CreateAttack(*dragon_, attackId, -1, kMainTimeValue);
  if (mainAttack != -1) {
    tl_float32 at[3];
    BreathTranslation3(origin, at);
    links.SetAttackPosition(mainAttack, at);
  }
  // Lanes: six waves of three lanes over the points of the front and the rear set.
  for (const auto* set : {&front, &rear}) {
    if (set->empty()) continue;
    for (tl_int32 k = 0; k < 6; ++k) {
      // The six waves start from 0.5 to 3.0 seconds, half a second apart. The lanes lie 2.5 units
      // to either side of the point and through its middle, each moved 6 units along its Z axis.
      const tl_float32 start = 0.5f + 0.5f * static_cast<tl_float32>(k);
      for (tl_int32 j = 0; j < 3; ++j) {
        const tl_float32 x = 2.5f * static_cast<tl_float32>(j) - 2.5f;
        MovingAttack& attack = NewAttack(attackId, origin);
        tl_float32 previous = 0.0f;
        bool first = true;
        for (const FirePoint* p : *set) {
          // The outer lanes stop at the first point whose id is not 10, while the middle lane runs
          // on through ids 10 and 11. An outer lane left without waypoints is ended by Update.
          if (j != 1 && p->pointId != 10) break;
          Waypoint w;
          w.transform = BreathShiftedLocal(p->transform, x, 0.0f, 6.0f);
          // Each waypoint stores the time of its own leg, not the time since the start. With a
          // start of 1.0 and delays of 1.0 and 1.4, the legs take 2.0 and 0.4 seconds.
          w.remaining = first ? start + p->delay : p->delay - previous;
          previous = p->delay, first = false;
          attack.waypoints.push_back(w);
        }
      }
    }
  }
  // Paths: from each path point to the side point of the same last digit.
  for (const FirePoint* s : side) {
    // Side ids 151 and 161 both pair with path point 201, and 152 and 162 with 202. Ids 155 to 160
    // match no path point and get no attack.
    const tl_int32 m = 200 + s->pointId % 10;
    for (const FirePoint* p : path) {
      if (p->pointId != m) continue;
      for (tl_int32 i = 0; i < 6; ++i) {
        const tl_float32 start = 0.5f * static_cast<tl_float32>(i) + 0.2f;
        MovingAttack& attack = NewAttack(attackId, origin);
        Waypoint a, b;
        a.transform = p->transform, a.remaining = start + p->delay;
        // The start cancels out, so the second leg lasts s->delay + 0.4 - p->delay. Delays of 1.0
        // for the path point and 1.2 for the side point give 0.6 seconds.
        b.transform = s->transform, b.remaining = (start + s->delay + 0.4f) - (start + p->delay);
        attack.waypoints.push_back(a);
        attack.waypoints.push_back(b);
      }
    }
  }
}

void ChrHellkiteBreathSlot::BuildStrafeAttacks(tl_float32 range) {
  AttachMatrix origin;
  tl_float32 facing[4];
  if (!Frame(origin, facing) || !object_) return;
  std::vector<ChrDmyPoly, TLKR::TLStdAllocator<ChrDmyPoly>> polys(kBreathMaxObjectDmyPolys);
  tl_int32 n = GetChrBreathLinks().CollectObjectDmyPolys(object_, 200, 200, polys.data(), kBreathMaxObjectDmyPolys);
  n = std::clamp(n, 0, kBreathMaxObjectDmyPolys);
  for (tl_int32 k = 0; k < n; ++k) {
    const BreathHorizontal h = BreathMeasure(origin, facing, polys[k].world);
    // One range holds on both sides of the dragon here, so the front test is not used.
    if (!(h.distance < range)) continue;
    for (tl_int32 i = 0; i < 6; ++i) {
      const tl_float32 start = 0.5f * static_cast<tl_float32>(i) + 0.5f;
      MovingAttack& attack = NewAttack(kStrafeAttackId, origin);
      Waypoint w;
      // The single leg brings the attack from the origin to the point as the wave arrives. For a
      // point 10 units away and i = 2 it takes 1.5 + 0.4 = 1.9 seconds.
      w.transform = polys[k].world, w.remaining = start + BreathTravelTime(h.distance);
      attack.waypoints.push_back(w);
    }
  }
}

AttachSysSlotBaseImpl* ChrHellkiteBreathSlot::Update(tl_float32 dt, const CHR_ATTACHSYS_SLOT_UPDATE_ARG& arg) {
  (void)arg;
  // The lists are tested before they are worked on, so the slot ends in the Update after the one
  // that emptied them.
  if (firePoints.empty() && attacks.empty()) EndSlot();
  for (auto it = firePoints.begin(); it != firePoints.end();) {
    FirePoint& p = *it;
    p.delay -= dt;
    if (!p.spawned) {
      if (p.delay <= 0.0f) {
        p.delay = 0.0f;
        if (p.effectId >= 0) p.effect.Spawn(p.effectId, p.transform);
        p.spawned = 1;
      }
    } else {
      // After spawning, the delay keeps falling below 0 and serves as the effect's age, which is
      // how an eruption is cut off at its longest time.
      if (p.delay < -kEruptionTime) p.effect.DeleteInstanceTree();
      // Points without an effect are empty from the start, so they leave the list in the Update
      // after their delay runs out.
      if (p.effect.IsEmpty()) {
        it = firePoints.erase(it);
        continue;
      }
    }
    ++it;
  }
  ChrBreathLinks& links = GetChrBreathLinks();
  for (auto it = attacks.begin(); it != attacks.end();) {
    MovingAttack& a = *it;
    tl_float32 position[3];
    // The position is read back on each Update and is where the next step begins. An attack whose
    // position can no longer be read is ended and removed.
    if (a.attackHandle == -1 || !links.GetAttackPosition(a.attackHandle, position)) {
      if (a.attackHandle != -1) links.EndAttack(a.attackHandle);
      it = attacks.erase(it);
      continue;
    }
    // One frame may finish a leg and go on to the next, so the unused time is carried over.
    tl_float32 budget = dt;
    while (!a.waypoints.empty()) {
      Waypoint& w = a.waypoints.front();
      const tl_float32 g = std::min(budget, w.remaining);
      if (g > 0.0f) {
        // The step covers the share of the way that matches the share of the leg's time. From x =
        // 0 towards x = 10 with 0.5 left and a frame of 0.1, f is 0.2 and x becomes 2; with 0.4
        // left the next step has f = 0.25 and reaches 4.
        const tl_float32 f = g / w.remaining;
        position[0] += (w.transform.X() - position[0]) * f;
        position[1] += (w.transform.Y() - position[1]) * f;
        position[2] += (w.transform.Z() - position[2]) * f;
        links.SetAttackPosition(a.attackHandle, position);
        // The whole frame time is spent on the waypoint, also when it was entered with
        // part of the budget.
        w.remaining -= dt;
        budget -= g;
      }
      // With no time left the waypoint stays at the front. One finished exactly at the end of a
      // frame has 0 remaining, and the next Update removes it without moving the attack.
      if (!(budget > 0.0f)) break;
      a.waypoints.erase(a.waypoints.begin());
    }
    if (a.waypoints.empty()) {
      links.EndAttack(a.attackHandle);
      it = attacks.erase(it);
      continue;
    }
    ++it;
  }
  return nullptr;
}

// The lists are cleared and mainAttack is set back to -1, so a repeated call finds nothing to end.
void ChrHellkiteBreathSlot::StopAll() {
  for (FirePoint& p : firePoints) p.effect.DeleteInstanceTree();
  firePoints.clear();
  ChrBreathLinks& links = GetChrBreathLinks();
  for (MovingAttack& a : attacks) {
    if (a.attackHandle != -1) links.EndAttack(a.attackHandle);
  }
  attacks.clear();
  if (mainAttack != -1) links.EndAttack(mainAttack);
  mainAttack = -1;
}

bool ChrHellkiteBreathSlot::KeepOnSweep() {
  StopAll();
  return false;
}

}  // namespace NS_ZARN
