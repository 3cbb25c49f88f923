// Where a part's mesh is meant to join a part of another block its triangles carry the
// gate flag. A part groups its gate triangles into gate nodes, one per patch of up to four
// connected gate triangles, placed at the mean of their centroids in world space. Gate
// nodes of neighbouring blocks that lie closer than 5 m are linked, which makes their parts
// adjacent in the part-connection graphs.
#pragma once

#include <vector>

#include "Math/MathTypes.h"

namespace NS_ZARN {

class NaviMeshParts;

struct alignas(16) PartGateNode {
  NaviMeshParts* owner = nullptr;
  tl_int32 triangles[4] = {0, 0, 0, 0};
  tl_int32 count = 0;
  Vec4 position = {0.0f, 0.0f, 0.0f, 0.0f};
  std::vector<PartGateNode*> links;

  bool IsConnected() const { return !links.empty(); }
};

// Rebuilds the part's gate nodes from its gate triangles (the part's set-up calls it).
void BuildPartGateNodes(NaviMeshParts* part);
// Takes the part's gate nodes out of every other node's links (before they go away).
void DetachPartGateNodes(NaviMeshParts* part);
// Links two gate nodes of different parts closer than 5 m whose parts were not adjacent.
bool LinkPartGateNodes(PartGateNode* a, PartGateNode* b);
bool UnlinkPartGateNodes(PartGateNode* a, PartGateNode* b);
// Unlinks every node linked with `a`; true when every unlink succeeded.
bool UnlinkPartGateNodeFromAll(PartGateNode* a);
// Every connected gate node of the part; the result of the last one (false for none).
bool UnlinkAllPartGateNodes(NaviMeshParts* part);
bool AnyPartGateNodeUnconnected(const std::vector<PartGateNode>& nodes);
void GatherUnconnectedPartGateNodes(std::vector<PartGateNode>& nodes, std::vector<PartGateNode*>& out);

}  // namespace NS_ZARN
