// The graphics thread's report of a frame. ZarnHgInfo is a plain record of which the
// graphics manager keeps three in a ring; ZarnHgInfoEntity (slot 4 of the draw
// environment) tells the graphics thread which record to fill this frame (0x8063), so
// draw-thread code reaches it as environment entity, slot 4, current record. The game
// thread reads a record two frames later; the ring is the only separation.
#pragma once

#include "ApplicationLibrary/ViviDizorera/HGEntity.h"

namespace NS_ZARN {

class DrawEnvManEntity;

// The performance manager's block of draw-thread performance groups: 32 header bytes
// and 768 counter bytes, zeroed, a count word of 31, then 32 group records.
struct PerfManGroupRecord {
  tl_int64 total = 0;
  tl_int64 maximum = 0;
  tl_int32 count = 0;
};
struct PerfManGroupBlock {
  PerfManGroupBlock();
  tl_uint8 header[32];
  tl_uint8 counters[768];
  tl_int32 count;
  PerfManGroupRecord groups[32];
};

class ZarnHgInfo {
 public:
  static constexpr tl_int32 kTimingRecords = 32;

  ZarnHgInfo();
  virtual ~ZarnHgInfo();
  ZarnHgInfo(const ZarnHgInfo&) = delete;
  ZarnHgInfo& operator=(const ZarnHgInfo&) = delete;

  // Zeroes the timing records and both GPU times; the performance groups stay.
  void Reset();
  // gpuTime[index] for 0 or 1; 0 for any other index.
  tl_uint32 GetGpuTime(tl_int32 index) const;
  // For 0 or 1: end - start, or end - start - 1 when end < start (the counter wrapped);
  // other indices change nothing.
  void SetGpuTime(tl_int32 index, tl_uint32 start, tl_uint32 end);

  tl_uint32 timingRecords[kTimingRecords][5];
  PerfManGroupBlock perfGroups;
  tl_uint32 gpuTime[2];
};

class ZarnHgInfoEntity : public TLHG::HGEntity {
  TL_DECLARE_RUNTIME_CLASS();

 public:
  ZarnHgInfoEntity(TLHG::HGSystem* owner, tl_uint32 handle, tl_uint32 drawEnvHandle);

  // 0x8063 (a record pointer: current = it, reset when not null), 0x8064 and 0x8065
  // (one word, consumed); any other kind is not handled.
  bool ExecuteGameCommand(tl_uint32 code, TLHG::HGCommandReader* reader) override;

  DrawEnvManEntity* GetDrawEnv() const { return drawEnv_; }
  ZarnHgInfo* GetCurrent() const { return current_; }

 private:
  DrawEnvManEntity* drawEnv_;
  ZarnHgInfo* current_ = nullptr;
  PerfManGroupBlock perfGroups_;
};

class ZarnHgInfoEntitySeed : public TLHG::HGEntitySeed {
  TL_DECLARE_RUNTIME_CLASS();

 public:
  explicit ZarnHgInfoEntitySeed(tl_uint32 env = 0) : drawEnvHandle(env) {}
  TLHG::HGEntity* CreateEntity(TLHG::HGSystem* system, tl_uint32 handle) override;

  tl_uint32 drawEnvHandle;
};

// The record being filled this frame, reached through the environment's slot 4; null
// when the slot holds no report entity or it has no current record.
ZarnHgInfo* GetCurrentHgInfo(DrawEnvManEntity* env);

}  // namespace NS_ZARN
