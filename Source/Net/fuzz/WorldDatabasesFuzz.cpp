// Fuzz harness: arbitrary packets for the written-message, bonfire, statue, resonance,
// arena-entrant and vagrant-item databases through their packet handlers and updates, with
// their instance managers made (a selector byte, a type byte, a length byte, the payload),
// and then the rest of the input as each one's saved record stream. The vagrant items
// settle in a block with vagrant enemies of a stand-in world. What they keep stays within
// its bounds; nothing may crash.
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "Source/Net/ZarnNetBloodMessageDb.h"
#include "Source/Net/ZarnNetBonfireDb.h"
#include "Source/Net/ZarnNetDataChunk.h"
#include "Source/Net/ZarnNetItemVagrantDb.h"
#include "Source/Net/ZarnNetManImp.h"
#include "Source/Net/ZarnNetResonanceMagicDb.h"
#include "Source/Net/ZarnNetSpiritualStatueDb.h"

using namespace NS_ZARN;

namespace {
class Quiet : public ZarnNetSurveillance {
 public:
  tl_int32 GetLinkState() override { return 0; }
  bool IsCableConnected() override { return true; }
  bool IsSignedIn() override { return true; }
  bool GetOnlineFlag() override { return true; }
  bool IsUserSignedIn() override { return true; }
};

// One item row (goods 270, up to 99 of it, with lots for its enemies) and a block 1 with
// three vagrant enemies; every hit names them.
class StandInVagrantWorld : public VagrantWorldLinks {
 public:
  bool GetItemRow(tl_int32 itemId, ItemRow* row) override {
    if (itemId != (0x40000000 | 270)) return false;
    row->wanderLot = 0;
    row->enemyLotA = 5;
    row->enemyLotB = 6;
    row->maxQuantity = 99;
    return true;
  }
  tl_int32 ListVagrantEnemies(tl_int32 block, tl_int32* ids, tl_int32 capacity) override {
    tl_int32 n = 0;
    for (tl_int32 id : {500, 601, 702})
      if (block == 1 && n < capacity) ids[n++] = id;
    return n;
  }
  tl_int32 GetHitVagrantEnemy(tl_int32, tl_int32 kind) override { return kind == 0 ? 500 : kind == 1 ? 601 : 702; }
  bool EnemyExists(tl_int32) override { return true; }
};

bool InRange(const tl_float32 p[3]) {
  for (int i = 0; i < 3; ++i) {
    if (!std::isfinite(p[i]) || std::fabs(p[i]) > 5000.0f) return false;
  }
  return true;
}

void Check(ZarnNetManImp& man) {
  auto* messages = static_cast<ZarnNetBloodMessageDb*>(man.GetDbAt(4));
  if (messages->GetItemCount() > 129 + ZarnNetBloodMessageDb::kMaxOwn) std::abort();
  for (tl_int32 i = 0; i < messages->GetItemCount(); ++i)
    if (!InRange(messages->GetItem(i)->record.position)) std::abort();
  auto* statues = static_cast<ZarnNetSpiritualStatueDb*>(man.GetDbAt(7));
  for (tl_int32 i = 0; i < statues->GetItemCount(); ++i)
    if (!InRange(statues->GetItem(i)->record.position)) std::abort();
  auto* resonance = static_cast<ZarnNetResonanceMagicDb*>(man.GetDbAt(10));
  if (resonance->GetItemCount() > resonance->maxItems) std::abort();
  auto* entrants = static_cast<ZarnNetColiseumEntrantDb*>(man.GetDbAt(13));
  if (entrants->GetItemCount() > entrants->maxItems) std::abort();
  auto* vagrants = static_cast<ZarnNetItemVagrantDb*>(man.GetDbAt(9));
  if (vagrants->GetItemCount() > vagrants->maxItems || vagrants->level < 0 || vagrants->level > 4) std::abort();
  for (tl_int32 i = 0; i < vagrants->GetItemCount(); ++i)
    if (!InRange(vagrants->GetItem(i)->record.position)) std::abort();
  auto* bonfires = static_cast<ZarnNetBonfireDb*>(man.GetDbAt(6));
  const ZarnNetBonfireDb::Limits& l = ZarnNetBonfireDb::GetLimits();
  for (tl_int32 i = 0; i < bonfires->GetItemCount(); ++i) {
    const ZarnNetBonfireDbItem* b = bonfires->GetItemAt(i);
    if (b->basePoints < 0 || b->basePoints > l.baseMax || b->additionalPoints < 0 ||
        b->basePoints + b->additionalPoints > l.totalMax)
      std::abort();
  }
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static Quiet quiet;
  static StandInVagrantWorld vagrantWorld;
  SetVagrantWorldLinks(&vagrantWorld);
  ZarnNetManImp* manager = ZarnNetManImp::Create(1, &quiet);
  const tl_int32 tables[6] = {4, 6, 7, 10, 13, 9};
  static_cast<ZarnNetBloodMessageDb*>(manager->GetDbAt(4))->CreateInstanceManagers();
  static_cast<ZarnNetResonanceMagicDb*>(manager->GetDbAt(10))->CreateInsMan();
  static_cast<ZarnNetColiseumEntrantDb*>(manager->GetDbAt(13))->CreateInsMan();
  // A few bonfires this world knows, so that reports have something to reach.
  static_cast<ZarnNetBonfireDb*>(manager->GetDbAt(6))->AddPoints(1950, 10, 0, 0);
  static_cast<ZarnNetBonfireDb*>(manager->GetDbAt(6))->AddPoints(0, 10, 0, 0);
  std::size_t at = 0;
  while (at + 3 <= size && data[at] != 0xFF) {
    ZarnNetDb* db = manager->GetDbAt(tables[data[at] % 6]);
    const tl_uint8 type = data[at + 1] & 3;
    std::size_t n = data[at + 2];
    at += 3;
    if (n > size - at) n = size - at;
    DeleteDbPacket(db->ReceivePacket(nullptr, MakeDbPacket(type, data + at, static_cast<tl_uint16>(n))));
    at += n;
    db->Update(1.0f);
  }
  // What the vagrant database holds settles in the stand-in block.
  auto* vagrants = static_cast<ZarnNetItemVagrantDb*>(manager->GetDbAt(9));
  vagrants->PlaceBlockEnemies(1);
  VagrantRecord ground;
  while (vagrants->TakeGroundVagrant(1, &ground)) {
  }
  vagrants->Update(1.0f);
  Check(*manager);
  if (at < size) ++at;
  // The rest as a saved stream, read by each of them.
  std::size_t rest = size - at;
  tl_uint8* copy = static_cast<tl_uint8*>(std::malloc(rest ? rest : 1));
  if (rest) std::memcpy(copy, data + at, rest);
  for (tl_int32 table : tables) {
    ZarnNetDataChunk chunk(copy, static_cast<tl_uint32>(rest), true);
    manager->GetDbAt(table)->ReadSaveData(chunk, 0, 0);
    manager->GetDbAt(table)->Update(1.0f);
  }
  Check(*manager);
  std::free(copy);
  ZarnNetManImp::Destroy();
  SetVagrantWorldLinks(nullptr);
  return 0;
}
