/*
 * Decodes the argument bytes of the condition instructions and turns them into condition tests or
 * immediate flow decisions. The If rows build a test and file it with the event instance under the
 * group in their first byte, while the wait rows file theirs in group 0. The skip and end rows
 * evaluate their condition on the spot and change the instance's step or end it, leaving no test
 * behind. Tables per bank tie instruction indices to these functions, and one function appends the
 * table of a requested bank to the caller's list.
 */
#include "Source/Event/EmevdConditionBanks.h"

#include <iterator>

#include "Source/Event/EventConditionTests.h"
#include "Source/Event/ZarnEventIns.h"
#include "Source/Sys/GameMan/GameMan.h"

namespace NS_ZARN {

namespace {
namespace conditionrows {

tl_int32 I32(const tl_uint8* a, tl_uint32 at) { return EmevdArgI32(a, at); }
tl_float32 F32(const tl_uint8* a, tl_uint32 at) { return EmevdArgF32(a, at); }
// The group byte is signed, so 0xFF is group -1, not 255.
tl_int32 Group(const tl_uint8* a) { return EmevdArgI8(a, 0); }
// The instance receives the newly allocated test here; nothing in these rows keeps the pointer or
// deletes it afterwards.
void File(ZarnEmkEventIns& ins, const tl_uint8* a, EventCondition* c) { ins.AddTestedCondition(Group(a), c); }
// One is added for the skip instruction itself: a count of 2 gives a step of 3, and a count of 0 a
// step of 1, which skips nothing.
void Skip(ZarnEmkEventIns& ins, tl_uint8 n) { ins.SetStep(static_cast<tl_int32>(n) + 1); }
// Kind 0 passes false to End, and any other value passes true.
void EndOrRestart(ZarnEmkEventIns& ins, tl_uint8 kind) { ins.End(kind != 0); }

// One draw of the game manager's generator in [0, 1) (0 without the game manager).
tl_float32 RandomUnit() {
  // The fallback of 0 makes the random timers below use exactly their minimum.
  GameMan* game = GameMan::GetInstance();
  return game ? game->RandomFloat() : 0.0f;
}
// The duration is drawn once, when the test is created. From 2 to 6 seconds, a draw of 0.25 gives
// 2 + 0.25 * 4 = 3 seconds. Equal bounds give a fixed time.
EcTestPassTime* RandomSeconds(tl_float32 min, tl_float32 max) {
  return new EcTestPassTime(min + RandomUnit() * (max - min));
}
EcTestPassTime* RandomFrames(tl_int32 min, tl_int32 max) {
  // Frames count as thirtieths of a second, so 30 to 90 frames become 1 to 3 seconds. The draw is
  // made between the converted bounds and need not land on a whole frame.
  const tl_float32 a = static_cast<tl_float32>(min) / 30.0f, b = static_cast<tl_float32>(max) / 30.0f;
  return new EcTestPassTime(a + RandomUnit() * (b - a));
}

// ---- bank 1, 2 and 3: random timers in a group; bank 1001, 2 and 3: random timed waits

void IfRandomSeconds(ZarnEmkEventIns& ins, const tl_uint8* a, tl_uint32) {
  // In the If rows the group takes byte 0 and the 4-byte values start at offset 4, which leaves
  // bytes 1 to 3 for small arguments, unused here.
  File(ins, a, RandomSeconds(F32(a, 4), F32(a, 8)));
}
void IfRandomFrames(ZarnEmkEventIns& ins, const tl_uint8* a, tl_uint32) {
  File(ins, a, RandomFrames(I32(a, 4), I32(a, 8)));
}
void WaitRandomSeconds(ZarnEmkEventIns& ins, const tl_uint8* a, tl_uint32) {
  // A wait has no group byte, so its values start at offset 0, unlike the If form of the same
  // timer.
  ins.AddTestedCondition(0, RandomSeconds(F32(a, 0), F32(a, 4)));
}
void WaitRandomFrames(ZarnEmkEventIns& ins, const tl_uint8* a, tl_uint32) {
  ins.AddTestedCondition(0, RandomFrames(I32(a, 0), I32(a, 4)));
}

// ---- bank 3: values, session and place

void IfRegionSide(ZarnEmkEventIns& ins, const tl_uint8* a, tl_uint32) {
  // The ids go into the test as read, without the ResolveEntity step the character action rows
  // take. The small argument in byte 1 comes last in the constructor though it is first in the
  // record.
  File(ins, a, new EcTestRegionSide(I32(a, 4), I32(a, 8), a[1]));
}
void IfDistance(ZarnEmkEventIns& ins, const tl_uint8* a, tl_uint32) {
  File(ins, a, new EcTestDistance(I32(a, 4), I32(a, 8), F32(a, 12), a[1]));
}
void IfHasItem(ZarnEmkEventIns& ins, const tl_uint8* a, tl_uint32) {
  File(ins, a, new EcTestHasItem(a[1], I32(a, 4), a[8], 0));
}
void IfHasItemOrInBox(ZarnEmkEventIns& ins, const tl_uint8* a, tl_uint32) {
  // The same record as the plain item row; only the last constructor argument, 1 instead of 0,
  // makes the difference.
  File(ins, a, new EcTestHasItem(a[1], I32(a, 4), a[8], 1));
}
// Decodes the record shared by the four action button rows. The blocking check and the door come
// from the caller, because the first is fixed by the instruction and the second exists only in the
// longer records.
EcTestActionButton::Setup ButtonSetup(const tl_uint8* a, tl_uint8 blockingCheck, tl_int32 door) {
  EcTestActionButton::Setup s;
  s.shape = I32(a, 4);
  s.target = I32(a, 8);
  s.angle = F32(a, 12);
  // Joined from two bytes, low byte first, and then read as signed: 0x2C 0x01 gives 300, and 0xFF
  // 0xFF gives -1. The range follows at offset 20, so bytes 18 and 19 are not read.
  s.dummyPoly = static_cast<tl_int16>(static_cast<tl_uint16>(a[16] | a[17] << 8));
  s.range = F32(a, 20);
  s.parameterId = I32(a, 24);
  s.promptAttribute = a[28];
  s.blockingFlag = I32(a, 32);
  s.blockingCheck = blockingCheck;
  s.doorObject = door;
  return s;
}
void IfActionButton(ZarnEmkEventIns& ins, const tl_uint8* a, tl_uint32) {
  // Door 0 is what the rows without a door argument pass; their record ends at byte 36.
  File(ins, a, new EcTestActionButton(ButtonSetup(a, 0, 0)));
}
void IfActionButtonChecked(ZarnEmkEventIns& ins, const tl_uint8* a, tl_uint32) {
  File(ins, a, new EcTestActionButton(ButtonSetup(a, 1, 0)));
}
void IfActionButtonDoor(ZarnEmkEventIns& ins, const tl_uint8* a, tl_uint32) {
  // The door id sits right after the shared part, at offset 36, so this row needs 40 bytes where
  // the plain one needs 36.
  File(ins, a, new EcTestActionButton(ButtonSetup(a, 0, I32(a, 36))));
}
void IfActionButtonDoorChecked(ZarnEmkEventIns& ins, const tl_uint8* a, tl_uint32) {
  File(ins, a, new EcTestActionButton(ButtonSetup(a, 1, I32(a, 36))));
}
void IfMultiplayState(ZarnEmkEventIns& ins, const tl_uint8* a, tl_uint32) {
  File(ins, a, new EcTestMultiplayState(a[1]));
}
void IfAllPlayersRegionSide(ZarnEmkEventIns& ins, const tl_uint8* a, tl_uint32) {
  File(ins, a, new EcTestRegionSide_AllPlayer(I32(a, 4), a[1]));
}
void IfCurrentMap(ZarnEmkEventIns& ins, const tl_uint8* a, tl_uint32) {
  // Bytes 2 and 3 go in before byte 1. The skip and end rows on the map keep this order in their
  // records, with byte 0 as count or kind instead of a group.
  File(ins, a, new EcTestCurrentMapUid(a[2], a[3], a[1]));
}
void IfEventMeddle(ZarnEmkEventIns& ins, const tl_uint8* a, tl_uint32) {
  File(ins, a, new EcTestEventMeddle(I32(a, 4)));
}
void IfEventFlagCount(ZarnEmkEventIns& ins, const tl_uint8* a, tl_uint32) {
  // Both ends of the range are converted with the same byte 1, so they must be given in the same
  // form.
  const tl_int32 first = EmevdRelativeFlag(ins, I32(a, 4), a[1]);
  const tl_int32 last = EmevdRelativeFlag(ins, I32(a, 8), a[1]);
  File(ins, a, new EcTestMultiEventFlagCount(first, last, a[12], static_cast<tl_uint32>(I32(a, 16))));
}
void IfTendency(ZarnEmkEventIns& ins, const tl_uint8* a, tl_uint32) {
  File(ins, a, new EcTestTendency(a[1], a[2], a[3]));
}
void IfEventValue(ZarnEmkEventIns& ins, const tl_uint8* a, tl_uint32) {
  File(ins, a, new EcTestEventValue(I32(a, 4), a[8], a[9], static_cast<tl_uint32>(I32(a, 12))));
}
void IfRegionDrop(ZarnEmkEventIns& ins, const tl_uint8* a, tl_uint32) {
  // This row and the next share one test class. Each fills the arguments it does not have with -1:
  // here the last two, there the first.
  File(ins, a, new EcTestEventRegionDrop(I32(a, 4), -1, -1));
}
void IfItemDropped(ZarnEmkEventIns& ins, const tl_uint8* a, tl_uint32) {
  File(ins, a, new EcTestEventRegionDrop(-1, I32(a, 4), I32(a, 8)));
}
void IfClearCount(ZarnEmkEventIns& ins, const tl_uint8* a, tl_uint32) {
  File(ins, a, new EcTestGameClearCount(a[1], a[2]));
}
void IfEventValues(ZarnEmkEventIns& ins, const tl_uint8* a, tl_uint32) {
  // Two values described alike, each by an id and a byte; the byte between them, at offset 9, is
  // the remaining argument.
  File(ins, a, new EcTestEventValueCompareEventValue(I32(a, 4), a[8], a[9], I32(a, 12), a[16]));
}
void IfOnlineMode(ZarnEmkEventIns& ins, const tl_uint8* a, tl_uint32) { File(ins, a, new EcTestIsOnlineMode(a[1])); }

// ---- bank 4: characters

void IfChrDead(ZarnEmkEventIns& ins, const tl_uint8* a, tl_uint32) { File(ins, a, new EcTestChrDead(I32(a, 4), a[8])); }
void IfChrDamaged(ZarnEmkEventIns& ins, const tl_uint8* a, tl_uint32) {
  File(ins, a, new EcTestChrDamaged(I32(a, 4), I32(a, 8)));
}
void IfChrHpRate(ZarnEmkEventIns& ins, const tl_uint8* a, tl_uint32) {
  // The byte at offset 8 is read as signed, so 0xFF reaches the test as -1. The other rows that
  // compare a number, such as the soul level and HP value rows, do the same.
  File(ins, a, new EcTestChrHpRate(I32(a, 4), static_cast<tl_int8>(a[8]), F32(a, 12)));
}
void IfChrType(ZarnEmkEventIns& ins, const tl_uint8* a, tl_uint32) { File(ins, a, new EcTestChrType(I32(a, 4), a[8])); }
void IfChrTarget(ZarnEmkEventIns& ins, const tl_uint8* a, tl_uint32) {
  File(ins, a, new EcTestChrTargetState(I32(a, 4), I32(a, 8), a[12]));
}
void IfChrSpEffect(ZarnEmkEventIns& ins, const tl_uint8* a, tl_uint32) {
  File(ins, a, new EcTestHasSpEffectId(I32(a, 4), I32(a, 8), a[12]));
}
void IfChrPartHp(ZarnEmkEventIns& ins, const tl_uint8* a, tl_uint32) {
  // The constructor takes the byte at offset 16 before the integer at offset 12, so the arguments
  // are not in record order.
  File(ins, a, new EcTestEventPartsHp(I32(a, 4), I32(a, 8), static_cast<tl_int8>(a[16]), I32(a, 12)));
}
void IfChrBackRead(ZarnEmkEventIns& ins, const tl_uint8* a, tl_uint32) {
  File(ins, a, new EcTestChrBackReadReady(I32(a, 4), a[8]));
}
void IfChrEventMsg(ZarnEmkEventIns& ins, const tl_uint8* a, tl_uint32) {
  File(ins, a, new EcTestChrEventMsgId(I32(a, 4), I32(a, 8), a[12]));
}
void IfChrAiState(ZarnEmkEventIns& ins, const tl_uint8* a, tl_uint32) {
  File(ins, a, new EcTestChrAiState(I32(a, 4), a[8]));
}
void IfLanternMode(ZarnEmkEventIns& ins, const tl_uint8* a, tl_uint32) {
  File(ins, a, new EcTestChrLanternWepMode(a[1]));
}
void IfArcheType(ZarnEmkEventIns& ins, const tl_uint8* a, tl_uint32) { File(ins, a, new EcTestChrArcheType(a[1])); }
void IfCovenant(ZarnEmkEventIns& ins, const tl_uint8* a, tl_uint32) { File(ins, a, new EcTestChrVowType(a[1])); }
void IfSoulLevel(ZarnEmkEventIns& ins, const tl_uint8* a, tl_uint32) {
  File(ins, a, new EcTestPlayerSoulLevel(static_cast<tl_int8>(a[1]), I32(a, 4)));
}
void IfChrHpValue(ZarnEmkEventIns& ins, const tl_uint8* a, tl_uint32) {
  File(ins, a, new EcTestChrHpVal(I32(a, 4), static_cast<tl_int8>(a[8]), I32(a, 12)));
}

// ---- bank 5: objects

void IfObjDestroyed(ZarnEmkEventIns& ins, const tl_uint8* a, tl_uint32) {
  File(ins, a, new EcTestObjectDestoryState(I32(a, 4), a[1]));
}
void IfObjDamaged(ZarnEmkEventIns& ins, const tl_uint8* a, tl_uint32) {
  File(ins, a, new EcTestObjDamaged(I32(a, 4), I32(a, 8)));
}
void IfObjActExecuted(ZarnEmkEventIns& ins, const tl_uint8* a, tl_uint32) {
  File(ins, a, new EcTestObjActExecuted(I32(a, 4)));
}
void IfObjHp(ZarnEmkEventIns& ins, const tl_uint8* a, tl_uint32) {
  // Here the order is swapped the other way: the integer at offset 12 goes in before the signed
  // byte at offset 8.
  File(ins, a, new EcTestObjHpState(I32(a, 4), I32(a, 12), static_cast<tl_int8>(a[8])));
}

// ---- bank 11: map hits

void IfMovingChrOnHit(ZarnEmkEventIns& ins, const tl_uint8* a, tl_uint32) {
  // The three rows of this bank share one test and differ only in its first argument: 0, 1 or 2.
  File(ins, a, new EcTestHitChrOn(0, I32(a, 4)));
}
void IfThrashingChrOnHit(ZarnEmkEventIns& ins, const tl_uint8* a, tl_uint32) {
  File(ins, a, new EcTestHitChrOn(1, I32(a, 4)));
}
void IfPlayerOnHit(ZarnEmkEventIns& ins, const tl_uint8* a, tl_uint32) {
  File(ins, a, new EcTestHitChrOn(2, I32(a, 4)));
}

// ---- bank 1003, 5 to 8: play state and map flow

void SkipOnMultiplay(ZarnEmkEventIns& ins, const tl_uint8* a, tl_uint32) {
  // Evaluated once, at the moment the instruction runs. When the condition does not hold, the step
  // is left as it was. Byte 0 is the skip count here, not a group.
  if (EcTestMultiplayState::EvaluateOnce(a[1])) Skip(ins, a[0]);
}
void EndOnMultiplay(ZarnEmkEventIns& ins, const tl_uint8* a, tl_uint32) {
  // The same test as the skip row, but byte 0 now chooses how the event ends.
  if (EcTestMultiplayState::EvaluateOnce(a[1])) EndOrRestart(ins, a[0]);
}
void SkipOnMap(ZarnEmkEventIns& ins, const tl_uint8* a, tl_uint32) {
  if (EcTestCurrentMapUid::EvaluateOnce(a[2], a[3], a[1])) Skip(ins, a[0]);
}
void EndOnMap(ZarnEmkEventIns& ins, const tl_uint8* a, tl_uint32) {
  if (EcTestCurrentMapUid::EvaluateOnce(a[2], a[3], a[1])) EndOrRestart(ins, a[0]);
}

// ---- bank 1005: object flow

void WaitForObjDestroyed(ZarnEmkEventIns& ins, const tl_uint8* a, tl_uint32) {
  // With no group in the record, the wanted state moves to byte 0; the If row and the two flow
  // rows below have it in byte 1.
  ins.AddTestedCondition(0, new EcTestObjectDestoryState(I32(a, 4), a[0]));
}
void SkipOnObjDestroyed(ZarnEmkEventIns& ins, const tl_uint8* a, tl_uint32) {
  // Asks for the state directly through the static query, so no test object is allocated for a
  // flow decision.
  if (EcTestObjectDestoryState::Query(I32(a, 4), a[1])) Skip(ins, a[0]);
}
void EndOnObjDestroyed(ZarnEmkEventIns& ins, const tl_uint8* a, tl_uint32) {
  if (EcTestObjectDestoryState::Query(I32(a, 4), a[1])) EndOrRestart(ins, a[0]);
}

// Each row holds the instruction index, the function and the argument bytes it needs. That size is
// the end of the last byte the function reads: IfRandomSeconds reads 4 bytes at offset 8, hence
// 12. A function that starts reading further needs its size raised too, since it does no length
// check of its own.
const EmevdInstructionRow kBank1[] = {{2, &IfRandomSeconds, 12}, {3, &IfRandomFrames, 12}};
const EmevdInstructionRow kBank1001[] = {{2, &WaitRandomSeconds, 8}, {3, &WaitRandomFrames, 8}};
// The indices are explicit and need not be contiguous: this table has no 0, 1 or 21. Sizes are not
// rounded up either, so IfHasItem, whose last argument is the single byte at offset 8, needs 9.
const EmevdInstructionRow kBank3[] = {
    {2, &IfRegionSide, 12},   {3, &IfDistance, 16},          {4, &IfHasItem, 9},
    {5, &IfActionButton, 36}, {6, &IfMultiplayState, 2},     {7, &IfAllPlayersRegionSide, 8},
    {8, &IfCurrentMap, 4},    {9, &IfEventMeddle, 8},        {10, &IfEventFlagCount, 20},
    {11, &IfTendency, 4},     {12, &IfEventValue, 16},       {13, &IfActionButtonChecked, 36},
    {14, &IfRegionDrop, 8},   {15, &IfItemDropped, 12},      {16, &IfHasItemOrInBox, 9},
    {17, &IfClearCount, 3},   {18, &IfActionButtonDoor, 40}, {19, &IfActionButtonDoorChecked, 40},
    {20, &IfEventValues, 17}, {22, &IfOnlineMode, 2}};
const EmevdInstructionRow kBank4[] = {{0, &IfChrDead, 9},    {1, &IfChrDamaged, 12},  {2, &IfChrHpRate, 16},
                                      {3, &IfChrType, 9},    {4, &IfChrTarget, 13},   {5, &IfChrSpEffect, 13},
                                      {6, &IfChrPartHp, 17}, {7, &IfChrBackRead, 9},  {8, &IfChrEventMsg, 13},
                                      {9, &IfChrAiState, 9}, {10, &IfLanternMode, 2}, {11, &IfArcheType, 2},
                                      {12, &IfCovenant, 2},  {13, &IfSoulLevel, 8},   {14, &IfChrHpValue, 16}};
const EmevdInstructionRow kBank5[] = {
    {0, &IfObjDestroyed, 8}, {1, &IfObjDamaged, 12}, {2, &IfObjActExecuted, 8}, {3, &IfObjHp, 16}};
const EmevdInstructionRow kBank11[] = {{0, &IfMovingChrOnHit, 8}, {1, &IfThrashingChrOnHit, 8}, {2, &IfPlayerOnHit, 8}};
// These records hold only single bytes, so 2 or 4 bytes are enough.
const EmevdInstructionRow kBank1003[] = {
    {5, &SkipOnMultiplay, 2}, {6, &EndOnMultiplay, 2}, {7, &SkipOnMap, 4}, {8, &EndOnMap, 4}};
const EmevdInstructionRow kBank1005[] = {
    {0, &WaitForObjDestroyed, 8}, {1, &SkipOnObjDestroyed, 8}, {2, &EndOnObjDestroyed, 8}};

// The length is deduced from the array type, so a row added to a table is appended without any
// count to update. A plain pointer would not match.
template <size_t N>
void Append(std::vector<EmevdInstructionRow>& rows, const EmevdInstructionRow (&table)[N]) {
  rows.insert(rows.end(), std::begin(table), std::end(table));
}

}  // namespace conditionrows
}  // namespace

// Adds to the end and keeps what the list already holds, so a second call for the same bank would
// add its rows twice. A new table takes effect only once it has a case here.
void AppendConditionRows(tl_int32 bank, std::vector<EmevdInstructionRow>& rows) {
  using namespace conditionrows;
  switch (bank) {
    case 1:
      Append(rows, kBank1);
      break;
    case 3:
      Append(rows, kBank3);
      break;
    case 4:
      Append(rows, kBank4);
      break;
    case 5:
      Append(rows, kBank5);
      break;
    case 11:
      Append(rows, kBank11);
      break;
    case 1001:
      Append(rows, kBank1001);
      break;
    case 1003:
      Append(rows, kBank1003);
      break;
    case 1005:
      Append(rows, kBank1005);
      break;
    // A bank without a table here leaves the list unchanged and reports nothing.
    default:
      break;
  }
}

}  // namespace NS_ZARN
