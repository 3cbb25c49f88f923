// Shape entities: simple shapes (the debug primitives) drawn with a world matrix and
// two colours through a shader context and constant block of their own.
//
// HGShapeDrawEntity keeps the matrix (identity when made) and the colours ((1, 1, 1, 1)
// each); code 68 replaces the matrix, code 69 both colours. HGShapePrimitiveDrawEntity
// draws one indexed triangle list with them, always in draw stage 8 (stage mask 256).
//
// The shape shader context attaches the shape constant block to the draw context it is
// bound to; the block feeds vertex registers 0-3 (world x view x projection), 4-7 (the
// shape's world), 8-11 (the camera's world), all transposed, 12 and 13 (the colours).
#pragma once

#include "ApplicationLibrary/ViviDizorera/HGDrawEntity.h"
#include "ApplicationLibrary/ViviDizorera/HGShaderEntity.h"
#include "Math/MathTypes.h"

namespace TLHG {

class HGShapeShaderConstantEntity;

// What a shape draws with: its world matrix and its two colours.
struct alignas(16) HGShapeRecord {
  Mtx44 world;
  Vec4 firstColour;
  Vec4 secondColour;
};

class alignas(16) HGShapeDrawEntity : public HGDrawEntity {
  TL_DECLARE_RUNTIME_CLASS();

 public:
  HGShapeDrawEntity(HGSystem* owner, tl_uint32 handle, tl_uint32 stageMask, tl_uint32 groupMask);

  // 68: a 4x4 matrix at the next multiple of 16; 69: two four-float vectors, each at
  // the next multiple of 16. Other codes go to the base.
  bool ExecuteCommand(tl_uint32 code, HGCommandReader* reader) override;

  const HGShapeRecord& GetShape() const { return shape_; }

 protected:
  HGShapeRecord shape_;
};

class HGShapeDrawEntitySeed : public HGDrawEntitySeed {
  TL_DECLARE_RUNTIME_CLASS();

 public:
  HGShapeDrawEntitySeed() {}
  HGShapeDrawEntitySeed(tl_uint32 stage, tl_uint32 group) : HGDrawEntitySeed(stage, group) {}
  HGEntity* CreateEntity(HGSystem* system, tl_uint32 handle) override;
};

// Room for a shape's bounds region inside the seed and the entity.
constexpr tl_uint32 kHGShapeRegionRoom = 96;

class alignas(16) HGShapePrimitiveDrawEntity : public HGShapeDrawEntity {
  TL_DECLARE_RUNTIME_CLASS();

 public:
  // Holds one reference on the shader-set and the vertex entity (those alive). The
  // bounds are copies of the region given (the shared default region for none).
  HGShapePrimitiveDrawEntity(HGSystem* owner, tl_uint32 handle, tl_uint32 groupMask, tl_uint32 shaderSet,
                             tl_uint32 vertex, tl_uint32 vertexCount, tl_uint32 indexCount, const HGRegion* bounds);
  ~HGShapePrimitiveDrawEntity() override;

  // The first copy of the bounds.
  HGRegion* GetBounds() override;
  // The bounds moved by the world matrix against the selector's frustums, then to the
  // matching collectors with value 0.
  void OfferTo(HGDrawEntitySelector* selector) override;
  // Draws with the entity's own matrix and colours.
  void Draw(HGDrawContext* context, tl_uint32 value) override;
  // Binds the shader set and the vertex entity, hands the record (the entity's own for
  // null) to the bound shape shader context and its constants, commits them and draws
  // index count / 3 triangles.
  void DrawShape(HGDrawContext* context, const HGShapeRecord* record);

  tl_uint32 GetShaderSet() const { return shaderSet_; }
  tl_uint32 GetVertexEntity() const { return vertex_; }
  tl_uint32 GetVertexCount() const { return vertexCount_; }
  tl_uint32 GetIndexCount() const { return indexCount_; }

 private:
  tl_uint32 shaderSet_;
  tl_uint32 vertex_;
  tl_uint32 vertexCount_;
  tl_uint32 indexCount_;
  HGRegion* bounds_ = nullptr;
  HGRegion* secondBounds_ = nullptr;
  alignas(16) tl_uint8 boundsRoom_[kHGShapeRegionRoom];
  alignas(16) tl_uint8 secondBoundsRoom_[kHGShapeRegionRoom];
};

// The seed's stage mask is not used: a primitive draws in stage 8.
class alignas(16) HGShapePrimitiveDrawEntitySeed : public HGShapeDrawEntitySeed {
  TL_DECLARE_RUNTIME_CLASS();

 public:
  HGShapePrimitiveDrawEntitySeed() {}
  // The bounds are copied into the seed; a region larger than the room is left out
  // (traced) and the shape is never culled.
  HGShapePrimitiveDrawEntitySeed(tl_uint32 stage, tl_uint32 group, tl_uint32 shaderSet, tl_uint32 vertex,
                                 tl_uint32 vertexCount, tl_uint32 indexCount, const HGRegion& bounds);
  HGShapePrimitiveDrawEntitySeed(const HGShapePrimitiveDrawEntitySeed&) = delete;
  HGShapePrimitiveDrawEntitySeed& operator=(const HGShapePrimitiveDrawEntitySeed&) = delete;
  // Never run on a seed in a command stream.
  ~HGShapePrimitiveDrawEntitySeed() override;
  HGEntity* CreateEntity(HGSystem* system, tl_uint32 handle) override;

  tl_uint32 shaderSet = 0;
  tl_uint32 vertex = 0;
  tl_uint32 vertexCount = 0;
  tl_uint32 indexCount = 0;

 private:
  // The copy lives in the room (never a pointer: the seed's place may change).
  bool hasBounds_ = false;
  alignas(16) tl_uint8 boundsRoom_[kHGShapeRegionRoom];
};

class HGShapeShaderContextEntity : public HGShaderContextEntity {
  TL_DECLARE_RUNTIME_CLASS();

 public:
  // Holds one reference on the shape constant entity of the handle (when it is one).
  HGShapeShaderContextEntity(HGSystem* owner, tl_uint32 handle, tl_uint32 constants);
  ~HGShapeShaderContextEntity() override;

  // Attaches the constant entity to the draw context that binds this context.
  void Apply(HGShaderConstantSet* set) override;

  HGShapeShaderConstantEntity* GetConstantEntity() const { return constants_; }

 private:
  HGShapeShaderConstantEntity* constants_;
};

class HGShapeShaderContextEntitySeed : public HGShaderContextEntitySeed {
  TL_DECLARE_RUNTIME_CLASS();

 public:
  HGShapeShaderContextEntitySeed() {}
  explicit HGShapeShaderContextEntitySeed(tl_uint32 constants) : constants_(constants) {}
  HGEntity* CreateEntity(HGSystem* system, tl_uint32 handle) override;

 private:
  tl_uint32 constants_ = 0;
};

// The values go to the registers of the draw context the entity is attached to; a
// detached entity writes nothing.
class HGShapeShaderConstantEntity : public HGShaderConstantEntity {
  TL_DECLARE_RUNTIME_CLASS();

 public:
  // Covers vertex registers 0-13.
  HGShapeShaderConstantEntity(HGSystem* owner, tl_uint32 handle);

  // Registers 0-11 from the record and the camera of the draw context that binds the
  // shader context (view, projection and camera world the identity without a camera).
  void UploadMatrices(const HGShaderContextEntity* context, const HGShapeRecord& shape);
  void UploadColours(const Vec4& first, const Vec4& second);
  // The transpose of the matrix to registers 0-3, 4-7 or 8-11.
  void SetWorldViewProjection(const Mtx44& m) { SetTransposed(0, m); }
  void SetWorld(const Mtx44& m) { SetTransposed(4, m); }
  void SetCameraWorld(const Mtx44& m) { SetTransposed(8, m); }

 private:
  void SetTransposed(tl_uint32 first, const Mtx44& m);
};

class HGShapeShaderConstantEntitySeed : public HGShaderConstantEntitySeed {
  TL_DECLARE_RUNTIME_CLASS();

 public:
  HGEntity* CreateEntity(HGSystem* system, tl_uint32 handle) override;
};

}  // namespace TLHG
