// The navigation meshes' debug display: triangles coloured by their flags, neighbours or
// plainly and labelled with their indices, the box tree, the gate nodes, the agents'
// routes and the position trackers' parts, drawn through EzDraw (the pages of parts and
// agents are in NaviDebug.h). None of it changes a navigation result. Main thread only.
#pragma once

#include "ClassLibrary/Core/Kernel/TLTypes.h"
#include "Source/Navi/NaviDebug.h"

namespace NS_ZARN {

class EzDraw;
class GateConnection;
struct PartsConnectionNode;
class MeshPositionTracker;
class NaviMeshParts;
class NvmAgentPath;
struct PartGateNode;

// What one draw of a part asks for.
struct NaviDrawOptions {
  bool triangles = false;  // every triangle that passes the filter, whatever the part's drawParts
  bool labels = false;     // the index of each triangle at its centroid
  tl_int32 colourMode = 0;  // 0 by flags, 1 by neighbour count, 2 plain
  tl_uint32 mask = 0xFFFFFFFFu;  // the node filter's mask (all bits: every triangle)
  bool boxTree = false;
  bool gateNodes = false;
};

// The fill of a triangle drawn without a colour rule.
constexpr NaviRgba kNaviDefaultTriangleColour = {0.2f, 0.2f, 0.2f, 0.5f};

// Fills the triangle in its colour (part space to world by the part's matrix) and, when
// the part's drawIndices, the options' labels or colour mode 2 ask for it, writes its
// index at the centroid: white for the highlighted index (or when none is highlighted),
// grey otherwise; a global draw-only index other than -1 keeps every other label away.
// Nothing without a drawer or for no triangle.
void NaviDrawTriangle(const NaviMeshParts& part, tl_int32 index, const NaviDrawOptions& options, EzDraw* ez);
// The part's triangles (when the options or its drawParts ask) that pass the node filter,
// then its root box; the box tree and the gate nodes when the options ask.
void NaviDrawPart(const NaviMeshParts& part, const NaviDrawOptions& options, EzDraw* ez);
// Every box of the tree that lists triangles, as a box in (0.5, 0, 0, 1).
void NaviDrawBoxTree(const NaviMeshParts& part, EzDraw* ez);
// A sphere of radius 0.1 in (1, 1, 1, 0.3) and a line to every linked gate node.
void NaviDrawGateNode(const PartGateNode& node, EzDraw* ez);
// The agent's routes in state 1, when its drawPath or the draw-all switch is on: the gate
// route with markers of radius 1, a mesh route with markers of radius 0.5 between its
// nodes' centroids, lines and (with drawPathIndices) labels between them, the goal marker
// raised by 0.3.
void NaviDrawAgentRoutes(const NvmAgentPath& agent, EzDraw* ez);
// A part connection node's box, translucent grey.
void NaviDrawPartsConnectionNode(const PartsConnectionNode& node, EzDraw* ez);
// The gate graph edge by edge (each edge once, a line with "Nvm:%d ", "Cost:%.1f/%.1f "
// and "No:%d " at its middle), every gate a small sphere with its node index, and the
// selected gate a larger sphere.
void NaviDrawGateConnection(const GateConnection& gates, EzDraw* ez);
// While its drawTriangle is on: the tracker's part and each part adjacent to it.
void NaviDrawTracker(const MeshPositionTracker& tracker, const NaviDrawOptions& options, EzDraw* ez);

}  // namespace NS_ZARN
