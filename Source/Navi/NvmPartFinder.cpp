/*
 * Finds the mesh part and triangle nearest to a position, together with a gate to start from. Run
 * spreads out from the hint part, or from the edges of a block: visiting an edge queries its part
 * and the parts at its gates, and a query that improves the result visits further edges' gates in
 * turn. The best distance is shared by all these steps, and the sets of queried parts, visited
 * edges and expanded parts keep the mutual recursion finite. The functions at the end locate the
 * centres of a mesh's node banks.
 */
#include "Source/Navi/NvmPartFinder.h"

#include <algorithm>

#include "Source/Navi/GateConnection.h"
#include "Source/Navi/MeshQuery.h"
#include "Source/Navi/NaviMeshParts.h"
#include "Source/Navi/NaviWorld.h"
#include "Source/Navi/PartsConnection.h"
#include "Source/Navi/PathSearch.h"

namespace NS_ZARN {

namespace {

tl_float32 SqrDistance3(const Vec4& a, const Vec4& b) {
  const tl_float32 dx = a.x - b.x, dy = a.y - b.y, dz = a.z - b.z;
  return dx * dx + dy * dy + dz * dz;
}

NaviBlockRecord* BlockOf(const NaviMeshParts* part) { return part ? part->GetOwner() : nullptr; }

GateConnection* GatesOf(tl_int32 block) {
  NaviBlockRecord* record = NaviFindBlock(block);
  return record ? record->GetGateConnection() : nullptr;
}

}  // namespace

// Appends the edges that run through the part, found by way of its related gates. An edge with two
// related gates would turn up twice, hence the search in out before adding.
void NaviGatherPartEdges(const NaviMeshParts* part, std::vector<const GateEdge*>& out) {
  if (!part) return;
  for (const auto& [block, index] : part->GetRelatedGates()) {
    NaviBlockRecord* own = BlockOf(part);
    // The part's own block is used directly, so its gates are found even when no world is
    // installed.
    NaviBlockRecord* record = own && own->GetBlockIndex() == block ? own : NaviFindBlock(block);
    const GateConnection* graph = record ? record->GetGateConnection() : nullptr;
    const GateNode* gate = graph ? graph->GetGate(index) : nullptr;
    if (!gate) continue;
    for (const GateEdge* e : gate->edges) {
      if (e && e->meshPart == part->GetPartIndex() && std::find(out.begin(), out.end(), e) == out.end()) out.push_back(e);
    }
  }
}

void NaviAdjacentParts(const NaviMeshParts* part, std::vector<NaviMeshParts*>& out) {
  NaviBlockRecord* block = BlockOf(part);
  PartsConnection* graph = block ? block->GetPartsConnection() : nullptr;
  const PartsConnectionNode* node = graph ? graph->GetNode(part->GetPartIndex()) : nullptr;
  if (!node) return;
  for (const PartsConnectionNode* next : node->adjacent) {
    NaviBlockRecord* owner = next ? next->owner : nullptr;
    // The index is compared in 64 bits before it is narrowed, so a value too large for tl_int32 is
    // rejected.
    if (owner && static_cast<tl_int64>(next->partIndex) < owner->GetMeshPartCount()) {
      if (NaviMeshParts* p = owner->GetMeshPart(static_cast<tl_int32>(next->partIndex))) out.push_back(p);
    }
  }
}

// Clears results and search sets but not the inputs. The distances start at the largest float, so
// the first triangle found is accepted.
void NvmPartFinder::Reset() {
  part = nullptr;
  triangle = -1;
  gate = nullptr;
  gatelessPart = nullptr;
  gatelessGate = nullptr;
  bestDistance = bestGateValue = 3.4028235e38f;
  queried_.clear();
  visited_.clear();
  expanded_.clear();
}

// Gives null for a block outside the restriction (-1 allows all), an unknown block or an index out
// of range, so callers only test the pointer.
NaviMeshParts* NvmPartFinder::GetEdgeEndPart(tl_int32 block, tl_int32 partIndex) const {
  if (blockRestriction != -1 && blockRestriction != block) return nullptr;
  NaviBlockRecord* record = NaviFindBlock(block);
  if (!record || partIndex < 0 || partIndex >= record->GetMeshPartCount()) return nullptr;
  return record->GetMeshPart(partIndex);
}

tl_int32 NvmPartFinder::Nearest(NaviMeshParts* p, const Vec4& at, tl_float32* d2) const {
  MeshNodeQuery q;
  q.position = {at.x, at.y, at.z, 1.0f};
  q.radius = radius;
  q.height = height;
  q.probe = probe;
  return NaviFindNearestNode(q, p, d2, nullptr);
}

bool NvmPartFinder::CapsuleHolds(tl_float32 r) const {
  return part && triangle != -1 && NaviCapsuleTest(part, position, height, r, triangle, filter);
}

// Tells whether a path joins the position to the target triangle in the part, as the character
// would walk it. Being on the target already costs 0 and needs no search. probeFromPosition picks
// the direction, which can matter because entering triangles is judged step by step.
bool NvmPartFinder::Probe(NaviMeshParts* p, tl_int32 target, tl_float32* cost) const {
  if (cost) *cost = 0.0f;
  const tl_int32 from = Nearest(p, position, nullptr);
  if (from == target) return true;
  PathSearchRequest r;
  r.graph = p;
  r.start = probeFromPosition ? from : target;
  r.goal = probeFromPosition ? target : from;
  r.filter.characterHandle = handle;
  r.filter.agentRadius = radius;
  r.filter.agentHeight = height;
  r.filter.cacheMask = cacheMask;
  PathSearchResult* result = RequestPathSearch(r);
  const bool found = result && result->code == 1;
  if (found && cost) *cost = result->cost;
  if (result) result->Release();
  return found;
}

void NvmPartFinder::Run() {
  Reset();
  bool fromHint = false;
  if (hint) {
    Expand(hint);
    std::vector<NaviMeshParts*> adjacent;
    NaviAdjacentParts(hint, adjacent);
    for (NaviMeshParts* p : adjacent) Expand(p);
    // A result from the hint is trusted only if a capsule half as wide again as the agent holds
    // there (radius 0.4 gives 0.6) and, for a given character, a path reaches it.
    fromHint = part && triangle != -1 && CapsuleHolds(1.5f * radius) && (handle == -1 || Probe(part, triangle, nullptr));
    if (!fromHint) {
      // Needed before the fallback: otherwise parts already queried would be skipped and the
      // rejected distance would still have to be beaten.
      Reset();
      Fallback();
    }
  } else {
    Fallback();
  }
  if (part && part == gatelessPart && !gatesOff) {
    if (handle == -1 || Probe(part, triangle, nullptr)) gate = gatelessGate;
  }
  NaviWorld* world = GetNaviWorld();
  // Mirrors the planning of a world without gates, which walks the mesh of part node 0, unless the
  // hint already gave a result.
  if (world && world->FirstBlockHasNoGates() && !fromHint) {
    NaviBlockRecord* block = NaviFindBlock(blockIndex);
    PartsConnection* graph = block ? block->GetPartsConnection() : nullptr;
    if (const PartsConnectionNode* first = graph ? graph->GetNode(0) : nullptr) {
      if (NaviMeshParts* p = graph->GetNodeMesh(first)) part = p;
    }
  }
  // The last check uses the plain radius; when it fails, the whole result is dropped.
  if (verify && part && triangle != -1 && !CapsuleHolds(radius)) Reset();
}

// Tries the parts within 2 units in all blocks first, but only with a hint and, if usePrevious is
// set, a move of less than 2 units (4 squared). If that gives no part, or no gate while gates are
// wanted, all edges of the block are visited. The sets are kept between the stages, so nothing is
// queried twice.
void NvmPartFinder::Fallback() {
  if (hint && (!usePrevious || SqrDistance3(previousPosition, position) < 4.0f)) {
    if (NaviWorld* world = GetNaviWorld()) {
      for (tl_int32 b = 0; b < world->GetBlockCount(); ++b) {
        NaviBlockRecord* block = world->GetBlock(b);
        PartsConnection* graph = block ? block->GetPartsConnection() : nullptr;
        if (!graph) continue;
        std::vector<PartsConnectionNode*> nodes;
        graph->CollectPartsInRadius(position, 2.0f, nodes);
        for (const PartsConnectionNode* n : nodes) {
          if (NaviMeshParts* p = graph->GetNodeMesh(n)) Expand(p);
        }
      }
    }
    if (part && triangle != -1 && (gatesOff || gate)) return;
  }
  if (GateConnection* graph = GatesOf(blockIndex)) {
    for (tl_int32 e = 0; e < graph->GetEdgeCount(); ++e) VisitEdge(graph->GetEdge(e));
  }
}

void NvmPartFinder::Expand(NaviMeshParts* p) {
  if (!p || queried_.count(p)) return;
  std::vector<const GateEdge*> edges;
  NaviGatherPartEdges(p, edges);
  // A part without gate edges is not queried here but passes the search on to its neighbours.
  // expanded_ ends the recursion: two such parts next to each other would otherwise call each
  // other forever.
  if (edges.empty()) {
    std::vector<NaviMeshParts*> adjacent;
    NaviAdjacentParts(p, adjacent);
    for (NaviMeshParts* next : adjacent) {
      if (expanded_.count(next)) continue;
      expanded_.insert(next);
      Expand(next);
    }
    return;
  }
  for (const GateEdge* e : edges) VisitEdge(e);
}

void NvmPartFinder::QueryGateParts(const GateEdge* e) {
  const GateConnection* graph = GatesOf(e->blockIndex);
  for (GateNode* g : e->gates) {
    const tl_int32 entry = graph ? graph->GetMcpEntry(g) : -1;
    if (entry == -1) continue;
    NaviMeshParts* p = GetEdgeEndPart(e->blockIndex, entry);
    if (p && !queried_.count(p)) {
      // Marked before the query, because Query can come back to this method through Candidates.
      queried_.insert(p);
      Query(p, g);
    }
  }
}

void NvmPartFinder::VisitEdge(const GateEdge* e) {
  if (!e || visited_.count(e)) return;
  visited_.insert(e);
  NaviMeshParts* p = GetEdgeEndPart(e->blockIndex, e->meshPart);
  if (p && !queried_.count(p)) {
    queried_.insert(p);
    Query(p, nullptr);
  }
  QueryGateParts(e);
}

// Only a strictly nearer triangle replaces the result, so on a tie the part queried first stays.
void NvmPartFinder::Query(NaviMeshParts* p, GateNode* g) {
  tl_float32 d2 = 3.4028235e38f;
  const tl_int32 t = Nearest(p, position, &d2);
  if (t == -1 || !(d2 < bestDistance)) return;
  bestDistance = d2;
  part = p;
  triangle = t;
  // The gates of the new part compete afresh; a value left from the former part could shut them
  // out.
  bestGateValue = 3.4028235e38f;
  std::vector<const GateEdge*> edges;
  NaviGatherPartEdges(p, edges);
  if (edges.empty()) {
    // A part without edges has no candidates, so the gate through which it was found is taken.
    if (!gatesOff) gate = g, gatelessPart = p, gatelessGate = g;
    return;
  }
  for (const GateEdge* e : edges) Candidates(e);
}

// Looks for a nearer gate on the edge. The distance test comes before the probe to spare path
// searches. With handle -1 no probe runs, cost stays 0 and the nearest gate wins.
void NvmPartFinder::Candidates(const GateEdge* e) {
  if (gatesOff) return;
  const GateConnection* graph = GatesOf(e->blockIndex);
  NaviMeshParts* edgePart = GetEdgeEndPart(e->blockIndex, e->meshPart);
  for (GateNode* g : e->gates) {
    if (!g || g->blockIndex != e->blockIndex || !graph) continue;
    const Vec4 at = graph->GetGatePosition(g);
    const tl_float32 value = SqrDistance3(at, position);
    if (!(bestGateValue > value)) continue;
    tl_float32 cost = 0.0f;
    if (handle != -1) {
      if (!edgePart || !Probe(edgePart, Nearest(edgePart, at, nullptr), &cost)) continue;
    }
    if (bestGateValue > cost) {
      gate = g;
      bestGateValue = value;
    }
  }
  // Spreads the search to the parts behind this edge's gates, whichever gate was chosen.
  QueryGateParts(e);
}

// Appends one centre per bank, the average of its triangles' world centroids: x values 2 and 4
// give 3. Returns false when the mesh has no readable bank.
bool NaviCollectNodeBankCentres(const NaviMeshParts* part, std::vector<NodeBankCentre>& out) {
  if (!part) return false;
  bool any = false;
  NvmBank bank;
  for (tl_uint32 b = 0; part->GetMesh().ReadBank(b, &bank); ++b) {
    Vec4 sum = {0.0f, 0.0f, 0.0f, 0.0f};
    for (tl_int32 i = 0; i < bank.numNode; ++i) {
      Vec4 c;
      if (part->GetCentroidWorld(part->GetMesh().GetBankNode(bank, i), &c)) sum = {sum.x + c.x, sum.y + c.y, sum.z + c.z, sum.w + c.w};
    }
    // An empty bank gets scale 0 instead of a division by zero; it is still appended, with all
    // coordinates 0.
    const tl_float32 scale = bank.numNode > 0 ? 1.0f / static_cast<tl_float32>(bank.numNode) : 0.0f;
    out.push_back({{sum.x * scale, sum.y * scale, sum.z * scale, sum.w * scale}, bank});
    any = true;
  }
  return any;
}

// The limit is inclusive and compared squared: limit 3 accepts up to 9. An empty list gives null.
// The pointer refers into the list and holds only while the list is unchanged.
const NodeBankCentre* NaviNearestNodeBank(const std::vector<NodeBankCentre>& list, const Vec4& p, tl_float32 limit) {
  const NodeBankCentre* best = nullptr;
  tl_float32 bestD = 0.0f;
  for (const NodeBankCentre& c : list) {
    const tl_float32 d = SqrDistance3(c.centre, p);
    if (!best || d < bestD) best = &c, bestD = d;
  }
  return best && bestD <= limit * limit ? best : nullptr;
}

}  // namespace NS_ZARN
