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
struct FXUpdateInfo;

// Where an appearance host sends what it computed: the effect instance's draw entity
// (the instance host writes the code word and the bytes as one parameter-block command).
class FXAppearanceHostSink {
 public:
  virtual void SendBytes(tl_uint32 code, const void* data, tl_uint32 size) = 0;

 protected:
  ~FXAppearanceHostSink() {}
};

// The game thread's companion of one effect instance's appearance (a model's skeletal
// animation): made by its kind's host creator when the instance host sends the
// appearance, updated with the instance's frame record (which it may move) before that is
// sent, destroyed through its virtual destructor and its memory returned to the heap it
// was made on when the instance host is reset.
class FXAppearanceHost {
 public:
  virtual ~FXAppearanceHost() {}
  virtual void Update(FXAppearanceHostSink* host, FXUpdateInfo* frame) = 0;
};

typedef FXClusterPart* (*FXParticleBlockCreateFunc)(FXParamSet* params, TLKR::TLAllocator* heap);
typedef void* (*FXParticleCreateFunc)(const void* block, const void* resources, void* particle,
                                      TLKR::TLAllocator* heap);
typedef tl_uint32 (*FXParticleDescribeFunc)(const void* block, const void* source, tl_uint32 offset, tl_uint32* word1,
                                            tl_uint32* word2);
typedef FXAppearanceHost* (*FXParticleHostCreateFunc)(const void* block, TLKR::TLAllocator* heap);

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
// The block's host (null without a host creator or when it makes none).
FXAppearanceHost* FXCreateParticleAppearanceHost(const void* block, TLKR::TLAllocator* heap);

}  // namespace QFX
