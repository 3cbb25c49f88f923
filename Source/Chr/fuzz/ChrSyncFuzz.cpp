// Fuzz harness: session packets of the world characters' synchronisation from other
// members, and saved character state blocks from a save file or a joining player. The
// input is a sequence of frames {u8 kind, u16 length, bytes}: kinds 3, 4, 19, 20, 21, 33,
// 34, 39, 50 and 53 go to their receiving side, kind 0 is stored as the game manager's copy of the "CHR " block and applied; after
// each frame the received states are applied. Damaged bytes change nothing; nothing may
// crash.
#include <cstdint>
#include <cstdlib>

#include "ClassLibrary/Core/Kernel/Memory/TLNew.h"
#include "ClassLibrary/Core/System/TLTrace.h"
#include "Source/Chr/EnemyIns.h"
#include "Source/Chr/WorldChrManImp.h"
#include "Source/Chr/WorldChrSync.h"
#include "Source/Field/WorldRes.h"
#include "Source/Sys/DelayDeleteManImp.h"
#include "Source/Sys/GameMan/GameMan.h"

using namespace NS_ZARN;

namespace {

// A client's session whose host is the one other member.
class FuzzSession : public ChrSessionLinks {
 public:
  tl_int32 GetSessionState() override { return state; }
  tl_int32 GetMemberCount() override { return 1; }
  const void* GetMember(tl_int32) override { return &member; }
  const void* GetHostMember() override { return &member; }
  tl_int32 state = 6;
  int member = 0;
};

FuzzSession g_session;
WorldInfoOwner* g_world = nullptr;
WorldChrManImp* g_man = nullptr;
ChrActionFlagBlock g_flags[2][12];

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  TLTraceSetEnabled(false);
  SetChrSessionLinks(&g_session);
  DelayDeleteManImp::Create();
  GameMan::Create();
  g_world = new WorldInfoOwner();
  const tl_uint32 ids[] = {0x0A000000u, 0x0A010000u};
  if (!g_world->BuildFromMapIdSet(ids, 2)) std::abort();
  g_man = new WorldChrManImp(g_world);
  g_man->CreatePlayerTables();
  for (tl_int32 b = 0; b < 2; ++b) {
    WorldBlockChr& block = g_man->blocks[b];
    if (!block.chrs.Allocate(12)) std::abort();
    for (tl_int32 i = 0; i < 12; ++i) {
      // Every third entry stays empty.
      if (i % 3 == 2) continue;
      EnemyIns* chr = new (16, TLGetDefaultHeap())
          EnemyIns(&block.chrs.entries[i], nullptr, MakeChrHandle(b, i), u"c2300", 0, nullptr, -1,
                   static_cast<tl_int32>(MakeChrShortHandle(b, i)));
      chr->maxHp = chr->hp = 500;
      block.chrs.entries[i].state = WorldChrEntry::kStateActive;
      block.chrs.entries[i].target = WorldChrEntry::kStateActive;
      block.chrs.entries[i].actionFlags = &g_flags[b][i];
    }
    g_man->RegisterChrTable(b, &block.chrs);
  }
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  NetWorldChrSync& sync = *g_man->netSync;
  std::size_t at = 0;
  int frames = 0;
  while (size - at >= 3 && frames++ < 64) {
    const std::uint8_t kind = data[at];
    const std::size_t length = data[at + 1] | (static_cast<std::size_t>(data[at + 2]) << 8);
    at += 3;
    const std::size_t n = length < size - at ? length : size - at;
    const tl_uint8* p = data + at;
    const tl_uint32 len = static_cast<tl_uint32>(n);
    g_session.state = (kind & 0x80) ? 3 : 6;
    switch (kind & 0x7F) {
      case 0:
        GameMan::GetInstance()->StoreChrState(true, static_cast<tl_int32>(len), p);
        g_man->ApplySavedChrState();
        break;
      case 3: sync.ReceivePoses(p, len); break;
      case 4: sync.ReceiveStates(p, len); break;
      case 19: g_man->ApplyNetDamageRecord(p, len); break;
      case 20: sync.ReceiveClaims(&g_session.member, p, len); break;
      case 21: sync.ReceiveGrantedClaims(p, len); break;
      case 33: sync.ReceiveActions(p, len); break;
      case 34: g_man->ApplyNetEffectRecord(p, len); break;
      case 39: sync.ReceivePoseAnswer(p, len); break;
      case 50: sync.ReceiveGroupMasks(p, len); break;
      case 53: sync.ReceiveEffectSync(p, len); break;
      default: break;
    }
    g_man->SyncNetStates();
    at += n;
  }
  // Every character back to life for the next input.
  for (tl_int32 b = 0; b < 2; ++b) {
    for (tl_int32 i = 0; i < 12; ++i) {
      ChrIns* chr = g_man->blocks[b].chrs.GetChr(i);
      if (!chr) continue;
      chr->maxHp = chr->hp = 500;
      chr->eventFlags = 0;
      g_flags[b][i].flags = 0;
    }
  }
  return 0;
}
