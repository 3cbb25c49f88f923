// Draw entities, scenes and factories.
//
// A draw entity is what a scene holds and a collector draws. It carries a stage mask and
// a group mask; a pass offers it to a collector only when both share a bit with the
// collector's own masks. During a plan run each scene hands its entities a selector
// (HGDrawEntitySelector); each entity tests its bounds with it and offers itself to the
// collectors that accept it, which call its Draw later.
//
// Scenes hold their entities by reference: code 56 adds one (one reference per entry),
// code 57 removes every entry of an entity (one reference given back per entry removed).
//
// Factory entities make the per-run objects a plan names: draw contexts and collectors.
#pragma once

#include "ApplicationLibrary/ViviDizorera/HGEntity.h"

namespace TLGR {
class TLDrawDevice;
}

namespace TLHG {

class HGDrawContext;
class HGDrawEntityCollector;
class HGDrawEntityItemBuffer;
class HGDrawEntitySelector;
class HGRegion;

class HGDrawEntity : public HGEntity {
  TL_DECLARE_RUNTIME_CLASS();

 public:
  HGDrawEntity(HGSystem* owner, tl_uint32 handle, tl_uint32 stageMask, tl_uint32 groupMask)
      : HGEntity(owner, handle), stageMask_(stageMask), groupMask_(groupMask) {}

  // The entity's bounds; here the shared default region (never culled, depth 0).
  virtual HGRegion* GetBounds();
  // Offers the entity to the selector's collectors; nothing here.
  virtual void OfferTo(HGDrawEntitySelector* selector);
  // Called by a collector for each item the entity registered, with its value; nothing
  // here.
  virtual void Draw(HGDrawContext* context, tl_uint32 value);
  // The entity's 128-bit draw-group mask (four words); here the system's default, every
  // bit set.
  virtual void GetDrawGroupMask(tl_uint32 out[4]);

  tl_uint32 GetStageMask() const { return stageMask_; }
  tl_uint32 GetGroupMask() const { return groupMask_; }
  // A scene may mark the entities it holds (the effects' block scenes give theirs 8).
  void SetGroupMask(tl_uint32 mask) { groupMask_ = mask; }

 protected:
  void SetStageMask(tl_uint32 mask) { stageMask_ = mask; }

 private:
  tl_uint32 stageMask_;
  tl_uint32 groupMask_;
};

class HGDrawEntitySeed : public HGEntitySeed {
  TL_DECLARE_RUNTIME_CLASS();

 public:
  HGDrawEntitySeed() {}
  HGDrawEntitySeed(tl_uint32 stage, tl_uint32 group) : stageMask(stage), groupMask(group) {}
  HGEntity* CreateEntity(HGSystem* system, tl_uint32 handle) override;

  tl_uint32 stageMask = 0;
  tl_uint32 groupMask = 0;
};

// A draw entity that stands for a region in a scene.
class HGRegionEntity : public HGDrawEntity {
  TL_DECLARE_RUNTIME_CLASS();

 public:
  using HGDrawEntity::HGDrawEntity;
};

class HGRegionEntitySeed : public HGDrawEntitySeed {
  TL_DECLARE_RUNTIME_CLASS();

 public:
  using HGDrawEntitySeed::HGDrawEntitySeed;
  HGEntity* CreateEntity(HGSystem* system, tl_uint32 handle) override;
};

// A draw entity holding draw entities. Codes 55 (ClearEntities), 56 (AddEntity, u32
// handle) and 57 (RemoveEntity, u32 handle); other codes go to the base.
class HGSceneEntity : public HGRegionEntity {
  TL_DECLARE_RUNTIME_CLASS();

 public:
  using HGRegionEntity::HGRegionEntity;

  bool ExecuteCommand(tl_uint32 code, HGCommandReader* reader) override;
  // Nothing here.
  virtual void ClearEntities();
  virtual void AddEntity(tl_uint32 handle) = 0;
  virtual void RemoveEntity(tl_uint32 handle) = 0;
};

class HGSceneEntitySeed : public HGRegionEntitySeed {
  TL_DECLARE_RUNTIME_CLASS();

 public:
  using HGRegionEntitySeed::HGRegionEntitySeed;
};

// A scene that offers its entities in the order they were added. Code 55 leaves the
// list as it is (ClearEntities stays empty).
class HGAddOrderSceneEntity : public HGSceneEntity {
  TL_DECLARE_RUNTIME_CLASS();

 public:
  // The list's nodes come from the system's heap, which must be able to serve
  // containers ("Tried to create container with incompatible heap." otherwise).
  HGAddOrderSceneEntity(HGSystem* owner, tl_uint32 handle, tl_uint32 stageMask, tl_uint32 groupMask);
  // Gives back one reference per list entry.
  ~HGAddOrderSceneEntity() override;

  // For each listed entity in list order: the selector's per-entity state is reset,
  // then the entity's OfferTo.
  void OfferTo(HGDrawEntitySelector* selector) override;
  // Takes one reference on the draw entity of the handle and appends it. A handle
  // without a live draw entity, or a node the heap cannot give, adds nothing (traced).
  void AddEntity(tl_uint32 handle) override;
  // Removes every entry of the entity, giving back one reference per entry removed.
  void RemoveEntity(tl_uint32 handle) override;

  // The listed entities in list order (for checks): count and entity i.
  tl_uint32 GetEntityCount() const { return count_; }
  HGDrawEntity* GetEntityAt(tl_uint32 index) const;

 protected:
  // Calls f(entity) for each listed entity in list order (for scenes that offer their
  // list their own way).
  template <class F>
  void ForEachListed(F&& f) const {
    for (const Node* node = head_; node; node = node->next) f(node->entity);
  }

 private:
  struct Node {
    Node* prev;
    Node* next;
    HGDrawEntity* entity;
  };
  // Unlinks and frees the node; returns the next one.
  Node* Erase(Node* node);

  TLKR::TLAllocator* heap_;
  Node* head_ = nullptr;
  Node* tail_ = nullptr;
  tl_uint32 count_ = 0;
};

class HGAddOrderSceneEntitySeed : public HGSceneEntitySeed {
  TL_DECLARE_RUNTIME_CLASS();

 public:
  using HGSceneEntitySeed::HGSceneEntitySeed;
  HGEntity* CreateEntity(HGSystem* system, tl_uint32 handle) override;
};

// ---------------------------------------------------------------------------------------
// Factories

class HGFactoryEntity : public HGEntity {
  TL_DECLARE_RUNTIME_CLASS();

 public:
  using HGEntity::HGEntity;
};

class HGFactoryEntitySeed : public HGEntitySeed {
  TL_DECLARE_RUNTIME_CLASS();

 public:
  HGEntity* CreateEntity(HGSystem* system, tl_uint32 handle) override;
};

// Makes the draw context of a plan run (AddDrawContextFactory).
class HGDrawContextFactoryEntity : public HGFactoryEntity {
  TL_DECLARE_RUNTIME_CLASS();

 public:
  using HGFactoryEntity::HGFactoryEntity;
  // A draw context over the device from the system's heap (alignment 128); null when
  // the heap gives none.
  virtual HGDrawContext* CreateDrawContext(TLGR::TLDrawDevice* device);
};

class HGDrawContextFactoryEntitySeed : public HGFactoryEntitySeed {
  TL_DECLARE_RUNTIME_CLASS();

 public:
  HGEntity* CreateEntity(HGSystem* system, tl_uint32 handle) override;
};

// Makes the collector of a scene node (AddCollectorFactory). Collectors come from the
// system's heap (alignment 128); their items from the run's item buffer.
class HGDrawEntityCollectorFactoryEntity : public HGFactoryEntity {
  TL_DECLARE_RUNTIME_CLASS();

 public:
  using HGFactoryEntity::HGFactoryEntity;
  // Null when the heap gives no memory.
  virtual HGDrawEntityCollector* CreateCollector(HGDrawEntityItemBuffer* buffer) = 0;
};

class HGDrawEntityCollectorFactoryEntitySeed : public HGFactoryEntitySeed {
  TL_DECLARE_RUNTIME_CLASS();
};

class HGDrawEntityAddOrderCollectorFactoryEntity : public HGDrawEntityCollectorFactoryEntity {
  TL_DECLARE_RUNTIME_CLASS();

 public:
  using HGDrawEntityCollectorFactoryEntity::HGDrawEntityCollectorFactoryEntity;
  HGDrawEntityCollector* CreateCollector(HGDrawEntityItemBuffer* buffer) override;
};

class HGDrawEntityRegionTreeCollectorFactoryEntity : public HGDrawEntityCollectorFactoryEntity {
  TL_DECLARE_RUNTIME_CLASS();

 public:
  using HGDrawEntityCollectorFactoryEntity::HGDrawEntityCollectorFactoryEntity;
  // The collector clones its regions into the system's heap.
  HGDrawEntityCollector* CreateCollector(HGDrawEntityItemBuffer* buffer) override;
};

class HGDrawEntityOrderingTableCollectorFactoryEntity : public HGDrawEntityCollectorFactoryEntity {
  TL_DECLARE_RUNTIME_CLASS();

 public:
  HGDrawEntityOrderingTableCollectorFactoryEntity(HGSystem* owner, tl_uint32 handle, tl_uint32 bucketCount,
                                                  tl_float32 nearDepth, tl_float32 farDepth)
      : HGDrawEntityCollectorFactoryEntity(owner, handle),
        bucketCount_(bucketCount),
        near_(nearDepth),
        far_(farDepth) {}
  // A collector with bucketCount empty buckets (the array from the system's heap).
  HGDrawEntityCollector* CreateCollector(HGDrawEntityItemBuffer* buffer) override;

  tl_uint32 GetBucketCount() const { return bucketCount_; }
  tl_float32 GetNear() const { return near_; }
  tl_float32 GetFar() const { return far_; }

 private:
  tl_uint32 bucketCount_;
  tl_float32 near_;
  tl_float32 far_;
};

class HGDrawEntityAddOrderCollectorFactoryEntitySeed : public HGDrawEntityCollectorFactoryEntitySeed {
  TL_DECLARE_RUNTIME_CLASS();

 public:
  HGEntity* CreateEntity(HGSystem* system, tl_uint32 handle) override;
};

class HGDrawEntityRegionTreeCollectorFactoryEntitySeed : public HGDrawEntityCollectorFactoryEntitySeed {
  TL_DECLARE_RUNTIME_CLASS();

 public:
  HGEntity* CreateEntity(HGSystem* system, tl_uint32 handle) override;
};

class HGDrawEntityOrderingTableCollectorFactoryEntitySeed : public HGDrawEntityCollectorFactoryEntitySeed {
  TL_DECLARE_RUNTIME_CLASS();

 public:
  HGDrawEntityOrderingTableCollectorFactoryEntitySeed() {}
  HGDrawEntityOrderingTableCollectorFactoryEntitySeed(tl_uint32 count, tl_float32 nearValue, tl_float32 farValue)
      : bucketCount(count), nearDepth(nearValue), farDepth(farValue) {}
  HGEntity* CreateEntity(HGSystem* system, tl_uint32 handle) override;

  tl_uint32 bucketCount = 0;
  tl_float32 nearDepth = 0.0f;
  tl_float32 farDepth = 0.0f;
};

}  // namespace TLHG
