// The shops' part of the report: the "shop_menu" object: every change of the buy shop's
// state (menu state 11), of the repair shop's (12), of the sell shop's phase (64), of the
// confirmation kind (206), of the buy and sell shops' completions (221, 226), of the
// general dialog's type and answer (17, 102), of the list position chosen (200) and of the
// tab the shop's list shows (201), the
// player's soul, the sample salve (goods 280) and herbs (goods 270) held and the
// durability of its second weapon (102000) each time one changed, and the text of every
// general dialog a shop put on screen; and every soul flow a sale started (told by the
// shop links, Source/Program/GloamwardShopMenu.cpp): the merchant named, whether its character
// and a soul slot on the player were found, where the soul starts and where the merchant
// stands; and the list row under the buy shop's cursor each time it changed while its
// list was shown, and that cursor as it stands.
#include <string>
#include <vector>

#include "Source/GameData/EquipGameData.h"
#include "Source/GameData/PlayerGameData.h"
#include "Source/Menu/FrontEnd/ZarnMenuDlgGeneral.h"
#include "Source/MenuInGame/Inventory/ZarnMenuDlgInventory.h"
#include "Source/MenuInGame/Shop/ShopLinks.h"
#include "Source/Menu/MenuMan.h"
#include "Source/Menu/System/ZarnMenuSys.h"
#include "Source/Menu/Widgets/ZarnMenuDlgListbox.h"
#include "Source/Harness/ProgramReport.h"
#include "Source/Harness/ReportChanges.h"
#include "Source/Harness/ReportGeneralDialog.h"
#include "Source/Harness/ReportSteps.h"
#include "Source/Harness/ProgramFigures.h"
#include "Source/Task/InGameMenuStep.h"

namespace NS_ZARN {
namespace shopmenureport {
namespace {

long g_frame = 0;
struct SoulFlow {
  long frame;
  SoulFlowNote flow;
};
std::vector<SoulFlow> g_flows;

void NoteSoulFlow(const SoulFlowNote& flow) {
  if (g_flows.size() < 64) g_flows.push_back({g_frame, flow});
}

constexpr tl_int32 kSalve = 280;
constexpr tl_int32 kHerb = 270;
constexpr tl_int32 kSecondWeapon = 102000;
constexpr tl_int32 kWatched[] = {11, 12, 64, 206, 221, 226, 17, 102, 200, 201};
ReportMenuStateChanges g_states(kWatched, sizeof(kWatched) / sizeof(kWatched[0]));
// [soul, salve, herbs, durability]
ReportChanges<long long, 4> g_holdings;
struct DialogText {
  long frame;
  std::string body;
};
std::vector<DialogText> g_texts;
std::string g_lastText;
// The list row under the buy shop's cursor while its list is shown (-1 before).
ReportChanges<tl_int32, 1> g_cursorRows(256, {-1});

// The buy shop's list ("Ins_S00-00") in the in-game menu step's systems, null without it.
const ZarnMenuDlgListbox* FindBuyShopList() {
  const InGameMenuStep* step = FindRunningReportStep<InGameMenuStep>();
  for (tl_int32 i = 0; step && i < InGameMenuStep::kSystemCount; ++i) {
    const ZarnMenuSys* system = step->GetSystem(i);
    if (const auto* list = system ? dynamic_cast<const ZarnMenuDlgListbox*>(system->FindDialog(u"Ins_S00-00")) : nullptr) {
      return list;
    }
  }
  return nullptr;
}

// The durability of the first inventory entry of a weapon, -1 without one.
tl_int32 WeaponDurability(PlayerGameData& player, tl_int32 itemId) {
  EquipInventoryData& inventory = player.equipGameData.GetInventory();
  const InventoryEntry* e = inventory.GetEntry(inventory.FindItemIndex(itemId, kItemWeapon));
  return e ? e->durability : -1;
}

bool AnyShopOpen(const MenuMan* menu) {
  return menu && (menu->GetState(11) != 0 || menu->GetState(12) != 0 || menu->GetState(64) != 0);
}

void Observe(long frame) {
  g_frame = frame;
  const MenuMan* menu = MenuMan::GetInstance();
  g_states.Observe(frame, menu);
  if (PlayerGameData* player = FindLocalPlayerGameData()) {
    g_holdings.Note(frame, {static_cast<long>(player->GetSoul()), player->equipGameData.GetItemCount(kItemGoods, kSalve),
                            player->equipGameData.GetItemCount(kItemGoods, kHerb),
                            WeaponDurability(*player, kSecondWeapon)});
  }
  const ZarnMenuDlgGeneral* general = AnyShopOpen(menu) ? FindShownGeneralDialog() : nullptr;
  const std::string text = general ? ReportAscii(general->GetBodyText().c_str()) : std::string();
  if (text != g_lastText && !text.empty() && g_texts.size() < 64) g_texts.push_back({frame, text});
  g_lastText = text;
  const ZarnMenuDlgListbox* list = menu && menu->GetState(11) != 0 ? FindBuyShopList() : nullptr;
  if (list && list->IsVisible()) g_cursorRows.Note(frame, {ListCursorRow(list)});
}

void Write(ReportWriter& out) {
  out.BeginObject("shop_menu");
  g_states.Write(out, "states");
  g_holdings.Write(out, "holdings");
  // The names the buy shop's rows show at the end of the run: each row's ring and goods
  // row that is shown, in row order (the inventory's rows, of the same names, apart).
  out.BeginArray("row_names");
  const InGameMenuStep* step = FindRunningReportStep<InGameMenuStep>();
  const ZarnMenuDlgInventory* inventory = ZarnMenuDlgInventory::InventoryDialog;
  const EzMenu::detail::EzMenuSystemImpl* inventorySystem = inventory ? inventory->GetMenuSystem() : nullptr;
  for (tl_int32 n = 0; step && n < 4; ++n) {
    const tl_wchar name[] = {u'I', u'n', u's', u'_', u'l', u'i', u's', u't', u'_', u'i', u't', u'e', u'm',
                             static_cast<tl_wchar>(u'0' + n), 0};
    for (tl_int32 i = 0; i < InGameMenuStep::kSystemCount; ++i) {
      const ZarnMenuSys* system = step->GetSystem(i);
      if (system && system == inventorySystem) continue;
      const EzMenu::EzMenuDialog* row = system ? system->FindDialog(name) : nullptr;
      if (!row || !row->IsVisible() || !row->FindDlgObj(u"text_param_name")) continue;
      const std::string shown = ReportShownRowName(row);
      if (!shown.empty()) out.Text(nullptr, shown.c_str());
      break;
    }
  }
  out.EndArray();
  g_cursorRows.Write(out, "cursor_rows");
  const MenuMan* shown = MenuMan::GetInstance();
  WriteListCursor(out, "cursor", shown && shown->GetState(11) != 0 ? FindBuyShopList() : nullptr);
  out.BeginArray("dialog_texts");
  for (const DialogText& t : g_texts) {
    out.BeginArray(nullptr);
    out.Integer(nullptr, t.frame);
    out.Text(nullptr, t.body);
    out.EndArray();
  }
  out.EndArray();
  out.BeginArray("soul_flows");
  for (const SoulFlow& kept : g_flows) {
    const SoulFlowNote& f = kept.flow;
    out.BeginObject(nullptr);
    out.Integer("frame", kept.frame);
    out.Integer("merchant", f.merchant);
    out.Boolean("found", f.found);
    out.Boolean("started", f.started);
    out.BeginArray("start");
    for (tl_float32 v : f.start) out.Number(nullptr, v);
    out.EndArray();
    out.BeginArray("merchant_at");
    for (tl_float32 v : f.merchantAt) out.Number(nullptr, v);
    out.EndArray();
    out.EndObject();
  }
  out.EndArray();
  out.Integer("sell_shop_owner", GetSellShopMerchant());
  const MenuMan* menu = MenuMan::GetInstance();
  out.Integer("lineup_start", menu ? menu->GetShopLineupStart() : -1);
  out.Integer("lineup_end", menu ? menu->GetShopLineupEnd() : -1);
  out.EndObject();
}

const bool g_registered = [] {
  AddReportFrameObserver(&Observe);
  AddReportContributor(87, &Write);
  SetSoulFlowListener(&NoteSoulFlow);
  return true;
}();

}  // namespace
}  // namespace shopmenureport
}  // namespace NS_ZARN
