// The party record's character operations (GloamwardPartyLinks.h) and the program's party
// links over them: a networked member's leaving reaches the event system, the members'
// character types, HP and categories come from the world's characters, an AI member
// leaves play, and the event flags and the visited world's flag file are the event flag
// manager's.
#include "Source/Program/GloamwardPartyLinks.h"

#include "Source/Chr/ChrIns.h"
#include "Source/Chr/WorldChrEntry.h"
#include "Source/Chr/WorldChrManImp.h"
#include "Source/Event/EventLuaHooks.h"
#include "Source/Event/EventServices.h"
#include "Source/Event/ZarnEventFlagManImp.h"
#include "Source/Event/ZarnEventMan.h"
#include "Source/Chr/ChrCtrl.h"
#include "Source/Chr/PlayerIns.h"
#include "Source/GameData/PlayerGameData.h"
#include "Source/Net/PartyMemberInfo.h"
#include "Source/Program/ProgramLinks.h"
#include "Source/Task/WorldSteps/WorldStepLinks.h"

namespace NS_ZARN {

ChrIns* WorldPartyLinks::Chr(tl_int32 handle) {
  WorldChrManImp* chrs = WorldChrManImp::GetInstance();
  return chrs && handle != -1 ? chrs->GetChrInsByHandle(handle) : nullptr;
}

bool WorldPartyLinks::IsReady(tl_int32 handle) {
  ChrIns* chr = Chr(handle);
  return chr && chr->IsResourceReady();
}

bool WorldPartyLinks::PlaysEventAnimation(tl_int32 handle) {
  ChrIns* chr = Chr(handle);
  return chr && chr->IsPlayingEventAnimation();
}

void WorldPartyLinks::PlayEventAnimation(tl_int32 handle, tl_int32 animId) {
  if (ChrIns* chr = Chr(handle)) chr->PlayEventAnimation(animId, 0);
}

bool WorldPartyLinks::IsDeathFinished(tl_int32 handle) {
  WorldChrManImp* chrs = WorldChrManImp::GetInstance();
  const WorldChrEntry* entry = chrs && handle != -1 ? chrs->GetChrEntryByHandle(handle) : nullptr;
  return entry && entry->chr && entry->IsDead();
}

bool WorldPartyLinks::IsGone(tl_int32 handle) { return Chr(handle) == nullptr; }

void WorldPartyLinks::StartNpcEntrance(tl_int32 handle) {
  ChrIns* chr = Chr(handle);
  if (!chr) return;
  const bool whiteOfCategory3 = chr->chrType == 1 && GetCategory(handle) == 3;
  chr->PlayEventAnimation(whiteOfCategory3 ? kEntranceWhiteOfCategory3 : kEntrance, 0);
}

void WorldPartyLinks::ApplyEffect(tl_int32 handle, tl_int32 effectId, tl_int32 source) {
  ChrIns* chr = Chr(handle);
  if (chr) chr->ApplySpecialEffect(effectId, Chr(source), 0, 1.0f, 1.0f, 1.0f);
}

tl_int32 WorldPartyLinks::FindEntityHandle(tl_int32 entityId) {
  WorldChrManImp* chrs = WorldChrManImp::GetInstance();
  return chrs ? chrs->FindChrHandleByEventEntityId(entityId) : -1;
}

void WorldPartyLinks::MakeWorldOwner(tl_int32 handle) {
  ChrIns* chr = Chr(handle);
  if (!chr) return;
  chr->chrType = 0;
  chr->ComputeTeamType();
}

namespace {

// The character type of a member taken out of play.
constexpr tl_int32 kRetiredChrType = 9;

// The party counts phantoms by the characters' types.
class ProgramPartyLinks : public WorldPartyLinks {
 public:
  // A networked member's leaving reaches the event system (the party record gives no
  // reason: the general leave).
  void NotifyMemberLeft(tl_int32 handle) override { PartyMemberLeft(handle, kUnknownLeaveReason); }
  tl_int32 GetChrType(tl_int32 handle) override { return StepLinks().GetChrType(handle); }
  bool IsLocalPlayer(tl_int32 handle) override {
    WorldChrManImp* chrs = WorldChrManImp::GetInstance();
    return chrs && chrs->localPlayer && Chr(handle) == chrs->localPlayer;
  }
  const void* GetPlayerCharacter(tl_int32 handle) override {
    ChrIns* chr = Chr(handle);
    // Handed over as the player character the session's dismissals take.
    return chr && chr->IsPlayerIns() ? static_cast<const void*>(static_cast<PlayerIns*>(chr)) : nullptr;
  }
  tl_int32 GetHp(tl_int32 handle) override {
    ChrIns* chr = Chr(handle);
    // A member whose character is not found is not taken for dead.
    return chr ? chr->hp : 1;
  }
  tl_int32 GetLocalPlayerHp() override {
    WorldChrManImp* chrs = WorldChrManImp::GetInstance();
    return chrs && chrs->localPlayer ? chrs->localPlayer->hp : 1;
  }
  // A phantom that joins the world of a player in its own form is the summon's success.
  void RaiseSummonSuccess(tl_int32 chrType) override {
    WorldChrManImp* chrs = WorldChrManImp::GetInstance();
    if (!ZarnEventMan::GetInstance() || !chrs || !chrs->localPlayer || chrs->localPlayer->chrType != 0) return;
    EventLuaHook_SummonSuccess(chrType);
  }
  // A member's category is its vow: a player's game-data vow type (an NPC phantom's game
  // data takes it from its parameter row), 0 for a character without game data.
  tl_int32 GetCategory(tl_int32 handle) override {
    ChrIns* chr = Chr(handle);
    const PlayerGameData* data = chr ? chr->GetPlayerGameData() : nullptr;
    return data ? data->param.VowType : 0;
  }
  // An AI member leaves play once: its collision off and its attachments swept, character
  // type 9 with its team recomputed; `whole` also refills HP, MP and stamina and sets its
  // end flag.
  void RetireAiCharacter(tl_int32 handle, bool whole, tl_int32 endFlag) override {
    ChrIns* chr = Chr(handle);
    if (!chr) return;
    if (chr->chrType != kRetiredChrType) {
      if (chr->GetCtrl()) chr->GetCtrl()->SetCollisionFlag40(true);
      chr->SweepAttachSlots();
      chr->chrType = kRetiredChrType;
      chr->ComputeTeamType();
    }
    if (!whole) return;
    chr->SetHp(chr->maxHp);
    chr->SetMp(chr->maxMp);
    chr->SetStamina(chr->maxStamina);
    if (endFlag != -1) SetEventFlag(endFlag);
  }
  // Event flags and the visited world's flag file are the event flag manager's.
  void SetEventFlag(tl_int32 flag) override {
    if (ZarnEventFlagManImp* flags = ZarnEventFlagManImp::GetInstance()) flags->SetEventFlag(flag, false, true);
  }
  bool GetEventFlag(tl_int32 flag) override {
    ZarnEventFlagManImp* flags = ZarnEventFlagManImp::GetInstance();
    return flags && flags->GetEventFlag(flag, false);
  }
  void LoadFlagFile(tl_int32 number) override {
    if (ZarnEventFlagManImp* flags = ZarnEventFlagManImp::GetInstance()) flags->LoadVisitFile(number);
  }
  bool IsFlagFileLoaded() override {
    ZarnEventFlagManImp* flags = ZarnEventFlagManImp::GetInstance();
    return flags && flags->IsVisitFileLoaded();
  }
  void ApplyFlagFile() override {
    if (ZarnEventFlagManImp* flags = ZarnEventFlagManImp::GetInstance()) flags->ApplyVisitFile();
  }
  void ReleaseFlagFile() override {
    if (ZarnEventFlagManImp* flags = ZarnEventFlagManImp::GetInstance()) flags->ReleaseVisitFile();
  }

 private:
  static ChrIns* Chr(tl_int32 handle) {
    WorldChrManImp* chrs = WorldChrManImp::GetInstance();
    return chrs && handle != -1 ? chrs->GetChrInsByHandle(handle) : nullptr;
  }
};
ProgramPartyLinks g_partyLinks;

}  // namespace

namespace programlinks {

void InstallPartyLinks() { SetPartyLinks(&g_partyLinks); }
bool PartyLinksInstalled() { return &GetPartyLinks() == &g_partyLinks; }

}  // namespace programlinks

}  // namespace NS_ZARN
