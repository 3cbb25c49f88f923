/*
 * Reads a navigation mesh entry in place: the accessors add up 32-bit offsets inside the attached
 * bytes and copy the fields out. Check walks the header, the arrays and the box tree without
 * changing anything; Attach runs it first, then prunes the tree, and only at the end stores the
 * pointer. From then on the accessors rely on what Check established and test mainly the indices
 * they are given. A caller descends the box tree with ReadBox and GetBoxNode, then asks for a
 * triangle's vertices, neighbours, flags or shape by its index.
 */
#include "Source/Navi/NvmView.h"

#include <cmath>
#include <cstring>
#include <unordered_map>
#include <vector>

#include "ClassLibrary/Core/System/TLTrace.h"

namespace NS_ZARN {

namespace {

// Whether `count` records of `record` bytes at `offset` lie inside the entry; an empty
// array needs no room, a non-empty one an offset.
bool Fits(tl_uint32 offset, tl_uint64 count, tl_uint32 record, tl_uint32 size) {
  if (count == 0) return true;
  if (offset == 0) return false;
  // Summed in 64 bits, because a damaged count could wrap in 32 and seem to fit. Three vertices of
  // 12 bytes at offset 36 end at 72, so the entry needs at least 72 bytes.
  return static_cast<tl_uint64>(offset) + count * record <= size;
}

// The box tree in visiting order (parents before children), or an empty list with the
// reason when a node leaves the entry or the walk meets more nodes than the entry holds.
const char* CollectBoxes(const tl_uint8* bytes, tl_uint32 size, std::vector<tl_uint32>& order) {
  order.clear();
  const tl_uint32 root = NaviReadU32(bytes, 20);
  if (root == 0) return nullptr;
  // Boxes of 64 bytes that do not overlap cannot outnumber size / 64. For 640 bytes the limit is
  // 10 and an eleventh visit is refused, which is what ends a walk caught in a cycle.
  const tl_uint32 bound = size / NvmView::kBoxSize;
  std::vector<tl_uint32> stack = {root};
  while (!stack.empty()) {
    const tl_uint32 at = stack.back();
    stack.pop_back();
    if (order.size() >= bound) return "the box tree meets more nodes than the entry holds";
    if (static_cast<tl_uint64>(at) + NvmView::kBoxSize > size) return "a box node lies outside the entry";
    const tl_uint32 count = NaviReadU32(bytes, at + 0x0C);
    if (!Fits(NaviReadU32(bytes, at + 0x1C), count, 4, size)) return "a box node's triangle list lies outside the entry";
    order.push_back(at);
    // Pushed from last to first so that child 0 is popped first.
    for (int c = 3; c >= 0; --c) {
      const tl_uint32 child = NaviReadU32(bytes, at + 0x20 + 4 * static_cast<tl_uint32>(c));
      if (child != 0) stack.push_back(child);
    }
  }
  return nullptr;
}

}  // namespace

// Returns the first reason found, a string literal that needs no freeing. The header size is
// tested before any field is read, and each array before its records. Neighbour indices and the
// triangle indices in box lists and banks are not compared with the count here; the triangle
// accessors turn such values away through HasNode.
const char* NvmView::Check(const tl_uint8* bytes, tl_uint32 size) {
  if (!bytes || size == 0) return "the entry is empty";
  if (size < kHeaderSize) return "the entry is shorter than its header";
  if (NaviReadU32(bytes, 0) != 1) return "the version is not 1";
  const tl_uint32 vertexCount = NaviReadU32(bytes, 4);
  const tl_uint32 nodeCount = NaviReadU32(bytes, 12);
  const tl_uint32 bankCount = NaviReadU32(bytes, 28);
  if (!Fits(NaviReadU32(bytes, 8), vertexCount, kVertexSize, size)) return "the vertices lie outside the entry";
  const tl_uint32 nodes = NaviReadU32(bytes, 16);
  if (!Fits(nodes, nodeCount, kNodeSize, size)) return "the triangles lie outside the entry";
  for (tl_uint32 i = 0; i < nodeCount; ++i) {
    for (tl_uint32 k = 0; k < 3; ++k) {
      if (NaviReadU32(bytes, nodes + i * kNodeSize + 4 * k) >= vertexCount) return "a triangle names a vertex that is not there";
    }
  }
  const tl_uint32 banks = NaviReadU32(bytes, 32);
  if (!Fits(banks, bankCount, kBankSize, size)) return "the node banks lie outside the entry";
  for (tl_uint32 i = 0; i < bankCount; ++i) {
    const tl_int32 num = static_cast<tl_int32>(NaviReadU32(bytes, banks + i * kBankSize + 8));
    // The list of a bank is read from the entry's start when its offset is 0.
    const tl_uint32 list = NaviReadU32(bytes, banks + i * kBankSize + 4);
    // A count of zero or below lists nothing, and GetBankNode then returns -1 for every index, so
    // the offset does not matter.
    if (num > 0 && static_cast<tl_uint64>(list) + static_cast<tl_uint64>(num) * 4 > size) {
      return "a node bank's list lies outside the entry";
    }
  }
  std::vector<tl_uint32> order;
  return CollectBoxes(bytes, size, order);
}

bool NvmView::Attach(tl_uint8* bytes, tl_uint32 size) {
  // Detaching first means that a refused entry leaves no mesh rather than the former one.
  Detach();
  refusal_ = Check(bytes, size);
  if (refusal_) {
    if (bytes && size) TLTrace("navigation mesh: no mesh, %s\n", refusal_);
    return false;
  }
  // Prune the box tree: children whose subtree lists no triangle are unlinked; the root
  // stays. Children come after their parents in the visiting order, so a backward pass
  // sees every subtree complete.
  std::vector<tl_uint32> order;
  CollectBoxes(bytes, size, order);
  std::unordered_map<tl_uint32, tl_int64> sums;
  // A box's sum is its own triangle count plus the sums of its children. A box with no triangles
  // of its own and children summing to 0 and 5 unlinks the first, keeps the second and reports 5
  // to its parent.
  for (std::size_t i = order.size(); i-- > 0;) {
    const tl_uint32 at = order[i];
    tl_int64 sum = NaviReadU32(bytes, at + 0x0C);
    for (tl_uint32 c = 0; c < 4; ++c) {
      const tl_uint32 child = NaviReadU32(bytes, at + 0x20 + 4 * c);
      if (child == 0) continue;
      const auto found = sums.find(child);
      const tl_int64 childSum = found == sums.end() ? 0 : found->second;
      if (childSum <= 0) {
        const tl_uint32 zero = 0;
        std::memcpy(bytes + at + 0x20 + 4 * c, &zero, 4);
      } else {
        sum += childSum;
      }
    }
    sums[at] = sum;
  }
  bytes_ = bytes;
  size_ = size;
  return true;
}

tl_uint32 NvmView::Word(tl_uint32 at) const { return NaviReadU32(bytes_, at); }

tl_uint32 NvmView::NodeAt(tl_int32 node) const { return Word(16) + static_cast<tl_uint32>(node) * kNodeSize; }

bool NvmView::GetVertex(tl_int32 index, Vec4* out) const {
  // A negative index turns into a huge unsigned one, so the single comparison refuses it too.
  if (!HasMesh() || static_cast<tl_uint32>(index) >= GetVertexCount()) return false;
  const tl_uint32 at = Word(8) + static_cast<tl_uint32>(index) * kVertexSize;
  *out = {NaviReadF32(bytes_, at), NaviReadF32(bytes_, at + 4), NaviReadF32(bytes_, at + 8), 1.0f};
  return true;
}

tl_int32 NvmView::GetNodeVertex(tl_int32 node, tl_int32 k) const {
  if (!HasNode(node) || k < 0 || k > 2) return -1;
  return static_cast<tl_int32>(Word(NodeAt(node) + 4 * static_cast<tl_uint32>(k)));
}

tl_int32 NvmView::GetNeighbour(tl_int32 node, tl_int32 edge) const {
  if (!HasNode(node) || edge < 0 || edge > 2) return -1;
  return static_cast<tl_int32>(Word(NodeAt(node) + 12 + 4 * static_cast<tl_uint32>(edge)));
}

tl_uint32 NvmView::GetFlags(tl_int32 node) const { return HasNode(node) ? Word(NodeAt(node) + 24) : 0; }

void NvmView::SetFlags(tl_int32 node, tl_uint32 flags) {
  if (HasNode(node)) std::memcpy(bytes_ + NodeAt(node) + 24, &flags, 4);
}

Vec4 NvmView::GetCentroid(tl_int32 node) const {
  if (!HasNode(node)) return {0.0f, 0.0f, 0.0f, 0.0f};
  tl_float64 sum[3] = {0.0, 0.0, 0.0};
  for (tl_int32 k = 0; k < 3; ++k) {
    // Check holds every triangle's vertices inside the mesh; one that were not would
    // count as the origin rather than as whatever the stack held.
    Vec4 v = {0.0f, 0.0f, 0.0f, 1.0f};
    GetVertex(GetNodeVertex(node, k), &v);
    sum[0] += v.x;
    sum[1] += v.y;
    sum[2] += v.z;
  }
  // The factor is the float nearest to a third, widened; the sums stay in double and are rounded
  // once at the end. Dividing by 3 instead could change the last bit of a centroid.
  const tl_float64 third = static_cast<tl_float64>(0.33333334f);
  return {static_cast<tl_float32>(sum[0] * third), static_cast<tl_float32>(sum[1] * third),
          static_cast<tl_float32>(sum[2] * third), 1.0f};
}

bool NvmView::GetFrame(tl_int32 node, Triangle* out) const {
  if (!HasNode(node)) return false;
  Vec4 v[3] = {{0.0f, 0.0f, 0.0f, 1.0f}, {0.0f, 0.0f, 0.0f, 1.0f}, {0.0f, 0.0f, 0.0f, 1.0f}};
  for (tl_int32 k = 0; k < 3; ++k) GetVertex(GetNodeVertex(node, k), &v[k]);
  out->origin = {v[0].x, v[0].y, v[0].z, 1.0f};
  out->edge0 = {v[1].x - v[0].x, v[1].y - v[0].y, v[1].z - v[0].z, 0.0f};
  out->edge1 = {v[2].x - v[0].x, v[2].y - v[0].y, v[2].z - v[0].z, 0.0f};
  return true;
}

tl_float32 NvmView::GetInradius(tl_int32 node) const {
  Triangle t;
  if (!GetFrame(node, &t)) return -1.0f;
  const Vec4& a = t.edge0;
  const Vec4& b = t.edge1;
  const tl_float32 aa = a.x * a.x + a.y * a.y + a.z * a.z;
  const tl_float32 bb = b.x * b.x + b.y * b.y + b.z * b.z;
  const tl_float32 ab = a.x * b.x + a.y * b.y + a.z * b.z;
  const tl_float32 dx = a.x - b.x, dy = a.y - b.y, dz = a.z - b.z;
  const tl_float32 perimeter = std::sqrt(aa) + std::sqrt(bb) + std::sqrt(dx * dx + dy * dy + dz * dz);
  // The root is the length of the edges' cross product, twice the area, and twice the area over
  // the perimeter is the inradius. Edges of 3 and 4 at a right angle give sqrt(9 * 16 - 0) = 12
  // over 3 + 4 + 5 = 12, a radius of 1.
  return std::sqrt(aa * bb - ab * ab) / perimeter;
}

bool NvmView::ReadBox(tl_uint32 offset, NvmBox* out) const {
  // Offset 0 stands for no box, so a zero root or child can be passed in as it is and ends the
  // descent.
  if (!HasMesh() || offset == 0 || static_cast<tl_uint64>(offset) + kBoxSize > size_) return false;
  out->min = {NaviReadF32(bytes_, offset), NaviReadF32(bytes_, offset + 4), NaviReadF32(bytes_, offset + 8), 1.0f};
  out->nodeCount = Word(offset + 0x0C);
  out->max = {NaviReadF32(bytes_, offset + 0x10), NaviReadF32(bytes_, offset + 0x14), NaviReadF32(bytes_, offset + 0x18), 1.0f};
  out->listOffset = Word(offset + 0x1C);
  for (tl_uint32 c = 0; c < 4; ++c) out->child[c] = Word(offset + 0x20 + 4 * c);
  return true;
}

tl_int32 NvmView::GetBoxNode(const NvmBox& box, tl_uint32 i) const {
  // The list offset is used unchecked, so the box must come from ReadBox on this view; the same
  // holds for GetBankNode and ReadBank.
  if (!HasMesh() || i >= box.nodeCount) return -1;
  return static_cast<tl_int32>(Word(box.listOffset + 4 * i));
}

bool NvmView::ReadBank(tl_uint32 index, NvmBank* out) const {
  if (!HasMesh() || index >= GetBankCount()) return false;
  const tl_uint32 at = Word(32) + index * kBankSize;
  out->entityId = static_cast<tl_int32>(Word(at));
  out->listOffset = Word(at + 4);
  out->numNode = static_cast<tl_int32>(Word(at + 8));
  return true;
}

tl_int32 NvmView::GetBankNode(const NvmBank& bank, tl_int32 i) const {
  if (!HasMesh() || i < 0 || i >= bank.numNode) return -1;
  return static_cast<tl_int32>(Word(bank.listOffset + 4 * static_cast<tl_uint32>(i)));
}

}  // namespace NS_ZARN
