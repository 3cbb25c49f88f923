#include "Source/NaviWorld/WorldBlockNvmPrepare.h"

#include "ClassLibrary/Core/System/TLTrace.h"
#include "Source/Navi/WorldNvmMan.h"

namespace NS_ZARN {

ZARN_IMPLEMENT_STEP(WorldBlockNvmPrepare);

const WorldBlockNvmPrepare::StateFunction WorldBlockNvmPrepare::kStates[8] = {
    &WorldBlockNvmPrepare::Start, &WorldBlockNvmPrepare::Link,   &WorldBlockNvmPrepare::Build,
    &WorldBlockNvmPrepare::Build, &WorldBlockNvmPrepare::Build,  &WorldBlockNvmPrepare::Finish,
    &WorldBlockNvmPrepare::Idle,  nullptr};

WorldBlockNvmPrepare::WorldBlockNvmPrepare(tl_int32 blockIndex, FileCap* msb, FileCap* mcg, FileCap* mcp,
                                           FileCap* nvmbnd)
    : Step(kStates, 8), blockIndex_(blockIndex), msb_(msb), mcg_(mcg), mcp_(mcp), nvmbnd_(nvmbnd) {}

void WorldBlockNvmPrepare::Release(WorldBlockNvmPrepare* step) {
  if (!step) return;
  if (WorldBlockNvm* block = step->Linked()) block->RequestUnload();
  step->linked_ = nullptr;
  Task::Release(step);
}

const MsbView* WorldBlockNvmPrepare::Layout() const {
  const WorldNvmManImpl* man = WorldNvmManImpl::GetInstance();
  const NvmWorldSource* source = man ? man->GetSource() : nullptr;
  return source && msb_ ? source->GetLoadedLayout(msb_) : nullptr;
}

void WorldBlockNvmPrepare::Start(float, TaskItem*) { state_ = 1; }

void WorldBlockNvmPrepare::Link(float, TaskItem*) {
  const WorldNvmManImpl* man = WorldNvmManImpl::GetInstance();
  const NvmWorldSource* source = man ? man->GetSource() : nullptr;
  for (const FileCap* f : {mcg_, mcp_, nvmbnd_}) {
    if (!f || !source || !source->IsFileLoaded(f)) {
      // Files that never load keep the step here; it says so once.
      if (++stateCounter_ == 255) TLTrace("WorldBlockNvmPrepare: block %d still waits for its files\n", blockIndex_);
      return;
    }
  }
  const MsbView* layout = Layout();
  WorldBlockNvm* block = man ? man->GetBlockNvm(blockIndex_) : nullptr;
  if (!layout || !block) return;
  block->Attach(mcg_, mcp_, nvmbnd_, layout);
  // The record is the step's from this frame on: the manager leaves it alone, so the
  // first stage runs on the next frame whichever of the two updates comes first.
  block->updatedThisFrame = 1;
  linked_ = block;
  state_ = 2;
}

WorldBlockNvm* WorldBlockNvmPrepare::Linked() const {
  // The record lives as long as the manager that holds it.
  WorldNvmManImpl* man = WorldNvmManImpl::GetInstance();
  return linked_ && man && man->GetBlockNvm(blockIndex_) == linked_ ? linked_ : nullptr;
}

void WorldBlockNvmPrepare::StepRecord() {
  WorldBlockNvm* block = Linked();
  if (!block) return;
  block->Update();
  block->UpdateBuild();
  block->updatedThisFrame = 1;
}

void WorldBlockNvmPrepare::Build(float, TaskItem*) {
  StepRecord();
  ++state_;
}

void WorldBlockNvmPrepare::Finish(float, TaskItem*) {
  StepRecord();
  const WorldBlockNvm* block = Linked();
  if (!block || block->GetBuildStage() == WorldBlockNvm::kStageDone) state_ = kStateIdle;
}

void WorldBlockNvmPrepare::Idle(float, TaskItem*) {}

}  // namespace NS_ZARN
