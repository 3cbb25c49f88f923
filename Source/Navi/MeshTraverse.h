// A breadth-first flood over a graph, ring by ring from a start node, calling a work for
// every node it reaches; the work ends the flood by answering true. Membership tests are
// linear scans, so floods are for small neighbourhoods (a few rounds, or an early stop).
#pragma once

#include <vector>

#include "Source/Navi/PathFinding.h"

namespace NS_ZARN {

class MeshTraverseWorkBase {
 public:
  virtual ~MeshTraverseWorkBase() {}
  virtual bool DebugVisit(tl_int32 value, tl_int32 node) { return (void)value, (void)node, true; }
  virtual bool Visit(PathFinding::IGraphStructure* graph, tl_int32 node) { return (void)graph, (void)node, true; }
};

class MeshTraverse {
 public:
  MeshTraverse(PathFinding::IGraphStructure* graph, MeshTraverseWorkBase* work) : graph_(graph), work_(work) {}
  virtual ~MeshTraverse() {}
  // The work's Visit; true without a work.
  virtual bool VisitNode(tl_int32 node);
  // Floods from `start` for `rounds` rings (a negative count has no limit). Nothing
  // happens without a work.
  void Traverse(tl_int32 start, tl_int32 rounds);
  // One ring; true means stop (the work asked to, or the flood ran out).
  bool ExpandRound();
  const std::vector<tl_int32>& GetVisited() const { return visited_; }
  const std::vector<tl_int32>& GetFrontier() const { return frontier_; }

 protected:
  PathFinding::IGraphStructure* graph_;
  std::vector<tl_int32> visited_;
  std::vector<tl_int32> frontier_;
  MeshTraverseWorkBase* work_;
};

// Asks the work's DebugVisit with its value instead of Visit.
class DbgMeshTraverseModifier : public MeshTraverse {
 public:
  DbgMeshTraverseModifier(PathFinding::IGraphStructure* graph, MeshTraverseWorkBase* work, tl_int32 value)
      : MeshTraverse(graph, work), value_(value) {}
  bool VisitNode(tl_int32 node) override;

 private:
  tl_int32 value_;
};

}  // namespace NS_ZARN
