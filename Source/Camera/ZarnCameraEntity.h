// The graphics thread's side of the game cameras: HG camera entities that also keep the
// linked entity handle (0x8027) and take the stereo shift (0x8028); the shadow-map
// entity keeps the shadow matrix (0x8029). Their seeds carry nothing but their class.
// Graphics thread only.
#pragma once

#include "ApplicationLibrary/ViviDizorera/HGCameraEntity.h"

namespace NS_ZARN {

class ZarnCameraEntity : public TLHG::HGCameraEntity {
  TL_DECLARE_RUNTIME_CLASS();

 public:
  ZarnCameraEntity(TLHG::HGSystem* owner, tl_uint32 handle) : HGCameraEntity(owner, handle) {}

  // 0x8027 and 0x8028; any other game command is not handled.
  bool ExecuteGameCommand(tl_uint32 code, TLHG::HGCommandReader* reader) override;

  // With b = s e / v and k = -b tan(fov) aspect shift, the projection P becomes
  // T(k, 0, 0) P T(b, 0, 0): points move by k along camera x before the projection and
  // clip-space x by b w after it.
  void ApplyStereoShift(tl_float32 separationScale, tl_float32 eyeSeparation, tl_float32 convergence,
                        tl_float32 fov, tl_float32 aspect, tl_float32 viewShift);

  tl_uint32 GetLinkedEntityHandle() const { return linked_; }

 private:
  tl_uint32 linked_ = 0;
};

class ZarnShadowMapCameraEntity : public ZarnCameraEntity {
  TL_DECLARE_RUNTIME_CLASS();

 public:
  ZarnShadowMapCameraEntity(TLHG::HGSystem* owner, tl_uint32 handle);

  // Also 0x8029: the shadow matrix.
  bool ExecuteGameCommand(tl_uint32 code, TLHG::HGCommandReader* reader) override;
  void GetShadowMatrix(Mtx44* out) const { *out = shadow_; }

 private:
  Mtx44 shadow_;
};

class ZarnCameraEntitySeed : public TLHG::HGCameraEntitySeed {
  TL_DECLARE_RUNTIME_CLASS();

 public:
  TLHG::HGEntity* CreateEntity(TLHG::HGSystem* system, tl_uint32 handle) override;
};

class ZarnShadowMapCameraEntitySeed : public ZarnCameraEntitySeed {
  TL_DECLARE_RUNTIME_CLASS();

 public:
  TLHG::HGEntity* CreateEntity(TLHG::HGSystem* system, tl_uint32 handle) override;
};

// The entity factory's operations for the two camera seeds (they carry nothing but their
// class), as RecordGameSeed records.
tl_uint32 CreateCamera(TLHG::HGSystem* system);
tl_uint32 CreateShadowMapCamera(TLHG::HGSystem* system);

}  // namespace NS_ZARN
