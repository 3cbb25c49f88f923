// Navigation files from outside. The bytes are read as a navigation mesh entry (checked and
// pruned, then queried and searched) and as a part connection file (built, then its part
// lookups and a search over it).
#include <cstdint>
#include <cstring>
#include <vector>

#include "Source/Navi/MeshQuery.h"
#include "Source/Navi/PartsConnection.h"
#include "Source/Navi/PathSearch.h"

using namespace NS_ZARN;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size > (1u << 20)) return 0;
  std::vector<tl_uint8> copy(data, data + size);
  {
    PartsConnection parts;
    if (parts.Build(copy.data(), static_cast<tl_uint32>(copy.size()))) {
      const Vec4 p = {1.0f, 0.5f, 1.0f, 1.0f};
      const tl_int32 at = parts.FindPartAt(p);
      parts.FindPartFrom(at, p);
      parts.ContainsPoint(p);
      PathFinding::PathFindingAlgorithm_AStar search;
      PathSearchRequest r;
      r.graph = &parts;
      r.start = at;
      r.goal = parts.GetNodeCount() - 1;
      if (at >= 0 && search.Begin(r)) {
        for (int i = 0; i < 10000 && search.Step() == 0; ++i) {
        }
      }
    }
  }
  NaviMeshParts part;
  if (!part.Setup(nullptr, copy.data(), static_cast<tl_uint32>(copy.size()), u"fuzz")) return 0;
  const tl_int32 count = static_cast<tl_int32>(part.GetMesh().GetNodeCount());
  MeshNodeQuery q;
  q.position = {1.0f, 0.5f, 1.0f, 1.0f};
  q.height = 2.0f;
  q.radius = 0.5f;
  tl_float32 best;
  const tl_int32 near = NaviFindNearestNode(q, &part, &best, nullptr);
  const tl_int32 start = near >= 0 ? near : 0;
  NaviCanWalkStraight(q.position, &part, -1, start, count - 1, nullptr);
  NaviFindInside(&part, nullptr, start, q.position, 3);
  NaviCollectFlaggedNodes(&part, start, 0xFFFFFFFFu, 3);
  NaviPickFlaggedCentroid(q.position, &part, 0xFFFFFFFFu);
  PathSearchEnv::Create();
  PathSearchEnv::CreateScheduler();
  PathSearchRequest r;
  r.graph = &part;
  r.start = start;
  r.goal = count - 1;
  if (PathSearchResult* result = RequestPathSearch(r)) result->Release();
  PathSearchEnv::Destroy();
  return 0;
}
