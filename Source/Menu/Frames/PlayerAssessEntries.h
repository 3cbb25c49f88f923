// The player-assessment screen's two records: one per other player the user may rank,
// filled from the remote players the game data manager holds. The screen (a list dialog
// of the online menus) holds them in this record set together with its list cursor row
// and the number of rows that show players, and calls these operations from its own
// update and input.
#pragma once

#include "ClassLibrary/Core/Kernel/TLTypes.h"

namespace NS_ZARN {

struct PlayerAssessEntry {
  tl_int32 playerId = -1;
  // The name inside the remote player's game data (not owned); null: none.
  const tl_uint16* name = nullptr;
  tl_int32 assessValue = 0;
  tl_int32 rank = 4;
  tl_int8 listIndex = -1;
};

class PlayerAssessEntries {
 public:
  static constexpr tl_int32 kEntries = 2;
  static constexpr tl_int32 kRemoteRecords = 3;
  static constexpr tl_int32 kLowestRank = 1;
  static constexpr tl_int32 kHighestRank = 5;

  // Both entries to their first values.
  void ResetEntries();
  // Reset, then the first two qualifying remote players (a record with a player number
  // whose character type is not 2) in record order, on rows 0 and 1.
  void FillEntriesFromGameData();
  // The qualifying remote players, 0..3 (the third has no entry).
  static tl_int32 CountAssessablePlayers();
  PlayerAssessEntry* FindEntryByRow(tl_int32 row);
  // The rank of the entry on the cursor row one up or down; past 5 or below 1 it stops,
  // or with wrap goes round. True when it changed; false on a row without an entry.
  bool StepRank(bool up, bool wrap);
  // True when one of rows 0 .. joinMemberNum - 1 shows an entry without a value.
  bool HasEntryWithoutValue();

  PlayerAssessEntry entries[kEntries];
  // The list's cursor row and the rows that show players, kept by the screen.
  tl_int32 cursorRow = 0;
  tl_int32 joinMemberNum = 0;
};

}  // namespace NS_ZARN
