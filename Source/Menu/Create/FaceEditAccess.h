// What the character-creation screens share: the face parameters of the local player's
// face block by id, the two hairstyle tables, setting the hairstyle and the hair and eye
// colours, the character-creation rows of "CharaInitParam", and the two process-wide
// values that pass between the character sheet and the face editor.
#pragma once

#include "ClassLibrary/Core/Kernel/TLTypes.h"

namespace NS_ZARN {

class PlayerGameData;
class FaceEditTarget;

namespace charcreate {

// Rows of "CharaInitParam": body shapes, male and female base faces, gifts, archetypes.
constexpr tl_int32 kBodyRowBase = 2100;
constexpr tl_int32 kMaleFaceRowBase = 2300;
constexpr tl_int32 kFemaleFaceRowBase = 2310;
constexpr tl_int32 kArchetypeRowBase = 3000;
// Rows of "MenuColorTableParam": the hair colours and the eye colours.
constexpr tl_int32 kHairColourRowBase = 36901;
constexpr tl_int32 kEyeColourRowBase = 37901;
constexpr tl_int32 kHairSlot = 12;
constexpr tl_int32 kHairStyles = 20;

// The local player's data (null without game data).
PlayerGameData* LocalPlayer();
// The face-generation instance attached to the local player's face block (null: none).
FaceEditTarget* LocalFaceTarget();

// The byte of a face parameter: ids 35..37 and 93..95 from the face block's colours,
// the others from the attached instance (0 without one or without player data).
tl_int32 GetFaceParam(tl_int32 id);
// Writes a face parameter: the colour ids into the face block, the others to the
// attached instance (nothing without one). The value is kept to 0..255 for the colours.
void SetFaceParam(tl_int32 id, tl_int32 value);
// Straight to the attached instance, whatever the id (96 the hairstyle model id, 99
// random face, 103 related face, 104 caricature).
void SendFaceInstanceParam(tl_int32 id, tl_int32 value);

// The hairstyle model id of an index for a gender (non-zero: male): 1000 + 100 i male,
// 3000 + 100 i female; the first entry for an index outside 0..19.
tl_int32 HairModelId(tl_int32 index, tl_int32 gender);
// The first index 0..19 at which either table holds the id; 0 when neither does.
tl_int32 HairIndexOfModel(tl_int32 modelId);
// The index into HairType; the hair slot takes the model id when it differs (no
// inventory index); then, when sendParam is set, id 96 with the model id goes to the
// attached instance.
void SetHairByIndex(PlayerGameData& player, tl_int32 index, bool sendParam = true);
// The index into HairEyesColor; the hair colour from colour row 36901 + n and the eye
// colour from 37901 + n (each that exists), bytes / 255 with alpha 1.
void SetHairColour(PlayerGameData& player, tl_int32 index);
// The base face of a row 2300 + n (male) or 2310 + n (female) into the face block; the
// hairstyle is left alone when keepHair is set. A missing row leaves the block.
void ApplyBaseFace(PlayerGameData& player, tl_int32 faceType, bool keepHair);

// Written by the face editor when it finishes, read when it opens.
extern tl_int32 lastCommittedBaseFace;
// Set by the character sheet when the gender is chosen again; consumed when the face
// editor opens.
extern bool forceBaseFaceOnOpen;
// The nine item flags of the character sheet (rows 0..8).
extern bool itemDone[9];

}  // namespace charcreate
}  // namespace NS_ZARN
