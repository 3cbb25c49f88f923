// The upgrade shop in the program: the report's "upgrade_shop" object: every change of
// the shop's state (menu state 13), of the weapon-upgrade done state (223), of the
// decided entry, source and result (200, 115, 208) and of the general dialog's type (17),
// and each time one of them changed: the player's soul, the sample shards carried (goods
// 290) and the weapon in the first right-hand slot with its upgrade level.
#include <vector>

#include "Source/GameData/EquipGameData.h"
#include "Source/GameData/PlayerGameData.h"
#include "Source/Menu/MenuMan.h"
#include "Source/Menu/UpgradeShopRequest.h"
#include "Source/Sys/ProgramReport.h"

namespace NS_ZARN {
namespace upgradeshopreport {
namespace {

constexpr tl_int32 kShard = 290;
constexpr tl_int32 kRightSlot = 1;
constexpr tl_int32 kWatched[] = {13, 223, 200, 115, 208, 17};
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
  tl_int32 shards, weapon;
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
    const EquipGameData& equip = player->equipGameData;
    const Holding now{frame, player->GetSoul(), equip.GetItemCount(kItemGoods, kShard), equip.GetSlotItemId(kRightSlot)};
    const bool changed = g_holdings.empty() || g_holdings.back().soul != now.soul ||
                         g_holdings.back().shards != now.shards || g_holdings.back().weapon != now.weapon;
    if (changed && g_holdings.size() < 256) g_holdings.push_back(now);
  }
}

void Write(ReportWriter& out) {
  out.BeginObject("upgrade_shop");
  out.BeginArray("states");
  for (const Change& c : g_states) {
    out.BeginArray(nullptr);
    out.Integer(nullptr, c.frame);
    out.Integer(nullptr, c.state);
    out.Integer(nullptr, c.value);
    out.EndArray();
  }
  out.EndArray();
  // [frame, soul, shards, weapon id, weapon level]
  out.BeginArray("holdings");
  for (const Holding& h : g_holdings) {
    out.BeginArray(nullptr);
    out.Integer(nullptr, h.frame);
    out.Integer(nullptr, static_cast<long>(h.soul));
    out.Integer(nullptr, h.shards);
    out.Integer(nullptr, h.weapon);
    out.Integer(nullptr, h.weapon >= 0 ? h.weapon % 100 : -1);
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
