/*
 * Walks parameter tables by row position to step between ids, list them and find the reinforcement
 * routes around a piece of equipment. Neighbours are taken in table order, not by counting ids up
 * or down. The public functions get their table through TableOf, and without one they answer -1,
 * 0, an empty list or an empty entry. Output lists are cleared first, so they hold the results of
 * one call. Routes are gathered in a temporary buffer, sorted by key and then copied out.
 */
#include "Source/Res/Param/Solo/SoloParamRoutes.h"

#include <algorithm>

#include "Source/Res/Param/ParamTable.h"
#include "Source/Res/Param/Solo/SoloParamRules.h"

namespace NS_ZARN {

namespace {

const ParamResCap* TableOf(tl_int32 slot) {
  SoloParamMan* man = SoloParamMan::GetInstance();
  const ParamResCap* table = man ? man->GetSlotTable(slot) : nullptr;
  // A table without an image counts as absent, so callers use GetData without testing it again.
  return table && table->GetData() ? table : nullptr;
}

// The row index of an id (-1: absent), or from the given end for a negative id.
tl_int32 StartIndex(const ParamResCap* table, tl_int32 id, bool fromEnd) {
  // On an empty table this gives -1 or 0, and both are out of range for the callers' checks.
  if (id < 0) return fromEnd ? table->GetRowCount() - 1 : 0;
  return ParamFindRowIndexById(table->GetData(), static_cast<tl_uint32>(id));
}

// The index is 64 bits wide so that a row position plus or minus a large n cannot overflow before
// the range test.
tl_int32 IdAt(const ParamResCap* table, tl_int64 index) {
  if (index < 0 || index >= table->GetRowCount()) return -1;
  return ParamGetRowIdAt(table->GetData(), static_cast<tl_int32>(index));
}

tl_int32 ProtectorWithKey(tl_int32 id, tl_int32 key, tl_int32 step) {
  const ParamResCap* table = TableOf(kSoloEquipParamProtector);
  if (!table) return -1;
  tl_int32 i = StartIndex(table, id, step < 0);
  if (i < 0 && id >= 0) return -1;
  // The search starts one row past the given id, so that row is not its own answer. With a
  // negative id the end row itself is a candidate.
  if (id >= 0) i += step;
  for (; i >= 0 && i < table->GetRowCount(); i += step) {
    const SoloRow row = SoloRowAt(table, i);
    // Holds is needed because a row too short would read as the default 0 and match key 0.
    if (row.Holds(0xD2, 1) && row.U8(0xD2, 0) == key) return IdAt(table, i);
  }
  return -1;
}

tl_int32 ListIdsWithLevels(tl_int32 slot, tl_uint32 routeAt, bool byKey, tl_int32 key, SoloIdList& out) {
  out.clear();
  const ParamResCap* table = TableOf(slot);
  const tl_int32 rows = table ? table->GetRowCount() : 0;
  for (tl_int32 i = 0; i < rows; ++i) {
    const SoloRow row = SoloRowAt(table, i);
    if (byKey && !(row.Holds(0xE2, 1) && row.U8(0xE2, 0) == key)) continue;
    const tl_int32 id = IdAt(table, i);
    const tl_int32 n = GetEquipRouteStepCount(row, routeAt);
    // Row 1200 with 3 steps lists 1200, 1201, 1202 and 1203; with 0 steps it still lists its own
    // id.
    for (tl_int32 k = 0; k <= n; ++k) out.push_back(id + k);
  }
  return static_cast<tl_int32>(out.size());
}

// What differs between the weapon and the protector routes.
struct RouteShape {
  // The offsets apply to the equipment row, except valueByteAt, which applies to the reinforcement
  // row. At levelEntryAt starts a run of 32-bit ids, of which GetRoutes reads entries 0 to 15 by
  // level.
  tl_int32 slot;
  tl_uint32 numberAt, valueWordAt, levelEntryAt, valueByteAt;
  bool weapon;
};
// The initializers are positional, so they must keep the field order of RouteShape.
const RouteShape kWeaponRoutes = {kSoloEquipParamWeapon, 0x04, 0x58, 0x5C, 0x56, true};
const RouteShape kProtectorRoutes = {kSoloEquipParamProtector, 0x00, 0x30, 0x3C, 0x2F, false};

struct KeyedRecord {
  tl_int32 key;
  SoloRouteRecord record;
};

// The target's equipment reference (its base row and reinforcement row).
EquipParamRef TargetOf(const RouteShape& shape, tl_int32 target) {
  // Returning the base type loses nothing, since the derived references add no fields; just their
  // Set differs.
  if (shape.weapon) {
    WeaponParamRef ref;
    ref.Set(target);
    return ref;
  }
  ProtectorParamRef ref;
  ref.Set(target);
  return ref;
}

tl_int32 SortKeyOf(const RouteShape& shape, const EquipParamRef& target) {
  if (!target.row) return -1;
  const tl_int32 number = target.row.S32(shape.numberAt, -1);
  // Number 12 at level 5 gives 1205, so levels of one item sort together. A missing row or
  // negative number gives -1 and sorts first.
  return number < 0 ? -1 : number * 100 + (target.id - target.baseId);
}

tl_uint16 DisplayOf(const RouteShape& shape, const EquipParamRef& target) {
  if (!target.row) return 0xFFFF;
  // A missing reinforcement row adds 0. The sum is cut to 16 bits, and 0xFFFF is also the mark for
  // a target without a row.
  return static_cast<tl_uint16>(target.row.S32(shape.valueWordAt, 0) + target.reinforce.row.U8(shape.valueByteAt, 0));
}

tl_int32 TextIndexOf(const EquipParamRef& target) { return target.row.U8(0x103, 0) & 63; }

tl_int32 GetRoutes(const RouteShape& shape, tl_int32 a, SoloRouteList& out) {
  out.clear();
  const ParamResCap* table = TableOf(shape.slot);
  if (a < 0 || !table) return 0;
  // Id 100207 splits into level 7, base 100200, band 100205 and group 1.
  const tl_int32 level = a % 100;
  const tl_int32 base = a - level;
  const tl_int32 band = a - level % 5;
  const tl_int32 group = level / 5;
  const tl_int32 rows = table->GetRowCount();
  // The base row adds at most two records and another row at most one, so twice the row count is
  // enough. The extra one keeps the size above zero for an empty table.
  KeyedRecord* records = static_cast<KeyedRecord*>(
      TLAllocate(sizeof(KeyedRecord) * (2 * static_cast<tl_size>(rows) + 1), 8, ResGetHeap()));
  if (!records) return 0;
  tl_int32 count = 0;
  auto add = [&](tl_int32 target, tl_uint16 kind, bool sourceRecord, tl_int32 textIndexAdd) {
    const EquipParamRef ref = TargetOf(shape, target);
    SoloRouteRecord r;
    r.target = target;
    r.display = sourceRecord ? (ref.row ? 1000 : 0xFFFF) : DisplayOf(shape, ref);
    r.kindWord = kind;
    // The text index wraps at 64 and sits in bits 3 to 8: index 2 plus an addition of 1 gives 3,
    // stored as 24.
    if (shape.weapon) r.kindWord |= static_cast<tl_uint16>(((TextIndexOf(ref) + textIndexAdd) & 63) << 3);
    records[count++] = {SortKeyOf(shape, ref), r};
  };
  for (tl_int32 i = 0; i < rows; ++i) {
    const SoloRow row = SoloRowAt(table, i);
    const tl_int32 f = IdAt(table, i);
    if (f == base) {
      // Testing the level first keeps the entry read at 15 or below. A negative entry means there
      // is no next level; level 7 looks at entry 8.
      if (level < 15 && row.S32(shape.levelEntryAt + 4 * static_cast<tl_uint32>(level + 1), -1) >= 0) {
        // For weapons at levels 5 and 10 the next step gets the same-band kind, and its text index
        // moves on by the group, 1 or 2.
        if (shape.weapon && level != 0 && level % 5 == 0) {
          add(f + level + 1, SoloRouteRecord::kSameBand, false, group);
        } else {
          add(f + level + 1, SoloRouteRecord::kNextLevel, false, 0);
        }
      }
      if (level <= 15) {
        // The entry of the current level names the id it is reached from; a negative entry or the
        // item itself gives no source record.
        const tl_int32 g = row.S32(shape.levelEntryAt + 4 * static_cast<tl_uint32>(level), -1);
        bool skip = g < 0 || g == a;
        if (!skip && shape.weapon) {
          // Weapons also drop the source when the row's bit is set, or when a base divisible by
          // 1000 is at level 5 or below and the source shares that base: 100003 coming from 100002
          // is skipped.
          skip = row.Bit(0x102, 2, false) || (base % 1000 == 0 && level <= 5 && g / 100 * 100 == base);
        }
        if (!skip) add(g, SoloRouteRecord::kSource, true, 0);
      }
    } else if (row.S32(shape.levelEntryAt, -1) == band && row.Holds(shape.levelEntryAt, 4)) {
      // This row's level 0 entry names the band's first id, so for 100207 a row whose entry is
      // 100205 becomes a target.
      add(f, SoloRouteRecord::kSameBand, false, 0);
    }
  }
  // The sort is stable, so records with equal keys stay in table order.
  std::stable_sort(records, records + count, [](const KeyedRecord& x, const KeyedRecord& y) { return x.key < y.key; });
  for (tl_int32 i = 0; i < count; ++i) out.push_back(records[i].record);
  TLDeallocate(records);
  return count;
}

}  // namespace

tl_int32 SoloParamIdBefore(tl_int32 slot, tl_int32 id, tl_int32 n) {
  const ParamResCap* table = TableOf(slot);
  if (!table) return -1;
  // A negative id gives the last row whatever n is; SoloParamIdAfter gives the first row in the
  // same way.
  if (id < 0) return IdAt(table, table->GetRowCount() - 1);
  const tl_int32 i = StartIndex(table, id, true);
  return i < 0 ? -1 : IdAt(table, static_cast<tl_int64>(i) - n);
}

tl_int32 SoloParamIdAfter(tl_int32 slot, tl_int32 id, tl_int32 n) {
  const ParamResCap* table = TableOf(slot);
  if (!table) return -1;
  if (id < 0) return IdAt(table, 0);
  const tl_int32 i = StartIndex(table, id, false);
  return i < 0 ? -1 : IdAt(table, static_cast<tl_int64>(i) + n);
}

tl_int32 ProtectorIdBeforeWithKey(tl_int32 id, tl_int32 key) { return ProtectorWithKey(id, key, -1); }
tl_int32 ProtectorIdAfterWithKey(tl_int32 id, tl_int32 key) { return ProtectorWithKey(id, key, 1); }

tl_int32 SoloGetRowCount(tl_int32 slot) {
  const ParamResCap* table = TableOf(slot);
  return table ? table->GetRowCount() : 0;
}

SoloRowEntry SoloGetRowEntry(tl_int32 slot, tl_int32 index) {
  const ParamResCap* table = TableOf(slot);
  if (!table || index < 0 || index >= table->GetRowCount()) return {-1, SoloRow()};
  return {IdAt(table, index), SoloRowAt(table, index)};
}

tl_int32 ListSoloParamIds(tl_int32 slot, SoloIdList& out) {
  out.clear();
  const ParamResCap* table = TableOf(slot);
  const tl_int32 rows = table ? table->GetRowCount() : 0;
  for (tl_int32 i = 0; i < rows; ++i) out.push_back(IdAt(table, i));
  return static_cast<tl_int32>(out.size());
}

tl_int32 ListGroupedWeaponIds(SoloIdList& out) {
  out.clear();
  const ParamResCap* table = TableOf(kSoloEquipParamWeapon);
  const tl_int32 rows = table ? table->GetRowCount() : 0;
  for (tl_int32 i = 0; i < rows; ++i) {
    // A row too short for the field reads as -1 and is left out like a negative value.
    if (SoloRowAt(table, i).S16(0xD8, -1) >= 0) out.push_back(IdAt(table, i));
  }
  return static_cast<tl_int32>(out.size());
}

tl_int32 ListWeaponIdsOfKey(tl_int32 key, SoloIdList& out) {
  // Offset 0x60 is the level 1 entry, four bytes after the level 0 entry at 0x5C; for protectors
  // it is 0x40 after 0x3C.
  return ListIdsWithLevels(kSoloEquipParamWeapon, 0x60, true, key, out);
}

tl_int32 ListProtectorIdsWithLevels(SoloIdList& out) {
  return ListIdsWithLevels(kSoloEquipParamProtector, 0x40, false, 0, out);
}

tl_int32 GetWeaponReinforceRoutes(tl_int32 id, SoloRouteList& out) { return GetRoutes(kWeaponRoutes, id, out); }
tl_int32 GetProtectorReinforceRoutes(tl_int32 id, SoloRouteList& out) { return GetRoutes(kProtectorRoutes, id, out); }

tl_int32 GetProtectorAppearanceId(tl_int32 id) {
  const ParamResCap* table = TableOf(kSoloEquipParamProtector);
  const tl_int32 rows = table ? table->GetRowCount() : 0;
  for (tl_int32 i = 0; i < rows; ++i) {
    const SoloRow row = SoloRowAt(table, i);
    // The first match wins. For id 250003 it is the row holding 2500 at 0xE0; if that row starts
    // with 77, the result is 7703. Holds keeps short rows from matching ids below 100 through the
    // default 0.
    if (row.Holds(0xE0, 2) && row.S16(0xE0, 0) == id / 100) return row.S32(0, 0) * 100 + id % 100;
  }
  return -1;
}

}  // namespace NS_ZARN
