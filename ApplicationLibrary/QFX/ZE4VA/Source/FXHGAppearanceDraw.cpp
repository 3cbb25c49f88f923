/*
 * Turns effect particles and clusters into draw calls in two stages. First a resource function
 * reads an effect's parameter block and fills a small record with texture, shader set and blend
 * handles, which a matching check can accept or refuse. Later a draw function takes that record
 * with the live particle or cluster, leaves early if nothing would show, sets states and shader
 * constants, and submits geometry. Order matters in the draws: the shader set is bound before the
 * effect context is fetched, because the constants go through the context that the set brings with
 * it.
 */
#include "ApplicationLibrary/QFX/ZE4VA/Source/FXHGAppearanceDraw.h"

#include <cmath>
#include <cstddef>
#include <cstring>

#include "ApplicationLibrary/QFX/FXLibrary/Include/QFX/Utility/FXParamBlockWriter.h"
#include "ApplicationLibrary/QFX/FXLibrary/Source/Particle/FXParticleRecords.h"
#include "ApplicationLibrary/QFX/FXLibrary/Source/Builder/QfxBillboardBuilders.h"
#include "ApplicationLibrary/QFX/FXLibrary/Source/Particle/Impl/FXClusterAppearance_Billboard.h"
#include "ApplicationLibrary/QFX/FXLibrary/Source/Builder/QfxLineBuilders.h"
#include "ApplicationLibrary/QFX/FXLibrary/Source/Particle/Impl/FXClusterAppearance_Line.h"
#include "ApplicationLibrary/QFX/FXLibrary/Source/Particle/Impl/FXClusterAppearance_MultiTextureBillboard.h"
#include "ApplicationLibrary/QFX/FXLibrary/Source/Particle/Impl/FXClusterAppearance_PointSprite.h"
#include "ApplicationLibrary/QFX/FXLibrary/Source/Particle/Impl/FXClusterAppearance_QuadLine.h"
#include "ApplicationLibrary/QFX/FXLibrary/Source/Particle/Impl/FXParticleAppearance_Billboard.h"
#include "ApplicationLibrary/QFX/FXLibrary/Source/Particle/Impl/FXParticleAppearance_Distortion.h"
#include "ApplicationLibrary/QFX/FXLibrary/Source/Particle/Impl/FXParticleAppearance_RadialBlur.h"
#include "ApplicationLibrary/QFX/FXLibrary/Source/Particle/Impl/FXParticleAppearance_Tracer.h"
#include "ApplicationLibrary/QFX/ZE4VA/Source/FXHGDrawBuffers.h"
#include "ApplicationLibrary/QFX/ZE4VA/Source/FXHGGraphicsResourceManager.h"
#include "ApplicationLibrary/QFX/ZE4VA/Source/FXHGShaderConstants.h"
#include "ApplicationLibrary/ViviDizorera/HGCameraEntity.h"
#include "ApplicationLibrary/ViviDizorera/HGDrawContext.h"
#include "ApplicationLibrary/ViviDizorera/HGDrawEntity.h"
#include "ClassLibrary/Core/Kernel/Heap/TLTemporaryHeap.h"
#include "ClassLibrary/Core/Graphics/TLDrawDevice.h"
#include "ClassLibrary/Core/Graphics/TLGPUResource.h"
#include "Math/Matrix.h"
#include "Math/MatrixInverse.h"
#include "Math/Orientation.h"

namespace ZE4VA {

namespace {

// State numbers for SetRenderState. The billboards, tracers, sprites and lines set only the cull
// mode from this list; radial blur and distortion also set the alpha and depth states.
enum : tl_uint32 {
  kCullMode = 0,
  kAlphaTest = 3,
  kAlphaRef = 4,
  kAlphaFunc = 5,
  kDepthTest = 6,
  kDepthFunc = 7,
  kDepthWrite = 8,
};
// Comparison values: the depth function takes the first and the alpha function the second.
enum : tl_uint32 { kLessEqual = 3, kGreater = 4 };
// Primitive types for the draw helper. The point and line lists are declared inside the functions
// that use them.
enum : tl_uint32 { kTriangleList = 3, kTriangleStrip = 4, kTriangleFan = 5 };

// Relies on kFXHGBlendSubtract being the highest kind. The resource functions cast a signed kind
// to unsigned, so a negative one becomes a huge number and fails here as well.
bool ValidBlendKind(tl_uint32 kind) { return kind <= kFXHGBlendSubtract; }

// Gives null when the current shader context is absent or of another class. Call it after
// SetShaderSet, or it may return the context of the previous set.
FXHGShaderContextEntity* BoundEffectContext(TLHG::HGDrawContext* context) {
  return dynamic_cast<FXHGShaderContextEntity*>(context->GetShaderContext());
}

// The transpose of view x projection of the pass camera (identity without a camera).
void ViewProjection(TLHG::HGDrawContext* context, Mtx44* viewProjection, Mtx44* transposed) {
  // The cast gives null both for a missing camera and for a camera entity of another class, so
  // both take the identity path.
  auto* camera = dynamic_cast<TLHG::HGCameraEntity*>(context->GetCamera());
  if (camera) {
    camera->GetViewMatrix().Mtx44MultiplyTo(viewProjection, &camera->GetProjectionMatrix());
  } else {
    *viewProjection = Mtx44Identity;
  }
  // Callers get both forms: the plain product for arithmetic on the CPU, the transposed one for
  // the shader constants.
  TransposeMatrix44(transposed, viewProjection);
}

// Evaluates one parameter slot at the particle's current age. The evaluator takes the seed by
// pointer, so it gets a local copy; the particle's own seed stays as it is, and each slot starts
// from the same value whatever the order of the calls.
tl_float32 Slot(const QFX::FXParamBlockView& view, tl_uint32 offset, const QFX::FXParticle& particle,
                const QFX::FXExternalValues* values) {
  tl_uint32 seed = particle.seed;
  return QFX::QfxEvaluateParamSlot(view.Slot(offset), particle.currentAge, values, &seed);
}

}  // namespace

// Gives the bytes a type's resource record takes, or 0 for a type without one. The literals count
// 4-byte words, as with type 43: twelve words make 48. A record that gains a field needs its
// literal changed here, while type 107 follows its struct.
tl_uint32 FXHGResourceRecordSize(tl_int32 typeId) {
  switch (typeId) {
    case 20:
    case 59:
    case 71:
      return 20;  // textures 1 and 2, shader set, soft texture, blend kind
    case 40:
      return 16;  // textures 1 and 2, shader set, blend kind
    case 43:
      return 48;  // three textures, two scene textures, shader set, mesh, counts, cull, group, blend
    case 107:
      return sizeof(FXHGRadialBlurRecord);
    case 27:
      return 12;  // texture, shader set, blend kind
    case 70:
      return 24;  // three textures, shader set, soft texture, blend kind
    case 82:
    case 66:
      return 8;  // shader set, blend kind
    default:
      return 0;
  }
}

// With any pointer null this writes nothing and only returns the record size, so a caller can ask
// for the size before it has a record. The other resource functions below follow the same rule.
tl_uint32 FXHGGetBillboardResources(const void* block, FXHGGraphicsResourceManager* resources,
                                    FXHGBillboardRecord* record, tl_uint32* stageMask, tl_uint32* groupMask) {
  if (!record || !stageMask || !groupMask || !block || !resources) return sizeof(FXHGBillboardRecord);
  const QFX::FXParamBlockView view(block);
  typedef QFX::FXBillboardBlock B;
  typedef QFX::FXClusterBillboardBlock C;
  // The cluster billboard's block (its type id first) keeps the same values at places of
  // its own.
  tl_int32 typeId = 0;
  // The block is untyped memory, so the id is copied out instead of being read through a cast
  // pointer.
  std::memcpy(&typeId, block, sizeof typeId);
  const bool cluster = typeId == QFX::FXClusterAppearance_Billboard::kTypeCode;
  const tl_int32 texture = view.Int(cluster ? C::kTexture : offsetof(B, texture));
  const tl_int32 second = view.Int(cluster ? C::kSecondTexture : offsetof(B, secondTexture));
  const tl_int32 blendMode = view.Int(cluster ? C::kBlendMode : offsetof(B, blendMode));
  // The draw setting's non-zero value asks for the soft (depth-faded) form.
  const bool soft = view.Int(cluster ? C::kDrawSetting : offsetof(B, drawSetting)) != 0;
  record->texture = resources->GetTexture(static_cast<tl_uint32>(texture));
  // A texture id of 0 means that there is no second texture, and the handle is then 0 too.
  record->secondTexture = second != 0 ? resources->GetTexture(static_cast<tl_uint32>(second)) : 0;
  // Gives set 2 for one texture and 3 for two, plus 2 for the soft form: a soft billboard with a
  // second texture gets 3 + 2 = 5.
  const tl_int32 kind = (second != 0 ? 3 : 2) + (soft ? 2 : 0);
  record->shaderSet = resources->GetShaderSet(kind);
  // The draw functions use this handle as their soft flag: when it is 0 they set neither the
  // screen transform nor the depth texture.
  record->softTexture = soft ? resources->GetDepthTexture() : 0;
  record->blendKind = static_cast<tl_uint32>(resources->GetBlendKind(blendMode, 2));
  *stageMask = resources->GetStageMask(blendMode, 2);
  *groupMask = resources->GetGroupMask(0);
  return sizeof(FXHGBillboardRecord);
}

// Stores both scene textures, because which one is read depends on the pass and is decided at draw
// time. The block's blend mode affects the blend kind only; the stage mask is the default one.
tl_uint32 FXHGGetRadialBlurResources(const void* block, FXHGGraphicsResourceManager* resources,
                                     FXHGRadialBlurRecord* record, tl_uint32* stageMask, tl_uint32* groupMask) {
  if (!record || !stageMask || !groupMask || !block || !resources) return sizeof(FXHGRadialBlurRecord);
  const QFX::FXParamBlockView view(block);
  typedef QFX::FXRadialBlurBlock B;
  const tl_int32 blendMode = view.Int(offsetof(B, blendMode));
  record->texture = resources->GetTexture(static_cast<tl_uint32>(view.Int(offsetof(B, texture))));
  record->sceneTexture1 = resources->GetSecondTexture();
  record->sceneTexture2 = resources->GetThirdTexture();
  record->shaderSet = resources->GetShaderSet(18);
  // Kept in the record so that the draw can test the pass's group mask against it when it picks a
  // scene texture.
  record->groupWord = resources->GetGroupMask(1);
  record->blendKind = static_cast<tl_uint32>(resources->GetBlendKind(blendMode, 0));
  *stageMask = resources->GetDefaultStageMask(2);
  *groupMask = resources->GetGroupMask(1) | resources->GetGroupMask(0);
  return sizeof(FXHGRadialBlurRecord);
}

// Tracers have no soft form, so the choice is between sets 2 and 3, the same two that a billboard
// without depth fading uses.
tl_uint32 FXHGGetTracerResources(const void* block, FXHGGraphicsResourceManager* resources, FXHGTracerRecord* record,
                                 tl_uint32* stageMask, tl_uint32* groupMask) {
  if (!record || !stageMask || !groupMask || !block || !resources) return sizeof(FXHGTracerRecord);
  const QFX::FXParamBlockView view(block);
  typedef QFX::FXTracerBlock B;
  const tl_int32 blendMode = view.Int(B::kBlendMode);
  const tl_int32 second = view.Int(B::kSecondTexture);
  record->texture = resources->GetTexture(static_cast<tl_uint32>(view.Int(B::kTexture)));
  record->secondTexture = second != 0 ? resources->GetTexture(static_cast<tl_uint32>(second)) : 0;
  record->shaderSet = resources->GetShaderSet(second != 0 ? 3 : 2);
  record->blendKind = static_cast<tl_uint32>(resources->GetBlendKind(blendMode, 2));
  *stageMask = resources->GetStageMask(blendMode, 2);
  *groupMask = resources->GetGroupMask(0);
  return sizeof(FXHGTracerRecord);
}

// Resolves up to three textures, both scene textures, a shader set and a mesh. When there is no
// first texture the draw samples the scene instead, and the stage mask then comes from the default
// and not from the blend mode.
tl_uint32 FXHGGetDistortionResources(const void* block, FXHGGraphicsResourceManager* resources,
                                     FXHGDistortionRecord* record, tl_uint32* stageMask, tl_uint32* groupMask) {
  if (!record || !stageMask || !groupMask || !block || !resources) return sizeof(FXHGDistortionRecord);
  const QFX::FXParamBlockView view(block);
  typedef QFX::FXDistortionBlock B;
  const tl_int32 type = view.Int(offsetof(B, distortionType));
  const tl_int32 first = view.Int(offsetof(B, resource1));
  const tl_int32 second = view.Int(offsetof(B, resource2));
  const tl_int32 third = view.Int(offsetof(B, resource3));
  const tl_int32 blendMode = view.Int(offsetof(B, blendMode));
  record->texture = first != 0 ? resources->GetTexture(static_cast<tl_uint32>(first)) : 0;
  record->secondTexture = second != 0 ? resources->GetTexture(static_cast<tl_uint32>(second)) : 0;
  // Only types 1 to 3 take a third texture. For another type a stored id is ignored and the handle
  // stays 0, so the draw binds nothing for it.
  record->thirdTexture =
      (type >= 1 && type <= 3 && third != 0) ? resources->GetTexture(static_cast<tl_uint32>(third)) : 0;
  record->sceneTexture1 = resources->GetSecondTexture();
  record->sceneTexture2 = resources->GetThirdTexture();
  // Types 2 and 3 have one set each, whatever textures they carry. Type 1 and the default choose
  // by the second texture: 17 or 13, and 16 or 12. The test is on the resolved handle, not the id,
  // so an id that resolves to 0 gets the set without a second texture.
  tl_int32 kind;
  switch (type) {
    case 1:
      kind = record->secondTexture != 0 ? 17 : 13;
      break;
    case 2:
      kind = 15;
      break;
    case 3:
      kind = 14;
      break;
    default:
      kind = record->secondTexture != 0 ? 16 : 12;
      break;
  }
  record->shaderSet = resources->GetShaderSet(kind);
  const tl_int32 meshKind = view.Int(offsetof(B, meshKind));
  // A mesh kind other than 1 or 2 falls back to the quad.
  const FXHGGraphicsResourceManager::MeshSlot slot = meshKind == 1   ? FXHGGraphicsResourceManager::kHemisphere
                                                      : meshKind == 2 ? FXHGGraphicsResourceManager::kSphere
                                                                      : FXHGGraphicsResourceManager::kQuad;
  const FXHGMesh& mesh = resources->GetMesh(slot);
  record->mesh = mesh.entity;
  record->meshVertexCount = mesh.vertexCount;
  record->meshIndexCount = mesh.indexCount;
  // The flat quad is drawn without culling so that it shows from both sides; the hemisphere and
  // sphere use mode 2.
  record->cullMode = slot == FXHGGraphicsResourceManager::kQuad ? 0 : 2;
  record->groupWord = resources->GetGroupMask(1);
  record->blendKind = static_cast<tl_uint32>(resources->GetBlendKind(blendMode, 0));
  *stageMask = record->texture != 0 ? resources->GetStageMask(blendMode, 0) : resources->GetDefaultStageMask(2);
  *groupMask = resources->GetGroupMask(1) | resources->GetGroupMask(0);
  return sizeof(FXHGDistortionRecord);
}

// Texture handles may be 0 here, since the draw falls back to the scene for the first and skips
// the others. An index count of 0 is also accepted and leads to a draw without indices.
bool FXHGCheckDistortionRecord(const FXHGDistortionRecord& r) {
  return r.shaderSet != 0 && r.mesh != 0 && r.meshVertexCount != 0 && r.cullMode <= 2 && ValidBlendKind(r.blendKind);
}

// The second texture is optional and so is not tested.
bool FXHGCheckTracerRecord(const FXHGTracerRecord& r) {
  return r.texture != 0 && r.shaderSet != 0 && ValidBlendKind(r.blendKind);
}

// Point sprites have one texture and one fixed shader set, with neither a second texture nor a
// soft form to choose by.
tl_uint32 FXHGGetPointSpriteResources(const void* block, FXHGGraphicsResourceManager* resources,
                                      FXHGPointSpriteRecord* record, tl_uint32* stageMask, tl_uint32* groupMask) {
  if (!record || !stageMask || !groupMask || !block || !resources) return sizeof(FXHGPointSpriteRecord);
  const QFX::FXParamBlockView view(block);
  typedef QFX::FXClusterPointSpriteBlock B;
  const tl_int32 blendMode = view.Int(B::kBlendMode);
  record->texture = resources->GetTexture(static_cast<tl_uint32>(view.Int(B::kTexture)));
  record->shaderSet = resources->GetShaderSet(11);
  record->blendKind = static_cast<tl_uint32>(resources->GetBlendKind(blendMode, 2));
  *stageMask = resources->GetStageMask(blendMode, 2);
  *groupMask = resources->GetGroupMask(0);
  return sizeof(FXHGPointSpriteRecord);
}

// Lines are drawn without a texture, so the record holds only a shader set and a blend kind.
tl_uint32 FXHGGetLineResources(const void* block, FXHGGraphicsResourceManager* resources, FXHGLineRecord* record,
                               tl_uint32* stageMask, tl_uint32* groupMask) {
  if (!record || !stageMask || !groupMask || !block || !resources) return sizeof(FXHGLineRecord);
  const QFX::FXParamBlockView view(block);
  const tl_int32 blendMode = view.Int(QFX::FXClusterLineBlock::kBlendMode);
  record->shaderSet = resources->GetShaderSet(10);
  record->blendKind = static_cast<tl_uint32>(resources->GetBlendKind(blendMode, 2));
  *stageMask = resources->GetStageMask(blendMode, 2);
  *groupMask = resources->GetGroupMask(0);
  return sizeof(FXHGLineRecord);
}

bool FXHGCheckPointSpriteRecord(const FXHGPointSpriteRecord& r) {
  return r.texture != 0 && r.shaderSet != 0 && ValidBlendKind(r.blendKind);
}

bool FXHGCheckLineRecord(const FXHGLineRecord& r) { return r.shaderSet != 0 && ValidBlendKind(r.blendKind); }

tl_uint32 FXHGGetMultiTextureResources(const void* block, FXHGGraphicsResourceManager* resources,
                                       FXHGMultiTextureRecord* record, tl_uint32* stageMask, tl_uint32* groupMask) {
  if (!record || !stageMask || !groupMask || !block || !resources) return sizeof(FXHGMultiTextureRecord);
  const QFX::FXParamBlockView view(block);
  typedef QFX::FXMultiTextureBillboardBlock B;
  const tl_int32 blendMode = view.Int(B::kBlendMode);
  // The three texture ids lie one after another, 4 bytes each, which puts the third at offset 8.
  const tl_int32 third = view.Int(B::kTexture + 8);
  const bool soft = view.Int(B::kDrawSetting) != 0;
  record->texture = resources->GetTexture(static_cast<tl_uint32>(view.Int(B::kTexture)));
  record->secondTexture = resources->GetTexture(static_cast<tl_uint32>(view.Int(B::kTexture + 4)));
  record->thirdTexture = third != 0 ? resources->GetTexture(static_cast<tl_uint32>(third)) : 0;
  // Three textures start at set 6 and two at set 8, and the soft form adds 1: two textures with
  // depth fading give 8 + 1 = 9.
  record->shaderSet = resources->GetShaderSet((third != 0 ? 6 : 8) + (soft ? 1 : 0));
  record->softTexture = soft ? resources->GetDepthTexture() : 0;
  record->blendKind = static_cast<tl_uint32>(resources->GetBlendKind(blendMode, 2));
  *stageMask = resources->GetStageMask(blendMode, 2);
  *groupMask = resources->GetGroupMask(0);
  return sizeof(FXHGMultiTextureRecord);
}

// Two textures are required here; only the third may be absent, which the shader set choice above
// has already allowed for.
bool FXHGCheckMultiTextureRecord(const FXHGMultiTextureRecord& r) {
  return r.texture != 0 && r.secondTexture != 0 && r.shaderSet != 0 && ValidBlendKind(r.blendKind);
}

// Passes with the second and soft textures at 0, as those are optional for both billboard kinds.
bool FXHGCheckBillboardRecord(const FXHGBillboardRecord& r) {
  return r.texture != 0 && r.shaderSet != 0 && ValidBlendKind(r.blendKind);
}

bool FXHGCheckRadialBlurRecord(const FXHGRadialBlurRecord& r) {
  return r.texture != 0 && r.shaderSet != 0 && ValidBlendKind(r.blendKind);
}

namespace {

// The billboards' light values for the vertex builders.
struct BillboardLight {
  // These defaults reach the vertex builder of an unlit billboard, because BeginBillboard
  // overwrites them only when lit is set.
  Vec4 direction = {0, 0, 1, 0};
  Vec4 colour = {0, 0, 0, 0};
  Vec4 hemisphere[2] = {};
};

// The states and constants both billboard kinds set before they build: cull none, the
// first texture and the shader set, then through the bound effect context the
// view-projection, the second texture, the light, the soft texture, the fog and the
// blend; with lit the light values. False when the set binds no effect context.
bool BeginBillboard(const FXHGDrawArguments& args, const FXHGBillboardRecord& record, bool lit, tl_int32 lightId,
                    tl_int32 fogId, BillboardLight* light) {
  TLHG::HGDrawContext* context = args.context;
  context->SetRenderState(kCullMode, 0);
  context->SetTexture(record.texture, 0);
  // Must come before the context is fetched on the next line, since the set decides which shader
  // context is bound.
  context->SetShaderSet(record.shaderSet);
  FXHGShaderContextEntity* fx = BoundEffectContext(context);
  if (!fx) return false;  // the set names no effect context: nothing could feed its shaders
  Mtx44 viewProjection, transposed;
  ViewProjection(context, &viewProjection, &transposed);
  fx->SetViewProjection(&transposed.m[0][0]);
  fx->SetTexture1(record.secondTexture);
  fx->SetLight(lightId, args.entity);
  if (record.softTexture != 0) {
    // Only the soft form needs the screen transform, which goes in together with the depth
    // texture.
    fx->SetScreenTransform(context);
    fx->SetDepthTexture(record.softTexture);
  }
  fx->SetFog(fogId, args.entity);
  fx->SetBlendMode(record.blendKind);
  fx->CommitBlend(record.blendKind);
  if (lit) {
    // GetLight writes plain float arrays in the order colour, direction, hemisphere pair. Each is
    // four floats and is copied whole into its Vec4.
    tl_float32 c[4], d[4], h[2][4];
    fx->GetLight(lightId, args.entity, c, d, h);
    std::memcpy(&light->colour, c, sizeof c);
    std::memcpy(&light->direction, d, sizeof d);
    std::memcpy(&light->hemisphere[0], h[0], sizeof h[0]);
    std::memcpy(&light->hemisphere[1], h[1], sizeof h[1]);
  }
  return true;
}

// Uses the identity when there is no camera, in step with ViewProjection, so the vertex builders
// still get a usable matrix.
const Mtx44& CameraWorld(TLHG::HGDrawContext* context) {
  auto* camera = dynamic_cast<TLHG::HGCameraEntity*>(context->GetCamera());
  return camera ? camera->GetWorldMatrix() : Mtx44Identity;
}

}  // namespace

// Draws one particle as a quad. The tests that can reject it come before the first state change,
// so a particle that is skipped there leaves the context as it was. Later exits leave the states
// already set.
void FXHGDrawBillboard(const FXHGDrawArguments& args, const FXHGBillboardRecord& record,
                       const QFX::FXParticleAppearance_Billboard& appearance, const QFX::FXParticle& particle,
                       const QFX::FXExternalValues* values, tl_int32 lightId, tl_int32 fogId) {
  TLHG::HGDrawContext* context = args.context;
  if (!context || !args.entity) return;
  // The top byte of the packed colour is alpha. At 0 a blended particle adds nothing, so
  // 0x00FFFFFF is skipped and 0x01FFFFFF is drawn; with blending off alpha does not hide it, and
  // the test does not apply.
  if (record.blendKind != kFXHGBlendOff && (particle.packedColor >> 24) == 0) return;
  // The entity is drawn only in a pass whose stage mask shares at least one bit with its own.
  if ((context->stageMask & args.entity->GetStageMask()) == 0) return;
  const bool lit = appearance.IsLit();
  BillboardLight light;
  if (!BeginBillboard(args, record, lit, lightId, fogId, &light)) return;
  // A lit billboard has a fifth vertex and is drawn as an indexed fan; an unlit one is a plain
  // strip of four vertices without indices.
  const tl_uint32 count = lit ? 5 : 4;
  const tl_uint32 indexCount = lit ? 6 : 0;
  TLKR::TLAllocator* heap = TLGetTemporaryHeap();
  void* vertices = nullptr;
  tl_uint16* indices = nullptr;
  if (!FXHGAllocateDrawBuffers(count, sizeof(QFX::FXBillboardVertex), heap, &vertices, indexCount, &indices)) return;
  const tl_int32 built = appearance.BuildVertices(static_cast<QFX::FXBillboardVertex*>(vertices), particle, values,
                                                  CameraWorld(context), light.direction, light.hemisphere[0],
                                                  light.hemisphere[1], light.colour);
  if (lit) {
    // Vertex 0 is the hub of the fan and the rim runs 1, 2, 4, 3 and back to 1. That gives four
    // triangles: 0-1-2, 0-2-4, 0-4-3 and 0-3-1. Without the repeated 1 the last one would be
    // missing.
    static const tl_uint16 kFan[6] = {0, 1, 2, 4, 3, 1};
    std::memcpy(indices, kFan, sizeof kFan);
  }
  // A builder that wrote fewer vertices than asked for draws nothing past them.
  const tl_uint32 drawn = built == static_cast<tl_int32>(count) ? count : 0;
  // Called even when nothing is to be drawn, because it also takes back the vertex buffer.
  FXHGDrawAndFreeBuffers(drawn, sizeof(QFX::FXBillboardVertex), vertices, context, lit ? kTriangleFan : kTriangleStrip,
                         drawn ? indexCount : 0, indices, heap);
  // Counts on the helper leaving the index buffer alone when it is given an index count of 0. If
  // the helper came to free it in that case too, the buffer would go back to the heap twice.
  if (!drawn && indices) TLDeallocateToHeap(indices, heap);
}

// Draws a whole cluster with one indexed triangle list. Setup is shared with the single billboard
// through BeginBillboard; only the buffer sizes, the builders and the optional sort differ.
void FXHGDrawClusterBillboard(const FXHGDrawArguments& args, const FXHGBillboardRecord& record,
                              const QFX::FXClusterAppearance_Billboard& appearance, const QFX::FXCluster& cluster,
                              const QFX::FXExternalValues* values, tl_int32 lightId, tl_int32 fogId) {
  TLHG::HGDrawContext* context = args.context;
  if (!context || !args.entity || cluster.liveCount == 0) return;
  if (record.blendKind != kFXHGBlendOff && (cluster.packedColor >> 24) == 0) return;
  if ((context->stageMask & args.entity->GetStageMask()) == 0) return;
  // The cluster's light setting is read from the builder it has chosen, and decides whether the
  // light values are fetched for BuildVertices.
  const bool lit = appearance.GetBuilder() == QFX::FXClusterAppearance_Billboard::Builder::kLit;
  BillboardLight light;
  if (!BeginBillboard(args, record, lit, lightId, fogId, &light)) return;
  const tl_uint32 count = appearance.VertexCapacity(cluster);
  const tl_uint32 indexCount = appearance.IndexCapacity(cluster);
  // Leaves before any buffer is requested, so there is nothing to free on this path.
  if (count == 0 || indexCount == 0) return;
  TLKR::TLAllocator* heap = TLGetTemporaryHeap();
  void* vertices = nullptr;
  tl_uint16* indices = nullptr;
  if (!FXHGAllocateDrawBuffers(count, sizeof(QFX::FXBillboardVertex), heap, &vertices, indexCount, &indices)) return;
  // The builder takes the light as one array, so the order is fixed: the two hemisphere values,
  // then the colour.
  const Vec4 lighting[3] = {light.hemisphere[0], light.hemisphere[1], light.colour};
  appearance.BuildVertices(static_cast<QFX::FXBillboardVertex*>(vertices), cluster, values, CameraWorld(context),
                           light.direction, lighting);
  const QFX::FXParamBlockView view(appearance.GetBlock());
  auto* camera = dynamic_cast<TLHG::HGCameraEntity*>(context->GetCamera());
  // Sorting needs a view matrix. Without a camera a cluster that asks for sorting is still drawn,
  // in its unsorted order.
  if (view.Int(QFX::FXClusterBillboardBlock::kDepthSort) != 0 && camera) {
    appearance.BuildSortedIndexList(indices, cluster, camera->GetViewMatrix(), heap);
  } else {
    appearance.BuildIndexList(indices, cluster);
  }
  // Draws the full capacities computed above, so the builders must have filled that many vertices
  // and indices.
  FXHGDrawAndFreeBuffers(count, sizeof(QFX::FXBillboardVertex), vertices, context, kTriangleList, indexCount, indices,
                         heap);
}

// Draws a trail as a triangle strip with two vertices for each point, once or twice depending on
// the facing mode. Textures, light, fog and blend are set once and shared by both passes.
void FXHGDrawTracer(const FXHGDrawArguments& args, const FXHGTracerRecord& record,
                    const QFX::FXParticleAppearance_Tracer& appearance, const QFX::FXParticle& particle,
                    const QFX::FXExternalValues* values, tl_int32 lightId, tl_int32 fogId) {
  TLHG::HGDrawContext* context = args.context;
  if (!context || !args.entity) return;
  const tl_uint32 points = appearance.GetPointCount();
  // One point has no length, and a strip needs at least two pairs of vertices.
  if (points < 2) return;
  if ((context->stageMask & args.entity->GetStageMask()) == 0) return;
  // Worked out once here, then used both for the visibility test and for the vertices of each
  // pass.
  const tl_float32 alpha = appearance.DrawAlpha(particle, values);
  // Written as a negated comparison so that an alpha that is not a number is rejected along with
  // zero and negative ones.
  if (record.blendKind != kFXHGBlendOff && !(alpha > 0.0f)) return;
  enum : tl_uint32 { kAddressU = 0, kAddressV = 1, kAddressW = 2, kWrap = 0 };
  context->SetRenderState(kCullMode, 0);
  context->SetShaderSet(record.shaderSet);
  context->SetTexture(record.texture, 0);
  for (tl_uint32 state : {kAddressU, kAddressV, kAddressW}) context->SetSamplerState(0, state, kWrap);
  FXHGShaderContextEntity* fx = BoundEffectContext(context);
  if (!fx) return;
  // Sampler 1 is set to wrap only when there is a second texture to read through it.
  if (record.secondTexture != 0) {
    fx->SetTexture1(record.secondTexture);
    for (tl_uint32 state : {kAddressU, kAddressV, kAddressW}) context->SetSamplerState(1, state, kWrap);
  }
  Mtx44 viewProjection, transposed;
  ViewProjection(context, &viewProjection, &transposed);
  fx->SetViewProjection(&transposed.m[0][0]);
  fx->SetLight(lightId, args.entity);
  fx->SetFog(fogId, args.entity);
  fx->SetBlendMode(record.blendKind);
  fx->CommitBlend(record.blendKind);
  const tl_int32 mode = appearance.GetFacingMode();
  // Mode 4 draws the trail twice, first with mode 3 and then with mode 2. Another mode gives a
  // single pass: mode 1 becomes {1, -1}, and the -1 ends the loop.
  const tl_int32 passes[2] = {mode == 4 ? 3 : mode, mode == 4 ? 2 : -1};
  // With 10 points the strip has 20 vertices, which make 18 triangles.
  const tl_uint32 count = 2 * points;
  const tl_uint32 stride = static_cast<tl_uint32>(sizeof(QFX::FXBillboardVertex));
  TLKR::TLAllocator* heap = TLGetTemporaryHeap();
  for (tl_int32 pass : passes) {
    if (pass < 0) break;
    void* vertices = nullptr;
    // Each pass needs a buffer of its own, because the draw helper frees the one it is given.
    if (!FXHGAllocateDrawBuffers(count, stride, heap, &vertices, 0, nullptr)) return;
    const tl_uint32 built = appearance.BuildVertices(static_cast<QFX::FXBillboardVertex*>(vertices), particle, values,
                                                     CameraWorld(context), alpha, pass);
    // A mode the writer does not know builds nothing and draws nothing.
    if (built != count) {
      // The helper that would free the buffer is not reached on this path. Continuing, instead of
      // returning, still gives a second pass its turn.
      TLDeallocateToHeap(vertices, heap);
      continue;
    }
    FXHGDrawAndFreeBuffers(count, stride, vertices, context, kTriangleStrip, 0, nullptr, heap);
  }
}

// Draws a cluster with one vertex per sprite. Since no corners are built on the CPU, the shader is
// also given the view matrix and the viewport size.
void FXHGDrawClusterPointSprite(const FXHGDrawArguments& args, const FXHGPointSpriteRecord& record,
                                const QFX::FXClusterAppearance_PointSprite& appearance, const QFX::FXCluster& cluster,
                                const QFX::FXExternalValues* values, tl_int32 fogId) {
  TLHG::HGDrawContext* context = args.context;
  if (!context || !args.entity || cluster.liveCount == 0) return;
  if (record.blendKind != kFXHGBlendOff && (cluster.packedColor >> 24) == 0) return;
  if ((context->stageMask & args.entity->GetStageMask()) == 0) return;
  enum : tl_uint32 { kPointSprite = 42 };
  context->SetRenderState(kCullMode, 0);
  context->SetRenderState(kPointSprite, 1);
  context->SetTexture(record.texture, 0);
  context->SetShaderSet(record.shaderSet);
  FXHGShaderContextEntity* fx = BoundEffectContext(context);
  if (!fx) return;
  Mtx44 viewProjection, transposed;
  ViewProjection(context, &viewProjection, &transposed);
  fx->SetViewProjection(&transposed.m[0][0]);
  auto* camera = dynamic_cast<TLHG::HGCameraEntity*>(context->GetCamera());
  // The plain view matrix is kept for the sort further down; the transposed copy goes to the
  // shader.
  Mtx44 view = camera ? camera->GetViewMatrix() : Mtx44Identity, viewTransposed;
  TransposeMatrix44(&viewTransposed, &view);
  fx->SetView(&viewTransposed.m[0][0]);
  fx->SetFog(fogId, args.entity);
  // Starts zeroed, so the size is 0 by 0 if the call below leaves it unfilled. For edges 0 and
  // 1280 the width passed on is 1280.
  TLHG::HGViewportRect rect = {};
  context->GetViewportRect(&rect);
  fx->SetViewportSize(static_cast<tl_float32>(rect.right - rect.left), static_cast<tl_float32>(rect.bottom - rect.top));
  fx->SetBlendMode(record.blendKind);
  fx->CommitBlend(record.blendKind);
  const tl_uint32 count = appearance.DrawnCount(cluster);
  if (count == 0) return;
  // Indices are used only for a sorted cluster with a camera. Otherwise the count stays 0 and the
  // vertices are drawn in the order they were built.
  const tl_uint32 indexCount = appearance.IsSorted() && camera ? count : 0;
  TLKR::TLAllocator* heap = TLGetTemporaryHeap();
  void* vertices = nullptr;
  tl_uint16* indices = nullptr;
  if (!FXHGAllocateDrawBuffers(count, QFX::kQfxPointSpriteVertexBytes, heap, &vertices, indexCount, &indices)) return;
  appearance.BuildVertices(vertices, cluster, values);
  if (indexCount) appearance.BuildSortedIndices(indices, cluster, view, heap);
  enum : tl_uint32 { kPointList = 0 };
  FXHGDrawAndFreeBuffers(count, QFX::kQfxPointSpriteVertexBytes, vertices, context, kPointList, indexCount, indices,
                         heap);
}

namespace {

// The lines' states and constants; false when the set binds no effect context.
bool BeginLines(const FXHGDrawArguments& args, const FXHGLineRecord& record) {
  // Reads the context without a null test, so LinesVisible has to run first. Lines take neither
  // texture nor light, and their fog id is fixed at 0.
  TLHG::HGDrawContext* context = args.context;
  context->SetRenderState(kCullMode, 0);
  context->SetShaderSet(record.shaderSet);
  FXHGShaderContextEntity* fx = BoundEffectContext(context);
  if (!fx) return false;
  Mtx44 viewProjection, transposed;
  ViewProjection(context, &viewProjection, &transposed);
  fx->SetViewProjection(&transposed.m[0][0]);
  fx->SetFog(0, args.entity);
  fx->SetBlendMode(record.blendKind);
  fx->CommitBlend(record.blendKind);
  return true;
}

// Only tests and changes no state. It holds the null checks that both line draws depend on before
// they call BeginLines.
bool LinesVisible(const FXHGDrawArguments& args, const FXHGLineRecord& record, const QFX::FXCluster& cluster) {
  TLHG::HGDrawContext* context = args.context;
  if (!context || !args.entity || cluster.liveCount == 0) return false;
  if (record.blendKind != kFXHGBlendOff && (cluster.packedColor >> 24) == 0) return false;
  return (context->stageMask & args.entity->GetStageMask()) != 0;
}

}  // namespace

// Draws a cluster as a line list with two vertices per line. The conditions are nested instead of
// returning early, so that the store at the end is reached on every path.
void FXHGDrawClusterLine(const FXHGDrawArguments& args, const FXHGLineRecord& record,
                         QFX::FXClusterAppearance_Line& appearance, const QFX::FXCluster& cluster,
                         const QFX::FXExternalValues* values) {
  const tl_uint32 n = appearance.DrawnCount(cluster);
  // The order of the tests counts: BeginLines changes the context's states, so it runs last and
  // only when something will be drawn.
  if (n > 0 && LinesVisible(args, record, cluster) && BeginLines(args, record)) {
    TLKR::TLAllocator* heap = TLGetTemporaryHeap();
    void* vertices = nullptr;
    if (FXHGAllocateDrawBuffers(2 * n, QFX::kQfxLineVertexBytes, heap, &vertices, 0, nullptr)) {
      appearance.BuildVertices(vertices, cluster, values);
      enum : tl_uint32 { kLineList = 1 };
      FXHGDrawAndFreeBuffers(2 * n, QFX::kQfxLineVertexBytes, vertices, args.context, kLineList, 0, nullptr, heap);
    }
  }
  // Runs even if the cluster was hidden or a buffer could not be had, so the stored vectors keep
  // up with it. It comes after the build, which therefore works with what was stored before this
  // call.
  appearance.StoreLineVectors(cluster);
}

// Like FXHGDrawClusterLine, but each line is a quad of two triangles whose vertices are built from
// the camera's world matrix.
void FXHGDrawClusterQuadLine(const FXHGDrawArguments& args, const FXHGLineRecord& record,
                             QFX::FXClusterAppearance_QuadLine& appearance, const QFX::FXCluster& cluster,
                             const QFX::FXExternalValues* values) {
  const tl_uint32 n = appearance.DrawnCount(cluster);
  if (n > 0 && LinesVisible(args, record, cluster) && BeginLines(args, record)) {
    TLKR::TLAllocator* heap = TLGetTemporaryHeap();
    void* vertices = nullptr;
    tl_uint16* indices = nullptr;
    // Three lines take 12 vertices and 18 indices, giving 6 triangles. The indices are 16 bits
    // wide and reach 65536 vertices at most, which is 16384 lines.
    if (FXHGAllocateDrawBuffers(4 * n, QFX::kQfxLineVertexBytes, heap, &vertices, 6 * n, &indices)) {
      appearance.BuildVertices(vertices, cluster, values, CameraWorld(args.context));
      appearance.BuildIndices(indices, cluster);
      FXHGDrawAndFreeBuffers(4 * n, QFX::kQfxLineVertexBytes, vertices, args.context, kTriangleList, 6 * n, indices,
                             heap);
    }
  }
  // Outside the conditions for the same reason as in the line draw above: the vectors must be
  // stored even when nothing was drawn.
  appearance.StoreLineVectors(cluster);
}

// Follows the cluster billboard's steps with a vertex type of its own. It does its own setup
// because its record always carries two textures, and all of them go through the effect context.
void FXHGDrawClusterMultiTexture(const FXHGDrawArguments& args, const FXHGMultiTextureRecord& record,
                                 const QFX::FXClusterAppearance_MultiTextureBillboard& appearance,
                                 const QFX::FXCluster& cluster, const QFX::FXExternalValues* values, tl_int32 lightId,
                                 tl_int32 fogId) {
  TLHG::HGDrawContext* context = args.context;
  if (!context || !args.entity || cluster.liveCount == 0) return;
  if (record.blendKind != kFXHGBlendOff && (cluster.packedColor >> 24) == 0) return;
  if ((context->stageMask & args.entity->GetStageMask()) == 0) return;
  context->SetRenderState(kCullMode, 0);
  context->SetShaderSet(record.shaderSet);
  FXHGShaderContextEntity* fx = BoundEffectContext(context);
  if (!fx) return;
  // The textures are set through the context, so they have to wait until it has been fetched; the
  // third handle may be 0.
  fx->SetTextures(record.texture, record.secondTexture, record.thirdTexture);
  Mtx44 viewProjection, transposed;
  ViewProjection(context, &viewProjection, &transposed);
  fx->SetViewProjection(&transposed.m[0][0]);
  // The light reaches the shader only. Unlike the lit billboards, no light values are read back,
  // as the vertex builder takes none.
  fx->SetLight(lightId, args.entity);
  if (record.softTexture != 0) {
    fx->SetScreenTransform(context);
    fx->SetDepthTexture(record.softTexture);
  }
  fx->SetFog(fogId, args.entity);
  fx->SetBlendMode(record.blendKind);
  fx->CommitBlend(record.blendKind);
  const tl_uint32 count = appearance.VertexCapacity(cluster);
  const tl_uint32 indexCount = appearance.IndexCapacity(cluster);
  if (count == 0 || indexCount == 0) return;
  TLKR::TLAllocator* heap = TLGetTemporaryHeap();
  void* vertices = nullptr;
  tl_uint16* indices = nullptr;
  const tl_uint32 stride = static_cast<tl_uint32>(sizeof(QFX::FXMultiTextureBillboardVertex));
  if (!FXHGAllocateDrawBuffers(count, stride, heap, &vertices, indexCount, &indices)) return;
  appearance.BuildVertices(static_cast<QFX::FXMultiTextureBillboardVertex*>(vertices), cluster, values,
                           CameraWorld(context));
  auto* camera = dynamic_cast<TLHG::HGCameraEntity*>(context->GetCamera());
  if (appearance.IsDepthSorted() && camera) {
    appearance.BuildSortedIndexList(indices, cluster, camera->GetViewMatrix(), heap);
  } else {
    appearance.BuildIndexList(indices, cluster);
  }
  FXHGDrawAndFreeBuffers(count, stride, vertices, context, kTriangleList, indexCount, indices, heap);
}

// Draws a screen-aligned quad that reads the rendered scene around the particle's projected
// centre. The four corners are computed here in clip space and passed straight from the stack, so
// no temporary buffer is needed.
void FXHGDrawRadialBlur(const FXHGDrawArguments& args, const FXHGRadialBlurRecord& record,
                        const QFX::FXParticleAppearance_RadialBlur& appearance, const QFX::FXParticle& particle,
                        const QFX::FXExternalValues* values) {
  TLHG::HGDrawContext* context = args.context;
  if (!context || !args.entity) return;
  if ((context->stageMask & args.entity->GetStageMask()) == 0) return;
  typedef QFX::FXRadialBlurBlock B;
  const QFX::FXParamBlockView view(appearance.GetBlock());
  const tl_uint32 packed = particle.packedColor;
  // Unpacks red, green, blue and alpha in that order: 0x80FF4000 gives 255, 64, 0 and 128.
  const tl_float32 bytes[4] = {static_cast<tl_float32>(packed >> 16 & 0xFF), static_cast<tl_float32>(packed >> 8 & 0xFF),
                               static_cast<tl_float32>(packed & 0xFF), static_cast<tl_float32>(packed >> 24 & 0xFF)};
  tl_float32 colour[4];
  for (int i = 0; i < 4; ++i) {
    // The four colour slots lie one after another in the block. Each scales its byte after that is
    // brought to the range 0 to 1: alpha 128 with a slot value of 0.5 gives about 0.25.
    colour[i] = bytes[i] / 255.0f * Slot(view, static_cast<tl_uint32>(offsetof(B, colour) + i * sizeof(QFX::FXParamSlotWords)), particle, values);
  }
  // Tested on the product, since the alpha slot can make a particle invisible even when its packed
  // alpha is not 0.
  if (record.blendKind != kFXHGBlendOff && colour[3] <= 0.0f) return;
  auto* camera = dynamic_cast<TLHG::HGCameraEntity*>(context->GetCamera());
  // The quad's place and size come from the projection, so unlike the other draws this one has no
  // identity fallback.
  if (!camera) return;
  Mtx44 viewProjection, transposed;
  ViewProjection(context, &viewProjection, &transposed);
  const Mtx34& t = particle.particleToWorldMat;
  // The translation is in the last column of the 3x4 matrix.
  const tl_float32 p[4] = {t.m[0][3], t.m[1][3], t.m[2][3], 1.0f};
  tl_float32 q[4];
  // Multiplies the centre as a row vector by view x projection, so the sum runs down each matrix
  // column.
  for (int c = 0; c < 4; ++c) {
    q[c] = p[0] * viewProjection.m[0][c] + p[1] * viewProjection.m[1][c] + p[2] * viewProjection.m[2][c] +
           p[3] * viewProjection.m[3][c];
  }
  // Rejects a centre at or behind the near plane, and keeps the divisions by q[3] here and further
  // down away from zero and negative values.
  if (q[2] <= 0.0f || q[3] <= 0.0f) return;
  const tl_float32 x = q[0] / q[3], y = q[1] / q[3], z = q[2] / q[3];
  // Maps clip space, -1 to 1 with y up, to texture space, 0 to 1 with v down: x = 0.5 and y = 0.5
  // become 0.75 and 0.25.
  const tl_float32 cu = 0.5f * x + 0.5f, cv = 0.5f - 0.5f * y;
  context->SetShaderSet(record.shaderSet);
  FXHGShaderContextEntity* fx = BoundEffectContext(context);
  if (!fx) return;
  const tl_float32 s[4] = {Slot(view, offsetof(B, blur), particle, values), 0, 0, 0};
  const tl_float32 point[4] = {cu, cv, z, 1.0f};
  fx->SetEffectVectors(colour, s, point);
  // A pass that shares a bit with the record's group word reads the second scene texture, and
  // other passes read the first.
  const bool second = (context->groupMask & record.groupWord) != 0;
  // The scene goes into slot 0 and the effect's own texture is handed to SetTexture1, the reverse
  // of the billboards, where slot 0 holds the effect's texture.
  context->SetTexture(second ? record.sceneTexture2 : record.sceneTexture1, 0);
  fx->SetTexture1(record.texture);
  // The quad ignores scene depth and writes none. The alpha test, greater than 0, drops pixels
  // that are fully transparent.
  context->SetRenderState(kDepthTest, 0);
  context->SetRenderState(kDepthFunc, kLessEqual);
  context->SetRenderState(kDepthWrite, 0);
  context->SetRenderState(kAlphaTest, 1);
  context->SetRenderState(kAlphaRef, 0);
  context->SetRenderState(kAlphaFunc, kGreater);
  fx->SetBlendMode(record.blendKind);
  fx->CommitBlend(record.blendKind);
  const Mtx44& projection = camera->GetProjectionMatrix();
  // The size as a fraction of the screen: clip space is 2 wide, hence the factor 0.5. With scaleX
  // 2, a projection term of 1, a width of 3 and q[3] = 6, w is 2 * 0.5 * 1 * 3 / 6 = 0.5.
  const tl_float32 w = particle.scaleX * 0.5f * projection.m[0][0] * Slot(view, offsetof(B, width), particle, values) / q[3];
  const tl_float32 h = particle.scaleY * 0.5f * projection.m[1][1] * Slot(view, offsetof(B, height), particle, values) / q[3];
  // The edges lie half a size to each side of the centre: cu = 0.75 and w = 0.5 give 0.5 and 1.0.
  const tl_float32 uA = cu - w / 2, uB = uA + w, vA = cv - h / 2, vB = vA + h;
  // Each vertex has a clip-space position, the scene coordinates at that place and 0-to-1
  // coordinates across the quad. Positions undo the mapping above, so u = 0.5 gives x = 0. The
  // corners go right, left, right, left, as the strip needs.
  const tl_float32 quad[4][7] = {{2 * uB - 1, 1 - 2 * vA, z, uB, vA, 1, 0},
                                 {2 * uA - 1, 1 - 2 * vA, z, uA, vA, 0, 0},
                                 {2 * uB - 1, 1 - 2 * vB, z, uB, vB, 1, 1},
                                 {2 * uA - 1, 1 - 2 * vB, z, uA, vB, 0, 1}};
  context->SetRenderState(kCullMode, 0);
  context->DrawPrimitiveUP(kTriangleStrip, 4, quad, 7 * sizeof(tl_float32));
}

// Builds a rotation along a direction by inverting a look-at view from the origin. The direction
// should have length 1, because the tests on y compare it with 0.99.
void FXHGMakeDirectionBasis(Mtx44* out, const Vec4& d) {
  Vec4 up = {0.0f, 1.0f, 0.0f, 0.0f};
  // Close to straight up or down the usual up vector is nearly parallel to the direction and the
  // look-at would break down, so an axis along z replaces it. The direction (0, 1, 0) uses (0, 0,
  // -1).
  if (d.y > 0.99f) {
    up = Vec4{0.0f, 0.0f, -1.0f, 0.0f};
  } else if (d.y < -0.99f) {
    up = Vec4{0.0f, 0.0f, 1.0f, 0.0f};
  }
  const Vec4 eye = {0.0f, 0.0f, 0.0f, 1.0f};
  const Vec4 target = {d.x, d.y, d.z, 1.0f};
  Mtx44 view;
  Mtx44LookAt(&view, &eye, &target, &up);
  Vec4 determinant;
  // The view matrix leads from world to eye space; its inverse gives the orientation in the world.
  // The determinant is a required output and is not used.
  Mtx44Inverse(out, &determinant, &view);
}

// The direction runs from the second point towards the first. Both points should have the same w,
// so that it cancels out and does not add to the length.
void FXHGMakeFacingBasis(Mtx44* out, const Vec4& from, const Vec4& to) {
  const tl_float32 d[4] = {from.x - to.x, from.y - to.y, from.z - to.z, from.w - to.w};
  const tl_float32 length = std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2] + d[3] * d[3]);
  // Points that coincide give no direction, and dividing by the length would fail; the negated
  // test also catches a length that is not a number.
  if (!(length > 0.0f)) {
    *out = Mtx44Identity;
    return;
  }
  FXHGMakeDirectionBasis(out, Vec4{d[0] / length, d[1] / length, d[2] / length, d[3] / length});
}

namespace {

// The 3x4 transform (basis in the columns) as a 4x4 (basis in the rows, translation in
// row 3).
Mtx44 Matrix44FromMatrix34(const Mtx34& t) {
  Mtx44 m;
  for (int r = 0; r < 3; ++r) {
    // Swapping the indices turns the basis columns into rows, for code that multiplies row
    // vectors.
    for (int c = 0; c < 3; ++c) m.m[r][c] = t.m[c][r];
    m.m[r][3] = 0.0f;
  }
  for (int c = 0; c < 3; ++c) m.m[3][c] = t.m[c][3];
  m.m[3][3] = 1.0f;
  return m;
}

// Copies the bit pattern without converting the number, so 1.0f becomes 0x3F800000 and not 1. It
// lets a float travel in an integer field of the constant block.
tl_uint32 Bits(tl_float32 f) {
  tl_uint32 u;
  std::memcpy(&u, &f, sizeof u);
  return u;
}

}  // namespace

// Draws a scaled mesh that is textured either by the effect or by the rendered scene. Colour, size
// and orientation are settled before any state changes; the mesh is then drawn directly on the
// Direct3D device, since it is already in a vertex entity and needs no built buffers.
void FXHGDrawDistortion(const FXHGDrawArguments& args, const FXHGDistortionRecord& record,
                        const QFX::FXParticleAppearance_Distortion& appearance, const QFX::FXParticle& particle,
                        const QFX::FXExternalValues* values) {
  TLHG::HGDrawContext* context = args.context;
  if (!context || !args.entity) return;
  if ((context->stageMask & args.entity->GetStageMask()) == 0) return;
  typedef QFX::FXDistortionBlock B;
  const QFX::FXParamBlockView view(appearance.GetBlock());
  const tl_uint32 packed = particle.packedColor;
  const tl_float32 bytes[4] = {static_cast<tl_float32>(packed >> 16 & 0xFF), static_cast<tl_float32>(packed >> 8 & 0xFF),
                               static_cast<tl_float32>(packed & 0xFF), static_cast<tl_float32>(packed >> 24 & 0xFF)};
  // Zeroed first, so that a field which is not assigned below has a fixed value when the block
  // goes to the shader.
  ShaderConstant_FXHGDistortionEntity::ModelParams block = {};
  for (int i = 0; i < 4; ++i) {
    block.colour[i] = bytes[i] / 255.0f *
                      Slot(view, static_cast<tl_uint32>(offsetof(B, colour) + i * sizeof(QFX::FXParamSlotWords)),
                           particle, values);
  }
  // Tested after the slot has scaled the alpha, and negated so that a value that is not a number
  // is rejected too.
  if (record.blendKind != kFXHGBlendOff && !(block.colour[3] > 0.0f)) return;
  const tl_float32 size[3] = {particle.scaleX * Slot(view, offsetof(B, sizeX), particle, values),
                              particle.scaleY * Slot(view, offsetof(B, sizeY), particle, values),
                              particle.scaleZ * Slot(view, offsetof(B, sizeZ), particle, values)};
  Mtx44 scale;
  // The scale is the left factor in both products below, so it acts along the mesh's own axes
  // before the rotation.
  Mtx44Scale(&scale, size[0], size[1], size[2]);
  const Mtx34& t = particle.particleToWorldMat;
  const Mtx44 transform = Matrix44FromMatrix34(t);
  const Mtx44& cameraWorld = CameraWorld(context);
  // The camera's position is row 3 of its world matrix; without a camera the identity puts the eye
  // at the origin.
  const Vec4 eye = {cameraWorld.m[3][0], cameraWorld.m[3][1], cameraWorld.m[3][2], 1.0f};
  Mtx44 world;
  switch (view.Int(offsetof(B, orientation))) {
    case 0:
    case 2:
      Mtx44Multiply(&world, &scale, &transform);
      break;
    case 1: {
      Mtx44 facing;
      // From the particle to the eye, so the mesh turns towards the camera and the particle's own
      // rotation is left out.
      FXHGMakeFacingBasis(&facing, eye, Vec4{t.m[0][3], t.m[1][3], t.m[2][3], 1.0f});
      Mtx44Multiply(&world, &scale, &facing);
      // The facing basis is built around the origin, so the particle's position has to be put into
      // row 3 afterwards.
      for (int c = 0; c < 3; ++c) world.m[3][c] = t.m[c][3];
      world.m[3][3] = 1.0f;
      break;
    }
    default:
      return;  // an orientation the routine does not know: nothing drawn, no state changed
  }
  context->SetShaderSet(record.shaderSet);
  FXHGShaderContextEntity* fx = BoundEffectContext(context);
  if (!fx) return;
  Mtx44 viewProjection, transposed, worldViewProjection;
  ViewProjection(context, &viewProjection, &transposed);
  Mtx44Multiply(&worldViewProjection, &world, &viewProjection);
  // Overwrites the transposed view-projection from ViewProjection, because this shader takes the
  // product that includes the world matrix.
  TransposeMatrix44(&transposed, &worldViewProjection);
  fx->SetWorldViewProjection(&transposed.m[0][0]);
  // Passes the particle's own 3x4 matrix, even when the mesh itself is drawn with the facing
  // basis.
  std::memcpy(block.transform, &t.m[0][0], sizeof block.transform);
  // These fields hold integer words, so the floats are stored by their bits; a plain assignment
  // would cut off the fraction.
  block.s[0] = Bits(Slot(view, offsetof(B, slot9), particle, values));
  block.s[1] = Bits(Slot(view, offsetof(B, typeZeroSlotA), particle, values));
  block.s[2] = Bits(appearance.GetShaderValue(0));
  block.s[3] = Bits(appearance.GetShaderValue(1));
  block.a = Bits(appearance.GetShaderValue(2));
  for (int i = 0; i < 3; ++i) block.unread[i] = size[i];
  block.b = Slot(view, offsetof(B, slot20), particle, values);
  const tl_float32 q[4] = {eye.x, eye.y, eye.z, eye.w};
  fx->SetModelParams(block, q, world.m[0]);
  // The second texture goes through the depth texture's setter, which this draw does not need for
  // depth fading.
  if (record.secondTexture != 0) fx->SetDepthTexture(record.secondTexture);
  const bool secondScene = (context->groupMask & record.groupWord) != 0;
  // Flag 0 goes with a texture of the effect's own, and 1 with the scene, picked by group as in
  // the radial blur. Flag and texture must be changed together.
  if (record.texture != 0) {
    fx->SetEffectFlag(0);
    fx->SetTexture0(record.texture);
  } else {
    fx->SetEffectFlag(1);
    fx->SetTexture0(secondScene ? record.sceneTexture2 : record.sceneTexture1);
  }
  if (record.thirdTexture != 0) fx->SetTexture1(record.thirdTexture);
  // A mesh that shows the scene sets its own alpha and depth states: it is tested against depth
  // but does not write it.
  if (record.texture == 0) {
    context->SetRenderState(kAlphaTest, 1);
    context->SetRenderState(kAlphaRef, 0);
    context->SetRenderState(kAlphaFunc, kGreater);
    context->SetRenderState(kDepthTest, 1);
    context->SetRenderState(kDepthFunc, kLessEqual);
    context->SetRenderState(kDepthWrite, 0);
  } else {
    context->BeginDrawStage();  // the pass's own render states
  }
  fx->SetBlendMode(record.blendKind);
  fx->CommitBlend(record.blendKind);
  // Set after both branches, so the record's cull mode holds whichever of them ran.
  context->SetRenderState(kCullMode, record.cullMode);
  context->SetVertexEntity(record.mesh);
  // If the mesh did not become the bound vertex entity, the device would draw from whatever was
  // bound before, so the draw is dropped.
  if (context->GetVertexEntityHandle() != record.mesh || !context->GetDrawDevice()) return;
  IDirect3DDevice9* device = context->GetDrawDevice()->GetD3DDevice();
  if (!device) return;
  // The calls below go to the device and not through the context, so the constants set so far have
  // to be committed first.
  context->CommitShaderConstants();
  // The device counts triangles, not indices: 36 indices are 12 triangles. A mesh without indices
  // divides its vertex count in the same way.
  if (record.meshIndexCount != 0) {
    device->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, 0, 0, record.meshVertexCount, 0, record.meshIndexCount / 3);
  } else {
    device->DrawPrimitive(D3DPT_TRIANGLELIST, 0, record.meshVertexCount / 3);
  }
}

}  // namespace ZE4VA
