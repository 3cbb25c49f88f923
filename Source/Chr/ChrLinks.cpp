/*
 * Keeps one replaceable gate for each of four neighbours of the character code and defines the
 * base behaviour that needs full types. A getter returns the installed gate or else the static
 * base, so callers never have to test for null. The setters only store the pointer: the installer
 * keeps ownership, and passing null brings the base back.
 */
#include "Source/Chr/ChrLinks.h"

#include "Source/Chr/ChrInsFactory.h"

#include "ClassLibrary/Core/Kernel/Memory/TLNew.h"
#include "Source/Chr/ActionCtrl.h"
#include "Source/Chr/ChrCtrl.h"
#include "Source/Chr/ChrCtrlParts.h"
#include "Source/Chr/PlayerIns.h"
#include "Source/Sys/GameMan/GameMan.h"

namespace NS_ZARN {

namespace {
ChrCtrlLinks g_ctrlBase;
ChrInsFactoryLinks g_factoryBase;
ChrOnlineLinks g_onlineBase;
ChrGameDataLinks g_gameDataBase;
ChrCtrlLinks* g_ctrl = nullptr;
ChrInsFactoryLinks* g_factory = nullptr;
ChrOnlineLinks* g_online = nullptr;
ChrGameDataLinks* g_gameData = nullptr;
}  // namespace

void ChrCtrlLinks::DestroyCtrl(ChrCtrl* ctrl) { TLDelete(ctrl); }

ChrActionFlagBlock* ChrCtrlLinks::GetActionFlagBlock(ChrCtrl* ctrl) {
  // The address points into the action controller, so it must not be kept beyond that controller's
  // life.
  return ctrl && ctrl->actionCtrl ? &ctrl->actionCtrl->stateBlock : nullptr;
}

void ChrCtrlLinks::UpdatePhysicsProxy(ChrCtrl* ctrl) {
  if (ctrl) ctrl->UpdatePhysicsProxy();
}

bool ChrCtrlLinks::GetPhysicsPosition(const ChrCtrl* ctrl, tl_float32 out[4]) {
  // On false, `out` is not written; a caller that needs a default sets it beforehand.
  if (!ctrl || !ctrl->havokChara) return false;
  const Vec4 p = ctrl->havokChara->GetPosition();
  out[0] = p.x, out[1] = p.y, out[2] = p.z, out[3] = p.w;
  return true;
}

PlayerIns* ChrInsFactoryLinks::CreatePlayerIns(WorldChrEntry* entry, tl_int32 handle, tl_int32 valueA,
                                               tl_int32 valueB, const void* peer, bool local) {
  ChrInsFactory factory;
  // The two values pass through in the same order, but their meaning follows the branch: CHR_TYPE
  // comes first for a local player and second for a remote one. The peer is ignored for a local
  // player.
  return local ? factory.CreateLocalPlayer(entry, handle, valueA, valueB)
               : factory.CreateRemotePlayer(entry, handle, valueA, valueB, peer);
}

PlayerIns* ChrInsFactoryLinks::CreateReplayGhostIns(WorldChrEntry* entry, tl_int32 handle, tl_int32 value) {
  // The value is the ghost's type (3, 10 or 11); the set-up picks its manipulator by it.
  return new (16, TLGetDefaultHeap()) ReplayGhostIns(entry, nullptr, handle, value, nullptr, -1, -1);
}

ChrCtrlLinks& GetChrCtrlLinks() { return g_ctrl ? *g_ctrl : g_ctrlBase; }
void SetChrCtrlLinks(ChrCtrlLinks* links) { g_ctrl = links; }
ChrInsFactoryLinks& GetChrInsFactoryLinks() { return g_factory ? *g_factory : g_factoryBase; }
void SetChrInsFactoryLinks(ChrInsFactoryLinks* links) { g_factory = links; }
bool ChrOnlineLinks::IsGameManMultiplay() {
  const GameMan* game = GameMan::GetInstance();
  // Any nonzero byte counts as multiplayer.
  return game && game->multiplayer != 0;
}

ChrOnlineLinks& GetChrOnlineLinks() { return g_online ? *g_online : g_onlineBase; }
void SetChrOnlineLinks(ChrOnlineLinks* links) { g_online = links; }
ChrGameDataLinks& GetChrGameDataLinks() { return g_gameData ? *g_gameData : g_gameDataBase; }
void SetChrGameDataLinks(ChrGameDataLinks* links) { g_gameData = links; }

}  // namespace NS_ZARN
