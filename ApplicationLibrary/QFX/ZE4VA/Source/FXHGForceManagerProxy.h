// The game thread's force manager of the effects: it answers the effects library's wind
// and force-field queries from its own 21 slots and mirrors them, with the wind, to the
// graphics thread's force manager entity every frame (0x8022, 0x8023). Main thread only;
// every change of the entity is a command in the frame's stream.
#pragma once

#include "ApplicationLibrary/QFX/FXLibrary/Include/QFX/Utility/FXForceManager.h"
#include "ApplicationLibrary/QFX/ZE4VA/Source/FXHGForceManager.h"
#include "Math/MathTypes.h"

namespace TLHG {
class HGSystem;
}

namespace ZE4VA {

class FXHGEntityFactory;

class alignas(16) FXHGForceManagerProxy : public QFX::FXForceManager {
 public:
  // One force field as the effects' force-field effects keep it: whether it is active,
  // whether it follows a host (whose matrix's translation is then its position), and its
  // stored position.
  struct Slot {
    bool active = false;
    bool followHost = false;
    tl_float32 position[4] = {0.0f, 0.0f, 0.0f, 0.0f};
    const Mtx34* host = nullptr;
  };

  FXHGForceManagerProxy() = default;
  FXHGForceManagerProxy(const FXHGForceManagerProxy&) = delete;
  FXHGForceManagerProxy& operator=(const FXHGForceManagerProxy&) = delete;
  // No longer the effects' force manager.
  ~FXHGForceManagerProxy() override;

  // The fields' records as last uploaded (their radius and strength are 0 until the
  // force-field effects write them): fields at indices above 20 are ignored, and one
  // nearer than 0.01 to the point adds nothing.
  void AccumulateForce(tl_float32 out[3], const tl_float32 point[3], const QFX::FXForceFieldList& list) override;
  void AccumulateForce4(tl_float32 out[4], const tl_float32 point[4], const QFX::FXForceFieldList& list) override;
  const QFX::FXForceField* GetForceField(tl_int32 index) override;
  const tl_float32* GetWind() override { return wind_; }
  void SetWind(const tl_float32 wind[3]) {
    for (int i = 0; i < 3; ++i) wind_[i] = wind[i];
  }

  // Once: a new force manager entity through the factory (its create command in the
  // factory's stream); the wind becomes zero either way.
  void CreateEntity(FXHGEntityFactory* factory);
  // The entity's release command (when there is one); every slot and the first six floats
  // of every record cleared; zero wind.
  void Reset(TLHG::HGSystem* system);
  // The records from the slots (an active one: its host's translation when following,
  // else its stored position, fourth component 0, radius and strength 0; an inactive one:
  // six zeros; the last 8 bytes of a record stay), then, with an entity, the wind (0x8022)
  // and the 21 records (0x8023).
  void Upload(TLHG::HGSystem* system);
  // The proxy becomes the effects' force manager (FXSetForceManager); with an entity its
  // attach command (0x8024).
  void Attach(TLHG::HGSystem* system);

  Slot& GetSlot(tl_int32 index) { return slots_[index < 0 ? 0 : index >= kFXHGForceFieldCount ? kFXHGForceFieldCount - 1 : index]; }
  const QFX::FXForceField* GetRecords() const { return records_; }
  tl_uint32 GetEntity() const { return entity_; }

 private:
  tl_uint32 entity_ = 0;
  Slot slots_[kFXHGForceFieldCount];
  QFX::FXForceField records_[kFXHGForceFieldCount] = {};
  tl_float32 wind_[4] = {0.0f, 0.0f, 0.0f, 0.0f};
};

}  // namespace ZE4VA
