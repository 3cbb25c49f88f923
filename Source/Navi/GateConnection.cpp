/*
 * Holds one block's graph of gates joined by edges, each edge crossing a mesh part, and answers
 * the questions a path search puts to it: neighbours, passability, cost and estimate. Build fills
 * the graph from checked file bytes; dynamic gates and further edges join later. A gate's
 * nodeIndex is its place in the gate list, and the cache and the parts' related-gate pairs refer
 * to gates by it, so a gate that goes is replaced in its slot rather than closed up. Edge costs
 * and passability come from searches inside the edge's part, with per-filter answers kept in the
 * cache.
 */
#include "Source/Navi/GateConnection.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>

#include "ClassLibrary/Core/System/TLTrace.h"
#include "Source/Navi/NvmView.h"
#include "Source/Navi/MeshQuery.h"
#include "Source/Navi/NaviMeshParts.h"
#include "Source/Navi/PartGateNode.h"
#include "Source/Navi/PathSearch.h"

namespace NS_ZARN {

namespace {

// Stays null until SetNaviWorld is called; until then NaviFindBlock finds nothing and only a
// graph's own block can be resolved.
NaviWorld* g_world = nullptr;

// The sum is done in 64 bits, so a huge count cannot wrap around. An empty list passes whatever
// its offset; 3 entries at 100 end at 112 and just fit a file of 112 bytes.
bool ListFits(tl_uint64 at, tl_uint64 count, tl_uint32 size) { return count == 0 || at + count * 4 <= size; }

// The triangle of the part nearest to the point.
tl_int32 TriangleUnder(NaviMeshParts* part, const Vec4& p, tl_float32 radius, tl_float32 height) {
  MeshNodeQuery q;
  q.position = {p.x, p.y, p.z, 1.0f};
  q.radius = radius;
  q.height = height;
  return NaviFindNearestNode(q, part, nullptr, nullptr);
}

}  // namespace

void SetNaviWorld(NaviWorld* world) { g_world = world; }
NaviWorld* GetNaviWorld() { return g_world; }
NaviBlockRecord* NaviFindBlock(tl_int32 blockIndex) { return g_world ? g_world->GetBlock(blockIndex) : nullptr; }

// ---- the file ----

const char* McgView::Check(const tl_uint8* bytes, tl_uint32 size) {
  if (!bytes || size < 24) return "the file is shorter than its header";
  if (NaviReadU32(bytes, 0) != kVersion) return "the version is not 1";
  const tl_uint64 nodes = NaviReadU32(bytes, 8), nodeAt = NaviReadU32(bytes, 12);
  const tl_uint64 edges = NaviReadU32(bytes, 16), edgeAt = NaviReadU32(bytes, 20);
  // An offset of zero is refused only when there are records to read. This range test has to come
  // before the loops below, which read each record's counts and list offsets.
  if (nodes > 0 && (nodeAt == 0 || nodeAt + nodes * kNodeSize > size)) return "the gates lie outside the file";
  if (edges > 0 && (edgeAt == 0 || edgeAt + edges * kEdgeSize > size)) return "the edges lie outside the file";
  for (tl_uint64 i = 0; i < nodes; ++i) {
    const tl_uint32 at = static_cast<tl_uint32>(nodeAt + i * kNodeSize);
    const tl_uint64 links = NaviReadU32(bytes, at);
    if (!ListFits(NaviReadU32(bytes, at + 16), links, size) || !ListFits(NaviReadU32(bytes, at + 20), links, size)) {
      return "a gate's links lie outside the file";
    }
  }
  for (tl_uint64 i = 0; i < edges; ++i) {
    const tl_uint32 at = static_cast<tl_uint32>(edgeAt + i * kEdgeSize);
    if (!ListFits(NaviReadU32(bytes, at + 8), NaviReadU32(bytes, at + 4), size) ||
        !ListFits(NaviReadU32(bytes, at + 20), NaviReadU32(bytes, at + 16), size)) {
      return "an edge's end triangles lie outside the file";
    }
  }
  return nullptr;
}

tl_uint32 McgView::Word(tl_uint32 at) const { return NaviReadU32(bytes_, at); }

Vec4 McgView::GetPosition(tl_uint32 node) const {
  tl_float32 f[3];
  std::memcpy(f, bytes_ + Node(node) + 4, sizeof f);
  return {f[0], f[1], f[2], 1.0f};
}

tl_float32 McgView::GetCost(tl_uint32 edge) const {
  tl_float32 f;
  std::memcpy(&f, bytes_ + Edge(edge) + 32, 4);
  return f;
}

// ---- gates ----

bool GateNode::SetPart(tl_int32 block, tl_int32 part) {
  // A slot is free when both its numbers are -1. The first call fills slot 0; a later one fills
  // slot 1 unless it repeats slot 0's part number. False means that nothing was stored.
  if (parts[0].second == -1 && parts[0].first == -1) {
    parts[0] = {block, part};
    return true;
  }
  if (parts[1].first == -1 && parts[1].second == -1 && part != parts[0].second) {
    parts[1] = {block, part};
    return true;
  }
  return false;
}

GateConnection::GateConnection(NaviBlockRecord* owner) : owner_(owner) {}

// The graph owns its gates, edges and cache. Gates and edges point at one another without owning,
// so the order of these loops does not matter.
GateConnection::~GateConnection() {
  for (GateNode* g : gates_) delete g;
  for (GateEdge* e : edges_) delete e;
  delete cache_;
}

GateNode* GateConnection::GetGate(tl_int32 i) const {
  return i >= 0 && i < GetGateCount() ? gates_[static_cast<std::size_t>(i)] : nullptr;
}

GateEdge* GateConnection::GetEdge(tl_int32 i) const {
  return i >= 0 && i < GetEdgeCount() ? edges_[static_cast<std::size_t>(i)] : nullptr;
}

bool GateConnection::Build(const tl_uint8* bytes, tl_uint32 size) {
  // A refused file leaves the graph untouched. Past the check, a failure no longer stops the work:
  // it is remembered and only turns the result false, while whatever could be built stays in
  // place.
  if (!bytes) return false;
  if (const char* why = McgView::Check(bytes, size)) {
    TLTrace("gate connections: nothing built, %s\n", why);
    return false;
  }
  // The view is kept because gate positions, edge endpoints and Mcp entries are read through it
  // long after Build has returned.
  mcg_ = McgView(bytes, size);
  const tl_int32 block = GetBlockIndex();
  bool failed = false;
  for (tl_uint32 i = 0; i < mcg_.GetNodeCount(); ++i) {
    GateNode* g = new (std::nothrow) GateNode();
    if (!g) {
      failed = true;
      continue;
    }
    g->record = static_cast<tl_int32>(i);
    g->blockIndex = block;
    // Taken before the push, so the index equals the slot the gate is about to get.
    g->nodeIndex = static_cast<tl_int32>(gates_.size());
    gates_.push_back(g);
  }
  for (tl_uint32 i = 0; i < mcg_.GetEdgeCount(); ++i) {
    GateEdge* e = new (std::nothrow) GateEdge();
    if (!e) {
      failed = true;
      continue;
    }
    e->record = static_cast<tl_int32>(i);
    // A negative cost from the file would let a flood over the edges lower without end.
    e->SetCost(std::max(0.0f, mcg_.GetCost(i)));
    e->blockIndex = block;
    e->meshPart = static_cast<tl_int32>(mcg_.GetMeshPart(i));
    edges_.push_back(e);
    e->edgeIndex = static_cast<tl_int16>(edges_.size() - 1);
  }
  // Links are resolved in a second pass, since a gate may refer to gates and edges that come later
  // in the file.
  for (GateNode* g : gates_) {
    const tl_uint32 links = mcg_.GetLinkCount(static_cast<tl_uint32>(g->record));
    for (tl_uint32 k = 0; k < links; ++k) {
      const tl_uint32 n = mcg_.GetNodeLink(static_cast<tl_uint32>(g->record), k);
      if (n < gates_.size() && gates_[n]) g->linked.push_back(gates_[n]);
      const tl_uint32 e = mcg_.GetEdgeLink(static_cast<tl_uint32>(g->record), k);
      if (e < edges_.size()) g->edges.push_back(edges_[e]);
    }
    // The two lists run in parallel: entry k of one belongs to entry k of the other, and Forget
    // relies on that. If a gate lists 3 links and one edge number is out of range, the sizes are 3
    // and 2 and the build reports failure.
    if (g->linked.size() != g->edges.size()) failed = true;
  }
  for (GateEdge* e : edges_) {
    for (int side = 0; side < 2; ++side) {
      const tl_uint32 n = mcg_.GetEdgeGate(static_cast<tl_uint32>(e->record), side);
      if (n < gates_.size() && gates_[n]) {
        e->gates[side] = gates_[n];
      } else {
        failed = true;
      }
    }
  }
  cache_ = new (std::nothrow) GateValidPathCacheDb();
  return !failed && cache_;
}

tl_uint32 GateConnection::GetNeighborNum(tl_int32 node) {
  const GateNode* g = GetGate(node);
  return g ? static_cast<tl_uint32>(g->linked.size()) : 0;
}

tl_int32 GateConnection::GetNeighbor(tl_int32 node, tl_int32 i) {
  const GateNode* g = GetGate(node);
  // A bad gate, a bad position and an empty entry all give -1, so a caller has to test the result
  // before using it as an index.
  if (!g || i < 0 || static_cast<std::size_t>(i) >= g->linked.size() || !g->linked[static_cast<std::size_t>(i)]) {
    return -1;
  }
  return g->linked[static_cast<std::size_t>(i)]->nodeIndex;
}

Vec4 GateConnection::GetGatePosition(const GateNode* gate) const {
  if (!gate || gate->IsDummy()) return {0.0f, 0.0f, 0.0f, 0.0f};
  // A dynamic gate has no position of its own: it lies midway between its two ends. Ends at (0, 0,
  // 0, 1) and (4, 0, 2, 1) give (2, 0, 1, 1).
  if (gate->dynamic) {
    const Vec4 a = gate->ends[0] ? gate->ends[0]->position : Vec4{0, 0, 0, 0};
    const Vec4 b = gate->ends[1] ? gate->ends[1]->position : Vec4{0, 0, 0, 0};
    return {(a.x + b.x) * 0.5f, (a.y + b.y) * 0.5f, (a.z + b.z) * 0.5f, (a.w + b.w) * 0.5f};
  }
  return gate->record >= 0 ? mcg_.GetPosition(static_cast<tl_uint32>(gate->record)) : Vec4{0, 0, 0, 0};
}

bool GateConnection::GetGatePosition(tl_int32 index, Vec4* out) const {
  const GateNode* g = GetGate(index);
  if (!g) return false;
  *out = GetGatePosition(g);
  return true;
}

GateEdge* GateConnection::FindEdge(const GateNode* gate, const GateNode* other) {
  if (!gate) return nullptr;
  // Only the first gate's own edge list is searched, but an edge matches in either orientation. A
  // connection recorded on the other gate alone is therefore not found from here.
  for (GateEdge* e : gate->edges) {
    if (e && ((e->gates[0] == gate && e->gates[1] == other) || (e->gates[0] == other && e->gates[1] == gate))) return e;
  }
  return nullptr;
}

NaviMeshParts* GateConnection::GetEdgeMeshPart(const GateEdge* edge) const {
  if (!edge) return nullptr;
  // The graph's own block is tried first, without going through the world; an edge may also lie on
  // a part of another block, which has to be looked up there.
  NaviBlockRecord* block = owner_ && owner_->GetBlockIndex() == edge->blockIndex ? owner_ : NaviFindBlock(edge->blockIndex);
  if (!block || edge->meshPart < 0 || edge->meshPart >= block->GetMeshPartCount()) return nullptr;
  return block->GetMeshPart(edge->meshPart);
}

void GateConnection::GetEndpoints(const GateEdge* edge, const GateNode* gate, std::vector<tl_int32>& out) const {
  if (!edge || !gate) return;
  // The side is chosen by comparing gate pointers. A gate that is not on the edge adds nothing to
  // the list, whereas a failed triangle lookup further down adds -1.
  const int side = edge->gates[0] == gate ? 0 : edge->gates[1] == gate ? 1 : -1;
  if (side < 0) return;
  // An edge from the file carries its end triangles ready-made, possibly several to a side. For
  // other edges exactly one entry is worked out, from the dynamic gate's end or from the gate's
  // position.
  if (edge->record >= 0) {
    const tl_uint32 e = static_cast<tl_uint32>(edge->record);
    for (tl_uint32 k = 0; k < mcg_.GetEndpointCount(e, side); ++k) out.push_back(mcg_.GetEndpoint(e, side, k));
    return;
  }
  NaviMeshParts* part = GetEdgeMeshPart(edge);
  if (gate->dynamic) {
    // The end of the dynamic gate that lies on the edge's part.
    tl_int32 t = -1;
    for (const PartGateNode* end : gate->ends) {
      if (end && part && end->owner == part && end->count > 0) {
        t = end->triangles[0];
        break;
      }
    }
    out.push_back(t);
    return;
  }
  out.push_back(part ? TriangleUnder(part, GetGatePosition(gate), 0.5f, 0.5f) : -1);
}

tl_int32 GateConnection::GetFirstEndpoint(const GateEdge* edge, int side) const {
  if (!edge || side < 0 || side > 1) return -1;
  std::vector<tl_int32> out;
  GetEndpoints(edge, edge->gates[side], out);
  // Covers a missing gate on that side and a file edge without end triangles, both of which leave
  // the list empty.
  return out.empty() ? -1 : out.front();
}

bool GateConnection::RecomputeEdgeCost(GateEdge* edge) const {
  if (!edge) return false;
  PathSearchRequest r;
  r.graph = GetEdgeMeshPart(edge);
  r.start = GetFirstEndpoint(edge, 0);
  r.goal = GetFirstEndpoint(edge, 1);
  PathSearchResult* result = r.graph ? RequestPathSearch(r) : nullptr;
  // Only code 1 counts as a found route. Every other outcome, a missing part included, gives the
  // edge kUnjoinedCost, so an old cost never survives a failed search.
  const bool found = result && result->code == 1;
  edge->SetCost(found ? result->cost : kUnjoinedCost);
  // The cost is read before this, because the result must not be used once it is released.
  if (result) result->Release();
  return found;
}

bool GateConnection::IsValidEdge(tl_int32 to, tl_int32 from, const PathSearchFilter* filter) {
  // Without a filter, or with a character handle of -1, every edge passes and no search is run.
  // Note the argument order: the destination comes first here, but second in GetCost.
  if (!filter || filter->characterHandle == -1) return true;
  // When the destination is the filter's own gate, the character's position stands in for that
  // gate. Such an answer holds only for that position, so the cache is neither asked nor filled.
  const bool toStart = to == filter->gateIndex;
  if (!toStart) {
    if (!cache_) return false;
    const tl_int32 state = cache_->Lookup(filter->cacheMask, from, to);
    if (state == 1) return true;
    // States 1, 2 and 3 are final answers; any other value means that the pair is not settled and
    // has to be searched.
    if (state == 2 || state == 3) return false;
  }
  GateNode* a = GetGate(from);
  GateNode* b = GetGate(to);
  const GateEdge* edge = a && b ? FindEdge(a, b) : nullptr;
  NaviMeshParts* part = GetEdgeMeshPart(edge);
  if (!part) return false;
  PathSearchRequest r;
  r.graph = part;
  r.start = TriangleUnder(part, GetGatePosition(a), 0.5f, 1.0f);
  r.goal = TriangleUnder(part, toStart ? filter->position : GetGatePosition(b), 0.5f, 1.0f);
  PathSearchResult* result = RequestPathSearch(r);
  if (!result) return false;
  bool passable = false;
  if (result->done) {
    // Code 1 becomes state 1 (passable) and code -1 becomes state 2 (blocked). Other codes become
    // 0, which is not stored, so the edge is refused this time and searched again at the next
    // question.
    const tl_int32 state = result->code == 1 ? 1 : result->code == -1 ? 2 : 0;
    passable = state == 1;
    if (state != 0 && !toStart && cache_) cache_->Store(to, from, filter->cacheMask, state, result->cost);
  }
  result->Release();
  return passable;
}

tl_float32 GateConnection::GetCost(tl_int32 from, tl_int32 to, const PathSearchFilter* filter) {
  if (!cache_ || !filter) return PathFinding::kNoCost;
  // A cost stored for this filter mask wins over the edge's general one: with 7.5 in the cache and
  // a link cost of 5, the answer is 7.5. Without a usable record the link cost serves, unless it
  // is negative.
  if (GateValidPathCacheDb::IsEnabled()) {
    const GateValidPathCacheRecord* r = cache_->Find(from, filter->cacheMask, to);
    if (r && r->IsValid() && r->cost >= 0.0f) return r->cost;
  }
  const GateEdge* e = FindEdge(GetGate(from), GetGate(to));
  if (e && GetGate(to) && e->linkCost >= 0.0f) return e->linkCost;
  return PathFinding::kNoCost;
}

tl_float32 GateConnection::GetHeuristicCost(tl_int32 node, tl_int32 goal, const PathSearchFilter*) {
  const GateNode* a = GetGate(node);
  const GateNode* b = GetGate(goal);
  if (!a || !b) return PathFinding::kNoCost;
  const Vec4 p = GetGatePosition(a), q = GetGatePosition(b);
  const tl_float32 dx = p.x - q.x, dy = p.y - q.y, dz = p.z - q.z, dw = p.w - q.w;
  // Twice the straight distance: gates 3 apart in x and 4 in z give 10. An edge that costs just
  // its own length is thus overestimated, which draws a search towards the goal at the price of a
  // guaranteed cheapest route.
  return 2.0f * std::sqrt(dx * dx + dy * dy + dz * dz + dw * dw);
}

bool GateConnection::Link(GateNode* gate, GateEdge* edge, GateNode* other) {
  // Records one direction only: the other gate learns of this one, and not the reverse. A two-way
  // connection takes a second call with the gates swapped. Both lists grow together to stay
  // parallel.
  if (!gate || !edge || !other || (edge->gates[0] != gate && edge->gates[1] != gate)) return false;
  other->linked.push_back(gate);
  other->edges.push_back(edge);
  return true;
}

bool GateConnection::Unlink(GateNode* gate, GateNode* other) {
  if (!gate || !other) return false;
  bool any = false;
  if (GateEdge* e = FindEdge(gate, other)) {
    gate->edges.erase(std::find(gate->edges.begin(), gate->edges.end(), e));
    any = true;
  }
  const auto at = std::find(other->linked.begin(), other->linked.end(), gate);
  if (at != other->linked.end()) {
    other->linked.erase(at);
    any = true;
  }
  return any;
}

bool GateConnection::UnregisterDynamicGates(const GateEdge* edge) const {
  NaviMeshParts* part = GetEdgeMeshPart(edge);
  if (!part) return false;
  bool any = false;
  for (const GateNode* g : edge->gates) {
    if (!g || !g->dynamic) continue;
    // The part knows the gate by block and index, read here from the gate itself. This has to run
    // before the gate is replaced, since Forget clears the edge's pointer to it and the gate would
    // then be skipped.
    const std::pair<tl_int32, tl_int32> pair(g->blockIndex, g->nodeIndex);
    part->RemoveRelatedGate(&pair);
    any = true;
  }
  return any;
}

bool GateConnection::RemoveGates(const std::vector<GateNode*>& gates, std::vector<GateNode*>& from) {
  bool all = true;
  for (GateNode* g : gates) {
    const auto at = std::find(from.begin(), from.end(), g);
    if (at == from.end()) {
      all = false;
    } else {
      // Only the list entry goes; the gate is not deleted and stays with whoever holds it. A gate
      // that is not found turns the result false without stopping the others.
      from.erase(at);
    }
  }
  return all;
}

bool GateConnection::ReplaceByDummies(const std::vector<GateNode*>& gates) {
  bool all = true;
  for (GateNode* g : gates) {
    const auto at = std::find(gates_.begin(), gates_.end(), g);
    if (at == gates_.end()) {
      all = false;
      continue;
    }
    GateNode* dummy = new (std::nothrow) GateNode();
    if (!dummy) {
      all = false;
      continue;
    }
    // The dummy keeps the index, so the gates behind it do not move, and it keeps the id, by which
    // AddDynamicGate can find the slot again and reuse it.
    dummy->id = g->id;
    dummy->nodeIndex = g->nodeIndex;
    dummy->blockIndex = g->blockIndex;
    dummy->flags = 1;
    // Neighbours and edges have to let go of the gate before it is deleted below, or they would be
    // left with dangling pointers.
    Forget(g);
    *at = dummy;
    delete g;
  }
  return all;
}

void GateConnection::RegisterGatesWithParts() {
  const tl_int32 block = GetBlockIndex();
  auto add = [block](GateNode* g, tl_int32 index, NaviMeshParts* part) {
    if (!part) return;
    const std::pair<tl_int32, tl_int32> pair(block, index);
    const auto& related = part->GetRelatedGates();
    // Asked before the pair is added, as afterwards it would look known already. Only a new pair
    // reaches SetPart, so several edges on one part do not use up both of the gate's slots.
    const bool fresh = std::find(related.begin(), related.end(), pair) == related.end();
    part->AddRelatedGate(block, index);
    const NaviBlockRecord* owner = part->GetOwner();
    if (fresh) g->SetPart(owner ? owner->GetBlockIndex() : block, part->GetPartIndex());
  };
  for (tl_int32 i = 0; i < GetGateCount(); ++i) {
    GateNode* g = gates_[static_cast<std::size_t>(i)];
    for (const GateEdge* e : g->edges) add(g, i, GetEdgeMeshPart(e));
    const tl_int32 entry = GetMcpEntry(g);
    if (entry != -1 && owner_ && entry < owner_->GetMeshPartCount()) add(g, i, owner_->GetMeshPart(entry));
  }
}

bool GateConnection::CollectGatesOfPart(const NaviMeshParts* part, std::vector<GateNode*>& out) const {
  if (!part) return false;
  bool any = false;
  for (const auto& [blockIndex, gateIndex] : part->GetRelatedGates()) {
    NaviBlockRecord* block = owner_ && owner_->GetBlockIndex() == blockIndex ? owner_ : NaviFindBlock(blockIndex);
    const GateConnection* graph = block ? block->GetGateConnection() : nullptr;
    // If the owner block hands out no graph, its pairs are resolved in this one.
    if (!graph && block == owner_) graph = this;
    GateNode* g = graph ? graph->GetGate(gateIndex) : nullptr;
    // Gates already in the caller's list are not added twice, so the result is true only if the
    // list has grown.
    if (g && std::find(out.begin(), out.end(), g) == out.end()) {
      out.push_back(g);
      any = true;
    }
  }
  return any;
}

void GateConnection::InvalidateGatePairs(const NaviMeshParts* part, const NaviMeshParts* listing) {
  if (!part || !listing || !cache_) return;
  const NaviBlockRecord* owner = part->GetOwner();
  const tl_int32 block = owner ? owner->GetBlockIndex() : GetBlockIndex();
  const auto& related = listing->GetRelatedGates();
  for (std::size_t i = 0; i < related.size(); ++i) {
    for (std::size_t j = 0; j < related.size(); ++j) {
      // Both orders of a pair are visited, because passability is kept per direction: three gates
      // of the block lead to 6 clears. Pairs touching another block are skipped, as this cache is
      // keyed by bare gate indices.
      if (i == j || related[i].first != block || related[j].first != block) continue;
      cache_->ClearPair(related[i].second, related[j].second);
    }
  }
}

tl_int32 GateConnection::GetMcpEntry(const GateNode* gate) const {
  if (!gate || gate->dynamic || gate->record < 0) return -1;
  return mcg_.GetMcpEntry(static_cast<tl_uint32>(gate->record));
}

GateNode* GateConnection::MakeDynamicGate(PartGateNode* first, PartGateNode* second, tl_int32 blockIndex) {
  if (!first || !second) return nullptr;
  GateNode* g = new (std::nothrow) GateNode();
  if (!g) return nullptr;
  g->dynamic = 1;
  g->ends[0] = first;
  g->ends[1] = second;
  g->blockIndex = blockIndex;
  const tl_int32 a = first->count > 0 ? first->triangles[0] : 0;
  const tl_int32 b = second->count > 0 ? second->triangles[0] : 0;
  // The id is built from the block and the first triangle of each end: triangles 1234 and 56 in
  // block 3 give 235 * 1000 + 3 * 1000000 + 56 = 3235056. Swapping the ends changes the id.
  g->id = (a % 999) * 1000 + (blockIndex % 99) * 1000000 + (b % 999);
  for (const PartGateNode* end : g->ends) {
    const NaviMeshParts* part = end->owner;
    const NaviBlockRecord* owner = part ? part->GetOwner() : nullptr;
    if (part) g->SetPart(owner ? owner->GetBlockIndex() : -1, part->GetPartIndex());
  }
  // The gate belongs to no graph yet; the caller owns it until AddDynamicGate takes it over.
  return g;
}

void GateConnection::Forget(const GateNode* g) {
  // Nothing of this graph may keep pointing at a gate that goes.
  for (GateNode* other : gates_) {
    if (other == g) continue;
    // Runs backwards so that an erase does not shift entries still to be visited. The edge at the
    // same place goes too, which keeps the two lists parallel.
    for (std::size_t k = other->linked.size(); k-- > 0;) {
      if (other->linked[k] != g) continue;
      other->linked.erase(other->linked.begin() + static_cast<std::ptrdiff_t>(k));
      if (k < other->edges.size()) other->edges.erase(other->edges.begin() + static_cast<std::ptrdiff_t>(k));
    }
  }
  // The edges themselves stay, with a null end, so code that walks an edge's gates has to expect
  // null.
  for (GateEdge* e : edges_) {
    for (GateNode*& end : e->gates) {
      if (end == g) end = nullptr;
    }
  }
}

GateNode* GateConnection::AddDynamicGate(GateNode* gate) {
  if (!gate) return nullptr;
  for (GateNode*& g : gates_) {
    // A gate from the file is never replaced, even if the ids agree. A dynamic gate or dummy with
    // this id is deleted and its slot taken over, so pointers to the old gate die here and the
    // neighbours must be linked anew.
    if (g->id == gate->id && (g->dynamic || g->IsDummy())) {
      gate->nodeIndex = g->nodeIndex;
      Forget(g);
      delete g;
      g = gate;
      return gate;
    }
  }
  gate->nodeIndex = static_cast<tl_int32>(gates_.size());
  gates_.push_back(gate);
  return gate;
}

GateEdge* GateConnection::AddEdge(GateEdge* edge) {
  // The graph takes ownership, but the edge is not entered in its gates' lists and its edgeIndex
  // is left as it was.
  if (edge) edges_.push_back(edge);
  return edge;
}

bool GateConnection::RemoveEdges(const std::vector<GateEdge*>& edges) {
  bool all = true;
  for (GateEdge* e : edges) {
    const auto at = std::find(edges_.begin(), edges_.end(), e);
    if (at == edges_.end()) {
      all = false;
    } else {
      // Removed edges are not deleted and pass to the caller. Gates that list them still point at
      // them, so they must be unhooked there before being freed.
      edges_.erase(at);
    }
  }
  return all;
}

}  // namespace NS_ZARN
