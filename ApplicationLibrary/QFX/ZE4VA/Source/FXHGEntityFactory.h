// The entity factory of the effects binding: the HG system whose command writer receives
// the create commands, and the seeds of the effect layer's own entities. Factories own
// nothing; callers build one on the stack for a creation.
#pragma once

#include "ApplicationLibrary/ViviDizorera/HGCommandStream.h"
#include "ApplicationLibrary/ViviDizorera/HGDrawEntity.h"
#include "ApplicationLibrary/ViviDizorera/HGEntityManager.h"
#include "ApplicationLibrary/ViviDizorera/HGSystem.h"
#include "ClassLibrary/Core/Reflection/TLReflection.h"

namespace ZE4VA {

// The game commands of the effect layer's entities.
enum : tl_uint32 {
  kFXHGCmdSetVisible = 0x8001,
  kFXHGCmdSceneMatrix = 0x8005,
  kFXHGCmdParameterBlock = 0x8025,
  kFXHGCmdAnimatedValues = 0x8027,
  kFXHGCmdSceneFlags = 0x802A,
};

// An instance record's draw parameters as the scene entity keeps them on the graphics
// thread: a parameter block and its size, a reference count, and four animated values.
// The blocks come from the effects library's small-object heap.
struct FXHGDrawParameterSlot {
  void* block = nullptr;
  tl_uint32 size = 0;
  tl_uint32 referenceCount = 0;
  tl_float32* values = nullptr;
};
// Gives the slot's blocks back to the small-object heap and clears them.
void FXHGReleaseDrawParameterSlot(FXHGDrawParameterSlot* slot);

// The scene the effects manager's instances are added to: an add-order scene of the
// effect layer, which also fills the instance records' draw-parameter slots.
// 0x8005 (a 4x4 matrix) changes nothing; 0x8025 (slot, size, bytes) replaces the slot's
// block with a copy of the bytes (size 0: none); 0x8027 (slot, four floats) replaces its
// values; 0x802A (a word) sets the scene flags. A payload shorter than its command needs
// is ignored; a null slot changes nothing.
class FXHGAddOrderSceneEntity : public TLHG::HGAddOrderSceneEntity {
  TL_DECLARE_RUNTIME_CLASS();

 public:
  using TLHG::HGAddOrderSceneEntity::HGAddOrderSceneEntity;
  bool ExecuteGameCommand(tl_uint32 code, TLHG::HGCommandReader* reader) override;
  tl_uint32 GetSceneFlags() const { return sceneFlags_; }

 private:
  tl_uint32 sceneFlags_ = 0;
  tl_uint8 reserved_[32] = {};
};

// The game thread's writers of those commands (pointers take a full 8-byte field at a
// multiple of 8, matrices start at a multiple of 16).
void SetFxSceneMatrix(TLHG::HGCommandWriter* writer, tl_uint32 scene, const tl_float32 matrix[16]);
void SendFxParameterBlock(TLHG::HGCommandWriter* writer, tl_uint32 scene, FXHGDrawParameterSlot* slot,
                          const void* bytes, tl_uint32 size);
void SendFxAnimatedValues(TLHG::HGCommandWriter* writer, tl_uint32 scene, FXHGDrawParameterSlot* slot,
                          const tl_float32 values[4]);
void SetFxSceneFlags(TLHG::HGCommandWriter* writer, tl_uint32 scene, tl_uint32 flags);

class FXHGAddOrderSceneEntitySeed : public TLHG::HGAddOrderSceneEntitySeed {
  TL_DECLARE_RUNTIME_CLASS();

 public:
  using TLHG::HGAddOrderSceneEntitySeed::HGAddOrderSceneEntitySeed;
  TLHG::HGEntity* CreateEntity(TLHG::HGSystem* system, tl_uint32 handle) override;
};

class FXHGEntityFactory {
  TL_DECLARE_RUNTIME_CLASS();

 public:
  explicit FXHGEntityFactory(TLHG::HGSystem* system) : system_(system) {}
  virtual ~FXHGEntityFactory();
  TLHG::HGSystem* GetSystem() const { return system_; }

  // An add-order scene of the effect layer: stage mask 0, every group.
  virtual tl_uint32 CreateAddOrderSceneEntity();
  // The graphics thread's force manager (no fields, no wind until its commands come).
  tl_uint32 CreateForceManagerEntity();
  // The collector factory of the effect passes; every collector gets the mask.
  tl_uint32 CreateCollectorFactoryEntity(tl_uint32 collectorMask);
  // Vertex data of one stream (and an index buffer, or null): each buffer gets one
  // reference for the entity. 0 without a system.
  tl_uint32 CreateVertexEntity(TLGR::TLVertexBuffer* buffer, tl_uint32 stride, TLGR::TLIndexBuffer* indices);

 protected:
  // A new handle and the create command of a seed made from the arguments; 0 (and no
  // command) without a system.
  template <class Seed, class... Args>
  tl_uint32 CreateFromSeed(Args&&... args) {
    if (!system_) return 0;
    constexpr tl_size alignment = alignof(Seed) > 8 ? 16 : 8;
    const tl_uint32 handle = ReserveHandle(sizeof(Seed), alignment);
    if (!handle) return 0;
    system_->GetWriter()->CreateSeed<Seed>(handle, static_cast<Args&&>(args)...);
    return handle;
  }

  // A handle for a seed of that size whose create packet fits the frame's stream; 0 (and
  // no handle kept) when there is none or no room.
  tl_uint32 ReserveHandle(tl_size bytes, tl_size alignment);

  TLHG::HGSystem* system_;
};

}  // namespace ZE4VA
