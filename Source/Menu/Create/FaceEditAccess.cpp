/*
 * Gives access to the local player's face parameters and applies hair, colour and base face
 * choices to a player. Reads and writes by id split in two: colour ids go to the face data's
 * channels, the others to its edit target. A missing manager, player or target makes a read return
 * 0 and a write do nothing. The hair and base face functions take the player from the caller
 * instead.
 */
#include "Source/Menu/Create/FaceEditAccess.h"

#include "Source/GameData/CharaInitSetup.h"
#include "Source/GameData/FaceData.h"
#include "Source/GameData/GameDataMan.h"
#include "Source/GameData/PlayerGameData.h"
#include "Source/Res/Param/Solo/SoloParamMan.h"
#include "Source/Res/Param/Solo/SoloParamRules.h"

namespace NS_ZARN::charcreate {

tl_int32 lastCommittedBaseFace = 0;
bool forceBaseFaceOnOpen = false;
bool itemDone[9] = {};

namespace {

bool IsColourId(tl_int32 id) { return (id >= 35 && id <= 37) || (id >= 93 && id <= 95); }

// On a missing row rgb is left unwritten, so callers must test the result before reading it.
bool ColourRow(tl_int32 id, tl_uint8 (&rgb)[3]) {
  ParamRowRef ref;
  SoloSetRowRef(ref, kSoloMenuColorTableParam, id);
  if (!ref.row) return false;
  for (tl_uint32 c = 0; c < 3; ++c) rgb[c] = ref.row.U8(c, 0);
  return true;
}

}  // namespace

PlayerGameData* LocalPlayer() {
  GameDataMan* data = GameDataMan::GetInstance();
  return data ? data->GetLocalPlayerGameData() : nullptr;
}

FaceEditTarget* LocalFaceTarget() {
  PlayerGameData* player = LocalPlayer();
  return player ? player->faceData.editTarget : nullptr;
}

tl_int32 GetFaceParam(tl_int32 id) {
  PlayerGameData* player = LocalPlayer();
  if (!player) return 0;
  if (IsColourId(id)) return player->faceData.GetColorChannel(id);
  FaceEditTarget* target = player->faceData.editTarget;
  return target ? target->GetParam(id) : 0;
}

void SetFaceParam(tl_int32 id, tl_int32 value) {
  PlayerGameData* player = LocalPlayer();
  if (!player) return;
  if (IsColourId(id)) {
    // Clamped before the narrowing cast, which would otherwise wrap: 300 is stored as 255, not 44.
    player->faceData.SetColorChannel(id, static_cast<tl_uint8>(value < 0 ? 0 : value > 255 ? 255 : value));
    return;
  }
  if (FaceEditTarget* target = player->faceData.editTarget) target->SetParam(id, value);
}

// Skips the colour split of SetFaceParam: even a colour id goes to the edit target, unclamped.
void SendFaceInstanceParam(tl_int32 id, tl_int32 value) {
  if (FaceEditTarget* target = LocalFaceTarget()) target->SetParam(id, value);
}

tl_int32 HairModelId(tl_int32 index, tl_int32 gender) { return HairPartId(gender != 0, index); }

// The male table is searched first and wins if both hold the model. An unknown model gives 0,
// which a caller can't tell from a real index 0.
tl_int32 HairIndexOfModel(tl_int32 modelId) {
  const tl_int32 male = HairTypeOfPart(true, modelId);
  if (male >= 0) return male;
  const tl_int32 female = HairTypeOfPart(false, modelId);
  return female >= 0 ? female : 0;
}

void SetHairByIndex(PlayerGameData& player, tl_int32 index, bool sendParam) {
  const tl_int32 model = HairModelId(index, player.param.Gender);
  player.param.HairType = static_cast<tl_uint8>(index);
  // The slot is set only when the model changes, but the parameter below is sent even if it was
  // already equipped.
  if (player.equipGameData.GetSlotItemId(kHairSlot) != model) player.equipGameData.SetSlot(kHairSlot, model, -1, true);
  if (sendParam && player.faceData.editTarget) player.faceData.editTarget->SetParam(96, model);
}

// One index selects both a hair and an eye colour row. The index is stored even if a row is
// missing; that row's colour then keeps its old value. Bytes become fractions of 255, so 51 gives
// 0.2.
void SetHairColour(PlayerGameData& player, tl_int32 index) {
  player.param.HairEyesColor = static_cast<tl_uint8>(index);
  tl_uint8 rgb[3];
  if (ColourRow(kHairColourRowBase + index, rgb)) {
    for (tl_int32 c = 0; c < 3; ++c) player.faceData.SetHair(c, static_cast<tl_float32>(rgb[c] / 255.0));
    player.faceData.SetHair(3, 1.0f);
  }
  if (ColourRow(kEyeColourRowBase + index, rgb)) {
    for (tl_int32 c = 0; c < 3; ++c) player.faceData.SetEye(c, static_cast<tl_float32>(rgb[c] / 255.0));
    player.faceData.SetEye(3, 1.0f);
  }
}

// The row is the base for the player's gender plus faceType. If it is missing, or its face row is
// 0 or negative, the player stays unchanged.
void ApplyBaseFace(PlayerGameData& player, tl_int32 faceType, bool keepHair) {
  CharaInitParamRef row;
  row.Set((player.param.Gender ? kMaleFaceRowBase : kFemaleFaceRowBase) + faceType);
  if (!row.row) return;
  const tl_int32 faceRow = row.row.S32(charainit::kFaceRow, 0);
  if (faceRow > 0) ApplyFaceParamRow(player, faceRow, keepHair);
}


}  // namespace NS_ZARN::charcreate
