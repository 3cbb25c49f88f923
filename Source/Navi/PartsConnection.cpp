/*
 * Builds a graph of a block's mesh parts from its connection file and answers where a position
 * lies and which parts can be reached. Build checks the bytes through McpView, makes a node per
 * entry, resolves the links and grows the block box; the position and radius queries then work on
 * boxes alone. The neighbour and cost methods present the graph by node index. LinkParts and
 * UnlinkParts change the adjacency later, also towards other blocks. CollectReachableParts floods
 * over gate edges instead, keeping the lowest cost per part and per edge.
 */
#include "Source/Navi/PartsConnection.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>

#include "ClassLibrary/Core/System/TLTrace.h"
#include "Source/Navi/NvmView.h"
#include "Math/OverlapTest.h"
#include "Source/Navi/GateConnection.h"
#include "Source/Navi/MeshPositionTracker.h"
#include "Source/Navi/MeshQuery.h"
#include "Source/Navi/NaviMeshParts.h"
#include "Source/Navi/NvmPartFinder.h"
#include "Source/Navi/PathSearch.h"

namespace NS_ZARN {

namespace {

bool BoxValid(const Aabb& b) {
  return b.maximum.x >= b.minimum.x && b.maximum.y >= b.minimum.y && b.maximum.z >= b.minimum.z;
}

bool Inside(const Aabb& b, const Vec4& p) {
  return p.x >= b.minimum.x && p.x <= b.maximum.x && p.y >= b.minimum.y && p.y <= b.maximum.y &&
         p.z >= b.minimum.z && p.z <= b.maximum.z;
}

// Reaches 1 below and 1 above the point, so that a position slightly over or under a flat box
// still meets it.
Segment VerticalSegment(const Vec4& p) {
  Segment s;
  s.origin = {p.x, p.y - 1.0f, p.z, 1.0f};
  s.direction = {0.0f, 2.0f, 0.0f, 0.0f};
  return s;
}

}  // namespace

const char* McpView::Check(const tl_uint8* bytes, tl_uint32 size) {
  if (!bytes || size < 16) return "the file is shorter than its header";
  if (NaviReadU32(bytes, 0) != kVersion) return "the version is not 2";
  const tl_uint64 count = NaviReadU32(bytes, 8);
  const tl_uint64 at = NaviReadU32(bytes, 12);
  if (count > 0 && (at == 0 || at + count * kEntrySize > size)) return "the part entries lie outside the file";
  for (tl_uint64 i = 0; i < count; ++i) {
    const tl_uint32 e = static_cast<tl_uint32>(at + i * kEntrySize);
    const tl_uint64 links = NaviReadU32(bytes, e + 8);
    const tl_uint64 linkAt = NaviReadU32(bytes, e + 12);
    if (links > 0 && linkAt + links * 4 > size) return "a part's link list lies outside the file";
  }
  return nullptr;
}

// The accessors that take an entry do no bounds checks; they rely on Check having passed and on
// `entry` being below GetEntryCount.
tl_uint32 McpView::Word(tl_uint32 at) const { return NaviReadU32(bytes_, at); }
tl_uint32 McpView::GetEntryCount() const { return bytes_ ? Word(8) : 0; }
tl_uint32 McpView::GetPartIndex(tl_uint32 entry) const { return Word(Entry(entry) + 4); }
tl_uint32 McpView::GetLinkCount(tl_uint32 entry) const { return Word(Entry(entry) + 8); }
// The inner read fetches the offset of the entry's link list, the outer one its k-th word, which
// Build takes as an entry number, not as a part index.
tl_uint32 McpView::GetLink(tl_uint32 entry, tl_uint32 k) const { return Word(Word(Entry(entry) + 12) + 4 * k); }

Aabb McpView::GetBox(tl_uint32 entry) const {
  Aabb box;
  tl_float32 f[6];
  std::memcpy(f, bytes_ + Entry(entry) + 16, sizeof f);
  box.minimum = {f[0], f[1], f[2], 1.0f};
  box.maximum = {f[3], f[4], f[5], 1.0f};
  return box;
}

PartsConnection::PartsConnection(NaviBlockRecord* owner) : owner_(owner) {
  // A minimum above the maximum marks a box that holds nothing yet: BoxValid fails, Build takes
  // the first entry's box as it is, and ContainsPoint answers false.
  blockBox_.minimum = {1.0f, 1.0f, 1.0f, 1.0f};
  blockBox_.maximum = {-1.0f, -1.0f, -1.0f, 1.0f};
}

PartsConnection::~PartsConnection() {
  // The graph owns its nodes. Neighbours in other graphs hold plain pointers to them, which have
  // to be unlinked before.
  for (PartsConnectionNode* node : nodes_) delete node;
}

// Returns false with nothing built when the bytes are missing or refused, but also false with the
// graph filled in when a node could not be allocated or all links of a node led nowhere. Nodes are
// appended, so one object takes one Build.
bool PartsConnection::Build(const tl_uint8* bytes, tl_uint32 size) {
  if (!bytes) return false;
  if (const char* why = McpView::Check(bytes, size)) {
    TLTrace("part connections: nothing built, %s\n", why);
    return false;
  }
  mcp_ = McpView(bytes, size);
  bool missing = false, unlinked = false;
  const tl_uint32 count = mcp_.GetEntryCount();
  for (tl_uint32 i = 0; i < count; ++i) {
    PartsConnectionNode* node = new (std::nothrow) PartsConnectionNode();
    if (!node) {
      missing = true;
      continue;
    }
    node->owner = owner_;
    node->entry = i;
    node->box = mcp_.GetBox(i);
    node->index = static_cast<tl_int32>(i);
    node->partIndex = mcp_.GetPartIndex(i);
    nodes_.push_back(node);
  }
  // A second pass, because a link may name an entry that comes later. Targets past the end are
  // dropped; a node that had links and kept none makes the result false.
  for (PartsConnectionNode* node : nodes_) {
    const tl_uint32 links = mcp_.GetLinkCount(node->entry);
    for (tl_uint32 k = 0; k < links; ++k) {
      const tl_uint32 to = mcp_.GetLink(node->entry, k);
      if (to < nodes_.size() && nodes_[to]) node->adjacent.push_back(nodes_[to]);
    }
    if (links > 0 && node->adjacent.empty()) unlinked = true;
  }
  for (tl_uint32 i = 0; i < count; ++i) {
    const Aabb b = mcp_.GetBox(i);
    if (!BoxValid(blockBox_)) {
      blockBox_ = b;
    } else {
      blockBox_.minimum = {std::min(blockBox_.minimum.x, b.minimum.x), std::min(blockBox_.minimum.y, b.minimum.y),
                           std::min(blockBox_.minimum.z, b.minimum.z), 1.0f};
      blockBox_.maximum = {std::max(blockBox_.maximum.x, b.maximum.x), std::max(blockBox_.maximum.y, b.maximum.y),
                           std::max(blockBox_.maximum.z, b.maximum.z), 1.0f};
    }
  }
  return !missing && !unlinked;
}

PartsConnectionNode* PartsConnection::GetNode(tl_int32 i) const {
  return i >= 0 && i < GetNodeCount() ? nodes_[static_cast<std::size_t>(i)] : nullptr;
}

tl_uint32 PartsConnection::GetNeighborNum(tl_int32 node) {
  const PartsConnectionNode* n = GetNode(node);
  return n ? static_cast<tl_uint32>(n->adjacent.size()) : 0;
}

tl_int32 PartsConnection::GetNeighbor(tl_int32 node, tl_int32 i) {
  const PartsConnectionNode* n = GetNode(node);
  if (!n || i < 0 || static_cast<std::size_t>(i) >= n->adjacent.size() || !n->adjacent[static_cast<std::size_t>(i)]) {
    return -1;
  }
  return n->adjacent[static_cast<std::size_t>(i)]->index;
}

// Straight distance between the box centres; the filter plays no part. Boxes spanning 0 to 4 and 6
// to 10 on x, alike on y and z, have centres 2 and 8 and cost 6.
tl_float32 PartsConnection::GetCost(tl_int32 from, tl_int32 to, const PathSearchFilter*) {
  const PartsConnectionNode* a = GetNode(from);
  const PartsConnectionNode* b = GetNode(to);
  if (!a || !b) return PathFinding::kNoCost;
  const tl_float32 dx = (a->box.minimum.x + a->box.maximum.x) * 0.5f - (b->box.minimum.x + b->box.maximum.x) * 0.5f;
  const tl_float32 dy = (a->box.minimum.y + a->box.maximum.y) * 0.5f - (b->box.minimum.y + b->box.maximum.y) * 0.5f;
  const tl_float32 dz = (a->box.minimum.z + a->box.maximum.z) * 0.5f - (b->box.minimum.z + b->box.maximum.z) * 0.5f;
  return std::sqrt(dx * dx + dy * dy + dz * dz);
}

// The first box in entry order that the vertical segment meets wins, even where boxes overlap.
// Otherwise the part with the nearest box centre is taken, so -1 comes back only from a graph
// without nodes.
tl_int32 PartsConnection::FindPartAt(const Vec4& p) const {
  const Segment s = VerticalSegment(p);
  for (const PartsConnectionNode* node : nodes_) {
    if (TestSegmentAabb(&s, &node->box)) return node->index;
  }
  tl_int32 best = -1;
  tl_float32 bestD = 0.0f;
  for (const PartsConnectionNode* node : nodes_) {
    const tl_float32 dx = (node->box.minimum.x + node->box.maximum.x) * 0.5f - p.x;
    const tl_float32 dy = (node->box.minimum.y + node->box.maximum.y) * 0.5f - p.y;
    const tl_float32 dz = (node->box.minimum.z + node->box.maximum.z) * 0.5f - p.z;
    const tl_float32 dw = 1.0f - p.w;
    const tl_float32 d = dx * dx + dy * dy + dz * dz + dw * dw;
    if (best == -1 || d < bestD) best = node->index, bestD = d;
  }
  return best;
}

// Tries the current part first, so a position where boxes overlap stays with it rather than
// switching to an earlier entry; then its neighbours, then the whole graph. An unknown `current`
// such as -1 goes straight to the full search.
tl_int32 PartsConnection::FindPartFrom(tl_int32 current, const Vec4& p) const {
  if (const PartsConnectionNode* node = GetNode(current)) {
    const Segment s = VerticalSegment(p);
    if (TestSegmentAabb(&s, &node->box)) return node->index;
    for (const PartsConnectionNode* next : node->adjacent) {
      if (next && TestSegmentAabb(&s, &next->box)) return next->index;
    }
  }
  return FindPartAt(p);
}

// Tests the point itself, without the vertical reach of FindPartAt; borders count as inside. The
// block box encloses the part boxes and so rejects distant points without a loop.
bool PartsConnection::ContainsPoint(const Vec4& p) const {
  if (!BoxValid(blockBox_) || !Inside(blockBox_, p)) return false;
  return std::any_of(nodes_.begin(), nodes_.end(), [&p](const PartsConnectionNode* n) { return Inside(n->box, p); });
}

// Changes one direction only; a two-way link takes a second call with the arguments swapped. False
// means that nothing was added, because the node is null or the neighbour is already there.
bool PartsConnection::LinkParts(PartsConnectionNode* node, PartsConnectionNode* other) {
  if (!node || std::find(node->adjacent.begin(), node->adjacent.end(), other) != node->adjacent.end()) return false;
  node->adjacent.push_back(other);
  return true;
}

bool PartsConnection::UnlinkParts(PartsConnectionNode* node, PartsConnectionNode* other) {
  if (!node) return false;
  const auto at = std::find(node->adjacent.begin(), node->adjacent.end(), other);
  if (at == node->adjacent.end()) return false;
  node->adjacent.erase(at);
  return true;
}

void PartsConnection::CollectPartsInRadius(const Vec4& centre, tl_float32 radius,
                                           std::vector<PartsConnectionNode*>& out) const {
  Sphere s;
  s.x = centre.x, s.y = centre.y, s.z = centre.z, s.w = radius;
  for (PartsConnectionNode* node : nodes_) {
    if (TestSphereAabb(&s, &node->box)) out.push_back(node);
  }
}

namespace {

// Adds the key or lowers its cost; whether either happened.
template <class Key>
bool InsertCost(std::map<Key, tl_float32>& costs, Key key, tl_float32 cost) {
  const auto at = costs.find(key);
  if (at == costs.end()) {
    costs.emplace(key, cost);
    return true;
  }
  // An equal cost reports no change, so the flood does not follow the same edge again for it.
  if (cost < at->second) {
    at->second = cost;
    return true;
  }
  return false;
}

// The part-connection node of a block's mesh part.
PartsConnectionNode* NodeOfPart(tl_int32 block, tl_int32 part) {
  NaviBlockRecord* record = NaviFindBlock(block);
  PartsConnection* graph = record ? record->GetPartsConnection() : nullptr;
  NaviMeshParts* mesh = record && part >= 0 && part < record->GetMeshPartCount() ? record->GetMeshPart(part) : nullptr;
  return graph && mesh ? graph->GetNode(mesh->GetPartIndex()) : nullptr;
}

// The flood over gate edges from one edge reached with cost b. The depth bound only keeps a
// damaged graph from recursing without end.
void ContinueFromEdge(const GateEdge* e, tl_float32 b, tl_float32 budget, std::map<PartsConnectionNode*, tl_float32>& parts,
                      std::map<const GateEdge*, tl_float32>& edges, int depth) {
  if (depth > 256) return;
  for (const GateNode* g : e->gates) {
    if (!g) continue;
    NaviBlockRecord* block = NaviFindBlock(g->blockIndex);
    const GateConnection* graph = block ? block->GetGateConnection() : nullptr;
    const tl_int32 entry = graph ? graph->GetMcpEntry(g) : -1;
    if (!g->dynamic && entry != -1 && budget > b) {
      if (PartsConnectionNode* n = NodeOfPart(g->blockIndex, entry)) InsertCost(parts, n, b);
    }
    for (const GateNode* h : g->linked) {
      const GateEdge* f = GateConnection::FindEdge(g, h);
      if (!f) continue;
      // The part that f runs on gets b, without f's own flood cost, while f gets the sum. With
      // budget 20 and b 11, an f of cost 8 puts its part at 11 and goes on with 19; from there an
      // edge of cost 3 puts its part at 19, is stored at 22 and goes no further.
      const tl_float32 k = f->floodCost + b;
      if (!InsertCost(edges, f, k)) continue;
      if (PartsConnectionNode* n = NodeOfPart(f->blockIndex, f->meshPart)) InsertCost(parts, n, b);
      if (budget > k) ContinueFromEdge(f, k, budget, parts, edges, depth + 1);
    }
  }
}

}  // namespace

// `start` must be a node of this graph, since its mesh is looked up through owner_, and the
// agent's triangle is taken as one of that mesh. Entries already in `partCosts` stay and can only
// be lowered. A direct neighbour whose cost equals the budget is left out.
void PartsConnection::CollectReachableParts(PartsConnectionNode* start, tl_float32 budget, const Vec4& position,
                                            const MeshPositionTracker* agent,
                                            std::map<PartsConnectionNode*, tl_float32>& partCosts) const {
  if (!start) return;
  InsertCost(partCosts, start, 0.0f);
  NaviMeshParts* startMesh = GetNodeMesh(start);
  std::map<const GateEdge*, tl_float32> edges;
  for (PartsConnectionNode* p : start->adjacent) {
    if (!p) continue;
    // The cheapest mesh path inside the start part to a gate that joins it with p.
    tl_float32 a = PathFinding::kNoCost;
    if (startMesh) {
      for (const auto& [blockIndex, gateIndex] : startMesh->GetRelatedGates()) {
        NaviBlockRecord* block = NaviFindBlock(blockIndex);
        const GateConnection* graph = block ? block->GetGateConnection() : nullptr;
        const GateNode* gate = graph ? graph->GetGate(gateIndex) : nullptr;
        if (!gate || !gate->TouchesPart(static_cast<tl_int32>(p->partIndex))) continue;
        // Without an agent on a triangle a joining gate costs 0, so a neighbour with such a gate
        // is reached by any budget above 0.
        tl_float32 cost = 0.0f;
        if (agent && agent->triangle != -1) {
          MeshNodeQuery q;
          q.position = graph->GetGatePosition(gate);
          q.position.w = 1.0f;
          q.radius = agent->radius;
          q.height = agent->height;
          PathSearchRequest r;
          r.graph = startMesh;
          r.start = agent->triangle;
          r.goal = NaviFindNearestNode(q, startMesh, nullptr, nullptr);
          r.filter.ignoreRestrictions = 1;
          r.filter.plainDistance = 1;
          // A returned result is released whatever its code; only code 1 lets its cost count.
          if (PathSearchResult* result = RequestPathSearch(r)) {
            if (result->code == 1) cost = result->cost;
            result->Release();
          }
        }
        a = std::min(a, cost);
      }
    }
    (void)position;
    if (budget > a) InsertCost(partCosts, p, a);
    // The gate edges on p's mesh that touch the start part.
    NaviMeshParts* mesh = p->owner && static_cast<tl_int64>(p->partIndex) < p->owner->GetMeshPartCount()
                              ? p->owner->GetMeshPart(static_cast<tl_int32>(p->partIndex))
                              : nullptr;
    // The mesh was fetched through p's own owner because a neighbour may belong to another block,
    // whereas GetNodeMesh looks in this graph's block.
    std::vector<const GateEdge*> onP;
    NaviGatherPartEdges(mesh, onP);
    for (const GateEdge* e : onP) {
      const bool touches = (e->gates[0] && e->gates[0]->TouchesPart(start->index)) ||
                           (e->gates[1] && e->gates[1]->TouchesPart(start->index));
      if (!touches) continue;
      const tl_float32 k = e->floodCost + a;
      if (budget > k && InsertCost(edges, e, k)) ContinueFromEdge(e, k, budget, partCosts, edges, 0);
    }
  }
}

NaviMeshParts* PartsConnection::GetNodeMesh(const PartsConnectionNode* node) const {
  // The unsigned index is widened before the comparison, so a value above the signed 32-bit range
  // is refused instead of turning negative.
  if (!node || !owner_ || static_cast<tl_int64>(node->partIndex) >= owner_->GetMeshPartCount()) return nullptr;
  return owner_->GetMeshPart(static_cast<tl_int32>(node->partIndex));
}

}  // namespace NS_ZARN
