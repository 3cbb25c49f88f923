// The equipment screen in the program: its answers about the local player's character
// (whether it may change equipment now; its status packet and equipment send after a
// change, its weight limits) and the menus' effect set of the local player. The report's
// "equipment_screen" object is the harness's (Source/Harness/GloamwardEquipReport.cpp).
#include "Source/Chr/PlayerIns.h"
#include "Source/Chr/WorldChrManImp.h"
#include "Source/GameData/PlayerGameData.h"
#include "Source/Menu/Frames/MenuListHelpers.h"
#include "Source/MenuInGame/Equip/EquipScreenLinks.h"
#include "Source/Program/ProgramLinks.h"

namespace NS_ZARN {
namespace equipmenulinks {
namespace {

PlayerIns* LocalPlayer() { return WorldChrManImp::FindLocalPlayer(); }

class ProgramEquipScreenLinks : public EquipScreenLinks {
 public:
  bool HasPlayerChr() override { return LocalPlayer() != nullptr; }
  bool CanChangeEquipment() override {
    const PlayerIns* player = LocalPlayer();
    return player && player->IsActionIdle();
  }
  void OnSlotChanged(tl_int32, bool rebuildAppearance) override {
    PlayerIns* player = LocalPlayer();
    if (!player) return;
    player->SendStatusPacketIfLocal();
    // The next update takes the game data's equipment in and sends it.
    if (rebuildAppearance) player->equipChanged = 1;
  }
  void RefreshWeightLimits() override {
    if (PlayerIns* player = LocalPlayer()) player->RefreshWeightLimits();
  }
};
ProgramEquipScreenLinks g_links;

// The menus' effect set of a player: the local player character's special effects when
// the data is its own.
class ProgramMenuHelperLinks : public MenuHelperLinks {
 public:
  const SpecialEffect* GetMenuEffectSet(const PlayerGameData& data) override {
    const PlayerIns* player = LocalPlayer();
    return player && player->GetPlayerGameData() == &data ? player->specialEffect : nullptr;
  }
};
ProgramMenuHelperLinks g_helperLinks;

}  // namespace
}  // namespace equipmenulinks
namespace programlinks {

void InstallEquipScreenLinks() { SetEquipScreenLinks(&equipmenulinks::g_links); }
bool EquipScreenLinksInstalled() { return &GetEquipScreenLinks() == &equipmenulinks::g_links; }
void InstallMenuHelperLinks() { SetMenuHelperLinks(&equipmenulinks::g_helperLinks); }
bool MenuHelperLinksInstalled() { return &GetMenuHelperLinks() == &equipmenulinks::g_helperLinks; }

}  // namespace programlinks

}  // namespace NS_ZARN
