// Fuzz harness: a block's map layout from outside becomes the block's characters: the
// sliced creation, activation (placement, id tables, generators), some generator and
// reset frames, then the stepped release. Whatever the layout holds, nothing may crash
// and every character must be gone at the end.
#include <cstdint>
#include <cstdlib>

#include "ClassLibrary/Core/System/TLTrace.h"
#include "Source/Chr/ChrGenerator.h"
#include "Source/Chr/ChrIns.h"
#include "Source/Chr/ChrWorldLinks.h"
#include "Source/GameData/PlayerGameData.h"
#include "Source/Chr/WorldChrManImp.h"
#include "Source/Field/WorldInfo.h"
#include "Source/Field/WorldRes.h"
#include "Source/Res/Map/MsbResCap.h"

using namespace NS_ZARN;

namespace {

// Every character has a physics character; the generators find their counters.
class Links : public ChrWorldLinks {
 public:
  ChrPhysicsState* GetPhysics(const ChrIns&) override { return &state; }
  tl_int32* GetGeneratorRespawnCounters() override { return counters; }
  bool RegionContains(const MsbView&, tl_int32 region, const tl_float32*) override { return (region & 1) != 0; }
  void* AllocAiPlayerData(tl_int32, tl_int32& playerNo) override {
    playerNo = 1;
    return &aiPlayer;
  }
  ChrPhysicsState state;
  PlayerGameData aiPlayer{false};
  tl_int32 counters[3] = {};
};

Links g_links;
WorldInfoOwner* g_world = nullptr;

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  TLTraceSetEnabled(false);
  if (!MsbMan::Create()) std::abort();
  SetChrWorldLinks(&g_links);
  g_world = new WorldInfoOwner();
  const tl_uint32 ids[] = {0x0A000000u, 0x0A010000u};
  if (!g_world->BuildFromMapIdSet(ids, 2)) std::abort();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size > 0xFFFFFFFFu) return 0;
  MsbResCap* cap = MsbMan::GetInstance()->LoadMsb(u"m10_00_00_00", data, static_cast<tl_uint32>(size));
  if (!cap) std::abort();
  {
    WorldChrManImp man(g_world);
    WorldBlockChr& block = man.blocks[0];
    man.StartBlockChrCreation(block, cap, 0);
    for (int i = 0; i < 10000 && !man.ContinueBlockChrCreation(block); ++i) {
    }
    block.blockRec->SetActiveFiles(cap, nullptr, nullptr, nullptr, nullptr);
    block.blockRec->SetLocked(true);
    man.ActivateBlockChrs(block);
    for (tl_int32 i = 0; i < block.chrs.count; ++i) {
      if (ChrIns* chr = block.chrs.GetChr(i)) {
        chr->entry->target = 2;
        chr->UpdateWorldPresence(1.0f / 30);
        if (i & 1) block.chrs.entries[i].flags |= WorldChrEntry::kGenerate;
      }
    }
    for (int frame = 0; frame < 8; ++frame) man.UpdateGenerators(0.5f);
    man.RequestChrReset();
    for (int frame = 0; frame < 3; ++frame) man.StepChrReset();
    man.ReleaseBlockChrs(block, true);
    for (int i = 0; i < 10000 && !man.StepReleaseBlockChrs(block); ++i) {
    }
    if (block.chrs.count != 0 || block.generatorCount != 0) std::abort();
    block.blockRec->ClearActiveFiles();
    block.blockRec->SetLocked(false);
  }
  MsbMan::GetInstance()->ReleaseMsb(cap);
  return 0;
}
