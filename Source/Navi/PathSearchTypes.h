// What a requester hands the path search service: the request with the graph, its ends and
// mode flags, and the filter the graph's queries receive by address (the search itself
// never reads it; each graph gives it its own meaning).
#pragma once

#include "ClassLibrary/Core/Kernel/TLTypes.h"
#include "Math/MathTypes.h"

namespace NS_ZARN {

namespace PathFinding {
class IGraphStructure;
}

struct PathSearchFilter {
  // The character the path is for (-1 none): the mesh graph judges entry by it.
  tl_int32 characterHandle = -1;
  tl_float32 agentRadius = 0.5f;
  tl_float32 agentHeight = 1.0f;
  // Every step passes and closed triangles may be entered.
  tl_uint8 ignoreRestrictions = 0;
  // The start triangle is itself closed: closed triangles may be entered.
  tl_uint8 startClosed = 0;
  // The gate graph: `position` stands in for the gate with this index.
  tl_int32 gateIndex = -1;
  Vec4 position = {0.0f, 0.0f, 0.0f, 0.0f};
  // The key of the gate graph's valid-path cache.
  tl_uint32 cacheMask = 0;
  // The mesh graph's cost is the plain centroid distance.
  tl_uint8 plainDistance = 0;
};

struct PathSearchRequest {
  tl_int32 start = -1;
  tl_int32 goal = -1;
  PathFinding::IGraphStructure* graph = nullptr;
  // Non-zero: the request is not submitted.
  tl_uint32 refused = 0;
  // 0 runs the whole search inside the submission; 1 leaves it to the per-frame update.
  tl_uint32 incremental = 0;
  PathSearchFilter filter;
};

}  // namespace NS_ZARN
