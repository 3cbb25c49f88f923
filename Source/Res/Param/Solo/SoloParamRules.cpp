/*
 * Turns raw param rows into answers for game code, reading fields at fixed byte offsets and
 * passing a default for a field that cannot be read. Most rules work only on the reference or row
 * handed in; the goods collection set also uses a place list kept in SoloParamMan and bits owned
 * by the caller. The area functions share one layout of event flags, whose first flag id comes
 * from the area row: they read, raise and test a count and a level there. Model names are built
 * through a small bounded writer, and texts go through the message manager when there is one.
 */
#include "Source/Res/Param/Solo/SoloParamRules.h"

#include "Source/Res/Param/ParamTable.h"

namespace NS_ZARN {

// ---- texts ----------------------------------------------------------------------------

MsgText SoloKindText(tl_int32 kind, tl_int32 id) {
  // Without a manager the static bank table still supplies a fallback text. A kind that has no
  // banks borrows the fallback of kMsgTest, whose result is used unchecked, so that kind must keep
  // its entry in the table.
  if (MsgMan* man = MsgMan::GetInstance()) return man->GetKindText(kind, id);
  const MsgKindBanks* banks = MsgGetKindBanks(kind);
  return MsgText(banks ? banks->fallback : MsgGetKindBanks(kMsgTest)->fallback);
}

// Names are looked up by the full id, captions and infos by baseId, so ids with a common base
// share their descriptions but can have names of their own.
MsgText GetWeaponNameText(const WeaponParamRef& ref) { return SoloKindText(kMsgWeaponName, ref.id); }
MsgText GetWeaponCaptionText(const WeaponParamRef& ref) { return SoloKindText(kMsgWeaponCaption, ref.baseId); }
MsgText GetWeaponInfoText(const WeaponParamRef& ref) { return SoloKindText(kMsgWeaponInfo, ref.baseId); }
MsgText GetProtectorNameText(const ProtectorParamRef& ref) { return SoloKindText(kMsgProtectorName, ref.id); }
MsgText GetProtectorCaptionText(const ProtectorParamRef& ref) { return SoloKindText(kMsgProtectorCaption, ref.baseId); }
MsgText GetProtectorInfoText(const ProtectorParamRef& ref) { return SoloKindText(kMsgProtectorInfo, ref.baseId); }

// ---- model names ------------------------------------------------------------------------

namespace {

// The category byte of a row is the index here, so the order is part of the data format: moving an
// entry would name other models.
const tl_wchar* const kModelPrefixes[8] = {u"AS_", u"AM_", u"BD_", u"FC_", u"HR_", u"HD_", u"LG_", u"WP_"};

// Appends to a terminated text within its capacity (what does not fit is cut).
class NameWriter {
 public:
  // Terminates the text at once, so it is a valid empty string even if nothing is put. A null text
  // or a capacity of 0 turns every later write into a no-op.
  NameWriter(tl_wchar* text, tl_size capacity) : text_(text), capacity_(capacity) {
    if (text_ && capacity_) text_[0] = 0;
  }
  void Put(const tl_wchar* s) {
    for (; *s; ++s) PutUnit(*s);
  }
  // At least four digits.
  void PutNumber(tl_uint32 v) {
    // Digits are collected lowest first, padded with zeros and then written backwards: 37 gives 7,
    // 3, 0, 0 and comes out as "0037", while 12345 keeps its five digits. A 32-bit value has at
    // most ten digits, so twelve units are enough.
    tl_wchar digits[12];
    tl_int32 n = 0;
    do {
      digits[n++] = static_cast<tl_wchar>(u'0' + v % 10);
      v /= 10;
    } while (v);
    while (n < 4) digits[n++] = u'0';
    while (n > 0) PutUnit(digits[--n]);
  }

 private:
  void PutUnit(tl_wchar c) {
    // The last unit is kept for the terminator: a capacity of 5 takes four units. The text is
    // terminated again after each unit, so a cut name is still valid.
    if (!text_ || length_ + 1 >= capacity_) return;
    text_[length_++] = c;
    text_[length_] = 0;
  }
  tl_wchar* text_;
  tl_size capacity_;
  tl_size length_ = 0;
};

// A category of 8 or more adds no prefix, and the name then starts with what follows it.
const tl_wchar* PrefixOf(tl_uint8 category) { return category < 8 ? kModelPrefixes[category] : u""; }

}  // namespace

// Category 2, sex code 0, number 1234 and suffixL give "BD_A_1234_L". When both suffixes are asked
// for, "_M" wins.
bool BuildProtectorModelName(tl_wchar* text, tl_size capacity, const SoloRow& row, bool male, bool suffixL,
                             bool suffixM) {
  if (!row) return false;
  NameWriter out(text, capacity);
  out.Put(PrefixOf(row.U8(0xD0, 0)));
  // Code 0 writes "A_" for both sexes. Code 1 writes "M_" for a male and nothing for a female,
  // code 2 writes "F_" for a female and nothing for a male. Any other code takes the marker of the
  // sex asked for.
  const tl_uint8 sex = row.U8(0xD1, 0);
  bool marked = false;
  if (sex == 0) {
    out.Put(u"A_");
    marked = true;
  } else if (male ? sex != 2 : sex != 1) {
    out.Put(male ? u"M_" : u"F_");
    marked = true;
  }
  out.PutNumber(row.U16(0xA0, 0));
  if (suffixM) {
    out.Put(u"_M");
  } else if (suffixL) {
    out.Put(u"_L");
  }
  return marked;
}

// Here a marker is written in every case: a nonzero byte 0xE1 selects by the sex asked for, 0
// gives "A_". Category 7, byte 0xE1 of 0 and number 205 give "WP_A_0205".
bool BuildWeaponModelName(tl_wchar* text, tl_size capacity, const SoloRow& row, bool male, bool suffixL) {
  if (!row) return false;
  NameWriter out(text, capacity);
  out.Put(PrefixOf(row.U8(0xE0, 0)));
  out.Put(row.U8(0xE1, 0) != 0 ? (male ? u"M_" : u"F_") : u"A_");
  out.PutNumber(row.U16(0xB8, 0));
  if (suffixL) out.Put(u"_L");
  return true;
}

// ---- protectors and weapons ---------------------------------------------------------------

tl_int32 GetBareBodyProtectorId(tl_int32 kind) { return 900000 + 1000 * (kind >= 0 && kind <= 3 ? kind : 0); }

// Goes by the id alone, so the answer does not depend on the row being found; a neighbouring id
// such as 900001 does not count.
bool IsBareBodyProtector(const ProtectorParamRef& ref) {
  return ref.id == 900000 || ref.id == 901000 || ref.id == 902000 || ref.id == 903000;
}

bool BuildBareBodyModelName(tl_wchar* text, tl_size capacity, tl_int32 kind, bool male, bool suffixL, bool suffixM) {
  ProtectorParamRef ref;
  ref.Set(GetBareBodyProtectorId(kind));
  return BuildProtectorModelName(text, capacity, ref.row, male, suffixL, suffixM);
}

tl_int32 GetEquipSlotOfProtectorKind(tl_int32 kind) { return kind >= 0 && kind <= 3 ? 12 + kind : -1; }

tl_int32 GetProtectorEquipSlot(const ProtectorParamRef& ref) {
  // The default 0xFF lies outside 0..3, so an unreadable byte ends as -1 and not as slot 12.
  return ref.row ? GetEquipSlotOfProtectorKind(ref.row.U8(0xD2, 0xFF)) : -1;
}

bool IsProtectorWearableBySex(const ProtectorParamRef& ref, bool male) {
  // A missing row restricts nobody, and neither does a sex code other than 1 or 2.
  if (!ref.row) return true;
  const tl_uint8 sex = ref.row.U8(0xD1, 0);
  if (sex == 1) return male;
  if (sex == 2) return !male;
  return true;
}

tl_int32 GetEquipRouteStepCount(const SoloRow& row, tl_uint32 routeAt) {
  // Counting stops at the first negative entry, even if later ones are filled: 100, 200, -1, 300
  // counts 2. The default of -1 makes a missing row count 0.
  tl_int32 n = 0;
  while (n < 15 && row.S32(routeAt + 4 * static_cast<tl_uint32>(n), -1) >= 0) ++n;
  return n;
}

tl_int32 GetProtectorLevelValue(const ProtectorParamRef& ref) {
  if (!ref.row) return -1;
  // A route of ten or more steps needs level 6, one of five to nine needs level 3, and a shorter
  // one has no condition. With ten steps, level 5 answers -1 and level 6 the stored value.
  const tl_int32 n = GetEquipRouteStepCount(ref.row, 0x40);
  const tl_int32 level = ref.GetLevel();
  if ((n >= 10 && level >= 6) || (n >= 5 && n < 10 && level >= 3) || n < 5) return ref.row.S32(0x08, -1);
  return -1;
}

tl_int32 GetProtectorFlagWord(tl_int32 id) {
  ProtectorParamRef ref;
  ref.Set(id);
  return ref.row.S32(0x18, 0);
}

tl_int32 GetWeaponCategoryCode(const WeaponParamRef& ref) {
  switch (ref.row.U8(0xE2, 0)) {
    case 1:
      return 7;
    case 2:
      return 9;
    case 3:
      return 4;
    default:
      return 5;
  }
}

bool GetWeaponFlag(const WeaponParamRef& ref) { return ref.row.Bit(0x102, 2, false); }

bool IsSpEffectStateKind(const SpEffectParamRef& ref) {
  if (!ref.row.Holds(0x156, 1)) return false;
  const tl_uint8 kind = ref.row.U8(0x156, 0);
  return kind == 38 || kind == 39 || kind == 176 || kind == 177;
}

// ---- goods collection set ------------------------------------------------------------------

// The manager keeps the places; this reaches them.
struct SoloGoodsSetAccess {
  static tl_int32 Update(const GoodsParamRef& ref, GoodsCollectionBits& set) {
    SoloParamMan* man = SoloParamMan::GetInstance();
    if (!man) return -1;
    // The list is gathered once, on the first call that finds a manager, so the goods table has to
    // be in place by then.
    if (!man->goodsPlacesReady_) {
      man->goodsPlacesReady_ = true;
      const ParamResCap* table = man->GetSlotTable(kSoloEquipParamGoods);
      const tl_int32 rows = table ? table->GetRowCount() : 0;
      for (tl_int32 i = 0; i < rows && man->goodsPlaceCount_ < 70; ++i) {
        const tl_int16 key = SoloRowAt(table, i).S16(0x32, -1);
        if (key < 0) continue;
        // The index of a place is also its bit number in the caller's set. Bits kept from earlier
        // calls therefore hold their meaning only while the keyed goods rows keep their order.
        man->goodsPlaces_[man->goodsPlaceCount_++] = {ParamGetRowIdAt(table->GetData(), i), key};
      }
    }
    const tl_int32 key = (ref.row && ref.id >= 0) ? ref.row.S16(0x32, -1) : -1;
    if (key < 0) return -1;
    // One pass both marks and checks. If key 3 has places 8 and 9 and place 8 is already set, the
    // goods of place 9 sets mask 2 in byte 1 and the answer is 3; with place 8 clear it would be
    // -1.
    bool complete = true;
    for (tl_int32 i = 0; i < man->goodsPlaceCount_; ++i) {
      if (man->goodsPlaces_[i].key != key) continue;
      tl_uint8& byte = set.bits[i / 8];
      const tl_uint8 bit = static_cast<tl_uint8>(1u << (i % 8));
      if (man->goodsPlaces_[i].id == ref.id) {
        byte |= bit;
      } else if (!(byte & bit)) {
        complete = false;
      }
    }
    return complete ? key : -1;
  }
};

tl_int32 UpdateGoodsCollection(const GoodsParamRef& ref, GoodsCollectionBits& set) {
  return SoloGoodsSetAccess::Update(ref, set);
}

// ---- character creation ---------------------------------------------------------------------

tl_int32 GetCharaInitBaseId(tl_int32 index) { return index + 2000; }
tl_int32 GetCharaInitSecondId(tl_int32 index) { return index + 2100; }
tl_int32 GetCharaInitThirdId(tl_int32 index, bool flag) { return index + (flag ? 2300 : 2310); }
tl_int32 GetCharaInitClassId(tl_int32 index) { return index < 100 ? index + 2400 : -1; }
tl_int32 GetCharaInitLastId(tl_int32 index) { return index + 3000; }

tl_int32 GetInitialClassCount() {
  // Starts at 1, and a missing row ends the scan while a row that fails the test is just not
  // counted. With rows 2400 to 2403 present and only 2401 failing, the answer is 4.
  tl_int32 count = 1;
  for (tl_int32 id = 2400; id < 2500; ++id) {
    const SoloRow row = SoloFindRow(kSoloCharaInitParam, id);
    if (!row) break;
    if (row.S32(0x40, 0) > 0 || (row.S32(0x7C, 0) > 0 && row.U8(0xCC, 0) != 0)) ++count;
  }
  return count;
}

const char* GetCharaInitRowName(tl_int32 id) {
  SoloParamMan* man = SoloParamMan::GetInstance();
  const ParamResCap* table = man ? man->GetSlotTable(kSoloCharaInitParam) : nullptr;
  // A negative id is turned away before the cast, which would make it a large unsigned id.
  if (!table || id < 0) return nullptr;
  return ParamGetRowNameAt(table->GetData(), ParamFindRowIndexById(table->GetData(), static_cast<tl_uint32>(id)));
}

bool ApplyCharaInitToNewPlayer(const CharaInitParamRef& ref, NewPlayerData& player) {
  if (!ref.row) return false;
  tl_uint8 bytes[10];
  for (tl_uint32 i = 0; i < 10; ++i) bytes[i] = ref.row.U8(0xC2 + i, 0);
  player.ApplyCharaInit(ref.row.S32(0xC0, 0), bytes, static_cast<tl_uint8>(ref.row.U8(0xE5, 0) & 0x0F));
  return true;
}

// ---- area counters --------------------------------------------------------------------------

namespace {

// Holds tells a row without the field from a stored flag id of 0. The flag is written only on
// success, so callers must not use theirs after a false answer.
bool AreaFlag(const ParamRowRef& area, tl_int32& flag) {
  if (!area.row.Holds(0x08, 4)) return false;
  flag = area.row.S32(0x08, 0);
  return true;
}

}  // namespace

tl_int32 GetAreaCount(const ParamRowRef& area, SoloEventFlags& flags) {
  tl_int32 f;
  return AreaFlag(area, f) ? static_cast<tl_int32>(flags.GetEventFlagBits(f, 16)) : 0;
}

tl_int32 GetAreaLevel(const ParamRowRef& area, SoloEventFlags& flags) {
  tl_int32 f;
  return AreaFlag(area, f) ? static_cast<tl_int32>(flags.GetEventFlagBits(f + 16, 4)) : 0;
}

void AddAreaCount(const ParamRowRef& area, SoloEventFlags& flags, tl_int32 n) {
  tl_int32 f;
  if (!AreaFlag(area, f)) return;
  // The sum is taken in 64 bits so that no n can overflow it before the limits apply: 64990 plus
  // 20 is stored as 65000, and 5 plus -8 as 0.
  const tl_int64 count = static_cast<tl_int64>(flags.GetEventFlagBits(f, 16)) + n;
  flags.SetEventFlagBits(f, 16, static_cast<tl_uint32>(count > 65000 ? 65000 : count < 0 ? 0 : count));
}

void RaiseAreaLevel(const ParamRowRef& area, SoloEventFlags& flags) {
  tl_int32 f;
  if (!AreaFlag(area, f)) return;
  const tl_uint32 level = flags.GetEventFlagBits(f + 16, 4) + 1;
  flags.SetEventFlagBits(f + 16, 4, level > 10 ? 10 : level);
  if (flags.IsTrackingChanges()) flags.ReportChangedBlock(f % 1000, 16, flags.GetFlagSlot(f));
}

bool IsAreaLevelReached(const ParamRowRef& area, SoloEventFlags& flags) {
  tl_int32 f;
  if (!AreaFlag(area, f)) return false;
  const tl_uint32 level = flags.GetEventFlagBits(f + 16, 4);
  // There are ten thresholds, for levels 0 to 9; level 10 would read beyond them. Level 3 reads
  // its threshold at 0x12.
  if (level >= 10) return false;
  const tl_uint16 threshold = area.row.U16(0x0C + 2 * level, 0xFFFF);
  // 0xFFFF needs its own test, because a 16-bit count could otherwise equal it.
  return threshold != 0xFFFF && flags.GetEventFlagBits(f, 16) >= threshold;
}

tl_int32 GetAreaRowIdOfChr(tl_int32 chrId) {
  // [p - 10][q][r]
  static const tl_int32 kAreas[9][2][4] = {
      {{1000800, -1, -1, -1}, {1010700, 1010750, 1010800, -1}},
      {{1100160, -1, -1, -1}, {-1, -1, -1, -1}},
      {{1200801, 1200800, -1, -1}, {-1, 1210820, 1210840, -1}},
      {{1300800, -1, -1, -1}, {1310800, -1, -1, -1}},
      {{1400800, -1, -1, -1}, {1410600, 1410400, 1410700, 1410800}},
      {{1500800, -1, -1, -1}, {1510801, -1, -1, -1}},
      {{1600800, -1, -1, -1}, {-1, -1, -1, -1}},
      {{1700800, -1, -1, -1}, {-1, -1, -1, -1}},
      {{1800800, -1, -1, -1}, {1810800, -1, -1, -1}},
  };
  if (chrId < 0) return -1;
  // Picks decimal digits from the id and drops those above p: 120100 gives p 12, q 0 and r 1,
  // which selects 1200800. The range test below keeps all three inside the table.
  const tl_int32 p = chrId / 10000 % 100;
  const tl_int32 q = chrId / 1000 % 10;
  const tl_int32 r = chrId / 100 % 10;
  if (p < 10 || p > 18 || q > 1 || r > 3) return -1;  // every q = 2 entry is -1 too
  return kAreas[p - 10][q][r];
}

tl_int32 GetFixedIndex(tl_int32 n) {
  // Each index from 0 to 11 occurs once, so two valid inputs never share an answer.
  static const tl_int32 kIndex[12] = {0, 8, 1, 2, 3, 7, 4, 6, 9, 5, 10, 11};
  return n >= 1 && n <= 12 ? kIndex[n - 1] : -1;
}

}  // namespace NS_ZARN
