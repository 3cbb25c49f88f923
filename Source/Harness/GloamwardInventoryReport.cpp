// The inventory screen's part of the report: the "inventory_menu" object: every change of
// the inventory state (menu state 2), the items the list showed when it first had
// entries, the drop records a discard spawned (told by the inventory links,
// Source/Program/GloamwardInventoryMenu.cpp) and the pick-up lying at the player after a
// discard; and the storage box's state (menu state 26) with the sample goods' place
// (carried and boxed counts with their display indices) each time it changed, and the
// first row's count tags ("inventoryNum0", "repositoryNum0") each time they changed while
// the box is open; the list row under the list's cursor each time it changed while the
// list was shown, and its cursor as it stands; and the names the list's rows show at the
// end of the run.
#include <string>
#include <vector>

#include "ApplicationLibrary/EzMenu/EzMenuSystem.h"
#include "Source/Field/MapItemMan.h"
#include "Source/GameData/PlayerGameData.h"
#include "Source/GameData/RepositoryData.h"
#include "Source/Menu/GenDlgCtrl.h"
#include "Source/MenuInGame/Inventory/ZarnMenuDlgInventory.h"
#include "Source/Menu/MenuMan.h"
#include "Source/Res/MsgTag/MsgTagMan.h"
#include "Source/Harness/ProgramReport.h"
#include "Source/Harness/ReportChanges.h"
#include "Source/Harness/ReportGeneralDialog.h"
#include "Source/Harness/ProgramFigures.h"

namespace NS_ZARN {
namespace inventorymenureport {
namespace {

struct Drop {
  long frame;
  tl_int32 category, itemId, durability, quantity;
};
std::vector<Drop> g_drops;
long g_frame = 0;

void NoteDrop() {
  const MenuMan* menu = MenuMan::GetInstance();
  if (menu && g_drops.size() < 64) {
    const MenuMan::DropData d = menu->GetDropData();
    g_drops.push_back({g_frame, d.type, d.id, d.durability, d.quantity});
  }
}

// The inventory's state (2) and the box's (26), each from 0.
ReportChanges<tl_int32, 1> g_states(256, {0}), g_boxStates(256, {0});
// The sample goods (270): carried count and display index, boxed count and display index.
ReportChanges<tl_int32, 4> g_places;
// The general dialog while the inventory is open: state 17 with the answer and the number.
ReportChanges<tl_int32, 3> g_dialogs;
struct Listed {
  tl_int32 itemId, quantity;
};
std::vector<Listed> g_listed;
// The nearest drop lying at the player once a discard spawned one: its first line.
struct Lying {
  long frame = -1;
  tl_int32 packedId = -1, count = 0, durability = 0;
} g_lying;

// The list row under the cursor while the list is shown (-1 before).
ReportChanges<tl_int32, 1> g_cursorRows(256, {-1});

// The first visible row's counts as the box's tags print them (-1 for an empty tag).
ReportChanges<tl_int32, 2> g_rowTags;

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
  g_states.Note(frame, {state});
  const tl_int32 boxState = menu ? menu->GetState(26) : 0;
  g_boxStates.Note(frame, {boxState});
  if (boxState != 0) g_rowTags.Note(frame, {TagNumber(466), TagNumber(470)});
  if (PlayerGameData* owner = FindLocalPlayerGameData()) {
    constexpr tl_int32 kGoods = 270;
    // carried, carried index, boxed, boxed index
    ReportChanges<tl_int32, 4>::Row now{0, -1, 0, -1};
    EquipGameData& equip = owner->equipGameData;
    if (const InventoryEntry* e = equip.GetInventoryEntry(equip.GetInventory().FindItemIndex(kGoods, kItemGoods))) {
      now[0] = e->quantity;
      now[1] = e->displayIndex;
    }
    if (const RepositoryData* box = owner->GetItemBox()) {
      if (const RepositoryEntry* b = box->GetEntry(box->FindItemIndex(kItemGoods, kGoods))) {
        now[2] = b->quantity;
        now[3] = b->displayIndex;
      }
    }
    g_places.Note(frame, now);
  }
  if (state != 0 && menu) {
    const GenDlgCtrl& request = GenDlgCtrl::Get();
    g_dialogs.Note(frame, {menu->GetState(17), request.Result_ButtonID, request.Result_SpinVal});
  }
  const ZarnMenuDlgInventory* list = ZarnMenuDlgInventory::InventoryDialog;
  if (list && list->IsVisible()) g_cursorRows.Note(frame, {ListCursorRow(list)});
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

// The names the inventory's rows show: in each row's data row the kind row that is shown
// ("Ins_list_item0" and the like, in the inventory's own menu system), in row order.
void WriteRowNames(ReportWriter& out) {
  out.BeginArray("row_names");
  const ZarnMenuDlgInventory* list = ZarnMenuDlgInventory::InventoryDialog;
  const EzMenu::detail::EzMenuSystemImpl* system = list && list->IsVisible() ? list->GetMenuSystem() : nullptr;
  for (tl_int32 n = 0; system && n < 4; ++n) {
    for (const char* kind : {"arms", "armor", "item", "arrow"}) {
      tl_wchar name[32] = {};
      const std::string narrow = std::string("Ins_list_") + kind + std::to_string(n);
      for (std::size_t i = 0; i < narrow.size() && i < 31; ++i) name[i] = static_cast<tl_wchar>(narrow[i]);
      const EzMenu::EzMenuDialog* row = system->FindDialog(name);
      if (!row || !row->IsVisible() || !row->FindDlgObj(u"text_param_name")) continue;
      const std::string shown = ReportShownRowName(row);
      if (!shown.empty()) out.Text(nullptr, shown.c_str());
      break;
    }
  }
  out.EndArray();
}

void Write(ReportWriter& out) {
  out.BeginObject("inventory_menu");
  WriteRowNames(out);
  g_states.Write(out, "states");
  g_boxStates.Write(out, "box_states");
  g_places.Write(out, "sample_goods");
  g_rowTags.Write(out, "box_row_tags");
  g_dialogs.Write(out, "dialogs");
  g_cursorRows.Write(out, "cursor_rows");
  WriteListCursor(out, "cursor", ZarnMenuDlgInventory::InventoryDialog);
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
  SetDropListener(&NoteDrop);
  return true;
}();

}  // namespace
}  // namespace inventorymenureport
}  // namespace NS_ZARN
