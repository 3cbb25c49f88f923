/*
 * Turns shader-set seeds into live entities. A seed's CreateEntity hands the seed to the matching
 * entity constructor, which copies the handles out pass by pass. The multi-stream entity also
 * takes references on its edge declarations and holds them until its destructor runs. Its edge
 * flag then decides, at each query, which declaration a pass answers with.
 */
#include "Source/Shader/ZarnShaderSet.h"

#include "ApplicationLibrary/ViviDizorera/HGEntityManager.h"
#include "ApplicationLibrary/ViviDizorera/HGSystem.h"
#include "ClassLibrary/Core/System/TLTrace.h"

namespace NS_ZARN {

using TLHG::kHGShaderPasses;

TL_IMPLEMENT_RUNTIME_CLASS(ZarnShaderSetEntitySeed, "ZarnShaderSetEntitySeed");
TL_RUNTIME_BASE_CLASS(ZarnShaderSetEntitySeed, TLHG::HGShaderSetEntitySeed);
TL_IMPLEMENT_RUNTIME_CLASS(ZarnShaderSet_WithMultiStreamEdgeEntitySeed, "ZarnShaderSet_WithMultiStreamEdgeEntitySeed");
TL_RUNTIME_BASE_CLASS(ZarnShaderSet_WithMultiStreamEdgeEntitySeed, ZarnShaderSetEntitySeed);
TL_IMPLEMENT_RUNTIME_CLASS(ZarnShaderSetEntity, "ZarnShaderSetEntity");
TL_RUNTIME_BASE_CLASS(ZarnShaderSetEntity, TLHG::HGShaderSetEntity);
TL_IMPLEMENT_RUNTIME_CLASS(ZarnShaderSet_WithMultiStreamEdgeEntity, "ZarnShaderSet_WithMultiStreamEdgeEntity");
TL_RUNTIME_BASE_CLASS(ZarnShaderSet_WithMultiStreamEdgeEntity, ZarnShaderSetEntity);

namespace {

struct PassTable {
  TLHG::HGShaderPass passes[kHGShaderPasses];
};

// Wraps the passes in a struct because a plain array cannot be returned by value. The constructor
// below passes the array of a temporary, so the pointer is good only until the base constructor
// returns.
PassTable Gather(const TLHG::HGShaderSetEntitySeed& seed) {
  PassTable t;
  for (tl_uint32 p = 0; p < kHGShaderPasses; ++p) {
    t.passes[p] = {seed.GetVertexDeclaration(p), seed.GetVertexShader(p), seed.GetFragmentShader(p),
                   seed.GetParameter(p)};
  }
  return t;
}

}  // namespace

TLHG::HGEntity* ZarnShaderSetEntitySeed::CreateEntity(TLHG::HGSystem* system, tl_uint32 handle) {
  return MakeEntity<ZarnShaderSetEntity>(system, handle, static_cast<const TLHG::HGShaderSetEntitySeed&>(*this));
}

TLHG::HGEntity* ZarnShaderSet_WithMultiStreamEdgeEntitySeed::CreateEntity(TLHG::HGSystem* system, tl_uint32 handle) {
  // The cast keeps the multi-stream seed type, which the entity constructor needs to read the edge
  // declarations.
  return MakeEntity<ZarnShaderSet_WithMultiStreamEdgeEntity>(
      system, handle, static_cast<const ZarnShaderSet_WithMultiStreamEdgeEntitySeed&>(*this));
}

void ZarnShaderSet_WithMultiStreamEdgeEntitySeed::SetEdgeVertexDeclaration(tl_uint32 pass, tl_uint32 handle) {
  if (pass >= kHGShaderPasses) {
    TLTrace("ZarnShaderSet_WithMultiStreamEdgeEntitySeed: pass %u outside 0..31; edge declaration ignored", pass);
    return;
  }
  // Stores the bare number and takes no reference; that happens when the entity is constructed
  // from the seed.
  edge_[pass] = handle;
}

tl_uint32 ZarnShaderSet_WithMultiStreamEdgeEntitySeed::GetEdgeVertexDeclaration(tl_uint32 pass) const {
  return pass < kHGShaderPasses ? edge_[pass] : 0;
}

ZarnShaderSetEntity::ZarnShaderSetEntity(TLHG::HGSystem* owner, tl_uint32 handle,
                                         const TLHG::HGShaderSetEntitySeed& seed)
    : HGShaderSetEntity(owner, handle, seed.GetShaderContext(), Gather(seed).passes) {}

ZarnShaderSet_WithMultiStreamEdgeEntity::ZarnShaderSet_WithMultiStreamEdgeEntity(
    TLHG::HGSystem* owner, tl_uint32 handle, const ZarnShaderSet_WithMultiStreamEdgeEntitySeed& seed)
    : ZarnShaderSetEntity(owner, handle, seed) {
  TLHG::HGEntityManager* manager = owner->GetEntityManager();
  for (tl_uint32 p = 0; p < kHGShaderPasses; ++p) {
    edge_[p] = seed.GetEdgeVertexDeclaration(p);
    if (!edge_[p]) continue;
    // A handle whose entity is gone is kept (it answers nothing) but holds nothing.
    if (TLHG::HGEntity* e = manager->FindLiveEntity(edge_[p])) {
      e->AddReference();
      // Remembers the entity itself, so the destructor releases exactly what was referenced here
      // without looking the handle up again.
      heldEdges_[p] = e;
    }
  }
}

ZarnShaderSet_WithMultiStreamEdgeEntity::~ZarnShaderSet_WithMultiStreamEdgeEntity() {
  for (TLHG::HGEntity*& e : heldEdges_) {
    if (e) e->Release();
    e = nullptr;
  }
}

tl_uint32 ZarnShaderSet_WithMultiStreamEdgeEntity::GetVertexDeclaration(tl_uint32 pass) {
  // Any non-zero flag counts. A pass without an edge declaration then answers 0 and does not fall
  // back to its ordinary one.
  if (edgeFlag_) return GetEdgeVertexDeclaration(pass);
  return ZarnShaderSetEntity::GetVertexDeclaration(pass);
}

void ZarnShaderSet_WithMultiStreamEdgeEntity::GetPass(tl_uint32 pass, tl_uint32* context, tl_uint32* vertexShader,
                                                      tl_uint32* fragmentShader, tl_uint32* declaration) {
  ZarnShaderSetEntity::GetPass(pass, context, vertexShader, fragmentShader, declaration);
  // Must follow the base call, which would otherwise overwrite the edge declaration. The context
  // and both shaders stay as the base wrote them.
  if (edgeFlag_) *declaration = GetEdgeVertexDeclaration(pass);
}

}  // namespace NS_ZARN
