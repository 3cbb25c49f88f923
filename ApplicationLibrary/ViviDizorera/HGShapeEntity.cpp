/*
 * Turns shape seeds into entities and draws them as indexed triangle lists through Direct3D 9.
 * Commands read from a stream change a shape's matrix and colours, and drawing reads those same
 * values. DrawShape binds the shader set and vertex entity, asks the draw context for its shader
 * context and writes the values through that context's constant block before the draw call. The
 * camera reaches the block by way of the shader context's draw context. Entities name each other
 * by handle, and those used for drawing are kept alive by counted references that the destructors
 * give back.
 */
#include "ApplicationLibrary/ViviDizorera/HGShapeEntity.h"

#include <cstring>

#include "ApplicationLibrary/ViviDizorera/HGCameraEntity.h"
#include "ApplicationLibrary/ViviDizorera/HGCommandStream.h"
#include "ApplicationLibrary/ViviDizorera/HGDrawContext.h"
#include "ApplicationLibrary/ViviDizorera/HGDrawEntitySelector.h"
#include "ApplicationLibrary/ViviDizorera/HGEntityManager.h"
#include "ApplicationLibrary/ViviDizorera/HGRegion.h"
#include "ApplicationLibrary/ViviDizorera/HGSystem.h"
#include "ClassLibrary/Core/Graphics/TLDrawDevice.h"
#include "ClassLibrary/Core/System/TLTrace.h"
#include "Math/Matrix.h"

namespace TLHG {

TL_IMPLEMENT_RUNTIME_CLASS(HGShapeDrawEntity, "HGShapeDrawEntity");
TL_RUNTIME_BASE_CLASS(HGShapeDrawEntity, HGDrawEntity);
TL_IMPLEMENT_RUNTIME_CLASS(HGShapeDrawEntitySeed, "HGShapeDrawEntitySeed");
TL_RUNTIME_BASE_CLASS(HGShapeDrawEntitySeed, HGDrawEntitySeed);
TL_RUNTIME_CONSTRUCTOR(HGShapeDrawEntitySeed, "HGShapeDrawEntitySeed");
TL_IMPLEMENT_RUNTIME_CLASS(HGShapePrimitiveDrawEntity, "HGShapePrimitiveDrawEntity");
TL_RUNTIME_BASE_CLASS(HGShapePrimitiveDrawEntity, HGShapeDrawEntity);
TL_IMPLEMENT_RUNTIME_CLASS(HGShapePrimitiveDrawEntitySeed, "HGShapePrimitiveDrawEntitySeed");
TL_RUNTIME_BASE_CLASS(HGShapePrimitiveDrawEntitySeed, HGShapeDrawEntitySeed);
TL_IMPLEMENT_RUNTIME_CLASS(HGShapeShaderContextEntity, "HGShapeShaderContextEntity");
TL_RUNTIME_BASE_CLASS(HGShapeShaderContextEntity, HGShaderContextEntity);
TL_IMPLEMENT_RUNTIME_CLASS(HGShapeShaderContextEntitySeed, "HGShapeShaderContextEntitySeed");
TL_RUNTIME_BASE_CLASS(HGShapeShaderContextEntitySeed, HGShaderContextEntitySeed);
TL_IMPLEMENT_RUNTIME_CLASS(HGShapeShaderConstantEntity, "HGShapeShaderConstantEntity");
TL_RUNTIME_BASE_CLASS(HGShapeShaderConstantEntity, HGShaderConstantEntity);
TL_IMPLEMENT_RUNTIME_CLASS(HGShapeShaderConstantEntitySeed, "HGShapeShaderConstantEntitySeed");
TL_RUNTIME_BASE_CLASS(HGShapeShaderConstantEntitySeed, HGShaderConstantEntitySeed);
TL_RUNTIME_CONSTRUCTOR(HGShapeShaderConstantEntitySeed, "HGShapeShaderConstantEntitySeed");

namespace {

// One more reference on the live entity of the handle; the entity, or null.
HGEntity* HoldEntity(HGSystem* system, tl_uint32 handle) {
  // Handle 0 means no entity, so the manager is not asked.
  HGEntity* entity = handle ? system->GetEntityManager()->FindLiveEntity(handle) : nullptr;
  if (entity) entity->AddReference();
  return entity;
}

// Gives back what HoldEntity took. The entity is looked up again because the callers keep handles
// and not pointers; a handle with no live entity is passed over.
void ReleaseEntity(HGSystem* system, tl_uint32 handle) {
  if (HGEntity* entity = handle ? system->GetEntityManager()->FindLiveEntity(handle) : nullptr) entity->Release();
}

// Skips the padding, then copies 16 bytes: from position 20 the reader moves to 32 and ends at 48.
Vec4 ReadColourVector(HGCommandReader* reader) {
  reader->Align(16);
  Vec4 v;
  std::memcpy(&v, reader->ReadBytes(sizeof v), sizeof v);
  return v;
}

}  // namespace

// ---------------------------------------------------------------------------------------
// Shape draw entities

HGShapeDrawEntity::HGShapeDrawEntity(HGSystem* owner, tl_uint32 handle, tl_uint32 stageMask, tl_uint32 groupMask)
    : HGDrawEntity(owner, handle, stageMask, groupMask) {
  // Until codes 68 and 69 arrive, the shape is drawn untransformed and with both colours at one.
  Mtx44SetIdentity(&shape_.world);
  shape_.firstColour = Vec4One;
  shape_.secondColour = Vec4One;
}

bool HGShapeDrawEntity::ExecuteCommand(tl_uint32 code, HGCommandReader* reader) {
  switch (code) {
    case 68:
      // The alignment is part of the stream layout; without it the matrix and all reads after it
      // would start at the wrong byte.
      reader->Align(16);
      std::memcpy(&shape_.world, reader->ReadBytes(sizeof shape_.world), sizeof shape_.world);
      return true;
    case 69:
      // Two separate statements fix the order of the reads. The second alignment moves nothing, as
      // the first vector ends on a multiple of 16.
      shape_.firstColour = ReadColourVector(reader);
      shape_.secondColour = ReadColourVector(reader);
      return true;
    default:
      return HGDrawEntity::ExecuteCommand(code, reader);
  }
}

HGEntity* HGShapeDrawEntitySeed::CreateEntity(HGSystem* system, tl_uint32 handle) {
  return MakeEntity<HGShapeDrawEntity>(system, handle, stageMask, groupMask);
}

HGShapePrimitiveDrawEntity::HGShapePrimitiveDrawEntity(HGSystem* owner, tl_uint32 handle, tl_uint32 groupMask,
                                                       tl_uint32 shaderSet, tl_uint32 vertex, tl_uint32 vertexCount,
                                                       tl_uint32 indexCount, const HGRegion* bounds)
    : HGShapeDrawEntity(owner, handle, 256, groupMask),
      shaderSet_(shaderSet),
      vertex_(vertex),
      vertexCount_(vertexCount),
      indexCount_(indexCount) {
  // The handles are stored even when no live entity is found; in that case no reference is taken.
  HoldEntity(owner, shaderSet_);
  HoldEntity(owner, vertex_);
  if (bounds) {
    // Each copy is built inside the entity's own room, so the caller's region need not outlive
    // this call. A null result from CloneInto leaves the pointer null, and GetBounds then falls
    // back to the base.
    bounds_ = bounds->CloneInto(boundsRoom_, sizeof boundsRoom_);
    secondBounds_ = bounds->CloneInto(secondBoundsRoom_, sizeof secondBoundsRoom_);
  }
}

HGShapePrimitiveDrawEntity::~HGShapePrimitiveDrawEntity() {
  // The regions live in the entity's own bytes, so just their destructors are run; delete would
  // try to free memory that was not allocated on its own.
  if (bounds_) bounds_->~HGRegion();
  if (secondBounds_) secondBounds_->~HGRegion();
  ReleaseEntity(GetOwner(), shaderSet_);
  ReleaseEntity(GetOwner(), vertex_);
}

HGRegion* HGShapePrimitiveDrawEntity::GetBounds() { return bounds_ ? bounds_ : HGDrawEntity::GetBounds(); }

// The bounds stay in the shape's own space and are tested with the current world matrix, so a
// shape moved by code 68 is tested where it will be drawn.
void HGShapePrimitiveDrawEntity::OfferTo(HGDrawEntitySelector* selector) {
  selector->TestBounds(GetBounds(), &shape_.world);
  selector->MatchCollectors(this, 0);
}

void HGShapePrimitiveDrawEntity::Draw(HGDrawContext* context, tl_uint32) { DrawShape(context, nullptr); }

void HGShapePrimitiveDrawEntity::DrawShape(HGDrawContext* context, const HGShapeRecord* record) {
  // A reference and not a copy: a record passed in must stay unchanged until the draw call is
  // made.
  const HGShapeRecord& shape = record ? *record : shape_;
  context->SetShaderSet(shaderSet_);
  context->SetVertexEntity(vertex_);
  // With no shader context, or one of another type, the cast gives null. The matrices and colours
  // are then not written, but the triangles are still drawn.
  if (auto* shader = dynamic_cast<HGShapeShaderContextEntity*>(context->GetShaderContext())) {
    if (HGShapeShaderConstantEntity* constants = shader->GetConstantEntity()) {
      // The shader context is passed along because the camera is found through its draw context.
      constants->UploadMatrices(shader, shape);
      constants->UploadColours(shape.firstColour, shape.secondColour);
    }
  }
  // Must come after the uploads and before the draw call, which uses the constants the device
  // holds at that moment.
  context->CommitShaderConstants();
  // The call takes a triangle count, not an index count: 36 indices give 12 triangles, and 38 also
  // give 12 because the division drops the rest. The vertex count gives the range of vertices the
  // indices may refer to, starting at 0.
  context->GetDrawDevice()->GetD3DDevice()->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, 0, 0, vertexCount_, 0,
                                                                 indexCount_ / 3);
}

HGShapePrimitiveDrawEntitySeed::HGShapePrimitiveDrawEntitySeed(tl_uint32 stage, tl_uint32 group,
                                                               tl_uint32 shaderSetHandle, tl_uint32 vertexHandle,
                                                               tl_uint32 vertices, tl_uint32 indices,
                                                               const HGRegion& bounds)
    : HGShapeDrawEntitySeed(stage, group),
      shaderSet(shaderSetHandle),
      vertex(vertexHandle),
      vertexCount(vertices),
      indexCount(indices) {
  // The flag records whether a region was really built in the room. The destructor and
  // CreateEntity both check it before they treat those bytes as a region.
  hasBounds_ = bounds.CloneInto(boundsRoom_, sizeof boundsRoom_) != nullptr;
  if (!hasBounds_)
    TLTrace("HG: shape bounds of %u bytes left out: the seed holds %u", bounds.GetSize(), kHGShapeRegionRoom);
}

HGShapePrimitiveDrawEntitySeed::~HGShapePrimitiveDrawEntitySeed() {
  if (hasBounds_) reinterpret_cast<HGRegion*>(boundsRoom_)->~HGRegion();
}

// The entity clones the bounds again into its own rooms, so it does not depend on the seed
// afterwards.
HGEntity* HGShapePrimitiveDrawEntitySeed::CreateEntity(HGSystem* system, tl_uint32 handle) {
  const HGRegion* bounds = hasBounds_ ? reinterpret_cast<const HGRegion*>(boundsRoom_) : nullptr;
  return MakeEntity<HGShapePrimitiveDrawEntity>(system, handle, groupMask, shaderSet, vertex, vertexCount, indexCount,
                                                bounds);
}

// ---------------------------------------------------------------------------------------
// Shape shader context and constants

HGShapeShaderContextEntity::HGShapeShaderContextEntity(HGSystem* owner, tl_uint32 handle, tl_uint32 constants)
    : HGShaderContextEntity(owner, handle),
      constants_(dynamic_cast<HGShapeShaderConstantEntity*>(
          constants ? owner->GetEntityManager()->FindLiveEntity(constants) : nullptr)) {
  // The pointer is kept until the destructor, so it needs its own reference. It is null for handle
  // 0, a handle with no live entity or an entity of another type.
  if (constants_) constants_->AddReference();
}

HGShapeShaderContextEntity::~HGShapeShaderContextEntity() {
  if (constants_) constants_->Release();
}

// Does nothing while no draw context is set. Attaching is what gives the block somewhere to write,
// so it has to happen before DrawShape uploads.
void HGShapeShaderContextEntity::Apply(HGShaderConstantSet*) {
  if (constants_ && drawContext) drawContext->AttachConstants(constants_);
}

// The handle is resolved once, in the entity's constructor, so the constant entity must already be
// live by then; otherwise the context stays without constants.
HGEntity* HGShapeShaderContextEntitySeed::CreateEntity(HGSystem* system, tl_uint32 handle) {
  return MakeEntity<HGShapeShaderContextEntity>(system, handle, constants_);
}

HGShapeShaderConstantEntity::HGShapeShaderConstantEntity(HGSystem* owner, tl_uint32 handle)
    : HGShaderConstantEntity(owner, handle) {
  // 14 registers from 0: three matrices of four registers each, then two colours.
  HGSetBitRange(vertexMask, 0, 14);
}

// After the transpose each register holds one column of the matrix, so a shader can get each
// output component with a single dot product. Four registers are written from the first one given.
void HGShapeShaderConstantEntity::SetTransposed(tl_uint32 first, const Mtx44& m) {
  if (!owner) return;
  Mtx44 t;
  TransposeMatrix44(&t, &m);
  owner->WriteVertex(first, t.m, 4);
}

// All three camera matrices start as the identity, so without a camera the combined matrix is just
// the shape's world matrix.
void HGShapeShaderConstantEntity::UploadMatrices(const HGShaderContextEntity* context, const HGShapeRecord& shape) {
  Mtx44 view, projection, cameraWorld;
  Mtx44SetIdentity(&view);
  Mtx44SetIdentity(&projection);
  Mtx44SetIdentity(&cameraWorld);
  const HGDrawContext* drawContext = context ? context->drawContext : nullptr;
  // A missing context, draw context or camera all end as null here, as does a camera object of
  // another type.
  if (auto* camera = dynamic_cast<const HGCameraEntity*>(drawContext ? drawContext->GetCamera() : nullptr)) {
    view = camera->GetViewMatrix();
    projection = camera->GetProjectionMatrix();
    cameraWorld = camera->GetWorldMatrix();
  }
  Mtx44 worldView, worldViewProjection;
  // The order matters: shape to world, world to view, then view to projection. A shape moved by 5
  // along x under a view that moves by -2 ends up at 3 in view space.
  Mtx44Multiply(&worldView, &shape.world, &view);
  Mtx44Multiply(&worldViewProjection, &worldView, &projection);
  SetWorldViewProjection(worldViewProjection);
  SetWorld(shape.world);
  SetCameraWorld(cameraWorld);
}

// Each colour is handed over as a single row of four floats and fills one register, directly after
// the matrices in 0 to 11.
void HGShapeShaderConstantEntity::UploadColours(const Vec4& first, const Vec4& second) {
  if (!owner) return;
  owner->WriteVertex(12, reinterpret_cast<const tl_float32(*)[4]>(&first), 1);
  owner->WriteVertex(13, reinterpret_cast<const tl_float32(*)[4]>(&second), 1);
}

// The seed adds no values of its own; the registers are filled at each draw.
HGEntity* HGShapeShaderConstantEntitySeed::CreateEntity(HGSystem* system, tl_uint32 handle) {
  return MakeEntity<HGShapeShaderConstantEntity>(system, handle);
}

}  // namespace TLHG
