/*
 * Runs a ring-by-ring flood in which each round visits the whole frontier and then builds the next
 * one from its valid neighbours.
 */
#include "Source/Navi/MeshTraverse.h"

#include <algorithm>

namespace NS_ZARN {

namespace {
bool Contains(const std::vector<tl_int32>& list, tl_int32 node) {
  return std::find(list.begin(), list.end(), node) != list.end();
}
}  // namespace

bool MeshTraverse::VisitNode(tl_int32 node) { return work_ ? work_->Visit(graph_, node) : true; }

bool DbgMeshTraverseModifier::VisitNode(tl_int32 node) { return work_ ? work_->DebugVisit(value_, node) : true; }

void MeshTraverse::Traverse(tl_int32 start, tl_int32 rounds) {
  if (!work_) return;
  frontier_.assign(1, start);
  visited_.clear();
  // One round visits just the start, two add its direct neighbours.
  for (tl_int32 i = 0; i < rounds || rounds < 0; ++i) {
    if (ExpandRound()) break;
  }
}

bool MeshTraverse::ExpandRound() {
  for (const tl_int32 node : frontier_) {
    // The stopping node is not added to visited_.
    if (VisitNode(node)) return true;
    visited_.push_back(node);
  }
  const std::vector<tl_int32> ring = std::move(frontier_);
  frontier_.clear();
  const PathSearchFilter filter;
  if (graph_) {
    for (const tl_int32 n : ring) {
      const tl_uint32 count = graph_->GetNeighborNum(n);
      for (tl_uint32 i = 0; i < count; ++i) {
        const tl_int32 m = graph_->GetNeighbor(n, static_cast<tl_int32>(i));
        // The start never passes this check, so a work has to cope with an invalid one itself.
        if (!graph_->IsValidNode(m, &filter)) continue;
        // Checking both lists keeps a node shared by two neighbours from being visited twice.
        if (Contains(visited_, m) || Contains(frontier_, m)) continue;
        frontier_.push_back(m);
      }
    }
  }
  return frontier_.empty();
}

}  // namespace NS_ZARN
