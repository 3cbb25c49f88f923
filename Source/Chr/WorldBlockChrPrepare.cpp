/*
 * Creates, activates, resets and releases the characters of a map block, together with their
 * generators and id tables. The step finds the block's record, calls StartBlockChrCreation once
 * and then ContinueBlockChrCreation per tick; the layout, slot and cursor they work from are
 * stored in the block itself. ActivateBlockChrs builds on that stored layout and registers the
 * block's character table last, while release unregisters it first. StepChrReset runs separately
 * as a small state machine over all blocks, and the generator functions visit the active blocks
 * only.
 */
#include "Source/Chr/WorldBlockChrPrepare.h"

#include <algorithm>
#include <new>
#include <vector>

#include "ClassLibrary/Core/Kernel/Memory/TLNew.h"
#include "ClassLibrary/Core/Text/TLFormat.h"
#include "Source/DbgMenu/DbgMenuItem.h"
#include "Source/Chr/ChrGenerator.h"
#include "Source/Chr/ChrIns.h"
#include "Source/Chr/ChrInsFactory.h"
#include "Source/Chr/ChrRes.h"
#include "Source/Chr/ChrWorldLinks.h"
#include "Source/Chr/EneDatMan.h"
#include "Source/Chr/WorldChrManImp.h"
#include "Source/Field/WorldInfo.h"
#include "Source/Field/WorldRes.h"
#include "Source/Res/Param/Solo/SoloParamMan.h"

namespace NS_ZARN {

ZARN_IMPLEMENT_STEP(WorldBlockChrPrepare);

// The position in this array is the state number: the literals 1, 2 and 3 written to state_ and
// kStateFinished (4) all rely on this order.
const WorldBlockChrPrepare::StateFunction WorldBlockChrPrepare::kStates[5] = {
    &WorldBlockChrPrepare::Begin, &WorldBlockChrPrepare::WaitForLayout, &WorldBlockChrPrepare::StartCreation,
    &WorldBlockChrPrepare::ContinueCreation, &WorldBlockChrPrepare::Finished};

WorldBlockChrPrepare::WorldBlockChrPrepare(tl_uint32 mapId, tl_int32 blockIndex, const WorldBlockRes* layoutRes)
    : Step(kStates, 5), mapId_(mapId), blockIndex_(blockIndex), layoutRes_(layoutRes) {}

WorldBlockChrPrepare::WorldBlockChrPrepare(tl_uint32 mapId, tl_int32 blockIndex, const MsbView* layout)
    : Step(kStates, 5), mapId_(mapId), blockIndex_(blockIndex), layout_(layout) {}

// Asked again on each call, so a layout file that finishes loading later is noticed. The plain
// pointer counts only when there is no layoutRes_.
const MsbView* WorldBlockChrPrepare::Layout() const { return layoutRes_ ? layoutRes_->GetLayout() : layout_; }

void WorldBlockChrPrepare::Begin(float, TaskItem*) { state_ = 1; }

void WorldBlockChrPrepare::WaitForLayout(float, TaskItem*) {
  if (!Layout()) return;
  WorldChrManImp* man = WorldChrManImp::GetInstance();
  // Without a manager, or with an index outside its blocks, bound_ stays null. The later states
  // then do nothing but still reach the finished state.
  bound_ = man && blockIndex_ >= 0 && blockIndex_ < man->blockCount ? &man->blocks[blockIndex_] : nullptr;
  state_ = 2;
}

void WorldBlockChrPrepare::StartCreation(float, TaskItem*) {
  WorldChrManImp* man = WorldChrManImp::GetInstance();
  if (man && bound_) man->StartBlockChrCreation(*bound_, Layout(), blockIndex_);
  state_ = 3;
}

void WorldBlockChrPrepare::ContinueCreation(float, TaskItem*) {
  WorldChrManImp* man = WorldChrManImp::GetInstance();
  // A missing manager or record counts as done, otherwise the step would stay in this state for
  // good.
  if (!man || !bound_ || man->ContinueBlockChrCreation(*bound_)) state_ = kStateFinished;
}

void WorldBlockChrPrepare::Finished(float, TaskItem*) {}

// ---- the manager's side

namespace {

Generator** GeneratorsOf(const WorldBlockChr& block) { return reinterpret_cast<Generator**>(block.generators); }

// Sorted by id, every pair of one id carrying the handle of its lowest entry; null for
// none (or when the array cannot be made).
ChrIdHandle* MakeIdTable(std::vector<ChrIdHandle>& pairs, tl_int32& count) {
  count = 0;
  if (pairs.empty()) return nullptr;
  // The sort must be stable: callers push pairs in entry order, so the first pair of an id is its
  // lowest entry. Pairs (7,A) (5,B) (7,C) sort to (5,B) (7,A) (7,C) and are stored as (5,B) (7,A)
  // (7,A).
  std::stable_sort(pairs.begin(), pairs.end(), [](const ChrIdHandle& a, const ChrIdHandle& b) { return a.id < b.id; });
  void* block = TLAllocate(sizeof(ChrIdHandle) * pairs.size(), 4, TLGetDefaultHeap());
  if (!block) return nullptr;
  ChrIdHandle* table = static_cast<ChrIdHandle*>(block);
  // Callers pass no negative ids, so -1 can't match the first pair.
  tl_int32 previousId = -1;
  tl_int32 previousHandle = -1;
  for (const ChrIdHandle& p : pairs) {
    const tl_int32 handle = p.id == previousId ? previousHandle : p.handle;
    table[count++] = {p.id, handle};
    previousId = p.id;
    previousHandle = handle;
  }
  pairs.clear();
  return table;
}

// Leaves a null array and a zero count, so calling it again finds no generator to delete. Slots
// may be null, and each debug node goes before the generator that owns it.
void FreeGenerators(WorldBlockChr& block) {
  Generator** generators = GeneratorsOf(block);
  for (tl_int32 i = 0; generators && i < block.generatorCount; ++i) {
    if (generators[i]) generators[i]->ReleaseDebugNode();
    TLDelete(generators[i]);
  }
  TLDeallocate(block.generators);
  block.generators = nullptr;
  block.generatorCount = 0;
}

bool IsRespawningKind(const ChrIns& chr) {
  const NpcParamRef* npc = chr.GetNpcParamRef();
  // A character whose reference has no row counts as respawning; only a row with bit 1 set in this
  // byte rules it out. A byte of 0x01 answers true, 0x02 or 0x03 false.
  return npc && !(npc->row && (npc->row.U8(328, 0) & 0x02));
}

void* DrawWordOf(const WorldBlockChr& block) {
  return block.blockRec ? reinterpret_cast<void*>(static_cast<std::uintptr_t>(block.blockRec->GetSceneEntity())) : nullptr;
}

}  // namespace

void WorldChrManImp::StartBlockChrCreation(WorldBlockChr& block, const MsbView* layout, tl_int32 blockIndex) {
  // The full release also zeroes the creation fields and drops the debug nodes, so it has to come
  // before both are set up below.
  ReleaseBlockChrs(block, false);
  block.CreateDebugNodes(*this);
  // Stopping here leaves createLayout null, which ActivateBlockChrs handles by asking the block
  // record for its layout.
  if (GetChrWorldLinks().AreChrsSuppressed()) return;
  block.chrs.MakeForLayout(layout);
  // Only the pointer is kept. Creation, activation and reset read through it later, so the layout
  // must outlive them.
  block.createLayout = layout;
  block.createArg = blockIndex;
  block.createProgress = 0;
}

bool WorldChrManImp::ContinueBlockChrCreation(WorldBlockChr& block) {
  if (GetChrWorldLinks().AreChrsSuppressed()) return true;
  const MsbView* layout = static_cast<const MsbView*>(block.createLayout);
  if (block.chrs.StepCreate(layout, block.createArg, block.createProgress)) return true;
  // Has to equal the batch size of StepCreate, or entries would be skipped or visited twice. With
  // 23 characters the cursors are 0, 10 and 20, and the third call answers true.
  block.createProgress += 10;
  return false;
}

void WorldChrManImp::ActivateBlockChrs(WorldBlockChr& block) {
  const tl_int32 blockIndex = block.GetBlockIndex();
  const bool suppressed = GetChrWorldLinks().AreChrsSuppressed();
  if (!suppressed) block.chrs.PlaceAll(block.blockRec, blockIndex);
  const MsbView* layout = static_cast<const MsbView*>(block.createLayout);
  // Taken when creation stored no layout, as happens while characters are suppressed; the
  // generators below can still be made from it.
  if (!layout && block.blockRec) layout = block.blockRec->GetLayout();

  block.FreeIdTables();
  if (block.chrs.count > 0 && layout) {
    std::vector<ChrIdHandle> entityPairs, talkPairs;
    for (tl_int32 i = 0; i < block.chrs.count; ++i) {
      // The loop index names both the table entry and the layout's character part, because the
      // table has one entry per part. Empty entries are skipped without shifting the pairing.
      ChrIns* chr = block.chrs.GetChr(i);
      if (!chr) continue;
      chr->BindToMapPartDraw(nullptr, DrawWordOf(block));
      chr->BuildDebugMenuRoot(block.dbgNode);
      const MsbEntry part = layout->GetPartByIndex(kMsbCharacterPartType, i);
      if (!part) continue;
      // For block 2 and entry 5 this gives 0x10008005: kind 1 in bits 28-29, 2 in bits 14-19 and 5
      // in the low bits.
      const tl_int32 handle = MakeChrHandle(blockIndex, i);
      const tl_int32 entityId = layout->GetPartId(part);
      // Entity id 0 is a real id here, while a talk id of 0 means none.
      if (entityId >= 0) entityPairs.push_back({entityId, handle});
      const tl_int32 talkId = ReadChrPartWord(*layout, part, kChrPartTalkId, 0);
      if (talkId > 0) talkPairs.push_back({talkId, handle});
    }
    block.entityIds = MakeIdTable(entityPairs, block.entityIdCount);
    block.talkIds = MakeIdTable(talkPairs, block.talkIdCount);
  }

  FreeGenerators(block);  // a block activated again keeps one set
  const tl_int32 n = layout ? layout->GetEventCount(kMsbGeneratorEventType) : 0;
  if (n > 0) {
    void* array = TLAllocate(sizeof(Generator*) * static_cast<tl_size>(n), 8, TLGetDefaultHeap());
    if (array) {
      Generator** generators = static_cast<Generator**>(array);
      for (tl_int32 i = 0; i < n; ++i) {
        generators[i] = new (8, TLGetDefaultHeap()) Generator(layout, i, &block);
        if (generators[i]) generators[i]->Init();
        if (generators[i]) {
          tl_wchar label[16];
          TLFormatW(label, 15, u"Generator_%02d", i);
          generators[i]->CreateDebugNode(block.dbgNode, label);
        }
      }
      // The block receives the array only after every slot has been filled. If the allocation
      // failed it keeps the null and zero left by FreeGenerators.
      block.generators = reinterpret_cast<void**>(generators);
      block.generatorCount = n;
    }
  }
  RegisterChrTable(blockIndex, &block.chrs);
}

// With stepped set, the characters are only parked; the creation fields and debug nodes stay until
// StepReleaseBlockChrs has finished, so the caller must go on calling that until it answers true.
void WorldChrManImp::ReleaseBlockChrs(WorldBlockChr& block, bool stepped) {
  RegisterChrTable(block.GetBlockIndex(), nullptr);
  // Has to be tested before FreeGenerators sets the count to zero.
  if (block.generatorCount > 0) ClearGeneratorRespawnCounts();
  FreeGenerators(block);
  block.FreeIdTables();
  if (stepped) {
    block.chrs.ParkAll();
    return;
  }
  block.chrs.Clear();
  block.createLayout = nullptr;
  block.createArg = 0;
  block.createProgress = 0;
  block.ReleaseDebugNodes();
}

bool WorldChrManImp::StepReleaseBlockChrs(WorldBlockChr& block) {
  // At most 30 characters go per call, so 70 parked ones need at least three calls before the
  // fields below are cleared.
  if (!block.chrs.StepRelease()) return false;
  block.createLayout = nullptr;
  block.createArg = 0;
  block.createProgress = 0;
  block.ReleaseDebugNodes();
  return true;
}

void WorldChrManImp::ReleaseBlockChrsByIndex(tl_int32 blockIndex, bool stepped) {
  if (blockIndex >= 0 && blockIndex < blockCount) ReleaseBlockChrs(blocks[blockIndex], stepped);
}

bool WorldChrManImp::StepReleaseBlockChrsByIndex(tl_int32 blockIndex) {
  // An index outside the blocks answers true, so a caller that polls for completion is not held
  // up.
  return blockIndex >= 0 && blockIndex < blockCount ? StepReleaseBlockChrs(blocks[blockIndex]) : true;
}

void WorldChrManImp::ResetBlockChrs(WorldBlockChr& block) {
  ChrWorldLinks& links = GetChrWorldLinks();
  for (tl_int32 i = 0; i < block.chrs.count; ++i) {
    const ChrIns* chr = block.chrs.GetChr(i);
    // Runs before ResetChrs, while the entries still hold the characters whose handles are needed.
    if (chr && IsRespawningKind(*chr)) links.ResetItemLotOwnedBy(chr->GetHandle());
  }
  block.chrs.ResetChrs(block.blockRec, static_cast<const MsbView*>(block.createLayout), block.GetBlockIndex());
  for (tl_int32 i = 0; i < block.chrs.count; ++i) {
    // Fetched again instead of reusing pointers from the first loop, so the draw binding and debug
    // menu go to whatever the entry holds after the reset.
    ChrIns* chr = block.chrs.GetChr(i);
    if (!chr || !IsRespawningKind(*chr)) continue;
    chr->BindToMapPartDraw(nullptr, DrawWordOf(block));
    chr->BuildDebugMenuRoot(block.dbgNode);
  }
  if (block.generatorCount > 0) ClearGeneratorRespawnCounts();
}

void WorldChrManImp::StepChrReset() {
  // State 0 is idle. State 1 holds characters out until every block is ready, resets them and goes
  // to 3; states 2 to 4 keep holding. This function doesn't leave those by itself: the state has
  // to be set to 5 from elsewhere, which lifts the hold and returns to 0.
  if (resetState == 0) return;
  if (EneDatManImp* eneDat = ChrResGetLinks().GetEneDatMan()) eneDat->holdCounter = 5;
  auto readiness = [this]() {
    bool ready = true;
    for (tl_int32 b = 0; b < blockCount; ++b) {
      const bool active = slotTables[b] == &blocks[b].chrs;
      // FlagSuspended stands left of the && on purpose of order: swapped, the first block that
      // isn't ready would stop the later ones from being flagged at all.
      ready = blocks[b].chrs.FlagSuspended(active) && ready;
    }
    return ready;
  };
  switch (resetState) {
    case 1:
      if (readiness()) {
        for (tl_int32 b = 0; b < blockCount; ++b) ResetBlockChrs(blocks[b]);
        // The network synchronisation's block records are reset with it once it exists.
        resetState = 3;
      }
      break;
    case 2:
    case 3:
    case 4:
      readiness();
      break;
    case 5:
      for (tl_int32 b = 0; b < blockCount; ++b) blocks[b].chrs.ClearSuspended(slotTables[b] == &blocks[b].chrs);
      resetState = 0;
      break;
    default:
      resetState = 0;
      break;
  }
}

// ---- generators

void WorldChrManImp::UpdateGenerators(tl_float32 dt) {
  for (tl_int32 b = 0; b < activeBlockCount; ++b) {
    Generator** generators = GeneratorsOf(*activeBlocks[b]);
    for (tl_int32 i = 0; generators && i < activeBlocks[b]->generatorCount; ++i) {
      if (generators[i]) generators[i]->Update(dt);
    }
  }
}

void WorldChrManImp::DrawBlockGeneratorPoints(WorldBlockChr& block) {
  Generator** generators = GeneratorsOf(block);
  for (tl_int32 i = 0; generators && i < block.generatorCount; ++i) {
    if (generators[i]) generators[i]->DrawPoints();
  }
}

void WorldChrManImp::DrawGeneratorPoints() {
  for (tl_int32 b = 0; b < activeBlockCount; ++b) DrawBlockGeneratorPoints(*activeBlocks[b]);
}

void WorldChrManImp::SetGeneratorsEnabled(tl_int32 entityId, bool enabled) {
  for (tl_int32 b = 0; b < activeBlockCount; ++b) {
    Generator** generators = GeneratorsOf(*activeBlocks[b]);
    for (tl_int32 i = 0; generators && i < activeBlocks[b]->generatorCount; ++i) {
      // No early exit, so every generator sharing the entity id is switched. Those in blocks that
      // aren't active are not reached.
      if (generators[i] && generators[i]->GetEntityId() == entityId) generators[i]->enabled = enabled ? 1 : 0;
    }
  }
}

bool WorldChrManImp::IsGeneratorSpawn(const ChrIns* chr) const {
  for (tl_int32 b = 0; b < activeBlockCount; ++b) {
    Generator** generators = GeneratorsOf(*activeBlocks[b]);
    for (tl_int32 i = 0; generators && i < activeBlocks[b]->generatorCount; ++i) {
      if (generators[i] && generators[i]->IsSpawnOf(chr)) return true;
    }
  }
  return false;
}

bool WorldChrManImp::FindGeneratorPlacement(const ChrIns* chr, tl_float32 position[4], tl_float32 angles[4]) const {
  for (tl_int32 b = 0; b < activeBlockCount; ++b) {
    Generator** generators = GeneratorsOf(*activeBlocks[b]);
    for (tl_int32 i = 0; generators && i < activeBlocks[b]->generatorCount; ++i) {
      // A generator that owns the character but has no placement to give doesn't end the search.
      if (generators[i] && generators[i]->IsSpawnOf(chr) && generators[i]->GetPlacement(position, angles)) return true;
    }
  }
  return false;
}

void WorldChrManImp::ClearGeneratorRespawnCounts() {
  // The counters hang on the world links and not on a block, so clearing them for one block clears
  // them for all.
  if (tl_int32* counters = GetChrWorldLinks().GetGeneratorRespawnCounters()) counters[0] = counters[1] = counters[2] = 0;
}

}  // namespace NS_ZARN
