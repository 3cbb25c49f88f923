// The block-load step that brings a map block's navigation into the world navigation mesh
// manager: it waits for the block's map layout, gate, part-connection and navigation-mesh
// files, hands them to the block's navigation record and drives the record's build one
// stage a frame until it is built. The block loader ticks it every frame and counts state
// 6 as finished; it releases the step when the block goes.
//
// States: 0 start, 1 link (waits for the files), 2 to 4 build, 5 finish (until the build
// stage is 4), 6 idle, 7 an empty end.
//
// Main thread only.
#pragma once

#include "Source/Task/Step.h"

namespace NS_ZARN {

class FileCap;
class MsbView;
class WorldBlockNvm;

class WorldBlockNvmPrepare : public Step<WorldBlockNvmPrepare> {
  TL_DECLARE_RUNTIME_CLASS();

 public:
  static constexpr tl_int32 kStateIdle = 6;

  // The capsules are the block loader's (not owned); the layout comes from the map-layout
  // capsule once it has loaded.
  WorldBlockNvmPrepare(tl_int32 blockIndex, FileCap* msb, FileCap* mcg, FileCap* mcp, FileCap* nvmbnd);

  // What the block loader does when the block goes: the linked record gets an unload
  // request; then the step's reference goes (the step is deleted at none).
  static void Release(WorldBlockNvmPrepare* step);

  tl_int32 GetBlockIndex() const { return blockIndex_; }
  // The linked record while its manager lives, else null.
  WorldBlockNvm* Linked() const;
  bool IsDone() const { return GetState() == kStateIdle; }

 private:
  void Start(float dt, TaskItem* item);
  void Link(float dt, TaskItem* item);
  void Build(float dt, TaskItem* item);
  void Finish(float dt, TaskItem* item);
  void Idle(float dt, TaskItem* item);
  void StepRecord();
  const MsbView* Layout() const;

  static const StateFunction kStates[8];

  tl_int32 blockIndex_;
  FileCap* msb_;
  FileCap* mcg_;
  FileCap* mcp_;
  FileCap* nvmbnd_;
  WorldBlockNvm* linked_ = nullptr;
};

}  // namespace NS_ZARN
