// The save block of one player character: its statistics and counters, name and
// creation choices, the saved special effects, the equipment and face blocks and, for the
// local player only, the item box and the learnt gestures; and the item lists of the
// inventory, storage and shop views.
#pragma once

#include <memory>

#include "ClassLibrary/Core/Kernel/TLTypes.h"
#include "Source/GameData/EquipGameData.h"
#include "Source/GameData/FaceData.h"
#include "Source/GameData/GestureData.h"
#include "Source/GameData/RepositoryData.h"

namespace NS_ZARN {

// The player's statistics and counters, stored as one 288-byte little-endian record.
// The ten stats keep the short names the rules read (vitality .. luck, humanity for the
// hero points, durability); the other fields carry the record's own names.
struct PlayerParamRecord {
  tl_int32 PlayerNo = -1;
  tl_int32 Hp = 0;
  tl_int32 MaxHp = 100;
  tl_int32 BaseMaxHp = 100;
  tl_int32 Mp = 0;
  tl_int32 MaxMp = 0;
  tl_int32 BaseMaxMp = 0;
  tl_float32 unknown1C = 0.0f;
  tl_int32 Sp = 0;
  tl_int32 MaxSp = 0;
  tl_int32 BaseMaxSp = 0;
  tl_float32 unknown2C = 0.0f;
  // The eight attributes, each followed by a word that is carried as held.
  tl_int32 vitality = 0;
  tl_int32 vitalityWord = 0;
  tl_int32 willpower = 0;
  tl_int32 willpowerWord = 0;
  tl_int32 endurance = 0;
  tl_int32 enduranceWord = 0;
  tl_int32 strength = 0;
  tl_int32 strengthWord = 0;
  tl_int32 dexterity = 0;
  tl_int32 dexterityWord = 0;
  tl_int32 magic = 0;
  tl_int32 magicWord = 0;
  tl_int32 faith = 0;
  tl_int32 faithWord = 0;
  tl_int32 luck = 0;
  tl_int32 luckWord = 0;
  tl_int32 InitialHeroPoint = 0;
  tl_int32 humanity = 0;  // the hero points
  tl_int32 durability = 0;
  tl_int32 unknown7C = 0;
  tl_int32 SoulLv = 0;
  tl_int32 Soul = 0;
  tl_int64 TotalGetSoul = 0;
  tl_int32 TotalAddParam = 0;
  tl_int32 ChrType = 0;
  tl_uint16 Name[17] = {};
  tl_uint8 Gender = 1;
  tl_uint8 pad0BB = 0;
  tl_uint16 ShopLv = 0;
  tl_uint8 ArcheType = 0;
  tl_uint8 Appearance = 0;
  tl_uint8 Gift = 0;
  tl_uint8 pad0C1[3] = {};
  tl_int32 MultiPlayCount = 0;
  tl_int32 CoopPlaySuccessCount = 0;
  tl_int32 ThiefInvadePlaySuccessCount = 0;
  tl_int32 PlayerRankS = 0;
  tl_int32 PlayerRankA = 0;
  tl_int32 ZuvazeRankingPoint = 0;
  tl_uint8 PlayerRankC = 0;
  tl_uint8 VowPoint[7] = {};
  tl_int32 BountyRankingPoint = 0;
  tl_float32 BlockClearBonus = 0.0f;
  tl_int32 EggSoul = 0;
  tl_int32 PoisonResist = -1;
  tl_int32 BloodResist = -1;
  tl_int32 DiseaseResist = -1;
  tl_int32 CurseResist = -1;
  tl_uint8 ClearItem = 0;
  tl_uint8 ResvSoulSteal = 0;
  tl_uint8 ResvSoulPenalty = 0;
  tl_uint8 VowType = 0;
  tl_uint8 FaceType = 0;
  tl_uint8 HairType = 0;
  tl_uint8 HairEyesColor = 0;
  tl_uint8 CurseLv = 0;
  tl_uint8 InvadeType = 0;
  tl_uint8 unknown109[19] = {};
  tl_uint8 pad11C[4] = {};

  static constexpr tl_uint32 kSize = 288;
  // The record as stored, and back. Load terminates the name within its 17 characters
  // and clears the pad bytes, whatever the bytes held.
  void Store(tl_uint8 (&out)[kSize]) const;
  void Load(const tl_uint8 (&in)[kSize]);
};
using PlayerParam = PlayerParamRecord;

// One saved special effect (an icon record): the effect id (-1 for none) and the share
// of its time left (1.0 for one without an end).
struct SavedSpEffectSlot {
  tl_int32 id = -1;
  tl_float32 remaining = 0.0f;
  tl_uint8 reserved[8] = {};
};

class PlayerGameData : public IGameDataElem {
 public:
  static constexpr tl_int32 kMaxSoul = 999999999;
  static constexpr tl_int32 kSavedEffects = 9;
  static constexpr tl_uint32 kDisplayRecordSize = 140;
  static constexpr tl_int32 kNameLength = 16;

  // The local player's data (2048-entry inventory, equipped gestures, the item box and
  // the learnt gestures) or a remote player's (32 entries, none of those).
  explicit PlayerGameData(bool isLocal = true);
  PlayerGameData(const PlayerGameData&) = delete;
  PlayerGameData& operator=(const PlayerGameData&) = delete;
  ~PlayerGameData() override;

  // The record, the nine saved effects, the equipment and the face; then, for the local
  // player, the item box and the learnt gestures. The first short step ends with false.
  bool Write(TLIO::TLOutputStream& stream) override;
  // The same steps; after the record the body scale follows the appearance's row.
  bool Read(TLIO::TLInputStream& stream, tl_int32 version) override;

  // Copies a name of at most 16 characters with its terminator; a longer one leaves the
  // name alone. Answers the text's length either way.
  tl_int32 SetName(const tl_uint16* text);
  // Stores the value clamped to 0..999999999.
  void SetSoul(tl_int32 value);
  tl_int64 GetSoul() const { return param.Soul; }
  // Adds to the soul held (kept in 0..999999999); a gain also raises the total ever
  // gained (kept in the same range). Answers the change made.
  tl_int32 AddSoul(tl_int32 delta);
  // Vow points: index 1..6 the second to seventh entry, any other index the first; the
  // setter stores at most 100 (compared unsigned).
  tl_uint8 GetVowPoint(tl_int32 index) const { return param.VowPoint[VowSlot(index)]; }
  void SetVowPoint(tl_int32 index, tl_int32 value);
  // A vow's rank from its points: 0..9 rank 0, 10..29 rank 1, 30..79 rank 2, then 3.
  static tl_int32 VowRankOfPoints(tl_int32 points);
  // Stores an effect into its save category's slot; a category outside 0..8 is ignored.
  void SetSavedSpEffect(tl_int32 category, tl_int32 effectId, tl_float32 remaining);
  void ClearSavedSpEffects();
  // The look other players see (session members and ghosts): player number, gender, vow
  // type, the twenty equipment slot ids and the five body-scale factors.
  struct Look {
    tl_int32 playerNo = -1;
    tl_uint8 gender = 1;
    tl_uint8 vowType = 0;
    tl_int32 equipIds[20] = {};
    tl_float32 bodyScale[ChrBodyScale::kFactors] = {};
  };
  void ExportLook(Look& out) const;
  // A remote player's received look: number, gender and vow type copied; every slot
  // whose id differs, or that points into the inventory, takes the id with no inventory
  // index (weapon slots 0..6 that had one are marked changed; the selected left or right
  // weapon sets the one-hand arm style); the body scale copied.
  void ApplyLook(const Look& look);
  // The record's defaults again, both ranking counters 0 and character type 0.
  void ResetToDefaults();
  // The body scale of the appearance's initial-parameter row (left alone without a row).
  void ApplyAppearanceBodyScale();

  // The two ranking counters that a received player record fills and the player
  // character sets: each stores min(value, 60000), compared unsigned.
  static constexpr tl_uint32 kCounterCap = 60000;
  void SetCappedCounterA(tl_uint32 value) {
    param.ZuvazeRankingPoint = static_cast<tl_int32>(value < kCounterCap ? value : kCounterCap);
  }
  void SetCappedCounterB(tl_uint32 value) {
    param.BountyRankingPoint = static_cast<tl_int32>(value < kCounterCap ? value : kCounterCap);
  }

  bool IsLocal() const { return m_itemBox != nullptr; }
  RepositoryData* GetItemBox() { return m_itemBox.get(); }
  GestureGameData* GetGestures() { return m_gestures.get(); }

  // The play id of fired events (0 without player data).
  tl_uint16 playerId = 0;
  PlayerParamRecord param;
  SavedSpEffectSlot savedSpEffects[kSavedEffects];
  // Not saved: the record menus use to show another player's character.
  tl_uint8 displayRecord[kDisplayRecordSize] = {};
  tl_int32 IsUseConsumeInvadeType = 0;
  // Not saved: the guest record of a visit to another world. A guest arrival switches it
  // on with the session's summon byte as the guest byte; arriving in the own world rewinds
  // it (its read and write positions) and clears the byte.
  struct GuestRecord {
    bool on = false;
    tl_uint32 readPos = 0;
    tl_uint32 writePos = 0;
    tl_uint8 guestByte = 0;
  };
  GuestRecord guest;
  void SetGuestRecord(tl_uint8 guestByte) {
    guest.on = true;
    guest.guestByte = guestByte;
  }
  void RewindGuestRecord() {
    guest.readPos = 0;
    guest.writePos = 0;
    guest.guestByte = 0;
  }
  // Not saved: the four status-ailment resistances the HUD's gauges show, by kind (0
  // poison, 1 disease, 2 bleeding, 3 curse): the current and maximum resistance, the
  // effect time left and its total while the ailment is in effect; bits 0-3 of the flag
  // byte hold a kind's gauge open, bit 4 counts every gauge as full.
  struct ResistanceDisplay {
    tl_int32 current[4] = {};
    tl_int32 maximum[4] = {};
    tl_float32 effectTime[4] = {};
    tl_float32 effectTotal[4] = {};
    tl_uint8 flags = 0;
  } resistances;
  // Not saved: the weight limits the character keeps for the menus
  // (ChrIns::RefreshWeightLimits). Until it first does, the equip weight is unknown (-1)
  // and the inventory limit is that of a character without effects.
  struct WeightLimits {
    tl_float32 maxEquipWeight = -1.0f;
    tl_float32 inventoryWeightLimit = 10000.0f;
  } weightLimits;
  // Not saved: the derived values the character keeps for the menus (its attack,
  // defence and resistance refreshes, and its per-frame write-back): the attack rating of
  // each weapon slot 0..3 (physical, magic, fire and lightning summed), the defences in
  // the order physical, slash, blow, thrust, magic, fire, thunder, the tolerances
  // (poison, epidemic, hemorrhage, curse: the resistance limits) and the super-armour
  // total. -1 until the character first writes them.
  struct DerivedValues {
    static constexpr tl_int32 kDefences = 7;
    tl_float32 attack[4] = {-1.0f, -1.0f, -1.0f, -1.0f};
    tl_float32 defence[kDefences] = {-1.0f, -1.0f, -1.0f, -1.0f, -1.0f, -1.0f, -1.0f};
    tl_int32 tolerance[4] = {-1, -1, -1, -1};
    tl_float32 superArmour = -1.0f;
  } derived;

  // The character-creation selection dialog's current choice for a selection mode: mode
  // 1 is 1 when the sex byte is 0, else 0; modes 2 to 7 the six further creation bytes;
  // any other mode 0.
  tl_int32 GetCreationChoice(tl_int32 mode) const {
    if (mode == 1) return sex == 0 ? 1 : 0;
    if (mode >= 2 && mode <= 7) return creationBytes[mode - 2];
    return 0;
  }

  // The face block; the sex byte (non-zero pushes the face's gender to the negative side)
  // and the texture-set byte the head model takes.
  FaceData faceData;
  tl_uint8 sex = 0;
  tl_uint8 textureSet = 0;
  tl_uint8 creationBytes[6] = {};
  // The equipment block.
  EquipGameData equipGameData;

 private:
  static tl_int32 VowSlot(tl_int32 index) { return index >= 1 && index <= 6 ? index : 0; }
  void InitDisplayRecord();

  std::unique_ptr<RepositoryData> m_itemBox;
  std::unique_ptr<GestureGameData> m_gestures;
};

// The local player's game data as its owner (the game-data manager) registers it; null
// while none is registered.
PlayerGameData* FindLocalPlayerGameData();
void RegisterLocalPlayerGameData(PlayerGameData* data);

// True when the id is one of five consecutive ids of a record (the game data asks it
// for goods whose parameter row has flag 8).
inline bool HasIdInFiveSlots(const tl_int32 (&ids)[5], tl_int32 id) {
  for (tl_int32 held : ids) {
    if (held == id) return true;
  }
  return false;
}

// One 28-byte entry of an item list; its fields belong to the inventory code.
struct ItemListEntry {
  tl_uint32 words[7];
};
static_assert(sizeof(ItemListEntry) == 28, "item list entries are 28 bytes");

// An item list: count entries, the first firstPartCount of them in the first array, the
// rest in the second; both arrays are indexed by the entry's absolute index.
struct ItemList {
  tl_int32 count = 0;
  tl_int32 firstPartCount = 0;
  ItemListEntry* firstPart = nullptr;
  ItemListEntry* secondPart = nullptr;
};

}  // namespace NS_ZARN
