// The upgrade shop in the program: the report's "upgrade_shop" object: every change of
// the shop's state (menu state 13), of the weapon-upgrade done state (223), of the
// decided entry, source and result (200, 115, 208) and of the general dialog's type (17),
// and of the armour and customise done states (224, 225), the weapon set (252), the first
// group permission (331) and the tab (201); each time one of them changed: the player's
// soul, the sample shards carried (goods 290) and the weapon in the first right-hand slot
// with its upgrade level; each change of the second right-hand weapon and the helm; the
// shop's list as (source, result) pairs whenever it changes; and every general-dialog
// body shown while the shop runs.
#include <string>
#include <vector>

#include "Source/GameData/EquipGameData.h"
#include "Source/GameData/PlayerGameData.h"
#include "Source/Menu/FrontEnd/ZarnMenuDlgGeneral.h"
#include "Source/MenuInGame/Shop/ZarnMenuDlgEquipCustomShop.h"
#include "Source/Menu/MenuMan.h"
#include "Source/Menu/System/ZarnMenuSys.h"
#include "Source/Menu/UpgradeShopRequest.h"
#include "Source/Harness/ProgramReport.h"
#include "Source/Harness/ReportChanges.h"
#include "Source/Harness/ReportGeneralDialog.h"
#include "Source/Harness/ReportSteps.h"
#include "Source/Task/InGameMenuStep.h"

namespace NS_ZARN {
namespace upgradeshopreport {
namespace {

constexpr tl_int32 kShard = 290;
constexpr tl_int32 kRightSlot = 1;
constexpr tl_int32 kSecondRightSlot = 3;
constexpr tl_int32 kHeadSlot = 8;
constexpr tl_int32 kWatched[] = {13, 223, 200, 115, 208, 17, 224, 225, 252, 331, 201};

ReportMenuStateChanges g_states(kWatched, sizeof(kWatched) / sizeof(kWatched[0]));
// [soul, shards, weapon id, weapon level]
ReportChanges<long long, 4> g_holdings;
// [second right-hand weapon, helm]
ReportChanges<tl_int32, 2> g_equipment(64);
struct Listing {
  long frame;
  std::vector<std::pair<tl_int32, tl_int32>> rows;
};
std::vector<Listing> g_listings;
std::vector<std::pair<tl_int32, tl_int32>> g_lastRows;
struct DialogText {
  long frame;
  std::string body;
};
std::vector<DialogText> g_texts;
std::string g_lastText;

// The upgrade shop open in the in-game menu step's systems, null when none is.
const ZarnMenuDlgEquipCustomShop* FindUpgradeShop() {
  const InGameMenuStep* step = FindRunningReportStep<InGameMenuStep>();
  for (tl_int32 i = 0; step && i < InGameMenuStep::kSystemCount; ++i) {
    const ZarnMenuSys* system = step->GetSystem(i);
    for (tl_int32 n = 0; system && n < system->CountOpenDialogs(); ++n) {
      if (const auto* shop = dynamic_cast<const ZarnMenuDlgEquipCustomShop*>(system->GetDialogAt(n))) return shop;
    }
  }
  return nullptr;
}

void ObserveShop(long frame, const MenuMan* menu) {
  const ZarnMenuDlgEquipCustomShop* shop = FindUpgradeShop();
  std::vector<std::pair<tl_int32, tl_int32>> rows;
  if (shop) {
    for (tl_size k = 0; k < shop->UpgradeEntries().size(); ++k) {
      rows.push_back({shop->SourceIdOf(static_cast<tl_int32>(k)), shop->UpgradeEntries()[k].resultId});
    }
  }
  if (rows != g_lastRows && g_listings.size() < 64) g_listings.push_back({frame, rows});
  g_lastRows = rows;
  const ZarnMenuDlgGeneral* general = menu && menu->GetState(13) != 0 ? FindShownGeneralDialog() : nullptr;
  const std::string text = general ? ReportAscii(general->GetBodyText().c_str()) : std::string();
  if (text != g_lastText && !text.empty() && g_texts.size() < 64) g_texts.push_back({frame, text});
  g_lastText = text;
}

void Observe(long frame) {
  const MenuMan* menu = MenuMan::GetInstance();
  g_states.Observe(frame, menu);
  if (PlayerGameData* player = FindLocalPlayerGameData()) {
    const EquipGameData& equip = player->equipGameData;
    const tl_int32 weapon = equip.GetSlotItemId(kRightSlot);
    g_holdings.Note(frame, {static_cast<long>(player->GetSoul()), equip.GetItemCount(kItemGoods, kShard), weapon,
                            weapon >= 0 ? weapon % 100 : -1});
    g_equipment.Note(frame, {equip.GetSlotItemId(kSecondRightSlot), equip.GetSlotItemId(kHeadSlot)});
  }
  ObserveShop(frame, menu);
}

void Write(ReportWriter& out) {
  out.BeginObject("upgrade_shop");
  g_states.Write(out, "states");
  // [frame, soul, shards, weapon id, weapon level]
  g_holdings.Write(out, "holdings");
  // [frame, second right-hand weapon, helm]
  g_equipment.Write(out, "equipment");
  // [frame, [[source, result], ...]]
  out.BeginArray("listed");
  for (const Listing& l : g_listings) {
    out.BeginArray(nullptr);
    out.Integer(nullptr, l.frame);
    out.BeginArray(nullptr);
    for (const auto& [source, result] : l.rows) {
      out.BeginArray(nullptr);
      out.Integer(nullptr, source);
      out.Integer(nullptr, result);
      out.EndArray();
    }
    out.EndArray();
    out.EndArray();
  }
  out.EndArray();
  out.BeginArray("dialog_texts");
  for (const DialogText& t : g_texts) {
    out.BeginArray(nullptr);
    out.Integer(nullptr, t.frame);
    out.Text(nullptr, t.body);
    out.EndArray();
  }
  out.EndArray();
  out.Integer("mode", upgradeshop::GetMode());
  out.Integer("item_side", upgradeshop::GetItemSide());
  out.EndObject();
}

const bool g_registered = [] {
  AddReportFrameObserver(&Observe);
  AddReportContributor(88, &Write);
  return true;
}();

}  // namespace
}  // namespace upgradeshopreport
}  // namespace NS_ZARN
