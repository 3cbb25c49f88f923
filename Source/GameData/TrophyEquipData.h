// The achievement-equipment record: which weapons of the S-grade groups and which goods
// of the goods collection the player has obtained, and the rings that count for
// achievements. Saved in the character slot as 3048 bytes.
#pragma once

#include "ClassLibrary/Core/Kernel/TLTypes.h"
#include "Source/GameData/GameDataElem.h"

namespace NS_ZARN {

class RepositoryData;

struct GradeSRecord {
  tl_int32 state = -1;  // -1 free, 0 in use
  tl_int32 weaponId = -1;
  tl_uint8 isNew = 0;
  tl_uint16 spare = 0;
  tl_uint8 spare2 = 0;
  tl_int32 groupId = -1;
  bool IsFree() const { return state == -1 && weaponId == -1; }
};

struct RingRecord {
  tl_int32 ringId = -1;
  tl_uint8 a = 0;
  tl_uint16 b = 0;
  tl_uint8 c = 0;
};

class TrophyEquipData : public IGameDataElem {
 public:
  static constexpr tl_int32 kGradeRecords = 128;
  static constexpr tl_int32 kRingRecords = 120;
  static constexpr tl_uint32 kSavedSize = 4 + 16 * kGradeRecords + 4 + 8 * kRingRecords + 16 + 16;
  static constexpr tl_int32 kAllGroupsAchievement = 3;

  bool Write(TLIO::TLOutputStream& stream) override;
  // Stops at the first short piece; refreshed is set whatever the result. Counts are
  // kept within their tables.
  bool Read(TLIO::TLInputStream& stream, tl_int32 version) override;

  // Takes the lowest free record for the weapon; false when all 128 are in use.
  bool AddGradeS(tl_int32 weaponId);
  bool RecordGradeS(tl_int32 weaponId);
  bool Refresh();
  // The upgrade shop's change of a box weapon: the entry takes the new id (its category
  // bits stay); a final level unlocks the row's achievement, else the base weapon's group
  // is marked and the last group unlocks achievement 3.
  void OnBoxWeaponUpgraded(tl_int32 boxIndex, RepositoryData& box, tl_int32 newWeaponId);
  // Marks the weapon's group; 3 when every group is marked, else -1.
  tl_int32 MarkWeaponGroup(tl_int32 weaponId);
  // Marks the goods item; its group when the whole group is marked, else -1.
  tl_int32 MarkGoods(tl_int32 goodsId);

  tl_uint8 refreshed = 0;
  tl_int32 m_gradeSNum = 0;
  tl_int32 m_ringNum = 0;
  GradeSRecord grades[kGradeRecords];
  RingRecord rings[kRingRecords];
  tl_uint8 groupBits[16] = {};
  tl_uint8 goodsBits[16] = {};
};

}  // namespace NS_ZARN
