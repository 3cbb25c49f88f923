// The writer of navigation meshes (NVM entries) and their binders. From a triangle list it
// finds the neighbours across shared edges, builds the box quadtree (split at each box's
// centre; a triangle goes down to a child only when it lies wholly in that quadrant) and
// writes the header and arrays with 32-bit offsets from the entry's start.
//
// Text form (one item a line, '#' starts a comment):
//   version N            (default 1)
//   v X Y Z              a vertex
//   t A B C [FLAGS]      a triangle over vertex indices, flags in decimal or 0x hex
//   bank ENTITY I J ...  a node bank over triangle indices
//   part INDEX X0 Y0 Z0 X1 Y1 Z1 [LINK ...]
//                        a part of the block's MCP file: its mesh part, box and links
//   gate X Y Z MCP [GATE:EDGE ...]
//                        a gate of the MCG file with its MCP entry (-1 none) and links
//   edge A B PART COST [A-END ...] [/ B-END ...]
//                        an edge of the MCG file with its end triangles
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace gwtools {

struct NavTriangle {
  std::int32_t v[3] = {0, 0, 0};
  std::uint32_t flags = 0;
};

struct NavBank {
  std::int32_t entityId = 0;
  std::vector<std::int32_t> nodes;
};

// One part of a block's MCP file: the mesh part's index, its box and the entries it touches.
struct McpPart {
  std::uint32_t partIndex = 0;
  float min[3] = {0, 0, 0};
  float max[3] = {0, 0, 0};
  std::vector<std::uint32_t> links;
};

// The gates and edges of a block's MCG file.
struct McgGate {
  float position[3] = {0, 0, 0};
  std::int32_t mcpEntry = -1;
  std::vector<std::pair<std::uint32_t, std::uint32_t>> links;  // (gate, edge)
};
struct McgEdge {
  std::uint32_t gates[2] = {0, 0};
  std::vector<std::int32_t> ends[2];  // the end triangles at each gate
  std::uint32_t meshPart = 0;
  float cost = 0.0f;
};
struct NavMeshDesc {
  std::uint32_t version = 1;
  std::vector<std::array<float, 3>> vertices;
  std::vector<NavTriangle> triangles;
  std::vector<NavBank> banks;
  // A box node holding more triangles than this is split, down to the depth limit.
  int leafSize = 4;
  int maxDepth = 6;
  // The "part", "gate" and "edge" lines of a text description.
  std::vector<McpPart> mcpParts;
  std::vector<McgGate> mcgGates;
  std::vector<McgEdge> mcgEdges;
};

// Offsets of the written parts, for tests that damage an entry on purpose.
struct NvmLayout {
  std::uint32_t vertexOffset = 0;
  std::uint32_t nodeOffset = 0;
  std::uint32_t rootBoxOffset = 0;
  std::uint32_t boxCount = 0;
  std::uint32_t bankOffset = 0;
};

std::string WriteNvm(const NavMeshDesc& desc, NvmLayout* layout = nullptr);
// Throws std::invalid_argument naming the line for text it cannot read.
NavMeshDesc ReadNavMeshText(const std::string& text);

// A flat grid of cellsX x cellsZ square cells of `cell` metres at height `y`, its lowest
// corner at (x0, z0); two triangles a cell, counter-clockwise seen from above.
NavMeshDesc GridNavMesh(int cellsX, int cellsZ, float cell, float x0, float z0, float y);

// The part of a mesh placed at `offset`: its box is the mesh's vertex bounds moved there.
McpPart McpPartOfMesh(const NavMeshDesc& mesh, std::uint32_t partIndex, const float offset[3]);
// An MCP file (version 2) of the parts in order.
std::string WriteMcp(const std::vector<McpPart>& parts, std::uint32_t version = 2);

// An MCG file (version 1).
std::string WriteMcg(const std::vector<McgGate>& gates, const std::vector<McgEdge>& edges, std::uint32_t version = 1);

// A map block of two navigation-mesh parts side by side along x, for the sample world
// and the tests: each part a grid of 4 x 8 cells of 2.5 m (10 m by 20 m, z from -10 to
// 10, height 0, in part space from x 0 to 10), part 0 placed at x0 and part 1 at x0 + 10.
// The MCP joins the two parts; the MCG holds a gate in the middle of each part and one at
// the seam, with an edge over each part. With `gateWest` the west column of part 0 and
// with `gateEast` the east column of part 1 are gate triangles (where neighbouring blocks
// join); with a door entity id other than -1 part 0 has a node bank of that id over the
// two triangles nearest (9, 4) in part space.
struct NavBlockDesc {
  NavMeshDesc parts[2];
  float offsets[2][3] = {};
  std::vector<McpPart> mcp;
  std::vector<McgGate> gates;
  std::vector<McgEdge> edges;
};
NavBlockDesc TwoPartBlock(float x0, bool gateWest, bool gateEast, std::int32_t doorEntity);
// The triangle of the mesh whose centroid is nearest (x, z), -1 for none.
std::int32_t NearestTriangle(const NavMeshDesc& mesh, float x, float z);

// An "nvmbnd" binder (BND3 in a DCX container) of named NVM entries.
bool WriteNvmBinder(const std::vector<std::pair<std::u16string, std::string>>& entries, std::string& out,
                    std::string* error);

}  // namespace gwtools
