// Character set-up from the rows of "CharaInitParam": statistics, equipment, ammunition,
// rings, items, spells, face and gestures of a player's data, and the resets that come
// with starting a character (new game, replaced character, the debug start).
#pragma once

#include "ClassLibrary/Core/Kernel/TLTypes.h"
#include "Source/Res/Param/Solo/SoloParamMan.h"

class TLSystemProperties;

namespace NS_ZARN {

class PlayerGameData;

// Row fields.
namespace charainit {
constexpr tl_uint32 kSoul = 12;
constexpr tl_uint32 kWeapons = 16;      // slots 1, 3, 0, 2
constexpr tl_uint32 kProtectors = 32;   // slots 8, 9, 10, 11
constexpr tl_uint32 kAmmunition = 48;   // slots 4..7
constexpr tl_uint32 kRings = 64;        // slots 13, 14
constexpr tl_uint32 kSpells = 72;       // seven spell ids
constexpr tl_uint32 kItems = 124;       // ten goods ids
constexpr tl_uint32 kFaceRow = 164;
constexpr tl_uint32 kAmmunitionCounts = 178;
constexpr tl_uint32 kTendency = 186;    // two int16
constexpr tl_uint32 kItemCounts = 204;
constexpr tl_uint32 kMale = 228;
constexpr tl_int32 kHairTypes = 20;
constexpr tl_int32 kMaleHairBase = 1000;
constexpr tl_int32 kFemaleHairBase = 3000;
constexpr tl_int32 kDebugRowDefault = 9000;
}  // namespace charainit

// The hair part of a type for a gender (steps of 100), and the type of a part in a
// gender's table (-1 when it is not there).
tl_int32 HairPartId(bool male, tl_int32 hairType);
tl_int32 HairTypeOfPart(bool male, tl_int32 partId);

void ApplyCharaInitParam(PlayerGameData* data, const CharaInitParamRef& row, bool stackFlag);
void ApplyCharaInitParamPreview(PlayerGameData* data, const CharaInitParamRef& row, tl_int32 giftIndex);
void ApplyCharaInitGift(PlayerGameData& data, const CharaInitParamRef& gift, bool equip);
void ApplyCharaInitGender(const CharaInitParamRef& row, PlayerGameData& data);
void ApplyCharaInitFace(PlayerGameData& data, const CharaInitParamRef& row);
void ApplyFaceParamRow(PlayerGameData& data, tl_int32 faceRowId, bool keepHair);
// The two character-tendency values of the game data's tendencies.
void ApplyCharaInitTendency(tl_int32 rowId);
// Kinds: 0 new game, 1 only the network's other reset, 2 a replaced character.
void StartNewCharacter(PlayerGameData* data, tl_int32 kind, tl_int32 rowId);
// The kind-2 steps for the local player with the row of "Game.InitEquipParamId"
// (default 9000; the properties given, else the runtime's); answers the row id used.
tl_int32 StartDebugCharacter(const TLSystemProperties* properties = nullptr);
void ApplyDebugCharaInitRow(tl_int32 rowId);

}  // namespace NS_ZARN
