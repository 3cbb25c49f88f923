// The game's ordering-table collector: the collector every game pass draws through.
//
// Draw entities go into depth buckets: list A for every stage but the translucent one
// (stage 24), list B for stage 24. List A draws the entity added last first within a
// bucket; list B keeps each bucket in descending depth, equal depths in add order. Both
// lists are walked front to back, or back to front for the stages of the collector's
// back-to-front mask. Effect entities (group mask 0x08, bit 7 ignored) go to the nested
// effects collector, which the translucent stage interleaves by depth with the models
// and stages 18 and 25 draw after them.
//
// While it draws, a collector can set the draw context's conditional-rendering mode
// (stage-state mode), a reflection clip plane at the factory's clip height (reflection
// mode) and a depth bias (depth-bias mode).
//
// Nodes come 32 to a block and the bucket arrays in one piece from the plan run's item
// buffer; nothing of them is freed one by one. Graphics thread only.
#pragma once

#include "ApplicationLibrary/ViviDizorera/HGDrawEntity.h"
#include "ApplicationLibrary/ViviDizorera/HGDrawEntityCollector.h"
#include "Math/MathTypes.h"

namespace NS_ZARN {

// The nested collector of an ordering-table collector (the effects collector).
class ZarnFxDrawEntityCollector : public TLHG::HGDrawEntityCollector {
 public:
  // Sorts the entries by depth (once per frame) and rewinds both ends.
  virtual void SortByDepth() = 0;
  // Draws, from the far end for the stages of its back-to-front mask, the entries at
  // that depth or farther, otherwise from the near end the entries at that depth or
  // nearer; stops at the first that does not qualify.
  virtual void DrawUntil(TLHG::HGDrawContext* context, tl_float32 depth) = 0;
};

class ZarnOTCollectorFactoryEntity;

class ZarnOTCollector : public TLHG::HGDrawEntityCollector {
  TL_DECLARE_RUNTIME_CLASS();

 public:
  static constexpr tl_uint32 kNodesPerBlock = 32;
  static constexpr tl_uint32 kTranslucentStage = 0x1000000u;

  struct Node {
    Node* next;
    TLHG::HGDrawEntity* entity;
    tl_uint32 parameter;
    tl_float32 key;
  };

  // The buckets of both lists and the first node block come from the item buffer; a
  // collector without its buckets takes nothing (traced). The nested collector is owned.
  ZarnOTCollector(const ZarnOTCollectorFactoryEntity& factory, TLHG::HGDrawEntityItemBuffer* frame,
                  TLHG::HGDrawEntityCollector* nested);
  // Destroys the nested collector through its heap.
  ~ZarnOTCollector() override;

  // The engine's collector operations, under the game's names.
  void SetCameraEntity(TLHG::HGCameraEntity* camera) override { BeginCollect(camera); }
  bool Collect(TLHG::HGDrawEntity* entity, tl_uint32 parameter) override { return AddEntity(entity, parameter); }
  void Draw(TLHG::HGDrawContext* context) override { DrawStage(context); }

  // Copies the camera's view matrix (the identity without a camera) and passes the call
  // on to the nested collector.
  void BeginCollect(TLHG::HGCameraEntity* camera);
  // True when taken (or dropped by the reflection filter); false for an effect entity
  // without a nested collector, and for a node the item buffer has no room for (traced).
  bool AddEntity(TLHG::HGDrawEntity* entity, tl_uint32 parameter);
  // Draws the list of the context's current stage.
  void DrawStage(TLHG::HGDrawContext* context);

  // The bucket of a depth key: clamped to [near, far], scaled in double precision and
  // rounded; near = far (or a count of 1) gives bucket 0.
  static tl_uint32 BucketOf(tl_float32 key, tl_float32 nearDepth, tl_float32 farDepth, tl_uint32 count);

  // The global reflection-objects switch (on at start): with it on a reflection-mode
  // collector keeps only entities marked for reflection passes.
  static bool IsReflectionObjectsOn();
  static void SetReflectionObjectsOn(bool on);

  // For checks.
  const Node* GetBucketA(tl_uint32 i) const { return bucketsA_ ? bucketsA_[i] : nullptr; }
  const Node* GetBucketB(tl_uint32 i) const { return bucketsB_ ? bucketsB_[i] : nullptr; }
  tl_uint32 GetBucketCount() const { return count_; }
  tl_uint32 GetNodesUsed() const { return used_; }
  const Node* GetCurrentBlock() const { return block_; }
  bool IsPrepassRequested() const { return prepass_ != 0; }
  const Mtx44& GetViewMatrix() const { return view_; }
  TLHG::HGDrawEntityCollector* GetNested() const { return nested_; }

 private:
  Node* NewNode();
  bool Insert(bool listB, TLHG::HGDrawEntity* entity, tl_uint32 parameter, tl_float32 key);
  // The variants: 0 plain, 1 interleaved, 2 hand-over.
  void DrawList(TLHG::HGDrawContext* context, tl_uint32 bit, int variant);

  tl_uint32 count_;
  tl_float32 near_;
  tl_float32 far_;
  tl_uint32 backToFront_;
  tl_uint8 stageStateMode_;
  tl_uint8 depthBiasMode_;
  tl_uint8 reflectionMode_;
  tl_float32 clipHeight_;
  TLHG::HGDrawEntityCollector* nested_;
  Mtx44 view_;
  Node** bucketsA_ = nullptr;
  Node** bucketsB_ = nullptr;
  Node* block_ = nullptr;
  tl_uint32 used_ = 0;
  TLHG::HGDrawEntityItemBuffer* frame_;
  tl_uint32 savedZWrite_ = 0;
  tl_uint8 prepass_ = 0;
};

class ZarnOTCollectorFactoryEntity : public TLHG::HGDrawEntityCollectorFactoryEntity {
  TL_DECLARE_RUNTIME_CLASS();

 public:
  ZarnOTCollectorFactoryEntity(TLHG::HGSystem* owner, tl_uint32 handle, tl_uint32 bucketCount, tl_float32 nearDepth,
                               tl_float32 farDepth, tl_uint32 backToFront, tl_uint8 stageStateMode,
                               tl_uint8 depthBiasMode, tl_uint8 reflectionMode, tl_uint32 nestedFactory);

  // 0x804A: one word, the clip-plane height; other kinds are not handled.
  bool ExecuteGameCommand(tl_uint32 code, TLHG::HGCommandReader* reader) override;
  // Asks the nested factory for its collector first; null when the heap has no room.
  TLHG::HGDrawEntityCollector* CreateCollector(TLHG::HGDrawEntityItemBuffer* buffer) override;

  tl_uint32 bucketCount;
  tl_float32 nearDepth;
  tl_float32 farDepth;
  tl_uint32 backToFrontMask;
  tl_uint8 stageStateMode;
  tl_uint8 depthBiasMode;
  tl_uint8 reflectionMode;
  tl_float32 clipHeight = 0.0f;
  TLHG::HGDrawEntityCollectorFactoryEntity* nested;
};

class ZarnOTCollectorFactoryEntitySeed : public TLHG::HGDrawEntityCollectorFactoryEntitySeed {
  TL_DECLARE_RUNTIME_CLASS();

 public:
  ZarnOTCollectorFactoryEntitySeed() {}
  ZarnOTCollectorFactoryEntitySeed(tl_uint32 count, tl_float32 nearValue, tl_float32 farValue, tl_uint32 backToFront,
                                   tl_uint8 stageState, tl_uint8 depthBias, tl_uint8 reflection, tl_uint32 nested)
      : bucketCount(count),
        nearDepth(nearValue),
        farDepth(farValue),
        backToFrontMask(backToFront),
        stageStateMode(stageState),
        depthBiasMode(depthBias),
        reflectionMode(reflection),
        nestedFactory(nested) {}
  TLHG::HGEntity* CreateEntity(TLHG::HGSystem* system, tl_uint32 handle) override;

  tl_uint32 bucketCount = 0;
  tl_float32 nearDepth = 0.0f;
  tl_float32 farDepth = 0.0f;
  tl_uint32 backToFrontMask = 0;
  tl_uint8 stageStateMode = 0;
  tl_uint8 depthBiasMode = 0;
  tl_uint8 reflectionMode = 0;
  tl_uint32 nestedFactory = 0;
};

// The game thread's record of a collector factory entity with the eight values in this
// order (as RecordGameSeed records: the handle even when the stream had no room; 0 without
// a system).
tl_uint32 CreateOTCollectorFactory(TLHG::HGSystem* system, tl_uint32 bucketCount, tl_float32 nearDepth,
                                   tl_float32 farDepth, tl_uint32 backToFrontMask, tl_uint8 stageStateMode,
                                   tl_uint8 depthBiasMode, tl_uint8 reflectionMode, tl_uint32 nested);

}  // namespace NS_ZARN
