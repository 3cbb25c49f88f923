// A navigation mesh entry (NVM) read in place through its 32-bit offsets: a header of 36
// bytes, vertices of 12 (x, y, z), triangles of 28 (three vertex indices, three neighbour
// indices, a flags word), box nodes of 64 (a quadtree over the triangles) and node banks
// of 16 (named groups of triangles). The bytes are the resource's own copy, never
// relocated; the view writes into it only triangle flags and, when the entry is attached,
// zero child offsets where the box tree is pruned.
//
// Attaching checks what the walks will follow: the version (1), every array against the
// entry's size, every triangle's vertex indices, every box node and list, and that the box
// tree has no cycle. An entry that fails is no mesh.
#pragma once

#include <cstring>

#include "ClassLibrary/Core/Kernel/TLTypes.h"
#include "Math/MathTypes.h"
#include "Math/Primitives.h"

namespace NS_ZARN {

// Little-endian fields of a navigation file read in place (any alignment); the callers
// have checked that the bytes are there.
inline tl_uint32 NaviReadU32(const tl_uint8* bytes, tl_uint32 at) {
  tl_uint32 v;
  std::memcpy(&v, bytes + at, 4);
  return v;
}
inline tl_float32 NaviReadF32(const tl_uint8* bytes, tl_uint32 at) {
  tl_float32 v;
  std::memcpy(&v, bytes + at, 4);
  return v;
}

// Triangle flag bits.
namespace NvmFlag {
constexpr tl_uint32 kReached = 0x00000001u;
constexpr tl_uint32 kOccupied = 0x00000002u;
constexpr tl_uint32 kObstacleMask = 0x0000001Cu;
constexpr tl_uint32 kSpecialLeave = 0x00004000u;
constexpr tl_uint32 kSpecialEnter = 0x00008000u;
constexpr tl_uint32 kNeedPermission5 = 0x00010000u;
constexpr tl_uint32 kGate = 0x00020000u;
constexpr tl_uint32 kDoor = 0x00040000u;
constexpr tl_uint32 kDoorApproach = 0x00080000u;
constexpr tl_uint32 kNeedPermission3 = 0x00100000u;
constexpr tl_uint32 kLadder = 0x00200000u;
constexpr tl_uint32 kNeedPermission1 = 0x00400000u;
constexpr tl_uint32 kNeedPermission0 = 0x00800000u;
constexpr tl_uint32 kNoLeaveIntoCostly = 0x04000000u;
constexpr tl_uint32 kDegenerate = 0x08000000u;
constexpr tl_uint32 kCostly = 0x10000000u;
constexpr tl_uint32 kBlocked = 0x20000000u;
constexpr tl_uint32 kExpectedReachable = 0x40000000u;
constexpr tl_uint32 kClosed = 0x80000000u;
}  // namespace NvmFlag

struct NvmBox {
  Vec4 min;
  Vec4 max;
  tl_uint32 nodeCount = 0;
  tl_uint32 listOffset = 0;
  tl_uint32 child[4] = {};
};

struct NvmBank {
  tl_int32 entityId = 0;
  tl_uint32 listOffset = 0;
  tl_int32 numNode = 0;
};

class NvmView {
 public:
  static constexpr tl_uint32 kHeaderSize = 36;
  static constexpr tl_uint32 kVertexSize = 12;
  static constexpr tl_uint32 kNodeSize = 28;
  static constexpr tl_uint32 kBoxSize = 64;
  static constexpr tl_uint32 kBankSize = 16;

  NvmView() = default;
  // Checks the entry and prunes its box tree; false (and one trace naming the reason,
  // kept for GetRefusal) leaves the view without a mesh. Empty bytes are no mesh too.
  bool Attach(tl_uint8* bytes, tl_uint32 size);
  void Detach() { bytes_ = nullptr, size_ = 0; }
  bool HasMesh() const { return bytes_ != nullptr; }
  const char* GetRefusal() const { return refusal_; }
  // The reason an entry would be refused, or null when it is sound (checks only).
  static const char* Check(const tl_uint8* bytes, tl_uint32 size);

  tl_uint32 GetVertexCount() const { return HasMesh() ? Word(4) : 0; }
  tl_uint32 GetNodeCount() const { return HasMesh() ? Word(12) : 0; }
  tl_uint32 GetBankCount() const { return HasMesh() ? Word(28) : 0; }
  tl_uint32 GetRootBox() const { return HasMesh() ? Word(20) : 0; }

  // Index -1 and every index at or past the count name nothing.
  bool HasNode(tl_int32 node) const { return HasMesh() && static_cast<tl_uint32>(node) < GetNodeCount(); }
  bool GetVertex(tl_int32 index, Vec4* out) const;
  tl_int32 GetNodeVertex(tl_int32 node, tl_int32 k) const;
  // -1 for a border edge (and for no triangle).
  tl_int32 GetNeighbour(tl_int32 node, tl_int32 edge) const;
  tl_uint32 GetFlags(tl_int32 node) const;
  void SetFlags(tl_int32 node, tl_uint32 flags);
  // Part space; (0, 0, 0, 0) for no triangle.
  Vec4 GetCentroid(tl_int32 node) const;
  // Origin vertex 0, edges to vertices 1 and 2; false for no triangle.
  bool GetFrame(tl_int32 node, Triangle* out) const;
  // The inscribed circle's radius; -1.0 for no triangle.
  tl_float32 GetInradius(tl_int32 node) const;

  bool ReadBox(tl_uint32 offset, NvmBox* out) const;
  tl_int32 GetBoxNode(const NvmBox& box, tl_uint32 i) const;
  bool ReadBank(tl_uint32 index, NvmBank* out) const;
  tl_int32 GetBankNode(const NvmBank& bank, tl_int32 i) const;

 private:
  tl_uint32 Word(tl_uint32 at) const;
  tl_uint32 NodeAt(tl_int32 node) const;
  tl_uint8* bytes_ = nullptr;
  tl_uint32 size_ = 0;
  const char* refusal_ = nullptr;
};

}  // namespace NS_ZARN
