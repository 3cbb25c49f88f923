// The tendency values of the game data: the player character's tendency and one for each
// of the seven world areas, each a point in -200..200 on two axes. This is the block's
// record as the game keeps it in memory; the characters read the settled area value of
// the area they stand in and the character value (the world-tendency effects).
#pragma once

#include <cstring>

#include "ClassLibrary/Core/Kernel/TLTypes.h"

namespace NS_ZARN {

struct QwcTendency {
  tl_float32 x = 0.0f;
  tl_float32 y = 0.0f;
};

struct QwcData {
  static constexpr tl_int32 kAreaCount = 7;

  QwcTendency character;                  // the player character's tendency
  QwcTendency areaTendency[kAreaCount];   // settled tendency of areas 0..6
  QwcTendency areaChange[kAreaCount];     // changes gathered during play
  QwcTendency areaSnapshot[kAreaCount];   // copy taken by the game flow
  tl_int32 reservedA[2] = {0, 0};
  QwcTendency areaBackup[kAreaCount];     // own values while another world's are in force
  tl_int32 hostValues[2] = {0, 0};
  tl_int32 reservedB[2] = {0, 0};
  tl_float32 weight = 0.5f;
  tl_uint8 backupHeld = 0;
  tl_uint8 reserved = 0;

  // The settled x of an area by its number (the top byte of a map id): numbers 1..7 are
  // areas 0..6; any other number reads the word after the host values (0 in a block
  // that was never written), which stands in for a place outside the seven areas.
  tl_float32 GetAreaTendencyX(tl_int32 areaNumber) const {
    if (areaNumber >= 1 && areaNumber <= kAreaCount) return areaTendency[areaNumber - 1].x;
    tl_float32 fallback;
    std::memcpy(&fallback, &reservedB[0], sizeof fallback);
    return fallback;
  }
};

}  // namespace NS_ZARN
