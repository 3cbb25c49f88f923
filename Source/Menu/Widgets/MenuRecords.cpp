/*
 * Resets a player record for the menus and answers two parameter lookups. The functions share no
 * state: the reset writes into the caller's record, and the lookups resolve a parameter row
 * through a local reference and turn a missing row into a fixed number instead of failing.
 */
#include "Source/Menu/Widgets/MenuRecords.h"

#include <algorithm>

#include "Source/GameData/PlayerGameData.h"
#include "Source/Res/Param/Solo/SoloParamMan.h"

namespace NS_ZARN {

// Assigns field by field because the pad bytes and the tail of the name must survive; clearing the
// whole record would wipe them.
void ResetPlayerParamBlock(PlayerParamRecord& r) {
  // Bytes 0 to 15.
  r.PlayerNo = -1;
  r.Hp = 0;
  r.MaxHp = 100;
  r.BaseMaxHp = 100;
  // Bytes 16 to 151: the points, the attributes with their words, the counters.
  r.Mp = r.MaxMp = r.BaseMaxMp = 0;
  r.unknown1C = 0.0f;
  r.Sp = r.MaxSp = r.BaseMaxSp = 0;
  r.unknown2C = 0.0f;
  // The loop writes through tl_int32 pointers, so a field of another type needs an assignment of
  // its own.
  for (tl_int32* v : {&r.vitality, &r.vitalityWord, &r.willpower, &r.willpowerWord, &r.endurance, &r.enduranceWord,
                      &r.strength, &r.strengthWord, &r.dexterity, &r.dexterityWord, &r.magic, &r.magicWord, &r.faith,
                      &r.faithWord, &r.luck, &r.luckWord, &r.InitialHeroPoint, &r.humanity, &r.durability,
                      &r.unknown7C, &r.SoulLv, &r.Soul, &r.TotalAddParam, &r.ChrType}) {
    *v = 0;
  }
  r.TotalGetSoul = 0;
  // The name at 152: empty, the rest of its characters as they were.
  r.Name[0] = 0;
  r.Gender = 1;  // 186; 187 keeps its byte
  r.ShopLv = 0;  // 188
  r.ArcheType = r.Appearance = r.Gift = 0;  // 190 to 192; 193 to 195 keep theirs
  // Bytes 196 to 239.
  r.MultiPlayCount = r.CoopPlaySuccessCount = r.ThiefInvadePlaySuccessCount = 0;
  r.PlayerRankS = r.PlayerRankA = r.ZuvazeRankingPoint = 0;
  r.PlayerRankC = 0;
  std::fill(std::begin(r.VowPoint), std::end(r.VowPoint), tl_uint8{0});
  r.BountyRankingPoint = 0;
  r.BlockClearBonus = 0.0f;
  r.EggSoul = 0;
  // Bytes 240 to 255.
  r.PoisonResist = r.BloodResist = r.DiseaseResist = r.CurseResist = -1;
  // Bytes 256 to 283; 284 to 287 keep theirs.
  r.ClearItem = r.ResvSoulSteal = r.ResvSoulPenalty = r.VowType = 0;
  r.FaceType = r.HairType = r.HairEyesColor = r.CurseLv = r.InvadeType = 0;
  std::fill(std::begin(r.unknown109), std::end(r.unknown109), tl_uint8{0});
}

// The category is compared whole, so it must come without id bits. A result of 0 can mean a
// missing row, while -1 means the category has no durability here.
tl_int32 EquipMaxDurabilityOf(tl_int32 category, tl_int32 id) {
  if (category == kEquipCategoryWeapon) {
    WeaponParamRef ref;
    ref.Set(id);
    return ref.row ? ref.row.U16(190, 0) : 0;
  }
  if (category == kEquipCategoryProtector) {
    ProtectorParamRef ref;
    ref.Set(id);
    return ref.row ? ref.row.U16(172, 0) : 0;
  }
  return -1;
}

// With sort order {2, 0, 1} and lineup ids {500, 501, 502}, row 0 gives position 2 and so id 502.
// Both indices are checked, each against its own count, since the order may name a position the
// lineup does not have.
tl_int32 ShopEntryValue(const tl_int32* lineupIds, tl_int32 lineupCount, const tl_int32* sortOrder,
                        tl_int32 sortCount, tl_int32 row) {
  if (!lineupIds || !sortOrder || row < 0 || row >= sortCount) return -1;
  const tl_int32 position = sortOrder[row];
  if (position < 0 || position >= lineupCount) return -1;
  ParamRowRef ref;
  GetShopLineupParamRow(ref, lineupIds[position]);
  return ref.row ? ref.row.S32(0, -1) : -1;
}

}  // namespace NS_ZARN
