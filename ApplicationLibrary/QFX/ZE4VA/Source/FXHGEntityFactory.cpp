/*
 * Creates the effect layer's entities by reserving a handle and writing a seed into the system's
 * command stream, and carries draw parameters from the writer functions to the scene entity that
 * reads them back. A caller holds the handle at once, while the entity itself is made when the
 * seed's CreateEntity runs. Each writer must put its fields in the order and alignment that
 * ExecuteGameCommand reads. Slots travel as raw addresses, so a slot has to outlive every command
 * that names it.
 */
#include "ApplicationLibrary/QFX/ZE4VA/Source/FXHGEntityFactory.h"

#include "ApplicationLibrary/QFX/ZE4VA/Source/FXHGDrawEntityCollectorFactoryEntity.h"
#include "ApplicationLibrary/QFX/ZE4VA/Source/FXHGForceManager.h"
#include "ApplicationLibrary/ViviDizorera/HGShaderEntity.h"
#include "ApplicationLibrary/QFX/FXLibrary/source/manager/FXSystem.h"
#include "ClassLibrary/Core/Graphics/TLGPUResource.h"

#include <cstring>

TL_IMPLEMENT_RUNTIME_CLASS(ZE4VA::FXHGEntityFactory, "FXHGEntityFactory");
TL_IMPLEMENT_RUNTIME_CLASS(ZE4VA::FXHGAddOrderSceneEntity, "FXHGAddOrderSceneEntity");
TL_RUNTIME_BASE_CLASS(ZE4VA::FXHGAddOrderSceneEntity, TLHG::HGAddOrderSceneEntity);
TL_IMPLEMENT_RUNTIME_CLASS(ZE4VA::FXHGAddOrderSceneEntitySeed, "FXHGAddOrderSceneEntitySeed");
TL_RUNTIME_BASE_CLASS(ZE4VA::FXHGAddOrderSceneEntitySeed, TLHG::HGAddOrderSceneEntitySeed);

namespace ZE4VA {

TLHG::HGEntity* FXHGAddOrderSceneEntitySeed::CreateEntity(TLHG::HGSystem* system, tl_uint32 handle) {
  return MakeEntity<FXHGAddOrderSceneEntity>(system, handle, stageMask, groupMask);
}

void FXHGReleaseDrawParameterSlot(FXHGDrawParameterSlot* slot) {
  if (!slot) return;
  // Each block goes back with the size and alignment it was allocated with, so size must still be
  // the block's own here and is cleared only afterwards. Clearing the pointers makes a second
  // release do nothing; the reference count is left alone.
  if (slot->block) QFX::QfxFree(slot->block, slot->size, 16);
  slot->block = nullptr;
  slot->size = 0;
  if (slot->values) QFX::QfxFree(slot->values, 4 * sizeof(tl_float32), 16);
  slot->values = nullptr;
}

bool FXHGAddOrderSceneEntity::ExecuteGameCommand(tl_uint32 code, TLHG::HGCommandReader* reader) {
  switch (code) {
    case kFXHGCmdSceneMatrix:
      return true;
    case kFXHGCmdParameterBlock: {
      // Each Fits check covers just the read that follows it. They all come before the old block
      // is freed, so a short payload leaves the slot as it was.
      if (!reader->Fits(8, 8)) return true;
      auto* slot = static_cast<FXHGDrawParameterSlot*>(reader->ReadAddress());
      if (!slot || !reader->Fits(4, 4)) return true;
      const tl_uint32 size = reader->ReadU32();
      if (!reader->Fits(size, 4)) return true;
      const void* bytes = reader->ReadBytes(size);
      if (slot->block) QFX::QfxFree(slot->block, slot->size, 16);
      // Emptied before the new allocation, so that size 0 or a failed allocation leaves an empty
      // slot and not a pointer to freed memory. Replacing 64 bytes with 32 frees 64, passes
      // through null and 0, then stores the new block with size 32.
      slot->block = nullptr;
      slot->size = 0;
      if (size == 0) return true;
      void* block = QFX::QfxAlloc(size, 16);
      if (!block) return true;
      std::memcpy(block, bytes, size);
      slot->block = block;
      slot->size = size;
      return true;
    }
    case kFXHGCmdAnimatedValues: {
      if (!reader->Fits(8, 8)) return true;
      auto* slot = static_cast<FXHGDrawParameterSlot*>(reader->ReadAddress());
      if (!slot || !reader->Fits(16, 4)) return true;
      const void* values = reader->ReadBytes(16);
      if (slot->values) QFX::QfxFree(slot->values, 16, 16);
      // When the allocation fails the slot has null values; the old ones are already gone.
      slot->values = static_cast<tl_float32*>(QFX::QfxAlloc(16, 16));
      if (slot->values) std::memcpy(slot->values, values, 16);
      return true;
    }
    case kFXHGCmdSceneFlags:
      if (reader->Fits(4, 4)) sceneFlags_ = reader->ReadU32();
      return true;
    default:
      return false;
  }
}

void SetFxSceneMatrix(TLHG::HGCommandWriter* writer, tl_uint32 scene, const tl_float32 matrix[16]) {
  writer->BeginPacket(kFXHGCmdSceneMatrix, scene);
  // The matrix is written straight into the reserved space: 16 floats of 4 bytes make 64.
  std::memcpy(writer->Reserve(64, 16), matrix, 64);
  writer->EndPacket();
}

void SendFxParameterBlock(TLHG::HGCommandWriter* writer, tl_uint32 scene, FXHGDrawParameterSlot* slot,
                          const void* bytes, tl_uint32 size) {
  writer->BeginPacket(kFXHGCmdParameterBlock, scene);
  writer->PutAddress(slot);
  // Null bytes send size 0 whatever size was passed, which makes the scene entity drop its block.
  // The size goes ahead of the bytes because the reader needs it to check and copy them.
  writer->PutU32(bytes ? size : 0);
  if (bytes && size) writer->PutBytes(bytes, size);
  writer->EndPacket();
}

void SendFxAnimatedValues(TLHG::HGCommandWriter* writer, tl_uint32 scene, FXHGDrawParameterSlot* slot,
                          const tl_float32 values[4]) {
  writer->BeginPacket(kFXHGCmdAnimatedValues, scene);
  writer->PutAddress(slot);
  // Four floats in a row form the 16 bytes that the reader copies in one piece.
  for (int i = 0; i < 4; ++i) writer->PutF32(values[i]);
  writer->EndPacket();
}

void SetFxSceneFlags(TLHG::HGCommandWriter* writer, tl_uint32 scene, tl_uint32 flags) {
  writer->BeginPacket(kFXHGCmdSceneFlags, scene);
  writer->PutU32(flags);
  writer->EndPacket();
}

FXHGEntityFactory::~FXHGEntityFactory() {}

tl_uint32 FXHGEntityFactory::ReserveHandle(tl_size bytes, tl_size alignment) {
  const tl_uint32 handle = system_->GetEntityManager()->AllocHandle();
  if (!handle) return 0;
  // Room is checked before anything is written, for the seed's size and alignment together.
  if (system_->GetWriter()->FitsCreateSeed(bytes, alignment)) return handle;
  // A handle without its seed would name an entity that never comes.
  system_->GetEntityManager()->FreeHandle(handle);
  return 0;
}

tl_uint32 FXHGEntityFactory::CreateAddOrderSceneEntity() {
  return CreateFromSeed<FXHGAddOrderSceneEntitySeed>(0u, 0xFFFFFFFFu);
}

tl_uint32 FXHGEntityFactory::CreateCollectorFactoryEntity(tl_uint32 collectorMask) {
  return CreateFromSeed<FXHGDrawEntityCollectorFactoryEntitySeed>(collectorMask);
}

tl_uint32 FXHGEntityFactory::CreateForceManagerEntity() { return CreateFromSeed<FXHGForceManagerSeed>(); }

tl_uint32 FXHGEntityFactory::CreateVertexEntity(TLGR::TLVertexBuffer* buffer, tl_uint32 stride,
                                                TLGR::TLIndexBuffer* indices) {
  if (!system_) return 0;
  // Alignment is rounded to 8 or 16 as in CreateFromSeed: a seed aligned to 4 asks for 8, one
  // aligned to 16 asks for 16.
  const tl_uint32 handle = ReserveHandle(sizeof(TLHG::HGVertexEntitySeed), alignof(TLHG::HGVertexEntitySeed) > 8 ? 16 : 8);
  if (!handle) return 0;
  // The references are taken only once the handle and the room are certain, so a creation that
  // returns 0 leaves both counts unchanged.
  if (buffer) buffer->AddReference();
  if (indices) indices->AddReference();
  system_->GetWriter()->CreateSeed<TLHG::HGVertexEntitySeed>(handle, buffer, stride, indices);
  return handle;
}

}  // namespace ZE4VA
