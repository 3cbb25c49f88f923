// Small services the talk queries and the talk events share: the local player's game
// data read and written by a numeric kind, the item category and gesture tables by kind,
// the bonfire a talking character stands for, and restoring the local player.
#pragma once

#include "ClassLibrary/Core/Kernel/TLTypes.h"

namespace NS_ZARN {

class NpcTalkIns;
class PlayerGameData;

// Kinds 0..6 the seven attributes, 7 reads 0 and writes luck, 8 soul, 9 total soul
// gained, 10 hero points, 11 covenant type, 12 gender, 13 and 14 the two play-success
// counts, 15 and 16 points and rank of the current covenant, 17..23 points of covenant
// counter 0..6, 24..30 rank of covenant type 3..9; any other kind 0. 0 without data.
tl_int32 GetPlayerGameDataValue(const PlayerGameData* data, tl_int32 kind);
// Stores by kind (12..14, 16 and 24..30 are read only) and answers the value stored;
// without data the value unchanged.
tl_int32 SetPlayerGameDataValue(tl_int32 value, tl_int32 kind, PlayerGameData* data);

// Kind 0 weapon, 1 protector, 2 ring, 3 goods; other kinds weapon (0) or -1.
tl_int32 GetItemCategory(tl_int32 kind);
tl_int32 GetItemCategoryOrInvalid(tl_int32 kind);
// kind + 22 for kinds 0..19, else -1.
tl_int32 GetGestureIdByKind(tl_int32 kind);
// The covenant rank of points: 3 from 80, 2 from 30, 1 from 10, else 0.
tl_int32 GetCovenantRank(tl_int32 points);

// The bonfire of the instance's character (its event entity id + 1000 under the bonfire
// rule), -1 without the character or outside the rule.
tl_int32 GetNpcBonfireId(const NpcTalkIns* talk);
// The online bonfire records (0 without the online manager or the record).
tl_uint8 GetBonfireParentFlag(tl_int32 bonfireId);
tl_uint8 GetBonfireValidFlag(tl_int32 bonfireId);
tl_int32 GetBonfireLevel(tl_int32 bonfireId);

// The local player back to the living state; false without the character manager or the
// local player.
bool RestorePlayer();

}  // namespace NS_ZARN
