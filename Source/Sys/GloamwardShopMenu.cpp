// The shops in the program: their links over the event flags that count a lineup row's
// purchases, and the report's "shop_menu" object: every change of the buy shop's state
// (menu state 11), of the repair shop's (12), of the sell shop's phase (64), of the
// confirmation kind (206), of the buy and sell shops' completions (221, 226), of the general dialog's type and answer (17, 102) and of
// the list position chosen (200), and the player's soul and the sample salve (goods 280) held
// each time either changed.
#include <vector>

#include "Source/Event/EventConditionLinks.h"
#include "Source/Event/ZarnEventFlagManImp.h"
#include "Source/Game/Chr/PlayerIns.h"
#include "Source/Game/Chr/WorldChrManImp.h"
#include "Source/GameData/EquipGameData.h"
#include "Source/GameData/GameDataMan.h"
#include "Source/GameData/QwcData.h"
#include "Source/GameData/PlayerGameData.h"
#include "Source/Menu/InGame/Shop/ShopLinks.h"
#include "Source/Menu/MenuMan.h"
#include "Source/Sys/ProgramReport.h"
#include "Source/Talk/WorldTalkManImpl.h"

namespace NS_ZARN {
namespace shopmenureport {
namespace {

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
  tl_int32 salve;
};
std::vector<Holding> g_holdings;

void Observe(long frame) {
  const MenuMan* menu = MenuMan::GetInstance();
  for (tl_size k = 0; k < kWatchedCount; ++k) {
    const tl_int32 value = menu ? menu->GetState(kWatched[k]) : 0;
    if (value != g_last[k] && g_states.size() < 256) g_states.push_back({frame, kWatched[k], value});
    g_last[k] = value;
  }
  if (PlayerGameData* player = FindLocalPlayerGameData()) {
    const Holding now{frame, player->GetSoul(), player->equipGameData.GetItemCount(kItemGoods, kSalve)};
    if ((g_holdings.empty() || g_holdings.back().soul != now.soul || g_holdings.back().salve != now.salve) &&
        g_holdings.size() < 256) {
      g_holdings.push_back(now);
    }
  }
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
    out.EndArray();
  }
  out.EndArray();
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
