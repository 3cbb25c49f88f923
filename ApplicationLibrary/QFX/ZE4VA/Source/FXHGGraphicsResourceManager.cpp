/*
 * Copies texture handles, shader sets and masks out of a flat array of words and answers
 * range-checked lookups on them, and keeps three mesh slots whose entities are reference counted
 * through commands. Initialize comes first, because SetMesh and Release reach the command writer
 * through the system it stores. The stage mask follows from the blend kind, which in turn follows
 * from the blend mode.
 */
#include "ApplicationLibrary/QFX/ZE4VA/Source/FXHGGraphicsResourceManager.h"

#include "ApplicationLibrary/ViviDizorera/HGCommandStream.h"
#include "ApplicationLibrary/ViviDizorera/HGSystem.h"

namespace ZE4VA {

bool FXHGGraphicsResourceManager::Initialize(TLHG::HGSystem* system, const tl_uint32* record) {
  system_ = system;
  if (!record) return true;
  secondTexture_ = record[3];
  thirdTexture_ = record[4];
  depthTexture_ = record[5];
  shaderSets_[0] = record[8];
  shaderSets_[1] = record[9];
  shaderSets_[2] = record[6];
  shaderSets_[3] = record[7];
  for (tl_int32 kind = 4; kind <= 13; ++kind) shaderSets_[kind] = record[10 + (kind - 4)];
  for (tl_int32 kind = 16; kind <= 18; ++kind) shaderSets_[kind] = record[22 + (kind - 16)];
  // Each pair fills in both directions: with kind 6 at 0 and kind 8 at 50, both end as 50. If both
  // are 0 they stay 0.
  if (!shaderSets_[6]) shaderSets_[6] = shaderSets_[8];
  if (!shaderSets_[7]) shaderSets_[7] = shaderSets_[9];
  if (!shaderSets_[8]) shaderSets_[8] = shaderSets_[6];
  if (!shaderSets_[9]) shaderSets_[9] = shaderSets_[7];
  // The remainder keeps the shift below the width of the word: 33 gives bit 1, a mask of 2.
  groupMasks_[0] = 1u << (record[25] % 32);
  groupMasks_[1] = 1u << (record[26] % 32);
  for (int i = 0; i < 3; ++i) stageMasks_[i] = record[27 + i];
  return true;
}

void FXHGGraphicsResourceManager::Release() {
  for (FXHGMesh& mesh : meshes_) {
    if (mesh.entity && system_) TLHG::HGCommandWriter::ReleaseEntity(system_->GetWriter(), mesh.entity);
    // Clearing the handle keeps a second Release from giving the same reference back twice.
    mesh.entity = 0;
  }
}

tl_uint32 FXHGGraphicsResourceManager::GetShaderSet(tl_int32 kind) {
  return kind >= 0 && kind < kFXHGShaderSetKinds ? shaderSets_[kind] : 0;
}

tl_uint32 FXHGGraphicsResourceManager::GetGroupMask(tl_int32 index) {
  return index >= 0 && index < 2 ? groupMasks_[index] : 0;
}

tl_int32 FXHGGraphicsResourceManager::BaseBlendKind(tl_int32 blendMode, tl_int32 stage) const {
  switch (blendMode) {
    case 0:
      return stage;
    case 2:
      return 1;
    case 3:
      return 4;
    case 4:
      return 2;
    case 5:
      return 3;
    default:
      return 0;
  }
}

tl_int32 FXHGGraphicsResourceManager::GetBlendKind(tl_int32 blendMode, tl_int32 stage) {
  return BaseBlendKind(blendMode, stage);
}

tl_uint32 FXHGGraphicsResourceManager::GetStageMask(tl_int32 blendMode, tl_int32 stage) {
  // Mode 0 passes the stage through as the kind, so stage 0 takes mask 0 and stage 2 takes mask 1.
  return GetBlendKind(blendMode, stage) != 0 ? stageMasks_[1] : stageMasks_[0];
}

tl_uint32 FXHGGraphicsResourceManager::GetDefaultStageMask(tl_int32 index) {
  return index >= 0 && index < 3 ? stageMasks_[index] : 0;
}

void FXHGGraphicsResourceManager::SetMesh(MeshSlot slot, tl_uint32 entity, tl_uint32 vertexCount,
                                          tl_uint32 indexCount) {
  meshes_[slot] = {entity, vertexCount, indexCount};
  if (entity && system_) TLHG::HGCommandWriter::AddRefEntity(system_->GetWriter(), entity);
}

}  // namespace ZE4VA
