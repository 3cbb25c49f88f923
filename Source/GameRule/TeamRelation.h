// Fixed rule tables that are not formulas: the two team-relation tables between the 19
// team types, the world-tendency tables that pick an area-dependent variant id from a
// tendency value, and the small state table answered to the action state machine. The
// tables are constant; the functions keep no state.
//
// A character's team type is its stored type, replaced by 15 while a special effect of
// state kind 132 is active on it. A team type outside 0..18 relates to nothing: every
// table answers 0 for it.
#pragma once

#include "ClassLibrary/Core/Kernel/TLTypes.h"

namespace NS_ZARN {

class SpecialEffectOwner;

constexpr tl_int32 kTeamTypeCount = 19;
// Read as [team of the second character][team of the first character].
extern const tl_uint8 TeamHitRelation[kTeamTypeCount][kTeamTypeCount];
// Read as [team of the first argument][team of the second argument].
extern const tl_uint8 TeamEnemyRelation[kTeamTypeCount][kTeamTypeCount];

// The team type with the state-132 override (15); -1 for no character.
tl_int32 GetTeamType(const SpecialEffectOwner* chr);
// 1 when the relation holds; 0 for a team outside 0..18.
tl_uint8 LookupTeamHitRelation(tl_int32 row, tl_int32 column);
tl_uint8 LookupTeamEnemyRelation(tl_int32 row, tl_int32 column);

// False when either is null.
bool IsTeamHitRelation(const SpecialEffectOwner* first, const SpecialEffectOwner* second);
// False when either is null or both are the same character.
bool IsTeamEnemy(const SpecialEffectOwner* a, const SpecialEffectOwner* b);
// False when either is null.
bool IsTeamNotEnemy(const SpecialEffectOwner* a, const SpecialEffectOwner* b);

// The level 0..8 of a tendency value: the first level whose threshold (180, 150, 100,
// 50, -50, -100, -150, -180, then every value) the value reaches.
tl_int32 GetTendencyLevel(tl_float32 v);
// The column of a variant kind: 1 -> 2; 2, 12 -> 1; 4, 5, 7, 9 -> 0; 8 -> 3; else 4.
tl_int32 GetTendencyColumn(tl_int32 kind);
// The step -3..3 of table A or B; 0 for a column outside 0..4.
tl_int32 GetTendencyStepA(tl_int32 column, tl_float32 v);
tl_int32 GetTendencyStepB(tl_int32 column, tl_float32 v);
// The variant id, or -1 when the pair is empty or the current block lies outside the
// pair's area (asked of the game data's world-tendency data).
tl_int32 SelectTendencyVariantA(tl_int32 kind, tl_float32 v);
tl_int32 SelectTendencyVariantB(tl_int32 kind, tl_float32 v);

// The 5 x 12 action state table; 0 outside it.
tl_int32 LookupActionStateTable(tl_int32 a, tl_int32 i);

// The slot value remapped by the character's best category-1001 effect: its byte at
// position a (kind-120 entries only when f1 is clear, a is not 0, the override lock is
// clear and f2 is clear) mapped 1..12 through 0, 8, 1, 2, 3, 7, 4, 6, 9, 5, 10, 11; any
// other byte leaves a unchanged.
tl_int32 RemapByEffectOverride(const SpecialEffectOwner* chr, tl_int32 a, bool f1, bool f2);

}  // namespace NS_ZARN
