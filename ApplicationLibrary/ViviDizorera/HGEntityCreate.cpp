/*
 * Turns each create request into a fresh handle and a recorded seed packet. The public functions
 * differ only in the seed type and the arguments they choose; all of them end in Record, which
 * does the work in a fixed order. No entity exists when a function returns, but its handle can
 * already be used in later packets of the same stream.
 */
#include "ApplicationLibrary/ViviDizorera/HGEntityCreate.h"

#include <type_traits>

#include "ApplicationLibrary/ViviDizorera/HGCameraEntity.h"
#include "ApplicationLibrary/ViviDizorera/HGDrawEntity.h"
#include "ApplicationLibrary/ViviDizorera/HGDrawPlanCommandEntity.h"
#include "ApplicationLibrary/ViviDizorera/HGDrawPlanEntity.h"
#include "ApplicationLibrary/ViviDizorera/HGEntityManager.h"
#include "ApplicationLibrary/ViviDizorera/HGShaderEntity.h"
#include "ApplicationLibrary/ViviDizorera/HGSurfaceEntity.h"
#include "ApplicationLibrary/ViviDizorera/HGSystem.h"

namespace TLHG {

namespace {

// An engine object that goes into a seed gets a reference for the entity.
template <class T>
void AddSeedReference(const T& value) {
  // Decided at compile time from the argument's type: numbers and creation blocks generate no
  // code. The base class test needs the complete engine type, so a forward declaration of it is
  // not enough here.
  if constexpr (std::is_pointer_v<T> &&
                std::is_base_of_v<TLUT::TLReferenceCountObject, std::remove_pointer_t<T>>) {
    // A null object takes no reference, yet its handle and packet are still made.
    if (value) value->AddReference();
  }
}

// The handle first, then the references for the seed, then the packet.
template <class Seed, class... Args>
tl_uint32 Record(HGSystem* system, const Args&... args) {
  const tl_uint32 handle = system->GetEntityManager()->AllocHandle();
  (AddSeedReference(args), ...);
  // The references must already be held here: once the packet is executed, the entity may die and
  // give its reference back.
  system->GetWriter()->CreateSeed<Seed>(handle, args...);
  return handle;
}

}  // namespace

tl_uint32 HGCreateCameraEntity(HGSystemHandle& hg) { return Record<HGCameraEntitySeed>(hg.GetSystem()); }

// The stage mask comes first, then the group mask with all 32 bits set.
tl_uint32 HGCreateAddOrderSceneEntity(HGSystemHandle& hg) {
  return Record<HGAddOrderSceneEntitySeed>(hg.GetSystem(), 0u, 0xFFFFFFFFu);
}

tl_uint32 HGCreateDrawPlanEntity(HGSystemHandle& hg) { return Record<HGDrawPlanEntitySeed>(hg.GetSystem()); }

// The returned handle is the one SetDrawStageMaskValue takes.
tl_uint32 HGCreateDrawStageMaskEntity(HGSystemHandle& hg) {
  return Record<HGDrawPlan_AddDrawStageMaskEntitySeed>(hg.GetSystem());
}

tl_uint32 HGCreateDrawGroupMaskEntity(HGSystemHandle& hg) {
  return Record<HGDrawPlan_AddDrawGroupMaskEntitySeed>(hg.GetSystem());
}

tl_uint32 HGCreatePixelShaderEntity(HGSystemHandle& hg, TLGR::TLPixelShader* shader) {
  return Record<HGFragmentShaderEntitySeed_TLPixelShader>(hg.GetSystem(), shader);
}

tl_uint32 HGCreateVertexShaderEntity(HGSystemHandle& hg, TLGR::TLVertexShader* shader) {
  return Record<HGVertexShaderEntitySeed_TLVertexShader>(hg.GetSystem(), shader);
}

tl_uint32 HGCreateSurfaceEntityFromSurface(HGSystemHandle& hg, TLGR::TLSurface* surface) {
  return HGCreateSurfaceEntityFromSurface(hg.GetSystem(), surface);
}

// Also serves callers that hold only the system; the overload above just unwraps its handle.
tl_uint32 HGCreateSurfaceEntityFromSurface(HGSystem* system, TLGR::TLSurface* surface) {
  return Record<HGSurfaceEntitySeed_TLSurface>(system, surface);
}

tl_uint32 HGCreateSurfaceEntity(HGSystemHandle& hg, tl_uint32 width, tl_uint32 height, tl_uint32 format) {
  // No multisampling; the creation block holds quality 0 and the engine's defaults.
  TLGR::TLSurfaceCreateInfo info = {{0, 0, 0xFFFFFFFFu, 0, 1, 0, 0}};
  return Record<HGSurfaceEntitySeed>(hg.GetSystem(), width, height, format, 0u, info);
}

tl_uint32 HGCreateCubeTextureEntity(HGSystemHandle& hg, TLGR::TLTextureCube* texture) {
  return Record<HGTextureEntitySeed_TLTextureCube>(hg.GetSystem(), texture);
}

tl_uint32 HGCreateTextureEntity(HGSystemHandle& hg, TLGR::TLTexture2D* texture) {
  return Record<HGTextureEntitySeed_TLTexture2D>(hg.GetSystem(), texture);
}

// Only numbers go into the seed, so no reference is taken, unlike in HGCreateTextureEntity.
tl_uint32 HGCreateTexture2DEntity(HGSystemHandle& hg, tl_uint32 width, tl_uint32 height, tl_uint32 format) {
  return Record<HGTextureEntitySeed_2D>(hg.GetSystem(), width, height, format, 1u);
}

// The 20 is the vertex stride in bytes, so vertex 3 starts at byte 60. Buffer and indices are
// counted separately: with null indices only the buffer gains a reference.
tl_uint32 HGCreateVertexEntity(HGSystemHandle& hg, TLGR::TLVertexBuffer* buffer, TLGR::TLIndexBuffer* indices) {
  return Record<HGVertexEntitySeed>(hg.GetSystem(), buffer, 20u, indices);
}

tl_uint32 HGCreateVertexDeclarationEntity(HGSystemHandle& hg, TLGR::TLVertexDeclaration* declaration) {
  return Record<HGVertexDeclarationEntitySeed>(hg.GetSystem(), declaration);
}

}  // namespace TLHG
