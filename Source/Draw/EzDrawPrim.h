// The unit shapes the debug drawing draws under a world matrix on the graphics thread:
// 0 sphere, 1 upper and 2 lower hemisphere (radius 1), 3 open cylinder (radius 1, height
// 0 to 1), 4 box (corners at +-0.5), 5 empty, 6 to 8 the needles along x, y and z. Every
// vertex is 32 bytes (position, normal, texture u, v); each shape has a triangle list and
// a line list (the needles a line strip) of 16-bit indices. The draw environment holds
// one set. A shape whose memory cannot be had stays null and draws nothing.
#pragma once

#include "ClassLibrary/Core/Kernel/TLTypes.h"

namespace TLKR {
class TLAllocator;
}
namespace TLHG {
class HGDrawContext;
}

namespace NS_ZARN {

struct EzDrawPrimVertex {
  tl_float32 position[3];
  tl_float32 normal[3];
  tl_float32 uv[2];
};
static_assert(sizeof(EzDrawPrimVertex) == 32, "a unit-shape vertex is 32 bytes");

enum EzDrawPrimKind : tl_int32 {
  kEzDrawPrimSphere = 0,
  kEzDrawPrimUpperHemisphere = 1,
  kEzDrawPrimLowerHemisphere = 2,
  kEzDrawPrimCylinder = 3,
  kEzDrawPrimBox = 4,
  kEzDrawPrimEmpty = 5,
  kEzDrawPrimNeedleX = 6,
  kEzDrawPrimNeedleY = 7,
  kEzDrawPrimNeedleZ = 8,
  kEzDrawPrimKinds = 9,
};

class EzDrawPrimShape {
 public:
  // Builds the shape of the kind; a kind outside 0-8 is empty. Arrays whose memory
  // cannot be had leave the shape empty.
  EzDrawPrimShape(tl_int32 kind, TLKR::TLAllocator* heap);
  virtual ~EzDrawPrimShape();
  EzDrawPrimShape(const EzDrawPrimShape&) = delete;
  EzDrawPrimShape& operator=(const EzDrawPrimShape&) = delete;

  // With indices: the vertices with that list through DrawIndexedPrimitiveUP; false
  // (nothing drawn) without.
  bool DrawTriangles(TLHG::HGDrawContext* context) const;
  bool DrawLines(TLHG::HGDrawContext* context) const;

  tl_int32 kind;
  TLKR::TLAllocator* heap;
  tl_uint32 vertexCount = 0;
  EzDrawPrimVertex* vertices = nullptr;
  tl_uint32 trianglePrimitive = 3;  // engine triangle list
  tl_uint32 triangleIndexCount = 0;
  tl_uint16* triangleIndices = nullptr;
  tl_uint32 linePrimitive = 2;  // engine line strip, line list for all but the needles
  tl_uint32 lineIndexCount = 0;
  tl_uint16* lineIndices = nullptr;

 private:
  bool Reserve(tl_uint32 vertices, tl_uint32 triangles, tl_uint32 lines);
  void Free();
};

class EzDrawPrim {
 public:
  explicit EzDrawPrim(TLKR::TLAllocator* heap);
  virtual ~EzDrawPrim();
  EzDrawPrim(const EzDrawPrim&) = delete;
  EzDrawPrim& operator=(const EzDrawPrim&) = delete;

  const EzDrawPrimShape* GetShape(tl_int32 kind) const {
    return kind >= 0 && kind < kEzDrawPrimKinds ? shapes_[kind] : nullptr;
  }
  bool DrawTriangles(tl_int32 kind, TLHG::HGDrawContext* context) const;
  bool DrawLines(tl_int32 kind, TLHG::HGDrawContext* context) const;

 private:
  EzDrawPrimShape* shapes_[kEzDrawPrimKinds] = {};
};

}  // namespace NS_ZARN
