// The program's invitation links: the invitation database's side of the world. Its signs
// go through the step's sign manager (GloamwardSignLinks.cpp); the local player who
// qualifies as a sender, the session's host and the tendency the host sends its members.
#include "Source/Program/GloamwardSignLinks.h"

#include "Source/Event/ZarnEventFlagManImp.h"
#include "Source/Chr/PlayerIns.h"
#include "Source/GameRule/SpecialEffect.h"
#include "Source/GameData/GameDataMan.h"
#include "Source/Net/GwPlayerDataMan.h"
#include "Source/Net/SosSignMan.h"
#include "Source/Net/ZarnNetInvitationDbs.h"
#include "Source/Net/ZarnNetManImp.h"
#include "Source/Net/ZarnSessionManagerImp.h"
#include "Source/Program/ProgramLinks.h"

namespace NS_ZARN {

namespace {

// The invitation tendency the host of the session sent (kind 51).
tl_int32 g_hostTendency = 0;
bool g_hostTendencyReceived = false;

// The invitation database's side of the world: its signs go through the sign manager.
class ProgramInvitationLinks : public ZarnNetInvitationLinks {
 public:
  tl_int32 PlaceInvitationSign(const ZarnNetDazuInvitationDbItem& item) override {
    return ProgramSigns() ? ProgramSigns()->PlaceInvitationSign(item) : -1;
  }
  void RemoveInvitationSign(tl_int32 handle) override {
    if (ProgramSigns()) ProgramSigns()->RemoveInvitationSign(handle);
  }
  void RaiseInvitationLimit() override {
    if (ProgramSigns()) ProgramSigns()->RaiseTypeLimit(7);
  }
  void ClearSignLimits() override {
    if (ProgramSigns()) ProgramSigns()->ClearLimits();
  }
  bool IsInOwnWorld() override { return !(SignSession() && SignSession()->IsMultiplayClient()); }
  tl_int32 GetPlayerMapUid() override {
    ZarnNetManImp* man = ZarnNetManImp::GetInstance();
    return man && SignLocalPlayer() ? man->current.mapUid : -1;
  }
  bool IsHosting() override { return SignSession() && SignSession()->GetState() == kSessionHost; }
  // The local player in his own world as a character of type 0 in covenant 6 with an
  // active special effect of state 185: where he stands from the online manager's snapshot,
  // his play region (the value the world character manager tests below 1000000) as the
  // owner value and for the region test.
  bool GetQualifyingSender(Sender& out) override {
    ZarnNetManImp* man = ZarnNetManImp::GetInstance();
    PlayerIns* player = SignLocalPlayer();
    if (!man || !player || !IsInOwnWorld()) return false;
    const SpecialEffect* effects = player->GetSpecialEffect();
    if (player->chrType != 0 || player->GetVowType() != 6 || !effects || !effects->HasActiveState(185)) return false;
    const ZarnNetPlayerState& at = man->current;
    out.mapUid = at.mapUid;
    for (int i = 0; i < 3; ++i) out.position[i] = at.position[i];
    out.angle = at.angle;
    out.ownerValue = SignPlayRegion(player);
    out.level = at.level;
    out.hp = player->hp;
    out.stateFlag20 = (player->stateFlags & 0x20) != 0;
    // The event system's region test passes every region but -1 (it keeps no table of
    // excluded regions).
    out.regionAccepted = out.ownerValue != -1;
    return true;
  }
  tl_int32 GetGameClearCount() override {
    const GameDataMan* gd = GameDataMan::GetInstance();
    return gd ? gd->m_clearCount : 0;
  }
  // The value goes to every member as game packet kind 51; a guest takes the host's.
  void SendTendency(tl_int32 value) override {
    ZarnSessionManagerImp* s = SignSession();
    if (GwPlayerDataMan* data = s ? s->GetPlayerDataMan() : nullptr) data->SendTendency(value);
  }
  bool GetHostTendency(tl_int32& value) override {
    if (!g_hostTendencyReceived) return false;
    value = g_hostTendency;
    return true;
  }
  void ClearEventFlag8000() override {
    if (ZarnEventFlagManImp* flags = ZarnEventFlagManImp::GetInstance()) flags->SetEventFlag(8000, false, false);
  }
};
ProgramInvitationLinks g_invitationLinks;

}  // namespace

tl_int32 ProgramInvitationTendency() {
  ZarnNetManImp* man = ZarnNetManImp::GetInstance();
  const auto* db = man ? static_cast<const ZarnNetDazuInvitationDb*>(man->GetDbAt(12)) : nullptr;
  return db ? db->GetTendency() : 0;
}

void SetProgramHostTendency(tl_int32 value) {
  g_hostTendency = value;
  g_hostTendencyReceived = true;
}

namespace programlinks {

void InstallInvitationLinks() { SetInvitationLinks(&g_invitationLinks); }
bool InvitationLinksInstalled() { return &GetInvitationLinks() == &g_invitationLinks; }

}  // namespace programlinks

}  // namespace NS_ZARN
