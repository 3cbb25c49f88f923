/*
 * Builds the item pages of the debug menu and their texts: the item lists, a lot simulator and a
 * weapon rule test. Each page hangs label nodes under a parent and gives its callback nodes a
 * number or key; the callback gets it back and either fills in the text (record.kind 2) or passes
 * input on. Labels are thus made from the page object's current state, and the nodes hold a
 * pointer to that object, which must outlive them. The simulator runs real EvaluateItemLot draws,
 * and the test page writes its durabilities to the player's equipment.
 */
#include "Source/Field/MapItemDebug.h"

#include <cstdio>

#include "ClassLibrary/Core/Text/TLFormat.h"
#include "Source/DbgMenu/DbgMenuItem.h"
#include "Source/DbgMenu/DbgMenuTweaker.h"
#include "Source/Field/MapItemLinks.h"
#include "Source/Field/MapItemMan.h"
#include "Source/Field/WorldInfo.h"
#include "Source/GameRule/AttackRules.h"
#include "Source/Res/Msg/MsgMan.h"
#include "Source/Res/Param/ParamTable.h"
#include "Source/Res/Param/Solo/SoloParamMan.h"
#include "Source/Res/Param/Solo/SoloParamRoutes.h"
#include "Source/Res/ResText.h"

namespace NS_ZARN {

namespace {

std::u16string Format(const tl_wchar* text) { return std::u16string(text); }

// Formats into a stack buffer of 256 units, passing 255 as the size, and returns a copy. Pointers
// among the arguments, such as c_str() of a temporary, need to last only until the call ends.
template <class... Args>
std::u16string FormatW(TLFormatStringW<TLFormatArg<Args>...> format, Args... args) {
  tl_wchar buffer[256];
  TLFormatW(buffer, static_cast<tl_int32>(sizeof(buffer) / sizeof(buffer[0])) - 1, format, args...);
  return Format(buffer);
}

std::u16string TextOf(const MsgText& text) {
  std::u16string out;
  for (tl_size i = 0, n = text.Length(); i < n; ++i) out += text.At(i);
  return out;
}

// The parameter table slot of a packed id's category; -1 for another.
tl_int32 SlotOfPacked(tl_uint32 packed) {
  switch (packed >> 28) {
    case 0: return kSoloEquipParamWeapon;
    case 1: return kSoloEquipParamProtector;
    case 2: return kSoloEquipParamAccessory;
    case 4: return kSoloEquipParamGoods;
    default: return -1;
  }
}

// The row's own name in its table, decoded from code page 932; empty without one.
std::u16string RowName(tl_uint32 packed) {
  const tl_int32 slot = SlotOfPacked(packed);
  if (slot < 0) return std::u16string();
  // A missing manager or table gives an empty name, and MapItemDebugLabel then shows the bare id.
  const ParamResCap* table = SoloParamMan::GetInstance() ? SoloParamMan::GetInstance()->GetSlotTable(slot) : nullptr;
  if (!table || !table->GetData()) return std::u16string();
  const tl_uint8* data = table->GetData();
  const tl_int32 id = static_cast<tl_int32>(packed & 0x0FFFFFFFu);
  const char* name = nullptr;
  // A linear walk over the table; a matching row whose name is null does not end it.
  for (tl_int32 i = 0, n = ParamGetRowCount(data); i < n && !name; ++i) {
    if (ParamGetRowIdAt(data, i) == id) name = ParamGetRowNameAt(data, i);
  }
  if (!name || !*name) return std::u16string();
  // Takes at most 127 bytes. Code page 932 yields no more than one UTF-16 unit per byte, so the
  // zero-filled array of 128 keeps a terminator.
  tl_size length = 0;
  while (name[length] && length < 127) ++length;
  tl_wchar wide[128] = {};
  ResDecodeNarrowInto(wide, name, length);
  return std::u16string(wide);
}

// Lines of the lot-simulation lot id: the brackets enclose the digit under the cursor.
constexpr const tl_wchar* kLotIdPrefix = u"アイテム抽選ID :【";

}  // namespace

// ---- utilities ---------------------------------------------------------------------------

tl_int32 GetAreaEntryIdByIndex(tl_int32 index, const WorldInfo* worldInfo) {
  // With three blocks, indices 0 to 2 give the block's map id and 3 gives -1.
  if (!worldInfo || index < 0 || index >= worldInfo->GetBlockCount()) return -1;
  return static_cast<tl_int32>(worldInfo->GetBlockInfo(index)->GetMapId());
}

tl_int32 GetPackedCategory(tl_uint32 packedId) {
  // 0x400003E8 gives 4; ids from 0xF0000000 up, the invalid 0xFFFFFFFF among them, give -1.
  return packedId >= 0xF0000000u ? -1 : static_cast<tl_int32>(packedId >> 28);
}

// 4 gives 0x40000000, and -1 gives 0xF0000000, which GetPackedCategory reads back as -1.
tl_uint32 PackCategory(tl_int32 n) { return static_cast<tl_uint32>(n) << 28; }

// 0x400003E8 becomes "GDS:0001000", and 0xFFFFFFFF becomes "INV:INVALID".
std::string ItemIdText(tl_uint32 packedId) {
  const char* kind;
  switch (packedId >> 28) {
    case 0: kind = "WEP"; break;
    case 1: kind = "PRO"; break;
    case 2: kind = "ACC"; break;
    case 4: kind = "GDS"; break;
    case 15: kind = "INV"; break;
    default: kind = "???"; break;
  }
  char text[32];
  if (packedId == 0xFFFFFFFFu) {
    std::snprintf(text, sizeof(text), "%s:INVALID", kind);
  } else {
    // The mask leaves at most 268435455, nine digits, so prefix and number fit the 32 bytes.
    std::snprintf(text, sizeof(text), "%s:%07d", kind, static_cast<int>(packedId & 0x0FFFFFFFu));
  }
  return text;
}

// Empty without the message manager, like the two functions below; ItemDebugName then moves on to
// the row name.
std::u16string ItemNameText(tl_int32 packedId) {
  MsgMan* msg = MsgMan::GetInstance();
  return msg ? TextOf(msg->GetItemName(packedId)) : std::u16string();
}

std::u16string ItemInfoText(tl_int32 packedId) {
  MsgMan* msg = MsgMan::GetInstance();
  return msg ? TextOf(msg->GetItemInfo(packedId)) : std::u16string();
}

std::u16string ItemCaptionText(tl_int32 packedId) {
  MsgMan* msg = MsgMan::GetInstance();
  return msg ? TextOf(msg->GetItemCaption(packedId)) : std::u16string();
}

std::u16string ItemDebugName(tl_int32 packedId) {
  const tl_uint32 packed = static_cast<tl_uint32>(packedId);
  // An id whose category has no parameter table gets no name, and the message manager is not
  // asked.
  if (SlotOfPacked(packed) < 0) return std::u16string();
  std::u16string name = ItemNameText(packedId);
  // A text starting with '?' counts as no name. The row's own name takes its place and may be
  // empty as well.
  if (name.empty() || name[0] == u'?') name = RowName(packed);
  return name;
}

std::u16string MapItemDebugLabel(const MapItemEntry& entry) {
  const MapItemRequest& r = entry.record;
  // The low four bits of the key are left out: key 0x125 shows as 18. The shift is done unsigned,
  // so a negative key does not print as a negative number.
  std::u16string text = FormatW(u"%02d [%d]:", static_cast<tl_int32>(static_cast<tl_uint32>(r.key) >> 4), r.eventId);
  std::u16string owner;
  if (r.owner != -1 && GetMapItemLinks().GetOwnerDebugName(r.owner, owner)) text += u"[" + owner + u"]";
  // The second bound keeps a lineCount above kMaxLines from reading past the array.
  for (tl_int32 i = 0; i < r.contents.lineCount && i < static_cast<tl_int32>(MapItemContents::kMaxLines); ++i) {
    const MapItemLine& line = r.contents.lines[i];
    if (i > 0) text += u", ";
    if (!r.IsActive()) text += u"×";
    const std::u16string name = ItemDebugName(line.packedId);
    if (!name.empty()) {
      text += FormatW(u"%s x%d(%d)", name.c_str(), line.count, line.durability);
    } else {
      const tl_uint32 packed = static_cast<tl_uint32>(line.packedId);
      // The invalid id is shown as -1; masked like the others it would read 268435455.
      const tl_int32 id = packed == 0xFFFFFFFFu ? -1 : static_cast<tl_int32>(packed & 0x0FFFFFFFu);
      text += FormatW(u"ID:%d x%d(%d)", id, line.count, line.durability);
    }
  }
  return text;
}

// ---- the map item manager's page -------------------------------------------------------

namespace {

// Works from the key instead of an entry pointer, because the entry may be gone when the menu
// calls. The text is then left as it was, and OnDebugItemEvent makes the same check for input.
tl_int32 MapItemLine_(MapItemManImpl* man, DbgMenuCbRecord& record, tl_int32 key) {
  if (record.kind == 2) {
    if (const MapItemEntry* entry = man->FindEntryByKey(key)) record.text->assign(MapItemDebugLabel(*entry).c_str());
    return 0;
  }
  if (record.input && record.input->flags != 0) man->OnDebugItemEvent(key, record.input->flags);
  return 0;
}

}  // namespace

void MapItemManImpl::BuildDebugPage(DbgMenuNode* root) {
  // A second call returns here, so the page and its lists are not added twice.
  if (!root || debugNode_) return;
  debugNode_ = AddDbgMenuStaticLabelNode(root, u"MapItemMan");
  if (!debugNode_) return;
  DbgMenuAddOwned(debugNode_, NewDbgMenuTweaker_Bool<3>(u"【%s】<DbgDispDropItem デバッグ球の表示", &dbgDispDropItem, 1));
  static const tl_wchar* const kListNames[4] = {u"Drop Items ドロップアイテム", u"Vagrant Items ベイグラントアイテム",
                                                u"Treasure Items 宝箱アイテム", u"Corpse Items 死体アイテム"};
  // The index is what kNodeOf in AttachDebugItem maps a kind to, so the order of kListNames and
  // that table must change together.
  for (int i = 0; i < 4; ++i) listNodes_[i] = AddDbgMenuStaticLabelNode(debugNode_, kListNames[i]);
}

void MapItemManImpl::AttachDebugItem(MapItemEntry* entry) {
  // Lists in the page's order: drop, vagrant, treasure, corpse.
  static const tl_int32 kNodeOf[5] = {-1, 0, 1, 3, 2};
  DbgMenuItemNode* node = listNodes_[kNodeOf[entry->record.GetKind()]];
  // Without a list node the entry gets no line, and its debugItem is left untouched.
  if (!node) return;
  // The label follows the item's key, which the serial may still change: it is looked up
  // by the key the entry has when the label is drawn.
  entry->debugItem = DbgMenuAddOwned(
      node, new DbgMenuEzCbExStaticLabelNode<MapItemManImpl>(u"", this, &MapItemLine_, entry->record.key));
}

void MapItemManImpl::DetachDebugItem(MapItemEntry* entry) {
  DbgMenuItem* item = static_cast<DbgMenuItem*>(entry->debugItem);
  DbgMenuRemoveOwned(item);
  // Cleared so that the entry keeps no pointer to the removed line.
  entry->debugItem = nullptr;
}

void MapItemManImpl::OnDebugItemEvent(tl_int32 key, tl_uint32 flags) {
  MapItemEntry* entry = FindEntryByKey(key);
  if (!entry) return;
  MapItemLinks& links = GetMapItemLinks();
  // Focus and the treasure highlight follow any input on the line; the warp further down needs
  // decide.
  focusedKey = key;
  const MapItemRequest& r = entry->record;
  if (r.GetKind() == kMapItemTreasure) links.HighlightObject(r.owner);
  DbgMenuInput input;
  input.flags = flags;
  if (!input.IsHeldDecide()) return;
  // The record's position is the starting value. For a treasure, or a corpse of subtype 0, the
  // owner's position is asked for instead, since the owner may be elsewhere by now.
  tl_float32 at[4] = {r.position[0], r.position[1], r.position[2], r.position[3]};
  if (r.GetKind() == kMapItemCorpse && r.GetSubtype() == 0) links.GetChrPosition(r.owner, at);
  if (r.GetKind() == kMapItemTreasure) links.GetObjectPosition(r.owner, at);
  // Added last, so it applies to whichever position was taken.
  at[1] += 0.05f;
  links.WarpLocalPlayer(at);
}

// ---- the item-lot simulation -------------------------------------------------------------

namespace {

// The number tells the lines apart: 0 is the lot id, 1 start and stop, 100 the draw count. Result
// lines are 1000 + row * 10 + entry, with 9 in place of the entry for the row's heading, so 1023
// is entry 3 of row 2.
tl_int32 SimLine(ItemLotSim* sim, DbgMenuCbRecord& record, tl_int32 which) {
  if (record.kind == 2) {
    switch (which) {
      case 0: record.text->assign(sim->LotIdLabel().c_str()); break;
      case 1: record.text->assign(sim->StartStopLabel().c_str()); break;
      case 100: record.text->assign(sim->CountLabel().c_str()); break;
      default: {
        const tl_int32 row = (which - 1000) / 10;
        const tl_int32 entry = (which - 1000) % 10;
        record.text->assign(entry == 9 ? sim->RowLabel(row).c_str() : sim->EntryLabel(row, entry).c_str());
        break;
      }
    }
    return 0;
  }
  if (!record.input) return 0;
  const tl_uint32 flags = record.input->flags;
  if (which == 0) {
    if (flags & DbgMenuInput::kIncrease) sim->MoveCursor(1);
    if (flags & DbgMenuInput::kDecrease) sim->MoveCursor(-1);
    if (flags & DbgMenuInput::kDecide) sim->AddToDigit(1);
    // Adding 9 modulo 10 steps the digit down by one: 3 becomes 12 % 10 = 2.
    if (flags & DbgMenuInput::kReset) sim->AddToDigit(9);
  } else if (which == 1 && (flags & DbgMenuInput::kDecide)) {
    sim->Confirm();
  } else if (which == 100) {
    // The count line drives the run: each input record that reaches it makes more draws, even with
    // no flag set.
    sim->Update();
  }
  return 0;
}

}  // namespace

ItemLotSim::ItemLotSim(DbgMenuNode* parent) {
  if (!parent) return;
  page_ = AddDbgMenuStaticLabelNode(parent, u"アイテム抽選シム");
  if (!page_) return;
  DbgMenuAddOwned(page_, new DbgMenuEzCbExStaticLabelNode<ItemLotSim>(u"", this, &SimLine, 0));
  // The tweaker edits target itself. A run in progress does not see the change, because Confirm
  // has copied the value to total_.
  AddDbgMenuTweaker<tl_int32>(page_, &target, u"【%d】<目標抽選回数", 0, kMaxTarget, 1, 0, 1.0f);
  DbgMenuAddOwned(page_, new DbgMenuEzCbExStaticLabelNode<ItemLotSim>(u"", this, &SimLine, 1));
  DbgMenuAddOwned(page_, new DbgMenuEzCbExStaticLabelNode<ItemLotSim>(u"", this, &SimLine, 100));
}

ItemLotSim::~ItemLotSim() {
  // The result lines hang under page_, so they are taken off before the page goes.
  ReleaseRows();
  DbgMenuRemoveOwned(page_);
}

void ItemLotSim::MoveCursor(tl_int32 step) {
  // The cursor stops at both ends instead of wrapping, which lets AddToDigit use it as an index
  // without a check.
  cursor_ += step;
  if (cursor_ < 0) cursor_ = 0;
  if (cursor_ > kDigits - 1) cursor_ = kDigits - 1;
}

// The digit wraps without a carry to its neighbour. % keeps the sign in C++, so a step down is
// passed as 9, not -1.
void ItemLotSim::AddToDigit(tl_int32 amount) { digits_[cursor_] = (digits_[cursor_] + amount) % 10; }

void ItemLotSim::SetDigit(tl_int32 index, tl_int32 value) {
  // Folds negative values into 0 to 9 too: -3 gives (-3 + 10) % 10 = 7.
  if (index >= 0 && index < kDigits) digits_[index] = ((value % 10) + 10) % 10;
}

tl_int32 ItemLotSim::GetDigitsValue() const {
  tl_int32 value = 0;
  // Index 0 is the leading digit: digits ending in 1, 2 with zeros before them give 12.
  for (tl_int32 d : digits_) value = value * 10 + d;
  return value;
}

void ItemLotSim::ReleaseRows() {
  // The lines read rows_ through their labels, so they are removed before the data they show.
  for (DbgMenuItem*& item : rowItems_) DbgMenuRemoveOwned(item);
  rowItems_.clear();
  rows_.clear();
}

void ItemLotSim::Confirm() {
  if (IsRunning()) {
    total_ = drawsDone_;  // stopped: the run keeps its rates
    return;
  }
  // Empty rows_ together with drawsDone_ at 0 is what makes Update lay out the result rows anew.
  ReleaseRows();
  // Copied at the start, so digits edited during a run take effect with the next one.
  lotId_ = GetDigitsValue();
  total_ = target < 0 ? 0 : target > kMaxTarget ? kMaxTarget : target;
  drawsDone_ = 0;
}

void ItemLotSim::Update() {
  // A large target is spread over many calls. The running test comes before each draw, so the last
  // call stops at the target.
  for (tl_int32 n = 0; n < kDrawsPerUpdate && IsRunning(); ++n) {
    // false ignores the taken flags, so entries already taken are still offered. The draw does
    // advance and reset the rows' counters in the event flags, and the following draws work with
    // the changed counters.
    ItemLotDraw draw(lotId_, GetPlayerItemDiscovery(), false);
    // A new list for each draw, because EvaluateItemLot appends to the one it is given.
    ItemLotCandidateList candidates;
    EvaluateItemLot(draw, &candidates);
    if (drawsDone_ == 0 && rows_.empty()) {
      // The first draw lays out one result row per drawn row.
      for (size_t r = 0; r < candidates.size(); ++r) {
        ResultRow row = {};
        // Each row the walk visits adds one record, even a row with nothing to draw, so record r
        // belongs to id lotId_ + r.
        row.rowId = lotId_ + static_cast<tl_int32>(r);
        for (int e = 0; e < 8; ++e) row.entries[e] = candidates[r].entries[e];
        rows_.push_back(row);
        const tl_int32 base = 1000 + static_cast<tl_int32>(r) * 10;
        // Without a page the hits are still counted in rows_; only the lines are missing.
        if (page_) {
          rowItems_.push_back(
              DbgMenuAddOwned(page_, new DbgMenuEzCbExStaticLabelNode<ItemLotSim>(u"", this, &SimLine, base + 9)));
          for (int e = 0; e < 8; ++e) {
            // An entry that was not offered gets no line, but its number stays reserved, so the
            // others keep theirs.
            if (!(row.entries[e].flags & ItemLotCandidate::kValid)) continue;
            rowItems_.push_back(
                DbgMenuAddOwned(page_, new DbgMenuEzCbExStaticLabelNode<ItemLotSim>(u"", this, &SimLine, base + e)));
          }
        }
      }
    }
    // Bounded by both sizes, so a draw that yields a different number of rows than the first one
    // stays inside both lists.
    for (size_t r = 0; r < candidates.size() && r < rows_.size(); ++r) {
      for (int e = 0; e < 8; ++e) {
        // A drawn miss carries this mark too, so misses get a rate like real items.
        if (candidates[r].entries[e].flags & ItemLotCandidate::kDrawn) ++rows_[r].hits[e];
      }
    }
    ++drawsDone_;
  }
}

std::u16string ItemLotSim::LotIdLabel() const {
  std::u16string text = kLotIdPrefix;
  for (tl_int32 i = 0; i < kDigits; ++i) {
    const tl_wchar digit = static_cast<tl_wchar>(u'0' + digits_[i]);
    if (i == cursor_) text += u'[';
    text += digit;
    if (i == cursor_) text += u']';
  }
  return text + u"】";
}

std::u16string ItemLotSim::StartStopLabel() const { return IsRunning() ? u"○ボタンで終了" : u"○ボタンで開始"; }

std::u16string ItemLotSim::CountLabel() const { return FormatW(u"抽選回数:%6d/%6d", drawsDone_, total_); }

std::u16string ItemLotSim::RowLabel(tl_int32 row) const {
  // A row outside the results gives an empty text instead of reading past rows_.
  if (row < 0 || row >= static_cast<tl_int32>(rows_.size())) return std::u16string();
  return FormatW(u"--- 抽選ID:%d ---", rows_[row].rowId);
}

std::u16string ItemLotSim::EntryLabel(tl_int32 row, tl_int32 entry) const {
  if (row < 0 || row >= static_cast<tl_int32>(rows_.size()) || entry < 0 || entry > 7) return std::u16string();
  const ItemLotCandidate& c = rows_[row].entries[entry];
  const tl_int32 hits = rows_[row].hits[entry];
  // The rate in hundredths of a percent: 1 hit in 3 draws gives 3333, shown as 33.33. The product
  // is taken in 64 bits because it passes the 32-bit range from 214749 hits on.
  const tl_int32 rate = drawsDone_ > 0 ? static_cast<tl_int32>(static_cast<tl_int64>(hits) * 10000 / drawsDone_) : 0;
  // The fixed names are passed as they stand; only an item's name is made.
  std::u16string itemName;
  const char16_t* name = u"?不明?";
  // Category -1 is labelled as a miss. The categories here hold their number in the top four bits,
  // so goods are 0x40000000, not 4; a value outside the list keeps the unknown text.
  if (c.category == -1) {
    name = u"はずれ";
  } else if (c.category == 0 || c.category == 0x10000000 || c.category == 0x20000000 || c.category == 0x40000000) {
    itemName = ItemDebugName(static_cast<tl_int32>(PackItemId(c.category, c.itemId)));
    // itemName is declared outside this branch, so the pointer is still valid in the FormatW call.
    name = itemName.c_str();
  }
  return FormatW(u" %d>%3d.%02d％(%5d) <%6d:%sx%d", entry, rate / 100, rate % 100, hits, c.itemId, name,
                 static_cast<tl_int32>(c.count));
}

}  // namespace NS_ZARN

// ---- the game-rule test page -------------------------------------------------------------

namespace NS_ZARN {

namespace {

// Numbers of the page's lines. From 1000 on the slot is added, so 1102 is the durability of slot
// 2; the groups lie 100 apart, and kSlots must not exceed that.
constexpr tl_int32 kItemTwoHanded = 0;
constexpr tl_int32 kItemRightHand = 1;
constexpr tl_int32 kItemCopy = 2;
constexpr tl_int32 kItemWeapon = 1000;
constexpr tl_int32 kItemDurability = 1100;
constexpr tl_int32 kItemAmmunition = 1200;
constexpr tl_int32 kItemValues = 1300;

tl_int32 RuleTestLine(GameRuleTestPage* page, DbgMenuCbRecord& record, tl_int32 item) {
  if (record.kind == 2) {
    record.text->assign(page->Label(item).c_str());
    return 0;
  }
  if (record.input && record.input->flags) page->Input(item, record.input->flags);
  return 0;
}

// The menu's step size: 1, or 10 and 100 with the accelerate input.
tl_int32 StepSize(tl_uint32 flags) {
  // The larger steps need the accelerate flag as well; with both multipliers set, 100 goes before
  // 10.
  if (!(flags & DbgMenuInput::kAccelerate)) return 1;
  if (flags & DbgMenuInput::kTimes100) return 100;
  if (flags & DbgMenuInput::kTimes10) return 10;
  return 1;
}

// Weapons have category 0, so the plain id already is the packed id. An id of 0 or less means an
// empty slot and gives no name.
std::u16string WeaponName(tl_int32 id) { return id > 0 ? ItemDebugName(id) : std::u16string(); }

}  // namespace

GameRuleTestPage::GameRuleTestPage(DbgMenuNode* parent) {
  if (!parent) return;
  page_ = AddDbgMenuStaticLabelNode(parent, u"GameRuleTest");
  if (!page_) return;
  auto add = [this](tl_int32 item) {
    DbgMenuAddOwned(page_, new DbgMenuEzCbExStaticLabelNode<GameRuleTestPage>(u"", this, &RuleTestLine, item));
  };
  add(kItemCopy);
  add(kItemTwoHanded);
  add(kItemRightHand);
  for (tl_int32 s = 0; s < kSlots; ++s) {
    add(kItemWeapon + s);
    add(kItemDurability + s);
    add(kItemAmmunition + s);
    add(kItemValues + s);
  }
}

GameRuleTestPage::~GameRuleTestPage() { DbgMenuRemoveOwned(page_); }

void GameRuleTestPage::CopyPlayerEquipment() {
  MapItemLinks& links = GetMapItemLinks();
  // Maps page slots to equipment slots: page slot 0 is equipment slot 1, page slot 1 is 3.
  // Recompute writes durabilities back through an equal table, so the two must stay the same.
  static const tl_int32 kEquipSlotOf[kSlots] = {1, 3, 0, 2};
  for (tl_int32 s = 0; s < kSlots; ++s) {
    weapons[s] = links.GetEquippedWeaponId(kEquipSlotOf[s]);
    durabilities[s] = links.GetEquippedWeaponDurability(kEquipSlotOf[s]);
    // Ammunition is asked for by the page slot itself, without the table.
    ammunition[s] = links.GetEquippedAmmunitionId(s);
  }
}

tl_int32 GameRuleTestPage::StepId(tl_int32 id, tl_int32 steps) {
  SoloIdList ids;
  // The search below relies on the ids being in ascending order.
  const tl_int32 count = ListSoloParamIds(kSoloEquipParamWeapon, ids);
  // Input also calls this with 0 steps. Without the early return, an id missing from the table,
  // such as the 0 of an emptied slot, would then jump to one in it.
  if (count <= 0 || steps == 0) return id;
  // The place of the id among the table's ids (the next one above when it is absent).
  tl_int32 at = 0;
  while (at < count && ids[at] < id) ++at;
  // For an absent id, at already stands one step up. With ids 10, 20 and 30, stepping 15 by 1
  // gives 20, and by -1 gives 10.
  if (at < count && ids[at] != id && steps > 0) --steps;
  at += steps;
  if (at < 0) at = 0;
  // Also catches an id above the whole table, for which the search ends at count.
  if (at > count - 1) at = count - 1;
  return ids[at];
}

void GameRuleTestPage::StepWeapon(tl_int32 slot, tl_int32 steps) {
  if (slot >= 0 && slot < kSlots) weapons[slot] = StepId(weapons[slot], steps);
}

void GameRuleTestPage::StepAmmunition(tl_int32 slot, tl_int32 steps) {
  if (slot >= 0 && slot < kSlots) ammunition[slot] = StepId(ammunition[slot], steps);
}

void GameRuleTestPage::ChangeDurability(tl_int32 slot, tl_int32 delta) {
  if (slot < 0 || slot >= kSlots) return;
  // Read from the weapon now in the slot, not from values, which may still describe the one chosen
  // before the last Recompute.
  const tl_int32 maximum = SoloFindRow(kSoloEquipParamWeapon, weapons[slot]).U16(190, 0);
  tl_int32 value = durabilities[slot] + delta;
  if (value > maximum) value = maximum;
  if (value < 0) value = 0;
  durabilities[slot] = value;
}

void GameRuleTestPage::Recompute() {
  MapItemLinks& links = GetMapItemLinks();
  const PlayerParamRecord* record = links.GetPlayerParamRecord();
  static const tl_int32 kEquipSlotOf[kSlots] = {1, 3, 0, 2};
  for (tl_int32 s = 0; s < kSlots; ++s) {
    SlotValues& v = values[s];
    // Cleared first, so no figure of the previous weapon remains.
    v = SlotValues{};
    const SoloRow row = SoloFindRow(kSoloEquipParamWeapon, weapons[s]);
    const tl_int32 maximum = row.U16(190, 0);
    v.maxDurability = static_cast<tl_float32>(maximum);
    // Called for the ratio it writes through the pointer.
    GetDurabilityClass(&v.durabilityRatio, maximum, durabilities[s]);
    AttackContext context;
    context.weaponSlot = s;
    context.weaponId = weapons[s];
    context.altWeaponId = ammunition[s];
    context.twoHanded = twoHanded;
    WeaponAttackPower power;
    tl_float32 extra = 0.0f;
    // Combines the live player's record with the page's own weapon, ammunition and durability, so
    // the figures can differ from those of the equipment worn.
    CalcWeaponAttackPower(power, extra, record, weapons[s], ammunition[s], GetDurabilityAttackRate(maximum, durabilities[s]),
                          context);
    v.physical = power.physical;
    v.magic = power.magic;
    v.fire = power.fire;
    v.total = power.physical + power.magic + power.fire;
    // The shield figures: the physical guard cut of the row and its guard stability.
    v.shieldCut = row.F32(48, 0.0f);
    v.shieldStability = GetWeaponGuardValue(record, weapons[s]);
  }
  // The test values take effect in play.
  for (tl_int32 s = 0; s < kSlots; ++s) links.SetEquippedWeaponDurability(kEquipSlotOf[s], durabilities[s]);
}

// Edits the value behind one line. Decide on any line also recomputes the figures and returns
// true; other input returns false and leaves them as they were.
bool GameRuleTestPage::Input(tl_int32 item, tl_uint32 flags) {
  const bool left = (flags & DbgMenuInput::kDecrease) != 0;
  const bool right = (flags & DbgMenuInput::kIncrease) != 0;
  const bool clear = (flags & DbgMenuInput::kReset) != 0;
  // Increase wins when both directions are set; with neither the step is 0.
  const tl_int32 step = StepSize(flags) * (right ? 1 : left ? -1 : 0);
  // The copy comes before the Recompute at the end, so one press loads the equipment and refreshes
  // the figures.
  if (item == kItemCopy && (flags & DbgMenuInput::kDecide)) CopyPlayerEquipment();
  if (item == kItemRightHand) {
    if (left || right) rightHand = !rightHand;
    if (clear) rightHand = true;
  }
  if (item >= kItemWeapon && item < kItemWeapon + kSlots) {
    // Reset empties the slot, and a step in the same input is then ignored.
    if (clear) weapons[item - kItemWeapon] = 0;
    else StepWeapon(item - kItemWeapon, step);
  }
  // A step of 0 still goes through the clamp, so a durability above a newly chosen weapon's
  // maximum comes down with the next input on this line.
  if (item >= kItemDurability && item < kItemDurability + kSlots) ChangeDurability(item - kItemDurability, step);
  if (item >= kItemAmmunition && item < kItemAmmunition + kSlots) {
    if (clear) ammunition[item - kItemAmmunition] = 0;
    else StepAmmunition(item - kItemAmmunition, step);
  }
  if (!(flags & DbgMenuInput::kDecide)) return false;
  Recompute();
  return true;
}

std::u16string GameRuleTestPage::Label(tl_int32 item) const {
  if (item == kItemCopy) return u"現在のプレイヤー装備をコピー";
  if (item == kItemTwoHanded) return FormatW(u"両手か %s", twoHanded ? u"両手" : u"片手");
  if (item == kItemRightHand) return FormatW(u"右手か %s", rightHand ? u"右手" : u"左手");
  if (item >= kItemWeapon && item < kItemWeapon + kSlots) {
    const tl_int32 id = weapons[item - kItemWeapon];
    // The temporary from WeaponName lives to the end of the full expression, so its pointer is
    // valid throughout the call.
    return FormatW(u"【%06d】%s", id, WeaponName(id).c_str());
  }
  if (item >= kItemDurability && item < kItemDurability + kSlots) {
    const tl_int32 s = item - kItemDurability;
    // The durability is the edited one, while maximum and ratio date from the last Recompute, so
    // after a step they may lag until decide is pressed.
    return FormatW(u"　      　　耐久度 [%.1f / %.1f] (%.2f)", static_cast<double>(durabilities[s]),
                   static_cast<double>(values[s].maxDurability), static_cast<double>(values[s].durabilityRatio));
  }
  if (item >= kItemAmmunition && item < kItemAmmunition + kSlots) {
    const tl_int32 s = item - kItemAmmunition;
    return FormatW(u"%s選択【%06d】%s", s == 0 ? u"矢" : u"ボルト", ammunition[s], WeaponName(ammunition[s]).c_str());
  }
  if (item >= kItemValues && item < kItemValues + kSlots) {
    // These figures too change only with Recompute.
    const SlotValues& v = values[item - kItemValues];
    return FormatW(u"　      　　攻[計:%.3f P%.3f: M%.3f: F%.3f] 盾[C%.1f: S%.1f]", static_cast<double>(v.total),
                   static_cast<double>(v.physical), static_cast<double>(v.magic), static_cast<double>(v.fire),
                   static_cast<double>(v.shieldCut), static_cast<double>(v.shieldStability));
  }
  // A number that belongs to no line gives an empty text.
  return std::u16string();
}

}  // namespace NS_ZARN
