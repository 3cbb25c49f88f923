// The block-load step that makes a map block's characters: it waits for the block's map
// layout, binds the manager's record of the block, starts the creation and continues it
// ten characters per frame. The block loader ticks it every frame and counts state 4 as
// finished; it activates the block's characters once all of the block's files are ready.
//
// The manager's side of the three phases (creation, activation, release) and the world
// character reset are WorldChrManImp members, in WorldBlockChrPrepare.cpp.
//
// Main thread only.
#pragma once

#include "Source/Task/Step.h"

namespace NS_ZARN {

class MsbView;
class WorldBlockChr;
class WorldBlockRes;

class WorldBlockChrPrepare : public Step<WorldBlockChrPrepare> {
  TL_DECLARE_RUNTIME_CLASS();

 public:
  static constexpr tl_int32 kStateFinished = 4;

  // The layout comes from the block's layout file once it has loaded.
  WorldBlockChrPrepare(tl_uint32 mapId, tl_int32 blockIndex, const WorldBlockRes* layoutRes);
  // The layout is given (a loaded one, or null to wait for ever).
  WorldBlockChrPrepare(tl_uint32 mapId, tl_int32 blockIndex, const MsbView* layout);

  tl_uint32 GetMapId() const { return mapId_; }
  tl_int32 GetBlockIndex() const { return blockIndex_; }
  WorldBlockChr* GetBound() const { return bound_; }
  bool IsFinished() const { return GetState() == kStateFinished; }

 private:
  void Begin(float dt, TaskItem* item);
  void WaitForLayout(float dt, TaskItem* item);
  void StartCreation(float dt, TaskItem* item);
  void ContinueCreation(float dt, TaskItem* item);
  void Finished(float dt, TaskItem* item);
  const MsbView* Layout() const;

  static const StateFunction kStates[5];

  tl_uint32 mapId_;
  tl_int32 blockIndex_;
  const WorldBlockRes* layoutRes_ = nullptr;
  const MsbView* layout_ = nullptr;
  WorldBlockChr* bound_ = nullptr;
};

}  // namespace NS_ZARN
