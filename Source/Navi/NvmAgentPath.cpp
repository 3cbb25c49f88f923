/*
 * Keeps one agent's walk as stacks of nodes: each path holds its goal at the front, and the back
 * is popped as the agent gets there. Plan fills routes[0] with gates, trims it and submits the
 * first mesh leg into the current mesh route. Collect then takes the finished triangle path, and
 * Follow consumes it, starting another leg for each gate still on the stack. A mesh route stays in
 * state 0 until Collect runs, so Follow only answers kGoing before that. Each route holds a use of
 * its graph and owns its pending result, and ClearRoute gives both back.
 */
#include "Source/Navi/NvmAgentPath.h"

#include <cmath>

#include "Source/Navi/GateConnection.h"
#include "Source/Navi/MeshPositionTracker.h"
#include "Source/Navi/MeshQuery.h"
#include "Source/Navi/NaviMeshParts.h"
#include "Source/Navi/PartsConnection.h"
#include "Source/Navi/PathSearch.h"
#include "Source/Navi/WorldNvmMan.h"

namespace NS_ZARN {

namespace {

// Edge costs at or above this count as no passage when the gate route is trimmed.
constexpr tl_float32 kTrimCostLimit = 3.0625410e38f;
// Door and ladder triangles end the smoothing.
constexpr tl_uint32 kSmoothStopFlags = 0x00240000u;
// Each round drops at most one triangle, so a path of 40 nodes keeps at least 10 after one call.
constexpr tl_int32 kSmoothRounds = 30;

// A null part and a part without an owner both give -1, which lets GetBlockOfAgent try one source
// after another.
tl_int32 BlockOfPart(const NaviMeshParts* part) {
  const NaviBlockRecord* owner = part ? part->GetOwner() : nullptr;
  return owner ? owner->GetBlockIndex() : -1;
}

bool IsClosed(NaviMeshParts* part, tl_int32 t) { return part && part->TestNodeFlags(t, NvmFlag::kClosed); }

// Only the fields that describe the agent are copied. startClosed, gateIndex and position belong
// to a single search, so the caller sets them after this call where it needs them.
void CopyAgentFilter(const PathSearchFilter& from, PathSearchFilter& to) {
  to.characterHandle = from.characterHandle;
  to.agentRadius = from.agentRadius;
  to.agentHeight = from.agentHeight;
  to.ignoreRestrictions = from.ignoreRestrictions;
  to.cacheMask = from.cacheMask;
}

}  // namespace

// One shared instance, created on first use and returned by reference, so a change made through it
// is seen by every reader.
NaviPathSwitches& GetNaviPathSwitches() {
  static NaviPathSwitches switches;
  return switches;
}

// The debug switch is read once here; switching it later does not alter drawPath of objects that
// already exist.
NvmAgentPath::NvmAgentPath() {
  routes[0].isGateRoute = 1;
  drawPath = GetNaviPathSwitches().drawAllResults ? 1 : 0;
}

NvmAgentPath::~NvmAgentPath() { ClearAllRoutes(); }

// A null tracker is refused and the one already attached stays. The pointer is borrowed: nothing
// here deletes it.
bool NvmAgentPath::AttachTracker(MeshPositionTracker* t) {
  if (!t) return false;
  tracker = t;
  return true;
}

// The pending result and the use of the graph must go back before the assignment, which overwrites
// both pointers. The assignment also resets isGateRoute to 0, so callers that clear a gate route
// have to set it again.
void NvmAgentPath::ClearRoute(NvmRoute& r) {
  if (r.pending) {
    r.pending->Release();
    r.pending = nullptr;
  }
  if (r.graph) PathFinding::IGraphStructure::ReleaseUse(r.graph);
  r = NvmRoute();
}

void NvmAgentPath::ClearAllRoutes() {
  ClearRoute(routes[1]);
  ClearRoute(routes[2]);
  ClearRoute(routes[0]);
  // SetTarget and Smooth cast the graph to a mesh part unless this flag is set, so it has to
  // survive every clear.
  routes[0].isGateRoute = 1;
}

// Height is tested first, as a band around the target, then the flat distance. With t.y = 10,
// verticalReach = 2, below = 0.2 and above = 0, p.y must lie in 9.8 to 12. The distance passes
// under the larger of nodeReachRadius and arrivalRadius, and fineArrival adds 1 to the latter:
// with arrivalRadius 0.5 and nodeReachRadius 0, a distance of 1.2 passes only with fineArrival.
bool NvmAgentPath::Reached(const Vec4& p, const Vec4& t, tl_float32 below, tl_float32 above) const {
  if (!(t.y - below <= p.y && p.y <= t.y + verticalReach + above)) return false;
  const tl_float32 dx = p.x - t.x, dz = p.z - t.z;
  const tl_float32 d = std::sqrt(dx * dx + dz * dz);
  return nodeReachRadius > d || d < arrivalRadius || (fineArrival && d < arrivalRadius + 1.0f);
}

void NvmAgentPath::SetTarget(NvmRoute& r, tl_int32 node) {
  // The cast is valid only for mesh routes; a gate route gives a null part and so a radius of -1,
  // the same as a negative node.
  NaviMeshParts* part = static_cast<NaviMeshParts*>(r.isGateRoute ? nullptr : r.graph);
  r.targetNode = node;
  r.targetRadius = part && node >= 0 ? part->GetMesh().GetInradius(node) : -1.0f;
}

// Replaces whatever search the route was waiting for. On success the route is in state 0 with an
// empty path, and Take must run before the path can be used. The caller sets r.graph and adds its
// use beforehand; on failure that use is released with the rest of the route.
bool NvmAgentPath::Submit(const PathSearchRequest& request, NvmRoute& r, const Vec4& from, const Vec4& to) {
  if (r.pending) {
    r.pending->Release();
    r.pending = nullptr;
  }
  PathSearchRequest q = request;
  q.refused = 0;
  q.incremental = 0;
  r.pending = RequestPathSearch(q);
  // A search that already ended with -1 is treated like a refused one, so the caller learns at
  // once that there is no way. The gate flag is saved across ClearRoute, which would reset it.
  if (!r.pending || (r.pending->done && r.pending->code == -1)) {
    const bool gate = r.isGateRoute != 0;
    ClearRoute(r);
    r.isGateRoute = gate ? 1 : 0;
    return false;
  }
  // Until the path is taken, the start triangle serves as the target.
  if (r.graph && !r.isGateRoute) SetTarget(r, q.start);
  r.state = 0;
  r.goalPosition = to;
  r.fromPosition = from;
  r.goalNode = -1;
  r.path.clear();
  return true;
}

// Does nothing and returns false while no finished search waits. Otherwise the result is released
// after its path has been moved into the route, so a second call returns false. The front of the
// path is the goal node because paths are stored goal first.
bool NvmAgentPath::Take(NvmRoute& r) {
  if (!r.pending || !r.pending->done) return false;
  r.state = r.pending->TakePath(r.path);
  r.goalNode = r.path.empty() ? -1 : r.path.front();
  r.pending->Release();
  r.pending = nullptr;
  return true;
}

tl_int32 NvmAgentPath::NearestNode(NaviMeshParts* part, const Vec4& p) const {
  MeshNodeQuery q;
  q.position = p;
  q.radius = arrivalRadius;
  q.height = verticalReach;
  const WorldNvmManImpl* man = WorldNvmManImpl::GetInstance();
  q.probe = man ? man->probeSwitch : 0;
  return NaviFindNearestNode(q, part, nullptr, nullptr);
}

// Points the current mesh route at the part and submits a triangle search in it. The old graph's
// use is released and the new one's added, so the count stays balanced over many legs. A null part
// leaves the route without a graph. True means the search was submitted; the path arrives through
// Collect.
bool NvmAgentPath::StartMeshLeg(const Vec4& from, const Vec4& to, NaviMeshParts* part) {
  NvmRoute& r = CurrentMeshRoute();
  if (r.graph) PathFinding::IGraphStructure::ReleaseUse(r.graph);
  r.graph = part;
  if (!part) return false;
  PathFinding::IGraphStructure::AddUse(part);
  PathSearchRequest request;
  request.goal = NearestNode(part, to);
  // Only the start point is shifted by the height offset; the goal is looked up where it is.
  request.start = NearestNode(part, {from.x, from.y + startHeightOffset, from.z, from.w});
  request.graph = part;
  CopyAgentFilter(filter, request.filter);
  request.filter.startClosed = IsClosed(part, request.start) ? 1 : 0;
  return Submit(request, r, from, to);
}

// Asks the sources in order of preference and takes the first that answers: the tracker's part,
// its previous part, the hint, the tracker's block if it is active, and last the block at the
// position. The hint therefore counts only when the tracker has no part with an owner.
tl_int32 NvmAgentPath::GetBlockOfAgent(NaviMeshParts* hint, const Vec4& p) const {
  if (tracker) {
    if (const tl_int32 b = BlockOfPart(tracker->part); b != -1) return b;
    if (const tl_int32 b = BlockOfPart(tracker->previousPart); b != -1) return b;
  }
  if (const tl_int32 b = BlockOfPart(hint); b != -1) return b;
  WorldNvmManImpl* man = WorldNvmManImpl::GetInstance();
  if (tracker && man && man->IsBlockActive(tracker->blockIndex)) return tracker->blockIndex;
  NaviWorld* world = GetNaviWorld();
  return world ? world->FindBlockAt(p) : -1;
}

GateConnection* NvmAgentPath::GateGraphOfAgent(const Vec4& p) const {
  NaviBlockRecord* block = NaviFindBlock(GetBlockOfAgent(nullptr, p));
  return block ? block->GetGateConnection() : nullptr;
}

// Shortens the near end of a gate route, whose back is the next gate. A link costing nothing drops
// the back gate. If the link between the last two gates runs through the given part, one of them
// is superfluous: with keepLast the back one goes, otherwise the one before it. For the path 7, 4,
// 9 with such a link between 9 and 4, the result is 7, 4 with keepLast and 7, 9 without. The loop
// repeats with the new pair.
bool NvmAgentPath::TrimGateRoute(NvmRoute& route, const NaviMeshParts* part, bool keepLast) {
  bool removed = false;
  while (route.path.size() >= 2) {
    const std::size_t n = route.path.size();
    GateConnection* graph = GateGraphOfAgent(route.fromPosition);
    const GateNode* gc = graph ? graph->GetGate(route.path[n - 1]) : nullptr;
    const GateNode* gb = graph ? graph->GetGate(route.path[n - 2]) : nullptr;
    const GateEdge* e = gc && gb ? GateConnection::FindEdge(gc, gb) : nullptr;
    if (!e) break;
    if (e->linkCost <= 0.0f) {
      route.path.pop_back();
      removed = true;
      continue;
    }
    if (graph->GetEdgeMeshPart(e) != part || !(e->linkCost < kTrimCostLimit)) break;
    route.path.erase(route.path.begin() + static_cast<std::ptrdiff_t>(keepLast ? n - 1 : n - 2));
    removed = true;
  }
  return removed;
}

// Finds where to aim at a gate: among the triangles at the gate's end of its first edge through
// the part, the one with the cheapest path from the agent. One search runs per candidate and its
// result is read straight away. *out is written only when a path was found, so the caller can keep
// the gate's own position otherwise.
bool NvmAgentPath::BestGatePoint(Vec4* out, NaviMeshParts* part, tl_int32 gate, const Vec4& from) {
  if (GetNaviPathSwitches().disableGateMeshSearch || !part) return false;
  GateConnection* graph = GateGraphOfAgent(from);
  const GateNode* g = graph ? graph->GetGate(gate) : nullptr;
  if (!g) return false;
  const GateEdge* edge = nullptr;
  for (const GateEdge* e : g->edges) {
    if (graph->GetEdgeMeshPart(e) == part) {
      edge = e;
      break;
    }
  }
  if (!edge) return false;
  std::vector<tl_int32> candidates;
  graph->GetEndpoints(edge, g, candidates);
  const tl_int32 start = NearestNode(part, from);
  bool found = false;
  tl_float32 best = 3.4028235e38f;
  for (const tl_int32 c : candidates) {
    Vec4 centroid;
    if (!part->GetCentroidWorld(c, &centroid)) continue;
    PathSearchRequest request;
    request.graph = part;
    request.start = start;
    request.goal = c;
    CopyAgentFilter(filter, request.filter);
    request.filter.ignoreRestrictions = 0;
    request.filter.startClosed = IsClosed(part, start) ? 1 : 0;
    PathSearchResult* result = RequestPathSearch(request);
    if (result && result->code == 1 && (!found || result->cost < best)) {
      best = result->cost;
      *out = centroid;
      found = true;
    }
    // Every result is released, including those with no path or a higher cost.
    if (result) result->Release();
  }
  return found;
}

bool NvmAgentPath::Plan(const Vec4& start, const Vec4& goal, NaviMeshParts* startHint, NaviMeshParts* goalHint,
                        tl_int32 goalGate, bool* already) {
  // Old routes go first, so an agent that already stands at the goal keeps no earlier path. In
  // that case the return value is false and only *already tells it from a failure.
  ClearAllRoutes();
  if (Reached(goal, start, Below(), 0.0f)) {
    if (already) *already = true;
    return false;
  }
  NaviWorld* world = GetNaviWorld();
  // Without gates there is no upper level: the mesh of part node 0 is walked directly. routes[0]
  // stays empty, which makes Follow report kArrived at the end of this single leg.
  if (world && world->FirstBlockHasNoGates()) {
    tl_int32 b = BlockOfPart(startHint);
    if (b == -1) b = world->FindBlockAt(start);
    NaviBlockRecord* block = NaviFindBlock(b);
    const PartsConnection* parts = block ? block->GetPartsConnection() : nullptr;
    const PartsConnectionNode* first = parts ? parts->GetNode(0) : nullptr;
    NaviMeshParts* mesh = first ? parts->GetNodeMesh(first) : nullptr;
    // A block without part connections or nodes has nothing to walk on.
    return mesh && StartMeshLeg(start, goal, mesh);
  }
  filter.ignoreRestrictions = 0;
  NaviBlockRecord* block = NaviFindBlock(GetBlockOfAgent(startHint, start));
  GateConnection* graph = block ? block->GetGateConnection() : nullptr;
  if (!graph || !tracker) return false;

  tl_int32 startGate, endGate;
  // The plain choice passes no character and no cache mask and ignores goalGate; otherwise a given
  // goalGate replaces the search for the end gate.
  if (GetNaviPathSwitches().plainGateChoice) {
    endGate = tracker->FindGateNode(goal, goalHint, -1, true, 0);
    startGate = tracker->FindGateNode(start, startHint, -1, true, 0);
  } else {
    endGate = goalGate != -1 ? goalGate : tracker->FindGateNode(goal, goalHint, filter.characterHandle, false, filter.cacheMask);
    startGate = tracker->FindGateNode(start, startHint, filter.characterHandle, true, filter.cacheMask);
  }
  NvmRoute& gates = routes[0];
  if (gates.graph) PathFinding::IGraphStructure::ReleaseUse(gates.graph);
  gates.graph = graph;
  PathFinding::IGraphStructure::AddUse(graph);
  PathSearchRequest request;
  request.graph = graph;
  request.start = startGate;
  request.goal = endGate;
  CopyAgentFilter(filter, request.filter);
  request.filter.startClosed = 1;
  request.filter.gateIndex = endGate;
  request.filter.position = goal;
  if (!Submit(request, gates, start, goal)) return false;

  // Collect takes only the mesh routes, so the gate path has to be taken here, in the same call
  // that submitted it.
  if (!Take(gates) || gates.path.empty()) return false;
  tl_int32 d = gates.path.back();
  // The first leg runs in the part that joins the start to the nearest gate; without one there is
  // nothing to walk on.
  NaviMeshParts* p0 = tracker->GetPartAtGate(d, start).part;
  if (!p0) return false;
  if (TrimGateRoute(gates, p0, true)) d = gates.path.back();
  Vec4 target = goal;
  // When one gate is left and the goal lies in the part of the start, the leg goes to the goal
  // itself. Otherwise it goes to the gate, at its own position unless BestGatePoint finds a
  // reachable triangle.
  if (!(gates.path.front() == d && tracker->GetPartAtGate(d, goal).part == p0)) {
    graph->GetGatePosition(d, &target);
    Vec4 better;
    if (BestGatePoint(&better, p0, d, start)) target = better;
  }
  return StartMeshLeg(start, target, p0);
}

// Drops near triangles that the agent can skip by walking straight. d is the triangle after next
// and e the next one: the step from e to d is tested first, then a straight walk from the first
// triangle a to d, and e is removed when both succeed. Doors and ladders stop it, since they must
// be entered in path order.
bool NvmAgentPath::Smooth(NvmRoute& r) {
  NaviMeshParts* part = static_cast<NaviMeshParts*>(r.isGateRoute ? nullptr : r.graph);
  if (!part || r.path.empty()) return r.path.size() < 2;
  const Vec4 from = r.fromPosition;
  const tl_int32 a = r.path.back();
  tl_int32 prev = -1;
  bool fewer = false;
  for (tl_int32 round = 0; round < kSmoothRounds; ++round) {
    if (r.path.size() < 2) {
      fewer = true;
      break;
    }
    const tl_int32 d = r.path[r.path.size() - 2];
    const tl_int32 e = r.path.back();
    if (part->TestNodeFlags(d, kSmoothStopFlags) || part->TestNodeFlags(e, kSmoothStopFlags) ||
        !NaviCanWalkStraight(from, part, prev, e, d, &filter)) {
      break;
    }
    if (NaviCanWalkStraight(from, part, -1, a, d, &filter)) {
      r.path.pop_back();
      prev = e;
    }
  }
  // A lone node is the goal's own triangle, so the path is emptied and Follow heads for
  // goalPosition instead of the centroid.
  if (r.path.size() == 1) r.path.clear();
  return fewer;
}

// Called every update. It walks the centroids of the path, then goalPosition, and then starts the
// leg for the next gate. A state other than 0 or 1, or a leg that cannot be started, clears all
// routes and returns kLost.
tl_int32 NvmAgentPath::Follow(const Vec4& q, const Vec4& target, Vec4* next, bool* legDone, bool smooth) {
  NvmRoute& r = CurrentMeshRoute();
  if (next) *next = r.goalPosition;
  // Smooth measures its straight lines from this point, so it must be current before the path is
  // shortened.
  r.fromPosition = q;
  if (!r.graph) return kNoRoute;
  if (r.state == 0) return kGoing;
  if (r.state == 1) {
    NaviMeshParts* part = static_cast<NaviMeshParts*>(r.graph);
    Vec4 centroid;
    if (!r.path.empty() && part->GetCentroidWorld(r.targetNode, &centroid)) {
      if (next) *next = centroid;
      if (!Reached(q, centroid, Below(), 0.0f)) return kGoing;
      r.path.pop_back();
      if (smooth) Smooth(r);
      if (!r.path.empty()) {
        SetTarget(r, r.path.back());
        return kGoing;
      }
      r.targetNode = -1;
      r.targetRadius = -1.0f;
      // Signals that the triangles are used up, not that the end was reached: the following calls
      // still walk to goalPosition before another leg begins.
      if (legDone) *legDone = true;
      return kGoing;
    }
    if (next) *next = r.goalPosition;
    r.targetNode = -1;
    r.targetRadius = -1.0f;
    if (!Reached(q, r.goalPosition, Below(), 0.0f)) return kGoing;

    // The leg is done: the next gate, or the end.
    NvmRoute& gates = routes[0];
    // With two gates left, the final one is dropped when the link to it runs inside the part where
    // the goal lies.
    if (gates.path.size() == 2 && tracker) {
      if (NaviMeshParts* p = tracker->GetPartAtGate(gates.path.front(), gates.goalPosition).part) {
        TrimGateRoute(gates, p, false);
      }
    }
    if (gates.path.empty()) {
      ClearAllRoutes();
      return kArrived;
    }
    if (gates.path.size() == 1) {
      NaviMeshParts* p = tracker ? tracker->GetPartAtGate(gates.path.front(), gates.goalPosition).part : nullptr;
      // The last leg aims at the target given now, which may have moved since Plan. The gate is
      // popped only once the leg has started.
      if (p && StartMeshLeg(q, target, p)) {
        if (CurrentMeshRoute().path.empty()) CurrentMeshRoute().targetNode = -1;
        gates.path.pop_back();
        return kGoing;
      }
    } else {
      if (gates.path.size() == 2) TrimGateRoute(gates, static_cast<NaviMeshParts*>(CurrentMeshRoute().graph), false);
      if (gates.path.size() >= 2) {
        const tl_int32 l = gates.path.back();
        const tl_int32 k = gates.path[gates.path.size() - 2];
        WorldNvmManImpl* man = WorldNvmManImpl::GetInstance();
        WorldBlockNvm* block = man ? man->GetBlockNvm(GetBlockOfAgent(nullptr, q)) : nullptr;
        // l is the gate just reached and k the one after it, so the next leg crosses the mesh that
        // joins them.
        NaviMeshParts* p = block ? block->GetMeshBetweenGates(l, k) : nullptr;
        GateConnection* graph = block ? block->GetGateConnection() : nullptr;
        Vec4 at;
        if (p && graph && graph->GetGatePosition(k, &at) && StartMeshLeg(CurrentMeshRoute().goalPosition, at, p)) {
          gates.path.pop_back();
          return kGoing;
        }
      } else if (gates.path.size() == 1) {
        NaviMeshParts* p = tracker ? tracker->GetPartAtGate(gates.path.front(), gates.goalPosition).part : nullptr;
        if (p && StartMeshLeg(q, target, p)) {
          gates.path.pop_back();
          return kGoing;
        }
      }
    }
  }
  ClearAllRoutes();
  return kLost;
}

// Stores the arrival mode and height offset that Reached and StartMeshLeg read later, so it
// belongs before Follow in an update. *empty is only ever set to true; the caller must initialise
// it.
void NvmAgentPath::Collect(bool fine, tl_float32 heightOffset, bool smooth, bool* empty) {
  fineArrival = fine ? 1 : 0;
  startHeightOffset = heightOffset;
  for (tl_int32 i = 1; i <= 2; ++i) {
    NvmRoute& r = routes[i];
    if (!Take(r)) continue;
    if (smooth) Smooth(r);
    if (r.path.empty()) {
      if (empty) *empty = true;
    } else {
      SetTarget(r, r.path.back());
    }
  }
}

// Prefers the mesh of the current leg and falls back to the tracker's part when no leg is under
// way.
NaviMeshParts* NvmAgentPath::MeshOfCheck() const {
  const NvmRoute& r = CurrentMeshRoute();
  if (r.graph) return static_cast<NaviMeshParts*>(r.graph);
  return tracker ? tracker->part : nullptr;
}

bool NvmAgentPath::IsNearGoalNode(const Vec4& p) const {
  NaviMeshParts* part = MeshOfCheck();
  return part && NaviFindInside(part, &filter, CurrentMeshRoute().goalNode, p, 3) != -1;
}

// Standing on a costly triangle always gives false here; the overload with rounds does not look at
// that flag.
bool NvmAgentPath::IsNearCurrentTriangle(const Vec4& p) const {
  NaviMeshParts* part = MeshOfCheck();
  if (!part || !tracker || part->TestNodeFlags(tracker->triangle, NvmFlag::kCostly)) return false;
  return NaviFindInside(part, &filter, tracker->triangle, p, 5) != -1;
}

bool NvmAgentPath::IsNearCurrentTriangle(const Vec4& p, tl_int32 rounds) const {
  NaviMeshParts* part = MeshOfCheck();
  return part && tracker && NaviFindInside(part, &filter, tracker->triangle, p, rounds) != -1;
}

bool NvmAgentPath::IsOnPathEnd(const Vec4& p) const {
  const NvmRoute& r = CurrentMeshRoute();
  if (!r.graph || r.path.empty()) return false;
  NaviMeshParts* part = static_cast<NaviMeshParts*>(r.graph);
  const std::size_t n = r.path.size();
  // The path ends with the next node, so this tests the three triangles nearest the agent: for
  // five nodes, indices 4, 3 and 2.
  for (std::size_t k = 0; k < 3 && k < n; ++k) {
    if (NaviIsOnNode(p, part, r.path[n - 1 - k], &filter)) return true;
  }
  return false;
}

}  // namespace NS_ZARN
