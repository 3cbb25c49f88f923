// One navigation mesh part placed in the world: the mesh with the part's world transform
// and its links to gates of other blocks. It is the graph the searches walk inside a part:
// every triangle is a node with three neighbour slots, one per edge. The triangle flags
// and the search filter decide which triangles a character may enter, which steps are
// allowed and what a step costs.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "Math/MathTypes.h"
#include "Source/Navi/NaviBlockRecord.h"
#include "Source/Navi/NvmView.h"
#include "Source/Navi/PartGateNode.h"
#include "Source/Navi/PathFinding.h"

namespace NS_ZARN {

class NaviMeshParts;

// What the mesh graph asks of the characters. The base answers as if there were none;
// the program installs one over its character manager.
class NaviChrLinks {
 public:
  virtual ~NaviChrLinks() {}
  // The movement permission byte of the character's think: false when there is no such
  // character, it has no think or the think has no parameter row (then no permission
  // restricts it).
  virtual bool GetThinkPermissions(tl_int32 handle, tl_uint8* bits) { return (void)handle, (void)bits, false; }
  // The permission byte of the row of the character's think parameter id (550 for a
  // character without its own data): false for no character or no row.
  virtual bool GetParamPermissions(tl_int32 handle, tl_uint8* bits) { return (void)handle, (void)bits, false; }
  // Whether the character may pass the door triangle.
  // Default: the character's door permission: a door passes when its object action does
  // not block, else when the character may open it and can operate it, but no field rule
  // gives an object action's blocking query or its can-operate test, so the permission
  // alone decides (a door-less mesh never asks).
  virtual bool CheckDoor(tl_int32 handle, const NaviMeshParts* part, tl_int32 triangle, bool permitted) {
    return (void)handle, (void)part, (void)triangle, permitted;
  }
};
void SetNaviChrLinks(NaviChrLinks* links);
NaviChrLinks& GetNaviChrLinks();

// Where a part stands: position, rotation (radians) and scale.
struct NaviPartPlacement {
  Point3 position = {0.0f, 0.0f, 0.0f};
  Point3 rotation = {0.0f, 0.0f, 0.0f};
  Point3 scale = {1.0f, 1.0f, 1.0f};
};

class NaviMeshParts : public PathFinding::IGraphStructure {
 public:
  explicit NaviMeshParts(NaviBlockRecord* owner = nullptr);
  ~NaviMeshParts() override;

  // Attaches the entry's bytes (checked and pruned; a refused entry leaves the part
  // without a mesh), places the part (no placement keeps identity matrices) and builds
  // its gate nodes.
  // False when the entry gave no mesh.
  bool Setup(const NaviPartPlacement* placement, tl_uint8* bytes, tl_uint32 size, const std::u16string& name);
  void SetPartIndex(tl_int32 index) { partIndex_ = index; }
  void SetBlockId(tl_int32 id) { blockId_ = id; }

  // Graph operations.
  tl_uint32 GetNeighborNum(tl_int32 node) override;
  tl_int32 GetNeighbor(tl_int32 node, tl_int32 index) override;
  bool IsValidNode(tl_int32 node, const PathSearchFilter* filter) override;
  bool IsValidEdge(tl_int32 to, tl_int32 from, const PathSearchFilter* filter) override;
  tl_float32 GetCost(tl_int32 from, tl_int32 to, const PathSearchFilter* filter) override;
  tl_float32 GetHeuristicCost(tl_int32 node, tl_int32 goal, const PathSearchFilter* filter) override;

  // Flag and node operations; t names no triangle when it is -1 or out of range.
  bool GetNodeFlags(tl_int32 t, tl_uint32* flags) const;
  bool TestNodeFlags(tl_int32 t, tl_uint32 mask) const;
  tl_uint32 GetCostlyBit(tl_int32 t) const;
  tl_uint32 GetDegenerateBit(tl_int32 t) const;
  // The debug display's rule: mask -1 passes all, flags 0 pass, else flags AND mask.
  bool FilterNode(tl_int32 t, tl_uint32 mask) const;
  // kind 0 sets, 1 clears, 2 toggles the mask bits; false for no triangle.
  bool ChangeNodeFlags(tl_int32 t, tl_int32 kind, tl_uint32 mask);
  // Every bank with the id; false when none has it or a bank or index was unusable
  // (the usable triangles still change).
  bool ChangeNodeBankFlags(tl_int32 entityId, tl_uint32 mask, tl_int32 kind);
  bool HasNodeBank(tl_int32 entityId) const;
  // The entity ids of the banks that hold the triangle, appended to `ids` when not in it
  // yet; the number of banks holding it.
  tl_int32 CollectNodeBankIds(tl_int32 t, std::vector<tl_int32>* ids) const;
  // One obstacle less; true when the triangle became unblocked.
  bool RemoveObstacle(tl_int32 t);
  // The occupied bit leaves the old triangle and goes to the new one.
  void MoveOccupied(tl_int32 newT, tl_int32 oldT);
  void ClearReached();
  void SetReached(tl_int32 t);
  bool AddRelatedGate(tl_int32 blockIndex, tl_int32 gateIndex);
  // The pair given by a cross-block gate; false when absent or no gate is given.
  bool RemoveRelatedGate(const std::pair<tl_int32, tl_int32>* gate);
  const std::vector<std::pair<tl_int32, tl_int32>>& GetRelatedGates() const { return relatedGates_; }
  bool GetCentroidLocal(tl_int32 t, Vec4* out) const;
  bool GetCentroidWorld(tl_int32 t, Vec4* out) const;
  void SetWorldMatrix(const Mtx34& m) { world_ = m; }

  // The weight of a triangle's flags: 1, 1.5, 2.25, 100, 150 or 225.
  static tl_float32 Weight(tl_uint32 flags);
  // The centroid distance of two triangles in part space.
  tl_float32 Distance(tl_int32 a, tl_int32 b) const;

  const NvmView& GetMesh() const { return mesh_; }
  NvmView& GetMesh() { return mesh_; }
  const Mtx34& GetWorldMatrix() const { return world_; }
  const Mtx34& GetInvWorldMatrix() const { return invWorld_; }
  tl_int32 GetPartIndex() const { return partIndex_; }
  tl_int32 GetBlockId() const { return blockId_; }
  const std::u16string& GetName() const { return name_; }
  NaviBlockRecord* GetOwner() const { return owner_; }
  std::vector<PartGateNode>& GetGateNodes() { return gateNodes_; }
  const std::vector<PartGateNode>& GetGateNodes() const { return gateNodes_; }

  tl_uint8 drawParts = 0;
  tl_uint8 drawIndices = 0;
  tl_int32 highlightIndex = -1;

 private:
  NaviBlockRecord* owner_;
  tl_int32 partIndex_ = -1;
  tl_int32 blockId_ = 0;
  NvmView mesh_;
  Mtx34 world_;
  Mtx34 invWorld_;
  std::vector<PartGateNode> gateNodes_;
  std::vector<std::pair<tl_int32, tl_int32>> relatedGates_;
  std::u16string name_;
};

// Part space <-> world space with a part's matrices (column vectors, translation in
// column 3).
Vec4 NaviTransformPoint(const Mtx34& m, const Vec4& p);
Vec4 NaviTransformDirection(const Mtx34& m, const Vec4& d);

}  // namespace NS_ZARN
