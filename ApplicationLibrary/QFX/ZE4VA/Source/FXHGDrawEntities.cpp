/*
 * Carries effect appearances from the game thread's command stream to draw groups on the graphics
 * thread. A seed's CreateEntity packs its fields into a request, and the entity's constructor asks
 * the installed maker for a group if the request's system is served. From then on the FXHGWrite
 * functions and ExecuteGameCommand must agree on the payload layout, field by field. OfferTo gives
 * a visible entity to the collectors, and Draw passes the call on to the group. The maker and the
 * list of served systems are file-wide atomics shared by the entities.
 */
#include "ApplicationLibrary/QFX/ZE4VA/Source/FXHGDrawEntities.h"

#include <atomic>
#include <cstring>

#include "ApplicationLibrary/QFX/ZE4VA/Source/FXHGEntityFactory.h"
#include "ApplicationLibrary/ViviDizorera/HGCommandStream.h"
#include "ApplicationLibrary/ViviDizorera/HGDrawEntitySelector.h"

TL_IMPLEMENT_RUNTIME_CLASS(ZE4VA::FXHGGroupDrawEntity, "FXHGGroupDrawEntity");
TL_RUNTIME_BASE_CLASS(ZE4VA::FXHGGroupDrawEntity, ZE4VA::FXHGDrawEntity);
TL_IMPLEMENT_RUNTIME_CLASS(ZE4VA::FXHGParticleDrawEntity, "FXHGParticleDrawEntity");
TL_RUNTIME_BASE_CLASS(ZE4VA::FXHGParticleDrawEntity, ZE4VA::FXHGDrawEntity);
TL_IMPLEMENT_RUNTIME_CLASS(ZE4VA::FXHGClusterDrawEntity, "FXHGClusterDrawEntity");
TL_RUNTIME_BASE_CLASS(ZE4VA::FXHGClusterDrawEntity, ZE4VA::FXHGDrawEntity);
TL_IMPLEMENT_RUNTIME_CLASS(ZE4VA::FXHGParticleDrawEntitySeed, "FXHGParticleDrawEntitySeed");
TL_RUNTIME_BASE_CLASS(ZE4VA::FXHGParticleDrawEntitySeed, TLHG::HGDrawEntitySeed);
TL_IMPLEMENT_RUNTIME_CLASS(ZE4VA::FXHGClusterDrawEntitySeed, "FXHGClusterDrawEntitySeed");
TL_RUNTIME_BASE_CLASS(ZE4VA::FXHGClusterDrawEntitySeed, TLHG::HGDrawEntitySeed);

namespace ZE4VA {

namespace {

// Set on the main thread, read where a seed makes its entity (the graphics thread).
std::atomic<FXHGDrawGroupMaker> g_maker{nullptr};
// The HG systems whose entities the maker serves, unless it serves every system's.
std::atomic<bool> g_everySystem{true};
std::atomic<const TLHG::HGSystem*> g_makerSystems[kFXHGDrawGroupSystems] = {};
constexpr tl_uint32 kTransformRecordBytes = 128;

}  // namespace

void FXHGSetDrawGroupMaker(FXHGDrawGroupMaker maker) { g_maker.store(maker, std::memory_order_release); }
void FXHGSetDrawGroupSystem(const TLHG::HGSystem* system) {
  for (int i = 1; i < kFXHGDrawGroupSystems; ++i) g_makerSystems[i].store(nullptr, std::memory_order_release);
  g_makerSystems[0].store(system, std::memory_order_release);
  // Stored last: a thread that sees this store clear the flag also sees the system in slot 0. A
  // null system turns the flag on and leaves the list empty.
  g_everySystem.store(system == nullptr, std::memory_order_release);
}

bool FXHGServeDrawGroupSystem(const TLHG::HGSystem* system, bool served) {
  if (!system) return false;
  // Even a call that takes a system out ends the serving of every system, and then no system is
  // served.
  if (g_everySystem.load(std::memory_order_acquire)) {
    // From serving every system to serving a list: the list starts empty.
    for (auto& slot : g_makerSystems) slot.store(nullptr, std::memory_order_release);
    g_everySystem.store(false, std::memory_order_release);
  }
  for (auto& slot : g_makerSystems) {
    // A system already listed gets no second slot, so a single removal is enough.
    if (slot.load(std::memory_order_acquire) != system) continue;
    if (!served) slot.store(nullptr, std::memory_order_release);
    return true;
  }
  if (!served) return true;
  for (auto& slot : g_makerSystems) {
    const TLHG::HGSystem* empty = nullptr;
    // Takes a slot only while it is still null, so a system stored there meanwhile is not
    // overwritten; the loop goes on to the next slot.
    if (slot.compare_exchange_strong(empty, system, std::memory_order_acq_rel)) return true;
  }
  return false;
}

bool FXHGServesDrawGroupSystem(const TLHG::HGSystem* system) {
  if (g_everySystem.load(std::memory_order_acquire)) return true;
  for (const auto& slot : g_makerSystems) {
    // Free slots hold null, so a null system has to be kept from matching them.
    if (system && slot.load(std::memory_order_acquire) == system) return true;
  }
  return false;
}

void FXHGWriteAppearance(TLHG::HGCommandWriter* writer, tl_uint32 entity, const void* appearance, const void* record,
                         tl_uint32 recordSize, tl_uint32 stageMask, tl_uint32 groupMask) {
  writer->BeginPacket(kFXHGCmdAppearance, entity);
  writer->PutAddress(appearance);
  // Without a record the size word is 0 and no bytes follow; the reader then passes a null record
  // on.
  writer->PutU32(record ? recordSize : 0);
  if (record && recordSize) writer->PutBytes(record, recordSize);
  writer->PutU32(stageMask);
  writer->PutU32(groupMask);
  writer->EndPacket();
}

void FXHGWriteTransform(TLHG::HGCommandWriter* writer, tl_uint32 entity, const void* record128) {
  writer->BeginPacket(kFXHGCmdTransform, entity);
  // The reader aligns to 16 before it takes these bytes, so the two alignments must change
  // together.
  std::memcpy(writer->Reserve(kTransformRecordBytes, 16), record128, kTransformRecordBytes);
  writer->EndPacket();
}

void FXHGWriteClusterEmitter(TLHG::HGCommandWriter* writer, tl_uint32 entity, const void* definition) {
  writer->BeginPacket(kFXHGCmdClusterEmitter, entity);
  writer->PutAddress(definition);
  writer->EndPacket();
}

void FXHGWriteClusterMovement(TLHG::HGCommandWriter* writer, tl_uint32 entity, const void* definition) {
  writer->BeginPacket(kFXHGCmdClusterMovement, entity);
  writer->PutAddress(definition);
  writer->EndPacket();
}

FXHGGroupDrawEntity::FXHGGroupDrawEntity(TLHG::HGSystem* owner, tl_uint32 handle, tl_uint32 stageMask,
                                         tl_uint32 groupMask, void* ownerObject, const FXHGDrawGroupRequest& request)
    : FXHGDrawEntity(owner, handle, stageMask, groupMask), ownerObject_(ownerObject) {
  // The maker first: a maker seen here was set after its system limit.
  const FXHGDrawGroupMaker maker = g_maker.load(std::memory_order_acquire);
  if (maker && FXHGServesDrawGroupSystem(request.system)) group_ = maker(request);
}

FXHGGroupDrawEntity::~FXHGGroupDrawEntity() {
  // The group's destructor is protected and not virtual, so delete is no option here.
  if (group_) group_->Destroy();
  group_ = nullptr;
}

// For the codes handled here, the result says whether this kind of entity knows the code, not
// whether it took effect: a short payload or a missing group still returns true. The Fits tests go
// step by step, because later offsets depend on sizes found in the payload.
bool FXHGGroupDrawEntity::ExecuteGameCommand(tl_uint32 code, TLHG::HGCommandReader* reader) {
  const bool cluster = GetDrawKind() == kFXHGDrawKindCluster;
  switch (code) {
    case kFXHGCmdSetVisible:
      // The whole word decides: 256 shows the entity as well as 1 does.
      if (reader->Fits(4, 4)) visible_ = reader->ReadU32() != 0;
      return true;
    case kFXHGCmdAppearance: {
      if (!group_ || !reader->Fits(8, 8)) return true;
      const void* appearance = reader->ReadAddress();
      if (!reader->Fits(4, 4)) return true;
      const tl_uint32 size = reader->ReadU32();
      if (!reader->Fits(size, 4)) return true;
      const void* record = size ? reader->ReadBytes(size) : nullptr;
      if (!reader->Fits(8, 4)) return true;
      const tl_uint32 stage = reader->ReadU32();
      const tl_uint32 group = reader->ReadU32();
      // The whole payload has been read by now, so a cut-off one leaves the old draw object in
      // place. The masks follow only once the new object exists.
      if (!group_->ReplaceDrawObject(appearance, record, size)) return true;
      SetStageMask(stage);
      SetGroupMask(group);
      return true;
    }
    case kFXHGCmdTransform: {
      if (!group_ || !reader->Fits(kTransformRecordBytes, 16)) return true;
      reader->Align(16);
      group_->ApplyTransform(static_cast<const tl_uint8*>(reader->ReadBytes(kTransformRecordBytes)));
      Vec4 minimum, maximum;
      // Read after the move: OfferTo tests region_ against the frustums, and an older box would
      // place the entity where it was before.
      group_->GetBounds(&minimum, &maximum);
      region_.SetBox(minimum, maximum);
      return true;
    }
    case kFXHGCmdTime:
      if (cluster) return false;
      if (group_ && reader->Fits(4, 4)) group_->SetTime(reader->ReadF32());
      return true;
    case kFXHGCmdDrawParameterBlock: {
      if (!group_ || !reader->Fits(8, 8)) return true;
      const void* pointer = reader->ReadAddress();
      if (!reader->Fits(4, 4)) return true;
      const tl_uint32 size = reader->ReadU32();
      if (size != 0 && !reader->Fits(size, 16)) return true;
      const void* bytes = nullptr;
      if (size != 0) {
        reader->Align(16);
        bytes = reader->ReadBytes(size);
      }
      // An empty block is passed on too, as the pointer with null bytes and size 0.
      group_->PassParameterBlock(pointer, bytes, size);
      return true;
    }
    case kFXHGCmdClusterEmitter:
    case kFXHGCmdClusterMovement:
      // Refused by particles, as the time value is by clusters; neither goes to the base class.
      if (!cluster) return false;
      if (group_ && reader->Fits(8, 8)) {
        const void* definition = reader->ReadAddress();
        if (code == kFXHGCmdClusterEmitter) {
          group_->ReplaceEmitter(definition);
        } else {
          group_->ReplaceMovement(definition);
        }
      }
      return true;
    default:
      return TLHG::HGDrawEntity::ExecuteGameCommand(code, reader);
  }
}

void FXHGGroupDrawEntity::OfferTo(TLHG::HGDrawEntitySelector* selector) {
  if (!group_ || !visible_) return;
  selector->TestFrustums(&region_);
  selector->MatchCollectors(this, GetDrawKind());
}

void FXHGGroupDrawEntity::Draw(TLHG::HGDrawContext* context, tl_uint32 kind) {
  if (!group_) return;
  group_->Draw(FXHGDrawArguments{context, this, kind});
}

void FXHGGroupDrawEntity::GetSortCenter(tl_float32 position[4], tl_float32* bias) {
  if (!group_) {
    position[0] = position[1] = position[2] = 0.0f;
    position[3] = 1.0f;
    *bias = 0.0f;
    return;
  }
  group_->GetTranslation(position);
  // GetTranslation fills three floats; the fourth is set here, or the caller's old value would
  // remain.
  position[3] = 0.0f;
  *bias = group_->GetSortBias();
}

TLHG::HGEntity* FXHGParticleDrawEntitySeed::CreateEntity(TLHG::HGSystem* system, tl_uint32 handle) {
  const FXHGDrawGroupRequest request = {false, instance, appearance, nullptr, startValue, TLHG::HGGetEntityHeap(system),
                                       system};
  return MakeEntity<FXHGParticleDrawEntity>(system, handle, stageMask, groupMask, owner, request);
}

TLHG::HGEntity* FXHGClusterDrawEntitySeed::CreateEntity(TLHG::HGSystem* system, tl_uint32 handle) {
  // The values follow the field order of FXHGDrawGroupRequest. Appearance and cluster data are
  // both const void*, so swapping them would still compile.
  const FXHGDrawGroupRequest request = {true, instance, appearance, clusterData, startValue, TLHG::HGGetEntityHeap(system),
                                       system};
  return MakeEntity<FXHGClusterDrawEntity>(system, handle, stageMask, groupMask, owner, request);
}

}  // namespace ZE4VA
