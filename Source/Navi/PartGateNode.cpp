/*
 * Groups a part's gate-flagged triangles into nodes and ties nodes of different parts together. A
 * link is kept in four places, the lists of both gate nodes and the adjacency of both parts'
 * connection nodes, and a successful link or unlink changes all four. Links are plain pointers
 * into the parts' node vectors, so nodes are linked after their parts are built, and a rebuild
 * first takes its nodes out of the others' lists.
 */
#include "Source/Navi/PartGateNode.h"

#include <algorithm>

#include "Source/Navi/MeshQuery.h"
#include "Source/Navi/NaviMeshParts.h"
#include "Source/Navi/PartsConnection.h"

namespace NS_ZARN {

namespace {

bool Holds(const std::vector<PartGateNode*>& list, const PartGateNode* node) {
  return std::find(list.begin(), list.end(), node) != list.end();
}

bool Remove(std::vector<PartGateNode*>& list, const PartGateNode* node) {
  const auto at = std::find(list.begin(), list.end(), node);
  if (at == list.end()) return false;
  list.erase(at);
  return true;
}

// The part-connection node of the gate node's part: its block graph's entry at the part's
// index.
PartsConnectionNode* GraphNodeOf(const PartGateNode* g) {
  NaviBlockRecord* block = g && g->owner ? g->owner->GetOwner() : nullptr;
  PartsConnection* graph = block ? block->GetPartsConnection() : nullptr;
  return graph ? graph->GetNode(g->owner->GetPartIndex()) : nullptr;
}

}  // namespace

// Clears the gate links on both sides but leaves the part-connection graphs as they are;
// UnlinkPartGateNodes is what changes those.
void DetachPartGateNodes(NaviMeshParts* part) {
  for (PartGateNode& node : part->GetGateNodes()) {
    for (PartGateNode* other : node.links) Remove(other->links, &node);
    node.links.clear();
  }
}

void BuildPartGateNodes(NaviMeshParts* part) {
  std::vector<PartGateNode>& nodes = part->GetGateNodes();
  DetachPartGateNodes(part);
  nodes.clear();
  const NvmView& mesh = part->GetMesh();
  for (tl_uint32 i = 0; i < mesh.GetNodeCount(); ++i) {
    const tl_int32 t = static_cast<tl_int32>(i);
    if (!(mesh.GetFlags(t) & NvmFlag::kGate)) continue;
    const bool taken = std::any_of(nodes.begin(), nodes.end(), [t](const PartGateNode& n) {
      return std::find(n.triangles, n.triangles + n.count, t) != n.triangles + n.count;
    });
    if (taken) continue;
    PartGateNode node;
    node.owner = part;
    for (const tl_int32 g : NaviCollectFlaggedNodes(part, t, NvmFlag::kGate, 6)) {
      // A node has room for four triangles. Those of a larger patch that no node holds yet start
      // another node when the outer loop reaches them.
      if (node.count == 4) break;
      node.triangles[node.count++] = g;
    }
    nodes.push_back(node);
  }
  for (PartGateNode& node : nodes) {
    Vec4 sum = {0.0f, 0.0f, 0.0f, 0.0f};
    for (tl_int32 k = 0; k < node.count; ++k) {
      const Vec4 c = mesh.GetCentroid(node.triangles[k]);
      sum = {sum.x + c.x, sum.y + c.y, sum.z + c.z, sum.w + c.w};
    }
    // The mean in part space, then placed: the placement moves the mean once.
    const tl_float32 scale = node.count > 0 ? 1.0f / static_cast<tl_float32>(node.count) : 0.0f;
    const Vec4 mean = {sum.x * scale, sum.y * scale, sum.z * scale, 1.0f};
    node.position = NaviTransformPoint(part->GetWorldMatrix(), mean);
  }
}

bool LinkPartGateNodes(PartGateNode* a, PartGateNode* b) {
  if (!a || !b || Holds(b->links, a)) return false;
  const tl_float32 dx = a->position.x - b->position.x, dy = a->position.y - b->position.y,
                   dz = a->position.z - b->position.z;
  // Compares squares: offsets of 3 and 4 on two axes give exactly 25 and are refused. Written as a
  // negated less-than, it also refuses a position that is not a number.
  if (!(dx * dx + dy * dy + dz * dz < 25.0f)) return false;
  PartsConnectionNode* na = GraphNodeOf(a);
  PartsConnectionNode* nb = GraphNodeOf(b);
  if (!na || !nb) return false;
  // LinkParts refuses parts that are already adjacent, so one gate link at most joins a pair of
  // parts, and UnlinkPartGateNodes can drop the adjacency together with the link.
  const bool first = PartsConnection::LinkParts(nb, na);
  const bool second = PartsConnection::LinkParts(na, nb);
  if (!first || !second) return false;
  bool appended = !Holds(b->links, a);
  if (appended) b->links.push_back(a);
  const bool other = !Holds(a->links, b);
  if (other) a->links.push_back(b);
  return appended && other;
}

bool UnlinkPartGateNodes(PartGateNode* a, PartGateNode* b) {
  if (!a || !b || !Holds(a->links, b)) return false;
  PartsConnectionNode* na = GraphNodeOf(a);
  PartsConnectionNode* nb = GraphNodeOf(b);
  if (!na || !nb) return false;
  const bool first = PartsConnection::UnlinkParts(na, nb);
  const bool second = PartsConnection::UnlinkParts(nb, na);
  if (!first || !second) return false;
  const bool x = Remove(a->links, b);
  const bool y = Remove(b->links, a);
  return x && y;
}

bool UnlinkPartGateNodeFromAll(PartGateNode* a) {
  if (!a) return false;
  bool all = true;
  // Works on a copy, because each successful unlink erases an entry from a->links. The call stands
  // before `&& all` so that one failure does not skip the remaining nodes.
  const std::vector<PartGateNode*> links = a->links;
  for (PartGateNode* l : links) all = UnlinkPartGateNodes(l, a) && all;
  return all;
}

bool UnlinkAllPartGateNodes(NaviMeshParts* part) {
  bool result = false;
  for (PartGateNode& node : part->GetGateNodes()) {
    if (node.IsConnected()) result = UnlinkPartGateNodeFromAll(&node);
  }
  return result;
}

bool AnyPartGateNodeUnconnected(const std::vector<PartGateNode>& nodes) {
  return std::any_of(nodes.begin(), nodes.end(), [](const PartGateNode& n) { return !n.IsConnected(); });
}

void GatherUnconnectedPartGateNodes(std::vector<PartGateNode>& nodes, std::vector<PartGateNode*>& out) {
  // The pointers lead into the caller's vector and hold until it grows or is rebuilt; `out` is
  // appended to, not cleared.
  for (PartGateNode& n : nodes) {
    if (!n.IsConnected()) out.push_back(&n);
  }
}

}  // namespace NS_ZARN
