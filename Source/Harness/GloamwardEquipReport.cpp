// The equipment screen's part of the report: the "equipment_screen" object: every change
// of the scene value (menu state 3), the frames the slot grid was open, where its cursor
// went, the slot icons it showed when it opened and when it went, the candidate list's
// items and panels, and every change of the local player's equip weight and right-hand
// weapon.
#include <string>
#include <vector>

#include "ApplicationLibrary/EzMenu/EzMenuSystem.h"
#include "ClassLibrary/Core/Text/TLFormat.h"

#include "Source/GameData/PlayerGameData.h"
#include "Source/MenuInGame/Equip/EquipScreenLinks.h"
#include "Source/MenuInGame/Equip/ZarnMenuDlgEquip.h"
#include "Source/MenuInGame/Equip/ZarnMenuDlgEquipList.h"
#include "Source/MenuInGame/Equip/ZarnMenuDlgEquipListSimItem.h"
#include "Source/MenuInGame/Equip/ZarnMenuDlgEquipListSimWep.h"
#include "Source/MenuInGame/Equip/ZarnMenuDlgEquipObjects.h"
#include "Source/Menu/MenuMan.h"
#include "Source/Harness/ProgramReport.h"
#include "Source/Harness/ReportChanges.h"

namespace NS_ZARN {
namespace equipmenureport {
namespace {

constexpr std::size_t kMaxChanges = 256;

struct Icon {
  tl_int32 slot, item, icon, count, categoryText;
  bool visible;
};

// The scene value (from 0), the equip weight and the right-hand weapon.
ReportChanges<double, 1> g_scenes(kMaxChanges, {0.0}), g_weights(kMaxChanges, {-1.0}), g_rightWeapons(kMaxChanges, {-2.0});
// The grid's cursor: row, column and the slot under it.
ReportChanges<tl_int32, 3> g_cursor(kMaxChanges);
std::vector<Icon> g_firstIcons, g_lastIcons;
long g_gridFirst = -1, g_gridLast = -1;
// The candidate list: the items it listed when it first had entries (display order), the
// item under its cursor and the weapon panel's item with the colour of its first attack
// value, each time they changed.
std::vector<tl_int32> g_listItems;
// [cursor item, panel item, attack colour]
ReportChanges<tl_int32, 3> g_panel(kMaxChanges);
// The ring and goods panel of the list's second page: the list's page, the item the
// panel showed and its name text, each time they changed.
struct ItemPanel {
  long frame;
  tl_int32 page, item;
  std::u16string name;
};
std::vector<ItemPanel> g_itemPanel;
tl_int32 g_spellFrames = -1;
double g_limits[2] = {-1.0, -1.0};

std::vector<Icon> IconsOf(const ZarnMenuDlgEquip& grid) {
  std::vector<Icon> icons;
  for (tl_int32 s = 0; s < equipscreen::kSlots; ++s) {
    tl_int32 row = 0, column = 0;
    if (!equipscreen::GridCellOfSlot(s, row, column)) continue;
    const auto* icon = dynamic_cast<const ZarnMenuDlgObjEquipIcon*>(grid.FindButton(row, column));
    if (icon) icons.push_back({s, icon->m_equipCode, icon->m_shownIcon, icon->m_shownNumber, icon->m_shownCategoryText,
                               icon->IsVisible()});
  }
  return icons;
}

void ObserveList(EzMenu::detail::EzMenuSystemImpl* system, long frame) {
  auto* list = system ? dynamic_cast<ZarnMenuDlgEquipList*>(system->FindDialog(u"Ins_I02-02")) : nullptr;
  auto* panel = system ? dynamic_cast<ZarnMenuDlgEquipListSimWep*>(system->FindDialog(u"Ins_R02-03")) : nullptr;
  PlayerGameData* data = FindLocalPlayerGameData();
  if (!list || !data) return;
  auto itemOf = [data](tl_int32 entry) {
    const InventoryEntry* e = data->equipGameData.GetInventoryEntry(entry);
    return e ? e->itemId : -1;
  };
  if (g_listItems.empty()) {
    for (tl_int32 o : list->GetOrder()) {
      if (o >= 0 && o < static_cast<tl_int32>(list->GetEntries().size())) {
        g_listItems.push_back(itemOf(list->GetEntries()[static_cast<size_t>(o)]));
      }
    }
  }
  const MenuMan* menu = MenuMan::GetInstance();
  if (!menu || menu->GetState(equipscreen::kSceneState) != equipscreen::kSceneListActive) return;
  if (auto* items = dynamic_cast<ZarnMenuDlgEquipListSimItem*>(system->FindDialog(u"Ins_data_simple_item"))) {
    const EzMenu::EzMenuDlgObj* name = items->FindDlgObj(u"text_param_name");
    tl_wchar text[128] = {};
    if (name) name->GetText(text, 128);
    ItemPanel shown{frame, list->m_pageState, items->m_shownItemId, std::u16string(text)};
    if ((g_itemPanel.empty() || g_itemPanel.back().page != shown.page || g_itemPanel.back().item != shown.item ||
         g_itemPanel.back().name != shown.name) && g_itemPanel.size() < kMaxChanges) {
      g_itemPanel.push_back(std::move(shown));
    }
  }
  g_panel.Note(frame, {itemOf(list->EntryAtCursor()), panel ? panel->m_shownItemId : -2,
                       panel ? panel->m_attackColours[0] : -2});
}

void Observe(long frame) {
  const MenuMan* menu = MenuMan::GetInstance();
  g_scenes.Note(frame, {static_cast<double>(menu ? menu->GetState(equipscreen::kSceneState) : 0)});
  if (const PlayerGameData* data = FindLocalPlayerGameData()) {
    g_weights.Note(frame, {static_cast<double>(data->equipGameData.GetEquipWeight())});
    g_rightWeapons.Note(frame, {static_cast<double>(data->equipGameData.GetSlotItemId(1))});
  }
  const ZarnMenuDlgEquip* grid = GetEquipScreenShared().grid;
  if (!grid) return;
  if (g_gridFirst < 0) g_gridFirst = frame;
  g_gridLast = frame;
  g_cursor.Note(frame, {grid->m_row, grid->m_column, grid->FindSlotAtCursor()});
  // The attunement frames the status panel shows, and the weight limits the character
  // keeps for the screen.
  EzMenu::detail::EzMenuSystemImpl* system = grid->GetMenuSystem();
  const EzMenu::EzMenuDialog* panel = system ? system->FindDialog(u"Ins_R02-00") : nullptr;
  g_spellFrames = panel ? 0 : -1;
  for (tl_int32 n = 0; panel && n < 12; ++n) {
    tl_wchar name[32];
    TLFormatW(name, 32, u"icon_frame0_%d", n);
    const EzMenu::EzMenuDlgObj* frameObject = panel->FindDlgObj(name);
    if (frameObject && frameObject->IsVisible()) ++g_spellFrames;
  }
  if (const PlayerGameData* data = FindLocalPlayerGameData()) {
    g_limits[0] = data->weightLimits.maxEquipWeight;
    g_limits[1] = data->weightLimits.inventoryWeightLimit;
  }
  ObserveList(system, frame);
  std::vector<Icon> icons = IconsOf(*grid);
  // The icons as the grid first showed them (once they got their items), and the last.
  bool filled = false;
  for (const Icon& i : icons) filled = filled || i.item != ZarnMenuDlgObjEquipIcon::kNoCode;
  if (g_firstIcons.empty() && filled) g_firstIcons = icons;
  if (filled) g_lastIcons = std::move(icons);
}

void WriteIcons(ReportWriter& out, const char* key, const std::vector<Icon>& icons) {
  out.BeginArray(key);
  for (const Icon& i : icons) {
    out.BeginObject(nullptr);
    out.Integer("slot", i.slot);
    out.Integer("item", i.item);
    out.Integer("icon", i.icon);
    out.Integer("count", i.count);
    out.Integer("category_text", i.categoryText);
    out.Boolean("visible", i.visible);
    out.EndObject();
  }
  out.EndArray();
}

void Write(ReportWriter& out) {
  out.BeginObject("equipment_screen");
  g_scenes.Write(out, "scenes");
  if (g_gridFirst < 0) {
    out.Null("grid_open");
  } else {
    out.BeginObject("grid_open");
    out.Integer("first", g_gridFirst);
    out.Integer("last", g_gridLast);
    out.EndObject();
  }
  g_cursor.Write(out, "cursor");
  WriteIcons(out, "first_icons", g_firstIcons);
  WriteIcons(out, "last_icons", g_lastIcons);
  g_weights.Write(out, "equip_weight");
  g_rightWeapons.Write(out, "right_weapon");
  if (g_spellFrames < 0) {
    out.Null("spell_frames");
  } else {
    out.Integer("spell_frames", g_spellFrames);
  }
  out.BeginArray("list_items");
  for (tl_int32 id : g_listItems) out.Integer(nullptr, id);
  out.EndArray();
  g_panel.Write(out, "list_panel");
  out.BeginArray("item_panel");
  for (const ItemPanel& c : g_itemPanel) {
    out.BeginArray(nullptr);
    out.Integer(nullptr, c.frame);
    out.Integer(nullptr, c.page);
    out.Integer(nullptr, c.item);
    out.WideText(nullptr, c.name.c_str());
    out.EndArray();
  }
  out.EndArray();
  out.BeginObject("weight_limits");
  out.Number("max_equip_weight", g_limits[0]);
  out.Number("inventory", g_limits[1]);
  out.EndObject();
  out.EndObject();
}

const bool g_registered = [] {
  AddReportFrameObserver(&Observe);
  AddReportContributor(81, &Write);
  return true;
}();

}  // namespace
}  // namespace equipmenureport
}  // namespace NS_ZARN
