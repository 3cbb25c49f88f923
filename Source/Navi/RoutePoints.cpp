/*
 * Chooses which route entry comes next and looks up where it lies. NextEntry proposes an entry by
 * type, GetNextPointIndex passes over proposals without a map point, and OnArrivedAtPoint ends a
 * type 5 route. RoutePointSet gives a default and a dynamic accessor the same source and reads
 * through the selected one.
 */
#include "Source/Navi/RoutePoints.h"

#include <algorithm>

namespace NS_ZARN {

bool MapStudioRoutePointAccessor::GetMapPoint(tl_int32 i, Vec4* position, Vec4* rotation) const {
  if (!source || !source->HasLayout()) return false;
  const tl_int32 k = GetPointIndex(i);
  // The last list entry is refused: a count of 5 admits 0 to 3.
  if (k < 0 || k >= source->GetPointListCount() - 1) return false;
  Vec4 p, r;
  if (!source->GetMapPoint(k, &p, &r)) return false;
  if (position) *position = p;
  if (rotation) *rotation = r;
  return true;
}

tl_int32 MapStudioRoutePointAccessor::NextEntry(tl_int32 type, tl_int32 k, const Vec4* from) {
  const tl_int32 n = GetPointNum();
  switch (type) {
    case 0: {
      const tl_int32 r = k + 1;
      return r < 0 || r > std::max(n - 1, 0) ? 0 : r;
    }
    case 1:
      // reverse lasts between calls: three entries give 0, 1, 2, 1, 0, 1.
      if (!reverse) {
        if (k + 1 < n) return k + 1;
        reverse = 1;
        return k - 1;
      }
      if (k - 1 >= 0) return k - 1;
      reverse = 0;
      return k + 1;
    case 2: {
      // With fewer than two entries there is nothing else to draw.
      if (n <= 1 || !random) return k;
      tl_int32 r = k;
      while (r == k) r = static_cast<tl_int32>(random() % static_cast<tl_uint32>(n));
      return r;
    }
    case 3: {
      // Cycles through the first half only: 8 entries give 0, 1, 2, 3, 0.
      const tl_int32 half = n / 2;
      tl_int32 r = k + 1;
      if (r < 0) r = 0;
      if (half == 0 ? r > 0 : r > half - 1) r = 0;
      return r;
    }
    case 4: {
      if (!source) return k;
      const Vec4 at = from ? *from : source->GetPosition();
      tl_int32 best = -1;
      tl_float32 bestD = 0.0f;
      // Searches the second half, entries 4 to 7 of 8. On a tie the lower entry stays, and -1
      // means none had a position.
      for (tl_int32 i = n / 2; i < n; ++i) {
        Vec4 p;
        if (!GetMapPoint(i, &p, nullptr)) continue;
        const tl_float32 dx = p.x - at.x, dy = p.y - at.y, dz = p.z - at.z;
        const tl_float32 d = dx * dx + dy * dy + dz * dz;
        if (best < 0 || d < bestD) best = i, bestD = d;
      }
      return best;
    }
    case 5:
      return std::min(k + 1, n - 1);
    default:
      return k;
  }
}

tl_int32 MapStudioRoutePointAccessor::GetNextPointIndex(tl_int32 type, tl_int32 current, const Vec4* from) {
  if (!source || finished || !source->HasLayout() || !source->HasRoutePoints()) return -1;
  const tl_int32 n = GetPointNum();
  if (n <= 0) return -1;
  tl_int32 r = NextEntry(type, current, from);
  for (tl_int32 i = 0; i < 2 * n; ++i) {
    if (r != current && HasMapPoint(r)) return r;
    // Goes on from the refused entry: with no map point at 1, type 0 gets from 0 to 2. Type 5 at
    // the last entry keeps proposing that entry and ends in -1.
    r = NextEntry(type, r, from);
  }
  return -1;
}

void MapStudioRoutePointAccessor::OnArrivedAtPoint(tl_int32 type, tl_int32 k) {
  if (type != 5 || !source || k < 0) return;
  Vec4 p, r;
  // A map point at k + 1 means the route goes on, so nothing is closed yet.
  if (!GetMapPoint(k, &p, &r) || HasMapPoint(k + 1)) return;
  source->SetHome(p, r);
  // From now on GetNextPointIndex answers -1.
  finished = 1;
}

tl_int32 DefaultRoutePointAccessor::GetPointIndex(tl_int32 i) const {
  if (!source || !source->HasLayout()) return -1;
  const tl_int32 route = source->GetRouteIndex();
  if (route < 0 || route >= source->GetRouteListCount() - 1 || !source->HasRoutePoints()) return -1;
  if (i < 0 || i > 7) return -1;
  return source->GetRoutePointWord(i);
}

bool DynamicRoutePointAccessor::Add(tl_int32 pointIndex) {
  if (count_ >= kCapacity) return false;
  points_[count_++] = pointIndex;
  return true;
}

void RoutePointSet::Bind(RoutePointSource* source, tl_uint32 (*random)()) {
  defaults.source = dynamic.source = source;
  defaults.random = dynamic.random = random;
}

void RoutePointSet::AddPoint(tl_int32 pointIndex) {
  // A point beyond kCapacity is dropped and the caller is not told.
  dynamic.Add(pointIndex);
  useDynamic = 1;
}

void RoutePointSet::ClearPoints() {
  useDynamic = 0;
  dynamic.Clear();
  // Lets a dynamic route that had ended run again; the flag of the default accessor is not
  // touched.
  dynamic.finished = 0;
}

bool RoutePointSet::GetPoint(tl_int32 i, Vec4* position, Vec4* rotation) const {
  const MapStudioRoutePointAccessor& a = Selected();
  return a.source && a.GetMapPoint(i, position, rotation);
}

}  // namespace NS_ZARN
