// The inventory screen in the program: its answers about the local player's character
// (whether it may act, whether a goods item may be used now), the pick-up a discard drops
// through the map items, and the report's "inventory_menu" object: every change of the
// inventory state (menu state 2), the items the list showed when it first had entries,
// the drop records spawned and the pick-up lying at the player after a discard; and the
// storage box's state (menu state 26) with the sample goods' place (carried and boxed
// counts with their display indices) each time it changed, and the first row's count
// tags ("inventoryNum0", "repositoryNum0") each time they changed while the box is open.
#include <vector>

#include "Source/Game/Chr/ChrUsability.h"
#include "Source/Game/Chr/PlayerIns.h"
#include "Source/Game/Chr/WorldChrManImp.h"
#include "Source/Game/Field/MapItemMan.h"
#include "Source/GameData/PlayerGameData.h"
#include "Source/GameData/RepositoryData.h"
#include "Source/Menu/GenDlgCtrl.h"
#include "Source/Menu/InGame/Inventory/InventoryLinks.h"
#include "Source/Menu/InGame/Inventory/ZarnMenuDlgInventory.h"
#include "Source/Menu/MenuMan.h"
#include "Source/Res/Msg/Tag/MsgTagMan.h"
#include "Source/Harness/ProgramReport.h"

namespace NS_ZARN {
namespace inventorymenureport {
namespace {

PlayerIns* LocalPlayer() { return WorldChrManImp::FindLocalPlayer(); }

struct Drop {
  long frame;
  tl_int32 category, itemId, durability, quantity;
};
std::vector<Drop> g_drops;
long g_frame = 0;

class ProgramInventoryLinks : public InventoryLinks {
 public:
  bool PlayerMayAct() override {
    const PlayerIns* player = LocalPlayer();
    return !player || player->IsActionIdle();
  }
  bool IsGoodsUsableNow(tl_int32 goodsId) override {
    const PlayerIns* player = LocalPlayer();
    const PlayerGameData* data = FindLocalPlayerGameData();
    if (!player || !data) return InventoryLinks::IsGoodsUsableNow(goodsId);
    const EquipGameData& equip = data->equipGameData;
    const tl_int32 right = equip.GetSlotItemId(equip.GetAssembly().selections[ChrAsm::kRight] ? 3 : 1);
    return IsGoodsUsableByChr(*player, goodsId, right);
  }
  void SpawnDropAtPlayer() override {
    const MenuMan* menu = MenuMan::GetInstance();
    if (menu && g_drops.size() < 64) {
      const MenuMan::DropData d = menu->GetDropData();
      g_drops.push_back({g_frame, d.type, d.id, d.durability, d.quantity});
    }
    if (MapItemManImpl* items = MapItemManImpl::GetInstance()) items->DropGameDataItem();
  }
};
ProgramInventoryLinks g_links;
[[maybe_unused]] const bool g_linksInstalled = (SetInventoryLinks(&g_links), true);

struct Change {
  long frame;
  tl_int32 value;
};
std::vector<Change> g_states, g_boxStates;
tl_int32 g_lastBoxState = 0;
// The sample goods (270): carried count and display index, boxed count and display index.
struct Place {
  long frame;
  tl_int32 carried, carriedIndex, boxed, boxedIndex;
};
std::vector<Place> g_places;
// The general dialog while the inventory is open: state 17 with the answer and the number.
struct Dialog {
  long frame;
  tl_int32 type, answer, number;
};
std::vector<Dialog> g_dialogs;
tl_int32 g_lastState = 0;
struct Listed {
  tl_int32 itemId, quantity;
};
std::vector<Listed> g_listed;
// The nearest drop lying at the player once a discard spawned one: its first line.
struct Lying {
  long frame = -1;
  tl_int32 packedId = -1, count = 0, durability = 0;
} g_lying;

// The first visible row's counts as the box's tags print them (-1 for an empty tag).
struct RowTags {
  long frame;
  tl_int32 carried, boxed;
};
std::vector<RowTags> g_rowTags;

tl_int32 TagNumber(tl_int32 slot) {
  const MsgTagManImp* tags = MsgTagManImp::GetInstance();
  if (!tags) return -1;
  tl_wchar text[16] = {};
  tags->GetTagText(slot).CopyTo(text, 16);
  if (text[0] == 0) return -1;
  tl_int32 n = 0;
  for (const tl_wchar* c = text; *c >= u'0' && *c <= u'9' && n < 100000000; ++c) n = n * 10 + (*c - u'0');
  return n;
}

void Observe(long frame) {
  g_frame = frame;
  const MenuMan* menu = MenuMan::GetInstance();
  const tl_int32 state = menu ? menu->GetState(2) : 0;
  if (state != g_lastState && g_states.size() < 256) g_states.push_back({frame, state});
  g_lastState = state;
  const tl_int32 boxState = menu ? menu->GetState(26) : 0;
  if (boxState != g_lastBoxState && g_boxStates.size() < 256) g_boxStates.push_back({frame, boxState});
  g_lastBoxState = boxState;
  if (boxState != 0) {
    const RowTags now{frame, TagNumber(466), TagNumber(470)};
    if ((g_rowTags.empty() || g_rowTags.back().carried != now.carried || g_rowTags.back().boxed != now.boxed) &&
        g_rowTags.size() < 256) {
      g_rowTags.push_back(now);
    }
  }
  if (PlayerGameData* owner = FindLocalPlayerGameData()) {
    constexpr tl_int32 kGoods = 270;
    Place now{frame, 0, -1, 0, -1};
    EquipGameData& equip = owner->equipGameData;
    if (const InventoryEntry* e = equip.GetInventoryEntry(equip.GetInventory().FindItemIndex(kGoods, kItemGoods))) {
      now.carried = e->quantity;
      now.carriedIndex = e->displayIndex;
    }
    if (const RepositoryData* box = owner->GetItemBox()) {
      if (const RepositoryEntry* b = box->GetEntry(box->FindItemIndex(kItemGoods, kGoods))) {
        now.boxed = b->quantity;
        now.boxedIndex = b->displayIndex;
      }
    }
    if ((g_places.empty() || g_places.back().carried != now.carried || g_places.back().boxed != now.boxed ||
         g_places.back().carriedIndex != now.carriedIndex || g_places.back().boxedIndex != now.boxedIndex) &&
        g_places.size() < 256) {
      g_places.push_back(now);
    }
  }
  if (state != 0 && menu) {
    const GenDlgCtrl& request = GenDlgCtrl::Get();
    const Dialog now{frame, menu->GetState(17), request.Result_ButtonID, request.Result_SpinVal};
    if ((g_dialogs.empty() || g_dialogs.back().type != now.type || g_dialogs.back().answer != now.answer ||
         g_dialogs.back().number != now.number) && g_dialogs.size() < 256) {
      g_dialogs.push_back(now);
    }
  }
  const ZarnMenuDlgInventory* list = ZarnMenuDlgInventory::InventoryDialog;
  PlayerGameData* data = FindLocalPlayerGameData();
  if (list && data && g_listed.empty()) {
    auto& dialog = const_cast<ZarnMenuDlgInventory&>(*list);
    for (tl_int32 p = 0; p < static_cast<tl_int32>(dialog.GetOrder().size()); ++p) {
      if (const InventoryEntry* e = data->equipGameData.GetInventoryEntry(dialog.EntryAtPosition(p))) {
        g_listed.push_back({e->itemId, e->quantity});
      }
    }
  }
  if (!g_drops.empty() && g_lying.frame < 0) {
    const MapItemManImpl* items = MapItemManImpl::GetInstance();
    const tl_int32 key = items ? items->FindNearestItem(kMapItemDrop, 3.0f, 3.0f) : 0;
    const MapItemEntry* entry = key ? items->FindEntryByKey(key) : nullptr;
    if (entry && entry->record.contents.lineCount > 0) {
      const MapItemLine& line = entry->record.contents.lines[0];
      g_lying = {frame, line.packedId, line.count, line.durability};
    }
  }
}

void Write(ReportWriter& out) {
  out.BeginObject("inventory_menu");
  out.BeginArray("states");
  for (const Change& c : g_states) {
    out.BeginArray(nullptr);
    out.Integer(nullptr, c.frame);
    out.Integer(nullptr, c.value);
    out.EndArray();
  }
  out.EndArray();
  out.BeginArray("box_states");
  for (const Change& c : g_boxStates) {
    out.BeginArray(nullptr);
    out.Integer(nullptr, c.frame);
    out.Integer(nullptr, c.value);
    out.EndArray();
  }
  out.EndArray();
  out.BeginArray("sample_goods");
  for (const Place& c : g_places) {
    out.BeginArray(nullptr);
    out.Integer(nullptr, c.frame);
    out.Integer(nullptr, c.carried);
    out.Integer(nullptr, c.carriedIndex);
    out.Integer(nullptr, c.boxed);
    out.Integer(nullptr, c.boxedIndex);
    out.EndArray();
  }
  out.EndArray();
  out.BeginArray("box_row_tags");
  for (const RowTags& t : g_rowTags) {
    out.BeginArray(nullptr);
    out.Integer(nullptr, t.frame);
    out.Integer(nullptr, t.carried);
    out.Integer(nullptr, t.boxed);
    out.EndArray();
  }
  out.EndArray();
  out.BeginArray("dialogs");
  for (const Dialog& c : g_dialogs) {
    out.BeginArray(nullptr);
    out.Integer(nullptr, c.frame);
    out.Integer(nullptr, c.type);
    out.Integer(nullptr, c.answer);
    out.Integer(nullptr, c.number);
    out.EndArray();
  }
  out.EndArray();
  out.BeginArray("listed");
  for (const Listed& l : g_listed) {
    out.BeginArray(nullptr);
    out.Integer(nullptr, l.itemId);
    out.Integer(nullptr, l.quantity);
    out.EndArray();
  }
  out.EndArray();
  out.BeginArray("drops");
  for (const Drop& d : g_drops) {
    out.BeginObject(nullptr);
    out.Integer("frame", d.frame);
    out.Integer("category", d.category);
    out.Integer("item_id", d.itemId);
    out.Integer("durability", d.durability);
    out.Integer("quantity", d.quantity);
    out.EndObject();
  }
  out.EndArray();
  if (g_lying.frame < 0) {
    out.Null("pick_up");
  } else {
    out.BeginObject("pick_up");
    out.Integer("frame", g_lying.frame);
    out.Integer("packed_id", g_lying.packedId);
    out.Integer("count", g_lying.count);
    out.Integer("durability", g_lying.durability);
    out.EndObject();
  }
  out.EndObject();
}

const bool g_registered = [] {
  AddReportFrameObserver(&Observe);
  AddReportContributor(86, &Write);
  return true;
}();

}  // namespace
}  // namespace inventorymenureport
}  // namespace NS_ZARN
