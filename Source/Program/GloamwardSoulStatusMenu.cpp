// The level-up screen in the program: its commit's answers over the local player's
// character (the maxima recomputed from the game data's base maxima, the values moved
// by the difference, the limits refreshed).
#include "Source/Event/TalkLinks.h"
#include "Source/Chr/PlayerIns.h"
#include "Source/Chr/WorldChrManImp.h"
#include "Source/MenuInGame/Status/ZarnMenuDlgSoulStatus.h"
#include "Source/Program/ProgramLinks.h"

namespace NS_ZARN {
namespace soulstatusmenu {
namespace {

PlayerIns* LocalPlayer() { return WorldChrManImp::FindLocalPlayer(); }

class ProgramSoulStatusLinks : public SoulStatusLinks {
 public:
  bool HasPlayerChr() override { return LocalPlayer() != nullptr; }
  tl_int32 RecomputeMax(tl_int32 which) override {
    PlayerIns* p = LocalPlayer();
    if (!p) return 0;
    switch (which) {
      case 0: p->RecalcMaxHp(); return p->maxHp;
      case 1: p->RecalcMaxMp(); return p->maxMp;
      default: p->RecalcMaxStamina(); return p->maxStamina;
    }
  }
  tl_int32 GetCurrent(tl_int32 which) override {
    const PlayerIns* p = LocalPlayer();
    if (!p) return 0;
    return which == 0 ? p->hp : which == 1 ? p->mp : p->stamina;
  }
  void SetCurrent(tl_int32 which, tl_int32 value, bool) override {
    PlayerIns* p = LocalPlayer();
    if (!p) return;
    if (which == 0) p->SetHp(value);
    if (which == 1) p->SetMp(value);
    if (which == 2) p->SetStamina(value);
  }
  void RequestParamRefresh() override {
    if (PlayerIns* p = LocalPlayer()) p->playerFlags = static_cast<tl_uint8>(p->playerFlags | 0x08);
  }
  void RefreshParams() override {
    PlayerIns* p = LocalPlayer();
    if (!p) return;
    // Attack, defence, weight and resistances, in that order.
    p->RefreshAttackValues();
    p->RefreshDefenceValues();
    p->RefreshWeightLimits();
    p->RefreshResistLimits();
    p->RefreshResistValues();
  }
  void SetTalkingTime(tl_float32 seconds) override {
    if (TalkManagerLink* talk = TalkLinks::GetTalkManager()) talk->SetInputHoldTime(seconds);
  }
};
ProgramSoulStatusLinks g_links;

}  // namespace
}  // namespace soulstatusmenu
namespace programlinks {

void InstallSoulStatusLinks() { SetSoulStatusLinks(&soulstatusmenu::g_links); }
bool SoulStatusLinksInstalled() { return &GetSoulStatusLinks() == &soulstatusmenu::g_links; }

}  // namespace programlinks

}  // namespace NS_ZARN
