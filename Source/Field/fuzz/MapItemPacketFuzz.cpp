// Arbitrary map-item (kind 42) and HeroPoint (kind 56) packets from the host and from
// clients, fed to a map item manager that is host or client, with frame updates between.
// Damaged packets change nothing and nothing crashes; the lists stay consistent with
// their counts and capacities.
//
// Input: one role byte (bit 0 host, bit 1 client), then frames of
//   member (u8, mod 4), kind (u8: even 42, odd 56), length (u8), that many payload bytes.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "Source/Field/MapItemLinks.h"
#include "Source/Field/MapItemMan.h"

using namespace NS_ZARN;

namespace {

class FuzzLinks : public MapItemLinks {
 public:
  bool GetLocalPlayerPosition(tl_float32 (&p)[4]) override {
    p[0] = p[1] = p[2] = p[3] = 0.0f;
    return true;
  }
  bool IsSessionClient() override { return client; }
  bool IsSessionHost() override { return host; }
  bool IsSessionActive() override { return true; }
  tl_int32 GetMemberCount() override { return 4; }
  tl_int32 GetHostMember() override { return 0; }
  bool HasWorldChrMan() override { return true; }
  bool HasPlayerGameData() override { return true; }
  tl_int32 GetHeroPoint() override { return heroPoint; }
  void AddHeroPoint(tl_int32 amount) override {
    heroPoint += amount;
    if (heroPoint < 0) heroPoint = 0;
    if (heroPoint > 99) heroPoint = 99;
  }
  bool AddInventoryItem(tl_int32, tl_int32, tl_int32, tl_int32, tl_int32& error) override {
    error = 0;
    return true;
  }
  bool client = false, host = false;
  tl_int32 heroPoint = 50;
};

void CheckLists(const MapItemManImpl& man) {
  const tl_int32 kinds[4] = {kMapItemDrop, kMapItemVagrant, kMapItemCorpse, kMapItemTreasure};
  for (tl_int32 kind : kinds) {
    tl_int32 count = 0;
    const MapItemEntry* previous = nullptr;
    for (const MapItemEntry* e = man.GetListHead(kind); e; e = e->next) {
      if (e->prev != previous || e->record.GetKind() != kind) std::abort();
      if (e->record.contents.lineCount < 0 || e->record.contents.lineCount > 6) std::abort();
      previous = e;
      ++count;
    }
    if (kind == kMapItemDrop && (count != man.GetDropCount() || count > MapItemManImpl::kDropCapacity)) std::abort();
    if (kind == kMapItemVagrant && (count != man.GetVagrantCount() || count > MapItemManImpl::kVagrantCapacity)) {
      std::abort();
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 1) return 0;
  FuzzLinks links;
  links.host = (data[0] & 1) != 0;
  links.client = (data[0] & 2) != 0;
  SetMapItemLinks(&links);
  {
    MapItemManImpl man;
    std::size_t at = 1;
    while (at + 3 <= size) {
      const tl_int32 member = data[at] % 4;
      const bool items = (data[at + 1] & 1) == 0;
      std::size_t length = data[at + 2];
      at += 3;
      if (length > size - at) length = size - at;
      if (items) man.HandleItemPacket(member, data + at, static_cast<tl_uint32>(length));
      else man.HandleHeroPointPacket(member, data + at, static_cast<tl_uint32>(length));
      at += length;
      if (links.heroPoint < 0 || links.heroPoint > 99) std::abort();
      CheckLists(man);
    }
    man.Update();
    CheckLists(man);
  }
  SetMapItemLinks(nullptr);
  return 0;
}
