// The tendency values of the game data: the player character's tendency and one for each
// of the seven world areas, each a point in -200..200 on two axes, moved by kills and
// script actions and tested by event and talk scripts. The saved form is 64 bytes: the
// character tendency, then per area the settled x and the gathered change x; the y
// values of the areas are not kept.
#pragma once

#include <cstring>

#include "ClassLibrary/Core/Kernel/TLTypes.h"
#include "Source/GameData/GameDataElem.h"

namespace NS_ZARN {

struct QwcTendency {
  tl_float32 x = 0.0f;
  tl_float32 y = 0.0f;
};

struct QwcData : public IGameDataElem {
  static constexpr tl_int32 kAreaCount = 7;
  static constexpr tl_uint32 kSavedSize = 64;
  static constexpr tl_float32 kLimit = 200.0f;

  QwcData() {}
  explicit QwcData(const QwcTendency& initialCharacter) : character(initialCharacter) {}

  // Writing puts each area's change x in place of its settled y and, when that piece
  // went in full, leaves the settled y values at 0.
  bool Write(TLIO::TLOutputStream& stream) override;
  bool Read(TLIO::TLInputStream& stream, tl_int32 version) override;

  // x and y each moved and kept within -200..200; always true.
  static bool MoveTendency(QwcTendency& t, tl_float64 dx, tl_float64 dy);
  // The tendency area of a world-area id: its top byte minus 1; -1 outside 0..6.
  static tl_int32 AreaIndexOf(tl_int32 areaId);
  // A killed character's eight tendency bytes b0..b7: the area's change moves by
  // (b5 - b4, b7 - b6) while the local player's type is 0 or 8; the character's by
  // (b1 - b0, b3 - b2).
  void MoveAreaByKill(const tl_uint8 (&bytes)[8], tl_int32 areaId, tl_int32 localChrType);
  void MoveCharacterByKill(const tl_uint8 (&bytes)[8]);
  // The tendency change row: unless skipped the character moves by (s1 - s0, s3 - s2);
  // the area's change by (s5 - s4, s7 - s6) when the area is 0..6 and the local
  // player's type 0 or 8. True when the area moved; a missing row moves nothing.
  bool ApplyParamRow(tl_int32 rowId, tl_int32 areaId, bool skipCharacter, tl_int32 localChrType);
  // The judgement row's eight inclusive bounds against the character tendency and the
  // area's settled tendency.
  bool TestParamRow(tl_int32 rowId, tl_int32 areaId) const;
  // The same bounds against the character tendency and the given world pair.
  bool TestParamRowWith(tl_int32 rowId, const QwcTendency& world) const;
  void TakeSnapshot();
  // Keeps the own area values and takes the host's 14 values and two further words.
  void EnterOtherWorld(const tl_float32 (&hostTendencies)[2 * kAreaCount], const tl_int32 (&hostWords)[2]);
  void LeaveOtherWorld();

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
