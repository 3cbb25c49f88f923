/*
 * Turns the remote players that qualify into at most two screen rows and steps the rank on the
 * cursor row. The fill and the count share one filter, so they agree on who qualifies. The fill
 * has to run before the row operations can find anything, because they look entries up by
 * listIndex and not by array position.
 */
#include "Source/Menu/Frames/PlayerAssessEntries.h"

#include "Source/GameData/GameDataMan.h"
#include "Source/GameData/PlayerGameData.h"

namespace NS_ZARN {

namespace {

PlayerGameData* QualifyingRecord(tl_int32 i) {
  GameDataMan* data = GameDataMan::GetInstance();
  PlayerGameData* record = data ? data->GetRemotePlayerGameData(i) : nullptr;
  if (!record || record->param.PlayerNo == -1 || record->param.ChrType == 2) return nullptr;
  return record;
}

}  // namespace

void PlayerAssessEntries::ResetEntries() {
  for (PlayerAssessEntry& e : entries) e = PlayerAssessEntry();
}

void PlayerAssessEntries::FillEntriesFromGameData() {
  ResetEntries();
  tl_int32 n = 0;
  for (tl_int32 i = 0; i < kRemoteRecords && n < kEntries; ++i) {
    PlayerGameData* record = QualifyingRecord(i);
    if (!record) continue;
    // n advances on qualifying records alone, so rows have no gaps: if record 0 fails and 1 and 2
    // pass, those two land on rows 0 and 1.
    PlayerAssessEntry& e = entries[n];
    e.listIndex = static_cast<tl_int8>(n);
    e.playerId = record->param.PlayerNo;
    e.name = record->param.Name;
    e.assessValue = 0;
    ++n;
  }
}

tl_int32 PlayerAssessEntries::CountAssessablePlayers() {
  tl_int32 count = 0;
  for (tl_int32 i = 0; i < kRemoteRecords; ++i) count += QualifyingRecord(i) ? 1 : 0;
  return count;
}

PlayerAssessEntry* PlayerAssessEntries::FindEntryByRow(tl_int32 row) {
  for (PlayerAssessEntry& e : entries) {
    // Unused entries keep listIndex -1, so rows from 0 up never match them.
    if (e.listIndex == row) return &e;
  }
  return nullptr;
}

bool PlayerAssessEntries::StepRank(bool up, bool wrap) {
  PlayerAssessEntry* e = FindEntryByRow(cursorRow);
  if (!e) return false;
  const tl_int32 old = e->rank;
  if (up) {
    // At rank 5, up gives 1 with wrap; without it the rank stays 5 and the call returns false.
    e->rank = old >= kHighestRank ? (wrap ? kLowestRank : kHighestRank) : old + 1;
  } else {
    e->rank = old <= kLowestRank ? (wrap ? kHighestRank : kLowestRank) : old - 1;
  }
  return e->rank != old;
}

bool PlayerAssessEntries::HasEntryWithoutValue() {
  if (joinMemberNum <= 0) return false;
  tl_int32 count = 0;
  for (tl_int32 r = 0; r < joinMemberNum; ++r) {
    const PlayerAssessEntry* e = FindEntryByRow(r);
    if (e && e->assessValue == 0) ++count;
  }
  return count >= 1;
}

}  // namespace NS_ZARN
