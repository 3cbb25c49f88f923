/*
 * Turns entity handles into device bindings and keeps the shader constants that draws upload.
 * Binding calls look a handle up through the system's entity manager, remember it, and hand the
 * resource to the device; a shader set is resolved with the current stage index, so the stage must
 * be set first. Constant entities attach to one shared set, where coverage decides which written
 * registers may go to the device. The two draw calls commit those registers just before drawing.
 * Destruction undoes the bindings in an order that keeps each resource referenced until the device
 * has let go of it.
 */
#include "ApplicationLibrary/ViviDizorera/HGDrawContext.h"

#include <cstring>

#include "ApplicationLibrary/ViviDizorera/HGEntityManager.h"
#include "ApplicationLibrary/ViviDizorera/HGShaderEntity.h"
#include "ApplicationLibrary/ViviDizorera/HGSurfaceEntity.h"
#include "ApplicationLibrary/ViviDizorera/HGSystem.h"
#include "ClassLibrary/Core/Graphics/TLDrawDevice.h"
#include "ClassLibrary/Core/Graphics/TLGraphicsFormat.h"

namespace TLHG {

TL_IMPLEMENT_RUNTIME_CLASS(HGDrawContext, "HGDrawContext");

void HGSetBitRange(tl_uint32 mask[kHGMaskWords], tl_uint32 first, tl_uint32 count) {
  // Register 33, for example, lands in word 1 as 0x80000000 >> 1 = 0x40000000. The second test
  // stops the loop at the last register, so the mask is not written past its end.
  for (tl_uint32 r = first; r < first + count && r < kHGConstantRegisters; ++r) mask[r >> 5] |= 0x80000000u >> (r & 31);
}

void HGShaderConstantSet::Zero(HGSystem* owner) {
  // Clears the list head, shader pointers and both banks in one go. The system pointer lies in the
  // same memory, so it has to be stored after the clearing.
  std::memset(static_cast<void*>(this), 0, sizeof *this);
  system = owner;
}

namespace {

void WriteBank(HGShaderConstantBank* bank, tl_uint32 first, const tl_float32 (*values)[4], tl_uint32 count) {
  // A write that runs over the end is cut, not refused: first 254 with count 4 stores registers
  // 254 and 255 and drops the other two.
  for (tl_uint32 i = 0; i < count && first + i < kHGConstantRegisters; ++i) {
    HGSetBitRange(bank->dirty, first + i, 1);
    std::memcpy(bank->registers[first + i], values[i], sizeof bank->registers[0]);
  }
}

bool WordsIntersect(const tl_uint32* a, const tl_uint32* b, tl_uint32 n) {
  for (tl_uint32 i = 0; i < n; ++i) {
    if (a[i] & b[i]) return true;
  }
  return false;
}

// Takes an attached object out of its set's list and tells it.
void Unlink(HGShaderConstantEntity* object) {
  HGShaderConstantSet* set = object->owner;
  // Walks the links themselves rather than the entities, so removing the head needs no special
  // case.
  for (HGShaderConstantEntity** p = &set->head; *p; p = &(*p)->next) {
    if (*p == object) {
      *p = object->next;
      break;
    }
  }
  object->next = nullptr;
  // The hook runs while owner still names the set, and with the entity already out of the list.
  object->OnDetach();
  object->owner = nullptr;
}

// Render states by stage: alpha test, reference, alpha function, Z enable, Z function,
// Z write, blend, separate alpha, then (-1 = unchanged) blend operation, blend factor,
// source and destination blend.
struct StageStates {
  tl_int32 stage;
  tl_int32 values[12];
};
// Device state numbers, position by position for the values of a stage row; the two arrays must
// keep the same order.
constexpr tl_uint32 kStageStateNumbers[12] = {3, 4, 5, 6, 7, 8, 25, 26, 27, 28, 29, 30};
// Stage 4 differs from 0 and 8 by its alpha test. Stage 16 adds blending with its operation and
// factors, and 24 is the same as 16 but with Z write off.
constexpr StageStates kStageStates[] = {
    {0, {0, 0, 7, 1, 3, 1, 0, 0, -1, -1, -1, -1}},   {8, {0, 0, 7, 1, 3, 1, 0, 0, -1, -1, -1, -1}},
    {4, {1, 0, 4, 1, 3, 1, 0, 0, -1, -1, -1, -1}},   {16, {1, 0, 4, 1, 3, 1, 1, 0, 0, 0, 4, 5}},
    {24, {1, 0, 4, 1, 3, 0, 1, 0, 0, 0, 4, 5}},
};

}  // namespace

void HGShaderConstantSet::WriteVertex(tl_uint32 first, const tl_float32 (*values)[4], tl_uint32 count) {
  WriteBank(&vertex, first, values, count);
}

void HGShaderConstantSet::WritePixel(tl_uint32 first, const tl_float32 (*values)[4], tl_uint32 count) {
  WriteBank(&pixel, first, values, count);
}

bool HGConstantMasksIntersect(const HGShaderConstantEntity* a, const HGShaderConstantEntity* b) {
  return WordsIntersect(a->vertexMask, b->vertexMask, kHGMaskWords) ||
         WordsIntersect(a->furtherMasks, b->furtherMasks, 2) ||
         WordsIntersect(a->pixelMask, b->pixelMask, kHGMaskWords);
}

// Clearing coverage leaves the values, the dirty bits and the attached list alone. Registers
// written earlier therefore wait until an entity covering them is attached again under the new
// context. The draw context is stored first so that Apply can already use it.
void BindShaderContext(HGShaderConstantSet* set, HGShaderContextEntity* context, HGDrawContext* drawContext) {
  context->drawContext = drawContext;
  std::memset(set->vertex.covered, 0, sizeof set->vertex.covered);
  std::memset(set->pixel.covered, 0, sizeof set->pixel.covered);
  context->Apply(set);
}

HGDrawContext::HGDrawContext(TLGR::TLDrawDevice* device, HGSystem* system) : system_(system), device_(device) {
  constants_.Zero(system);
  // Only slot 0 gets a surface. Slots 1 to 3 stay null, so binding the defaults also removes any
  // extra colour targets.
  TLGR::TLSetReferenceSlot(defaultColour_[0], device->GetDefaultColorSurface());
  TLGR::TLSetReferenceSlot(defaultDepth_, device->GetDefaultDepthStencilSurface());
  // The device's own declaration is kept for the destructor, and must be fetched before the empty
  // one replaces it below.
  device->GetVertexDeclaration(&defaultDeclaration_);
  emptyDeclaration_ = device->GetFactory()->CreateVertexDeclaration(device);
  // If creation fails the slot is cleared, and the context then works with a null declaration
  // wherever it would use the empty one.
  if (emptyDeclaration_ && !emptyDeclaration_->Create(nullptr, 0)) TLGR::TLClearReferenceSlot(emptyDeclaration_);
  device->SetVertexDeclaration(emptyDeclaration_);
}

HGDrawContext::~HGDrawContext() {
  // Goes first because it detaches the shader context while the rest of this object is intact. It
  // also sets the empty declaration, which is why the default one is restored further down.
  SetShaderSet(0);
  for (tl_uint32 s = 0; s < kHGTextureSlots; ++s) {
    device_->SetTextureCached(s, nullptr);
    textureHandles_[s] = 0;
  }
  SetVertexEntity(0);
  // The defaults are bound before their references are released, and before the surfaces in use
  // are told that their use has ended.
  BindDefaultTargets();
  for (TLGR::TLSurface*& s : defaultColour_) TLGR::TLClearReferenceSlot(s);
  TLGR::TLClearReferenceSlot(defaultDepth_);
  for (tl_uint32 i = 0; i < 5; ++i) {
    tl_uint32& h = i < 4 ? colourHandles_[i] : depthHandle_;
    if (HGSurfaceEntity* s = HGEntityCast<HGSurfaceEntity>(Find(h))) s->EndUse();
    h = 0;
  }
  // The device must leave the empty declaration before its reference is dropped.
  device_->SetVertexDeclaration(defaultDeclaration_);
  TLGR::TLClearReferenceSlot(defaultDeclaration_);
  TLGR::TLClearReferenceSlot(emptyDeclaration_);
  DetachAllConstants();
}

HGEntity* HGDrawContext::Find(tl_uint32 handle) const {
  return handle ? system_->GetEntityManager()->FindLiveEntity(handle) : nullptr;
}

void HGDrawContext::BeginDrawStage() {
  for (const StageStates& s : kStageStates) {
    if (s.stage != stageIndex) continue;
    for (tl_uint32 i = 0; i < 12; ++i) {
      // A negative value leaves the device state as it is: stage 0 sets states 3 to 8, 25 and 26
      // and does not touch 27 to 30.
      if (s.values[i] >= 0) device_->SetRenderStateCached(kStageStateNumbers[i], static_cast<tl_uint32>(s.values[i]));
    }
    return;
  }
}

void HGDrawContext::SetSurfaces(const tl_uint32 colour[4], tl_uint32 depth) {
  for (tl_uint32 i = 0; i < 4; ++i) {
    HGSurfaceEntity* entity = HGEntityCast<HGSurfaceEntity>(Find(colour[i]));
    // Each acquired surface is matched by an EndUse in RestoreSurfaces or the destructor, found
    // through the handle stored here. Calling this again without a restore between would lose the
    // earlier handles.
    device_->SetRenderTargetCached(i, entity ? entity->AcquireForBinding() : nullptr);
    colourHandles_[i] = colour[i];
  }
  HGSurfaceEntity* entity = HGEntityCast<HGSurfaceEntity>(Find(depth));
  device_->SetDepthStencilSurfaceCached(entity ? entity->AcquireForBinding() : nullptr);
  depthHandle_ = depth;
}

void HGDrawContext::RestoreSurfaces() {
  for (tl_uint32 i = 0; i < 5; ++i) {
    tl_uint32& h = i < 4 ? colourHandles_[i] : depthHandle_;
    if (!h) continue;
    if (HGSurfaceEntity* s = HGEntityCast<HGSurfaceEntity>(Find(h))) s->EndUse();
    h = 0;
  }
  BindDefaultTargets();
}

void HGDrawContext::BindDefaultTargets() {
  for (tl_uint32 i = 0; i < 4; ++i) device_->SetRenderTargetCached(i, defaultColour_[i]);
  device_->SetDepthStencilSurfaceCached(defaultDepth_);
}

void HGDrawContext::SetVertexEntity(tl_uint32 handle) {
  // The handle alone is compared, so a changed buffer behind the same handle is not picked up
  // until another handle has been set.
  if (handle == vertexHandle_) return;
  vertexHandle_ = handle;
  HGVertexBaseEntity* entity = HGEntityCast<HGVertexBaseEntity>(Find(handle));
  if (handle && entity) {
    for (tl_uint32 s = 0; s < 4; ++s) {
      tl_uint32 stride = 0;
      if (TLGR::TLVertexBuffer* b = entity->GetStream(s, &stride)) device_->SetStreamSourceCached(s, b, 0, stride);
    }
    device_->SetIndicesCached(entity->GetIndexBuffer());
    return;
  }
  // Reached for handle 0 and for a handle that finds no vertex entity; both clear all four streams
  // and the indices.
  for (tl_uint32 s = 0; s < 4; ++s) device_->SetStreamSourceCached(s, nullptr, 0, 0);
  device_->SetIndicesCached(nullptr);
}

void HGDrawContext::DetachShaderContext() {
  if (!shaderContext_) return;
  // The hook runs first, while the context still has its draw context and shaders. contextHandle_
  // is left to the caller, which must change it, or the same context would not be bound again.
  shaderContext_->OnUnbind();
  shaderContext_->drawContext = nullptr;
  shaderContext_->vertexShader = nullptr;
  shaderContext_->fragmentShader = nullptr;
  shaderContext_ = nullptr;
}

void HGDrawContext::SetShaderSet(tl_uint32 handle) {
  // There is no early return for an unchanged handle, because the same set can give another pass
  // once stageIndex has changed. The comparisons below skip the parts that stayed the same.
  shaderSetHandle_ = handle;
  HGShaderSetEntity* set = HGEntityCast<HGShaderSetEntity>(Find(handle));
  if (!handle || !set) {
    DetachShaderContext();
    contextHandle_ = 0;
    constants_.vertexShader = nullptr;
    constants_.pixelShader = nullptr;
    vertexShader_ = nullptr;
    vertexShaderHandle_ = 0;
    device_->SetPixelShaderCached(nullptr);
    pixelShader_ = nullptr;
    pixelShaderHandle_ = 0;
    device_->SetVertexDeclaration(emptyDeclaration_);
    declarationHandle_ = 0;
    return;
  }
  tl_uint32 context = 0, vertex = 0, pixel = 0, declaration = 0;
  set->GetPass(static_cast<tl_uint32>(stageIndex), &context, &vertex, &pixel, &declaration);

  // The context is settled before the shaders, since they are only bound when there is one.
  // Binding it clears the covered masks, so a pass with the same context keeps its coverage.
  if (context != contextHandle_) {
    DetachShaderContext();
    contextHandle_ = context;
    if (HGShaderContextEntity* c = HGEntityCast<HGShaderContextEntity>(Find(context))) {
      shaderContext_ = c;
      BindShaderContext(&constants_, c, this);
    }
  }
  if (shaderContext_) {
    if (vertex != vertexShaderHandle_) {
      vertexShaderHandle_ = vertex;
      vertexShader_ = HGEntityCast<HGVertexShaderEntity>(Find(vertex));
      if (vertexShader_) device_->SetVertexShaderCached(vertexShader_->GetShader());
    }
    if (pixel != pixelShaderHandle_) {
      pixelShaderHandle_ = pixel;
      pixelShader_ = HGEntityCast<HGFragmentShaderEntity>(Find(pixel));
      device_->SetPixelShaderCached(pixelShader_ ? pixelShader_->GetShader() : nullptr);
    }
    // Stored even when neither shader changed, because a newly bound context starts without these
    // pointers while the handles may be equal to the last pass.
    shaderContext_->vertexShader = vertexShader_;
    shaderContext_->fragmentShader = pixelShader_;
    constants_.vertexShader = vertexShader_;
    constants_.pixelShader = pixelShader_;
  }
  if (declaration != declarationHandle_) {
    declarationHandle_ = declaration;
    HGVertexDeclarationEntity* d = HGEntityCast<HGVertexDeclarationEntity>(Find(declaration));
    device_->SetVertexDeclaration(d ? d->GetDeclaration() : emptyDeclaration_);
  }
}

void HGDrawContext::SetCamera(tl_uint32 handle) {
  if (handle == cameraHandle_) return;
  cameraHandle_ = handle;
  camera_ = Find(handle);
}

void HGDrawContext::AttachConstants(HGShaderConstantEntity* object) {
  HGShaderConstantSet* set = &constants_;
  // An entity sits in one list at a time through its single next link, so it must leave another
  // set before joining this one.
  if (object->owner && object->owner != set) Unlink(object);
  if (!object->owner) {
    // Every attached entity that shares a mask bit with the new one is evicted, so two suppliers
    // do not compete for a register. With a list A, B, C where only B overlaps, A and C stay
    // linked. After an eviction p is not advanced, as it already points at the next entity.
    for (HGShaderConstantEntity** p = &set->head; *p;) {
      HGShaderConstantEntity* other = *p;
      if (!HGConstantMasksIntersect(other, object)) {
        p = &other->next;
        continue;
      }
      *p = other->next;
      other->next = nullptr;
      other->OnDetach();
      other->owner = nullptr;
    }
    object->next = set->head;
    set->head = object;
    object->owner = set;
    object->OnAttach(set);
    // OnAttach can end with the entity detached again; it then must not add coverage.
    if (!object->owner) return;
  }
  // Also runs for an entity that was already attached, which is how its registers become covered
  // again after a change of shader context cleared the masks.
  for (tl_uint32 i = 0; i < kHGMaskWords; ++i) {
    set->vertex.covered[i] |= object->vertexMask[i];
    set->pixel.covered[i] |= object->pixelMask[i];
  }
}

void HGDrawContext::DetachAllConstants() {
  while (HGShaderConstantEntity* object = constants_.head) {
    // The entity is taken off the list before its hook runs, so the list is whole during the call
    // and the loop moves on.
    constants_.head = object->next;
    object->next = nullptr;
    object->OnDetach();
    object->owner = nullptr;
  }
}

void HGDrawContext::CommitShaderConstants() {
  // Must come before the uploads, so that constants the hook writes reach this draw and not the
  // next.
  if (shaderContext_) shaderContext_->OnCommit();
  IDirect3DDevice9* d3d = device_->GetD3DDevice();
  // Without a usable shader the bank is skipped and its dirty bits remain, so the values go out at
  // a later commit. Counts passed to Direct3D are in registers of four floats.
  if (constants_.vertexShader && constants_.vertexShader->GetShader()) {
    HGUploadDirtyRuns(&constants_.vertex, [d3d](tl_uint32 start, const tl_float32* values, tl_uint32 count) {
      d3d->SetVertexShaderConstantF(start, values, count);
    });
  }
  if (constants_.pixelShader && constants_.pixelShader->GetShader()) {
    HGUploadDirtyRuns(&constants_.pixel, [d3d](tl_uint32 start, const tl_float32* values, tl_uint32 count) {
      d3d->SetPixelShaderConstantF(start, values, count);
    });
  }
}

void HGDrawContext::ClearWithColor(tl_uint32 flags, const tl_float32 colour[4], tl_float32 depth, tl_uint32 stencil) {
  if (flags & 1u) device_->ClearFloatColor(colour, depth, stencil);
}

void HGDrawContext::SetTexture(tl_uint32 handle, tl_uint32 slot) {
  // The handle is recorded even when it finds no texture entity; the slot is then unbound, and
  // repeating that handle does nothing.
  if (slot >= kHGTextureSlots || textureHandles_[slot] == handle) return;
  textureHandles_[slot] = handle;
  HGTextureEntity* entity = HGEntityCast<HGTextureEntity>(Find(handle));
  device_->SetTextureCached(slot, entity ? entity->GetBindTexture() : nullptr);
}

void HGDrawContext::SetSamplerState(tl_uint32 slot, tl_uint32 state, tl_uint32 value) {
  device_->SetSamplerStateCached(slot, state, value);
}

void HGDrawContext::SetRenderState(tl_uint32 state, tl_uint32 value) { device_->SetRenderStateCached(state, value); }

void HGDrawContext::GetViewportRect(HGViewportRect* out) {
  D3DVIEWPORT9 v = {};
  // Direct3D keeps an origin and a size, while the rectangle holds edges: X 10 with Width 100
  // gives left 10 and right 110. SetViewportRect subtracts to go back, so right and bottom must
  // not be less than left and top.
  device_->GetD3DDevice()->GetViewport(&v);
  *out = {static_cast<tl_int32>(v.X), static_cast<tl_int32>(v.Y), static_cast<tl_int32>(v.X + v.Width),
          static_cast<tl_int32>(v.Y + v.Height), v.MinZ, v.MaxZ};
}

void HGDrawContext::SetViewportRect(const HGViewportRect& r) {
  const D3DVIEWPORT9 v = {static_cast<DWORD>(r.left), static_cast<DWORD>(r.top), static_cast<DWORD>(r.right - r.left),
                          static_cast<DWORD>(r.bottom - r.top), r.minZ, r.maxZ};
  device_->GetD3DDevice()->SetViewport(&v);
}

bool HGDrawContext::DrawPrimitiveUP(tl_uint32 type, tl_uint32 vertexCount, const void* vertices, tl_uint32 stride) {
  CommitShaderConstants();
  return device_->DrawPrimitiveUP(type, vertexCount, vertices, stride);
}

bool HGDrawContext::DrawIndexedPrimitiveUP(tl_uint32 type, tl_uint32 highestIndex, tl_uint32 indexCount,
                                           const tl_uint16* indices, const void* vertices, tl_uint32 stride) {
  CommitShaderConstants();
  // The lowest index is given as 0, so the vertex count is the highest index plus one: indices up
  // to 3 mean four vertices. Direct3D wants primitives, not indices, hence the conversion by type.
  // A result of zero or above is success.
  return device_->GetD3DDevice()->DrawIndexedPrimitiveUP(
             static_cast<D3DPRIMITIVETYPE>(TLGR::TLPrimitiveTypeToD3D(type)), 0, highestIndex + 1,
             TLGR::D3DPrimitiveCount(type, indexCount), indices, D3DFMT_INDEX16, vertices, stride) >= 0;
}

}  // namespace TLHG
