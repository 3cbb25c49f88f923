// Development aids of the navigation meshes that change no navigation result: the
// colour a triangle is drawn in, and the reachability check of a part's mesh with its
// text report (it sets and clears the reached flag, bit 0, of the triangles).
#pragma once

#include <string>
#include <vector>

#include "ClassLibrary/Core/Kernel/TLTypes.h"

namespace NS_ZARN {

class DbgMenuItemNode;
class GateConnection;
class GateValidPathCacheDb;
class PartsConnection;
class NaviMeshParts;
class NvmAgentPath;
class NaviBlockRecord;

struct NaviRgba {
  tl_float32 r, g, b, a;
};

// The shade of the flag colours.
constexpr tl_float32 kNaviShade = 0.25f;
// The colour of a triangle with these flags and neighbours by mode (0 flags, 1 neighbour
// count, 2 plain); `colour` is left as it is where the mode's rule says nothing.
void NaviTriangleColour(tl_uint32 flags, tl_int32 neighbours, tl_int32 mode, NaviRgba* colour);

struct MeshCheckReport {
  struct Group {
    std::u16string name;
    std::vector<tl_int32> triangles;
  };
  tl_int32 kind = 0;  // 0 unreached, 1 degenerate
  std::vector<Group> groups;
  // The report as the free debug text window shows it.
  std::u16string Text() const;
};

// Floods the part's mesh from the start triangle (-1: triangle 0) marking what it reaches;
// `unreached` lists the triangles expected reachable (bit 30) that it did not reach,
// `degenerate` the triangles flagged degenerate (bit 27).
void NaviCheckReachability(NaviMeshParts* part, tl_int32 start, MeshCheckReport* unreached,
                           MeshCheckReport* degenerate);

// The part's page under the parent (its name as the title): the draw switches, the
// highlighted and the global draw-only index, the two push rows, the offset, part type,
// group, related gates and node banks. Null without a parent.
DbgMenuItemNode* NaviBuildPartDebugPage(NaviMeshParts* part, DbgMenuItemNode* parent);
// The agent's page: its two draw switches, the node reach radius and the height offset;
// opening it sets the agent's reportFailures.
DbgMenuItemNode* NaviBuildAgentDebugPage(NvmAgentPath* agent, DbgMenuItemNode* parent);

// The gate graph's page "Gate Connection": its cache's page, the edge and node counts, the
// selected gate (-1 .. 9999) with its world and own index and its kind, its edge and link
// counts, and the list "Gate Edge" with each edge's endpoint triangles. Null without a
// parent or graph.
DbgMenuItemNode* NaviBuildGateConnectionPage(GateConnection* gates, DbgMenuItemNode* parent);
// The cache's page "ValidPathCacheDb": the cache switch, the two debug gate numbers (shared
// by every block) with the pair and whole clears, the bucket selector with the bucket's
// records, and "Record Pool" with every pool record.
DbgMenuItemNode* NaviBuildPathCachePage(GateValidPathCacheDb* cache, DbgMenuItemNode* parent);
// The part connections' page "Parts Connection": the node count, one line per node (its
// index and part name) and the adjacency print row (no effect).
DbgMenuItemNode* NaviBuildPartsConnectionPage(PartsConnection* parts, DbgMenuItemNode* parent);
// A block navmesh page's matrix test: the tweakers "Test Offset X:%.1f", "Test Offset
// Y:%.1f", "Test Offset Z:%.1f" (-1000 .. 1000, steps of 0.1) over the offsets and the
// action "Over write nvm mtx[push]", which makes the matrix of every part of the block a
// translation by them. Nothing without a page or block.
void NaviAddBlockMatrixTest(NaviBlockRecord* block, tl_float32 (&offset)[3], DbgMenuItemNode* page);
// Every part of the block gets the translation by the offset as its matrix.
void NaviOverwriteBlockMatrices(NaviBlockRecord* block, const tl_float32 (&offset)[3]);

// The debug gate numbers of the cache pages.
tl_int32& NaviDebugPrevNode();
tl_int32& NaviDebugCurNode();

}  // namespace NS_ZARN
