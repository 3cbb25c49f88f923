/*
 * Answers force queries on the game thread from records rebuilt out of the slots, and sends those
 * records and the wind to the graphics thread's entity. CreateEntity has to come before Upload and
 * Attach for their commands to be written; without an entity they still do their local part. Reset
 * forgets the handle, so a later CreateEntity makes a new entity.
 */
#include "ApplicationLibrary/QFX/ZE4VA/Source/FXHGForceManagerProxy.h"

#include "ApplicationLibrary/QFX/ZE4VA/Source/FXHGEntityFactory.h"
#include "ApplicationLibrary/ViviDizorera/HGCommandStream.h"
#include "ApplicationLibrary/ViviDizorera/HGSystem.h"

namespace ZE4VA {

FXHGForceManagerProxy::~FXHGForceManagerProxy() {
  if (QFX::FXGetForceManager() == this) QFX::FXSetForceManager(nullptr);
}

void FXHGForceManagerProxy::AccumulateForce(tl_float32 out[3], const tl_float32 point[3],
                                            const QFX::FXForceFieldList& list) {
  out[0] = out[1] = out[2] = 0.0f;
  FXHGAddForces(records_, out, point, 3, list);
}

void FXHGForceManagerProxy::AccumulateForce4(tl_float32 out[4], const tl_float32 point[4],
                                             const QFX::FXForceFieldList& list) {
  // The fourth component is left as passed.
  out[0] = out[1] = out[2] = 0.0f;
  FXHGAddForces(records_, out, point, 3, list);
}

const QFX::FXForceField* FXHGForceManagerProxy::GetForceField(tl_int32 index) {
  return index >= 0 && index < kFXHGForceFieldCount ? &records_[index] : nullptr;
}

void FXHGForceManagerProxy::CreateEntity(FXHGEntityFactory* factory) {
  // A failed creation leaves the handle at 0, so the next call tries again.
  if (entity_ == 0 && factory) entity_ = factory->CreateForceManagerEntity();
  wind_[0] = wind_[1] = wind_[2] = wind_[3] = 0.0f;
}

void FXHGForceManagerProxy::Reset(TLHG::HGSystem* system) {
  if (entity_ != 0 && system) TLHG::HGCommandWriter::ReleaseEntity(system->GetWriter(), entity_);
  entity_ = 0;
  for (Slot& s : slots_) s = Slot();
  for (QFX::FXForceField& r : records_) {
    for (tl_float32& p : r.position) p = 0.0f;
    r.radius = r.strength = 0.0f;
  }
  wind_[0] = wind_[1] = wind_[2] = wind_[3] = 0.0f;
}

void FXHGForceManagerProxy::Upload(TLHG::HGSystem* system) {
  for (tl_int32 i = 0; i < kFXHGForceFieldCount; ++i) {
    // Slot i always fills record i, so an index names the same field on both threads.
    const Slot& s = slots_[i];
    QFX::FXForceField& r = records_[i];
    if (!s.active) {
      for (tl_float32& p : r.position) p = 0.0f;
    } else if (s.followHost && s.host) {
      // The translation is the fourth column, read through the pointer at each upload, so the host
      // matrix must still exist then.
      for (int c = 0; c < 3; ++c) r.position[c] = s.host->m[c][3];
      r.position[3] = 0.0f;
    } else {
      for (int c = 0; c < 3; ++c) r.position[c] = s.position[c];
      r.position[3] = 0.0f;
    }
    r.radius = r.strength = 0.0f;
  }
  // Tested only now, so local queries get fresh records even without an entity.
  if (entity_ == 0 || !system) return;
  SetForceWind(system->GetWriter(), entity_, wind_);
  SetForceFields(system->GetWriter(), entity_, records_);
}

void FXHGForceManagerProxy::Attach(TLHG::HGSystem* system) {
  QFX::FXSetForceManager(this);
  if (entity_ != 0 && system) AttachForceManager(system->GetWriter(), entity_);
}

}  // namespace ZE4VA
