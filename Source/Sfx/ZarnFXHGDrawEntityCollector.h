// The game's effect collector and its factory. The collector keys every effect draw
// entity a pass routes to it by its view-space depth plus the entity's bias, sorts once
// (ascending; equal keys in no defined order) and draws either by itself or interleaved
// with the ordering table's entries through the merged drain. Passes whose flags share a
// bit with the collector mask (the three effect stages) draw far to near, others near
// to far. As the ordering-table collector's nested collector it is that table's effects
// collector: SortByDepth begins the merged drain, DrawUntil drains to a depth. Graphics
// thread only.
#pragma once

#include "ApplicationLibrary/QFX/ZE4VA/Source/FXHGDrawEntityCollectorFactoryEntity.h"
#include "Source/DrawRender/ZarnOTCollector.h"

namespace NS_ZARN {

class alignas(128) ZarnFXHGDrawEntityCollector : public ZE4VA::FXHGDrawEntityCollector,
                                                  public ZarnFxDrawEntityCollector {
  TL_DECLARE_RUNTIME_CLASS();

 public:
  ZarnFXHGDrawEntityCollector(ZE4VA::FXHGCollectorContent* content, tl_uint32 mask);

  // The camera's view matrix and position (the translation row of its world matrix).
  void SetCameraEntity(TLHG::HGCameraEntity* camera) override;
  // Files (key, entity, kind). A full vector doubles its room first; false when it cannot.
  // Kind 18 asks the entity's bounds for the depth; every other kind keys by the effect
  // entity's sort centre and bias (an entity of another class by its bounds as well).
  bool Collect(TLHG::HGDrawEntity* entity, tl_uint32 kind) override;
  void Draw(TLHG::HGDrawContext* context) override;

  // For the ordering table: sorts (once), sets the cursors, returns the entry count.
  tl_uint32 BeginMergedDrain();
  // Draws the entries on the pass's side of the threshold; a NaN key is skipped. True
  // when no entries remain.
  bool DrainTo(TLHG::HGDrawContext* context, tl_float32 threshold);
  // The ordering table's names of the two.
  void SortByDepth() override { BeginMergedDrain(); }
  void DrawUntil(TLHG::HGDrawContext* context, tl_float32 depth) override { DrainTo(context, depth); }

  const tl_float32* GetCameraPosition() const { return cameraPosition_; }
  // Since the program started, over every game collector: the effect draw entities
  // collected (the program's report reads it on the main thread).
  static tl_uint32 GetCollectedCount();

  // The key of a world position under a row-vector view matrix, each partial sum rounded
  // to float: ((m22 z + m32) + m12 y) + m02 x + bias.
  static tl_float32 DepthKey(const tl_float32 view[16], const tl_float32 position[4], tl_float32 bias);

 private:
  void SortOnce();
  bool Descending(const TLHG::HGDrawContext* context) const;

  tl_float32 cameraPosition_[4] = {0, 0, 0, 1};
  tl_size forward_ = 0, forwardEnd_ = 0, backward_ = 0, backwardEnd_ = 0;
};

class ZarnFXHGDrawEntityCollectorFactoryEntity : public ZE4VA::FXHGDrawEntityCollectorFactoryEntity {
  TL_DECLARE_RUNTIME_CLASS();

 public:
  using ZE4VA::FXHGDrawEntityCollectorFactoryEntity::FXHGDrawEntityCollectorFactoryEntity;
  // 0x8028 and 0x8029 as the base; 0x804A accepted and ignored; others not handled.
  bool ExecuteGameCommand(tl_uint32 code, TLHG::HGCommandReader* reader) override;
  // The next content vector, and a game collector over it (null when it cannot be had).
  TLHG::HGDrawEntityCollector* CreateCollector(TLHG::HGDrawEntityItemBuffer* buffer) override;
  // Since the program started, over every factory: the collectors handed out.
  static tl_uint32 GetMadeCount();
};

}  // namespace NS_ZARN
