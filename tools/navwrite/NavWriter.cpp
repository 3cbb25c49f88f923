/*
 * Turns descriptions of navigation meshes and their connections into binary files, and builds such
 * descriptions from text or from generated grids. ReadNavMeshText, GridNavMesh and TwoPartBlock
 * fill the plain structs that WriteNvm, WriteMcp and WriteMcg take. Each of these three writers
 * first adds up sizes to fix where every array goes, then allocates one zero-filled string and
 * stores values at those offsets, so a change to a record size must be made in both passes. An
 * array with no elements gets offset 0. WriteNvmBinder packs finished entries into a binder and
 * then into a container.
 */
#include "tools/navwrite/NavWriter.h"

#include <algorithm>
#include <cstring>
#include <map>
#include <sstream>
#include <stdexcept>

#include "tools/archive/ArchiveWriter.h"
#include "tools/dcxwrite/DcxWriter.h"

namespace gwtools {

namespace {

// Stores v lowest byte first whatever the host's order: 0x01020304 becomes 04 03 02 01. The string
// is not grown, so it must already hold at + 4 bytes.
void Put32(std::string& s, std::size_t at, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) s[at + i] = static_cast<char>(v >> (8 * i));
}
// Copies the float's bits through memcpy, since reading them through a cast pointer would be
// undefined; 1.0f is stored as 00 00 80 3F.
void PutF(std::string& s, std::size_t at, float f) {
  std::uint32_t v;
  std::memcpy(&v, &f, 4);
  Put32(s, at, v);
}
std::uint32_t Align4(std::size_t n) { return static_cast<std::uint32_t>((n + 3) & ~std::size_t(3)); }

// A quadtree node. Its list holds the triangles kept at this node, not those of its children, and
// child holds indices into the same vector, -1 for none; indices stay valid when the vector grows,
// where pointers would not.
struct Box {
  float min[3], max[3];
  std::vector<std::int32_t> list;
  int child[4] = {-1, -1, -1, -1};
};

// Splits box `at` into quadrants, moving down the triangles that fit wholly in one.
void Split(std::vector<Box>& boxes, int at, const NavMeshDesc& d, int depth) {
  // With a leafSize of 4, four triangles stay together and five are split. The depth limit also
  // ends the recursion when all triangles keep falling into the same quadrant.
  if (static_cast<int>(boxes[at].list.size()) <= d.leafSize || depth >= d.maxDepth) return;
  // Only x and z are halved; children keep the parent's full height range.
  const float cx = (boxes[at].min[0] + boxes[at].max[0]) * 0.5f;
  const float cz = (boxes[at].min[2] + boxes[at].max[2]) * 0.5f;
  std::vector<std::int32_t> stay, down[4];
  for (std::int32_t t : boxes[at].list) {
    // The bounds start inverted so that the first vertex sets both ends.
    float lo[3] = {1e30f, 1e30f, 1e30f}, hi[3] = {-1e30f, -1e30f, -1e30f};
    for (int k = 0; k < 3; ++k) {
      const auto& v = d.vertices[static_cast<std::size_t>(d.triangles[static_cast<std::size_t>(t)].v[k])];
      for (int a = 0; a < 3; ++a) lo[a] = std::min(lo[a], v[a]), hi[a] = std::max(hi[a], v[a]);
    }
    // The tests include the centre line, so a triangle that only touches it can still go down.
    // With cx = 5, a span of 2.5 to 5 counts as low, while 2.5 to 7.5 is neither and stays in this
    // box.
    const bool lowX = hi[0] <= cx, highX = lo[0] >= cx, lowZ = hi[2] <= cz, highZ = lo[2] >= cz;
    int q = -1;
    if (lowX && lowZ) q = 0;
    else if (highX && lowZ) q = 1;
    else if (highX && highZ) q = 2;
    else if (lowX && highZ) q = 3;
    (q < 0 ? stay : down[q]).push_back(t);
  }
  // Triangles that moved down leave this list, so each triangle ends up in exactly one box of the
  // tree.
  boxes[at].list = stay;
  for (int q = 0; q < 4; ++q) {
    // An empty quadrant gets no box, and its child entry stays -1.
    if (down[q].empty()) continue;
    Box child;
    std::memcpy(child.min, boxes[at].min, sizeof child.min);
    std::memcpy(child.max, boxes[at].max, sizeof child.max);
    if (q == 0 || q == 3) child.max[0] = cx; else child.min[0] = cx;
    if (q == 0 || q == 1) child.max[2] = cz; else child.min[2] = cz;
    child.list = down[q];
    // Growing the vector may move every box, so no reference into it is held across this call or
    // the recursion; boxes[at] is looked up afresh each time. Boxes are numbered depth first, a
    // parent before its children.
    boxes.push_back(child);
    const int index = static_cast<int>(boxes.size()) - 1;
    boxes[at].child[q] = index;
    Split(boxes, index, d, depth + 1);
  }
}

}  // namespace

// The entry is a 36-byte header, then vertices (12 bytes each), triangles (28), boxes (64), the
// boxes' triangle lists, banks (16) and the banks' node lists. Triangle vertex indices must be
// valid, because the box building reads vertices through them.
std::string WriteNvm(const NavMeshDesc& d, NvmLayout* layout) {
  const std::size_t nv = d.vertices.size(), nt = d.triangles.size(), nb = d.banks.size();
  // Neighbours across shared edges (the first other triangle on the same vertex pair).
  std::map<std::pair<std::int32_t, std::int32_t>, std::vector<std::int32_t>> edges;
  // The smaller index comes first in the key, so an edge walked 5 to 2 by one triangle and 2 to 5
  // by its neighbour lands in the same list.
  for (std::size_t t = 0; t < nt; ++t) {
    for (int k = 0; k < 3; ++k) {
      std::int32_t a = d.triangles[t].v[k], b = d.triangles[t].v[(k + 1) % 3];
      edges[{std::min(a, b), std::max(a, b)}].push_back(static_cast<std::int32_t>(t));
    }
  }
  std::vector<Box> boxes;
  if (nt > 0) {
    Box root;
    // The root box spans all vertices, including those no triangle uses. Without triangles there
    // is no root and its offset is 0.
    for (int a = 0; a < 3; ++a) root.min[a] = 1e30f, root.max[a] = -1e30f;
    for (const auto& v : d.vertices) {
      for (int a = 0; a < 3; ++a) root.min[a] = std::min(root.min[a], v[a]), root.max[a] = std::max(root.max[a], v[a]);
    }
    for (std::size_t t = 0; t < nt; ++t) root.list.push_back(static_cast<std::int32_t>(t));
    boxes.push_back(root);
    Split(boxes, 0, d, 0);
  }
  const std::uint32_t vOff = nv ? 36u : 0u;
  // Header, vertex and triangle sizes are all multiples of 4, so Align4 changes nothing here and
  // these offsets agree with the unaligned sum in `end`. Four vertices and two triangles give
  // triangles at 84, the single box at 140, its list at 204 and a total of 212 bytes.
  const std::uint32_t nOff = nt ? Align4(36 + nv * 12) : 0u;
  const std::uint32_t bOff = boxes.empty() ? 0u : Align4(36 + nv * 12 + nt * 28);
  std::size_t end = 36 + nv * 12 + nt * 28 + boxes.size() * 64;
  std::vector<std::uint32_t> listOffsets(boxes.size(), 0);
  for (std::size_t i = 0; i < boxes.size(); ++i) {
    if (boxes[i].list.empty()) continue;
    listOffsets[i] = static_cast<std::uint32_t>(end);
    end += boxes[i].list.size() * 4;
  }
  const std::uint32_t bankOff = nb ? static_cast<std::uint32_t>(end) : 0u;
  end += nb * 16;
  std::vector<std::uint32_t> bankLists(nb, 0);
  for (std::size_t i = 0; i < nb; ++i) {
    if (d.banks[i].nodes.empty()) continue;
    bankLists[i] = static_cast<std::uint32_t>(end);
    end += d.banks[i].nodes.size() * 4;
  }
  // Bytes not stored below stay zero: the header word at 24, the last 16 bytes of each box and the
  // last 4 of each bank.
  std::string s(end, '\0');
  Put32(s, 0, d.version);
  Put32(s, 4, static_cast<std::uint32_t>(nv));
  Put32(s, 8, vOff);
  Put32(s, 12, static_cast<std::uint32_t>(nt));
  Put32(s, 16, nOff);
  Put32(s, 20, bOff);
  Put32(s, 28, static_cast<std::uint32_t>(nb));
  Put32(s, 32, bankOff);
  for (std::size_t i = 0; i < nv; ++i) {
    for (int a = 0; a < 3; ++a) PutF(s, vOff + i * 12 + 4 * a, d.vertices[i][a]);
  }
  for (std::size_t t = 0; t < nt; ++t) {
    const std::size_t at = nOff + t * 28;
    for (int k = 0; k < 3; ++k) {
      Put32(s, at + 4 * k, static_cast<std::uint32_t>(d.triangles[t].v[k]));
      std::int32_t a = d.triangles[t].v[k], b = d.triangles[t].v[(k + 1) % 3];
      std::int32_t other = -1;
      // Lists were filled in triangle order, so the lowest other index wins. When three triangles
      // share an edge, the first points to the second and the other two point to the first. An
      // edge with no partner keeps -1, stored as 0xFFFFFFFF.
      for (std::int32_t u : edges[{std::min(a, b), std::max(a, b)}]) {
        if (u != static_cast<std::int32_t>(t)) {
          other = u;
          break;
        }
      }
      Put32(s, at + 12 + 4 * k, static_cast<std::uint32_t>(other));
    }
    Put32(s, at + 24, d.triangles[t].flags);
  }
  for (std::size_t i = 0; i < boxes.size(); ++i) {
    const std::size_t at = bOff + i * 64;
    for (int a = 0; a < 3; ++a) PutF(s, at + 4 * a, boxes[i].min[a]), PutF(s, at + 0x10 + 4 * a, boxes[i].max[a]);
    Put32(s, at + 0x0C, static_cast<std::uint32_t>(boxes[i].list.size()));
    Put32(s, at + 0x1C, listOffsets[i]);
    for (int c = 0; c < 4; ++c) {
      // Child links are byte offsets from the entry's start: with boxes at 140, child 2 is written
      // as 268. Zero can mean "no child" because the boxes always lie after the header.
      Put32(s, at + 0x20 + 4 * c, boxes[i].child[c] < 0 ? 0u : static_cast<std::uint32_t>(bOff + boxes[i].child[c] * 64));
    }
    // A box without triangles has list offset 0, but this loop then does not run, so the header is
    // not overwritten.
    for (std::size_t k = 0; k < boxes[i].list.size(); ++k) {
      Put32(s, listOffsets[i] + 4 * k, static_cast<std::uint32_t>(boxes[i].list[k]));
    }
  }
  for (std::size_t i = 0; i < nb; ++i) {
    const std::size_t at = bankOff + i * 16;
    Put32(s, at, static_cast<std::uint32_t>(d.banks[i].entityId));
    Put32(s, at + 4, bankLists[i]);
    Put32(s, at + 8, static_cast<std::uint32_t>(d.banks[i].nodes.size()));
    for (std::size_t k = 0; k < d.banks[i].nodes.size(); ++k) {
      Put32(s, bankLists[i] + 4 * k, static_cast<std::uint32_t>(d.banks[i].nodes[k]));
    }
  }
  if (layout) {
    layout->vertexOffset = vOff;
    layout->nodeOffset = nOff;
    layout->rootBoxOffset = bOff;
    layout->boxCount = static_cast<std::uint32_t>(boxes.size());
    layout->bankOffset = bankOff;
  }
  return s;
}

// Reads one item a line and appends it to the matching list, so indices follow the order of the
// lines. Blank and comment-only lines are skipped but still counted for error messages.
NavMeshDesc ReadNavMeshText(const std::string& text) {
  NavMeshDesc d;
  std::istringstream in(text);
  std::string line;
  int number = 0;
  // Captures the counter by reference, so a message names the line being read when it is thrown.
  auto fail = [&number](const std::string& why) {
    throw std::invalid_argument("line " + std::to_string(number) + ": " + why);
  };
  while (std::getline(in, line)) {
    ++number;
    line = line.substr(0, line.find('#'));
    std::istringstream words(line);
    std::string word;
    if (!(words >> word)) continue;
    if (word == "version") {
      if (!(words >> d.version)) fail("version needs a number");
    } else if (word == "v") {
      std::array<float, 3> v;
      if (!(words >> v[0] >> v[1] >> v[2])) fail("a vertex needs three numbers");
      d.vertices.push_back(v);
    } else if (word == "t") {
      NavTriangle t;
      if (!(words >> t.v[0] >> t.v[1] >> t.v[2])) fail("a triangle needs three vertex indices");
      for (int k = 0; k < 3; ++k) {
        // The bound is the number of vertices read so far, so a triangle must follow its vertices;
        // after three "v" lines only 0 to 2 pass. WriteNvm relies on this range.
        if (t.v[k] < 0 || static_cast<std::size_t>(t.v[k]) >= d.vertices.size()) fail("a triangle names a vertex not given before it");
      }
      std::string flags;
      // Base 0 lets the prefix choose: 0x20000 is read as hex, 131072 as decimal, and a leading 0
      // alone means octal.
      if (words >> flags) t.flags = static_cast<std::uint32_t>(std::stoul(flags, nullptr, 0));
      d.triangles.push_back(t);
    } else if (word == "bank") {
      NavBank b;
      if (!(words >> b.entityId)) fail("a bank needs its entity id");
      std::int32_t n;
      while (words >> n) b.nodes.push_back(n);
      d.banks.push_back(b);
    } else if (word == "part") {
      McpPart part;
      if (!(words >> part.partIndex >> part.min[0] >> part.min[1] >> part.min[2] >> part.max[0] >> part.max[1] >> part.max[2])) {
        fail("a part needs its index and six box numbers");
      }
      std::uint32_t link;
      while (words >> link) part.links.push_back(link);
      d.mcpParts.push_back(part);
    } else if (word == "gate") {
      McgGate gate;
      if (!(words >> gate.position[0] >> gate.position[1] >> gate.position[2] >> gate.mcpEntry)) {
        fail("a gate needs its position and MCP entry");
      }
      std::string link;
      while (words >> link) {
        const std::size_t colon = link.find(':');
        if (colon == std::string::npos) fail("a gate link is GATE:EDGE");
        // "3:1" becomes gate 3 reached over edge 1.
        gate.links.push_back({static_cast<std::uint32_t>(std::stoul(link.substr(0, colon))),
                              static_cast<std::uint32_t>(std::stoul(link.substr(colon + 1)))});
      }
      d.mcgGates.push_back(gate);
    } else if (word == "edge") {
      McgEdge edge;
      if (!(words >> edge.gates[0] >> edge.gates[1] >> edge.meshPart >> edge.cost)) {
        fail("an edge needs two gates, its mesh part and its cost");
      }
      // Numbers before the "/" belong to the first gate and those after it to the second: "edge 0
      // 1 0 5 12 / 13" gives ends {12} and {13}. Without a slash all go to the first.
      int side = 0;
      std::string end;
      while (words >> end) {
        if (end == "/") {
          side = 1;
          continue;
        }
        edge.ends[side].push_back(static_cast<std::int32_t>(std::stol(end)));
      }
      d.mcgEdges.push_back(edge);
    } else {
      fail("unknown item \"" + word + "\"");
    }
  }
  return d;
}

// Vertices are laid out row by row along x, one more than the cells in each direction: 4 x 8 cells
// give 45 vertices and 64 triangles.
NavMeshDesc GridNavMesh(int cellsX, int cellsZ, float cell, float x0, float z0, float y) {
  NavMeshDesc d;
  for (int z = 0; z <= cellsZ; ++z) {
    for (int x = 0; x <= cellsX; ++x) d.vertices.push_back({x0 + cell * static_cast<float>(x), y, z0 + cell * static_cast<float>(z)});
  }
  // A row holds cellsX + 1 vertices, so with 4 cells a row at(1, 2) is 11.
  auto at = [cellsX](int x, int z) { return z * (cellsX + 1) + x; };
  for (int z = 0; z < cellsZ; ++z) {
    for (int x = 0; x < cellsX; ++x) {
      // Counter-clockwise seen from above (+y): the normals point up.
      d.triangles.push_back({{at(x, z), at(x, z + 1), at(x + 1, z)}, 0});
      // Shares the diagonal from at(x + 1, z) to at(x, z + 1) with the triangle before it, which
      // makes the two neighbours in WriteNvm.
      d.triangles.push_back({{at(x + 1, z), at(x, z + 1), at(x + 1, z + 1)}, 0});
    }
  }
  return d;
}

namespace {

// Averages the corners in x and z only; height plays no part in the distances computed from it.
void Centroid(const NavMeshDesc& mesh, const NavTriangle& t, float* x, float* z) {
  *x = *z = 0.0f;
  for (int k = 0; k < 3; ++k) {
    *x += mesh.vertices[static_cast<std::size_t>(t.v[k])][0] / 3.0f;
    *z += mesh.vertices[static_cast<std::size_t>(t.v[k])][2] / 3.0f;
  }
}

}  // namespace

// Compares squared distances, which order the same as true ones. The strict comparison keeps the
// lower index on a tie.
std::int32_t NearestTriangle(const NavMeshDesc& mesh, float x, float z) {
  std::int32_t best = -1;
  float bestD = 0.0f;
  for (std::size_t i = 0; i < mesh.triangles.size(); ++i) {
    float cx, cz;
    Centroid(mesh, mesh.triangles[i], &cx, &cz);
    const float d = (cx - x) * (cx - x) + (cz - z) * (cz - z);
    if (best < 0 || d < bestD) best = static_cast<std::int32_t>(i), bestD = d;
  }
  return best;
}

NavBlockDesc TwoPartBlock(float x0, bool gateWest, bool gateEast, std::int32_t doorEntity) {
  constexpr std::uint32_t kGateFlag = 0x00020000u;
  NavBlockDesc b;
  for (int i = 0; i < 2; ++i) {
    b.parts[i] = GridNavMesh(4, 8, 2.5f, 0.0f, -10.0f, 0.0f);
    // Only x is shifted; the y and z offsets keep their zero initial value.
    b.offsets[i][0] = x0 + 10.0f * static_cast<float>(i);
    for (NavTriangle& t : b.parts[i].triangles) {
      float cx, cz;
      Centroid(b.parts[i], t, &cx, &cz);
      // Centroids in a 2.5 wide column lie a third and two thirds across: 0.83 and 1.67 in the
      // west one, 8.33 and 9.17 in the east one. The limits therefore pick one triangle of each
      // cell, the one with an edge on the outer border, eight to a side.
      if ((i == 0 && gateWest && cx < 1.25f) || (i == 1 && gateEast && cx > 8.75f)) t.flags |= kGateFlag;
    }
  }
  // The bank gets the nearest triangle and then the nearest of the rest. On this grid they are 47
  // and 46, the two halves of one cell.
  if (doorEntity != -1) {
    const std::int32_t first = NearestTriangle(b.parts[0], 9.0f, 4.0f);
    NavMeshDesc& a = b.parts[0];
    std::int32_t second = -1;
    float bestD = 0.0f;
    for (std::size_t i = 0; i < a.triangles.size(); ++i) {
      if (static_cast<std::int32_t>(i) == first) continue;
      float cx, cz;
      Centroid(a, a.triangles[i], &cx, &cz);
      const float d = (cx - 9.0f) * (cx - 9.0f) + (cz - 4.0f) * (cz - 4.0f);
      if (second < 0 || d < bestD) second = static_cast<std::int32_t>(i), bestD = d;
    }
    a.banks.push_back({doorEntity, {first, second}});
  }
  for (int i = 0; i < 2; ++i) {
    // The box includes the offset, so it is in block space while the mesh stays in part space. The
    // parts are pushed in order, so entry and part index agree, and 1 - i names the other one.
    b.mcp.push_back(McpPartOfMesh(b.parts[i], static_cast<std::uint32_t>(i), b.offsets[i]));
    b.mcp.back().links = {static_cast<std::uint32_t>(1 - i)};
  }
  McgGate g0, g1, g2;
  // Each link is a (gate, edge) pair and must agree with the edges set below: edge 0 joins gates 0
  // and 1, edge 1 joins gates 1 and 2. The seam gate g1 keeps MCP entry -1.
  g0.position[0] = x0 + 5.0f, g0.mcpEntry = 0, g0.links = {{1, 0}};
  g1.position[0] = x0 + 10.0f, g1.links = {{0, 0}, {2, 1}};
  g2.position[0] = x0 + 15.0f, g2.mcpEntry = 1, g2.links = {{1, 1}};
  b.gates = {g0, g1, g2};
  McgEdge e0, e1;
  e0.gates[0] = 0, e0.gates[1] = 1, e0.meshPart = 0, e0.cost = 5.0f;
  // The lookup points are in part space, so x0 is not added: 9.5 in part 0 and 0.5 in part 1 lie
  // on either side of the same seam. The cost of 5 equals the distance between the gates.
  e0.ends[0] = {NearestTriangle(b.parts[0], 5.0f, 0.0f)};
  e0.ends[1] = {NearestTriangle(b.parts[0], 9.5f, 0.0f)};
  e1.gates[0] = 1, e1.gates[1] = 2, e1.meshPart = 1, e1.cost = 5.0f;
  e1.ends[0] = {NearestTriangle(b.parts[1], 0.5f, 0.0f)};
  e1.ends[1] = {NearestTriangle(b.parts[1], 5.0f, 0.0f)};
  b.edges = {e0, e1};
  return b;
}

// The links are left for the caller to fill. A mesh without vertices keeps the inverted start box,
// with min above max.
McpPart McpPartOfMesh(const NavMeshDesc& mesh, std::uint32_t partIndex, const float offset[3]) {
  McpPart part;
  part.partIndex = partIndex;
  for (int a = 0; a < 3; ++a) part.min[a] = 1e30f, part.max[a] = -1e30f;
  for (const auto& v : mesh.vertices) {
    for (int a = 0; a < 3; ++a) {
      part.min[a] = std::min(part.min[a], v[a] + offset[a]);
      part.max[a] = std::max(part.max[a], v[a] + offset[a]);
    }
  }
  return part;
}

// A 16-byte header, 40 bytes a part, then the link lists in part order. Two parts with one link
// each put their lists at 96 and 100, 104 bytes in all.
std::string WriteMcp(const std::vector<McpPart>& parts, std::uint32_t version) {
  const std::size_t entries = 16;
  std::size_t end = entries + parts.size() * 40;
  std::vector<std::size_t> linkAt(parts.size(), 0);
  for (std::size_t i = 0; i < parts.size(); ++i) {
    if (parts[i].links.empty()) continue;
    linkAt[i] = end;
    end += parts[i].links.size() * 4;
  }
  std::string s(end, '\0');
  Put32(s, 0, version);
  Put32(s, 8, static_cast<std::uint32_t>(parts.size()));
  Put32(s, 12, parts.empty() ? 0u : static_cast<std::uint32_t>(entries));
  for (std::size_t i = 0; i < parts.size(); ++i) {
    const std::size_t at = entries + i * 40;
    Put32(s, at + 4, parts[i].partIndex);
    Put32(s, at + 8, static_cast<std::uint32_t>(parts[i].links.size()));
    Put32(s, at + 12, static_cast<std::uint32_t>(linkAt[i]));
    for (int a = 0; a < 3; ++a) PutF(s, at + 16 + 4 * a, parts[i].min[a]), PutF(s, at + 28 + 4 * a, parts[i].max[a]);
    for (std::size_t k = 0; k < parts[i].links.size(); ++k) Put32(s, linkAt[i] + 4 * k, parts[i].links[k]);
  }
  return s;
}

// A 24-byte header, 32 bytes a gate, 36 bytes an edge, then the gates' link lists and the edges'
// end lists. Three gates and two edges put the edges at 120 and the first list at 192.
std::string WriteMcg(const std::vector<McgGate>& gates, const std::vector<McgEdge>& edges, std::uint32_t version) {
  const std::size_t nodeAt = 24, edgeAt = nodeAt + gates.size() * 32;
  std::size_t end = edgeAt + edges.size() * 36;
  std::vector<std::size_t> nodeLinks(gates.size()), edgeLinks(gates.size()), endsAt(edges.size() * 2);
  for (std::size_t i = 0; i < gates.size(); ++i) {
    // The (gate, edge) pairs are split into two lists of equal length, gates first; the one count
    // in the gate record serves both, so entry k of each belongs to the same link.
    nodeLinks[i] = gates[i].links.empty() ? 0 : end;
    end += gates[i].links.size() * 4;
    edgeLinks[i] = gates[i].links.empty() ? 0 : end;
    end += gates[i].links.size() * 4;
  }
  for (std::size_t i = 0; i < edges.size(); ++i) {
    for (int side = 0; side < 2; ++side) {
      // Two slots an edge, at i * 2 + side; the second pass must use the same index.
      endsAt[i * 2 + side] = edges[i].ends[side].empty() ? 0 : end;
      end += edges[i].ends[side].size() * 4;
    }
  }
  std::string s(end, '\0');
  Put32(s, 0, version);
  Put32(s, 8, static_cast<std::uint32_t>(gates.size()));
  Put32(s, 12, gates.empty() ? 0u : static_cast<std::uint32_t>(nodeAt));
  Put32(s, 16, static_cast<std::uint32_t>(edges.size()));
  Put32(s, 20, edges.empty() ? 0u : static_cast<std::uint32_t>(edgeAt));
  for (std::size_t i = 0; i < gates.size(); ++i) {
    const std::size_t at = nodeAt + i * 32;
    Put32(s, at, static_cast<std::uint32_t>(gates[i].links.size()));
    for (int a = 0; a < 3; ++a) PutF(s, at + 4 + 4 * a, gates[i].position[a]);
    Put32(s, at + 16, static_cast<std::uint32_t>(nodeLinks[i]));
    Put32(s, at + 20, static_cast<std::uint32_t>(edgeLinks[i]));
    Put32(s, at + 24, static_cast<std::uint32_t>(gates[i].mcpEntry));
    for (std::size_t k = 0; k < gates[i].links.size(); ++k) {
      Put32(s, nodeLinks[i] + 4 * k, gates[i].links[k].first);
      Put32(s, edgeLinks[i] + 4 * k, gates[i].links[k].second);
    }
  }
  for (std::size_t i = 0; i < edges.size(); ++i) {
    const std::size_t at = edgeAt + i * 36;
    for (int side = 0; side < 2; ++side) {
      // The first side fills bytes 0 to 11 and the second 12 to 23, each as gate, count and list
      // offset. The word at 28 stays zero.
      Put32(s, at + (side ? 12 : 0), edges[i].gates[side]);
      Put32(s, at + (side ? 16 : 4), static_cast<std::uint32_t>(edges[i].ends[side].size()));
      Put32(s, at + (side ? 20 : 8), static_cast<std::uint32_t>(endsAt[i * 2 + side]));
      for (std::size_t k = 0; k < edges[i].ends[side].size(); ++k) {
        Put32(s, endsAt[i * 2 + side] + 4 * k, static_cast<std::uint32_t>(edges[i].ends[side][k]));
      }
    }
    Put32(s, at + 24, edges[i].meshPart);
    PutF(s, at + 32, edges[i].cost);
  }
  return s;
}

// Entries get ids 0, 1, 2 and so on in the order given. `out` is assigned only after both the
// binder and the container are written, so a failure leaves it as it was.
bool WriteNvmBinder(const std::vector<std::pair<std::u16string, std::string>>& entries, std::string& out,
                    std::string* error) {
  std::vector<Bnd3Entry> bnd;
  std::uint32_t id = 0;
  for (const auto& e : entries) bnd.push_back({e.first, e.second, id++});
  std::string file, data;
  if (!WriteBnd3(bnd, Bnd3Options(), file, data, error)) return false;
  std::vector<std::uint8_t> bytes;
  if (!GWTools::WriteContainer(GWTools::ContainerOptions(), file.data(), file.size(), &bytes, error)) return false;
  out.assign(bytes.begin(), bytes.end());
  return true;
}

}  // namespace gwtools
