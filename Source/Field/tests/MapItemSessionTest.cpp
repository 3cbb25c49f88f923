// Map items from lots and drops, pick-up into a fake inventory, and the session's item
// and HeroPoint packets between a host and two clients over a loopback.
#include <gtest/gtest.h>

#include <cstring>
#include <deque>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "Source/Event/ZarnEventFlagManImp.h"
#include "Source/Event/tests/EventFlagFakes.h"
#include "Source/Field/ItemLot.h"
#include "Source/DbgMenu/DbgMenuItem.h"
#include "Source/Field/MapItemDebug.h"
#include "Source/Field/MapItemLinks.h"
#include "Source/Field/MapItemMan.h"
#include "Source/Res/Param/ParamTable.h"
#include "Source/Res/Param/Solo/SoloParamMan.h"
#include "Source/Sys/GameMan/GameMan.h"
#include "tools/paramgen/ParamWriter.h"
#include "tools/paramgen/RuleParamRows.h"

namespace {

using namespace NS_ZARN;
using paramgen::RuleRow;

// The category in the top four bits of a packed id; or-ing an id into it gives the form item lines
// and lot rows use.
constexpr tl_int32 kGoods = 0x40000000;
constexpr tl_int32 kHerb = 200;    // goods, stack limit 99
constexpr tl_int32 kStone = 201;   // goods, limit 99, no row for 202

struct Packet {
  // The sender for a packet in an inbox. In a sent list Deliver stores the receiver here instead.
  tl_int32 from;
  tl_int32 kind;
  std::vector<tl_uint8> bytes;
};

// Declared ahead because each peer points to the net and the net owns the peers. The two send
// methods need the full class and are therefore defined below it.
class Net;

// One player's view of the world: role, inventory, HeroPoint and its packet queue.
class PeerLinks : public MapItemLinks {
 public:
  PeerLinks(Net* net, tl_int32 self) : net(net), self(self) {}

  bool GetLocalPlayerPosition(tl_float32 (&p)[4]) override {
    for (int i = 0; i < 4; ++i) p[i] = player[i];
    return true;
  }
  bool IsSessionClient() override { return client; }
  bool IsSessionHost() override { return host; }
  // The role flags and the member count are separate, so a test that plays alone sets members to
  // 1; being neither host nor client does not end the session.
  bool IsSessionActive() override { return members > 1; }
  tl_int32 GetMemberCount() override { return members; }
  tl_int32 GetHostMember() override { return members > 1 ? 0 : -1; }
  bool HasPlayerGameData() override { return true; }
  bool HasWorldChrMan() override { return true; }
  // 42 is the one character in this world and stands at (5, 0, 5); corpse items need it as their
  // owner.
  bool ChrExists(tl_int32 h) override { return h == 42; }
  bool GetChrPosition(tl_int32 h, tl_float32 (&p)[4]) override {
    if (h != 42) return false;
    p[0] = 5, p[1] = 0, p[2] = 5, p[3] = 0;
    return true;
  }
  tl_int32 GetHeroPoint() override { return heroPoint; }
  void AddHeroPoint(tl_int32 amount) override {
    heroPoint += amount;
    // Held between 0 and 99: 3 points with -5 added end at 0, not -2.
    if (heroPoint < 0) heroPoint = 0;
    if (heroPoint > 99) heroPoint = 99;
  }
  // The index operator makes an entry of 0 for an item not seen before, so items a test never set
  // count as not owned.
  tl_int32 GetOwnedQuantity(tl_int32 category, tl_int32 id) override { return inventory[{category, id}]; }
  bool AddInventoryItem(tl_int32 category, tl_int32 id, tl_int32 count, tl_int32, tl_int32& error) override {
    // Noted before the failure check, so adds lists the attempts while inventory changes only on
    // success.
    adds.push_back({category, id, count});
    error = failCode;
    if (failAdds) return false;
    inventory[{category, id}] += count;
    return true;
  }
  void ShowSystemMessage(tl_int32 code) override { messages.push_back(code); }
  // Every slot gives a different id and durability (slot 1 gives 101000 and 11), so a mix-up of
  // slots shows in the values.
  tl_int32 GetEquippedWeaponId(tl_int32 slot) override { return 100000 + 1000 * slot; }
  tl_int32 GetEquippedWeaponDurability(tl_int32 slot) override { return 10 + slot; }
  void SetEquippedWeaponDurability(tl_int32 slot, tl_int32 value) override { written[slot] = value; }
  tl_int32 GetEquippedAmmunitionId(tl_int32 slot) override { return 2000000 + slot; }
  bool SendPacketToAll(tl_int32 kind, const tl_uint8* bytes, tl_uint32 size) override;
  bool SendPacketToMember(tl_int32 member, tl_int32 kind, const tl_uint8* bytes, tl_uint32 size) override;
  tl_int32 ReceivePacket(tl_int32 member, tl_int32 kind, tl_uint8* buffer, tl_uint32 capacity) override {
    for (auto it = inbox.begin(); it != inbox.end(); ++it) {
      // Packets of other senders or kinds are passed over and stay queued, so the order holds per
      // sender and kind.
      if (it->from != member || it->kind != kind) continue;
      const tl_uint32 size = static_cast<tl_uint32>(it->bytes.size());
      // The copy stops at the buffer's capacity, but the full size is returned. The caller can
      // thus tell a packet that was too long from one that fitted.
      std::memcpy(buffer, it->bytes.data(), size < capacity ? size : capacity);
      inbox.erase(it);
      return static_cast<tl_int32>(size);
    }
    // -1 means nothing is waiting, which differs from a packet of size 0.
    return -1;
  }
  // Sub-kinds of the map-item packets sent by this peer, in order.
  std::vector<int> SentSubKinds() const {
    std::vector<int> out;
    for (const Packet& p : sent) {
      // Byte 2 of an item packet is its sub-kind, after the version in byte 0.
      if (p.kind == MapItemManImpl::kItemPacketKind) out.push_back(p.bytes[2]);
    }
    return out;
  }

  struct Add {
    tl_int32 category, id, count;
  };
  Net* net;
  tl_int32 self;
  tl_int32 members = 1;
  bool client = false, host = false;
  bool failAdds = false;
  tl_int32 failCode = 0;
  // Three different numbers, so a swapped axis in a dropped item's position would show.
  tl_float32 player[4] = {1, 2, 3, 0};
  tl_int32 heroPoint = 0;
  std::map<std::pair<tl_int32, tl_int32>, tl_int32> inventory;
  std::vector<Add> adds;
  std::vector<tl_int32> messages;
  std::map<tl_int32, tl_int32> written;
  std::deque<Packet> inbox;
  std::vector<Packet> sent;
};

// Three peers: 0 the host, 1 and 2 clients. Each call runs with that peer's links installed.
class Net {
 public:
  Net() {
    for (tl_int32 i = 0; i < 3; ++i) {
      links.push_back(std::make_unique<PeerLinks>(this, i));
      links[i]->members = 3;
      links[i]->host = i == 0;
      links[i]->client = i != 0;
    }
    for (tl_int32 i = 0; i < 3; ++i) {
      // The installed links are one global pointer, so each manager is built with its own peer's
      // links in place.
      SetMapItemLinks(links[i].get());
      men.push_back(std::make_unique<MapItemManImpl>());
    }
    SetMapItemLinks(nullptr);
  }
  ~Net() {
    for (tl_int32 i = 0; i < 3; ++i) {
      // Each manager is destroyed under its own links while all the peers still exist, so whatever
      // it calls on its way out reaches the right peer.
      SetMapItemLinks(links[i].get());
      men[i].reset();
    }
    SetMapItemLinks(nullptr);
  }
  MapItemManImpl& As(tl_int32 i) {
    // Installs the links as well as returning the manager. A reference kept from an earlier call
    // runs under whichever peer was installed last, so As has to be called again after another
    // peer had its turn.
    SetMapItemLinks(links[i].get());
    return *men[i];
  }
  void UpdateAll() {
    // The host goes first, so what it sends while updating reaches both clients in the same pass,
    // while a client's request waits for the host's next update.
    for (tl_int32 i = 0; i < 3; ++i) As(i).Update();
  }
  void Deliver(tl_int32 from, tl_int32 to, tl_int32 kind, const tl_uint8* bytes, tl_uint32 size) {
    // One delivery makes two copies: the sender's names the receiver, the receiver's names the
    // sender. Tests can thus clear or read the sent list without touching the queue.
    links[from]->sent.push_back({to, kind, std::vector<tl_uint8>(bytes, bytes + size)});
    links[to]->inbox.push_back({from, kind, std::vector<tl_uint8>(bytes, bytes + size)});
  }
  std::vector<std::unique_ptr<PeerLinks>> links;
  std::vector<std::unique_ptr<MapItemManImpl>> men;
};

bool PeerLinks::SendPacketToAll(tl_int32 kind, const tl_uint8* bytes, tl_uint32 size) {
  // Bounded by the sender's own member count, so a peer set to 1 member sends to nobody and gets
  // false.
  for (tl_int32 to = 0; to < members; ++to) {
    if (to != self) net->Deliver(self, to, kind, bytes, size);
  }
  return members > 1;
}

bool PeerLinks::SendPacketToMember(tl_int32 member, tl_int32 kind, const tl_uint8* bytes, tl_uint32 size) {
  if (member < 0 || member >= members || member == self) return false;
  net->Deliver(self, member, kind, bytes, size);
  return true;
}

tl_int32 CountItems(const MapItemManImpl& man, tl_int32 kind) {
  tl_int32 n = 0;
  for (MapItemEntry* e = man.GetListHead(kind); e; e = e->next) ++n;
  return n;
}

MapItemRequest SharedDrop(tl_int32 id, tl_int32 count = 1) {
  MapItemRequest r;
  r.key = kMapItemDrop;
  r.flags = MapItemRequest::kActive | MapItemRequest::kShared | 1u << MapItemRequest::kSubtypeShift;
  r.contents.lineCount = 1;
  // The record is shared but has no serial yet; the manager that adds it gives it its key.
  r.contents.lines[0] = MapItemLine{kGoods | id, -1, count, -1};
  return r;
}

class MapItemSessionTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(CreateParamManagers());
    // The flag links are in place before the flag manager is created and built, and TearDown
    // destroys the manager before taking them away.
    flagLinks_.UseBuiltInWorld();
    EventFlagLinks::Set(&flagLinks_);
    ASSERT_NE(nullptr, ZarnEventFlagManImp::Create());
    ASSERT_TRUE(ZarnEventFlagManImp::GetInstance()->Build());
    RuleRow herb(paramgen::EquipParamGoodsType());
    herb.Set("maxCount", 99);
    RuleRow stone(paramgen::EquipParamGoodsType());
    // The tiny weight makes the room by capacity enormous, which the saturation test needs.
    stone.Set("maxCount", 99).Set("weight", 1e-6);
    LoadTable(paramgen::EquipParamGoodsType(), {{kHerb, herb}, {kStone, stone}});
    RuleRow lot(paramgen::ItemLotParamType());
    // The only entry filled in, with all of the lot's chance, so every draw gives two herbs and
    // the tests need no fixed random seed.
    lot.Set("itemId0", kHerb).Set("category0", kGoods).Set("baseChance0", 100).Set("count0", 2);
    lot.Set("takenFlag0", 5100);
    LoadTable(paramgen::ItemLotParamType(), {{3000, lot}});
  }
  void TearDown() override {
    SetMapItemLinks(nullptr);
    ResNameHashTable& t = const_cast<ResNameHashTable&>(ParamMan::GetInstance()->GetTable());
    // The loaded tables are unlinked and deleted by hand while their managers still exist. Each
    // one leaves the hash table before it is deleted, so the table holds no pointer to freed
    // memory.
    t.ForEach([&t](ResCap* c) {
      t.Remove(c);
      TLDelete(c);
    });
    DestroyParamManagers();
    ZarnEventFlagManImp::Destroy();
    EventFlagLinks::Set(nullptr);
  }
  void LoadTable(const paramgen::RuleParamType& type, const std::map<std::uint32_t, RuleRow>& rows) {
    // The table is written to bytes and loaded from them, so the tests go through the real loader.
    // A failed assertion here ends only this helper; the test is marked failed but runs on.
    const paramgen::Bytes bytes = paramgen::WriteParamTable(paramgen::RuleParamTable(type, rows));
    const std::u16string name(type.tableName, type.tableName + std::strlen(type.tableName));
    ASSERT_NE(nullptr, ParamMan::GetInstance()->LoadParam(name.c_str(), bytes.data(), static_cast<tl_uint32>(bytes.size())));
  }

  eventtest::FakeFlagLinks flagLinks_;
};

// ---- pick-up ----------------------------------------------------------------------------

TEST_F(MapItemSessionTest, WhatDoesNotFitTheStackIsDroppedAtTheFeetWithItsMessage) {
  Net net;
  MapItemManImpl& solo = net.As(0);
  PeerLinks& me = *net.links[0];
  me.members = 1;
  me.host = false;
  // One below the limit of 99: of the three herbs one is taken and two land on the ground, at the
  // player's height of 2.
  me.inventory[{kGoods, kHerb}] = 98;
  MapItemContents contents;
  contents.lineCount = 1;
  contents.lines[0] = MapItemLine{kGoods | kHerb, -1, 3, -1};
  solo.Give(contents);
  ASSERT_EQ(1u, me.adds.size());
  EXPECT_EQ(1, me.adds[0].count);
  ASSERT_EQ(1, CountItems(solo, kMapItemDrop));
  const MapItemRequest& dropped = solo.GetListHead(kMapItemDrop)->record;
  EXPECT_EQ(2, dropped.contents.lines[0].count);
  EXPECT_FLOAT_EQ(2.0f, dropped.position[1]);
  EXPECT_EQ(std::vector<tl_int32>{8002}, me.messages);
}

TEST_F(MapItemSessionTest, AfterALineThatDoesNotFitTheRestIsDroppedUntried) {
  Net net;
  MapItemManImpl& solo = net.As(0);
  PeerLinks& me = *net.links[0];
  me.members = 1;
  // The stack is full, so the first line has no room at all. The stones after it would fit, and
  // the empty adds list shows they were not tried.
  me.inventory[{kGoods, kHerb}] = 99;
  MapItemContents contents;
  contents.lineCount = 3;
  contents.lines[0] = MapItemLine{kGoods | kHerb, -1, 1, -1};
  contents.lines[1] = MapItemLine{kGoods | kStone, -1, 1, -1};
  contents.lines[2] = MapItemLine{kGoods | kStone, -1, 2, -1};
  solo.Give(contents);
  EXPECT_TRUE(me.adds.empty());
  // Each line left over becomes a drop of its own, not one drop with three lines.
  EXPECT_EQ(3, CountItems(solo, kMapItemDrop));
  // Two lines dropped together: never shared, whatever their rows say.
  MapItemContents two = contents;
  two.lineCount = 2;
  solo.DropItemLines(two);
  // The list runs newest first, so its head is the drop just made.
  EXPECT_FALSE(solo.GetListHead(kMapItemDrop)->record.IsShared());
}

TEST_F(MapItemSessionTest, InventoryAddsAnswerTheirErrorsAndAFailedAddLosesNothing) {
  Net net;
  MapItemManImpl& solo = net.As(0);
  PeerLinks& me = *net.links[0];
  me.members = 1;
  // 202 has no goods row and is answered with -4, before the inventory is asked.
  EXPECT_EQ(-4, MapItemManImpl::AddToInventory(kGoods, 202, 1, -1));
  me.failAdds = true;
  me.failCode = 3;
  // The inventory's error code comes back negated, 3 as -3.
  EXPECT_EQ(-3, MapItemManImpl::AddToInventory(kGoods, kHerb, 1, -1));
  // A refusal without a code puts the line on the ground rather than lose it.
  me.failCode = 0;
  MapItemContents contents;
  contents.lineCount = 1;
  contents.lines[0] = MapItemLine{kGoods | kHerb, -1, 4, -1};
  solo.Give(contents);
  ASSERT_EQ(1, CountItems(solo, kMapItemDrop));
  // The whole count of 4 is on the ground and nothing is lost. The message is 8001 here, against
  // 8002 where part of the line was taken.
  EXPECT_EQ(4, solo.GetListHead(kMapItemDrop)->record.contents.lines[0].count);
  EXPECT_EQ(std::vector<tl_int32>{8001}, me.messages);
}

TEST_F(MapItemSessionTest, CapacityRoomSaturatesInsteadOfOverflowing) {
  Net net;
  // CanTake is static and asks the installed links, so this call is needed only to install peer 0.
  net.As(0);
  // 1e8 of capacity over a unit of 1e-6 leaves far more room than 32 bits hold.
  const MapItemManImpl::TakeRoom room = MapItemManImpl::CanTake(kGoods, kStone, 5);
  EXPECT_EQ(0, room.status);
  // The room is cut to the number asked for, so the huge capacity figure does not leak out.
  EXPECT_EQ(5, room.count);
  net.links[0]->inventory[{kGoods, kStone}] = 97;
  const MapItemManImpl::TakeRoom stack = MapItemManImpl::CanTake(kGoods, kStone, 5);
  // 97 held leaves room for 2 of the 5. The negative status says not all fit, and the count still
  // says how many do.
  EXPECT_EQ(-2, stack.status);
  EXPECT_EQ(2, stack.count);
}

TEST_F(MapItemSessionTest, SelectMarkerKeepsOneFlagOfTheGroupOn) {
  Net net;
  MapItemManImpl& solo = net.As(0);
  net.links[0]->members = 1;
  const tl_float32 at[4] = {0, 0, 0, 0};
  solo.SpawnLotAtPosition(3000, at, 0.5f, 11810603, 0);
  ASSERT_EQ(1, CountItems(solo, kMapItemDrop));
  // The lot's drop was spawned with this flag as its marker, and spawning alone turns the flag on.
  EXPECT_TRUE(ZarnEventFlagManImp::GetEventFlagOfStore(11810603));
  MapItemManImpl::SetMarkerGroupFlag(11810605);
  const tl_int32 key = solo.GetListHead(kMapItemDrop)->record.key;
  solo.SelectMarker(11810610, key);
  // The group runs over 21 flags, both ends included. Checking each one shows that the flags set
  // earlier, 11810603 and 11810605, were turned off.
  for (tl_int32 f = 11810601; f <= 11810621; ++f) {
    EXPECT_EQ(f == 11810610, ZarnEventFlagManImp::GetEventFlagOfStore(f)) << f;
  }
  EXPECT_EQ(11810610, solo.GetListHead(kMapItemDrop)->record.eventId);
  solo.SelectMarker(11810611, 12345);  // no such item: the whole group clears
  EXPECT_FALSE(ZarnEventFlagManImp::GetEventFlagOfStore(11810610));
  // Clearing the group also takes the mark off the drop that carried it; the drop itself stays in
  // the list.
  EXPECT_FALSE(solo.GetListHead(kMapItemDrop)->record.IsMarked());
}

TEST_F(MapItemSessionTest, AClientDrawsNoLotsButAnAwardStillGives) {
  Net net;
  MapItemManImpl& client = net.As(1);
  // A client leaves lots in the world to the host and adds nothing itself, which avoids a second
  // copy of the same corpse item.
  client.SpawnCorpseItems(0, 42, 3000, 1.0f);
  EXPECT_EQ(0, CountItems(client, kMapItemCorpse));
  client.AwardItemLot(3000, false);
  ASSERT_EQ(1u, net.links[1]->adds.size());
  EXPECT_EQ(2, net.links[1]->adds[0].count);
  // All three peers share this process's one flag store, so the flag set by the client's award
  // also holds for the host below.
  EXPECT_TRUE(ZarnEventFlagManImp::GetEventFlagOfStore(5100));
  // The host spawns the corpse lot; the taken flag now leaves the entry out.
  MapItemManImpl& host = net.As(0);
  host.SpawnCorpseItems(0, 42, 3000, 1.0f);
  EXPECT_EQ(0, CountItems(host, kMapItemCorpse));
  // Turned off again so that the lot's only entry can be drawn; the second spawn then makes an
  // item.
  ZarnEventFlagManImp::SetEventFlagOfStore(5100, false);
  host.SpawnCorpseItems(0, 42, 3000, 1.5f);
  ASSERT_EQ(1, CountItems(host, kMapItemCorpse));
  const MapItemRequest& corpse = host.GetListHead(kMapItemCorpse)->record;
  EXPECT_EQ(5100, corpse.takenFlag);
  EXPECT_FLOAT_EQ(1.5f, corpse.radius);
  EXPECT_FLOAT_EQ(5.0f, corpse.position[0]);
  // Picking it up sets the taken flag only with an event observer; the items arrive.
  host.PickUp(corpse.key);
  EXPECT_EQ(0, CountItems(host, kMapItemCorpse));
  EXPECT_EQ(2, (net.links[0]->inventory[{kGoods, kHerb}]));
}

TEST_F(MapItemSessionTest, TheGameRuleTestPageCopiesTheEquipmentAndWritesItsDurabilitiesBack) {
  RuleRow sword(paramgen::EquipParamWeaponType());
  sword.Set("attackPhysical", 100).Set("attackFire", 20).Set("maxDurability", 200).Set("guardCutPhysical", 40);
  sword.Set("guardValueB", 30);
  RuleRow axe(paramgen::EquipParamWeaponType());
  axe.Set("attackPhysical", 150).Set("maxDurability", 50);
  // The ids are those the equipped slots 0 to 3 report, so each copied weapon finds its row. Only
  // slot 1 holds the sword.
  LoadTable(paramgen::EquipParamWeaponType(), {{100000, axe}, {101000, sword}, {102000, axe}, {103000, axe}});
  Net net;
  net.As(0);
  DbgMenuStaticLabelNode root(u"root");
  GameRuleTestPage page(&root);
  ASSERT_EQ(1u, root.GetChildCount());
  // The page starts with values of its own and does not read the equipment until the copy is
  // confirmed.
  EXPECT_EQ(0, page.weapons[0]);
  EXPECT_EQ(2199000, page.ammunition[1]);
  EXPECT_EQ(500, page.durabilities[2]);
  page.Input(2, DbgMenuInput::kDecide);  // copy, then recompute
  // Page slots 0-3 take equipment slots 1, 3, 0 and 2.
  EXPECT_EQ((std::vector<tl_int32>{101000, 103000, 100000, 102000}),
            (std::vector<tl_int32>{page.weapons[0], page.weapons[1], page.weapons[2], page.weapons[3]}));
  // Page slot 0 takes equipment slot 1, whose durability is 10 + 1.
  EXPECT_EQ(11, page.durabilities[0]);
  // Ammunition is not reordered like the weapons: page slot 3 holds equipment slot 3, while weapon
  // slot 3 took slot 2.
  EXPECT_EQ(2000003, page.ammunition[3]);
  // The sword in slot 0: fire and physical attack, its guard figures, its durability ratio.
  const GameRuleTestPage::SlotValues& v = page.values[0];
  EXPECT_GT(v.physical, 0.0f);
  EXPECT_GT(v.fire, 0.0f);
  EXPECT_FLOAT_EQ(v.physical + v.magic + v.fire, v.total);
  EXPECT_FLOAT_EQ(40.0f, v.shieldCut);
  EXPECT_FLOAT_EQ(30.0f, v.shieldStability);
  EXPECT_FLOAT_EQ(11.0f / 200.0f, v.durabilityRatio);
  EXPECT_EQ(u"　      　　耐久度 [11.0 / 200.0] (0.05)", page.Label(1100));  // 0.055f lies below 0.055
  // Durability stays within 0 and the row's maximum; a confirm writes it into the inventory.
  page.Input(1102, DbgMenuInput::kIncrease | DbgMenuInput::kAccelerate | DbgMenuInput::kTimes100);
  // Page slot 2 holds the axe from equipment slot 0, at durability 10. The large step would pass
  // its maximum of 50 and is stopped there.
  EXPECT_EQ(50, page.durabilities[2]);
  page.Input(1102, DbgMenuInput::kDecide);
  // The value goes back through the same reordering, from page slot 2 to equipment slot 0. The one
  // confirm also writes slot 1, with its unchanged 11.
  EXPECT_EQ(50, net.links[0]->written[0]);
  EXPECT_EQ(11, net.links[0]->written[1]);
  // Weapon ids step through the table; the clear button sets 0.
  page.Input(1000, DbgMenuInput::kIncrease);
  EXPECT_EQ(102000, page.weapons[0]);
  page.Input(1000, DbgMenuInput::kDecrease | DbgMenuInput::kAccelerate | DbgMenuInput::kTimes10);
  // The fast step back ends on the table's first row and does not wrap around to the last.
  EXPECT_EQ(100000, page.weapons[0]);
  page.Input(1000, DbgMenuInput::kReset);
  EXPECT_EQ(0, page.weapons[0]);
  EXPECT_EQ(u"右手か 右手", page.Label(1));
  page.Input(1, DbgMenuInput::kIncrease);
  EXPECT_EQ(u"右手か 左手", page.Label(1));
}

// ---- packets ------------------------------------------------------------------------------

TEST_F(MapItemSessionTest, TwoTakesOfOneKeyInAFrameServeOnlyTheFirst) {
  Net net;
  net.As(0).AddSharedItem(SharedDrop(kHerb));
  net.UpdateAll();  // the clients add the host's item
  const tl_int32 key = net.As(0).GetListHead(kMapItemDrop)->record.key;
  ASSERT_NE(nullptr, net.As(1).FindEntryByKey(key));
  // For a shared item a client only sends a request. The item reaches its inventory when the
  // host's answer is handled, so two clients can ask in the same frame without both getting it.
  net.As(1).PickUp(key);
  net.As(2).PickUp(key);
  // Both requests wait in the host's queue and are served in this one update. The first removes
  // the item, so the second finds no such key and gives nothing.
  net.As(0).Update();
  net.As(1).Update();
  net.As(2).Update();
  EXPECT_EQ(1, net.links[1]->inventory[std::make_pair(kGoods, kHerb)]);
  EXPECT_EQ(0, net.links[2]->inventory[std::make_pair(kGoods, kHerb)]);
  for (tl_int32 i = 0; i < 3; ++i) EXPECT_EQ(nullptr, net.As(i).FindEntryByKey(key)) << i;
}

TEST_F(MapItemSessionTest, AJoiningClientGetsAClearAndTheSharedDropsOldestFirst) {
  Net net;
  MapItemManImpl& host = net.As(0);
  host.AddSharedItem(SharedDrop(kHerb));
  host.AddSharedItem(SharedDrop(kStone));
  MapItemRequest own = SharedDrop(kHerb);
  // Neither of these two items may go to the joining client: this drop is not shared, and the
  // corpse item is shared but of another kind.
  own.flags &= ~MapItemRequest::kShared;
  host.AddItem(own);
  MapItemRequest corpse = SharedDrop(kHerb);
  corpse.key = kMapItemCorpse;
  corpse.owner = 42;
  host.AddItem(corpse);
  // Forgets what adding the items announced, so the list below holds only the answer to the
  // request.
  net.links[0]->sent.clear();
  net.As(1).RequestItemList();
  net.As(0).Update();
  // The clear is sub-kind 1 and each record sub-kind 4. Lists grow at the head, so sending the
  // oldest first gives the client the same order as the host.
  EXPECT_EQ((std::vector<int>{1, 4, 4}), net.links[0]->SentSubKinds());
  // The two records in order: herb (older) then stone.
  MapItemRequest first, second;
  // The 144-byte record follows a header of four bytes.
  ASSERT_TRUE(MapItemRequest::Read(net.links[0]->sent[1].bytes.data() + 4, 144, first));
  ASSERT_TRUE(MapItemRequest::Read(net.links[0]->sent[2].bytes.data() + 4, 144, second));
  EXPECT_EQ(kGoods | kHerb, first.contents.lines[0].packedId);
  EXPECT_EQ(kGoods | kStone, second.contents.lines[0].packedId);
}

TEST_F(MapItemSessionTest, AClientsOwnDropEntersItsListWhenTheHostAnswers) {
  Net net;
  MapItemManImpl& client = net.As(1);
  client.DropItemLines([] {
    MapItemContents c;
    c.lineCount = 1;
    c.lines[0] = MapItemLine{kGoods | kHerb, -1, 1, -1};
    return c;
  }());
  // The client sends its drop to the host and adds nothing yet, as the key has to be the host's.
  // Adding it at once would leave two entries for one item.
  EXPECT_EQ(0, CountItems(net.As(1), kMapItemDrop));
  net.As(0).Update();  // the host adds it under its key and announces it
  EXPECT_EQ(1, CountItems(net.As(0), kMapItemDrop));
  net.As(1).Update();
  ASSERT_EQ(1, CountItems(net.As(1), kMapItemDrop));
  EXPECT_EQ(net.As(0).GetListHead(kMapItemDrop)->record.key, net.As(1).GetListHead(kMapItemDrop)->record.key);
}

TEST_F(MapItemSessionTest, ADeferredDropWaitsForASaveBegunAfterIt) {
  GameMan::Create();
  GameMan* game = GameMan::GetInstance();
  ASSERT_NE(nullptr, game);
  game->saveSlotIndex = 2;
  {
    // The inner block ends the net and its managers before GameMan is destroyed, since the
    // deferred drop depends on its save state.
    Net net;
    MapItemManImpl& host = net.As(0);
    MapItemContents c;
    c.lineCount = 1;
    c.lines[0] = MapItemLine{kGoods | kHerb, -1, 1, -1};
    host.DropItemLines(c);
    EXPECT_EQ(1, host.GetDeferredItemCount());
    // No save has begun since the drop, so an update leaves it waiting.
    host.Update();
    EXPECT_EQ(0, CountItems(host, kMapItemDrop));
    // The save both begins and ends after the drop, which is what releases it in the next update.
    game->BeginSaveTicket();
    game->EndSaveTicket();
    host.Update();
    EXPECT_EQ(0, host.GetDeferredItemCount());
    EXPECT_EQ(1, CountItems(host, kMapItemDrop));
    // With nobody else in the session it goes at once.
    host.DropItemLines(c);
    // With no other member there is nothing to wait for, and the second drop goes without a new
    // save.
    net.links[0]->members = 0;
    host.Update();
    EXPECT_EQ(2, CountItems(host, kMapItemDrop));
  }
  GameMan::Destroy();
}

TEST_F(MapItemSessionTest, AHeroPointRequestTakesWhatThePlayerHasAndAnswersIt) {
  Net net;
  net.links[1]->heroPoint = 3;
  // Member 1 is asked for 5 but has 3. It gives up 3 and answers with that number, so the host
  // gains 3 and the total stays the same.
  net.As(0).RequestHeroPoint(1, 5);
  net.As(1).Update();
  EXPECT_EQ(0, net.links[1]->heroPoint);
  net.As(0).Update();
  EXPECT_EQ(3, net.links[0]->heroPoint);
}

TEST_F(MapItemSessionTest, PacketsFromTheWrongRoleOrOfTheWrongSizeChangeNothing) {
  Net net;
  net.As(0).AddSharedItem(SharedDrop(kHerb));
  net.UpdateAll();
  const tl_int32 key = net.As(0).GetListHead(kMapItemDrop)->record.key;
  // A client announcing a removal to the other client is not the host.
  tl_uint8 remove[8] = {1, 0, 2, 0};
  // The header is version 1, a zero, sub-kind 2 for a removal and another zero; the key follows
  // from byte 4.
  MapItemWriteS32(remove + 4, key);
  // The first argument is the sender. Member 1 is not the host, so its removal is ignored although
  // the packet is well formed.
  net.As(2).HandleItemPacket(1, remove, sizeof(remove));
  EXPECT_NE(nullptr, net.As(2).FindEntryByKey(key));
  // The same from the host, one byte short, and with another version.
  net.As(2).HandleItemPacket(0, remove, sizeof(remove) - 1);
  remove[0] = 2;
  net.As(2).HandleItemPacket(0, remove, sizeof(remove));
  EXPECT_NE(nullptr, net.As(2).FindEntryByKey(key));
  remove[0] = 1;
  // The same bytes, with the version restored and the full size, do remove the item. The refusals
  // before it were thus due to the one thing changed each time.
  net.As(2).HandleItemPacket(0, remove, sizeof(remove));
  EXPECT_EQ(nullptr, net.As(2).FindEntryByKey(key));
  // A record with seven lines is refused.
  tl_uint8 add[148] = {1, 0, 4, 0};
  SharedDrop(kStone).Write(add + 4);
  // Past the four header bytes, offset 44 of the record is its line count, and seven is over the
  // limit of six.
  add[4 + 44] = 7;
  net.As(2).HandleItemPacket(0, add, sizeof(add));
  // The herb was removed above, so a count of 0 means that nothing of the damaged record was
  // added.
  EXPECT_EQ(0, CountItems(net.As(2), kMapItemDrop));
}

}  // namespace
