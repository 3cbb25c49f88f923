// The draw objects of the nine appearance kinds the binding draws: each derives from the
// effects library's appearance of its kind, copies the resource record the appearance
// command carried and holds one reference on every entity the record names for its whole
// life; its Draw hands the draw arguments, the record and the library's part to the
// kind's draw routine. The creators run on the HG thread while the appearance command
// executes; the resource callbacks on the game thread while it records the command.
#pragma once

#include "ApplicationLibrary/QFX/ZE4VA/Source/FXHGAppearanceDraw.h"

namespace TLHG {
class HGSystem;
}
namespace TLKR {
class TLAllocator;
}
namespace QFX {
class FXClusterPart;
}

namespace ZE4VA {

// What a draw group hands the create callbacks as their resources: the HG system whose
// entity table the record's handles are in, and the record with its size.
struct FXHGAppearanceResources {
  TLHG::HGSystem* system;
  const void* record;
  tl_uint32 recordSize;
};

// A kind's resource callback over an untyped record: the record size, and with every out
// pointer given the record, the stage mask and the group mask.
typedef tl_uint32 (*FXHGResourceFunc)(const void* block, FXHGGraphicsResourceManager* resources, void* record,
                                      tl_uint32* stageMask, tl_uint32* groupMask);

// The creators. Each answers null (and keeps nothing) without a block, an instance
// (particle or cluster), a heap or resources; for a record of another size; for a record
// that fails its kind's check (a required handle missing, a blend kind outside 0-3); for
// a handle the system knows no live entity for; for an orientation the kind does not
// draw (billboards 0-5, distortion 0-2); or when the library's set-up fails. The particle
// creators answer the QFX::FXParticleAppearance.
void* FXHGCreateParticleBillboard(const void* block, const void* resources, void* particle, TLKR::TLAllocator* heap);
void* FXHGCreateParticleTracer(const void* block, const void* resources, void* particle, TLKR::TLAllocator* heap);
void* FXHGCreateParticleDistortion(const void* block, const void* resources, void* particle, TLKR::TLAllocator* heap);
void* FXHGCreateParticleRadialBlur(const void* block, const void* resources, void* particle, TLKR::TLAllocator* heap);
QFX::FXClusterPart* FXHGCreateClusterPointSprite(const void* block, const void* cluster, const void* resources,
                                                 TLKR::TLAllocator* heap);
QFX::FXClusterPart* FXHGCreateClusterBillboard(const void* block, const void* cluster, const void* resources,
                                               TLKR::TLAllocator* heap);
QFX::FXClusterPart* FXHGCreateClusterMultiTextureBillboard(const void* block, const void* cluster,
                                                           const void* resources, TLKR::TLAllocator* heap);
QFX::FXClusterPart* FXHGCreateClusterLine(const void* block, const void* cluster, const void* resources,
                                          TLKR::TLAllocator* heap);
QFX::FXClusterPart* FXHGCreateClusterQuadLine(const void* block, const void* cluster, const void* resources,
                                              TLKR::TLAllocator* heap);

// The resource callbacks over untyped records (the quad line takes the line's).
tl_uint32 FXHGBillboardResources(const void* block, FXHGGraphicsResourceManager* resources, void* record,
                                 tl_uint32* stageMask, tl_uint32* groupMask);
tl_uint32 FXHGTracerResources(const void* block, FXHGGraphicsResourceManager* resources, void* record,
                              tl_uint32* stageMask, tl_uint32* groupMask);
tl_uint32 FXHGDistortionResources(const void* block, FXHGGraphicsResourceManager* resources, void* record,
                                  tl_uint32* stageMask, tl_uint32* groupMask);
tl_uint32 FXHGRadialBlurResources(const void* block, FXHGGraphicsResourceManager* resources, void* record,
                                  tl_uint32* stageMask, tl_uint32* groupMask);
tl_uint32 FXHGPointSpriteResources(const void* block, FXHGGraphicsResourceManager* resources, void* record,
                                   tl_uint32* stageMask, tl_uint32* groupMask);
tl_uint32 FXHGMultiTextureResources(const void* block, FXHGGraphicsResourceManager* resources, void* record,
                                    tl_uint32* stageMask, tl_uint32* groupMask);
tl_uint32 FXHGLineResources(const void* block, FXHGGraphicsResourceManager* resources, void* record,
                            tl_uint32* stageMask, tl_uint32* groupMask);

}  // namespace ZE4VA
