// The item debug pages and the small item utilities beside them: the map item manager's
// page (its sphere switch and one item per listed map item, which focuses the item and
// warps the player to it), the item-lot simulation (draws a lot thousands of times and
// shows how often each entry wins), the item-id text and category helpers, and the block
// map-id lookup.
#pragma once

#include <string>
#include <vector>

#include "ClassLibrary/Core/Kernel/TLTypes.h"
#include "Source/Field/ItemLot.h"

namespace NS_ZARN {

class DbgMenuItem;
class DbgMenuItemNode;
class DbgMenuNode;
class WorldInfo;
struct MapItemEntry;

// ---- utilities

// The map id of the world information's block entry at index; -1 outside the blocks.
tl_int32 GetAreaEntryIdByIndex(tl_int32 index, const WorldInfo* worldInfo);
// Bits 28-31 of a packed item id; -1 for 0xF0000000 and above.
tl_int32 GetPackedCategory(tl_uint32 packedId);
tl_uint32 PackCategory(tl_int32 n);
// "WEP", "PRO", "ACC", "GDS" for categories 0, 1, 2, 4, "INV" for 15, "???" otherwise;
// then ":%07d" with the id bits, or ":INVALID" for 0xFFFFFFFF.
std::string ItemIdText(tl_uint32 packedId);
// The item texts by packed id (the message manager's name, information and caption).
std::u16string ItemNameText(tl_int32 packedId);
std::u16string ItemInfoText(tl_int32 packedId);
std::u16string ItemCaptionText(tl_int32 packedId);
// The name a debug line shows: the message text, else the parameter row's own name; empty
// when neither exists.
std::u16string ItemDebugName(tl_int32 packedId);

// The text of a map item's debug item: "%02d [%d]:" (serial, event id), the owner's
// debug name in brackets, then the lines ("×" before each when the item is inactive).
std::u16string MapItemDebugLabel(const MapItemEntry& entry);

// ---- the item-lot simulation page "アイテム抽選シム"

class ItemLotSim {
 public:
  enum : tl_int32 { kDigits = 8, kDrawsPerUpdate = 100, kMaxTarget = 10000 };
  struct ResultRow {
    tl_int32 rowId;
    ItemLotCandidate entries[8];
    tl_int32 hits[8];
  };

  // Builds the page under the parent (nothing is built without one).
  explicit ItemLotSim(DbgMenuNode* parent);
  ~ItemLotSim();
  ItemLotSim(const ItemLotSim&) = delete;
  ItemLotSim& operator=(const ItemLotSim&) = delete;

  // The lot-id item's inputs: increase and decrease move the cursor over the digits; the
  // first action input adds 1 to the digit under it, the second adds 9 (modulo 10).
  void MoveCursor(tl_int32 step);
  void AddToDigit(tl_int32 amount);
  void SetDigit(tl_int32 index, tl_int32 value);
  // The eight digits read as a decimal number.
  tl_int32 GetDigitsValue() const;
  // The start/stop item's confirm.
  void Confirm();
  // One page update: up to 100 draws of a running simulation.
  void Update();

  bool IsRunning() const { return drawsDone_ < total_; }
  tl_int32 GetCursor() const { return cursor_; }
  tl_int32 GetLotId() const { return lotId_; }
  tl_int32 GetTotal() const { return total_; }
  tl_int32 GetDrawsDone() const { return drawsDone_; }
  tl_int32 target = 1000;
  const std::vector<ResultRow>& GetRows() const { return rows_; }

  // The texts of the page's items.
  std::u16string LotIdLabel() const;
  std::u16string StartStopLabel() const;
  std::u16string CountLabel() const;
  std::u16string RowLabel(tl_int32 row) const;
  std::u16string EntryLabel(tl_int32 row, tl_int32 entry) const;

 private:
  void ReleaseRows();

  tl_int32 cursor_ = 0;
  tl_int32 digits_[kDigits] = {};
  tl_int32 lotId_ = -1;
  tl_int32 total_ = 0;
  tl_int32 drawsDone_ = 0;
  DbgMenuItemNode* page_ = nullptr;
  std::vector<ResultRow> rows_;
  std::vector<DbgMenuItem*> rowItems_;
};

// ---- the game-rule test page "GameRuleTest": weapon attack and durability for chosen
// equipment, with the durabilities written back into the player's inventory.

class GameRuleTestPage {
 public:
  static constexpr tl_int32 kSlots = 4;
  struct SlotValues {
    tl_float32 total, physical, magic, fire;
    tl_float32 shieldCut, shieldStability;
    tl_float32 durabilityRatio, maxDurability;
  };

  explicit GameRuleTestPage(DbgMenuNode* parent);
  ~GameRuleTestPage();
  GameRuleTestPage(const GameRuleTestPage&) = delete;
  GameRuleTestPage& operator=(const GameRuleTestPage&) = delete;

  // Item 2: the player's four equipped weapons (page slots 0-3 take equipment slots 1, 3,
  // 0 and 2), their durabilities and the four ammunition ids.
  void CopyPlayerEquipment();
  // Every confirm: the attack and durability figures of the four slots, then the
  // durabilities go into the player's equipped weapons' inventory entries.
  void Recompute();
  // Left and right on a weapon or ammunition item: the next or previous id of the weapon
  // table, `steps` ids on; the clear button sets 0.
  void StepWeapon(tl_int32 slot, tl_int32 steps);
  void StepAmmunition(tl_int32 slot, tl_int32 steps);
  // Within 0 and the weapon row's maximum durability.
  void ChangeDurability(tl_int32 slot, tl_int32 delta);

  tl_int32 weapons[kSlots] = {0, 0, 0, 0};
  tl_int32 ammunition[kSlots] = {2099000, 2199000, 2099000, 2199000};
  tl_int32 durabilities[kSlots] = {500, 500, 500, 500};
  SlotValues values[kSlots] = {};
  bool twoHanded = false;
  bool rightHand = true;

  std::u16string Label(tl_int32 item) const;
  // The input of an item (menu input flags); answers whether the page recomputed.
  bool Input(tl_int32 item, tl_uint32 flags);

 private:
  static tl_int32 StepId(tl_int32 id, tl_int32 steps);
  DbgMenuItemNode* page_ = nullptr;
};

}  // namespace NS_ZARN
