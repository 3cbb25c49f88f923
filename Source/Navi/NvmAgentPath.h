// Where an AI character is going on the navigation mesh. A path is planned on two levels:
// a route over the gates of the block (which also holds the dynamic gates joining
// neighbouring blocks) from the gate nearest the character to the gate nearest the goal,
// then, one leg at a time, a route over the triangles of the part the character stands on
// towards the next gate or the goal itself. The owner plans with Plan, collects finished
// searches with Collect and calls Follow every update for the next point to walk to.
// Every search goes through the path search service and runs to its end at once.
#pragma once

#include <vector>

#include "Math/MathTypes.h"
#include "Source/Navi/PathSearchTypes.h"

namespace NS_ZARN {

class GateConnection;
class MeshPositionTracker;
class NaviMeshParts;
class PathSearchResult;
namespace PathFinding {
class IGraphStructure;
}

struct alignas(16) NvmRoute {
  PathFinding::IGraphStructure* graph = nullptr;
  std::vector<tl_int32> path;  // goal first, the next node to reach last
  PathSearchResult* pending = nullptr;
  tl_int32 state = -1;  // -1 none, 0 submitted, else the search's code (1 found, -1 no path)
  tl_int32 goalNode = -1;
  tl_int32 targetNode = -1;
  tl_float32 targetRadius = 0.0f;
  tl_uint8 isGateRoute = 0;
  Vec4 goalPosition = {0.0f, 0.0f, 0.0f, 1.0f};
  Vec4 fromPosition = {0.0f, 0.0f, 0.0f, 1.0f};
};

// The global switches of the navigation debug display that path planning reads.
struct NaviPathSwitches {
  bool drawAllResults = false;         // "全パス結果を描画する|Draw all result of path:%s"
  bool disableGateMeshSearch = false;  // "ゲート下メッシュへのパス検索を無効化|Disable Find path on gate mesh:%s"
  bool plainGateChoice = false;        // the world AI manager's switch of the gate choice
  tl_int32 drawOnlyIndex = -1;         // the debug display's one labelled triangle (-1: all)
  // "<NAVI>検索ヒントパーツを使用する？ %s": the gate searches start from the part given
  // as hint; "<NAVI>更新時、検索ヒントパーツを使用する？ %s": a tracker's update looks for
  // its part starting from the part it stood on. Off: they search without a hint.
  bool useSearchHintParts = true;
  bool useUpdateHintParts = true;
};
NaviPathSwitches& GetNaviPathSwitches();

class NvmAgentPath {
 public:
  enum FollowResult : tl_int32 { kNoRoute = 0, kLost = 1, kArrived = 2, kGoing = 3 };

  NvmAgentPath();
  ~NvmAgentPath();
  NvmAgentPath(const NvmAgentPath&) = delete;
  NvmAgentPath& operator=(const NvmAgentPath&) = delete;

  bool AttachTracker(MeshPositionTracker* t);
  void ClearRoute(NvmRoute& r);
  void ClearAllRoutes();
  bool IsCurrentMeshRouteEmpty() const { return CurrentMeshRoute().path.empty(); }
  // The arrival test of the point at the target.
  bool Reached(const Vec4& point, const Vec4& target, tl_float32 below, tl_float32 above) const;
  bool Plan(const Vec4& start, const Vec4& goal, NaviMeshParts* startHint, NaviMeshParts* goalHint, tl_int32 goalGate,
            bool* already);
  tl_int32 Follow(const Vec4& position, const Vec4& target, Vec4* next, bool* legDone, bool smooth);
  bool StartMeshLeg(const Vec4& from, const Vec4& to, NaviMeshParts* part);
  void Collect(bool fine, tl_float32 heightOffset, bool smooth, bool* empty);
  // Smooths a mesh route's path; true when fewer than two nodes remained.
  bool Smooth(NvmRoute& r);
  bool IsNearGoalNode(const Vec4& p) const;
  bool IsNearCurrentTriangle(const Vec4& p) const;
  bool IsNearCurrentTriangle(const Vec4& p, tl_int32 rounds) const;
  bool IsOnPathEnd(const Vec4& p) const;
  tl_int32 GetBlockOfAgent(NaviMeshParts* hint, const Vec4& p) const;
  // Takes a finished search into the route; true when one was taken.
  static bool Take(NvmRoute& r);

  NvmRoute& CurrentMeshRoute() { return routes[currentMesh + 1]; }
  const NvmRoute& CurrentMeshRoute() const { return routes[currentMesh + 1]; }
  MeshPositionTracker* GetTracker() const { return tracker; }

  tl_float32 arrivalRadius = 0.0f;
  tl_float32 verticalReach = 0.0f;
  tl_float32 nodeReachRadius = 0.0f;  // "ノード到達判定半径:%.1f"
  tl_float32 startHeightOffset = 0.0f;  // "キャラ高さY軸オフセット:%.1f"
  tl_uint8 fineArrival = 0;
  PathSearchFilter filter;
  NvmRoute routes[3];
  tl_int32 currentMesh = 0;
  MeshPositionTracker* tracker = nullptr;
  tl_uint8 reportFailures = 0;
  tl_uint8 drawPath = 0;
  tl_uint8 drawPathIndices = 0;

 private:
  tl_float32 Below() const { return fineArrival ? 0.1f * verticalReach : verticalReach; }
  bool Submit(const PathSearchRequest& request, NvmRoute& r, const Vec4& from, const Vec4& to);
  bool TrimGateRoute(NvmRoute& route, const NaviMeshParts* part, bool keepLast);
  bool BestGatePoint(Vec4* out, NaviMeshParts* part, tl_int32 gate, const Vec4& from);
  GateConnection* GateGraphOfAgent(const Vec4& p) const;
  tl_int32 NearestNode(NaviMeshParts* part, const Vec4& p) const;
  NaviMeshParts* MeshOfCheck() const;
  void SetTarget(NvmRoute& r, tl_int32 node);
};

}  // namespace NS_ZARN
