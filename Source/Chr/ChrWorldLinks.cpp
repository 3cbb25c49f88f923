/*
 * Supplies the default world operations for characters, which reach the hit manager and the
 * physics state and do nothing or return a null or -1 result when their target is absent. Callers
 * go through GetChrWorldLinks, which prefers an installed replacement.
 */
#include "Source/Chr/ChrWorldLinks.h"

#include "Source/Field/WorldHitMan.h"

namespace NS_ZARN {

namespace {
ChrWorldLinks g_worldBase;
ChrWorldLinks* g_world = nullptr;
ChrTargetingRemover g_targetingRemover = nullptr;
}  // namespace

void SetChrTargetingRemover(ChrTargetingRemover remover) { g_targetingRemover = remover; }

void ChrWorldLinks::RemoveFromTargeting(ChrIns& chr) {
  if (g_targetingRemover) g_targetingRemover(chr);
}

tl_int32 ChrWorldLinks::GetFloorParamId(const void* part, tl_int32 which) {
  if (!part || which < 0 || which > 2) return -1;
  // The untyped pointer must really be a HitIns, since the cast checks nothing.
  return static_cast<const HitIns*>(part)->GetInfo().GetAreaDrawParamId(which);
}

void* ChrWorldLinks::FindHitInstance(tl_int32 hitKey, tl_int32 partId) {
  WorldHitManImp* hits = WorldHitManImp::GetInstance();
  return hits ? hits->GetIns(hitKey, partId) : nullptr;
}

void* ChrWorldLinks::GetGroundPart(const ChrIns& chr) {
  const ChrPhysicsState* ps = GetPhysics(chr);
  return ps ? ps->groundPart : nullptr;
}

void ChrWorldLinks::WarpPhysics(ChrIns& chr, const tl_float32 position[4]) {
  ChrPhysicsState* ps = GetPhysics(chr);
  if (!ps) return;
  // Both positions are set, so the jump leaves no difference between the previous and current one
  // that could pass for movement.
  for (int i = 0; i < 4; ++i) ps->position[i] = ps->prevPosition[i] = position[i];
  ps->warpFlags[0] = ps->warpFlags[1] = ps->warpFlags[2] = 1;
}

void ChrWorldLinks::AddPhysicsVelocity(ChrIns& chr, const tl_float32 velocity[4]) {
  ChrPhysicsState* ps = GetPhysics(chr);
  if (!ps) return;
  for (int i = 0; i < 4; ++i) ps->velocity[i] += velocity[i];
}

ChrWorldLinks& GetChrWorldLinks() { return g_world ? *g_world : g_worldBase; }
void SetChrWorldLinks(ChrWorldLinks* links) { g_world = links; }

}  // namespace NS_ZARN
