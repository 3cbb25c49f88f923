// The coarse graph of a block's navigation mesh parts, built from the block's MCP file: one
// node per part entry (the part's box) linked to the parts it touches. A search over it
// finds the order of parts to cross; it also finds the part at a position (the background
// reading asks which part it stands in) and the parts a sphere touches.
//
// MCP (version 2): a 16-byte header (version, a word, entry count, entry offset) and
// entries of 40 bytes (a word, the part index, link count and offset, box minimum and
// maximum), read in place through their offsets after a check of every array against the
// file's size.
#pragma once

#include <map>
#include <vector>

#include "Math/Primitives.h"
#include "Source/Navi/NaviBlockRecord.h"
#include "Source/Navi/PathFinding.h"

namespace NS_ZARN {

class McpView {
 public:
  static constexpr tl_uint32 kVersion = 2;
  static constexpr tl_uint32 kEntrySize = 40;
  // The reason the file cannot be read, or null when it is sound.
  static const char* Check(const tl_uint8* bytes, tl_uint32 size);
  McpView() = default;
  McpView(const tl_uint8* bytes, tl_uint32 size) : bytes_(bytes), size_(size) {}
  tl_uint32 GetEntryCount() const;
  tl_uint32 GetPartIndex(tl_uint32 entry) const;
  tl_uint32 GetLinkCount(tl_uint32 entry) const;
  tl_uint32 GetLink(tl_uint32 entry, tl_uint32 k) const;
  Aabb GetBox(tl_uint32 entry) const;

 private:
  tl_uint32 Word(tl_uint32 at) const;
  tl_uint32 Entry(tl_uint32 entry) const { return Word(12) + entry * kEntrySize; }
  const tl_uint8* bytes_ = nullptr;
  tl_uint32 size_ = 0;
};

struct PartsConnectionNode {
  NaviBlockRecord* owner = nullptr;
  std::vector<PartsConnectionNode*> adjacent;
  tl_uint32 entry = 0;
  Aabb box;
  tl_int32 index = -1;
  tl_uint32 partIndex = 0;
  tl_uint8 layoutValue[16] = {};
  std::vector<void*> extra;
};

class PartsConnection : public PathFinding::IGraphStructure {
 public:
  explicit PartsConnection(NaviBlockRecord* owner = nullptr);
  ~PartsConnection() override;
  PartsConnection(const PartsConnection&) = delete;
  PartsConnection& operator=(const PartsConnection&) = delete;

  // Builds the nodes and links; false for a file that cannot be read (nothing is built,
  // with one trace), a missing entry or a node whose links all failed.
  bool Build(const tl_uint8* bytes, tl_uint32 size);

  tl_uint32 GetNeighborNum(tl_int32 node) override;
  tl_int32 GetNeighbor(tl_int32 node, tl_int32 index) override;
  tl_float32 GetCost(tl_int32 from, tl_int32 to, const PathSearchFilter* filter) override;
  tl_float32 GetHeuristicCost(tl_int32, tl_int32, const PathSearchFilter*) override { return 0.0f; }

  // The first part whose box the vertical segment of 2 m centred on the position touches,
  // else the part whose box centre is nearest; -1 without parts.
  tl_int32 FindPartAt(const Vec4& p) const;
  // The current part and its neighbours first, then FindPartAt.
  tl_int32 FindPartFrom(tl_int32 current, const Vec4& p) const;
  // Inside the block box and inside some part's box (bounds included).
  bool ContainsPoint(const Vec4& p) const;
  tl_int32 GetBlockIndex() const { return owner_ ? owner_->GetBlockIndex() : -1; }
  static bool LinkParts(PartsConnectionNode* node, PartsConnectionNode* other);
  static bool UnlinkParts(PartsConnectionNode* node, PartsConnectionNode* other);
  void CollectPartsInRadius(const Vec4& centre, tl_float32 radius, std::vector<PartsConnectionNode*>& out) const;

  // The parts reachable from the start part within the budget, with their costs: the
  // adjacent parts through the gates that join them (the mesh path from the position to
  // the gate inside the start part), then on over the gate edges.
  void CollectReachableParts(PartsConnectionNode* start, tl_float32 budget, const Vec4& position,
                             const class MeshPositionTracker* agent,
                             std::map<PartsConnectionNode*, tl_float32>& partCosts) const;

  tl_int32 GetNodeCount() const { return static_cast<tl_int32>(nodes_.size()); }
  PartsConnectionNode* GetNode(tl_int32 i) const;
  // The node's mesh part through the owner (null past the block's part count).
  NaviMeshParts* GetNodeMesh(const PartsConnectionNode* node) const;
  const Aabb& GetBlockBox() const { return blockBox_; }
  tl_uint8 enabled = 1;

 private:
  NaviBlockRecord* owner_;
  McpView mcp_;
  std::vector<PartsConnectionNode*> nodes_;
  Aabb blockBox_;
};

}  // namespace NS_ZARN
