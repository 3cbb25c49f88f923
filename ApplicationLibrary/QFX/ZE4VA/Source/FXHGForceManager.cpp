/*
 * Sums the pull of force fields at a point, and keeps the fields and wind that arrive by command
 * so that the effects library can query them. The writers at the end fill the packets that
 * ExecuteGameCommand reads back, so both sides must agree on size and alignment. Queries read the
 * same array the field command overwrites, and therefore see the last set executed.
 */
#include "ApplicationLibrary/QFX/ZE4VA/Source/FXHGForceManager.h"

#include <cmath>
#include <cstring>

#include "ApplicationLibrary/ViviDizorera/HGCommandStream.h"

TL_IMPLEMENT_RUNTIME_CLASS(ZE4VA::FXHGForceManager, "ZE4VA::FXHGForceManager");
TL_RUNTIME_BASE_CLASS(ZE4VA::FXHGForceManager, TLHG::HGEntity);
TL_IMPLEMENT_RUNTIME_CLASS(ZE4VA::FXHGForceManagerSeed, "ZE4VA::FXHGForceManagerSeed");
TL_RUNTIME_BASE_CLASS(ZE4VA::FXHGForceManagerSeed, TLHG::HGEntitySeed);

namespace ZE4VA {

void FXHGAddForces(const QFX::FXForceField* fields, tl_float32* out, const tl_float32* point, tl_int32 components,
               const QFX::FXForceFieldList& list) {
  // A list without indices adds nothing; an index listed twice counts twice.
  for (tl_int32 k = 0; list.indices && k < list.count; ++k) {
    const tl_int32 i = list.indices[k];
    if (i < 0 || i >= kFXHGForceFieldCount) continue;
    const QFX::FXForceField& f = fields[i];
    const tl_float32 d[4] = {f.position[0] - point[0], f.position[1] - point[1], f.position[2] - point[2], 0.0f};
    const tl_float32 length = std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);
    // The lower bound keeps the divisions below away from zero, and the negated form also skips a
    // distance that is not a number.
    if (!(f.radius >= length && length >= 0.01f)) continue;
    const tl_float32 strength = f.strength / (length * length);
    // A field 2 units away along x with radius 5 and strength 8 gives 8 / 4 = 2, times the
    // direction 2 / 2 = 1, so out[0] grows by 2. The fourth direction component is 0.
    for (tl_int32 c = 0; c < components; ++c) out[c] += strength * (d[c] / length);
  }
}

FXHGForceManager::~FXHGForceManager() {
  // The comparison keeps a manager that has since been replaced from removing its successor.
  if (QFX::FXGetGraphicsThreadForceManager() == this) QFX::FXSetGraphicsThreadForceManager(nullptr);
}

bool FXHGForceManager::ExecuteGameCommand(tl_uint32 code, TLHG::HGCommandReader* reader) {
  switch (code) {
    case kFXHGCmdForceWind:
      if (!reader->Fits(12, 4)) return true;
      std::memcpy(wind_, reader->ReadBytes(12), 12);
      windWord_ = 0;
      return true;
    case kFXHGCmdForceFields:
      if (!reader->Fits(sizeof(fields_), 16)) return true;
      // Skips any padding that the writer's 16-byte Reserve put in front of the fields.
      reader->Align(16);
      std::memcpy(fields_, reader->ReadBytes(sizeof(fields_)), sizeof(fields_));
      return true;
    case kFXHGCmdAttachForceManager:
      QFX::FXSetGraphicsThreadForceManager(this);
      return true;
    default:
      return false;
  }
}

void FXHGForceManager::AccumulateForce(tl_float32 out[3], const tl_float32 point[3], const QFX::FXForceFieldList& list) {
  out[0] = out[1] = out[2] = 0.0f;
  FXHGAddForces(fields_, out, point, 3, list);
}

void FXHGForceManager::AccumulateForce4(tl_float32 out[4], const tl_float32 point[4],
                                        const QFX::FXForceFieldList& list) {
  out[0] = out[1] = out[2] = out[3] = 0.0f;
  FXHGAddForces(fields_, out, point, 4, list);
}

const QFX::FXForceField* FXHGForceManager::GetForceField(tl_int32 index) {
  // The pointer leads into the live array, so the next field command changes what it shows.
  return index >= 0 && index < kFXHGForceFieldCount ? &fields_[index] : nullptr;
}

TLHG::HGEntity* FXHGForceManagerSeed::CreateEntity(TLHG::HGSystem* system, tl_uint32 handle) {
  return MakeEntity<FXHGForceManager>(system, handle);
}

void SetForceWind(TLHG::HGCommandWriter* writer, tl_uint32 forces, const tl_float32 wind[3]) {
  writer->BeginPacket(kFXHGCmdForceWind, forces);
  writer->PutBytes(wind, 12);
  writer->EndPacket();
}

void SetForceFields(TLHG::HGCommandWriter* writer, tl_uint32 forces,
                    const QFX::FXForceField fields[kFXHGForceFieldCount]) {
  writer->BeginPacket(kFXHGCmdForceFields, forces);
  std::memcpy(writer->Reserve(sizeof(QFX::FXForceField) * kFXHGForceFieldCount, 16), fields,
              sizeof(QFX::FXForceField) * kFXHGForceFieldCount);
  writer->EndPacket();
}

void AttachForceManager(TLHG::HGCommandWriter* writer, tl_uint32 forces) {
  writer->BeginPacket(kFXHGCmdAttachForceManager, forces);
  writer->EndPacket();
}

}  // namespace ZE4VA
