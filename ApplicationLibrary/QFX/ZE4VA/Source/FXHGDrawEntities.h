// The effect draw entities: one per particle appearance (FXHGParticleDrawEntity, draw
// kind 3) or per cluster (FXHGClusterDrawEntity, kind 5) of an effect instance. Each owns
// a draw group of the effects library, which owns the appearance's draw object; the
// entity is visible at creation, keeps its region (the draw group's box) and reaches the
// effect collectors through the scene's selector.
//
// Game commands (payload words at multiples of 4, pointers in 8-byte slots, blocks
// described as aligned at 16): 0x8001 one word, visible = word != 0; with a draw group
// only: 0x802E (appearance parameters, record size n, n bytes, stage mask, group mask)
// replaces the draw object and, when that succeeded, the masks; 0x802F (a 128-byte
// transform record) moves the draw group and copies its box into the region; 0x8030 (a
// float, particles) the time value; 0x8031 (pointer, size n, n bytes) a parameter block;
// 0x802C / 0x802D (a pointer, clusters) a new emitter / movement. A payload shorter than
// its command needs changes nothing. Graphics thread only.
#pragma once

#include "ApplicationLibrary/QFX/ZE4VA/Source/FXHGAppearanceDraw.h"
#include "ApplicationLibrary/QFX/ZE4VA/Source/FXHGDrawEntity.h"
#include "ApplicationLibrary/ViviDizorera/HGRegion.h"
#include "Math/MathTypes.h"

namespace TLKR {
class TLAllocator;
}
namespace TLHG {
class HGCommandWriter;
}

namespace ZE4VA {

enum : tl_uint32 {
  kFXHGCmdClusterEmitter = 0x802C,
  kFXHGCmdClusterMovement = 0x802D,
  kFXHGCmdAppearance = 0x802E,
  kFXHGCmdTransform = 0x802F,
  kFXHGCmdTime = 0x8030,
  kFXHGCmdDrawParameterBlock = 0x8031,
};

// What the entities need of the effects library's draw groups.
class FXHGDrawGroup {
 public:
  // Gives the group's memory back (the group frees itself on the heap it came from).
  virtual void Destroy() = 0;
  // Destroys the previous draw object and makes one through the appearance registry's
  // create callback over the parameters and the resource record; false when none could
  // be made.
  virtual bool ReplaceDrawObject(const void* appearance, const void* record, tl_uint32 recordSize) = 0;
  virtual void ApplyTransform(const tl_uint8* record) = 0;
  virtual void GetBounds(Vec4* minimum, Vec4* maximum) const = 0;
  // The translation of the current transform (x, y, z) and the appearance's sort bias.
  virtual void GetTranslation(tl_float32 out[3]) const = 0;
  virtual tl_float32 GetSortBias() const = 0;
  // Evaluates the frame's values and has the draw object draw with the arguments.
  virtual void Draw(const FXHGDrawArguments& args) = 0;
  virtual void SetTime(tl_float32) {}
  virtual void PassParameterBlock(const void*, const void*, tl_uint32) {}
  virtual void ReplaceEmitter(const void*) {}
  virtual void ReplaceMovement(const void*) {}

 protected:
  ~FXHGDrawGroup() {}
};

// What a draw group is asked for (cluster data and the cluster flag for clusters only).
struct FXHGDrawGroupRequest {
  bool cluster;
  void* instance;
  const void* appearance;
  const void* clusterData;
  tl_float32 startValue;
  TLKR::TLAllocator* heap;
  // The system whose entity table the appearance records' handles are in.
  TLHG::HGSystem* system;
};
// The effects library installs its maker of draw groups; without one (or when it answers
// null) an entity exists without a draw group and draws nothing.
typedef FXHGDrawGroup* (*FXHGDrawGroupMaker)(const FXHGDrawGroupRequest& request);
void FXHGSetDrawGroupMaker(FXHGDrawGroupMaker maker);
// Limits the maker to the entities of one HG system (null: every system's); another
// system's entities then get no draw group.
void FXHGSetDrawGroupSystem(const TLHG::HGSystem* system);
// Adds a system to those the maker serves, or takes it out (the maker then stays limited:
// with none left it serves no system). False when kFXHGDrawGroupSystems are served already.
constexpr int kFXHGDrawGroupSystems = 4;
bool FXHGServeDrawGroupSystem(const TLHG::HGSystem* system, bool served);
// Whether the maker serves the system's entities.
bool FXHGServesDrawGroupSystem(const TLHG::HGSystem* system);

// The game thread's writers of those commands, in the layout the entities read.
void FXHGWriteAppearance(TLHG::HGCommandWriter* writer, tl_uint32 entity, const void* appearance, const void* record,
                         tl_uint32 recordSize, tl_uint32 stageMask, tl_uint32 groupMask);
void FXHGWriteTransform(TLHG::HGCommandWriter* writer, tl_uint32 entity, const void* record128);
void FXHGWriteClusterEmitter(TLHG::HGCommandWriter* writer, tl_uint32 entity, const void* definition);
void FXHGWriteClusterMovement(TLHG::HGCommandWriter* writer, tl_uint32 entity, const void* definition);

// The common part of both kinds.
class FXHGGroupDrawEntity : public FXHGDrawEntity {
  TL_DECLARE_RUNTIME_CLASS();

 public:
  FXHGGroupDrawEntity(TLHG::HGSystem* owner, tl_uint32 handle, tl_uint32 stageMask, tl_uint32 groupMask,
                      void* ownerObject, const FXHGDrawGroupRequest& request);
  ~FXHGGroupDrawEntity() override;

  bool ExecuteGameCommand(tl_uint32 code, TLHG::HGCommandReader* reader) override;
  TLHG::HGRegion* GetBounds() override { return &region_; }
  // Nothing without a draw group or while hidden; else the region against the culling
  // frustums and the offer, with the draw kind, to the matching collectors.
  void OfferTo(TLHG::HGDrawEntitySelector* selector) override;
  void Draw(TLHG::HGDrawContext* context, tl_uint32 kind) override;
  // With a draw group its translation (x, y, z, 0) and sort bias; else (0, 0, 0, 1), 0.
  void GetSortCenter(tl_float32 position[4], tl_float32* bias) override;

  bool IsVisible() const { return visible_; }
  FXHGDrawGroup* GetDrawGroup() const { return group_; }
  void* GetOwnerObject() const { return ownerObject_; }

 private:
  bool visible_ = true;
  void* ownerObject_;
  FXHGDrawGroup* group_ = nullptr;
  TLHG::HGAabb region_;
};

class FXHGParticleDrawEntity : public FXHGGroupDrawEntity {
  TL_DECLARE_RUNTIME_CLASS();

 public:
  using FXHGGroupDrawEntity::FXHGGroupDrawEntity;
  tl_uint32 GetDrawKind() const override { return kFXHGDrawKindParticle; }
};

class FXHGClusterDrawEntity : public FXHGGroupDrawEntity {
  TL_DECLARE_RUNTIME_CLASS();

 public:
  using FXHGGroupDrawEntity::FXHGGroupDrawEntity;
  tl_uint32 GetDrawKind() const override { return kFXHGDrawKindCluster; }
};

class FXHGParticleDrawEntitySeed : public TLHG::HGDrawEntitySeed {
  TL_DECLARE_RUNTIME_CLASS();

 public:
  FXHGParticleDrawEntitySeed(void* owner, void* instance, const void* appearance, tl_float32 start)
      : HGDrawEntitySeed(0, 0xFFFFFFFFu), owner(owner), instance(instance), appearance(appearance), startValue(start) {}
  TLHG::HGEntity* CreateEntity(TLHG::HGSystem* system, tl_uint32 handle) override;

  void* owner;
  void* instance;
  const void* appearance;
  tl_float32 startValue;
};

class FXHGClusterDrawEntitySeed : public TLHG::HGDrawEntitySeed {
  TL_DECLARE_RUNTIME_CLASS();

 public:
  FXHGClusterDrawEntitySeed(void* owner, void* instance, const void* appearance, const void* clusterData,
                            tl_float32 start)
      : HGDrawEntitySeed(0, 0xFFFFFFFFu),
        owner(owner),
        instance(instance),
        appearance(appearance),
        clusterData(clusterData),
        startValue(start) {}
  TLHG::HGEntity* CreateEntity(TLHG::HGSystem* system, tl_uint32 handle) override;

  void* owner;
  void* instance;
  const void* appearance;
  const void* clusterData;
  tl_float32 startValue;
};

}  // namespace ZE4VA
