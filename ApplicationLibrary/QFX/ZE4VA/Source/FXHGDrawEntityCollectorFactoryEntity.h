// The HG entity that the draw plan asks, for each pass that draws effects, for a
// collector: one FXHGDrawEntityCollector per pass, each over a content vector of its own.
// The vectors stay from frame to frame (room for 50 entries from their first use), so a
// steady scene allocates nothing: 0x8029 (sent at every frame's start) releases the
// vectors no pass used in the frame before, 0x8028 releases them all.
#pragma once

#include <vector>

#include "ApplicationLibrary/ViviDizorera/HGDrawEntity.h"
#include "ApplicationLibrary/ViviDizorera/HGDrawEntityCollector.h"
#include "ClassLibrary/Core/Kernel/Memory/TLStdAllocator.h"

namespace ZE4VA {

enum : tl_uint32 {
  kFXHGCmdResetCollectors = 0x8028,
  kFXHGCmdTrimCollectors = 0x8029,
};

// One collected draw entity: the entity, its draw kind and its sort key.
struct FXHGCollectorEntry {
  TLHG::HGDrawEntity* entity;
  tl_uint32 drawKind;
  tl_float32 key;
};
typedef std::vector<FXHGCollectorEntry, TLKR::TLStdAllocator<FXHGCollectorEntry>> FXHGCollectorContent;

// The effect collector's common part: the factory's collector mask, the pass's view
// matrix (identity at first), whether the content is sorted, and the content vector
// (emptied, its room kept). What it collects and how it draws is the game's collector's.
class FXHGDrawEntityCollector : public TLHG::HGDrawEntityCollector {
  TL_DECLARE_RUNTIME_CLASS();

 public:
  FXHGDrawEntityCollector(FXHGCollectorContent* content, tl_uint32 mask);

  tl_uint32 collectorMask;
  tl_float32 view[16];
  bool sorted = false;
  FXHGCollectorContent* content;
};

class FXHGDrawEntityCollectorFactoryEntity : public TLHG::HGDrawEntityCollectorFactoryEntity {
  TL_DECLARE_RUNTIME_CLASS();

 public:
  static constexpr tl_uint32 kReservedEntries = 50;

  FXHGDrawEntityCollectorFactoryEntity(TLHG::HGSystem* owner, tl_uint32 handle, tl_uint32 mask);
  ~FXHGDrawEntityCollectorFactoryEntity() override;
  // 0x8028 and 0x8029; any other code is not handled.
  bool ExecuteGameCommand(tl_uint32 code, TLHG::HGCommandReader* reader) override;
  // The next content vector (made the first time), a collector over it; null when the
  // collector cannot be had. A content vector that cannot be had stops the program.
  TLHG::HGDrawEntityCollector* CreateCollector(TLHG::HGDrawEntityItemBuffer* buffer) override;
  void Reset();
  void Trim();

  tl_uint32 GetCollectorMask() const { return mask_; }
  tl_uint32 GetContentCount() const { return static_cast<tl_uint32>(list_.size()); }
  FXHGCollectorContent* GetContent(tl_uint32 i) const { return i < list_.size() ? list_[i] : nullptr; }
  tl_int32 GetCurrentIndex() const { return current_; }

 private:
  void ReleaseContent(FXHGCollectorContent*& content);

  tl_uint32 mask_;
  std::vector<FXHGCollectorContent*, TLKR::TLStdAllocator<FXHGCollectorContent*>> list_;
  tl_int32 current_ = -1;
};

// One word: the collector mask every collector of the entity gets.
class FXHGDrawEntityCollectorFactoryEntitySeed : public TLHG::HGDrawEntityCollectorFactoryEntitySeed {
  TL_DECLARE_RUNTIME_CLASS();

 public:
  explicit FXHGDrawEntityCollectorFactoryEntitySeed(tl_uint32 mask) : collectorMask(mask) {}
  TLHG::HGEntity* CreateEntity(TLHG::HGSystem* system, tl_uint32 handle) override;

  tl_uint32 collectorMask;
};

}  // namespace ZE4VA
