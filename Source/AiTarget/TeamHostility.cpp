/*
 * Answers which team types are hostile from a fixed matrix, and counts the characters around one
 * that bear it no hostility. The count walks the world's characters and puts each one's team
 * through the same lookup, so an edit to the matrix changes both answers. The matrix is constant;
 * nothing here keeps state between calls.
 */
#include "Source/AiTarget/TeamHostility.h"

#include <algorithm>
#include <vector>

#include "Source/Chr/ChrIns.h"
#include "Source/Chr/WorldChrManImp.h"

namespace NS_ZARN {

namespace {

// Not symmetric, so the order of the indices matters: [1][14] is 1 but [14][1] is 0. Teams 13 and
// 16 are hostile to their own kind, the only ones set on the diagonal.
const TeamHostilityTable kHostility = {
    {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0},  // 0
    {0, 0, 0, 1, 0, 0, 1, 1, 0, 1, 1, 1, 0, 1, 1, 0, 1, 1, 1},  // 1
    {0, 0, 0, 1, 0, 0, 1, 1, 0, 0, 1, 1, 0, 1, 1, 0, 1, 1, 1},  // 2
    {0, 1, 1, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 1, 1},  // 3
    {0, 0, 0, 1, 0, 0, 1, 1, 0, 1, 1, 1, 0, 1, 1, 0, 1, 1, 1},  // 4
    {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0},  // 5
    {0, 1, 1, 0, 1, 0, 0, 0, 0, 0, 0, 0, 1, 1, 0, 1, 0, 0, 0},  // 6
    {0, 1, 1, 0, 1, 0, 0, 0, 0, 0, 0, 0, 1, 1, 0, 1, 0, 0, 0},  // 7
    {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0},  // 8
    {0, 1, 0, 0, 1, 0, 0, 0, 0, 0, 1, 1, 0, 0, 0, 0, 0, 0, 0},  // 9
    {0, 1, 1, 0, 1, 0, 0, 0, 0, 1, 0, 1, 1, 1, 0, 1, 0, 0, 0},  // 10
    {0, 1, 1, 0, 1, 0, 0, 0, 0, 1, 1, 0, 1, 1, 0, 1, 0, 0, 0},  // 11
    {0, 0, 0, 0, 0, 0, 1, 1, 0, 0, 1, 1, 0, 0, 0, 0, 0, 0, 0},  // 12
    {0, 1, 1, 1, 1, 0, 1, 1, 0, 0, 1, 1, 0, 1, 1, 1, 1, 1, 1},  // 13
    {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0},  // 14
    {0, 0, 0, 1, 0, 0, 1, 1, 0, 0, 1, 1, 0, 1, 1, 0, 1, 1, 1},  // 15
    {0, 1, 1, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 1, 1},  // 16
    {0, 1, 1, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 0, 0},  // 17
    {0, 1, 1, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 0, 0},  // 18
};

}  // namespace

const TeamHostilityTable& GetTeamHostilityTable() { return kHostility; }

bool IsTeamHostile(tl_int32 from, tl_int32 to) {
  // Checked before indexing; a team type out of range therefore counts as friendly in
  // CountFriendlyCharactersNear.
  if (from < 0 || from >= kTeamTypeCount || to < 0 || to >= kTeamTypeCount) return false;
  return kHostility[from][to] != 0;
}

tl_int32 CountFriendlyCharactersNear(const ChrIns& chr, tl_float32 radius) {
  const WorldChrManImp* man = WorldChrManImp::GetInstance();
  if (!man) return 0;
  tl_float32 self[4] = {0.0f, 0.0f, 0.0f, 1.0f};
  chr.GetPhysicsPosition(self);
  const tl_int32 ownTeam = chr.GetTeamType();
  const tl_float32 limit = radius * radius;
  std::vector<const ChrIns*> counted;
  auto consider = [&](const ChrIns* other) {
    // A character can be reached through both the players and a block; only counted ones are
    // remembered, as a rejected one would fail again.
    if (!other || other == &chr || std::find(counted.begin(), counted.end(), other) != counted.end()) return;
    // The other looks at chr: with chr in team 1, a team 14 neighbour is counted.
    if (IsTeamHostile(other->GetTeamType(), ownTeam)) return;
    tl_float32 p[4] = {0.0f, 0.0f, 0.0f, 1.0f};
    other->GetPhysicsPosition(p);
    const tl_float32 dx = p[0] - self[0], dy = p[1] - self[1], dz = p[2] - self[2];
    // Squared lengths spare the root; at radius 5, a character exactly 5 away gives 25 < 25 and
    // stays out.
    if (dx * dx + dy * dy + dz * dz < limit) counted.push_back(other);
  };
  for (tl_int32 i = 0; i < man->players.count; ++i) consider(man->players.GetChr(i));
  for (tl_int32 b = 0; b < man->blockCount && man->blocks; ++b) {
    for (tl_int32 i = 0; i < man->blocks[b].chrs.count; ++i) consider(man->blocks[b].chrs.GetChr(i));
  }
  return static_cast<tl_int32>(counted.size());
}

}  // namespace NS_ZARN
