// The gate graph of a block, built from its MCG file: gates where the mesh of one part
// passes into another, joined by edges that run across one mesh part each with a cost.
// Long routes are searched over the gates; before an edge is taken the mesh search checks
// that its two gates are really joined on the edge's part, remembering the answer in the
// block's valid-path cache. Gates made at run time between blocks (dynamic gates) and their
// edges live in the same vectors.
//
// MCG (version 1): a 24-byte header (version, a word, node count and offset, edge count
// and offset), gate records of 32 bytes (link count, position, node-link and edge-link
// offsets, MCP entry) and edge records of 36 (two gates with their endpoint triangle lists,
// the mesh part and the cost), read in place after a check of every array.
#pragma once

#include <utility>
#include <vector>

#include "Math/MathTypes.h"
#include "Source/Navi/GateValidPathCache.h"
#include "Source/Navi/NaviBlockRecord.h"
#include "Source/Navi/NaviWorld.h"
#include "Source/Navi/PathFinding.h"

namespace NS_ZARN {

struct PartGateNode;
struct GateEdge;

class McgView {
 public:
  static constexpr tl_uint32 kVersion = 1;
  static constexpr tl_uint32 kNodeSize = 32;
  static constexpr tl_uint32 kEdgeSize = 36;
  // The reason the file cannot be read, or null when it is sound.
  static const char* Check(const tl_uint8* bytes, tl_uint32 size);
  McgView() = default;
  McgView(const tl_uint8* bytes, tl_uint32 size) : bytes_(bytes), size_(size) {}
  tl_uint32 GetNodeCount() const { return bytes_ ? Word(8) : 0; }
  tl_uint32 GetEdgeCount() const { return bytes_ ? Word(16) : 0; }
  tl_uint32 GetLinkCount(tl_uint32 node) const { return Word(Node(node)); }
  Vec4 GetPosition(tl_uint32 node) const;
  tl_uint32 GetNodeLink(tl_uint32 node, tl_uint32 k) const { return Word(Word(Node(node) + 16) + 4 * k); }
  tl_uint32 GetEdgeLink(tl_uint32 node, tl_uint32 k) const { return Word(Word(Node(node) + 20) + 4 * k); }
  tl_int32 GetMcpEntry(tl_uint32 node) const { return static_cast<tl_int32>(Word(Node(node) + 24)); }
  tl_uint32 GetEdgeGate(tl_uint32 edge, int side) const { return Word(Edge(edge) + (side ? 12 : 0)); }
  tl_uint32 GetEndpointCount(tl_uint32 edge, int side) const { return Word(Edge(edge) + (side ? 16 : 4)); }
  tl_int32 GetEndpoint(tl_uint32 edge, int side, tl_uint32 k) const {
    return static_cast<tl_int32>(Word(Word(Edge(edge) + (side ? 20 : 8)) + 4 * k));
  }
  tl_uint32 GetMeshPart(tl_uint32 edge) const { return Word(Edge(edge) + 24); }
  tl_float32 GetCost(tl_uint32 edge) const;

 private:
  tl_uint32 Word(tl_uint32 at) const;
  tl_uint32 Node(tl_uint32 i) const { return Word(12) + i * kNodeSize; }
  tl_uint32 Edge(tl_uint32 i) const { return Word(20) + i * kEdgeSize; }
  const tl_uint8* bytes_ = nullptr;
  tl_uint32 size_ = 0;
};

struct GateNode {
  tl_uint8 dynamic = 0;
  tl_int32 record = -1;  // the MCG gate, -1 for dynamic and dummy gates
  PartGateNode* ends[2] = {nullptr, nullptr};
  tl_int32 id = 0;
  tl_uint8 flags = 0;  // bit 0 dummy
  std::vector<GateNode*> linked;
  std::vector<GateEdge*> edges;  // edge k joins this gate and linked gate k
  tl_int32 nodeIndex = -1;
  tl_int32 blockIndex = -1;
  std::pair<tl_int32, tl_int32> parts[2] = {{-1, -1}, {-1, -1}};

  bool IsDummy() const { return (flags & 1) != 0; }
  // The first unset pair takes it; the second only for another part index.
  bool SetPart(tl_int32 block, tl_int32 part);
  bool TouchesPart(tl_int32 part) const { return parts[0].second == part || parts[1].second == part; }
};

struct GateEdge {
  tl_int32 record = -1;  // the MCG edge, -1 for run-time edges
  GateNode* gates[2] = {nullptr, nullptr};
  tl_float32 linkCost = 0.0f;
  tl_float32 floodCost = 0.0f;
  tl_int32 blockIndex = -1;
  tl_int32 meshPart = -1;
  tl_int16 edgeIndex = -1;

  void SetCost(tl_float32 cost) { linkCost = floodCost = cost; }
};

class NaviMeshParts;

class GateConnection : public PathFinding::IGraphStructure {
 public:
  // The cost a run-time edge keeps when no mesh path joins its gates.
  static constexpr tl_float32 kUnjoinedCost = 99999.0f;

  explicit GateConnection(NaviBlockRecord* owner = nullptr);
  ~GateConnection() override;
  GateConnection(const GateConnection&) = delete;
  GateConnection& operator=(const GateConnection&) = delete;

  // Builds the gates, edges, links and the cache; false for a file that cannot be read
  // (nothing is built, with one trace) or any inconsistency.
  bool Build(const tl_uint8* bytes, tl_uint32 size);

  tl_uint32 GetNeighborNum(tl_int32 node) override;
  tl_int32 GetNeighbor(tl_int32 node, tl_int32 index) override;
  bool IsValidEdge(tl_int32 to, tl_int32 from, const PathSearchFilter* filter) override;
  tl_float32 GetCost(tl_int32 from, tl_int32 to, const PathSearchFilter* filter) override;
  tl_float32 GetHeuristicCost(tl_int32 node, tl_int32 goal, const PathSearchFilter* filter) override;

  Vec4 GetGatePosition(const GateNode* gate) const;
  bool GetGatePosition(tl_int32 index, Vec4* out) const;
  static GateEdge* FindEdge(const GateNode* gate, const GateNode* other);
  // The triangles of the gate's end of the edge (nothing when the gate is not one of its
  // two); the first of them, or -1.
  void GetEndpoints(const GateEdge* edge, const GateNode* gate, std::vector<tl_int32>& out) const;
  tl_int32 GetFirstEndpoint(const GateEdge* edge, int side) const;
  // A run-time edge's cost from a mesh search between its first endpoints; 99999 in both
  // costs when none joins them.
  bool RecomputeEdgeCost(GateEdge* edge) const;
  // The mesh part an edge runs on, or null.
  NaviMeshParts* GetEdgeMeshPart(const GateEdge* edge) const;
  static bool Link(GateNode* gate, GateEdge* edge, GateNode* other);
  static bool Unlink(GateNode* gate, GateNode* other);
  bool UnregisterDynamicGates(const GateEdge* edge) const;
  // Removes every listed gate (its first occurrence) from the vector; true when all were there.
  static bool RemoveGates(const std::vector<GateNode*>& gates, std::vector<GateNode*>& from);
  bool ReplaceByDummies(const std::vector<GateNode*>& gates);
  // After the block's parts are set up: every gate into the related-gate lists of the
  // parts its edges run on (and its own MCP part).
  void RegisterGatesWithParts();
  bool CollectGatesOfPart(const NaviMeshParts* part, std::vector<GateNode*>& out) const;
  void InvalidateGatePairs(const NaviMeshParts* part, const NaviMeshParts* listing);
  tl_int32 GetMcpEntry(const GateNode* gate) const;

  // A gate made at run time between two parts' gate nodes of different blocks.
  static GateNode* MakeDynamicGate(PartGateNode* first, PartGateNode* second, tl_int32 blockIndex);
  // Adds a dynamic gate: one with the same id replaces that gate at its place and keeps its
  // node index, otherwise it is appended. Takes the gate.
  GateNode* AddDynamicGate(GateNode* gate);
  // Adds a run-time edge (the graph owns it).
  GateEdge* AddEdge(GateEdge* edge);
  // Takes the listed edges out of the edge list (the caller frees them); true when all
  // were there.
  bool RemoveEdges(const std::vector<GateEdge*>& edges);

  tl_int32 GetGateCount() const { return static_cast<tl_int32>(gates_.size()); }
  tl_int32 GetEdgeCount() const { return static_cast<tl_int32>(edges_.size()); }
  GateNode* GetGate(tl_int32 i) const;
  GateEdge* GetEdge(tl_int32 i) const;
  GateValidPathCacheDb* GetCache() const { return cache_; }
  tl_int32 GetBlockIndex() const { return owner_ ? owner_->GetBlockIndex() : -1; }
  tl_int32 selectedGate = -1;

 private:
  void Forget(const GateNode* gate);
  NaviBlockRecord* owner_;
  McgView mcg_;
  std::vector<GateNode*> gates_;
  std::vector<GateEdge*> edges_;
  GateValidPathCacheDb* cache_ = nullptr;
};

}  // namespace NS_ZARN
