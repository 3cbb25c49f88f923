// The draw routines of the particle billboard and the radial blur: what the appearance's
// resource record holds (the entities and blend kind the graphics resource manager names
// for its parameters), the check a record passes before a draw object is made over it,
// and the draw of one particle through the draw context and the bound effect shader
// context. Resource records are built on the game thread; the draws run on the HG thread.
#pragma once

#include "ClassLibrary/Core/Kernel/TLTypes.h"
#include "Math/MathTypes.h"

namespace TLHG {
class HGDrawContext;
class HGDrawEntity;
}  // namespace TLHG
namespace QFX {
class FXClusterAppearance_Billboard;
class FXClusterAppearance_Line;
class FXClusterAppearance_MultiTextureBillboard;
class FXClusterAppearance_PointSprite;
class FXClusterAppearance_QuadLine;
struct FXCluster;
class FXParticleAppearance_Billboard;
class FXParticleAppearance_Distortion;
class FXParticleAppearance_RadialBlur;
class FXParticleAppearance_Tracer;
struct FXParticle;
struct FXExternalValues;
}  // namespace QFX

namespace ZE4VA {

class FXHGGraphicsResourceManager;

// What a drawing entity hands its appearance: the pass's draw context, the entity and the
// collector's draw kind.
struct FXHGDrawArguments {
  TLHG::HGDrawContext* context;
  TLHG::HGDrawEntity* entity;
  tl_uint32 drawKind;
};

// The billboard's record (20 bytes): first texture, second texture (0: none), shader set,
// soft texture (the depth texture when soft, else 0), blend kind.
struct FXHGBillboardRecord {
  tl_uint32 texture;
  tl_uint32 secondTexture;
  tl_uint32 shaderSet;
  tl_uint32 softTexture;
  tl_uint32 blendKind;
};
static_assert(sizeof(FXHGBillboardRecord) == 20, "the billboard's record is 20 bytes");

// The radial blur's record (24 bytes): first texture, scene textures 1 and 2, shader set,
// group word (the manager's group mask for 1), blend kind.
struct FXHGRadialBlurRecord {
  tl_uint32 texture;
  tl_uint32 sceneTexture1;
  tl_uint32 sceneTexture2;
  tl_uint32 shaderSet;
  tl_uint32 groupWord;
  tl_uint32 blendKind;
};
static_assert(sizeof(FXHGRadialBlurRecord) == 24, "the radial blur's record is 24 bytes");

// The tracer's record (16 bytes): first texture, second texture (0: none), shader set,
// blend kind.
struct FXHGTracerRecord {
  tl_uint32 texture;
  tl_uint32 secondTexture;
  tl_uint32 shaderSet;
  tl_uint32 blendKind;
};
static_assert(sizeof(FXHGTracerRecord) == 16, "the tracer's record is 16 bytes");

// The point sprite's record (12 bytes): texture, shader set, blend kind.
struct FXHGPointSpriteRecord {
  tl_uint32 texture;
  tl_uint32 shaderSet;
  tl_uint32 blendKind;
};
static_assert(sizeof(FXHGPointSpriteRecord) == 12, "the point sprite's record is 12 bytes");

// The line's and the quad line's record (8 bytes): shader set, blend kind.
struct FXHGLineRecord {
  tl_uint32 shaderSet;
  tl_uint32 blendKind;
};
static_assert(sizeof(FXHGLineRecord) == 8, "the line's record is 8 bytes");

// The multi-texture billboard's record (24 bytes): first, second and third textures (the
// third 0 for two layers), shader set, soft texture (or 0), blend kind.
struct FXHGMultiTextureRecord {
  tl_uint32 texture;
  tl_uint32 secondTexture;
  tl_uint32 thirdTexture;
  tl_uint32 shaderSet;
  tl_uint32 softTexture;
  tl_uint32 blendKind;
};
static_assert(sizeof(FXHGMultiTextureRecord) == 24, "the multi-texture billboard's record is 24 bytes");

// The distortion's record (48 bytes): first, second and third textures (the third 0
// unless the distortion type is 1-3), scene textures 1 and 2, shader set, mesh entity
// with its vertex and index counts, cull mode (2 for the hemisphere and sphere, 0 for
// the quad), group word (the manager's group mask for 1), blend kind.
struct FXHGDistortionRecord {
  tl_uint32 texture;
  tl_uint32 secondTexture;
  tl_uint32 thirdTexture;
  tl_uint32 sceneTexture1;
  tl_uint32 sceneTexture2;
  tl_uint32 shaderSet;
  tl_uint32 mesh;
  tl_uint32 meshVertexCount;
  tl_uint32 meshIndexCount;
  tl_uint32 cullMode;
  tl_uint32 groupWord;
  tl_uint32 blendKind;
};
static_assert(sizeof(FXHGDistortionRecord) == 48, "the distortion's record is 48 bytes");

// The size of the resource record of each appearance type id the binding draws (particle
// billboard 20 and 59, tracer 40, distortion 43, radial blur 107; cluster point sprite 27,
// billboard 71, multi-texture billboard 70, line 82, quad line 66); 0 for any other id.
tl_uint32 FXHGResourceRecordSize(tl_int32 typeId);

// The resource callbacks: the record size, and with every out pointer given the record,
// the stage mask and the group mask. Textures by the block's numbers; shader-set kind 2
// (one texture), 3 (two), 4 and 5 the same with the soft flag; the stage from the blend
// mode with stage 2. The radial blur: kind 18, stage 0, default stage mask 2, group masks
// 1 | 0; its scene textures are the manager's second and third textures.
tl_uint32 FXHGGetBillboardResources(const void* block, FXHGGraphicsResourceManager* resources,
                                    FXHGBillboardRecord* record, tl_uint32* stageMask, tl_uint32* groupMask);
tl_uint32 FXHGGetRadialBlurResources(const void* block, FXHGGraphicsResourceManager* resources,
                                     FXHGRadialBlurRecord* record, tl_uint32* stageMask, tl_uint32* groupMask);

// The distortion's: its three textures by the block's numbers (the third only for types
// 1-3), the manager's scene textures, the shader set by type (1: 17 with a second
// texture, else 13; 2: 15; 3: 14; otherwise 16 with a second texture, else 12), the mesh
// by mesh kind (1 the hemisphere, 2 the sphere, else the quad) with its cull mode, the
// blend kind with stage 0; stage mask for (blend mode, 0) with a first texture, else the
// default stage mask 2; group masks 1 | 0.
tl_uint32 FXHGGetDistortionResources(const void* block, FXHGGraphicsResourceManager* resources,
                                     FXHGDistortionRecord* record, tl_uint32* stageMask, tl_uint32* groupMask);

// The tracer's: its textures by the block's numbers, shader-set kind 2 (one texture) or 3
// (two), the stage from the blend mode with stage 2, group mask 0.
tl_uint32 FXHGGetTracerResources(const void* block, FXHGGraphicsResourceManager* resources, FXHGTracerRecord* record,
                                 tl_uint32* stageMask, tl_uint32* groupMask);
// The point sprite's: its texture, shader-set kind 11; the line's (the quad line's too):
// shader-set kind 10. Stage from the blend mode with stage 2, group mask 0.
tl_uint32 FXHGGetPointSpriteResources(const void* block, FXHGGraphicsResourceManager* resources,
                                      FXHGPointSpriteRecord* record, tl_uint32* stageMask, tl_uint32* groupMask);
tl_uint32 FXHGGetLineResources(const void* block, FXHGGraphicsResourceManager* resources, FXHGLineRecord* record,
                               tl_uint32* stageMask, tl_uint32* groupMask);
// The multi-texture billboard's: its three textures by the block's numbers; shader-set
// kind 6 with a third texture, 8 without, each plus 1 with the soft flag (the block's draw
// setting); the stage from the blend mode with stage 2, group mask 0.
tl_uint32 FXHGGetMultiTextureResources(const void* block, FXHGGraphicsResourceManager* resources,
                                       FXHGMultiTextureRecord* record, tl_uint32* stageMask, tl_uint32* groupMask);

// Whether a draw object may be made over the record: the handles the kind requires are
// there (billboard: first texture and shader set; radial blur: first texture and shader
// set) and the blend kind is one of 0-3. A draw object is never made over a refused
// record, so no draw runs with a missing handle.
bool FXHGCheckBillboardRecord(const FXHGBillboardRecord& record);
bool FXHGCheckRadialBlurRecord(const FXHGRadialBlurRecord& record);
// The distortion needs its shader set and its mesh (a mesh without vertices draws
// nothing), and a cull mode of 0-2.
bool FXHGCheckDistortionRecord(const FXHGDistortionRecord& record);
// The tracer needs its first texture and its shader set.
bool FXHGCheckTracerRecord(const FXHGTracerRecord& record);
// The point sprite needs its texture and shader set, the lines their shader set.
bool FXHGCheckPointSpriteRecord(const FXHGPointSpriteRecord& record);
bool FXHGCheckLineRecord(const FXHGLineRecord& record);
// The multi-texture billboard needs its first and second textures and its shader set.
bool FXHGCheckMultiTextureRecord(const FXHGMultiTextureRecord& record);

// One billboard particle: nothing when the blend kind is not 0 and the particle's alpha
// byte is 0, or when the pass shares no stage bit with the entity; else the states and
// constants, then a 4-vertex strip (48-byte vertices), or the lit 5-vertex fan with the
// indices 0, 1, 2, 4, 3, 1 (no second texture, lighting parameter at least 0). The
// light and fog ids are the appearance's. The temporary memory is the calling thread's
// temporary heap.
void FXHGDrawBillboard(const FXHGDrawArguments& args, const FXHGBillboardRecord& record,
                       const QFX::FXParticleAppearance_Billboard& appearance, const QFX::FXParticle& particle,
                       const QFX::FXExternalValues* values, tl_int32 lightId, tl_int32 fogId);

// A cluster of billboards: nothing without live particles, when the blend kind is not 0
// and the cluster's alpha byte is 0, or when the pass shares no stage bit; else the
// billboard's states and constants (lit by the appearance's builder), a vertex block for
// the live count rounded up to four particles (48-byte vertices) and the shape's indices
// per live particle (in view-depth order with the appearance's depth-sort flag) as one
// indexed triangle list.
void FXHGDrawClusterBillboard(const FXHGDrawArguments& args, const FXHGBillboardRecord& record,
                              const QFX::FXClusterAppearance_Billboard& appearance, const QFX::FXCluster& cluster,
                              const QFX::FXExternalValues* values, tl_int32 lightId, tl_int32 fogId);

// One tracer: nothing with fewer than two trail points, when the pass shares no stage bit,
// or when the blend kind is not 0 and the draw alpha is 0 or less; else cull none, the
// shader set, the first texture on sampler 0 (and the second through the effect context
// on sampler 1), both wrapping, the view-projection, light, fog and blend, then a triangle
// strip of two 48-byte vertices per point; facing mode 4 draws it twice, in mode 3, then
// in mode 2.
void FXHGDrawTracer(const FXHGDrawArguments& args, const FXHGTracerRecord& record,
                    const QFX::FXParticleAppearance_Tracer& appearance, const QFX::FXParticle& particle,
                    const QFX::FXExternalValues* values, tl_int32 lightId, tl_int32 fogId);

// A cluster of point sprites: nothing in the cluster billboard's cases; else cull none,
// point sprites on (render state 42), the texture on sampler 0, the shader set, the
// view-projection, the view, the fog, the viewport size and the blend; one 20-byte vertex
// per particle as a point list, with the sort flag through one index per particle in
// view-depth order.
void FXHGDrawClusterPointSprite(const FXHGDrawArguments& args, const FXHGPointSpriteRecord& record,
                                const QFX::FXClusterAppearance_PointSprite& appearance, const QFX::FXCluster& cluster,
                                const QFX::FXExternalValues* values, tl_int32 fogId);
// Lines and quad lines: cull none, the shader set, the view-projection, the fog (id 0)
// and the blend; two 16-byte vertices per particle as a line list, or four with six
// indices as a triangle list. Afterwards, drawn or not, the particles' line vectors are
// stored for the next draw.
void FXHGDrawClusterLine(const FXHGDrawArguments& args, const FXHGLineRecord& record,
                         QFX::FXClusterAppearance_Line& appearance, const QFX::FXCluster& cluster,
                         const QFX::FXExternalValues* values);
void FXHGDrawClusterQuadLine(const FXHGDrawArguments& args, const FXHGLineRecord& record,
                             QFX::FXClusterAppearance_QuadLine& appearance, const QFX::FXCluster& cluster,
                             const QFX::FXExternalValues* values);

// A cluster of multi-texture billboards: nothing in the cases of the cluster billboard;
// else cull none, the shader set, the three textures, the view-projection, the light, the
// soft texture, the fog and the blend (never lit), a vertex block of 48-byte vertices for
// the live count rounded up to four particles and the shape's indices per live particle
// (in view-depth order with the appearance's depth-sort flag) as one indexed triangle list.
void FXHGDrawClusterMultiTexture(const FXHGDrawArguments& args, const FXHGMultiTextureRecord& record,
                                 const QFX::FXClusterAppearance_MultiTextureBillboard& appearance,
                                 const QFX::FXCluster& cluster, const QFX::FXExternalValues* values, tl_int32 lightId,
                                 tl_int32 fogId);

// One radial-blur particle: a screen-space quad of four 28-byte vertices around it as a
// strip; nothing when the pass shares no stage bit, when the blend kind is not 0 and the
// alpha is not positive, or when the particle lies behind the camera.
void FXHGDrawRadialBlur(const FXHGDrawArguments& args, const FXHGRadialBlurRecord& record,
                        const QFX::FXParticleAppearance_RadialBlur& appearance, const QFX::FXParticle& particle,
                        const QFX::FXExternalValues* values);

// One distortion particle: the mesh around it, scaled by its sizes and placed by the
// appearance's orientation (0 and 2: the particle's transform; 1: facing the camera at
// the particle's position; any other: nothing, no state changed), with the colour,
// transform and shader values as model constants; the scene copy as texture 0 without a
// first texture. Nothing when the pass shares no stage bit, or when the blend kind is not
// 0 and the alpha is not positive.
void FXHGDrawDistortion(const FXHGDrawArguments& args, const FXHGDistortionRecord& record,
                        const QFX::FXParticleAppearance_Distortion& appearance, const QFX::FXParticle& particle,
                        const QFX::FXExternalValues* values);

// The facing basis from a point towards another (identity when they are one point) and
// the basis looking along a direction (up (0, 1, 0), or (0, 0, -1) / (0, 0, 1) when the
// direction is nearly straight up / down), as the inverse of the look-at view.
void FXHGMakeFacingBasis(Mtx44* out, const Vec4& from, const Vec4& to);
void FXHGMakeDirectionBasis(Mtx44* out, const Vec4& direction);

}  // namespace ZE4VA
