/*
 * Searches for the nearest active enemy around a centre: Find hands the finder to the world
 * character manager, and Visit keeps the closest match so far.
 */
#include "Source/Combat/NearEnemyFinder.h"

#include <cmath>

#include "Source/Chr/ChrIns.h"
#include "Source/GameRule/TeamRelation.h"

namespace NS_ZARN {

NearEnemyFinder::NearEnemyFinder(const Vec4& c, tl_int32 team, tl_float32 upper, tl_float32 lower)
    : centre(c), searcherTeam(team), upperLimit(upper), lowerLimit(lower) {}

bool NearEnemyFinder::IsInactive(ChrIns* ch) const { return ch->IsEntryInactive(); }

bool NearEnemyFinder::Visit(ChrIns* ch) {
  if (!ch || IsInactive(ch)) return false;
  if (!LookupTeamEnemyRelation(ch->GetTeamType(), searcherTeam)) return false;
  tl_float32 p[4];
  ch->GetPosition(p);
  const tl_float32 dx = p[0] - centre.x, dy = p[1] - centre.y, dz = p[2] - centre.z;
  const tl_float32 d = std::sqrt(dx * dx + dy * dy + dz * dz);
  // Being strict, this keeps the first of equally distant characters.
  if (!(d < bestDistance)) return false;
  // A negative limit turns its check off; both limits compare height relative to the centre.
  if (lowerLimit >= 0.0f && dy < lowerLimit) return false;
  if (upperLimit >= 0.0f && dy > upperLimit) return false;
  best = ch;
  bestDistance = d;
  return false;
}

ChrIns* NearEnemyFinder::Find() {
  if (WorldChrManImp* chrs = WorldChrManImp::GetInstance()) chrs->VisitChrs(*this, nullptr);
  return best;
}

}  // namespace NS_ZARN
