/*
 * Connects block loading to the characters through functions placed in a hook table. Each function
 * turns the call's block into an index, which selects a preparation step in g_prepare or a
 * character block in the manager. A step is created, then run once per readiness query until it
 * finishes, and is dropped on release. Activation and release go to the manager, where a staged
 * release is started by one hook and continued by another. A call that finds no block or step
 * answers true, so loading is not held up.
 */
#include "Source/Chr/ChrWorldHooks.h"

#include <new>

#include "ClassLibrary/Core/Kernel/Memory/TLNew.h"
#include "Source/Chr/WorldBlockChrPrepare.h"
#include "Source/Chr/WorldChrManImp.h"
#include "Source/Field/WorldInfo.h"
#include "Source/Field/WorldRes.h"

namespace NS_ZARN {

namespace {

// One slot per block index, each owning its step; DropPrepare is the way a step leaves it.
WorldBlockChrPrepare* g_prepare[WorldChrManImp::kMaxBlocks] = {};

tl_int32 BlockIndexOf(const WorldHookCall& call) {
  const tl_int32 b = call.block && call.block->GetInfo() ? call.block->GetInfo()->GetWorldBlockIndex() : -1;
  return b >= 0 && b < WorldChrManImp::kMaxBlocks ? b : -1;
}

WorldBlockChr* ChrBlockOf(const WorldHookCall& call) {
  WorldChrManImp* man = WorldChrManImp::GetInstance();
  const tl_int32 b = BlockIndexOf(call);
  return man && b >= 0 && b < man->blockCount ? &man->blocks[b] : nullptr;
}

// Drops the step; a step that bound its block releases the block's characters first.
void DropPrepare(tl_int32 b) {
  WorldBlockChrPrepare* step = g_prepare[b];
  if (!step) return;
  // The slot is emptied before anything is released, so GetBlockChrPrepare cannot hand out a step
  // that is going away.
  g_prepare[b] = nullptr;
  WorldChrManImp* man = WorldChrManImp::GetInstance();
  // Must come before Task::Release, because the bound block is read from the step.
  if (man && step->GetBound()) man->ReleaseBlockChrs(*step->GetBound(), false);
  Task::Release(step);
}

bool PrepareCreate(void*, const WorldHookCall& call) {
  const tl_int32 b = BlockIndexOf(call);
  if (b < 0) return true;
  // A step left over from an earlier load of this index is dropped first; overwriting the slot
  // would leak it.
  DropPrepare(b);
  g_prepare[b] = new (8, TLGetDefaultHeap())
      WorldBlockChrPrepare(call.block->GetInfo()->GetMapId(), b, static_cast<const WorldBlockRes*>(call.block));
  return true;
}

bool PrepareDone(void*, const WorldHookCall& call) {
  const tl_int32 b = BlockIndexOf(call);
  WorldBlockChrPrepare* step = b >= 0 ? g_prepare[b] : nullptr;
  if (!step) return true;
  step->Run(call.dt);
  return step->IsFinished();
}

bool PrepareRelease(void*, const WorldHookCall& call) {
  const tl_int32 b = BlockIndexOf(call);
  if (b >= 0) DropPrepare(b);
  return true;
}

bool Activate(void*, const WorldHookCall& call) {
  if (WorldBlockChr* block = ChrBlockOf(call)) WorldChrManImp::GetInstance()->ActivateBlockChrs(*block);
  return true;
}

bool StartRelease(void*, const WorldHookCall& call) {
  if (WorldBlockChr* block = ChrBlockOf(call)) WorldChrManImp::GetInstance()->ReleaseBlockChrs(*block, true);
  return true;
}

// Each query performs one stage of the release that StartRelease began, and its answer says
// whether the queue is empty.
bool QueueEmpty(void*, const WorldHookCall& call) {
  WorldBlockChr* block = ChrBlockOf(call);
  return !block || WorldChrManImp::GetInstance()->StepReleaseBlockChrs(*block);
}

bool ReleaseNow(void*, const WorldHookCall& call) {
  if (WorldBlockChr* block = ChrBlockOf(call)) WorldChrManImp::GetInstance()->ReleaseBlockChrs(*block, false);
  return true;
}

}  // namespace

WorldBlockChrPrepare* GetBlockChrPrepare(tl_int32 blockIndex) {
  return blockIndex >= 0 && blockIndex < WorldChrManImp::kMaxBlocks ? g_prepare[blockIndex] : nullptr;
}

void InstallChrWorldHooks(WorldHooks& hooks) {
  hooks.fn[kHookBlockChrPrepareCreate] = &PrepareCreate;
  hooks.fn[kHookBlockChrPrepareDone] = &PrepareDone;
  hooks.fn[kHookBlockChrPrepareRelease] = &PrepareRelease;
  hooks.fn[kHookBlockChrActivate] = &Activate;
  hooks.fn[kHookBlockChrStartRelease] = &StartRelease;
  hooks.fn[kHookBlockChrQueueEmpty] = &QueueEmpty;
  hooks.fn[kHookBlockChrReleaseNow] = &ReleaseNow;
}

}  // namespace NS_ZARN
