// The game's shader sets. A set names one shader context and, per pass, a vertex
// declaration, a vertex shader, a fragment shader and a parameter (the engine's set).
// The multi-stream form adds an edge declaration per pass and a switch that makes the
// set answer with the edge declaration instead: material drawing flips it before each
// draw that binds the set. Every non-zero handle a set stores holds a reference on its
// entity; the set gives them back when it dies, edge declarations first.
//
// Sets are built on the game thread as seeds (the shader manager records them whole)
// and created on the graphics thread, which alone touches the entities.
#pragma once

#include "ApplicationLibrary/ViviDizorera/HGShaderEntity.h"

namespace NS_ZARN {

class ZarnShaderSetEntitySeed : public TLHG::HGShaderSetEntitySeed {
  TL_DECLARE_RUNTIME_CLASS();

 public:
  explicit ZarnShaderSetEntitySeed(tl_uint32 context) : HGShaderSetEntitySeed(context) {}
  TLHG::HGEntity* CreateEntity(TLHG::HGSystem* system, tl_uint32 handle) override;
};

class ZarnShaderSet_WithMultiStreamEdgeEntitySeed : public ZarnShaderSetEntitySeed {
  TL_DECLARE_RUNTIME_CLASS();

 public:
  explicit ZarnShaderSet_WithMultiStreamEdgeEntitySeed(tl_uint32 context) : ZarnShaderSetEntitySeed(context) {}
  TLHG::HGEntity* CreateEntity(TLHG::HGSystem* system, tl_uint32 handle) override;

  // A pass past the last is ignored (set) or names nothing (get).
  virtual void SetEdgeVertexDeclaration(tl_uint32 pass, tl_uint32 handle);
  virtual tl_uint32 GetEdgeVertexDeclaration(tl_uint32 pass) const;

 private:
  tl_uint32 edge_[TLHG::kHGShaderPasses] = {};
};

class ZarnShaderSetEntity : public TLHG::HGShaderSetEntity {
  TL_DECLARE_RUNTIME_CLASS();

 public:
  // The context and the passes as the seed holds them.
  ZarnShaderSetEntity(TLHG::HGSystem* owner, tl_uint32 handle, const TLHG::HGShaderSetEntitySeed& seed);
  // Chooses between the normal and the edge declarations; nothing in this class.
  virtual void SetMultiStreamEdge(tl_uint32 flag) { (void)flag; }
};

class ZarnShaderSet_WithMultiStreamEdgeEntity : public ZarnShaderSetEntity {
  TL_DECLARE_RUNTIME_CLASS();

 public:
  ZarnShaderSet_WithMultiStreamEdgeEntity(TLHG::HGSystem* owner, tl_uint32 handle,
                                          const ZarnShaderSet_WithMultiStreamEdgeEntitySeed& seed);
  // Releases the edge declarations in pass order; the base then releases the context and
  // each pass's declaration, vertex shader and fragment shader.
  ~ZarnShaderSet_WithMultiStreamEdgeEntity() override;

  // With the edge flag set: the pass's edge declaration (0 when it has none).
  tl_uint32 GetVertexDeclaration(tl_uint32 pass) override;
  void GetPass(tl_uint32 pass, tl_uint32* context, tl_uint32* vertexShader, tl_uint32* fragmentShader,
               tl_uint32* declaration) override;
  void SetMultiStreamEdge(tl_uint32 flag) override { edgeFlag_ = flag; }
  tl_uint32 GetEdgeFlag() const { return edgeFlag_; }
  tl_uint32 GetEdgeVertexDeclaration(tl_uint32 pass) const {
    return pass < TLHG::kHGShaderPasses ? edge_[pass] : 0;
  }

 private:
  tl_uint32 edgeFlag_ = 0;
  tl_uint32 edge_[TLHG::kHGShaderPasses] = {};
  TLHG::HGEntity* heldEdges_[TLHG::kHGShaderPasses] = {};
};

}  // namespace NS_ZARN
