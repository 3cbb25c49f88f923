/*
 * Tracks the character's and the areas' tendency points and tests them against parameter rows.
 * Kills and change rows move the character at once, but for an area they only add to areaChange;
 * TestParamRow reads areaTendency, so it does not see those gathered changes. Write and Read carry
 * both area values in one pair. EnterOtherWorld swaps in a host's area values and LeaveOtherWorld
 * puts the own ones back, so the two calls belong in pairs.
 */
#include "Source/GameData/QwcData.h"

#include "Source/Res/Param/Solo/SoloParamMan.h"

namespace NS_ZARN {

namespace {
tl_float32 Clamp(tl_float64 v) {
  const tl_float32 f = static_cast<tl_float32>(v);
  // Not-a-number fails every comparison, so without this test it would pass both limits below and
  // stay in the data.
  if (f != f) return 0.0f;  // a damaged save's not-a-number
  if (f < -QwcData::kLimit) return -QwcData::kLimit;
  if (f > QwcData::kLimit) return QwcData::kLimit;
  return f;
}
bool MovesAreas(tl_int32 chrType) { return chrType == 0 || chrType == 8; }

// The eight signed 16-bit values of a tendency row; false without a row.
bool RowValues(tl_int32 slot, tl_int32 rowId, tl_int32 (&s)[8]) {
  const SoloRow row = SoloFindRow(slot, rowId);
  if (!row) return false;
  // The values lie two bytes apart, so s[5] comes from offset 10.
  for (tl_uint32 k = 0; k < 8; ++k) s[k] = row.S16(2 * k, 0);
  return true;
}
}  // namespace

bool QwcData::Write(TLIO::TLOutputStream& stream) {
  tl_uint8 head[8];
  gamedata::PutF32(head, character.x);
  gamedata::PutF32(head + 4, character.y);
  if (!gamedata::PutPiece(stream, head, sizeof head)) return false;
  tl_uint8 areas[8 * kAreaCount];
  for (tl_int32 i = 0; i < kAreaCount; ++i) {
    // The y place carries the change through the save: a settled x of 30 with a change x of 5 is
    // written as the pair (30, 5).
    areaTendency[i].y = areaChange[i].x;
    gamedata::PutF32(areas + 8 * i, areaTendency[i].x);
    gamedata::PutF32(areas + 8 * i + 4, areaTendency[i].y);
  }
  if (!gamedata::PutPiece(stream, areas, sizeof areas)) return false;
  for (QwcTendency& t : areaTendency) t.y = 0.0f;
  return true;
}

bool QwcData::Read(TLIO::TLInputStream& stream, tl_int32 version) {
  (void)version;
  tl_uint8 head[8];
  tl_uint8 areas[8 * kAreaCount];
  if (!gamedata::GetPiece(stream, head, sizeof head)) return false;
  character.x = Clamp(gamedata::GetF32(head));
  character.y = Clamp(gamedata::GetF32(head + 4));
  if (!gamedata::GetPiece(stream, areas, sizeof areas)) return false;
  for (tl_int32 i = 0; i < kAreaCount; ++i) {
    areaTendency[i] = {Clamp(gamedata::GetF32(areas + 8 * i)), 0.0f};
    // Undoes the pairing made by Write: the second number of each pair returns to the change's x.
    areaChange[i] = {Clamp(gamedata::GetF32(areas + 8 * i + 4)), 0.0f};
  }
  return true;
}

bool QwcData::MoveTendency(QwcTendency& t, tl_float64 dx, tl_float64 dy) {
  // Adds first and limits afterwards, so 195 moved by 10 ends at 200 and the excess is dropped.
  t.x = Clamp(static_cast<tl_float64>(t.x) + dx);
  t.y = Clamp(static_cast<tl_float64>(t.y) + dy);
  return true;
}

tl_int32 QwcData::AreaIndexOf(tl_int32 areaId) {
  // 0x03000000 gives index 2, while 0x0A020000 gives 9, which is out of range and becomes -1. The
  // unsigned shift keeps ids with the top bit set from turning negative.
  const tl_int32 index = static_cast<tl_int32>((static_cast<tl_uint32>(areaId) >> 24) & 0xFF) - 1;
  return index >= 0 && index < kAreaCount ? index : -1;
}

void QwcData::MoveAreaByKill(const tl_uint8 (&b)[8], tl_int32 areaId, tl_int32 localChrType) {
  const tl_int32 area = AreaIndexOf(areaId);
  if (area < 0 || !MovesAreas(localChrType)) return;
  // The bytes widen to int before the subtraction, so a pair of 10 and 3 gives a move of -7 rather
  // than wrapping.
  MoveTendency(areaChange[area], b[5] - b[4], b[7] - b[6]);
}

void QwcData::MoveCharacterByKill(const tl_uint8 (&b)[8]) { MoveTendency(character, b[1] - b[0], b[3] - b[2]); }

bool QwcData::ApplyParamRow(tl_int32 rowId, tl_int32 areaId, bool skipCharacter, tl_int32 localChrType) {
  tl_int32 s[8];
  if (!RowValues(kSoloQwcChange, rowId, s)) return false;
  if (!skipCharacter) MoveTendency(character, s[1] - s[0], s[3] - s[2]);
  const tl_int32 area = AreaIndexOf(areaId);
  // The character may already have moved by now, so false does not mean that the row had no
  // effect.
  if (area < 0 || !MovesAreas(localChrType)) return false;
  MoveTendency(areaChange[area], s[5] - s[4], s[7] - s[6]);
  return true;
}

bool QwcData::TestParamRow(tl_int32 rowId, tl_int32 areaId) const {
  const tl_int32 area = AreaIndexOf(areaId);
  if (area < 0) return false;
  return TestParamRowWith(rowId, areaTendency[area]);
}

bool QwcData::TestParamRowWith(tl_int32 rowId, const QwcTendency& world) const {
  tl_int32 s[8];
  if (!RowValues(kSoloQwcJudge, rowId, s)) return false;
  auto within = [](tl_float32 v, tl_int32 lo, tl_int32 hi) { return v >= lo && v <= hi; };
  return within(character.x, s[0], s[1]) && within(character.y, s[2], s[3]) && within(world.x, s[4], s[5]) &&
         within(world.y, s[6], s[7]);
}

void QwcData::TakeSnapshot() {
  for (tl_int32 i = 0; i < kAreaCount; ++i) areaSnapshot[i] = areaTendency[i];
}

void QwcData::EnterOtherWorld(const tl_float32 (&host)[2 * kAreaCount], const tl_int32 (&words)[2]) {
  backupHeld = 1;
  for (tl_int32 i = 0; i < kAreaCount; ++i) {
    // The own value must be saved before it is overwritten. A second call without LeaveOtherWorld
    // between them would save the host's values as the own ones.
    areaBackup[i] = areaTendency[i];
    areaTendency[i] = {Clamp(host[2 * i]), Clamp(host[2 * i + 1])};
  }
  hostValues[0] = words[0];
  hostValues[1] = words[1];
}

// Restores from the backup without looking at backupHeld. Changes gathered in areaChange during
// the visit stay as they are.
void QwcData::LeaveOtherWorld() {
  backupHeld = 0;
  for (tl_int32 i = 0; i < kAreaCount; ++i) areaTendency[i] = areaBackup[i];
}

}  // namespace NS_ZARN
