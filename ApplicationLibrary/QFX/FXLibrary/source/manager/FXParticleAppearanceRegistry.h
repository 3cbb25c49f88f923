// The model-appearance registry: the particle appearance kinds the host registers at
// start-up under their type codes, each with four callbacks. A parameter block starts
// with its type code, by which the block's entry is found. Failures answer null or 0.
#pragma once

#include "ClassLibrary/Core/Kernel/TLTypes.h"

namespace TLKR {
class TLAllocator;
}

namespace QFX {

class FXClusterPart;
class FXParamSet;

typedef FXClusterPart* (*FXParticleBlockCreateFunc)(FXParamSet* params, TLKR::TLAllocator* heap);
typedef void* (*FXParticleCreateFunc)(const void* block, const void* resources, void* particle,
                                      TLKR::TLAllocator* heap);
typedef tl_uint32 (*FXParticleDescribeFunc)(const void* block, const void* source, tl_uint32 offset, tl_uint32* word1,
                                            tl_uint32* word2);
typedef tl_uint32 (*FXParticleHostCreateFunc)(const void* block, TLKR::TLAllocator* heap);

class FXParticleAppearanceRegistry {
 public:
  static FXParticleAppearanceRegistry& Get();
  // False when the map exists already or could not be made.
  bool Initialize(TLKR::TLAllocator* heap);
  void Finalize();
  bool IsInitialized() const { return map_ != nullptr; }

  struct Map;
  Map* map_ = nullptr;
  TLKR::TLAllocator* heap_ = nullptr;
};

bool FXRegisterParticleAppearance(tl_int32 code, FXParticleBlockCreateFunc createBlock, FXParticleCreateFunc create,
                                  FXParticleDescribeFunc describe, FXParticleHostCreateFunc createHost);
bool FXIsParticleAppearanceRegistered(tl_int32 code);
// True when the code is registered with a block builder.
bool FXParticleAppearanceBuildsBlocks(tl_int32 code);
FXClusterPart* FXCreateParticleAppearanceParamBlock(tl_int32 code, FXParamSet* params, TLKR::TLAllocator* heap);
void* FXCreateParticleAppearance(const void* block, const void* resources, void* particle, TLKR::TLAllocator* heap);
tl_uint32 FXDescribeParticleAppearanceResources(const void* block, const void* source, tl_uint32 offset,
                                                tl_uint32* word1, tl_uint32* word2);
tl_uint32 FXCreateParticleAppearanceHost(const void* block, TLKR::TLAllocator* heap);

}  // namespace QFX
