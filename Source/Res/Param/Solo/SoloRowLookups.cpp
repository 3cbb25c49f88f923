/*
 * Wrappers that each tie one slot to a routing call: a reference is filled by SoloSetRowRef, a
 * field or row pointer comes from SoloFindRow, and the accessory walks go to the id helpers, so an
 * absent table or row is handled there or by the default given to the field read.
 */
#include "Source/Res/Param/Solo/SoloRowLookups.h"

namespace NS_ZARN {

namespace {

ParamRowRef RefOf(tl_int32 slot, tl_int32 id) {
  ParamRowRef ref;
  SoloSetRowRef(ref, slot, id);
  return ref;
}

}  // namespace

ParamRowRef GetSkeletonParamRow(tl_int32 id) { return RefOf(kSoloSkeletonParam, id); }
ParamRowRef GetQwcJudgeRow(tl_int32 id) { return RefOf(kSoloQwcJudge, id); }
ParamRowRef GetQwcChangeRow(tl_int32 id) { return RefOf(kSoloQwcChange, id); }
ParamRowRef GetObjectParamRow(tl_int32 id) { return RefOf(kSoloObjectParam, id); }
ParamRowRef GetCalcCorrectGraphRow(tl_int32 id) { return RefOf(kSoloCalcCorrectGraph, id); }

tl_int32 GetShopLineupValue(tl_int32 id) { return SoloFindRow(kSoloShopLineupParam, id).S32(4, 0); }

bool HasAtkParamRow(const AttackIdRecord* record, bool player) {
  // A null or skipped record becomes id -1, which no row answers, so both cases take the ordinary
  // lookup and need no return of their own.
  const tl_int32 id = record && !record->skip ? record->attackId : -1;
  return static_cast<bool>(SoloFindRow(player ? kSoloAtkParamPc : kSoloAtkParamNpc, id));
}

tl_int32 GetPrevAccessoryId(tl_int32 id) { return SoloParamIdBefore(kSoloEquipParamAccessory, id, 1); }
tl_int32 GetNextAccessoryId(tl_int32 id) { return SoloParamIdAfter(kSoloEquipParamAccessory, id, 1); }

const tl_uint8* GetEquipParamAccessoryRowPtr(tl_int32 id) { return SoloFindRow(kSoloEquipParamAccessory, id).Get(); }

tl_int32 CollectAccessoryIds(SoloIdList& out) { return ListSoloParamIds(kSoloEquipParamAccessory, out); }

tl_int32 CollectListedAccessoryIds(SoloIdList& out) {
  out.clear();
  const tl_int32 rows = SoloGetRowCount(kSoloEquipParamAccessory);
  for (tl_int32 i = 0; i < rows; ++i) {
    const SoloRowEntry e = SoloGetRowEntry(kSoloEquipParamAccessory, i);
    // A row that cannot hold the two bytes at 38 is left out like one with a negative value; 0 is
    // kept.
    if (e.row.Holds(38, 2) && e.row.S16(38, -1) >= 0) out.push_back(e.id);
  }
  return static_cast<tl_int32>(out.size());
}

}  // namespace NS_ZARN
