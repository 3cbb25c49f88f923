// The game's side of the particle appearances the effects library builds: the draw-side
// classes of the billboard, distortion and radial-blur appearances, their creators and
// block builders as the appearance registry takes them.
//
// Until the effect draw routines exist, a billboard's Draw builds its vertices into the
// caller's ZarnFxBillboardDraw (the routines will hand them to the renderer); distortion
// and radial blur keep their values and bounds and draw nothing.
#pragma once

#include "ApplicationLibrary/QFX/FXLibrary/Source/Particle/Impl/FXParticleAppearance_Billboard.h"
#include "ApplicationLibrary/QFX/FXLibrary/source/manager/FXParticleAppearanceRegistry.h"
#include "Source/Fx/ZarnFxAppearances.h"
#include "Source/Model/MdlMtx.h"

namespace NS_ZARN {

// What a billboard's Draw needs and gives: the camera (rows 0-2 its rotation, row 3 its
// position), the light values of the lit form, and room for 5 vertices; count says how
// many were built.
struct ZarnFxBillboardDraw {
  Mtx44 camera = Mtx44Identity;
  Vec4 lightDir0 = {0.0f, 1.0f, 0.0f, 0.0f};
  Vec4 lightColor0 = {0.0f, 0.0f, 0.0f, 0.0f};
  Vec4 lightColor1 = {1.0f, 1.0f, 1.0f, 1.0f};
  Vec4 lightColor2 = {0.0f, 0.0f, 0.0f, 0.0f};
  QFX::FXBillboardVertex vertices[5] = {};
  tl_int32 count = 0;
};

// What a cluster appearance's Draw needs and gives (every cluster kind takes this one
// record). The cluster billboard: the camera and light values as for a billboard, room
// for `room` vertices (the appearance's VertexCapacity is what a cluster needs); count
// says how many were built (0 when the room is too small). The point sprites, lines and
// quad lines: their vertex bytes into `stream` (streamRoom bytes; streamBytes written,
// 0 when the room is too small), their indices (quad lines; sorted point sprites, in the
// order of `view`, keys from `scratch`) into `indices` (indexRoom; indexCount written).
// A line or quad line takes its particles' velocities as its line vectors after the draw.
struct ZarnFxClusterBillboardDraw {
  Mtx44 camera = Mtx44Identity;
  Vec4 lightDir = {0.0f, 1.0f, 0.0f, 0.0f};
  Vec4 lighting[3] = {{0.0f, 0.0f, 0.0f, 0.0f}, {1.0f, 1.0f, 1.0f, 1.0f}, {0.0f, 0.0f, 0.0f, 0.0f}};
  QFX::FXBillboardVertex* vertices = nullptr;
  tl_uint32 room = 0;
  tl_uint32 count = 0;
  Mtx44 view = Mtx44Identity;
  void* stream = nullptr;
  tl_uint32 streamRoom = 0;
  tl_uint32 streamBytes = 0;
  tl_uint16* indices = nullptr;
  tl_uint32 indexRoom = 0;
  tl_uint32 indexCount = 0;
  TLKR::TLAllocator* scratch = nullptr;
};

// What a tracer's Draw needs and gives: the camera (row 3 its position) and room for
// `room` vertices in each buffer; facing mode 4 draws its second ribbon into `second`.
// count and secondCount say how many were built (0 for fewer than two points or too
// little room).
struct ZarnFxTracerDraw {
  Mtx44 camera = Mtx44Identity;
  QFX::FXBillboardVertex* vertices = nullptr;
  QFX::FXBillboardVertex* second = nullptr;
  tl_uint32 room = 0;
  tl_uint32 count = 0;
  tl_uint32 secondCount = 0;
};

// The game's creator of the cluster billboard (kind 71) as the object-creator registry
// takes it: the draw-side object from the heap for (block, cluster record), with its
// per-particle arrays; null when either allocation fails.
QFX::FXClusterPart* ZarnFxCreateClusterBillboard(const void* block, const void* cluster, const void* resources,
                                                 TLKR::TLAllocator* heap);
// The same for the point sprite (27), the multi-texture billboard (70; its 48-byte
// vertices go into the record's stream), the line (82) and the quad line (66).
QFX::FXClusterPart* ZarnFxCreateClusterPointSprite(const void* block, const void* cluster, const void* resources,
                                                   TLKR::TLAllocator* heap);
QFX::FXClusterPart* ZarnFxCreateClusterMultiTextureBillboard(const void* block, const void* cluster, const void* resources,
                                                             TLKR::TLAllocator* heap);
// The model kinds (cluster 108, particle 61 and 3): no drawing yet (the effects' model
// drawing gives it), bounds from their place widened by half their largest size.
QFX::FXClusterPart* ZarnFxCreateClusterModel(const void* block, const void* cluster, const void* resources,
                                             TLKR::TLAllocator* heap);
// The particle model made from a resource record keeps a bone set, a copy of the bind pose
// of the effect model the record names (the record's second word, its model number),
// and takes the animated bones its host sends through its query (word 0x8036, the bytes
// as QFX::FXParameterBytes; ZarnFxSetBoneMatrices).
void* ZarnFxCreateParticleModel(const void* block, const void* resources, void* particle, TLKR::TLAllocator* heap);
// Where the particle model finds the bind pose of an effect model by its number (null:
// none, the set stays empty); asked on the graphics thread at creation. Installed by the
// program over the model resources.
typedef const MdlMtx* (*ZarnFxModelBindPoseSource)(tl_int32 modelNumber);
void ZarnFxSetModelBindPoseSource(ZarnFxModelBindPoseSource source);
// The bone set of a particle model appearance made by ZarnFxCreateParticleModel.
const MdlMtx& ZarnFxParticleModelBones(const QFX::FXParticleAppearance& appearance);

// The bone-matrix word of a parameter block: bone count x 48 bytes of 3x4 matrices.
constexpr tl_uint32 kZarnFxBoneMatricesWord = 0x8036;
// The model appearance's bone-matrix hand-over: with the word 0x8036 and a block that
// holds the set's bone count x 48 bytes, the matrices are copied into the set; any other
// word, or a shorter block, leaves it as it was. Always true.
bool ZarnFxSetBoneMatrices(MdlMtx* set, tl_uint32 word, const void* data, tl_uint32 size);
QFX::FXClusterPart* ZarnFxCreateClusterLine(const void* block, const void* cluster, const void* resources,
                                            TLKR::TLAllocator* heap);
QFX::FXClusterPart* ZarnFxCreateClusterQuadLine(const void* block, const void* cluster, const void* resources,
                                                TLKR::TLAllocator* heap);

// The block builder, creator, resource description and resource host of an appearance
// the library builds; all null for one it does not.
struct ZarnFxParticleCallbacks {
  QFX::FXParticleBlockCreateFunc createBlock;
  QFX::FXParticleCreateFunc create;
  QFX::FXParticleDescribeFunc describe;
  QFX::FXParticleHostCreateFunc createHost;
};
ZarnFxParticleCallbacks ZarnFxGetParticleCallbacks(ZarnFxAppearanceCreator appearance);

}  // namespace NS_ZARN
