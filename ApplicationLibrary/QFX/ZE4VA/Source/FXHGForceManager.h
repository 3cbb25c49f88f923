// The graphics thread's copy of the effect force fields and the wind: an HG entity that
// is the effects library's force manager on that thread once attached (0x8024). The game
// thread sends the wind (0x8022, three words) and the 21 fields (0x8023, 672 bytes at a
// multiple of 16) every frame.
#pragma once

#include "ApplicationLibrary/QFX/FXLibrary/Include/QFX/Utility/FXForceManager.h"
#include "ApplicationLibrary/ViviDizorera/HGEntity.h"

namespace TLHG {
class HGCommandWriter;
}

namespace ZE4VA {

enum : tl_uint32 {
  kFXHGCmdForceWind = 0x8022,
  kFXHGCmdForceFields = 0x8023,
  kFXHGCmdAttachForceManager = 0x8024,
};
constexpr tl_int32 kFXHGForceFieldCount = 21;

class FXHGForceManager : public TLHG::HGEntity, public QFX::FXForceManager {
  TL_DECLARE_RUNTIME_CLASS();

 public:
  FXHGForceManager(TLHG::HGSystem* owner, tl_uint32 handle) : TLHG::HGEntity(owner, handle) {}
  // No longer the graphics thread's force manager.
  ~FXHGForceManager() override;
  bool ExecuteGameCommand(tl_uint32 code, TLHG::HGCommandReader* reader) override;

  // Fields at indices above 20 are skipped; a field further than its radius, or closer
  // than 0.01 to the point, gives nothing.
  void AccumulateForce(tl_float32 out[3], const tl_float32 point[3], const QFX::FXForceFieldList& list) override;
  void AccumulateForce4(tl_float32 out[4], const tl_float32 point[4], const QFX::FXForceFieldList& list) override;
  const QFX::FXForceField* GetForceField(tl_int32 index) override;
  const tl_float32* GetWind() override { return wind_; }

 private:
  QFX::FXForceField fields_[kFXHGForceFieldCount] = {};
  tl_float32 wind_[3] = {0.0f, 0.0f, 0.0f};
  tl_uint32 windWord_ = 0;
};

class FXHGForceManagerSeed : public TLHG::HGEntitySeed {
  TL_DECLARE_RUNTIME_CLASS();

 public:
  TLHG::HGEntity* CreateEntity(TLHG::HGSystem* system, tl_uint32 handle) override;
};

// Adds the force of each listed field at the point to out (components x, y, z, and w
// when four): fields at indices outside 0-20 are skipped, a field further than its
// radius or closer than 0.01 to the point gives nothing, any other strength / distance^2
// towards the field.
void FXHGAddForces(const QFX::FXForceField* fields, tl_float32* out, const tl_float32* point, tl_int32 components,
                   const QFX::FXForceFieldList& list);

// The game thread's writers.
void SetForceWind(TLHG::HGCommandWriter* writer, tl_uint32 forces, const tl_float32 wind[3]);
void SetForceFields(TLHG::HGCommandWriter* writer, tl_uint32 forces, const QFX::FXForceField fields[kFXHGForceFieldCount]);
void AttachForceManager(TLHG::HGCommandWriter* writer, tl_uint32 forces);

}  // namespace ZE4VA
