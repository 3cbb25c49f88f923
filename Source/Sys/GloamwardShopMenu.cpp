// The shops in the program: their links over the event flags that count a lineup row's
// purchases, and the report's "shop_menu" object: every change of the buy shop's state
// (menu state 11), of the repair shop's (12), of the sell shop's phase (64), of the
// confirmation kind (206), of the buy and sell shops' completions (221, 226), of the general dialog's type and answer (17, 102) and of
// the list position chosen (200), the player's soul, the sample salve (goods 280) and herbs
// (goods 270) held and the durability of its second weapon (102000) each time one changed,
// and the text of every general dialog a shop put on screen; and every soul flow a sale
// started: the merchant named, whether its character and a soul slot on the player were
// found, where the soul starts and where the merchant stands.
#include <string>
#include <vector>

#include "Source/Event/EventConditionLinks.h"
#include "Source/Event/ZarnEventFlagManImp.h"
#include "Source/Game/Chr/ChrAttachSlots.h"
#include "Source/Game/Chr/PlayerIns.h"
#include "Source/Game/Chr/WorldChrManImp.h"
#include "Source/GameData/EquipGameData.h"
#include "Source/GameData/GameDataMan.h"
#include "Source/GameData/QwcData.h"
#include "Source/GameData/PlayerGameData.h"
#include "Source/Menu/InGame/Shop/ShopLinks.h"
#include "Source/Menu/FrontEnd/ZarnMenuDlgGeneral.h"
#include "Source/Menu/MenuMan.h"
#include "Source/Harness/ProgramReport.h"
#include "Source/Harness/ReportGeneralDialog.h"
#include "Source/Harness/ReportSteps.h"
#include "Source/Menu/System/ZarnMenuSys.h"
#include "Source/Task/InGameMenuStep.h"
#include "Source/Talk/WorldTalkManImpl.h"

namespace NS_ZARN {
namespace shopmenureport {
namespace {

long g_frame = 0;
struct SoulFlow {
  long frame;
  tl_int32 merchant;
  bool found, started;
  tl_float32 start[3], merchantAt[3];
};
std::vector<SoulFlow> g_flows;

class ProgramShopLinks : public ShopLinks {
 public:
  tl_int32 GetEventFlag(tl_int32 flag) override {
    const ZarnEventFlagManImp* flags = ZarnEventFlagManImp::GetInstance();
    return flags ? (flags->GetEventFlag(flag, false) ? 1 : 0) : -1;
  }
  bool SetEventFlag(tl_int32 flag, bool on) override {
    ZarnEventFlagManImp* flags = ZarnEventFlagManImp::GetInstance();
    if (!flags) return false;
    flags->SetEventFlag(flag, false, on);
    return true;
  }
  // A bought item's tendency change: the world tendency and the tendency of the area the
  // player stands in.
  void ApplyTendencyChange(tl_int32 changeId) override {
    GameDataMan* data = GameDataMan::GetInstance();
    QwcData* qwc = data ? data->GetQwcData() : nullptr;
    const PlayerGameData* player = FindLocalPlayerGameData();
    if (!qwc || changeId < 0) return;
    qwc->ApplyParamRow(changeId, EventConditionLinks::Get().GetCurrentMapId(), false, player ? player->param.ChrType : -1);
  }
  // After a sale the soul flows from the merchant's character (found by its event entity
  // id among the blocks' characters) into the local player: a soul slot on the player's
  // attachments, started from the merchant without a dummy polygon.
  void StartSoulFlow(tl_int32 merchantEntityId) override {
    SoulFlow flow{g_frame, merchantEntityId, false, false, {}, {}};
    const WorldChrManImp* chrs = WorldChrManImp::GetInstance();
    PlayerIns* player = WorldChrManImp::FindLocalPlayer();
    const ChrIns* merchant =
        chrs && merchantEntityId != -1 ? chrs->GetChrInsByHandleInBlocks(chrs->FindChrHandleByEventEntityId(merchantEntityId))
                                       : nullptr;
    flow.found = merchant != nullptr;
    if (merchant && player) {
      if (ChrSoulEatSlot* slot = player->attachSys.AddSoulEatSlot()) {
        slot->Start(false, false, merchant, true, 255);
        flow.started = true;
        for (int k = 0; k < 3; ++k) flow.start[k] = slot->startPoint[k];
      }
      tl_float32 at[4];
      merchant->GetPosition(at);
      for (int k = 0; k < 3; ++k) flow.merchantAt[k] = at[k];
    }
    if (g_flows.size() < 64) g_flows.push_back(flow);
  }
  // The talk manager's talking time: the press that closed the shop starts no action.
  void SetTalkingTime(tl_float32 seconds) override {
    if (WorldTalkManImpl* talk = WorldTalkManImpl::GetInstance()) talk->SetInputHoldTime(seconds);
  }
  // After an upgrade the local player tells its peers its new equipment.
  void MarkPlayerEquipmentChanged() override {
    if (PlayerIns* player = WorldChrManImp::FindLocalPlayer()) player->SendStatusPacketIfLocal();
  }
};
ProgramShopLinks g_links;
[[maybe_unused]] const bool g_linksInstalled = (SetShopLinks(&g_links), true);

constexpr tl_int32 kSalve = 280;
constexpr tl_int32 kHerb = 270;
constexpr tl_int32 kSecondWeapon = 102000;
constexpr tl_int32 kWatched[] = {11, 12, 64, 206, 221, 226, 17, 102, 200};
constexpr tl_size kWatchedCount = sizeof(kWatched) / sizeof(kWatched[0]);

struct Change {
  long frame;
  tl_int32 state, value;
};
std::vector<Change> g_states;
tl_int32 g_last[kWatchedCount] = {};
struct Holding {
  long frame;
  tl_int64 soul;
  tl_int32 salve, herbs, durability;
  bool operator==(const Holding& o) const {
    return soul == o.soul && salve == o.salve && herbs == o.herbs && durability == o.durability;
  }
};
std::vector<Holding> g_holdings;
struct DialogText {
  long frame;
  std::string body;
};
std::vector<DialogText> g_texts;
std::string g_lastText;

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
  for (tl_size k = 0; k < kWatchedCount; ++k) {
    const tl_int32 value = menu ? menu->GetState(kWatched[k]) : 0;
    if (value != g_last[k] && g_states.size() < 256) g_states.push_back({frame, kWatched[k], value});
    g_last[k] = value;
  }
  if (PlayerGameData* player = FindLocalPlayerGameData()) {
    const Holding now{frame, player->GetSoul(), player->equipGameData.GetItemCount(kItemGoods, kSalve),
                      player->equipGameData.GetItemCount(kItemGoods, kHerb), WeaponDurability(*player, kSecondWeapon)};
    if ((g_holdings.empty() || !(g_holdings.back() == now)) && g_holdings.size() < 256) g_holdings.push_back(now);
  }
  const ZarnMenuDlgGeneral* general = AnyShopOpen(menu) ? FindShownGeneralDialog() : nullptr;
  const std::string text = general ? ReportAscii(general->GetBodyText().c_str()) : std::string();
  if (text != g_lastText && !text.empty() && g_texts.size() < 64) g_texts.push_back({frame, text});
  g_lastText = text;
}

void Write(ReportWriter& out) {
  out.BeginObject("shop_menu");
  out.BeginArray("states");
  for (const Change& c : g_states) {
    out.BeginArray(nullptr);
    out.Integer(nullptr, c.frame);
    out.Integer(nullptr, c.state);
    out.Integer(nullptr, c.value);
    out.EndArray();
  }
  out.EndArray();
  out.BeginArray("holdings");
  for (const Holding& h : g_holdings) {
    out.BeginArray(nullptr);
    out.Integer(nullptr, h.frame);
    out.Integer(nullptr, static_cast<long>(h.soul));
    out.Integer(nullptr, h.salve);
    out.Integer(nullptr, h.herbs);
    out.Integer(nullptr, h.durability);
    out.EndArray();
  }
  out.EndArray();
  // The names the buy shop's rows show at the end of the run: each row's ring and goods
  // row that is shown, in row order.
  out.BeginArray("row_names");
  const InGameMenuStep* step = FindRunningReportStep<InGameMenuStep>();
  for (tl_int32 n = 0; step && n < 4; ++n) {
    const tl_wchar name[] = {u'I', u'n', u's', u'_', u'l', u'i', u's', u't', u'_', u'i', u't', u'e', u'm',
                             static_cast<tl_wchar>(u'0' + n), 0};
    for (tl_int32 i = 0; i < InGameMenuStep::kSystemCount; ++i) {
      const ZarnMenuSys* system = step->GetSystem(i);
      const EzMenu::EzMenuDialog* row = system ? system->FindDialog(name) : nullptr;
      const EzMenu::EzMenuDlgObj* text = row && row->IsVisible() ? row->FindDlgObj(u"text_param_name") : nullptr;
      if (!text) continue;
      tl_wchar shown[128] = {};
      text->GetText(shown, 128);
      if (shown[0]) out.Text(nullptr, ReportAscii(shown));
      break;
    }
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
  out.BeginArray("soul_flows");
  for (const SoulFlow& f : g_flows) {
    out.BeginObject(nullptr);
    out.Integer("frame", f.frame);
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
  return true;
}();

}  // namespace
}  // namespace shopmenureport
}  // namespace NS_ZARN
