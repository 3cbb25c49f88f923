/*
 * Lends a player-bodied character a record of the game data manager, fills it from the chara-init
 * row, and hands it back when the character leaves. Allocation and refill share one filler and
 * both keep the player number across it, because the release later recognises the record by that
 * number. The other bodies forward to the character's controller, ladder, effect control, action
 * frame words or the session gate. An absent controller, effect control, frame or gate means no
 * effect, or the answer false.
 */
#include "Source/Chr/ChrWorldServices.h"

#include "Source/Chr/ChrCtrl.h"
#include "Source/Chr/ChrIns.h"
#include "Source/Chr/PlayerIns.h"
#include "Source/Chr/ChrUpdateLinks.h"
#include "Source/GameRule/SpecialEffectEquipCtrl.h"
#include "Source/Sys/GameMan/GameSessionGate.h"
#include "Source/GameData/CharaInitSetup.h"
#include "Source/GameData/GameDataMan.h"
#include "Source/GameData/PlayerGameData.h"

namespace NS_ZARN {

namespace {

// The set-up of the row, its gender and hair; nothing without the row.
void FillFromCharaInit(PlayerGameData& data, tl_int32 charaInitId) {
  CharaInitParamRef row;
  row.Set(charaInitId);
  if (!row.row) return;
  ApplyCharaInitParam(&data, row, false);
  ApplyCharaInitGender(row, data);
}

}  // namespace

void* ChrWorldServiceLinks::AllocAiPlayerData(tl_int32 charaInitId, tl_int32& playerNo) {
  playerNo = -1;
  GameDataMan* man = GameDataMan::GetInstance();
  PlayerGameData* data = man ? man->CreateExtraPlayerGameData() : nullptr;
  if (!data) return nullptr;
  // Read before the fill and put back after it, so whatever the row writes cannot change it. An
  // absent row leaves the record unfilled, yet it is still returned with its number.
  const tl_int32 number = data->param.PlayerNo;
  FillFromCharaInit(*data, charaInitId);
  data->param.PlayerNo = number;  // the record's number stays the manager's
  playerNo = number;
  return data;
}

void ChrWorldServiceLinks::RefillFromCharaInit(ChrIns& chr, tl_int32 charaInitId) {
  if (!chr.IsPlayerIns()) return;
  PlayerGameData* data = static_cast<PlayerIns&>(chr).gameData;
  if (!data) return;
  const tl_int32 number = data->param.PlayerNo;
  FillFromCharaInit(*data, charaInitId);
  data->param.PlayerNo = number;
}

void ChrWorldServiceLinks::AddSpecialEffect(ChrIns& chr, tl_int32 effectId) { chr.AddOwnSpecialEffect(0, effectId); }

void ChrWorldServiceLinks::SetCtrlGeneratedBit(ChrIns& chr, bool on) {
  ChrCtrl* ctrl = chr.GetCtrl();
  if (!ctrl) return;
  if (on) {
    ctrl->SetCollisionFlag100();
    return;
  }
  // The bit must drop before the filter update, which would otherwise run on the old flags.
  ctrl->ClearCollisionFlags(0x100);
  ctrl->UpdateCollisionFilter();
}

void ChrGameDataServiceLinks::ReleaseChrData(ChrIns& chr) {
  if (chr.charaInitId < 0 || !chr.IsPlayerIns()) return;
  PlayerIns& player = static_cast<PlayerIns&>(chr);
  GameDataMan* man = GameDataMan::GetInstance();
  PlayerGameData* data = player.gameData;
  if (!man || !data || data == man->GetLocalPlayerGameData()) return;
  const tl_int32 number = data->param.PlayerNo;
  // The range is half open, so base + kExtraSlots is already outside. The lookup must also return
  // this very record, so a matching number on another record releases nothing.
  const bool extra = number >= GameDataMan::kExtraPlayerNumberBase &&
                     number < GameDataMan::kExtraPlayerNumberBase + GameDataMan::kExtraSlots &&
                     man->FindPlayerGameData(number) == data;
  if (!extra) return;
  // Cleared before the release, so the character never points at a record that is free for
  // another.
  player.gameData = nullptr;
  man->ReleaseExtraPlayerGameData(data);
}

void ChrCtrlServiceLinks::ReviveCollisionFilter(ChrCtrl* ctrl) {
  if (ctrl) ctrl->SetCollisionFlag40(false);
}

// ---- the frame's ladder, floor and equipment-effect bases

bool ChrUpdateLinks::IsOnLadder(const ChrIns& chr) { return chr.ladder.IsOnLadder(); }

bool ChrUpdateLinks::FloorPartIsPlain(const ChrIns& chr) {
  ChrFloorPart part;
  // A fresh ChrFloorPart already has kind 0, so the read's result has to be tested before the
  // kind; otherwise an unreadable part would count as plain.
  return chr.floorHit && GetChrWorldLinks().ReadFloorPart(chr.floorHit, part) && part.kind == 0;
}

void ChrUpdateLinks::SyncEquipEffects(ChrIns& chr) {
  if (chr.equipEffectCtrl) chr.equipEffectCtrl->Sync();
}

// ---- the world links' bases over the action controller and the session

void ChrWorldLinks::SetActionEventRequest(ChrIns& chr, tl_int32 value) {
  if (ChrActionFrame* frame = GetChrUpdateLinks().GetActionFrame(chr)) frame->requests[0] = value;
}

bool ChrWorldLinks::IsMultiplayClient() {
  GameSessionGate* gate = GetGameSessionGate();
  return gate && gate->IsMultiplayClient();
}

}  // namespace NS_ZARN
