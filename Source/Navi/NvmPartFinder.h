// Locators over the loaded navigation meshes. The part finder answers on which navigation
// mesh part, and on which triangle of it, a position lies, and which gate is best to aim
// for from there: it searches outwards from a hint part through adjacent parts and the
// parts that gate edges join, instead of testing every part of every block. The node bank
// locator gives the centres of a part's node banks, so that a door finds the bank it
// controls.
#pragma once

#include <set>
#include <vector>

#include "Math/MathTypes.h"
#include "Source/Navi/NvmView.h"
#include "Source/Navi/PathSearchTypes.h"

namespace NS_ZARN {

class NaviMeshParts;
struct GateNode;
struct GateEdge;

class NvmPartFinder {
 public:
  // Runs the query; part, triangle and gate hold the answer.
  void Run();
  void Reset();

  NaviMeshParts* part = nullptr;
  tl_int32 triangle = -1;
  GateNode* gate = nullptr;
  tl_float32 radius = 1.0f;
  tl_float32 height = 1.0f;
  Vec4 position = {0.0f, 0.0f, 0.0f, 1.0f};
  tl_int32 blockIndex = -1;
  tl_uint8 gatesOff = 0;
  Vec4 previousPosition = {0.0f, 0.0f, 0.0f, 1.0f};
  tl_uint8 usePrevious = 0;
  tl_int32 groundRef = -1;
  tl_int32 blockRestriction = -1;
  NaviMeshParts* hint = nullptr;
  tl_int32 handle = -1;
  tl_uint32 cacheMask = 0;
  tl_uint8 probeFromPosition = 1;
  tl_uint8 probe = 0;
  tl_uint8 verify = 0;
  tl_float32 bestDistance = 3.4028235e38f;
  tl_float32 bestGateValue = 3.4028235e38f;
  NaviMeshParts* gatelessPart = nullptr;
  GateNode* gatelessGate = nullptr;
  const PathSearchFilter* filter = nullptr;

  // The mesh part of a block's part entry; null outside the restriction or the indices.
  NaviMeshParts* GetEdgeEndPart(tl_int32 block, tl_int32 partIndex) const;

 private:
  void Fallback();
  void Expand(NaviMeshParts* p);
  void VisitEdge(const GateEdge* e);
  void Query(NaviMeshParts* p, GateNode* g);
  void Candidates(const GateEdge* e);
  void QueryGateParts(const GateEdge* e);
  bool Probe(NaviMeshParts* p, tl_int32 target, tl_float32* cost) const;
  bool CapsuleHolds(tl_float32 r) const;
  tl_int32 Nearest(NaviMeshParts* p, const Vec4& at, tl_float32* d2) const;

  std::set<const NaviMeshParts*> queried_;
  std::set<const GateEdge*> visited_;
  std::set<const NaviMeshParts*> expanded_;
};

// The gate edges that run on a part: through its related gates, each edge once.
void NaviGatherPartEdges(const NaviMeshParts* part, std::vector<const GateEdge*>& out);
// The parts adjacent to a part in its block's part-connection graph (of any block).
void NaviAdjacentParts(const NaviMeshParts* part, std::vector<NaviMeshParts*>& out);

struct alignas(16) NodeBankCentre {
  Vec4 centre;
  NvmBank bank;
};
// One centre per node bank of the part's mesh; true when any was appended.
bool NaviCollectNodeBankCentres(const NaviMeshParts* part, std::vector<NodeBankCentre>& out);
// The bank whose centre is nearest, or null when none lies within `limit`.
const NodeBankCentre* NaviNearestNodeBank(const std::vector<NodeBankCentre>& list, const Vec4& p, tl_float32 limit);

}  // namespace NS_ZARN
