// Pieces the binders of one serializer run share: the nesting depth, the binders that
// reference reads created (released when the run ends) and the debugger's block layout.
#pragma once

#include <vector>

#include "ApplicationLibrary/QFX/FXLibrary/Include/QFX/Serializer/FXSerializable.h"
#include "ClassLibrary/Core/Kernel/Memory/TLStdAllocator.h"

namespace QFX {

// The debugger's resource block: four offsets and four counts before the ids.
constexpr tl_uint32 FXResourceBlockHeaderBytes = 32;

// One level of nesting for the length of a scope; past kFXMostSerializedDepth the load
// fails.
class FXDepthScope {
 public:
  explicit FXDepthScope(TLSZ::TLArchive& archive);
  ~FXDepthScope();
  FXDepthScope(const FXDepthScope&) = delete;
  FXDepthScope& operator=(const FXDepthScope&) = delete;
};

// Marks an effect binder as being read for the length of a scope.
class FXReadingScope {
 public:
  explicit FXReadingScope(FXSerializableEffect& binder) : binder_(binder) { binder_.reading = true; }
  ~FXReadingScope() { binder_.reading = false; }
  FXReadingScope(const FXReadingScope&) = delete;
  FXReadingScope& operator=(const FXReadingScope&) = delete;

 private:
  FXSerializableEffect& binder_;
};

// The binders created by the reference reads of one run. When the run ends, a binder's
// definition that no collection took is deleted, then every binder.
class FXSerializerRun {
 public:
  explicit FXSerializerRun(TLKR::TLAllocator* heap);
  ~FXSerializerRun();
  FXSerializerRun(const FXSerializerRun&) = delete;
  FXSerializerRun& operator=(const FXSerializerRun&) = delete;

  TLKR::TLAllocator* heap;
  std::vector<FXSerializableEffect*, TLKR::TLStdAllocator<FXSerializableEffect*>> created;
  FXSerializerRun* previous;
};

// Reads one entry of a collection's list: null for a null reference; an entry read
// before under the same id only when the same collection read it and it is complete;
// a new binder (kept by the run) for a new id. Only "FXSerializableEffect" (or a
// class derived from it) is read; a class name the registry does not know is read as
// an unbound effect binder; any other class fails the load.
FXSerializableEffect* FXReadEffectReference(TLSZ::TLIArchive& archive, const void* collection);

}  // namespace QFX
