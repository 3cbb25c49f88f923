// The program's links between the characters, the damage manager and the game data: a
// landed hit wears the local player's weapon, a player-bodied character that leaves the
// world gives its AI-player record back to the game data manager, a revived character's
// controller drops the dead collision filter.
#include "Source/Chr/ChrIns.h"
#include "Source/Chr/ChrWorldServices.h"
#include "Source/Combat/DmgLinks.h"
#include "Source/Program/ProgramLinks.h"

namespace NS_ZARN {

namespace {

class ProgramDmgChrLinks : public DmgChrLinks {
 public:
  // The equipment of the hand the dummy-polygon reference names loses durability 1 (2
  // with the flag): the character's weapon wear, which answers only for the local player.
  void WearAttackEquipment(ChrIns* attacker, tl_int32 reference, tl_uint8 flag) override {
    if (attacker) attacker->WearWeapon(reference, flag);
  }
};

ProgramDmgChrLinks g_dmgChrLinks;
ChrGameDataServiceLinks g_chrGameDataLinks;
ChrCtrlServiceLinks g_chrCtrlLinks;

}  // namespace

namespace programlinks {

void InstallCombatChrLinks() {
  SetDmgChrLinks(&g_dmgChrLinks);
  SetChrGameDataLinks(&g_chrGameDataLinks);
  SetChrCtrlLinks(&g_chrCtrlLinks);
}
bool CombatChrLinksInstalled() {
  return &GetDmgChrLinks() == &g_dmgChrLinks && &GetChrGameDataLinks() == &g_chrGameDataLinks &&
         &GetChrCtrlLinks() == &g_chrCtrlLinks;
}

}  // namespace programlinks

}  // namespace NS_ZARN
