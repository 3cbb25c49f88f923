/*
 * Turns navigation meshes, routes and connection graphs into boxes, triangles, spheres, lines and
 * text. A tracker draws its parts through NaviDrawPart, which goes on to triangles, the box tree
 * and gate nodes. The primary colour is state of the drawer, so it is set before the shapes, and
 * the box and marker helpers use whatever colour is current. Mesh data is in part space and goes
 * through the part's matrix; gate, route and connection positions are drawn as they are.
 */
#include "Source/NaviWorld/NaviDebugDraw.h"

#include "ClassLibrary/Core/Text/TLFormat.h"
#include "Source/Draw/EzDraw.h"
#include "Source/Navi/GateConnection.h"
#include "Source/Navi/MeshPositionTracker.h"
#include "Source/Navi/NaviMeshParts.h"
#include "Source/Navi/NvmAgentPath.h"
#include "Source/Navi/PartGateNode.h"
#include "Source/Navi/PartsConnection.h"

namespace NS_ZARN {

namespace {

void NaviSetColour(EzDraw* ez, const NaviRgba& c) {
  const tl_float32 colour[4] = {c.r, c.g, c.b, c.a};
  ez->GetState()->SetPrimaryColor(colour);
}

// A unit shape (sphere or box) of the size about the centre, in world space.
Mtx34 NaviScaleAt(const Vec4& centre, tl_float32 sx, tl_float32 sy, tl_float32 sz) {
  Mtx34 m = Mtx34Identity;
  m.m[0][0] = sx;
  m.m[1][1] = sy;
  m.m[2][2] = sz;
  m.m[0][3] = centre.x;
  m.m[1][3] = centre.y;
  m.m[2][3] = centre.z;
  return m;
}

// A box of part space drawn under the part's matrix.
void NaviDrawBox(const NaviMeshParts& part, const NvmBox& box, EzDraw* ez) {
  // Centre and size come from the two corners: x from 2 to 6 gives centre 4 and scale 4. The
  // part's matrix is applied after this local one, so the box turns with the part.
  const Vec4 centre = {(box.min.x + box.max.x) * 0.5f, (box.min.y + box.max.y) * 0.5f, (box.min.z + box.max.z) * 0.5f, 1.0f};
  const Mtx34 local = NaviScaleAt(centre, box.max.x - box.min.x, box.max.y - box.min.y, box.max.z - box.min.z);
  Mtx34 world;
  local.Mtx34MultiplyTo(&world, &part.GetWorldMatrix());
  ez->DrawBox(world);
}

void NaviDrawMarker(const Vec4& at, tl_float32 radius, EzDraw* ez) { ez->DrawSphere(NaviScaleAt(at, radius, radius, radius)); }

// White, and grey 0.5 (the text colour is packed alpha, red, green, blue).
constexpr tl_uint32 kNaviLabelWhite = 0xFFFFFFFFu;
constexpr tl_uint32 kNaviLabelGrey = 0xFF808080u;

// Text has a colour of its own, so a label leaves the fill colour alone. The dirty bit is raised
// only when the colour really changes.
void NaviLabel(const Vec4& at, tl_int32 index, EzDraw* ez, tl_uint32 colour = kNaviLabelWhite) {
  EzDrawState* state = ez->GetState();
  if (state->textColor != colour) {
    state->textColor = colour;
    state->dirty |= EzDrawState::kDirtyTextColor;
  }
  // The longest value, -2147483648, takes 11 characters; the limit of 15 keeps one place for the
  // terminator.
  tl_wchar text[16];
  TLFormatW(text, 15, u"%d", index);
  ez->DrawText3D(at, text);
}

// Walks the tree from the box at the offset, parent before children. An unreadable box ends only
// its own branch, since the result of a child is not looked at. The depth limit ends a chain of
// offsets that leads back to an earlier box.
bool NaviBoxesOfTree(const NvmView& mesh, tl_uint32 offset, tl_int32 depth, EzDraw* ez, const NaviMeshParts& part) {
  NvmBox box;
  if (depth > 32 || !mesh.ReadBox(offset, &box)) return false;
  if (box.nodeCount > 0) NaviDrawBox(part, box, ez);
  // Offset 0 means no child, and a box that names itself is not entered again.
  for (tl_uint32 child : box.child) {
    if (child != 0 && child != offset) NaviBoxesOfTree(mesh, child, depth + 1, ez, part);
  }
  return true;
}

}  // namespace

void NaviDrawTriangle(const NaviMeshParts& part, tl_int32 index, const NaviDrawOptions& options, EzDraw* ez) {
  const NvmView& mesh = part.GetMesh();
  if (!ez || !mesh.HasNode(index)) return;
  Vec4 corner[3];
  // All three corners are fetched before anything is drawn, so a missing vertex drops the whole
  // triangle. The w of 1 lets the matrix's translation apply.
  for (tl_int32 k = 0; k < 3; ++k) {
    Vec4 local;
    if (!mesh.GetVertex(mesh.GetNodeVertex(index, k), &local)) return;
    corner[k] = NaviTransformPoint(part.GetWorldMatrix(), Vec4{local.x, local.y, local.z, 1.0f});
  }
  // A negative neighbour means that nothing joins that edge, so the count runs from 0 to 3.
  tl_int32 neighbours = 0;
  for (tl_int32 e = 0; e < 3; ++e) neighbours += mesh.GetNeighbour(index, e) >= 0 ? 1 : 0;
  // The default is put in first and stays if NaviTriangleColour assigns nothing.
  NaviRgba colour = kNaviDefaultTriangleColour;
  NaviTriangleColour(mesh.GetFlags(index), neighbours, options.colourMode, &colour);
  NaviSetColour(ez, colour);
  // The drawer takes one corner and two edge vectors, hence w = 1 and then 0. Corners (1,0,0),
  // (4,0,0), (1,0,2) become (1,0,0), (3,0,0), (0,0,2).
  const Vec4 triangle[3] = {{corner[0].x, corner[0].y, corner[0].z, 1.0f},
                            {corner[1].x - corner[0].x, corner[1].y - corner[0].y, corner[1].z - corner[0].z, 0.0f},
                            {corner[2].x - corner[0].x, corner[2].y - corner[0].y, corner[2].z - corner[0].z, 0.0f}};
  ez->DrawTriangle(triangle);
  if (!part.drawIndices && !options.labels && options.colourMode != 2) return;
  const tl_int32 only = GetNaviPathSwitches().drawOnlyIndex;
  if (only != -1 && only != index) return;
  const bool bright = index == part.highlightIndex || part.highlightIndex < 0;
  Vec4 centre;
  if (part.GetCentroidWorld(index, &centre)) NaviLabel(centre, index, ez, bright ? kNaviLabelWhite : kNaviLabelGrey);
}

void NaviDrawPart(const NaviMeshParts& part, const NaviDrawOptions& options, EzDraw* ez) {
  if (!ez || !part.GetMesh().HasMesh()) return;
  if (options.triangles || part.drawParts) {
    const tl_int32 count = static_cast<tl_int32>(part.GetMesh().GetNodeCount());
    for (tl_int32 t = 0; t < count; ++t) {
      if (part.FilterNode(t, options.mask)) NaviDrawTriangle(part, t, options, ez);
    }
    // The root box is drawn after the triangles and changes the primary colour; each triangle sets
    // its own again.
    NvmBox root;
    if (part.GetMesh().ReadBox(part.GetMesh().GetRootBox(), &root)) {
      NaviSetColour(ez, {0.5f, 0.0f, 0.0f, 1.0f});
      NaviDrawBox(part, root, ez);
    }
  }
  // The box tree and the gate nodes do not depend on the triangle switch, so they can be shown
  // alone.
  if (options.boxTree) NaviDrawBoxTree(part, ez);
  if (options.gateNodes) {
    for (const PartGateNode& node : part.GetGateNodes()) NaviDrawGateNode(node, ez);
  }
}

void NaviDrawBoxTree(const NaviMeshParts& part, EzDraw* ez) {
  if (!ez || !part.GetMesh().HasMesh()) return;
  // One colour is enough for the whole walk, as NaviBoxesOfTree sets none.
  NaviSetColour(ez, {0.5f, 0.0f, 0.0f, 1.0f});
  NaviBoxesOfTree(part.GetMesh(), part.GetMesh().GetRootBox(), 0, ez, part);
}

void NaviDrawGateNode(const PartGateNode& node, EzDraw* ez) {
  if (!ez) return;
  NaviSetColour(ez, {1.0f, 1.0f, 1.0f, 0.3f});
  const Vec4 at = {node.position.x, node.position.y, node.position.z, 1.0f};
  NaviDrawMarker(at, 0.1f, ez);
  // Lines go out from this node only; two nodes that link to each other each draw the line between
  // them.
  for (const PartGateNode* other : node.links) {
    if (other) ez->DrawLine(at, Vec4{other->position.x, other->position.y, other->position.z, 1.0f});
  }
}

void NaviDrawAgentRoutes(const NvmAgentPath& agent, EzDraw* ez) {
  if (!ez || (!agent.drawPath && !GetNaviPathSwitches().drawAllResults)) return;
  for (const NvmRoute& route : agent.routes) {
    // A route in another state is skipped, as is one without nodes.
    if (route.state != 1 || route.path.empty()) continue;
    // The path runs goal first; draw from the next node on toward the goal.
    std::vector<Vec4> points;
    // Reading backwards turns a stored path 9, 5, 2 with goal 9 into points for 2, 5, 9.
    for (auto it = route.path.rbegin(); it != route.path.rend(); ++it) {
      Vec4 at;
      bool known = false;
      // The kind of route decides which class the graph must be, and so whether the numbers are
      // gates or triangles. A graph of another class gives no position.
      if (route.isGateRoute) {
        if (const auto* gates = dynamic_cast<const GateConnection*>(route.graph)) known = gates->GetGatePosition(*it, &at);
      } else if (const auto* part = dynamic_cast<const NaviMeshParts*>(route.graph)) {
        known = part->GetCentroidWorld(*it, &at);
      }
      // Nodes without a position are left out, so a line may bridge a gap and the labels count the
      // kept points. If 5 in 9, 5, 2 is unknown, 2 and 9 are joined and labelled 0 and 1.
      if (known) points.push_back(Vec4{at.x, at.y, at.z, 1.0f});
    }
    if (points.empty()) continue;
    const tl_float32 radius = route.isGateRoute ? 1.0f : 0.5f;
    NaviSetColour(ez, route.isGateRoute ? NaviRgba{0.1f, 0.5f, 1.0f, 0.5f} : NaviRgba{1.0f, 0.5f, 0.1f, 0.5f});
    for (size_t i = 0; i < points.size(); ++i) {
      Vec4 at = points[i];
      // Only the marker and its label are raised; the line still ends at the node's real position.
      if (!route.isGateRoute && i + 1 == points.size()) at.y += 0.3f;  // the goal marker
      NaviDrawMarker(at, radius, ez);
      if (i > 0) ez->DrawLine(points[i - 1], points[i]);
      if (agent.drawPathIndices) NaviLabel(at, static_cast<tl_int32>(i), ez);
    }
  }
}

void NaviDrawPartsConnectionNode(const PartsConnectionNode& node, EzDraw* ez) {
  if (!ez) return;
  NaviSetColour(ez, {0.5f, 0.5f, 0.5f, 0.3f});
  const Aabb& b = node.box;
  const Vec4 centre = {(b.minimum.x + b.maximum.x) * 0.5f, (b.minimum.y + b.maximum.y) * 0.5f,
                       (b.minimum.z + b.maximum.z) * 0.5f, 1.0f};
  // No part matrix is applied here: the node's bounds are used as world coordinates.
  ez->DrawBox(NaviScaleAt(centre, b.maximum.x - b.minimum.x, b.maximum.y - b.minimum.y, b.maximum.z - b.minimum.z));
}

void NaviDrawGateConnection(const GateConnection& gates, EzDraw* ez) {
  if (!ez) return;
  NaviSetColour(ez, {0.2f, 0.8f, 0.8f, 1.0f});
  for (tl_int32 e = 0; e < gates.GetEdgeCount(); ++e) {
    const GateEdge* edge = gates.GetEdge(e);
    // An edge needs both of its gates to have a line.
    if (!edge || !edge->gates[0] || !edge->gates[1]) continue;
    const Vec4 a = gates.GetGatePosition(edge->gates[0]);
    const Vec4 b = gates.GetGatePosition(edge->gates[1]);
    ez->DrawLine(Vec4{a.x, a.y, a.z, 1.0f}, Vec4{b.x, b.y, b.z, 1.0f});
    tl_wchar text[96];
    // Mesh part 3 with costs 2.5 and 4 on edge 7 reads "Nvm:3 Cost:2.5/4.0 No:7 ".
    TLFormatW(text, 95, u"Nvm:%d Cost:%.1f/%.1f No:%d ", edge->meshPart, static_cast<double>(edge->linkCost),
              static_cast<double>(edge->floodCost), e);
    ez->DrawText3D(Vec4{(a.x + b.x) * 0.5f, (a.y + b.y) * 0.5f, (a.z + b.z) * 0.5f, 1.0f}, text);
  }
  for (tl_int32 g = 0; g < gates.GetGateCount(); ++g) {
    const GateNode* gate = gates.GetGate(g);
    if (!gate) continue;
    const Vec4 p = gates.GetGatePosition(gate);
    const Vec4 at = {p.x, p.y, p.z, 1.0f};
    // The selection is a position in the gate list, while the label shows the gate's nodeIndex;
    // the two need not be equal.
    NaviDrawMarker(at, g == gates.selectedGate ? 0.5f : 0.2f, ez);
    NaviLabel(at, gate->nodeIndex, ez);
  }
}

void NaviDrawTracker(const MeshPositionTracker& tracker, const NaviDrawOptions& options, EzDraw* ez) {
  if (!ez || !tracker.drawTriangle || !tracker.part) return;
  // The caller's options are copied so that the triangles show even when the part's own drawParts
  // is off.
  NaviDrawOptions all = options;
  all.triangles = true;
  NaviDrawPart(*tracker.part, all, ez);
  // The tracker's own part is already drawn by now, so a missing node or block costs only the
  // neighbours.
  const PartsConnectionNode* node = tracker.GetPartsConnectionNode();
  const NaviBlockRecord* block = tracker.part->GetOwner();
  if (!node || !block) return;
  for (const PartsConnectionNode* next : node->adjacent) {
    // A neighbour in another block is passed over, because partIndex is looked up in this block's
    // own list of parts.
    if (!next || next->owner != block) continue;
    if (const NaviMeshParts* adjacent = block->GetMeshPart(static_cast<tl_int32>(next->partIndex))) {
      NaviDrawPart(*adjacent, all, ez);
    }
  }
}

}  // namespace NS_ZARN
