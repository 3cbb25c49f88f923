// The shared meshes effects draw with: a unit quad, and a sphere with its upper
// hemisphere made from a subdivided icosahedron. Vertices are 20 bytes: position x, y, z
// and texture coordinates u, v.
#pragma once

#include "ClassLibrary/Core/Kernel/TLTypes.h"

namespace TLHG {
class HGDrawContext;
class HGSystem;
}  // namespace TLHG

namespace ZE4VA {

constexpr tl_uint32 kFxMeshVertexBytes = 20;
// The unit quad: four vertices, six 16-bit indices.
constexpr tl_uint32 kFxQuadVertexCount = 4;
constexpr tl_uint32 kFxQuadIndexCount = 6;
extern const tl_float32 kFxQuadVertices[kFxQuadVertexCount * 5];
extern const tl_uint16 kFxQuadIndices[kFxQuadIndexCount];

// A vertex entity over the unit quad's vertex and index buffers; 0 when a buffer cannot
// be made and filled (nothing is created then).
tl_uint32 FxCreateUnitQuadEntity(TLHG::HGSystem* system);

class FxSphereMesh {
 public:
  FxSphereMesh() = default;
  FxSphereMesh(const FxSphereMesh&) = delete;
  FxSphereMesh& operator=(const FxSphereMesh&) = delete;
  virtual ~FxSphereMesh();

  // Releases the entities held, then makes the sphere and the hemisphere of the radius
  // around the centre at level 2 (a mesh whose buffer cannot be made and filled gets no
  // entity, its handle stays 0).
  void SetUp(TLHG::HGSystem* system, tl_float32 radius, const tl_float32 centre[3]);
  // Writes release commands for the entities held and clears their handles.
  void Release(TLHG::HGSystem* system);
  // Draws the sphere or the hemisphere (graphics thread) as a triangle list.
  virtual void Draw(bool hemisphere, TLHG::HGDrawContext* context) const;
  virtual void DrawSphere(TLHG::HGDrawContext* context) const { Draw(false, context); }

  // The vertices of the level: 20 x level^2 x 3 for the sphere, 10 x level^2 x 3 for
  // the hemisphere, five floats each, written to out (room for that many); their count.
  static tl_uint32 BuildVertices(tl_float32* out, bool hemisphere, tl_int32 level, tl_float32 radius,
                                 const tl_float32 centre[3]);
  static tl_uint32 VertexCount(bool hemisphere, tl_int32 level) {
    return static_cast<tl_uint32>((hemisphere ? 30 : 60) * level * level);
  }

  tl_uint32 GetSphereEntity() const { return sphere_; }
  tl_uint32 GetHemisphereEntity() const { return hemisphere_; }
  tl_float32 GetRadius() const { return radius_; }
  tl_int32 GetLevel() const { return level_; }

 private:
  tl_uint32 sphere_ = 0;
  tl_uint32 hemisphere_ = 0;
  tl_float32 centre_[4] = {0.0f, 0.0f, 0.0f, 0.0f};
  tl_float32 radius_ = 0.0f;
  tl_int32 word_ = -1;
  tl_int32 level_ = 0;
};

}  // namespace ZE4VA
