/*
 * Keeps the player's achievement equipment records in step with the param tables and moves them to
 * and from the save stream. Weapons enter through RecordGradeS, which falls back to AddGradeS when
 * no used record has their group, while Refresh recounts m_gradeSNum and m_ringNum from the weapon
 * and accessory rows. Weapon and goods marks sit in two 16-byte bit arrays that are copied out,
 * updated and copied back. OnBoxWeaponUpgraded joins these to the item box and reports
 * achievements through GetGameDataLinks.
 */
#include "Source/GameData/TrophyEquipData.h"

#include <cstring>

#include "Source/GameData/GameDataLinks.h"
#include "Source/GameData/RepositoryData.h"
#include "Source/Res/Param/Solo/SoloParamMan.h"
#include "Source/Res/Param/Solo/SoloParamRoutes.h"
#include "Source/Res/Param/Solo/SoloParamRules.h"
#include "Source/Res/Param/Solo/SoloParamUpgrade.h"

namespace NS_ZARN {

namespace {
// These are byte offsets into param rows: the first three are read from weapon rows, the last from
// accessory rows. kUpgradeAt is the start of an array of 32-bit values, one per upgrade level.
constexpr tl_uint32 kGroupAt = 216;
constexpr tl_uint32 kAchievementAt = 218;
constexpr tl_uint32 kUpgradeAt = 92;
constexpr tl_uint32 kAccessoryAchievementAt = 38;

// The row of a weapon id (the row of its base id, the level in the last two digits).
SoloRow WeaponRowOf(tl_int32 weaponId) {
  WeaponParamRef ref;
  ref.Set(weaponId);
  return ref.row;
}
tl_int32 GroupOf(tl_int32 weaponId) {
  const SoloRow row = WeaponRowOf(weaponId);
  return row ? row.S16(kGroupAt, -1) : -1;
}
tl_int32 Clamp(tl_int32 v, tl_int32 hi) { return v < 0 ? 0 : (v > hi ? hi : v); }
}  // namespace

bool TrophyEquipData::Write(TLIO::TLOutputStream& stream) {
  tl_uint8 grades16[16 * kGradeRecords];
  for (tl_int32 i = 0; i < kGradeRecords; ++i) {
    // Each record is packed by hand because the 16-bit spare starts at the odd offset 9, low byte
    // first: 0x1234 is stored as 0x34, then 0x12. Read has to use the same offsets.
    tl_uint8* g = grades16 + 16 * i;
    gamedata::PutI32(g, grades[i].state);
    gamedata::PutI32(g + 4, grades[i].weaponId);
    g[8] = grades[i].isNew;
    g[9] = static_cast<tl_uint8>(grades[i].spare);
    g[10] = static_cast<tl_uint8>(grades[i].spare >> 8);
    g[11] = grades[i].spare2;
    gamedata::PutI32(g + 12, grades[i].groupId);
  }
  tl_uint8 rings8[8 * kRingRecords];
  for (tl_int32 i = 0; i < kRingRecords; ++i) {
    tl_uint8* r = rings8 + 8 * i;
    gamedata::PutI32(r, rings[i].ringId);
    r[4] = rings[i].a;
    r[5] = static_cast<tl_uint8>(rings[i].b);
    r[6] = static_cast<tl_uint8>(rings[i].b >> 8);
    r[7] = rings[i].c;
  }
  // The chain stops at the first piece that fails, and Read takes the pieces in this same order.
  // Together they make 4 + 2048 + 4 + 960 + 16 + 16 = 3048 bytes.
  return gamedata::PutWord(stream, m_gradeSNum) && gamedata::PutPiece(stream, grades16, sizeof grades16) &&
         gamedata::PutWord(stream, m_ringNum) && gamedata::PutPiece(stream, rings8, sizeof rings8) &&
         gamedata::PutPiece(stream, groupBits, sizeof groupBits) && gamedata::PutPiece(stream, goodsBits, sizeof goodsBits);
}

bool TrophyEquipData::Read(TLIO::TLInputStream& stream, tl_int32 version) {
  (void)version;
  bool ok = gamedata::GetWord(stream, m_gradeSNum);
  tl_uint8 grades16[16 * kGradeRecords];
  // The records are unpacked only after the whole piece has arrived in the local buffer, so a
  // stream that ends inside it leaves grades as it was.
  if (ok && (ok = gamedata::GetPiece(stream, grades16, sizeof grades16))) {
    for (tl_int32 i = 0; i < kGradeRecords; ++i) {
      const tl_uint8* g = grades16 + 16 * i;
      grades[i].state = gamedata::GetI32(g);
      grades[i].weaponId = gamedata::GetI32(g + 4);
      grades[i].isNew = g[8];
      grades[i].spare = static_cast<tl_uint16>(g[9] | (g[10] << 8));
      grades[i].spare2 = g[11];
      grades[i].groupId = gamedata::GetI32(g + 12);
    }
  }
  if (ok) ok = gamedata::GetWord(stream, m_ringNum);
  tl_uint8 rings8[8 * kRingRecords];
  if (ok && (ok = gamedata::GetPiece(stream, rings8, sizeof rings8))) {
    for (tl_int32 i = 0; i < kRingRecords; ++i) {
      const tl_uint8* r = rings8 + 8 * i;
      rings[i] = {gamedata::GetI32(r), r[4], static_cast<tl_uint16>(r[5] | (r[6] << 8)), r[7]};
    }
  }
  if (ok) ok = gamedata::GetPiece(stream, groupBits, sizeof groupBits);
  if (ok) ok = gamedata::GetPiece(stream, goodsBits, sizeof goodsBits);
  // The count walks the records: a damaged one stays within the table.
  m_gradeSNum = Clamp(m_gradeSNum, kGradeRecords);
  m_ringNum = Clamp(m_ringNum, kRingRecords);
  refreshed = 1;
  return ok;
}

bool TrophyEquipData::AddGradeS(tl_int32 weaponId) {
  GradeSRecord* free = nullptr;
  for (GradeSRecord& g : grades) {
    if (g.IsFree()) {
      free = &g;
      break;
    }
  }
  if (!free) return false;
  free->state = 0;
  free->isNew = 0;
  free->weaponId = weaponId;
  free->groupId = GroupOf(weaponId);
  if (m_gradeSNum < kGradeRecords) ++m_gradeSNum;
  for (tl_int32 i = 0; i < m_gradeSNum; ++i) {
    if (grades[i].groupId == free->groupId) grades[i].isNew = 0;
  }
  return true;
}

bool TrophyEquipData::RecordGradeS(tl_int32 weaponId) {
  const tl_int32 group = GroupOf(weaponId);
  for (tl_int32 i = 0; i < m_gradeSNum && i < kGradeRecords; ++i) {
    // One used record stands for its whole group, so a second weapon of a recorded group returns
    // true without taking another record.
    if (grades[i].state == 0 && grades[i].groupId == group) {
      grades[i].isNew = 0;
      return true;
    }
  }
  return AddGradeS(weaponId);
}

bool TrophyEquipData::Refresh() {
  tl_int32 n = 0;
  const tl_int32 rows = SoloGetRowCount(kSoloEquipParamWeapon);
  for (tl_int32 r = 0; r < rows; ++r) {
    const SoloRowEntry e = SoloGetRowEntry(kSoloEquipParamWeapon, r);
    const tl_int32 group = e.row ? e.row.S16(kGroupAt, -1) : -1;
    if (group < 0) continue;
    bool held = false;
    for (tl_int32 i = 0; i < m_gradeSNum && i < kGradeRecords && !held; ++i) held = grades[i].groupId == group;
    if (held) {
      RecordGradeS(e.id);
      ++n;
    }
  }
  tl_int32 rings = 0;
  const tl_int32 accessories = SoloGetRowCount(kSoloEquipParamAccessory);
  for (tl_int32 r = 0; r < accessories; ++r) {
    const SoloRowEntry e = SoloGetRowEntry(kSoloEquipParamAccessory, r);
    // A missing value reads as -1, so only accessories whose row names an achievement are counted.
    if (e.row && e.row.S16(kAccessoryAchievementAt, -1) >= 0) ++rings;
  }
  m_ringNum = rings;
  m_gradeSNum = Clamp(n, kGradeRecords);
  refreshed = 1;
  return true;
}

tl_int32 TrophyEquipData::MarkWeaponGroup(tl_int32 weaponId) {
  WeaponParamRef ref;
  ref.Set(weaponId);
  WeaponCollectionBits bits;
  std::memcpy(bits.bits, groupBits, sizeof bits.bits);
  // SetWeaponCollected works on the local copy, so the mark is lost unless the bits are copied
  // back afterwards.
  const tl_int32 result = SetWeaponCollected(ref, bits);
  std::memcpy(groupBits, bits.bits, sizeof bits.bits);
  return result;
}

tl_int32 TrophyEquipData::MarkGoods(tl_int32 goodsId) {
  GoodsParamRef ref;
  ref.Set(goodsId);
  GoodsCollectionBits bits;
  std::memcpy(bits.bits, goodsBits, sizeof bits.bits);
  const tl_int32 result = UpdateGoodsCollection(ref, bits);
  std::memcpy(goodsBits, bits.bits, sizeof bits.bits);
  return result;
}

void TrophyEquipData::OnBoxWeaponUpgraded(tl_int32 boxIndex, RepositoryData& box, tl_int32 newWeaponId) {
  RepositoryEntry* entry = boxIndex >= 0 && boxIndex <= 2047 ? box.GetEntry(boxIndex) : nullptr;
  if (!entry) return;
  // The top four bits of the key hold the category and the low 28 the id: 0x400186A5 with new id
  // 100006 (0x186A6) becomes 0x400186A6.
  entry->key = (entry->key & static_cast<tl_int32>(0xF0000000u)) | (newWeaponId & 0x0FFFFFFF);
  const SoloRow row = WeaponRowOf(newWeaponId);
  if (row) {
    const tl_int32 level = newWeaponId - newWeaponId / 100 * 100;
    // A level is final when it is 15 or more, or when the row has no upgrade value for the next
    // level. For id 100005 the level is 5, so the value at 92 + 4 * 6 = 116 decides. The level
    // test comes first and keeps the offset inside the 16 values.
    const bool final = level + 1 > 15 || row.S32(kUpgradeAt + 4 * static_cast<tl_uint32>(level + 1), -1) < 0;
    const tl_int32 achievement = row.S16(kAchievementAt, -1);
    if (final && achievement >= 0) {
      GetGameDataLinks().ReportAchievement(achievement);
      return;
    }
  }
  // Reached for a level that is not final, a row without an achievement, or no row at all. The
  // group is marked under the base id, so 100005 marks through 100000.
  if (MarkWeaponGroup(newWeaponId / 100 * 100) == kAllGroupsAchievement) {
    GetGameDataLinks().ReportAchievement(kAllGroupsAchievement);
  }
}

}  // namespace NS_ZARN
