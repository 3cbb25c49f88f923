/*
 * Keeps a character's mesh part and triangle in step with its position, trying the cheap tests
 * first. Update drives the work: it tests the current triangle, then the direct neighbours, then
 * asks the part finder, and at last takes the nearest triangle of the part that came out. A
 * triangle index has a meaning only on the part it was found on. The last known block index
 * outlives the part and gives later searches a place to start.
 */
#include "Source/Navi/MeshPositionTracker.h"

#include <cmath>

#include "Source/Navi/GateConnection.h"
#include "Source/Navi/MeshQuery.h"
#include "Source/Navi/NaviMeshParts.h"
#include "Source/Navi/NaviWorld.h"
#include "Source/Navi/NvmAgentPath.h"
#include "Source/Navi/NvmPartFinder.h"
#include "Source/Navi/PartsConnection.h"

namespace NS_ZARN {

namespace {
tl_int32 BlockIndexOf(const NaviMeshParts* part) {
  const NaviBlockRecord* block = part ? part->GetOwner() : nullptr;
  return block ? block->GetBlockIndex() : -1;
}
}  // namespace

// Puts every field back to its default, size and filter included, so it has to run before SetSize
// and before a filter is assigned.
void MeshPositionTracker::Initialise(tl_int32 block) {
  *this = MeshPositionTracker();
  blockIndex = block;
}

// Forgets the place but keeps size, filter, handle and ground values.
void MeshPositionTracker::Reset() {
  part = previousPart = nullptr;
  triangle = previousTriangle = blockIndex = -1;
}

bool MeshPositionTracker::NeedsRelocation(const Vec4& p) {
  if (!part || triangle == -1) return true;
  // The mark goes into the filter the tracker points to, before the test below reads that filter,
  // and it stays there after the call.
  if (filter && part->TestNodeFlags(triangle, NvmFlag::kClosed)) filter->startClosed = 1;
  return !NaviIsOnNode(p, part, triangle, filter);
}

tl_int32 MeshPositionTracker::LocalSearch(const Vec4& p) const {
  if (!part || triangle == -1) return -1;
  // Two rounds cover the current triangle and then its direct neighbours, nothing farther.
  return NaviFindInside(part, filter, triangle, {p.x, p.y + 0.0001f, p.z, p.w}, 2);
}

tl_int32 MeshPositionTracker::LocateTriangle(const Vec4& p) {
  const tl_int32 t = NeedsRelocation(p) ? LocalSearch(p) : triangle;
  if (t != -1) return t;
  if (!part) return -1;
  MeshNodeQuery q;
  q.position = p;
  q.radius = radius;
  q.height = height;
  return NaviFindNearestNode(q, part, nullptr, nullptr);
}

// The current part's block wins, then the previous part's, then the hint's. The stored index comes
// next, and the world is asked by position last.
tl_int32 MeshPositionTracker::FirstKnownBlock(const Vec4& p, const NaviMeshParts* hint) const {
  for (const NaviMeshParts* known : {static_cast<const NaviMeshParts*>(part), static_cast<const NaviMeshParts*>(previousPart), hint}) {
    const tl_int32 b = BlockIndexOf(known);
    if (b != -1) return b;
  }
  if (blockIndex != -1) return blockIndex;
  const NaviWorld* world = GetNaviWorld();
  return world ? world->FindBlockAt(p) : -1;
}

NaviMeshParts* MeshPositionTracker::FindPart(const Vec4& p, const Vec4& q, NaviMeshParts* hint) const {
  NvmPartFinder finder;
  finder.radius = radius;
  finder.height = height;
  finder.groundRef = groundRef;
  finder.blockRestriction = groundBlockIndex;
  finder.position = p;
  finder.previousPosition = q;
  finder.usePrevious = 1;
  finder.gatesOff = 1;
  finder.hint = hint;
  finder.filter = filter;
  finder.blockIndex = FirstKnownBlock(p, hint);
  finder.Run();
  return finder.part;
}

tl_int32 MeshPositionTracker::FindGateNode(const Vec4& p, NaviMeshParts* hint, tl_int32 handle, bool fromPosition,
                                           tl_uint32 mask) const {
  NvmPartFinder finder;
  finder.radius = radius;
  finder.height = height;
  finder.groundRef = groundRef;
  finder.blockRestriction = groundBlockIndex;
  finder.position = p;
  // The switch keeps the hint from the finder alone; FirstKnownBlock below still uses it to choose
  // the block.
  finder.hint = GetNaviPathSwitches().useSearchHintParts ? hint : nullptr;
  finder.filter = filter;
  finder.handle = handle;
  finder.probeFromPosition = fromPosition ? 1 : 0;
  finder.cacheMask = mask;
  finder.blockIndex = FirstKnownBlock(p, hint);
  finder.Run();
  return finder.gate ? finder.gate->nodeIndex : -1;
}

NaviPartRef MeshPositionTracker::GetPartAtGate(tl_int32 gate, const Vec4& p) const {
  NaviPartRef best;
  NaviBlockRecord* block = NaviFindBlock(blockIndex);
  const GateConnection* graph = block ? block->GetGateConnection() : nullptr;
  const GateNode* g = graph ? graph->GetGate(gate) : nullptr;
  if (!g) return best;
  for (const GateEdge* e : g->edges) {
    NaviMeshParts* on = graph->GetEdgeMeshPart(e);
    if (!on) continue;
    MeshNodeQuery q;
    q.position = p;
    q.radius = radius;
    q.height = height;
    tl_float32 d2;
    const tl_int32 t = NaviFindNearestNode(q, on, &d2, nullptr);
    // d2 holds a value even when no triangle is found, because the query writes kNoCost to it
    // first. On equal distances the earlier edge's part stays.
    if (t != -1 && (best.triangle == -1 || d2 < best.cost)) best.part = on, best.triangle = t, best.cost = d2;
  }
  return best;
}

tl_int32 MeshPositionTracker::GetBlockIndex() const {
  const tl_int32 b = BlockIndexOf(part);
  return b != -1 ? b : BlockIndexOf(previousPart);
}

PartsConnectionNode* MeshPositionTracker::GetPartsConnectionNode() const {
  NaviBlockRecord* block = part ? part->GetOwner() : nullptr;
  PartsConnection* graph = block ? block->GetPartsConnection() : nullptr;
  return graph ? graph->GetNode(part->GetPartIndex()) : nullptr;
}

void MeshPositionTracker::SetFlags(tl_uint32 mask) {
  if (part && triangle != -1) part->ChangeNodeFlags(triangle, 0, mask);
}

void MeshPositionTracker::Update(const Vec4& p, const Vec4& q, bool force) {
  const tl_float32 dx = p.x - q.x, dy = p.y - q.y, dz = p.z - q.z, dw = p.w - q.w;
  const tl_float32 d = std::sqrt(dx * dx + dy * dy + dz * dz + dw * dw);
  // Without movement nothing changes, previousPart included, so PartChanged keeps its last answer
  // while the character stands still. The negated test also returns when the distance is not a
  // number.
  if (!(d > 0.0001f) && !force) return;
  NaviMeshParts* before = part;
  previousPart = part;
  previousTriangle = triangle;
  const bool hinted = GetNaviPathSwitches().useUpdateHintParts;
  if (force) {
    part = hinted ? FindPart(p, q, part) : nullptr;
    if (!part) part = FindPart(p, q, nullptr);
    const tl_int32 t = LocateTriangle(p);
    if (t != -1) triangle = t;
  } else {
    const tl_int32 t = NeedsRelocation(p) ? LocalSearch(p) : triangle;
    // Storing -1 here matters: LocateTriangle below then goes straight to the nearest-triangle
    // query and does not test an index of the old part against the new one.
    triangle = t;
    if (!part || t == -1) {
      part = FindPart(p, q, hinted ? before : nullptr);
      // Off the mesh the character keeps its old part and gets the nearest triangle there.
      if (!part) part = before;
      triangle = LocateTriangle(p);
    }
  }
  const tl_int32 b = BlockIndexOf(part);
  // A missing part or owner leaves the last known block in place for FirstKnownBlock.
  if (b != -1) blockIndex = b;
}

}  // namespace NS_ZARN
