// Fuzz harness: the inventory, its command menu and the storage box in a real menu system
// over a player whose inventory and box come from the bytes (stacks of any count, a box
// whose highest index names entries past its used ones, equipped entries), driven for a
// number of frames by pad bits, property events with values from the bytes, the
// screens' states (the inventory and box states, the tabs, the storage view, the force
// close, the general dialog) and general-dialog answers with any chosen number. After the
// run the items of inventory plus box never grew, and what they lost lies in the drop
// records the discards spawned; no state outside 0..499 was written.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "Source/GameData/EquipGameData.h"
#include "Source/GameData/PlayerGameData.h"
#include "Source/GameData/RepositoryData.h"
#include "Source/Menu/GenDlgCtrl.h"
#include "Source/MenuInGame/Inventory/InventoryLinks.h"
#include "Source/MenuInGame/Inventory/ZarnMenuDlgInventory.h"
#include "Source/MenuInGame/Inventory/ZarnMenuDlgRepository.h"
#include "Source/Menu/TestSupport/MenuScriptDriver.h"
#include "Source/Res/Msg/MsgMan.h"
#include "Source/Res/Param/ParamTable.h"
#include "Source/Res/Param/Solo/SoloParamMan.h"
#include "tools/menulayout/MenuLayoutWriter.h"
#include "tools/paramgen/ParamWriter.h"

namespace {

using NS_ZARN::kItemAccessory;
using NS_ZARN::kItemGoods;
using NS_ZARN::kItemWeapon;
using paramgen::RowBuilder;

const char kLayout[] =
    "shape n Null i16:0 i16:0 i16:1280 i16:720\n"
    "shape r0 Null i16:0 i16:100 i16:400 i16:140\n"
    "shape r1 Null i16:0 i16:140 i16:400 i16:180\n"
    "control st Static\n"
    "dialog i01 n st 0 0 1280 720 65535 65535 65535 65535 65535\n"
    "object cursor r0 st\nobject list_cursor r0 st\nobject sort_cursor r0 st\nobject sort_list_cursor r0 st\n"
    "object tab_select n st\nobject repository_tab_select n st\nobject repair_tab_select n st\n"
    "object cursor0_0 r0 st\nobject cursor1_0 r1 st\nobject button0_0 r0 st\nobject button1_0 r1 st\n"
    "dialog i01cmd n st 0 0 1280 720 65535 65535 65535 65535 65535\n"
    "object cursor r0 st\nobject grayout_drop00 r0 st\nobject grayout_drop01 r1 st\n"
    "object button0_0 r0 st\nobject button0_1 r1 st\nobject button0_2 r0 st\nobject button0_3 r1 st\n"
    "object cursor0_0 r0 st\nobject cursor1_0 r1 st\nobject cursor2_0 r0 st\nobject cursor3_0 r1 st\n"
    "dialog c07 n st 0 0 1280 720 65535 65535 65535 65535 65535\n"
    "object cursor r0 st\nobject list_cursor r0 st\nobject sort_cursor r0 st\nobject sort_list_cursor r0 st\n"
    "object tab_select n st\nobject repository_tab_select n st\nobject repair_tab_select n st\n"
    "object cursor0_0 r0 st\nobject cursor1_0 r1 st\n";

// The items: (category, id) with rows, goods of several kinds and counts, arrows, a
// sword, a ring, the box key and an item without a row.
struct Item {
  tl_int32 category, id;
};
constexpr Item kItems[] = {{kItemGoods, 200}, {kItemGoods, 201}, {kItemGoods, 202}, {kItemGoods, 203},
                           {kItemGoods, 110}, {kItemWeapon, 1000}, {kItemWeapon, 3000}, {kItemAccessory, 400},
                           {kItemGoods, 299}};
constexpr int kItemCount = sizeof kItems / sizeof kItems[0];

bool LoadTable(const tl_wchar* name, const char* type, const std::vector<std::pair<std::uint32_t, RowBuilder>>& rows) {
  paramgen::ParamTable t;
  t.typeName = type;
  t.version = 3;
  for (const auto& [id, row] : rows) t.rows.push_back({id, "r" + std::to_string(id), row.Get()});
  const paramgen::Bytes bytes = paramgen::WriteParamTable(t);
  return NS_ZARN::ParamMan::GetInstance()->LoadParam(name, bytes.data(), static_cast<tl_uint32>(bytes.size())) != nullptr;
}

RowBuilder Goods(std::uint8_t kind, std::uint8_t flags69, std::int16_t max, float weight) {
  RowBuilder r;
  r.Size(72).At(8).F32(weight).At(28).S32(1).At(54).S16(max).At(58).U8(kind).At(69).U8(flags69);
  return r;
}
RowBuilder Weapon(std::uint8_t kind, float weight) {
  RowBuilder r;
  r.Size(264).At(4).U16(10).At(12).F32(weight).At(214).S16(-1).At(226).U8(kind).At(259).U8(0x80);
  return r;
}

bool MakeTables() {
  if (!NS_ZARN::CreateParamManagers() || !NS_ZARN::MsgMan::Create()) return false;
  RowBuilder ring;
  ring.Size(64).At(8).F32(0.5f).At(60).U8(1);
  return LoadTable(u"EquipParamGoods", "EQUIP_PARAM_GOODS_ST",
                   {{200, Goods(0, 0x18, 99, 0.5f)}, {201, Goods(1, 0x10, 99, 0.0f)}, {202, Goods(0, 0x10, 99, 1.0f)},
                    {203, Goods(5, 0x18, 20, 2.0f)}, {110, Goods(0, 0, 1, 0.0f)}}) &&
         LoadTable(u"EquipParamWeapon", "EQUIP_PARAM_WEAPON_ST", {{1000, Weapon(3, 3.0f)}, {3000, Weapon(13, 0.0f)}}) &&
         LoadTable(u"EquipParamAccessory", "EQUIP_PARAM_ACCESSORY_ST", {{400, ring}});
}

struct Bytes {
  const std::uint8_t* data;
  std::size_t size;
  std::size_t at = 0;
  std::uint8_t Next() { return size ? data[at++ % size] : 0; }
  tl_int32 Value() {
    const std::uint8_t kind = Next();
    if (kind % 7 == 0) return static_cast<tl_int32>(static_cast<std::uint32_t>(Next()) << 24 | Next() << 8 | Next());
    return static_cast<tl_int32>(Next()) - 32;
  }
};

struct Links : NS_ZARN::InventoryLinks {
  bool PlayerMayAct() override { return mayAct; }
  bool IsGoodsUsableNow(tl_int32 goodsId) override { return goodsId >= 0; }
  void SpawnDropAtPlayer() override {
    if (const NS_ZARN::MenuMan* menu = NS_ZARN::MenuMan::GetInstance()) dropped += menu->GetDropData().quantity;
  }
  bool mayAct = true;
  tl_int64 dropped = 0;
};

NS_ZARN::menudriver::MenuScriptDriver::FuzzReport* gReport = nullptr;

// Over the items with rows (a discarded item without a row drops nothing), the box's
// entries past its highest index included (a new entry that raises the index shows them
// again: they were there all along).
tl_int64 Total(NS_ZARN::PlayerGameData& player) {
  tl_int64 n = 0;
  for (int k = 0; k < kItemCount - 1; ++k) n += player.equipGameData.GetItemCount(kItems[k].category, kItems[k].id);
  const NS_ZARN::RepositoryData& box = *player.GetItemBox();
  for (tl_int32 i = 0; i < NS_ZARN::RepositoryData::kEntries; ++i) {
    const NS_ZARN::RepositoryEntry& e = *box.GetEntry(i);
    for (int k = 0; k < kItemCount - 1; ++k) {
      if (e.InUse() && e.key == (kItems[k].category | kItems[k].id)) n += e.quantity;
    }
  }
  return n;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const bool made = MakeTables();
  static const gwtools::MenuLayoutResult layout = gwtools::WriteMenuLayout(kLayout);
  if (!made || !layout.ok) std::abort();
  Bytes bytes{data, size};
  NS_ZARN::PlayerGameData player{true};
  NS_ZARN::RegisterLocalPlayerGameData(&player);
  Links links;
  NS_ZARN::SetInventoryLinks(&links);
  NS_ZARN::ZarnMenuDlgInventory::PendingInventoryCommand = -1;
  NS_ZARN::ZarnMenuDlgInventory::s_isPrevUsingItem = false;
  NS_ZARN::ZarnMenuDlgInventory::InventoryUsedUp = false;
  NS_ZARN::GenDlgCtrl::Get().Init(nullptr);
  for (int k = 0; k < 6; ++k) {
    const Item& item = kItems[bytes.Next() % kItemCount];
    player.equipGameData.AddItem(item.category, item.id, bytes.Value(), false, true);
  }
  for (int k = 0; k < 4; ++k) {
    const Item& item = kItems[bytes.Next() % kItemCount];
    NS_ZARN::RepositoryEntry e;
    e.key = item.category | item.id;
    e.displayIndex = bytes.Value();
    e.flags = bytes.Next() & 1;
    player.GetItemBox()->AddEntry(e, bytes.Value());
  }
  // A highest index anywhere from none to past the used entries.
  player.GetItemBox()->SetTailIndex(bytes.Value());
  // Slots naming entries from the bytes, inside the inventory or far outside it.
  for (int k = 0; k < 2; ++k) {
    const Item& item = kItems[bytes.Next() % kItemCount];
    player.equipGameData.SetSlot(bytes.Next() % 20, item.id, bytes.Value(), true);
  }
  const tl_int64 before = Total(player);
  {
    NS_ZARN::menudriver::MenuScriptDriver d;
    if (!d.AddLayout(u"i01-00", layout.bytes)) std::abort();
    const char16_t* const kDialogs[3] = {u"Ins_I01-00", u"Ins_I01-01", u"Ins_C07"};
    d.Open(kDialogs[0], u"i01", u"ZarnMenuDlgInventory");
    d.Open(kDialogs[1], u"i01cmd", u"ZarnMenuDlgInvenCmdMenu");
    d.Open(kDialogs[2], u"c07", u"ZarnMenuDlgRepository");
    for (const char16_t* dialog : kDialogs) {
      d.SendProperty(dialog, 3001, 1);
      d.SendProperty(dialog, 3000, 4);
      d.SendProperty(dialog, 1004, 0);
      d.system.ShowDialog(dialog, true);
      d.system.ActivateDialog(dialog, true);
    }
    static const tl_int32 kEvents[] = {1001, 1004, 1005, 1006, 1010, 1016, 1017, 2006, 2316, 2515, 5000};
    static const tl_int32 kStates[] = {2, 26, 108, 117, 131, 128, 136, 17, 67, 99, 114, 103, 107};
    NS_ZARN::menudriver::MenuScriptDriver::FuzzReport report;
    gReport = &report;
    NS_ZARN::MenuMan::SetStateWriteObserver([](tl_int32 index, tl_int32) {
      if (index < 0 || index >= NS_ZARN::MenuMan::kStates) {
        ++gReport->outOfRangeWrites;
        gReport->firstOutOfRange = index;
      }
    });
    // Both lists take their input.
    d.SetState(2, 2);
    d.SetState(26, 2);
    auto* inv = d.Find<NS_ZARN::ZarnMenuDlgInventory>(kDialogs[0]);
    for (int frame = 0; frame < 40; ++frame) {
      const std::uint8_t what = bytes.Next();
      if (what & 1) {
        d.SendProperty(kDialogs[bytes.Next() % 3], kEvents[bytes.Next() % (sizeof kEvents / sizeof kEvents[0])],
                       bytes.Value());
      }
      if ((what & 0x22) == 0x22) d.SetState(kStates[bytes.Next() % (sizeof kStates / sizeof kStates[0])], bytes.Next() % 16);
      if (what & 4) {
        NS_ZARN::GenDlgCtrl& dialog = NS_ZARN::GenDlgCtrl::Get();
        dialog.Result_SpinVal = bytes.Value();
        d.AnswerGeneralDialog(static_cast<tl_int32>(bytes.Next() % 4) - 1);
      }
      if ((what & 8) && inv) {
        inv->m_curInvenMode = 2 + bytes.Next() % 4;
        inv->quantityTargetIndex = bytes.Value();
      }
      links.mayAct = (what & 16) == 0;
      std::vector<tl_int32> bits;
      for (int k = 0; k < 2; ++k) bits.push_back(128 + bytes.Next() % 48);
      d.Frame(bits);
    }
    NS_ZARN::MenuMan::SetStateWriteObserver(nullptr);
    gReport = nullptr;
    if (report.outOfRangeWrites != 0) {
      std::fprintf(stderr, "a state outside the blackboard was written: %d\n", report.firstOutOfRange);
      std::abort();
    }
  }
  const tl_int64 after = Total(player);
  if (after > before || after + links.dropped != before) {
    std::fprintf(stderr, "items before %lld, after %lld, dropped %lld\n", static_cast<long long>(before),
                 static_cast<long long>(after), static_cast<long long>(links.dropped));
    std::abort();
  }
  NS_ZARN::SetInventoryLinks(nullptr);
  NS_ZARN::RegisterLocalPlayerGameData(nullptr);
  return 0;
}
