/*
 * Answers the path search's questions about one part's triangle mesh: the neighbours, whether a
 * triangle or a crossing may be used, and what a step costs. Nearly all answers come from the flag
 * word of each triangle, which other methods here edit, so a change of flags alters the next
 * search. Setup attaches the mesh and builds the part's gate nodes, which the destructor unlinks
 * and detaches. Character permissions and doors are asked through one replaceable global object.
 */
#include "Source/Navi/NaviMeshParts.h"

#include <algorithm>
#include <cmath>

#include "Math/Matrix.h"

namespace NS_ZARN {

namespace {

// Stands in while no links are set, so GetNaviChrLinks can hand out a reference without a null
// check.
NaviChrLinks g_absentChrLinks;
NaviChrLinks* g_chrLinks = &g_absentChrLinks;

tl_float32 Times(tl_float32 a, tl_float32 b) {
  // A double holds the product of two floats exactly, so rounding happens once, on the way back to
  // float.
  return static_cast<tl_float32>(static_cast<tl_float64>(a) * static_cast<tl_float64>(b));
}

// Permission bits and the triangle bits that need them, in the order they are checked;
// the door is checked between bits 21 and 20.
constexpr tl_uint32 kRestrictingBits = 0x00F50000u;

}  // namespace

void SetNaviChrLinks(NaviChrLinks* links) { g_chrLinks = links ? links : &g_absentChrLinks; }
NaviChrLinks& GetNaviChrLinks() { return *g_chrLinks; }

// The input's w is ignored and taken as 1, so the translation in column 3 always applies.
Vec4 NaviTransformPoint(const Mtx34& m, const Vec4& p) {
  Vec4 out;
  for (int r = 0; r < 3; ++r) out.Lane(r) = m.m[r][0] * p.x + m.m[r][1] * p.y + m.m[r][2] * p.z + m.m[r][3];
  out.w = 1.0f;
  return out;
}

// Leaves the translation out, since moving a part must not change a direction.
Vec4 NaviTransformDirection(const Mtx34& m, const Vec4& d) {
  Vec4 out;
  for (int r = 0; r < 3; ++r) out.Lane(r) = m.m[r][0] * d.x + m.m[r][1] * d.y + m.m[r][2] * d.z;
  out.w = 0.0f;
  return out;
}

NaviMeshParts::NaviMeshParts(NaviBlockRecord* owner) : owner_(owner) {
  Mtx34SetIdentity(&world_);
  Mtx34SetIdentity(&invWorld_);
}

NaviMeshParts::~NaviMeshParts() {
  // Nothing may keep pointing at this part's gate nodes.
  UnlinkAllPartGateNodes(this);
  DetachPartGateNodes(this);
}

// Without a placement the matrices stay as they are, identity on a new part. False means the bytes
// gave no mesh, but the name, matrices and gate nodes have been handled by then.
bool NaviMeshParts::Setup(const NaviPartPlacement* placement, tl_uint8* bytes, tl_uint32 size,
                          const std::u16string& name) {
  name_ = name;
  mesh_.Attach(bytes, size);
  if (placement) {
    Mtx34Compose(&world_, &placement->position, &placement->rotation, placement->scale.x, placement->scale.y,
                 placement->scale.z);
    Vec4 det;
    world_.Mtx34Inverse(&invWorld_, &det);
  }
  BuildPartGateNodes(this);
  return mesh_.HasMesh();
}

// Counts the edge slots of a triangle, whether or not a neighbour lies behind each.
tl_uint32 NaviMeshParts::GetNeighborNum(tl_int32) { return 3; }

tl_int32 NaviMeshParts::GetNeighbor(tl_int32 node, tl_int32 index) { return mesh_.GetNeighbour(node, index); }

bool NaviMeshParts::IsValidNode(tl_int32 node, const PathSearchFilter* filter) {
  // An unknown triangle passes here; IsValidEdge and GetCost are what turn it away.
  if (!mesh_.HasNode(node)) return true;
  const tl_uint32 flags = mesh_.GetFlags(node);
  const bool closed = (flags & NvmFlag::kClosed) != 0;
  if (!filter) return !closed;
  bool result = true;
  tl_uint8 bits = 0;
  NaviChrLinks& links = GetNaviChrLinks();
  // The links are asked only if one of bits 16, 18 and 20 to 23 is set. If the lookup fails, all
  // permission and door checks are skipped and just the closed test below remains.
  if ((flags & kRestrictingBits) && links.GetThinkPermissions(filter->characterHandle, &bits)) {
    auto has = [bits](int bit) { return (bits >> bit) & 1u; };
    if ((flags & NvmFlag::kNeedPermission0) && !has(0)) return false;
    if ((flags & NvmFlag::kNeedPermission1) && !has(1)) return false;
    if ((flags & NvmFlag::kLadder) && !has(2)) return false;
    // Permission 4 does not decide by itself; it is passed on, and CheckDoor has the last word.
    if ((flags & NvmFlag::kDoor) && node != -1 && !links.CheckDoor(filter->characterHandle, this, node, has(4) != 0)) {
      return false;
    }
    if ((flags & NvmFlag::kNeedPermission3) && !has(3)) return false;
    if ((flags & NvmFlag::kNeedPermission5) && !has(5)) return false;
  }
  // The two filter switches lift only the closed flag. They come too late to undo a refusal by the
  // permission checks above.
  if (closed && !filter->ignoreRestrictions && !filter->startClosed) return false;
  return result;
}

// The destination comes first here, while GetCost takes the origin first. With ignoreRestrictions
// even unknown triangles pass.
bool NaviMeshParts::IsValidEdge(tl_int32 to, tl_int32 from, const PathSearchFilter* filter) {
  if (filter && filter->ignoreRestrictions) return true;
  if (!mesh_.HasNode(to) || !mesh_.HasNode(from)) return false;
  const tl_uint32 toFlags = mesh_.GetFlags(to);
  const tl_uint32 fromFlags = mesh_.GetFlags(from);
  const bool result = !((toFlags & NvmFlag::kCostly) && (fromFlags & NvmFlag::kNoLeaveIntoCostly));
  // For this pair of flags, bit 3 of the character's parameter permissions decides instead of the
  // costly rule. A missing filter or failed lookup refuses, unlike in IsValidNode, where a failed
  // lookup lets the triangle through.
  if ((toFlags & NvmFlag::kSpecialEnter) && (fromFlags & NvmFlag::kSpecialLeave)) {
    if (!filter) return false;
    tl_uint8 bits = 0;
    if (!GetNaviChrLinks().GetParamPermissions(filter->characterHandle, &bits)) return false;
    return (bits & 0x08u) != 0;
  }
  return result;
}

// The factors multiply: occupied and costly give 2.25, and with blocked as well 225. A blocked
// triangle is thus dear but not forbidden.
tl_float32 NaviMeshParts::Weight(tl_uint32 flags) {
  tl_float32 w = (flags & NvmFlag::kBlocked) ? 100.0f : 1.0f;
  if (flags & NvmFlag::kOccupied) w = Times(w, 1.5f);
  if (flags & NvmFlag::kCostly) w = Times(w, 1.5f);
  return w;
}

tl_float32 NaviMeshParts::Distance(tl_int32 a, tl_int32 b) const {
  const Vec4 ca = mesh_.GetCentroid(a);
  const Vec4 cb = mesh_.GetCentroid(b);
  const tl_float32 dx = ca.x - cb.x, dy = ca.y - cb.y, dz = ca.z - cb.z;
  const tl_float32 d2 = dx * dx + dy * dy + dz * dz;
  // Two equal centroids would otherwise give zero times infinity, which is not a number and would
  // spoil cost comparisons.
  if (d2 == 0.0f) return 0.0f;
  const tl_float32 reciprocal = 1.0f / std::sqrt(d2);
  return d2 * reciprocal;
}

// Both ends weigh in: from a blocked triangle to a costly one at distance 2 the cost is 100 * 2 *
// 1.5 = 300. Distances use local centroids, so the part's scale has no effect.
tl_float32 NaviMeshParts::GetCost(tl_int32 from, tl_int32 to, const PathSearchFilter* filter) {
  if (!mesh_.HasNode(from) || !mesh_.HasNode(to)) return PathFinding::kNoCost;
  const tl_float32 d = Distance(from, to);
  if (filter && filter->plainDistance) return d;
  return Times(Times(Weight(mesh_.GetFlags(from)), d), Weight(mesh_.GetFlags(to)));
}

tl_float32 NaviMeshParts::GetHeuristicCost(tl_int32 node, tl_int32 goal, const PathSearchFilter*) {
  if (!mesh_.HasNode(node) || !mesh_.HasNode(goal)) return PathFinding::kNoCost;
  const tl_float32 d = Distance(node, goal);
  // The distance is doubled, so plain triangles 3 apart give 6. The estimate can exceed the real
  // remaining cost, and a search that adds it may settle for a path that is not the cheapest.
  return Times(Times(Weight(mesh_.GetFlags(node)), 2.0f * d), Weight(mesh_.GetFlags(goal)));
}

bool NaviMeshParts::GetNodeFlags(tl_int32 t, tl_uint32* flags) const {
  if (!mesh_.HasNode(t)) return false;
  *flags = mesh_.GetFlags(t);
  return true;
}

bool NaviMeshParts::TestNodeFlags(tl_int32 t, tl_uint32 mask) const {
  return mesh_.HasNode(t) && (mesh_.GetFlags(t) & mask) != 0;
}

tl_uint32 NaviMeshParts::GetCostlyBit(tl_int32 t) const { return (mesh_.GetFlags(t) >> 28) & 1u; }
tl_uint32 NaviMeshParts::GetDegenerateBit(tl_int32 t) const { return (mesh_.GetFlags(t) >> 27) & 1u; }

// A full mask accepts anything, even an unknown triangle. Otherwise a flag word of 0 passes each
// mask, while flags 0x8 fail against mask 0x4.
bool NaviMeshParts::FilterNode(tl_int32 t, tl_uint32 mask) const {
  if (mask == 0xFFFFFFFFu) return true;
  if (!mesh_.HasNode(t)) return false;
  const tl_uint32 flags = mesh_.GetFlags(t);
  return flags == 0 || (flags & mask) != 0;
}

namespace {
// With flags 6 and mask 3, kind 0 sets and gives 7, kind 1 clears and gives 4, kind 2 toggles and
// gives 5.
tl_uint32 Apply(tl_uint32 flags, tl_int32 kind, tl_uint32 mask) {
  switch (kind) {
    case 0: return flags | mask;
    case 1: return flags & ~mask;
    case 2: return flags ^ mask;
    default: return flags;
  }
}
}  // namespace

bool NaviMeshParts::ChangeNodeFlags(tl_int32 t, tl_int32 kind, tl_uint32 mask) {
  if (!mesh_.HasNode(t)) return false;
  mesh_.SetFlags(t, Apply(mesh_.GetFlags(t), kind, mask));
  return true;
}

// Changes all banks with this id and does not stop or roll back on a bad entry. False can
// therefore mean that part of the triangles did change.
bool NaviMeshParts::ChangeNodeBankFlags(tl_int32 entityId, tl_uint32 mask, tl_int32 kind) {
  bool any = false;
  bool failed = false;
  NvmBank bank;
  for (tl_uint32 b = 0; mesh_.ReadBank(b, &bank); ++b) {
    if (bank.entityId != entityId) continue;
    any = true;
    if (bank.numNode < 1) {
      failed = true;
      continue;
    }
    for (tl_int32 i = 0; i < bank.numNode; ++i) {
      const tl_int32 t = mesh_.GetBankNode(bank, i);
      if (!mesh_.HasNode(t)) {
        failed = true;
        continue;
      }
      // A triangle listed twice is changed twice, so toggling it two times leaves it as it was.
      mesh_.SetFlags(t, Apply(mesh_.GetFlags(t), kind, mask));
    }
  }
  return any && !failed;
}

bool NaviMeshParts::HasNodeBank(tl_int32 entityId) const {
  NvmBank bank;
  for (tl_uint32 b = 0; mesh_.ReadBank(b, &bank); ++b) {
    if (bank.entityId == entityId) return true;
  }
  return false;
}

// Returns the number of banks holding the triangle but adds each id once: two banks with id 7 give
// 2 and a single 7. Ids already in the list are kept.
tl_int32 NaviMeshParts::CollectNodeBankIds(tl_int32 t, std::vector<tl_int32>* ids) const {
  if (!ids || !mesh_.HasNode(t)) return 0;
  tl_int32 holding = 0;
  NvmBank bank;
  for (tl_uint32 b = 0; mesh_.ReadBank(b, &bank); ++b) {
    for (tl_int32 i = 0; i < bank.numNode; ++i) {
      if (mesh_.GetBankNode(bank, i) != t) continue;
      ++holding;
      if (std::find(ids->begin(), ids->end(), bank.entityId) == ids->end()) ids->push_back(bank.entityId);
      break;
    }
  }
  return holding;
}

bool NaviMeshParts::RemoveObstacle(tl_int32 t) {
  if (!mesh_.HasNode(t)) return false;
  tl_uint32 flags = mesh_.GetFlags(t);
  tl_uint32 count = (flags & NvmFlag::kObstacleMask) >> 2;
  // Stepping below zero would wrap the unsigned count and spill into other flag bits.
  if (count == 0) return false;
  --count;
  flags = (flags & ~NvmFlag::kObstacleMask) | (count << 2);
  // Blocked goes only with the last obstacle: a count of 2 drops to 1 and returns false, and the
  // next call clears the flag and returns true.
  if (count == 0) flags &= ~NvmFlag::kBlocked;
  mesh_.SetFlags(t, flags);
  return count == 0;
}

void NaviMeshParts::MoveOccupied(tl_int32 newT, tl_int32 oldT) {
  // The old triangle is cleared first, so if both are the same one it ends up marked.
  if (mesh_.HasNode(oldT)) mesh_.SetFlags(oldT, mesh_.GetFlags(oldT) & ~NvmFlag::kOccupied);
  if (mesh_.HasNode(newT)) mesh_.SetFlags(newT, mesh_.GetFlags(newT) | NvmFlag::kOccupied);
}

void NaviMeshParts::ClearReached() {
  for (tl_uint32 t = 0; t < mesh_.GetNodeCount(); ++t) {
    const tl_int32 i = static_cast<tl_int32>(t);
    mesh_.SetFlags(i, mesh_.GetFlags(i) & ~NvmFlag::kReached);
  }
}

void NaviMeshParts::SetReached(tl_int32 t) {
  if (mesh_.HasNode(t)) mesh_.SetFlags(t, mesh_.GetFlags(t) | NvmFlag::kReached);
}

// Also returns true when the pair was already listed, so the result does not tell whether it was
// added.
bool NaviMeshParts::AddRelatedGate(tl_int32 blockIndex, tl_int32 gateIndex) {
  const std::pair<tl_int32, tl_int32> pair(blockIndex, gateIndex);
  if (std::find(relatedGates_.begin(), relatedGates_.end(), pair) == relatedGates_.end()) {
    relatedGates_.push_back(pair);
  }
  return true;
}

bool NaviMeshParts::RemoveRelatedGate(const std::pair<tl_int32, tl_int32>* gate) {
  if (!gate) return false;
  const auto at = std::find(relatedGates_.begin(), relatedGates_.end(), *gate);
  if (at == relatedGates_.end()) return false;
  relatedGates_.erase(at);
  return true;
}

bool NaviMeshParts::GetCentroidLocal(tl_int32 t, Vec4* out) const {
  if (!mesh_.HasNode(t)) return false;
  *out = mesh_.GetCentroid(t);
  return true;
}

bool NaviMeshParts::GetCentroidWorld(tl_int32 t, Vec4* out) const {
  if (!mesh_.HasNode(t)) return false;
  *out = NaviTransformPoint(world_, mesh_.GetCentroid(t));
  return true;
}

}  // namespace NS_ZARN
