// The entity factory of the effects binding: the HG system whose command writer receives
// the create commands, and the seeds of the effect layer's own entities. Factories own
// nothing; callers build one on the stack for a creation.
#pragma once

#include "ApplicationLibrary/ViviDizorera/HGCommandStream.h"
#include "ApplicationLibrary/ViviDizorera/HGDrawEntity.h"
#include "ApplicationLibrary/ViviDizorera/HGEntityManager.h"
#include "ApplicationLibrary/ViviDizorera/HGSystem.h"
#include "ClassLibrary/Core/Reflection/TLReflection.h"

namespace ZE4VA {

// The scene the effects manager's instances are added to: an add-order scene of the
// effect layer.
class FXHGAddOrderSceneEntity : public TLHG::HGAddOrderSceneEntity {
  TL_DECLARE_RUNTIME_CLASS();

 public:
  using TLHG::HGAddOrderSceneEntity::HGAddOrderSceneEntity;
};

class FXHGAddOrderSceneEntitySeed : public TLHG::HGAddOrderSceneEntitySeed {
  TL_DECLARE_RUNTIME_CLASS();

 public:
  using TLHG::HGAddOrderSceneEntitySeed::HGAddOrderSceneEntitySeed;
  TLHG::HGEntity* CreateEntity(TLHG::HGSystem* system, tl_uint32 handle) override;
};

class FXHGEntityFactory {
  TL_DECLARE_RUNTIME_CLASS();

 public:
  explicit FXHGEntityFactory(TLHG::HGSystem* system) : system_(system) {}
  virtual ~FXHGEntityFactory();
  TLHG::HGSystem* GetSystem() const { return system_; }

  // An add-order scene of the effect layer: stage mask 0, every group.
  virtual tl_uint32 CreateAddOrderSceneEntity();
  // Vertex data of one stream (and an index buffer, or null): each buffer gets one
  // reference for the entity. 0 without a system.
  tl_uint32 CreateVertexEntity(TLGR::TLVertexBuffer* buffer, tl_uint32 stride, TLGR::TLIndexBuffer* indices);

 protected:
  // A new handle and the create command of a seed made from the arguments; 0 (and no
  // command) without a system.
  template <class Seed, class... Args>
  tl_uint32 CreateFromSeed(Args&&... args) {
    if (!system_) return 0;
    const tl_uint32 handle = system_->GetEntityManager()->AllocHandle();
    if (!handle) return 0;
    system_->GetWriter()->CreateSeed<Seed>(handle, static_cast<Args&&>(args)...);
    return handle;
  }

  TLHG::HGSystem* system_;
};

}  // namespace ZE4VA
