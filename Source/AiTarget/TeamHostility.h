// The hostility table of team types: 19 x 19 bytes, row = the looking team type, column
// = the other character's team type; non-zero means hostile. A character under a special
// effect of state kind 132 looks and is looked at as team 15 (ChrIns::GetTeamType).
#pragma once

#include "ClassLibrary/Core/Kernel/TLTypes.h"

namespace NS_ZARN {

enum : tl_int32 { kTeamTypeCount = 19 };
typedef tl_uint8 TeamHostilityTable[kTeamTypeCount][kTeamTypeCount];

const TeamHostilityTable& GetTeamHostilityTable();
// The entry at row `from`, column `to`; false for a team type outside 0..18.
bool IsTeamHostile(tl_int32 from, tl_int32 to);

class ChrIns;
// The other characters of the world character manager (its players, then the characters
// of its blocks; each once) whose team is not hostile to the character's (the other's
// team type as row), strictly closer than the radius in three dimensions. 0 without a
// manager.
tl_int32 CountFriendlyCharactersNear(const ChrIns& chr, tl_float32 radius);

}  // namespace NS_ZARN
