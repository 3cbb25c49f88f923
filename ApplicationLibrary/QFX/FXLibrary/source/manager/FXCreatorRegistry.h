// The object-creator registry: the code that builds cluster emitters, cluster movements
// and cluster appearances, found by the numeric type id an effect definition names.
// Every operation reports failure by false, null or 0; nothing panics.
#pragma once

#include "ClassLibrary/Core/Kernel/TLTypes.h"

namespace TLKR {
class TLAllocator;
}

namespace QFX {

class FXClusterPart;
class FXParamSet;

// Emitters.
typedef FXClusterPart* (*FXEmitterCreateFunc)(void* work, FXParamSet* overrides, TLKR::TLAllocator* heap);
typedef FXClusterPart* (*FXEmitterClusterCreateFunc)(const void* typeRecord, const void* clusterData,
                                                     TLKR::TLAllocator* heap);
// Movements.
typedef FXClusterPart* (*FXMovementCreateFunc)(FXParamSet* overrides, TLKR::TLAllocator* heap);
typedef FXClusterPart* (*FXMovementClusterCreateFunc)(const void* typeRecord, const void* clusterData,
                                                      TLKR::TLAllocator* heap);
// Appearances.
typedef FXClusterPart* (*FXObjectCreateFunc)(FXParamSet* overrides, void* work, TLKR::TLAllocator* heap);
typedef FXClusterPart* (*FXObjectClusterCreateFunc)(const void* typeRecord, const void* clusterData, const void* extra,
                                                    TLKR::TLAllocator* heap);
// With offset 0 and null states: the bytes the draw data needs; otherwise writes them.
typedef tl_uint32 (*FXObjectWriteDrawDataFunc)(const void* typeRecord, const void* drawSource, tl_uint32 offset,
                                               tl_uint32* state1, tl_uint32* state2);
typedef tl_uint32 (*FXObjectExtraQueryFunc)(const void* typeRecord, TLKR::TLAllocator* heap);

class FXCreatorRegistry {
 public:
  // The process-wide registry, made on first use under the singleton lock.
  static FXCreatorRegistry& GetInstance();

  // Makes the three maps on the heap; false when any exists already or one could not
  // be made (then none is kept).
  bool Initialize(TLKR::TLAllocator* heap);
  // Destroys the maps when all three exist; otherwise nothing.
  void Shutdown();
  bool IsInitialized() const;

  struct EmitterMap;
  struct MovementMap;
  struct ObjectMap;
  EmitterMap* emitters_ = nullptr;
  MovementMap* movements_ = nullptr;
  ObjectMap* objects_ = nullptr;
  TLKR::TLAllocator* heap_ = nullptr;
};

bool FXRegisterEmitterCreator(tl_int32 id, FXEmitterCreateFunc create, FXEmitterClusterCreateFunc createCluster);
bool FXRegisterMovementCreator(tl_int32 id, FXMovementCreateFunc create, FXMovementClusterCreateFunc createCluster);
bool FXRegisterObjectCreator(tl_int32 id, FXObjectCreateFunc create, FXObjectClusterCreateFunc createCluster,
                             FXObjectWriteDrawDataFunc writeDrawData, FXObjectExtraQueryFunc extraQuery);

bool FXIsEmitterType(tl_int32 id);
bool FXIsMovementType(tl_int32 id);
bool FXIsObjectType(tl_int32 id);

FXClusterPart* FXCreateEmitter(void* work, tl_int32 id, FXParamSet* overrides, TLKR::TLAllocator* heap);
FXClusterPart* FXCreateMovement(tl_int32 id, FXParamSet* overrides, TLKR::TLAllocator* heap);
FXClusterPart* FXCreateObject(tl_int32 id, FXParamSet* overrides, void* work, TLKR::TLAllocator* heap);
// The id is the type record's first word.
FXClusterPart* FXCreateClusterEmitter(const void* typeRecord, const void* clusterData, TLKR::TLAllocator* heap);
FXClusterPart* FXCreateClusterMovement(const void* typeRecord, const void* clusterData, TLKR::TLAllocator* heap);
FXClusterPart* FXCreateClusterObject(const void* typeRecord, const void* clusterData, const void* extra,
                                     TLKR::TLAllocator* heap);
tl_uint32 FXWriteObjectDrawData(const void* typeRecord, const void* drawSource, tl_uint32 offset, tl_uint32* state1,
                                tl_uint32* state2);
tl_uint32 FXQueryObjectExtra(const void* typeRecord, TLKR::TLAllocator* heap);

}  // namespace QFX
