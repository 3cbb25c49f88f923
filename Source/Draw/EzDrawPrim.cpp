/*
 * Builds a fixed set of small indexed meshes once and draws them on request through an
 * HGDrawContext. EzDrawPrim allocates one EzDrawPrimShape per kind, and the shape's constructor
 * first reserves its three arrays and then fills them. Round shapes get their vertices and both
 * index lists from FillRings, while the box and needles use short tables. The counts become
 * nonzero only once all three arrays exist, and the draw calls test them, so a shape that failed
 * to build returns false and draws nothing.
 */
#include "Source/Draw/EzDrawPrim.h"

#include <cmath>
#include <cstring>

#include "ApplicationLibrary/ViviDizorera/HGDrawContext.h"
#include "ClassLibrary/Core/Kernel/Memory/TLNew.h"

namespace NS_ZARN {

namespace {

constexpr tl_uint32 kLineList = 1;
constexpr tl_uint32 kSegments = 12;
constexpr tl_uint32 kRing = kSegments + 1;  // the seam vertex repeated
constexpr double kPi = 3.14159265358979323846;

void Put(EzDrawPrimVertex* v, float x, float y, float z, float nx, float ny, float nz, float u, float w) {
  *v = EzDrawPrimVertex{{x, y, z}, {nx, ny, nz}, {u, w}};
}

// Rings r = 0..rings-1 of kRing vertices: the ring index gives the polar angle (or the
// height, for the cylinder) through the caller's function.
template <class RingVertex>
void FillRings(EzDrawPrimShape* s, tl_uint32 rings, RingVertex vertex) {
  // Vertex j of ring i sits at i * 13 + j, and the index lists below depend on that. The caller
  // must already have reserved arrays of exactly the sizes these loops fill.
  for (tl_uint32 i = 0; i < rings; ++i) {
    for (tl_uint32 j = 0; j < kRing; ++j) vertex(&s->vertices[i * kRing + j], i, j);
  }
  // Quads between consecutive rings.
  tl_uint16* t = s->triangleIndices;
  for (tl_uint32 a = 0; a + 1 < rings; ++a) {
    for (tl_uint32 i = 0; i < kSegments; ++i) {
      // p and q are neighbours on ring a, r and u the vertices below them. For a = 0 and i = 0 the
      // triangles are 0, 1, 13 and 13, 1, 14, both wound the same way.
      const tl_uint16 p = static_cast<tl_uint16>(kRing * a + i), q = static_cast<tl_uint16>(p + 1);
      const tl_uint16 r = static_cast<tl_uint16>(p + kRing), u = static_cast<tl_uint16>(r + 1);
      const tl_uint16 quad[6] = {p, q, r, r, q, u};
      std::memcpy(t, quad, sizeof quad);
      t += 6;
    }
  }
  // Every ring's segments, then the columns between consecutive rings.
  tl_uint16* l = s->lineIndices;
  for (tl_uint32 i = 0; i < rings; ++i) {
    for (tl_uint32 j = 0; j < kSegments; ++j) {
      *l++ = static_cast<tl_uint16>(kRing * i + j);
      *l++ = static_cast<tl_uint16>(kRing * i + j + 1);
    }
  }
  // Stops before the seam column j = 12, which would repeat the line of column 0.
  for (tl_uint32 j = 0; j < kSegments; ++j) {
    for (tl_uint32 k = 0; k + 1 < rings; ++k) {
      *l++ = static_cast<tl_uint16>(j + kRing * k);
      *l++ = static_cast<tl_uint16>(j + kRing * k + kRing);
    }
  }
}

// A ring vertex of a sphere at polar angle phi: position = normal on the unit sphere.
void SphereVertex(EzDrawPrimVertex* v, double phi, tl_uint32 j, float ringFraction) {
  // Angle 0 points along +z and a quarter turn, j = 3, along +x.
  const double theta = static_cast<double>(j) / kSegments * 2.0 * kPi;
  const float x = static_cast<float>(std::sin(phi) * std::sin(theta));
  const float y = static_cast<float>(std::cos(phi));
  const float z = static_cast<float>(std::sin(phi) * std::cos(theta));
  // u is j / 12, so the first and last vertex of a ring share a position but have u 0 and 1.
  // Without the repeated vertex the last segment would run from 11/12 back to 0 and squeeze the
  // whole texture into it.
  Put(v, x, y, z, x, y, z, static_cast<float>(j) / kSegments, ringFraction);
}

}  // namespace

EzDrawPrimShape::EzDrawPrimShape(tl_int32 k, TLKR::TLAllocator* h) : kind(k), heap(h) {
  switch (kind) {
    case kEzDrawPrimSphere:
    case kEzDrawPrimUpperHemisphere:
    case kEzDrawPrimLowerHemisphere: {
      // Both counts put the rings 15 degrees apart: 180 / 12 for the sphere, 90 / 6 for a
      // hemisphere. The sphere needs 169 vertices, 864 triangle indices and (156 + 144) * 2 = 600
      // line indices.
      const tl_uint32 rings = kind == kEzDrawPrimSphere ? 13 : 7;
      if (!Reserve(rings * kRing, (rings - 1) * kSegments * 6, (rings * kSegments + kSegments * (rings - 1)) * 2)) {
        return;
      }
      linePrimitive = kLineList;
      const tl_int32 shape = kind;
      FillRings(this, rings, [rings, shape](EzDrawPrimVertex* v, tl_uint32 i, tl_uint32 j) {
        const double f = static_cast<double>(i) / (rings - 1);
        // phi runs from the top pole down: 0 to pi for the sphere, 0 to pi / 2 for the upper half,
        // pi / 2 to pi for the lower, whose first ring is thus the equator. The texture fraction f
        // still covers 0 to 1 on each.
        double phi = f * kPi;
        if (shape == kEzDrawPrimUpperHemisphere) phi = f * kPi * 0.5;
        if (shape == kEzDrawPrimLowerHemisphere) phi = (f * 0.5 + 0.5) * kPi;
        SphereVertex(v, phi, j, static_cast<float>(f));
      });
      return;
    }
    case kEzDrawPrimCylinder: {
      const tl_uint32 rings = 5;
      if (!Reserve(rings * kRing, (rings - 1) * kSegments * 6, (rings * kSegments + kSegments * (rings - 1)) * 2)) {
        return;
      }
      linePrimitive = kLineList;
      FillRings(this, rings, [](EzDrawPrimVertex* v, tl_uint32 i, tl_uint32 j) {
        const double theta = static_cast<double>(j) / kSegments * 2.0 * kPi;
        const float x = static_cast<float>(std::sin(theta)), z = static_cast<float>(std::cos(theta));
        // Five rings step the height down from 1 to 0 by 0.25; no vertices are made for end caps.
        const float y = 1.0f - static_cast<float>(i) / 4.0f;
        Put(v, x, y, z, x, y, z, static_cast<float>(j) / kSegments, static_cast<float>(i) / 4.0f);
      });
      return;
    }
    case kEzDrawPrimBox: {
      if (!Reserve(8, 36, 24)) return;
      linePrimitive = kLineList;
      for (tl_uint32 c = 0; c < 8; ++c) {
        // Bit 0 of the corner number picks x, bit 1 z and bit 2 y, so corner 5 is (0.5, 0.5,
        // -0.5). Both index tables below rely on this numbering.
        const float x = (c & 1) ? 0.5f : -0.5f;
        const float y = (c & 4) ? 0.5f : -0.5f;
        const float z = (c & 2) ? 0.5f : -0.5f;
        Put(&vertices[c], x, y, z, x, y, z, 0.0f, y > 0.0f ? 1.0f : 0.0f);
      }
      static const tl_uint16 kTriangles[36] = {0, 2, 1, 1, 2, 3, 0, 1, 4, 1, 5, 4, 2, 6, 3, 3, 6, 7,
                                               0, 4, 2, 2, 4, 6, 1, 3, 5, 5, 3, 7, 4, 5, 6, 6, 5, 7};
      // Twelve edges: the loop at y = -0.5, the loop at y = 0.5, then the four uprights joining c
      // to c + 4.
      static const tl_uint16 kLines[24] = {0, 1, 1, 3, 3, 2, 2, 0, 4, 5, 5, 7, 7, 6, 6, 4, 0, 4, 1, 5, 2, 6, 3, 7};
      std::memcpy(triangleIndices, kTriangles, sizeof kTriangles);
      std::memcpy(lineIndices, kLines, sizeof kLines);
      return;
    }
    case kEzDrawPrimNeedleX:
    case kEzDrawPrimNeedleY:
    case kEzDrawPrimNeedleZ: {
      if (!Reserve(3, 3, 2)) return;
      // Gives 0, 1 or 2 for x, y or z, which needs the three needle kinds to stay consecutive.
      const tl_int32 axis = kind - kEzDrawPrimNeedleX;
      float n[3] = {0, 0, 0};
      n[axis] = 1.0f;
      Put(&vertices[0], 0, 0, 0, n[0], n[1], n[2], 0, 0);
      Put(&vertices[1], n[0], n[1], n[2], n[0], n[1], n[2], 1, 1);
      // This point lies slightly off the axis and gives the triangle some area; on the axis it
      // would collapse into a line.
      Put(&vertices[2], 0.05f, 0.05f, 0.05f, n[0], n[1], n[2], 0, 0);
      const tl_uint16 triangle[3] = {0, 1, 2};
      std::memcpy(triangleIndices, triangle, sizeof triangle);
      // linePrimitive keeps its default strip here, and two indices of a strip make one segment.
      lineIndices[0] = 0;
      lineIndices[1] = 1;
      return;
    }
    default:
      return;  // empty
  }
}

EzDrawPrimShape::~EzDrawPrimShape() { Free(); }

// Takes element counts, not bytes, and either gets all three arrays or keeps none.
bool EzDrawPrimShape::Reserve(tl_uint32 v, tl_uint32 t, tl_uint32 l) {
  vertices = static_cast<EzDrawPrimVertex*>(TLAllocate(v * sizeof(EzDrawPrimVertex), 16, heap));
  triangleIndices = static_cast<tl_uint16*>(TLAllocate(t * sizeof(tl_uint16), 4, heap));
  lineIndices = static_cast<tl_uint16*>(TLAllocate(l * sizeof(tl_uint16), 4, heap));
  // Free copes with the arrays that are null, so a partial success is returned to the heap and the
  // counts remain 0.
  if (!vertices || !triangleIndices || !lineIndices) {
    Free();
    return false;
  }
  vertexCount = v;
  triangleIndexCount = t;
  lineIndexCount = l;
  return true;
}

void EzDrawPrimShape::Free() {
  for (void* block : {static_cast<void*>(vertices), static_cast<void*>(triangleIndices),
                      static_cast<void*>(lineIndices)}) {
    if (block) TLDeallocateToHeap(block, heap);
  }
  // Clearing the pointers and counts makes a second Free, such as the destructor's after a failed
  // Reserve, do nothing.
  vertices = nullptr;
  triangleIndices = nullptr;
  lineIndices = nullptr;
  vertexCount = triangleIndexCount = lineIndexCount = 0;
}

bool EzDrawPrimShape::DrawTriangles(TLHG::HGDrawContext* context) const {
  if (!triangleIndexCount || !context) return false;
  // vertexCount - 1 is the highest vertex index, 7 for the box. It cannot wrap below zero, because
  // Reserve sets the vertex and index counts together.
  return context->DrawIndexedPrimitiveUP(trianglePrimitive, vertexCount - 1, triangleIndexCount, triangleIndices,
                                         vertices, sizeof(EzDrawPrimVertex));
}

bool EzDrawPrimShape::DrawLines(TLHG::HGDrawContext* context) const {
  if (!lineIndexCount || !context) return false;
  return context->DrawIndexedPrimitiveUP(linePrimitive, vertexCount - 1, lineIndexCount, lineIndices, vertices,
                                         sizeof(EzDrawPrimVertex));
}

EzDrawPrim::EzDrawPrim(TLKR::TLAllocator* heap) {
  for (tl_int32 k = 0; k < kEzDrawPrimKinds; ++k) {
    void* block = TLAllocate(sizeof(EzDrawPrimShape), alignof(EzDrawPrimShape), heap);
    // The shape is built in place in a block from the heap, so it must be destroyed by hand and
    // not with delete. A failed allocation leaves the slot null.
    if (block) shapes_[k] = ::new (block) EzDrawPrimShape(k, heap);
  }
}

EzDrawPrim::~EzDrawPrim() {
  for (EzDrawPrimShape*& s : shapes_) {
    if (s) {
      // The heap pointer is a member of the shape, so it has to be copied out before the
      // destructor ends the shape's life.
      TLKR::TLAllocator* heap = s->heap;
      s->~EzDrawPrimShape();
      TLDeallocateToHeap(s, heap);
    }
    s = nullptr;
  }
}

bool EzDrawPrim::DrawTriangles(tl_int32 kind, TLHG::HGDrawContext* context) const {
  // GetShape gives null both for a kind out of range and for a shape that got no memory; either
  // way the result is false.
  const EzDrawPrimShape* s = GetShape(kind);
  return s && s->DrawTriangles(context);
}

bool EzDrawPrim::DrawLines(tl_int32 kind, TLHG::HGDrawContext* context) const {
  const EzDrawPrimShape* s = GetShape(kind);
  return s && s->DrawLines(context);
}

}  // namespace NS_ZARN
