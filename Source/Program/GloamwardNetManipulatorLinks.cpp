// The network manipulators' links over the characters: a remote character's death by a
// received HP of 0 (skipped while its entry's death bit says its death is already under
// way) and the received HP in a player's game data.
#include <algorithm>

#include "Source/Chr/ChrIns.h"
#include "Source/Chr/NetManipulators.h"
#include "Source/Chr/WorldChrEntry.h"
#include "Source/GameData/PlayerGameData.h"
#include "Source/Program/ProgramLinks.h"

namespace NS_ZARN {

namespace {

class ProgramNetManipulatorLinks : public NetManipulatorLinks {
 public:
  // Bit 0 of the entry's action-flag block: set by the character's death.
  bool HandlesOwnDeath(const ChrIns& chr) override {
    const WorldChrEntry* entry = chr.GetEntry();
    return entry && entry->IsSuspended();
  }
  void OnRemoteDeath(ChrIns& chr) override { chr.Kill(); }
  // The game data's HP: the received one, at most the maximum it had; then the new maximum.
  void SetGameDataHp(ChrIns& chr, tl_int32 hp, tl_int32 maxHp) override {
    PlayerGameData* data = chr.GetPlayerGameData();
    if (!data) return;
    data->param.Hp = std::min(hp, data->param.MaxHp);
    data->param.MaxHp = maxHp;
  }
};

ProgramNetManipulatorLinks g_netManipulatorLinks;

}  // namespace

namespace programlinks {

void InstallNetManipulatorLinks() { SetNetManipulatorLinks(&g_netManipulatorLinks); }
bool NetManipulatorLinksInstalled() { return &GetNetManipulatorLinks() == &g_netManipulatorLinks; }

}  // namespace programlinks

}  // namespace NS_ZARN
