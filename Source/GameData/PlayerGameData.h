// The player's game data as far as the event, talk, rule and face code uses it so far:
// the player's number and id, class, clear-item byte and bonus, the ten stats and the
// soul count, the face block with the sex, texture-set and character-creation bytes, the
// equipment block (slots, inventory, assembly, magic, quick items and equipped gestures)
// and the learnt gestures; and the item lists of the inventory, storage and shop views.
#pragma once

#include "ClassLibrary/Core/Kernel/TLTypes.h"
#include "Source/GameData/EquipGameData.h"
#include "Source/GameData/FaceData.h"
#include "Source/GameData/GestureData.h"

namespace NS_ZARN {

// The player's parameter record: the ten stats, in their stored order (Vitality,
// Willpower, Endurance, Strength, Dexterity, Magic, Faith, Luck, humanity, Durability).
struct PlayerParamRecord {
  tl_int32 vitality = 0;
  tl_int32 willpower = 0;
  tl_int32 endurance = 0;
  tl_int32 strength = 0;
  tl_int32 dexterity = 0;
  tl_int32 magic = 0;
  tl_int32 faith = 0;
  tl_int32 luck = 0;
  tl_int32 humanity = 0;
  tl_int32 durability = 0;
};

class PlayerGameData {
 public:
  static constexpr tl_int32 kMaxSoul = 999999999;

  // The local player's data (2048-entry inventory, equipped gestures) or a remote
  // player's (32 entries, none).
  explicit PlayerGameData(bool isLocal = true) : equipGameData(this, isLocal) {}
  PlayerGameData(const PlayerGameData&) = delete;
  PlayerGameData& operator=(const PlayerGameData&) = delete;

  // Stores the value clamped to 0..999999999.
  void SetSoul(tl_int32 value);
  tl_int64 GetSoul() const { return soul; }

  // The two capped counters that a received player record fills and the player
  // character sets: each stores min(value, 60000), compared unsigned.
  static constexpr tl_uint32 kCounterCap = 60000;
  void SetCappedCounterA(tl_uint32 value) { cappedCounterA = value < kCounterCap ? value : kCounterCap; }
  void SetCappedCounterB(tl_uint32 value) { cappedCounterB = value < kCounterCap ? value : kCounterCap; }

  // The play id of fired events (0 without player data).
  tl_int32 playerNumber = 0;
  tl_uint16 playerId = 0;
  tl_uint8 classType = 0;
  tl_uint8 clearItem = 0;
  tl_float32 pendingClearBonus = 0.0f;
  // The stats; humanity is the hero points.
  PlayerParamRecord param;
  tl_int64 soul = 0;
  tl_uint32 cappedCounterA = 0;
  tl_uint32 cappedCounterB = 0;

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
  // The equipment block and the learnt gestures.
  EquipGameData equipGameData;
  GestureGameData gestureGameData;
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
