// The inventory screen in the program: its answers about the local player's character
// (whether it may act, whether a goods item may be used now) and the pick-up a discard
// drops through the map items (told first to the listener of Source/Harness/ProgramFigures.h).
// The report's "inventory_menu" object is the harness's
// (Source/Harness/GloamwardInventoryReport.cpp).
#include "Source/Chr/ChrUsability.h"
#include "Source/Chr/PlayerIns.h"
#include "Source/Chr/WorldChrManImp.h"
#include "Source/Field/MapItemMan.h"
#include "Source/GameData/PlayerGameData.h"
#include "Source/MenuInGame/Inventory/InventoryLinks.h"
#include "Source/Harness/ProgramFigures.h"
#include "Source/Program/ProgramLinks.h"

namespace NS_ZARN {
namespace inventorymenulinks {
namespace {

PlayerIns* LocalPlayer() { return WorldChrManImp::FindLocalPlayer(); }

void (*g_dropListener)() = nullptr;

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
    if (g_dropListener) g_dropListener();
    if (MapItemManImpl* items = MapItemManImpl::GetInstance()) items->DropGameDataItem();
  }
};
ProgramInventoryLinks g_links;

}  // namespace
}  // namespace inventorymenulinks

void SetDropListener(void (*listener)()) { inventorymenulinks::g_dropListener = listener; }

namespace programlinks {

void InstallInventoryLinks() { SetInventoryLinks(&inventorymenulinks::g_links); }
bool InventoryLinksInstalled() { return &GetInventoryLinks() == &inventorymenulinks::g_links; }

}  // namespace programlinks

}  // namespace NS_ZARN
