// The item debug pages and the small item utilities beside them: the map item manager's
// page (its sphere switch and one item per listed map item, which focuses the item and
// warps the player to it), the item-lot simulation (draws a lot thousands of times and
// shows how often each entry wins), the item-id text and category helpers, and the block
// map-id lookup.
#pragma once

#include <string>
#include <vector>

#include "ClassLibrary/Core/Kernel/TLTypes.h"
#include "Source/Game/Field/ItemLot.h"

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

}  // namespace NS_ZARN
