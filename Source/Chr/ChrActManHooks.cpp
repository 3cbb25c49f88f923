// Linking the characters gives the action-button prompt manager its view of the local
// player: whether one exists, its action control's idleness, its event animation and its
// character type. (Bit 4 of the character's state byte is its in-view bit here, not a
// prompt lock; the character keeps no prompt lock of its own.)
#include "Source/Event/ZarnEventActManImp.h"
#include "Source/Chr/ActionCtrl.h"
#include "Source/Chr/ChrCtrl.h"
#include "Source/Chr/ChrIns.h"
#include "Source/Chr/PlayerIns.h"
#include "Source/Chr/WorldChrManImp.h"

namespace NS_ZARN {

namespace {

ActManLinks::PlayerState QueryLocalPlayer() {
  ActManLinks::PlayerState state;
  WorldChrManImp* man = WorldChrManImp::GetInstance();
  ChrIns* player = man ? man->localPlayer : nullptr;
  if (!player) return state;
  state.exists = true;
  ChrCtrl* ctrl = player->GetCtrl();
  state.actionIdle = !ctrl || !ctrl->actionCtrl || ctrl->actionCtrl->IsIdle();
  state.playingEventAnimation = player->IsPlayingEventAnimation();
  state.chrType = player->GetChrType();
  return state;
}

[[maybe_unused]] const bool g_actManHooked = (SetActManPlayerQuery(&QueryLocalPlayer), true);

}  // namespace

}  // namespace NS_ZARN
